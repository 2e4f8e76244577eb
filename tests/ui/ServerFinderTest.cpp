// The server finder and the online menu actions: rows filled from the master
// list's rules (missing, over-long and wrong-kind rules), the ping cutoff,
// hover and selection following their servers across a reordering rebuild,
// the scroll thumb and the rows it shifts, the LAN box, joining the selected
// server (an empty table, a stale selection, a reordered list, full and
// other-version servers) and the master login's answers.
#include "tests/ui/GUITestSupport.h"

#include "engine/ConsoleVariables.h"
#include "tests/support/TempRoot.h"
#include "tools/fixtures/FakeServerList.h"
#include "tests/support/ConsoleLines.h"
#include "ui/MenuActions.h"
#include "ui/MenuWindows.h"
#include "ui/OnlinePanels.h"
#include "ui/OnlineServices.h"
#include "ui/ServerFinder.h"

#include <map>
#include <string>
#include <vector>

namespace
{
    // Server() leaves the Ping rule out when given this value, so it must differ from every real
    // ping the tests pass; the finder then shows such a row with a ping of -1.
    const int kNoPing = -12345;   // the server has no "Ping" rule

    using FakeRule = FakeServerRule;
    using FakeServer = std::vector<FakeServerRule>;

    // The master list, the LAN answers and what the client was asked.
    struct FakeNetwork
    {
        // A reference to FakeServerList::servers, so assigning, clearing or reordering master here
        // changes the very list the fake rules read from.
        static inline std::vector<FakeServer>&    master = FakeServerList::servers;
        // The replies handed out by index through m_pfnGetLanServer; a LAN search empties it, so
        // tests push replies only after the search has run.
        static inline std::vector<LanServerReply> lan;
        static inline bool                        masterConnected = true;
        // Counted rather than flagged so a test can compare against a value taken before an action
        // and check that a request happened exactly once.
        static inline int                         lanSearches = 0;
        static inline int                         listRequests = 0;
        static inline int                         listClears = 0;
        static inline std::vector<std::string>    connects;
        // The services table points at these three bytes, so whatever the code under test writes
        // to its online, LAN and login flags lands here for the tests to read or preset.
        static inline uint8_t                     onlineMenus = 0, localNetwork = 0, login = 0;

        // Called from SetUp and again at the top of each table-driven case, so one case's servers,
        // replies, counters and flags never carry into the next.
        static void Reset()
        {
            master.clear();
            lan.clear();
            masterConnected = true;
            lanSearches = listRequests = listClears = 0;
            connects.clear();
            onlineMenus = localNetwork = login = 0;
        }

        // The lambdas capture nothing and reach the static members directly; starting from s = {}
        // leaves every member not set here zeroed.
        static OnlineServices Table()
        {
            OnlineServices s = {};
            s.m_pfnMasterServerCount = [] { return static_cast<int>(master.size()); };
            s.m_Rules = FakeServerList::Rules();
            s.m_pfnClearMasterList = [] { ++listClears; };
            s.m_pfnIsMasterConnected = [] { return masterConnected; };
            s.m_pfnRequestServerList = [] { ++listRequests; };
            s.m_pfnLanServerCount = [] { return static_cast<int>(lan.size()); };
            s.m_pfnGetLanServer = [](int index, LanServerReply* out) {
                // An index outside the reply list reports false and leaves *out untouched.
                if (index < 0 || index >= static_cast<int>(lan.size()))
                    return false;
                *out = lan[index];
                return true;
            };
            // A search counts itself and drops earlier replies, like a fresh broadcast would.
            s.m_pfnSearchForLANGames = [] { ++lanSearches; lan.clear(); };
            s.m_pfnConnect = [](const char* host, int port) { connects.push_back(std::string(host) + ":" + std::to_string(port)); };
            s.m_pOnlineMenusOpen = &onlineMenus;
            s.m_pLocalNetworkPlay = &localNetwork;
            s.m_pLoginState = &login;
            return s;
        }
    };

    // Builds one server's rule list: text rules carry true, their text and -1; number rules carry
    // false, an empty text and their value. The default version 13 matches the client version the
    // join test's log lines report.
    FakeServer Server(const std::string& name, const std::string& ip, int port, int ping, int players = 1,
                      int maxPlayers = 8, int version = 13)
    {
        FakeServer s = { { "Game name", true, name, -1 },        { "IP", true, ip, -1 },
                         { "GamePort", false, "", port },        { "MaxPlayers", false, "", maxPlayers },
                         { "Players", false, "", players },      { "Version", false, "", version },
                         { "Game type", true, "Harbour", -1 },   { "Gameplay type", true, "Open City", -1 },
                         { "ScoreString", true, "0 - 0", -1 } };
        // The Ping rule goes last, and only when a real ping was given.
        if (ping != kNoPing)
            s.push_back({ "Ping", false, "", ping });
        return s;
    }

    class ServerFinder : public GUITest
    {
    protected:
        // The fake is reset before its table is installed; the cutoff is saved and set to 200 so
        // the cutoff test's 199, 200 and 201 pings straddle it; the console is cleared so
        // ConsoleHas only sees this test's lines.
        void SetUp() override
        {
            GUITest::SetUp();
            FakeNetwork::Reset();
            g_OnlineServices = FakeNetwork::Table();
            m_SavedCutoff = gv_max_server_ping_cutoff;
            gv_max_server_ping_cutoff = 200.0f;
            g_ServerFinder = CServerFinder();
            ClearConsole();
        }

        void TearDown() override
        {
            // Restores the cutoff and the game's own service table, so later tests do not call
            // into these fakes.
            gv_max_server_ping_cutoff = m_SavedCutoff;
            g_ServerFinder = CServerFinder();
            g_OnlineServices = kGameOnlineServices;
            GUITest::TearDown();
        }

        // Opens the finder as the server browser does and runs one pass.
        CGUIWindow& OpenFinder()
        {
            // Goes through the same menu action the game uses, then runs one pass so the rows are
            // filled before the test inspects them.
            Gui().PerformMenuAction(MENU_ACTION_GO_TO_SERVER_BROWSER, 0, 0);
            CGUIWindow& window = Gui().windows[Gui().TopmostWindow()];
            EXPECT_STREQ(window.title, "Server Finder");
            Pass();
            return window;
        }

        // One frame with the cursor away from the table.
        void Pass() { Frame(1, 1, false, 500.0); }

        // A frame with the cursor on row `row` of the hit boxes (window y + 104 + 23 row).
        void OnRow(const CGUIWindow& window, int row, bool held)
        {
            // x + 200 is inside the row boxes; y + 110 + 23 row lands 6 pixels into that row's hit
            // box, e.g. row 1 is at y + 133, inside the box starting at y + 127.
            Frame(static_cast<int>(window.x) + 200, static_cast<int>(window.y) + 110 + 23 * row, held, 500.0);
        }

        // Copied into a std::string so EXPECT_EQ compares text, not pointers.
        static std::string RowName(int row) { return g_ServerFinder.rows[row].name; }

        float m_SavedCutoff = 0.0f;
    };
}

TEST_F(ServerFinder, RowsAreFilledFromTheRulesCutToTheirFieldsAndMissingRulesKeepTheDefaults)
{
    // 200 and 300 characters overflow the fields; the expected lengths of 63 and 127 show each
    // copy is cut to leave room for its terminator.
    const std::string longName(200, 'N');
    const std::string longAddress(300, '9');
    struct Case
    {
        FakeServer  rules;
        const char* name;
        size_t      nameLength;
        size_t      addressLength;
        int32_t     port, players, version;
        const char* map;
    };
    // The first name holds format directives and must come back unchanged, so it is stored as data
    // and never used as a format; the last two cases show absent or wrong-kind rules leave -1
    // numbers and empty texts.
    const Case cases[] = {
        { Server("Harbour %s%n%x", "127.0.0.1", 5420, 10), "Harbour %s%n%x", 14, 9, 5420, 1, 13, "Harbour" },
        { Server(longName, longAddress, 5421, 10), nullptr, 63, 127, 5421, 1, 13, "Harbour" },
        // Only the name and a ping: every other field keeps its default.
        { { { "Game name", true, "Bare", -1 }, { "Ping", false, "", 5 } }, "Bare", 4, 0, -1, -1, -1, "" },
        // Rules of the other kind read as missing.
        { { { "Game name", false, "", 7 }, { "IP", false, "", 1 }, { "GamePort", true, "5420", -1 },
            { "Game type", false, "", 3 }, { "Ping", false, "", 5 } },
          "", 0, 0, -1, -1, -1, "" },
    };
    for (const Case& c : cases)
    {
        // One server per case, and the rebuild time 1234 must be stamped on the row as filledAt.
        FakeNetwork::master = { c.rules };
        g_ServerFinder.RebuildFromMasterList(1234.0);
        ASSERT_EQ(g_ServerFinder.serverRowCount, 1);
        const ServerListRow& row = g_ServerFinder.rows[0];
        // The long case has no expected name, since only its cut length is checked.
        if (c.name)
            EXPECT_STREQ(row.name, c.name);
        EXPECT_EQ(strlen(row.name), c.nameLength);
        EXPECT_EQ(strlen(row.address), c.addressLength);
        EXPECT_EQ(row.port, c.port);
        EXPECT_EQ(row.players, c.players);
        EXPECT_EQ(row.version, c.version);
        EXPECT_STREQ(row.gameType, c.map);
        // Rows from the master list are never marked as LAN rows.
        EXPECT_EQ(row.lanRow, 0);
        EXPECT_EQ(row.filledAt, 1234.0);
    }
}

TEST_F(ServerFinder, ThePingCutoffKeepsServersAtOrBelowItAndListsAServerWithoutAPing)
{
    // With the cutoff at 200: 199 and 200 are kept, 201 and 9999 are dropped, and the server with
    // no Ping rule is kept; the kept rows stay in list order.
    FakeNetwork::master = { Server("below", "127.0.0.1", 1, 199), Server("at", "127.0.0.1", 2, 200),
                            Server("above", "127.0.0.1", 3, 201), Server("unmeasured", "127.0.0.1", 4, 9999),
                            Server("no ping rule", "127.0.0.1", 5, kNoPing) };
    g_ServerFinder.RebuildFromMasterList(0.0);
    ASSERT_EQ(g_ServerFinder.serverRowCount, 3);
    EXPECT_EQ(RowName(0), "below");
    EXPECT_EQ(RowName(1), "at");
    EXPECT_EQ(RowName(2), "no ping rule");
    EXPECT_EQ(g_ServerFinder.rows[2].ping, -1);
}

TEST_F(ServerFinder, TheListHoldsAtMostSixtyFourRows)
{
    // 100 servers against 64 rows: the first 64 are kept in order, so row 63 is s63 and the rest
    // are dropped from the end.
    for (int n = 0; n < 100; ++n)
        FakeNetwork::master.push_back(Server("s" + std::to_string(n), "127.0.0.1", 1000 + n, 10));
    g_ServerFinder.RebuildFromMasterList(0.0);
    EXPECT_EQ(g_ServerFinder.serverRowCount, kServerListRows);
    EXPECT_EQ(RowName(63), "s63");
}

TEST_F(ServerFinder, HoverAndSelectionFollowTheirServersWhenARebuildReordersTheRows)
{
    FakeNetwork::master = { Server("A", "127.0.0.1", 5420, 10), Server("B", "127.0.0.1", 5421, 10),
                            Server("C", "127.0.0.1", 5422, 10) };
    CGUIWindow& window = OpenFinder();
    ASSERT_EQ(g_ServerFinder.serverRowCount, 3);
    // Pressing and releasing on row 1 both selects and hovers B.
    OnRow(window, 1, true);   // press on B
    OnRow(window, 1, false);
    EXPECT_EQ(g_ServerFinder.selectedServer, 1);
    EXPECT_EQ(g_ServerFinder.hoveredServer, 1);

    // The master list now answers C, B, A; then B leaves it.
    std::swap(FakeNetwork::master[0], FakeNetwork::master[2]);
    // After the swap and this insert the list reads D, C, B, A, so B moves from row 1 to row 2 and
    // both indices must follow it.
    FakeNetwork::master.insert(FakeNetwork::master.begin(), Server("D", "127.0.0.1", 5423, 10));
    g_ServerFinder.RebuildFromMasterList(0.0);
    EXPECT_EQ(RowName(g_ServerFinder.selectedServer), "B");
    EXPECT_EQ(RowName(g_ServerFinder.hoveredServer), "B");
    // Index 2 now holds B; once it leaves, selection and hover become -1 and both getters report
    // no row.
    FakeNetwork::master.erase(FakeNetwork::master.begin() + 2);
    g_ServerFinder.RebuildFromMasterList(0.0);
    EXPECT_EQ(g_ServerFinder.selectedServer, -1);
    EXPECT_EQ(g_ServerFinder.hoveredServer, -1);
    ServerListRow row;
    EXPECT_FALSE(g_ServerFinder.GetSelectedRow(&row));
    EXPECT_FALSE(g_ServerFinder.GetHoveredRow(&row));
}

TEST_F(ServerFinder, TheThumbStopsAtItsEndsAndShiftsTheRowsPastTheFourteenth)
{
    for (int n = 0; n < 24; ++n)
        FakeNetwork::master.push_back(Server("s" + std::to_string(n), "127.0.0.1", 1000 + n, 10));
    CGUIWindow& window = OpenFinder();
    // x + 560 is the thumb's column and y + 100 the top of its track, where a press starts a drag.
    const int x = static_cast<int>(window.x) + 560;
    const int y = static_cast<int>(window.y) + 100;
    Frame(x, y, true, 500.0);
    EXPECT_EQ(g_ServerFinder.serverScrollDragging, 1);
    // Dragging 500 pixels down clamps at kServerScrollRange; with 24 servers and 14 visible rows
    // the shift is 24 - 14 = 10 row pitches.
    Frame(x, y + 500, true);   // far past the end
    EXPECT_EQ(g_ServerFinder.serverListScroll, kServerScrollRange);
    EXPECT_EQ(g_ServerFinder.RowShift(), 10 * kServerRowPitch);
    // The last row now sits where the fourteenth was, and is hovered there.
    Frame(x, y + 500, false);
    EXPECT_EQ(g_ServerFinder.serverScrollDragging, 0);
    // Screen row 13 now shows server 13 + 10 = 23, so hovering there reports 23.
    OnRow(window, 13, false);
    EXPECT_EQ(g_ServerFinder.hoveredServer, 23);
    // The press lands on the thumb's new place at the bottom of its track; dragging far above the
    // window clamps the scroll back to 0.
    Frame(x, static_cast<int>(window.y) + 95 + kServerScrollRange + 5, true, 500.0);
    Frame(x, -400, true);
    EXPECT_EQ(g_ServerFinder.serverListScroll, 0);
    EXPECT_EQ(g_ServerFinder.RowShift(), 0);
}

TEST_F(ServerFinder, TheLanBoxEmptiesTheRowsAndAsksForANewListOnceEachWay)
{
    FakeNetwork::master = { Server("A", "127.0.0.1", 5420, 10) };
    CGUIWindow& window = OpenFinder();
    ASSERT_EQ(g_ServerFinder.internetSearch, 1);
    ASSERT_EQ(g_ServerFinder.serverRowCount, 1);
    const int searchesBefore = FakeNetwork::lanSearches;
    const int requestsBefore = FakeNetwork::listRequests;

    // Ticking the LAN box: two passes are needed, since the button state follows the rows of the
    // pass before.
    window.controls[0].state = 1;   // ticked
    Pass();
    Pass();
    EXPECT_EQ(g_ServerFinder.internetSearch, 0);
    EXPECT_EQ(g_ServerFinder.serverRowCount, 0);
    // Switching to LAN searches once and asks the master for nothing; state 2 on controls[2] marks
    // the join button unusable while no row exists.
    EXPECT_EQ(FakeNetwork::lanSearches, searchesBefore + 1);
    EXPECT_EQ(FakeNetwork::listRequests, requestsBefore);
    EXPECT_EQ(window.controls[2].state, 2);   // nothing to join

    // Pushed only after the search, because the search empties the reply list.
    FakeNetwork::lan.push_back({ "Server Name", "127.0.0.1", 5420, 3, 0, 0, 13, "MapName", "GameplayMode" });
    Pass();
    Pass();   // the button follows the rows of the pass before
    EXPECT_EQ(g_ServerFinder.serverRowCount, 1);
    EXPECT_EQ(g_ServerFinder.rows[0].lanRow, 1);
    EXPECT_EQ(window.controls[2].state, 0);

    // Clearing the box asks the master for a new list once and starts no further LAN search.
    window.controls[0].state = 0;   // cleared
    Pass();
    Pass();
    EXPECT_EQ(g_ServerFinder.internetSearch, 1);
    EXPECT_EQ(FakeNetwork::listRequests, requestsBefore + 1);
    EXPECT_EQ(FakeNetwork::lanSearches, searchesBefore + 1);
}

TEST_F(ServerFinder, ARefreshWithoutTheMasterLinkSaysSoAndKeepsTheList)
{
    FakeNetwork::master = { Server("A", "127.0.0.1", 5420, 10) };
    OpenFinder();
    FakeNetwork::masterConnected = false;
    const int clears = FakeNetwork::listClears;
    // Without the master link the refresh logs its failure, does not clear the master list and
    // keeps the row already shown.
    Gui().PerformMenuAction(MENU_ACTION_REFRESH_SERVER_LIST, 0, 0);
    EXPECT_TRUE(ConsoleHas("Server List Update failed! [NOT CONNECTED TO MASTER SERVER]"));
    EXPECT_EQ(FakeNetwork::listClears, clears);
    EXPECT_EQ(g_ServerFinder.serverRowCount, 1);
}

TEST_F(ServerFinder, JoinConnectsOnlyToTheServerThePlayerChose)
{
    struct Case
    {
        const char* what;
        int         chosen;          // row clicked, -1 none
        bool        reorder;         // the list is answered in the other order before the join
        bool        dropChosen;      // the chosen server leaves the list
        bool        empty;           // the list is emptied
        const char* joined;          // nullptr: no connection
    };
    const Case cases[] = {
        { "the clicked row", 1, false, false, false, "127.0.0.1:5421" },
        { "the first row, selected by the refresh", -1, false, false, false, "127.0.0.1:5420" },
        { "a reordered list", 1, true, false, false, "127.0.0.1:5421" },
        { "a chosen server that left", 1, false, true, false, nullptr },
        { "an empty table", -1, false, false, true, nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from a reset fake, a fresh finder and no open windows.
        FakeNetwork::Reset();
        g_ServerFinder = CServerFinder();
        Gui().CloseAllWindows();
        FakeNetwork::master = { Server("A", "127.0.0.1", 5420, 10), Server("B", "127.0.0.1", 5421, 10),
                                Server("C", "127.0.0.1", 5422, 10) };
        CGUIWindow& window = OpenFinder();
        if (c.chosen >= 0)
        {
            OnRow(window, c.chosen, true);
            OnRow(window, c.chosen, false);
        }
        // Swapping A and C reorders the list while B stays in row 1, so the join must still reach
        // port 5421.
        if (c.reorder)
            std::swap(FakeNetwork::master[0], FakeNetwork::master[2]);
        // The chosen row's server is removed, so whatever now sits in that row must not be joined.
        if (c.dropChosen)
            FakeNetwork::master.erase(FakeNetwork::master.begin() + c.chosen);
        if (c.empty)
            FakeNetwork::master.clear();
        // This pass rebuilds the rows from the changed list before the join is asked for.
        Pass();
        Gui().PerformMenuAction(MENU_ACTION_JOIN_SELECTED_SERVER, 0, 0);
        if (c.joined)
        {
            ASSERT_EQ(FakeNetwork::connects.size(), 1u);
            EXPECT_EQ(FakeNetwork::connects[0], c.joined);
            // A join closes every window and leaves the menu screen up.
            EXPECT_EQ(Gui().openCount, 0);
            EXPECT_EQ(Gui().menuScreen, 1);
        }
        else
        {
            EXPECT_TRUE(FakeNetwork::connects.empty());
            // A refused join leaves the finder on top.
            EXPECT_STREQ(Gui().windows[Gui().TopmostWindow()].title, "Server Finder");
        }
    }
}

TEST_F(ServerFinder, JoinRefusesAFullServerAndAnotherNetworkVersion)
{
    struct Case
    {
        int         players, maxPlayers, version;
        const char* logLine;   // nullptr: joined
    };
    // 8 of 8 is refused, a limit of 0 means no limit at all, and any version other than 13 is
    // refused whether older or newer.
    const Case cases[] = {
        { 8, 8, 13, "Cannot join! Server is full! (8 players)" },
        { 20, 0, 13, nullptr },   // no limit
        { 1, 8, 12, "Mismatching game versions! client 13, server 12 - UNABLE TO CONNECT TO SERVER" },
        { 1, 8, 14, "Mismatching game versions! client 13, server 14 - UNABLE TO CONNECT TO SERVER" },
    };
    for (const Case& c : cases)
    {
        FakeNetwork::Reset();
        g_ServerFinder = CServerFinder();
        Gui().CloseAllWindows();
        ClearConsole();
        FakeNetwork::master = { Server("A", "127.0.0.1", 5420, 10, c.players, c.maxPlayers, c.version) };
        OpenFinder();
        Gui().PerformMenuAction(MENU_ACTION_JOIN_SELECTED_SERVER, 0, 0);
        EXPECT_EQ(FakeNetwork::connects.size(), c.logLine ? 0u : 1u) << c.players << "/" << c.maxPlayers;
        if (c.logLine)
            EXPECT_TRUE(ConsoleHas(c.logLine)) << c.logLine;
    }
}

TEST_F(ServerFinder, TheMasterLoginsAnswerMovesToTheLobbyOrToLoginFailed)
{
    struct Case
    {
        uint8_t     login;
        const char* top;           // the topmost window's title afterwards
        uint8_t     loginAfter;
        uint8_t     loggedIn;
    };
    const Case cases[] = {
        { kLoginPending, "Connection Status", kLoginPending, 0 },
        { kLoginAccepted, "News", kLoginAccepted, 1 },
        { kLoginFailed, "Login Failed!", kLoginPending, 0 },
    };
    // Pending stays on Connection Status; accepted opens News with the lobby bar and sets
    // g_MasterLoggedIn; failed opens Login Failed! and puts the login byte back to pending.
    for (const Case& c : cases)
    {
        Gui().CloseAllWindows();
        // Reset each case because the accepted case sets it and the fixture does not.
        g_MasterLoggedIn = 0;
        FakeNetwork::login = c.login;
        Gui().OpenMenuWindow(MENU_WINDOW_CONNECTION_STATUS, -1.0f, -1.0f);
        Gui().menuScreen = 1;
        Pass();
        ASSERT_GE(Gui().TopmostWindow(), 0);
        EXPECT_STREQ(Gui().windows[Gui().TopmostWindow()].title, c.top);
        EXPECT_EQ(FakeNetwork::login, c.loginAfter);
        EXPECT_EQ(g_MasterLoggedIn, c.loggedIn);
        EXPECT_EQ(Gui().menuScreen, 1);
        // Accepted: the lobby bar under "News".
        EXPECT_EQ(Gui().IsWindowTitleUsed("Brimwold Sector Online Global Lobby"), c.login == kLoginAccepted);
    }
    // The fixture does not restore this global, so the test clears it.
    g_MasterLoggedIn = 0;
}

TEST_F(ServerFinder, TheOnlineTransitionsSetTheSharedFlags)
{
    struct Case
    {
        int         action;
        uint8_t     onlineMenus, localNetwork;
        const char* top;
        uint8_t     loginFlag;
        uint8_t     browserFlag;
    };
    // The cases run in order with no reset, so each starts from the flags the one before left;
    // leaving keeps the LAN flag and login flag set by the LAN lobby, and only the retry clears
    // the login flag.
    const Case cases[] = {
        { MENU_ACTION_GO_TO_SERVER_BROWSER, 1, 0, "Server Finder", 1, 1 },
        { MENU_ACTION_GO_TO_LAN_LOBBY, 1, 1, "Brimwold Sector Local Network (LAN) Game Lobby", 1, 1 },
        { MENU_ACTION_LEAVE_ONLINE_MENUS, 0, 1, "Main Menu", 1, 0 },
        { MENU_ACTION_RETRY_MASTER_LOGIN, 0, 1, "Main Menu", 0, 0 },
    };
    for (const Case& c : cases)
    {
        Gui().PerformMenuAction(c.action, 0, 0);
        EXPECT_EQ(FakeNetwork::onlineMenus, c.onlineMenus) << c.action;
        EXPECT_EQ(FakeNetwork::localNetwork, c.localNetwork) << c.action;
        EXPECT_EQ(g_MasterLoginFlag, c.loginFlag) << c.action;
        EXPECT_EQ(g_ServerBrowserFlag, c.browserFlag) << c.action;
        // The main menu's title is not checked, only the other windows'.
        if (Gui().TopmostWindow() >= 0 && std::string(c.top) != "Main Menu")
            EXPECT_STREQ(Gui().windows[Gui().TopmostWindow()].title, c.top);
        EXPECT_EQ(Gui().menuScreen, 1) << c.action;
    }
    // Neither flag is restored by the fixture, so both are cleared here.
    g_MasterLoginFlag = 0;
    g_ServerBrowserFlag = 0;
}

TEST_F(ServerFinder, TheLanLobbyDisablesTheButtonsThatNeedTheMasterServer)
{
    FakeNetwork::localNetwork = 1;
    Gui().OpenMenuWindow(MENU_WINDOW_LOBBY_HEADER, -1.0f, -1.0f);
    const CGUIWindow& lan = Gui().windows[Gui().TopmostWindow()];
    // In the LAN lobby, state 2 marks controls 1 to 3 and 5 to 8 as disabled; the online lobby
    // below disables only controls 5 and 7.
    const int kExpectedLan[] = { 0, 2, 2, 2, 0, 2, 2, 2, 2 };
    for (int control = 0; control < 9; ++control)
        EXPECT_EQ(lan.controls[control].state, kExpectedLan[control]) << lan.controls[control].text;
    Gui().CloseAllWindows();
    FakeNetwork::localNetwork = 0;
    Gui().OpenMenuWindow(MENU_WINDOW_LOBBY_HEADER, -1.0f, -1.0f);
    const CGUIWindow& online = Gui().windows[Gui().TopmostWindow()];
    EXPECT_STREQ(online.title, "Brimwold Sector Online Global Lobby");
    const int kExpectedOnline[] = { 0, 0, 0, 0, 0, 2, 0, 2, 0 };
    for (int control = 0; control < 9; ++control)
        EXPECT_EQ(online.controls[control].state, kExpectedOnline[control]) << online.controls[control].text;
}

// The downloaded news picture is read only as a regular file of bounded size
// holding a picture of bounded size; anything else leaves the slot empty
// with one log line until the server browser clears the slot again.
TEST_F(ServerFinder, TheNewsPictureIsRefusedUnlessItIsASmallRegularPicture)
{
    struct Case
    {
        const char* what;
        bool        folder;        // a folder stands where the file should be
        std::string bytes;
        const char* logged;
    };
    // A JPEG whose frame header says 4000 x 4000 pixels.
    const unsigned char kHugeJpeg[] = { 0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x0F, 0xA0, 0x0F, 0xA0, 0x03, 0x01,
                                        0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xD9 };
    // The byte table is carried as a std::string so it can be written like the other cases'
    // contents.
    const std::string huge(reinterpret_cast<const char*>(kHugeJpeg), sizeof(kHugeJpeg));
    const Case cases[] = {
        { "a folder", true, "", "not a regular file" },
        { "a picture too large", false, huge, "not shown: too large (4000 x 4000)" },
        { "no picture at all", false, "just some text", "CGUI::News picture 'data\\cache\\tempnews.jpg' not shown:" },
        { "a file too large", false, std::string(kMaxNewsFileBytes + 1, 'x'), "not shown:" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempRoot root;
        if (c.folder)
            root.WriteFile("data/cache/tempnews.jpg/inside", "x");
        else
            root.WriteFile("data/cache/tempnews.jpg", c.bytes);
        ClearConsole();
        // Releasing first empties the slot; loading twice then checks the refusal is logged only
        // once while the slot stays empty.
        ReleaseNewsPicture(Gui());
        LoadNewsPicture(Gui());
        LoadNewsPicture(Gui());
        EXPECT_EQ(Gui().textures[kGUITextureNews], nullptr);
        EXPECT_EQ(CountConsoleLines("CGUI::News picture"), 1);
        EXPECT_TRUE(ConsoleHas(c.logged));
    }
    // Leaves the news slot empty for later tests.
    ReleaseNewsPicture(Gui());
}
