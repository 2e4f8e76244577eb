// The master log-in window and the lobby's texts: "Log In" hands the typed
// name and password to the master link and keeps no copy of the password;
// "Who's Online" draws the names as data, cut to its column, and scrolls
// by its scroll bar when they are more than its rows; the lobby bar draws the newest chat lines and the input line only
// while logged in to the master server.
#include "tests/ui/GUITestSupport.h"

#include "tests/support/ConsoleLines.h"
#include "ui/ChatInput.h"
#include "ui/MenuActions.h"
#include "ui/MenuWindows.h"
#include "ui/OnlinePanels.h"
#include "ui/OnlineServices.h"

#include <string>
#include <vector>

namespace
{
    struct FakeLobby
    {
        static inline std::vector<std::string> logins;   // "name/password" as handed over
        static inline std::vector<std::string> online;
        static inline std::vector<std::string> chat;     // 0 the newest
        static inline int                      onlineRequests = 0;
        static inline uint8_t                  onlineMenus = 0, localNetwork = 0, login = 0;

        static void Reset()
        {
            logins.clear();
            online.clear();
            chat.clear();
            onlineRequests = 0;
            onlineMenus = localNetwork = login = 0;
        }

        static OnlineServices Table()
        {
            OnlineServices s = {};
            s.m_pOnlineMenusOpen = &onlineMenus;
            s.m_pLocalNetworkPlay = &localNetwork;
            s.m_pLoginState = &login;
            s.m_pfnSendLogin = [](const char* name, const char* password) {
                logins.push_back(std::string(name) + "/" + password);
            };
            s.m_pfnOnlinePlayerCount = [] { return static_cast<int>(online.size()); };
            s.m_pfnOnlinePlayerName = [](int i) { return online[static_cast<size_t>(i)].c_str(); };
            s.m_pfnRequestOnlinePlayers = [] { ++onlineRequests; };
            s.m_pfnChatLine = [](int i) { return i < static_cast<int>(chat.size()) ? chat[static_cast<size_t>(i)].c_str() : ""; };
            return s;
        }
    };

    class OnlineLobby : public GUITest
    {
    protected:
        void SetUp() override
        {
            GUITest::SetUp();
            FakeLobby::Reset();
            g_OnlineServices = FakeLobby::Table();
            g_MasterLoggedIn = 0;
            chatInputOpen = 0;
            chatInput[0] = '\0';
            ClearConsole();
        }

        void TearDown() override
        {
            g_MasterLoggedIn = 0;
            chatInputOpen = 0;
            chatInput[0] = '\0';
            g_OnlineServices = kGameOnlineServices;
            GUITest::TearDown();
        }

        int OpenLogin(const char* name, const char* password)
        {
            Gui().PerformMenuAction(MENU_ACTION_CLEAR_LOGIN_RESULT, 0, 0);
            const int slot = Gui().TopmostWindow();
            EXPECT_STREQ(Gui().windows[slot].title, "Master Server Login");
            strcpy(Gui().windows[slot].controls[kLoginNameControl].text, name);
            strcpy(Gui().windows[slot].controls[kLoginPasswordControl].text, password);
            return slot;
        }

        // The text itself, not its shadow.
        const FixedMetricFont::Text* Lit(const std::string& text) const
        {
            for (const FixedMetricFont::Text& drawn : m_TextFont.m_Texts)
                if (drawn.text == text && (drawn.colour & 0xFFFFFF) != 0)
                    return &drawn;
            return nullptr;
        }

        std::vector<std::string> Drawn() const
        {
            std::vector<std::string> texts;
            for (const FixedMetricFont::Text& text : m_TextFont.m_Texts)
                if (text.colour >> 24 != 0 && (text.colour & 0xFFFFFF) != 0)   // not the shadows
                    texts.push_back(text.text);
            return texts;
        }
    };
}

TEST_F(OnlineLobby, LogInHandsOverTheTypedFieldsAndKeepsNoPassword)
{
    FakeLobby::login = kLoginFailed;
    int slot = OpenLogin("alice", "hunter2-long");
    EXPECT_EQ(FakeLobby::login, kLoginPending);
    EXPECT_EQ(Gui().windows[slot].controls[kLoginPasswordControl].value, 1.0f);   // drawn as stars

    activeControl = &Gui().windows[slot].controls[kLoginPasswordControl];   // the entry typed into last
    Gui().PerformMenuAction(MENU_ACTION_SEND_MASTER_LOGIN, 0, 0);
    EXPECT_EQ(FakeLobby::logins, (std::vector<std::string>{ "alice/hunter2-long" }));
    EXPECT_EQ(activeControl, nullptr);   // else the lobby's chat key stays shut
    EXPECT_EQ(std::string(Gui().windows[slot].controls[kLoginPasswordControl].text), "");
    EXPECT_STREQ(Gui().windows[Gui().TopmostWindow()].title, "Connection Status");
    EXPECT_EQ(FakeLobby::onlineMenus, 1);   // the master link runs while the online menus are open
    EXPECT_FALSE(ConsoleHas("hunter2"));

    // Enter in the password entry does the same as "Log In".
    Gui().CloseAllWindows();
    slot = OpenLogin("bob", "pw-by-enter");
    Gui().windows[slot].controls[kLoginPasswordControl].entered = 1;
    Frame(1, 1, false);
    EXPECT_EQ(FakeLobby::logins.back(), "bob/pw-by-enter");
    EXPECT_EQ(std::string(Gui().windows[slot].controls[kLoginPasswordControl].text), "");
}

TEST_F(OnlineLobby, AnEmptyFieldSendsNothingAndCancelForgetsThePassword)
{
    for (const auto& [name, password] : { std::pair{ "", "pw" }, std::pair{ "alice", "" } })
    {
        Gui().CloseAllWindows();
        OpenLogin(name, password);
        Gui().PerformMenuAction(MENU_ACTION_SEND_MASTER_LOGIN, 0, 0);
        EXPECT_TRUE(FakeLobby::logins.empty());
        EXPECT_STREQ(Gui().windows[Gui().TopmostWindow()].title, "Master Server Login");
        EXPECT_TRUE(ConsoleHas("log-in needs an account name and a password"));
    }
    Gui().CloseAllWindows();
    const int slot = OpenLogin("alice", "typed-then-left");
    Gui().PerformMenuAction(MENU_ACTION_LEAVE_ONLINE_MENUS, 0, 0);
    EXPECT_TRUE(FakeLobby::logins.empty());
    const char* left = Gui().windows[slot].controls[kLoginPasswordControl].text;
    EXPECT_EQ(std::string(left, left + kGUITextLength).find("typed"), std::string::npos);

    // "Try Again" after a failed log-in comes back to the log-in window.
    Gui().PerformMenuAction(MENU_ACTION_RETRY_MASTER_LOGIN, 0, 0);
    EXPECT_STREQ(Gui().windows[Gui().TopmostWindow()].title, "Master Server Login");
}

TEST_F(OnlineLobby, WhosOnlineDrawsTheNamesAsDataCutToTheColumn)
{
    FakeLobby::online = { "%s%n%x", "NameFarTooLongForTheColumnXYZ", "bob" };
    RenderOnlinePanel(Gui(), PANEL_WHOS_ONLINE, 255, 100.0f, 50.0f);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{ "%s%n%x", "NameFarTooLongF", "bob" }));   // 15 x 7 = 105 pixels
    const FixedMetricFont::Text* first = Lit("%s%n%x");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 110);
    ASSERT_NE(Lit("bob"), nullptr);
    EXPECT_EQ(Lit("bob")->y, 50 + 30 + 2 * 17);

    m_TextFont.m_Texts.clear();
    FakeLobby::online.clear();
    RenderOnlinePanel(Gui(), PANEL_WHOS_ONLINE, 255, 100.0f, 50.0f);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{ "Nobody online" }));

    // While the window is the topmost, the list is asked for again.
    Gui().PerformMenuAction(MENU_ACTION_OPEN_WHOS_ONLINE, 0, 0);
    EXPECT_EQ(FakeLobby::onlineRequests, 1);
    Frame(1, 1, false);
    Frame(1, 1, false);
    EXPECT_EQ(FakeLobby::onlineRequests, 3);
}

TEST_F(OnlineLobby, TheLobbyBarShowsTheChatOnlyWhileLoggedIn)
{
    FakeLobby::chat = { "<bob> newest %n", "<alice> older", "", "", "", "", "<x> past the six" };
    struct Case
    {
        const char*              what;
        uint8_t                  loggedIn, lan, inputOpen;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        { "logged in", 1, 0, 0, { "Press 'Y' to chat in the lobby", "<bob> newest %n", "<alice> older" } },
        { "typing", 1, 0, 1, { "<Say>: hi %d", "<bob> newest %n", "<alice> older" } },
        { "not logged in", 0, 0, 0, {} },
        { "LAN lobby", 1, 1, 0, {} },
    };
    strcpy(chatInput, "hi %d");
    for (const Case& c : cases)
    {
        m_TextFont.m_Texts.clear();
        g_MasterLoggedIn = c.loggedIn;
        FakeLobby::localNetwork = c.lan;
        chatInputOpen = c.inputOpen;
        RenderOnlinePanel(Gui(), PANEL_GLOBAL_LOBBY, 255, 0.0f, 0.0f);
        EXPECT_EQ(Drawn(), c.texts) << c.what;
    }
    // The input line sits at the screen's foot (480 - 56) wherever the
    // header is, the newest line just above.
    EXPECT_EQ(m_TextFont.Find("<bob> newest %n"), nullptr);
    g_MasterLoggedIn = 1;
    FakeLobby::localNetwork = 0;
    chatInputOpen = 1;
    RenderOnlinePanel(Gui(), PANEL_GLOBAL_LOBBY, 255, 0.0f, 195.0f);
    ASSERT_NE(Lit("<Say>: hi %d"), nullptr);
    ASSERT_NE(Lit("<bob> newest %n"), nullptr);
    EXPECT_EQ(Lit("<Say>: hi %d")->y, 480 - 56);
    EXPECT_EQ(Lit("<bob> newest %n")->y, 480 - 56 - 10 - 14);
}

TEST_F(OnlineLobby, AnUnreachableMasterReturnsToTheLogInWithTheReason)
{
    OpenLogin("alice", "pw-never-sent");
    Gui().PerformMenuAction(MENU_ACTION_SEND_MASTER_LOGIN, 0, 0);
    ASSERT_STREQ(Gui().windows[Gui().TopmostWindow()].title, "Connection Status");
    Frame(1, 1, false);   // still waiting: the status stays
    EXPECT_STREQ(Gui().windows[Gui().TopmostWindow()].title, "Connection Status");

    FakeLobby::login = kLoginUnreachable;   // the link's time-out ran out
    Frame(1, 1, false);
    const int slot = Gui().TopmostWindow();
    ASSERT_GE(slot, 0);
    EXPECT_STREQ(Gui().windows[slot].title, "Master Server Login");
    EXPECT_FALSE(Gui().IsWindowTitleUsed("Connection Status"));
    EXPECT_FALSE(Gui().IsWindowTitleUsed("Login Failed!"));   // not a refused password
    EXPECT_STREQ(Gui().windows[slot].controls[kLoginNameControl].text, "alice");
    EXPECT_STREQ(Gui().windows[slot].controls[kLoginPasswordControl].text, "");
    EXPECT_EQ(FakeLobby::login, kLoginPending);
    EXPECT_EQ(g_MasterLoggedIn, 0);
    EXPECT_TRUE(ConsoleHas("Master Server - not reached; back to the log-in"));
    RenderOnlinePanel(Gui(), PANEL_MASTER_LOGIN, 255, 0.0f, 0.0f);
    const FixedMetricFont::Text* notice = m_TextFont.Find("The master server could not be reached.");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->y, 150);

    // Leaving the online menus forgets the notice; a new log-in starts without it.
    Gui().PerformMenuAction(MENU_ACTION_LEAVE_ONLINE_MENUS, 0, 0);
    m_TextFont.m_Texts.clear();
    RenderOnlinePanel(Gui(), PANEL_MASTER_LOGIN, 255, 0.0f, 0.0f);
    EXPECT_EQ(m_TextFont.Find("The master server could not be reached."), nullptr);
}

TEST_F(OnlineLobby, WhosOnlineScrollsByDraggingItsScrollBar)
{
    for (int i = 0; i < 20; ++i)
        FakeLobby::online.push_back("p" + std::to_string(i));
    Gui().PerformMenuAction(MENU_ACTION_OPEN_WHOS_ONLINE, 0, 0);
    const int slot = Gui().TopmostWindow();
    ASSERT_STREQ(Gui().windows[slot].title, "Who's Online");
    const float x = Gui().windows[slot].x, y = Gui().windows[slot].y;
    auto shown = [&] {
        m_TextFont.m_Texts.clear();
        RenderOnlinePanel(Gui(), PANEL_WHOS_ONLINE, 255, x, y);
        return Drawn();
    };
    auto names = [](int first) {
        std::vector<std::string> expected;
        for (int i = first; i < first + kWhosOnlineRows; ++i)
            expected.push_back("p" + std::to_string(i));
        return expected;
    };
    EXPECT_EQ(shown(), names(0));   // the first rows, no more than fit
    const int barX = static_cast<int>(x) + 128, barY = static_cast<int>(y) + 26 + 60;

    // A press beside the bar and dragged does not scroll.
    Frame(barX - 60, barY, false);
    Frame(barX - 60, barY, true);
    Frame(barX - 60, barY + 40, true);
    Frame(barX - 60, barY + 40, false);
    EXPECT_EQ(shown(), names(0));

    // Dragged half its travel (114 pixels): the six names past the rows,
    // half of them passed; then past its end, where it stops.
    Frame(barX, barY, false);
    Frame(barX, barY, true);
    Frame(barX, barY + 57, true);
    EXPECT_EQ(shown(), names(3));
    Frame(barX + 200, barY + 400, true);   // held, the drag goes on off the bar
    EXPECT_EQ(shown(), names(6));
    EXPECT_EQ(shown().back(), "p19");
    Frame(barX, barY, false);
    Frame(barX, barY - 300, true);   // let go: a later press elsewhere leaves it
    EXPECT_EQ(shown(), names(6));

    // A list that fits again puts the bar back at its rest.
    FakeLobby::online.resize(5);
    Frame(barX, barY, false);
    EXPECT_EQ(shown().size(), 5u);
}
