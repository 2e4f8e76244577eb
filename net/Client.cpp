#include "net/Client.h"
#include "engine/CallJournal.h"
#include "engine/Console.h"

#include <cstring>

D3DXCOLOR g_ChatColours[kChatColourCount];

CClient::CClient()
{
    RecordCall("CClient::CClient");
    m_pPeer = nullptr;
    // No built-in password: the console's `rcon_password` (typed or in "Config.cfg") sets it.
    memcpy(m_RemoteConsolePassword, g_RemoteConsolePassword, sizeof(m_RemoteConsolePassword));
    strcpy(m_ServerName, "Server Name");
}

CClient::~CClient()
{
    RecordCall("CClient::~CClient");
}

void CClient::Initialize()
{
    RecordCall("CClient::Initialize");
}

void CClient::Update()
{
    RecordCall("CClient::Update");
}

bool CClient::IsConnected() const
{
    RecordCall("CClient::IsConnected");
    return false;
}

void CClient::Disconnect()
{
    RecordCall("CClient::Disconnect");
}

void CClient::Destroy()
{
    RecordCall("CClient::Destroy");
}

void CClient::SendChat(const char*)
{
    RecordCall("CClient::SendChat");
}

void CClient::SendRemoteConsoleCommand(const char*)
{
    RecordCall("CClient::SendRemoteConsoleCommand");
}

void CClient::SendUnControlEntity()
{
    RecordCall("CClient::SendUnControlEntity");
}

void CClient::SendChangeVehicleRequest(int)
{
    RecordCall("CClient::SendChangeVehicleRequest");
}

void CClient::HandleGameStatePacket()
{
    RecordCall("CClient::HandleGameStatePacket");
}
