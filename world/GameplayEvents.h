// world/GameplayEvents.h
//
// A gameplay event is what happens when an entity uses an interaction: open
// a door, pick up a weapon or a flag, heal at a medic kit, refill
// ammunition, enter or leave a vehicle, rob a civilian, pick up cash or a
// briefcase of money, advance a campaign objective, show a tool-tip, open a
// headquarters menu. PerformGameplayEvent carries out one
// GameplayInteraction (world/GameplayEventTriggers.h) for one acting
// entity; the interaction code calls it for every trigger the controlled
// soldier stands in and for the interaction the player picks.
//
// An interaction may be up to 150 ms old when it is performed, and a slot
// can be freed and filled again meanwhile. So every event that acts on its
// target checks at perform time that the slot still holds what the event
// is about (a cash pick-up, a briefcase, a civilian, a weapon pick-up);
// otherwise it logs and does nothing.
//
// While the game is connected to a server the shared entities, health,
// ammunition and cash are the server's: the events that have a request
// message (weapon pick-up, entering and leaving vehicles) send it, and
// those without one (medic kit, ammo box, robbing, cash, briefcase) log a
// line and change nothing. A briefcase pays once: it is emptied and taken
// out of the world. Cash sums saturate instead of wrapping.
//
// Everything the events ask of the world outside the entity table (the
// client, sounds, the interface's messages, pop-ups and headquarters menu,
// the police) goes through g_GameplayEventServices; the program fills it,
// tests put their own table there and the program's back afterwards.
//
// Threads: main thread only.
#pragma once

#include "entities/EntityCommonUpdate.h"   // kDoorCueDistance: one distance for every door
#include "platform/d3d9/D3D9Types.h"
#include "world/GameplayEventTriggers.h"

#include <cstdint>

class CGameEngine;

struct GameplayEventServices
{
    bool        (*m_pfnIsConnected)();                          // a client connected to a server
    void        (*m_pfnSendPickUpItemRequest)(int32_t target);
    void        (*m_pfnSendChangeVehicleRequest)(int32_t vehicle);   // -1 leaves the vehicle
    void        (*m_pfnPlayCue)(const char* name);
    void        (*m_pfnPlay3DCue)(const char* name, const D3DXVECTOR3& position);
    D3DXVECTOR3 (*m_pfnGetListenerPosition)();
    // The text is shown as it stands (a '%' in it is no format).
    void        (*m_pfnShowScreenMessage)(const char* text, double durationMs);
    void        (*m_pfnShowPopupMessage)(const char* text, int32_t value, double durationMs, int32_t kind);
    void        (*m_pfnQueueHelpPopup)(int32_t id, double delayMs);
    void        (*m_pfnDispatchPolice)(int32_t report, const D3DXVECTOR3& position, int32_t attacker);
    void        (*m_pfnOpenHQMenu)();                           // sets the interface's headquarters-menu flag
};

extern GameplayEventServices       g_GameplayEventServices;
extern const GameplayEventServices kGameGameplayEventServices;

// Entity types the events single out.
const int32_t kFlagEntityType = 3;
const int32_t kBriefcaseEntityType = 225;
const int32_t kEmptyHandsModel = 67;          // the displayed weapon of empty hands
const int32_t kBriefcasePayout = 1000;
const int32_t kPoliceReportRobbery = 7;

// Event timings (ms) and distances (world units).
const double kDoorToggleMs = 5000.0;
const double kVehicleSeatGapMs = 400.0;
const double kRobbedFleeMs = 8000.0;
const double kToolTipMs = 500.0;
const double kEventMessageMs = 1300.0;
const double kPickupPopupMs = 1500.0;
const double kEnterHelpDelayMs = 1500.0;
const double kBlockedDoorMessageMs = 1200.0;
const float  kDroppedCashHeight = 6.0f;
const int32_t kEnterVehicleHelpPopup = 1;

// Carries out the interaction for the entity in the slot. False, and
// nothing done, for a slot outside the table or empty. True when the event
// consumed the interaction: a tool-tip, talk, an objective, a headquarters
// menu, a robbery of a valid civilian, a cash or briefcase pick-up that
// paid, and a pick-up that took something.
bool PerformGameplayEvent(CGameEngine* engine, GameplayInteraction interaction, int32_t entity);

// The display name of an event type, in one shared buffer of
// kGameplayTextLength characters that the next call overwrites. Pick-up,
// enter and exit name the description of the type of the entity in the
// slot, or nothing when the slot holds none.
const char* GetGameplayEventTypeName(int32_t type, int32_t entity);
