/*
 * Keeps the single world object and its time of day. The world update drives projectiles, the
 * round rules and finally UpdateSunPlane, which derives daylight and the night flag from the sun
 * and steps the clock. The clock advances only after both holds have passed: the hold since the
 * last time target was reached, and the hold since the last manual change (ShiftDeveloperClock or
 * SetClock callers). It then runs toward the next entry of kTimeTargetTable. SpawnAll and
 * SpawnMainMenuDisplay empty the world's pools in two strengths. ClearCityTileMap and
 * GenerateCityTileMap reset or rebuild the tile city.
 */
#include "world/GameWorld.h"

#include "city/CityObject.h"
#include "city/CityTileMap.h"
#include "city/WorldStart.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "physics/NavMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"
#include "render/ImposterSystem.h"
#include "render/Lights.h"
#include "render/ParticleRing.h"
#include "render/ViewState.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/ProjectilePool.h"
#include "world/TestRoundHook.h"
#include "world/Weather.h"
#include "world/WorldRulesServices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

float   g_DaylightFactor;
int32_t g_TimeTargetIndex = 4;
double  g_TimeTargetChangeTime;
double  g_LastManualClockChange;
double  g_LastTransitionStepTime;
uint8_t g_DynamicTimeOfDay = 1;

// Targets must stay in ascending order of time, because GetTimeTargetIndex returns the first later
// entry.
const TimeTarget kTimeTargetTable[kTimeTargets] = {
    { 2, 0 },   { 4, 0 },   { 6, 30 },  { 8, 30 },  { 10, 30 }, { 12, 0 },
    { 14, 30 }, { 16, 30 }, { 18, 0 },  { 20, 0 },  { 22, 0 },  { 24, 0 },
};

namespace
{
    const float kDaylightScale = 0.175f;
    const float kMinimumWorldSpeed = 0.01f;
    const float kSpawnFrustumHeading = 90.0f;
    const double kManualClockHoldMs = 5000.0;

    // The world speed divides times; a speed of 0 or below would stop them
    // for good or run them backwards.
    float WorldSpeed()
    {
        return std::max(gv_worldspeed, kMinimumWorldSpeed);
    }

    void ClearProjectiles(CGameWorld& world)
    {
        memset(static_cast<void*>(world.m_Projectiles), 0, sizeof(world.m_Projectiles));
    }

    bool IsTargetLater(int32_t index, int32_t hour, int32_t minute)
    {
        const TimeTarget& target = kTimeTargetTable[index];
        return target.m_Hour > hour || (target.m_Hour == hour && target.m_Minute > minute);
    }

    // The result is the minutes added per step. It is nonzero only after the manual-change hold
    // (5000 ms divided by world speed) and the hold since the current target became current have
    // both run out. The last test fails only when GetTimeTargetIndex fell back to 0. For example,
    // at 24:00, which only the developer keys reach, no target is later.
    float StepRate(CGameWorld& world, double now)
    {
        const float speed = WorldSpeed();
        const int32_t index = GetTimeTargetIndex(world.m_Hour, world.m_Minute);
        // The hold restarts whenever the next target changes, which is the moment the clock
        // reaches a target.
        if (index != g_TimeTargetIndex)
            g_TimeTargetChangeTime = now;
        g_TimeTargetIndex = index;
        float rate = 0.0f;
        if (now - g_LastManualClockChange > kManualClockHoldMs / speed &&
            now - g_TimeTargetChangeTime > gv_worldtime_between_transition_sec * 1000.0 &&
            IsTargetLater(index, world.m_Hour, world.m_Minute))
        {
            g_LastTransitionStepTime = now;
            rate = gv_worldtime_transition_speed;
        }
        if (g_Engine.m_RoundOver || g_GameOverFlag)
            rate = 0.0f;
        return rate;
    }

    // The minute is capped at 60, and reaching it rolls the hour and drops the fraction. For
    // example, an accumulator of 59.8 plus 0.5 gives 60.3, so the clock goes to hour + 1, minute
    // 0, and the 0.3 is lost.
    void StepClock(CGameWorld& world, double now)
    {
        world.m_LastClockStep = now;
        const float rate = StepRate(world, now);
        // World speed also lengthens the step interval in UpdateSunPlane, so over real time the
        // clock's pace is independent of world speed.
        world.m_MinuteAccumulator += gv_time_of_day_speed * rate * WorldSpeed();
        world.m_Minute = std::min(static_cast<int32_t>(world.m_MinuteAccumulator), 60);
        if (world.m_Minute >= 60)
        {
            ++world.m_Hour;
            world.m_MinuteAccumulator = 0.0;
            world.m_Minute = 0;
        }
        if (world.m_Hour >= 24)
            world.m_Hour = 0;
    }

    void ClampWeather()
    {
        float* values[] = { &g_WeatherIntensities.m_Rain, &g_WeatherIntensities.m_Storm, &g_WeatherIntensities.m_Fog,
                            &g_WeatherIntensities.m_Snow, &g_WeatherIntensities.m_GroundWetness };
        for (float* value : values)
            *value = std::clamp(*value, 0.0f, 1.0f);
    }

    // The sun height is scaled so that daylight is full from a normalised y of 0.175 upward. For
    // example, y = 0.0525 gives 0.3, which counts as night; y = 0.07 gives exactly 0.4, which is
    // not night.
    void UpdateDaylight(CGameWorld& world)
    {
        D3DXVECTOR3 sun = g_WorldRulesServices.m_pfnGetSunDirection();
        D3DXVec3Normalize(&sun, &sun);
        g_DaylightFactor = std::min(std::max(0.0f, sun.y) / kDaylightScale, 1.0f);
        world.m_bNight = g_DaylightFactor < kNightDaylight ? 1 : 0;
    }

    void ClearScreenSprites()
    {
        for (ScreenSpriteSlot& slot : g_Engine.m_ScreenSprites)
            slot.used = false;
    }
}

CGameWorld::CGameWorld()
    : m_Minute(0),
      m_Hour(0),
      m_LastClockStep(0.0),
      m_Projectiles{},
      m_MinuteAccumulator(0.0),
      m_bNight(0),
      m_CellMap{}
{
    ConstructGameWorldArrays();
}

CGameWorld::~CGameWorld()
{
    DestroyGameWorldArrays();
}

void CGameWorld::SetClock(int32_t hour, int32_t minute)
{
    m_Hour = hour;
    m_Minute = minute;
    m_MinuteAccumulator = minute;
}

// Entities go first, before the pools and effects are emptied. The clock is set last, and the
// target change time is stamped, so the new round's morning holds for the full between-transition
// time before moving.
void CGameWorld::SpawnAll()
{
    g_Console.Printf("CGameWorld::[Spawn All]");
    g_Console.Printf("CGameWorld::----------------------------------");
    RemoveAllEntities();
    g_Engine.m_Paused = false;
    for (CRobot& robot : m_Robots)
        robot.ReleaseParts();
    InitWeatherTables();
    SetupViewFrustum(kSpawnFrustumHeading);
    ClearProjectiles(*this);
    ClearParticleRing(g_Engine.m_ParticleRing);
    ClearScreenSprites();
    g_WorldRulesServices.m_pfnClearMarks();
    ClearProjectiles(*this);
    g_ImposterSystem.Reset();
    g_Console.Printf("CGameWorld::[Spawn Completed]");
    const double now = GetTimerTime();
    m_LastClockStep = now;
    if (g_CurrentGameplayMode == kGameModeVigilante)
        SetClock(10, 30);
    else
        SetClock(9, 0);
    g_TimeTargetChangeTime = now;
}

void CGameWorld::ClearCityTileMap()
{
    ResetWorldStartState();
    RemoveAllEntities();
    CallCityWorldService(g_CityWorldServices.m_pfnClearEditorCameraLists, "ClearEditorCameraLists");
    ResetCityTiles(&g_City);
    g_City.FreeCityBuffers();
    ResetNamedPoints(&g_City);
}

void CGameWorld::GenerateCityTileMap()
{
    ClearCityTileMap();
    GenerateCityTiles(&g_City);
}

// Unlike SpawnAll, entities, weather, the view frustum, screen sprites and the clock are all left
// untouched.
void CGameWorld::SpawnMainMenuDisplay()
{
    g_Console.Printf("CGameWorld::[Spawning Main Menu Display]");
    g_Console.Printf("CGameWorld::----------------------------------");
    for (CRobot& robot : m_Robots)
        robot.ReleaseParts();
    g_Console.Printf("CGameWorld::[Resetting Ageia PhysX]");
    ClearProjectiles(*this);
    g_WorldRulesServices.m_pfnClearMarks();
    g_ImposterSystem.Reset();
    ClearParticleRing(g_Engine.m_ParticleRing);
}

void CGameWorld::Update()
{
    RunTestRoundHook();
    GenerateInteriorLights(false);
    UpdateNavMesh();
    // While the editor is active, projectiles, control switching and round rules stop, but
    // lighting, navigation and the sky keep running.
    if (!g_EntityWorldServices.m_pfnIsEditorActive())
    {
        UpdateProjectiles(this);
        if (!g_pControlledEntity)
            HandleRTSUnitDoubleClick();
        UpdateGameRules();
    }
    UpdateSunPlane(this);
}

// The world's arrays need no step of their own: the four robots are members
// that the world's constructor makes and its destructor frees in reverse
// order, and the city tile data is g_City, a static object whose own
// constructor prepares it (InitCity) and whose destructor frees its buffers.
void ConstructGameWorldArrays()
{
}

void DestroyGameWorldArrays()
{
}

// Daylight and weather clamping run in every mode. Mode 0 pins 16:15 every frame and returns
// before the sky colours are refreshed. Mode 1 steps the clock when it is due. Zombie mode then
// pins 7:08 over any step. Other mode values neither step nor pin the clock.
void UpdateSunPlane(CGameWorld* world)
{
    UpdateDaylight(*world);
    ClampWeather();
    if (g_DynamicTimeOfDay == 0)
    {
        world->SetClock(16, 15);
        return;
    }
    if (g_DynamicTimeOfDay == 1)
    {
        const double now = GetTimerTime();
        // A step is due every 33.333 ms times world speed, and never in developer mode or while
        // connected.
        if (gv_dev_mode <= 0.0f && now - world->m_LastClockStep >= kClockStepMs * WorldSpeed() &&
            !g_WorldRulesServices.m_pfnIsConnected())
            StepClock(*world, now);
        if (gv_zombie_mode >= 1.0f)
        {
            world->m_Hour = 7;
            world->m_Minute = 8;
            world->m_MinuteAccumulator = 8.0;
        }
    }
    g_WorldRulesServices.m_pfnUpdateSkyLightingColors();
}

// A target equal to the current time is not later. For example, 10:30 skips {10,30} and returns 5
// ({12,0}). The {24,0} entry catches every hour from 0 to 23.
int32_t GetTimeTargetIndex(int32_t hour, int32_t minute)
{
    for (int32_t index = 0; index < kTimeTargets; ++index)
        if (IsTargetLater(index, hour, minute))
            return index;
    g_Console.Printf("ERROR: Invalid time target!");
    return 0;
}

void SaveCameraViewMatrix()
{
    sys::CreateDirectories(kCameraMatrixFolder);
    // The file is opened for appending, so each call adds one more 64-byte matrix after the
    // earlier ones.
    FILE* file = sys::OpenFile(kCameraMatrixFile, "ab");
    if (file == nullptr)
    {
        g_Console.Printf("ERROR! Failed to open the camera matrix file '%s'!", kCameraMatrixFile);
        return;
    }
    const size_t written = fwrite(&g_ViewTranslation, sizeof(g_ViewTranslation), 1, file);
    // fclose runs even when the write failed, so the file is always released before the error is
    // reported.
    if (fclose(file) != 0 || written != 1)
        g_Console.Printf("ERROR! Failed to write the camera matrix file '%s'!", kCameraMatrixFile);
}

// The minute resets to 0 or 59 rather than carrying, so 10:58 forward gives 11:00, not 11:01, and
// 10:01 back gives 9:59. The stamp at the end holds the automatic clock steps for the
// manual-change hold.
void ShiftDeveloperClock(CGameWorld* world, int direction)
{
    if (g_DynamicTimeOfDay == 0)
        return;
    int32_t hour = world->m_Hour;
    int32_t minute = world->m_Minute + (direction > 0 ? kDeveloperClockStep : -kDeveloperClockStep);
    if (minute >= 60)
    {
        ++hour;
        minute = 0;
    }
    else if (minute < 0)
    {
        --hour;
        minute = 59;
    }
    if (hour > 24)
        hour = 0;
    else if (hour < 0)
        hour = 23;
    world->SetClock(hour, minute);
    g_LastManualClockChange = GetTimerTime();
}
