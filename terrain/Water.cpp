#include "terrain/Water.h"
#include "engine/CallJournal.h"

IDirect3DTexture9*       g_WaterTextures[kWaterTextureSlots];

void GenerateWaterVertexBuffer()
{
    RecordCall("GenerateWaterVertexBuffer");
}

bool IsPointUnderWater(float, float, float, float*)
{
    RecordCall("IsPointUnderWater");
    return false;
}

void CreateWaterResources()
{
    RecordCall("CreateWaterResources");
}

void ReleaseWaterResources()
{
    RecordCall("ReleaseWaterResources");
}

void RenderToEnvMap(bool)
{
    RecordCall("RenderToEnvMap");
}
