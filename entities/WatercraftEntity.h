// entities/WatercraftEntity.h
//
// CWatercraftEntity is the class of physics type 7: boats that float on the
// water plane, driven by the player's boat keys or along their path, and
// sink when destroyed. It is not placed on the ground when it is made.
//
// Its aim pitch starts 10 degrees down. Sinking, combat, paths and the water
// placement come with the boat's own update; until then the update is the
// base entity's.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

const float kWatercraftStartAimPitch = 0.174533f;   // 10 degrees, in radians

class CWatercraftEntity : public CBaseEntity
{
public:
    CWatercraftEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    int32_t GetPhysicsType() override;
};
