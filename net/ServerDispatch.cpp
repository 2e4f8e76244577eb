// The game server's receive side: the dispatcher, and the handlers of the
// messages a joined player sends while playing (viewpoint, status, own
// entity states, control requests, chat). Every handler finds the sender's
// slot first and checks the record before it changes anything.
#include "net/Server.h"
#include "engine/EngineTimer.h"
#include "engine/ServerLog.h"
#include "entities/BaseEntity.h"
#include "entities/EntityNetworkState.h"
#include "entities/EntityTable.h"
#include "entities/TreadedVehicleEntity.h"
#include "net/GameMessages.h"
#include "platform/net/BitStream.h"
#include "platform/net/RakPeer.h"
#include "world/VehicleSeats.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    // Turns degrees into radians for the second angle: 90 degrees becomes about 1.5708.
    const double kDegreesToRadians = 3.14159265358979 / 180.0;

    // The physics kinds MayControl treats as vehicles a player may take over when their seat is
    // free.
    bool IsVehiclePhysics(int physics)
    {
        return physics == kPhysicsTreaded || physics == kPhysicsWheeled || physics == kPhysicsHelicopter ||
               physics == kPhysicsAirplane || physics == kPhysicsWatercraft || physics == kPhysicsZeppelin;
    }

    CBaseEntity* SharedEntity(int index)
    {
        // Range-checks against the shared slots before reading the table, so an index from a
        // packet can be used without further checks; out of range gives null.
        return index >= 0 && index < kSharedEntitySlots ? g_pEntities[index] : nullptr;
    }
}

void CServer::ReceivePackets()
{
    if (m_pPeer == nullptr)
        return;
    // Drains every packet queued since the last call; each is freed right after its dispatch, so
    // handlers must not keep the packet.
    for (Packet* packet = m_pPeer->Receive(); packet != nullptr; packet = m_pPeer->Receive())
    {
        DispatchPacket(packet);
        m_pPeer->DeallocatePacket(packet);
    }
    // Runs after the queue is empty, so a join that arrived in this batch is counted before any
    // late joiner is dropped.
    DropLateJoiners(GetTimerTime());
}

void CServer::DispatchPacket(Packet* packet)
{
    if (packet->length == 0)
        return;
    // Messages failing the identifier check are logged with their first byte and sender and
    // dropped before any handler sees them.
    if (!IsTrustedIdentifier(packet->data, packet->length, packet->wasGeneratedLocally))
    {
        WriteGameServerLog("WARNING: Message [ %u ] from %s is no game message; dropped.", unsigned(packet->data[0]),
                           packet->systemAddress.ToString(true, ':'));
        return;
    }
    // Handlers get a copy; moving the copy's data pointer past the timestamp leaves the original
    // intact for DeallocatePacket.
    Packet view = *packet;
    if (view.data[0] == ID_TIMESTAMP)
    {
        // One byte and an 8-byte time, then the real message.
        if (view.length < 10)
        {
            WriteGameServerLog("WARNING: Time-stamped message of %u bytes from %s dropped.", view.length,
                               view.systemAddress.ToString(true, ':'));
            return;
        }
        view.data += 9;
        view.length -= 9;
        view.bitSize = view.length * 8;
    }
    switch (view.data[0])
    {
    case ID_NEW_INCOMING_CONNECTION:
        // A new connection is recorded as pending with its arrival time and told the server
        // version before any join request.
        AddPending(view.systemAddress, GetTimerTime());
        SendServerVersion(&view.systemAddress);
        break;
    case ID_DISCONNECTION_NOTIFICATION:
    case ID_CONNECTION_LOST:
        // The pending entry is removed even for connections that never joined; only joined players
        // are removed, with reason 1 for a clean disconnect and 0 for a lost link.
        ForgetPending(view.systemAddress);
        if (FindPlayerSlot(view.systemAddress) != -1)
            RemovePlayer(view.systemAddress, view.data[0] == ID_DISCONNECTION_NOTIFICATION ? 1 : 0);
        break;
    case ID_UNCONNECTED_PING:
    case ID_UNCONNECTED_PING_OPEN_CONNECTIONS:
        break;   // a game searching for servers; the network layer has answered it
    case MSG_CHAT:                ProcessClientChatPacket(&view); break;
    case MSG_JOIN_REQUEST:        ProcessClientJoinRequestPacket(&view); break;
    case MSG_VIEW_POSITION:       ProcessClientGamePacket(&view); break;
    case MSG_STATUS:              ProcessClientStatusPacket(&view); break;
    case MSG_ENTITY_REFERENCE:    ProcessClientEntityReferencePacket(&view); break;
    case MSG_CONTROL_REQUEST:     ProcessClientEntityControlRequestPacket(&view); break;
    case MSG_ENTER_WORLD_REQUEST: ProcessClientJoinGameWorldRequestPacket(&view); break;
    case MSG_RELOAD_REQUEST:      ProcessClientReloadItemRequestPacket(&view); break;
    case MSG_SPEAK:               ProcessClientSpeakPacket(&view); break;
    case MSG_USE_ITEM:            ProcessClientUseItemPacket(&view); break;
    case MSG_WEAPON_REQUEST:      ProcessClientWeaponRequestPacket(&view); break;
    case MSG_RELEASE_CONTROL:     ProcessClientUnControlEntityPacket(&view); break;
    case MSG_DROP_ITEM_REQUEST:   ProcessClientDropItemRequestPacket(&view); break;
    case MSG_CHANGE_VEHICLE:      ProcessClientChangeVehicleRequestPacket(&view); break;
    case MSG_BUY_REQUEST:         ProcessClientBuyItemRequestPacket(&view); break;
    case MSG_PICK_UP_REQUEST:     ProcessClientPickUpItemRequestPacket(&view); break;
    case MSG_REMOTE_CONSOLE:      ProcessClientRemoteConsolePacket(&view); break;
    default:
        WriteGameServerLog("CServer::Unhandled message [ %u ] [Length %u] from %s", unsigned(view.data[0]), view.length,
                           view.systemAddress.ToString(true, ':'));
        break;
    }
}

void CServer::ProcessClientGamePacket(Packet* packet)
{
    int slot = FindPlayerSlot(packet->systemAddress);
    if (slot == -1)
    {
        WriteGameServerLog("WARNING: Invalid player ID in CServer::ProcessClientGamePacket...");
        return;
    }
    ViewPositionMessage m;
    if (!DecodeViewPosition(packet->data, packet->length, m))
    {
        WriteGameServerLog("WARNING: Short view position from player '%s' dropped.", m_PlayerNames[slot]);
        return;
    }
    if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.z))
    {
        WriteGameServerLog("WARNING: View position of player '%s' is not a number; refused.", m_PlayerNames[slot]);
        return;
    }
    // The viewpoint is stored only after all three coordinates proved finite, so a NaN or infinity
    // never reaches it.
    m_PlayerViewpoint[slot] = D3DXVECTOR3(m.x, m.y, m.z);
}

void CServer::ProcessClientStatusPacket(Packet* packet)
{
    int slot = FindPlayerSlot(packet->systemAddress);
    if (slot == -1)
    {
        WriteGameServerLog("WARNING: Invalid player ID in CServer::ProcessClientStatusPacket...");
        return;
    }
    StatusMessage m;
    if (!DecodeStatus(packet->data, packet->length, m))
    {
        WriteGameServerLog("WARNING: Short status from player '%s' dropped.", m_PlayerNames[slot]);
        return;
    }
    // The full reported rate is kept, while the byte field saturates: 300 fps is stored as 255.
    m_PlayerReportedFPS[slot] = m.framesPerSecond;
    m_PlayerFPS[slot] = uint8_t(m.framesPerSecond > 255 ? 255 : m.framesPerSecond);
    uint8_t before = m_PlayerSpectating[slot];
    m_PlayerSpectating[slot] = m.spectating;
    // A spectator loses its controlled entity at once, whether or not the spectating value
    // changed.
    if (m.spectating != 0)
        m_PlayerControlledEntity[slot] = -1;
    // Notifies only on a change, so repeated status reports with the same value stay silent.
    if (before == m.spectating)
        return;
    char text[kMessageTextLength];
    // The text depends on whether the new value is exactly 1.
    snprintf(text, sizeof(text), m.spectating == 1 ? "%s is now a spectator" : "%s stopped spectating", m_PlayerNames[slot]);
    BroadcastNotification(text, 49, 1.0f, 1.0f, 1.0f, 1.0f);
}

bool CServer::HasControlledEntity(int slot) const
{
    // False for -1, for an index outside the shared slots, and for a slot whose entity is gone.
    return SharedEntity(m_PlayerControlledEntity[slot]) != nullptr;
}

int CServer::SeatedVehicleOf(int entity) const
{
    int seat = FindSeatByOccupant(entity);
    // Gives the vehicle whose seat holds the entity, or -1 when the entity sits in no seat.
    return seat >= 0 && seat < kMaxSeats ? g_SeatTable[seat].m_Vehicle : -1;
}

void CServer::ProcessClientEntityReferencePacket(Packet* packet)
{
    int slot = FindPlayerSlot(packet->systemAddress);
    if (slot == -1)
    {
        WriteGameServerLog("WARNING: Invalid player ID in CServer::ProcessClientEntityReferencePacket...");
        return;
    }
    BitStream in(packet->data, packet->length, false);
    uint16_t count = 0;
    if (!ReadEntityReferenceCount(in, count))
    {
        WriteGameServerLog("WARNING: Entity reference message of player '%s' has a bad count; dropped.", m_PlayerNames[slot]);
        return;
    }
    int controlled = HasControlledEntity(slot) ? m_PlayerControlledEntity[slot] : -1;
    // A player may report only its controlled entity and the vehicle that entity sits in; both are
    // worked out once before the loop.
    int vehicle = controlled == -1 ? -1 : SeatedVehicleOf(controlled);
    int skipped = 0;
    for (int i = 0; i < count; ++i)
    {
        uint16_t index = 0;
        // A bad index stops the loop instead of skipping, because each body's size depends on the
        // entity's physics, so the stream cannot be followed past an unknown entity.
        if (!ReadEntityReferenceIndex(in, index) || SharedEntity(index) == nullptr)
            break;
        CBaseEntity* entity = g_pEntities[index];
        int physics = entity->GetPhysicsType();
        EntityReferenceRecord r{};
        if (!ReadEntityReferenceBody(in, r, physics))
            break;
        // Bodies of entities the player does not control are still read so the stream advances,
        // then counted and ignored.
        if (index != controlled && index != vehicle)
        {
            ++skipped;
            continue;
        }
        ApplyEntityReference(slot, *entity, r, physics);
    }
    if (skipped > 0)
        WriteGameServerLog("WARNING: Player '%s' reported %d entities it does not control; skipped.", m_PlayerNames[slot], skipped);
}

void CServer::ApplyEntityReference(int slot, CBaseEntity& entity, const EntityReferenceRecord& r, int physics)
{
    int index = entity.m_ID;
    NetEntityState& row = m_CurrentStates[index];
    // Non-vehicle records are checked for NaN and infinity before the row is touched, so a refused
    // record leaves the row as it was.
    if (physics != kPhysicsTypeVehicle &&
        (!std::isfinite(r.position[0]) || !std::isfinite(r.position[1]) || !std::isfinite(r.position[2]) ||
         !std::isfinite(r.heading) || !std::isfinite(r.animationValue1) || !std::isfinite(r.animationValue2)))
    {
        WriteGameServerLog("WARNING: Player '%s' reported entity %d at a position that is not a number; refused.",
                           m_PlayerNames[slot], index);
        return;
    }
    double now = GetTimerTime();
    // The row is marked valid and stamped with the arrival time before the vehicle and non-vehicle
    // branches split.
    row.valid = 1;
    row.slot = index;
    row.time = now;
    m_CurrentStateTimes[index] = now;
    if (physics == kPhysicsTypeVehicle)
    {
        // Vehicle records carry only driver input, passed to the entity only for treaded vehicles;
        // non-finite input leaves the vehicle flag unchanged.
        if (!std::isfinite(r.driverValue1) || !std::isfinite(r.driverValue2))
            return;
        if (auto* vehicle = dynamic_cast<CTreadedVehicleEntity*>(&entity))
            vehicle->SetRemoteDriverInput(r.driverValue1, r.driverValue2, r.driverInput ? 1 : 0, now);
        row.vehicleFlag = r.entityFlag ? 1 : 0;
        return;
    }
    row.position = D3DXVECTOR3(r.position[0], r.position[1], r.position[2]);
    row.animationId1 = r.animationId1;
    row.animationId2 = r.animationId2;
    row.animationValue1 = r.animationValue1;
    row.animationValue2 = r.animationValue2;
    row.secondAngle = float(r.secondAngle * kDegreesToRadians);
    row.heading = r.heading;
    // Pushes the updated row into the entity; position and animation come only through this call,
    // not by writing the entity directly.
    UpdateEntityFromNetwork(nullptr, &entity, &row, true, false);
}

bool CServer::MayControl(int slot, int entity) const
{
    CBaseEntity* e = SharedEntity(entity);
    // Dead entities and indices outside the shared slots may never be taken.
    if (e == nullptr || e->m_State == kStateDead)
        return false;
    if (entity == m_PlayerSoldierEntity[slot])
        return true;
    // A vehicle that no other player's soldier is in.
    if (!IsVehiclePhysics(e->GetPhysicsType()))
        return false;
    int seat = FindSeatByVehicle(entity);
    // A vehicle with no seat record is free to take; one with a seat is free only when empty or
    // occupied by this player's own soldier.
    if (seat < 0)
        return true;
    int occupant = g_SeatTable[seat].m_Occupant;
    return occupant == -1 || occupant == m_PlayerSoldierEntity[slot];
}

void CServer::ProcessClientEntityControlRequestPacket(Packet* packet)
{
    int slot = FindPlayerSlot(packet->systemAddress);
    if (slot == -1)
    {
        WriteGameServerLog("WARNING: Invalid player ID in CServer::ProcessClientEntityControlRequestPacket...");
        return;
    }
    ControlRequestMessage m;
    if (!DecodeControlRequest(packet->data, packet->length, m))
    {
        WriteGameServerLog("WARNING: Short control request from player '%s' dropped.", m_PlayerNames[slot]);
        return;
    }
    if (!MayControl(slot, m.entity))
    {
        WriteGameServerLog("WARNING: Player '%s' asked to control entity %d, which is not its own; refused.",
                           m_PlayerNames[slot], m.entity);
        return;
    }
    // An entity some slot already controls, including the requester itself, is left alone without
    // a reply.
    if (GetPlayerSlotByEntity(m.entity) != -1)
        return;
    // The new control is stored before the reply, since SendEntityControl reads it from
    // m_PlayerControlledEntity.
    m_PlayerControlledEntity[slot] = int16_t(m.entity);
    SendEntityControl(slot);
}

void CServer::SendEntityControl(int slot)
{
    // Ignores out-of-range slots and a missing peer, so callers need not check them.
    if (slot < 0 || slot >= kMaxPlayerSlots || m_pPeer == nullptr)
        return;
    EntityControlMessage m{};
    m.entity = m_PlayerControlledEntity[slot];
    // Clip and reserve come from inventory slot 0 of the entity; with no valid entity, e.g. -1,
    // both are sent as zero.
    if (m.entity >= 0 && m.entity < kMaxEntities && g_pEntities[m.entity] != nullptr)
    {
        m.clip = uint8_t(g_pEntities[m.entity]->m_Inventory[0].m_Clip);
        m.reserve = uint16_t(g_pEntities[m.entity]->m_Inventory[0].m_Reserve);
    }
    uint8_t bytes[kEntityControlSize];
    EncodeEntityControl(m, bytes);
    // Sent to this player alone, as broadcast is false, on ordering channel 15.
    m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(sizeof(bytes)), HIGH_PRIORITY, RELIABLE_ORDERED, 15,
                  m_PlayerAddresses[slot], false);
}

int CServer::GetPlayerSlotByEntity(int entity) const
{
    if (entity < 0 || entity >= kMaxEntities || g_pEntities[entity] == nullptr)
        return -1;
    // A direct controller is found first; only when none exists is a treaded vehicle traced
    // through its occupant.
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        if (m_PlayerControlledEntity[slot] == entity)
            return slot;
    if (g_pEntities[entity]->GetPhysicsType() != kPhysicsTreaded)
        return -1;
    int seat = FindSeatByVehicle(entity);
    if (seat < 0 || g_SeatTable[seat].m_Occupant == -1)
        return -1;
    // The slot controlling the vehicle's occupant counts as the vehicle's controller, so a request
    // for an occupied tank is refused by the caller.
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        if (m_PlayerControlledEntity[slot] != -1 && m_PlayerControlledEntity[slot] == g_SeatTable[seat].m_Occupant)
            return slot;
    return -1;
}

void CServer::ProcessClientChatPacket(Packet* packet)
{
    int slot = FindPlayerSlot(packet->systemAddress);
    if (slot == -1)
    {
        WriteGameServerLog("WARNING: Invalid player ID in CServer::ProcessClientChatPacket...");
        return;
    }
    ChatMessage m;
    if (!DecodeChat(packet->data, packet->length, m))
    {
        WriteGameServerLog("WARNING: Short chat message from player '%s' dropped.", m_PlayerNames[slot]);
        return;
    }
    double now = GetTimerTime();
    // Messages closer than kChatIntervalMs to this slot's previous accepted message are dropped;
    // the time is updated only when a message is accepted.
    if (now - m_LastChatTime[slot] < kChatIntervalMs)
    {
        WriteGameServerLog("WARNING: Chat from player '%s' comes too fast; dropped.", m_PlayerNames[slot]);
        return;
    }
    m_LastChatTime[slot] = now;
    StripControlCharacters(m.text);
    // A message left empty by stripping is dropped without a log entry.
    if (m.text[0] == '\0')
        return;
    WriteGameServerLog("<%s> %s", m_PlayerNames[slot], m.text);
    // The sender's slot is written into the message so receivers can tell who spoke.
    m.slot = uint8_t(slot);
    uint8_t bytes[kChatMessageSize];
    EncodeChat(m, bytes);
    // Everyone but the sender, whose client shows its own line already.
    m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(sizeof(bytes)), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                  packet->systemAddress, true);
}
