// engine/D3DFont.h
//
// CD3DFont is the bitmap font that every text of the program is drawn with:
// the console, the loading screen, the GUI's controls and windows, the HUD and
// the editor's views. A font is made for one face, height and set of flags;
// its glyphs live in one texture on the device.
//
// Fonts are made only by CDirect3D::CreateFont and destroyed only by
// DeleteFont, which hold them in slots (the device object's small font and
// the GUI's nine fonts). The texture is in the default pool, so every device
// reset deletes the fonts and creates them again: device objects are
// initialised on the device, then restored; on release they are invalidated,
// then deleted.
//
// Heights are in points at 96 pixels an inch; flags kFontBold and
// kFontItalic. The glyphs are drawn by the graphics layer's font object.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/system/Win32Types.h"

const DWORD kFontBold = 1;
const DWORD kFontItalic = 2;

class CD3DFont
{
public:
    CD3DFont(const char* face, int height, DWORD flags);
    ~CD3DFont();

    HRESULT InitDeviceObjects(IDirect3DDevice9* pDevice);
    HRESULT RestoreDeviceObjects();
    HRESULT InvalidateDeviceObjects();
    HRESULT DeleteDeviceObjects();   // releases the glyphs

    // Size in pixels of a text drawn with this font.
    HRESULT GetTextExtent(const char* text, int* pWidth, int* pHeight);
    HRESULT DrawText(float x, float y, D3DCOLOR color, const char* text);

    static const int kMaxFaceLength = 80;

    char               m_Face[kMaxFaceLength];
    int                m_Height;
    DWORD              m_Flags;
    IDirect3DDevice9*  m_pDevice;
    ID3DXFont*         m_pFont;       // made by InitDeviceObjects, released by DeleteDeviceObjects
};
