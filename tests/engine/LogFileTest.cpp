// The HTML log and the game server's log: line form, the gate, escaping of
// outside text, the log's folder and name, and the banner.
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineLog.h"
#include "engine/GameEngine.h"
#include "engine/LogFile.h"
#include "engine/ServerLog.h"
#include "platform/system/Paths.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    const char* kLinePattern =
        R"(<font size=1>\[(\d+\.\d{3}) Seconds\] \[(\d+\.\d{4}) GBytes RAM Used\]</font> <font size=3>\| (.*)</font><br>)";

    // A temporary root with a fresh log named in it; every engine field and
    // flag the tests touch is put back afterwards.
    class LogFile : public testing::Test
    {
    protected:
        // Each global the tests change is saved before any is altered. Logging is then turned on,
        // the script is marked as not yet run and the variable is set to 1, so every line passes
        // the gate unless a test changes it. CreateLogFileName picks this test's log under the
        // root that m_Root stands for, as the folder test checks.
        void SetUp() override
        {
            m_SavedLoggingOn = g_Engine.m_LoggingOn;
            // memcpy copies the whole fixed arrays, bytes past the terminator included, so
            // TearDown puts back exactly what was there.
            memcpy(m_SavedRoot, g_Engine.m_RootDirectory, sizeof(m_SavedRoot));
            memcpy(m_SavedName, g_Engine.m_LogFileName, sizeof(m_SavedName));
            m_SavedConfigExecuted = g_ConfigExecuted;
            m_SavedUseLogfile = gv_use_logfile;

            g_Engine.m_LoggingOn = true;
            g_ConfigExecuted = false;
            gv_use_logfile = 1.0f;
            g_Engine.CreateLogFileName();
        }

        // The same fields are restored in the same order as SetUp saved them. This undoes any test
        // that leaves a flag or the log name changed.
        void TearDown() override
        {
            g_Engine.m_LoggingOn = m_SavedLoggingOn;
            memcpy(g_Engine.m_RootDirectory, m_SavedRoot, sizeof(m_SavedRoot));
            memcpy(g_Engine.m_LogFileName, m_SavedName, sizeof(m_SavedName));
            g_ConfigExecuted = m_SavedConfigExecuted;
            gv_use_logfile = m_SavedUseLogfile;
        }

        // The log's lines, without their newlines; the file must end in one.
        std::vector<std::string> ReadLog() const
        {
            // The engine's stored name, which uses backslash separators as the folder test's
            // pattern shows, goes through sys::ResolvePath before opening. A missing file reads as
            // empty, so the tests' size assertions catch it.
            std::ifstream in(sys::ResolvePath(g_Engine.m_LogFileName), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            std::string content = text.str();
            // An empty log passes. Otherwise a final line cut before its newline fails here,
            // instead of being returned whole by getline.
            EXPECT_TRUE(content.empty() || content.back() == '\n');
            std::vector<std::string> lines;
            std::stringstream stream(content);
            // getline drops each '\n'; because the content ends in one, no empty entry follows the
            // last line.
            for (std::string line; std::getline(stream, line);)
                lines.push_back(line);
            return lines;
        }

        // The message part of a log line, or "" when the line has another form.
        static std::string MessageOf(const std::string& line)
        {
            std::smatch match;
            // regex_match must cover the whole line, so any text before or after the pattern gives
            // "". The regex is built anew on each call.
            return std::regex_match(line, match, std::regex(kLinePattern)) ? match[3].str() : std::string();
        }

        // Members are built before SetUp runs, so the temporary root already exists when
        // CreateLogFileName chooses the name.
        TempRoot m_Root;

    private:
        bool  m_SavedLoggingOn = false;
        // Both buffers are sized from the engine arrays themselves, so the memcpy calls in SetUp
        // and TearDown move exactly one whole array each way.
        char  m_SavedRoot[sizeof(g_Engine.m_RootDirectory)] = {};
        char  m_SavedName[sizeof(g_Engine.m_LogFileName)] = {};
        bool  m_SavedConfigExecuted = false;
        float m_SavedUseLogfile = 0.0f;
    };

    // One setting of the three gate inputs, and whether a line written under it must appear in the
    // log.
    struct GateCase
    {
        bool  loggingOn;
        bool  configExecuted;
        float useLogfile;
        bool  written;
    };
}

TEST_F(LogFile, LinesCarryTheSecondsAndTheWorkingSet)
{
    // The formatted text, markup included, is written as the message with no escaping, unlike text
    // that arrives through the console.
    WriteLogLine("<b>CTest::[%s %d]</b>", "first", 1);
    std::vector<std::string> lines = ReadLog();
    ASSERT_EQ(lines.size(), 1u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, std::regex(kLinePattern))) << lines[0];
    EXPECT_EQ(match[3].str(), "<b>CTest::[first 1]</b>");
    // A figure above zero shows that a real reading was taken and not a default of zero.
    EXPECT_GT(std::stod(match[2].str()), 0.0) << "the process's real working set";
}

TEST_F(LogFile, ShowsZeroSecondsBeforeTheTimerExists)
{
    VX_Timer* timer = g_Engine.m_pTimer;
    g_Engine.m_pTimer = nullptr;
    WriteLogLine("early");
    // The timer is put back before any assertion, so a failing check cannot leave the engine
    // without its timer.
    g_Engine.m_pTimer = timer;
    std::vector<std::string> lines = ReadLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("<font size=1>[0.000 Seconds] ", 0), 0u) << lines[0];
}

TEST_F(LogFile, MessagesAreCutAt1027Characters)
{
    std::string longText(2000, 'x');
    // 2000 characters go in; only the first 1027 come out, and the stamp and closing tags around
    // them keep the line's form.
    WriteLogLine("%s", longText.c_str());
    std::vector<std::string> lines = ReadLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), std::string(1027, 'x'));
}

TEST_F(LogFile, GateFollowsTheLoggingFlagAndAfterTheScriptTheVariable)
{
    // Traced through the table: case 0 is dropped because logging is off, although the variable is
    // 1. Case 1 is kept because the script has not run, although the variable is 0. Cases 2 and 3
    // are dropped, being below 1 after the script. Cases 4 and 5 are kept. So the log must hold
    // exactly "case 1", "case 4", "case 5", in that order.
    const GateCase kCases[] = {
        { false, false, 1.0f, false },   // logging off: nothing at all
        { true,  false, 0.0f, true  },   // before "Config.cfg" has run every line is kept
        { true,  true,  0.0f, false },
        { true,  true,  0.5f, false },   // on only from 1
        { true,  true,  1.0f, true  },
        { true,  true,  2.0f, true  },
    };
    int index = 0;
    std::vector<std::string> expected;
    for (const GateCase& c : kCases)
    {
        g_Engine.m_LoggingOn = c.loggingOn;
        g_ConfigExecuted = c.configExecuted;
        gv_use_logfile = c.useLogfile;
        // The case index in each message lets the comparison show both which cases wrote and in
        // what order.
        std::string text = "case " + std::to_string(index++);
        WriteLogLine("%s", text.c_str());
        if (c.written)
            expected.push_back(text);
    }
    std::vector<std::string> messages;
    for (const std::string& line : ReadLog())
        messages.push_back(MessageOf(line));
    EXPECT_EQ(messages, expected);
}

TEST_F(LogFile, ConsoleLinesAreEscapedAndKeepTheirOwnMarkup)
{
    g_Console.Printf("CTest::[Player '%s' joined]", "<i>Bob & co</i>");
    // The console keeps the printed text as given; only its copy in the log is escaped.
    EXPECT_STREQ(g_Console.m_Lines[0], "CTest::[Player '<i>Bob & co</i>' joined]");
    std::vector<std::string> lines = ReadLog();
    ASSERT_EQ(lines.size(), 1u);
    // In the log, <, > and & from the printed text become entities. The console's own
    // <b>CConsole::[...]</b> wrapper is added after escaping, so it stays markup.
    EXPECT_EQ(MessageOf(lines[0]), "<b>CConsole::[CTest::[Player '&lt;i&gt;Bob &amp; co&lt;/i&gt;' joined]]</b>");
}

TEST(LogText, EscapingNeverSplitsAnEntity)
{
    struct Case { const char* text; size_t size; const char* escaped; };
    // EscapeLogText(text, out, size) fills at most size bytes, terminator included, and never
    // leaves part of an entity. For "ab&cd" in 4, "ab" uses 2 bytes and the terminator 1, so the
    // 5-character "&amp;" cannot fit. In 8, "ab&amp;" uses 7 and the terminator the last byte,
    // leaving no room for "c". In 1, only the terminator fits.
    const Case kCases[] = {
        { "a<b>&c", 64, "a&lt;b&gt;&amp;c" },
        { "ab&cd",  4,  "ab" },       // "&amp;" does not fit after "ab"
        { "ab&cd",  8,  "ab&amp;" },   // room for the entity, not for the "c"
        { "plain",  3,  "pl" },
        { "",       1,  "" },
    };
    for (const Case& c : kCases)
    {
        // 64 bytes is the largest size any case passes, so the function is never told the buffer
        // is bigger than it is.
        char out[64];
        EXPECT_STREQ(EscapeLogText(c.text, out, c.size), c.escaped) << c.text << " in " << c.size;
    }
}

TEST_F(LogFile, MissingLogFolderIsCreatedUnderTheRoot)
{
    // The folder was made by CreateLogFileName in SetUp, under the temporary root.
    EXPECT_TRUE(std::filesystem::is_directory(m_Root.Native("Data/LogFiles")));
    EXPECT_STREQ(g_Engine.m_RootDirectory, m_Root.Path().c_str());
    std::string name = g_Engine.m_LogFileName;
    // The pattern is month-day-year_hour-minute, with backslash separators.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(.*\\Data\\LogFiles\\Skarnhold_Log_\d+-\d+-\d{4}_\d+-\d+\.html)")))
        << name;
    EXPECT_EQ(name.rfind(m_Root.Path(), 0), 0u) << "an absolute name under the root";
}

TEST(LogFileName, ARunInTheSameMinuteKeepsTheEarlierLog)
{
    TempRoot root;
    tm time = {};
    // tm_year counts from 1900 and tm_mon from 0, so these values give "12-13-2026" in the name;
    // the minute is not zero-padded ("19-5").
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 13;
    time.tm_hour = 19;
    time.tm_min = 5;
    const std::string folder = root.Path() + "\\Data\\LogFiles\\";
    char name[256];

    ASSERT_TRUE(BuildLogFileName(name, sizeof(name), root.Path().c_str(), time));
    EXPECT_EQ(std::string(name), folder + "Skarnhold_Log_12-13-2026_19-5.html");

    // An existing file of the same minute turns the next name into "_2", then "_3". The first
    // run's file is left with its text.
    root.WriteFile("Data/LogFiles/Skarnhold_Log_12-13-2026_19-5.html", "first run");
    ASSERT_TRUE(BuildLogFileName(name, sizeof(name), root.Path().c_str(), time));
    EXPECT_EQ(std::string(name), folder + "Skarnhold_Log_12-13-2026_19-5_2.html");

    root.WriteFile("Data/LogFiles/Skarnhold_Log_12-13-2026_19-5_2.html", "second run");
    ASSERT_TRUE(BuildLogFileName(name, sizeof(name), root.Path().c_str(), time));
    EXPECT_EQ(std::string(name), folder + "Skarnhold_Log_12-13-2026_19-5_3.html");
    EXPECT_EQ(root.ReadFile("Data/LogFiles/Skarnhold_Log_12-13-2026_19-5.html"), "first run");

    // 20 bytes cannot hold the root, the folder and the name, so the call reports false.
    EXPECT_FALSE(BuildLogFileName(name, 20, root.Path().c_str(), time)) << "a name that does not fit";
}

TEST_F(LogFile, BannerOpensTheLog)
{
    g_Engine.WriteLogBanner();
    std::vector<std::string> messages;
    for (const std::string& line : ReadLog())
        messages.push_back(MessageOf(line));
    ASSERT_EQ(messages.size(), 7u);
    EXPECT_EQ(messages[0], "<b>CGameEngine::['Skarnhold (3.3.2016) PRE-ALPHA Build v1.01' started (netcode v13)]</b>");
    EXPECT_EQ(messages[2], "<b>----------------------------------------------------------</b>");
    EXPECT_EQ(messages[3], "<b>CGameEngine::[Root directory, " + m_Root.Path() + "]</b>");
    EXPECT_TRUE(std::regex_match(messages[5], std::regex(R"(<b>CGameEngine::\[Local System Time - \d+/\d+/\d{4}, \d+:\d+\]</b>)")))
        << messages[5];
    EXPECT_EQ(messages[6], "<b>CConsole::[Initilized CGameEngine and CConsole ... ]</b>");
}

TEST_F(LogFile, ServerLogAppendsStampedLinesAndEchoesOnlyTheLoudOnes)
{
    // Both calls append to GameServerLog.txt in the root with a two-decimal "Seconds" stamp. Only
    // this one also prints to the console, with a one-decimal "sec" stamp.
    WriteGameServerLog("Player %s joined", "Bob");
    std::string echoed = g_Console.m_Lines[0];
    WriteGameServerLogQuiet("quiet %d", 2);
    EXPECT_EQ(std::string(g_Console.m_Lines[0]), echoed) << "the quiet line is not echoed";
    EXPECT_TRUE(std::regex_match(echoed, std::regex(R"(\[ \d+\.\d sec \] Player Bob joined)"))) << echoed;

    std::string content = m_Root.ReadFile("GameServerLog.txt");
    EXPECT_TRUE(std::regex_match(content, std::regex(R"(\[ \d+\.\d\d Seconds \] Player Bob joined\n)"
                                                     R"(\[ \d+\.\d\d Seconds \] quiet 2\n)")))
        << content;
}

TEST_F(LogFile, ServerLogMessagesAreCutAt1023Characters)
{
    std::string longText(2000, 'y');
    WriteGameServerLogQuiet("%s", longText.c_str());
    std::string content = m_Root.ReadFile("GameServerLog.txt");
    // The first "] " ends the stamp; skipping its two characters leaves the message and the
    // newline.
    size_t start = content.find("] ") + 2;
    EXPECT_EQ(content.substr(start), std::string(1023, 'y') + "\n");
}

// A log that cannot be written (its name is a folder, or its folder is gone)
// is said once on standard error, not once per line and not never.
TEST_F(LogFile, UnwritableLogIsSaidOnceOnStandardError)
{
    // Each case writes three lines to an unusable name and requires the warning to appear once.
    // The second case must warn again for its own name after the first case warned.
    struct Case { const char* where; const char* name; bool folder; };
    const Case kCases[] = {
        { "is a folder",   "folder.html",  true },
        { "has no folder", "gone/x.html",  false },
    };
    for (const Case& c : kCases)
    {
        const char* where = c.where;
        std::string name = m_Root.Native(c.name);
        if (c.folder)
            std::filesystem::create_directories(name);
        // snprintf truncates to the array's size and always terminates.
        snprintf(g_Engine.m_LogFileName, sizeof(g_Engine.m_LogFileName), "%s", name.c_str());
        testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i)
            g_Engine.WriteLogLine("line %d", i);
        std::string said = testing::internal::GetCapturedStderr();
        std::string warning = "WARNING - Unable to write the log file '" + name + "'";
        size_t first = said.find(warning);
        EXPECT_NE(first, std::string::npos) << where << ": " << said;
        EXPECT_EQ(said.find(warning, first + 1), std::string::npos) << where << ": " << said;
    }
}

namespace
{
    // An engine timer the test moves by hand.
    class HandTimer : public VX_Timer
    {
    public:
        // Time moves only when a test sets m_Time; Reset puts it at 0, and Pause and Resume do
        // nothing.
        void   Reset() override { m_Time = 0.0; }
        double GetTime() override { return m_Time; }
        void   Pause() override {}
        void   Resume() override {}
        double m_Time = 0.0;
    };
}

TEST(ProcessMemoryReading, DueOnceASecondOrWhenTheClockWentBack)
{
    struct Case { bool everRead; double lastMs, nowMs; bool due; };
    // Traced: never read is always due. 999 ms after the last reading is not due, and exactly 1000
    // ms is. A clock that is now behind the last reading (10 after 5000) is due, so a new timer
    // triggers a fresh reading.
    const Case kCases[] = {
        { false, 0.0,    0.0,    true  },   // never read
        { true,  1000.0, 1000.0, false },
        { true,  1000.0, 1999.0, false },
        { true,  1000.0, 2000.0, true  },
        { true,  5000.0, 10.0,   true  },   // a new timer
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ProcessMemoryReadingDue(c.everRead, c.lastMs, c.nowMs), c.due)
            << c.everRead << " " << c.lastMs << " " << c.nowMs;
}

// Lines within a second show the figure read for the first of them; the line
// a second later reads it again.
TEST_F(LogFile, MemoryFigureIsReadAtMostOnceASecond)
{
    HandTimer timer;
    timer.m_Time = 1.0e12;   // beyond any reading an earlier test made
    VX_Timer* saved = g_Engine.m_pTimer;
    g_Engine.m_pTimer = &timer;
    // This line is due to read, since the huge time is far past any earlier reading.
    WriteLogLine("reads the figure");
    const int32_t kMarker = 3 * 107374182;   // 0.3 GBytes, not this process's figure
    // The marker overwrites the figure just read. Any later line that shows 0.3000 therefore used
    // the stored figure instead of reading again.
    g_Engine.m_ProcessMemory = kMarker;
    // The interval is counted from the first line's reading. One ms short of it, neither the
    // second line nor RefreshProcessMemory reads, so the marker survives.
    timer.m_Time += kProcessMemoryIntervalMs - 1.0;
    WriteLogLine("within the second");
    RefreshProcessMemory();
    int32_t withinSecond = g_Engine.m_ProcessMemory;
    timer.m_Time += 1.0;
    WriteLogLine("a second later");
    int32_t secondLater = g_Engine.m_ProcessMemory;
    // The engine goes back to its own timer before the checks, so no failure can leave it pointing
    // at this stack object.
    g_Engine.m_pTimer = saved;

    EXPECT_EQ(withinSecond, kMarker);
    EXPECT_NE(secondLater, kMarker);
    std::vector<std::string> lines = ReadLog();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find("[0.3000 GBytes RAM Used]"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].find("[0.3000 GBytes RAM Used]"), std::string::npos) << lines[2];
}

// The log stays open between lines; a new name (a new log) is written from
// its next line on, and going back to the first name appends to it.
TEST_F(LogFile, LinesFollowTheLogNameInUse)
{
    std::string first = g_Engine.m_LogFileName;
    std::string second = m_Root.Native("Data/LogFiles/other.html");
    WriteLogLine("one");
    snprintf(g_Engine.m_LogFileName, sizeof(g_Engine.m_LogFileName), "%s", second.c_str());
    WriteLogLine("two");
    snprintf(g_Engine.m_LogFileName, sizeof(g_Engine.m_LogFileName), "%s", first.c_str());
    WriteLogLine("three");

    std::vector<std::string> messages;
    for (const std::string& line : ReadLog())
        messages.push_back(MessageOf(line));
    EXPECT_EQ(messages, (std::vector<std::string>{ "one", "three" }));
    std::string other = m_Root.ReadFile("Data/LogFiles/other.html");
    // other.html holds one line; its newline is cut off because MessageOf needs a whole-line
    // match.
    EXPECT_EQ(MessageOf(other.substr(0, other.size() - 1)), "two") << other;
}
