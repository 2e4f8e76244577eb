// The soldier's interactions with what it touches, and the player's keys
// that carry them out (entities/Interactions.h).
#include "entities/Interactions.h"

#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "engine/KeyBindings.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "entities/GeometryTests.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameplayEventTriggers.h"
#include "world/GameplayEvents.h"
#include "world/VehicleSeats.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// Builds a soldier's list of offered interactions and acts on it. UpdateEntityInteractions runs at
// most once per kInteractionSearchMs per soldier. It clears m_Interactions and refills it: first
// the triggers whose box overlaps the soldier (each is performed on the spot), then, in slot
// order, the entities that pass IsCandidate, IsWithinInteractionReach and IsEntityInteractive,
// each stored with its slot as target and this marker text. ProcessPlayerInteractions acts on a
// copy of the list the last search built, through g_InteractionServices. Three clocks pace it:
// m_InteractionTime for searches, m_InteractionKeyTime for actions, and g_LastUseKeyActionTime for
// the use key.
const char kEntityInteractionText[] = "Entity_OBB_Collision";
// Starts far in the past so the first use-key press passes the kUseKeyRepeatMs test; a press by
// any player holds back every other player's use key.
double g_LastUseKeyActionTime = -1.0e9;

namespace
{
    const float kSearchHeight = 4.0f;       // the soldier's point is raised by this
    const float kTouchFactor = 0.3f;        // of the two radii together

    // Matched one by one in IsWeaponPickup; these types are interactive whatever their physics.
    const int32_t kWeaponPickupTypes[] = { 202, 204, 206, 208, 211, 213, 216, 219, 222 };

    bool IsCivilian(int32_t type)
    {
        return type >= ENTITY_TYPE_CIVILIAN_FIRST && type <= ENTITY_TYPE_CIVILIAN_LAST;
    }

    bool IsWeaponPickup(int32_t type)
    {
        for (int32_t t : kWeaponPickupTypes)
            if (t == type)
                return true;
        return false;
    }

    // The props that the type table gives an action of their own: a kit, a
    // box and a computer are used where they stand.
    bool IsUsableProp(CBaseEntity* e)
    {
        const int32_t type = e->m_Type;
        // Needs both the prop physics type and one of the three types; the same types with other
        // physics do not count.
        return e->GetPhysicsType() == kPhysicsProp &&
               (type == INTERACTION_TYPE_MEDIC_KIT || type == INTERACTION_TYPE_AMMO_BOX ||
                type == INTERACTION_TYPE_COMPUTER);
    }

    bool IsVehicle(CBaseEntity* e)
    {
        const int32_t physics = e->GetPhysicsType();
        // Type 3 counts whatever its physics; every other entity counts by its physics alone.
        return e->m_Type == INTERACTION_TYPE_VEHICLE_MODEL || physics == kPhysicsTreaded ||
               physics == kPhysicsWatercraft || physics == kPhysicsHelicopter;
    }

    // The vehicle of the soldier's seat entry, -1 when it sits in none.
    int32_t SeatVehicle(CBaseEntity* soldier)
    {
        // An out-of-range seat index means no vehicle, so g_SeatTable is only read inside
        // kMaxSeats.
        if (soldier->m_Seat < 0 || soldier->m_Seat >= kMaxSeats)
            return -1;
        const SeatEntry& seat = g_SeatTable[soldier->m_Seat];
        // The entry must still name this soldier as occupant; a seat index pointing at someone
        // else's entry yields -1.
        return seat.m_Occupant == soldier->m_ID ? seat.m_Vehicle : -1;
    }

    GameplayInteraction MakeEntityInteraction(int32_t type, int32_t target)
    {
        GameplayInteraction interaction{};
        interaction.m_Type = type;
        interaction.m_Target = target;
        // Entity interactions carry no value (-1) and no flags; they differ by type, target slot
        // and the marker text.
        interaction.m_Value = -1;
        interaction.m_Flags = 0;
        snprintf(interaction.m_Text, sizeof(interaction.m_Text), "%s", kEntityInteractionText);
        return interaction;
    }

    bool IsListedTriggerType(int32_t type)
    {
        // Tool-tips, doors and objective completions are still performed by
        // AddTriggerInteractions; they are only kept out of the offered list.
        return type != GAMEPLAY_EVENT_TOOL_TIP && type != GAMEPLAY_EVENT_OPEN_DOOR &&
               type != GAMEPLAY_EVENT_OBJECTIVE_COMPLETE;
    }

    // Every trigger the soldier stands in acts at once; the ones worth
    // choosing again are offered as well.
    void AddTriggerInteractions(CBaseEntity* soldier)
    {
        const int32_t count = GetGameplayEventTriggerCount();
        for (int32_t i = 0; i < count; ++i)
        {
            GameplayEventTrigger* trigger = GetGameplayEventTrigger(i);
            if (trigger == nullptr || !OrientedBoxesIntersect(trigger->m_Box, soldier->m_Box))
                continue;
            GameplayInteraction interaction{};
            if (!BuildInteractionFromTrigger(trigger, &interaction))
                continue;
            // The cap limits only what is listed; the event below runs even when the list is full.
            if (static_cast<int>(soldier->m_Interactions.size()) < kMaxOfferedInteractions &&
                IsListedTriggerType(interaction.m_Type))
                soldier->m_Interactions.push_back(interaction);
            // This runs on every search while the boxes overlap, so a trigger the soldier stays in
            // is performed again every kInteractionSearchMs, before any entity is listed.
            g_InteractionServices.m_pfnPerformGameplayEvent(interaction, soldier->m_ID);
        }
    }

    void ShowPrompt(CBaseEntity* soldier)
    {
        const std::vector<GameplayInteraction>& list = soldier->m_Interactions;
        if (list.empty())
            return;
        char prompt[kInteractionPromptLength + 64];
        int length = 0;
        // A single entry names its action with the bound interact key, except exiting a vehicle,
        // which names ESCAPE. Several entries show only their count.
        if (list.size() == 1)
        {
            const GameplayInteraction& only = list[0];
            const char* name = GetGameplayEventTypeName(only.m_Type, only.m_Target);
            if (only.m_Type == GAMEPLAY_EVENT_EXIT_VEHICLE)
                length = snprintf(prompt, sizeof(prompt), "Press ESCAPE to %s", name);
            else
                length = snprintf(prompt, sizeof(prompt), "Press %s to %s",
                                  GetKeyName(GetBoundKey(KEY_ACTION_INTERACT)), name);
        }
        else
            length = snprintf(prompt, sizeof(prompt), "%d INTERACTIONS Possible", static_cast<int>(list.size()));
        // snprintf returns the length it wanted, which can exceed the buffer. A text of
        // kInteractionPromptLength characters or more, or an encoding failure, is logged and not
        // shown.
        if (length < 0 || length > kInteractionPromptLength - 1)
        {
            g_Console.Printf("UpdateEntityInteractions::[Prompt of %d characters not shown]", length);
            return;
        }
        g_InteractionServices.m_pfnShowGameplayText(kInteractionPromptMs, length, prompt);
    }

    // Whether the entity takes part in the search at all.
    bool IsCandidate(CBaseEntity* soldier, CBaseEntity* e)
    {
        const int32_t type = e->m_Type;
        // A building takes part only when it is one of the two headquarters types.
        if (e->GetPhysicsType() == kPhysicsBuilding && type != INTERACTION_TYPE_GANG_HQ &&
            type != INTERACTION_TYPE_VIGILANTE_HQ)
            return false;
        if (e->m_State == kStateDead || type == ENTITY_TYPE_TRAVELLER)
            return false;
        const int32_t vehicle = SeatVehicle(soldier);
        // A soldier on foot (negative seat) considers everything; a seated one considers only the
        // vehicle its seat entry names, which yields the exit offer.
        return soldier->m_Seat < 0 || vehicle == e->m_ID;
    }

    void AddEntityInteractions(CBaseEntity* soldier, double now)
    {
        const bool controlled = soldier == g_pControlledEntity;
        for (int32_t slot = 0; slot < kMaxEntities; ++slot)
        {
            CBaseEntity* e = g_pEntities[slot];
            if (e == nullptr || e == soldier || !IsCandidate(soldier, e))
                continue;
            // A full list skips the remaining slots one by one rather than leaving the loop.
            if (static_cast<int>(soldier->m_Interactions.size()) >= kMaxOfferedInteractions ||
                !IsWithinInteractionReach(soldier, e) || !IsEntityInteractive(soldier, e))
                continue;
            // The target is the slot index, not m_ID.
            soldier->m_Interactions.push_back(MakeEntityInteraction(GetEntityInteractionType(soldier, e), slot));
            e->m_PickupTime = now;
            // The prompt is redrawn after each added entity, so three entities show it three
            // times, ending with the count 3. A list holding only triggers shows no prompt.
            if (controlled)
                ShowPrompt(soldier);
        }
    }
}

bool IsEntityInteractive(CBaseEntity* soldier, CBaseEntity* e)
{
    (void)soldier;
    const int32_t type = e->m_Type;
    // Vehicles, weapon pickups, usable props, civilians, cash and briefcases are all decided
    // before the HQ-menu check, so an open menu holds back only the two headquarters.
    if (IsVehicle(e) || IsWeaponPickup(type) || IsUsableProp(e))
        return true;
    // A civilian human is offered only while it carries cash.
    if (IsCivilian(type) && e->GetPhysicsType() == kPhysicsHuman)
        return e->m_Cash > 0;
    if (type == ENTITY_TYPE_CASH_PICKUP || type == kBriefcaseEntityType)
        return true;
    if (g_InteractionServices.m_pfnIsHQMenuOpen())
        return false;
    if (type == INTERACTION_TYPE_VIGILANTE_HQ)
        return true;
    // The gang headquarters opens only in the gang-war and open-city modes; the vigilante one
    // opens in every mode.
    return type == INTERACTION_TYPE_GANG_HQ &&
           (g_CurrentGameplayMode == kGameModeGangWar || g_CurrentGameplayMode == kGameModeOpenCity);
}

int32_t GetEntityInteractionType(CBaseEntity* soldier, CBaseEntity* e)
{
    const int32_t type = e->m_Type;
    switch (e->GetPhysicsType())
    {
        case kPhysicsProp:
            switch (type)
            {
                case INTERACTION_TYPE_COMPUTER:  return GAMEPLAY_EVENT_USE_COMPUTER;
                case INTERACTION_TYPE_MEDIC_KIT: return GAMEPLAY_EVENT_USE_MEDIC_KIT;
                case INTERACTION_TYPE_AMMO_BOX:  return GAMEPLAY_EVENT_USE_AMMO_BOX;
                case ENTITY_TYPE_CASH_PICKUP:    return GAMEPLAY_EVENT_PICK_UP_CASH;
                case kBriefcaseEntityType:       return GAMEPLAY_EVENT_PICK_UP_BRIEFCASE;
                // Any other prop, weapon pickups among them, is a plain pick-up.
                default:                         return GAMEPLAY_EVENT_PICK_UP;
            }
        case kPhysicsHuman:
            return IsCivilian(type) ? GAMEPLAY_EVENT_ROB_CIVILIAN : GAMEPLAY_EVENT_NONE;
        case kPhysicsBuilding:
            if (type == INTERACTION_TYPE_GANG_HQ)
                return GAMEPLAY_EVENT_OPEN_GANG_HQ_MENU;
            return type == INTERACTION_TYPE_VIGILANTE_HQ ? GAMEPLAY_EVENT_OPEN_VIGILANTE_HQ_MENU : GAMEPLAY_EVENT_NONE;
        case kPhysicsTreaded:
        case kPhysicsWheeled:
        case kPhysicsHelicopter:
        case kPhysicsWatercraft:
            // The vehicle the soldier sits in offers exit and any other offers enter; the
            // comparison uses m_ID, while the stored target is the slot.
            return SeatVehicle(soldier) == e->m_ID ? GAMEPLAY_EVENT_EXIT_VEHICLE : GAMEPLAY_EVENT_ENTER_VEHICLE;
        default:
            return GAMEPLAY_EVENT_NONE;
    }
}

bool IsWithinInteractionReach(CBaseEntity* soldier, CBaseEntity* e)
{
    const D3DXVECTOR3 raised(soldier->m_vPosition.x, soldier->m_vPosition.y + kSearchHeight,
                             soldier->m_vPosition.z);
    const D3DXVECTOR3 apart = e->m_vPosition - raised;
    const float d = std::sqrt(apart.x * apart.x + apart.y * apart.y + apart.z * apart.z);
    // Example: sizes 10 and 20 allow distances under 9; at exactly 9 the entity is out of reach.
    if ((e->m_Size + soldier->m_Size) * kTouchFactor <= d)
        return false;
    const int32_t physics = e->GetPhysicsType();
    // Props and treaded vehicles need only the distance test; everything else must also overlap
    // the soldier's oriented box.
    return physics == kPhysicsProp || physics == kPhysicsTreaded || OrientedBoxesIntersect(e->m_Box, soldier->m_Box);
}

void UpdateEntityInteractions(CBaseEntity* soldier)
{
    if (soldier == nullptr)
        return;
    const double now = GetTimerTime();
    // A call within kInteractionSearchMs of the last search leaves the old list in place.
    if (now - soldier->m_InteractionTime < kInteractionSearchMs)
        return;
    soldier->m_InteractionTime = now;
    soldier->m_Interactions.clear();
    AddTriggerInteractions(soldier);
    AddEntityInteractions(soldier, now);
}

namespace
{
    bool MayAct(CBaseEntity* player, double now)
    {
        // True only when strictly more than kInteractionKeyGapMs have passed since this soldier's
        // last consumed action.
        return now - player->m_InteractionKeyTime > kInteractionKeyGapMs;
    }

    void Perform(CBaseEntity* player, const GameplayInteraction& interaction, double now)
    {
        // Only a consumed event stamps the time, so after a refused one the next key can try at
        // once.
        if (g_InteractionServices.m_pfnPerformGameplayEvent(interaction, player->m_ID))
            player->m_InteractionKeyTime = now;
    }

    bool UseKeyDown()
    {
        // An unbound interact key (code 0) leaves only the pad button.
        const uint8_t key = GetBoundKey(KEY_ACTION_INTERACT);
        return (key != 0 && g_InteractionServices.m_pfnIsKeyDown(key)) ||
               g_InteractionServices.m_pfnIsPadButtonDown(kInteractionPadButton);
    }
}

void ProcessPlayerInteractions(CBaseEntity* player)
{
    if (player == nullptr || player->m_Health < 1)
        return;
    const double now = GetTimerTime();
    // Keys are ignored for kInteractionGUIQuietMs after GUI input, while paused, and while a text
    // entry holds the keyboard.
    if (now - g_InteractionServices.m_pfnGetGUILastInputTime() < kInteractionGUIQuietMs ||
        g_InteractionServices.m_pfnIsPaused() || g_InteractionServices.m_pfnIsKeyboardCaptured())
        return;
    // The event may change the list; act on the list as it was offered.
    const std::vector<GameplayInteraction> offered = player->m_Interactions;
    // At most nine number keys are read: codes 2 to 10 for keys 1 to 9.
    const int count = static_cast<int>(offered.size()) < kMaxOfferedInteractions
                          ? static_cast<int>(offered.size()) : kMaxOfferedInteractions;
    // With several number keys held, the first consumed one stamps the key time, and MayAct then
    // refuses the rest in this call.
    for (int i = 0; i < count; ++i)
        if (g_InteractionServices.m_pfnIsKeyDown(static_cast<uint8_t>(kFirstNumberKeyCode + i)) && MayAct(player, now))
            Perform(player, offered[i], now);
    // Reloading blocks only the use key, not the number keys.
    if (offered.empty() || player->m_bReloading || !UseKeyDown() || now - g_LastUseKeyActionTime <= kUseKeyRepeatMs)
        return;
    // Stamped before acting, whether or not the event is consumed, so a held key retries only once
    // per kUseKeyRepeatMs.
    g_LastUseKeyActionTime = now;
    if (MayAct(player, now))
        Perform(player, offered[0], now);
}
