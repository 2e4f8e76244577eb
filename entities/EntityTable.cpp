/*
 * Keeps the fixed table of entity pointers and the code that creates, updates, looks up and
 * destroys its entities. AddEntity picks a slot, builds the class that the type's physics type
 * asks for and fills in position, health, bounds, placement and colours; SpawnEntity and
 * SpawnTeamEntity only wrap it. Each frame UpdateAllEntities walks the slots in order and ends
 * with ProcessEntityRemovals, which hands dead monsters and expired props to RemoveEntity.
 * RemoveEntity unhooks an entity from seats, visibility cells, physics and every other entity
 * before deleting it, so the table slot is its only owner. EntityRef pairs a slot with a unique
 * id, so a stale slot number resolves to null.
 */
#include "engine/Console.h"
#include "entities/EntityTable.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "entities/AirplaneEntity.h"
#include "entities/BaseEntity.h"
#include "entities/BuildingEntity.h"
#include "entities/EntityDescription.h"
#include "entities/EntityPath.h"
#include "entities/HelicopterEntity.h"
#include "entities/MonsterEntity.h"
#include "entities/PropEntity.h"
#include "entities/ServerModelCache.h"
#include "entities/SoldierEntity.h"
#include "entities/TreadedVehicleEntity.h"
#include "entities/VehicleDefinition.h"
#include "entities/WatercraftEntity.h"
#include "entities/WheeledVehicleEntity.h"
#include "entities/ZeppelinEntity.h"
#include "models/D3DSkinnedMesh.h"
#include "models/EntityRenderRecord.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "render/VisibilityCells.h"
#include "world/ControlModes.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>

// Null marks a free slot; a non-null element always holds the entity whose m_ID is that index,
// which RemoveEntity checks before it deletes anything.
CBaseEntity*       g_pEntities[kMaxEntities];
// One row per slot; InitEntityTables resets row i with slot i, so a row's slot field always
// matches its index after a reset.
NetEntityState     g_EntityStates[kMaxEntities];
// Zeroed at the start of every entity pass, so a budget only counts what the current frame has
// spent.
EntityFrameBudgets g_EntityFrameBudgets;
EntityRef          g_ReflectionSphere;

namespace
{
    // Copied into a static buffer by GetTextNameFromEntityEnum, which sizes that buffer from this
    // array.
    const char kInvalidTypeName[] = "_ERROR_INVALID_STRING_";

    // Stay and lifetime values are in milliseconds of world time; ProcessEntityRemovals divides
    // them by the world speed.
    const double kDeadMonsterStayMs = 10000.0;
    const double kCashPickupLifetimeMs = 20000.0;
    const int32_t kVehiclePrice = 15000;
    const int32_t kShopGearPrice = 10000;
    const int32_t kShopItemPrice = 250;

    // A prop that ends its lifetime with a bang, and how big the bang is.
    struct LifetimeExplosion
    {
        // Compared against the prop's m_Type; a prop whose type matches no row is removed without
        // a bang.
        int32_t type;
        // Multiplies both particle sizes in ExplodeAtLifetimeEnd: 0.5 gives bursts of 9 and 4.5,
        // 2.0 gives 36 and 18.
        float   size;
    };
    // ExplodeAtLifetimeEnd scans every row, so a type listed twice would explode twice.
    const LifetimeExplosion kLifetimeExplosions[] = {
        { ENTITY_TYPE_GRENADE, 0.5f },
        { ENTITY_TYPE_ROCKET, 2.0f },
    };
    const int32_t kExplosionParticleKind = 3;

    // Clothing of the civilians, RGB in 255ths.
    const uint8_t kShirtColours[8][3] = {
        { 29, 30, 59 }, { 68, 68, 68 }, { 255, 255, 255 }, { 10, 10, 10 },
        { 77, 41, 11 }, { 106, 122, 181 }, { 56, 46, 61 }, { 235, 148, 77 },
    };
    // Indexed by rand() % 4, as the shirt table is by rand() % 8; a table's size and its modulus
    // must change together.
    const uint8_t kPantsColours[4][3] = {
        { 255, 255, 255 }, { 80, 76, 68 }, { 34, 58, 118 }, { 66, 66, 66 },
    };

    // Indexed directly by the AI_STATE_* value, so the order here must follow the enum from Idle
    // at 0 to Dead at 6.
    const char* const kAIStateNames[] = { "Idle", "Taking Cover", "Moving", "Running", "Attacking", "Loitering",
                                          "*DEAD*" };

    // ------------------------------------------------------------------
    // The factory's helpers.

    bool IsListedType(int32_t type)
    {
        // Bounds against the description list only; GetTextNameFromEntityEnum uses this looser
        // test, so a listed type at kMaxEntityTypes or above still gets its name.
        return type >= 0 && type < static_cast<int32_t>(g_EntityDescriptions.size());
    }

    bool IsValidEntityType(int32_t type)
    {
        // Both bounds matter: the description list is indexed by the type and the model tables
        // hold kMaxEntityTypes rows.
        return IsListedType(type) && type < kMaxEntityTypes;
    }

    // The first free slot of the networked (0..917) or the local (918..1023)
    // range, lowest first; -1 when the range is full.
    int32_t ChooseFreeSlot(bool networked)
    {
        // Example: networked searches 0..917, local searches 918..1023; the two ranges never
        // overlap, so a local entity never takes a slot the server addresses.
        const int32_t first = networked ? 0 : kNetworkedEntities;
        const int32_t end = networked ? kNetworkedEntities : kMaxEntities;
        for (int32_t slot = first; slot < end; ++slot)
        {
            if (g_pEntities[slot] == nullptr)
                return slot;
        }
        return -1;
    }

    void ReportFullRange(bool networked, int32_t type)
    {
        // Looked up before the messages, so an unlisted type prints the invalid-type text.
        const char* name = GetTextNameFromEntityEnum(type);
        if (networked)
            g_Console.Printf("ERROR!  Out of space in entity array (%d) unable to spawn entity '%s'(%d)!",
                             kNetworkedEntities, name, type);
        else
            g_Console.Printf("ERROR!  Out of space in NON-NETWORKED entity array (%d) unable to spawn entity "
                             "'%s'(%d)!",
                             kMaxEntities, name, type);
        printf("Entity '%s' spawn failed!\n", name);
    }

    CBaseEntity* CreateEntityOfPhysicsType(int32_t physicsType, int32_t slot)
    {
        // The factory relies on nothrow new: a failed allocation comes back as null, which
        // AddEntity reports instead of throwing.
        switch (physicsType)
        {
        case kPhysicsBuilding:   return new (std::nothrow) CBuildingEntity();
        case kPhysicsProp:       return new (std::nothrow) CPropEntity();
        case kPhysicsHuman:      return new (std::nothrow) CSoldierEntity();
        case kPhysicsTreaded:    return new (std::nothrow) CTreadedVehicleEntity();
        case kPhysicsWheeled:    return new (std::nothrow) CWheeledVehicleEntity();
        case kPhysicsHelicopter: return new (std::nothrow) CHelicopterEntity();
        case kPhysicsAirplane:   return new (std::nothrow) CAirplaneEntity();
        case kPhysicsWatercraft: return new (std::nothrow) CWatercraftEntity();
        case kPhysicsMonster:    return new (std::nothrow) CMonsterEntity();
        case kPhysicsZeppelin:   return new (std::nothrow) CZeppelinEntity();
        // An unknown physics type still yields an entity, as a plain CBaseEntity, after the error
        // line.
        default:
            g_Console.Printf("Error! default physics type case in AddEntity() '%d'!", slot);
            return new (std::nothrow) CBaseEntity();
        }
    }

    // Helicopters, aeroplanes, watercraft and airships stay where they are
    // made; every other class starts on the ground.
    bool IsGroundPlacedClass(int32_t physicsType)
    {
        return physicsType != kPhysicsHelicopter && physicsType != kPhysicsAirplane &&
               physicsType != kPhysicsWatercraft && physicsType != kPhysicsZeppelin;
    }

    // The model's radius and highest vertex; zero without a model.
    // The loaded model's radius and height; without one (the dedicated
    // server loads no models) the server model cache's.
    void ReadModelBounds(int32_t type, float* size, float* height)
    {
        *size = 0.0f;
        *height = 0.0f;
        // Only the first of the type's two model entries is read for the bounds.
        CD3DSkinnedMesh* mesh = pEntityModels[type][0];
        if (mesh == nullptr)
        {
            *size = g_ServerModelData[type].m_ModelSize;
            *height = g_ServerModelData[type].m_MaxVertexHeight;
            return;
        }
        *size = mesh->m_fRadius;
        // A mesh without source vertices keeps the height at zero but still gives its radius.
        if (!mesh->m_SourceVertices.empty())
            *height = mesh->GetMaxVertexHeight();
    }

    // Buildings pass IsGroundPlacedClass as well, so they get the general call first and then one
    // with the second argument set.
    void PlaceNewEntity(CBaseEntity* entity, int32_t physicsType)
    {
        if (IsGroundPlacedClass(physicsType))
            entity->PlaceOnGround(0.0f, false, false);
        if (entity->GetPhysicsType() == kPhysicsBuilding)
            entity->PlaceOnGround(0.0f, true, false);
        if (entity->GetPhysicsType() == kPhysicsHuman)
            entity->PlaceOnGround(0.0f, false, false);
    }

    D3DXCOLOR ColourOf(const uint8_t rgb[3])
    {
        return D3DXCOLOR(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
    }

    // Vehicles take one of their definition's colours; civilians dress at
    // random; every other soldier wears white.
    void PaintNewEntity(CBaseEntity* entity)
    {
        if (entity->GetPhysicsType() == kPhysicsTreaded)
        {
            // The definition index comes from the entity itself; an empty colour list leaves
            // m_Color as the constructor set it.
            const std::vector<D3DXCOLOR>& colours = g_VehicleDefinitions[entity->GetVehicleDefinitionIndex()].Colors;
            if (!colours.empty())
                entity->m_Color = colours[sys::rand() % colours.size()];
        }
        if (entity->m_Type == ENTITY_TYPE_TRAVELLER)
            entity->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        // Non-humans stop here; every human first gets white clothing, so only types 165..168 end
        // up with other colours.
        if (entity->GetPhysicsType() != kPhysicsHuman)
            return;
        const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
        entity->SetClothingColors(white, white);
        if (entity->m_Type < ENTITY_TYPE_CIVILIAN_FIRST || entity->m_Type > ENTITY_TYPE_CIVILIAN_LAST)
            return;
        // Shirt and pants draw separately, so any of the 8 × 4 = 32 pairings can occur.
        const D3DXCOLOR shirt = ColourOf(kShirtColours[sys::rand() % 8]);
        const D3DXCOLOR pants = ColourOf(kPantsColours[sys::rand() % 4]);
        entity->SetClothingColors(shirt, pants);
    }

    // ------------------------------------------------------------------
    // Removal's helpers.

    // Frees the seat rows of the entity, as occupant and as vehicle; the
    // other occupants of a removed vehicle sit nowhere any more.
    void FreeSeatRowsOf(int32_t slot)
    {
        // Every row is scanned, since the slot can sit in several rows as a vehicle and in one as
        // an occupant.
        for (int32_t row = 0; row < kMaxSeats; ++row)
        {
            SeatEntry& seat = g_SeatTable[row];
            if (seat.m_Vehicle != slot && seat.m_Occupant != slot)
                continue;
            const int32_t occupant = seat.m_Occupant;
            // The occupant's seat is cleared only while it still points at this row, so a seat it
            // has since moved to is kept.
            if (occupant >= 0 && occupant < kMaxEntities && g_pEntities[occupant] != nullptr &&
                g_pEntities[occupant]->m_Seat == row)
                g_pEntities[occupant]->m_Seat = -1;
            // The whole row goes back to its default, vehicle and occupant both.
            seat = SeatEntry();
        }
    }

    void ForgetVisibilityCellsOf(int32_t slot)
    {
        // Cells keep the slot number, so a reused slot would otherwise inherit the removed
        // entity's cells.
        for (VisibilityCell& cell : g_VisibilityCells)
        {
            if (cell.entity == slot)
                cell.entity = -1;
        }
    }

    // Without a physics world the bodies went with it: only the handles are
    // forgotten.
    void ReleasePhysicsObjects(CBaseEntity* entity)
    {
        if (CHavok::m_pWorld != nullptr)
        {
            CHavok::RemoveBody(entity->m_pRigidBody);
            entity->m_pRigidBody = nullptr;
            if (CHavok::m_pWorld != nullptr)
                CHavok::RemoveVehicle(entity->m_pVehicle);
        }
        // Reached with or without a physics world, so both handles are null on return either way.
        entity->m_pRigidBody = nullptr;
        entity->m_pVehicle = nullptr;
        entity->RemoveCharacterBody();
        // Damage history, path and part bodies are dropped here as well, before the entity itself
        // is deleted.
        entity->m_DamageHistory.clear();
        entity->FreePath();
        entity->RemovePartBodies();
    }

    void ForgetEntityEverywhere(CBaseEntity* removed)
    {
        // Runs while the removed entity still exists, so each ClearEntityLinks compares against a
        // live pointer.
        for (CBaseEntity* entity : g_pEntities)
        {
            if (entity != nullptr && entity != removed)
                entity->ClearEntityLinks(removed);
        }
        // The camera entity lives outside the table and is cleared separately.
        g_CameraEntity.ClearEntityLinks(removed);
    }

    void ResetEntityStateRow(NetEntityState* row, int32_t slot)
    {
        *row = NetEntityState();
        row->slot = slot;
        row->entityType = -1;
        row->ownerSlot = 255;
        row->team = 255;
        row->weaponRow = kWeaponNone;
        row->groupValue = -1;
        row->serverValue = -1;
    }

    // Explodes a grenade or rocket whose time is up.
    void ExplodeAtLifetimeEnd(CBaseEntity* prop, int32_t slot)
    {
        for (const LifetimeExplosion& explosion : kLifetimeExplosions)
        {
            if (prop->m_Type != explosion.type)
                continue;
            const D3DXVECTOR3& p = prop->m_vPosition;
            const float s = explosion.size;
            const D3DXVECTOR3 still(0.0f, 0.0f, 0.0f);
            // The explosion points straight up and is credited to the prop's slot, which is still
            // occupied at this point.
            g_EntityWorldServices.m_pfnCreateExplosion(p, D3DXVECTOR3(0.0f, 1.0f, 0.0f), s, false, slot, 1.0f);
            g_EntityWorldServices.m_pfnSpawnParticle(kExplosionParticleKind, p, s * 18.0f, 250.0f, still, 0.0f, 0.0f);
            g_EntityWorldServices.m_pfnSpawnParticle(kExplosionParticleKind, p, s * 9.0f, 150.0f, still, 0.0f, 0.0f);
        }
    }

    float RandomImpulse()
    {
        // rand() % 32767 gives 0..32766, so the value lies in [-200, 200): 0 gives -200 and 16383
        // gives about -0.006.
        return static_cast<float>(sys::rand() % 32767) / 32767.0f * 400.0f - 200.0f;
    }
}


// ---------------------------------------------------------------------------
// References by slot.

EntityRef MakeEntityRef(CBaseEntity* entity)
{
    // A default ref (slot -1, unique id -1) is returned for null, an out-of-range m_ID or an
    // entity the table does not hold at its m_ID.
    EntityRef ref;
    if (entity == nullptr || entity->m_ID < 0 || entity->m_ID >= kMaxEntities || g_pEntities[entity->m_ID] != entity)
        return ref;
    ref.m_Slot = entity->m_ID;
    ref.m_UniqueID = entity->m_UniqueID;
    return ref;
}

CBaseEntity* ResolveEntityRef(const EntityRef& ref)
{
    // Both checks happen in GetLiveEntity, so a ref to a removed entity fails even after its slot
    // is refilled.
    return GetLiveEntity(ref.m_Slot, ref.m_UniqueID);
}

CBaseEntity* GetLiveEntity(int32_t slot, int32_t uniqueID)
{
    if (slot < 0 || slot >= kMaxEntities)
        return nullptr;
    CBaseEntity* entity = g_pEntities[slot];
    // A reused slot holds an entity with another unique id, and that mismatch makes the result
    // null.
    if (entity == nullptr || entity->m_UniqueID != uniqueID)
        return nullptr;
    return entity;
}

// The slot takes the low 16 bits, the unique id the 32 above them.
void* EntityRefToOwner(const EntityRef& ref)
{
    // Example: slot 5 and unique id 3 pack to (3 << 16) | 5 = 196613; slot -1 becomes 0xFFFF in
    // the low half.
    const uintptr_t word = (static_cast<uintptr_t>(static_cast<uint32_t>(ref.m_UniqueID)) << 16) |
                           static_cast<uint16_t>(ref.m_Slot);
    return reinterpret_cast<void*>(word);
}

EntityRef EntityRefFromOwner(void* owner)
{
    const uintptr_t word = reinterpret_cast<uintptr_t>(owner);
    EntityRef ref;
    // The low 16 bits are read back as signed, so 0xFFFF returns slot -1 and 5 returns 5.
    ref.m_Slot = static_cast<int16_t>(word & 0xFFFFu);
    ref.m_UniqueID = static_cast<int32_t>(static_cast<uint32_t>(word >> 16));
    return ref;
}

// ---------------------------------------------------------------------------
// Start-up.

void ClearEntityTables()
{
    // Pointers are only nulled, never deleted, so this is only right while the table holds nothing
    // it owns.
    for (CBaseEntity*& entity : g_pEntities)
        entity = nullptr;
    for (auto& levels : pEntityModels)
        levels[0] = levels[1] = nullptr;
    g_pControlledEntity = nullptr;
    g_ReflectionSphere = EntityRef();
}

void InitEntityTables()
{
    // Resets all 1024 rows, occupied or not; RemoveAllEntities calls it again after emptying the
    // table.
    for (int32_t slot = 0; slot < kMaxEntities; ++slot)
        ResetEntityStateRow(&g_EntityStates[slot], slot);
}

// ---------------------------------------------------------------------------
// Creation.

CBaseEntity* AddEntity(bool networked, int32_t type, float x, float y, float z, bool keepPlacement, int32_t slot,
                       const D3DXMATRIX& orientation)
{
    // -1 asks for a free slot; any other negative value or one at 1024 or above is refused before
    // anything is touched.
    if (slot < -1 || slot >= kMaxEntities)
    {
        g_Console.Printf("Error! Tried to spawn entity into invalid index (%d)!", slot);
        return nullptr;
    }
    if (!IsValidEntityType(type))
    {
        g_Console.Printf("Error! Tried to spawn entity of invalid type %d (index %d)!", type, slot);
        return nullptr;
    }
    // A client leaves the networked slots to its server: what it makes of
    // its own accord lives in the local range.
    if (networked && slot == -1 && g_EntityWorldServices.m_pfnIsConnected())
        networked = false;
    if (slot == -1)
    {
        slot = ChooseFreeSlot(networked);
        if (slot == -1)
        {
            ReportFullRange(networked, type);
            return nullptr;
        }
    }
    // Looked up before the occupancy test, with the type already validated, so this lookup cannot
    // fail here.
    const int32_t physicsType = GetEntityPhysicsTypeFromModel(type, slot);
    if (g_pEntities[slot] != nullptr)
    {
        g_Console.Printf("Error! Tried to spawn entity into already allocated index (%d)!", slot);
        printf("Error! Tried to spawn entity into already allocated index (%d)!\n", slot);
        return nullptr;
    }
    CBaseEntity* entity = CreateEntityOfPhysicsType(physicsType, slot);
    if (entity == nullptr)
    {
        g_Console.Printf("ERROR! new Entity = NULL, OUT OF MEMORY?");
        return nullptr;
    }
    // The slot is filled before any further setup, so calls made during setup already find the
    // entity in the table.
    g_pEntities[slot] = entity;

    const double now = GetTimerTime();
    entity->m_ID = slot;
    entity->m_Type = static_cast<int16_t>(type);
    entity->m_vPosition = D3DXVECTOR3(x, y, z);
    entity->m_matOrientation = orientation;
    entity->SetName(GetTextNameFromEntityEnum(type));
    entity->m_Health = entity->GetDefaultHealth();
    entity->m_SpawnTime = now;
    // m_Size takes the radius and m_ModelValue the highest vertex, as ReadModelBounds finds them.
    ReadModelBounds(type, &entity->m_Size, &entity->m_ModelValue);
    entity->m_Team = 255;
    entity->m_Side = 255;
    entity->m_pParent = nullptr;
    entity->m_TriggerLink = -1;

    // keepPlacement leaves the given coordinates as they are and also silences the log line
    // further down.
    if (!keepPlacement)
        PlaceNewEntity(entity, physicsType);
    entity->UpdateCameraDistance();
    g_EntityWorldServices.m_pfnFillEmitterPoints(entity);
    // The spawn position stores the requested coordinates, not where ground placement moved the
    // entity.
    entity->m_vSpawnPosition = D3DXVECTOR3(x, y, z);
    // The extrapolator starts one server ping in the past, with zero velocity at the requested
    // point.
    entity->m_Extrapolator.Reset(now - g_EntityWorldServices.m_pfnGetServerPing(), now, D3DXVECTOR3(x, y, z),
                                 D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    PaintNewEntity(entity);
    if (!keepPlacement)
        g_Console.Printf("     Added entity to world, '%s', (UniqueID = %d) (ID = %d, type = %d, "
                         "Pos = (%0.1f,%0.1f,%0.1f))",
                         GetTextNameFromEntityEnum(type), entity->m_UniqueID, slot, type, x, y, z);
    return entity;
}

CBaseEntity* SpawnEntity(int32_t slot, int32_t type, float x, float y, float z, bool keepPlacement)
{
    return AddEntity(true, type, x, y, z, keepPlacement, slot, IdentityMatrix());
}

CBaseEntity* SpawnTeamEntity(int32_t slot, int32_t type, float x, float y, float z, uint8_t team,
                             bool keepPlacement)
{
    // The team is only set when creation succeeded; a failure returns null with m_Team untouched.
    CBaseEntity* entity = SpawnEntity(slot, type, x, y, z, keepPlacement);
    if (entity != nullptr)
        entity->m_Team = team;
    return entity;
}

// ---------------------------------------------------------------------------
// Removal.

void RemoveEntity(CBaseEntity*& slotRef, bool log)
{
    CBaseEntity* entity = slotRef;
    if (entity == nullptr)
        return;
    const int32_t slot = entity->m_ID;
    // The reference must be the table element for the entity's own m_ID, otherwise emptying it
    // would leave the real slot pointing at deleted memory.
    if (slot < 0 || slot >= kMaxEntities || &g_pEntities[slot] != &slotRef)
    {
        g_Console.Printf("Error! Tried to remove entity '%s' (ID = %d) that its table slot does not hold!",
                         entity->m_Name, slot);
        return;
    }
    if (log)
        g_Console.Printf("Removing entity from world, '%s', (UniqueID = %d) (ID = %d, type = %d)",
                         GetTextNameFromEntityEnum(entity->m_Type), entity->m_UniqueID, slot, entity->m_Type);
    if (entity == g_pControlledEntity)
    {
        g_Console.Printf("WARNING! Player's controlled entity was removed from the world!");
        g_pControlledEntity = nullptr;
    }
    // The exit service runs while the seat rows still name the slot, before FreeSeatRowsOf clears
    // them.
    g_EntityWorldServices.m_pfnExitVehicle(slot);
    FreeSeatRowsOf(slot);
    g_EntityWorldServices.m_pfnClearEntityDecals(slot);
    ForgetVisibilityCellsOf(slot);
    ReleasePhysicsObjects(entity);
    ForgetEntityEverywhere(entity);
    // Every link to the entity is gone by now; slotRef is nulled last, which also empties the
    // g_pEntities element.
    delete entity;
    slotRef = nullptr;
}

void RemoveAllEntities()
{
    g_Console.Printf("REMOVING all entities from world!");
    // Each element goes by reference, so RemoveEntity's slot check passes and empties it.
    for (CBaseEntity*& entity : g_pEntities)
        RemoveEntity(entity, false);
    // Seat rows are reset wholesale afterwards, including rows that named no entity.
    for (SeatEntry& seat : g_SeatTable)
        seat = SeatEntry();
    InitEntityTables();
    for (CEntityRenderRecord& record : g_EntityRenderRecords)
        record = CEntityRenderRecord();
    g_VisibilityCells.clear();
    g_ReflectionSphere = EntityRef();
    g_pControlledEntity = nullptr;
}

// ---------------------------------------------------------------------------
// The entity pass.

// An update may remove entities, its own included: each step reads the slot
// again. After the updates every entity hangs its drop hook on the bodies it
// holds now.
void UpdateAllEntities()
{
    g_EntityFrameBudgets = EntityFrameBudgets();
    // Read once per pass: while the editor runs, only the shared update and the body watch happen.
    const bool editing = g_EntityWorldServices.m_pfnIsEditorActive();
    for (CBaseEntity*& entity : g_pEntities)
    {
        if (entity == nullptr)
            continue;
        entity->UpdateCommon();
        // entity is a reference into the table, so this test re-reads the slot after UpdateCommon,
        // which may have removed it.
        if (entity != nullptr && !editing)
            entity->Update(0, 0);
        if (entity != nullptr)
            entity->WatchPhysicsBodies();
    }
    ProcessEntityRemovals();
}

// A world standing still (speed 0 or less) keeps every entity.
void ProcessEntityRemovals()
{
    const double speed = gv_worldspeed;
    // Written as a negated test so that NaN, like zero or a negative speed, also skips removal.
    if (!(speed > 0.0))
        return;
    const double now = GetTimerTime();
    for (int32_t slot = 0; slot < kMaxEntities; ++slot)
    {
        CBaseEntity* entity = g_pEntities[slot];
        if (entity == nullptr)
            continue;
        const int32_t physicsType = entity->GetPhysicsType();
        // Example: at world speed 2 a dead monster goes 10000 / 2 = 5000 ms after m_KillTime.
        if (physicsType == kPhysicsMonster && entity->m_State == kStateDead &&
            now - entity->m_KillTime > kDeadMonsterStayMs / speed)
        {
            RemoveEntity(g_pEntities[slot], false);
        }
        else if (physicsType == kPhysicsProp && entity->m_LifetimeMs > 0.0 &&
                 now >= std::trunc(entity->m_SpawnTime) + entity->m_LifetimeMs / speed)
        {
            // Explodes before the removal, so the explosion is credited to a slot still held.
            ExplodeAtLifetimeEnd(entity, slot);
            RemoveEntity(g_pEntities[slot], false);
        }
    }
}

// ---------------------------------------------------------------------------
// Lookups.

int32_t CountEntities()
{
    int32_t count = 0;
    for (CBaseEntity* entity : g_pEntities)
    {
        if (entity != nullptr)
            ++count;
    }
    return count;
}

void UpdateEntityCameraDistances()
{
    for (CBaseEntity* entity : g_pEntities)
    {
        if (entity != nullptr)
            entity->UpdateCameraDistance();
    }
}

// Returns 0 for an invalid type; the entity argument only goes into the message.
int32_t GetEntityPhysicsTypeFromModel(int32_t type, int32_t entity)
{
    if (!IsValidEntityType(type))
    {
        g_Console.Printf("Invalid entity type %d (%d) in GetEntityPhysicsTypeFromModel()!", type, entity);
        return 0;
    }
    return g_EntityDescriptions[type].PhysicsType;
}

// The invalid answer comes from one static buffer, as every caller expects.
const char* GetTextNameFromEntityEnum(int32_t type)
{
    // Sized to hold the error text exactly; the returned pointer stays valid after the call.
    static char invalid[sizeof(kInvalidTypeName)];
    if (!IsListedType(type))
    {
        g_Console.Printf("Invalid entity type %d in GetTextNameFromEntityEnum()!", type);
        snprintf(invalid, sizeof(invalid), "%s", kInvalidTypeName);
        return invalid;
    }
    // Points into the description's string, so it lives as long as that entry is unchanged.
    return g_EntityDescriptions[type].Description.c_str();
}

// Types 185, 186 and 187 have scales of their own; the distance is that of
// the root of the attachment chain.
bool IsEntityBeyondDetailRange(int32_t slot, float scale, bool force)
{
    // An empty or out-of-range slot counts as beyond range, whatever force says.
    if (slot < 0 || slot >= kMaxEntities || g_pEntities[slot] == nullptr)
        return true;
    CBaseEntity* entity = g_pEntities[slot];
    if (entity->m_Type == ENTITY_TYPE_BANK)
        scale = 0.333f;
    else if (entity->m_Type == ENTITY_TYPE_SECOND_BUILDING)
        scale = 0.15f;
    else if (entity->m_Type == ENTITY_TYPE_GAS_STATION)
        scale = 0.75f;
    // An attached entity uses the root's value instead of its own camera distance.
    const float distance = entity->m_pParent != nullptr ? entity->GetRootFloatProperty() : entity->m_CameraDistance;
    // Example: size 10 at scale 1 gives 10 × 0.225 × 9 + 15 = 35.25, so distances of 35.25 or more
    // return true.
    if (entity->m_Size * scale * 0.225f * 9.0f + 15.0f <= distance)
        return true;
    return force;
}

int32_t GetEntityPrice(int32_t type)
{
    // The weapon table is searched first, so a weapon's pickup or view model takes its weapon
    // price even when the type also matches a later rule.
    for (const WeaponDefinition& weapon : g_WeaponTable)
    {
        if (weapon.m_PickupModel == type || weapon.m_ViewModel == type)
            return static_cast<int32_t>(weapon.m_Price);
    }
    if (GetEntityPhysicsTypeFromModel(type, -1) == kPhysicsTreaded)
        return kVehiclePrice;
    if (type >= ENTITY_TYPE_SHOP_GEAR_FIRST && type <= ENTITY_TYPE_SHOP_GEAR_LAST)
        return kShopGearPrice;
    if (type == ENTITY_TYPE_SHOP_ITEM)
        return kShopItemPrice;
    return 0;
}

const char* GetAIStateName(int32_t state)
{
    static char name[32];
    // Any value outside 0..6 takes the unknown text; the result is copied into the static buffer
    // either way.
    const bool known = state >= AI_STATE_IDLE && state <= AI_STATE_DEAD;
    snprintf(name, sizeof(name), "%s", known ? kAIStateNames[state] : "_UNKNOWN_");
    return name;
}

// A negative price would be a gift, and could wrap the cash: refused.
bool CBaseEntity::SpendCash(int32_t amount)
{
    if (amount < 0)
    {
        g_Console.Printf("Error! Refused to spend a negative amount of cash (%d)!", amount);
        return false;
    }
    // Too little cash leaves m_Cash unchanged; an amount equal to the cash is allowed and leaves
    // zero.
    if (m_Cash < amount)
        return false;
    m_Cash -= amount;
    return true;
}

// The impulse of each pick-up is drawn z first, then y, then x.
void DropCash(float x, float y, float z, int32_t amount)
{
    // Each pick-up spawns on its own; if one fails, the other is still made.
    for (int pickup = 0; pickup < 2; ++pickup)
    {
        // Networked, in the first free slot, at exactly the given point.
        CBaseEntity* cash = SpawnEntity(-1, ENTITY_TYPE_CASH_PICKUP, x, y, z, true);
        if (cash == nullptr)
            continue;
        // Truncated: an amount of 5 gives 2 to each pick-up, so 1 unit is lost.
        cash->m_Cash = static_cast<int32_t>(amount * 0.5);
        // ProcessEntityRemovals counts this from spawn time when the pick-up's type is a prop,
        // scaled by world speed.
        cash->m_LifetimeMs = kCashPickupLifetimeMs;
        cash->m_vBodyImpulse.z = RandomImpulse();
        cash->m_vBodyImpulse.y = RandomImpulse();
        cash->m_vBodyImpulse.x = RandomImpulse();
    }
}
