// The online and world menu actions that the GUI hands to the program reach
// their owners: the online windows open, the maker's web site goes to the
// browser (only when one is set), the gang symbol's upload and conversion
// run, and the command points are named at the map cell under the cursor.
// The main menu's final pass reads its fade and start time from the robots'
// scene.
#include "tests/support/ConsoleLines.h"
#include "tests/support/HarnessClock.h"
#include "tests/support/TempRoot.h"
#include "tests/ui/GUITestSupport.h"

#include "city/CityObject.h"
#include "city/CityTileMap.h"
#include "net/FileTransfer.h"
#include "net/MasterClient.h"
#include "net/OnlineSettings.h"
#include "render/HDRFrameHooks.h"
#include "ui/MenuActions.h"
#include "ui/MenuFlowServices.h"
#include "ui/MenuWindows.h"
#include "world/Robot.h"
#include "world/WorldPicking.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
    class MenuActionOwners : public GUITest
    {
    protected:
        void SetUp() override
        {
            GUITest::SetUp();
            ClearConsole();
            m_SavedSettings = g_OnlineSettings;
            m_SavedOpener = std::exchange(g_pfnOpenUrl, &Opened);
            m_SavedPick = g_CursorPick;
            s_Opened.clear();
            ResetNamedPoints(&g_City);
        }
        void TearDown() override
        {
            ResetNamedPoints(&g_City);
            g_CursorPick = m_SavedPick;
            g_pfnOpenUrl = m_SavedOpener;
            g_OnlineSettings = m_SavedSettings;
            GUITest::TearDown();
        }

        static bool Opened(const char* address)
        {
            s_Opened.push_back(address);
            return true;
        }

        std::string TopTitle()
        {
            CGUI& gui = Gui();
            return gui.openCount > 0 ? gui.windows[gui.zOrder[gui.openCount - 1]].title : "";
        }

        // The title the window has when it is opened by its number.
        std::string TitleOf(int window)
        {
            Gui().CloseAllWindows();
            Gui().OpenMenuWindow(window, -1.0f, -1.0f);
            std::string title = TopTitle();
            Gui().CloseAllWindows();
            return title;
        }

        const CityNamedPoint* PointAt(int8_t x, int8_t z)
        {
            for (const CityNamedPoint& point : g_City.m_NamedPoints)
                if (point.used && point.xKey == x && point.yKey == z)
                    return &point;
            return nullptr;
        }

        static inline std::vector<std::string> s_Opened;
        OnlineSettings m_SavedSettings;
        bool (*m_SavedOpener)(const char*) = nullptr;
        CursorPick m_SavedPick;
    };
}

TEST_F(MenuActionOwners, OnlineButtonsOpenTheirWindows)
{
    const struct { int action; int window; } kCases[] = {
        { MENU_ACTION_OPEN_GANGS, MENU_WINDOW_GANGS },
        { MENU_ACTION_OPEN_IMAGE_DIALOG, MENU_WINDOW_OPEN_IMAGE },
        { MENU_ACTION_OPEN_MY_ACCOUNT, MENU_WINDOW_MY_ACCOUNT },
        { MENU_ACTION_OPEN_STATISTICS_AND_RANKS, MENU_WINDOW_STATISTICS_AND_RANKS },
        { MENU_ACTION_OPEN_CITY_BROWSER, MENU_WINDOW_CITY_BROWSER },
        { MENU_ACTION_OPEN_CITY_DIALOG, MENU_WINDOW_OPEN_CITY },
    };
    for (const auto& c : kCases)
    {
        const std::string expected = TitleOf(c.window);
        ASSERT_FALSE(expected.empty()) << c.window;
        Gui().PerformMenuAction(c.action, 0, 0);
        EXPECT_EQ(TopTitle(), expected) << c.action;
        Gui().CloseAllWindows();
    }
    EXPECT_FALSE(ConsoleHas("has no owner"));
}

// Both web-site buttons open the address "Online.xml" sets; without one
// nothing opens and the log says why.
TEST_F(MenuActionOwners, WebSiteButtonsOpenTheSetAddressOnly)
{
    {
        TempRoot root;
        root.WriteFile("Online.xml", "<Online WebSite=\"https://example.invalid/\"/>");
        ReadOnlineSettings();
    }
    Gui().PerformMenuAction(MENU_ACTION_OPEN_WEB_SITE, 0, 0);
    Gui().PerformMenuAction(MENU_ACTION_VISIT_WEB_SITE, 0, 0);
    EXPECT_EQ(s_Opened, (std::vector<std::string>{ "https://example.invalid/", "https://example.invalid/" }));

    s_Opened.clear();
    g_OnlineSettings.m_WebSite[0] = '\0';
    Gui().PerformMenuAction(MENU_ACTION_OPEN_WEB_SITE, 0, 0);
    EXPECT_TRUE(s_Opened.empty());
    EXPECT_TRUE(ConsoleHas("sets no WebSite"));
}

// The upload and the conversion run (here each fails on what this root
// lacks, and says so).
TEST_F(MenuActionOwners, GangSymbolButtonsRunTheUploadAndTheConversion)
{
    TempRoot root;
    g_OnlineSettings.m_UploadAddress[0] = '\0';
    Gui().PerformMenuAction(MENU_ACTION_UPLOAD_GANG_SYMBOL, 0, 0);
    EXPECT_TRUE(ConsoleHas("Gang symbol upload has nowhere to go"));
    Gui().PerformMenuAction(MENU_ACTION_CONVERT_GANG_SYMBOL, 0, 0);
    EXPECT_TRUE(ConsoleHas("CDevilInterface::[Converting"));
    EXPECT_TRUE(ConsoleHas("CONVERSION FAILED TO LOAD SOURCE IMAGE"));
}

// "Add Command Point to tile" names the map cell under the cursor with the
// window's name entry; "Remove ..." frees it; with nothing under the cursor
// nothing changes.
TEST_F(MenuActionOwners, CommandPointsNameTheCellUnderTheCursor)
{
    Gui().OpenMenuWindow(MENU_WINDOW_COMMAND_POINTS, -1.0f, -1.0f);
    CGUI& gui = Gui();
    CGUIWindow& window = gui.windows[gui.zOrder[gui.openCount - 1]];
    strcpy(window.controls[0].text, "Harbour");
    const int half = GetCityMapSize() / 2;
    g_CursorPick.m_vPoint = D3DXVECTOR3(3.2f * kCityTileSize, 1523.5f, -2.4f * kCityTileSize);
    const int8_t x = static_cast<int8_t>(half + 3), z = static_cast<int8_t>(half - 1);   // -2.4 + 0.5 truncates to -1

    Gui().PerformMenuAction(MENU_ACTION_ADD_COMMAND_POINT, 0, 0);
    const CityNamedPoint* point = PointAt(x, z);
    ASSERT_NE(point, nullptr);
    EXPECT_STREQ(point->name, "Harbour");

    Gui().PerformMenuAction(MENU_ACTION_REMOVE_COMMAND_POINT, 0, 0);
    EXPECT_EQ(PointAt(x, z), nullptr);

    g_CursorPick.m_vPoint = D3DXVECTOR3(kPickNoPoint, kPickNoPoint, kPickNoPoint);
    Gui().PerformMenuAction(MENU_ACTION_ADD_COMMAND_POINT, 0, 0);
    for (const CityNamedPoint& named : g_City.m_NamedPoints)
        EXPECT_EQ(named.used, 0);
    EXPECT_TRUE(ConsoleHas("Command point: no map cell under the cursor"));
    EXPECT_FALSE(ConsoleHas("has no owner"));
}

// Entering the main menu restarts the robots' clocks; the frame's scan lines
// count from there and its fade is the robots' fade value.
TEST(MainMenuFrameInputs, FadeAndStartTimeComeFromTheRobotsScene)
{
    CHarnessClock clock(4200.0);
    const double savedFade = std::exchange(g_MainMenuFade, 0.625);
    const double savedStarts[2] = { g_MenuRobotAnimationStart[0], g_MenuRobotAnimationStart[1] };
    const uint8_t savedVisible = g_MenuRobotsVisible;
    SetMenuRobotsShown(true);
    FillHDRFrameInputs(g_Engine);
    EXPECT_EQ(g_HDRFrameInputs.mainMenuStartTime, 4200.0);
    EXPECT_EQ(g_HDRFrameInputs.mainMenuFade, 0.625f);
    g_MenuRobotsVisible = savedVisible;
    g_MenuRobotAnimationStart[0] = savedStarts[0];
    g_MenuRobotAnimationStart[1] = savedStarts[1];
    g_MainMenuFade = savedFade;
}

// The lobby's "Disconnect" goes back where the player came from: the LAN
// lobby in a local-network game, the server browser otherwise.
TEST_F(MenuActionOwners, TheLobbysDisconnectFollowsTheLocalNetworkFlag)
{
    const uint8_t saved = g_LocalNetworkPlay;
    struct Case { uint8_t lan; int action; };
    for (const Case& c : { Case{ 1, MENU_ACTION_GO_TO_LAN_LOBBY }, Case{ 0, MENU_ACTION_GO_TO_SERVER_BROWSER } })
    {
        Gui().CloseAllWindows();
        g_LocalNetworkPlay = c.lan;
        Gui().OpenMenuWindow(MENU_WINDOW_LOBBY, -1.0f, -1.0f);
        ASSERT_GE(Gui().TopmostWindow(), 0);
        EXPECT_EQ(Gui().windows[Gui().TopmostWindow()].controls[0].actionId, c.action) << int(c.lan);
    }
    g_LocalNetworkPlay = saved;
}
