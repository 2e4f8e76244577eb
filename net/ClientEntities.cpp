// The game client's copy of the shared entities (slots 0 to 917): the
// server's entity messages create, update and remove them, every frame they
// are moved between the last two states, and the entities the local player
// controls are reported back. Indices and types from the wire are checked
// before they touch a table.
#include "net/Client.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDamage.h"
#include "entities/EntityNetworkState.h"
#include "entities/EntityTable.h"
#include "entities/TreadedVehicleEntity.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/net/BitStream.h"
#include "platform/net/RakPeer.h"
#include "world/ControlModes.h"
#include "world/VehicleSeats.h"

#include <algorithm>
#include <cstring>

namespace
{
    const double kPi = 3.141592653589;

    // Every index read from the wire must pass this before it touches m_CurrentStates,
    // m_PreviousStates, m_SeenInUpdate or g_pEntities, because all of them have at least
    // kSharedEntitySlots rows.
    bool IsSharedIndex(int32_t index) { return index >= 0 && index < kSharedEntitySlots; }
    bool IsValidType(int32_t type) { return type >= 0 && type < kWireEntityTypes; }
}

// Checks the index and the entity first. It is true for the controlled entity itself only while it
// is not dead. For any other index it is true only if that entity is the vehicle whose seat holds
// the controlled entity.
bool IsLocallyControlledEntity(int32_t index)
{
    if (index < 0 || index >= kMaxEntities || g_pEntities[index] == nullptr)
        return false;
    const CBaseEntity* player = g_pControlledEntity;
    if (player == nullptr)
        return false;
    if (player->m_ID == index)
        return player->m_State != kStateDead;
    // The seat number is checked against kMaxSeats before g_SeatTable is read, so a negative "not
    // seated" result falls through to false.
    int seat = FindSeatByOccupant(player->m_ID);
    return seat >= 0 && seat < kMaxSeats && g_SeatTable[seat].m_Vehicle == index;
}

// Treats the message as the full list of live shared entities. Each record's index and type are
// checked before the physics type is looked up. The physics type decides how the body is read, so
// it must be known first. Any failure returns at once, which also skips the removal pass and the
// pending-control step below.
void CClient::HandleNetworkedEntityPacket()
{
    double now = GetTimerTime();
    m_LastEntityUpdateTime = now;
    BitStream in(m_pPacket->data, m_pPacket->length, false);
    int16_t count = 0;
    if (!ReadEntityUpdateCount(in, count))
    {
        g_Console.Printf("ERROR: Bad entity count in HandleNetworkedEntityPacket(), disregarding entire packet update!");
        return;
    }
    // Cleared before any record is read, so the removal pass sees only the slots named in this
    // message.
    memset(m_SeenInUpdate, 0, sizeof(m_SeenInUpdate));
    for (int i = 0; i < count; ++i)
    {
        EntityUpdateRecord r;
        if (!ReadEntityUpdateKey(in, r))
        {
            g_Console.Printf("ERROR: Entity update cut short after %d of %d entities, disregarding the rest!", i, count);
            return;
        }
        if (!IsSharedIndex(r.index))
        {
            g_Console.Printf("ERROR: Invalid entity INDEX %d, in HandleNetworkedEntityPacket(), disregarding entire packet update (%d entities)!",
                             r.index, count);
            return;
        }
        if (!IsValidType(r.type))
        {
            g_Console.Printf("ERROR: Invalid entity TYPE %d, in HandleNetworkedEntityPacket(), disregarding entire packet update (%d entities)!",
                             r.type, count);
            return;
        }
        // Depends on both type and index. It picks the body layout that ReadEntityUpdateBody
        // expects and the branch StoreEntityRecord takes.
        int physics = GetEntityPhysicsTypeFromModel(r.type, r.index);
        if (!ReadEntityUpdateBody(in, r, physics))
        {
            g_Console.Printf("ERROR: Entity update cut short after %d of %d entities, disregarding the rest!", i, count);
            return;
        }
        ApplyEntityRecord(r, physics, now);
    }
    // Reached only when every record parsed. Any shared entity the message did not list is
    // removed, so a slot the server stopped sending disappears here rather than lingering.
    for (int index = 0; index < kSharedEntitySlots; ++index)
        if (!m_SeenInUpdate[index] && g_pEntities[index] != nullptr)
            RemoveEntity(g_pEntities[index], false);
    // An entity created by this update may be the one a held-back control message was waiting for.
    TakePendingControlOf204();
}

// Shifts the current row into the previous one before writing, so blending always has the last two
// states. On the spawn paths, only the time of the current row is written. The record's other
// fields are not stored until the next update for that slot.
void CClient::ApplyEntityRecord(const EntityUpdateRecord& r, int physics, double now)
{
    int index = r.index;
    m_PreviousStates[index] = m_CurrentStates[index];
    m_SeenInUpdate[index] = 1;
    m_CurrentStates[index].time = now;
    CBaseEntity* e = g_pEntities[index];
    const float* p = r.position;
    if (e == nullptr)
    {
        g_Console.Printf("Adding entity from server #%d (%s) @(%0.2f,%0.2f,%0.2f)!", index, GetTextNameFromEntityEnum(r.type), p[0],
                         p[1], p[2]);
        SpawnEntity(index, r.type, p[0], p[1], p[2], true);
        return;
    }
    // The slot was reused for another type, so the old entity is removed and a new one is spawned
    // in the same index.
    if (e->m_Type != r.type)
    {
        g_Console.Printf("Mismatched entity type from server #%d (%s), expected (%s)!", index, GetTextNameFromEntityEnum(r.type),
                         GetTextNameFromEntityEnum(e->m_Type));
        RemoveEntity(g_pEntities[index], false);
        SpawnEntity(index, r.type, p[0], p[1], p[2], true);
        return;
    }
    StoreEntityRecord(index, r, physics);
}

// Starts from neutral animation, vehicle and weapon fields, then fills only what the physics type
// carries. For a soldier, a heading of 90 degrees becomes yaw -pi/2, and a byte animation value of
// 255 becomes 1.0 (128 gives about 0.502). Other types take the quaternion as sent. Vehicles also
// take the three vehicle values.
void CClient::StoreEntityRecord(int index, const EntityUpdateRecord& r, int physics)
{
    NetEntityState& row = m_CurrentStates[index];
    row.valid = 1;
    row.entityType = r.type;
    row.team = r.team;
    row.slot = index;
    row.position = D3DXVECTOR3(r.position[0], r.position[1], r.position[2]);
    row.health = r.health;
    row.animationId1 = row.animationId2 = 0;
    row.animationValue1 = row.animationValue2 = 0.0f;
    row.weaponRow = 10;
    row.secondAngle = 0.0f;
    row.vehicleFlag = row.vehicleSpare = row.vehicleValue1 = row.vehicleValue2 = 0;
    if (physics == kPhysicsTypeSoldier)
    {
        row.heading = r.heading;
        D3DXQuaternionRotationYawPitchRoll(&row.rotation, float(-r.heading * kPi / 180.0), 0.0f, 0.0f);
        row.animationValue1 = r.animationValue1 / 255.0f;
        row.animationValue2 = r.animationValue2 / 255.0f;
        row.animationId1 = r.animationId1;
        row.animationId2 = r.animationId2;
        row.weaponRow = r.weaponRow;
        row.secondAngle = float(r.secondAngle * kPi / 180.0);
    }
    else
    {
        row.rotation = D3DXQUATERNION(r.rotation[0], r.rotation[1], r.rotation[2], r.rotation[3]);
        if (physics == kPhysicsTypeVehicle)
        {
            row.vehicleFlag = r.vehicleFlag ? 1 : 0;
            row.vehicleValue1 = r.vehicleValue1;
            row.vehicleValue2 = uint8_t(r.vehicleValue2);
        }
    }
    CBaseEntity* e = g_pEntities[index];
    // Receives both the shifted previous row and the new one, with the server ping in
    // milliseconds.
    FeedNetworkExtrapolator(e, m_PreviousStates[index], row, GetServerPing());
    // For an entity the local player drives or is, only a treaded vehicle is pulled toward the
    // server's position, velocities and rotation. The local soldier is left untouched.
    bool local = IsLocallyControlledEntity(index);
    if (local)
    {
        // The server corrects the vehicle the player drives; the player's
        // own soldier is moved here and never takes the server's place.
        auto* vehicle = dynamic_cast<CTreadedVehicleEntity*>(e);
        if (physics == kPhysicsTypeVehicle && vehicle != nullptr)
        {
            VehicleNetworkState state;
            state.m_vPosition = row.position;
            state.m_vLinearVelocity = D3DXVECTOR3(r.linearVelocity[0], r.linearVelocity[1], r.linearVelocity[2]);
            state.m_vAngularVelocity = D3DXVECTOR3(r.angularVelocity[0], r.angularVelocity[1], r.angularVelocity[2]);
            state.m_Rotation = row.rotation;
            vehicle->BlendVehicleTowardsNetworkState(state);
        }
    }
    else
    {
        // Remote entities take the server's orientation and animation directly.
        D3DXMATRIX orientation;
        D3DXMatrixRotationQuaternion(&orientation, &row.rotation);
        e->SetOrientationMatrix(orientation);
        e->SetAnimationState(row.animationId2, row.animationValue1, row.animationValue2, row.animationId1);
        // Holds the second angle in radians. FillEntityReference turns it back into degrees for
        // the server.
        e->m_AnimSpeed = row.secondAngle;
        // The player's own inventory is kept here, not taken from the server.
        e->m_Inventory[0].m_Weapon = row.weaponRow;
        // Remote entities keep only the weapon row in inventory slot 0; clip, reserve and flags
        // are zeroed.
        e->m_Inventory[0].m_Clip = 0;
        e->m_Inventory[0].m_Reserve = 0;
        memset(e->m_Inventory[0].m_Flags, 0, sizeof(e->m_Inventory[0].m_Flags));
    }
    e->m_Team = row.team;
    // An entity already dead is not killed again. Health is copied only when positive, so a killed
    // entity keeps its last health value.
    if (row.health <= 0 && e->m_State != kStateDead)
        KillEntity(e, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0, -1, false, 0.0f, 0.0f, false);
    else if (row.health > 0)
        e->m_Health = row.health;
    // 255 means no owner. If more than one slot in use names this soldier, the highest slot number
    // wins.
    row.ownerSlot = 255;
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        if (m_PlayerInUse[slot] && m_PlayerCharacterEntity[slot] == index)
            row.ownerSlot = uint8_t(slot);
}

// Runs every frame and blends each shared entity between its previous and current rows. It skips
// local entities, rows never filled, and rows whose type implies a different physics type than the
// live entity has. This keeps a stale row from moving an entity of another kind.
void CClient::ApplyNetEntityStates()
{
    int method = int(gv_entity_blending_method);
    for (int index = 0; index < kSharedEntitySlots; ++index)
    {
        CBaseEntity* e = g_pEntities[index];
        NetEntityState& row = m_CurrentStates[index];
        if (e == nullptr || !row.valid || IsLocallyControlledEntity(index) || !IsValidType(row.entityType) ||
            e->GetPhysicsType() != GetEntityPhysicsTypeFromModel(row.entityType, index))
            continue;
        BlendEntityFromNetwork(e, &m_PreviousStates[index], &row, method);
        e->SetAnimationState(row.animationId2, row.animationValue1, row.animationValue2, row.animationId1);
    }
}

// Making both rows equal leaves the blend nothing to move between until fresh updates arrive.
void CClient::ResetSharedRow(int index)
{
    ResetClientNetEntityState(m_CurrentStates[index], index);
    m_PreviousStates[index] = m_CurrentStates[index];
}

void CClient::SetPresentRow(const AddEntityRecord& r)
{
    NetEntityState& row = m_CurrentStates[r.index];
    ResetClientNetEntityState(row, r.index);
    row.valid = 1;
    row.position = D3DXVECTOR3(r.x, r.y, r.z);
    row.entityType = r.type;
    row.team = r.team;
    row.ownerSlot = r.ownerSlot;
    row.groupValue = r.groupValue;
    row.time = GetTimerTime();
    row.weaponRow = 0;
    row.serverValue = -1;
    // Copying the new row into the previous one makes the first blend start at the spawn position
    // instead of sweeping in from old data.
    m_PreviousStates[r.index] = row;
}

// Walks every row, not only the shared ones. A slot beyond the shared range that claims an entity
// is refused and treated as empty. A cut-short message returns and leaves later slots as they
// were.
void CClient::HandleEntitySnapshotPacket()
{
    BitStream in(m_pPacket->data, m_pPacket->length, false);
    if (!SkipMessageId(in, MSG_ENTITY_SNAPSHOT))
        return;
    int added = 0;
    for (int index = 0; index < kNetEntityRows; ++index)
    {
        AddEntityRecord r{};
        bool truncated = false;
        bool present = ReadSnapshotSlot(in, r, truncated);
        if (truncated)
        {
            g_Console.Printf("ERROR: Entity snapshot cut short at slot %d, disregarding the rest!", index);
            return;
        }
        r.index = index;
        if (present && (!IsSharedIndex(index) || !IsValidType(r.type)))
        {
            g_Console.Printf("ERROR: Entity snapshot slot %d with type %d refused.", index, r.type);
            present = false;
        }
        // The existing entity is removed whether or not the slot is present. A refused or empty
        // slot therefore ends up empty with a reset row.
        if (g_pEntities[index] != nullptr)
            RemoveEntity(g_pEntities[index], true);
        if (!present)
        {
            ResetSharedRow(index);
            continue;
        }
        // The row is set present even when the spawn returns null. Only the logged count differs.
        if (SpawnTeamEntity(index, r.type, r.x, r.y, r.z, r.team, false) != nullptr)
            ++added;
        SetPresentRow(r);
    }
    g_Console.Printf("Received entity snapshot packet, %d entities.", added);
}

// Unlike the update path, an occupied index is never replaced; the record is dropped. The army
// flag changes only the log text.
void CClient::AddEntityFromServer(const AddEntityRecord& r, bool army)
{
    if (g_pEntities[r.index] != nullptr)
    {
        g_Console.Printf("ERROR! Tried to add entity into already exising index %d!", r.index);
        return;
    }
    if (SpawnTeamEntity(r.index, r.type, r.x, r.y, r.z, r.team, false) == nullptr)
    {
        if (army)
            g_Console.Printf("ERROR! HandleAddArmyEntitiesPacket(AddEntity()) FAILED (%d index)!", r.index);
        else
            g_Console.Printf("ERROR! AddEntity() FAILED (%d index)!", r.index);
        return;
    }
    SetPresentRow(r);
    TakePendingControlOf204();
}

void CClient::HandleAddEntityPacket()
{
    BitStream in(m_pPacket->data, m_pPacket->length, false);
    AddEntityRecord r;
    if (!ReadAddEntity(in, r))
    {
        g_Console.Printf("ERROR! Short add entity message dropped.");
        return;
    }
    if (!IsSharedIndex(r.index) || !IsValidType(r.type))
    {
        g_Console.Printf("ERROR! Add entity %d of type %d refused.", r.index, r.type);
        return;
    }
    AddEntityFromServer(r, false);
}

void CClient::HandleAddArmyEntitiesPacket()
{
    BitStream in(m_pPacket->data, m_pPacket->length, false);
    int32_t count = 0;
    if (!ReadAddArmyCount(in, count))
    {
        g_Console.Printf("ERROR! Bad add army message dropped.");
        return;
    }
    g_Console.Printf("Add army packet received, adding %d entities to world.", count);
    // Records are applied one by one, so a bad record stops the rest but keeps the entities
    // already added.
    for (int i = 0; i < count; ++i)
    {
        AddEntityRecord r;
        if (!ReadAddArmyRecord(in, r) || !IsSharedIndex(r.index) || !IsValidType(r.type))
        {
            g_Console.Printf("ERROR! Add army record %d of %d refused; the rest disregarded.", i, count);
            return;
        }
        AddEntityFromServer(r, true);
    }
}

void CClient::HandleRemoveEntityPacket()
{
    BitStream in(m_pPacket->data, m_pPacket->length, false);
    int32_t index = -1;
    if (!ReadRemoveEntity(in, index))
    {
        g_Console.Printf("ERROR! Short remove entity message dropped.");
        return;
    }
    if (!IsSharedIndex(index))
    {
        g_Console.Printf("ERROR! Remove entity %d refused: outside the shared entities.", index);
        return;
    }
    if (g_pEntities[index] == nullptr)
    {
        g_Console.Printf("ERROR! Tried to remove non-existant entity %d index!", index);
        return;
    }
    RemoveEntity(g_pEntities[index], true);
    // Resetting the row stops ApplyNetEntityStates from treating the empty slot as valid.
    ResetSharedRow(index);
}

// Vehicles report only driver input and the horn; their position stays the server's. Other
// entities report position, both animations, heading and the second angle.
void CClient::FillEntityReference(CBaseEntity& e, int physics, EntityReferenceRecord& r)
{
    if (physics == kPhysicsTypeVehicle)
    {
        if (auto* vehicle = dynamic_cast<CTreadedVehicleEntity*>(&e))
        {
            r.driverInput = vehicle->GetHandbrake() != 0;
            r.driverValue1 = vehicle->GetAcceleration();
            r.driverValue2 = vehicle->GetSteering();
        }
        r.entityFlag = e.m_bHorn;
        return;
    }
    r.position[0] = e.m_vPosition.x;
    r.position[1] = e.m_vPosition.y;
    r.position[2] = e.m_vPosition.z;
    r.animationId1 = uint8_t(e.m_AnimIdA);
    r.animationId2 = uint8_t(e.m_AnimIdB);
    r.animationValue1 = e.m_AnimTimeA;
    r.animationValue2 = e.m_AnimTimeB;
    // Radians become whole degrees clamped to the int8 range. For example, 0.5 rad gives 28.6,
    // truncated to 28, while 3.0 rad gives 171.9, clamped to 127.
    r.secondAngle = int8_t(std::clamp(int(e.m_AnimSpeed * 180.0 / kPi), -128, 127));
    r.heading = e.m_Heading;
}
