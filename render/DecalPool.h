// render/DecalPool.h
//
// The decal pool: 300 impact decals (bullet holes, blood, scorch marks) stuck
// to the world or to an entity, written in rotation by projectile hits and
// drawn by the world pass as camera-independent quads. A full pool never
// refuses: the 301st decal replaces the first.
//
// Spaces: a world decal (key -1) keeps its world point and normal. A decal on
// an entity keeps its point relative to the entity's position (no bone: it
// follows the position, not the rotation), or in the local space of one of
// the entity's 36 bones, or, on a ragdoll, in the local space of the ragdoll
// bone, so that it stays on the limb as the body moves. A bone outside the
// skeleton (0..35) counts as no bone; a key outside the entity table counts
// as a world decal; a kind outside the atlas's eight columns is clamped.
//
// ClearEntityDecals frees every decal of one key (entity removal, ragdoll
// removal, clean-up) and leaves the write position where it is; a decal whose
// entity slot has emptied by the time it is drawn is freed then.
//
// Drawing: RenderParallaxDecals builds six vertices per decal on the CPU and
// draws them with the robots' sprite effect, "ParallaxDecal" for every kind
// but 6 with colour writes limited to red, green and blue, then
// "ParallaxDecalLuminosity" for kind 6. The atlas (eight square columns, one
// per kind) is loaded with the deferred particle resources.
//
// The pool reads the entities through DecalServices, which the program fills.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/WorldCrosshair.h"

#include <cstdint>

const int kMaxDecals = 300;
const int kDecalAtlasColumns = 8;
const int kDecalLuminosityKind = 6;
const int kDecalBloodKind = 1;        // the atlas: 0 bullet hole, 1 blood, 3 scorch, 4 cracked glass, 6 glowing hole
const uint8_t kDecalNoBone = 255;
const int kDecalBoneCount = 36;
const int kMaxDecalVertices = kMaxDecals * 6;

struct DecalEntry
{
    uint8_t     used;
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;     // (1, 0, 0) when cleared
    int32_t     key;        // entity slot, -1 world
    uint8_t     bone;       // 255 none
    int32_t     kind;       // atlas column 0..7
    float       size;       // half the edge
    float       angle;      // degrees about the normal
    uint8_t     alpha;      // unused
};

struct DecalHit
{
    D3DXVECTOR3 point;      // world
    D3DXVECTOR3 normal;     // world
    int32_t     key;        // -1 none
    uint8_t     bone;       // 255 none
    int32_t     kind;
    float       size;
    float       angle;      // degrees
};

// What the pool needs of one entity.
struct DecalEntityFrame
{
    D3DXVECTOR3 position;
    bool        drawn = true;         // the draw flag of the entity (or its attachment root)
    bool        soldier = false;      // physics type 2: bone-space z is mirrored
    float       modelScale = 0.225f;
    bool        ragdoll = false;      // holds a ragdoll slot
    bool        storedPose = false;   // shows its stored pose
    float       boneRaise = 0.0f;     // added to a hit's height before it enters bone space
    D3DXMATRIX  bones[kDecalBoneCount];
    D3DXMATRIX  ragdollBones[kDecalBoneCount];   // filled when ragdoll or storedPose
};

struct DecalServices
{
    // False when the slot is empty.
    bool (*m_pfnReadEntity)(int32_t slot, DecalEntityFrame* frame);
};
extern DecalServices g_DecalServices;

extern DecalEntry     g_DecalPool[kMaxDecals];
extern int32_t        g_DecalWriteIndex;                    // 0..299
extern SpriteVertex   g_DecalVertices[kMaxDecalVertices];
extern int32_t        g_DecalVertexCount;
extern IDirect3DTexture9* g_pDecalAtlasTexture;             // "data\textures\decals\Parallax_Decals.tga"

// Online, a treaded vehicle the client has no physics instance for stands on
// its model's first joint: a hit is raised by that joint's resting height (the
// last translation key's height at the model scale) before it enters bone
// space. Zero for every other entity.
float TreadedVehicleHitRaise(bool treaded, bool online, bool physicsInstance, float lastKeyHeight);

void AddEntityImpactDecal(DecalHit hit);
void ClearDecalPool();
void ClearEntityDecals(int key);   // key: entity slot
void RenderParallaxDecals();
// Appends the six vertices of one decal to g_DecalVertices.
void AddDecalQuad(float x, float y, float z, float nx, float ny, float nz, float angle, int32_t column, float size);
// Smooth value noise in -1..1.
double ValueNoise2D(double x, double y);
// The decals of one pass (luminosity: kind 6 only, else every other kind)
// into g_DecalVertices; returns the vertex count.
int32_t CollectDecalVertices(bool luminosity);
