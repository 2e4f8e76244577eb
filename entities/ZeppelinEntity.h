// entities/ZeppelinEntity.h
//
// CZeppelinEntity is the class of physics type 9: an airship that cruises
// at a fixed height above ground level, flown by the boat keys or along its
// path (aiming at every fourth path point), turning its hull towards
// enemies. No physics name of the description files maps to 9. It is not
// placed on the ground when it is made.
//
// Flight and combat come with the airship's own update; until then the
// update is the base entity's.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

const float kZeppelinMaxCruiseHeight = 500.0f;

class CZeppelinEntity : public CBaseEntity
{
public:
    CZeppelinEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    int32_t GetPhysicsType() override;

    float m_CruiseHeight;                     // above ground level, 0..500
};
