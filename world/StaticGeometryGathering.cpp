// world/StaticGeometryGathering.cpp
#include "world/StaticGeometryGathering.h"

#include "city/CityLots.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3DXMath.h"
#include "terrain/GPUBuildings.h"

namespace
{
    const int   kNoStaticGeometryType = 18;
    const float kEntityModelScale     = 0.225f;
    const float kHumanModelScale      = 0.405f;
    const float kFenceGateHalfWidth   = 15.0f;
    // Guards the division below: when a park lot's first and last points coincide, its closing
    // edge gets no fence at all.
    const float kFenceMinLength       = 1e-3f;
    const float kGroundLevel          = 1523.5f;
    const float kPi                   = 3.14159265358979f;

    void GatherEntities(std::vector<StaticModelPlacement>* placed)
    {
        for (int slot = 0; slot < kMaxEntities; ++slot)
        {
            CBaseEntity* entity = g_pEntities[slot];
            // Only entities of the building physics type are kept, and entities whose type equals
            // kNoStaticGeometryType are skipped.
            if (!entity || entity->GetPhysicsType() != kPhysicsBuilding || entity->m_Type == kNoStaticGeometryType)
                continue;
            // The scale follows the physics type of the entity's model, not of the entity itself,
            // which was already checked to be a building.
            float scale = GetEntityPhysicsTypeFromModel(entity->m_Type, slot) == kPhysicsHuman ? kHumanModelScale
                                                                                               : kEntityModelScale;
            placed->push_back({ slot, entity->m_Type, entity->m_vPosition, scale, entity->m_matOrientation });
        }
    }

    void GatherBuildings(std::vector<StaticModelPlacement>* placed)
    {
        for (int i = 0; i < GetBuildingCount(); ++i)
        {
            const BuildingMarker* marker = GetBuilding(i);
            // Markers with a type outside the table, and types whose model entry is 0, add
            // nothing.
            if (!marker || marker->type < 0 || marker->type >= kBuildingTypes || kBuildingTypeModels[marker->type] == 0)
                continue;
            D3DXMATRIX rotation;
            // The marker's angle is in degrees and is negated before conversion; for example, 90
            // becomes a rotation of -π/2 about Y.
            D3DXMatrixRotationY(&rotation, -marker->angleDegrees * kPi / 180.0f);
            // A slot of -1 marks a placement that comes from no entity, and every building uses
            // the entity model scale.
            placed->push_back({ -1, kBuildingTypeModels[marker->type], D3DXVECTOR3(marker->x, marker->y, marker->z),
                                kEntityModelScale, rotation });
        }
    }

    void AddFence(std::vector<StaticFenceSegment>* fences, const D3DXVECTOR3& start, const D3DXVECTOR3& end)
    {
        fences->push_back({ start, end });
    }

    // The fence along every park lot, with a gate in the middle of its closing
    // edge, and the closed fence around the largest lot; each lot once.
    void GatherFencedLots(std::vector<StaticFenceSegment>* fences)
    {
        for (size_t index = 0; index < g_CityLots.size(); ++index)
        {
            const CityLot& lot = g_CityLots[index];
            bool park = lot.kind == kCityLotKindPark;
            // A lot is taken when it is a park or is the largest lot. A lot that is both is
            // treated as a park. Lots with fewer than two points have no edge.
            if ((!park && static_cast<int>(index) != LargestLotIndex) || lot.points.size() < 2)
                continue;
            // The open chain of edges from the first point to the last; the closing edge from last
            // back to first is added below.
            for (size_t i = 0; i + 1 < lot.points.size(); ++i)
                AddFence(fences, D3DXVECTOR3(lot.points[i].x, kGroundLevel, lot.points[i].z),
                         D3DXVECTOR3(lot.points[i + 1].x, kGroundLevel, lot.points[i + 1].z));
            D3DXVECTOR3 first(lot.points.front().x, kGroundLevel, lot.points.front().z);
            D3DXVECTOR3 last(lot.points.back().x, kGroundLevel, lot.points.back().z);
            if (!park)
            {
                AddFence(fences, first, last);
                continue;
            }
            // The closing edge is split around a gap of twice kFenceGateHalfWidth at its middle.
            // With first at x=0 and last at x=100, the segments run 0→35 and 100→65, leaving 30
            // open.
            D3DXVECTOR3 middle = (first + last) * 0.5f;
            D3DXVECTOR3 towardsFirst = first - last;
            float length = D3DXVec3Length(&towardsFirst);
            if (length < kFenceMinLength)
                continue;
            towardsFirst /= length;
            AddFence(fences, first, middle + towardsFirst * kFenceGateHalfWidth);
            AddFence(fences, last, middle - towardsFirst * kFenceGateHalfWidth);
        }
    }
}

void GatherStaticGeometry(StaticGeometryInput* input)
{
    *input = StaticGeometryInput();
    GatherEntities(&input->m_Entities);
    GatherBuildings(&input->m_Buildings);
    GatherFencedLots(&input->m_Fences);
}
