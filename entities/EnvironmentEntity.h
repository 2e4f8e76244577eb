// entities/EnvironmentEntity.h
//
// CEnvironmentEntity is a fixed part of the world that needs no behaviour of
// its own. It reports physics type 0 like a building, but the factory makes
// a CBuildingEntity for physics type 0, so it is only made where code asks
// for it by name.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

class CEnvironmentEntity : public CBaseEntity
{
public:
    CEnvironmentEntity();

    void    PrintStateToConsole() override;
    int32_t GetPhysicsType() override;
};
