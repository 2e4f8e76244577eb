// render/WorldCrosshair.h
//
// The world crosshair: a camera-facing square laid on the world point under
// the cursor, drawn at the end of the world pass while the controlled
// soldier aims or looks through the first-person camera (never through the
// zoomed aim, after the round, or with the interface switched off). It grows
// with the distance to the point so that it stays readable far away.
//
// It draws with the shared sprite effect of the robots ("WorldCrosshair"
// and the sprite vertex declaration), which the program hands over in
// g_HDRSpriteEffect; while that effect or its technique is missing the
// crosshair draws nothing and says so in the log, once until it appears.
// The picture is the GUI's crosshair of the player's choice; while the GUI
// has none loaded the crosshair draws nothing, silently, as a sprite without
// a texture does.
//
// Threads: main thread only, inside the HDR frame.
#pragma once

#include "platform/d3d9/D3DXMath.h"

#include <cstdint>

// One vertex of the shared sprite effect (56 bytes).
struct SpriteVertex
{
    D3DXVECTOR3 position;
    D3DXVECTOR2 uv0;
    D3DXVECTOR3 normal;     // billboards: (1, 1, 0)
    D3DXVECTOR4 tangent;
    D3DXVECTOR2 uv1;
};
static_assert(sizeof(SpriteVertex) == 56, "the sprite effect's vertex is 56 bytes");

// The square's edge for a point `distance` away from the eye.
float ComputeCrosshairSize(float distance, bool headset);
// Whether the crosshair shows this frame.
bool  ShouldDrawCrosshair(bool aiming, bool firstPerson, bool zoomed, bool roundOver, float noGui);
// The six corners of the square facing the eye (two triangles).
void  BuildCrosshairSquare(const D3DXVECTOR3& centre, const D3DXVECTOR3& eye, float size, SpriteVertex out[6]);

void RenderWorldCrosshair();
