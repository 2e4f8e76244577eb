// The visibility cells: which cell holds a point, the visible flag, the
// screen rectangles and their edge band, and the portals a cell takes from
// its model's "*portal" groups.
#include "render/VisibilityCells.h"

#include "engine/GameEngine.h"
#include "entities/GeometryTests.h"
#include "models/MS3DXModel.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/support/ConsoleLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace
{
    // Screen size of the orthographic projection in Project, so one pixel is one world unit in x
    // and y.
    const float kWidth = 800.0f;
    const float kHeight = 600.0f;

    // Entities the fake services hand out by slot; a slot missing from the map reads as empty.
    std::map<int32_t, CellEntity> s_Entities;
    // Cell index each slot was given through SetTestEntityCell, read back by the tests.
    std::map<int32_t, int32_t>    s_EntityCells;

    // Copies the entity in a slot into out, or returns false for an empty slot, which the cell
    // code reports as an invalid entity association.
    bool GetTestEntity(int32_t slot, CellEntity* out)
    {
        const auto found = s_Entities.find(slot);
        if (found == s_Entities.end())
            return false;
        *out = found->second;
        return true;
    }
    void SetTestEntityCell(int32_t slot, int32_t cell) { s_EntityCells[slot] = cell; }
    // Frustum service that never rejects a box, so in most tests only the screen rectangle and its
    // edge band decide whether a box is off screen.
    bool NeverOutside(const D3DXVECTOR3&, const D3DXVECTOR3&) { return false; }

    // Axis-aligned oriented box: a pure translation to the centre with the given half extents.
    OrientedBox Box(const D3DXVECTOR3& centre, const D3DXVECTOR3& halfExtents)
    {
        D3DXMATRIX transform;
        D3DXMatrixTranslation(&transform, centre.x, centre.y, centre.z);
        return OrientedBox(transform, halfExtents);
    }

    // Cell-type entity whose position comes from the box's translation and whose orientation is
    // identity; active defaults to true.
    CellEntity Entity(const OrientedBox& box, bool active = true)
    {
        CellEntity e;
        e.isCellType = true;
        e.active = active;
        e.box = box;
        D3DXMatrixIdentity(&e.orientation);
        GetTransformPosition(&e.position, box.transform);
        return e;
    }

    // A model with one portal group per box (model-space min and max).
    void AddBoxGroup(CMS3DXModel* model, const char* name, const D3DXVECTOR3& min, const D3DXVECTOR3& max)
    {
        MS3DXGroup group = {};
        std::snprintf(group.name, sizeof(group.name), "%s", name);
        // Index where this group's three vertices start in the model's shared vertex list.
        const uint16_t first = static_cast<uint16_t>(model->m_Vertices.size());
        // The corners min, max and (min.x, max.y, min.z) form one triangle whose bounds are
        // exactly min to max, which the doorway test below relies on for the portal's size.
        for (const D3DXVECTOR3& p : { min, max, D3DXVECTOR3(min.x, max.y, min.z) })
        {
            MS3DXVertex v = {};
            v.position[0] = p.x;
            v.position[1] = p.y;
            v.position[2] = p.z;
            model->m_Vertices.push_back(v);
        }
        MS3DXTriangle t = {};
        t.vertexIndices[0] = first;
        t.vertexIndices[1] = uint16_t(first + 1);
        t.vertexIndices[2] = uint16_t(first + 2);
        // The group refers to the triangle by its index taken before the triangle is appended.
        group.triangleIndices.push_back(static_cast<uint16_t>(model->m_Triangles.size()));
        group.numTriangles = 1;
        model->m_Triangles.push_back(t);
        model->m_Groups.push_back(group);
    }

    class VisibilityCells : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Services go through the fake entity table, the real point-in-box and
            // box-intersection tests, and NeverOutside for the frustum.
            g_VisibilityCellServices = { &GetTestEntity, &SetTestEntityCell, &IsPointInOrientedBox,
                                         &OrientedBoxesIntersect, &NeverOutside };
            // The console is emptied so the line counts and searches see only this test's output.
            ClearConsole();
        }
        void TearDown() override
        {
            // Restores the game's services and empties the cell table, viewer cell and entity
            // maps, so no state carries into the next test.
            g_VisibilityCellServices = kGameVisibilityCellServices;
            g_VisibilityCells.clear();
            g_ViewerCell = -1;
            s_Entities.clear();
            s_EntityCells.clear();
        }

        // Pixels are world x and y: an orthographic view of 800 x 600.
        void Project(const OrientedBox& box, float* rect)
        {
            D3DXMATRIX view, projection;
            D3DXMatrixIdentity(&view);
            // Left 0, right 800, top 0, bottom 600: y grows downward as on screen, and the depth
            // range 0 to 100 takes in the boxes at z 5.
            D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, kWidth, kHeight, 0.0f, 0.0f, 100.0f);
            ProjectBoxToScreenRect(box.transform, box.halfExtents, view, projection, kWidth, kHeight, rect);
        }
    };
}

TEST_F(VisibilityCells, IsCellVisibleIsTrueOutsideTheTable)
{
    // With no cells, every index counts as visible.
    EXPECT_TRUE(IsCellVisible(-1));
    EXPECT_TRUE(IsCellVisible(0));   // no cells
    s_Entities[5] = Entity(Box(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 10, 10)));
    // The first cell built gets index 0.
    ASSERT_EQ(BuildVisibilityCells(nullptr, 5, 0.0f), 0);
    g_VisibilityCells[0].visible = 0;
    struct Case { int cell; bool visible; };
    // Only an index that names a cell reads its flag; -1 and indices past the table, such as 1 and
    // 500, stay visible.
    const Case kCases[] = { { -1, true }, { 0, false }, { 1, true }, { 500, true } };
    for (const Case& c : kCases)
        EXPECT_EQ(IsCellVisible(c.cell), c.visible) << c.cell;
}

TEST_F(VisibilityCells, FirstBuiltCellWinsAndAnEyeOutsideEveryCellHasNone)
{
    s_Entities[3] = Entity(Box(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 10, 10)));
    // Cells 0 and 1 overlap at least from x -5 to 10, so points there lie in both.
    s_Entities[4] = Entity(Box(D3DXVECTOR3(5, 0, 0), D3DXVECTOR3(10, 10, 10)));
    BuildCellEntityLinks(nullptr);
    ASSERT_EQ(g_VisibilityCells.size(), 2u);
    // BuildCellEntityLinks builds cells in slot order and tells each entity its cell: slot 3 gets
    // 0 and slot 4 gets 1.
    EXPECT_EQ(s_EntityCells[3], 0);
    EXPECT_EQ(s_EntityCells[4], 1);
    struct Case { D3DXVECTOR3 point; int cell; };
    // x 6 lies in both cells and resolves to cell 0, the first built; x 12 resolves to cell 1, and
    // x 50 to none.
    const Case kCases[] = { { D3DXVECTOR3(6, 0, 0), 0 }, { D3DXVECTOR3(12, 0, 0), 1 }, { D3DXVECTOR3(50, 0, 0), -1 } };
    for (const Case& c : kCases)
        EXPECT_EQ(FindCellAtPoint(c.point.x, c.point.y, c.point.z), c.cell) << c.point.x;
    EXPECT_EQ(FindCellForBox(Box(D3DXVECTOR3(14, 0, 0), D3DXVECTOR3(1, 1, 1))), 1);
    EXPECT_EQ(FindCellForBox(Box(D3DXVECTOR3(40, 0, 0), D3DXVECTOR3(1, 1, 1))), -1);

    g_Engine.m_vViewPosition = D3DXVECTOR3(-50, 0, 0);   // the eye at (50, 0, 0)
    UpdateCellVisibility(&g_Engine);
    EXPECT_EQ(g_ViewerCell, -1);
    // The eye at x 6 sits in both cells: the viewer cell is the first, and both cells still mark
    // the camera inside.
    g_Engine.m_vViewPosition = D3DXVECTOR3(-6, 0, 0);
    UpdateCellVisibility(&g_Engine);
    EXPECT_EQ(g_ViewerCell, 0);
    EXPECT_EQ(g_VisibilityCells[0].cameraInside, 1);
    EXPECT_EQ(g_VisibilityCells[1].cameraInside, 1);
    EXPECT_EQ(g_VisibilityCells[0].visible, 1);
    // The stored cell box is the entity's box grown by kCellBoxGrowth, half extent 10 becoming 10
    // x kCellBoxGrowth.
    EXPECT_FLOAT_EQ(g_VisibilityCells[0].box.halfExtents.x, 10.0f * kCellBoxGrowth);
}

TEST_F(VisibilityCells, RectanglesInAnEdgeBandAreOffScreen)
{
    struct Case { D3DXVECTOR3 centre, half; float rect[4]; };
    // Rectangles read left, top, right, bottom, the far edges one pixel past the box: x 100..300
    // and y 100..200 give 100, 100, 301, 201. A box partly off the left is clamped to 0 and 51.
    // Boxes lying only in a thin band along an edge, such as x 0..5 or y 594..598, get -9999 in
    // all four values.
    const Case kCases[] = {
        { D3DXVECTOR3(2.5f, 300, 5), D3DXVECTOR3(2.5f, 100, 1), { -9999, -9999, -9999, -9999 } },   // left sliver
        { D3DXVECTOR3(795, 300, 5), D3DXVECTOR3(3, 100, 1), { -9999, -9999, -9999, -9999 } },       // right
        { D3DXVECTOR3(400, 4, 5), D3DXVECTOR3(100, 2, 1), { -9999, -9999, -9999, -9999 } },         // top
        { D3DXVECTOR3(400, 596, 5), D3DXVECTOR3(100, 2, 1), { -9999, -9999, -9999, -9999 } },       // bottom
        { D3DXVECTOR3(200, 150, 5), D3DXVECTOR3(100, 50, 1), { 100, 100, 301, 201 } },
        { D3DXVECTOR3(-50, 300, 5), D3DXVECTOR3(100, 50, 1), { 0, 250, 51, 351 } },               // clamped
    };
    for (const Case& c : kCases)
    {
        float rect[4];
        Project(Box(c.centre, c.half), rect);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(rect[i], c.rect[i], 1e-2f) << c.centre.x << "," << c.centre.y << " value " << i;
    }
}

TEST_F(VisibilityCells, FrustumTestDecidesOffScreen)
{
    // A frustum test that rejects the box overrides a rectangle that would otherwise land at 100,
    // 100, 301, 201.
    g_VisibilityCellServices.m_pfnIsBoxOutsideFrustum = [](const D3DXVECTOR3&, const D3DXVECTOR3&) { return true; };
    float rect[4];
    Project(Box(D3DXVECTOR3(200, 150, 5), D3DXVECTOR3(100, 50, 1)), rect);
    for (float value : rect)
        EXPECT_EQ(value, kOffScreenRect);
}

TEST_F(VisibilityCells, InactiveEntityMarksItsRectanglesMinusOne)
{
    CMS3DXModel model;
    // A group whose name ends in *portal is taken as a portal.
    AddBoxGroup(&model, "door*portal", D3DXVECTOR3(-1, 0, -1), D3DXVECTOR3(1, 2, 1));
    // For an inactive entity, UpdateCellVisibility sets the cell's rectangle and each portal's to
    // kInactiveRect instead of projecting them.
    CellEntity e = Entity(Box(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 10, 10)), false);
    e.model = &model;
    s_Entities[7] = e;
    ASSERT_EQ(BuildVisibilityCells(nullptr, 7, 0.0f), 0);
    ASSERT_EQ(g_VisibilityCells[0].portalCount, 1);
    UpdateCellVisibility(&g_Engine);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(g_VisibilityCells[0].screenRect[i], kInactiveRect);
        EXPECT_EQ(g_VisibilityCells[0].portalScreenRects[0][i], kInactiveRect);
    }
}

TEST_F(VisibilityCells, SeventeenthPortalIsSkippedWithAnError)
{
    CMS3DXModel model;
    // Seventeen portal groups and a non-portal wall: the wall adds no portal, the first 16 fill
    // kMaxCellPortals, and the seventeenth is refused.
    for (int i = 0; i < 17; ++i)
        AddBoxGroup(&model, "*portal", D3DXVECTOR3(float(i), 0, 0), D3DXVECTOR3(float(i) + 1, 1, 1));
    AddBoxGroup(&model, "wall", D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1));
    CellEntity e = Entity(Box(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 10, 10)));
    e.model = &model;
    s_Entities[9] = e;
    ASSERT_EQ(BuildVisibilityCells(nullptr, 9, 0.0f), 0);
    EXPECT_EQ(g_VisibilityCells[0].portalCount, kMaxCellPortals);
    // One error for the refused group, and the last portal accepted is #15, counted from zero.
    EXPECT_EQ(CountConsoleLines("ERROR! No available portal slots in cell 0! (16 MAX)"), 1);
    EXPECT_EQ(CountConsoleLines("ADDED portal #15 to cell 0"), 1);
    EXPECT_TRUE(ConsoleHas("     Added visibility cell 0 from entity 9 (16 portals)"));
}

TEST_F(VisibilityCells, EntityInSlotZeroDefinesACell)
{
    CMS3DXModel model;
    // Slot 0 is a real slot: its entity builds cell 0 with its portal and raises no association
    // error.
    AddBoxGroup(&model, "front*portal", D3DXVECTOR3(-1, 0, -1), D3DXVECTOR3(1, 2, 1));
    CellEntity e = Entity(Box(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 10, 10)));
    e.model = &model;
    s_Entities[0] = e;
    BuildCellEntityLinks(nullptr);
    ASSERT_EQ(g_VisibilityCells.size(), 1u);
    EXPECT_EQ(g_VisibilityCells[0].entity, 0);
    EXPECT_EQ(g_VisibilityCells[0].portalCount, 1);
    EXPECT_EQ(s_EntityCells[0], 0);
    EXPECT_FALSE(ConsoleHas("invalid entity association"));
}

TEST_F(VisibilityCells, EmptySlotIsAnInvalidAssociation)
{
    s_Entities[2] = Entity(Box(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 10, 10)));
    ASSERT_EQ(BuildVisibilityCells(nullptr, 2, 0.0f), 0);
    // An empty slot builds no cell and returns -1.
    EXPECT_EQ(BuildVisibilityCells(nullptr, 3, 0.0f), -1);
    s_Entities.erase(2);
    // With slot 2 gone, updating cell 0's portals names the slot in the error and leaves the cell
    // without portals; a cell index past the table names the cell instead.
    UpdateCellPortals(nullptr, 0);
    EXPECT_TRUE(ConsoleHas("ERROR! UpdateCellPortals(2), invalid entity association!"));
    EXPECT_EQ(g_VisibilityCells[0].portalCount, 0);
    UpdateCellPortals(nullptr, 5);
    EXPECT_TRUE(ConsoleHas("ERROR! UpdateCellPortals(5), no such cell!"));
}

TEST_F(VisibilityCells, RotatedCellsPortalLiesAtItsDoorway)
{
    // A doorway at model x 10..20, y 0..10, z -2..2; the model is scaled by
    // 0.5 and the cell turned a quarter round y and placed at (1000, 0, 0).
    CMS3DXModel model;
    AddBoxGroup(&model, "door*portal", D3DXVECTOR3(10, 0, -2), D3DXVECTOR3(20, 10, 2));
    CellEntity e = Entity(Box(D3DXVECTOR3(1000, 0, 0), D3DXVECTOR3(30, 30, 30)));
    D3DXMatrixRotationY(&e.orientation, 3.14159265f / 2.0f);
    e.modelScale = 0.5f;
    e.model = &model;
    s_Entities[11] = e;
    ASSERT_EQ(BuildVisibilityCells(nullptr, 11, 0.0f), 0);
    ASSERT_EQ(g_VisibilityCells[0].portalCount, 1);
    const OrientedBox& portal = g_VisibilityCells[0].portals[0];
    D3DXVECTOR3 centre;
    GetTransformPosition(&centre, portal.transform);
    // Model x turns into world -z: the doorway's centre (7.5, 2.5, 0) lies at z -7.5.
    EXPECT_NEAR(centre.x, 1000.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 2.5f, 1e-3f);
    EXPECT_NEAR(centre.z, -7.5f, 1e-3f);
    // Half extents stay in the portal's own axes, the model half sizes 5, 5, 2 times 0.5, so x
    // stays 2.5 even though the turn swings it along world z.
    EXPECT_NEAR(portal.halfExtents.x, 2.5f, 1e-4f);
    EXPECT_NEAR(portal.halfExtents.y, 2.5f, 1e-4f);
    EXPECT_NEAR(portal.halfExtents.z, 1.0f, 1e-4f);
    // Offset (0.5, -0.5, -1.5) from the centre: world -z is the portal's x, 1.5 within 2.5, and
    // world x its z, 0.5 within 1, so the point is inside.
    EXPECT_TRUE(IsPointInOrientedBox(D3DXVECTOR3(1000.5f, 2.0f, -9.0f), portal));
    // The doorway's centre as it would be if the cell were not turned lies outside the portal.
    EXPECT_FALSE(IsPointInOrientedBox(D3DXVECTOR3(1007.5f, 2.5f, 0.0f), portal));
}
