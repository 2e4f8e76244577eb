// The game server's world broadcasts: the shared entity rows it captures,
// the per-player entity updates (each entity at most once per 50 ms to each
// player, with a mask of what changed since that player last got it), the
// scoreboard, the game state, the seats and the notices.
#include "net/Server.h"
#include "engine/EngineTimer.h"
#include "engine/ServerLog.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "entities/TreadedVehicleEntity.h"
#include "city/ProceduralBuildings.h"
#include "net/GameMessages.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/net/BitStream.h"
#include "platform/net/RakPeer.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/VehicleSeats.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Minimum gap between two updates of one entity to one player; SendNetworkedEntities includes
    // an entity only once more than this has passed for that player.
    const double kEntitySendIntervalMs = 50.0;
    const double kEntityPassMs         = 100.0;   // longer than the send interval: every pass is complete
    // Game state, seats and player records go out every 500 ms; network statistics update every
    // 1000 ms.
    const double kSlowPassMs           = 500.0;
    const double kStatisticsPassMs     = 1000.0;

    // Picks which animation fields ComputeChangeMask compares. These physics types compare the
    // animation values; every other type compares the animation ids.
    bool IsWatercraftVehicleZeppelinOrBuilding(int physics)
    {
        return physics == kPhysicsWatercraft || physics == kPhysicsTreaded || physics == kPhysicsZeppelin ||
               physics == kPhysicsBuilding;
    }

    // Maps 0..1 to a byte, truncating and clamping: 0.5 gives 127, 1.2 gives 255 and -0.1 gives 0.
    uint8_t Quantise255(float value)
    {
        int q = int(value * 255.0f);
        return uint8_t(std::clamp(q, 0, 255));
    }
}

// The text is copied to wire size and stripped of control characters before it is logged, so the
// log shows what clients receive. It is logged even when there is no peer.
void CServer::BroadcastNotification(const char* text, uint8_t kind, float red, float green, float blue, float)
{
    NotificationMessage m{};
    CopyWireText(m.text, sizeof(m.text), text);
    StripControlCharacters(m.text);
    m.kind = kind;
    m.red = uint8_t(int(red * 255.0f));
    m.green = uint8_t(int(green * 255.0f));
    m.blue = uint8_t(int(blue * 255.0f));
    WriteGameServerLog("*%s*", m.text);
    if (m_pPeer == nullptr)
        return;
    uint8_t bytes[kNotificationSize];
    EncodeNotification(m, bytes);
    m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(sizeof(bytes)), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                  UNASSIGNED_SYSTEM_ADDRESS, true);
}

// Rebuilds the shared rows from live entities, with empty slots reset to defaults. The orientation
// matrix is stored as a quaternion. vehicleFlag is cleared only for entities that
// GetPlayerSlotByEntity maps to no slot; other rows keep their flag.
void CServer::CaptureEntityStates()
{
    double now = GetTimerTime();
    for (int index = 0; index < kSharedEntitySlots; ++index)
    {
        CBaseEntity* e = g_pEntities[index];
        NetEntityState& row = m_CurrentStates[index];
        if (e == nullptr)
        {
            ResetNetEntityState(row, index);
            continue;
        }
        row.valid = 1;
        row.slot = index;
        row.entityType = e->m_Type;
        row.time = now;
        m_CurrentStateTimes[index] = now;
        row.position = e->m_vPosition;
        D3DXQuaternionRotationMatrix(&row.rotation, &e->m_matOrientation);
        row.animationId1 = uint8_t(e->m_AnimIdA);
        row.animationId2 = uint8_t(e->m_AnimIdB);
        row.animationValue1 = e->m_AnimTimeA;
        row.animationValue2 = e->m_AnimTimeB;
        row.secondAngle = e->m_AnimSpeed;
        row.heading = e->m_Heading;
        row.health = e->m_Health;
        row.weaponRow = uint8_t(e->m_Inventory[0].m_Weapon);
        row.team = e->m_Team;
        if (GetPlayerSlotByEntity(index) == -1)
            row.vehicleFlag = 0;
    }
}

// For each entity, stores its distance to each in-use player's viewpoint (the viewpoint is negated
// before subtracting) and keeps the smallest in m_CameraDistance, starting from 99999. An entity
// with a parent compares against GetRootFloatProperty instead of its own running value.
void CServer::UpdatePlayerDistances()
{
    for (int index = 0; index < kSharedEntitySlots; ++index)
    {
        CBaseEntity* e = g_pEntities[index];
        if (e == nullptr)
            continue;
        e->m_CameraDistance = 99999.0f;
        for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        {
            if (m_PlayerInUse[slot] != 1)
                continue;
            D3DXVECTOR3 d = -m_PlayerViewpoint[slot] - e->m_vPosition;
            float distance = D3DXVec3Length(&d);
            m_EntityDistances[slot][index] = distance;
            float current = e->m_pParent != nullptr ? e->GetRootFloatProperty() : e->m_CameraDistance;
            if (current > distance)
                e->m_CameraDistance = distance;
        }
    }
}

void CServer::ResetPlayerViews()
{
    for (D3DXVECTOR3& view : m_PlayerViewpoint)
        view = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

// Sets one bit per field that differs from what this slot was last sent: 0x01 health, 0x02 server
// byte, 0x04 weapon, 0x08 extra values, 0x10 rotation, 0x20 second angle, 0x40 animation, 0x80
// used since the last send. The player's own controlled entity can only get the health bit.
// Example: a new weapon plus a rotation gives 0x14.
uint8_t CServer::ComputeChangeMask(int slot, int entity) const
{
    const NetEntityState& now = m_CurrentStates[entity];
    const NetEntityState& sent = m_SentStates[slot][entity];
    uint8_t mask = now.health != sent.health ? 0x01 : 0x00;
    if (m_PlayerControlledEntity[slot] == entity)
        return mask;
    if (now.serverByte != sent.serverByte)
        mask |= 0x02;
    if (now.weaponRow != sent.weaponRow)
        mask |= 0x04;
    if (now.extraValues[0] != sent.extraValues[0] || now.extraValues[1] != sent.extraValues[1])
        mask |= 0x08;
    if (now.rotation != sent.rotation)
        mask |= 0x10;
    if (now.secondAngle != sent.secondAngle)
        mask |= 0x20;
    CBaseEntity* e = g_pEntities[entity];
    int physics = e != nullptr ? e->GetPhysicsType() : kPhysicsProp;
    if (IsWatercraftVehicleZeppelinOrBuilding(physics)
            ? (now.animationValue1 != sent.animationValue1 || now.animationValue2 != sent.animationValue2)
            : (now.animationId1 != sent.animationId1 || now.animationId2 != sent.animationId2))
        mask |= 0x40;
    // The use time is compared with this slot's last send time. SendNetworkedEntities then stamps
    // the send time with now, so the bit clears next time unless the entity is used again.
    if (e != nullptr && e->m_LastUseTime > m_SentTimes[slot][entity])
        mask |= 0x80;
    return mask;
}

// Returns false for empty entity slots, whatever the time.
bool CServer::WasSentRecently(int slot, int entity, float ms) const
{
    return g_pEntities[entity] != nullptr && GetTimerTime() - m_SentTimes[slot][entity] < ms;
}

// The entity must exist, since e is dereferenced; SendNetworkedEntities passes only indexes with
// live entities. The mask is computed before the caller overwrites m_SentStates, so it reflects
// the previous send.
void CServer::WriteEntityRecord(BitStream& out, int slot, int index)
{
    CBaseEntity* e = g_pEntities[index];
    const NetEntityState& row = m_CurrentStates[index];
    EntityUpdateRecord r{};
    r.index = uint16_t(index);
    r.type = uint16_t(e->m_Type);
    r.changeMask = ComputeChangeMask(slot, index);
    r.team = row.team;
    r.health = int16_t(row.health);
    r.position[0] = row.position.x;
    r.position[1] = row.position.y;
    r.position[2] = row.position.z;
    r.heading = row.heading;
    r.animationValue1 = Quantise255(row.animationValue1);
    r.animationValue2 = Quantise255(row.animationValue2);
    r.animationId1 = row.animationId1;
    r.animationId2 = row.animationId2;
    r.weaponRow = row.weaponRow;
    // Converts radians to degrees and clamps to int8: 1.0 rad gives 57, and 3.0 rad (171.9°)
    // clamps to 127.
    r.secondAngle = int8_t(std::clamp(int(row.secondAngle * 57.29577951309679), -128, 127));
    r.rotation[0] = row.rotation.x;
    r.rotation[1] = row.rotation.y;
    r.rotation[2] = row.rotation.z;
    r.rotation[3] = row.rotation.w;
    // The physics type from the model decides whether vehicle fields are filled and which layout
    // WriteEntityUpdateRecord writes.
    int physics = GetEntityPhysicsTypeFromModel(e->m_Type, index);
    if (physics == kPhysicsTypeVehicle)
        FillVehicleFields(*e, r);
    WriteEntityUpdateRecord(out, r, physics);
}

// Velocities are filled only when a physics vehicle exists; otherwise they stay zero from r{}. RPM
// is clamped to 0..10000 and scaled to a byte, so 5000 gives 127. Wheel spin ×10 is clamped to
// ±100, so 3.5 gives 35 and -12 gives -100. Entities that are not treaded vehicles send 0 for
// both.
void CServer::FillVehicleFields(CBaseEntity& e, EntityUpdateRecord& r)
{
    if (e.m_pVehicle != nullptr)
    {
        D3DXVECTOR3 angular, linear;
        CHavok::GetVehicleVelocities(&angular, &linear, e.m_pVehicle);
        r.linearVelocity[0] = linear.x;
        r.linearVelocity[1] = linear.y;
        r.linearVelocity[2] = linear.z;
        r.angularVelocity[0] = angular.x;
        r.angularVelocity[1] = angular.y;
        r.angularVelocity[2] = angular.z;
    }
    r.vehicleFlag = e.m_bHorn;
    float engine = 0.0f, steering = 0.0f;
    if (auto* vehicle = dynamic_cast<CTreadedVehicleEntity*>(&e))
    {
        engine = vehicle->m_EngineRPM;
        steering = vehicle->m_WheelSpin;
    }
    r.vehicleValue1 = uint8_t(int(std::clamp(engine, 0.0f, 10000.0f) / 10000.0f * 255.0f));
    r.vehicleValue2 = int8_t(std::clamp(int(steering * 10.0f), -100, 100));
}

// For each in-use player with an address, builds one update from the due entities: a valid row, a
// live entity, and more than 50 ms since the last send to that player. No packet goes out when
// none are due.
void CServer::SendNetworkedEntities()
{
    if (m_pPeer == nullptr)
        return;
    double now = GetTimerTime();
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
    {
        if (m_PlayerAddresses[slot] == UNASSIGNED_SYSTEM_ADDRESS || m_PlayerInUse[slot] != 1)
            continue;
        int due[kSharedEntitySlots];
        int count = 0;
        for (int index = 0; index < kSharedEntitySlots; ++index)
            if (m_CurrentStates[index].valid && g_pEntities[index] != nullptr && now - m_SentTimes[slot][index] > kEntitySendIntervalMs)
                due[count++] = index;
        if (count == 0)
            continue;
        BitStream out;
        WriteEntityUpdateHeader(out, uint16_t(count));
        for (int i = 0; i < count; ++i)
        {
            WriteEntityRecord(out, slot, due[i]);
            // The send time and sent state are recorded as the record is written. The next mask
            // therefore compares against this row, even if this unreliable packet is lost.
            m_SentTimes[slot][due[i]] = now;
            m_SentStates[slot][due[i]] = m_CurrentStates[due[i]];
        }
        m_pPeer->Send(&out, HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 15, m_PlayerAddresses[slot], false);
    }
}

// Sends one player a reliable full list of every shared slot, with empty slots written as null
// entries. It does not read or change the send tables.
void CServer::SendEntitySnapshot(int slot)
{
    if (slot < 0 || slot >= kMaxPlayerSlots || m_pPeer == nullptr || m_PlayerAddresses[slot] == UNASSIGNED_SYSTEM_ADDRESS ||
        m_PlayerInUse[slot] == 0)
        return;
    BitStream out;
    WriteSnapshotHeader(out);
    for (int index = 0; index < kSharedEntitySlots; ++index)
    {
        CBaseEntity* e = g_pEntities[index];
        if (e == nullptr)
        {
            WriteSnapshotSlot(out, nullptr);
            continue;
        }
        AddEntityRecord r{ index, e->m_vPosition.x, e->m_vPosition.y, e->m_vPosition.z, e->m_Type, e->m_Team,
                           m_CurrentStates[index].groupValue, m_CurrentStates[index].ownerSlot };
        WriteSnapshotSlot(out, &r);
    }
    m_pPeer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 15, m_PlayerAddresses[slot], false);
}

// Announces the entity to everyone, then resets its row and copies it into every player's sent
// state, so the first update's mask compares against what the add carried. Out-of-range indexes do
// nothing. The row is set even without a peer.
void CServer::SendAddEntity(int entity, int type, float x, float y, float z, uint8_t team, int32_t groupValue, uint8_t owner)
{
    if (entity < 0 || entity >= kSharedEntitySlots)
        return;
    if (m_pPeer != nullptr)
    {
        BitStream out;
        WriteAddEntity(out, AddEntityRecord{ entity, x, y, z, type, team, groupValue, owner });
        m_pPeer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 15, UNASSIGNED_SYSTEM_ADDRESS, true);
    }
    NetEntityState& row = m_CurrentStates[entity];
    ResetNetEntityState(row, entity);
    row.entityType = type;
    row.position = D3DXVECTOR3(x, y, z);
    row.team = team;
    row.ownerSlot = owner;
    row.groupValue = groupValue;
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        m_SentStates[slot][entity] = row;
}

// Removes the entity for everyone and writes the reset row into every player's sent state.
// Out-of-range indexes do nothing.
void CServer::SendRemoveEntity(int entity)
{
    if (entity < 0 || entity >= kSharedEntitySlots)
        return;
    if (m_pPeer != nullptr)
    {
        BitStream out;
        WriteRemoveEntity(out, entity);
        m_pPeer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 15, UNASSIGNED_SYSTEM_ADDRESS, true);
    }
    ResetNetEntityState(m_CurrentStates[entity], entity);
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        m_SentStates[slot][entity] = m_CurrentStates[entity];
}

// Fills the records as seen by one recipient; ownSlot tells the client which record is its own.
// Each slot record is zeroed first, and m_pPeer must be non-null.
void CServer::FillPlayerRecords(int recipient, PlayerRecordsMessage& m)
{
    m.matchState = m_ServerState;
    m.victoryScore = m_VictoryScore;
    m.serverValue = uint8_t(std::clamp(m_ServerStateValue, 0, 255));
    m.ownSlot = int8_t(recipient);
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
    {
        PlayerRecord& p = m.slots[slot];
        memset(&p, 0, sizeof(p));
        p.present = m_PlayerAddresses[slot] != UNASSIGNED_SYSTEM_ADDRESS && m_PlayerInUse[slot] != 0;
        if (!p.present)
            continue;
        int ping = m_pPeer->GetAveragePing(m_PlayerAddresses[slot]);
        // A negative average ping becomes 9999, and larger values are capped at 9999. The result
        // is stored in m_PlayerPing, which PrintPlayerList also reads.
        m_PlayerPing[slot] = uint16_t(ping < 0 ? 9999 : std::min(ping, 9999));
        p.x = m_PlayerViewpoint[slot].x;
        p.y = m_PlayerViewpoint[slot].y;
        p.z = m_PlayerViewpoint[slot].z;
        p.framesPerSecond = m_PlayerFPS[slot];
        // The name length is capped at kMaxWireNameLength and the name is copied without a
        // terminator.
        p.nameLength = int8_t(strnlen(m_PlayerNames[slot], kMaxWireNameLength));
        memcpy(p.name, m_PlayerNames[slot], size_t(p.nameLength));
        p.kills = m_PlayerKills[slot];
        p.deaths = m_PlayerDeaths[slot];
        p.score = m_PlayerScore[slot];
        p.ping = m_PlayerPing[slot];
        p.spectating = m_PlayerSpectating[slot] != 0;
        p.slotValue = m_PlayerSpare[slot];
        p.team = m_PlayerTeam[slot];
        p.controlledEntity = m_PlayerControlledEntity[slot];
        p.characterEntity = m_PlayerSoldierEntity[slot];
        int own = m_PlayerSoldierEntity[slot];
        p.money = own >= 0 && own < kMaxEntities && g_pEntities[own] != nullptr ? g_pEntities[own]->m_Cash : 0;
        p.onlineXP = m_PlayerSteamStats[slot].loaded ? m_PlayerSteamStats[slot].onlineXP : 0;
        p.steamId = m_PlayerSteamID[slot];
    }
}

void CServer::SendClientNames()
{
    if (m_pPeer == nullptr)
        return;
    // One message is reused for every recipient; FillPlayerRecords overwrites its header and
    // zeroes each slot record, so nothing from the previous recipient carries over.
    PlayerRecordsMessage m;
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
    {
        if (m_PlayerAddresses[slot] == UNASSIGNED_SYSTEM_ADDRESS || m_PlayerInUse[slot] == 0)
            continue;
        FillPlayerRecords(slot, m);
        BitStream out;
        WritePlayerRecords(out, m);
        m_pPeer->Send(&out, MEDIUM_PRIORITY, UNRELIABLE_SEQUENCED, 4, m_PlayerAddresses[slot], false);
    }
}

void CServer::SendGameState()
{
    if (m_pPeer == nullptr)
        return;
    GameStateMessage m{};
    m.gameplayMode = m_GameplayMode;
    m.hour = uint8_t(g_GameWorld.m_Hour);
    m.minute = uint8_t(g_GameWorld.m_Minute);
    m.weatherType = m_WeatherType;
    // Milliseconds since StartGame are subtracted from kBankHeistTimeMs.
    m.heistTimeLeft = kBankHeistTimeMs - (GetTimerTime() - g_ServerRoundStartTime);
    m.bankEntity = 0xFFFF;
    for (int gang = 0; gang < 3; ++gang)
        m.headquarters[gang] = uint16_t(g_SpecialBuildings.gangHqIndex[gang]);
    BitStream out;
    WriteGameState(out, m);
    m_pPeer->Send(&out, MEDIUM_PRIORITY, UNRELIABLE_SEQUENCED, 10, UNASSIGNED_SYSTEM_ADDRESS, true);
}

void CServer::SendVehicleSeats()
{
    if (m_pPeer == nullptr)
        return;
    // Static buffer filled with occupied seats only; count is how many entries are written.
    static SeatRecord seats[kMaxSeats];
    uint16_t count = 0;
    for (const SeatEntry& entry : g_SeatTable)
        if (entry.m_Seat != kSeatFree)
            seats[count++] = { uint16_t(entry.m_Occupant), uint16_t(entry.m_Vehicle), entry.m_Seat };
    BitStream out;
    WriteVehicleSeats(out, seats, count);
    m_pPeer->Send(&out, HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 12, UNASSIGNED_SYSTEM_ADDRESS, true);
}

// The log line needs a live victim, but the notice is sent either way.
void CServer::SendKillNotice(int victim, int killer, int32_t d1, int32_t d2, int32_t d3, uint8_t d4, float d5, float d6, uint8_t d7)
{
    if (victim >= 0 && victim < kMaxEntities && g_pEntities[victim] != nullptr)
        WriteGameServerLogQuiet("Killed entity #%d (%s)", victim, g_pEntities[victim]->m_Name);
    if (m_pPeer == nullptr)
        return;
    uint8_t bytes[kKillNoticeSize];
    EncodeKillNotice(KillNoticeMessage{ victim, killer, d1, d2, d3, d4, d5, d6, d7 }, bytes);
    m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(sizeof(bytes)), HIGH_PRIORITY, RELIABLE_ORDERED, 15,
                  UNASSIGNED_SYSTEM_ADDRESS, true);
}

// position must point to three floats.
void CServer::SendRespawn(int entity, const float* position)
{
    if (entity >= 0 && entity < kMaxEntities && g_pEntities[entity] != nullptr)
        WriteGameServerLogQuiet("Respawned entity #%d (%s)", entity, g_pEntities[entity]->m_Name);
    if (m_pPeer == nullptr)
        return;
    uint8_t bytes[kRespawnSize];
    EncodeRespawn(RespawnMessage{ entity, position[0], position[1], position[2] }, bytes);
    m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(sizeof(bytes)), HIGH_PRIORITY, RELIABLE_ORDERED, 15,
                  UNASSIGNED_SYSTEM_ADDRESS, true);
}

// A slot of -1 broadcasts to everyone. Any other slot must be in range and have an address, or
// nothing is sent.
void CServer::SendDamageNotice(int16_t entity, int16_t weaponModel, int slot)
{
    if (m_pPeer == nullptr)
        return;
    uint8_t bytes[kHitNoticeSize];
    EncodeHitNotice(HitNoticeMessage{ entity, weaponModel }, bytes);
    bool all = slot == -1;
    if (!all && (slot < 0 || slot >= kMaxPlayerSlots || m_PlayerAddresses[slot] == UNASSIGNED_SYSTEM_ADDRESS))
        return;
    m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(sizeof(bytes)), MEDIUM_PRIORITY, RELIABLE_SEQUENCED, 1,
                  all ? UNASSIGNED_SYSTEM_ADDRESS : m_PlayerAddresses[slot], all);
}

// Sends to everyone. Clip is clamped to 0..255 and reserve to 0..65535, so 300 rounds gives a clip
// of 255.
void CServer::BroadcastShot(int entity, const D3DXVECTOR3& start, const D3DXVECTOR3& direction, int32_t clip,
                            int32_t reserve)
{
    if (m_pPeer == nullptr || entity < 0 || entity >= kSharedEntitySlots)
        return;
    UseItemRelayMessage m{};
    m.entity = uint16_t(entity);
    const float values[6] = { start.x, start.y, start.z, direction.x, direction.y, direction.z };
    for (int i = 0; i < 6; ++i)
        memcpy(&m.values[i], &values[i], sizeof(float));
    m.clip = uint8_t(std::clamp(clip, 0, 255));
    m.reserve = uint16_t(std::clamp(reserve, 0, 65535));
    uint8_t bytes[kUseItemRelaySize];
    EncodeUseItemRelay(m, bytes);
    m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(sizeof(bytes)), HIGH_PRIORITY, RELIABLE_SEQUENCED, 10,
                  UNASSIGNED_SYSTEM_ADDRESS, true);
}

// Packets are received first so that input is applied before distances are updated and states
// captured. Every 100 ms the entity pass captures states and then sends them, so each update
// carries states from that same pass. The round update comes last, so StartNextGame runs after
// this frame's sends.
void CServer::Frame(double now)
{
    ReceivePackets();
    m_ServerState = 3;   // a game runs while the server frame runs
    UpdatePlayerDistances();
    if (now - m_LastEntityPass >= kEntityPassMs)
    {
        m_LastEntityPass = now;
        CaptureEntityStates();
        SendNetworkedEntities();
    }
    if (now - m_LastSlowPass >= kSlowPassMs)
    {
        m_LastSlowPass = now;
        SendGameState();
        SendVehicleSeats();
        SendClientNames();
    }
    if (now - m_LastStatisticsPass >= kStatisticsPassMs)
    {
        m_LastStatisticsPass = now;
        UpdateNetworkStatistics(now);
    }
    UpdateMasterLink(now);
    UpdateSteam(now);
    UpdateRound(now);
}

// The victim's player gets a death. A killer with no player slot gets nothing, and one with a slot
// must have a live entity, since k is dereferenced. Vehicle physics types earn 5 points, a human
// whose displayed weapon is 67 earns 15, and any other earns 10. The killer's player also gets a
// kill, the same amount of XP, and 1000 cash on the entity.
void CServer::CountKill(int victim, int killer)
{
    int victimSlot = GetPlayerSlotByEntity(victim);
    if (victimSlot != -1)
        ++m_PlayerDeaths[victimSlot];
    int killerSlot = GetPlayerSlotByEntity(killer);
    if (killerSlot == -1)
        return;
    CBaseEntity* k = g_pEntities[killer];
    int physics = k->GetPhysicsType();
    int points = 10;
    if (physics == kPhysicsTreaded || physics == kPhysicsWheeled || physics == kPhysicsHelicopter ||
        physics == kPhysicsAirplane || physics == kPhysicsWatercraft || physics == kPhysicsZeppelin)
        points = 5;
    else if (physics == kPhysicsHuman && k->getDisplayableCurrentWeapon() == 67)
        points = 15;
    ++m_PlayerKills[killerSlot];
    m_PlayerScore[killerSlot] += points;
    m_PlayerSteamStats[killerSlot].onlineXP += points;
    k->m_Cash += 1000;
}
