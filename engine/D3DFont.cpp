#include "engine/D3DFont.h"

#include <cstdio>

CD3DFont::CD3DFont(const char* face, int height, DWORD flags)
    : m_Face{}, m_Height(height), m_Flags(flags), m_pDevice(nullptr), m_pTexture(nullptr)
{
    snprintf(m_Face, sizeof(m_Face), "%s", face ? face : "");
}

CD3DFont::~CD3DFont()
{
}

HRESULT CD3DFont::InitDeviceObjects(IDirect3DDevice9* /*pDevice*/)
{
    return S_OK;
}

HRESULT CD3DFont::RestoreDeviceObjects()
{
    return S_OK;
}

HRESULT CD3DFont::InvalidateDeviceObjects()
{
    return S_OK;
}

HRESULT CD3DFont::DeleteDeviceObjects()
{
    return S_OK;
}

HRESULT CD3DFont::GetTextExtent(const char* /*text*/, int* pWidth, int* pHeight)
{
    if (pWidth)
        *pWidth = 0;
    if (pHeight)
        *pHeight = 0;
    return S_OK;
}

HRESULT CD3DFont::DrawText(float /*x*/, float /*y*/, D3DCOLOR /*color*/, const char* /*text*/)
{
    return S_OK;
}
