// The decal pool: rotation, clearing, the spaces a decal is kept in (world,
// entity, bone, ragdoll bone) and rebuilt from, the two passes, the quad's
// frame, and the value noise.
#include "render/DecalPool.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The single fake entity; it answers only for slot s_EntitySlot and only while s_EntityPresent
    // is set.
    DecalEntityFrame s_Entity;
    bool             s_EntityPresent = false;
    int32_t          s_EntitySlot = 12;

    // Copies the whole frame on each read, so a test moves or hides the entity by editing s_Entity
    // between adding a decal and collecting vertices.
    bool ReadFakeEntity(int32_t slot, DecalEntityFrame* frame)
    {
        if (!s_EntityPresent || slot != s_EntitySlot)
            return false;
        *frame = s_Entity;
        return true;
    }

    // D3DX uses row vectors, so r * t turns about Y first and then translates.
    D3DXMATRIX Pose(float yaw, float x, float y, float z)
    {
        D3DXMATRIX r, t;
        D3DXMatrixRotationY(&r, yaw);
        D3DXMatrixTranslation(&t, x, y, z);
        return r * t;
    }

    class DecalPool : public ::testing::Test
    {
    protected:
        // The pool is cleared both here and in TearDown so no decal from another test leaks in.
        // The entity is reset to a known position with identity bones, so bone-space conversion
        // starts from no turn.
        void SetUp() override
        {
            ClearDecalPool();
            m_Saved = g_DecalServices;
            g_DecalServices = { &ReadFakeEntity };
            s_EntityPresent = false;
            s_Entity = DecalEntityFrame();
            s_Entity.position = D3DXVECTOR3(100.0f, 1600.0f, 50.0f);
            for (D3DXMATRIX& m : s_Entity.bones)
                D3DXMatrixIdentity(&m);
            for (D3DXMATRIX& m : s_Entity.ragdollBones)
                D3DXMatrixIdentity(&m);
        }
        void TearDown() override
        {
            g_DecalServices = m_Saved;
            ClearDecalPool();
        }
        DecalServices m_Saved = {};
    };

    D3DXVECTOR3 QuadCentre(int first)
    {
        // P0 and P3 are the quad's opposite corners (vertices 0 and 2).
        return (g_DecalVertices[first].position + g_DecalVertices[first + 2].position) * 0.5f;
    }

    void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tolerance, const char* what)
    {
        EXPECT_NEAR(a.x, b.x, tolerance) << what;
        EXPECT_NEAR(a.y, b.y, tolerance) << what;
        EXPECT_NEAR(a.z, b.z, tolerance) << what;
    }

    // The last two fields are fixed at 0.5 and 30 for every hit in these tests.
    DecalHit Hit(const D3DXVECTOR3& point, const D3DXVECTOR3& normal, int32_t key, uint8_t bone, int32_t kind)
    {
        return DecalHit{ point, normal, key, bone, kind, 0.5f, 30.0f };
    }
}

// Filling all kMaxDecals slots wraps the write index to 0, so the next decal overwrites slot 0 and
// moves the index to 1.
TEST_F(DecalPool, The301stDecalReplacesTheFirst)
{
    for (int i = 0; i < kMaxDecals; ++i)
        AddEntityImpactDecal(Hit(D3DXVECTOR3(float(i), 0, 0), D3DXVECTOR3(0, 1, 0), -1, kDecalNoBone, 0));
    EXPECT_EQ(g_DecalWriteIndex, 0);
    AddEntityImpactDecal(Hit(D3DXVECTOR3(-5, 0, 0), D3DXVECTOR3(0, 1, 0), -1, kDecalNoBone, 2));
    EXPECT_FLOAT_EQ(g_DecalPool[0].position.x, -5.0f);
    EXPECT_EQ(g_DecalPool[0].kind, 2);
    EXPECT_EQ(g_DecalWriteIndex, 1);
}

TEST_F(DecalPool, AWorldDecalLiesJustAboveWhereItWasHit)
{
    // The normal has length 2 and the expected centre is point + normal * 0.01. The lift therefore
    // follows the normal as given, giving y + 0.02, which every vertex is checked against.
    const D3DXVECTOR3 point(10.0f, 1530.0f, -4.0f), normal(0.0f, 2.0f, 0.0f);
    AddEntityImpactDecal(Hit(point, normal, -1, kDecalNoBone, 3));
    ASSERT_EQ(CollectDecalVertices(false), 6);
    ExpectNear(QuadCentre(0), point + normal * 0.01f, 1e-3f, "centre");
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(g_DecalVertices[i].position.y, point.y + 0.02f, 1e-3f) << i;
    // Column 3 of eight.
    EXPECT_FLOAT_EQ(g_DecalVertices[0].uv0.x, 3.0f / 8.0f);
    EXPECT_FLOAT_EQ(g_DecalVertices[1].uv0.x, 4.0f / 8.0f);
}

TEST_F(DecalPool, KindSixIsDrawnOnlyInTheLuminosityPass)
{
    struct Case { int32_t kind; int32_t firstPass; int32_t secondPass; };
    // Each case lists the vertices from the normal pass, then from the luminosity pass. Kinds 7,
    // 40 and -3 are stored inside the atlas range and drawn in the first pass like kind 0; only
    // kind 6 moves to the second pass.
    const Case kCases[] = { { 0, 6, 0 }, { 6, 0, 6 }, { 7, 6, 0 }, { 40, 6, 0 }, { -3, 6, 0 } };
    for (const Case& c : kCases)
    {
        ClearDecalPool();
        AddEntityImpactDecal(Hit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0), -1, kDecalNoBone, c.kind));
        EXPECT_GE(g_DecalPool[0].kind, 0);
        EXPECT_LT(g_DecalPool[0].kind, kDecalAtlasColumns);
        EXPECT_EQ(CollectDecalVertices(false), c.firstPass) << c.kind;
        EXPECT_EQ(CollectDecalVertices(true), c.secondPass) << c.kind;
    }
    ClearDecalPool();
    EXPECT_EQ(CollectDecalVertices(false), 0);   // nothing to draw: fewer than 3 vertices
}

TEST_F(DecalPool, ADecalOnAnEntityFollowsItsPosition)
{
    s_EntityPresent = true;
    // The hit is 1 unit off the entity's position in x. After the entity moves +10, the centre is
    // expected at 101 + 10 plus the 0.01 lift along the x normal: 111.01.
    AddEntityImpactDecal(Hit(D3DXVECTOR3(101.0f, 1601.0f, 50.0f), D3DXVECTOR3(1, 0, 0), s_EntitySlot, kDecalNoBone, 0));
    s_Entity.position += D3DXVECTOR3(10.0f, 0.0f, 0.0f);
    ASSERT_EQ(CollectDecalVertices(false), 6);
    ExpectNear(QuadCentre(0), D3DXVECTOR3(111.01f, 1601.0f, 50.0f), 1e-3f, "moved with the entity");
    // Unlike an absent entity, which frees the slot, an undrawn entity only causes the decal to be
    // skipped.
    s_Entity.drawn = false;
    EXPECT_EQ(CollectDecalVertices(false), 0);
    EXPECT_EQ(g_DecalPool[0].used, 1);   // hidden for the frame, kept
}

TEST_F(DecalPool, ADecalOnABoneStaysOnItAsTheBoneTurns)
{
    struct Case { bool soldier; float scale; bool ragdoll; };
    // Three runs through bone space: a non-soldier, a soldier with a larger model scale, and a
    // soldier with ragdoll set. The decal is added and collected under the same pose, so the
    // centre, less its lift, must return to the hit point and the normal must come back unchanged.
    const Case kCases[] = { { false, 0.225f, false }, { true, 0.405f, false }, { true, 0.405f, true } };
    for (const Case& c : kCases)
    {
        ClearDecalPool();
        s_EntityPresent = true;
        s_Entity.soldier = c.soldier;
        s_Entity.modelScale = c.scale;
        s_Entity.ragdoll = c.ragdoll;
        s_Entity.bones[5] = Pose(0.3f, 1.0f, 2.0f, 3.0f);
        s_Entity.ragdollBones[5] = Pose(-0.2f, 0.5f, 0.0f, 1.0f);
        // A point on the bone and where it is after the bone turns.
        const D3DXVECTOR3 world(104.0f, 1603.0f, 52.0f);
        const D3DXVECTOR3 normal(0.0f, 0.0f, 1.0f);
        AddEntityImpactDecal(Hit(world, normal, s_EntitySlot, 5, 0));
        ASSERT_EQ(CollectDecalVertices(false), 6);
        // The quad sits 0.01 along its normal above the hit, so that lift is removed before
        // comparing.
        const D3DXVECTOR3 lift = g_DecalVertices[0].normal * 0.01f;
        ExpectNear(QuadCentre(0) - lift, world, 2e-3f, c.ragdoll ? "ragdoll in place" : "bone in place");
        ExpectNear(g_DecalVertices[0].normal, normal, 1e-4f, "normal in place");
    }
}

TEST_F(DecalPool, BonesOutsideTheSkeletonAndKeysOutsideTheTableAreRefused)
{
    s_EntityPresent = true;
    // Bone 36 is refused, so the decal falls back to entity space and keeps its key. Key 5000 is
    // refused, so the decal becomes a world decal at the hit point.
    AddEntityImpactDecal(Hit(D3DXVECTOR3(101, 1600, 50), D3DXVECTOR3(0, 1, 0), s_EntitySlot, 36, 0));
    EXPECT_EQ(g_DecalPool[0].bone, kDecalNoBone);
    EXPECT_EQ(g_DecalPool[0].key, s_EntitySlot);
    AddEntityImpactDecal(Hit(D3DXVECTOR3(7, 8, 9), D3DXVECTOR3(0, 1, 0), 5000, 3, 0));
    EXPECT_EQ(g_DecalPool[1].key, -1);
    EXPECT_FLOAT_EQ(g_DecalPool[1].position.x, 7.0f);
}

TEST_F(DecalPool, ADecalWhoseEntityIsGoneIsDropped)
{
    s_EntityPresent = true;
    AddEntityImpactDecal(Hit(D3DXVECTOR3(101, 1600, 50), D3DXVECTOR3(0, 1, 0), s_EntitySlot, kDecalNoBone, 0));
    // The entity is gone at collect time, so the decal is freed rather than just hidden.
    s_EntityPresent = false;
    EXPECT_EQ(CollectDecalVertices(false), 0);
    EXPECT_EQ(g_DecalPool[0].used, 0);
}

TEST_F(DecalPool, ClearingOneEntityKeepsTheWritePosition)
{
    s_EntityPresent = true;
    AddEntityImpactDecal(Hit(D3DXVECTOR3(101, 1600, 50), D3DXVECTOR3(0, 1, 0), s_EntitySlot, kDecalNoBone, 0));
    AddEntityImpactDecal(Hit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0), -1, kDecalNoBone, 0));
    // Clearing a slot with no decals changes nothing. Clearing slot 12 frees only its decal and
    // resets key and bone, while the write index stays at 2 and the next decal goes to slot 2.
    ClearEntityDecals(99);
    EXPECT_EQ(g_DecalPool[0].used, 1);
    ClearEntityDecals(s_EntitySlot);
    EXPECT_EQ(g_DecalPool[0].used, 0);
    EXPECT_EQ(g_DecalPool[0].key, -1);
    EXPECT_EQ(g_DecalPool[0].bone, kDecalNoBone);
    EXPECT_EQ(g_DecalPool[1].used, 1);
    EXPECT_EQ(g_DecalWriteIndex, 2);
}

TEST_F(DecalPool, AFlatDecalFacingStraightUpStillHasAFrame)
{
    // AddDecalQuad appends at g_DecalVertexCount, so the count is reset to put the quad at index
    // 0. With a normal straight up, the corners must still be finite and lie at ±1 in x and z.
    g_DecalVertexCount = 0;
    AddDecalQuad(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0, 1.0f);
    ASSERT_EQ(g_DecalVertexCount, 6);
    for (int i = 0; i < 6; ++i)
    {
        const D3DXVECTOR3& p = g_DecalVertices[i].position;
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        EXPECT_NEAR(std::fabs(p.x), 1.0f, 1e-3f) << i;
        EXPECT_NEAR(std::fabs(p.z), 1.0f, 1e-3f) << i;
    }
    EXPECT_FLOAT_EQ(g_DecalVertices[0].uv0.y, 0.0f);   // P0
    EXPECT_FLOAT_EQ(g_DecalVertices[5].uv0.y, 1.0f);   // P2
}

TEST(ValueNoise, StaysInRangeRepeatsAndMeetsTheLattice)
{
    // The bounds start beyond [-1, 1], so the spread checks below can pass only on sampled values.
    double lowest = 2.0, highest = -2.0;
    for (int i = -200; i < 200; ++i)
    {
        // 400 points on a line with non-integer steps, crossing negative and positive coordinates;
        // each is evaluated twice to show the result is repeatable.
        const double x = i * 0.37, y = i * -0.61 + 3.0;
        const double v = ValueNoise2D(x, y);
        EXPECT_DOUBLE_EQ(v, ValueNoise2D(x, y));
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_GE(lowest, -1.0);
    EXPECT_LE(highest, 1.0);
    // Values past ±0.3 on both sides show the noise really varies rather than staying near zero.
    EXPECT_LT(lowest, -0.3);
    EXPECT_GT(highest, 0.3);
    // At a lattice point the value is the point's own hash: for (0, 0) the
    // low 31 bits of -771171059 are 1376312589.
    EXPECT_DOUBLE_EQ(ValueNoise2D(0.0, 0.0), 1.0 - 1376312589.0 / 1073741824.0);
    // Between two lattice points it blends them smoothly.
    const double a = ValueNoise2D(2.0, 5.0), b = ValueNoise2D(3.0, 5.0);
    // Halfway between lattice points the blend weight is 0.5, so the value is the mean of the two
    // ends.
    EXPECT_NEAR(ValueNoise2D(2.5, 5.0), (a + b) * 0.5, 1e-6);
    // A large coordinate far from the origin must still give a finite value.
    EXPECT_TRUE(std::isfinite(ValueNoise2D(-1e6, 1e6)));
}

// Only an online treaded vehicle without a physics instance of its own is
// raised, by its resting height at the model scale; the raised hit enters
// bone space (identity bones here) at that height.
TEST_F(DecalPool, AnOnlineTreadedVehicleWithoutPhysicsRaisesItsHits)
{
    // Only the treaded, online, no-physics case is raised, by the model scale 0.225 times the
    // height argument: 0.225 × 8 = 1.8.
    struct Case { bool treaded, online, physics; float raise; };
    const Case kCases[] = { { true, true, false, 0.225f * 8.0f }, { false, true, false, 0.0f },
                            { true, false, false, 0.0f }, { true, true, true, 0.0f } };
    for (const Case& c : kCases)
        EXPECT_FLOAT_EQ(TreadedVehicleHitRaise(c.treaded, c.online, c.physics, 8.0f), c.raise)
            << c.treaded << c.online << c.physics;

    s_EntityPresent = true;
    // boneRaise matches that 1.8. The stored bone-space y is (1 + 1.8) / 0.225, about 12.44, with
    // the hit 1 above the entity's position.
    s_Entity.boneRaise = 1.8f;
    AddEntityImpactDecal(Hit(s_Entity.position + D3DXVECTOR3(0.0f, 1.0f, 0.0f), D3DXVECTOR3(1, 0, 0), s_EntitySlot, 3, 0));
    EXPECT_NEAR(g_DecalPool[0].position.y, (1.0f + 1.8f) / 0.225f, 1e-3f);
}
