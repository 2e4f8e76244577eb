// ui/SpriteDrawing.h
//
// The one primitive of every two-dimensional overlay: CGameEngine::DrawSprite
// (declared with the engine) puts one textured rectangle on the screen,
// scaled about its top-left corner, turned about a centre, moved, and tinted
// with one colour. Solid rectangles and lines are the one-texel reference
// texture stretched and tinted. Each call begins, draws, flushes and ends the
// engine's sprite batch by itself (inside a caller's batch it joins that
// batch); the sprite is drawn at the flush, with the states of that moment,
// and while g_bAdditiveSprites is set it adds instead of blending. A call
// without a texture draws nothing.
//
// Beside it the engine keeps twenty overlay sprite slots (0..9 are emptied
// every frame, 10..19 taken on demand, each one still image or a 4 x 4 atlas
// animation) and a short history of transforms, newest first.
//
// Threads: main thread only.
#pragma once

#include "engine/ScreenSprites.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int kTransformHistory = 15;
const int32_t kOverlayFadeDown = 2;

// The add call's arguments, in one record.
struct OverlaySpriteRequest
{
    int32_t image[3];
    float   width, height, u, v, x, y;
    int32_t mode;
    bool    loop;
    int32_t frameTimeMs;
    int32_t frameCount;
    int32_t slot;            // -1: the lowest free slot of 10..19
    float   red, green, blue, alpha;
};

struct TransformHistoryEntry
{
    D3DXMATRIX matrix;
    double     timeMs;
};

extern uint8_t g_bAdditiveSprites;   // 1: sprites add (one/one) instead of blending
extern TransformHistoryEntry g_TransformHistory[kTransformHistory];
extern int32_t g_ActiveOverlaySprites;   // counted by every update

// The slot used, or -1 ("WARNING: Sprite overflow!" when none fits).
int  AddOverlaySprite(const OverlaySpriteRequest& request);
void UpdateOverlaySprites();
void ClearOverlaySprites(int first, int count);

void PushTransformHistory(const D3DXMATRIX& matrix);
void ResetTransformHistory();

// A 0xAARRGGBB colour from four floats, each clamped to 0..1.
D3DCOLOR ColourFromFloats(float red, float green, float blue, float alpha);
