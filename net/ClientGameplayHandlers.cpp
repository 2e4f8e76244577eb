// The game client's handlers of the server's gameplay messages: the seat
// table, hits, speech, purchases, another player's use of an item, respawns
// and given weapons. Each needs the connection, checks its record and the
// entities it names before it changes anything, and drops a bad one with a
// line.
#include "net/Client.h"
#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCombatServices.h"
#include "entities/EntityDamage.h"
#include "entities/EntityTable.h"
#include "net/ClientServices.h"
#include "platform/net/BitStream.h"
#include "platform/net/RakPeer.h"
#include "render/Camera.h"
#include "world/ControlModes.h"
#include "world/VehicleSeats.h"
#include "world/WorldRulesServices.h"

#include <cmath>
#include <cstring>

namespace
{
    // Applies the server's gameplay messages to the local world. Each handler decodes the packet
    // held in m_pPacket, then rejects a short record, a value that is not a finite float, or an
    // index outside the entity table, and only after that changes entities, the seat table or the
    // player's inventory. SharedEntity and TableEntity turn any index outside their range into a
    // null pointer, so a handler that finds no entity just stops. The seat handler rebuilds
    // g_SeatTable in full, then compares the controlled entity's seat before and after to detect
    // entering or leaving a vehicle. Purchase results and relayed item use write their ammunition
    // counts into inventory slot 0.
    const double kHealthMessageMs = 1500.0;
    const double kKillPopupMs = 2500.0;
    // Special purchase rows, tested before the weapon range in HandlePurchaseResultPacket.
    // kRowHealth with a completed purchase only plays the health cue; otherwise it and
    // kRowKeepWeapon keep the weapon and only refresh ammunition.
    const int32_t kRowHealth = -1;
    const int32_t kRowRefused = 10;    // the empty hand: the server refused the purchase
    const int32_t kRowKeepWeapon = -4;
    const int32_t kFirstWeaponRow = 0;
    const int32_t kLastWeaponRow = 19;

    // Any index below zero, or at kSharedEntitySlots and above, gives nullptr, so callers test
    // only for null.
    CBaseEntity* SharedEntity(int32_t index)
    {
        return index >= 0 && index < kSharedEntitySlots ? g_pEntities[index] : nullptr;
    }

    // Same as SharedEntity but over the whole table up to kMaxEntities; seat records are checked
    // against this wider range.
    CBaseEntity* TableEntity(int32_t index)
    {
        return index >= 0 && index < kMaxEntities ? g_pEntities[index] : nullptr;
    }

    bool IsWeaponRow(int32_t row)
    {
        return row >= kFirstWeaponRow && row <= kLastWeaponRow;
    }

    // The seat row in which the controlled entity sits, -1 for none.
    int32_t ControlledSeat()
    {
        if (g_pControlledEntity == nullptr)
            return -1;
        return FindSeatByOccupant(g_pControlledEntity->m_ID);
    }

    // Writes the clip and reserve of inventory slot 0 only; the other slots are untouched.
    void SetFirstSlotAmmunition(CBaseEntity& e, int32_t clip, int32_t reserve)
    {
        e.m_Inventory[0].m_Clip = clip;
        e.m_Inventory[0].m_Reserve = reserve;
    }
}

// Acts only when connected and the record decodes in full. A popup naming the victim's type
// appears only when the local player's entity is the killer.
void CClient::HandleKillPacket()
{
    if (!IsConnected())
        return;
    KillNoticeMessage m;
    if (!DecodeKillNotice(m_pPacket->data, m_pPacket->length, m))
    {
        g_Console.Printf("CClient::Short kill notice dropped.");
        return;
    }
    // The direction travels as the bits of three floats, as in the shots.
    float direction[3];
    const int32_t bits[3] = { m.detail1, m.detail2, m.detail3 };
    // memcpy keeps the bits unchanged; for example, the int 0x3F800000 becomes the float 1.0.
    for (int i = 0; i < 3; ++i)
        memcpy(&direction[i], &bits[i], sizeof(float));
    // Checked after the copy and before any entity is touched, so a NaN or infinite direction,
    // detail5 or detail6 drops the whole notice and KillEntity never sees it.
    if (!std::isfinite(direction[0]) || !std::isfinite(direction[1]) || !std::isfinite(direction[2]) ||
        !std::isfinite(m.detail5) || !std::isfinite(m.detail6))
    {
        g_Console.Printf("CClient::Kill notice for entity %d dropped: a value is not a number.", m.victim);
        return;
    }
    CBaseEntity* victim = SharedEntity(m.victim);
    CBaseEntity* player = g_pControlledEntity;
    // A killer of -1 never matches a real ID; the victim must also exist here, since its type
    // names the popup.
    if (m.killer != -1 && player != nullptr && player->m_ID == m.killer && victim != nullptr)
        g_EntityCombatServices.m_pfnShowPopupMessage(GetTextNameFromEntityEnum(victim->m_Type), 0, kKillPopupMs, 0);
    // Also true when the player's parent entity is the victim, so the killer is recorded when that
    // parent dies.
    if (player != nullptr &&
        (player->m_ID == m.victim || (player->m_pParent != nullptr && player->m_pParent->m_ID == m.victim)))
        NoteOwnKiller(m.killer);
    // A victim absent on this client is skipped, but the killer note above has already been made.
    if (victim != nullptr)
        KillEntity(victim, D3DXVECTOR3(direction[0], direction[1], direction[2]), m.detail4, m.killer, false,
                   m.detail5, m.detail6, m.detail7 != 0);
}

// The killer is named by the last player in use who controls it; an entity
// no player controls is the computer's.
void CClient::NoteOwnKiller(int32_t killer)
{
    m_KilledBy.killerEntity = killer;
    // Defaults before the search: -1 means no killer, and any other entity counts as the computer
    // until a player slot claims it.
    m_KilledBy.killerSlot = killer == -1 ? kKilledByNobody : kKilledByComputer;
    CopyWireText(m_KilledBy.killerName, kPlayerNameLength, killer == -1 ? "????" : "CPU AI");
    // The loop runs only for a real killer and does not break, so if two slots claim the same
    // entity the higher slot wins; e.g. slots 2 and 5 both controlling entity 17 name slot 5.
    for (int slot = 0; killer != -1 && slot < kMaxPlayerSlots; ++slot)
        if (m_PlayerInUse[slot] && m_PlayerControlledEntity[slot] == killer)
        {
            m_KilledBy.killerSlot = slot;
            CopyWireText(m_KilledBy.killerName, kPlayerNameLength, m_PlayerNames[slot]);
        }
    m_KilledBy.startTime = GetTimerTime();
    m_KilledBy.displayTime = kKilledByDisplayMs;
}

void CClient::HandleVehicleSeatsPacket()
{
    if (!IsConnected())
        return;
    BitStream in(m_pPacket->data, m_pPacket->length, false);
    // static keeps the kMaxSeats records off the stack; the reader overwrites them on each
    // message.
    static SeatRecord seats[kMaxSeats];
    int count = 0;
    // A malformed message leaves the existing seat table as it was, because the reset comes only
    // after a successful read.
    if (!ReadVehicleSeats(in, seats, kMaxSeats, count))
    {
        g_Console.Printf("CClient::Bad vehicle seat message (%u bytes) dropped.", m_pPacket->length);
        return;
    }
    // The player's seat and vehicle are read before ResetVehicleSeats clears the table, because
    // the old row is gone afterwards; NoteOwnSeatChange needs both to tell entering from leaving.
    const int32_t before = ControlledSeat();
    const int32_t vehicleBefore = before >= 0 ? g_SeatTable[before].m_Vehicle : -1;
    ResetVehicleSeats();
    // row advances only for kept records, so the table stays packed: of records A, B, C with B's
    // vehicle missing, A goes to row 0 and C to row 1.
    int row = 0;
    for (int i = 0; i < count; ++i)
    {
        CBaseEntity* occupant = TableEntity(seats[i].occupant);
        // A row marked free would hide its occupant from the table.
        if (occupant == nullptr || TableEntity(seats[i].vehicle) == nullptr || seats[i].seat == kSeatFree)
            continue;
        g_SeatTable[row] = SeatEntry{ int16_t(seats[i].vehicle), int16_t(seats[i].occupant), seats[i].seat };
        // Each kept occupant's m_Seat gets its packed row, not its index in the message.
        occupant->m_Seat = row;
        ++row;
    }
    NoteOwnSeatChange(before >= 0, vehicleBefore);
}

// The player got into a vehicle or out of one: the seat time, the cue and
// the camera, as offline; on leaving, the soldier steps out beside the door.
void CClient::NoteOwnSeatChange(bool wasSeated, int32_t vehicleBefore)
{
    CBaseEntity* player = g_pControlledEntity;
    const int32_t after = ControlledSeat();
    const bool seated = after >= 0;
    // Returns when there is no player or the seated state is unchanged; e.g. moving from one seat
    // to another leaves wasSeated and seated both true.
    if (player == nullptr || seated == wasSeated)
        return;
    // On entering, the vehicle comes from the new seat row; on leaving, it is the vehicle recorded
    // before the reset, since the player has no row any more.
    CBaseEntity* car = TableEntity(seated ? g_SeatTable[after].m_Vehicle : vehicleBefore);
    player->m_SeatTime = GetTimerTime();
    if (!seated && car != nullptr)
    {
        // The first matrix row is used as the vehicle's right axis. Normalising it makes the step
        // exactly kVehicleExitDistance: an axis of (2, 0, 0) becomes (1, 0, 0), and a player at
        // (10, 0, 5) moves to (10 - kVehicleExitDistance, 0, 5).
        const float* right = car->m_matOrientation.m[0];
        D3DXVECTOR3 axis(right[0], right[1], right[2]);
        D3DXVec3Normalize(&axis, &axis);
        const D3DXVECTOR3 exit = player->m_vPosition - axis * kVehicleExitDistance;
        player->SetPosition(exit.x, exit.y, exit.z);
    }
    // The cue plays after the move, so on leaving it sounds at the exit point.
    if (car != nullptr)
        g_WorldRulesServices.m_pfnPlayEnterVehicleCue(car->m_Type, player->m_vPosition);
    // Set both on entering and on leaving.
    g_fOrbitCameraDistance = kOrbitDistanceInVehicle;
}

void CClient::HandleHitNotice()
{
    HitNoticeMessage m;
    if (!DecodeHitNotice(m_pPacket->data, m_pPacket->length, m))
    {
        g_Console.Printf("CClient::Short hit notice dropped.");
        return;
    }
    // Only the controlled entity's last hit time changes; a notice naming any other entity has no
    // effect.
    if (g_pControlledEntity != nullptr && g_pControlledEntity->m_ID == m.entity)
        g_pControlledEntity->m_LastHitTime = GetTimerTime();
}

void CClient::HandleSpeakPacket()
{
    if (!IsConnected())
        return;
    SpeakMessage m;
    if (!DecodeSpeak(MSG_SPEAK_RELAY, m_pPacket->data, m_pPacket->length, m))
    {
        g_Console.Printf("CClient::Short speak message dropped.");
        return;
    }
    // Control characters are removed before the text reaches the entity; an unknown or
    // out-of-range entity index drops the text.
    StripControlCharacters(m.text);
    if (CBaseEntity* e = SharedEntity(m.entity))
        e->SetSpeechText(m.text);
}

void CClient::HandlePurchaseResultPacket()
{
    PurchaseResultMessage m;
    // The record is decoded before the connection and player are checked.
    if (!DecodePurchaseResult(m_pPacket->data, m_pPacket->length, m))
    {
        g_Console.Printf("CClient::Short purchase result dropped.");
        return;
    }
    CBaseEntity* player = g_pControlledEntity;
    if (!IsConnected() || player == nullptr)
        return;
    // Cases are tested in order: a completed health purchase, then the refused row, then weapon
    // rows. A health row without purchase 1 and the keep-weapon row skip GiveWeapon and only
    // refresh slot 0.
    if (m.row == kRowHealth && m.purchase == 1)
    {
        g_ClientServices.m_pfnPlayCue("Pill_Bottle_Use");
        g_ClientServices.m_pfnShowScreenMessage("Your health is now 100%", kHealthMessageMs);
        return;
    }
    // Tested before the weapon range, so row 10 never gives a weapon even though it lies inside 0
    // to 19.
    if (m.row == kRowRefused)
    {
        if (m.purchase == 1)
        {
            g_ClientServices.m_pfnPlayCue("Purchase_Invalid");
            g_Console.Printf("Server rejected purchase attempt!");
        }
        return;
    }
    if (m.row != kRowKeepWeapon && m.row != kRowHealth)
    {
        if (!IsWeaponRow(m.row))
        {
            g_Console.Printf("CClient::Purchase result with weapon row %d refused: outside the weapon table.", m.row);
            return;
        }
        // The weapon is given before the ammunition below is written, so this message's counts are
        // the last write to slot 0.
        player->GiveWeapon(-1, m.row, false);
    }
    InventorySlot& slot = player->m_Inventory[0];
    SetFirstSlotAmmunition(*player, m.clip, m.reserve);
    // Every result that reaches this point sets flags 0 to 2 and clears flags 3 to 9, whatever the
    // row.
    const uint8_t state[4] = { 1, 1, 1, 0 };
    for (int i = 0; i < 4; ++i)
        slot.m_Flags[i] = state[i];
    for (int i = 4; i < 10; ++i)
        slot.m_Flags[i] = 0;
    // The valid cue sounds only when purchase is 1; other results update silently.
    if (m.purchase == 1)
        g_ClientServices.m_pfnPlayCue("Purchase_Valid");
}

void CClient::HandleUseItemPacket()
{
    if (!IsConnected())
        return;
    UseItemRelayMessage m;
    if (!DecodeUseItemRelay(m_pPacket->data, m_pPacket->length, m))
    {
        g_Console.Printf("CClient::Short use-item message dropped.");
        return;
    }
    CBaseEntity* e = SharedEntity(m.entity);
    // A relay naming the controlled entity changes nothing here.
    if (e == nullptr || e == g_pControlledEntity)
        return;
    // The six values are the point and the direction, in the order SendUseItem packs them. The
    // first value that is not finite drops the message before UseItem runs.
    float v[6];
    for (int i = 0; i < 6; ++i)
    {
        memcpy(&v[i], &m.values[i], sizeof(float));
        if (!std::isfinite(v[i]))
        {
            g_Console.Printf("CClient::Use-item message for entity %d dropped: a value is not a number.", m.entity);
            return;
        }
    }
    e->UseItem(0, 0, nullptr, 0, v[0], v[1], v[2], v[3], v[4], v[5]);
    // Written after UseItem, so the server's counts replace whatever the use changed.
    SetFirstSlotAmmunition(*e, m.clip, m.reserve);
}

void CClient::HandleRespawnPacket()
{
    if (!IsConnected())
        return;
    RespawnMessage m;
    if (!DecodeRespawn(m_pPacket->data, m_pPacket->length, m))
    {
        g_Console.Printf("CClient::Short respawn message dropped.");
        return;
    }
    CBaseEntity* e = SharedEntity(m.entity);
    if (e == nullptr)
        return;
    // m.entity is inside the shared slots here because SharedEntity returned an entity; the
    // previous state's time is zeroed before the entity is placed at the new point.
    m_PreviousStates[m.entity].time = 0.0;
    RespawnEntity(nullptr, e, m.x, m.y, m.z);
}

void CClient::HandleGiveWeapon()
{
    GiveWeaponMessage m;
    if (!DecodeGiveWeapon(m_pPacket->data, m_pPacket->length, m))
    {
        g_Console.Printf("CClient::Short give-weapon message dropped.");
        return;
    }
    // Only flag 1 gives a weapon. kRowKeepWeapon or a missing controlled entity ends quietly,
    // while a row outside 0 to 19 is logged.
    if (g_pControlledEntity == nullptr || m.flag != 1 || m.weapon == kRowKeepWeapon)
        return;
    if (!IsWeaponRow(m.weapon))
    {
        g_Console.Printf("CClient::Given weapon row %d refused: outside the weapon table.", m.weapon);
        return;
    }
    g_pControlledEntity->GiveWeapon(-1, m.weapon, false);
}
