// render/ProjectileStreaks.h
//
// Camera-facing geometry built on the CPU every frame into the shared sprite
// vertex array and drawn with the robots' sprite effect: the streaks of the
// bullets and shells in flight, the muzzle flashes at the muzzles of
// soldiers' weapons and of vehicle and turret guns, and two ribbon builders
// (a throw arc and a path) that append at the shared vertex counter without a
// drawing pass of their own.
//
// The renderer sits below the world and the entities, so the program hands it
// plain records: one ProjectileStreakRecord per projectile of the world's
// pool, one MuzzleFlashPose per flash that its rules allow (the rules that
// decide whether a flash shows are here as small functions the program asks).
//
// Streaks: kinds 0 and 1 in the first pass (length 19.8 x f, half-width
// 0.59 x f, f 1 or 3), kind 6 in the second (length 60, half-width 8); every
// vertex carries the projectile's alpha / 255 in its normal's x. Each pass
// writes the array from its start and draws it before the next pass runs. A
// projectile without a flight direction (a zero vector) draws no streak.
//
// Threads: main thread only, inside the deferred particle pass.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/WorldCrosshair.h"

#include <cstdint>

struct ParticleMeshVertex;

const int32_t kSpriteVertexCapacity   = 32832;   // the shared sprite vertex array
const int32_t kMuzzleFlashVertexLimit = 32822;   // flash and arc vertices stop below this
const int32_t kStreakRecordCount      = 1200;    // the projectile pool
const int32_t kThrowArcMaxPoints      = 350;
const float   kThrowArcGravity        = 0.835f;
const float   kThrowArcFloor          = 1473.5f; // a point at or below this height ends the arc

// What a streak reads of one projectile record.
struct ProjectileStreakRecord
{
    bool        inUse = false;
    int32_t     kind = 0;
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 flight = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float       alpha = 0.0f;   // 0..255
};

// One muzzle flash placed in the world: each vertex of the flash shape is
// taken relative to the pivot, turned about the axis by the angle, scaled,
// put back at the pivot, carried by the matrix (divided by w), scaled again
// (z negated for a soldier's weapon) and moved by the position.
struct MuzzleFlashPose
{
    D3DXVECTOR3 pivot = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 axis = D3DXVECTOR3(-1.0f, 0.0f, 0.0f);
    float       angleDegrees = 0.0f;
    float       shapeScale = 1.0f;
    D3DXMATRIX  carrier;
    float       worldScale = 0.225f;
    bool        negateZ = false;
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
};

extern SpriteVertex g_SpriteVertices[kSpriteVertexCapacity];
extern int32_t      g_SpriteVertexCount;   // where the ribbons append
extern D3DXVECTOR3  g_ThrowArcPoints[kThrowArcMaxPoints];
extern int32_t      g_ThrowArcPointCount;
extern D3DXVECTOR3  g_ThrowArcPosition;    // the arc's start point, then its stepping point
extern D3DXVECTOR3  g_ThrowArcVelocity;
extern float        g_ThrowArcScroll;      // falls by 0.01 per arc build

// The streaks of one pass (0: kinds 0 and 1; 1: kind 6) into `out`; returns
// the vertex count (never above `capacity`).
int32_t BuildProjectileStreaks(const ProjectileStreakRecord* records, int32_t count, int pass,
                               const D3DXVECTOR3& eye, SpriteVertex* out, int32_t capacity);

// Both passes with technique "Projectile" and the tracer texture; false when
// the sprite effect is missing (the caller logs it).
bool RenderProjectiles(const ProjectileStreakRecord* records, int32_t count, const D3DXVECTOR3& eye,
                       IDirect3DBaseTexture9* tracer);

// The rules that let a flash show. A soldier's flash needs a subset inside
// the particle mesh, the weapon model and a muzzle joint inside its joints;
// a vehicle's or turret's flash shows for gv_muzzleflash_timescale x 60 /
// gv_worldspeed ms after the shot (never for a world speed of 0 or less).
bool MuzzleFlashSubsetExists(int32_t subset, int32_t subsetCount);
bool SoldierMuzzleFlashAllowed(int32_t subset, int32_t subsetCount, bool modelExists, int32_t joint,
                               int32_t jointCount);
bool MuzzleFlashWindowOpen(double nowMs, double lastShotMs, float timescale, float worldSpeed);

// A soldier's flash: the shape turned about the negated x axis of the
// weapon model's muzzle joint (its bind matrix, in the weapon's space) by
// the soldier's flash angle, scaled by its flash scale, carried by the
// soldier's weapon matrix and placed as a soldier's bone points are (x
// 0.405, z negated, at the soldier's position), so the flash sits where the
// shot leaves the muzzle.
const float kSoldierFlashWorldScale = 0.405f;   // 0.225 x 1.8
MuzzleFlashPose SoldierMuzzleFlashPose(const D3DXMATRIX& muzzleJointBind, const D3DXMATRIX& weaponMatrix,
                                       float angleDegrees, float flashScale, const D3DXVECTOR3& position);

// Appends one flash shape at `written`; returns the new count. Vertices are
// written only while fewer than `limit` have been written.
int32_t AppendMuzzleFlash(const MuzzleFlashPose& pose, const ParticleMeshVertex* shape, int32_t shapeCount,
                          SpriteVertex* out, int32_t written, int32_t limit);

// Draws `count` flash vertices with technique "MuzzleFlash" and the atlas.
void DrawMuzzleFlashes(const SpriteVertex* vertices, int32_t count, IDirect3DBaseTexture9* atlas);

// One arc step: position += velocity, then the velocity's y falls by 0.835.
void AdvanceThrowArcPoint(D3DXVECTOR3* out);
// The arc from (x, y, z) at (vx, vy, vz); its ribbon is appended at the
// shared counter. Returns the number of points.
int32_t BuildThrowArc(float x, float y, float z, float vx, float vy, float vz, float fadeDistance);

struct RibbonPath
{
    int32_t            count = 0;
    const D3DXVECTOR3* points = nullptr;
};
// The ribbon through the path's points from `first`, half-width 2.
void AddPathRibbon(const RibbonPath& path, int32_t first, D3DCOLOR colour);
