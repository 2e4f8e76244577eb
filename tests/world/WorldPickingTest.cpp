// World picking: the pick ray from fixed matrices, the level-plane crossing,
// the cursor results over the harness's flat ground, and the world ray cast.
#include "city/CityLots.h"
#include "entities/EntityTable.h"
#include "tests/support/WorldHarness.h"
#include "world/ControlModes.h"
#include "world/WorldPicking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
    const float kGround = 1523.5f;

    // A camera at the eye looking along +z, no turn; the projection scales x
    // by 2 and y by 1.
    D3DXMATRIX ViewFrom(const D3DXVECTOR3& eye)
    {
        return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -eye.x, -eye.y, -eye.z, 1);
    }
    const D3DXMATRIX kProjection(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0);

    OrientedBox BoxAt(const D3DXVECTOR3& centre, float half)
    {
        return OrientedBox(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, centre.x, centre.y, centre.z, 1),
                           D3DXVECTOR3(half, half, half));
    }
}

// The ray leaves the camera through the pixel: the centre looks ahead, the
// right edge at the angle the projection gives, the top edge up.
TEST(BuildPickRay, ThroughThePixelFromTheCamera)
{
    const D3DXVECTOR3 eye(100.0f, 1600.0f, -50.0f);
    const struct { float x, y; D3DXVECTOR3 direction; } kCases[] = {
        { 400.0f, 300.0f, D3DXVECTOR3(0.0f, 0.0f, 1.0f) },
        { 800.0f, 300.0f, D3DXVECTOR3(0.4472136f, 0.0f, 0.8944272f) },    // (0.5, 0, 1) normalised
        { 400.0f, 0.0f, D3DXVECTOR3(0.0f, 0.70710677f, 0.70710677f) },    // (0, 1, 1) normalised
    };
    for (const auto& c : kCases)
    {
        D3DXVECTOR3 origin, direction;
        ASSERT_TRUE(BuildPickRay(c.x, c.y, 800.0f, 600.0f, ViewFrom(eye), kProjection, &origin, &direction));
        EXPECT_NEAR(origin.x, eye.x, 1e-3f);
        EXPECT_NEAR(origin.y, eye.y, 1e-3f);
        EXPECT_NEAR(origin.z, eye.z, 1e-3f);
        EXPECT_NEAR(direction.x, c.direction.x, 1e-4f) << c.x << "," << c.y;
        EXPECT_NEAR(direction.y, c.direction.y, 1e-4f) << c.x << "," << c.y;
        EXPECT_NEAR(direction.z, c.direction.z, 1e-4f) << c.x << "," << c.y;
    }
    D3DXVECTOR3 origin, direction;
    EXPECT_FALSE(BuildPickRay(1.0f, 1.0f, 0.0f, 600.0f, ViewFrom(eye), kProjection, &origin, &direction));
}

// Only a crossing ahead of the origin counts; a ray along the plane never
// crosses it.
TEST(CrossLevelPlane, OnlyCrossingsAhead)
{
    const struct { float y, dy, height; bool crosses; float along; } kCases[] = {
        { 1600.0f, -1.0f, 1500.0f, true, 100.0f },
        { 1600.0f, -0.5f, 1500.0f, true, 200.0f },
        { 1600.0f, 0.0f, 1500.0f, false, 0.0f },    // horizontal
        { 1600.0f, 1.0f, 1500.0f, false, 0.0f },    // behind
        { 1400.0f, -1.0f, 1500.0f, false, 0.0f },   // behind, from below
    };
    for (const auto& c : kCases)
    {
        float along = -1.0f;
        const bool crosses = CrossLevelPlane(D3DXVECTOR3(0.0f, c.y, 0.0f), D3DXVECTOR3(0.0f, c.dy, 1.0f), c.height,
                                             &along);
        EXPECT_EQ(crosses, c.crosses) << c.y << " " << c.dy;
        if (c.crosses)
            EXPECT_FLOAT_EQ(along, c.along);
        EXPECT_TRUE(std::isfinite(along));
    }
}

class WorldPickingTest : public EntityHarnessTest
{
protected:
    WorldPickingTest()
    {
        m_Settings.m_bPhysics = true;   // the flat ground
    }

    void TearDown() override
    {
        for (const auto& e : m_Entities)
            if (e->m_ID >= 0 && g_pEntities[e->m_ID] == e.get())
                g_pEntities[e->m_ID] = nullptr;
        m_pModel.reset();
        EntityHarnessTest::TearDown();
    }

    CTestEntity* Entity(int32_t slot, int physics, const D3DXVECTOR3& position)
    {
        m_Entities.push_back(std::make_unique<CTestEntity>(physics));
        CTestEntity* e = m_Entities.back().get();
        m_pHarness->Place(e, slot, 50, position);
        e->m_bInView = true;
        e->m_Size = 10.0f;
        e->m_Box = BoxAt(position, 5.0f);
        return e;
    }

    std::unique_ptr<CTestModel>               m_pModel;
    std::vector<std::unique_ptr<CTestEntity>> m_Entities;
};

// Looking down at the ground: the point is on the ground, or on the water
// plane when it lies between; a water plane behind the camera never counts.
TEST_F(WorldPickingTest, PointOnTheGroundOrTheWaterAhead)
{
    const D3DXVECTOR3 down(0.0f, -0.6f, 0.8f);
    const struct { float eyeY; int32_t water; float pointY; } kCases[] = {
        { 1600.0f, 1050, kGround },   // water far below the ground: the ground is nearer
        { 1600.0f, 1550, 1550.0f },   // water above the ground, below the eye
        { 1540.0f, 1600, kGround },   // water above the eye: behind along this ray
    };
    for (const auto& c : kCases)
    {
        Services().waterHeight = c.water;
        PickWorldAlongRay(D3DXVECTOR3(0.0f, c.eyeY, 0.0f), down);
        EXPECT_NEAR(g_CursorPick.m_vPoint.y, c.pointY, 0.05f) << c.water;
        EXPECT_GT(g_CursorPick.m_vPoint.z, 0.0f) << c.water;
    }
}

// The nearest entity drawn this frame under the ray; the unit skips
// buildings and props, the target only buildings.
TEST_F(WorldPickingTest, NearestEntityUnitAndTarget)
{
    const D3DXVECTOR3 eye(0.0f, 1600.0f, 0.0f);
    Entity(40, kPhysicsBuilding, D3DXVECTOR3(0.0f, 1600.0f, 50.0f));
    Entity(41, kPhysicsProp, D3DXVECTOR3(0.0f, 1600.0f, 80.0f));
    Entity(42, kPhysicsWheeled, D3DXVECTOR3(0.0f, 1600.0f, 120.0f));
    Entity(43, kPhysicsWheeled, D3DXVECTOR3(0.0f, 1600.0f, 100.0f))->m_bInView = false;
    Entity(44, kPhysicsWheeled, D3DXVECTOR3(30.0f, 1600.0f, 60.0f));   // beside the ray
    PickWorldAlongRay(eye, D3DXVECTOR3(0.0f, -0.01f, 0.99995f));
    EXPECT_EQ(g_CursorPick.m_Entity, 40);
    EXPECT_EQ(g_CursorPick.m_Target, 41);
    EXPECT_EQ(g_CursorPick.m_Unit, 42);
    EXPECT_EQ(g_CursorPick.m_vSegment[0], eye);

    // Under direct control the cursor holds no unit and no target.
    CTestEntity* player = m_Entities.back().get();
    g_pControlledEntity = player;
    PickWorldAlongRay(eye, D3DXVECTOR3(0.0f, -0.01f, 0.99995f));
    g_pControlledEntity = nullptr;
    EXPECT_EQ(g_CursorPick.m_Entity, 40);
    EXPECT_EQ(g_CursorPick.m_Unit, -1);
    EXPECT_EQ(g_CursorPick.m_Target, -1);
}

// The world ray cast's ground probe: straight below the origin, value 5, or
// 0 inside a park when parks are asked for.
TEST_F(WorldPickingTest, RayCastGroundAndParks)
{
    const std::vector<CityLot> saved = g_CityLots;
    g_CityLots.assign(1, CityLot{});
    g_CityLots[0].kind = kCityLotKindPark;
    g_CityLots[0].points = { { 0.0f, 0.0f }, { 100.0f, 0.0f }, { 100.0f, 100.0f }, { 0.0f, 100.0f } };
    const struct { float x; bool parks; int32_t value; } kCases[] = {
        { 50.0f, true, kRayHitPark }, { 50.0f, false, kRayHitGround }, { 150.0f, true, kRayHitGround },
    };
    for (const auto& c : kCases)
    {
        int32_t value = -7;
        D3DXVECTOR3 normal;
        const D3DXVECTOR3 hit = RayCastWorld(D3DXVECTOR3(c.x, 1600.0f, 50.0f), D3DXVECTOR3(c.x + 30.0f, 1400.0f, 50.0f),
                                             -1, RayCastFlags{ false, true, false, false, c.parks }, &value, &normal);
        EXPECT_EQ(value, c.value) << c.x << " " << c.parks;
        EXPECT_EQ(hit, D3DXVECTOR3(c.x, kGround, 50.0f));
        EXPECT_EQ(normal, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    }
    g_CityLots = saved;
    int32_t value = -7;
    const D3DXVECTOR3 none = RayCastWorld(D3DXVECTOR3(0.0f, 1600.0f, 0.0f), D3DXVECTOR3(0.0f, 1400.0f, 0.0f), -1,
                                          RayCastFlags{ false, false, false, false, false }, &value, nullptr);
    EXPECT_EQ(none, D3DXVECTOR3(kPickNoPoint, kPickNoPoint, kPickNoPoint));
}
