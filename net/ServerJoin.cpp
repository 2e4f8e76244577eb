// The game server's player slots: the join handshake, entering the world,
// and leaving. Every refusal answers the sender with message 205 and then
// closes its connection.
#include "net/Server.h"
#include "engine/EngineTimer.h"
#include "engine/ServerLog.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "city/ProceduralBuildings.h"
#include "net/GameMessages.h"
#include "platform/net/BitStream.h"
#include "platform/net/RakPeer.h"
#include "platform/system/Random.h"

#include "world/GameRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    // The height every spawned soldier gets; the second coordinate that PickSpawnPoint writes is
    // not passed to the spawn.
    const float kSpawnHeight = 1529.5f;
    const int   kSpawnCash   = 2500;

    // True only when the first 32 characters are hex digits and the 33rd ends the string. The loop
    // stops at the first non-hex character, so a shorter string fails at its own terminator and
    // nothing past it is read. For example, 31 digits followed by '\0' fail at i = 31.
    bool IsHexDigest(const char* digest)
    {
        for (int i = 0; i < 32; ++i)
            if (!isxdigit(static_cast<unsigned char>(digest[i])))
                return false;
        return digest[32] == '\0';
    }
}

void CServer::SendServerVersion(const SystemAddress* address)
{
    if (address == nullptr || m_pPeer == nullptr)
        return;
    BitStream out;
    WriteServerVersion(out, kNetcodeVersion);
    m_pPeer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, *address, false);
}

// Out-of-range slots and a missing peer send nothing. The team comes from m_PlayerTeam, which
// TakeSlot sets to 0 just before it calls this.
void CServer::SendStartGame(int slot)
{
    if (slot < 0 || slot >= kMaxPlayerSlots || m_pPeer == nullptr)
        return;
    StartGameMessage m{};
    CopyWireText(m.serverName, sizeof(m.serverName), m_ServerName);
    m.serverNumber = m_ServerNumber;
    m.gameplayMode = uint8_t(g_CurrentGameplayMode);
    m.seed = m_WorldSeed;
    m.unitLimit = m_UnitLimit;
    m.nameDisplayMode = uint8_t(m_NameDisplayMode);
    m.mapNumber = 1;
    m.team = m_PlayerTeam[slot];
    uint8_t bytes[kStartGameSize];
    EncodeStartGame(m, bytes);
    m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(sizeof(bytes)), HIGH_PRIORITY, RELIABLE_ORDERED, 15,
                  m_PlayerAddresses[slot], false);
}

// The reason is cut to the wire field by CopyWireText. The message goes reliable but unordered on
// the caller's channel.
void CServer::SendKicked(const char* reason, const SystemAddress& address, char channel)
{
    if (m_pPeer == nullptr)
        return;
    KickedMessage m{};
    m.hasReason = 1;
    CopyWireText(m.reason, sizeof(m.reason), reason);
    uint8_t bytes[kKickedSize];
    EncodeKicked(m, bytes);
    m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(sizeof(bytes)), HIGH_PRIORITY, RELIABLE, channel, address, false);
    // A client that ignored the message would otherwise keep its connection.
    m_pPeer->CloseConnection(address, true, 0, LOW_PRIORITY);
}

// Returns true only when a slot was taken. The checks run in a fixed order: version, name, file
// digests, a duplicate address, then a free slot. The first one that fails sends the kick and
// stops.
bool CServer::ProcessClientJoinRequestPacket(Packet* packet)
{
    BitStream in(packet->data, packet->length, false);
    JoinRequestMessage join;
    JoinReadResult read = ReadJoinRequest(in, join);
    // Control characters are stripped before the name appears in any broadcast, log or slot.
    StripControlCharacters(join.name);
    if (read == JOIN_READ_BAD_VERSION)
    {
        char text[kMessageTextLength];
        snprintf(text, sizeof(text), "Rejecting client '%s', mis-matched client version (%d) expected (%d)!",
                 join.name[0] != '\0' ? join.name : "player", join.version, kNetcodeVersion);
        BroadcastNotification(text, 50, 1.0f, 1.0f, 1.0f, 1.0f);
        SendKicked("Rejecting client, mis-matched client version!", packet->systemAddress);
        return false;
    }
    // A name that stripping left empty is refused as well.
    if (read == JOIN_READ_BAD_NAME || join.name[0] == '\0')
    {
        WriteGameServerLog("Rejecting client for invalid username length!");
        SendKicked("Rejecting client, invalid username length!", packet->systemAddress);
        return false;
    }
    // The digests are compared only when the whole request was read. Any read result other than a
    // bad version or a bad name is refused here as a hash mismatch. The 33-byte memcmp includes
    // the terminator, and IsHexDigest has already checked that it is at index 32.
    bool digestsMatch = read == JOIN_READ_OK;
    for (int i = 0; digestsMatch && i < kDescriptionDigests; ++i)
        digestsMatch = IsHexDigest(join.digests[i]) && memcmp(join.digests[i], m_ExpectedDigests[i], 33) == 0;
    if (!digestsMatch)
    {
        WriteGameServerLog("Rejecting client for invalid MD5 hash of .xml files!");
        SendKicked("Rejecting client, invalid MD5 hash of .xml files!", packet->systemAddress);
        return false;
    }
    // An address that already holds a slot is refused, not given a second one.
    if (FindPlayerSlot(packet->systemAddress) != -1)
    {
        WriteGameServerLog("Player already exists.");
        SendKicked("Rejecting client, player already exists!", packet->systemAddress);
        return false;
    }
    int slot = GetRandomFreeSlot();
    if (slot == -1)
    {
        char text[kMessageTextLength];
        snprintf(text, sizeof(text), "Rejecting client '%s', no free player slots!", join.name);
        BroadcastNotification(text, 50, 1.0f, 1.0f, 1.0f, 1.0f);
        SendKicked("Rejecting client, no free player slots!", packet->systemAddress);
        return false;
    }
    TakeSlot(slot, join, packet->systemAddress);
    return true;
}

// Clears everything the slot's previous holder left, including its request rate limits and refusal
// log times. The address must be stored before SendStartGame, which sends to
// m_PlayerAddresses[slot]. ForgetPending stops DropLateJoiners from closing the now-joined
// connection.
void CServer::TakeSlot(int slot, const JoinRequestMessage& join, const SystemAddress& address)
{
    m_PlayerInUse[slot] = 1;
    ResetRequestChecks(slot);
    m_RemoteConsoleFailures[slot] = 0;
    m_PlayerKills[slot] = 0;
    m_PlayerDeaths[slot] = 0;
    m_PlayerScore[slot] = 0;
    m_PlayerControlledEntity[slot] = -1;
    m_PlayerSteamID[slot] = join.steamId;
    m_PlayerStatsSteamID[slot] = VouchedSteamID(join.steamId);
    memset(&m_PlayerSteamStats[slot], 0, sizeof(PlayerSteamStats));
    m_PlayerTeam[slot] = 0;
    MakeUniqueName(slot, join.name);
    m_PlayerAddresses[slot] = address;
    ForgetPending(address);

    char text[kMessageTextLength];
    snprintf(text, sizeof(text), "%s has joined the server.", m_PlayerNames[slot]);
    BroadcastNotification(text, 52, 0.50196f, 0.50196f, 1.0f, 1.0f);
    WriteGameServerLog("Client '%s' is using SteamID '%llu'", m_PlayerNames[slot], static_cast<unsigned long long>(join.steamId));
    SendStartGame(slot);
    RequestPlayerOnlineStats(slot);
    // The round clock starts when the first player joins an empty server, because the count is
    // still 0 before the increment.
    if (m_PlayerCount == 0)
        g_ServerRoundStartTime = GetTimerTime();
    ++m_PlayerCount;
}

// Gives the slot the wanted name, or that name with "(n)" appended when another in-use slot
// already has it. The suffix always starts at the same position, so each try overwrites the last.
// For example, "Bob" taken becomes "Bob(1)"; if that is taken too it becomes "Bob(2)", not
// "Bob(1)(2)". A name longer than 28 characters is cut to 28 before the suffix.
void CServer::MakeUniqueName(int slot, const char* wanted)
{
    char name[kPlayerNameLength];
    CopyWireText(name, sizeof(name), wanted);
    size_t suffixAt = std::min<size_t>(strlen(name), 28);
    for (int counter = 1; CountNameUses(slot, name) != 0; ++counter)
    {
        snprintf(name + suffixAt, sizeof(name) - suffixAt, "(%d)", counter);
        // Keeps the buffer terminated whatever snprintf truncated.
        name[kPlayerNameLength - 1] = '\0';
    }
    memcpy(m_PlayerNames[slot], name, sizeof(name));
}

// Counts exact, case-sensitive matches among in-use slots, leaving out exceptSlot. This lets a
// slot keep a name it already holds.
int CServer::CountNameUses(int exceptSlot, const char* name) const
{
    int uses = 0;
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        if (slot != exceptSlot && m_PlayerInUse[slot] && strcmp(m_PlayerNames[slot], name) == 0)
            ++uses;
    return uses;
}

// Starts at a fixed point. The vigilante HQ replaces it when that HQ exists; then, on an odd rand,
// the first gang HQ replaces it when that HQ exists. With both HQs present, about half the spawns
// use the gang HQ. The jitter maps rand()%32767 from 0..32766 to [0,1), times 6 minus 3, so x and
// z each move within [-3, 3).
void CServer::PickSpawnPoint(float* p)
{
    p[0] = 52.6f;
    p[1] = 0.0f;
    p[2] = 214.7f;
    if (g_SpecialBuildings.vigilanteHqIndex != -1)
    {
        p[0] = g_SpecialBuildings.vigilanteHqPosition.x;
        p[2] = g_SpecialBuildings.vigilanteHqPosition.z;
    }
    if (sys::rand() % 2 == 1 && g_SpecialBuildings.gangHqIndex[0] != -1)
    {
        p[0] = g_SpecialBuildings.gangHqPositions[0].x;
        p[2] = g_SpecialBuildings.gangHqPositions[0].z;
    }
    p[0] += float(sys::rand() % 32767) / 32767.0f * 6.0f - 3.0f;
    p[2] += float(sys::rand() % 32767) / 32767.0f * 6.0f - 3.0f;
}

// The range check comes first, so a type taken from the wire is never passed to
// GetEntityPhysicsTypeFromModel out of range.
bool CServer::IsPlayableCharacter(int type)
{
    return type >= 0 && type < kWireEntityTypes && GetEntityPhysicsTypeFromModel(type, -1) == kPhysicsHuman;
}

// Acts only for a known player whose message decodes, names a human-physics model and has no
// living soldier. Every refusal is logged and answers nothing.
void CServer::ProcessClientJoinGameWorldRequestPacket(Packet* packet)
{
    int slot = FindPlayerSlot(packet->systemAddress);
    if (slot == -1)
    {
        WriteGameServerLog("WARNING: Invalid player ID in CServer::ProcessClientJoinGameWorldRequestPacket...");
        return;
    }
    EnterWorldMessage m;
    if (!DecodeEnterWorld(packet->data, packet->length, m))
    {
        WriteGameServerLog("WARNING: Short enter world request from player '%s' dropped.", m_PlayerNames[slot]);
        return;
    }
    if (!IsPlayableCharacter(m.characterModel))
    {
        WriteGameServerLog("WARNING: Player '%s' asked to enter the world as entity type %d, which is no character; refused.",
                           m_PlayerNames[slot], m.characterModel);
        return;
    }
    int own = m_PlayerSoldierEntity[slot];
    // A soldier that is dead or no longer in the table does not block a new spawn.
    if (own >= 0 && own < kMaxEntities && g_pEntities[own] != nullptr && g_pEntities[own]->m_State != kStateDead)
    {
        WriteGameServerLog("WARNING: Player '%s' asked to enter the world while its soldier #%d lives; refused.",
                           m_PlayerNames[slot], own);
        return;
    }
    // The model is stored before the spawn, so it stays recorded even when the spawn fails.
    m_PlayerCharacterModel[slot] = m.characterModel;
    float p[3];
    PickSpawnPoint(p);
    CBaseEntity* soldier = SpawnTeamEntity(-1, m.characterModel, p[0], kSpawnHeight, p[2], 0, true);
    if (soldier == nullptr)
    {
        WriteGameServerLog("Unable to spawn player %d, character model %d...", slot, m.characterModel);
        return;
    }
    soldier->m_Cash = kSpawnCash;
    // Recorded so a later enter request and RemovePlayer can find this soldier.
    m_PlayerSoldierEntity[slot] = int16_t(soldier->m_ID);
}

// Returns false, and changes no count, for an address that holds no slot. A disconnected value of
// 1 announces a disconnect; any other value announces a timeout.
bool CServer::RemovePlayer(const SystemAddress& address, uint8_t disconnected)
{
    int slot = FindPlayerSlot(address);
    if (slot == -1)
    {
        WriteGameServerLog("Player isn't in server!");
        return false;
    }
    char text[kMessageTextLength];
    snprintf(text, sizeof(text), disconnected == 1 ? "%s has disconnected" : "%s has timed out", m_PlayerNames[slot]);
    BroadcastNotification(text, 50, 1.0f, 1.0f, 1.0f, 1.0f);
    int own = m_PlayerSoldierEntity[slot];
    // Only the soldier entity is removed. The controlled and third entities are just detached
    // further down.
    if (own >= 0 && own < kMaxEntities && g_pEntities[own] != nullptr)
        RemoveEntity(g_pEntities[own], false);

    m_PlayerInUse[slot] = 0;
    m_PlayerKills[slot] = 0;
    m_PlayerDeaths[slot] = 0;
    m_PlayerScore[slot] = 0;
    // The player's team and remote console failures are not cleared here; TakeSlot resets both
    // when the slot is next taken.
    m_PlayerPing[slot] = 9999;
    m_PlayerFPS[slot] = 0;
    m_PlayerSteamID[slot] = 0;
    m_PlayerStatsSteamID[slot] = 0;
    memset(m_PlayerNames[slot], 0, kPlayerNameLength);
    m_PlayerAddresses[slot] = UNASSIGNED_SYSTEM_ADDRESS;
    memset(&m_PlayerSteamStats[slot], 0, sizeof(PlayerSteamStats));
    m_PlayerControlledEntity[slot] = -1;
    m_PlayerSoldierEntity[slot] = -1;
    m_PlayerThirdEntity[slot] = -1;
    m_PlayerCharacterModel[slot] = kDefaultCharacterModel;
    --m_PlayerCount;
    return true;
}

// Records a connection waiting for its join request, keyed by binary address and port. The whole
// table is scanned before a free row is used, so a duplicate is always seen. A duplicate keeps its
// first time and so keeps its original deadline.
void CServer::AddPending(const SystemAddress& address, double now)
{
    int freeRow = -1;
    for (int i = 0; i < kMaxPendingConnections; ++i)
    {
        PendingConnection& p = m_Pending[i];
        if (p.used && p.address == address.GetBinaryAddress() && p.port == address.GetPort())
            return;
        if (!p.used && freeRow == -1)
            freeRow = i;
    }
    // When every row is used, the new connection is closed rather than an older waiting one being
    // dropped.
    if (freeRow == -1)
    {
        WriteGameServerLog("WARNING: Too many connections waiting to join; closing %s.", address.ToString(true, ':'));
        m_pPeer->CloseConnection(address, true, 0, LOW_PRIORITY);
        return;
    }
    m_Pending[freeRow] = { true, address.GetBinaryAddress(), address.GetPort(), now };
}

// Clears every row matching the address, not just the first.
void CServer::ForgetPending(const SystemAddress& address)
{
    for (PendingConnection& p : m_Pending)
        if (p.used && p.address == address.GetBinaryAddress() && p.port == address.GetPort())
            p.used = false;
}

// Closes each waiting connection whose row is at least kJoinDeadlineMs old, freeing the row first.
// The address is rebuilt from the stored binary address and port. The log shows the deadline in
// whole seconds, so a 15000 ms deadline prints 15.
void CServer::DropLateJoiners(double now)
{
    for (PendingConnection& p : m_Pending)
    {
        if (!p.used || now - p.since < kJoinDeadlineMs)
            continue;
        p.used = false;
        SystemAddress address;
        address.SetBinaryAddress(p.address);
        address.SetPortHostOrder(p.port);
        WriteGameServerLog("Dropping %s: no join request within %d seconds.", address.ToString(true, ':'),
                           int(kJoinDeadlineMs / 1000.0));
        m_pPeer->CloseConnection(address, true, 0, LOW_PRIORITY);
    }
}
