#include "engine/Ranks.h"
#include "engine/CallJournal.h"

PlayerRank        g_PlayerRanks[kNumPlayerRanks] = {};
AchievementNotice g_AchievementNotice = {};

void GenerateRanks()
{
    RecordCall("GenerateRanks");
}

int GetRankForXP(int)
{
    return 0;
}

void ShowAchievementPopup(const char*, int, const char*)
{
}
