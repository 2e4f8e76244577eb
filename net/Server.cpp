#include "net/Server.h"
#include "engine/CallJournal.h"

CServer* g_pServer             = nullptr;
double   g_ServerRoundStartTime = 0.0;
double   g_ServerRoundEndTime   = 0.0;
uint8_t  g_ServerRoundOver      = 0;

bool CServer::ExecuteConfigFile(CServer*, const char*)
{
    RecordCall("CServer::ExecuteConfigFile");
    return false;
}

void CServer::BroadcastNotification(const char*, uint8_t, float, float, float, float)
{
    RecordCall("CServer::BroadcastNotification");
}

void CServer::PrintPlayerList()
{
    RecordCall("CServer::PrintPlayerList");
}

bool CServer::KickPlayer(const char*)
{
    RecordCall("CServer::KickPlayer");
    return false;
}

bool CServer::KillPlayer(const char*)
{
    RecordCall("CServer::KillPlayer");
    return false;
}

bool CServer::WarnPlayer(const char*)
{
    RecordCall("CServer::WarnPlayer");
    return false;
}

void CServer::SetNameDisplayMode(int)
{
    RecordCall("CServer::SetNameDisplayMode");
}

void CServer::EndGame(const char*, int32_t, uint8_t)
{
    RecordCall("CServer::EndGame");
}
