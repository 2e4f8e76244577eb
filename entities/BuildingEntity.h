// entities/BuildingEntity.h
//
// CBuildingEntity is the class of physics type 0: the city's buildings and
// what stands fixed in the world with them, among them the gun turret
// (type 41) that fires at whoever does not hold it, the capture points
// (types 3 and 41) that a team takes by standing in them, and the parts that
// turn on their own (types 65 and 66). Its rigid body is fixed in place, and
// the entity is under automatic control.
//
// The turret, the capture points and the turning parts come with the
// building's own update; until then the update is the base entity's.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

class CBuildingEntity : public CBaseEntity
{
public:
    CBuildingEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    int32_t GetPhysicsType() override;

    double m_CaptureTime;                     // time of the last capture step
};
