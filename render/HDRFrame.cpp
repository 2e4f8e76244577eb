#include "render/HDRFrame.h"

#include "engine/CallJournal.h"

uint8_t g_bCameraUnderwater = 0;

void InitWorldRenderDefaults()
{
    RecordCall("InitWorldRenderDefaults");
}

void UpdateHDRFrameParams()
{
    RecordCall("UpdateHDRFrameParams");
}

void RenderHDRFrame(IDirect3DDevice9* /*device*/, int /*eye*/)
{
    RecordCall("RenderHDRFrame");
}
