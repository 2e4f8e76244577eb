// entities/EntityGrid.cpp
#include "engine/Console.h"
#include "entities/EntityGrid.h"

#include "engine/FloatToInt.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "entities/GeometryTests.h"
#include "world/NavInputGathering.h"
#include "platform/d3d9/D3DXMath.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
    // Entity types that a line of fire passes through without counting them.
    const int kFireLineSkippedTypes[] = { 18, 65, 66 };
    // Starting best distance: an entity at least this far from the source can never become the
    // nearest.
    const float kFarDistance = 99999.0f;

    // With v = 0 the quotient is 25600 / 24.9878 = 1024.5, giving cell 1024; v = -25600 gives cell
    // 0, and v = 25600 gives 2049, which is clamped to 2048.
    int CellOf(float v)
    {
        // Clamped as it is converted: a position far outside the grid (or not
        // a number) lands in an edge cell instead of overflowing the cast.
        return CheckedFloatToInt((v + kEntityGridOrigin) / kEntityGridCellSize, 0, kEntityGridMaxCell);
    }

    bool Near(const CBaseEntity* entity, int cellX, int cellZ, int reach)
    {
        int x = 0, z = 0;
        // The cell is recomputed from the entity's position rather than read from its stored cell;
        // the strict comparison means a reach of 5 accepts offsets 0 to 4, a 9 x 9 block.
        GetBroadphaseCell(&x, &z, entity->m_vPosition.x, entity->m_vPosition.z);
        return std::abs(x - cellX) < reach && std::abs(z - cellZ) < reach;
    }

    void PushAway(D3DXVECTOR3* direction, int* kind, int* index, float fromX, float fromZ, const CBaseEntity* entity,
                  int slot)
    {
        // The tiny offsets keep the vector non-zero when the point sits exactly on the entity's
        // centre, where it normalises to about (0.707, 0, 0.707) instead of dividing by zero.
        D3DXVECTOR3 away(fromX - entity->m_vPosition.x + 0.0001f, 0.0f, fromZ - entity->m_vPosition.z + 0.0001f);
        D3DXVec3Normalize(direction, &away);
        *kind = kPushAwayContactKind;
        *index = slot;
    }

    bool ValidSlot(int slot)
    {
        return slot >= 0 && slot < kMaxEntities;
    }

    bool SkippedOnFireLine(const CBaseEntity* entity, const CBaseEntity* source)
    {
        if (entity == source || entity->m_State == kStateDead)
            return true;
        // Team mates are skipped only when the source's team is not 255; a source on team 255 can
        // have an entity of any team counted on its line.
        if (entity->m_Team == source->m_Team && source->m_Team != 255)
            return true;
        for (int type : kFireLineSkippedTypes)
            if (entity->m_Type == type)
                return true;
        return false;
    }
}

void GetBroadphaseCell(int* cellX, int* cellZ, float x, float z)
{
    *cellX = CellOf(x);
    *cellZ = CellOf(z);
}

// The direction is zeroed first, so a miss returns a zero vector; kind and index are written only
// on a hit. The first match in slot order wins, not the nearest one.
bool FindEntityAlongSegment(float x, float y, float z, int skipIndex, D3DXVECTOR3* direction, int* kind, int* index)
{
    *direction = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    int cellX = 0, cellZ = 0;
    GetBroadphaseCell(&cellX, &cellZ, x, z);
    // The probe runs from 5 units above the point down to the point itself.
    const D3DXVECTOR3 top(x, y + 5.0f, z);
    const D3DXVECTOR3 bottom(x, y, z);
    for (int slot = 0; slot < kEntityGridSlots; ++slot)
    {
        CBaseEntity* entity = g_pEntities[slot];
        if (entity == nullptr || slot == skipIndex)
            continue;
        const int physics = entity->GetPhysicsType();
        // Humans need health above zero, but treaded vehicles count whatever their health.
        if (!((physics == kPhysicsHuman && entity->m_Health > 0) || physics == kPhysicsTreaded))
            continue;
        if (!Near(entity, cellX, cellZ, kEntityGridNearCells) || !SegmentIntersectsOrientedBox(top, bottom, entity->m_Box))
            continue;
        PushAway(direction, kind, index, x, z, entity, slot);
        return true;
    }
    return false;
}

bool TestBoxAgainstEntities(MovingBox box, int skipIndex, D3DXVECTOR3* direction, int* kind, int* index)
{
    *direction = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // The box is taken by value, so moving it by its velocity leaves the caller's box unchanged;
    // the overlap is tested where the box is about to be. Humans count here whatever their health.
    TranslateTransform(&box.m_Box.transform, box.m_Velocity);
    D3DXVECTOR3 centre;
    GetTransformPosition(&centre, box.m_Box.transform);
    int cellX = 0, cellZ = 0;
    GetBroadphaseCell(&cellX, &cellZ, centre.x, centre.z);
    for (int slot = 0; slot < kEntityGridSlots; ++slot)
    {
        CBaseEntity* entity = g_pEntities[slot];
        if (entity == nullptr || slot == skipIndex)
            continue;
        const int physics = entity->GetPhysicsType();
        if (physics != kPhysicsHuman && physics != kPhysicsTreaded)
            continue;
        if (!Near(entity, cellX, cellZ, kEntityGridNearCells) || !OrientedBoxesIntersect(box.m_Box, entity->m_Box))
            continue;
        PushAway(direction, kind, index, centre.x, centre.z, entity, slot);
        return true;
    }
    return false;
}

// Slots outside the table count as empty.
bool FindNearestEntityOnSegment(float startX, float startY, float startZ, float endX, float endY, float endZ,
                                int sourceIndex, int targetIndex)
{
    // Before the scan: with no valid source, only target -1 gives true; a valid source with target
    // -1 gives true; a target slot that is outside the table or empty gives false.
    if (sourceIndex == -1 || !ValidSlot(sourceIndex) || g_pEntities[sourceIndex] == nullptr)
        return targetIndex == -1;
    if (targetIndex == -1)
        return true;
    if (!ValidSlot(targetIndex) || g_pEntities[targetIndex] == nullptr)
        return false;

    const CBaseEntity* source = g_pEntities[sourceIndex];
    int cellX = 0, cellZ = 0;
    GetBroadphaseCell(&cellX, &cellZ, startX, startZ);
    const D3DXVECTOR3 start(startX, startY, startZ);
    const D3DXVECTOR3 end(endX, endY, endZ);
    float bestDistance = kFarDistance;
    int best = -1;
    for (int slot = 0; slot < kEntityGridSlots; ++slot)
    {
        CBaseEntity* entity = g_pEntities[slot];
        // A reach of 128 cells accepts a 255 x 255 block of cells around the start point.
        if (entity == nullptr || SkippedOnFireLine(entity, source) || !Near(entity, cellX, cellZ, kEntityGridFireCells))
            continue;
        if (!SegmentIntersectsOrientedBox(start, end, entity->m_Box))
            continue;
        const int physics = entity->GetPhysicsType();
        // Humans and treaded or wheeled vehicles count on a box hit alone; any other physics type
        // must also have its mesh hit by the segment.
        if (physics != kPhysicsHuman && physics != kPhysicsTreaded && physics != kPhysicsWheeled &&
            !entity->MeshRayTest(start, end, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0))
            continue;
        // Nearness is measured between the entity's centre and the source's centre, not along the
        // segment; the strict comparison keeps the lower slot on a tie.
        const D3DXVECTOR3 offset = entity->m_vPosition - source->m_vPosition;
        const float distance = D3DXVec3Length(&offset);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = slot;
        }
    }
    // With nothing hit, best stays -1, which never equals the valid target checked above, so the
    // result is false.
    return best == targetIndex;
}

void LogBroadphaseNodes()
{
    // The deleted lines are written first and then the built lines, each to the console and to
    // standard output, always with a count of 0.
    LogBroadphaseNodesDeleted();
    g_Console.Printf("Broadphase::[Built %d broadphase collision detection nodes!]", 0);
    std::printf("Built %d broadphase collision detection nodes!\n", 0);
}

void LogBroadphaseNodesDeleted()
{
    g_Console.Printf("Broadphase::[Deleting %d broadphase collision detection nodes!]", 0);
    std::printf("Deleting %d broadphase collision detection nodes!\n", 0);
}

int FindFirstEntityOnSegment(float startX, float startY, float startZ, float endX, float endY, float endZ,
                             int reachCells)
{
    int cellX = 0, cellZ = 0;
    GetBroadphaseCell(&cellX, &cellZ, startX, startZ);
    const D3DXVECTOR3 start(startX, startY, startZ);
    const D3DXVECTOR3 end(endX, endY, endZ);
    for (int slot = 0; slot < kEntityGridSlots; ++slot)
    {
        const CBaseEntity* entity = g_pEntities[slot];
        // This reads each entity's stored cell instead of recomputing it; a reach of 0 or less
        // matches no entity.
        if (entity != nullptr && entity->m_State != kStateDead &&
            std::abs(entity->m_GridCellX - cellX) < reachCells && std::abs(entity->m_GridCellZ - cellZ) < reachCells &&
            SegmentIntersectsOrientedBox(start, end, entity->m_Box))
            return slot;
    }
    return -1;
}

// Whether a building's reach covers the cell. The display options that gate
// the test belong to the interface; here the test always runs.
bool IsCellNearBuilding(int cellX, int cellZ, float margin, int* flag)
{
    // Only cells 0 to 2047 pass this check, so cell 2048 on either axis gives false.
    if (cellX < 0 || cellX > kEntityGridMaxCell - 1 || cellZ < 0 || cellZ > kEntityGridMaxCell - 1)
        return false;
    for (int slot = 0; slot < kMaxEntities; ++slot)
    {
        CBaseEntity* entity = g_pEntities[slot];
        if (entity == nullptr || entity->GetPhysicsType() != kPhysicsBuilding)
            continue;
        // The cast truncates the reach toward zero; a reach of 0 or less can match no cell.
        const int reach = static_cast<int>(kNavModelScale * entity->m_Size / kNavTerrainCellSize + margin);
        // The entity's cell is compared against cellX + 1 and cellZ + 1, one cell along each axis
        // from the cell passed in. flag is written only on a match and otherwise keeps its value.
        if (std::abs(entity->m_GridCellX - cellX - 1) < reach && std::abs(entity->m_GridCellZ - cellZ - 1) < reach)
        {
            *flag = 1;
            return true;
        }
    }
    return false;
}
