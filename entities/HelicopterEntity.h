// entities/HelicopterEntity.h
//
// CHelicopterEntity is the class of physics type 5. A helicopter has no
// physics vehicle: the class flies it itself, by the player's keys or along
// its path at a cruising height; the dropship (type 9) opens its doors and
// drops up to 16 soldiers. It is not placed on the ground when it is made.
//
// Flight, rotor wash and the troop drop come with the helicopter's own
// update; until then the update is the base entity's.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

const int32_t kDropshipTroops = 16;

class CHelicopterEntity : public CBaseEntity
{
public:
    CHelicopterEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    int32_t GetPhysicsType() override;

    float   m_AltitudeOverGround;             // height above ground level
    float   m_YawRate;                        // degrees per second
    float   m_ClimbRate;                      // units per second
    double  m_RotorWashTime;                  // last rotor-wash burst
    double  m_TroopDropTime;                  // last dropped soldier; construction time at first
    int32_t m_TroopsLeft;                     // soldiers the dropship can still drop
};
