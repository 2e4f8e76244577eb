// Engine methods whose work belongs to other subsystems (the screen-space
// shadows, the GUI, water, the particles' collision texture); each records
// its call until its owner builds it.
#include "engine/GameEngine.h"
#include "engine/CallJournal.h"

void CGameEngine::LoadScreenSpaceShadows() { RecordCall("CGameEngine::LoadScreenSpaceShadows"); }

void CGameEngine::RenderGPUParticleCollisionTexture(float, float, float, float, float)
{
    RecordCall("CGameEngine::RenderGPUParticleCollisionTexture");
}
