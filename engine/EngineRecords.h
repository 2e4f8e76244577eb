// engine/EngineRecords.h
//
// Where the engine's view of records that other parts of the game own is
// gathered. The landscape keeps the list of placed GPU buildings; the
// tracked-vehicle update and the city generator read it, one record at a
// time, keeping to the count (GetBuildingCount, GetBuilding: defined with the
// list itself in terrain/GPUBuildings). The settings record the engine
// builds is CGameSettings (engine/GameSettings.h); the entity accessors belong
// to CBaseEntity.
//
// Threads: main thread only.
#pragma once

#include "terrain/GPUBuildings.h"
