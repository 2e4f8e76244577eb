// entities/WheeledVehicleEntity.h
//
// CWheeledVehicleEntity is the class of physics type 4: a simple vehicle
// steered with fixed keys and moved by setting the position of a rigid body,
// with no physics vehicle, weapon or HUD. No physics name of the description
// files maps to it; it exists where code makes physics type 4 directly.
//
// The steering value belongs to the class, not to an entity
// (WheeledVehicleSteering). W drives forward and S backward (S wins), A and
// D steer by a tenth of the frame factor a frame and the steering decays by
// 5 percent a frame without them; with a rigid body the body is put where
// the input takes it. The camera orbits it like the driving camera, with
// fixed factors and a distance of 1..25. Without a physics vehicle the
// update keeps it on the ground.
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
    void    RenderHUD(uint8_t show) override;
    void    ProcessInput() override;
    int32_t GetPhysicsType() override;
};

const float kWheeledSteeringStep = 0.1f;    // per frame factor
const float kWheeledSteeringDecay = 0.95f;  // per frame without a steering key
const float kWheeledCameraFactor = 0.0035f;

// One frame's keys of the wheeled vehicle.
struct WheeledVehicleKeys
{
    bool forward = false;    // W
    bool backward = false;   // S
    bool left = false;       // A
    bool right = false;      // D
};

// The drive input (-1 forward, +1 backward, 0) of the keys, and the shared
// steering after a frame of frame factor f.
float WheeledDriveInput(const WheeledVehicleKeys& keys);
void  SteerWheeledVehicles(const WheeledVehicleKeys& keys, float frameFactor);
