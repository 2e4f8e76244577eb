// platform/d3d9/D3DXFont.h
//
// Text drawn through the device: a font is one face at one size and weight,
// its glyphs rasterised once by FreeType (GlyphRaster.h: family names go
// through fontconfig, "Arial" is Liberation Sans) into an atlas texture, and
// drawn as sprites of that atlas, modulated by the text colour.
//
// Height: a negative height asks for that many pixels of character height
// (the em square); a positive one for the whole cell, ascent plus descent, so
// the em is scaled down until the line fits; 0 takes kDefaultFontHeight.
// Weight 700 and above is bold. The width, character set, precision, quality
// and pitch arguments are kept in the description and change nothing.
//
// DrawText(sprite, text, count, rect, format, colour) lays text out in the
// rectangle, by the DT_ flags below:
//   horizontal  DT_LEFT (default), DT_CENTER, DT_RIGHT, per line;
//   vertical    DT_TOP (default), DT_VCENTER, DT_BOTTOM, for the whole block;
//   lines       each '\n' breaks a line unless DT_SINGLELINE; DT_WORDBREAK
//               also breaks at spaces before a word that would pass the
//               right edge (a word wider than the rectangle keeps its line);
//   clipping    glyphs are cut at the rectangle unless DT_NOCLIP;
//   DT_CALCRECT draws nothing and sets rect's right and bottom to the extent
//               of the laid-out text (left and top stay).
// It returns the height of the text drawn (with DT_VCENTER or DT_BOTTOM, the
// distance from the rectangle's top to the bottom of the text), 0 on failure.
// count -1 means up to the terminating zero; otherwise count bytes. Text is
// UTF-8; characters the atlas lacks draw as '?'. Measuring is deterministic:
// whole-pixel advances, no kerning.
//
// With a sprite, glyphs join that sprite's batch (the caller's Begin and End;
// the caller's transform applies). Without one, the font draws through a
// sprite of its own with alpha blending, opened and closed around the call.
//
// Lost device: the atlas lives in the managed pool and survives a reset;
// OnLostDevice and OnResetDevice pass the event to the font's own sprite.
// PreloadCharacters, PreloadGlyphs and PreloadText make the atlas texture now
// rather than at the first draw (every glyph the font has is in it).
#pragma once

#include "platform/d3d9/D3DXSprite.h"

const uint32_t DT_TOP = 0x00000000;
const uint32_t DT_LEFT = 0x00000000;
const uint32_t DT_CENTER = 0x00000001;
const uint32_t DT_RIGHT = 0x00000002;
const uint32_t DT_VCENTER = 0x00000004;
const uint32_t DT_BOTTOM = 0x00000008;
const uint32_t DT_WORDBREAK = 0x00000010;
const uint32_t DT_SINGLELINE = 0x00000020;
const uint32_t DT_EXPANDTABS = 0x00000040;
const uint32_t DT_NOCLIP = 0x00000100;
const uint32_t DT_CALCRECT = 0x00000400;
const uint32_t DT_NOPREFIX = 0x00000800;

const uint32_t FW_NORMAL = 400;
const uint32_t FW_BOLD = 700;
const uint32_t DEFAULT_CHARSET = 1;
const uint32_t OUT_DEFAULT_PRECIS = 0;
const uint32_t DEFAULT_QUALITY = 0;
const uint32_t ANTIALIASED_QUALITY = 4;
const uint32_t DEFAULT_PITCH = 0;
const uint32_t FF_DONTCARE = 0;

const int kDefaultFontHeight = 16;
const int kMaxFaceNameLength = 32;    // the face name's bytes, with its terminating zero

struct D3DXFONT_DESC
{
    int32_t  Height;
    uint32_t Width;
    uint32_t Weight;
    uint32_t MipLevels;
    BOOL     Italic;
    uint8_t  CharSet;
    uint8_t  OutputPrecision;
    uint8_t  Quality;
    uint8_t  PitchAndFamily;
    char     FaceName[kMaxFaceNameLength];
};

struct ID3DXFont : public IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual HRESULT GetDesc(D3DXFONT_DESC* pDesc) = 0;
    virtual int     GetLineHeight() = 0;     // pixels from one line to the next
    virtual int     DrawText(ID3DXSprite* pSprite, const char* pString, int count, RECT* pRect, uint32_t format,
                             D3DCOLOR color) = 0;
    virtual HRESULT PreloadCharacters(uint32_t first, uint32_t last) = 0;
    virtual HRESULT PreloadGlyphs(uint32_t first, uint32_t last) = 0;
    virtual HRESULT PreloadText(const char* pString, int count) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

HRESULT D3DXCreateFont(IDirect3DDevice9* pDevice, int height, uint32_t width, uint32_t weight, uint32_t mipLevels,
                       BOOL italic, uint32_t charSet, uint32_t outputPrecision, uint32_t quality,
                       uint32_t pitchAndFamily, const char* pFaceName, ID3DXFont** ppFont);
HRESULT D3DXCreateFontIndirect(IDirect3DDevice9* pDevice, const D3DXFONT_DESC* pDesc, ID3DXFont** ppFont);
