// The game server's administration: the configuration and rotation files,
// the round cycle (end, the 20 s wait, the next start in a new world), the
// operator's actions on players found by a fragment of their name, the
// player list and limit, and the per-slot scores.
#include "net/Server.h"
#include "city/CityTileMap.h"
#include "engine/ConsoleVariables.h"
#include "engine/DataFile.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/ServerLog.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDamage.h"
#include "entities/EntityTable.h"
#include "net/GameMessages.h"
#include "net/ServerFiles.h"
#include "platform/net/RakPeer.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/ProjectilePool.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Shared scratch text for operator notices. WarnPlayer, KickPlayer and KillPlayer format into it
// and then call BroadcastTextBuffer, so each write must be broadcast before anything else reuses
// the buffer.
char g_szTextBuffer[kServerTextBufferLength] = {};

namespace
{
    // Wait between a round's end and the next start, in ms. EndGame sends it to clients and
    // UpdateRound compares elapsed timer time against it, so both use the same delay. The log
    // divides it by 1000 to show 20 seconds.
    const int32_t kRestartAnnouncedMs = 20000;
    const char    kDashes[] = "-------------------------------";

    // A null path fails before any read. Otherwise this succeeds only when ReadDataFile returns
    // DATA_FILE_OK, and the read is capped at kMaxServerFileBytes.
    bool ReadServerFile(const char* path, std::vector<uint8_t>& bytes)
    {
        return path != nullptr && ReadDataFile(path, kMaxServerFileBytes, &bytes) == DATA_FILE_OK;
    }

    // Lowers ASCII A–Z in place and leaves every other byte as it is, so the name match in
    // FindPlayerByFragment ignores case only for those letters.
    void LowerCase(char* text)
    {
        for (; *text; ++text)
            if (*text >= 'A' && *text <= 'Z')
                *text = char(*text - 'A' + 'a');
    }
}

// Static, so the server is passed in explicitly. Each line runs as a console command, with its
// first word split off by ReadServerLineWord. A null server or an unreadable file logs an error
// and returns false; a null path is logged as an empty name.
bool CServer::ExecuteConfigFile(CServer* server, const char* path)
{
    std::vector<uint8_t> bytes;
    if (server == nullptr || !ReadServerFile(path, bytes))
    {
        WriteGameServerLog("*ERROR! Failed to load server config file '%s'!", path != nullptr ? path : "");
        return false;
    }
    int lines = ForEachServerFileLine(bytes.data(), bytes.size(), [server](const char* line) {
        char word[kServerFileWordLength];
        ReadServerLineWord(line, word);
        server->ExecuteConsoleCommand(line, word, false, true);
    });
    WriteGameServerLog("Successfully executed server config file '%s', %d lines!", path, lines);
    return true;
}

// The rotation is cleared first, so a failed load leaves it empty and AdvanceRotation then does
// nothing. Lines past kMaxMapRotationEntries are dropped without a log. The index is not reset
// here; the wrap in AdvanceRotation copes with a shorter list.
bool CServer::LoadMapRotation(const char* path)
{
    m_MapRotation.clear();
    std::vector<uint8_t> bytes;
    if (!ReadServerFile(path, bytes))
    {
        WriteGameServerLog("*ERROR! Failed to load server map rotation file '%s'!", path != nullptr ? path : "");
        return false;
    }
    ForEachServerFileLine(bytes.data(), bytes.size(), [this](const char* line) {
        if (m_MapRotation.size() < size_t(kMaxMapRotationEntries))
            m_MapRotation.push_back(ParseMapRotationLine(line));
    });
    WriteGameServerLog("Successfully loaded server map rotation file '%s', %d entries!", path,
                       int(m_MapRotation.size()));
    return true;
}

// Steps to the next entry and applies its server number and unit limit; every entry sets gameplay
// mode 3. Example: with 3 entries and index 2, the increment gives 3, which wraps to 0. An index
// of -5 becomes -4, which is below zero and so also becomes 0.
void CServer::AdvanceRotation()
{
    if (m_MapRotation.empty())
        return;
    // >= so that a shorter rotation loaded since wraps as well.
    if (++m_MapRotationIndex >= int32_t(m_MapRotation.size()) || m_MapRotationIndex < 0)
        m_MapRotationIndex = 0;
    const MapRotationEntry& entry = m_MapRotation[size_t(m_MapRotationIndex)];
    m_ServerNumber = entry.serverNumber;
    SetGameplayMode(3);
    // Only the low byte of unitLimit is kept, so 300 becomes 44.
    m_UnitLimit = uint8_t(entry.unitLimit & 0xFF);
}

// Ends the round. The rotation advances only when advanceRotation is exactly 1. All clients are
// told the text, the winner (-1 from NextMap) and the restart delay. The round is then marked
// over, stamped with the time UpdateRound measures from, and every player is detached from their
// controlled entity.
void CServer::EndGame(const char* text, int32_t winner, uint8_t advanceRotation)
{
    // A null text becomes empty, so CopyWireText, the log and the notification all get a valid
    // string.
    if (text == nullptr)
        text = "";
    // The rotation advances now, so the new server number and unit limit are in place before
    // StartGame runs after the wait.
    if (advanceRotation == 1)
        AdvanceRotation();
    GameOverMessage m{};
    CopyWireText(m.text, sizeof(m.text), text);
    m.result = winner;
    m.timeToNextRound = kRestartAnnouncedMs;
    // Without a peer the message is skipped, but the round still ends locally.
    if (m_pPeer != nullptr)
    {
        uint8_t bytes[kGameOverSize];
        EncodeGameOver(m, bytes);
        m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(sizeof(bytes)), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                      UNASSIGNED_SYSTEM_ADDRESS, true);
    }
    g_ServerRoundOver = 1;
    g_ServerRoundEndTime = GetTimerTime();
    // This logs m.text, the copy truncated to the wire buffer, rather than the caller's string.
    WriteGameServerLog("END GAME - '%s', %d WINS, Time Until Restart: %d", m.text, winner, kRestartAnnouncedMs / 1000);
    BroadcastNotification(text, 52, 0.0f, 1.0f, 0.0f, 1.0f);
    // -1 means no controlled entity, the same value StartGame sets; KillPlayer's range check
    // treats it as none.
    for (int16_t& controlled : m_PlayerControlledEntity)
        controlled = -1;
}

void CServer::NextMap()
{
    EndGame("Switching to next map...", -1, 1);
}

// Frame calls this every frame. It starts the next game once 20000 ms have passed since EndGame
// stamped the end time. StartGame clears g_ServerRoundOver, so this fires once per round end.
void CServer::UpdateRound(double now)
{
    if (g_ServerRoundOver && now - g_ServerRoundEndTime >= double(kRestartAnnouncedMs))
        StartNextGame();
}

void CServer::StartNextGame()
{
    WriteGameServerLog("***** STARTING THE NEXT GAME *****");
    StartGame();
    WriteGameServerLog("***** FINISHED STARTING THE NEXT GAME *****");
}

// Resets what each slot was last sent. Rows go back to defaults, and send times go to 0 so
// SendNetworkedEntities treats every entity as due. Distances go to the 99999 sentinel that
// UpdatePlayerDistances also starts from.
void CServer::ResetSendTables()
{
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        for (int row = 0; row < kNetEntityRows; ++row)
        {
            ResetNetEntityState(m_SentStates[slot][row], row);
            m_SentTimes[slot][row] = 0.0;
            m_EntityDistances[slot][row] = 99999.0f;
        }
}

// The seed is read from the console variable before in-use players get SendStartGame. Send tables,
// scores and player entity links are reset before the world is cleared and restarted. Mode 0
// starts the clock at 10:30, any other mode at 9:00.
void CServer::StartGame()
{
    g_ServerRoundOver = 0;
    m_WorldSeed = ConsoleVariableToInt(gv_procedural_map_seed);
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        if (m_PlayerInUse[slot] == 1)
            SendStartGame(slot);
    WriteGameServerLog("Starting Game [ %s ] [ Seed %d ]...", "MapName", m_WorldSeed);
    SetCityMapSize(1);
    ResetSendTables();
    ResetScores();
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
    {
        m_PlayerControlledEntity[slot] = -1;
        m_PlayerSoldierEntity[slot] = -1;
        m_PlayerThirdEntity[slot] = -1;
        m_PlayerCharacterModel[slot] = kDefaultCharacterModel;
    }
    ClearWorld();
    g_Engine.StartWorld(1);
    WriteGameServerLog("Spawned %d entities into the world.", int(CountEntities()));
    g_GameWorld.SetClock(m_GameplayMode == 0 ? 10 : 9, m_GameplayMode == 0 ? 30 : 0);
    double now = GetTimerTime();
    // The clock step and the round start share one timer reading; SendGameState derives the heist
    // time left from g_ServerRoundStartTime.
    g_GameWorld.m_LastClockStep = now;
    g_ServerRoundStartTime = now;
}

// Removes every entity, then resets the current rows, their times and every slot's send table, so
// no row from the old world is compared or sent against the new one.
void CServer::ClearWorld()
{
    RemoveAllEntities();
    for (int row = 0; row < kNetEntityRows; ++row)
    {
        ResetNetEntityState(m_CurrentStates[row], row);
        m_CurrentStateTimes[row] = 0.0;
    }
    ResetSendTables();
}

// Returns the lowest in-use slot whose lowered name contains the lowered fragment, or -1 if none
// does. Both strings are copied into kPlayerNameLength buffers, so longer text is cut before
// matching. An empty fragment matches the first in-use slot.
int CServer::FindPlayerByFragment(const char* fragment) const
{
    char wanted[kPlayerNameLength];
    snprintf(wanted, sizeof(wanted), "%s", fragment);
    LowerCase(wanted);
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
    {
        if (m_PlayerInUse[slot] != 1)
            continue;
        char name[kPlayerNameLength];
        snprintf(name, sizeof(name), "%s", m_PlayerNames[slot]);
        LowerCase(name);
        if (strstr(name, wanted) != nullptr)
            return slot;
    }
    return -1;
}

// A null or unmatched fragment returns false, and only the unmatched non-null case is logged. On a
// match every player sees the notice, but only the matched player's address gets MSG_WARNED.
bool CServer::WarnPlayer(const char* nameFragment)
{
    int slot = nameFragment != nullptr ? FindPlayerByFragment(nameFragment) : -1;
    if (slot == -1)
    {
        if (nameFragment != nullptr)
            WriteGameServerLog("Warn: No players found with name fragment '%s'!", nameFragment);
        return false;
    }
    snprintf(g_szTextBuffer, sizeof(g_szTextBuffer), "Warning player %s!", m_PlayerNames[slot]);
    BroadcastTextBuffer();
    if (m_pPeer != nullptr)
    {
        uint8_t bytes[kBareMessageSize];
        EncodeBare(MSG_WARNED, bytes);
        m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(sizeof(bytes)), HIGH_PRIORITY, RELIABLE, 0,
                      m_PlayerAddresses[slot], false);
    }
    return true;
}

// Same lookup as WarnPlayer. The kick reason goes only to the matched player's address, while the
// notice goes to everyone.
bool CServer::KickPlayer(const char* nameFragment)
{
    int slot = nameFragment != nullptr ? FindPlayerByFragment(nameFragment) : -1;
    if (slot == -1)
    {
        if (nameFragment != nullptr)
            WriteGameServerLog("Kick: No players found with name fragment '%s'!", nameFragment);
        return false;
    }
    snprintf(g_szTextBuffer, sizeof(g_szTextBuffer), "Kicking player %s from server!", m_PlayerNames[slot]);
    BroadcastTextBuffer();
    // The connection closes once the reason is delivered; its end frees the slot.
    SendKicked("Kicked from server by admin!", m_PlayerAddresses[slot]);
    return true;
}

// Returns true once a player is matched, even if their controlled entity is -1, out of range or
// gone; in that case nothing is broadcast or killed.
bool CServer::KillPlayer(const char* nameFragment)
{
    int slot = nameFragment != nullptr ? FindPlayerByFragment(nameFragment) : -1;
    if (slot == -1)
    {
        if (nameFragment != nullptr)
            WriteGameServerLog("Kill: No players found with name fragment '%s'!", nameFragment);
        return false;
    }
    int entity = m_PlayerControlledEntity[slot];
    if (entity >= 0 && entity < kMaxEntities && g_pEntities[entity] != nullptr)
    {
        snprintf(g_szTextBuffer, sizeof(g_szTextBuffer), "Killing player %s!", m_PlayerNames[slot]);
        BroadcastTextBuffer();
        g_pEntities[entity]->m_Health = 0;
        KillEntity(g_pEntities[entity], D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0, -1, false, 0.0f, 0.0f, false);
        // Only entities inside the network rows get their state time stamped.
        if (entity < kNetEntityRows)
            m_CurrentStateTimes[entity] = GetTimerTime();
    }
    return true;
}

// Modes other than 0 and 1 leave m_NameDisplayMode unchanged and broadcast the error text instead.
void CServer::SetNameDisplayMode(int mode)
{
    const char* text = "CServer::SetNameDisplayMode() error!";
    if (mode == 0 || mode == 1)
    {
        m_NameDisplayMode = mode;
        text = mode == 0 ? "Server name display mode: Everyone!" : "Server name display mode: Only your team!";
    }
    BroadcastNotification(text, 50, 1.0f, 1.0f, 1.0f, 1.0f);
}

void CServer::BroadcastTextBuffer()
{
    BroadcastNotification(g_szTextBuffer, 50, 1.0f, 1.0f, 1.0f, 1.0f);
}

// Keeps the first limit in-use slots in slot order and kicks every later one; counted also grows
// for kicked slots. Example: with limit 2 and slots 0, 3 and 5 in use, slot 5 is kicked. A limit
// of 0 or less kicks every in-use slot.
void CServer::EnforcePlayerLimit(int limit)
{
    WriteGameServerLog("Enforcing %d player limit!", limit);
    char reason[kLongTextLength];
    snprintf(reason, sizeof(reason), "Kicked from Server! Gameplay mode only supports %d players!", limit);
    int counted = 0;
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
    {
        if (m_PlayerInUse[slot] != 1)
            continue;
        if (counted >= limit)
            SendKicked(reason, m_PlayerAddresses[slot], 12);
        ++counted;
    }
}

// The header shows m_PlayerCount against the peer's live connection count and its incoming
// maximum. The list covers each slot with an assigned address, whatever its m_PlayerInUse value.
// It stops after the header when there are no connections.
void CServer::PrintPlayerList()
{
    unsigned short connections = m_pPeer != nullptr ? m_pPeer->NumberOfConnections() : 0;
    WriteGameServerLog("%s", kDashes);
    WriteGameServerLog("Player List [%d | %d] (MAX: %d)", m_PlayerCount, int(connections),
                       m_pPeer != nullptr ? int(m_pPeer->GetMaximumIncomingConnections()) : 0);
    WriteGameServerLog("%s", kDashes);
    if (connections == 0)
    {
        WriteGameServerLog("Server is empty!");
        return;
    }
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
    {
        if (m_PlayerAddresses[slot] == UNASSIGNED_SYSTEM_ADDRESS)
            continue;
        WriteGameServerLog("'%s' (%d) [IP %s] [Ping %d] [FPS %d] [SteamID %llu]", m_PlayerNames[slot], slot,
                           m_PlayerAddresses[slot].ToString(true, ':'), int(m_PlayerPing[slot]), int(m_PlayerFPS[slot]),
                           static_cast<unsigned long long>(m_PlayerSteamID[slot]));
    }
}

// Kind 0 adds to kills, kind 1 to deaths, and kind 2 to both score and online XP. Other kinds,
// out-of-range slots and unused slots change nothing. Kills and deaths are cast back to int16_t.
void CServer::AddPlayerStat(int slot, int kind, int16_t amount)
{
    if (slot < 0 || slot >= kMaxPlayerSlots || m_PlayerInUse[slot] == 0)
        return;
    if (kind == 0)
        m_PlayerKills[slot] = int16_t(m_PlayerKills[slot] + amount);
    else if (kind == 1)
        m_PlayerDeaths[slot] = int16_t(m_PlayerDeaths[slot] + amount);
    else if (kind == 2)
    {
        m_PlayerScore[slot] += amount;
        m_PlayerSteamStats[slot].onlineXP += amount;
    }
}

// Both team scores start at m_VictoryScore, not zero. Per-slot kills, deaths and score are zeroed,
// but online XP is left as it is.
void CServer::ResetScores()
{
    m_TeamScores[0] = m_TeamScores[1] = m_VictoryScore;
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
    {
        m_PlayerKills[slot] = 0;
        m_PlayerDeaths[slot] = 0;
        m_PlayerScore[slot] = 0;
    }
}

// Only logs a marker and clears projectiles.
void CServer::SpawnAllObjects()
{
    WriteGameServerLog("---Spawn all objects here---");
    ClearProjectiles();
}
