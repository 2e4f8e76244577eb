/*
 * Checks the credits loader against Credits.dat files written into the logged test root.
 * LoadCredits fills g_CreditLines and g_CreditLineCount and logs how many lines it read.
 * DeleteCredits empties both and logs the count it dropped. The fixture's TearDown calls
 * DeleteCredits before the root's own teardown, so lines loaded by one test never reach the next.
 */
#include "engine/GameEngine.h"
#include "tests/support/LoggedRootTest.h"
#include "ui/Credits.h"

#include <gtest/gtest.h>

namespace
{
    class CreditsFile : public LoggedRootTest
    {
    protected:
        void TearDown() override
        {
            DeleteCredits();
            LoggedRootTest::TearDown();
        }
    };
}

TEST_F(CreditsFile, KeepsAtMost511LinesWithoutTheirLineEnds)
{
    std::string text;
    // 600 newline-ended lines, more than the 511 kept, so the limit is reached and each stored
    // line must lose its newline.
    for (int i = 0; i < 600; ++i)
        text += "*Line " + std::to_string(i) + "\n";
    m_Root.WriteFile("Credits.dat", text);
    LoadCredits();
    EXPECT_EQ(g_CreditLineCount, 511);
    EXPECT_STREQ(g_CreditLines[0], "*Line 0");
    EXPECT_STREQ(g_CreditLines[510], "*Line 510");
    // The slot after the last kept line stays null, so the list is null-terminated at the count.
    EXPECT_EQ(g_CreditLines[511], nullptr);
    EXPECT_NE(Log().find("Loaded 511 lines of text from 'Credits.dat'"), std::string::npos);
    DeleteCredits();
    EXPECT_EQ(g_CreditLineCount, 0);
    EXPECT_EQ(g_CreditLines[0], nullptr);
    EXPECT_NE(Log().find("Deleting credits data (511)"), std::string::npos);
}

TEST_F(CreditsFile, ALongLineContinuesAsTheNextLine)
{
    m_Root.WriteFile("Credits.dat", std::string(600, 'x') + "\nlast");
    LoadCredits();
    ASSERT_EQ(g_CreditLineCount, 3);
    EXPECT_EQ(std::string(g_CreditLines[0]), std::string(511, 'x'));
    // 600 x's: 511 fill the first line and the remaining 600 - 511 = 89 carry into the second,
    // which the newline ends, so "last" becomes the third.
    EXPECT_EQ(std::string(g_CreditLines[1]), std::string(89, 'x'));
    EXPECT_STREQ(g_CreditLines[2], "last");
}

TEST_F(CreditsFile, AMissingFileLeavesAnEmptyList)
{
    LoadCredits();
    EXPECT_EQ(g_CreditLineCount, 0);
    EXPECT_NE(Log().find("*ERROR! Failed to load credits data file."), std::string::npos);
}
