#include "engine/Console.h"
#include "world/GameplayTexts.h"

#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    class GameplayTextsTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            FreeGameplayTextStrings();
            g_GameplayTextOnScreen[0] = '\0';
            g_GameplayTextEndTime = 0.0;
        }
        TempRoot m_Root;
    };
}

TEST_F(GameplayTextsTest, ReadsIdentifiersTheirTextsAndSkipsComments)
{
    m_Root.WriteFile("GameplayTextStrings.dat", "// a comment\n"
                                                "#DOOR_HINT\n"
                                                "Press E\\nto open\n"
                                                "stray line\n"
                                                "#BANK\r\n"
                                                "Rob the bank\r\n"
                                                "#LAST\n");
    LoadGameplayTextStrings();
    EXPECT_STREQ(FindGameplayTextByKeyword("xx#DOOR_HINTyy"), "Press E \nto open");
    EXPECT_STREQ(FindGameplayTextByKeyword("#BANK"), "Rob the bank");
    EXPECT_EQ(FindGameplayTextByKeyword("#LAST"), nullptr);
    EXPECT_EQ(FindGameplayTextByKeyword("nothing"), nullptr);
    EXPECT_EQ(FindGameplayTextByKeyword(nullptr), nullptr);
    EXPECT_TRUE(ConsoleHas("ERROR! Unable to read text string after identifier (line 4)"));
    EXPECT_TRUE(ConsoleHas("Loaded 2 gameplay text strings in 'GameplayTextStrings.dat'."));
}

TEST_F(GameplayTextsTest, MissingFileLeavesTheTableEmpty)
{
    LoadGameplayTextStrings();
    EXPECT_TRUE(ConsoleHas("*ERROR! Failed to load gameplay text string data file!"));
    EXPECT_EQ(FindGameplayTextByKeyword("#DOOR_HINT"), nullptr);
}

// The caller's length is checked against the text: a claimed length longer
// than the text must not read past it.
TEST_F(GameplayTextsTest, ShowCopiesTheTextByItsOwnLength)
{
    CHarnessClock clock(1000.0);
    const char* shortText = "Hi";
    ShowGameplayText(500.0, 2000, shortText);
    EXPECT_STREQ(g_GameplayTextOnScreen, "Hi");
    EXPECT_DOUBLE_EQ(g_GameplayTextEndTime, 1500.0);

    ShowGameplayText(500.0, kGameplayTextScreenLength, "Refused");
    EXPECT_STREQ(g_GameplayTextOnScreen, "Hi");
    const std::string tooLong(kGameplayTextScreenLength, 'x');
    ShowGameplayText(500.0, 10, tooLong.c_str());
    EXPECT_STREQ(g_GameplayTextOnScreen, "Hi");
}
