// tests/entities/EntityGridTest.cpp
//
// The entity grid's cells, the guards of its line-of-fire query, and the
// three queries over a table with entities in it.
#include "entities/EntityGrid.h"

#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

TEST(EntityGrid, CellsOfWorldPositions)
{
    const struct
    {
        float x;
        int   cell;
    } cases[] = { { -25600.0f, 0 }, { -30000.0f, 0 }, { 0.0f, 1024 }, { 25600.0f, 2048 }, { 24.9877986907959f - 25600.0f, 1 } };
    for (const auto& c : cases)
    {
        int x = -1, z = -1;
        GetBroadphaseCell(&x, &z, c.x, c.x);
        EXPECT_EQ(x, c.cell) << c.x;
        EXPECT_EQ(z, c.cell) << c.x;
    }
}

TEST(EntityGrid, LineOfFireGuardsItsSlots)
{
    ASSERT_EQ(g_pEntities[5], nullptr);
    EXPECT_TRUE(FindNearestEntityOnSegment(0, 0, 0, 10, 0, 0, -1, -1));
    EXPECT_FALSE(FindNearestEntityOnSegment(0, 0, 0, 10, 0, 0, 5, 3));   // empty source: the target must be -1
    EXPECT_FALSE(FindNearestEntityOnSegment(0, 0, 0, 10, 0, 0, 5000, 3));
    EXPECT_FALSE(FindNearestEntityOnSegment(0, 0, 0, 10, 0, 0, -7, 3));
}

namespace
{
    // An entity of a chosen physics type with a box of half size 2 about its
    // position (or the half size given).
    class CGridEntity : public CBaseEntity
    {
    public:
        CGridEntity(int physics, const D3DXVECTOR3& at, float half = 2.0f) : m_Physics(physics)
        {
            m_Health = 100;
            m_Team = 255;
            Move(at, half);
        }

        void Move(const D3DXVECTOR3& at, float half)
        {
            m_vPosition = at;
            D3DXMATRIX place;
            D3DXMatrixTranslation(&place, at.x, at.y, at.z);
            m_Box = OrientedBox(place, D3DXVECTOR3(half, half, half));
        }
        int32_t GetPhysicsType() override { return m_Physics; }

        int m_Physics;
    };

    class EntityGridQueryTest : public testing::Test
    {
    protected:
        void TearDown() override
        {
            for (int slot : m_Slots)
                g_pEntities[slot] = nullptr;
        }

        CGridEntity* Place(int slot, int physics, const D3DXVECTOR3& at, float half = 2.0f)
        {
            m_Entities.push_back(std::make_unique<CGridEntity>(physics, at, half));
            g_pEntities[slot] = m_Entities.back().get();
            m_Slots.push_back(slot);
            return m_Entities.back().get();
        }

        std::vector<std::unique_ptr<CGridEntity>> m_Entities;
        std::vector<int>                          m_Slots;
    };

    // x of a point this many grid cells east of x = 0, which lies half a cell
    // into its cell: 0.3 cells on stays in that cell, 4.3 is four cells on.
    float CellsEast(float cells)
    {
        return cells * kEntityGridCellSize;
    }
}

TEST_F(EntityGridQueryTest, TheProbeFindsLiveSoldiersAndTanksWithinFiveCells)
{
    D3DXVECTOR3 direction;
    int kind = -1, index = -1;
    EXPECT_FALSE(FindEntityAlongSegment(0.5f, -1.0f, 0.5f, -1, &direction, &kind, &index));

    CGridEntity* soldier = Place(10, kPhysicsHuman, D3DXVECTOR3(0, 0, 0));
    ASSERT_TRUE(FindEntityAlongSegment(0.5f, -1.0f, 0.5f, -1, &direction, &kind, &index));
    EXPECT_EQ(index, 10);
    EXPECT_EQ(kind, kPushAwayContactKind);
    EXPECT_NEAR(D3DXVec3Length(&direction), 1.0f, 1e-4f);
    EXPECT_GT(direction.x, 0.0f);   // away from the soldier
    EXPECT_FALSE(FindEntityAlongSegment(0.5f, -1.0f, 0.5f, 10, &direction, &kind, &index));   // skipped

    struct Case { const char* name; int physics; int health; float cells; bool found; };
    const Case kCases[] = {
        { "dead soldier", kPhysicsHuman, 0, 0.3f, false },
        { "tank whatever its health", kPhysicsTreaded, 0, 0.3f, true },
        { "prop", kPhysicsProp, 100, 0.3f, false },
        { "four cells away", kPhysicsHuman, 100, 4.3f, true },
        { "five cells away", kPhysicsHuman, 100, 5.3f, false },
    };
    for (const Case& c : kCases)
    {
        soldier->m_Physics = c.physics;
        soldier->m_Health = c.health;
        // A box wide enough to hold the probe from where the entity stands.
        soldier->Move(D3DXVECTOR3(CellsEast(c.cells), 0, 0), CellsEast(c.cells) + 2.0f);
        EXPECT_EQ(FindEntityAlongSegment(0.5f, -1.0f, 0.5f, -1, &direction, &kind, &index), c.found) << c.name;
    }
}

TEST_F(EntityGridQueryTest, TheMovedBoxMeetsSoldiersEvenWithoutHealth)
{
    CGridEntity* soldier = Place(20, kPhysicsHuman, D3DXVECTOR3(10, 0, 0));
    soldier->m_Health = 0;
    MovingBox box;
    box.m_Box = OrientedBox(IdentityMatrix(), D3DXVECTOR3(2, 2, 2));
    box.m_Velocity = D3DXVECTOR3(0, 0, 0);
    D3DXVECTOR3 direction;
    int kind = -1, index = -1;
    EXPECT_FALSE(TestBoxAgainstEntities(box, -1, &direction, &kind, &index));
    box.m_Velocity = D3DXVECTOR3(7, 0, 0);   // moved into the soldier
    ASSERT_TRUE(TestBoxAgainstEntities(box, -1, &direction, &kind, &index));
    EXPECT_EQ(index, 20);
    EXPECT_LT(direction.x, 0.0f);
    EXPECT_FALSE(TestBoxAgainstEntities(box, 20, &direction, &kind, &index));
}

TEST_F(EntityGridQueryTest, TheLineOfFireAsksForTheNearestEntityHit)
{
    CGridEntity* shooter = Place(1, kPhysicsHuman, D3DXVECTOR3(0, 0, 0));
    shooter->m_Team = 1;
    Place(30, kPhysicsHuman, D3DXVECTOR3(40, 0, 0));
    Place(31, kPhysicsTreaded, D3DXVECTOR3(40, 0, 0));   // as near: the lower slot wins
    Place(32, kPhysicsHuman, D3DXVECTOR3(20, 0, 0))->m_Team = 1;   // a team mate is not in the way
    const float far = CellsEast(200.0f);
    EXPECT_TRUE(FindNearestEntityOnSegment(0, 0, 0, far, 0, 0, 1, 30));
    EXPECT_FALSE(FindNearestEntityOnSegment(0, 0, 0, far, 0, 0, 1, 31));
    EXPECT_FALSE(FindNearestEntityOnSegment(0, 0, 0, far, 0, 0, 1, 32));
    g_pEntities[30]->m_State = kStateDead;
    EXPECT_TRUE(FindNearestEntityOnSegment(0, 0, 0, far, 0, 0, 1, 31));

    // Entities 127 cells off the start are seen, 128 are not.
    g_pEntities[30] = g_pEntities[31] = nullptr;
    Place(33, kPhysicsHuman, D3DXVECTOR3(CellsEast(127.3f), 0, 0));
    EXPECT_TRUE(FindNearestEntityOnSegment(0, 0, 0, far, 0, 0, 1, 33));
    g_pEntities[33] = nullptr;
    Place(34, kPhysicsHuman, D3DXVECTOR3(CellsEast(128.3f), 0, 0));
    EXPECT_FALSE(FindNearestEntityOnSegment(0, 0, 0, far, 0, 0, 1, 34));
}
