/*
 * Tests the world clock and the world resets. The clock moves only inside UpdateSunPlane, one step
 * per kClockStepMs of harness time. It rests ten seconds at each time target, then walks half a
 * game minute a step to the next. It stands still while a round is over, the game-over flag is up,
 * the game is connected, developer mode is on, or the player has just moved it. UpdateSunPlane
 * also derives g_DaylightFactor and the night flag from the sun the fixture reports, and clamps
 * the weather intensities. SpawnAll and SpawnMainMenuDisplay are checked for what they empty and
 * for the time they set per game mode.
 */
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "tests/world/WorldRulesFixture.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/ProjectilePool.h"
#include "world/Weather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
    class WorldClockTest : public WorldRulesTest
    {
    protected:
        void SetUp() override
        {
            WorldRulesTest::SetUp();
            // The six console variables are saved in this order and TearDown restores them by
            // index, so both lists must change together.
            const float saved[] = { gv_worldspeed, gv_worldtime_between_transition_sec, gv_worldtime_transition_speed,
                                    gv_time_of_day_speed, gv_zombie_mode, gv_dev_mode };
            std::copy(std::begin(saved), std::end(saved), m_Saved);
            gv_worldspeed = 1.0f;
            gv_worldtime_between_transition_sec = 10.0f;
            gv_worldtime_transition_speed = 0.5f;
            gv_time_of_day_speed = 1.0f;
            gv_zombie_mode = 0.0f;
            gv_dev_mode = 0.0f;
            m_SavedHour = g_GameWorld.m_Hour;
            m_SavedMinute = g_GameWorld.m_Minute;
            // A manual change far in the past keeps the hand-moved hold from stopping the clock.
            g_LastManualClockChange = -1.0e9;
        }

        void TearDown() override
        {
            gv_worldspeed = m_Saved[0];
            gv_worldtime_between_transition_sec = m_Saved[1];
            gv_worldtime_transition_speed = m_Saved[2];
            gv_time_of_day_speed = m_Saved[3];
            gv_zombie_mode = m_Saved[4];
            gv_dev_mode = m_Saved[5];
            g_GameWorld.SetClock(m_SavedHour, m_SavedMinute);
            g_TimeTargetIndex = 4;
            WorldRulesTest::TearDown();
        }

        // The clock at a time, standing at its target index since `heldMs` ago.
        void Start(int32_t hour, int32_t minute, double heldMs)
        {
            g_GameWorld.SetClock(hour, minute);
            g_TimeTargetIndex = GetTimeTargetIndex(hour, minute);
            // Backdating the target change by heldMs sets how much of the ten-second hold is
            // already used; 60000 skips it.
            g_TimeTargetChangeTime = m_pWorld->Now() - heldMs;
            // The last step is set to now, so the first Advance in Steps counts as exactly one
            // clock step.
            g_GameWorld.m_LastClockStep = m_pWorld->Now();
        }

        void Steps(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                m_pWorld->Advance(kClockStepMs);
                UpdateSunPlane(&g_GameWorld);
            }
        }

        int32_t Minutes() const { return g_GameWorld.m_Hour * 60 + g_GameWorld.m_Minute; }

        float   m_Saved[6] = {};
        int32_t m_SavedHour = 0;
        int32_t m_SavedMinute = 0;
    };
}

TEST(TimeTargets, FirstTargetLaterThanTheClock)
{
    struct Case { int32_t hour, minute, index; };
    // The index is that of the first target later than the clock. 10:29 gives 4 and 10:30 gives 5,
    // so a clock exactly on a target has passed it; from 22:00 on the index is 11.
    const Case kCases[] = {
        { 0, 0, 0 },   { 1, 59, 0 },   { 2, 0, 1 },   { 10, 29, 4 }, { 10, 30, 5 },
        { 12, 0, 6 },  { 16, 15, 7 },  { 21, 59, 10 }, { 22, 0, 11 }, { 23, 59, 11 },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(GetTimeTargetIndex(c.hour, c.minute), c.index) << c.hour << ":" << c.minute;
    // 24:00 is out of range: it yields index 0 and logs an error to the console.
    EXPECT_EQ(GetTimeTargetIndex(24, 0), 0);
    EXPECT_STREQ(g_Console.m_Lines[0], "ERROR: Invalid time target!");
}

// The day's rhythm: ten seconds at a target, then half a minute a step (15
// game minutes a second) to the next target, and ten seconds there again.
TEST_F(WorldClockTest, HoldsTenSecondsAtEachTargetThenRunsToTheNext)
{
    Start(10, 0, 0.0);
    // At kClockStepMs a step, 295 steps stay under the ten-second hold.
    Steps(295);                                  // 9.83 s
    EXPECT_EQ(Minutes(), 10 * 60);
    int steps = 295;
    while (Minutes() < 10 * 60 + 30 && steps < 1000)
    {
        Steps(1);
        ++steps;
    }
    // 301 steps of holding, then 60 of half a minute.
    EXPECT_GE(steps, 359);
    // The window allows a step or two of rounding either side of 361.
    EXPECT_LE(steps, 362);
    EXPECT_EQ(g_GameWorld.m_Minute, 30);
    Steps(295);
    EXPECT_EQ(Minutes(), 10 * 60 + 30);          // the next target's ten seconds
    // 315 steps in all exceed the 301 of holding, so the clock moves on.
    Steps(20);
    EXPECT_GT(Minutes(), 10 * 60 + 30);
    EXPECT_EQ(g_TimeTargetIndex, 5);
}

TEST_F(WorldClockTest, MidnightWrapsToZero)
{
    Start(23, 59, 60000.0);
    // Already past the hold, three half-minute steps add 1.5 minutes: 23:59 reaches 24:00 and
    // wraps to 0:00.
    Steps(3);
    EXPECT_EQ(g_GameWorld.m_Hour, 0);
    EXPECT_EQ(g_GameWorld.m_Minute, 0);
}

// Each of these stops a clock that would otherwise run.
TEST_F(WorldClockTest, WhatHoldsTheClock)
{
    struct Case { const char* what; std::function<void()> set; bool moves; };
    const Case kCases[] = {
        { "nothing", [] {}, true },
        { "a round is over", [] { g_Engine.m_RoundOver = true; }, false },
        { "the start-game screen is pending", [] { g_GameOverFlag = 1; }, false },
        { "connected", [&] { m_Record.connected = true; }, false },
        { "developer mode", [] { gv_dev_mode = 1.0f; }, false },
        { "the player just moved the clock", [&] { g_LastManualClockChange = m_pWorld->Now(); }, false },
    };
    for (const Case& c : kCases)
    {
        // Each case starts from the defaults and a long-held 14:00, so only its own setting can
        // stop the clock; ten steps would add five minutes.
        ResetRulesGlobals();
        m_Record.connected = false;
        gv_dev_mode = 0.0f;
        g_LastManualClockChange = -1.0e9;
        Start(14, 0, 60000.0);
        c.set();
        Steps(10);
        EXPECT_EQ(Minutes() > 14 * 60, c.moves) << c.what;
        EXPECT_EQ(g_GameWorld.m_Hour, 14) << c.what;
    }
}

TEST_F(WorldClockTest, FixedTimesOfDay)
{
    Start(14, 0, 60000.0);
    // With dynamic time of day off, the clock goes to 16:15 and stays there, and no sky colour
    // step is made.
    g_DynamicTimeOfDay = 0;
    m_Record.skyColourSteps = 0;
    Steps(30);
    EXPECT_EQ(Minutes(), 16 * 60 + 15);
    EXPECT_EQ(m_Record.skyColourSteps, 0);       // no sky colours in this case
    g_DynamicTimeOfDay = 1;
    Steps(1);
    EXPECT_EQ(m_Record.skyColourSteps, 1);
    EXPECT_EQ(Minutes(), 16 * 60 + 15);          // the accumulator went with the clock

    // Zombie mode puts the clock at 7:08.
    gv_zombie_mode = 1.0f;
    Steps(30);
    EXPECT_EQ(g_GameWorld.m_Hour, 7);
    EXPECT_EQ(g_GameWorld.m_Minute, 8);
}

TEST_F(WorldClockTest, DaylightAndNight)
{
    struct Case { D3DXVECTOR3 sun; float daylight; uint8_t night; };
    const Case kCases[] = {
        { D3DXVECTOR3(0.0f, 1.0f, 0.0f), 1.0f, 0 },
        { D3DXVECTOR3(1.0f, 0.0f, 0.0f), 0.0f, 1 },
        { D3DXVECTOR3(0.0f, -1.0f, 0.0f), 0.0f, 1 },
        { D3DXVECTOR3(0.0f, 0.0875f, 1.0f), 0.0872f / 0.175f, 0 },
        { D3DXVECTOR3(0.0f, 0.05f, 1.0f), 0.04994f / 0.175f, 1 },
    };
    for (const Case& c : kCases)
    {
        // The sun's height over 0.175, capped at 1, gives the daylight. (0, 0.0875, 1) normalised
        // has height 0.0872, so about 0.498. A sun at or below the horizon gives 0 and night, and
        // the night flag turns on somewhere between daylight 0.285 and 0.498.
        m_Record.sun = c.sun;
        UpdateSunPlane(&g_GameWorld);
        EXPECT_NEAR(g_DaylightFactor, c.daylight, 2e-3) << c.sun.y;
        EXPECT_EQ(g_GameWorld.m_bNight, c.night) << c.sun.y;
    }
    // Rain, storm, fog, snow and ground wetness are each clamped into 0 to 1.
    g_WeatherIntensities = { 2.0f, -1.0f, 0.5f, 7.0f, -0.1f };
    UpdateSunPlane(&g_GameWorld);
    EXPECT_EQ(g_WeatherIntensities.m_Rain, 1.0f);
    EXPECT_EQ(g_WeatherIntensities.m_Storm, 0.0f);
    EXPECT_EQ(g_WeatherIntensities.m_Fog, 0.5f);
    EXPECT_EQ(g_WeatherIntensities.m_Snow, 1.0f);
    EXPECT_EQ(g_WeatherIntensities.m_GroundWetness, 0.0f);
}

// The spawn empties the world and its pools, lets the game run and starts
// the day by the game mode.
TEST_F(WorldClockTest, SpawnAllResetsTheWorld)
{
    struct Case { int32_t mode; int32_t hour, minute; };
    const Case kCases[] = { { kGameModeVigilante, 10, 30 }, { kGameModeBankHeist, 9, 0 }, { kGameModeGangWar, 9, 0 } };
    for (const Case& c : kCases)
    {
        Unit(kFixtureSoldierType, 0.0f, -530.0f, 0);
        // Marks in pool slots, robot parts and screen sprites that SpawnAll must clear.
        g_GameWorld.m_Projectiles[17].m_bActive = 1;
        g_GameWorld.m_Projectiles[1199].m_Damage = 5;
        g_GameWorld.m_Robots[2].m_Parts[0].m_PartModel = 29;
        g_Engine.m_Paused = true;
        g_Engine.m_ScreenSprites[3].used = true;
        g_GameWorld.SetClock(20, 45);
        g_CurrentGameplayMode = c.mode;
        // Time is advanced first, so the stamps below show SpawnAll sets them to the current time.
        m_pWorld->Advance(1000.0);
        m_Record.markClears = 0;
        g_GameWorld.SpawnAll();
        EXPECT_EQ(CountEntities(), 0) << c.mode;
        EXPECT_FALSE(g_Engine.m_Paused) << c.mode;
        // Field by field: the record's padding carries no meaning.
        const Projectile& p = g_GameWorld.m_Projectiles[17];
        const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
        EXPECT_TRUE(p.m_bActive == 0 && p.m_StartTime == 0.0 && p.m_Kind == 0 && p.m_vPosition == origin &&
                    p.m_vPrevPosition == origin && p.m_vDirection == origin && p.m_vVelocity == origin &&
                    p.m_Speed == 0.0f && p.m_Alpha == 0.0f && p.m_OwnerTeam == 0 && p.m_Owner == 0 &&
                    p.m_Damage == 0 && p.m_FramesSinceTest == 0 && p.m_vTestStart == origin &&
                    p.m_LastTestTime == 0.0)
            << c.mode;
        EXPECT_EQ(g_GameWorld.m_Projectiles[1199].m_Damage, 0) << c.mode;
        EXPECT_EQ(g_GameWorld.m_Robots[2].m_Parts[0].m_PartModel, -1) << c.mode;
        EXPECT_FALSE(g_Engine.m_ScreenSprites[3].used) << c.mode;
        EXPECT_EQ(m_Record.markClears, 1) << c.mode;
        EXPECT_EQ(g_GameWorld.m_Hour, c.hour) << c.mode;
        EXPECT_EQ(g_GameWorld.m_Minute, c.minute) << c.mode;
        EXPECT_EQ(g_GameWorld.m_LastClockStep, m_pWorld->Now()) << c.mode;
        EXPECT_EQ(g_TimeTargetChangeTime, m_pWorld->Now()) << c.mode;
        // The clock goes on from the time set, not from before.
        g_TimeTargetIndex = GetTimeTargetIndex(c.hour, c.minute);
        g_TimeTargetChangeTime = m_pWorld->Now() - 60000.0;
        // With the hold 60 s past, two half-minute steps add one minute.
        Steps(2);
        EXPECT_EQ(g_GameWorld.m_Hour, c.hour) << c.mode;
        EXPECT_EQ(g_GameWorld.m_Minute, c.minute + 1) << c.mode;
    }
}

// The main-menu spawn empties the robots and the pools but keeps the entities.
TEST_F(WorldClockTest, MainMenuSpawnKeepsTheEntities)
{
    Unit(kFixtureSoldierType, 0.0f, -530.0f, 0);
    g_GameWorld.m_Projectiles[5].m_bActive = 1;
    g_GameWorld.m_Robots[0].m_Parts[3].m_SecondIndex = 4;
    g_GameWorld.SpawnMainMenuDisplay();
    EXPECT_EQ(CountEntities(), 1);
    EXPECT_EQ(g_GameWorld.m_Projectiles[5].m_bActive, 0);
    EXPECT_EQ(g_GameWorld.m_Robots[0].m_Parts[3].m_SecondIndex, -1);
}

// The world step runs the projectiles and the rules only outside the editor,
// and the double click only with nothing under direct control.
TEST_F(WorldClockTest, UpdateRunsItsStepsInTheFrame)
{
    m_pWorld->SetSteps(HARNESS_STEP_WORLD);
    m_Record.skyColourSteps = 0;
    ClearProjectiles();
    AddProjectile(0.0f, 3000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 100.0f, 0, -1, 0);   // high above the town
    m_pWorld->StepFrames(3);
    // Outside the editor, each frame moves the projectiles and makes one sky colour step, three in
    // all.
    EXPECT_GT(g_GameWorld.m_Projectiles[0].m_vPosition.x, 0.0f);   // the projectiles flew
    EXPECT_EQ(g_GameWorld.m_Projectiles[0].m_bActive, 1);
    EXPECT_EQ(m_Record.skyColourSteps, 3);
    ClearProjectiles();
}
