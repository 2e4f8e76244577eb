// render/Lights.h
//
// The scene's one table of up to 128 point and spot lights. It is rebuilt
// periodically (every gv_light_update_rate milliseconds, or every 16 ms while
// the editor updates lights in real time) from the entities of the world:
// every model joint named "light_source" of a building or environment entity
// becomes a light with its type's radius, cone and shadow settings, and the
// player's flashlight takes the first slot. The entity and character passes
// ask which lights reach an entity, the world pass renders the shadow atlas of
// the shadow-casting lights, and the lens flares and the effects pass read the
// table directly.
//
// GenerateInteriorLights is called every frame (also while the game is
// paused), after the entities of a world are placed, and by the console
// command update_lights with the log flag set.
//
// Threads: main thread only. The table is a fixed global array; a full table
// ignores further lights.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int kMaxLights = 128;

struct LightRecord
{
    uint8_t            active;
    uint8_t            priority;            // 1 for the flashlight slot, sorted first
    int32_t            entity;              // slot of the owning entity, -1 none
    D3DXVECTOR3        position;
    D3DXVECTOR3        direction;           // unit
    D3DXMATRIX         matrix;              // identity, or the hand bone's world matrix for the flashlight
    float              radius;              // at least 1
    float              intensity;           // at least 0.1
    float              cameraDistance;      // from the controlled entity, or the eye, when added
    uint8_t            flareFlag;           // may show a lens flare
    D3DXMATRIX         lightViewProjection; // written by the shadow-map pass
    float              cone;                // half-angle, degrees
    float              nearPlane;           // of the shadow projection
    D3DXVECTOR3        boxMin;              // position - radius
    D3DXVECTOR3        boxMax;              // position + radius
    double             lastShadowRenderMs;
    int32_t            kind;                // -1, 1 flashlight, 2 first light of type 16 and type 58
    uint8_t            castsShadow;
    uint8_t            characterLight;
    IDirect3DTexture9* shadowTexture;       // released when the record is reused; never created here
};

void GenerateInteriorLights(bool log);   // log: always print the light count

extern LightRecord g_LightRecords[kMaxLights];
extern int32_t     g_LightCount;
