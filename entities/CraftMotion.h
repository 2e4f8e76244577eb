// entities/CraftMotion.h
//
// How the self-moving craft (the helicopter, the boats and the airship)
// move themselves. None of them has a physics vehicle: each frame the class
// takes the time since its last step, and a craft the player does not
// control runs down its speed (or, with a path, takes up path flight) and
// flies towards its path point: the flat direction to the point tested
// against the craft's right axis (the first row of its orientation) turns
// the heading, the speed grows towards its limit, the craft moves by
// velocity x 100 x dt along its flat forward axis (the third row with y set
// to 0), the propeller or rotor turns with the speed, and near the point the
// path index advances by the path step until the path is done and freed.
// A dead craft sinks or falls and tips about its x axis. The craft that
// stand upright rebuild their orientation from the heading and an up axis.
//
// The rules are the same for the three classes; the numbers are theirs, and
// each class passes its own (turn rate, speed rate and limits, propeller
// rates, reach, the first path point it may aim at).
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CBaseEntity;

const double kCraftMaxStepMs = 40.0;   // the longest step a craft takes at once
const double kUncappedStep   = -1.0;   // a step taken as it comes, not capped
const float  kCraftModelScale = 0.225f;
const float  kCraftMoveScale  = 100.0f;   // units moved per unit of velocity and second

// How one class flies its path.
struct CraftPathFlight
{
    float   turnRate;            // degrees a second
    float   throttleRate;        // speed gained a second
    float   minThrottle;
    float   maxThrottle;
    float   propellerPerSpeed;   // radians a second per unit of speed
    float   propellerIdle;       // radians a second at rest
    float   reach;               // model radii within which a point counts as reached
    int32_t firstAimIndex;       // the lowest path point aimed at
    bool    unitRightAxis;       // the right axis is normalised before the test
};

// The length-safe unit vector: a zero vector stays zero.
D3DXVECTOR3 CraftUnit(const D3DXVECTOR3& v);
// The flat forward axis: the third row of the orientation with y set to 0,
// normalised.
D3DXVECTOR3 CraftFlatForward(const CBaseEntity& craft);

// The seconds since the craft's last step (m_LastInputTime), which is
// stamped now; at most maxMs, or as it comes with kUncappedStep.
float TakeCraftStep(CBaseEntity& craft, double now, double maxMs);

// Opens the frame of a craft the player does not control: the step in
// seconds (as TakeCraftStep), the state idle, or on its path when it has
// one; without a path the speed runs down by 2% a frame.
float BeginCraftFrame(CBaseEntity& craft, double now, double maxMs);

// The propeller (or rotor) angle advances by (speed x perSpeed + idle) x dt.
void TurnCraftPropeller(CBaseEntity& craft, float perSpeed, float idle, float dt);

// One step of path flight when the craft has a path and is on it (state 2
// or 3); false when it did not fly (no path, another state, or a path
// without points, which is logged under the class name and freed).
bool FlyCraftPath(CBaseEntity& craft, const CraftPathFlight& flight, float dt, const char* className);

// A dead craft's step: down by fallRate units and turned about its x axis
// by pitchRate degrees a second (capped steps of 40 ms).
void SinkCraft(CBaseEntity& craft, float fallRate, float pitchRate);

// Rebuilds the orientation from m_Heading and the up axis: forward
// (cos, 0, sin) of the heading, right = up x forward, forward = right x up,
// all normalised, as rows right, up, forward with no translation.
void SetCraftOrientation(CBaseEntity& craft, const D3DXVECTOR3& up);
