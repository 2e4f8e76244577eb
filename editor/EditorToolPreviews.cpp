/*
 * Gathers the current tool's previews into a caller's array, then draws each as an entity model.
 * GatherEditorToolPreviews writes through a PreviewList that stops taking entries at the capacity,
 * so when the array fills, the later kinds are lost first. The order is the entity-tool placement
 * preview, the navigation start and end points, the crowd agents, then the cylinder obstacles.
 * RenderEditorToolPreviews gathers into one static array and draws each entry through a stack
 * CPreviewEntity whose physics type comes from the entity descriptions.
 */
#include "editor/EditorToolPreviews.h"

#include "editor/EditorSprites.h"
#include "editor/EditorTools.h"
#include "editor/WorldEditor.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "physics/NavCrowdTool.h"
#include "physics/NavMesh.h"
#include "physics/TileNavMesh.h"
#include "world/WorldPicking.h"

#include <DetourCrowd.h>
#include <DetourTileCache.h>

#include <vector>

namespace
{
    const D3DXVECTOR3 kWhite(1.0f, 1.0f, 1.0f);
    const D3DXVECTOR3 kStartColour(1.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 kEndColour(0.0f, 1.0f, 0.0f);
    const D3DXVECTOR3 kAgentColour(1.0f, 1.0f, 0.0f);
    const D3DXVECTOR3 kObstacleColour(1.0f, 0.5f, 0.0f);

    // A drawing stand-in: the class of its type answers the physics type,
    // which picks the human or the other shading.
    class CPreviewEntity : public CBaseEntity
    {
    public:
        explicit CPreviewEntity(int32_t physics) : m_Physics(physics) {}
        int32_t GetPhysicsType() override { return m_Physics; }

    private:
        int32_t m_Physics;
    };

    // A type outside the description table counts as kPhysicsProp, so it is drawn with the
    // non-human shading and the 0.225 scale.
    int32_t PhysicsOf(int type)
    {
        if (type < 0 || static_cast<size_t>(type) >= g_EntityDescriptions.size())
            return kPhysicsProp;
        return g_EntityDescriptions[static_cast<size_t>(type)].PhysicsType;
    }

    float ModelScaleOf(int type) { return PhysicsOf(type) == kPhysicsHuman ? 0.405f : 0.225f; }

    // Only a slot that holds a live entity counts as hovered; an entity being turned hides the
    // spawn preview even after the cursor has left it.
    bool IsHoveredOrTurning()
    {
        const int hovered = g_CursorPick.m_Entity;
        const bool hover = hovered >= 0 && hovered < kMaxEntities && g_pEntities[hovered] != nullptr;
        return hover || g_EntityTool.turningSlot >= 0;
    }

    // Fills a caller-owned array in order; Add silently drops every entry past the capacity, and
    // Count is how many were written.
    class PreviewList
    {
    public:
        PreviewList(EditorToolPreview* out, int capacity) : m_pOut(out), m_Capacity(capacity) {}
        void Add(int type, const D3DXVECTOR3& at, float heading, const D3DXVECTOR3& colour, const D3DXVECTOR3& scale)
        {
            if (m_Count < m_Capacity)
                m_pOut[m_Count++] = EditorToolPreview{ type, at, heading, colour, scale };
        }
        int Count() const { return m_Count; }

    private:
        EditorToolPreview* m_pOut;
        int                m_Capacity;
        int                m_Count = 0;
    };

    void NavPoints(PreviewList& list)
    {
        // The point marker is 1.8 times its type's own scale, e.g. 1.8 × 0.225 = 0.405 for a
        // non-human type.
        const float s = kNavPointPreviewScale * ModelScaleOf(kNavPointPreviewType);
        const D3DXVECTOR3 scale(s, s, s);
        if (g_NavigationTest.start.y != kNavPointUnset)
            list.Add(kNavPointPreviewType, g_NavigationTest.start, 0.0f, kStartColour, scale);
        if (g_NavigationTest.end.y != kNavPointUnset)
            list.Add(kNavPointPreviewType, g_NavigationTest.end, 0.0f, kEndColour, scale);
    }

    void CrowdAgents(PreviewList& list)
    {
        const TileNavMesh* nav = g_pTileNavMesh;
        dtCrowd* crowd = nav && nav->m_pCrowdTool ? nav->m_pCrowdTool->m_pCrowd : nullptr;
        if (crowd == nullptr)
            return;
        for (int i = 0; i < crowd->getAgentCount(); ++i)
        {
            const dtCrowdAgent* agent = crowd->getAgent(i);
            if (agent == nullptr || !agent->active)
                continue;
            const float r = agent->params.radius, h = agent->params.height;
            // Raised by half the agent height so the marker sits around the body; an agent of
            // radius 2.625 and height 9.9 gives a marker 5.25 across, lifted 4.95.
            const D3DXVECTOR3 at(agent->npos[0], agent->npos[1] + h / 2.0f, agent->npos[2]);
            list.Add(kNavBodyPreviewType, at, 0.0f, kAgentColour, MarkerScaleFor(kNavBodyPreviewType, 2.0f * r, h));
        }
    }

    void Obstacles(PreviewList& list)
    {
        const dtTileCache* cache = g_pTileNavMesh ? g_pTileNavMesh->m_pTileCache : nullptr;
        if (cache == nullptr)
            return;
        for (int i = 0; i < cache->getObstacleCount(); ++i)
        {
            const dtTileCacheObstacle* obstacle = cache->getObstacle(i);
            if (obstacle == nullptr || obstacle->state == DT_OBSTACLE_EMPTY || obstacle->type != DT_OBSTACLE_CYLINDER)
                continue;
            const dtObstacleCylinder& c = obstacle->cylinder;
            // Drawn at 0.9 of the cylinder's radius and as tall as it is wide: radius 5 gives a
            // marker 9 across and 9 up.
            const float r = kObstaclePreviewRadius * c.radius;
            list.Add(kNavBodyPreviewType, D3DXVECTOR3(c.pos[0], c.pos[1], c.pos[2]), 0.0f, kObstacleColour,
                     MarkerScaleFor(kNavBodyPreviewType, 2.0f * r, 2.0f * r));
        }
    }
}

// Scales each axis so the model's bounding box spans the requested size; x and z both use width.
// Example: a box 20 wide with width 5.25 gives an x scale of 0.2625. An axis with no extent keeps
// the type's own scale.
D3DXVECTOR3 MarkerScaleFor(int type, float width, float height)
{
    const float own = ModelScaleOf(type);
    const CD3DSkinnedMesh* model = type >= 0 && type < kMaxEntityModels ? pEntityModels[type][0] : nullptr;
    if (model == nullptr)
        return D3DXVECTOR3(own, own, own);
    const D3DXVECTOR3 extent = model->m_vBoxMax - model->m_vBoxMin;
    const float sx = extent.x > 0.0f ? width / extent.x : own;
    const float sy = extent.y > 0.0f ? height / extent.y : own;
    const float sz = extent.z > 0.0f ? width / extent.z : own;
    return D3DXVECTOR3(sx, sy, sz);
}

int GatherEditorToolPreviews(EditorToolPreview* out, int capacity)
{
    PreviewList list(out, capacity);
    // The placement preview is white, uses the placement heading and the spawn type's own scale,
    // and shows only while the pick found a point.
    if (editorTool == EDITOR_TOOL_ENTITY && !IsHoveredOrTurning() && g_CursorPick.m_vPoint.y != kPickNoPoint)
    {
        const float s = ModelScaleOf(g_spawnEntityType);
        list.Add(g_spawnEntityType, g_CursorPick.m_vPoint, g_placementHeading, kWhite, D3DXVECTOR3(s, s, s));
    }
    if (editorTool == EDITOR_TOOL_PATHFINDING)
    {
        NavPoints(list);
        CrowdAgents(list);
        Obstacles(list);
    }
    return list.Count();
}

void RenderEditorToolPreviews(int modelFlags)
{
    // Allocated once and reused; each call overwrites it from the start, so entries past the
    // returned count are stale.
    static std::vector<EditorToolPreview> previews(kMaxEditorToolPreviews);
    const int count = GatherEditorToolPreviews(previews.data(), kMaxEditorToolPreviews);
    for (int i = 0; i < count; ++i)
    {
        const EditorToolPreview& p = previews[static_cast<size_t>(i)];
        // Only the type, heading and position are set on this stack entity before it is drawn with
        // neither editor variant.
        CPreviewEntity preview(PhysicsOf(p.type));
        preview.m_Type = static_cast<int16_t>(p.type);
        preview.SetHeading(p.heading);
        preview.m_vPosition = p.position;
        RenderEditorEntityModels(&preview, modelFlags, false, false, p.colour, p.scale);
    }
}
