// engine/ScreenSprites.h
//
// The engine's twenty overlay sprite slots, a member table of the engine
// object: slots 0..9 are emptied every frame, 10..19 are taken on demand.
// Each holds one still image or a 4 x 4 atlas animation. The drawing and
// the add call are the overlay's (ui/SpriteDrawing.h).
#pragma once

#include <cstdint>

const int kOverlaySpriteSlots = 20;
const int kFirstFreeOverlaySlot = 10;

// One overlay sprite slot.
struct ScreenSpriteSlot
{
    bool    used;            // the slot is active
    int32_t image[3];        // which image, passed through from the add call
    int32_t frameCount;      // 1 or less: a still image
    int32_t requestedSlot;   // the add call's slot, -1 when chosen
    int32_t frameTimeMs;
    int32_t frameStartMs;    // engine time when the current frame began
    bool    loop;            // start again after the last frame, else free the slot
    int32_t currentFrame;
    float   x, y, width, height;
    float   u, v;            // the current frame's corner in the 4 x 4 atlas
    float   red, green, blue, alpha;
    int32_t mode;            // kOverlayFadeDown: fades while drifting down
};
