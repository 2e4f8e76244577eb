#include "engine/TextureHelpers.h"

#include "engine/CallJournal.h"

HRESULT ClearTextureToColor(IDirect3DTexture9* /*pTexture*/, D3DCOLOR /*color*/)
{
    RecordCall("ClearTextureToColor");
    return S_OK;
}

HRESULT ClearTextureToBlack(IDirect3DTexture9* /*pTexture*/)
{
    RecordCall("ClearTextureToBlack");
    return S_OK;
}

TgaImage* LoadTGAFile(const char* /*path*/)
{
    return nullptr;
}
