/*
 * Gathers the editor's debug lines for one viewport into a shared vertex buffer and draws them as
 * line lists under fixed render states. Small gatherers each add one element (bounds, grid, boxes,
 * cells, volumes, hovered box, camera path, brush ring, guides, trigger box, triggers), gated by
 * the view kind, the current tool and the View Elements switches. RenderEditorDebugOverlay sets
 * the line states, runs the road, navigation and city debug drawers on the pass that borrows them,
 * then in pass 1 gathers, draws and empties the buffer twice before restoring states. EntityBoxes
 * also writes g_orthoHoveredEntity, which HoveredSlot reads later in the same gathering.
 */
#include "editor/EditorDebugOverlay.h"

#include "editor/EditorInput.h"
#include "editor/EditorTools.h"
#include "editor/EditorViewports.h"
#include "editor/WorldEditor.h"
#include "city/ProceduralCityDebugDraw.h"
#include "city/RoadDebugDraw.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "entities/GeometryTests.h"
#include "models/D3DSkinnedMesh.h"
#include "physics/NavDebugDraw.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/VisibilityCells.h"
#include "ui/GUI.h"
#include "world/GameplayEventTriggers.h"
#include "world/LineLists.h"
#include "world/WorldPicking.h"
#include "world/WorldTriggers.h"

#include <cmath>

// The shared overlay buffer; g_editorLineCount counts vertices, two per line, and every gatherer
// appends at that count. A hover value of -1 means no entity.
LineVertex g_editorLineVertices[kEditorLineCapacity];
int32_t    g_editorLineCount = 0;
int32_t    g_orthoHoveredEntity = -1;

namespace
{
    // A separate buffer, so the main view's box pass never mixes with the overlay's vertices.
    LineVertex g_entityBoxVertices[kEntityBoxLineCapacity];
}

namespace
{
    // kWorldHalf and kWorldTop bound the world box and the cursor segment; kGround is the height
    // the perspective and Top grids and the world axes sit at.
    const float    kWorldHalf = 25600.0f;
    const float    kWorldTop = 7000.0f;
    const float    kGround = 1523.5f;
    const D3DCOLOR kWhite = 0xFFFFFFFF;
    const D3DCOLOR kGridColour = 0x80282828;
    const D3DCOLOR kEntityBoxColour = 0xFF0A320A;
    const D3DCOLOR kHoverColour = 0xFF00FF00;
    const D3DCOLOR kRed = 0xFFFF0000;
    const D3DCOLOR kYellow = 0xFFFFFF00;
    const D3DCOLOR kMagenta = 0xFFFF00FF;
    const D3DCOLOR kMoveGuide = 0xC8FFFFFF;
    const D3DCOLOR kTurnGuide = 0xC800FFFF;
    const int      kGridHalfLines = 10;

    void Line(const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DCOLOR colour)
    {
        AddLineToList(&g_editorLineCount, g_editorLineVertices, a, b, colour, kEditorLineCapacity);
    }

    void Cross(const D3DXVECTOR3& c, float half, D3DCOLOR colour)
    {
        AddCrossToLineList(&g_editorLineCount, g_editorLineVertices, c, half, colour, kEditorLineCapacity);
    }

    // Ortho marks are scaled by zoom: zoom 0.5 gives 5, so the axes are 50 units long there; the
    // perspective view always uses 1.
    float ViewScale(int view) { return view < 0 ? 1.0f : 10.0f * g_EditorViews.views[view].zoom; }

    bool Ortho(int view) { return view >= 0; }

    // The box is centred at y = 3500 with half extents (25600, 3500, 25600), so it spans y 0 to
    // 7000. Orthographic views always draw it; the perspective view only with the grid switch.
    void WorldBounds(int view)
    {
        if (!g_EditorSwitches.gridLines && !Ortho(view))
            return;
        OrientedBox box;
        D3DXMatrixIdentity(&box.transform);
        box.transform.m[3][1] = kWorldTop / 2.0f;
        box.halfExtents = D3DXVECTOR3(kWorldHalf, kWorldTop / 2.0f, kWorldHalf);
        AddEditorBoxLines(box, kWhite);
    }

    // The grid's step comes from an extent measure: the eye's height above the ground in
    // perspective, zoom × 200 in the orthographic views. With the eye 350 above the ground the
    // step is 100, giving 21 lines each way spanning ±1000 around the snapped centre.
    void Grid(int view)
    {
        if (!g_EditorSwitches.gridLines && !Ortho(view))
            return;
        D3DXVECTOR3 c;
        float m = 0.0f;
        if (view < 0)
        {
            // The view position is stored negated, so its negation is the eye point.
            const D3DXVECTOR3 eye = -g_Engine.m_vViewPosition;
            c = D3DXVECTOR3(eye.x, kGround, eye.z);
            m = std::fabs(eye.y - kGround);
        }
        else
        {
            const EditorOrthoView& v = g_EditorViews.views[view];
            // Top keeps the ground height, Left puts its grid on x = 0 and Front on z = 0, each
            // centred on the camera's other two coordinates.
            c = view == 0 ? D3DXVECTOR3(v.camera.x, kGround, v.camera.z)
                : view == 1 ? D3DXVECTOR3(0.0f, v.camera.y, v.camera.z) : D3DXVECTOR3(v.camera.x, v.camera.y, 0.0f);
            m = v.zoom * 200.0f;
        }
        const float L = EditorGridStep(m);
        c = D3DXVECTOR3(SnapToGridStep(c.x, L), SnapToGridStep(c.y, L), SnapToGridStep(c.z, L));
        const float half = kGridHalfLines * L;
        for (int i = -kGridHalfLines; i <= kGridHalfLines; ++i)
        {
            const float k = static_cast<float>(i) * L;
            // Perspective and Top draw on the XZ plane, Left on YZ, Front on XY.
            if (view <= 0)
            {
                Line(D3DXVECTOR3(c.x + k, c.y, c.z - half), D3DXVECTOR3(c.x + k, c.y, c.z + half), kGridColour);
                Line(D3DXVECTOR3(c.x - half, c.y, c.z + k), D3DXVECTOR3(c.x + half, c.y, c.z + k), kGridColour);
            }
            else if (view == 1)
            {
                Line(D3DXVECTOR3(c.x, c.y + k, c.z - half), D3DXVECTOR3(c.x, c.y + k, c.z + half), kGridColour);
                Line(D3DXVECTOR3(c.x, c.y - half, c.z + k), D3DXVECTOR3(c.x, c.y + half, c.z + k), kGridColour);
            }
            else
            {
                Line(D3DXVECTOR3(c.x + k, c.y - half, c.z), D3DXVECTOR3(c.x + k, c.y + half, c.z), kGridColour);
                Line(D3DXVECTOR3(c.x - half, c.y + k, c.z), D3DXVECTOR3(c.x + half, c.y + k, c.z), kGridColour);
            }
        }
    }

    // The segment through the cursor's point along the view's depth.
    void CursorSegment(int view, D3DXVECTOR3* a, D3DXVECTOR3* b)
    {
        const D3DXVECTOR3& p = g_EditorViews.orthoPickPoint;
        *a = *b = p;
        // The view's depth axis: y for Top, x for Left, z for Front; the segment crosses the whole
        // world along it.
        float* axisA = view == 0 ? &a->y : view == 1 ? &a->x : &a->z;
        float* axisB = view == 0 ? &b->y : view == 1 ? &b->x : &b->z;
        *axisA = -kWorldHalf;
        *axisB = kWorldHalf;
    }

    // The entities whose boxes the overlay draws and the cursor may hover.
    CBaseEntity* BoxedEntity(int slot)
    {
        CBaseEntity* entity = g_pEntities[slot];
        return entity == nullptr || entity->GetPhysicsType() == kPhysicsHuman || !IsEntityEditable(slot) ? nullptr
                                                                                                         : entity;
    }

    // Only the active orthographic view tests boxes against the cursor; it clears the hover first,
    // so the last box hit in slot order wins and a miss leaves -1. Other views draw the boxes
    // untested.
    void EntityBoxes(int view)
    {
        if (!g_EditorSwitches.displayEntityAABBs && !Ortho(view))
            return;
        const bool active = Ortho(view) && g_EditorViews.activeView == view;
        if (active)
            g_orthoHoveredEntity = -1;
        D3DXVECTOR3 a, b;
        if (active)
            CursorSegment(view, &a, &b);
        for (int slot = 0; slot < kMaxEntities; ++slot)
        {
            CBaseEntity* entity = BoxedEntity(slot);
            if (entity == nullptr)
                continue;
            const bool hit = active && SegmentIntersectsOrientedBox(a, b, entity->m_Box);
            if (hit)
                g_orthoHoveredEntity = slot;
            AddEditorBoxLines(entity->m_Box, hit ? kHoverColour : kEntityBoxColour);
        }
    }

    void CellsAndPortals()
    {
        if (!g_EditorSwitches.displayCellsPortals)
            return;
        for (const VisibilityCell& cell : g_VisibilityCells)
        {
            AddEditorBoxLines(cell.box, cell.visible == 1 ? kHoverColour : kRed);
            // A portal count above kMaxCellPortals is clamped to the array size.
            for (int i = 0; i < cell.portalCount && i < kMaxCellPortals; ++i)
                AddEditorBoxLines(cell.portals[i], kYellow);
        }
    }

    bool ShowsTriggers() { return editorTool == EDITOR_TOOL_GAMEPLAY || g_EditorSwitches.displayGameplayTriggers; }

    void GameplayVolumes()
    {
        if (!ShowsTriggers())
            return;
        for (const GameplayEventTrigger& trigger : g_GameplayEventTriggers.m_Triggers)
            AddEditorBoxLines(trigger.m_Box, kMagenta);
    }

    // In the active orthographic view the hover comes from the box test above; everywhere else
    // from the world cursor pick. Out-of-range slots and empty slots give -1.
    int HoveredSlot(int view)
    {
        const int slot = Ortho(view) && g_EditorViews.activeView == view ? g_orthoHoveredEntity : g_CursorPick.m_Entity;
        return slot >= 0 && slot < kMaxEntities && g_pEntities[slot] ? slot : -1;
    }

    // Drawn for the entity tool, no tool, the selection-box switch or any orthographic view; an
    // entity type outside the model table or without a model draws nothing.
    void HoveredEntity(int view)
    {
        const int slot = HoveredSlot(view);
        if (slot < 0 || !(editorTool == EDITOR_TOOL_ENTITY || editorTool == EDITOR_TOOL_NONE ||
                          g_EditorSwitches.displayEntitySelectionBox || Ortho(view)))
            return;
        CBaseEntity* entity = g_pEntities[slot];
        const CD3DSkinnedMesh* model =
            entity->m_Type >= 0 && entity->m_Type < kMaxEntityModels ? pEntityModels[entity->m_Type][0] : nullptr;
        if (model == nullptr)
            return;
        const bool human = entity->GetPhysicsType() == kPhysicsHuman;
        const float scale = human ? 0.405f : 0.225f;
        // The box follows the entity's first bone.
        D3DXMATRIX bone = entity->m_BoneMatrices[0];
        // For humans the third column of every row, including the translation's z, is negated
        // before the entity's position is added.
        if (human)
            for (int r = 0; r < 4; ++r)
                bone.m[r][2] = -bone.m[r][2];
        bone.m[3][0] += entity->m_vPosition.x;
        bone.m[3][1] += entity->m_vPosition.y;
        bone.m[3][2] += entity->m_vPosition.z;
        OrientedBox box;
        box.Set(model->m_vBoxMax * scale, bone, model->m_vBoxMin * scale);
        // The colour pulses with the engine clock through HoveredBoxColour.
        AddEditorBoxLines(box, HoveredBoxColour(g_Engine.m_Clock1));
    }

    // Joins consecutive camera path nodes; fewer than two nodes draw nothing. Node positions are
    // negated like the view position.
    void CameraPath(int view)
    {
        if (!g_EditorSwitches.displaySavedWorldCameras && !Ortho(view))
            return;
        for (int i = 1; i < g_CameraPathNodes.count; ++i)
            Line(-g_CameraPathNodes.nodes[i - 1].position, -g_CameraPathNodes.nodes[i].position, kWhite);
    }

    void BrushRing()
    {
        if (editorTool != EDITOR_TOOL_FOLIAGE_ADD && editorTool != EDITOR_TOOL_FOLIAGE_REMOVE)
            return;
        const D3DCOLOR colour = editorTool == EDITOR_TOOL_FOLIAGE_ADD ? kHoverColour : kRed;
        const D3DXVECTOR3& p = g_CursorPick.m_vPoint;
        const float r = g_foliagePlacementRadius;
        // 180 segments of 2π / 180 each, a circle on the XZ plane at the picked point's height
        // with the foliage placement radius; green when adding, red when removing.
        const float step = 2.0f * 3.14159265f / kBrushRingSegments;
        for (int i = 0; i < kBrushRingSegments; ++i)
        {
            const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
            Line(D3DXVECTOR3(p.x + r * std::cos(a0), p.y, p.z + r * std::sin(a0)),
                 D3DXVECTOR3(p.x + r * std::cos(a1), p.y, p.z + r * std::sin(a1)), colour);
        }
    }

    void Guides()
    {
        // The move guide runs from where the move began to the entity now; the turn guide runs
        // from the picked point to the entity and is skipped when the pick has no point.
        const int moving = g_EntityTool.movingSlot, turning = g_EntityTool.turningSlot;
        if (moving >= 0 && moving < kMaxEntities && g_pEntities[moving])
            Line(g_EntityTool.moveStartPosition, g_pEntities[moving]->m_vPosition, kMoveGuide);
        if (turning >= 0 && turning < kMaxEntities && g_pEntities[turning] && g_CursorPick.m_vPoint.y != kPickNoPoint)
            Line(g_CursorPick.m_vPoint, g_pEntities[turning]->m_vPosition, kTurnGuide);
    }

    // Drawn only while the trigger-box tool is placing (step 0 or above). The cross's half size is
    // the mean half extent: (10, 1, 4) gives 5.
    void TriggerBox()
    {
        if (editorTool != EDITOR_TOOL_BOUNDING_BOX || g_TriggerBoxPlacement.step < 0)
            return;
        const OrientedBox& box = g_TriggerBoxPlacement.box;
        AddEditorBoxLines(box, kWhite);
        const D3DXVECTOR3 centre(box.transform.m[3][0], box.transform.m[3][1], box.transform.m[3][2]);
        Cross(centre, (box.halfExtents.x + box.halfExtents.y + box.halfExtents.z) / 3.0f, kWhite);
    }

    void WorldTriggers()
    {
        if (!ShowsTriggers())
            return;
        for (int i = 0; i < GetWorldTriggerCount(); ++i)
        {
            const WorldTrigger* trigger = GetWorldTrigger(i);
            if (trigger)
                AddEditorBoxLines(OrientedBox(trigger->m_Transform, trigger->m_Extents), kMagenta);
        }
    }

    // The axes sit at the origin on the ground: x red, y green, z blue, 10 × scale long. In
    // perspective the cursor cross grows with distance: 500 units from the eye gives half size
    // max(1, 5) = 5.
    void AxesAndCursor(int view)
    {
        const float s = ViewScale(view);
        if (g_EditorSwitches.displayEntityCenterAxis || Ortho(view))
        {
            const D3DXVECTOR3 o(0.0f, kGround, 0.0f);
            Line(o, o + D3DXVECTOR3(10.0f * s, 0.0f, 0.0f), kRed);
            Line(o, o + D3DXVECTOR3(0.0f, 10.0f * s, 0.0f), kHoverColour);
            Line(o, o + D3DXVECTOR3(0.0f, 0.0f, 10.0f * s), 0xFF0000FF);
        }
        const D3DXVECTOR3& p = g_CursorPick.m_vPoint;
        float half = s;
        if (view < 0)
        {
            const D3DXVECTOR3 eye = -g_Engine.m_vViewPosition;
            const D3DXVECTOR3 d = p - eye;
            half = s * std::fmax(1.0f, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / 100.0f);
        }
        Cross(p, half, kWhite);
    }

    // No depth test, no lighting, no culling and additive ONE/ONE blending, so overlay lines show
    // through the scene and brighten what they cross.
    void SetLineStates(IDirect3DDevice9* device)
    {
        device->SetFVF(kLineVertexFVF);
        device->SetTexture(0, nullptr);
        device->SetRenderState(D3DRS_ALPHAREF, 0);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, 0);
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    }

    // Only the FVF is read back; the other states are set to fixed values, not to what they were
    // before the overlay.
    void RestoreStates(IDirect3DDevice9* device, uint32_t savedFVF)
    {
        device->SetRenderState(D3DRS_ZENABLE, 1);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_LIGHTING, 1);
        // The lines took the diffuse colour alone; textured drawing after
        // them (the panel's buttons, the GUI) needs the texture again.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetFVF(savedFVF);
    }

    // count / 2 lines are drawn, so an odd trailing vertex is ignored; the count is reset even
    // when nothing was drawn.
    void DrawBuffer(IDirect3DDevice9* device)
    {
        if (g_editorLineCount >= 2)
            device->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<uint32_t>(g_editorLineCount / 2), g_editorLineVertices,
                                    sizeof(LineVertex));
        g_editorLineCount = 0;
    }
}

// The same segment test as EntityBoxes, without drawing and without writing g_orthoHoveredEntity;
// the perspective view and indices beyond the orthographic views give -1.
int FindOrthoHoveredEntity(int viewIndex)
{
    if (!Ortho(viewIndex) || viewIndex >= kEditorOrthoViews)
        return -1;
    D3DXVECTOR3 a, b;
    CursorSegment(viewIndex, &a, &b);
    int hovered = -1;
    for (int slot = 0; slot < kMaxEntities; ++slot)
        if (const CBaseEntity* entity = BoxedEntity(slot); entity && SegmentIntersectsOrientedBox(a, b, entity->m_Box))
            hovered = slot;
    return hovered;
}

float EditorGridStep(float m)
{
    return m >= 10000.0f ? 10000.0f : m >= 1000.0f ? 1000.0f : m >= 100.0f ? 100.0f : m >= 10.0f ? 10.0f : 1.0f;
}

// Truncates toward zero: 250 and -250 with step 100 give 200 and -200.
float SnapToGridStep(float value, float step)
{
    return std::trunc(value / step) * step;
}

// level = 3 × (whole clock + 40) mod 256, a yellow that ramps and wraps: t = 0 gives 120, t = 45
// gives 255, t = 46 gives 2.
D3DCOLOR HoveredBoxColour(float t)
{
    const int n = static_cast<int>(t) + 40;
    const int level = (3 * n) % 256;
    return D3DCOLOR_ARGB(255, level, level, 0);
}

void AddEditorBoxLines(const OrientedBox& box, D3DCOLOR colour)
{
    AddBoxLinesTo(&g_editorLineCount, g_editorLineVertices, kEditorLineCapacity, box, colour);
}

// Corner index bits pick the sign of each half extent: bit 0 x, bit 1 y, bit 2 z. Each edge joins
// two corners differing in one bit and is added once, from the corner with that bit clear: corner
// 0 joins 1, 2 and 4, twelve edges in all.
void AddBoxLinesTo(int32_t* count, LineVertex* vertices, int32_t capacity, const OrientedBox& box, D3DCOLOR colour)
{
    D3DXVECTOR3 corners[8];
    for (int i = 0; i < 8; ++i)
    {
        const D3DXVECTOR3 local((i & 1) ? box.halfExtents.x : -box.halfExtents.x,
                                (i & 2) ? box.halfExtents.y : -box.halfExtents.y,
                                (i & 4) ? box.halfExtents.z : -box.halfExtents.z);
        D3DXVec3TransformCoord(&corners[i], &local, &box.transform);
    }
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if ((i & bit) == 0)
                AddLineToList(count, vertices, corners[i], corners[i | bit], colour, capacity);
}

// Appends in this order without resetting the count, so elements gathered earlier take buffer
// space first; the caller empties the buffer beforehand.
void GatherEditorOverlayLines(int view)
{
    WorldBounds(view);
    Grid(view);
    EntityBoxes(view);
    CellsAndPortals();
    GameplayVolumes();
    HoveredEntity(view);
    CameraPath(view);
    BrushRing();
    Guides();
    TriggerBox();
    WorldTriggers();
}

// Any pass but 0 or 1, or no device, draws nothing. Pass 0 draws only the borrowed debug drawers;
// pass 1 draws the gathered lines additively, then the axes and cursor cross alpha-blended.
void RenderEditorDebugOverlay(int viewIndex, int pass)
{
    IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
    if (device == nullptr || (pass != 0 && pass != 1))
        return;
    uint32_t savedFVF = 0;
    device->GetFVF(&savedFVF);
    SetLineStates(device);
    // The road network, the navigation mesh and the procedural city: before
    // the scene in the perspective view, over it in the Top view.
    const bool borrowed = pass == 0 ? viewIndex < 0 : viewIndex == 0;
    if (borrowed)
    {
        DrawRoadNetworkDebug();
        RenderNavMeshDebugLines();
        DrawProceduralCityDebug();
        // Re-applies the line states after the borrowed drawers, so the overlay's own lines do not
        // depend on what those draws left set.
        SetLineStates(device);
    }
    if (pass == 0)
    {
        RestoreStates(device, savedFVF);
        return;
    }
    // Drops anything left in the buffer before this pass's gathering.
    g_editorLineCount = 0;
    GatherEditorOverlayLines(viewIndex);
    DrawBuffer(device);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    // The axes and cursor cross are blended by their alpha instead of added to the scene.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    AxesAndCursor(viewIndex);
    DrawBuffer(device);
    RestoreStates(device, savedFVF);
}

// A local count into the second buffer, so each call starts empty. Only lighting and depth are set
// back afterwards; the FVF, texture and alpha reference stay as set here.
void RenderEditorEntityBoxes(CGameEngine& engine)
{
    IDirect3DDevice9* device = engine.m_D3D.m_pDevice;
    if (device == nullptr || !g_WorldEditorActive || engine.m_GUI.IsCursorOverWindow())
        return;
    device->SetFVF(kLineVertexFVF);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_ALPHAREF, 0);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    int32_t count = 0;
    if (g_EditorSwitches.displayEntityAABBs)
        for (CBaseEntity* entity : g_pEntities)
            if (entity != nullptr && entity->GetPhysicsType() != kPhysicsHuman)
                AddBoxLinesTo(&count, g_entityBoxVertices, kEntityBoxLineCapacity, entity->m_Box,
                              D3DCOLOR_ARGB(200, 255, 0, 0));
    // The cross at the picked point is added whether or not the box switch is on.
    AddCrossToLineList(&count, g_entityBoxVertices, g_CursorPick.m_vPoint, 1.0f, kWhite, kEntityBoxLineCapacity);
    if (count >= 2)
        device->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<uint32_t>(count / 2), g_entityBoxVertices,
                                sizeof(LineVertex));
    device->SetRenderState(D3DRS_LIGHTING, 1);
    device->SetRenderState(D3DRS_ZENABLE, 1);
}
