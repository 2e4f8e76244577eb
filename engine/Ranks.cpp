/*
 * Builds the rank table with evenly spaced thresholds, maps experience points back to a row by
 * binary search over that table, and fills the shared achievement notice the HUD reads.
 * GenerateRanks must run before GetRankForXP, because the search needs the thresholds in ascending
 * order.
 */
#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "engine/EngineCore.h"
#include "engine/Ranks.h"

#include <algorithm>
#include <cstdio>

namespace
{
    const int32_t kExperiencePerRank = 110;
}

PlayerRank        g_PlayerRanks[kNumPlayerRanks] = {};
AchievementNotice g_AchievementNotice = {};

void GenerateRanks()
{
    g_Console.Printf("Generating %d ranks!", kNumPlayerRanks);
    for (int i = 0; i < kNumPlayerRanks; ++i)
    {
        snprintf(g_PlayerRanks[i].name, sizeof(g_PlayerRanks[i].name), "Level %d", i + 1);
        // Thresholds rise by 110 from 0, so row 999 needs 109890 points and the table stays sorted
        // for the search below.
        g_PlayerRanks[i].experience = kExperiencePerRank * i;
    }
}

// The row whose range holds the points; below every range 0, above the last
// threshold the last row.
int GetRankForXP(int xp)
{
    const PlayerRank* begin = g_PlayerRanks;
    const PlayerRank* end = g_PlayerRanks + kNumPlayerRanks;
    // upper_bound finds the first row whose threshold is above xp, and the row before it holds xp.
    // For example, 230 points passes rows 0 to 2 (0, 110, 220) and stops at row 3 (330), which
    // gives 2.
    const PlayerRank* above = std::upper_bound(begin, end, xp,
                                               [](int value, const PlayerRank& rank) { return value < rank.experience; });
    int index = static_cast<int>(above - begin) - 1;
    // Negative points put upper_bound on the first row, which gives -1, and that is clamped to 0.
    return index < 0 ? 0 : index;
}

void ShowAchievementPopup(const char* title, int kind, const char* text)
{
    // A null title or text becomes empty, and longer text is cut to 255 characters.
    snprintf(g_AchievementNotice.title, sizeof(g_AchievementNotice.title), "%s", title ? title : "");
    snprintf(g_AchievementNotice.text, sizeof(g_AchievementNotice.text), "%s", text ? text : "");
    g_AchievementNotice.time = GetTimerTime();
    g_AchievementNotice.kind = kind;
    // Needs the engine pointer to be set; kind 0 or less plays the achievement cue and anything
    // above 0 plays the level-up cue.
    g_pEngineCore->m_XAudio.PlayCue(kind <= 0 ? "Achievement_Unlocked" : "Level_Up");
}
