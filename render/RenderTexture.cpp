#include "render/RenderTexture.h"

#include "engine/CallJournal.h"

CRenderTexture::CRenderTexture()
    : m_pTexture(nullptr), m_pTextureSurf(nullptr), m_iWidth(0), m_iHeight(0)
{
}

bool CRenderTexture::Init()
{
    RecordCall("CRenderTexture::Init");
    return false;
}

void CRenderTexture::Release()
{
    RecordCall("CRenderTexture::Release");
}
