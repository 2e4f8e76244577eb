/*
 * Provides the HUD's drawing helpers on top of the engine's sprite call and the GUI's fonts.
 * Pictures and boxes go through g_Engine.DrawSprite, with the scale as the sprite's size factors
 * and the position as its top-left corner. Text calls pass straight to the font once the font is
 * known to be non-null.
 */
#include "ui/HUDDrawing.h"

#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "ui/GUI.h"
#include "ui/GUIResources.h"

// The scale is measured against a 1920-pixel width: a 1280-wide mode gives s = 1280 / 1920 ≈
// 0.667, and a 2560-wide mode gives 1.333.
HUDScreen GetHUDScreen()
{
    const DisplayMode& mode = GetCurrentDisplayMode();
    return HUDScreen{ mode.width, mode.height, static_cast<float>(mode.width) / 1920.0f };
}

IDirect3DTexture9* HUDGUIPicture(const char* fileName)
{
    // An unknown file gives a negative slot and so null, which HUDPicture then skips, so a picture
    // that was not loaded draws nothing.
    const int slot = FindGUIPictureSlot(fileName);
    return slot >= 0 ? g_Engine.m_GUI.textures[slot] : nullptr;
}

void HUDPicture(IDirect3DTexture9* texture, float x, float y, float scaleX, float scaleY, D3DCOLOR colour)
{
    if (!texture)
        return;
    const D3DXVECTOR2 scale(scaleX, scaleY);
    const D3DXVECTOR2 position(x, y);
    g_Engine.DrawSprite(&scale, texture, nullptr, nullptr, 0.0f, &position, colour);
}

void HUDBox(float x, float y, float width, float height, D3DCOLOR colour)
{
    // The reference texture is stretched by width and height as its scale factors, so those two
    // values come out as the box's size in pixels.
    HUDPicture(g_pReferenceTexture, x, y, width, height, colour);
}

void HUDMeasure(CD3DFont* font, const char* text, int* width, int* height)
{
    *width = *height = 0;
    if (font)
        font->GetTextExtent(text, width, height);
}

void HUDText(CD3DFont* font, float x, float y, D3DCOLOR colour, const char* text)
{
    if (font)
        font->DrawText(x, y, colour, text);
}

void HUDShadowedText(CD3DFont* font, float x, float y, D3DCOLOR shadow, D3DCOLOR colour, const char* text)
{
    // The shadow is drawn first so that the coloured text lands on top of it.
    HUDText(font, x + 1.0f, y + 1.0f, shadow, text);
    HUDText(font, x, y, colour, text);
}
