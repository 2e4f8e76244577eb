// The game server's handlers of the requests that change what a player's
// soldier holds or where it sits: entering and leaving a vehicle, buying
// from the weapon table and picking an item up. The checks of the other
// requests hold here too (net/ServerRequests.cpp): a player acts only
// through its own controlled soldier, at the request's rate; a vehicle and
// a pick-up must be within the reach at which the game offers them offline,
// and cash is compared as a signed number, so it never goes below a price.
#include "net/Server.h"

#include "engine/EngineTimer.h"
#include "engine/ServerLog.h"
#include "entities/BaseEntity.h"
#include "entities/EntityInventory.h"
#include "entities/EntityTable.h"
#include "entities/Interactions.h"
#include "net/GameMessages.h"
#include "platform/net/RakPeer.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"

#include <algorithm>

namespace
{
    const int32_t kNoWeaponRow       = 10;     // the answer row of a refused purchase
    const int32_t kHealthItem        = 226;
    const int32_t kFullHealth        = 100;
    const int32_t kFirstVehicleItem  = 175;
    const int32_t kLastVehicleItem   = 182;
    const int32_t kFirstDrugItem     = 227;
    const int32_t kLastDrugItem      = 230;
    const int32_t kKeepSlotZeroModel = 67;     // a holder of this model keeps inventory slot 0
    const int     kWeaponRows        = 20;

    CBaseEntity* SharedEntityAt(int index)
    {
        return index >= 0 && index < kSharedEntitySlots ? g_pEntities[index] : nullptr;
    }

    bool IsVehicleClass(int physics)
    {
        return (physics >= kPhysicsTreaded && physics <= kPhysicsWatercraft) || physics == kPhysicsZeppelin;
    }

    // The last weapon row whose pick-up is the entity type, or -1.
    int32_t FindWeaponRowByPickup(int32_t type)
    {
        int32_t found = -1;
        for (int32_t row = 0; row < kWeaponRows; ++row)
            if (g_WeaponTable[row].m_PickupModel == type)
                found = row;
        return found;
    }

    void TakeWeapon(CBaseEntity* e, int32_t source, int32_t row)
    {
        if (e->getDisplayableCurrentWeapon() != kKeepSlotZeroModel)
            DropWeapon(e, 0, 0.0f, 0.0f, 0.0f, false);
        e->GiveWeapon(source, row, true);
    }
}

void CServer::SendPurchaseResult(int slot, bool done, int32_t row, bool purchase)
{
    PurchaseResultMessage m{};
    m.done = done ? 1 : 0;
    m.row = row;
    m.purchase = purchase ? 1 : 0;
    if (done && row >= 0 && row < kWeaponRows)
    {
        m.clip = uint8_t(g_WeaponTable[row].m_ClipSize);
        m.reserve = uint16_t(g_WeaponTable[row].m_MaxReserve);
    }
    uint8_t bytes[kPurchaseResultSize];
    EncodePurchaseResult(m, bytes);
    m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(sizeof(bytes)), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                  m_PlayerAddresses[slot], false);
}

// Enter only a vehicle within reach that nobody sits in; leave only the
// vehicle the soldier sits in.
void CServer::ProcessClientChangeVehicleRequestPacket(Packet* packet)
{
    const int slot = FindPlayerSlot(packet->systemAddress);
    if (slot == -1)
        return WriteGameServerLog("WARNING: Invalid player ID in CServer::ProcessClientChangeVehicleRequestPacket...");
    ChangeVehicleMessage m;
    if (!DecodeChangeVehicle(packet->data, packet->length, m))
        return RefuseRequest(slot, MSG_CHANGE_VEHICLE, kRefusedShort);
    if (!AdmitRequest(slot, MSG_CHANGE_VEHICLE))
        return;
    CBaseEntity* soldier = ControlledEntityFor(slot, MSG_CHANGE_VEHICLE);
    if (soldier == nullptr)
        return;
    if (m.leave == 1)
    {
        if (ExitVehicle(soldier->m_ID))
            SendVehicleSeats();
        return;
    }
    CBaseEntity* vehicle = SharedEntityAt(m.vehicle);
    if (vehicle == nullptr || !IsVehicleClass(vehicle->GetPhysicsType()))
        return RefuseRequest(slot, MSG_CHANGE_VEHICLE, kRefusedNotAVehicle);
    if (!IsWithinInteractionReach(soldier, vehicle))
        return RefuseRequest(slot, MSG_CHANGE_VEHICLE, kRefusedOutOfReach);
    if (FindSeatByVehicle(vehicle->m_ID) != -1)
        return;   // taken: no answer
    if (EnterVehicle(soldier->m_ID, vehicle->m_ID))
        SendVehicleSeats();
}

void CServer::ProcessClientBuyItemRequestPacket(Packet* packet)
{
    const int slot = FindPlayerSlot(packet->systemAddress);
    if (slot == -1)
        return WriteGameServerLog("WARNING: Invalid player ID in CServer::ProcessClientBuyItemRequestPacket...");
    BuyRequestMessage m;
    if (!DecodeBuyRequest(packet->data, packet->length, m))
        return RefuseRequest(slot, MSG_BUY_REQUEST, kRefusedShort);
    if (!AdmitRequest(slot, MSG_BUY_REQUEST))
        return;
    CBaseEntity* e = ControlledEntityFor(slot, MSG_BUY_REQUEST);
    if (e == nullptr)
        return;
    const int32_t item = m.item;
    const int32_t row = FindWeaponRowByPickup(item);
    if (row == -1)
        return BuyOtherItem(slot, e, item);
    WriteGameServerLog("Client Buy Request from player '%s' [entity %d]...wants to purchase item '%s'", m_PlayerNames[slot],
                       e->m_ID, g_WeaponTable[row].m_Name);
    // Signed: a negative cash is below every price.
    if (double(e->m_Cash) < g_WeaponTable[row].m_Price)
        return SendPurchaseResult(slot, false, kNoWeaponRow, true);
    e->m_Cash = std::max<int32_t>(int32_t(double(e->m_Cash) - g_WeaponTable[row].m_Price), 0);
    TakeWeapon(e, -1, row);
    SendPurchaseResult(slot, true, row, true);
}

void CServer::BuyOtherItem(int slot, CBaseEntity* e, int32_t item)
{
    if (item >= kFirstVehicleItem && item <= kLastVehicleItem)
        return WriteGameServerLog("WARNING: Unable to purchase vehicles currently (CServer::ProcessClientBuyItemRequestPacket).");
    if (item >= kFirstDrugItem && item <= kLastDrugItem)
        return WriteGameServerLog(
            "WARNING: Unable to purchase re-sellable drugs currently (CServer::ProcessClientBuyItemRequestPacket).");
    if (item != kHealthItem)
        return WriteGameServerLog("WARNING: Unable to purchase entity %d (CServer::ProcessClientBuyItemRequestPacket).", item);
    const int32_t price = GetEntityPrice(kHealthItem);
    if (e->m_Cash < price)
        return SendPurchaseResult(slot, false, kNoWeaponRow, true);
    e->m_Cash -= price;
    e->m_Health = kFullHealth;
    SendPurchaseResult(slot, true, -1, true);
}

void CServer::ProcessClientPickUpItemRequestPacket(Packet* packet)
{
    const int slot = FindPlayerSlot(packet->systemAddress);
    if (slot == -1)
        return WriteGameServerLog("WARNING: Invalid player ID in CServer::ProcessClientPickUpItemRequestPacket...");
    PickUpRequestMessage m;
    if (!DecodePickUpRequest(packet->data, packet->length, m))
        return RefuseRequest(slot, MSG_PICK_UP_REQUEST, kRefusedShort);
    if (!AdmitRequest(slot, MSG_PICK_UP_REQUEST))
        return;
    CBaseEntity* e = ControlledEntityFor(slot, MSG_PICK_UP_REQUEST);
    CBaseEntity* item = SharedEntityAt(m.entity);
    if (e == nullptr)
        return;
    if (item == nullptr || item == e)
        return RefuseRequest(slot, MSG_PICK_UP_REQUEST, kRefusedNotAnItem);
    if (!IsWithinInteractionReach(e, item))
        return RefuseRequest(slot, MSG_PICK_UP_REQUEST, kRefusedOutOfReach);
    const int32_t row = FindWeaponRowByPickup(item->m_Type);
    if (row == -1)
        return;
    TakeWeapon(e, item->m_ID, row);
    RemoveEntity(g_pEntities[item->m_ID], false);
    SendPurchaseResult(slot, true, row, false);
}
