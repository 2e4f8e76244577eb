// Engine methods whose work belongs to other subsystems (projective
// textures, the GUI, water, saved worlds); each records its
// call until its owner builds it.
#include "engine/GameEngine.h"
#include "engine/CallJournal.h"

void CGameEngine::InitProjectiveTextures() { RecordCall("CGameEngine::InitProjectiveTextures"); }
void CGameEngine::LoadScreenSpaceShadows() { RecordCall("CGameEngine::LoadScreenSpaceShadows"); }
void CGameEngine::ReloadEnvironment() { RecordCall("CGameEngine::ReloadEnvironment"); }
void CGameEngine::RenderWater(IDirect3DTexture9*) { RecordCall("CGameEngine::RenderWater"); }

void CGameEngine::RenderGPUParticleCollisionTexture(float, float, float, float, float)
{
    RecordCall("CGameEngine::RenderGPUParticleCollisionTexture");
}

void CGameEngine::SliceTerrainTexture(float, bool)
{
    RecordCall("CGameEngine::SliceTerrainTexture");
}

bool CGameEngine::SaveWorldStateBinary(const char*)
{
    RecordCall("CGameEngine::SaveWorldStateBinary");
    return false;
}

bool CGameEngine::LoadWorldStateBinary(const char*)
{
    RecordCall("CGameEngine::LoadWorldStateBinary");
    return false;
}
