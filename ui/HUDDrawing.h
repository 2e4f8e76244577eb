// ui/HUDDrawing.h
//
// The few drawing steps every HUD overlay is made of: a picture scaled about
// its corner, a solid box (the one-texel reference texture stretched and
// tinted), a text measured or drawn in one of the GUI's fonts, and the
// screen's size. A missing font or texture draws nothing and measures 0.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

class CD3DFont;
struct IDirect3DTexture9;

struct HUDScreen
{
    int   W, H;
    float s;    // W / 1920
};
HUDScreen GetHUDScreen();
// A picture the GUI loaded, by its file name; null when it is not loaded.
IDirect3DTexture9* HUDGUIPicture(const char* fileName);

void HUDPicture(IDirect3DTexture9* texture, float x, float y, float scaleX, float scaleY, D3DCOLOR colour);
void HUDBox(float x, float y, float width, float height, D3DCOLOR colour);
void HUDMeasure(CD3DFont* font, const char* text, int* width, int* height);
void HUDText(CD3DFont* font, float x, float y, D3DCOLOR colour, const char* text);
// The text first in `shadow` one pixel right and down, then in `colour`.
void HUDShadowedText(CD3DFont* font, float x, float y, D3DCOLOR shadow, D3DCOLOR colour, const char* text);
