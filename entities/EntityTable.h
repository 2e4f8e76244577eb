// entities/EntityTable.h
//
// The entity table: every object in the world lives in one fixed table of
// 1024 entity slots, null for a free slot. The slot number is the entity's
// identity everywhere (its m_ID, and what messages, seats, targets and saved
// files refer to). Slots 0 to 917 are networked: a server addresses them by
// number. Slots 918 to 1023 are local: only this process fills them, with
// the entities of the saved world state and, while connected to a server,
// whatever this client creates on its own (the server owns the networked
// slots then; a slot it names explicitly is its order and is honoured). The
// table owns its entities: the factory creates them on the heap and only the
// removal routine destroys them.
//
// The factory (AddEntity) creates the class that the type's physics type
// calls for: 0 building, 1 prop, 2 soldier, 3 treaded vehicle, 4 wheeled
// vehicle, 5 helicopter, 6 aeroplane, 7 watercraft, 8 monster, 9 zeppelin,
// anything above a plain CBaseEntity (with an error line). A slot outside
// the table or a type outside the description list and the model tables is
// refused.
//
// Every frame that is neither paused nor showing a menu window, the entity
// pass (UpdateAllEntities) resets the per-frame budgets, runs the shared
// update and the class update of every entity in slot order and then
// removes the expired ones; while paused the frame runs only the shared
// update on every occupied slot.
//
// References: removing an entity clears every pointer to it in every other
// entity, the controlled entity, the seat rows and the visibility cells that
// name its slot. A slot number kept anywhere else is kept as an EntityRef
// and resolved with ResolveEntityRef (or GetLiveEntity) before each use: a
// slot reused by a newer entity carries another unique id.
//
// Beside the table the entity world keeps one NetEntityState row per slot.
// What it asks of the world around it goes through g_EntityWorldServices
// (entities/EntityWorldServices.h).
//
// Threads: main thread only; no lock guards the table, because everything
// that creates, removes or walks entities runs on the main thread.
// Lifetime: the tables are static and live for the whole run.
#pragma once

#include "entities/EntityWorldServices.h"
#include "net/NetEntityState.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CBaseEntity;

const int kMaxEntities = 1024;
const int kNetworkedEntities = 918;   // slots 0 to 917

extern CBaseEntity*   g_pEntities[kMaxEntities];
extern NetEntityState g_EntityStates[kMaxEntities];

// Entity types that the table's rules single out.
enum EntityTableType : int32_t
{
    ENTITY_TYPE_GRENADE          = 83,    // explodes small when its lifetime ends
    ENTITY_TYPE_ROCKET           = 106,   // explodes large when its lifetime ends
    ENTITY_TYPE_CIVILIAN_FIRST   = 165,   // civilians 165..168 wear clothes of random colours
    ENTITY_TYPE_CIVILIAN_LAST    = 168,
    ENTITY_TYPE_TRAVELLER        = 183,   // a vehicle always painted white
    ENTITY_TYPE_BANK             = 185,   // the special buildings keep their own detail scales
    ENTITY_TYPE_SECOND_BUILDING  = 186,
    ENTITY_TYPE_GAS_STATION      = 187,
    ENTITY_TYPE_CASH_PICKUP      = 224,
    ENTITY_TYPE_SHOP_ITEM        = 226,   // costs 250
    ENTITY_TYPE_SHOP_GEAR_FIRST  = 227,   // 227..230 cost 10000
    ENTITY_TYPE_SHOP_GEAR_LAST   = 230,
};

// AI states, as GetAIStateName shows them.
enum EntityAIState : int32_t
{
    AI_STATE_IDLE         = 0,
    AI_STATE_TAKING_COVER = 1,
    AI_STATE_MOVING       = 2,
    AI_STATE_RUNNING      = 3,
    AI_STATE_ATTACKING    = 4,
    AI_STATE_LOITERING    = 5,
    AI_STATE_DEAD         = 6,
};

// What the class updates may spend per frame; the entity pass sets all of it
// to zero before the first update.
const int kMaxAITargetScans = 100;   // soldiers, vehicles and buildings scan only below it
const int kMaxDyingCues = 4;         // cues of victims near the camera
const int kMaxShotSoundsPerKind = 2; // near and distant shot cues of one weapon item type
const int kShotSoundWeaponKinds = 64;

struct EntityFrameBudgets
{
    int32_t m_TargetScans;
    int32_t m_DyingCues;
    int32_t m_ShotSounds[kShotSoundWeaponKinds][2];   // [weapon item type][0 near, 1 distant]
};

extern EntityFrameBudgets g_EntityFrameBudgets;

// An entity kept by slot: the slot and the unique id of the entity it was
// taken for. It resolves to null once that entity is gone, even when the
// slot holds another.
struct EntityRef
{
    int32_t m_Slot = -1;
    int32_t m_UniqueID = -1;
};

EntityRef    MakeEntityRef(CBaseEntity* entity);           // empty for null or an entity outside the table
CBaseEntity* ResolveEntityRef(const EntityRef& ref);
// The entity in the slot when it is the one with that unique id, else null.
CBaseEntity* GetLiveEntity(int32_t slot, int32_t uniqueID);
// An EntityRef packed into, and read back from, the owner word of a physics
// drop hook.
void*        EntityRefToOwner(const EntityRef& ref);
EntityRef    EntityRefFromOwner(void* owner);

// The reflection test sphere that the world reset may place; emptied when
// all entities go.
extern EntityRef g_ReflectionSphere;

// Start-up: every slot and every entity model empty, no controlled entity.
// The engine's construction calls it.
void ClearEntityTables();
// Engine initialisation: constructs the 1024 NetEntityState rows, each for
// its slot.
void InitEntityTables();

// Creates an entity of the type at the position in the slot (-1 for the
// first free one of the networked or the local range) with the orientation;
// unless keepPlacement is set it is put on the ground and its arrival is
// logged. Null, with a line, when the slot is taken or outside the table,
// the range is full or the type is not valid.
CBaseEntity* AddEntity(bool networked, int32_t type, float x, float y, float z, bool keepPlacement,
                       int32_t slot, const D3DXMATRIX& orientation);
// AddEntity as a networked entity with the identity orientation.
CBaseEntity* SpawnEntity(int32_t slot, int32_t type, float x, float y, float z, bool keepPlacement);
// SpawnEntity, then the team of the new entity is set.
CBaseEntity* SpawnTeamEntity(int32_t slot, int32_t type, float x, float y, float z, uint8_t team,
                             bool keepPlacement);

// Removes and destroys the entity held in the table slot given by reference
// (a g_pEntities element) and empties the slot; nothing for an empty slot.
void RemoveEntity(CBaseEntity*& slot, bool log);
// Empties the table and resets the tables that hang on it (seats, entity
// states, render records, visibility cells, the reflection sphere).
void RemoveAllEntities();

// The per-frame entity pass, and its last step: the removal of dead
// monsters and of props whose lifetime has run out.
void UpdateAllEntities();
void ProcessEntityRemovals();

// The number of occupied slots.
int32_t CountEntities();
// Every live entity's distance from the camera.
void UpdateEntityCameraDistances();

// The physics type of an entity type; 0 with an error line for a type that
// is negative, beyond the description list or at 266 and above. The entity
// number only goes into the message.
int32_t GetEntityPhysicsTypeFromModel(int32_t type, int32_t entity);

// The type's description text; "_ERROR_INVALID_STRING_" for an invalid type.
const char* GetTextNameFromEntityEnum(int32_t type);

// True when the slot is empty or the entity (its root, when attached) is at
// or beyond its detail range for the scale, else the force flag.
bool IsEntityBeyondDetailRange(int32_t slot, float scale, bool force);

// Purchase price in cash units: the weapon table's price of a weapon model,
// 15000 for a vehicle, fixed prices for a few shop items, else 0.
int32_t GetEntityPrice(int32_t type);
// The display text of an AI state, "_UNKNOWN_" for any other value; one
// static buffer that the next call overwrites.
const char* GetAIStateName(int32_t state);
// Two cash pick-ups worth half the amount each, thrown apart.
void DropCash(float x, float y, float z, int32_t amount);
