#include "render/ScreenSpacePasses.h"

#include "engine/CallJournal.h"
#include "render/GPUParticles.h"

void SetupHeatBlur(CGameEngine* /*engine*/)
{
    RecordCall("SetupHeatBlur");
}

void ReleaseHeatBlur(CGameEngine* /*engine*/)
{
    RecordCall("ReleaseHeatBlur");
}

void ReleaseScreenSpaceShadows(CGameEngine* /*engine*/)
{
    if (g_pGPUParticleEffect)
        g_pGPUParticleEffect->Release();
    g_pGPUParticleEffect = nullptr;
}

void ReleasePostProcessResources()
{
    RecordCall("ReleasePostProcessResources");
}
