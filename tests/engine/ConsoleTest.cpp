// The console's report buffer: a new console is closed and empty, and
// Printf keeps the newest 250 lines, newest first, each cut to the buffer.
#include "engine/Console.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
    for (int i = 1; i <= 251; ++i)
        console->Printf("line %d", i);
    EXPECT_STREQ(console->m_Lines[0], "line 251");
    EXPECT_STREQ(console->m_Lines[1], "line 250");
    EXPECT_STREQ(console->m_Lines[249], "line 2");   // line 1 fell off
}

TEST(Console, PrintfCutsLongLinesAndKeepsArgumentsLiteral)
{
    auto console = std::make_unique<CConsole>();
    std::string longText(600, 'z');
    console->Printf("%s", longText.c_str());
    EXPECT_EQ(std::string(console->m_Lines[0]), std::string(511, 'z'));

    console->Printf("Unknown command/variable '%s'", "%n%s%d");
    EXPECT_STREQ(console->m_Lines[0], "Unknown command/variable '%n%s%d'");
}
