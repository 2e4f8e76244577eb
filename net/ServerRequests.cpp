// The game server's handlers of the players' requests that act on their own
// soldier: reload, speak, use item, release of control, drop, and the weapon
// request that nothing sends (vehicles, purchases and pick-ups are in
// net/ServerPurchases.cpp). Every request is checked before it acts: the
// sender must be a player, the request arrive no faster than its client
// limit allows (a quarter more for jitter; speak and use at most 10 a
// second), and name only what the sender controls. A refused request
// changes nothing and logs one line naming the player, the message and the
// reason, at most one a second per player and reason.
#include "net/Server.h"

#include "engine/EngineTimer.h"
#include "engine/ServerLog.h"
#include "entities/BaseEntity.h"
#include "entities/EntityInventory.h"
#include "entities/EntityTable.h"
#include "net/GameMessages.h"
#include "platform/net/RakPeer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    const double kJitterShare       = 1.25;     // a request may come this much faster than its client limit
    const int    kPerSecondLimit    = 10;       // speak and use item
    const double kSecondMs          = 1000.0;
    const int    kLastDropSlot      = 7;

    CBaseEntity* SharedEntityAt(int index)
    {
        return index >= 0 && index < kSharedEntitySlots ? g_pEntities[index] : nullptr;
    }

    // The smallest spacing the server accepts for a request kind, from the
    // client's own limit; 0 for the kinds counted per second.
    double MinimumSpacingMs(uint8_t id)
    {
        switch (id)
        {
        case MSG_RELOAD_REQUEST:    return 1000.0 / kJitterShare;
        case MSG_DROP_ITEM_REQUEST: return 250.0 / kJitterShare;
        case MSG_RELEASE_CONTROL:   return 1000.0 / kJitterShare;
        case MSG_CHANGE_VEHICLE:    return 1000.0 / kJitterShare;
        case MSG_BUY_REQUEST:       return 500.0 / kJitterShare;
        case MSG_PICK_UP_REQUEST:   return 250.0 / kJitterShare;
        default:                    return 0.0;
        }
    }
}

const char* const CServer::kRefusalTexts[kRefusalCount] = {
    "refused: too fast",          "refused: no controlled entity", "refused: not its own entity",
    "refused: not a number",      "refused: nothing sends it",     "refused: short message",
    "names another entity; spoken as its own", "refused: not a vehicle", "refused: out of reach",
    "refused: not an item",
};

int CServer::RequestKind(uint8_t id)
{
    static const uint8_t kKinds[kRequestKinds] = { MSG_RELOAD_REQUEST,    MSG_SPEAK,          MSG_USE_ITEM,
                                                   MSG_RELEASE_CONTROL,   MSG_DROP_ITEM_REQUEST, MSG_CHANGE_VEHICLE,
                                                   MSG_BUY_REQUEST,       MSG_PICK_UP_REQUEST };
    for (int kind = 0; kind < kRequestKinds; ++kind)
        if (kKinds[kind] == id)
            return kind;
    return -1;
}

void CServer::ResetRequestChecks(int slot)
{
    for (RequestRate& rate : m_RequestRates[slot])
        rate = RequestRate();
    m_DroppedRequests[slot] = 0;
    for (double& last : m_LastRefusalLog[slot])
        last = -1.0e12;
}

void CServer::RefuseRequest(int slot, uint8_t id, Refusal reason)
{
    const double now = GetTimerTime();
    double& last = m_LastRefusalLog[slot][reason];
    if (now - last < kSecondMs)
        return;
    last = now;
    WriteGameServerLog("WARNING: Player '%s' sent message %u, %s.", m_PlayerNames[slot], unsigned(id),
                       kRefusalTexts[reason]);
}

// True when the request may act now; a request over its rate is counted
// and refused.
bool CServer::AdmitRequest(int slot, uint8_t id)
{
    const int kind = RequestKind(id);
    if (kind < 0)
        return true;
    const double now = GetTimerTime();
    RequestRate& rate = m_RequestRates[slot][kind];
    const double spacing = MinimumSpacingMs(id);
    bool admitted;
    if (spacing > 0.0)
    {
        admitted = now - rate.last >= spacing;
        if (admitted)
            rate.last = now;
    }
    else
    {
        if (now - rate.windowStart >= kSecondMs)
        {
            rate.windowStart = now;
            rate.count = 0;
        }
        admitted = rate.count < kPerSecondLimit;
        rate.count += admitted ? 1 : 0;
    }
    if (!admitted)
    {
        ++m_DroppedRequests[slot];
        RefuseRequest(slot, id, kRefusedTooFast);
    }
    return admitted;
}

// The sender's controlled entity, or null (refused) when it has none.
CBaseEntity* CServer::ControlledEntityFor(int slot, uint8_t id)
{
    CBaseEntity* e = SharedEntityAt(m_PlayerControlledEntity[slot]);
    if (e == nullptr)
        RefuseRequest(slot, id, kRefusedNoControlledEntity);
    return e;
}

void CServer::ProcessClientReloadItemRequestPacket(Packet* packet)
{
    const int slot = FindPlayerSlot(packet->systemAddress);
    if (slot == -1)
        return WriteGameServerLog("WARNING: Invalid player ID in CServer::ProcessClientReloadItemRequestPacket...");
    if (!AdmitRequest(slot, MSG_RELOAD_REQUEST))
        return;
    if (CBaseEntity* e = ControlledEntityFor(slot, MSG_RELOAD_REQUEST))
        e->Reload();
}

// The speaker is always the sender's controlled entity, whatever the
// message names; the text is terminated and cleaned before it is relayed.
void CServer::ProcessClientSpeakPacket(Packet* packet)
{
    const int slot = FindPlayerSlot(packet->systemAddress);
    SpeakMessage m;
    if (slot == -1 || !DecodeSpeak(MSG_SPEAK, packet->data, packet->length, m))
        return;
    if (!AdmitRequest(slot, MSG_SPEAK))
        return;
    const CBaseEntity* speaker = ControlledEntityFor(slot, MSG_SPEAK);
    if (speaker == nullptr)
        return;
    StripControlCharacters(m.text);
    if (m.entity != speaker->m_ID)
        RefuseRequest(slot, MSG_SPEAK, kSpokenAsOwn);
    m.entity = speaker->m_ID;
    WriteGameServerLog("<%s> Speak: %s", m_PlayerNames[slot], m.text);
    uint8_t bytes[kSpeakSize];
    EncodeSpeak(MSG_SPEAK_RELAY, m, bytes);
    m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(sizeof(bytes)), MEDIUM_PRIORITY, RELIABLE_SEQUENCED, 0,
                  UNASSIGNED_SYSTEM_ADDRESS, true);
}

// Use only the sender's controlled entity or the vehicle it sits in.
void CServer::ProcessClientUseItemPacket(Packet* packet)
{
    const int slot = FindPlayerSlot(packet->systemAddress);
    if (slot == -1)
        return WriteGameServerLog("WARNING: Invalid player ID in CServer::ProcessClientUseItemPacket...");
    UseItemMessage m;
    if (!DecodeUseItem(packet->data, packet->length, m))
        return RefuseRequest(slot, MSG_USE_ITEM, kRefusedShort);
    if (!AdmitRequest(slot, MSG_USE_ITEM))
        return;
    const int own = m_PlayerControlledEntity[slot];
    CBaseEntity* e = SharedEntityAt(m.entity);
    if (e == nullptr || own < 0 || (m.entity != own && m.entity != SeatedVehicleOf(own)))
        return RefuseRequest(slot, MSG_USE_ITEM, kRefusedNotOwnEntity);
    float v[6];
    for (int i = 0; i < 6; ++i)
    {
        const uint32_t bits = uint32_t(m.values[i]);
        memcpy(&v[i], &bits, sizeof(float));
        if (!std::isfinite(v[i]))
            return RefuseRequest(slot, MSG_USE_ITEM, kRefusedBadVector);
    }
    e->UseItem(0, 0, this, 1, v[0], v[1], v[2], v[3], v[4], v[5]);
}

// Nothing in the game sends the weapon request; answering it would hand a
// client any weapon it names.
void CServer::ProcessClientWeaponRequestPacket(Packet* packet)
{
    const int slot = FindPlayerSlot(packet->systemAddress);
    if (slot == -1)
        return WriteGameServerLog("WARNING: Invalid player ID in CServer::ProcessClientWeaponRequestPacket...");
    RefuseRequest(slot, MSG_WEAPON_REQUEST, kRefusedUnsent);
}

void CServer::SendGiveWeapon(int slot, int32_t weapon, int32_t value1, int32_t value2)
{
    if (slot < 0 || slot >= kMaxPlayerSlots || m_pPeer == nullptr || !m_PlayerInUse[slot])
        return;
    GiveWeaponMessage m{};
    m.flag = 1;
    m.weapon = weapon;
    m.values[0] = value1;
    m.values[1] = value2;
    uint8_t bytes[kGiveWeaponSize];
    EncodeGiveWeapon(m, bytes);
    m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(sizeof(bytes)), HIGH_PRIORITY, RELIABLE_ORDERED, 8,
                  m_PlayerAddresses[slot], false);
}

void CServer::ProcessClientUnControlEntityPacket(Packet* packet)
{
    const int slot = FindPlayerSlot(packet->systemAddress);
    if (slot == -1)
        return WriteGameServerLog("WARNING: Invalid player ID in CServer::ProcessClientUnControlEntityPacket...");
    if (!AdmitRequest(slot, MSG_RELEASE_CONTROL))
        return;
    const int own = m_PlayerControlledEntity[slot];
    if (own >= 0 && own < kSharedEntitySlots)
        m_CurrentStateTimes[own] = GetTimerTime();
    m_PlayerControlledEntity[slot] = -1;
    SendEntityControl(slot);
}

// The current inventory slot, 8 and 9 dropping slot 7.
void CServer::ProcessClientDropItemRequestPacket(Packet* packet)
{
    const int slot = FindPlayerSlot(packet->systemAddress);
    if (slot == -1)
        return WriteGameServerLog("WARNING: Invalid player ID in CServer::ProcessClientDropItemRequestPacket...");
    if (!AdmitRequest(slot, MSG_DROP_ITEM_REQUEST))
        return;
    CBaseEntity* e = ControlledEntityFor(slot, MSG_DROP_ITEM_REQUEST);
    if (e == nullptr)
        return;
    DropWeapon(e, std::clamp<int>(e->m_CurrentSlot, 0, kLastDropSlot), 0.0f, 0.0f, 0.0f, false);
}

void CServer::ServerSideUseItem()
{
    WriteGameServerLog("ServerSideUseItem() being ignored?!?");
}

void CServer::ProcessClientDamagePacket()
{
    WriteGameServerLog("ERROR! ProcessClientDamagePacket() Depreciated!!");
}

void CServer::ServerSideApplyDamage(int32_t entity, int32_t health)
{
    WriteGameServerLog("WARNING: Depreciated ServerSideApplyDamage %d, HP = %d", entity, health);
}
