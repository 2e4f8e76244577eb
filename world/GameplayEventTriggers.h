// world/GameplayEventTriggers.h
//
// A gameplay event trigger is a box in the world that makes something happen
// when an entity's box overlaps it: a tool-tip text is shown, a door opens, a
// campaign objective advances. The global list is rebuilt whenever the
// environment of a world is placed, from the trigger shapes modelled into
// building models (groups whose name contains "*trigger") and from the named
// world triggers of the saved world, each linked to the campaign trigger of
// the same name. The controlled soldier's interaction code tests its box
// against every trigger and turns an overlapping one into a
// GameplayInteraction, the record in which an entity is also offered its
// interactions with other entities (enter a vehicle, pick up an item...).
//
// A trigger names its campaign trigger by index (TriggerRef), so reloading
// the campaign leaves it naming nothing rather than freed memory.
//
// Threads: main thread only. Lifetime: the list is empty at start, rebuilt by
// every world population and emptied at program exit.
#pragma once

#include "engine/OrientedBox.h"
#include "world/Campaign.h"

#include <cstdint>
#include <vector>

class CGameEngine;

const int kGameplayTextLength = 128;

// Trigger flags.
const uint8_t kTriggerPlayerController = 1;   // only the controlled entity sets it off
const uint8_t kTriggerAll = 2;                // any entity sets it off
const uint8_t kTriggerBlocksNext = 4;         // the campaign trigger blocks the ones after it

struct GameplayEventTrigger
{
    GameplayEventTrigger();   // the initial values below

    int32_t            m_Type;            // gameplay event type, -1 none
    TriggerRef         m_Definition;      // the campaign trigger of the same name, by index
    int32_t            m_Value;
    double             m_LastUsed;        // ms
    OrientedBox        m_Box;             // identity, half extents 1, 1, 1
    int32_t            m_SourceEntity;    // slot whose model carries it, -1 for world triggers
    char               m_Text[kGameplayTextLength];
    uint8_t            m_Flags;
};

// One event offered to or performed for an entity.
struct GameplayInteraction
{
    int32_t            m_Type;
    int32_t            m_Target;          // entity slot the event acts on, -1 none
    int32_t            m_Value;
    char               m_Text[kGameplayTextLength];
    TriggerRef         m_Definition;      // may name no trigger
    uint8_t            m_Flags;
};

// The global list. Its destruction at exit empties it through
// ClearGameplayEventTriggers.
struct GameplayEventTriggerList
{
    GameplayEventTriggerList();
    ~GameplayEventTriggerList();

    std::vector<GameplayEventTrigger> m_Triggers;
};

extern GameplayEventTriggerList g_GameplayEventTriggers;

// Gameplay event types (world/GameplayEvents.h carries them out).
enum GameplayEventType : int32_t
{
    GAMEPLAY_EVENT_NONE                   = -1,
    GAMEPLAY_EVENT_TOOL_TIP               =  0,
    GAMEPLAY_EVENT_OPEN_DOOR              =  1,
    GAMEPLAY_EVENT_USE_MEDIC_KIT          =  2,
    GAMEPLAY_EVENT_PICK_UP                =  3,
    GAMEPLAY_EVENT_CLIMB_LADDER           =  4,
    GAMEPLAY_EVENT_TOGGLE_SWITCH          =  5,
    GAMEPLAY_EVENT_TALK                   =  6,
    GAMEPLAY_EVENT_SPAWN_OBJECT           =  7,
    GAMEPLAY_EVENT_ENTER_VEHICLE          =  8,
    GAMEPLAY_EVENT_EXIT_VEHICLE           =  9,
    GAMEPLAY_EVENT_APPLY_DAMAGE           = 10,
    GAMEPLAY_EVENT_USE_COMPUTER           = 11,
    GAMEPLAY_EVENT_USE_AMMO_BOX           = 12,
    GAMEPLAY_EVENT_OBJECTIVE_COMPLETE     = 13,
    GAMEPLAY_EVENT_ROB_CIVILIAN           = 14,
    GAMEPLAY_EVENT_EXTORT_BUILDING        = 15,
    GAMEPLAY_EVENT_PICK_UP_CASH           = 16,
    GAMEPLAY_EVENT_OPEN_GANG_HQ_MENU      = 17,
    GAMEPLAY_EVENT_PICK_UP_BRIEFCASE      = 18,
    GAMEPLAY_EVENT_OPEN_VIGILANTE_HQ_MENU = 19,
};
const int32_t kGameplayEventTypes = 20;   // 0 to 19 have names

// The types the triggers carry.
const int32_t kGameplayEventToolTip = GAMEPLAY_EVENT_TOOL_TIP;
const int32_t kGameplayEventOpenDoor = GAMEPLAY_EVENT_OPEN_DOOR;
const int32_t kGameplayEventObjectiveComplete = GAMEPLAY_EVENT_OBJECTIVE_COMPLETE;

// Rebuilds the list from the building models and the world triggers, then
// clears the campaign's fired flags. A model group with no triangles gives no
// box and is skipped; so is a building whose type has no model.
void AddGameplayEventTriggers(CGameEngine* engine);
void ClearGameplayEventTriggers();
int32_t GetGameplayEventTriggerCount();
// The record at the index; null for an index outside the list.
GameplayEventTrigger* GetGameplayEventTrigger(int32_t index);
// Stamps the trigger as used now and fills the interaction from it.
bool BuildInteractionFromTrigger(GameplayEventTrigger* trigger, GameplayInteraction* interaction);
