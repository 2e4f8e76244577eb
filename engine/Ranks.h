// engine/Ranks.h
//
// Two small tables of player progress. The rank table turns experience
// points into a rank: 1000 rows "Level 1" to "Level 1000", row i needing
// 110 x i points; it is built once by the engine's start-up and read by the
// HUD's world labels. The achievement notice is the text pair that the HUD
// shows for a while when an achievement is unlocked (kind 0 or less) or a
// level is gained (kind above 0); a new notice replaces the one before and
// restarts its display time.
//
// Threads: main thread only. Lifetime: the whole run.
#pragma once

#include <cstdint>

const int kNumPlayerRanks           = 1000;
const int kRankNameLength           = 16;
const int kAchievementNoticeLength  = 256;

struct PlayerRank
{
    char    name[kRankNameLength];   // "Level %d", from 1
    int32_t experience;              // the points the rank starts at
};

struct AchievementNotice
{
    char    title[kAchievementNoticeLength];
    char    text[kAchievementNoticeLength];
    double  time;   // engine ms when it was raised
    int32_t kind;   // 0 or less: an achievement; above 0: a level gained
};

extern PlayerRank        g_PlayerRanks[kNumPlayerRanks];
extern AchievementNotice g_AchievementNotice;

void GenerateRanks();
int  GetRankForXP(int xp);   // 0 to 999
void ShowAchievementPopup(const char* title, int kind, const char* text);
