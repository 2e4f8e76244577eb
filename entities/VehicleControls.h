// entities/VehicleControls.h
//
// The player's driving controls of a treaded vehicle. Once a frame the
// vehicle's ProcessInput takes a snapshot of the input devices
// (ReadVehicleControlInput: the bound driving keys, H, the mouse and the
// active pad) and hands it to ApplyDriverControls, which turns it into the
// vehicle's driver input, brake light, steering angle and horn, and says
// whether the camera cycles and whether a turbo boost fires. The rules take
// only the snapshot, so a test (or another input source) drives a vehicle
// without the devices.
//
// Rules: steering moves by dt/1000 x 2.5 a frame while a turn key is held
// and returns to 0 at that rate otherwise (snapping within twice the rate);
// Accelerate wins over Brake for the pedal, the brake light stays on; the
// siren of the police types toggles at most once per 300 ms and a turbo
// boost fires at most once per 2000 ms (times shared by every vehicle).
//
// Threads: main thread only.
#pragma once

#include <cstdint>

class CTreadedVehicleEntity;

struct VehicleControlInput
{
    bool  accelerate = false;    // "Accelerate"
    bool  brake = false;         // "Brake"
    bool  turnLeft = false;
    bool  turnRight = false;
    bool  handbrake = false;     // "Hand Brake" or pad A
    bool  horn = false;          // H, pad X or the left mouse button
    bool  cycleCamera = false;   // "Cycle Camera Views" or pad Y
    bool  turbo = false;         // "Turbo Boost" or pad B
    bool  zoomIn = false;        // shortens the camera distance
    bool  zoomOut = false;       // lengthens it
    bool  leftMouse = false;
    bool  rightMouse = false;
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    float mouseWheel = 0.0f;
    bool  padConnected = false;
    float leftStickX = 0.0f;
    float rightStickX = 0.0f;
    float rightStickY = 0.0f;
    float brakeTrigger = 0.0f;
    float throttleTrigger = 0.0f;
    bool  textEntry = false;     // chat or console takes the keys
};

// What the frame's controls ask of the vehicle beyond its record.
struct DriverControlResult
{
    bool cycleCamera = false;
    bool turbo = false;          // play the boost cue and push the chassis
};

const double kSirenToggleMs = 300.0;
const double kTurboBoostMs = 2000.0;
const float  kSteeringRate = 2.5f;          // per second
const float  kSteeringAngleScale = 75.0f;   // degrees at full lock
const float  kTurboImpulse = 30000.0f;

extern double g_LastSirenToggleTime;   // ms, shared by every vehicle
extern double g_LastTurboBoostTime;    // ms, shared by every vehicle

// The devices' state this frame, as the driving controls read it.
VehicleControlInput ReadVehicleControlInput();

// One frame of driver input for a vehicle: dtMs since its last control
// frame (at most 40), now the engine clock.
DriverControlResult ApplyDriverControls(CTreadedVehicleEntity& vehicle, const VehicleControlInput& input, double dtMs,
                                        double now);
