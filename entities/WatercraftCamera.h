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
// The boats and the airship turn the driving camera's orbit alike: yaw and
// pitch by the mouse at the sensitivity setting (the pitch held while the
// player aims), the wheel at the same factor, the distance within 1..30, the
// eye 2 x 0.225 / 5 of the craft's size back per unit of distance; only the
// look-at point's rise (a fraction of the craft's size) and the water limit
// are their own.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

class CBaseEntity;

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

// The boat orbit on the driving camera for the craft: the look-at point
// raised by m_Size x raiseFactor x 0.225.
void PlaceBoatOrbitCamera(const CBaseEntity& craft, float raiseFactor, bool waterLimit);

// The zoom keys (actions 1 and 2, the numpad's plus and minus) change the
// distance by 0.02 a millisecond since the last zoom step.
float CraftZoomStep(double now);
