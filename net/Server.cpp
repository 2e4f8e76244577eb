/*
 * Sets up and runs the game server's network side. The constructor zeroes the fields that Reset
 * leaves alone, then calls Reset, which frees every player slot and clears the entity send tables.
 * Start creates the RakNet peer, picks the port, applies the timeouts and computes the description
 * digests that joins are checked against. Shutdown withdraws the master-server entry before it
 * destroys the peer. The slot lookups treat a slot whose address is UNASSIGNED_SYSTEM_ADDRESS as
 * free; the setters and the traffic totals work on the single server object.
 */
#include "net/Server.h"
#include "engine/EngineTimer.h"
#include "engine/ServerLog.h"
#include "net/GameMessages.h"
#include "platform/net/RakPeer.h"
#include "platform/system/Random.h"
#include "world/FileDigests.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "engine/ConsoleVariables.h"

#include <cstdio>
#include <cstring>

CServer* g_pServer             = nullptr;
double   g_ServerRoundStartTime = 0.0;
double   g_ServerRoundEndTime   = 0.0;
uint8_t  g_ServerRoundOver      = 0;
uint8_t  g_bDedicatedServer     = 0;

namespace
{
    // Hashed in this order by ComputeExpectedDigests into m_ExpectedDigests, one entry per file.
    const char* const kDigestFiles[kDescriptionDigests] = {
        "data\\EntityDescriptions.xml", "data\\VehicleDescriptions.xml", "data\\ModEntityDescriptions.xml",
    };
}

// Reset runs last because it reads m_GameplayMode and m_VictoryScore, so both must already hold
// their defaults (3 and 100).
CServer::CServer()
{
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
    {
        m_PlayerSteamID[slot] = 0;
        m_PlayerStatsSteamID[slot] = 0;
    }
    m_pPeer = nullptr;
    m_PlayerCount = 0;
    m_LastStatisticsTime = 0.0;
    m_BytesReceivedLastSecond = 0;
    m_BytesSentLastSecond = 0;
    m_MapRotationIndex = 0;
    m_SteamConnected = 0;
    m_GameServerSteamID = 0;
    m_GameplayMode = 3;
    m_ServerNumber = 0;
    m_NameDisplayMode = 0;
    m_VictoryScore = 100;
    m_VictoryScoreResetSource = 100;
    m_WeatherType = 0;
    m_RandomPortOffset = 0;
    m_Port = 0;
    m_StartFlag = 0;
    m_MaxPlayers = 0;
    m_WorldSeed = 0;
    m_UnitLimit = 2;
    m_ServerStateValue = 0;
    m_MasterAddressKnown = 0;
    memset(m_MasterAddress, 0, sizeof(m_MasterAddress));
    // No built-in password: the remote console stays refused until the
    // configuration sets one.
    memset(m_RemoteAdminPassword, 0, sizeof(m_RemoteAdminPassword));
    memset(m_WelcomeText, 0, sizeof(m_WelcomeText));
    memset(m_ExpectedDigests, 0, sizeof(m_ExpectedDigests));
    memset(m_ServerName, 0, sizeof(m_ServerName));
    memset(m_Pending, 0, sizeof(m_Pending));
    Reset();
}

// The destructor calls Shutdown only while a peer exists, so the master client is not disconnected
// here when Start failed or was never called.
CServer::~CServer()
{
    if (m_pPeer != nullptr)
        Shutdown();
}

// Frees every slot by unassigning its address and clears the per-slot rates, names, scores and
// entity links. It sets the team scores to the victory score, resets the clock and resets both the
// current entity states and each player's sent states.
void CServer::Reset()
{
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
    {
        ResetRequestChecks(slot);
        m_PlayerInUse[slot] = 0;
        memset(m_PlayerNames[slot], 0, kPlayerNameLength);
        m_PlayerPing[slot] = 9999;
        m_PlayerReportedFPS[slot] = 0;
        m_PlayerFPS[slot] = 0;
        m_PlayerSpectating[slot] = 0;
        m_PlayerKills[slot] = 0;
        m_PlayerDeaths[slot] = 0;
        m_PlayerScore[slot] = 0;
        m_PlayerTeam[slot] = 255;
        m_PlayerSpare[slot] = 0;
        m_PlayerSteamID[slot] = 0;
        m_PlayerAddresses[slot] = UNASSIGNED_SYSTEM_ADDRESS;
        m_PlayerViewpoint[slot] = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        memset(&m_PlayerSteamStats[slot], 0, sizeof(PlayerSteamStats));
        m_PlayerControlledEntity[slot] = -1;
        m_PlayerSoldierEntity[slot] = -1;
        m_PlayerThirdEntity[slot] = -1;
        m_PlayerCharacterModel[slot] = kDefaultCharacterModel;
        // Far in the past, so a player's first chat line always passes the kChatIntervalMs check.
        m_LastChatTime[slot] = -1.0e12;
        m_RemoteConsoleFailures[slot] = 0;
    }
    m_TeamScores[0] = m_TeamScores[1] = m_VictoryScore;
    // Mode 0 sets the clock to 10:30; every other mode, including the default 3, sets it to 9:00.
    g_GameWorld.SetClock(m_GameplayMode == 0 ? 10 : 9, m_GameplayMode == 0 ? 30 : 0);
    g_GameWorld.m_LastClockStep = GetTimerTime();
    m_ServerState = 1;
    for (int row = 0; row < kNetEntityRows; ++row)
    {
        ResetNetEntityState(m_CurrentStates[row], row);
        m_CurrentStateTimes[row] = 0.0;
    }
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        for (int row = 0; row < kNetEntityRows; ++row)
        {
            ResetNetEntityState(m_SentStates[slot][row], row);
            m_SentTimes[slot][row] = 0.0;
            // 99999 marks a row with no known distance for this player.
            m_EntityDistances[slot][row] = 99999.0f;
        }
}

// Any earlier peer is destroyed first, so calling Start again replaces the peer. On failure
// m_pPeer is left null, so Shutdown and the destructor skip the peer.
bool CServer::Start(int maxPlayers, int port, uint8_t flag, const char* bindAddress)
{
    if (m_pPeer != nullptr)
        RakPeerInterface::DestroyInstance(m_pPeer);
    m_pPeer = RakPeerInterface::GetInstance();
    m_StartFlag = flag;
    m_MaxPlayers = maxPlayers;
    SetGameplayMode(3);
    m_ServerNumber = 0;
    m_UnitLimit = 2;
    m_NameDisplayMode = 0;
    gv_ai_aggression = 2.0f;
    snprintf(m_ServerName, sizeof(m_ServerName), "Skarnhold Server #%d", sys::rand() % 10000 + 1);
    CopyWireText(m_WelcomeText, sizeof(m_WelcomeText), "Welcome to 'Skarnhold'.");
    // Port -1 adds a random offset to 5420; for example, sys::rand() returning 37 gives offset 7
    // and port 5427.
    if (port == -1)
    {
        m_RandomPortOffset = sys::rand() % 10;
        m_Port = 5420 + m_RandomPortOffset;
    }
    else
    {
        m_RandomPortOffset = 0;
        m_Port = port;
    }
    WriteGameServerLog("Server is using port %d (%d random offset)...", m_Port, m_RandomPortOffset);

    // This network layer has IPv4 only: the dual start always falls back.
    WriteGameServerLog("Failed to start dual IPV4 and IPV6 ports. Trying IPV4 only.");
    SocketDescriptor descriptor(uint16_t(m_Port), bindAddress != nullptr ? bindAddress : "");
    // Room for the players and for connections that are about to be refused or dropped.
    StartupResult result = m_pPeer->Startup(unsigned(maxPlayers), &descriptor, 1);
    m_pPeer->SetMaximumIncomingConnections(uint16_t(maxPlayers));
    if (result != RAKNET_STARTED)
    {
        WriteGameServerLog("ERROR! RakNet Server failed to start!");
        RakPeerInterface::DestroyInstance(m_pPeer);
        m_pPeer = nullptr;
        return false;
    }
    WriteGameServerLog("SUCCESSFULLY Started RakNet Server (IPV4 ports only)...");
    // A requested port of 0 is replaced by the port the system actually bound, so the log and Port
    // users see the real number.
    if (m_Port == 0)
    {
        m_Port = m_pPeer->GetMyBoundAddress().GetPort();
        WriteGameServerLog("Server is using port %d (given by the system)...", m_Port);
    }
    m_pPeer->SetOccasionalPing(true);
    m_pPeer->SetUnreliableTimeout(10000);
    m_pPeer->SetTimeoutTime(10000, UNASSIGNED_SYSTEM_ADDRESS);
    // The digests are only recomputed after a successful start.
    ComputeExpectedDigests();
    WriteGameServerLog("Server's GUID is [%s]", m_pPeer->GetMyGUID().ToString());
    return true;
}

// Each entry is zeroed before hashing, so a file that cannot be read or hashed leaves an empty
// digest text.
void CServer::ComputeExpectedDigests()
{
    for (int i = 0; i < kDescriptionDigests; ++i)
    {
        Md5Context context;
        memset(m_ExpectedDigests[i], 0, kDigestTextLength);
        if (!GenerateFileMd5Hash(&context, kDigestFiles[i]) ||
            !GenerateStringFromMd5(&context, m_ExpectedDigests[i], kDigestTextLength))
            WriteGameServerLog("ERROR! Unable to compute the digest of '%s'; every join will be refused!", kDigestFiles[i]);
    }
}

// The master client is disconnected even when there is no peer. A second call finds m_pPeer null
// and stops after that step.
void CServer::Shutdown(unsigned blockMs)
{
    m_MasterClient.Disconnect(blockMs);   // withdraws the server's entry
    if (m_pPeer == nullptr)
        return;
    m_pPeer->Shutdown(blockMs, 0, LOW_PRIORITY);
    RakPeerInterface::DestroyInstance(m_pPeer);
    m_pPeer = nullptr;
}

// An unassigned address returns -1 at once; otherwise it would match the first free slot, since
// free slots hold that address.
int CServer::FindPlayerSlot(const SystemAddress& address) const
{
    if (address == UNASSIGNED_SYSTEM_ADDRESS)
        return -1;
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        if (m_PlayerAddresses[slot] == address)
            return slot;
    return -1;
}

int CServer::FindFreeSlot() const
{
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        if (m_PlayerAddresses[slot] == UNASSIGNED_SYSTEM_ADDRESS)
            return slot;
    return -1;
}

// Gathers the free slots, then picks one by index. For example, free slots 2, 5 and 9 with
// sys::rand() returning 7 give 7 % 3 = 1, which is slot 5.
int CServer::GetRandomFreeSlot()
{
    int free[kMaxPlayerSlots];
    int count = 0;
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        if (m_PlayerAddresses[slot] == UNASSIGNED_SYSTEM_ADDRESS)
            free[count++] = slot;
    if (count == 0)
    {
        WriteGameServerLog("GetRandomFreeSlot() [NumFreeSlots == 0]");
        WriteGameServerLog("NO FREE SLOTS");
        return -1;
    }
    return free[sys::rand() % count];
}

// The mode is mirrored into g_CurrentGameplayMode so code outside the server sees it.
void CServer::SetGameplayMode(uint8_t mode)
{
    m_GameplayMode = mode;
    g_CurrentGameplayMode = mode;
}

void CServer::SetServerNumber(uint8_t number)
{
    m_ServerNumber = number;
}

// Team scores take the new value only at the next Reset, which copies m_VictoryScore into both.
void CServer::SetVictoryScore(int32_t score)
{
    m_VictoryScore = score;
    m_VictoryScoreResetSource = score;
}

void CServer::SetServerName(const char* name)
{
    CopyWireText(m_ServerName, sizeof(m_ServerName), name);
}

// The totals are zeroed even without a peer. Only slots with an address and m_PlayerInUse equal to
// 1 are summed, and a slot whose statistics call returns null is skipped. The KB getters divide
// these byte totals by 1000.
void CServer::UpdateNetworkStatistics(double now)
{
    m_LastStatisticsTime = now;
    m_BytesReceivedLastSecond = 0;
    m_BytesSentLastSecond = 0;
    if (m_pPeer == nullptr)
        return;
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
    {
        if (m_PlayerAddresses[slot] == UNASSIGNED_SYSTEM_ADDRESS || m_PlayerInUse[slot] != 1)
            continue;
        RakNetStatistics statistics;
        if (m_pPeer->GetStatistics(m_PlayerAddresses[slot], &statistics) == nullptr)
            continue;
        m_BytesSentLastSecond += uint32_t(statistics.valueOverLastSecond[ACTUAL_BYTES_SENT]);
        m_BytesReceivedLastSecond += uint32_t(statistics.valueOverLastSecond[ACTUAL_BYTES_RECEIVED]);
    }
}
