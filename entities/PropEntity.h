// entities/PropEntity.h
//
// CPropEntity is the class of physics type 1: loose objects of the world,
// pick-ups, dropped weapons and magazines, the boxes whose lids open when
// used, and the rocket of a launcher. A prop rides on its rigid body or,
// without one, flies straight along its movement vector. Removal when its
// lifetime runs out (and the explosion of grenades and rockets then) belongs
// to the entity pass (entities/EntityTable.h).
//
// The lid, flight and rocket trail come with the prop's own update; until
// then the update is the base entity's.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

class CPropEntity : public CBaseEntity
{
public:
    CPropEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    int32_t GetPhysicsType() override;

    bool m_bLidOpen;                          // the lid state seen by the previous update
};
