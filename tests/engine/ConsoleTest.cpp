// The console's report buffer: a new console is closed and empty, and
// Printf keeps the newest 250 lines, newest first, each cut to the buffer.
// Then the typed line: keys, history, scrolling and suggestions.
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A freshly built console is checked field by field: it is hidden, the cursor blink starts on, the
// toggle time is zero, and the input, history, scroll and suggestion state are all empty. Both the
// first and the last report line slot read as empty strings.
TEST(Console, StartsClosedAndEmptyWithTheCursorOn)
{
    auto console = std::make_unique<CConsole>();
    EXPECT_FALSE(console->m_Visible);
    EXPECT_TRUE(console->m_CursorOn);
    EXPECT_EQ(console->m_ToggleTime, 0.0);
    EXPECT_EQ(console->m_InputLength, 0);
    EXPECT_EQ(console->m_HistoryIndex, 0);
    EXPECT_EQ(console->m_ScrollOffset, 0);
    EXPECT_STREQ(console->m_Input, "");
    EXPECT_STREQ(console->m_Lines[0], "");
    EXPECT_STREQ(console->m_Lines[CConsole::kMaxLines - 1], "");
    EXPECT_STREQ(console->m_History[0], "");
    EXPECT_TRUE(console->m_Suggestions.empty());
}

TEST(Console, PrintfKeepsTheNewest250LinesNewestFirst)
{
    auto console = std::make_unique<CConsole>();
    // Printing 251 lines into a buffer of 250 pushes exactly one line out, and the oldest line
    // goes first.
    for (int i = 1; i <= 251; ++i)
        console->Printf("line %d", i);
    EXPECT_STREQ(console->m_Lines[0], "line 251");
    EXPECT_STREQ(console->m_Lines[1], "line 250");
    EXPECT_STREQ(console->m_Lines[249], "line 2");   // line 1 fell off
}

// The buffer is a ring: after it has gone round several times every line
// still reads newest first, by index and by range-for, and the ways callers
// empty it (memset, Clear) leave nothing behind.
TEST(Console, LinesReadNewestFirstAfterTheRingHasWrapped)
{
    auto console = std::make_unique<CConsole>();
    const int total = 3 * CConsole::kMaxLines + 17;
    for (int i = 1; i <= total; ++i)
        console->Printf("line %d", i);
    std::vector<std::string> byIndex, byRange;
    for (int k = 0; k < CConsole::kMaxLines; ++k)
        byIndex.push_back(console->m_Lines[k]);
    for (const char* line : console->m_Lines)
        byRange.push_back(line);
    ASSERT_EQ(byIndex.size(), size_t(CConsole::kMaxLines));
    for (int k = 0; k < CConsole::kMaxLines; ++k)
        ASSERT_EQ(byIndex[k], "line " + std::to_string(total - k)) << k;
    EXPECT_EQ(byRange, byIndex);

    // m_Lines[0] gives a writable character pointer. Blanking it changes only the newest line, and
    // index 1 keeps its text.
    console->m_Lines[0][0] = '\0';   // a caller blanking the newest line
    EXPECT_STREQ(console->m_Lines[0], "");
    EXPECT_EQ(std::string(console->m_Lines[1]), "line " + std::to_string(total - 1));

    // Callers zero the whole buffer with sizeof(m_Lines). Every slot must then read empty, and a
    // following Printf must still appear at index 0 with empty lines below it.
    memset(console->m_Lines, 0, sizeof(console->m_Lines));
    for (const char* line : console->m_Lines)
        ASSERT_STREQ(line, "");
    console->Printf("after memset");
    EXPECT_STREQ(console->m_Lines[0], "after memset");
    EXPECT_STREQ(console->m_Lines[1], "");
    EXPECT_STREQ(console->m_Lines[CConsole::kMaxLines - 1], "");

    console->Printf("before clear");
    // Clear has the same effect as the memset. The line printed just before it is gone, and the
    // next Printf again lands at index 0.
    console->Clear();
    for (const char* line : console->m_Lines)
        ASSERT_STREQ(line, "");
    console->Printf("after clear");
    EXPECT_STREQ(console->m_Lines[0], "after clear");
    EXPECT_STREQ(console->m_Lines[1], "");
}

TEST(Console, PrintfCutsLongLinesAndKeepsArgumentsLiteral)
{
    auto console = std::make_unique<CConsole>();
    std::string longText(600, 'z');
    console->Printf("%s", longText.c_str());
    // A 600-character argument is stored cut down to 511 characters.
    EXPECT_EQ(std::string(console->m_Lines[0]), std::string(511, 'z'));

    // Percent sequences inside an argument are copied as plain text and are not read as a second
    // format string.
    console->Printf("Unknown command/variable '%s'", "%n%s%d");
    EXPECT_STREQ(console->m_Lines[0], "Unknown command/variable '%n%s%d'");
}

namespace
{
    // An engine timer the test moves by hand.
    class ManualTimer : public VX_Timer
    {
    public:
        void   Reset() override { m_Time = 0.0; }
        // GetTime returns whatever the test last stored. Pause and Resume do nothing, so time
        // moves only when a test adds to m_Time.
        double GetTime() override { return m_Time; }
        void   Pause() override {}
        void   Resume() override {}
        double m_Time = 10000.0;
    };

    // An open console on a manual engine timer; the engine's timer and the
    // variables are put back afterwards.
    class ConsoleKeys : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // The variable values are saved because Enter runs commands that write the global
            // table, for example "gv_showfps 0". TearDown copies them back.
            memcpy(m_SavedValues, g_ConsoleVariableValues, sizeof(m_SavedValues));
            m_SavedTimer = g_Engine.m_pTimer;
            // The engine's timer is swapped for the manual one, so the console's key-repeat and
            // toggle checks read m_Timer. TearDown restores the saved pointer.
            g_Engine.m_pTimer = &m_Timer;
            m_Console = std::make_unique<CConsole>();
            m_Console->m_Visible = true;
        }

        void TearDown() override
        {
            g_Engine.m_pTimer = m_SavedTimer;
            memcpy(g_ConsoleVariableValues, m_SavedValues, sizeof(m_SavedValues));
        }

        void Type(const char* text)
        {
            for (; *text; ++text)
                m_Console->OnChar(static_cast<unsigned char>(*text));
        }

        void Enter(const char* text)
        {
            Type(text);
            // Character 13, a carriage return, is what submits the typed line.
            m_Console->OnChar(13);
        }

        // A key press well after the previous one, so no repeat limit holds it back.
        void Press(WPARAM key)
        {
            // One second is far beyond the limits the tests use (80 ms for history, 20 ms counted
            // as too soon for paging), so every Press is taken.
            m_Timer.m_Time += 1000.0;
            m_Console->OnKeyDown(key);
        }

        ManualTimer               m_Timer;
        VX_Timer*                 m_SavedTimer = nullptr;
        std::unique_ptr<CConsole> m_Console;
        float                     m_SavedValues[kNumConsoleVariables];
    };
}

TEST_F(ConsoleKeys, TypingStopsAt128CharactersAndBackspaceStopsAtEmpty)
{
    // Character 8 is backspace. On an empty line it leaves the length at 0 instead of going below
    // zero.
    m_Console->OnChar(8);
    EXPECT_EQ(m_Console->m_InputLength, 0);
    // Of 129 characters typed, only 128 are kept, and the 129th is dropped.
    Type(std::string(129, 'a').c_str());
    EXPECT_EQ(m_Console->m_InputLength, CConsole::kMaxInputLength);
    EXPECT_EQ(std::string(m_Console->m_Input), std::string(128, 'a'));
    m_Console->OnChar(8);
    m_Console->OnChar(9);   // Tab is ignored
    EXPECT_EQ(std::string(m_Console->m_Input), std::string(127, 'a'));
    // 0x141 keeps its low byte 0x41, which is 'A'. It fills index 127, the slot freed by the
    // backspace.
    m_Console->OnChar(0x141);   // only the low byte is kept
    EXPECT_EQ(m_Console->m_Input[127], 'A');
}

TEST_F(ConsoleKeys, EnterExecutesEchoesAndResets)
{
    Enter("gv_showfps 0");
    EXPECT_EQ(gv_showfps, 0.0f);
    EXPECT_STREQ(m_Console->m_History[0], "gv_showfps 0");
    // The command is stored in history slot 0 and echoed one line below the newest report line.
    // The input, history walk and scroll are then reset.
    EXPECT_STREQ(m_Console->m_Lines[1], "gv_showfps 0");
    EXPECT_STREQ(m_Console->m_Input, "");
    EXPECT_EQ(m_Console->m_InputLength, 0);
    EXPECT_EQ(m_Console->m_HistoryIndex, 0);
    EXPECT_EQ(m_Console->m_ScrollOffset, 0);
}

TEST_F(ConsoleKeys, UpAndDownWalkTheHistory)
{
    Press(VK_UP);   // nothing to recall
    EXPECT_STREQ(m_Console->m_Input, "");
    EXPECT_EQ(m_Console->m_HistoryIndex, 0);

    Enter("gv_showfps 1");
    Enter("gv_showfps 2");
    Enter("gv_showfps 3");
    // Four presses of Up over three entries stop at the oldest entry. The fourth press repeats
    // "gv_showfps 1".
    const char* expectedUp[] = { "gv_showfps 3", "gv_showfps 2", "gv_showfps 1", "gv_showfps 1" };
    for (const char* expected : expectedUp)
    {
        Press(VK_UP);
        EXPECT_STREQ(m_Console->m_Input, expected);
    }
    // Walking back down, the first Down still shows the oldest entry, the next shows "gv_showfps
    // 2", and two more clear the line.
    Press(VK_DOWN);
    EXPECT_STREQ(m_Console->m_Input, "gv_showfps 1");
    Press(VK_DOWN);
    EXPECT_STREQ(m_Console->m_Input, "gv_showfps 2");
    Press(VK_DOWN);   // slot 0 is next; nothing below it clears the line
    Press(VK_DOWN);
    EXPECT_STREQ(m_Console->m_Input, "");

    // A second Up within 80 ms is held back.
    Press(VK_UP);
    // Only 50 ms pass, which is inside 80 ms, so the second Up is ignored and the history index
    // stays at 1.
    m_Timer.m_Time += 50.0;
    m_Console->OnKeyDown(VK_UP);
    EXPECT_EQ(m_Console->m_HistoryIndex, 1);
}

TEST_F(ConsoleKeys, TheHistoryKeepsFifteenLines)
{
    for (int i = 0; i < 17; ++i)
        m_Console->AddHistory(("line " + std::to_string(i)).c_str());
    EXPECT_STREQ(m_Console->m_History[0], "line 16");
    EXPECT_STREQ(m_Console->m_History[CConsole::kHistoryLines - 1], "line 2");
}

TEST_F(ConsoleKeys, PagingScrollsFiveLinesWithinTheBuffer)
{
    // Page Down at offset 0 stays at 0, which is the lower bound.
    Press(VK_NEXT);
    EXPECT_EQ(m_Console->m_ScrollOffset, 0);
    Press(VK_PRIOR);
    EXPECT_EQ(m_Console->m_ScrollOffset, 5);
    m_Timer.m_Time += 20.0;   // too soon
    m_Console->OnKeyDown(VK_PRIOR);
    EXPECT_EQ(m_Console->m_ScrollOffset, 5);
    // Sixty more presses would add 300 lines. The offset instead stops at kMaxLines - 1, which is
    // 249, and one Page Down then gives 244.
    for (int i = 0; i < 60; ++i)
        Press(VK_PRIOR);
    EXPECT_EQ(m_Console->m_ScrollOffset, CConsole::kMaxLines - 1);
    Press(VK_NEXT);
    EXPECT_EQ(m_Console->m_ScrollOffset, CConsole::kMaxLines - 1 - 5);
}

TEST_F(ConsoleKeys, EscapeAndTildeClose)
{
    // Character 27, Escape, hides the console and stamps both g_LastEscapeTime and m_ToggleTime
    // with the current timer time.
    m_Console->OnChar(27);
    EXPECT_FALSE(m_Console->m_Visible);
    EXPECT_EQ(g_LastEscapeTime, m_Timer.m_Time);
    EXPECT_EQ(m_Console->m_ToggleTime, m_Timer.m_Time);

    m_Console->m_Visible = true;
    // A backquote arriving 100 ms after the toggle is ignored. A tilde at 125 ms closes the
    // console and empties the input.
    m_Timer.m_Time += 100.0;   // within 125 ms of the last toggle
    m_Console->OnChar('`');
    EXPECT_TRUE(m_Console->m_Visible);
    m_Timer.m_Time += 25.0;
    m_Console->OnChar('~');
    EXPECT_FALSE(m_Console->m_Visible);
    EXPECT_STREQ(m_Console->m_Input, "");
}

TEST_F(ConsoleKeys, SuggestionsOfferVariablesThenCommandsAndRightCompletes)
{
    Type("f");
    m_Console->BuildSuggestions();
    // Suggestions need at least two typed characters.
    EXPECT_TRUE(m_Console->m_Suggestions.empty());   // one character offers nothing

    Press(VK_LEFT);
    Type("FPS");
    // "FPS" matches regardless of case. Variables are listed as "name = value" with one decimal,
    // and gv_showfps comes first.
    m_Console->BuildSuggestions();
    const auto& list = m_Console->m_Suggestions;
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0], "gv_showfps = 1.0");
    EXPECT_NE(std::find(list.begin(), list.end(), "gv_fps_camera_style = 0.0"), list.end());

    Press(VK_LEFT);
    Type("wire");
    // "wire" matches a single command. Commands are listed by bare name, with no value part.
    m_Console->BuildSuggestions();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], "terrain_wireframe");
    // Right replaces the input with the suggestion and sets the length to match: 17 for
    // "terrain_wireframe".
    Press(VK_RIGHT);
    EXPECT_STREQ(m_Console->m_Input, "terrain_wireframe");
    EXPECT_EQ(m_Console->m_InputLength, 17);

    Press(VK_LEFT);
    Type("gv_showf");
    m_Console->BuildSuggestions();
    ASSERT_EQ(list.size(), 1u);
    // For a variable, completion copies the whole suggestion, including " = 1.0".
    Press(VK_RIGHT);   // the value part comes along
    EXPECT_STREQ(m_Console->m_Input, "gv_showfps = 1.0");
    Press(VK_LEFT);
    EXPECT_STREQ(m_Console->m_Input, "");
}
