#include "render/GPUParticles.h"

#include "engine/CallJournal.h"

ID3DXEffect* g_pGPUParticleEffect = nullptr;

void CreateGPUParticles(CGameEngine* /*engine*/)
{
    RecordCall("CreateGPUParticles");
}

void ReleaseGPUParticles()
{
    RecordCall("ReleaseGPUParticles");
}

void RenderGPUParticles(CGameEngine* /*engine*/, int /*skipA*/, int /*skipB*/)
{
    RecordCall("RenderGPUParticles");
}
