// The gang overlays' rules: which speech bubble a talking soldier shows by
// age and distance, the order the bubbles are drawn in, the gang markers'
// sizes, the blood splatter's alpha, the Bank Heist countdown text, the
// rank-up banner that shows once per rank, and the heads that exist.
#include "engine/Ranks.h"
#include "ui/GameHUDServices.h"
#include "ui/GangHUD.h"
#include "ui/SpeechBubbles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The cases bracket the limits: a bubble at 124 but an icon at 126, an icon at 299 but nothing at
// 301. At an age of 5000 ms nothing shows even at distance 10.
TEST(GangHUD, ASpeechBubbleIsChosenByAgeAndDistance)
{
    struct Case { double ageMs; float distance; SpeechBubbleKind kind; };
    const Case kCases[] = {
        { 4900.0, 124.0f, SPEECH_BUBBLE },
        { 4900.0, 126.0f, SPEECH_ICON },
        { 4900.0, 299.0f, SPEECH_ICON },
        { 4900.0, 301.0f, SPEECH_NONE },
        { 5000.0, 10.0f, SPEECH_NONE },
        { 0.0, 0.0f, SPEECH_BUBBLE },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ChooseSpeechBubble(c.ageMs, c.distance), c.kind) << c.ageMs << " ms at " << c.distance;
}

TEST(GangHUD, BubblesSortFarthestFirstWithAStrictOrder)
{
    std::vector<SpeakerDistance> speakers;
    // Distances cycle through 0, 50, 100 and 150, so each value is shared by 16 speakers. That
    // exercises std::sort's need for a strict weak ordering on ties.
    for (int i = 0; i < 64; ++i)
        speakers.push_back({ i, static_cast<float>(i % 4) * 50.0f });   // many equal distances
    std::sort(speakers.begin(), speakers.end(), CompareEntitiesByDistance);
    for (size_t i = 1; i < speakers.size(); ++i)
        EXPECT_GE(speakers[i - 1].distance, speakers[i].distance);
    const SpeakerDistance a{ 1, 100.0f }, b{ 2, 100.0f };
    // Equal distances must compare false both ways. A comparator returning true for ties would
    // break std::sort.
    EXPECT_FALSE(CompareEntitiesByDistance(a, b));
    EXPECT_FALSE(CompareEntitiesByDistance(b, a));
}

TEST(GangHUD, GangMarkersGrowWithDistanceBetweenTheirLimits)
{
    struct Case { float distance; float size; };
    // Up to 100 the size is 0. Past that, the cases give 0.2 at 101, 0.5 at 1500 and 0.8 at 6000.
    const Case kCases[] = { { 50.0f, 0.0f }, { 100.0f, 0.0f }, { 101.0f, 0.2f }, { 1500.0f, 0.5f },
                            { 6000.0f, 0.8f } };
    for (const Case& c : kCases)
        EXPECT_FLOAT_EQ(GangMarkerSize(c.distance), c.size) << c.distance;
}

TEST(GangHUD, TheBloodSplatterFadesOverThreeSeconds)
{
    struct Case { double sinceMs; int alpha; };
    // Alpha holds at 220 through 1000 ms, then falls to 200 at 1800, 83 at 2500 and 0 at 3000, and
    // stays 0 afterwards.
    const Case kCases[] = { { 0.0, 220 }, { 1000.0, 220 }, { 1800.0, 200 }, { 2500.0, 83 }, { 3000.0, 0 },
                            { 60000.0, 0 } };
    for (const Case& c : kCases)
        EXPECT_EQ(BloodSplatterAlpha(c.sinceMs), c.alpha) << c.sinceMs;
}

TEST(GangHUD, TheBankHeistCountdownStopsAtZero)
{
    struct Case { double sinceMs; const char* text; };
    // The countdown runs from 2:00. At 90000 ms there are 30 s left, giving 0:30, and at 130000
    // ms, past 120000, the time clamps to 0:00.
    const Case kCases[] = {
        { 90000.0, "Reach Getaway Van in 0:30!\n2 of 5 Gangsters at Van." },
        { 115000.0, "Reach Getaway Van in 0:05!\n2 of 5 Gangsters at Van." },
        { 0.0, "Reach Getaway Van in 2:00!\n2 of 5 Gangsters at Van." },
        { 130000.0, "Reach Getaway Van in 0:00!\n2 of 5 Gangsters at Van." },
    };
    for (const Case& c : kCases)
    {
        char text[128];
        FormatBankHeistObjective(c.sinceMs, 2, 5, text, sizeof(text));
        EXPECT_STREQ(text, c.text);
    }
}

TEST(GangHUD, ARankUpRaisesTheBannerAndPlaysItsCueOnce)
{
    // The rank table must be built before experience can be mapped to ranks.
    GenerateRanks();
    // Static, so the lambda below can push into it without capturing anything.
    static std::vector<std::string> cues;
    cues.clear();
    g_GameHUDServices.m_pfnPlayCue = [](const char* name) { cues.push_back(name); };
    const AchievementNotice saved = g_AchievementNotice;
    // The baseline experience that the first call compares against.
    g_fLastXP = 50.0f;

    EXPECT_FALSE(NoteExperience(100.0f, 1000.0));   // the same rank
    // 230 is two ranks above 50. The banner and cue still fire once, and repeating 230 or moving
    // to 231 in the same rank raises nothing more.
    EXPECT_TRUE(NoteExperience(230.0f, 2000.0));    // two ranks up
    EXPECT_FALSE(NoteExperience(230.0f, 2100.0));
    EXPECT_FALSE(NoteExperience(231.0f, 2200.0));
    EXPECT_EQ(std::count(cues.begin(), cues.end(), std::string("Level_Up")), 1);
    EXPECT_EQ(g_AchievementNotice.time, 2000.0);
    EXPECT_EQ(g_AchievementNotice.kind, 1);
    EXPECT_EQ(std::string(g_AchievementNotice.title), std::string("Now ") + g_PlayerRanks[GetRankForXP(230)].name + "!");

    g_fLastXP = 0.0f;
    EXPECT_FALSE(NoteExperience(0.0f, 3000.0));   // no experience is no rank-up
    // The notice and service table are restored, since other tests read these globals.
    g_AchievementNotice = saved;
    g_GameHUDServices = kGameHUDServices;
}

TEST(GangHUD, OnlyModelTypesWithAHeadCellDrawAHead)
{
    int32_t top = -1;
    // Types 100, 138 and 171 have no head cell. 139 and 159 have one, with tops 0 and 640. `top`
    // is only checked when the call returns true.
    EXPECT_FALSE(CharacterHeadCell(100, &top));
    EXPECT_FALSE(CharacterHeadCell(138, &top));
    ASSERT_TRUE(CharacterHeadCell(139, &top));
    EXPECT_EQ(top, 0);
    ASSERT_TRUE(CharacterHeadCell(159, &top));
    EXPECT_EQ(top, 640);
    EXPECT_FALSE(CharacterHeadCell(171, &top));
}
