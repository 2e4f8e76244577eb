// world/ControlModes.h
//
// The two control modes of the player: the strategy view, in which he
// commands units from above with no entity under his direct control, and
// direct control of one entity (walking a soldier, driving a vehicle).
// g_pControlledEntity is that entity, null in the strategy view; the entity
// table clears it when the entity is removed, and the end of a round drops
// it.
//
// Threads: main thread only. Lifetime: the whole run.
#pragma once

#include <cstdint>

class CBaseEntity;

extern CBaseEntity* g_pControlledEntity;

// Takes direct control of the entity in the slot (an empty slot leaves
// none); a slot outside the table is ignored.
void EnterFPSMode(int32_t slot);

// Leaves direct control: the strategy camera comes back and the cue
// "Enter_RTS" plays.
void EnterRTSMode();
