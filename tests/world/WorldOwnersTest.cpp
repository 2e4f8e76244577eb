// The world's small owners: the base zones around the two team bases, the
// developer's clock keys, the saved camera matrices, the menus' robot scene
// and the two effect tables that every change of game flow clears.
#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "entities/EntityCombatServices.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/Robot.h"
#include "world/WorldEffectTables.h"

#include "tests/support/HarnessClock.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace
{
    // Some line of the console buffer holds the text.
    bool ConsoleHolds(const std::string& text)
    {
        for (const auto& line : g_Console.m_Lines)
            if (std::string(line).find(text) != std::string::npos)
                return true;
        return false;
    }

    // The two team base points for one test, put back afterwards.
    class BaseZones : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Saved[0] = g_TeamSpawnSquares[0];
            m_Saved[1] = g_TeamSpawnSquares[1];
        }
        void TearDown() override
        {
            g_TeamSpawnSquares[0] = m_Saved[0];
            g_TeamSpawnSquares[1] = m_Saved[1];
        }
        TeamSpawnSquare m_Saved[2];
    };
}

// Each base holds a rectangle 60 along x by 260 along z around its point,
// edges included; an unset base holds nothing; where both hold the point,
// base 0 answers.
TEST_F(BaseZones, ThePointsRectangleNamesItsBase)
{
    g_TeamSpawnSquares[0].m_vPoint = D3DXVECTOR3(1000.0f, 1524.5f, -500.0f);
    g_TeamSpawnSquares[1].m_vPoint = D3DXVECTOR3(-2000.0f, 1524.5f, 3000.0f);
    const struct { D3DXVECTOR3 point; int32_t base; } kCases[] = {
        { D3DXVECTOR3(1000.0f, 0.0f, -500.0f), 0 },            // the centre, at any height
        { D3DXVECTOR3(1030.0f, 9999.0f, -370.0f), 0 },         // a corner
        { D3DXVECTOR3(1030.5f, 1524.5f, -500.0f), -1 },        // just beyond the 60 side
        { D3DXVECTOR3(1000.0f, 1524.5f, -630.5f), -1 },        // just beyond the 260 side
        { D3DXVECTOR3(1100.0f, 1524.5f, -500.0f), -1 },        // 260 along x is outside
        { D3DXVECTOR3(-1971.0f, 1524.5f, 3129.0f), 1 },
        { D3DXVECTOR3(0.0f, 1524.5f, 0.0f), -1 },
    };
    for (const auto& c : kCases)
        EXPECT_EQ(GetBaseZoneAtPoint(c.point), c.base) << c.point.x << " " << c.point.z;

    g_TeamSpawnSquares[1].m_vPoint = g_TeamSpawnSquares[0].m_vPoint;   // overlapping bases
    EXPECT_EQ(GetBaseZoneAtPoint(D3DXVECTOR3(1000.0f, 0.0f, -500.0f)), 0);
    g_TeamSpawnSquares[0].m_vPoint.x = kSpawnPointUnset;
    EXPECT_EQ(GetBaseZoneAtPoint(D3DXVECTOR3(1000.0f, 0.0f, -500.0f)), 1);
    g_TeamSpawnSquares[1].m_vPoint.x = kSpawnPointUnset;
    // An unset base's own point is not inside it.
    EXPECT_EQ(GetBaseZoneAtPoint(D3DXVECTOR3(kSpawnPointUnset, 0.0f, -500.0f)), -1);
}

// Page Up and Page Down move the clock 3 minutes with its odd wraps (an hour
// of 24 stays until it passes 24; back from a minute below 0 gives 59), set
// the minute accumulator with it and hold the clock's own transitions off.
// Without dynamic time of day the clock stays.
TEST(DeveloperClock, ShiftsThreeMinutesWithTheWraps)
{
    CHarnessClock clock(5000.0);
    const int32_t savedHour = g_GameWorld.m_Hour, savedMinute = g_GameWorld.m_Minute;
    const double savedAccumulator = g_GameWorld.m_MinuteAccumulator;
    const uint8_t savedDynamic = g_DynamicTimeOfDay;
    const double savedManual = g_LastManualClockChange;
    const struct { int32_t hour, minute, direction, hourAfter, minuteAfter; } kCases[] = {
        { 10, 30, 1, 10, 33 }, { 10, 30, -1, 10, 27 }, { 10, 57, 1, 11, 0 }, { 10, 58, 1, 11, 0 },
        { 23, 58, 1, 24, 0 },  { 24, 58, 1, 0, 0 },    { 0, 1, -1, 23, 59 }, { 10, 0, -1, 9, 59 },
        { 10, 3, -1, 10, 0 },
    };
    g_DynamicTimeOfDay = 1;
    for (const auto& c : kCases)
    {
        g_GameWorld.SetClock(c.hour, c.minute);
        g_LastManualClockChange = 0.0;
        ShiftDeveloperClock(&g_GameWorld, c.direction);
        EXPECT_EQ(g_GameWorld.m_Hour, c.hourAfter) << c.hour << ":" << c.minute << " " << c.direction;
        EXPECT_EQ(g_GameWorld.m_Minute, c.minuteAfter) << c.hour << ":" << c.minute << " " << c.direction;
        EXPECT_EQ(g_GameWorld.m_MinuteAccumulator, c.minuteAfter);
        EXPECT_EQ(g_LastManualClockChange, 5000.0);
    }
    g_DynamicTimeOfDay = 0;
    g_GameWorld.SetClock(10, 30);
    g_LastManualClockChange = 0.0;
    ShiftDeveloperClock(&g_GameWorld, 1);
    EXPECT_EQ(g_GameWorld.m_Minute, 30);
    EXPECT_EQ(g_LastManualClockChange, 0.0);

    g_GameWorld.SetClock(savedHour, savedMinute);
    g_GameWorld.m_MinuteAccumulator = savedAccumulator;
    g_DynamicTimeOfDay = savedDynamic;
    g_LastManualClockChange = savedManual;
}

// Each call appends the view step's translation, 16 floats, to the camera
// matrix file (its folder made when missing); a file that cannot be opened
// is logged and nothing else changes.
TEST(SaveCameraViewMatrix, AppendsTheKeptTranslation)
{
    const D3DXMATRIX saved = g_ViewTranslation;
    {
        TempRoot root;
        D3DXMatrixTranslation(&g_ViewTranslation, 1.0f, -2.0f, 3.5f);
        SaveCameraViewMatrix();
        D3DXMatrixTranslation(&g_ViewTranslation, -7.0f, 0.25f, 9.0f);
        SaveCameraViewMatrix();
        const std::string bytes = root.ReadFile("data/cache/CameraMatrices.dat");
        ASSERT_EQ(bytes.size(), 2 * sizeof(D3DXMATRIX));
        D3DXMATRIX first, second, expected;
        memcpy(&first, bytes.data(), sizeof(first));
        memcpy(&second, bytes.data() + sizeof(first), sizeof(second));
        D3DXMatrixTranslation(&expected, 1.0f, -2.0f, 3.5f);
        EXPECT_EQ(0, memcmp(&first, &expected, sizeof(expected)));
        EXPECT_EQ(0, memcmp(&second, &g_ViewTranslation, sizeof(second)));
    }
    g_ViewTranslation = saved;

    TempRoot blocked;
    blocked.WriteFile("data/cache/CameraMatrices.dat/keep", "x");   // a folder where the file goes
    SaveCameraViewMatrix();
    EXPECT_TRUE(ConsoleHolds("ERROR! Failed to open the camera matrix file 'data\\cache\\CameraMatrices.dat'!"));
    EXPECT_EQ(blocked.ReadFile("data/cache/CameraMatrices.dat/keep"), "x");
}

// Entering the main menu shows the menu robots and restarts both of their
// animation clocks; leaving hides them and keeps the clocks.
TEST(MenuRobots, ShowingRestartsTheirClocks)
{
    CHarnessClock clock(1200.0);
    const uint8_t savedVisible = g_MenuRobotsVisible;
    SetMenuRobotsShown(true);
    EXPECT_EQ(g_MenuRobotsVisible, 1);
    EXPECT_EQ(g_MenuRobotAnimationStart[0], 1200.0);
    EXPECT_EQ(g_MenuRobotAnimationStart[1], 1200.0);
    clock.m_Now = 4000.0;
    SetMenuRobotsShown(false);
    EXPECT_EQ(g_MenuRobotsVisible, 0);
    EXPECT_EQ(g_MenuRobotAnimationStart[0], 1200.0);
    SetMenuRobotsShown(true);
    EXPECT_EQ(g_MenuRobotAnimationStart[1], 4000.0);
    g_MenuRobotsVisible = savedVisible;
}

// Clearing the effect tables frees every record of both, the last included.
TEST(WorldEffectTables, ClearingFreesEveryRecordOfBoth)
{
    for (WorldEffectRecord& record : g_WorldEffectTables.m_First)
        record.m_bInUse = 1;
    for (WorldEffectRecord& record : g_WorldEffectTables.m_Second)
        record.m_bInUse = 1;
    ClearWorldEffectTables();
    for (const WorldEffectRecord& record : g_WorldEffectTables.m_First)
        EXPECT_EQ(record.m_bInUse, 0);
    for (const WorldEffectRecord& record : g_WorldEffectTables.m_Second)
        EXPECT_EQ(record.m_bInUse, 0);
}
