// The ray test, the box and the bones on the fixture set's generated models
// through the world harness: the nearest triangle wins, a miss writes
// nothing, bones outside the skeleton answer with the position, a soldier's
// box follows its stance, and the held weapon's matrix is the drawn hand's.
#include "engine/Console.h"
#include "entities/EntityMeshTest.h"

#include "entities/BaseEntity.h"
#include "entities/EntityInventory.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/entities/HumanSoldierFixture.h"
#include "tests/support/WorldHarness.h"
#include "tools/fixtures/HumanModel.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    class EntityMeshTestTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Harness.Ready());
            ASSERT_TRUE(m_Harness.LoadDescriptions());
        }
        CBaseEntity* Car()
        {
            return m_Harness.Spawn(kFixtureCarType, D3DXVECTOR3(1000.0f, kFixtureGroundHeight, 0.0f));
        }

        CWorldHarness m_Harness;
    };
}

TEST_F(EntityMeshTestTest, RayAcrossTheBoxHitsItsNearSide)
{
    CBaseEntity* car = Car();
    ASSERT_NE(car, nullptr);
    const float y = kFixtureGroundHeight + 3.0f;
    const struct { float fromX, toX, hitX; } cases[] = {
        { 900.0f, 1100.0f, 991.0f },    // the car is 18 wide: near side at x - 9
        { 1100.0f, 900.0f, 1009.0f },   // from the other side, the other face
    };
    for (const auto& c : cases)
    {
        D3DXVECTOR3 hit, normal;
        float distance = 0.0f;
        int32_t bone = -7;
        ASSERT_TRUE(car->MeshRayTest(D3DXVECTOR3(c.fromX, y, 0.0f), D3DXVECTOR3(c.toX, y, 0.0f), -1, &hit, &normal,
                                     &bone, &distance, nullptr, 0, 0, 0));
        EXPECT_NEAR(hit.x, c.hitX, 0.01f);
        EXPECT_NEAR(hit.y, y, 0.01f);
        EXPECT_NEAR(distance, std::fabs(c.hitX - c.fromX), 0.01f);
        EXPECT_NEAR(std::fabs(normal.x), 1.0f, 0.001f);
        EXPECT_GE(bone, 0);
    }
}

TEST_F(EntityMeshTestTest, MissAndShortRayLeaveTheOutputsAlone)
{
    CBaseEntity* car = Car();
    ASSERT_NE(car, nullptr);
    const float y = kFixtureGroundHeight + 3.0f;
    const D3DXVECTOR3 rays[][2] = {
        { D3DXVECTOR3(900.0f, y + 50.0f, 0.0f), D3DXVECTOR3(1100.0f, y + 50.0f, 0.0f) },   // above it
        { D3DXVECTOR3(900.0f, y, 0.0f), D3DXVECTOR3(980.0f, y, 0.0f) },                    // ends short of it
    };
    for (const auto& ray : rays)
    {
        D3DXVECTOR3 hit(7.0f, 7.0f, 7.0f), normal(7.0f, 7.0f, 7.0f);
        float distance = 7.0f;
        int32_t bone = 7, material = 7;
        EXPECT_FALSE(car->MeshRayTest(ray[0], ray[1], -1, &hit, &normal, &bone, &distance, &material, 0, 0, 0));
        EXPECT_EQ(hit, D3DXVECTOR3(7.0f, 7.0f, 7.0f));
        EXPECT_EQ(normal, D3DXVECTOR3(7.0f, 7.0f, 7.0f));
        EXPECT_EQ(distance, 7.0f);
        EXPECT_EQ(bone, 7);
        EXPECT_EQ(material, 7);
    }
}

TEST_F(EntityMeshTestTest, TrianglesWithBonesOutsideTheSkeletonAreSkipped)
{
    CBaseEntity* car = Car();
    ASSERT_NE(car, nullptr);
    CD3DSkinnedMesh* mesh = pEntityModels[kFixtureCarType][1];
    ASSERT_NE(mesh, nullptr);
    const std::vector<int32_t> saved = mesh->m_VertexBoneIds;
    ASSERT_FALSE(saved.empty());
    const float y = kFixtureGroundHeight + 3.0f;
    const int32_t bad[] = { -1, 36, 1000 };
    for (int32_t bone : bad)
    {
        std::fill(mesh->m_VertexBoneIds.begin(), mesh->m_VertexBoneIds.end(), bone);
        EXPECT_FALSE(car->MeshRayTest(D3DXVECTOR3(900, y, 0), D3DXVECTOR3(1100, y, 0), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, 0, 0, 0)) << bone;
    }
    mesh->m_VertexBoneIds = saved;
}

TEST_F(EntityMeshTestTest, BonesOutsideTheSkeletonAnswerWithThePosition)
{
    CBaseEntity* car = Car();
    ASSERT_NE(car, nullptr);
    const int32_t bones[] = { 40, 36, -1, -1000 };
    for (int32_t bone : bones)
    {
        D3DXVECTOR3 at;
        car->GetBoneWorldPosition(&at, bone);
        EXPECT_EQ(at, car->m_vPosition) << bone;
    }
}

TEST_F(EntityMeshTestTest, SoldierBoxFollowsItsStance)
{
    CBaseEntity* soldier = m_Harness.Spawn(kFixtureSoldierType, D3DXVECTOR3(0.0f, kFixtureGroundHeight, 0.0f));
    ASSERT_NE(soldier, nullptr);
    const struct { bool crouching; int32_t seat; float height; } cases[] = {
        { false, -1, 12.58f }, { true, -1, 9.0f }, { false, 0, 12.58f * 0.66f }, { true, 0, 9.0f * 0.66f },
    };
    for (const auto& c : cases)
    {
        soldier->m_bCrouching = c.crouching;
        soldier->m_Seat = c.seat;
        soldier->BuildBoundingBox();
        EXPECT_NEAR(soldier->m_Box.halfExtents.y * 2.0f, c.height, 0.001f) << c.crouching << " " << c.seat;
        EXPECT_NEAR(soldier->m_Box.halfExtents.x, 6.0f * 0.405f, 0.001f);
    }
    soldier->m_Seat = -1;
}

TEST_F(EntityMeshTestTest, WreckedVehiclesUseTheirWreckModels)
{
    const struct { int32_t type, wreck; } cases[] = { { 9, 73 }, { 10, 70 }, { 11, 69 }, { 12, 72 }, { 13, 71 },
                                                      { 14, 14 }, { 175, 175 } };
    for (const auto& c : cases)
        EXPECT_EQ(GetWreckModelType(c.type), c.wreck) << c.type;
}

TEST_F(EntityMeshTestTest, AnimationStateKeepsGivenTimesOnlyForTimedIds)
{
    CBaseEntity* soldier = m_Harness.Spawn(kFixtureSoldierType, D3DXVECTOR3(0.0f, kFixtureGroundHeight, 0.0f));
    ASSERT_NE(soldier, nullptr);
    soldier->m_AnimationClock = 0.25;
    soldier->SetAnimationState(14, 0.5f, 0.75f, 3);
    EXPECT_EQ(soldier->m_AnimTimeA, 0.5f);
    EXPECT_EQ(soldier->m_AnimTimeB, 0.75f);
    soldier->SetAnimationState(15, 0.5f, 0.75f, 3);
    EXPECT_NE(soldier->m_AnimTimeB, 0.75f);
    EXPECT_EQ(soldier->m_AnimIdB, 15);
    EXPECT_EQ(soldier->m_AnimIdA, 3);
}

// The soldier is tested on the human skeleton model, posed by its bone
// matrices: a ray through the torso from either side stops at the near
// side, one over the head writes nothing, and moving the pose moves what is
// hit (model z becomes world -z).
TEST_F(EntityMeshTestTest, SoldierRayHitsThePosedHumanNearestFirst)
{
    ASSERT_TRUE(LoadHumanSoldier(m_Harness));
    CBaseEntity* soldier = m_Harness.Spawn(kFixtureSoldierType, D3DXVECTOR3(200.0f, kFixtureGroundHeight, 50.0f));
    ASSERT_NE(soldier, nullptr);
    for (D3DXMATRIX& m : soldier->m_BoneMatrices)
        m = IdentityMatrix();
    const D3DXVECTOR3 at = soldier->m_vPosition;
    const float chest = at.y + 7.0f;
    const struct { float fromZ, toZ; } through[] = { { -60.0f, 60.0f }, { 60.0f, -60.0f } };
    for (const auto& c : through)
    {
        D3DXVECTOR3 hit, normal;
        float distance = 0.0f;
        int32_t bone = -1;
        ASSERT_TRUE(soldier->MeshRayTest(D3DXVECTOR3(at.x, chest, at.z + c.fromZ), D3DXVECTOR3(at.x, chest, at.z + c.toZ),
                                         -1, &hit, &normal, &bone, &distance, nullptr, 0, 0, 0))
            << c.fromZ;
        EXPECT_GT((hit.z - at.z) * c.fromZ, 0.0f) << "the side the ray comes from";
        EXPECT_GT(std::fabs(hit.z - at.z), 0.3f);
        EXPECT_LT(std::fabs(hit.z - at.z), 5.0f);
        EXPECT_NEAR(hit.y, chest, 0.01f);
        EXPECT_NEAR(distance, std::fabs(at.z + c.fromZ - hit.z), 0.01f);
        EXPECT_GE(bone, human::kPelvis);
        EXPECT_LE(bone, human::kNeck);
    }

    // A ray beside the body along x misses it in the rest pose and hits it
    // once the whole pose moves 30 model units along z.
    const float shift = -30.0f * 0.405f;
    const D3DXVECTOR3 from(at.x - 60.0f, chest, at.z + shift), to(at.x + 60.0f, chest, at.z + shift);
    D3DXVECTOR3 hit(7.0f, 7.0f, 7.0f), normal(7.0f, 7.0f, 7.0f);
    float distance = 7.0f;
    int32_t bone = 7, material = 7;
    EXPECT_FALSE(soldier->MeshRayTest(from, to, -1, &hit, &normal, &bone, &distance, &material, 0, 0, 0));
    EXPECT_EQ(hit, D3DXVECTOR3(7.0f, 7.0f, 7.0f));
    EXPECT_EQ(normal, D3DXVECTOR3(7.0f, 7.0f, 7.0f));
    EXPECT_EQ(distance, 7.0f);
    EXPECT_EQ(bone, 7);
    EXPECT_EQ(material, 7);
    for (D3DXMATRIX& m : soldier->m_BoneMatrices)
        m(3, 2) = 30.0f;
    ASSERT_TRUE(soldier->MeshRayTest(from, to, -1, &hit, &normal, &bone, &distance, &material, 0, 0, 0));
    EXPECT_LT(hit.x, at.x);
    EXPECT_GT(hit.x, at.x - 5.0f);
    EXPECT_NEAR(hit.z, at.z + shift, 0.01f);
    EXPECT_NEAR(distance, hit.x - from.x, 0.01f);
}

// A split wreck draws each part where its body lies: joint i takes part body
// i's rotation and its offset from the entity in model units; joints
// without a body, and every joint while the parts are not in use, are the
// identity.
TEST_F(EntityMeshTestTest, PartBodiesTurnAndPlaceTheirJoints)
{
    CBaseEntity* car = Car();
    ASSERT_NE(car, nullptr);
    CD3DSkinnedMesh* mesh = pEntityModels[kFixtureCarType][0];
    ASSERT_NE(mesh, nullptr);
    ASSERT_GE(mesh->m_Joints.size(), 2u);
    PhysicsBodySettings settings;
    settings.m_pShape = new btSphereShape(1.0f);
    settings.m_bOwnsShape = true;
    settings.m_Position = btVector3(car->m_vPosition.x + 4.5f, car->m_vPosition.y + 2.25f, car->m_vPosition.z);
    settings.m_Rotation = btQuaternion(btVector3(0.0f, 1.0f, 0.0f), SIMD_HALF_PI);
    btRigidBody* body = CHavok::CreateBody(settings);
    ASSERT_NE(body, nullptr);
    car->m_PartBodies.push_back(body);
    car->m_bUsePartBodies = true;

    UpdateEntityJointMatrices(kFixtureCarType, 0, car);
    const D3DXMATRIX turned = CHavok::GetBoneMatrix(body);
    ASSERT_NEAR(std::fabs(turned(0, 2)), 1.0f, 1e-5f);   // a quarter turn: no identity by chance
    for (const D3DXMATRIX* joint : { &mesh->m_Joints[0].m_Final, &mesh->m_Joints[0].m_Skinning })
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR((*joint)(r, c), turned(r, c), 1e-5f) << r << c;
        EXPECT_NEAR((*joint)(3, 0), 20.0f, 1e-3f);
        EXPECT_NEAR((*joint)(3, 1), 10.0f, 1e-3f);
        EXPECT_NEAR((*joint)(3, 2), 0.0f, 1e-3f);
    }
    EXPECT_EQ(mesh->m_Joints[1].m_Final, IdentityMatrix());

    car->m_bUsePartBodies = false;
    UpdateEntityJointMatrices(kFixtureCarType, 0, car);
    EXPECT_EQ(mesh->m_Joints[0].m_Final, IdentityMatrix());
    EXPECT_EQ(mesh->m_Joints[0].m_Skinning, IdentityMatrix());
}

// The held weapon is drawn with the body's hand joint as the mesh poses it;
// the muzzle flash and the second-mode muzzle go through HeldWeaponMatrix,
// which rebuilds that pose from the soldier's stored hand bone, so both sit
// at the drawn muzzle in the rest pose and in a turned, moved pose.
TEST_F(EntityMeshTestTest, TheHeldWeaponMatrixIsTheHandJointTheWeaponIsDrawnWith)
{
    ASSERT_TRUE(LoadHumanSoldier(m_Harness));
    CBaseEntity* soldier = m_Harness.Spawn(kFixtureSoldierType, D3DXVECTOR3(200.0f, kFixtureGroundHeight, 50.0f));
    ASSERT_NE(soldier, nullptr);
    CD3DSkinnedMesh* body = pEntityModels[kHumanSkeletonModel][0];
    ASSERT_NE(body, nullptr);
    ASSERT_GT(body->m_Joints.size(), static_cast<size_t>(kHandBone));
    D3DXMATRIX turned;
    D3DXMatrixRotationY(&turned, 0.8f);
    turned(3, 0) = 4.0f;
    turned(3, 2) = -7.0f;
    for (const D3DXMATRIX& world : { IdentityMatrix(), turned })
    {
        body->AnimateJoints(1.0f, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, soldier->m_ID, world);
        for (size_t j = 0; j < body->m_Joints.size() && j < static_cast<size_t>(kMaxBones); ++j)
            soldier->m_BoneMatrices[j] = body->m_Joints[j].m_Skinning;   // as the pose is stored
        const D3DXMATRIX drawn = body->m_Joints[kHandBone].m_Final;
        const D3DXMATRIX held = HeldWeaponMatrix(soldier);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(held(r, c), drawn(r, c), 1e-3f) << "row " << r << ", column " << c;
    }
}
