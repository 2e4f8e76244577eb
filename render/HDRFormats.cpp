#include "render/HDRFormats.h"

#include "engine/CallJournal.h"

ID3DXEffect*       g_pHDREffect = nullptr;
IDirect3DTexture9* g_pSceneTexture = nullptr;

HRESULT HDRFormatsOnCreateDevice(IDirect3DDevice9* /*device*/)
{
    RecordCall("HDRFormatsOnCreateDevice");
    return S_OK;
}

HRESULT HDRFormatsOnResetDevice(IDirect3DDevice9* /*device*/)
{
    RecordCall("HDRFormatsOnResetDevice");
    return S_OK;
}

void HDRFormatsOnLostDevice()
{
    RecordCall("HDRFormatsOnLostDevice");
}

void HDRFormatsOnDestroyDevice()
{
    RecordCall("HDRFormatsOnDestroyDevice");
}
