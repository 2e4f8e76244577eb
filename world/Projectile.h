// world/Projectile.h
//
// One bullet, machine-gun bullet or cannon shell in flight. The firing code
// of soldiers, tanks and turrets takes the first free record of the pool that
// the world object keeps (CGameWorld::m_Projectiles); the world update moves
// every projectile each frame and tests the stretch it travelled against
// entities, world objects, water and the physics world. The first hit ends
// it. The scene renderer reads the pool directly to draw the tracers.
//
// Threads: main thread only. Lifetime: the records live inside the world
// object; a record is free while m_bActive is 0, and spawning the world
// clears them all.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int kMaxProjectiles = 1200;

struct Projectile
{
    uint8_t     m_bActive;         // 0 marks a free record
    double      m_StartTime;       // ms
    int32_t     m_Kind;            // 0 bullet, 1 heavy bullet, 6 cannon shell
    D3DXVECTOR3 m_vPosition;
    D3DXVECTOR3 m_vPrevPosition;
    D3DXVECTOR3 m_vDirection;      // not necessarily unit length
    D3DXVECTOR3 m_vVelocity;       // recomputed every frame
    float       m_Speed;           // world units per second
    float       m_Alpha;           // tracer opacity
    int32_t     m_OwnerTeam;       // -1 none
    int32_t     m_Owner;           // entity slot, -1 none
    int32_t     m_Damage;
    uint8_t     m_FramesSinceTest;
    D3DXVECTOR3 m_vTestStart;      // where the next hit test starts
    double      m_LastTestTime;    // 0: the first frame tests at once
};
