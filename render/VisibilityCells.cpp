/*
 * Builds the visibility cells from the entity table and keeps them following their entities.
 * BuildCellEntityLinks walks every slot. BuildVisibilityCells appends a cell and records its index
 * on the entity, and UpdateCellPortals turns each "*portal" group of the entity's model into a
 * placed portal box. Each frame, UpdateCellVisibility refreshes every cell's box and screen
 * rectangles, then finds the viewer's cell. All entity data and box tests go through
 * g_VisibilityCellServices.
 */
#include "render/VisibilityCells.h"

#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "models/MS3DXModel.h"
#include "platform/d3d9/D3DXMath.h"

#include <algorithm>
#include <cstring>

int32_t g_ViewerCell = -1;

namespace
{
    const int32_t kMaxCellEntitySlot = 1023;
    const float   kBoundsStart = 99999.0f;

    void SetRect(float* rect, float value) { std::fill(rect, rect + 4, value); }

    // Every field starts defined: no entity, visible, no portals, and every rectangle at the
    // inactive value.
    VisibilityCell DefaultCell()
    {
        VisibilityCell cell;
        cell.box.Init();
        SetRect(cell.screenRect, kInactiveRect);
        cell.entity = -1;
        cell.cameraInside = 0;
        cell.visible = 1;
        cell.buildValue = 0.0f;
        cell.portalCount = 0;
        for (int i = 0; i < kMaxCellPortals; ++i)
        {
            cell.portals[i].Init();
            SetRect(cell.portalScreenRects[i], kInactiveRect);
        }
        return cell;
    }

    // The model-space bounds of a group's triangle corners; false when the
    // group names no vertex of the model.
    bool GroupBounds(const CMS3DXModel& model, const MS3DXGroup& group, D3DXVECTOR3* min, D3DXVECTOR3* max)
    {
        *min = D3DXVECTOR3(kBoundsStart, kBoundsStart, kBoundsStart);
        *max = -*min;
        // Starting the bounds at plus and minus 99999 lets the first corner replace both of them;
        // triangle and vertex indices past the model's arrays are skipped.
        bool any = false;
        for (uint16_t t : group.triangleIndices)
        {
            if (t >= model.m_Triangles.size())
                continue;
            for (uint16_t v : model.m_Triangles[t].vertexIndices)
            {
                if (v >= model.m_Vertices.size())
                    continue;
                const float* p = model.m_Vertices[v].position;
                const D3DXVECTOR3 point(p[0], p[1], p[2]);
                D3DXVec3Minimize(min, min, &point);
                D3DXVec3Maximize(max, max, &point);
                any = true;
            }
        }
        return any;
    }

    // The portal box of the scaled model-space bounds, placed once by the
    // entity's orientation and position.
    OrientedBox PlacedPortal(const CellEntity& entity, const D3DXVECTOR3& scaledMin, const D3DXVECTOR3& scaledMax)
    {
        const D3DXVECTOR3 centre = (scaledMin + scaledMax) * 0.5f;
        D3DXVECTOR3 placed;
        // TransformNormal ignores translation, so the box centre is only rotated by the
        // orientation and then offset by the entity position. Example: bounds (0,0,0) to (4,2,2)
        // with identity orientation give a centre at (2,1,1) from the entity and half extents
        // (2,1,1).
        D3DXVec3TransformNormal(&placed, &centre, &entity.orientation);
        D3DXMATRIX transform = entity.orientation;
        transform.m[3][0] = entity.position.x + placed.x;
        transform.m[3][1] = entity.position.y + placed.y;
        transform.m[3][2] = entity.position.z + placed.z;
        transform.m[3][3] = 1.0f;
        return OrientedBox(transform, (scaledMax - scaledMin) * 0.5f);
    }

    void AddPortal(VisibilityCell& cell, int index, const CellEntity& entity, const D3DXVECTOR3& min,
                   const D3DXVECTOR3& max)
    {
        const D3DXVECTOR3 scaledMin = min * entity.modelScale;
        const D3DXVECTOR3 scaledMax = max * entity.modelScale;
        // A seventeenth portal is logged and dropped, so the cell keeps its first 16 portals in
        // group order.
        if (cell.portalCount >= kMaxCellPortals)
        {
            g_Console.Printf("ERROR! No available portal slots in cell %d! (%d MAX)", index, kMaxCellPortals);
            return;
        }
        cell.portals[cell.portalCount] = PlacedPortal(entity, scaledMin, scaledMax);
        g_Console.Printf("            ADDED portal #%d to cell %d: min(%f %f %f) max(%f %f %f)", cell.portalCount,
                         index, scaledMin.x, scaledMin.y, scaledMin.z, scaledMax.x, scaledMax.y, scaledMax.z);
        ++cell.portalCount;
    }

    bool IsInEdgeBand(const float* rect, float width, float height)
    {
        // A rectangle is off screen when both its edges on one axis lie within 10 pixels of the
        // same border. Example: on a 1024-wide screen, left 1015 and right 1020 both exceed 1014.
        return (rect[0] < kScreenEdgeBand && rect[2] < kScreenEdgeBand) ||
               (rect[0] > width - kScreenEdgeBand && rect[2] > width - kScreenEdgeBand) ||
               (rect[1] < kScreenEdgeBand && rect[3] < kScreenEdgeBand) ||
               (rect[1] > height - kScreenEdgeBand && rect[3] > height - kScreenEdgeBand);
    }

    struct ScreenView
    {
        D3DXMATRIX view, projection;
        float      width, height;
    };

    ScreenView CurrentScreenView(const CGameEngine& engine)
    {
        return ScreenView{ g_matView, g_matProjection, float(engine.m_D3D.m_BackBufferDesc.Width),
                           float(engine.m_D3D.m_BackBufferDesc.Height) };
    }

    void ProjectOrMarkInactive(const OrientedBox& box, bool active, const ScreenView& screen, float* rect)
    {
        if (active)
            ProjectBoxToScreenRect(box.transform, box.halfExtents, screen.view, screen.projection, screen.width,
                                   screen.height, rect);
        else
            SetRect(rect, kInactiveRect);
    }

    void FollowEntity(VisibilityCell& cell, const ScreenView& screen, const D3DXVECTOR3& eye)
    {
        CellEntity entity;
        // The callback runs only for a non-negative slot; a cell whose entity is gone keeps its
        // last box.
        const bool exists = cell.entity >= 0 && g_VisibilityCellServices.m_pfnGetCellEntity(cell.entity, &entity);
        if (exists)
        {
            cell.box = entity.box;
            // The box is copied fresh from the entity each frame, so the 1.02 growth is applied
            // once rather than compounding.
            cell.box.halfExtents *= kCellBoxGrowth;
        }
        // The inside test runs even when the entity is gone, against the last box.
        cell.cameraInside = g_VisibilityCellServices.m_pfnIsPointInBox(eye, cell.box) ? 1 : 0;
        if (!exists)
            return;
        // An inactive entity marks the cell's rectangle and all its portal rectangles inactive
        // (-1) instead of projecting them.
        ProjectOrMarkInactive(cell.box, entity.active, screen, cell.screenRect);
        for (int p = 0; p < cell.portalCount; ++p)
            ProjectOrMarkInactive(cell.portals[p], entity.active, screen, cell.portalScreenRects[p]);
    }
}

void BuildCellEntityLinks(CGameEngine* engine)
{
    g_VisibilityCells.clear();
    for (int32_t slot = 0; slot <= kMaxCellEntitySlot; ++slot)
    {
        CellEntity entity;
        if (!g_VisibilityCellServices.m_pfnGetCellEntity(slot, &entity))
            continue;
        // Every described slot is unlinked first, so only cell types end up with a cell index.
        g_VisibilityCellServices.m_pfnSetEntityCell(slot, -1);
        if (entity.isCellType)
            g_VisibilityCellServices.m_pfnSetEntityCell(slot, BuildVisibilityCells(engine, slot, 0.0f));
    }
}

int BuildVisibilityCells(CGameEngine* engine, int32_t slot, float value)
{
    CellEntity entity;
    if (slot < 0 || slot > kMaxCellEntitySlot || !g_VisibilityCellServices.m_pfnGetCellEntity(slot, &entity))
        return -1;
    VisibilityCell cell = DefaultCell();
    cell.box = entity.box;
    cell.entity = slot;
    cell.buildValue = value;
    // push_back may move the array, so later code reaches the new cell through its index.
    g_VisibilityCells.push_back(cell);
    const int index = static_cast<int>(g_VisibilityCells.size()) - 1;
    // BuildCellEntityLinks sets this same index again from the return value.
    g_VisibilityCellServices.m_pfnSetEntityCell(slot, index);
    UpdateCellPortals(engine, index);
    g_Console.Printf("     Added visibility cell %d from entity %d (%d portals)", index, slot,
                     g_VisibilityCells[index].portalCount);
    return index;
}

void UpdateCellPortals(CGameEngine* /*engine*/, int index)
{
    if (index < 0 || index >= static_cast<int>(g_VisibilityCells.size()))
    {
        g_Console.Printf("ERROR! UpdateCellPortals(%d), no such cell!", index);
        return;
    }
    VisibilityCell& cell = g_VisibilityCells[index];
    // Resetting the count makes each call a full rebuild rather than an append.
    cell.portalCount = 0;
    CellEntity entity;
    // Slot 0 is an entity like any other: every slot of the table may define a cell.
    if (cell.entity < 0 || cell.entity > kMaxCellEntitySlot ||
        !g_VisibilityCellServices.m_pfnGetCellEntity(cell.entity, &entity))
    {
        g_Console.Printf("ERROR! UpdateCellPortals(%d), invalid entity association!", cell.entity);
        return;
    }
    if (!entity.model)
        return;
    for (const MS3DXGroup& group : entity.model->m_Groups)
    {
        // The name is copied into a zero-filled buffer one byte longer than the field, so strstr
        // always finds an end even when the name fills the whole field.
        char name[sizeof(group.name) + 1] = {};
        std::memcpy(name, group.name, sizeof(group.name));
        D3DXVECTOR3 min, max;
        if (std::strstr(name, "*portal") && GroupBounds(*entity.model, group, &min, &max))
            AddPortal(cell, index, entity, min, max);
    }
}

void UpdateCellVisibility(CGameEngine* engine)
{
    const ScreenView screen = CurrentScreenView(*engine);
    const D3DXVECTOR3 eye = -engine->m_vViewPosition;
    // Cells follow their entities before the viewer's cell is looked up, so the lookup uses this
    // frame's boxes.
    for (VisibilityCell& cell : g_VisibilityCells)
        FollowEntity(cell, screen, eye);
    g_ViewerCell = FindCellAtPoint(eye.x, eye.y, eye.z);
    for (VisibilityCell& cell : g_VisibilityCells)
        cell.visible = 1;
}

int FindCellAtPoint(float x, float y, float z)
{
    const D3DXVECTOR3 point(x, y, z);
    for (size_t i = 0; i < g_VisibilityCells.size(); ++i)
        if (g_VisibilityCellServices.m_pfnIsPointInBox(point, g_VisibilityCells[i].box))
            return static_cast<int>(i);
    return -1;
}

int FindCellForBox(const OrientedBox& box)
{
    for (size_t i = 0; i < g_VisibilityCells.size(); ++i)
        if (g_VisibilityCellServices.m_pfnBoxesIntersect(g_VisibilityCells[i].box, box))
            return static_cast<int>(i);
    return -1;
}

bool IsCellVisible(int cell)
{
    if (cell < 0 || cell >= static_cast<int>(g_VisibilityCells.size()))
        return true;
    return g_VisibilityCells[cell].visible != 0;
}

void ProjectBoxToScreenRect(const D3DXMATRIX& transform, const D3DXVECTOR3& halfExtents, const D3DXMATRIX& view,
                            const D3DXMATRIX& projection, float width, float height, float* rect)
{
    const D3DXVECTOR3 negative = -halfExtents;
    D3DXVECTOR3 a, b;
    // Only two opposite corners are transformed, and the frustum test and the projection both use
    // the axis-aligned box between them.
    D3DXVec3TransformCoord(&a, &negative, &transform);
    D3DXVec3TransformCoord(&b, &halfExtents, &transform);
    D3DXVECTOR3 lo, hi;
    D3DXVec3Minimize(&lo, &a, &b);
    D3DXVec3Maximize(&hi, &a, &b);
    if (g_VisibilityCellServices.m_pfnIsBoxOutsideFrustum(lo, hi))
    {
        SetRect(rect, kOffScreenRect);
        return;
    }
    // The viewport spans the full width and height, and with the identity as world matrix, world
    // points project straight to pixels.
    const D3DVIEWPORT9 viewport = { 0, 0, uint32_t(width), uint32_t(height), 0.0f, 1.0f };
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Left and top start at the far edges and right and bottom at 0, so the first projected corner
    // sets all four.
    float left = width, top = height, right = 0.0f, bottom = 0.0f;
    for (int corner = 0; corner < 8; ++corner)
    {
        const D3DXVECTOR3 c(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
        D3DXVECTOR3 s;
        D3DXVec3Project(&s, &c, &viewport, &projection, &view, &identity);
        left = std::min(left, s.x);
        right = std::max(right, s.x);
        top = std::min(top, s.y);
        bottom = std::max(bottom, s.y);
    }
    rect[0] = std::clamp(left, 0.0f, width);
    rect[1] = std::clamp(top, 0.0f, height);
    // Right and bottom get one pixel added after clamping. Example: corners projected from x 100
    // to 300 on a 1024-wide screen give left 100 and right 301.
    rect[2] = std::clamp(right, 0.0f, width) + 1.0f;
    rect[3] = std::clamp(bottom, 0.0f, height) + 1.0f;
    if (IsInEdgeBand(rect, width, height))
        SetRect(rect, kOffScreenRect);
}
