/*
 * Carries out one gameplay interaction for one acting entity. PerformGameplayEvent resolves the
 * actor and target slots into an EventContext, and Perform switches on the interaction type to one
 * handler per event. Each handler returns whether the interaction was consumed. Anything outside
 * the entity table (connection state, sounds, screen messages, pop-ups, police, headquarters menu)
 * goes through the function table in g_GameplayEventServices, which must be filled before any
 * event runs. GetGameplayEventTypeName writes display names into one file-level buffer.
 */
#include "world/GameplayEvents.h"

#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "entities/BaseEntity.h"
#include "entities/EntityInventory.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "world/Campaign.h"
#include "world/ControlModes.h"
#include "world/GameplayTexts.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"

#include <climits>
#include <cstdio>
#include <cstring>


namespace
{
    // Shared result buffer of GetGameplayEventTypeName; each call overwrites the text the previous
    // call returned.
    char g_EventTypeName[kGameplayTextLength];

    // Indexed by event type from 0 to kGameplayEventTypes - 1, so the order must match
    // GameplayEventType.
    const char* const kEventNames[kGameplayEventTypes] = {
        "Tool-Tip",     "Open Door",          "Use Medic Kit", "Pick-up",         "Climb Ladder",
        "Toggle Switch", "Talk",              "Spawn Object",  "Enter",           "Exit",
        "Apply Damage", "Use Computer",       "Use Ammo Box",  "Objective Complete", "Rob Civilian",
        "Extort Building", "Pick Up Cash",    "Open Gang HQ Menu", "Pick up Briefcase Money",
        "Open Vigilante HQ Menu",
    };

    // What one event sees: the acting entity and the interaction's target.
    struct EventContext
    {
        // Refers to the copy that PerformGameplayEvent takes by value, so the context is only
        // valid while that call runs.
        const GameplayInteraction& interaction;
        CBaseEntity*               actor;
        int32_t                    actorSlot;
        // Filled by EntityInSlot, so a target of -1 or beyond the table gives null here.
        CBaseEntity*               target;   // null unless the target is a valid slot
        int32_t                    targetSlot;
        // True only when the actor is g_pControlledEntity; several events show messages or run
        // only in that case.
        bool                       controlled;
    };

    const GameplayEventServices& Services()
    {
        return g_GameplayEventServices;
    }

    bool IsConnected()
    {
        return Services().m_pfnIsConnected();
    }

    // Cash never wraps: a sum past the largest amount stays there.
    int32_t AddCash(int32_t cash, int32_t amount)
    {
        // Widening to 64 bits lets the sum be tested before it is narrowed. For example,
        // 2147483000 + 1000 gives 2147484000, which is above INT32_MAX, so INT32_MAX is returned.
        const int64_t sum = static_cast<int64_t>(cash) + amount;
        if (sum > INT32_MAX)
            return INT32_MAX;
        if (sum < INT32_MIN)
            return INT32_MIN;
        return static_cast<int32_t>(sum);
    }

    // "Entering <name>!": the name comes from the data files and is shown
    // as it stands.
    void ShowNamedMessage(const char* verb, const char* name)
    {
        char text[kGameplayTextLength + 32];
        // The precision bounds how much of name is read, so a name filling all 128 bytes without a
        // terminator is still cut at 127 characters, and the 160-byte buffer also holds the verb.
        std::snprintf(text, sizeof(text), "%s %.*s!", verb, kGameplayTextLength - 1, name);
        Services().m_pfnShowScreenMessage(text, kEventMessageMs);
    }

    // While connected, an event without a request message leaves the shared
    // state to the server.
    bool LeftToServer(const char* event)
    {
        if (!IsConnected())
            return false;
        // The caller returns false after this, so the interaction is not consumed.
        g_Console.Printf("CGameplayEvents::[%s is the server's while connected; nothing done]", event);
        return true;
    }

    // The target slot still holds an entity of the type the event is about.
    bool TargetIs(const EventContext& c, int32_t first, int32_t last, const char* event)
    {
        if (c.target == nullptr)
        {
            g_Console.Printf("CGameplayEvents::[%s: no entity in target slot %d]", event, c.targetSlot);
            return false;
        }
        // The range is inclusive; a single type is checked by passing it as both first and last.
        if (c.target->m_Type < first || c.target->m_Type > last)
        {
            g_Console.Printf("CGameplayEvents::[%s: slot %d now holds type %d; nothing done]", event, c.targetSlot,
                             c.target->m_Type);
            return false;
        }
        return true;
    }

    bool ShowToolTip(const EventContext& c)
    {
        // A tool-tip set off by another entity shows nothing but is still consumed.
        if (!c.controlled)
            return true;
        char keyword[kGameplayTextLength];
        // The copy gives the lookup a terminated keyword even when m_Text fills its whole array.
        std::snprintf(keyword, sizeof(keyword), "%.*s", kGameplayTextLength - 1, c.interaction.m_Text);
        const char* text = FindGameplayTextByKeyword(keyword);
        if (text == nullptr)
            text = "ERROR_UNKNOWN_TEXT_STRING_IDENTIFIER";
        ShowGameplayText(kToolTipMs, static_cast<int32_t>(std::strlen(text)), text);
        return true;
    }

    bool ToggleDoor(const EventContext& c)
    {
        if (c.target == nullptr)
            return false;
        const double now = GetTimerTime();
        // A door changes state at most once per kDoorToggleMs. If it was toggled at 10000 ms, a
        // request at 14000 ms is ignored and one at 15001 ms toggles it.
        if (now - c.target->m_OpenTime <= kDoorToggleMs)
            return false;
        c.target->m_OpenTime = now;
        c.target->m_bOpen = !c.target->m_bOpen;
        // The cue only plays when the listener is within kDoorCueDistance of the door.
        const D3DXVECTOR3 offset = Services().m_pfnGetListenerPosition() - c.target->m_vPosition;
        if (D3DXVec3Length(&offset) < kDoorCueDistance)
            Services().m_pfnPlay3DCue("Bunker_Door", c.target->m_vPosition);
        // Returns false whether or not the door toggled, so the interaction is never consumed.
        return false;
    }

    bool UseMedicKit(const EventContext& c)
    {
        if (LeftToServer("Healing"))
            return false;
        // Healing sets health straight to the default; an actor already at or above it changes
        // nothing.
        const int32_t full = c.actor->GetDefaultHealth();
        if (c.actor->m_Health >= full)
            return false;
        g_Console.Printf("Healing event - entity %d", c.actorSlot);
        c.actor->m_Health = full;
        if (c.controlled)
        {
            Services().m_pfnPlayCue("Health_Powerup");
            Services().m_pfnShowScreenMessage("Health Fully Restored!", kEventMessageMs);
        }
        return false;
    }

    bool PickUpFlag(const EventContext& c)
    {
        if (IsConnected())
        {
            g_Console.Printf("TODO: Send pick-up flag request packet to server!");
            return false;
        }
        // An actor that already has a parent takes no flag.
        if (c.actor->m_pParent != nullptr)
            return false;
        g_Console.Printf("Pick up flag!");
        Services().m_pfnShowPopupMessage("Picked up Flag!", 0, kPickupPopupMs, 0);
        // The flag is parented to the actor; SetParent's result decides whether the pick-up counts
        // as consumed. The target is non-null because PickUp checked it.
        return c.target->SetParent(c.actor);
    }

    // The last weapon row whose pick-up is the type; the empty hand when
    // none. Only the rows of real weapons count: the empty rows below them
    // name type 0.
    int32_t WeaponOfPickup(int32_t type)
    {
        // Stays kWeaponNone when the target's type is no weapon's pick-up model.
        int32_t weapon = kWeaponNone;
        for (int32_t row = kFirstGivenWeapon; row <= kLastGivenWeapon; ++row)
            if (g_WeaponTable[row].m_PickupModel == type)
                weapon = row;
        return weapon;
    }

    bool PickUpWeapon(const EventContext& c)
    {
        // The weapon is looked up before the connection test, so a target that is no weapon
        // pick-up is never sent to the server.
        const int32_t weapon = WeaponOfPickup(c.target->m_Type);
        if (weapon == kWeaponNone)
            return false;
        if (IsConnected())
        {
            Services().m_pfnSendPickUpItemRequest(c.targetSlot);
            return false;
        }
        // A weapon already in hand is dropped from its current inventory slot before the new one
        // is given.
        if (c.actor->getDisplayableCurrentWeapon() != kEmptyHandsModel)
            DropWeapon(c.actor, c.actor->GetCurrentInventorySlot(), 0.0f, 0.0f, 0.0f, false);
        c.actor->GiveWeapon(c.targetSlot, weapon, true);
        // The pick-up entity is removed only after GiveWeapon has used its slot.
        RemoveEntity(g_pEntities[c.targetSlot], false);
        return true;
    }

    bool PickUp(const EventContext& c)
    {
        if (c.target == nullptr)
            return false;
        // Only a flag with no parent takes the flag path; a flag that is already carried falls
        // through to the weapon lookup.
        if (c.target->m_Type == kFlagEntityType && c.target->m_pParent == nullptr)
            return PickUpFlag(c);
        return PickUpWeapon(c);
    }

    // Entering and leaving: the player's own, and not within 400 ms of the
    // last change of seat.
    bool MayChangeSeat(const EventContext& c)
    {
        // Requires a target, a controlled actor, and more than kVehicleSeatGapMs since the actor's
        // m_SeatTime. A request exactly 400 ms later is still refused.
        return c.target != nullptr && c.controlled && GetTimerTime() - c.actor->m_SeatTime > kVehicleSeatGapMs;
    }

    bool Enter(const EventContext& c)
    {
        if (!MayChangeSeat(c))
            return false;
        if (IsConnected())
        {
            // While connected, the server is asked to seat the actor in the target slot and
            // nothing changes locally.
            Services().m_pfnSendChangeVehicleRequest(c.targetSlot);
            return false;
        }
        if (!EnterVehicle(c.actorSlot, c.targetSlot))
            return false;
        ShowNamedMessage("Entering", c.target->m_Name);
        Services().m_pfnQueueHelpPopup(kEnterVehicleHelpPopup, kEnterHelpDelayMs);
        return false;
    }

    // The door is checked as the exit key checks it.
    bool Exit(const EventContext& c)
    {
        if (!MayChangeSeat(c))
            return false;
        if (IsConnected())
        {
            // -1 is the request that leaves the current vehicle.
            Services().m_pfnSendChangeVehicleRequest(-1);
            return false;
        }
        // When the door is blocked, a message and a cue explain why nothing happens.
        if (!CanExitVehicle(c.actorSlot))
        {
            Services().m_pfnShowScreenMessage("Unable to exit vehicle, door is blocked!", kBlockedDoorMessageMs);
            Services().m_pfnPlayCue("Purchase_Invalid");
            return false;
        }
        if (ExitVehicle(c.actorSlot))
            ShowNamedMessage("Exiting", c.target->m_Name);
        return false;
    }

    // The first inventory slot is refilled, whatever slot is in hand.
    bool UseAmmoBox(const EventContext& c)
    {
        if (LeftToServer("Refilling ammunition"))
            return false;
        // A full load needs no refill; IsAmmoFull is checked before slot 0 is looked at.
        if (IsAmmoFull(c.actor))
            return false;
        InventorySlot& slot = c.actor->m_Inventory[0];
        // Slot 0's weapon indexes g_WeaponTable below, so any value that is not a weapon item type
        // is refused here.
        if (!IsWeaponItemType(slot.m_Weapon))
        {
            g_Console.Printf("CGameplayEvents::[Entity %d holds no weapon row %d to refill]", c.actorSlot,
                             slot.m_Weapon);
            return false;
        }
        g_Console.Printf("Refilling ammunition event - entity %d", c.actorSlot);
        // Both the clip and the reserve are set to the weapon row's maximums rather than topped
        // up.
        slot.m_Clip = g_WeaponTable[slot.m_Weapon].m_ClipSize;
        slot.m_Reserve = g_WeaponTable[slot.m_Weapon].m_MaxReserve;
        if (c.controlled)
        {
            Services().m_pfnPlayCue("Ammo_Pickup");
            Services().m_pfnShowScreenMessage("All Ammo Refilled!", kEventMessageMs);
        }
        return false;
    }

    bool CompleteObjective(const EventContext& c)
    {
        // A definition that no longer resolves, for example after the campaign is reloaded, still
        // consumes the interaction but fires nothing.
        if (ResolveTriggerRef(c.interaction.m_Definition) == nullptr)
            return true;
        const uint8_t flags = c.interaction.m_Flags;
        // Fires for any actor when kTriggerAll is set, but only for the controlled one when just
        // kTriggerPlayerController is set. With flags of 1 and an uncontrolled actor, nothing
        // fires.
        if ((flags & kTriggerAll) != 0 || ((flags & kTriggerPlayerController) != 0 && c.controlled))
        {
            char name[kGameplayTextLength];
            // The trigger text is the campaign trigger's name; the copy keeps it terminated within
            // kGameplayTextLength.
            std::snprintf(name, sizeof(name), "%.*s", kGameplayTextLength - 1, c.interaction.m_Text);
            FireCampaignTrigger(name);
        }
        return true;
    }

    bool RobCivilian(const EventContext& c)
    {
        // The type check comes before the connection test, so a stale target is logged as such
        // even while connected.
        if (!TargetIs(c, ENTITY_TYPE_CIVILIAN_FIRST, ENTITY_TYPE_CIVILIAN_LAST, "Robbing"))
            return false;
        if (LeftToServer("Robbing"))
            return false;
        CBaseEntity* victim = c.target;
        const int32_t cash = victim->m_Cash;
        // A civilian with no cash is consumed without any reaction, speech or police.
        if (cash <= 0)
            return true;
        const double now = GetTimerTime();
        // Cash is zeroed before it is dropped, so the amount exists only in the dropped pile
        // afterwards.
        victim->m_Cash = 0;
        victim->m_FleeUntil = now + kRobbedFleeMs;
        victim->m_pThreat = c.actor;
        victim->m_RobbedTime = now;
        c.actor->SetSpeechText("Give me all your cash!");
        victim->SetSpeechText("Take my money! Don't hurt me!");
        // Only the remainder 2 of three calls the police, roughly one robbery in three.
        if (sys::rand() % 3 == 2)
            Services().m_pfnDispatchPolice(kPoliceReportRobbery, victim->m_vPosition, c.actorSlot);
        // The cash is dropped kDroppedCashHeight units above the victim's position.
        DropCash(victim->m_vPosition.x, victim->m_vPosition.y + kDroppedCashHeight, victim->m_vPosition.z, cash);
        return true;
    }

    bool PickUpCash(const EventContext& c)
    {
        if (!TargetIs(c, ENTITY_TYPE_CASH_PICKUP, ENTITY_TYPE_CASH_PICKUP, "Picking up cash"))
            return false;
        if (LeftToServer("Picking up cash"))
            return false;
        // The amount is read before RemoveEntity frees the slot, so it can still be logged
        // afterwards.
        const int32_t amount = c.target->m_Cash;
        c.actor->m_Cash = AddCash(c.actor->m_Cash, amount);
        RemoveEntity(g_pEntities[c.targetSlot], false);
        g_Console.Printf("Picked up $%d cash.", amount);
        Services().m_pfnPlayCue("Money_Pickup");
        return true;
    }

    // Both headquarters menus share this path; only the console line differs.
    bool OpenHQMenu(const char* line)
    {
        g_Console.Printf("%s", line);
        Services().m_pfnOpenHQMenu();
        Services().m_pfnPlayCue("Menu_Button_Click");
        return true;
    }

    // One payout per briefcase: the money is taken with the case.
    bool PickUpBriefcase(const EventContext& c)
    {
        if (!TargetIs(c, kBriefcaseEntityType, kBriefcaseEntityType, "Picking up a briefcase"))
            return false;
        if (LeftToServer("Picking up a briefcase"))
            return false;
        g_Console.Printf("Picking up Money in Briefcase ($%d)", kBriefcasePayout);
        Services().m_pfnPlayCue("Money_Pickup");
        // The payout is the fixed kBriefcasePayout, not the case's own m_Cash, and removing the
        // case stops it from paying twice.
        c.actor->m_Cash = AddCash(c.actor->m_Cash, kBriefcasePayout);
        RemoveEntity(g_pEntities[c.targetSlot], false);
        return true;
    }

    bool UnknownEvent(int32_t type)
    {
        g_Console.Printf("ERROR! PerformGameplayEvent() Unknown event! Type: %d", type);
        return false;
    }

    bool Perform(const EventContext& c)
    {
        // Types without a case here (climb ladder, toggle switch, spawn object, apply damage, use
        // computer, extort building) reach UnknownEvent and return false.
        switch (c.interaction.m_Type)
        {
        case GAMEPLAY_EVENT_TOOL_TIP: return ShowToolTip(c);
        case GAMEPLAY_EVENT_OPEN_DOOR: return ToggleDoor(c);
        case GAMEPLAY_EVENT_USE_MEDIC_KIT: return UseMedicKit(c);
        case GAMEPLAY_EVENT_PICK_UP: return PickUp(c);
        case GAMEPLAY_EVENT_TALK:
            g_Console.Printf("ERROR! Talk Event not coded yet!");
            return true;
        case GAMEPLAY_EVENT_ENTER_VEHICLE: return Enter(c);
        case GAMEPLAY_EVENT_EXIT_VEHICLE: return Exit(c);
        case GAMEPLAY_EVENT_USE_AMMO_BOX: return UseAmmoBox(c);
        case GAMEPLAY_EVENT_OBJECTIVE_COMPLETE: return CompleteObjective(c);
        case GAMEPLAY_EVENT_ROB_CIVILIAN: return RobCivilian(c);
        case GAMEPLAY_EVENT_PICK_UP_CASH: return PickUpCash(c);
        case GAMEPLAY_EVENT_OPEN_GANG_HQ_MENU: return OpenHQMenu("Opening Gang HQ Menu.");
        case GAMEPLAY_EVENT_PICK_UP_BRIEFCASE: return PickUpBriefcase(c);
        case GAMEPLAY_EVENT_OPEN_VIGILANTE_HQ_MENU: return OpenHQMenu("Opening Vigilante HQ Menu.");
        default: return UnknownEvent(c.interaction.m_Type);
        }
    }

    CBaseEntity* EntityInSlot(int32_t slot)
    {
        // Negative slots, including -1 for none, and slots past kMaxEntities give null instead of
        // indexing the table.
        return slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
    }
}

// The engine argument is unused; the interaction is copied so the context's reference stays valid
// for the whole call.
bool PerformGameplayEvent(CGameEngine* /*engine*/, GameplayInteraction interaction, int32_t entity)
{
    CBaseEntity* actor = EntityInSlot(entity);
    if (actor == nullptr)
        return false;
    const int32_t target = interaction.m_Target;
    // controlled is a pointer comparison with g_pControlledEntity, not a slot comparison.
    const EventContext context = { interaction, actor, entity, EntityInSlot(target), target,
                                   actor == g_pControlledEntity };
    return Perform(context);
}

const char* GetGameplayEventTypeName(int32_t type, int32_t entity)
{
    // Types outside the name table get placeholder text: -1 gives "_NONE_" and any other value,
    // such as 20, gives the invalid-type string.
    if (type < 0 || type >= kGameplayEventTypes)
    {
        std::snprintf(g_EventTypeName, sizeof(g_EventTypeName), "%s",
                      type == GAMEPLAY_EVENT_NONE ? "_NONE_" : "_ERROR_INVALID_GAMEPLAY_EVENT_TYPE_");
        return g_EventTypeName;
    }
    const char* name = kEventNames[type];
    // These three name what they act on; with an empty slot, "Pick-up" is followed by a space and
    // nothing else.
    if (type == GAMEPLAY_EVENT_PICK_UP || type == GAMEPLAY_EVENT_ENTER_VEHICLE || type == GAMEPLAY_EVENT_EXIT_VEHICLE)
    {
        const CBaseEntity* target = EntityInSlot(entity);
        const char* description = target != nullptr ? GetTextNameFromEntityEnum(target->m_Type) : "";
        std::snprintf(g_EventTypeName, sizeof(g_EventTypeName), "%s %s", name, description);
        return g_EventTypeName;
    }
    std::snprintf(g_EventTypeName, sizeof(g_EventTypeName), "%s", name);
    return g_EventTypeName;
}
