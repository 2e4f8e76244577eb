// entities/WheeledVehicleEntity.h
//
// CWheeledVehicleEntity is the class of physics type 4: a simple vehicle
// steered with fixed keys and moved by setting the position of a rigid body,
// with no physics vehicle, weapon or HUD. No physics name of the description
// files maps to it; it exists where code makes physics type 4 directly.
//
// The steering value belongs to the class, not to an entity
// (WheeledVehicleSteering). The steering comes with the vehicle's own
// update; until then the update is the base entity's.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

// The steering of every wheeled vehicle, -1..1; 0 at start.
extern float WheeledVehicleSteering;

class CWheeledVehicleEntity : public CBaseEntity
{
public:
    CWheeledVehicleEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    int32_t GetPhysicsType() override;
};
