// world/GameWorld.h
//
// CGameWorld is the one world object of the game: a single static instance
// that lives for the whole run and holds, as fixed-size members, the four
// robots of the main-menu scene, the world clock (the game's time of day,
// read directly by the sky, lighting, HUD and network code), the projectile
// pool and a 2048 by 2048 byte cell map (one byte per terrain cell, written
// by the decal system and read by entity code). It has no virtual operations.
//
// SpawnAll resets the world for play (every entity removed, the pools
// emptied, the clock set to the mode's morning); SpawnMainMenuDisplay is its
// lighter form behind the main menu and keeps the entities.
//
// Every frame that is neither paused nor showing a menu window, the frame
// calls Update after the physics step: interior lights, the navigation step,
// projectiles, the double-click control switch, the round rules, and at the
// end UpdateSunPlane (daylight, night flag, world clock).
//
// The world clock moves between twelve time targets of the day: each time it
// reaches one it stands for gv_worldtime_between_transition_sec seconds,
// then runs at gv_worldtime_transition_speed minutes a step (a step every
// 33.333 ms) to the next. It stands still while a round is over or the
// start-game screen is pending, and while connected (the server sets it).
// Whoever sets the clock sets the minute accumulator with it, so the next
// step goes on from the minute set.
//
// The world's construction and destruction at program start and exit go
// through ConstructGameWorldArrays and DestroyGameWorldArrays, which have
// nothing of their own to do (see GameWorld.cpp).
//
// Threads: main thread only.
#pragma once

#include "world/Projectile.h"
#include "world/Robot.h"

#include <cstdint>

const int kWorldRobots = 4;
const int kCellMapSize = 2048;
const int kTimeTargets = 12;
const double kClockStepMs = 33.333;
const float kNightDaylight = 0.4f;

struct TimeTarget
{
    float m_Hour;
    float m_Minute;
};

extern const TimeTarget kTimeTargetTable[kTimeTargets];

class CGameWorld
{
public:
    CGameWorld();    // ConstructGameWorldArrays
    ~CGameWorld();   // DestroyGameWorldArrays

    // Resets the world for play, and the lighter reset behind the main menu.
    void SpawnAll();
    void SpawnMainMenuDisplay();

    // The per-frame world step.
    void Update();

    // The world reset at every change of game flow: the world returns to
    // not started (the next frame starts it again), every entity is removed,
    // the editor's camera lists are emptied, the tile map and the height
    // samples under it are reset, the city's lists are freed and the named
    // points freed. The city object is g_City (city/CityObject.h).
    void ClearCityTileMap();
    // The reset, then a new tile city (city/CityTileMap.h).
    void GenerateCityTileMap();

    // Sets the time of day and the minute accumulator with it.
    void SetClock(int32_t hour, int32_t minute);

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

// The world clock's globals.
extern int32_t g_TimeTargetIndex;             // 4 at start
extern double  g_TimeTargetChangeTime;        // ms
extern double  g_LastManualClockChange;       // ms; the user interface moved the clock
extern double  g_LastTransitionStepTime;      // ms
extern uint8_t g_DynamicTimeOfDay;            // 1 at start; 0 holds the clock at 16:15

void ConstructGameWorldArrays();
void DestroyGameWorldArrays();

// Daylight factor, night flag and world clock; the end of every world update.
void UpdateSunPlane(CGameWorld* world);

// The first time target later than the time of day; 0 with an error line
// when none is.
int32_t GetTimeTargetIndex(int32_t hour, int32_t minute);

// Appends the camera matrix kept by the view update (the view step's
// translation, 16 floats row by row) to the camera matrix file; a file that
// cannot be opened or written is logged and left as it was.
const char kCameraMatrixFolder[] = "data\\cache";
const char kCameraMatrixFile[] = "data\\cache\\CameraMatrices.dat";
void SaveCameraViewMatrix();

// The developer's clock keys (Page Up, Page Down): with dynamic time of day
// on, the clock moves 3 minutes forward (direction > 0) or back. Forward, a
// minute of 60 or more becomes 0 of the next hour, and only an hour above 24
// wraps to 0 (23:58 gives 24:00, 24:58 gives 0:00); back, a minute below 0
// becomes 59 of the hour before (0:01 gives 23:59). The sky follows the
// clock at once, and the clock's own transitions hold off as after any
// manual change.
const int32_t kDeveloperClockStep = 3;
void ShiftDeveloperClock(CGameWorld* world, int direction);
