// The procedural building as the environment cache stores it: 76 bytes,
// little-endian, field by field. The in-memory sub-lot reference has no
// meaning in a file, so 0 is written in its place and a read record gets
// none; nothing read from a file is ever followed as a reference.
#include "city/CityFloatRules.h"
#include "city/ProceduralBuildings.h"
#include "Common/ByteOrder.h"
#include "engine/Console.h"

#include <cstring>

namespace
{
    // Offsets of the fields in the record.
    enum : size_t
    {
        kOffsetPosition  = 0,    // 3 floats
        kOffsetDirection = 12,   // 3 floats
        kOffsetScale     = 24,   // 3 floats
        kOffsetAngle     = 36,
        kOffsetReservedA = 40,
        kOffsetReservedB = 44,
        kOffsetReservedC = 48,
        kOffsetTypeIndex = 52,
        kOffsetFlag      = 56,   // one byte, then three of padding
        kOffsetReservedD = 60,   // 3 floats
        kOffsetSubLot    = 72,   // 32 bits, always 0 in a file
        kRecordEnd       = 76,
    };
    static_assert(kRecordEnd == kProceduralBuildingRecordBytes, "the cache's building record is 76 bytes");
    static_assert(kOffsetSubLot + sizeof(uint32_t) == kRecordEnd, "the sub-lot field closes the record");
    static_assert(kOffsetReservedD + 3 * sizeof(float) == kOffsetSubLot, "no gap before the sub-lot field");
    static_assert(sizeof(float) == sizeof(uint32_t), "floats are written as their 32-bit patterns");

    void PutVector(uint8_t* out, size_t offset, const D3DXVECTOR3& v)
    {
        PutFloat(out + offset, v.x);
        PutFloat(out + offset + 4, v.y);
        PutFloat(out + offset + 8, v.z);
    }

    D3DXVECTOR3 GetVector(const uint8_t* in, size_t offset)
    {
        return D3DXVECTOR3(GetFloat(in + offset), GetFloat(in + offset + 4), GetFloat(in + offset + 8));
    }
}

void WriteProceduralBuildingRecord(const ProceduralBuilding& b, uint8_t* out)
{
    memset(out, 0, kProceduralBuildingRecordBytes);
    PutVector(out, kOffsetPosition, D3DXVECTOR3(b.x, b.y, b.z));
    PutVector(out, kOffsetDirection, b.direction);
    PutVector(out, kOffsetScale, b.scale);
    PutFloat(out + kOffsetAngle, b.angle);
    PutU32(out + kOffsetReservedA, static_cast<uint32_t>(b.reservedA));
    PutU32(out + kOffsetReservedB, static_cast<uint32_t>(b.reservedB));
    PutFloat(out + kOffsetReservedC, b.reservedC);
    PutU32(out + kOffsetTypeIndex, static_cast<uint32_t>(b.typeIndex));
    out[kOffsetFlag] = b.reservedFlag;
    PutVector(out, kOffsetReservedD, b.reservedD);
    PutU32(out + kOffsetSubLot, 0);
}

bool ReadProceduralBuildingRecord(const uint8_t* in, ProceduralBuilding* b)
{
    const int32_t typeIndex = static_cast<int32_t>(GetU32(in + kOffsetTypeIndex));
    if (typeIndex < 0 || typeIndex >= kBuildingTypeCount)
    {
        g_Console.Printf("ERROR! Procedural building record has building type %d (0 to %d)", typeIndex,
                         kBuildingTypeCount - 1);
        return false;
    }
    const D3DXVECTOR3 position = GetVector(in, kOffsetPosition);
    b->x = position.x;
    b->y = position.y;
    b->z = position.z;
    b->direction = GetVector(in, kOffsetDirection);
    b->scale = GetVector(in, kOffsetScale);
    b->angle = GetFloat(in + kOffsetAngle);
    b->reservedA = static_cast<int32_t>(GetU32(in + kOffsetReservedA));
    b->reservedB = static_cast<int32_t>(GetU32(in + kOffsetReservedB));
    b->reservedC = GetFloat(in + kOffsetReservedC);
    b->typeIndex = typeIndex;
    b->reservedFlag = in[kOffsetFlag];
    b->reservedD = GetVector(in, kOffsetReservedD);
    b->subLot = nullptr;
    return true;
}
