// The console's script runner: skipped lines, long lines, scripts that run
// scripts (also themselves), and what reaches the log.
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineState.h"
#include "engine/GameEngine.h"
#include "engine/LogFile.h"
#include "platform/system/Paths.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
    // A temporary root with a fresh console; the variables, the password and
    // the engine's log fields are put back afterwards.
    class ConsoleScript : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // Saves every global the scripts can change: the variables, the password, the engine's
            // root directory and log name, the logging switch and the start-up flag.
            memcpy(m_SavedValues, g_ConsoleVariableValues, sizeof(m_SavedValues));
            memcpy(m_SavedPassword, g_RemoteConsolePassword, sizeof(m_SavedPassword));
            memcpy(m_SavedRoot, g_Engine.m_RootDirectory, sizeof(m_SavedRoot));
            memcpy(m_SavedLogName, g_Engine.m_LogFileName, sizeof(m_SavedLogName));
            m_SavedLoggingOn = g_Engine.m_LoggingOn;
            m_SavedConfigExecuted = g_ConfigExecuted;
            m_Console = std::make_unique<CConsole>();
        }

        void TearDown() override
        {
            memcpy(g_ConsoleVariableValues, m_SavedValues, sizeof(m_SavedValues));
            memcpy(g_RemoteConsolePassword, m_SavedPassword, sizeof(m_SavedPassword));
            memcpy(g_Engine.m_RootDirectory, m_SavedRoot, sizeof(m_SavedRoot));
            memcpy(g_Engine.m_LogFileName, m_SavedLogName, sizeof(m_SavedLogName));
            g_Engine.m_LoggingOn = m_SavedLoggingOn;
            g_ConfigExecuted = m_SavedConfigExecuted;
        }

        // Logging on into a fresh log of the temporary root.
        void StartLog()
        {
            // g_ConfigExecuted false stands for the start-up script still running; the last log
            // test depends on that stage.
            g_Engine.m_LoggingOn = true;
            g_ConfigExecuted = false;
            g_Engine.CreateLogFileName();
        }

        std::string ReadLog() const
        {
            // The stored log name is resolved to a real path before the file is opened and read
            // whole.
            std::ifstream in(sys::ResolvePath(g_Engine.m_LogFileName), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }

        bool ConsoleShows(const char* text) const
        {
            for (const auto& line : m_Console->m_Lines)
                if (strstr(line, text))
                    return true;
            return false;
        }

        bool Execute(const char* text)
        {
            // The same zeroed, size-minus-one copy as the interpreter tests, with echo and history
            // on.
            char line[CConsole::kLineLength] = {};
            strncpy(line, text, sizeof(line) - 1);
            return m_Console->ExecuteCommand(line, sizeof(line), true, true);
        }

        TempRoot m_Root;
        std::unique_ptr<CConsole> m_Console;
        float m_SavedValues[kNumConsoleVariables];
        char  m_SavedPassword[kRemoteConsolePasswordLength];
        char  m_SavedRoot[sizeof(g_Engine.m_RootDirectory)];
        char  m_SavedLogName[sizeof(g_Engine.m_LogFileName)];
        bool  m_SavedLoggingOn = false;
        bool  m_SavedConfigExecuted = false;
    };
}

TEST_F(ConsoleScript, SkipsBlankAndCommentLinesAndRunsTheRest)
{
    // The "//" line and the line starting with a blank are skipped, so gv_showfps stays 1. The
    // empty and CRLF-only lines are skipped, the CR after "gv_freelook 0" does not spoil the
    // value, and "/x 1" runs and fails as unknown.
    m_Root.WriteFile("Test.cfg",
                     "// gv_showfps 5\n"
                     " gv_showfps 6\n"
                     "\n"
                     "\r\n"
                     "gv_freelook 0\r\n"
                     "/x 1\n"
                     "gv_windowed 3");   // the last line has no newline
    gv_showfps = 1.0f;
    // The script is named in a different case from the one it was written with, and it is still
    // read.
    m_Console->ExecuteConfigFile("test.CFG");
    EXPECT_EQ(gv_showfps, 1.0f);
    EXPECT_EQ(gv_freelook, 0.0f);
    EXPECT_EQ(gv_windowed, 3.0f);
    EXPECT_STREQ(m_Console->m_Lines[0], "Unknown command/variable '/x'");   // one slash runs
    // Settings print nothing and script lines are not echoed, so the unknown-name message is the
    // only line. Scripts add nothing to the history.
    EXPECT_STREQ(m_Console->m_Lines[1], "");                                 // settings print nothing
    EXPECT_STREQ(m_Console->m_History[0], "");
}

TEST_F(ConsoleScript, LinesLongerThanTheBufferAreCut)
{
    // 12 + 600 + 13 = 625 characters before the newline. Cut to 511, the kept text is "gv_showfps
    // 7" and blanks, so "gv_freelook 9" is dropped rather than run.
    std::string longLine = "gv_showfps 7" + std::string(600, ' ') + "gv_freelook 9\n";
    m_Root.WriteFile("Long.cfg", longLine + "gv_windowed 4\n");
    gv_showfps = 1.0f;
    gv_freelook = 1.0f;
    m_Console->ExecuteConfigFile("Long.cfg");
    EXPECT_EQ(gv_showfps, 7.0f);
    EXPECT_EQ(gv_freelook, 1.0f);   // past the cut: not a line of its own
    EXPECT_EQ(gv_windowed, 4.0f);
    EXPECT_TRUE(ConsoleShows("CConsole::[Long.cfg line 1: 625 characters, cut to 511]"));
}

// A line of a script holding control bytes (random bytes, a binary file in
// the script's place) is refused and said, by file and line; a 2 MB line
// runs cut and is said; the lines around both still run.
TEST_F(ConsoleScript, BinaryLinesAreRefusedAndLongLinesSaid)
{
    std::string binary = "gv_showfps 8\x01\x02\xff\x7f\n";
    // 2u << 20 gives 2097152 x's, and with "gv_freelook 6 " that is 2097166 characters. Cut to
    // 511, the set before them still runs.
    std::string huge = "gv_freelook 6 " + std::string(2u << 20, 'x') + "\n";
    m_Root.WriteFile("Bad.cfg", "gv_windowed 2\n" + binary + huge + "gv_vsync 3\n");
    gv_showfps = 1.0f;
    gv_freelook = 1.0f;
    m_Console->ExecuteConfigFile("Bad.cfg");
    EXPECT_EQ(gv_windowed, 2.0f);
    EXPECT_EQ(gv_showfps, 1.0f);
    EXPECT_EQ(gv_freelook, 6.0f);
    EXPECT_EQ(gv_vsync, 3.0f);
    EXPECT_TRUE(ConsoleShows("CConsole::[Bad.cfg line 2 refused: byte 0x01 is not text]"));
    EXPECT_TRUE(ConsoleShows("CConsole::[Bad.cfg line 3: 2097166 characters, cut to 511]"));
}

TEST_F(ConsoleScript, ExecFromTheConsoleAnnouncesTheScriptOnly)
{
    m_Root.WriteFile("Inner.cfg", "gv_showfps 0\nhelp\n");
    Execute("exec Inner.cfg");
    EXPECT_EQ(gv_showfps, 0.0f);
    // Newest first, the announcement sits above the echo; the script's own lines, help included,
    // print nothing.
    EXPECT_STREQ(m_Console->m_Lines[0], "Executing config 'Inner.cfg'...");
    EXPECT_STREQ(m_Console->m_Lines[1], "exec Inner.cfg");
}

TEST_F(ConsoleScript, AScriptThatRunsItselfStopsAtTheNestingLimit)
{
    // The script runs itself. Each pass sets gv_num_actors and opens a nested exec until the depth
    // limit stops it with a message.
    m_Root.WriteFile("Self.cfg", "gv_num_actors 1\nexec Self.cfg\n");
    gv_num_actors = 0.0f;
    m_Console->ExecuteConfigFile("Self.cfg");
    EXPECT_EQ(gv_num_actors, 1.0f);
    EXPECT_TRUE(ConsoleShows("nested more than 8 deep"));

    // Once back at the top, scripts run again.
    m_Root.WriteFile("Plain.cfg", "gv_num_actors 2\n");
    // After the limit was hit the nesting count is back at the top, so a later script is not
    // refused.
    m_Console->ExecuteConfigFile("Plain.cfg");
    EXPECT_EQ(gv_num_actors, 2.0f);
}

TEST_F(ConsoleScript, MissingScriptsAndFoldersOnlyReachTheLog)
{
    // With logging on, a missing file and a directory named like a script both fail without a
    // console line and reach only the log.
    StartLog();
    m_Console->ExecuteConfigFile("Missing.cfg");
    sys::CreateDirectories("Folder.cfg");
    m_Console->ExecuteConfigFile("Folder.cfg");
    EXPECT_STREQ(m_Console->m_Lines[0], "");
    std::string log = ReadLog();
    EXPECT_NE(log.find("CConsole::[Executing config file 'Missing.cfg']"), std::string::npos);
    EXPECT_NE(log.find("CConsole::[Unable to read config file 'Missing.cfg']"), std::string::npos);
    EXPECT_NE(log.find("CConsole::[Unable to read config file 'Folder.cfg']"), std::string::npos);
}

TEST_F(ConsoleScript, ShownValuesAreLoggedAndThePasswordIsNot)
{
    StartLog();
    // The show line logs its value and the password line logs only its confirmation; the value
    // itself is set yet appears nowhere.
    m_Root.WriteFile("Config.cfg", "gv_showfps show\nrcon_password hunter2\ngv_use_logfile 1\n");
    m_Console->ExecuteConfigFile("Config.cfg");
    EXPECT_STREQ(g_RemoteConsolePassword, "hunter2");

    std::string log = ReadLog();
    EXPECT_NE(log.find("gv_showfps is 1.000000"), std::string::npos);
    EXPECT_NE(log.find("Remote console password set."), std::string::npos);
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
    EXPECT_FALSE(ConsoleShows("hunter2"));
    for (const auto& line : m_Console->m_History)
        EXPECT_EQ(strstr(line, "hunter2"), nullptr);
}

TEST_F(ConsoleScript, LogFileSwitchHoldsOnlyAfterTheStartUpScript)
{
    StartLog();
    // During the start-up script gv_use_logfile 0 is not obeyed, so the unknown name after it
    // still reaches the log.
    m_Root.WriteFile("Config.cfg", "gv_use_logfile 0\ngv_bogus_during 1\n");
    m_Console->ExecuteConfigFile("Config.cfg");
    g_ConfigExecuted = true;   // as the start-up does right after the script
    // With start-up over, the 0 set earlier now holds, so this message is not logged until
    // gv_use_logfile 1 turns logging back on.
    Execute("gv_bogus_after 1");
    Execute("gv_use_logfile 1");
    Execute("gv_bogus_resumed 1");

    std::string log = ReadLog();
    EXPECT_NE(log.find("gv_bogus_during"), std::string::npos);
    EXPECT_EQ(log.find("gv_bogus_after"), std::string::npos);
    EXPECT_NE(log.find("gv_bogus_resumed"), std::string::npos);
}

// A NUL ends its line's text; the line after it still runs.
TEST_F(ConsoleScript, ANulByteDoesNotSwallowTheNextLine)
{
    struct Case { std::string script; float showfps; float freelook; };
    // Sizes are given because a literal would otherwise end at the first NUL. In the second case
    // "gv_showfps 3" still runs with the junk after its NUL ignored. In the last case the NUL
    // opens the line, so none of it runs.
    const Case kCases[] = {
        { std::string("\0\ngv_freelook 5\n", 16),                     1.0f, 5.0f },
        { std::string("gv_showfps 3\0junk\ngv_freelook 5\n", 32),      3.0f, 5.0f },
        { std::string("gv_showfps 3\0\0\0\ngv_freelook 5", 29),        3.0f, 5.0f },
        { std::string("\0gv_showfps 4\ngv_freelook 5\n", 28),         1.0f, 5.0f },
    };
    for (const Case& c : kCases)
    {
        m_Root.WriteFile("Nul.cfg", c.script);
        gv_showfps = 1.0f;
        gv_freelook = 1.0f;
        m_Console->ExecuteConfigFile("Nul.cfg");
        EXPECT_EQ(gv_showfps, c.showfps) << testing::PrintToString(c.script);
        EXPECT_EQ(gv_freelook, c.freelook) << testing::PrintToString(c.script);
    }
}

TEST_F(ConsoleScript, AnExitAfterANulLineRuns)
{
    // The state is forced to running so the exit shows as the change to exiting, and it is put
    // back afterwards.
    int savedState = g_Engine.m_EngineState;
    g_Engine.m_EngineState = ENGINE_STATE_RUNNING;
    // 19 bytes: the set, a NUL, the newline, then exit on a line of its own.
    m_Root.WriteFile("Exit.cfg", std::string("gv_showfps 2\0\nexit\n", 19));
    m_Console->ExecuteConfigFile("Exit.cfg");
    EXPECT_EQ(g_Engine.m_EngineState, ENGINE_STATE_EXITING);
    g_Engine.m_EngineState = savedState;
}
