// The scene's light table: the shadow-atlas tiles, which lights reach a
// point, the periodic rebuild from the entities' light joints with its type
// rules and cap, the light view of a light without a direction, and the line
// of sight with a fake physics ray, building boxes and entities.
#include "render/Lights.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "tests/support/HarnessClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // What the fakes answer: entities with their types and light joints, the
    // real-time switch, sizes, and the lines of sight.
    struct FakeWorld
    {
        // One fake entity: the type the lookup reports and the light joints it copies out.
        struct Entity
        {
            int32_t                 type;
            std::vector<LightJoint> joints;
        };
        std::vector<Entity>          entities;   // slot = index
        bool                         realTime = false;
        float                        size = 0.0f;
        // Every physics ray answers rayHits, and rayCasts counts how many were asked.
        bool                         rayHits = false;
        int                          rayCasts = 0;
        std::vector<LightBlockerBox> boxes;
        // Counts how often the blocker boxes were requested, which shows whether the cached boxes
        // are reused.
        int                          boxBuilds = 0;
        // Counts mesh checks, which the fake always answers with true.
        int                          meshTests = 0;
        bool                         entityBlocks = false;
        // Records each light index passed to the shadow-draw callback.
        std::vector<int32_t>         drawnShadowLights;
    };
    // The service lambdas capture nothing, so they reach the fixture's world through this pointer,
    // which is set only between SetUp and TearDown.
    FakeWorld* s_World = nullptr;

    // A positional initialiser: the lambdas must stay in the same order as the fields of
    // LightWorldServices, or each would land in another service's slot.
    const LightWorldServices kFakeServices = {
        [](int32_t slot, int32_t* type, LightJoint* joints, int32_t max) -> int32_t {
            // Any slot past the last entity answers -1; with two entities, slot 2 already does.
            if (slot >= static_cast<int32_t>(s_World->entities.size()))
                return -1;
            const FakeWorld::Entity& e = s_World->entities[slot];
            *type = e.type;
            // Copies at most max joints and returns that count, e.g. 36 joints with max 10 copy 10
            // and return 10.
            int32_t n = std::min<int32_t>(static_cast<int32_t>(e.joints.size()), max);
            for (int32_t i = 0; i < n; ++i)
                joints[i] = e.joints[i];
            return n;
        },
        [](FlashlightState*) { return false; },
        [](D3DXVECTOR3*) { return false; },
        [] { return s_World->realTime; },
        [](int32_t) { return s_World->size; },
        [](const D3DXVECTOR3&, const D3DXVECTOR3&) { return ++s_World->rayCasts, s_World->rayHits; },
        [](LightBlockerBox* out, int32_t max) -> int32_t {
            // Counted on every request, even when no boxes exist.
            ++s_World->boxBuilds;
            int32_t n = std::min<int32_t>(static_cast<int32_t>(s_World->boxes.size()), max);
            for (int32_t i = 0; i < n; ++i)
                out[i] = s_World->boxes[i];
            return n;
        },
        [] { return 1; },
        [](int32_t, const D3DXVECTOR3&, const D3DXVECTOR3&) { return ++s_World->meshTests, true; },
        [](const D3DXVECTOR3&, const D3DXVECTOR3&, int32_t) { return s_World->entityBlocks; },
        [](int32_t* x, int32_t* z) { *x = 0, *z = 0; },
        [](int32_t light) { s_World->drawnShadowLights.push_back(light); },
        [] {},
    };

    class Lights : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Saved = g_LightWorldServices;
            m_SavedRate = gv_light_update_rate;
            m_SavedView = g_Engine.m_vViewPosition;
            s_World = &m_World;
            g_LightWorldServices = kFakeServices;
            g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            // A 250 ms rebuild period, which the period test steps the clock against.
            gv_light_update_rate = 250.0f;
            // A last build far in the past makes the first GenerateInteriorLights call in each
            // test rebuild.
            g_LastLightBuildMs = -1.0e30;
            // Drops boxes cached by an earlier test so they are rebuilt from this test's world.
            ForgetLightBlockerBoxes();
            ClearLights();
        }
        void TearDown() override
        {
            ClearLights();
            ForgetLightBlockerBoxes();
            g_LightWorldServices = m_Saved;
            gv_light_update_rate = m_SavedRate;
            g_Engine.m_vViewPosition = m_SavedView;
            s_World = nullptr;
        }

        // A light shining along +x from the given point.
        static void AddSpot(int32_t entity, float x, float radius, float cone)
        {
            // An ASSERT inside a void helper returns only from the helper, so the calling test
            // runs on after a failed add.
            ASSERT_TRUE(AddLight(entity, x, 0, 0, 1, 0, 0, radius, 4.0f, cone, 1.0f, true, 0, -1, true, nullptr));
        }

        FakeWorld          m_World;
        LightWorldServices m_Saved;
        float              m_SavedRate = 0.0f;
        D3DXVECTOR3        m_SavedView;
        // Tests move m_Now forward from 10000 to drive the rebuild period.
        CHarnessClock      m_Clock{ 10000.0 };
    };

    LightJoint Joint(float x, float y, float z, float px, float py, float pz)
    {
        return LightJoint{ D3DXVECTOR3(x, y, z), D3DXVECTOR3(px, py, pz) };
    }
}

TEST_F(Lights, ShadowTilesFollowTheLightCount)
{
    struct Row { int32_t count, light; D3DXVECTOR4 tile; };
    // A sentinel: a light that gets no tile leaves the vector as it was.
    const D3DXVECTOR4 untouched(-7, -7, -7, -7);
    // The rows read as x, y, width, height in the atlas: one light takes it all, four take
    // quarters, with five the first two take the top quarters and the third starts sixteenths in
    // the lower half, and with twelve light 10 gets nothing.
    const Row rows[] = {
        { 1, 0, { 0, 0, 1, 1 } },
        { 4, 0, { 0, 0, 0.5f, 0.5f } },       { 4, 3, { 0.5f, 0.5f, 0.5f, 0.5f } },
        { 5, 0, { 0, 0, 0.5f, 0.5f } },       { 5, 1, { 0.5f, 0, 0.5f, 0.5f } },
        { 5, 2, { 0, 0.5f, 0.25f, 0.25f } },  { 12, 9, { 0.75f, 0.75f, 0.25f, 0.25f } },
        { 12, 10, untouched },
    };
    for (const Row& row : rows)
    {
        // Only the count decides the tile, so it is set directly without adding lights, and reset
        // to 0 afterwards.
        g_LightCount = row.count;
        D3DXVECTOR4 tile = untouched;
        GetShadowParamSet(row.light, &tile);
        EXPECT_EQ(tile, row.tile) << row.count << " lights, light " << row.light;
    }
    g_LightCount = 0;
}

TEST_F(Lights, APointIsLitByTheLightsWhoseConeAndReachHoldIt)
{
    AddSpot(7, 0.0f, 100.0f, 30.0f);    // 0: belongs to entity 7
    AddSpot(-1, 40.0f, 100.0f, 30.0f);  // 1: the nearest to (50, 0, 0)
    AddSpot(-1, 20.0f, 100.0f, 30.0f);  // 2: the second
    AddSpot(-1, -60.0f, 100.0f, 30.0f); // 3: 110 away, out of reach
    int32_t nearest = -9, second = -9;
    float nearStrength = 0, secondStrength = 0;
    D3DXVECTOR3 a, b, fromA, fromB;
    // Worked: excluding entity 7 leaves light 1 at distance 10 and light 2 at 30; light 3 at 110
    // exceeds radius 100.
    int32_t count = GetLightingAtPoint(&a, &b, 7, 50, 0, 0, &nearest, &fromA, &nearStrength, &second, &fromB,
                                       &secondStrength);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(nearest, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(a, D3DXVECTOR3(40, 0, 0));
    EXPECT_EQ(fromA, D3DXVECTOR3(1, 0, 0));
    // Strength falls linearly with distance: (1 - 10/100) x 4 = 3.6 for the nearest, 0.7 x 4 = 2.8
    // for the second, 4 being AddSpot's intensity argument.
    EXPECT_FLOAT_EQ(nearStrength, (1.0f - 10.0f / 100.0f) * 4.0f);
    EXPECT_FLOAT_EQ(secondStrength, (1.0f - 30.0f / 100.0f) * 4.0f);
    // Without the entity its own light counts too.
    EXPECT_EQ(GetLightingAtPoint(nullptr, nullptr, -1, 50, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              3);
}

TEST_F(Lights, TheConeBoundaryTheReachAndThePointAtTheLight)
{
    AddSpot(-1, 0.0f, 100.0f, 45.0f);
    // Passes null for every optional output, so only the count of lights is read.
    auto lit = [](float x, float y, int32_t entity) {
        return GetLightingAtPoint(nullptr, nullptr, entity, x, y, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr);
    };
    // Worked: (50, 49) lies about 44.4 degrees off the +x axis and (50, 51) about 45.6, so the
    // cone angle of 45 is measured from the axis.
    EXPECT_EQ(lit(50, 49, -1), 1);      // just inside 45 degrees
    EXPECT_EQ(lit(50, 51, -1), 0);      // just outside
    EXPECT_EQ(lit(0, 0, -1), 1);        // at the light itself
    EXPECT_EQ(lit(100, 0, -1), 1);      // at the rim
    EXPECT_EQ(lit(105, 0, -1), 0);
    m_World.size = 40.0f;               // an entity of size 40 is reached 9 units further
    EXPECT_EQ(lit(108, 0, 3), 1);
    EXPECT_EQ(lit(110, 0, 3), 0);
}

TEST_F(Lights, TheTableIsRebuiltOnlyWhenItsPeriodHasPassed)
{
    m_World.entities.push_back({ 100, { Joint(0, 10, 0, 0, 20, 0) } });
    struct Row { bool realTime; double step; bool rebuilt; };
    // With the switch off, 200 ms keeps the table and 250 rebuilds it; with it on, a much shorter
    // period applies: 15 ms keeps, 16 rebuilds.
    const Row rows[] = { { false, 200, false }, { false, 250, true }, { true, 15, false }, { true, 16, true } };
    for (const Row& row : rows)
    {
        m_World.realTime = row.realTime;
        // This first call always rebuilds, since SetUp or the previous row moved the last build at
        // least 1000 ms back.
        GenerateInteriorLights(false);
        ASSERT_EQ(g_LightCount, 1);
        g_LightRecords[0].intensity = 77.0f;   // a mark a rebuild wipes
        m_Clock.m_Now += row.step;
        GenerateInteriorLights(false);
        EXPECT_EQ(g_LightRecords[0].intensity != 77.0f, row.rebuilt) << row.realTime << " " << row.step;
        m_Clock.m_Now += 1000.0;
    }
}

TEST_F(Lights, GeneratedLightsTakeTheirTypesRowsAndStopAt128)
{
    // Type 16: the first light full size, the second half, the rest accents.
    m_World.entities.push_back({ 16, { Joint(0, 10, 0, 0, 20, 0), Joint(5, 10, 0, 5, 20, 0), Joint(9, 10, 0, 9, 20, 0) } });
    m_World.entities.push_back({ 138, { Joint(0, 0, 0, 1, 0, 0) } });
    GenerateInteriorLights(true);
    // Three joints on the type 16 entity plus one on type 138 give four lights.
    ASSERT_EQ(g_LightCount, 4);
    // Sorted: the shadow casters by camera distance, then the accent light.
    const LightRecord* first = nullptr;
    // Finds the light of kind 2; if several matched, the last would be kept.
    for (int i = 0; i < 4; ++i)
        if (g_LightRecords[i].kind == 2)
            first = &g_LightRecords[i];
    ASSERT_NE(first, nullptr);
    // The expected values: radius 100, cone 60, owned by entity slot 0, shining down -y.
    EXPECT_FLOAT_EQ(first->radius, 100.0f);
    EXPECT_FLOAT_EQ(first->cone, 60.0f);
    EXPECT_EQ(first->entity, 0);
    EXPECT_EQ(first->direction, D3DXVECTOR3(0, -1, 0));
    // The accent light is expected at the end, index 3, after the three shadow casters.
    const LightRecord& accent = g_LightRecords[3];
    EXPECT_EQ(accent.castsShadow, 0);
    EXPECT_FLOAT_EQ(accent.cone, 9.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g_LightRecords[i].castsShadow, 1) << i;
    bool foundUnattached = false;
    // Among the four, one light of radius 50 is expected to belong to no entity and have
    // characterLight 0.
    for (int i = 0; i < 4; ++i)
        if (g_LightRecords[i].radius == 50.0f)
            foundUnattached |= g_LightRecords[i].entity == -1 && g_LightRecords[i].characterLight == 0;
    EXPECT_TRUE(foundUnattached);

    // 130 joints: the table holds 128 and AddLight refuses the next.
    m_World.entities.assign(1, { 100, std::vector<LightJoint>(36, Joint(0, 0, 0, 0, 1, 0)) });
    for (int i = 0; i < 3; ++i)
        m_World.entities.push_back(m_World.entities[0]);
    m_World.entities.push_back({ 100, std::vector<LightJoint>(36, Joint(0, 0, 0, 0, 1, 0)) });
    m_Clock.m_Now += 1000.0;
    GenerateInteriorLights(false);
    EXPECT_EQ(g_LightCount, kMaxLights);
    // With the table full AddLight returns false and leaves the count unchanged.
    EXPECT_FALSE(AddLight(-1, 0, 0, 0, 0, 1, 0, 10, 1, 30, 1, true, 0, -1, true, nullptr));
    EXPECT_EQ(g_LightCount, kMaxLights);
}

TEST_F(Lights, ALightOnTheFirstJointHasNoDirectionYetFiniteMatrices)
{
    m_World.entities.push_back({ 100, { Joint(3, 10, 4, 3, 10, 4) } });   // bone 0 to bone 0
    GenerateInteriorLights(false);
    ASSERT_EQ(g_LightCount, 1);
    EXPECT_EQ(g_LightRecords[0].direction, D3DXVECTOR3(0, 0, 0));
    // Even with a zero direction the view-projection must contain no NaN or infinity.
    D3DXMATRIX m = ComputeLightViewProjection(g_LightRecords[0]);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(m.m[i / 4][i % 4])) << i;
    // It looks down: a point below the light lands in the middle of its view.
    D3DXVECTOR4 below;
    D3DXVECTOR4 point(3, 0, 4, 1);
    D3DXVec4Transform(&below, &point, &m);
    // A positive w puts the point in front of the light; x / w and y / w near zero put it at the
    // centre of the view.
    ASSERT_GT(below.w, 0.0f);
    EXPECT_NEAR(below.x / below.w, 0.0f, 1e-4f);
    EXPECT_NEAR(below.y / below.w, 0.0f, 1e-4f);
}

TEST_F(Lights, LineOfSightWithAFakeRayBuildingsAndEntities)
{
    // Nothing blocks by default: no ray hit, no boxes and no blocking entity.
    EXPECT_TRUE(IsPointVisibleFromCamera(100, 0, 0, -1, true));
    m_World.rayHits = true;
    EXPECT_FALSE(IsPointVisibleFromCamera(100, 0, 0, -1, true));
    EXPECT_TRUE(IsPointVisibleFromCamera(100, 0, 0, -1, false));   // the ray is not asked
    m_World.rayHits = false;

    // A building on the line, and one on it but beyond 128 cells.
    m_World.boxes.push_back({ D3DXVECTOR3(40, -5, -5), D3DXVECTOR3(50, 5, 5), 200, 0 });
    // Drops the cached boxes, so the next query requests them again from m_World.boxes.
    ForgetLightBlockerBoxes();
    EXPECT_TRUE(IsPointVisibleFromCamera(100, 0, 0, -1, true));
    m_World.boxes.push_back({ D3DXVECTOR3(40, -5, -5), D3DXVECTOR3(50, 5, 5), 1, 1 });
    ForgetLightBlockerBoxes();
    EXPECT_FALSE(IsPointVisibleFromCamera(100, 0, 0, -1, true));
    // Remembers the build count so the next two queries can be shown to reuse the cached boxes.
    const int builds = m_World.boxBuilds;
    EXPECT_TRUE(IsPointVisibleFromCamera(30, 0, 0, -1, true));     // short of the box
    EXPECT_TRUE(IsPointVisibleFromCamera(100, 20, 0, -1, true));   // passes above it
    EXPECT_EQ(m_World.boxBuilds, builds);   // the boxes are kept between tests

    m_World.boxes.clear();
    ForgetLightBlockerBoxes();
    // With no boxes left, only the entity check can block the line.
    m_World.entityBlocks = true;
    EXPECT_FALSE(IsPointVisibleFromCamera(100, 0, 0, -1, true));
}
