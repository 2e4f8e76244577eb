// The game server's console language: command words, results in the server
// log, the chat fallback, and the guards on names, files and the password.
#include "net/ServerConsole.h"
#include "net/Server.h"
#include "world/GameRules.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    // A server in a temporary root whose log starts empty; the round flag
    // and the game mode are put back afterwards.
    class ServerConsole : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // The server reads and sets g_ServerRoundOver and g_CurrentGameplayMode, and these
            // tests change both, so their values are saved and put back.
            m_SavedRoundOver = g_ServerRoundOver;
            m_SavedMode = g_CurrentGameplayMode;
            g_ServerRoundOver = 0;
            m_Server = std::make_unique<CServer>();
        }

        void TearDown() override
        {
            g_ServerRoundOver = m_SavedRoundOver;
            g_CurrentGameplayMode = m_SavedMode;
        }

        // As the configuration-file reader passes a line: its first word apart.
        void Run(const std::string& line, bool remote = false, bool noRestart = true)
        {
            // The first word stops at a space or a newline; a line with neither is all one word,
            // and an empty line gives an empty word.
            std::string word = line.substr(0, line.find_first_of(" \n"));
            m_Server->ExecuteConsoleCommand(line.c_str(), word.c_str(), remote, noRestart);
        }

        // The messages of the server log, without their time stamps.
        std::vector<std::string> LogMessages() const
        {
            std::vector<std::string> messages;
            std::istringstream in(m_Root.ReadFile("GameServerLog.txt"));
            std::string line;
            while (std::getline(in, line))
            {
                size_t end = line.find(" Seconds ] ");
                // The 11 characters are the length of the " Seconds ] " marker; a line without it
                // is kept whole.
                messages.push_back(end == std::string::npos ? line : line.substr(end + 11));
            }
            return messages;
        }

        bool Logged(const std::string& text) const
        {
            return m_Root.ReadFile("GameServerLog.txt").find(text) != std::string::npos;
        }

        // m_Root is declared before m_Server, so the server is destroyed before the temporary root
        // it writes into.
        TempRoot                 m_Root;
        std::unique_ptr<CServer> m_Server;
        uint8_t                  m_SavedRoundOver = 0;
        int32_t                  m_SavedMode = 0;
    };
}

TEST_F(ServerConsole, SettingsChangeAndReportInTheServerLog)
{
    struct Case
    {
        const char* line;
        const char* logged;
    };
    // Command words ignore case, and each line writes exactly one log entry; the two round
    // commands write an empty message, and text that is no command goes out as server chat.
    const Case cases[] = {
        { "NAME My Big Server",    "Server name changed to: 'My Big Server'" },
        { "set_victory_score 500", "Victory score changed to: '500'" },
        { "set_ai 0",              "Artificial intelligence state changed to: OFF" },
        { "gameplay_mode 3",       "Starting Vigilante mode" },
        { "gameplay_mode 2",       "Starting Gang War mode" },
        { "map 7",                 "Starting new map (Map Name)..." },
        { "end_game",              "" },   // configuration files never end a round
        { "next_map",              "" },
        { "hello everybody",       "@SERVER: hello everybody" },
    };
    for (const Case& c : cases)
        Run(c.line);
    std::vector<std::string> log = LogMessages();
    ASSERT_EQ(log.size(), std::size(cases));
    for (size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ(log[i], cases[i].logged) << cases[i].line;

    EXPECT_STREQ(m_Server->m_ServerName, "My Big Server");
    EXPECT_EQ(m_Server->m_VictoryScore, 500);
    EXPECT_EQ(m_Server->m_ArtificialIntelligence, 0);
    EXPECT_EQ(m_Server->m_GameplayMode, 2);
    EXPECT_EQ(g_CurrentGameplayMode, 2);
    // The map command logs its start, but the server number stays 0 while restarts are off.
    EXPECT_EQ(m_Server->m_ServerNumber, 0);
    EXPECT_EQ(g_ServerRoundOver, 0);
}

TEST_F(ServerConsole, EmptyAndSilentLinesWriteNothing)
{
    Run("\n");
    Run("x\n");
    Run("");
    // 9 is refused and the unit limit keeps its starting 2, while rcon_password is taken without a
    // log line.
    Run("set_unit_limit 9");
    Run("rcon_password topsecret");
    EXPECT_EQ(m_Server->m_UnitLimit, 2);
    EXPECT_STREQ(m_Server->m_RemoteAdminPassword, "topsecret");
    EXPECT_TRUE(LogMessages().empty());
    // The call with two null pointers only has to return.
    m_Server->ExecuteConsoleCommand(nullptr, nullptr, false, true);
}

TEST_F(ServerConsole, ShortLinesReadNoFurtherThanTheirEnd)
{
    // A bare "name" sets an empty name, and a bare "notify" logs an empty notification.
    Run("name");
    Run("notify");
    EXPECT_STREQ(m_Server->m_ServerName, "");
    std::vector<std::string> logged = LogMessages();
    EXPECT_NE(std::find(logged.begin(), logged.end(), "**"), logged.end());   // an empty notification
    EXPECT_EQ(logged.front(), "Server name changed to: ''");
}

TEST_F(ServerConsole, PlayerActionsNeedAName)
{
    // "KICK  " has only spaces after the word and so counts as having no name.
    for (const char* line : { "kick", "kill", "warn", "KICK  " })
        Run(line);
    EXPECT_TRUE(LogMessages().empty());
    Run("warn ali");
    EXPECT_TRUE(Logged("Warn: No players found with name fragment 'ali'!"));
}

TEST_F(ServerConsole, RestartsOutsideConfigurationFiles)
{
    // With restarts allowed, a unit limit change ends the round at once.
    Run("set_unit_limit 1", false, false);
    EXPECT_TRUE(Logged("END GAME - 'Unit limit change requires map restart!', -1 WINS, Time Until Restart: 20"));
    EXPECT_EQ(g_ServerRoundOver, 1);
    EXPECT_EQ(m_Server->m_UnitLimit, 1);

    Run("end_game", false, false);
    // While the round is over, end_game ends nothing more and the mode change is ignored.
    Run("gameplay_mode 1", false, false);
    EXPECT_FALSE(Logged("END GAME - 'Server host ended game...'"));
    EXPECT_EQ(m_Server->m_GameplayMode, 3);   // unchanged while the round is over
}

TEST_F(ServerConsole, ConfigurationFilesStayInTheServerFolder)
{
    const struct { const char* name; bool allowed; } names[] = {
        { "server.cfg", true }, { "configs\\server.cfg", true }, { "a..b.cfg", true },
        { "..\\server.cfg", false }, { "configs/../../etc/passwd", false }, { "/etc/passwd", false },
        { "\\server.cfg", false }, { "C:\\server.cfg", false }, { "", false }, { "..", false },
    };
    for (const auto& n : names)
        EXPECT_EQ(IsServerConfigName(n.name), n.allowed) << n.name;

    // A refused name is not even repeated in the log.
    Run("exec_cfg ../secret.cfg");
    EXPECT_FALSE(Logged("secret.cfg"));
    // At the nesting limit exec_cfg does nothing and logs nothing; at depth 0 it tries the file
    // and reports that it is missing.
    m_Server->m_ConfigNestingDepth = kMaxServerConfigNesting;
    Run("exec_cfg server.cfg");
    EXPECT_TRUE(LogMessages().empty());
    m_Server->m_ConfigNestingDepth = 0;
    Run("exec_cfg server.cfg");
    EXPECT_TRUE(Logged("*ERROR! Failed to load server config file 'server.cfg'!"));
}

TEST_F(ServerConsole, RemoteConsoleNeedsAPasswordAndCannotChangeIt)
{
    Run("name Remote", true);
    EXPECT_STREQ(m_Server->m_ServerName, "");   // refused: no password is set

    Run("rcon_password fromconfig");
    // Only a local command may change the password, so the remote one is ignored.
    Run("rcon_password other", true);
    EXPECT_STREQ(m_Server->m_RemoteAdminPassword, "fromconfig");
    Run("name Remote", true);
    EXPECT_STREQ(m_Server->m_ServerName, "Remote");

    for (const std::string& message : LogMessages())
        EXPECT_EQ(message.find("fromconfig"), std::string::npos);
}
