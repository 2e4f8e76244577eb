// engine/RenderGroup.h
//
// A render group is one texture with one dynamic vertex buffer of 52-byte
// basic vertices (engine/Shaders.h). During a frame code appends world-space
// triangles to it (model parts, sky, clouds, sprites, particles, rain, water,
// lens flares); the pass that owns the group then draws it in one call with
// its texture.
//
// The engine object holds 256 records and the count in use. The fixed set is
// created after the device exists (entering the game) and again after every
// device reset with the same indices, so an index kept by other code stays
// valid; the buffers are in the default pool, so a device loss releases them.
//
// Every frame the groups are emptied: dynamic groups always (except the one
// the city tiles keep), static groups only when the view has moved 2.5
// terrain cells, turned 25 degrees, 1.5 seconds have passed or a rebuild was
// forced (never the water group). The rebuild state below carries that
// decision from frame to frame.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int kMaxRenderGroups = 256;
const int kRenderGroupBufferSlots = 4;
const int kRenderGroupNameLength = 128;

struct RenderGroup
{
    char                    m_Name[kRenderGroupNameLength];          // texture name given at creation; the lookup key
    char                    m_TexturePath[kRenderGroupNameLength];   // the file actually loaded
    IDirect3DTexture9*      m_pTexture;
    IDirect3DVertexBuffer9* m_pVertexBuffers[kRenderGroupBufferSlots];   // only slot 0 is created
    int32_t                 m_MaxVertices;
    int32_t                 m_NumVertices;         // appended since the group was last emptied
    uint8_t                 m_Dynamic;             // 1 emptied every frame, 0 only on a rebuild
    int32_t                 m_CityTileValue;       // written by the city tile drawing
    uint8_t                 m_AsNamed;             // 1 texture file as named, 0 from the level-of-detail folder
    uint8_t                 m_TextureLevel;        // 1 after creation, 4 after the low-detail reload
    int32_t                 m_SubmittedVertices;   // requested by appends, counted before any check
};

// The vertex format of every group buffer: position, normal, colour and three
// texture coordinate sets, 52 bytes.
const uint32_t kRenderGroupFVF          = 0x352;
const uint32_t kRenderGroupVertexStride = 52;

// The engine's fixed groups, in the order their indices are kept in the
// engine's named-group table (the clouds group of index 7 is not kept).
enum NamedRenderGroup
{
    kGroupEnterBuilding, kGroupSky, kGroupStaticReference2000, kGroupWater,
    kGroupStaticReference1000, kGroupWorldBorder, kGroupRainOnGround, kGroupLightning,
    kGroupRainSheet, kGroupDynamicReference1000, kGroupScrollingClouds, kGroupClouds,
    kGroupDustClouds, kGroupArenaSky, kGroupReference50, kGroupNightClouds, kGroupLensFlares,
    kGroupStaticReference100, kNamedRenderGroupCount
};

// What the per-frame rebuild decision looks at.
struct RenderGroupView
{
    D3DXVECTOR3 position;
    float       yaw;          // degrees
    double      time;         // ms, engine timer
};

// True when the static groups must be refilled: the view turned 25 degrees or
// more, moved 2.5 terrain cells or more on an axis, 1.5 s passed since the
// last rebuild, or a rebuild was forced.
bool NeedsRenderGroupRebuild(const RenderGroupView& last, const RenderGroupView& now, bool forced);

// The buffer slot being filled; always 0.
extern int32_t     g_RenderGroupBufferSlot;

// Rebuild state of the static groups.
extern D3DXVECTOR3 g_RenderGroupLastViewPosition;
extern float       g_RenderGroupLastViewYaw;
extern double      g_RenderGroupLastRebuildTime;      // ms, engine timer
extern uint8_t     g_ForceRenderGroupRebuild;         // set by the spectator mode and the city tiles

// The dynamic group the city tiles draw into, which the per-frame emptying
// leaves alone; -1 while they keep none.
extern int32_t     g_CityTileRenderGroup;
