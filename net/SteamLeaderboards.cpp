#include "net/SteamLeaderboards.h"
#include "engine/CallJournal.h"


SteamLeaderboardState::SteamLeaderboardState()
{
    InitSteamLeaderboards();
}

SteamLeaderboardState::~SteamLeaderboardState()
{
    ShutdownSteamLeaderboards();
}

void InitSteamLeaderboards()
{
    RecordCall("InitSteamLeaderboards");
}

void ShutdownSteamLeaderboards()
{
    RecordCall("ShutdownSteamLeaderboards");
}
