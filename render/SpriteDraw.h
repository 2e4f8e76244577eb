// render/SpriteDraw.h
//
// The one way the world's sprite passes (projectile streaks, muzzle flashes,
// tire tracks, lamps, flares and unit markers) draw a list of sprite vertices
// that already stand in the world: the robots' sprite effect with an identity
// world matrix, the frame's view and projection, the pass's picture in
// "colorMapTexture", and one user-memory triangle-list draw per effect pass
// with the sprite vertex declaration. A list of fewer than three vertices
// draws nothing.
//
// Threads: main thread only, inside the HDR frame.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/WorldCrosshair.h"

#include <cstdint>

struct SpriteMatrices
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
};

// The frame's view and projection after the view step.
SpriteMatrices CurrentSpriteMatrices();

// Sets "worldMatrix" and "worldInverseTransposeMatrix" (identity),
// "worldViewProjectionMatrix" and "viewMatrix".
void SetSpriteMatrices(ID3DXEffect* effect, const SpriteMatrices& matrices);

// Returns false when nothing was drawn (no device, effect or vertices).
bool DrawSpriteTriangles(ID3DXEffect* effect, const char* technique, IDirect3DBaseTexture9* texture,
                         const SpriteVertex* vertices, int32_t count, const SpriteMatrices& matrices);
