// The rank table and the achievement notice.
#include "engine/Console.h"
#include "engine/Ranks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Ranks, ExperienceFindsItsRank)
{
    // Fills g_PlayerRanks and logs the count as the console's first line.
    GenerateRanks();
    EXPECT_STREQ(g_PlayerRanks[0].name, "Level 1");
    EXPECT_STREQ(g_PlayerRanks[999].name, "Level 1000");
    // 999 × 110, so each level above the first costs 110 more experience.
    EXPECT_EQ(g_PlayerRanks[999].experience, 109890);
    EXPECT_STREQ(g_Console.m_Lines[0], "Generating 1000 ranks!");

    // Ranks change at multiples of 110 (109 is rank 0, 110 is rank 1). Negative values count as
    // rank 0 and anything above the last threshold as rank 999.
    const struct { int xp; int rank; } cases[] = {
        { 0, 0 }, { 109, 0 }, { 110, 1 }, { 219, 1 }, { 109889, 998 }, { 109890, 999 }, { 1000000, 999 },
        { -5, 0 }, { INT32_MIN, 0 }, { INT32_MAX, 999 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetRankForXP(c.xp), c.rank) << c.xp;
}

TEST(Ranks, ANewNoticeReplacesTheOldOne)
{
    ShowAchievementPopup("First", 0, "Achievement Unlocked!");
    ShowAchievementPopup("Second", 3, "Level gained");
    EXPECT_STREQ(g_AchievementNotice.title, "Second");
    EXPECT_STREQ(g_AchievementNotice.text, "Level gained");
    EXPECT_EQ(g_AchievementNotice.kind, 3);

    // A 400-character title is cut to fit the notice's buffer with its terminator, and a null text
    // is stored as empty.
    std::string longTitle(400, 't');
    ShowAchievementPopup(longTitle.c_str(), -1, nullptr);
    EXPECT_EQ(strlen(g_AchievementNotice.title), static_cast<size_t>(kAchievementNoticeLength - 1));
    EXPECT_STREQ(g_AchievementNotice.text, "");
}
