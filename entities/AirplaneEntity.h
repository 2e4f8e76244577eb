// entities/AirplaneEntity.h
//
// CAirplaneEntity is the class of physics type 6. It adds nothing to the
// base entity but its type code and state line: no physics name of the
// description files maps to 6, so an aeroplane exists only where code asks
// for physics type 6. It is not placed on the ground when it is made.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

class CAirplaneEntity : public CBaseEntity
{
public:
    CAirplaneEntity();

    void    PrintStateToConsole() override;
    int32_t GetPhysicsType() override;
};
