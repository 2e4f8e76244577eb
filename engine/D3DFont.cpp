/*
 * Wraps one D3DX font object for a face, point height and bold/italic flags. InitDeviceObjects
 * creates it on a device, Restore and Invalidate pass the device's reset and loss on to it, and
 * DeleteDeviceObjects releases it. Measuring and drawing fail while no font object exists.
 */
#include "engine/D3DFont.h"

#include "platform/d3d9/D3DXFont.h"

#include <cstdio>

namespace
{
    const int kPixelsPerInch = 96;
    const int kPointsPerInch = 72;
}

CD3DFont::CD3DFont(const char* face, int height, DWORD flags)
    : m_Face{}, m_Height(height), m_Flags(flags), m_pDevice(nullptr), m_pFont(nullptr)
{
    // A null face becomes empty, and a longer name is cut to kMaxFaceLength - 1 characters.
    snprintf(m_Face, sizeof(m_Face), "%s", face ? face : "");
}

CD3DFont::~CD3DFont()
{
    DeleteDeviceObjects();
}

HRESULT CD3DFont::InitDeviceObjects(IDirect3DDevice9* pDevice)
{
    if (!pDevice)
        return E_INVALIDARG;
    DeleteDeviceObjects();
    m_pDevice = pDevice;
    // Converts points to pixels, negated so the value is a character height: 12 points gives -(12
    // * 96 / 72) = -16.
    int pixels = -(m_Height * kPixelsPerInch / kPointsPerInch);
    return D3DXCreateFont(pDevice, pixels, 0, (m_Flags & kFontBold) ? FW_BOLD : FW_NORMAL, 1,
                          (m_Flags & kFontItalic) ? 1 : 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, m_Face, &m_pFont);
}

HRESULT CD3DFont::RestoreDeviceObjects()
{
    return m_pFont ? m_pFont->OnResetDevice() : E_FAIL;
}

HRESULT CD3DFont::InvalidateDeviceObjects()
{
    return m_pFont ? m_pFont->OnLostDevice() : S_OK;
}

HRESULT CD3DFont::DeleteDeviceObjects()
{
    if (m_pFont)
    {
        m_pFont->Release();
        m_pFont = nullptr;
    }
    m_pDevice = nullptr;
    return S_OK;
}

HRESULT CD3DFont::GetTextExtent(const char* text, int* pWidth, int* pHeight)
{
    RECT extent = { 0, 0, 0, 0 };
    bool measured = m_pFont && text && m_pFont->DrawText(nullptr, text, -1, &extent, DT_CALCRECT | DT_NOCLIP, 0) >= 0;
    if (pWidth)
        *pWidth = measured ? extent.right : 0;
    if (pHeight)
        *pHeight = measured ? extent.bottom : 0;
    return measured ? S_OK : E_FAIL;
}

HRESULT CD3DFont::DrawText(float x, float y, D3DCOLOR color, const char* text)
{
    if (!m_pFont || !text)
        return E_FAIL;
    RECT area = { static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x), static_cast<int32_t>(y) };
    // A zero-size rectangle with DT_NOCLIP draws from (x, y) with the coordinates truncated. An
    // empty text draws nothing yet still counts as success.
    return m_pFont->DrawText(nullptr, text, -1, &area, DT_NOCLIP, color) > 0 || !text[0] ? S_OK : E_FAIL;
}
