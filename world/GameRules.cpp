#include "world/GameRules.h"

#include "engine/CallJournal.h"

int32_t g_CurrentGameplayMode;
uint8_t g_GameOverFlag;
int32_t g_StartingScore = kDefaultStartingScore;
int32_t g_TeamScores[2] = { kDefaultStartingScore, kDefaultStartingScore };

void EndGame(const char* /*text*/)
{
    RecordCall("EndGame");
}

int32_t GetBaseZoneAtPoint(D3DXVECTOR3 /*point*/)
{
    RecordCall("GetBaseZoneAtPoint");
    return -1;
}
