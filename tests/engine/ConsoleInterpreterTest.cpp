// The console's interpreter: variables set, shown and refused, commands found
// in any case, blank and oversized lines, and the remote-console password
// line that is never echoed or kept.
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "net/Client.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
    // A fresh console; the variable table and the password are put back afterwards.
    class ConsoleInterpreter : public testing::Test
    {
    protected:
        // Copies the whole variable table and the remote password before building the console,
        // because the tests change globals that every test in the binary shares.
        void SetUp() override
        {
            memcpy(m_SavedValues, g_ConsoleVariableValues, sizeof(m_SavedValues));
            memcpy(m_SavedPassword, g_RemoteConsolePassword, sizeof(m_SavedPassword));
            m_Console = std::make_unique<CConsole>();
        }

        void TearDown() override
        {
            memcpy(g_ConsoleVariableValues, m_SavedValues, sizeof(m_SavedValues));
            memcpy(g_RemoteConsolePassword, m_SavedPassword, sizeof(m_SavedPassword));
            // The client's copy of the password is restored from the same saved global value,
            // since rcon_password writes both copies.
            memcpy(g_Client.m_RemoteConsolePassword, m_SavedPassword, sizeof(m_SavedPassword));
        }

        bool Execute(const std::string& text, bool echo = true, bool history = true)
        {
            // The zeroed buffer and the size-minus-one copy leave a terminator even for text as
            // long as the buffer.
            char line[CConsole::kLineLength] = {};
            strncpy(line, text.c_str(), sizeof(line) - 1);
            // The buffer's size is passed along so the interpreter knows the last byte it may
            // treat as part of the line.
            return m_Console->ExecuteCommand(line, sizeof(line), echo, history);
        }

        // Whether any stored console line contains the text.
        bool ConsoleShows(const char* text) const
        {
            // Every stored line is searched, not only the newest, because a leaked secret could
            // sit in any of them.
            for (const auto& line : m_Console->m_Lines)
                if (strstr(line, text))
                    return true;
            return false;
        }

        std::unique_ptr<CConsole> m_Console;
        float m_SavedValues[kNumConsoleVariables];
        char  m_SavedPassword[kRemoteConsolePasswordLength];
    };
}

TEST_F(ConsoleInterpreter, VariablesAreShownSetAndRefused)
{
    struct Case
    {
        const char* line;
        const char* printed;    // the newest console line afterwards
        float       showfps;    // gv_showfps afterwards
    };
    // Names and the word show match in any case, and a bare name also shows. Words past the value
    // are ignored and text that is not a number sets 0. An unknown name, format specifiers
    // included, is quoted literally and leaves gv_showfps at 1.
    const Case cases[] = {
        { "gv_showfps show",        "gv_showfps is 1.000000",        1.0f },
        { "GV_SHOWFPS show",        "gv_showfps is 1.000000",        1.0f },
        { "gv_showfps sHoW",        "gv_showfps is 1.000000",        1.0f },
        { "gv_showfps",             "gv_showfps is 1.000000",        1.0f },   // alone it shows
        { "gv_showfps 0",           "gv_showfps set to 0.000000",    0.0f },
        { "gv_showfps 2.5 extra",   "gv_showfps set to 2.500000",    2.5f },
        { "gv_showfps banana",      "gv_showfps set to 0.000000",    0.0f },   // not a number sets 0
        { "gv_no_such_thing 1",     "Unknown command/variable 'gv_no_such_thing'", 1.0f },
        { "%n%s%x 1",               "Unknown command/variable '%n%s%x'",           1.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Reset on each pass so every case starts from 1 and the expected value depends on that
        // case alone.
        gv_showfps = 1.0f;
        EXPECT_TRUE(Execute(c.line));
        EXPECT_STREQ(m_Console->m_Lines[0], c.printed);
        EXPECT_STREQ(m_Console->m_Lines[1], c.line);   // the echo comes first
        EXPECT_EQ(gv_showfps, c.showfps);
    }
}

TEST_F(ConsoleInterpreter, WithoutEchoOnlyUnknownNamesPrint)
{
    // With echo and history off, the sets, the show and the four listing commands leave no line
    // behind, so m_Lines[0] stays empty.
    EXPECT_TRUE(Execute("gv_showfps 0", false, false));
    EXPECT_TRUE(Execute("gv_showfps show", false, false));
    EXPECT_TRUE(Execute("help", false, false));
    EXPECT_TRUE(Execute("version", false, false));
    EXPECT_TRUE(Execute("command_list", false, false));
    EXPECT_TRUE(Execute("variable_list", false, false));
    EXPECT_STREQ(m_Console->m_Lines[0], "");
    EXPECT_EQ(gv_showfps, 0.0f);

    // An unknown name still prints even without echo, yet nothing reaches the history.
    EXPECT_TRUE(Execute("gv_nothing 3", false, false));
    EXPECT_STREQ(m_Console->m_Lines[0], "Unknown command/variable 'gv_nothing'");
    EXPECT_STREQ(m_Console->m_History[0], "");
}

TEST_F(ConsoleInterpreter, AVariableHoldingTheSentinelCannotBeReached)
{
    // A variable holding the sentinel value is treated as unknown: showing it fails and setting it
    // leaves the sentinel in place.
    gv_showfps = kConsoleVariableMissing;
    Execute("gv_showfps show");
    EXPECT_STREQ(m_Console->m_Lines[0], "Unknown command/variable 'gv_showfps'");
    Execute("gv_showfps 1");
    EXPECT_EQ(gv_showfps, kConsoleVariableMissing);
}

TEST_F(ConsoleInterpreter, BlankAndEmptyLinesAreIgnored)
{
    gv_showfps = 1.0f;
    // An empty line, a line starting with a space or a tab, and a null pointer all return false
    // and change nothing, neither printed nor kept.
    EXPECT_FALSE(Execute(""));
    EXPECT_FALSE(Execute(" gv_showfps 0"));
    EXPECT_FALSE(Execute("\tgv_showfps 0"));
    EXPECT_FALSE(m_Console->ExecuteCommand(nullptr, 512, true, true));
    EXPECT_EQ(gv_showfps, 1.0f);
    EXPECT_STREQ(m_Console->m_Lines[0], "");
    EXPECT_STREQ(m_Console->m_History[0], "");
}

TEST_F(ConsoleInterpreter, TheLastByteOfTheBufferEndsTheLine)
{
    char line[CConsole::kLineLength];
    // The buffer has no terminator, so the interpreter must end the line at its last byte. The
    // history therefore keeps sizeof(line) - 1 characters, and the error quotes the run of x's.
    memset(line, 'x', sizeof(line));   // no terminator of its own
    EXPECT_TRUE(m_Console->ExecuteCommand(line, sizeof(line), true, true));
    EXPECT_EQ(strlen(m_Console->m_History[0]), sizeof(line) - 1);
    EXPECT_EQ(std::string(m_Console->m_Lines[0]).rfind("Unknown command/variable 'xxx", 0), 0u);
}

TEST_F(ConsoleInterpreter, CommandsAreFoundInAnyCaseAndInTableOrder)
{
    // Indexes follow the command table and the lookup ignores case. A variable name is not a
    // command, and empty or null text gives -1.
    EXPECT_EQ(m_Console->FindCommand("clear"), 0);
    EXPECT_EQ(m_Console->FindCommand("EXIT"), 1);
    EXPECT_EQ(m_Console->FindCommand("Weather_Storm"), kNumConsoleCommands - 1);
    EXPECT_EQ(m_Console->FindCommand("rcon_password"), 22);
    EXPECT_EQ(m_Console->FindCommand("rcon"), 23);
    EXPECT_EQ(m_Console->FindCommand("gv_showfps"), -1);
    EXPECT_EQ(m_Console->FindCommand(""), -1);
    EXPECT_EQ(m_Console->FindCommand(nullptr), -1);
}

TEST_F(ConsoleInterpreter, PasswordLineIsNeverEchoedKeptOrShown)
{
    Execute("gv_showfps 0");
    // "sixteen-letters!x" is 17 characters and both copies keep only the first 15. Neither the
    // console nor the history ever holds the value, so History[0] is still the line before.
    Execute("rcon_password sixteen-letters!x");
    EXPECT_STREQ(g_RemoteConsolePassword, "sixteen-letters");            // cut to 15
    EXPECT_STREQ(g_Client.m_RemoteConsolePassword, "sixteen-letters");   // the client sends this one
    EXPECT_STREQ(m_Console->m_Lines[0], "Remote console password set.");
    EXPECT_FALSE(ConsoleShows("sixteen"));
    EXPECT_STREQ(m_Console->m_History[0], "gv_showfps 0");

    // A remote command that carries a password is a secret too.
    Execute("RCON rcon_password other");
    EXPECT_FALSE(ConsoleShows("other"));
    EXPECT_STREQ(m_Console->m_History[0], "gv_showfps 0");
}

TEST_F(ConsoleInterpreter, PasswordFromAScriptLineLosesTheLineEnd)
{
    // A trailing blank, as a script line may carry, is dropped from the password. A bare
    // rcon_password then empties it.
    Execute("rcon_password secret ", false, false);
    EXPECT_STREQ(g_RemoteConsolePassword, "secret");
    Execute("rcon_password", false, false);
    EXPECT_STREQ(g_RemoteConsolePassword, "");
}

// The password is found by its words, whatever blanks or case surround them,
// and with developer mode on (where remote commands are shown) as well.
TEST_F(ConsoleInterpreter, PasswordInAnySpacingIsNeverEchoedKeptOrShown)
{
    const char* kLines[] = {
        "rcon  rcon_password hidden1",
        "rcon\trcon_password hidden1",
        "rcon rcon_password   hidden1",
        "Rcon RCON_Password hidden1",
        "rcon_password  hidden1",
        "rcon_password\thidden1",
    };
    // Each spelling runs with developer mode off and on. stderr is captured so the terminal output
    // is checked as well as the console's lines.
    for (float devMode : { 0.0f, 1.0f })
    {
        gv_dev_mode = devMode;
        for (const char* text : kLines)
        {
            // A known line runs first, so History[0] still equal to it proves the secret line was
            // not added.
            Execute("gv_showfps 0");
            testing::internal::CaptureStderr();
            Execute(text);
            std::string terminal = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(ConsoleShows("hidden1")) << text << " dev " << devMode;
            EXPECT_EQ(terminal.find("hidden1"), std::string::npos) << text << " dev " << devMode;
            EXPECT_STREQ(m_Console->m_History[0], "gv_showfps 0") << text;
        }
    }
}

TEST_F(ConsoleInterpreter, SecretLinesAreFoundByWords)
{
    struct Case { const char* line; bool secret; };
    // A line counts as secret when its first word, or the word after a leading rcon, is exactly
    // rcon_password in any case and with any blanks. A longer word such as rcon_passwordx, or the
    // word later in the line as after say, does not count.
    const Case kCases[] = {
        { "rcon_password x",          true },
        { "  rcon_password x",        true },
        { "rcon   rcon_password x",   true },
        { "RCON\t\tRCON_PASSWORD",    true },
        { "rcon status",              false },
        { "rcon rcon_passwordx y",    false },
        { "say rcon_password x",      false },
        { "gv_showfps 1",             false },
        { "",                         false },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(IsSecretConsoleLine(c.line), c.secret) << c.line;
    EXPECT_FALSE(IsSecretConsoleLine(nullptr));
}
