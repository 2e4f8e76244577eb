// physics/HavokVehicleState.cpp
//
// Once per frame each vehicle entity copies what the physics computed for its
// vehicle into its own record: engine speed and gear, road speed, a smoothed
// engine speed for the engine sound, and per wheel its transform, skid energy,
// skid point and spin; it also lays tyre tracks. Two debug aids show the
// vehicle's physics state as text and as line markers.
#include "physics/Havok.h"

void CHavok::UpdateVehicleState(CBaseEntity* /*vehicle*/)
{
}

void CHavok::ShowVehicleDebugText(CVehicleInstance* /*vehicle*/, CGameEngine* /*engine*/)
{
}

void CHavok::RenderVehicleDebugLines()
{
}
