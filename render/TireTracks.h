// render/TireTracks.h
//
// Tire tracks: the physics layer adds one point per skidding wheel and track
// tick with AddTireTrackPoint, passing the link to the wheel's previous
// point, so that a wheel's track is a chain of points, each linked to the
// next one. The pool holds 1000 points written in rotation; the world pass
// draws a ground strip between every point and its next one, textured along
// its length and darkened by the point's intensity.
//
// Links are pool indices with a generation: every write gives the record a
// new generation, and clearing the pool renews them all. A link whose
// generation no longer matches names a point that was reused for another
// track (the pool wrapped) or wiped (a new world): such a link is neither
// followed nor joined, so no strip ever runs from one track to another.
//
// Threads: main thread only.
#pragma once

#include "physics/VehicleReadBack.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/WorldCrosshair.h"

#include <cstdint>

const int32_t kTireTrackPointCount = 1000;

struct TireTrackPoint
{
    D3DXVECTOR3   position;
    TireTrackLink next;            // no point at the track's newest point
    TireTrackLink previous;        // as passed by the caller
    float         textureLength;   // 1.0 when written, then 0.25 x the distance to the next point
    uint8_t       width;           // whole units
    float         intensity;       // carried to the shader in the vertex normal's first component
    uint32_t      generation;      // renewed by every write and by clearing
};

struct TireTrackPool
{
    TireTrackPoint points[kTireTrackPointCount];
    int32_t        writeIndex = 0;         // 0..999
    uint32_t       lastGeneration = 0;     // the newest generation handed out
};

extern TireTrackPool g_TireTrackPool;   // the game's one world's tracks

// True when the link names a point of the pool with its current generation.
bool IsTireTrackLinkLive(const TireTrackPool& pool, TireTrackLink link);

// Writes the next point; links it from the previous point when that link is
// still live. Returns the link to the new point, or no point before the
// engine has started logging.
TireTrackLink AddTireTrackPoint(TireTrackPool& pool, TireTrackLink previous, float x, float y, float z,
                                uint8_t width, float intensity);
// The game's own pool (the physics layer's entry).
TireTrackLink AddTireTrackPoint(TireTrackLink previous, float x, float y, float z, uint8_t width, float intensity);

// Every point back to the origin, unlinked, with a new generation; index 0.
void ClearTireTracks(TireTrackPool& pool);

// The strips of every live segment into `out` (six vertices a segment);
// returns the vertex count.
int32_t BuildTireTrackVertices(const TireTrackPool& pool, SpriteVertex* out, int32_t capacity);

// Draws the pool with technique "TireTracks" (colour writes without alpha).
void RenderTireTracks(const TireTrackPool& pool, IDirect3DBaseTexture9* texture);
