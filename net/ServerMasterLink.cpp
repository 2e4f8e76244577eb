// The game server's link to the master server: the look-up of the master's
// address (no fallback: a server that cannot find the master stays unlisted
// and tries the page again a minute later), the connection, the rules every
// 5 s (posted when one changed) and the withdrawal when the server stops. The
// server frame drives it whatever the client's menu flags say.
#include "net/Server.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/ServerLog.h"
#include "net/MasterAddressPage.h"
#include "net/OnlineSettings.h"
#include "platform/net/RakPeer.h"

#include <cstdio>
#include <cstring>

namespace
{
    const double kMasterLookupRetryMs  = 60000.0;
    const double kMasterConnectEveryMs = 2500.0;
    const double kServerRulesEveryMs   = 5000.0;
    const double kRoundRestartMs       = 20000.0;

    const char* GameplayTypeName(uint8_t mode)
    {
        static const char* const kNames[] = { "Vigilante", "Bank Heist", "Gang War", "Open City" };
        return mode < 4 ? kNames[mode] : "Custom";
    }
}

void CServer::FetchMasterServerAddress()
{
    WriteGameServerLog("Attempting to resolve IP address of Master Server...");
    uint16_t port = static_cast<uint16_t>(g_OnlineSettings.m_MasterPort);
    char     host[kMasterAddressTextLength] = {};
    if (LookUpMasterAddressPage(g_OnlineSettings.m_MasterPage, host, sizeof(host), &port) != MasterPageResult::kResolved)
    {
        WriteGameServerLog("*************WARNING*************....Failed to resolve Master Server IP!");
        m_MasterAddressKnown = 0;
        return;
    }
    snprintf(m_MasterAddress, sizeof(m_MasterAddress), "%s", host);
    m_MasterClient.m_MasterPort = port;
    m_MasterAddressKnown = 1;
    WriteGameServerLog("Successfully Resolved Master Server IP: '%s'...", m_MasterAddress);
}

void CServer::UpdateServerRules()
{
    CMasterClient& link = m_MasterClient;
    char           text[64];
    link.SetServerRule("Game name", m_ServerName, 0);
    link.SetServerRule("Players", nullptr, m_PlayerCount);
    link.SetServerRule("Status", nullptr, m_ServerState);
    link.SetServerRule("GamePort", nullptr, m_Port);
    link.SetServerRule("Version", nullptr, kNetcodeVersion);
    link.SetServerRule("MaxPlayers", nullptr, m_pPeer != nullptr ? static_cast<int32_t>(m_pPeer->GetMaximumNumberOfPeers()) : 0);
    snprintf(text, sizeof(text), "City%d", ConsoleVariableToInt(gv_procedural_map_seed));
    link.SetServerRule("Game type", text, 0);
    link.SetServerRule("Gameplay type", GameplayTypeName(m_GameplayMode), 0);
    const char* score = "[ Playing Game. ]";
    if (m_PlayerCount <= 0)
        score = "[ Server Empty, Waiting... ]";
    else if (GetTimerTime() - g_ServerRoundEndTime < kRoundRestartMs)
        score = "[ Waiting for next round to start. ]";
    link.SetServerRule("ScoreString", score, 0);
}

void CServer::UpdateMasterLink(double now)
{
    CMasterClient& link = m_MasterClient;
    link.m_LogToServerLog = true;
    if (!m_MasterAddressKnown)
    {
        if (now - link.m_LastLookupAttempt < kMasterLookupRetryMs)
            return;
        link.m_LastLookupAttempt = now;
        FetchMasterServerAddress();
        if (!m_MasterAddressKnown)
            return;
    }
    link.ProcessPackets();
    if (!link.IsConnected())
    {
        if (link.IsConnecting() || now - link.m_LastConnectAttempt < kMasterConnectEveryMs)
            return;
        link.m_LastConnectAttempt = now;
        link.m_LastRulesUpdate = -1.0e12;   // the new connection starts with an empty entry
        if (link.Connect(m_MasterAddress))
            WriteGameServerLog("Connecting to Master Server...");
        else
            WriteGameServerLog("Unable to connect to Master Server...");
        return;
    }
    if (now - link.m_LastRulesUpdate >= kServerRulesEveryMs)
    {
        link.m_LastRulesUpdate = now;
        UpdateServerRules();
        link.ProcessPackets();   // posts at once when a rule changed
    }
}
