// entities/WatercraftCamera.h
//
// The orbit camera of the self-moving craft and of a monster under the
// player's control: the eye stands back from a look-at point above the
// entity along the view direction (from the orbit yaw and pitch), by the
// orbit distance times a reach factor of the entity's size, and never
// lower than 1524.75 (nor, where the class asks, less than 3.75 above the
// water plane). The yaw, pitch and distance are the caller's (the driving
// camera's for the craft, the soldier's orbit for the monster); the mouse
// turns them here with the limits the caller gives.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

struct CraftOrbit
{
    float* yaw;              // radians
    float* pitch;            // radians
    float* distance;
    float  turnFactor;       // radians per mouse count
    float  wheelFactor;      // distance per wheel count
    bool   turnPitch;        // false while aiming: the pitch stays
    float  maxDistance;
    float  lookAtRaise;      // the look-at point's height above the position
    float  reach;            // eye distance per unit of orbit distance
    bool   waterLimit;       // keep the eye 3.75 above the water plane
};

// Turns the orbit by the frame's mouse, keeps it within its limits, and
// writes the view for the entity's position.
void PlaceCraftOrbitCamera(const D3DXVECTOR3& position, const CraftOrbit& orbit);

// The zoom keys (actions 1 and 2, the numpad's plus and minus) change the
// distance by 0.02 a millisecond since the last zoom step.
float CraftZoomStep(double now);
