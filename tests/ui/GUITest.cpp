// The spectator actions of PerformMenuAction (the others are recorded until
// the menu actions are built), the world picking of the mouse pass, and the
// HUD font, border picture and scoreboard that the program hands the
// spectator's HUD from the GUI.
#include "ui/GUI.h"

#include "engine/CallJournal.h"
#include "engine/ConsoleVariables.h"
#include "ui/GUIFrameServices.h"
#include "engine/Console.h"
#include "engine/D3DFont.h"
#include "engine/GameEngine.h"
#include "render/Camera.h"
#include "render/CameraServices.h"
#include "render/Spectator.h"
#include "tests/support/EngineDevice.h"
#include "tests/ui/GUITestSupport.h"
#include "ui/MenuActions.h"
#include "ui/Scoreboard.h"
#include "world/WorldPicking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
    int Recorded(const char* name)
    {
        const auto& calls = GetCallJournal();
        return static_cast<int>(std::count(calls.begin(), calls.end(), std::string(name)));
    }

    bool Logged(const char* text)
    {
        for (const auto& line : g_Console.m_Lines)
            if (strcmp(line, text) == 0)
                return true;
        return false;
    }

    // Spectator mode's state, put back after the test.
    class SpectatorActions : public testing::Test
    {
    protected:
        void SetUp() override
        {
            g_CameraServices = kGameCameraServices;
            g_Console.Clear();
            ClearCallJournal();
        }
        void TearDown() override
        {
            g_GlobalCamera = m_SavedCamera;
            g_Engine.m_bSpectating = m_SavedSpectating;
            g_bForceViewRefresh = m_SavedRefresh;
        }

        CCamera m_SavedCamera = g_GlobalCamera;
        bool    m_SavedSpectating = g_Engine.m_bSpectating;
        uint8_t m_SavedRefresh = g_bForceViewRefresh;
    };
}

// "Spectate" enters spectator mode, again from the start point when entered
// again; "Join Game" leaves it. The windows close both ways and the GUI is
// reset on leaving.
TEST_F(SpectatorActions, SpectateAndJoinGameSwitchSpectatorMode)
{
    CGUI& gui = g_Engine.m_GUI;
    for (int entry = 0; entry < 2; ++entry)
    {
        ASSERT_GE(gui.SpawnWindow(100, 100, "Menu", 1), 0);
        gui.PerformMenuAction(MENU_ACTION_ENTER_SPECTATOR_MODE, 0, 0);
        EXPECT_EQ(gui.openCount, 0);
        EXPECT_TRUE(g_Engine.m_bSpectating);
        EXPECT_EQ(g_GlobalCamera.m_vPosition, D3DXVECTOR3(0.0f, 1548.5f, 0.0f)) << entry;
        g_GlobalCamera.m_vPosition = D3DXVECTOR3(250.0f, 1900.0f, 12.0f);   // flown away
    }
    EXPECT_TRUE(Logged("Entering Spectator Mode..."));

    ASSERT_GE(gui.SpawnWindow(100, 100, "Menu", 1), 0);
    gui.AddLogLine("before leaving");
    gui.PerformMenuAction(MENU_ACTION_EXIT_SPECTATOR_MODE, 0, 0);
    EXPECT_FALSE(g_Engine.m_bSpectating);
    EXPECT_EQ(g_GlobalCamera.m_vPosition, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Logged("Exiting Spectator Mode..."));
    EXPECT_EQ(gui.openCount, 0);
    EXPECT_STREQ(gui.logLines[0], " ");   // the GUI was reset
    EXPECT_EQ(Recorded("CGUI::PerformMenuAction"), 0);
}

// Other actions, and numbers outside the table, leave spectator mode alone.
TEST_F(SpectatorActions, OtherActionsLeaveSpectatorModeAlone)
{
    g_Engine.m_bSpectating = false;
    for (int action : { 10, 50, 0, 200 })
        g_Engine.m_GUI.PerformMenuAction(action, 0, 0);
    EXPECT_FALSE(g_Engine.m_bSpectating);
    EXPECT_FALSE(Logged("Entering Spectator Mode..."));
}

// The mouse pass picks the world under the cursor at most once per
// gv_picking_data_update_rate ms and keeps the point: over a window that is
// "no point". While a menu screen is up it does not pick.
TEST(GUIMousePass, PicksTheWorldUnderTheCursorAtItsRate)
{
    CEngineDevice device;
    ASSERT_NE(device.Device(), nullptr);
    CGUI& gui = g_Engine.m_GUI;
    ManualClock clock;
    VX_Timer* const savedTimer = g_Engine.m_pTimer;
    g_Engine.m_pTimer = &clock;
    const CursorPick saved = g_CursorPick;
    const float savedRate = gv_picking_data_update_rate;
    gv_picking_data_update_rate = 50.0f;
    g_GUIFrameServices.m_pfnIsGameOver = [] { return false; };
    g_GUIFrameServices.m_pfnGetCursor = [](POINT* out) { *out = POINT{ 400, 300 }; };
    g_GUIFrameServices.m_pfnUpdateRTSSelection = [] {};
    gui.CloseAllWindows();
    ASSERT_GE(gui.SpawnWindow(200, 200, "Over the cursor", 1), 0);
    g_dLastPickMs = clock.m_Time - 100.0;
    const D3DXVECTOR3 some(1.0f, 2.0f, 3.0f);
    const D3DXVECTOR3 none(kPickNoPoint, kPickNoPoint, kPickNoPoint);

    g_CursorPick.m_vPoint = some;
    gui.ProcessMouseInput();
    EXPECT_EQ(g_CursorPick.m_vPoint, none);
    EXPECT_EQ(gui.pickPoint, none);

    g_CursorPick.m_vPoint = some;   // within the interval: no new pick
    clock.m_Time += 50.0;
    gui.ProcessMouseInput();
    EXPECT_EQ(g_CursorPick.m_vPoint, some);

    clock.m_Time += 1.0;
    gui.menuScreen = 1;
    gui.ProcessMouseInput();
    EXPECT_EQ(g_CursorPick.m_vPoint, some);

    gui.menuScreen = 0;
    gui.CloseAllWindows();
    g_GUIFrameServices = kGameGUIFrameServices;
    g_Engine.m_pTimer = savedTimer;
    gv_picking_data_update_rate = savedRate;
    g_CursorPick = saved;
}

// The program's camera services give the spectator's HUD the GUI's HUD font,
// its "Spectator_Border.tga" slot and the GUI's scoreboard.
TEST(GUISpectatorHud, TheGameServicesReadTheGUI)
{
    CGUI& gui = g_Engine.m_GUI;
    CD3DFont* const savedFont = gui.hudFont;
    IDirect3DTexture9* const savedBorder = gui.textures[kGUITextureSpectatorBorder];
    CD3DFont font("Arial", 23, kFontBold);
    IDirect3DTexture9* border = reinterpret_cast<IDirect3DTexture9*>(&font);   // only compared, never used
    gui.hudFont = &font;
    gui.textures[kGUITextureSpectatorBorder] = border;
    EXPECT_EQ(kGameCameraServices.m_pfnGetHUDFont(gui), &font);
    EXPECT_EQ(kGameCameraServices.m_pfnGetSpectatorBorder(gui), border);
    gui.hudFont = savedFont;
    gui.textures[kGUITextureSpectatorBorder] = savedBorder;
    EXPECT_EQ(kGameCameraServices.m_pfnRenderScoreboard, &RenderScoreboard);
}
