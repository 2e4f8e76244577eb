// net/NetEntityState.h
//
// The networked state of one entity: what the server says an entity in a
// shared slot looks like at one moment. The client keeps two tables of these
// rows (the current and the previous state of every slot) and blends between
// them each frame; the server keeps one table of current rows and, per player,
// a copy of the rows it last sent to that player. Rows are copied whole.
//
// Slots 0 to 917 carry the entities shared with the server; the tables have
// 1024 rows so that they index like the entity table itself.
//
// On the wire the row is 91 bytes; here it is a plain record, written and read
// field by field by the message code.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int kNetEntityRows      = 1024;   // one row per entity-table slot
const int kSharedEntitySlots  = 918;    // slots 0..917 are shared with the server
const int kNetEntityStateSize = 91;     // bytes of one row on the wire

struct NetEntityState
{
    uint8_t        valid;            // 1 once the row holds a state from the server
    double         time;             // engine milliseconds of the last write
    int32_t        entityType;       // -1 = none
    uint8_t        ownerSlot;        // player slot, 255 = none
    uint8_t        team;             // 255 = none
    int32_t        slot;             // the entity index the row belongs to
    D3DXVECTOR3    position;
    D3DXQUATERNION rotation;
    uint8_t        animationId1;
    uint8_t        animationId2;
    float          animationValue1;  // 0..1
    float          animationValue2;  // 0..1
    float          secondAngle;      // radians
    uint8_t        weaponRow;        // row of the first inventory slot, 10 = empty
    int32_t        health;
    float          heading;          // degrees
    float          extraValues[2];
    uint8_t        vehicleFlag;
    uint8_t        vehicleSpare;     // always 0 on the client
    uint8_t        vehicleValue1;
    uint8_t        vehicleValue2;
    int32_t        groupValue;       // -1 = none
    uint8_t        serverByte;
    int32_t        serverValue;      // -1 at reset
};

// The reset that the server and the entity tables use: no type, no owner,
// no team, identity rotation, animation ids 255, weapon row 10 (empty),
// group value -1; the four vehicle bytes keep their values.
inline void ResetNetEntityState(NetEntityState& row, int32_t slot)
{
    uint8_t vehicle[4] = { row.vehicleFlag, row.vehicleSpare, row.vehicleValue1, row.vehicleValue2 };
    row = NetEntityState();
    row.entityType = -1;
    row.ownerSlot = 255;
    row.team = 255;
    row.slot = slot;
    row.rotation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    row.animationId1 = 255;
    row.animationId2 = 255;
    row.weaponRow = 10;
    row.groupValue = -1;
    row.serverValue = -1;
    row.vehicleFlag = vehicle[0];
    row.vehicleSpare = vehicle[1];
    row.vehicleValue1 = vehicle[2];
    row.vehicleValue2 = vehicle[3];
}

// The client's own reset: as above, but animation ids 0 and the vehicle
// bytes cleared.
inline void ResetClientNetEntityState(NetEntityState& row, int32_t slot)
{
    ResetNetEntityState(row, slot);
    row.animationId1 = 0;
    row.animationId2 = 0;
    row.vehicleFlag = row.vehicleSpare = row.vehicleValue1 = row.vehicleValue2 = 0;
}
