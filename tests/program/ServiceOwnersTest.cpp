// The program's service entries that reach their owners: the client's
// screen fade and the local player's soldier, the player view's dead state
// on respawn, the developer's clock keys, the editor's sun at world start and
// the menus' world clean-up (effect tables, city table, menu robots).
#include "city/CityWorldTable.h"
#include "city/ProceduralCityDebugDraw.h"
#include "city/WorldStart.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "entities/EntityCombatServices.h"
#include "entities/PlayerView.h"
#include "net/Client.h"
#include "net/ClientServices.h"
#include "platform/system/Win32Types.h"
#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/MenuFlowServices.h"
#include "ui/OnlinePanels.h"
#include "world/GameWorld.h"
#include "world/WorldPicking.h"
#include "world/Robot.h"
#include "world/WorldEffectTables.h"
#include "world/WorldRulesServices.h"

#include "tests/support/HarnessClock.h"

#include <gtest/gtest.h>

#include <utility>

// While the client waits for its soldier the screen stays dark: the fade
// entry sets the overlay's value, which the overlay then lowers.
TEST(ServiceOwners, ScreenFadeSetsTheOverlayValue)
{
    const float saved = std::exchange(g_FadeAlpha, 0.0f);
    kGameClientServices.m_pfnSetScreenFade(1.0f);
    EXPECT_EQ(g_FadeAlpha, 1.0f);
    kGameClientServices.m_pfnSetScreenFade(0.25f);
    EXPECT_EQ(g_FadeAlpha, 0.25f);
    g_FadeAlpha = saved;
}

// The local player's soldier is the one the server's player names give the
// local slot; no slot, or a slot outside the table, has none.
TEST(ServiceOwners, LocalAvatarIsTheLocalSlotsSoldier)
{
    const int32_t savedSlot = g_LocalPlayerSlot;
    const int16_t saved[2] = { g_Client.m_PlayerCharacterEntity[0], g_Client.m_PlayerCharacterEntity[5] };
    g_Client.m_PlayerCharacterEntity[0] = 17;
    g_Client.m_PlayerCharacterEntity[5] = 301;
    const struct { int32_t slot; int32_t avatar; } kCases[] = {
        { 0, 17 }, { 5, 301 }, { -1, -1 }, { kMaxPlayerSlots, -1 },
    };
    for (const auto& c : kCases)
    {
        g_LocalPlayerSlot = c.slot;
        EXPECT_EQ(g_Client.GetLocalAvatarEntity(), c.avatar) << c.slot;
        EXPECT_EQ(kGameWorldRulesServices.m_pfnGetLocalAvatarSlot(), c.avatar) << c.slot;
    }
    g_Client.m_PlayerCharacterEntity[0] = saved[0];
    g_Client.m_PlayerCharacterEntity[5] = saved[1];
    g_LocalPlayerSlot = savedSlot;
}

// The controlled entity's respawn clears the view's dead state.
TEST(ServiceOwners, RespawnClearsTheDeathView)
{
    g_PlayerView.m_bDead = true;
    g_PlayerView.m_DeadFactor = 0.3f;
    kGameEntityCombatServices.m_pfnClearDeathView();
    EXPECT_FALSE(g_PlayerView.m_bDead);
    EXPECT_EQ(g_PlayerView.m_DeadFactor, 1.0f);
}

// Page Up and Page Down reach the world clock in developer mode only.
TEST(ServiceOwners, ClockKeysMoveTheWorldClockInDeveloperMode)
{
    CHarnessClock clock(100.0);
    const GUIFrameServices savedServices = std::exchange(g_GUIFrameServices, kGameGUIFrameServices);
    const float savedDevMode = gv_dev_mode;
    const uint8_t savedDynamic = std::exchange(g_DynamicTimeOfDay, uint8_t(1));
    const int32_t savedHour = g_GameWorld.m_Hour, savedMinute = g_GameWorld.m_Minute;
    const struct { float devMode; UINT key; int32_t hour, minute; } kCases[] = {
        { 1.0f, VK_PRIOR, 12, 3 }, { 1.0f, VK_NEXT, 11, 59 }, { 0.0f, VK_PRIOR, 12, 0 }, { 1.0f, VK_HOME, 12, 0 },
    };
    for (const auto& c : kCases)
    {
        gv_dev_mode = c.devMode;
        g_GameWorld.SetClock(12, 0);
        g_GUI.HandleKeyDown(c.key);
        EXPECT_EQ(g_GameWorld.m_Hour, c.hour) << c.devMode << " " << c.key;
        EXPECT_EQ(g_GameWorld.m_Minute, c.minute) << c.devMode << " " << c.key;
    }
    g_GameWorld.SetClock(savedHour, savedMinute);
    g_DynamicTimeOfDay = savedDynamic;
    gv_dev_mode = savedDevMode;
    g_GUIFrameServices = savedServices;
}

// The editor's world start lights the world from the sky's sun: the light
// direction is the negated sun position, unit length, straight up when the
// sun has no position yet.
TEST(ServiceOwners, EditorSunSetsTheLightDirection)
{
    const D3DXVECTOR3 savedSun = g_Sky.m_SunPosition;
    const D3DXVECTOR4 savedLight = g_Terrain.m_LightDir;
    const struct { D3DXVECTOR3 sun; D3DXVECTOR4 light; } kCases[] = {
        { D3DXVECTOR3(0.0f, -125.0f, 0.0f), D3DXVECTOR4(0.0f, 1.0f, 0.0f, 1.0f) },
        { D3DXVECTOR3(-75.0f, -100.0f, 0.0f), D3DXVECTOR4(0.6f, 0.8f, 0.0f, 1.0f) },
        { D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR4(0.0f, 1.0f, 0.0f, 1.0f) },
    };
    for (const auto& c : kCases)
    {
        g_Sky.m_SunPosition = c.sun;
        g_Terrain.m_LightDir = D3DXVECTOR4(9.0f, 9.0f, 9.0f, 9.0f);
        kGameCityWorldServices.m_pfnUpdateSunDirectionFromSettings();
        EXPECT_NEAR(g_Terrain.m_LightDir.x, c.light.x, 1e-6f) << c.sun.x << " " << c.sun.y;
        EXPECT_NEAR(g_Terrain.m_LightDir.y, c.light.y, 1e-6f) << c.sun.x << " " << c.sun.y;
        EXPECT_NEAR(g_Terrain.m_LightDir.z, c.light.z, 1e-6f) << c.sun.x << " " << c.sun.y;
        EXPECT_EQ(g_Terrain.m_LightDir.w, 1.0f);
    }
    g_Sky.m_SunPosition = savedSun;
    g_Terrain.m_LightDir = savedLight;
}

// The menus' clean-up steps reach the effect tables, the city world table
// and the menu robots.
TEST(ServiceOwners, MenuCleanUpReachesItsOwners)
{
    CHarnessClock clock(2500.0);
    g_WorldEffectTables.m_First[kWorldEffectsFirst - 1].m_bInUse = 1;
    g_WorldEffectTables.m_Second[kWorldEffectsSecond - 1].m_bInUse = 1;
    kGameMenuFlowServices.m_pfnClearEffectTables();
    EXPECT_EQ(g_WorldEffectTables.m_First[kWorldEffectsFirst - 1].m_bInUse, 0);
    EXPECT_EQ(g_WorldEffectTables.m_Second[kWorldEffectsSecond - 1].m_bInUse, 0);

    g_CityWorldTable[0].m_bUsed = 1;
    g_CityWorldTable[kCityWorldEntries - 1].m_bUsed = 1;
    kGameMenuFlowServices.m_pfnResetCityTable();
    EXPECT_EQ(g_CityWorldTable[0].m_bUsed, 0);
    EXPECT_EQ(g_CityWorldTable[kCityWorldEntries - 1].m_bUsed, 0);

    const uint8_t savedVisible = g_MenuRobotsVisible;
    kGameMenuFlowServices.m_pfnSetMenuScene(false);
    EXPECT_EQ(g_MenuRobotsVisible, 0);
    kGameMenuFlowServices.m_pfnSetMenuScene(true);
    EXPECT_EQ(g_MenuRobotsVisible, 1);
    EXPECT_EQ(g_MenuRobotAnimationStart[0], 2500.0);
    g_MenuRobotsVisible = savedVisible;
}

// The news ticker shows the master's message of the day, only while the
// online scene and the server browser are both up and there is a message.
TEST(ServiceOwners, NewsTickerShowsTheMastersMessageInTheServerBrowser)
{
    char (&message)[sizeof(g_Client.m_MasterClient.m_MessageOfTheDay)] = g_Client.m_MasterClient.m_MessageOfTheDay;
    const uint8_t savedOnline = std::exchange(g_OnlineMenusOpen, 1);
    const uint8_t savedBrowser = std::exchange(g_ServerBrowserFlag, 1);
    snprintf(message, sizeof(message), "%s", "Welcome to the Skarnhold master server.");
    const char* news = kGameGUIFrameServices.m_pfnNewsTickerText();
    ASSERT_NE(news, nullptr);
    EXPECT_STREQ(news, "Welcome to the Skarnhold master server.");
    const struct { uint8_t online, browser; bool message; } hidden[] = { { 0, 1, true }, { 1, 0, true }, { 1, 1, false } };
    for (const auto& c : hidden)
    {
        g_OnlineMenusOpen = c.online;
        g_ServerBrowserFlag = c.browser;
        message[0] = c.message ? 'W' : '\0';
        EXPECT_EQ(kGameGUIFrameServices.m_pfnNewsTickerText(), nullptr) << int(c.online) << int(c.browser) << c.message;
    }
    message[0] = '\0';
    g_OnlineMenusOpen = savedOnline;
    g_ServerBrowserFlag = savedBrowser;
}

// The city's debug drawing marks the lot under the mouse pass's world point,
// and none while the pass found no point.
TEST(ServiceOwners, TheCityDrawingsCursorPointIsTheMousePassPoint)
{
    const D3DXVECTOR3 saved = std::exchange(g_CursorPick.m_vPoint, D3DXVECTOR3(120.5f, 1523.5f, -340.0f));
    float x = 0.0f, z = 0.0f;
    ASSERT_TRUE(kGameProceduralCityDebugServices.m_pfnGetCursorGroundPoint(&x, &z));
    EXPECT_EQ(x, 120.5f);
    EXPECT_EQ(z, -340.0f);
    g_CursorPick.m_vPoint = D3DXVECTOR3(kPickNoPoint, kPickNoPoint, kPickNoPoint);
    EXPECT_FALSE(kGameProceduralCityDebugServices.m_pfnGetCursorGroundPoint(&x, &z));
    g_CursorPick.m_vPoint = saved;
}
