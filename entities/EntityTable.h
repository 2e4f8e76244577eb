// entities/EntityTable.h
//
// The entity table: every object in the world lives in one fixed table of
// 1024 entity slots, null for a free slot. The slot number is the entity's
// identity everywhere (its m_ID, and what messages, seats, targets and saved
// files refer to). Slots 0 to 917 are networked: a server addresses them by
// number. Slots 918 to 1023 are local: only this process fills them, with
// the entities of the saved world state. The table owns its entities: the
// factory creates them on the heap and only the removal routine destroys
// them.
//
// Every frame that is neither paused nor showing a menu window, the entity
// pass (UpdateAllEntities) runs the shared update and the class update of
// every entity in slot order and then removes the expired ones; while paused
// the frame runs only the shared update on every occupied slot.
//
// Beside the table the entity world keeps one NetEntityState row per slot.
//
// Threads: main thread only; no lock guards the table, because everything
// that creates, removes or walks entities runs on the main thread.
// Lifetime: the tables are static and live for the whole run.
#pragma once

#include "net/NetEntityState.h"

#include <cstdint>

class CBaseEntity;

const int kMaxEntities = 1024;
const int kNetworkedEntities = 918;   // slots 0 to 917

extern CBaseEntity*   g_pEntities[kMaxEntities];
extern NetEntityState g_EntityStates[kMaxEntities];

// Start-up: every slot and every entity model empty, no controlled entity.
// The engine's construction calls it.
void ClearEntityTables();
// Engine initialisation: constructs the 1024 NetEntityState rows, each for
// its slot.
void InitEntityTables();

// The per-frame entity pass.
void UpdateAllEntities();

// Empties the table and resets the tables that hang on it (seats, entity
// states, render records, visibility cells).
void RemoveAllEntities();

// Adds a networked entity of the type with the identity orientation at the
// slot (-1 for the first free one) and stores its team; null when none was
// created.
CBaseEntity* SpawnTeamEntity(int32_t slot, int32_t type, float x, float y, float z, uint8_t team,
                             bool keepPlacement);

// The number of occupied slots.
int32_t CountEntities();

// The physics type of an entity type; 0 with an error line for a type that
// is negative, beyond the description list or at 266 and above. The entity
// number only goes into the message.
int32_t GetEntityPhysicsTypeFromModel(int32_t type, int32_t entity);

// The type's description text; "_ERROR_INVALID_STRING_" for an invalid type.
const char* GetTextNameFromEntityEnum(int32_t type);

// True when the slot is empty or the entity (its root, when attached) is at
// or beyond its detail range for the scale, else the force flag.
bool IsEntityBeyondDetailRange(int32_t slot, float scale, bool force);
