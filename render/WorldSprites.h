// render/WorldSprites.h
//
// Flat and camera-facing marks that the world pass draws after the entities
// and decals: tire tracks on the ground, traffic-light lamps, flares for the
// other players of a network game and the markers of units.
//
// Tire tracks: the physics layer adds one point per wheel in contact and
// frame with AddTireTrackPoint, passing the wheel's previous point, so that a
// wheel's track is a chain of points linked by their next pointers. The 1000
// points are a member of the game's one world object (CGameWorld), written in
// rotation at a global write index; a point whose next point has been
// replaced keeps pointing at the new content of that record.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int kTireTrackPointCount = 1000;

struct TireTrackPoint
{
    D3DXVECTOR3     position;
    TireTrackPoint* next;            // null at the track's newest point
    TireTrackPoint* previous;        // as passed by the caller
    float           textureLength;   // 1.0 when written, then 0.25 x the distance to the next point
    uint8_t         width;           // whole units
    float           intensity;       // carried to the shader in the vertex normal's first component
};

// Returns the new point, or null before the engine has started logging.
TireTrackPoint* AddTireTrackPoint(TireTrackPoint* previous, float x, float y, float z,
                                  uint8_t width, float intensity);

// The other players' flares, drawn only while the client is connected.
void RenderSpectatorFlares();

extern int32_t g_TireTrackWriteIndex;   // 0..999
