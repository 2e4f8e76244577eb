/*
 * Draws one overlay pass in a fixed order. RenderWorldOverlay runs the test hook and stops for the
 * editor. It then sets the line state, runs the other subsystems' debug drawings and zeroes the
 * shared vertex array. RunGroups then collects every enabled group into one COverlayLines,
 * flushing after the first four groups and inside the closing group. Last, the pass turns lighting
 * and the depth test back on and empties the ray-test point list. The cursor and its entity are
 * fetched once per pass and shared by the drag marker, the mesh ray test and the closing group.
 */
#include "world/WorldOverlay.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/Lights.h"
#include "render/VisibilityCells.h"
#include "world/GameplayEventTriggers.h"
#include "world/LineLists.h"
#include "world/MainMenuTestHook.h"
#include "world/OverlayDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
    const float kMarkerCross = 2.0f;
    const float kCursorCross = 5.0f;
    const float kHemisphereRayLength = 4.0f;

    // Outside an effect's pass the device draws with its fixed pipeline, so
    // no shader needs to be unbound.
    void SetDebugLineState(IDirect3DDevice9* device)
    {
        device->SetFVF(kLineVertexFVF);
        device->SetTexture(0, nullptr);
        device->SetRenderState(D3DRS_LIGHTING, 0);
        // The depth test is off so that lines show through geometry. RenderWorldOverlay restores
        // only lighting and the depth test; the FVF, the texture and the alpha reference stay as
        // set here.
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->SetRenderState(D3DRS_ALPHAREF, 0);
    }

    void RunOtherDebugDrawings()
    {
        // Unlike the pass's own groups, the road, navigation and city drawings are called here
        // with no switch checked, on every pass outside the editor.
        const WorldOverlayServices& services = g_WorldOverlayServices;
        services.m_pfnDrawRoadLotsDebug();
        if (gv_debug_vehicles > 0.0f)
            services.m_pfnRenderVehicleDebugLines();
        services.m_pfnRenderNavMeshDebugLines();
        services.m_pfnDrawProceduralCityDebug();
    }

    void DrawDragMarker(COverlayLines& lines, const D3DXVECTOR3& cursor)
    {
        int32_t slot = -1;
        // The slot is checked against the table and for a live entity before indexing, so a
        // negative or stale slot from the drag service draws nothing.
        if (!g_WorldOverlayServices.m_pfnGetDraggedEntity(&slot) || slot < 0 || slot >= kMaxEntities ||
            !g_pEntities[slot])
            return;
        const D3DXVECTOR3 entity = g_pEntities[slot]->m_vPosition;
        lines.Cross(cursor, kMarkerCross, kOverlayWhite);
        lines.Cross(entity, kMarkerCross, kOverlayWhite);
        lines.Line(entity, cursor, kDragLineColour);
    }

    bool ValidLight(int32_t slot) { return slot >= 0 && slot < kMaxLights; }

    void DrawLights(COverlayLines& lines)
    {
        for (CBaseEntity* entity : g_pEntities)
        {
            if (!entity)
                continue;
            const int32_t type = entity->GetPhysicsType();
            // Only entities of physics types 1, 2 and 3 are asked for the lights at their
            // position.
            if (type != 3 && type != 2 && type != 1)
                continue;
            int32_t first = -1, second = -1;
            g_WorldOverlayServices.m_pfnGetLightingAtPoint(entity, &first, &second);
            // Each light index is range-checked before g_LightRecords is read, so -1 (no light)
            // draws no line.
            if (ValidLight(first))
                lines.Line(g_LightRecords[first].position, entity->m_vPosition, kFirstLightLineColour);
            if (ValidLight(second))
                lines.Line(g_LightRecords[second].position, entity->m_vPosition, kSecondLightLineColour);
        }
        for (int32_t slot = 0; slot < kMaxLights; ++slot)
        {
            const LightRecord& light = g_LightRecords[slot];
            if (!light.active)
                continue;
            // Slots 0 to kLastLowLightSlot get one cross colour and all later slots another. The
            // white line ends at the position plus direction times radius: radius 5 along (0,-1,0)
            // ends 5 units below the light.
            lines.Cross(light.position, kMarkerCross,
                        slot <= kLastLowLightSlot ? kLowLightCrossColour : kHighLightCrossColour);
            lines.Line(light.position, light.position + light.direction * light.radius, kOverlayWhite);
        }
    }

    void DrawTriggers(COverlayLines& lines)
    {
        for (const GameplayEventTrigger& trigger : g_GameplayEventTriggers.m_Triggers)
            lines.Box(trigger.m_Box, kTriggerColour);
    }

    void DrawCells(COverlayLines& lines)
    {
        for (const VisibilityCell& cell : g_VisibilityCells)
        {
            const bool viewerInside = cell.cameraInside == 1;
            // A cell holding the camera is drawn white whatever its visible flag; only the other
            // cells show visible or hidden.
            const D3DCOLOR colour = viewerInside       ? kOverlayWhite
                                    : cell.visible == 1 ? kVisibleCellColour
                                                        : kHiddenCellColour;
            lines.Box(cell.box, colour);
            // The portal count is clamped into 0..kMaxCellPortals, so a negative count draws no
            // portals and a larger one draws only the array's entries.
            const int32_t portals = cell.portalCount < 0               ? 0
                                    : cell.portalCount > kMaxCellPortals ? kMaxCellPortals
                                                                         : cell.portalCount;
            for (int32_t p = 0; p < portals; ++p)
                lines.Box(cell.portals[p], viewerInside ? kViewerPortalColour : kPortalColour);
        }
    }

    void RunMeshRayTestUnderCursor(const D3DXVECTOR3& cursor, int32_t cursorEntity)
    {
        // The count is reset before either early return, so when the cursor is on no
        // physics-type-3 entity the closing group draws no points from before.
        g_RayTestPointCount = 0;
        if (cursorEntity < 0 || cursorEntity >= kMaxEntities)
            return;
        CBaseEntity* entity = g_pEntities[cursorEntity];
        if (!entity || entity->GetPhysicsType() != 3)
            return;
        const D3DXVECTOR3 view = -g_Engine.m_vViewPosition;   // kept negated
        // All result pointers are null and the return value is dropped, so nothing is read back
        // from this call here.
        entity->MeshRayTest(cursor, view, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    }

    void DrawCursorAndSamples(COverlayLines& lines, const D3DXVECTOR3& cursor)
    {
        lines.Cross(cursor, kCursorCross, kCursorCrossColour);
        const D3DXVECTOR3* samples = nullptr;
        const int32_t count = g_WorldOverlayServices.m_pfnGetHemisphereSamples(&samples);
        // A null sample array draws nothing, whatever count was returned.
        for (int32_t i = 0; samples && i < count; ++i)
        {
            const float length = D3DXVec3Length(&samples[i]);
            // A zero sample has no direction: it would make a line of NaNs.
            if (!(length > 0.0f) || !std::isfinite(length))
                continue;
            // Each sample is rescaled to length kHemisphereRayLength: (0,2,0) has length 2 and
            // becomes (0,4,0), a line ending 4 units above the cursor.
            lines.Line(cursor, cursor + samples[i] * (kHemisphereRayLength / length), kHemisphereRayColour);
        }
    }

    void DrawClosingGroup(COverlayLines& lines, const D3DXVECTOR3& cursor)
    {
        // The whole group needs gv_render_debuglines above 0, but the cursor cross and samples
        // need at least 1, so a value such as 0.5 draws only the rest.
        if (gv_render_debuglines >= 1.0f)
            DrawCursorAndSamples(lines, cursor);
        lines.Flush();
        const int32_t points = g_RayTestPointCount;
        // The points are drawn in pairs as segments, and an odd last point is left out: with 5
        // points, k takes 0 and 2, drawing 0-1 and 2-3. The loop also stops before reading past
        // kRayTestPointCapacity.
        for (int32_t k = 0; k + 1 < points && k + 1 < kRayTestPointCapacity; k += 2)
            lines.Line(g_RayTestPoints[k], g_RayTestPoints[k + 1], kRayTestTriangleColour);
        // Only the exact value 6 draws the mesh-hit cross and the projectile segment. It is the
        // same value that runs the mesh ray test in RunGroups.
        if (gv_render_debuglines == 6.0f)
        {
            lines.Cross(g_WorldOverlayServices.m_pfnGetLastMeshHit(), kCursorCross, kMeshHitCrossColour);
            D3DXVECTOR3 from(0, 0, 0), to(0, 0, 0);
            g_WorldOverlayServices.m_pfnGetLastProjectileSegment(&from, &to);
            lines.Line(from, to, kOverlayWhite);
        }
        lines.Flush();
    }

    void RunGroups()
    {
        // One line collector is shared by every group and by RenderOverlayDiagnostics, so vertices
        // of several groups gather until a Flush.
        COverlayLines lines;
        const OverlayViewElements view = g_WorldOverlayServices.m_pfnGetViewElements();
        D3DXVECTOR3 cursor(0, 0, 0);
        int32_t cursorEntity = -1;
        // Unless the service writes them, the cursor stays at the origin and the cursor entity at
        // -1.
        g_WorldOverlayServices.m_pfnGetCursor(&cursor, &cursorEntity);

        DrawDragMarker(lines, cursor);
        // Each group runs when either its console variable or its View Elements box is on. Cameras
        // have no box and need gv_debug_cameras of at least 1.
        if (gv_debug_lighting > 0.0f || view.lighting)
            DrawLights(lines);
        if (gv_debug_triggers > 0.0f || view.triggers)
            DrawTriggers(lines);
        if (gv_debug_cameras >= 1.0f)
            g_WorldOverlayServices.m_pfnDrawCameraDebug();
        if (gv_debug_portals > 0.0f || view.cells)
            DrawCells(lines);
        lines.Flush();
        if (gv_render_debuglines == 6.0f)
            RunMeshRayTestUnderCursor(cursor, cursorEntity);
        RenderOverlayDiagnostics(lines);
        if (gv_render_debuglines > 0.0f)
            DrawClosingGroup(lines, cursor);
    }
}

void RenderWorldOverlay()
{
    // The test hook runs before the editor check, so it runs even on passes that then draw
    // nothing.
    RunMainMenuTestHook();
    if (g_WorldOverlayServices.m_pfnIsEditorActive())
        return;
    IDirect3DDevice9* device = g_pD3DDevice;
    // A null device skips only the device state changes; the groups still gather and flush their
    // lines.
    if (device)
        SetDebugLineState(device);
    RunOtherDebugDrawings();
    // The shared vertex array is zeroed on every call, so the lines of this pass start from an
    // empty array.
    std::fill(std::begin(g_LineVertices), std::end(g_LineVertices), LineVertex{});
    RunGroups();
    if (device)
    {
        device->SetRenderState(D3DRS_LIGHTING, 1);
        device->SetRenderState(D3DRS_ZENABLE, 1);
    }
    // Emptying the point list here means the next call, such as the second call of an HDR frame,
    // starts with no ray-test points from this one.
    g_RayTestPointCount = 0;
}
