// tests/support/TextRecordingFont.h
//
// A font whose texts a test reads back, with where and in which colour they
// were drawn. Measuring (DT_CALCRECT) answers five lines of twelve pixels,
// a hundred wide, and draws nothing.
#pragma once

#include "platform/d3d9/D3DXFont.h"

#include <cstdint>
#include <string>
#include <vector>

class TextRecordingFont : public ID3DXFont
{
public:
    struct Text
    {
        std::string text;
        int32_t     x, y;
        D3DCOLOR    colour;
    };

    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT  GetDevice(IDirect3DDevice9**) override { return D3DERR_INVALIDCALL; }
    HRESULT  GetDesc(D3DXFONT_DESC*) override { return D3DERR_INVALIDCALL; }
    int      GetLineHeight() override { return 12; }
    int      DrawText(ID3DXSprite*, const char* text, int, RECT* rect, uint32_t format, D3DCOLOR colour) override
    {
        if (format & DT_CALCRECT)
        {
            // Five lines of twelve pixels, a hundred wide.
            rect->right = rect->left + 100;
            rect->bottom = rect->top + 60;
            return 60;
        }
        m_Texts.push_back({ text ? text : "", rect ? rect->left : 0, rect ? rect->top : 0, colour });
        return 12;
    }
    HRESULT PreloadCharacters(uint32_t, uint32_t) override { return S_OK; }
    HRESULT PreloadGlyphs(uint32_t, uint32_t) override { return S_OK; }
    HRESULT PreloadText(const char*, int) override { return S_OK; }
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

    std::vector<Text> m_Texts;
};
