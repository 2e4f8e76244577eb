// entities/SoldierServices.h
//
// What the soldier asks of the world around it: the projectile pool for a
// shot, the headquarters zone in which no punch lands, the client's and the
// server's messages for shots, reloads and drops, the sounds of shots,
// reloads and footsteps, the water and the ground under a point, the
// interactions and the computer control of soldiers, the camera cycle and
// the ray that keeps the camera out of walls.
//
// The program's answers are kGameSoldierServices (program/GameHooksSoldier.cpp):
// the owners' functions where they exist, and where an owner has none yet
// the least answer, which records its call in the call journal and answers
// neutrally. A test that wants other answers assigns a table of its own to
// g_SoldierServices and puts kGameSoldierServices back when it ends.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CBaseEntity;
class CServer;

struct SoldierServices
{
    // One projectile of the pool: start, direction (not necessarily unit),
    // speed, kind, owner slot and the damage value it carries.
    void    (*m_pfnAddProjectile)(const D3DXVECTOR3& start, const D3DXVECTOR3& direction, float speed,
                                  int32_t kind, int32_t owner, int32_t value);
    bool    (*m_pfnIsNearHeadquarters)(float x, float y, float z);
    // A connected client's reports and requests.
    void    (*m_pfnSendUseItem)(int32_t slot, const D3DXVECTOR3& point, const D3DXVECTOR3& direction);
    void    (*m_pfnSendReloadItemRequest)(int32_t slot);
    void    (*m_pfnSendDropItemRequest)(int32_t slot);
    // The server's shot message to its clients: slot, the shot's start and
    // direction, clip and reserve.
    void    (*m_pfnBroadcastShot)(CServer* server, int32_t slot, const D3DXVECTOR3& start,
                                  const D3DXVECTOR3& direction, int32_t clip, int32_t reserve);
    void    (*m_pfnCountOfflineShotFired)();
    void    (*m_pfnPlayCue)(const char* name);
    void    (*m_pfnPlay3DCue)(const char* name, const D3DXVECTOR3& position);
    void    (*m_pfnPlayFootstep)(int32_t material, const D3DXVECTOR3& position, float speed);
    bool    (*m_pfnIsPointUnderWater)(const D3DXVECTOR3& point);
    // The ground below a point: its material and the distance down to it;
    // false when the ray meets nothing.
    bool    (*m_pfnSampleGround)(const D3DXVECTOR3& from, int32_t* material, float* distance);
    bool    (*m_pfnIsIndoorLevel)();
    float   (*m_pfnGetSnowFactor)();                         // 0 to 1
    // The first obstacle on the segment from the eye to the camera; false
    // when the segment is free.
    bool    (*m_pfnRayCastWorld)(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DXVECTOR3* hit);
    void    (*m_pfnCycleCameraType)();
    // A blood decal of the decal ring on the ground (centre, size, rotation
    // in degrees), and the renderer's screen-blood time stamped now.
    void    (*m_pfnAddBloodDecal)(const D3DXVECTOR3& centre, float size, float rotation);
    void    (*m_pfnStampScreenBlood)();
};

extern SoldierServices       g_SoldierServices;
extern const SoldierServices kGameSoldierServices;
