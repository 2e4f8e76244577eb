#include "net/Steamworks.h"
#include "engine/CallJournal.h"

CSteamStats*            g_pSteamStats          = nullptr;
CSteamServerBrowser*    g_pSteamServerBrowser  = nullptr;
ISteamRemoteStorage*    g_pSteamRemoteStorage  = nullptr;
uint64_t                g_SteamLocalID         = 0;
char                    g_SteamPersonaName[kSteamPersonaNameLength];
int32_t                 g_SteamFrameCounter    = 0;
SteamAvatar             g_SteamLocalAvatar;
SteamAvatar             g_SteamPlayerAvatars[kSteamPlayerAvatars];

void CSteamworks::Initialize()
{
    RecordCall("CSteamworks::Initialize");
}

void CSteamworks::Update()
{
    RecordCall("CSteamworks::Update");
}

void CSteamworks::Shutdown()
{
    RecordCall("CSteamworks::Shutdown");
}

void CSteamworks::PrintStats()
{
    RecordCall("CSteamworks::PrintStats");
}

void CSteamworks::ResetAllStats()
{
    RecordCall("CSteamworks::ResetAllStats");
}

void CSteamworks::OnAchievementStored(UserAchievementStored_t*)
{
    RecordCall("CSteamworks::OnAchievementStored");
}
