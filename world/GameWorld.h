// world/GameWorld.h
//
// CGameWorld is the one world object of the game: a single static instance
// that lives for the whole run and holds, as fixed-size members, the four
// robots of the main-menu scene, the world clock (the game's time of day,
// read directly by the sky, lighting, HUD and network code), the projectile
// pool and a 2048 by 2048 byte cell map (one byte per terrain cell, written
// by the decal system and read by entity code). It has no virtual operations.
//
// Every frame that is neither paused nor showing a menu window, the frame
// calls Update after the physics step: interior lights, the navigation step,
// projectiles, the double-click control switch, the round rules, and at the
// end UpdateSunPlane (daylight, night flag, world clock).
//
// The world's construction and destruction at program start and exit go
// through ConstructGameWorldArrays and DestroyGameWorldArrays.
//
// Threads: main thread only.
#pragma once

#include "world/Projectile.h"
#include "world/Robot.h"

#include <cstdint>

const int kWorldRobots = 4;
const int kCellMapSize = 2048;

class CGameWorld
{
public:
    CGameWorld();    // ConstructGameWorldArrays
    ~CGameWorld();   // DestroyGameWorldArrays

    // The per-frame world step.
    void Update();

    CRobot     m_Robots[kWorldRobots];
    int32_t    m_Minute;                // 0..59
    int32_t    m_Hour;                  // 0..23
    double     m_LastClockStep;         // ms
    Projectile m_Projectiles[kMaxProjectiles];
    double     m_MinuteAccumulator;     // fractional minutes of the running hour
    uint8_t    m_bNight;                // 1 while the daylight factor is below 0.4
    uint8_t    m_CellMap[kCellMapSize][kCellMapSize];   // [x cell][z cell]
};

extern CGameWorld g_GameWorld;

// Daylight, 0 to 1, from the sun's height; read by the terrain, foliage,
// building and entity renderers and the effects pass.
extern float g_DaylightFactor;

void ConstructGameWorldArrays();
void DestroyGameWorldArrays();

// Daylight factor, night flag and world clock; the end of every world update.
void UpdateSunPlane(CGameWorld* world);

// Appends the camera matrix kept by the view update to the camera matrix file.
void SaveCameraViewMatrix();
