// world/ControlModes.h
//
// The two control modes of the player: the strategy view, in which he
// commands units from above with no entity under his direct control, and
// direct control of one entity (walking a soldier, driving a vehicle).
// g_pControlledEntity is that entity, null in the strategy view; the entity
// table clears it when the entity is removed, and the end of a round drops
// it.
//
// The switches: a double click on one of the player's own living units in
// the strategy view (HandleRTSUnitDoubleClick, once a frame from the world
// update), the menu button that takes control of the player's own soldier
// (TakeControlOfPlayerCharacter), and leaving direct control
// (EnterRTSMode). While connected to a server nothing here takes control
// on its own: the switches ask the server, whose answer comes back as
// EnterFPSMode from the client. RequestEntityControl is that rule for
// callers that name a slot (the console's `control_entity`).
//
// Threads: main thread only. Lifetime: the whole run.
#pragma once

#include <cstdint>

class CBaseEntity;

const int32_t kTravellerType = 183;             // taken control of far out of the city
const float   kTravellerControlZ = -3000.0f;
const int32_t kVigilanteType = 159;             // the player's own soldier offline
const double  kDoubleClickMs = 400.0;           // from the last frame of the first press
const double  kControlSwitchGapMs = 300.0;
const double  kMenuButtonGapMs = 1000.0;

extern CBaseEntity* g_pControlledEntity;
extern double       g_LastControlSwitchTime;    // ms
extern double       g_FirstClickTime;           // ms; the last frame of the first press
extern int32_t      g_FirstClickEntity;         // -1 none
extern uint8_t      g_bDoubleClickArmed;
extern double       g_MenuButtonTime;           // ms

// Takes direct control of the entity in the slot (an empty slot leaves
// none); a slot outside the table is ignored.
void EnterFPSMode(int32_t slot);

// Leaves direct control: the strategy camera comes back and the cue
// "Enter_RTS" plays.
void EnterRTSMode();

// Offline EnterFPSMode on the slot; while connected a control request to
// the server instead. False, with a line, for a slot that holds no entity.
bool RequestEntityControl(int32_t slot);

// Per frame while no entity is under direct control.
void HandleRTSUnitDoubleClick();

// The menu button's action: control of the player's own living soldier.
// False while an entity is under control or within a second of the last
// press; true when the press was taken.
bool TakeControlOfPlayerCharacter();
