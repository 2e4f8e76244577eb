// Ragdolls on a small human reference skeleton: slots reused round robin,
// the owner's field cleared only for the entity that still holds it, the
// joints holding their parts together, the hit and bone impulses, and the
// bone matrices for drawing.
#include "physics/Havok.h"

#include "engine/ConsoleVariables.h"
#include "models/MS3DWriter.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/physics/FakePhysicsOwners.h"
#include "tests/support/PhysicsTestWorld.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // The owners whose decals the physics asked to clear.
    std::vector<int> s_DecalClears;

    void RecordDecalClear(int slot)
    {
        // SetUp installs this as g_HavokServices.m_pfnClearEntityDecals, so every decal clear the
        // physics asks for lands in s_DecalClears by owner slot.
        s_DecalClears.push_back(slot);
    }

    // One part of the skeleton: the bone it is skinned to and its x/y extent in model units.
    // MakeSkeletonFile gives every box a depth from z -6 to 6.
    struct PartBox
    {
        int   bone;
        float x0, y0, x1, y1;
    };

    // A standing figure about 175 model units tall, facing +z.
    const PartBox kParts[] = {
        { 2, -12.0f, 90.0f, 12.0f, 110.0f },    // pelvis
        { 4, -14.0f, 110.0f, 14.0f, 150.0f },   // chest
        { 6, -8.0f, 150.0f, 8.0f, 175.0f },     // head
        { 9, 14.0f, 135.0f, 40.0f, 145.0f },    // arms
        { 10, 40.0f, 135.0f, 65.0f, 145.0f },
        { 13, -40.0f, 135.0f, -14.0f, 145.0f },
        { 14, -65.0f, 135.0f, -40.0f, 145.0f },
        { 16, 3.0f, 55.0f, 17.0f, 90.0f },      // legs
        { 17, 3.0f, 15.0f, 17.0f, 55.0f },
        { 21, -17.0f, 55.0f, -3.0f, 90.0f },
        { 22, -17.0f, 15.0f, -3.0f, 55.0f },
    };

    struct JointPlace
    {
        int   joint;
        float x, y;
    };

    // The joints sit on the seams between boxes. For example, joint 3 at y 110 is where the pelvis
    // (90–110) meets the chest (110–150). Joints not listed here stay at (0, 100, 0).
    const JointPlace kJointPlaces[] = {
        { 3, 0.0f, 110.0f }, { 6, 0.0f, 150.0f }, { 9, 14.0f, 140.0f }, { 10, 40.0f, 140.0f },
        { 13, -14.0f, 140.0f }, { 14, -40.0f, 140.0f }, { 16, 10.0f, 90.0f }, { 17, 10.0f, 55.0f },
        { 21, -10.0f, 90.0f }, { 22, -10.0f, 55.0f },
    };

    // Builds kRagdollBones parentless joints named "Bone<j>" and one box per kParts entry, skinned
    // to that entry's bone. The box whose bone equals boneWithoutVertices is left out; -1 matches
    // no bone, so it keeps every box.
    MS3DFileData MakeSkeletonFile(int boneWithoutVertices)
    {
        MS3DFileData file;
        for (int j = 0; j < kRagdollBones; ++j)
        {
            float position[3] = { 0.0f, 100.0f, 0.0f };
            for (const JointPlace& place : kJointPlaces)
                if (place.joint == j)
                {
                    position[0] = place.x;
                    position[1] = place.y;
                }
            CMS3DWriter::AddJoint(&file, ("Bone" + std::to_string(j)).c_str(), "", position);
        }
        for (const PartBox& part : kParts)
            if (part.bone != boneWithoutVertices)
                AddTestBox(&file, ("part" + std::to_string(part.bone)).c_str(), part.x0, part.y0, -6.0f, part.x1,
                           part.y1, 6.0f, part.bone);
        return file;
    }

    class HavokRagdollTest : public PhysicsWorldTest
    {
    protected:
        // The next ragdoll slot is reset to 0 so each test's first spawn takes slot 0, which the
        // slot assertions rely on. The skeleton model is rebuilt for each test under
        // kRagdollReferenceType.
        void SetUp() override
        {
            PhysicsWorldTest::SetUp();
            m_SavedServices = g_HavokServices;
            g_HavokServices.m_pfnClearEntityDecals = &RecordDecalClear;
            s_DecalClears.clear();
            CHavok::m_nNextRagdollSlot = 0;
            m_pSkeleton = std::make_unique<CTestEntityModel>(kRagdollReferenceType, MakeSkeletonFile(-1));
        }

        void TearDown() override
        {
            // Ragdolls are removed before the services are restored and before PhysicsWorldTest
            // tears the world down, while their bodies are still in that world.
            CHavok::RemoveAllRagdolls();
            g_HavokServices = m_SavedServices;
            m_pSkeleton.reset();
            PhysicsWorldTest::TearDown();
        }

        CFakePhysicsOwners::Owner* PlaceOwner(int index, float x)
        {
            // Owner type 2, standing one unit above the ground at the given x. Place replaces any
            // owner already at the slot.
            return &m_Owners.Place(kFirstSlot + index, 2, D3DXVECTOR3(x, CHavok::kGroundHeight + 1.0f, 0.0f));
        }

        int Spawn(int index, float x, int hitBone = -1, bool noJoints = false)
        {
            CFakePhysicsOwners::Owner* owner = PlaceOwner(index, x);
            // Only the ragdoll slot number is returned, so the helper stores it in the owner's
            // m_Ragdoll. Hit bone -1 pushes no part, as the impulse test shows.
            const int slot = CHavok::SpawnRagdoll(kFirstSlot + index, 0.0f, 0.0f, 0.0f, hitBone, 0.0f, 0.0f, noJoints);
            owner->m_Record.m_Ragdoll = slot;
            return slot;
        }

        // Returns a reference so a test can overwrite the owner's field, as the slot-reuse test
        // does with 7.
        int32_t& RagdollOf(int index) { return m_Owners.At(kFirstSlot + index).m_Record.m_Ragdoll; }

        // Counts the non-null body pointers in a ragdoll slot; m_pBodies is indexed by bone
        // number.
        static int CountBodies(int slot)
        {
            const RagdollSlot& s = CHavok::m_RagdollSlots[slot];
            return static_cast<int>(std::count_if(std::begin(s.m_pBodies), std::end(s.m_pBodies),
                                                  [](btRigidBody* b) { return b != nullptr; }));
        }

        static const int kFirstSlot = 100;
        CFakePhysicsOwners                m_Owners;
        HavokServices                     m_SavedServices;
        std::unique_ptr<CTestEntityModel> m_pSkeleton;
    };
}

TEST_F(HavokRagdollTest, ThirtyThirdRagdollTakesSlotZeroAndClearsOnlyTheFirstOwner)
{
    for (int i = 0; i < kMaxRagdolls; ++i)
        EXPECT_EQ(Spawn(i, i * 100.0f), i);
    // Bone 2 is the pelvis in kParts.
    btRigidBody* firstPelvis = CHavok::m_RagdollSlots[0].m_pBodies[2];
    ASSERT_NE(firstPelvis, nullptr);
    EXPECT_EQ(CountBodies(0), kRagdollParts);
    EXPECT_STREQ(CHavok::GetBodyName(firstPelvis), kBodyNameRagdoll);
    // Bone 22, the last of the eleven entries in kParts, gets layer kLayerRagdollFirst + 10.
    EXPECT_EQ(CHavok::GetBodyLayer(CHavok::m_RagdollSlots[0].m_pBodies[22]), kLayerRagdollFirst + 10);
    const int bodiesBefore = CHavok::CountBodies();

    s_DecalClears.clear();
    // With all kMaxRagdolls slots taken, the next spawn goes round to slot 0. Its old bodies are
    // replaced, so the body count stays the same. The first owner, which still held 0, is reset to
    // -1 and has its decals cleared. Owner 1 keeps slot 1, and the next slot moves on to 1.
    EXPECT_EQ(Spawn(32, 5000.0f), 0);
    EXPECT_EQ(CHavok::CountBodies(), bodiesBefore);
    EXPECT_EQ(RagdollOf(0), -1);
    EXPECT_EQ(RagdollOf(1), 1);
    EXPECT_EQ(RagdollOf(32), 0);
    EXPECT_EQ(CHavok::m_RagdollSlots[0].m_Owner, kFirstSlot + 32);
    EXPECT_EQ(s_DecalClears, std::vector<int>{ kFirstSlot });
    EXPECT_EQ(CHavok::m_nNextRagdollSlot, 1);

    // An owner whose field already points elsewhere keeps it, and its decals.
    RagdollOf(1) = 7;
    s_DecalClears.clear();
    // Owner 1's field was set to 7 just above. Removing slot 1 still empties the slot and its
    // bodies, but it leaves that owner's field and decals alone.
    CHavok::RemoveRagdoll(1);
    EXPECT_EQ(RagdollOf(1), 7);
    EXPECT_TRUE(s_DecalClears.empty());
    EXPECT_EQ(CHavok::m_RagdollSlots[1].m_Owner, -1);
    EXPECT_EQ(CountBodies(1), 0);
}

TEST_F(HavokRagdollTest, JointsHoldTheirPartsAfterTwoSeconds)
{
    // Spawns with hit bone 25 and joints on, then drives the chest (bone 4) with a large z
    // impulse. 120 steps of 1/60 s make the two seconds of the test name.
    const int slot = Spawn(0, 0.0f, 25, false);
    m_Owners.At(kFirstSlot).m_Record.m_Position.y += 20.0f;
    CHavok::ApplyRagdollBoneImpulse(0.0f, 0.0f, 50000.0f, 4, slot);
    for (int i = 0; i < 120; ++i)
        CHavok::StepBy(1.0 / 60.0);
    const RagdollSlot& s = CHavok::m_RagdollSlots[slot];
    for (int row = 0; row < kRagdollConstraints; ++row)
    {
        const btConeTwistConstraint* joint = static_cast<const btConeTwistConstraint*>(s.m_pConstraints[row]);
        ASSERT_NE(joint, nullptr) << row;
        // Each joint's pivot is taken into world space once through body A's frame and once
        // through body B's. A gap under one unit means the joint has held its two parts together.
        const btVector3 inA = joint->getRigidBodyA().getWorldTransform() * joint->getAFrame().getOrigin();
        const btVector3 inB = joint->getRigidBodyB().getWorldTransform() * joint->getBFrame().getOrigin();
        EXPECT_LT((inA - inB).length(), 1.0f) << "joint " << row;
    }
    // Nothing flew apart or sank: every part stays near the pelvis, above the ground.
    const btVector3 pelvis = s.m_pBodies[2]->getWorldTransform().getOrigin();
    for (int part : kRagdollPartBones)
    {
        const btVector3 at = s.m_pBodies[part]->getWorldTransform().getOrigin();
        EXPECT_LT((at - pelvis).length(), 60.0f) << part;
        EXPECT_GT(at.y(), CHavok::kGroundHeight - 1.0f) << part;
        EXPECT_LT(s.m_pBodies[part]->getLinearVelocity().length(), 50.0f) << part;
    }
}

TEST_F(HavokRagdollTest, HitAndBoneImpulsesFollowTheBoneTable)
{
    struct Case { int hitBone; int pushedPart; };
    // The 1.0 passed as the spawn's x value shows up only on the part mapped from the hit bone.
    // Hit bone 25 pushes part 22, while 26, 30 and -1 push nothing.
    const Case kCases[] = { { 25, 22 }, { 26, -1 }, { 30, -1 }, { -1, -1 } };
    for (const Case& c : kCases)
    {
        CFakePhysicsOwners::Owner* owner = PlaceOwner(0, 0.0f);
        const int slot = CHavok::SpawnRagdoll(kFirstSlot, 1.0f, 0.0f, 0.0f, c.hitBone, 0.0f, 0.0f, false);
        owner->m_Record.m_Ragdoll = slot;
        for (int part : kRagdollPartBones)
        {
            const float vx = CHavok::m_RagdollSlots[slot].m_pBodies[part]->getLinearVelocity().x();
            EXPECT_EQ(vx > 0.0f, part == c.pushedPart) << c.hitBone << " part " << part;
        }
        // Each case removes its ragdoll, and PlaceOwner replaces the owner at the same slot, so
        // cases do not see each other's bodies.
        CHavok::RemoveRagdoll(slot);
    }

    // Without joints, an impulse on one part cannot spread to the others, so exactly one part (or
    // none) moves.
    const int slot = Spawn(0, 0.0f, -1, true);
    struct BoneCase { int bone; int pushedPart; };
    // Bone impulses map bones onto parts. Bones 26 and 0 both push the pelvis (part 2), while 27,
    // 35 and -1 push nothing.
    const BoneCase kBones[] = { { 26, 2 }, { 27, -1 }, { 0, 2 }, { 35, -1 }, { -1, -1 } };
    for (const BoneCase& c : kBones)
    {
        // Every part is stopped before each case so only that case's impulse shows in the x
        // velocity.
        for (int part : kRagdollPartBones)
            CHavok::m_RagdollSlots[slot].m_pBodies[part]->setLinearVelocity(btVector3(0, 0, 0));
        CHavok::ApplyRagdollBoneImpulse(1000.0f, 0.0f, 0.0f, c.bone, slot);
        for (int part : kRagdollPartBones)
            EXPECT_EQ(CHavok::m_RagdollSlots[slot].m_pBodies[part]->getLinearVelocity().x() > 0.0f,
                      part == c.pushedPart)
                << c.bone << " part " << part;
    }
    // Ragdoll slots 32 and -1 are outside the table; these calls only need to return without
    // touching anything.
    CHavok::ApplyRagdollBoneImpulse(1.0f, 0.0f, 0.0f, 2, 32);   // out of range: nothing
    CHavok::ApplyRagdollBoneImpulse(1.0f, 0.0f, 0.0f, 2, -1);
}

TEST_F(HavokRagdollTest, NoJointsLeavesElevenLooseParts)
{
    // With noJoints, all kRagdollParts bodies exist but no constraint is stored and none is added
    // to the world.
    const int slot = Spawn(0, 0.0f, -1, true);
    EXPECT_EQ(CountBodies(slot), kRagdollParts);
    for (btTypedConstraint* constraint : CHavok::m_RagdollSlots[slot].m_pConstraints)
        EXPECT_EQ(constraint, nullptr);
    EXPECT_EQ(CHavok::m_pWorld->getNumConstraints(), 0);
}

TEST_F(HavokRagdollTest, BoneMatricesForDrawing)
{
    CFakePhysicsOwners::Owner* owner = PlaceOwner(0, 0.0f);
    // Tags each owner bone matrix with its bone index in the x translation so the snapshot below
    // can be told apart from live matrices.
    for (int b = 0; b < kRagdollBones; ++b)
        owner->m_BoneMatrices[b].m[3][0] = static_cast<float>(b);   // a pose to recognise in the snapshot
    const int slot = CHavok::SpawnRagdoll(kFirstSlot, 0.0f, 0.0f, 0.0f, -1, 0.0f, 0.0f, false);
    owner->m_Record.m_Ragdoll = slot;

    D3DXMATRIX live[kRagdollBones];
    CHavok::GetRagdollBoneMatrices(live, slot, kFirstSlot);
    const D3DXMATRIX identity = IdentityMatrix();
    // Bones 33 and 34 come back as identity in the live matrices.
    for (int b : { 33, 34 })
        EXPECT_EQ(memcmp(&live[b], &identity, sizeof(D3DXMATRIX)), 0) << b;
    // A part's origin is where the entity stood; bone 0 follows the pelvis.
    EXPECT_NEAR(live[2].m[3][1], owner->m_Record.m_Position.y, 1e-3f);
    EXPECT_EQ(memcmp(&live[0], &live[2], sizeof(D3DXMATRIX)), 0);
    // Only y is checked for bones 33 and 36 and for slot -1: each returns 0.
    const D3DXVECTOR3 pelvis = CHavok::GetRagdollBonePosition(slot, 2);
    EXPECT_NEAR(pelvis.x, owner->m_Record.m_Position.x, 1e-3f);
    EXPECT_EQ(CHavok::GetRagdollBonePosition(slot, 33).y, 0.0f);
    EXPECT_EQ(CHavok::GetRagdollBonePosition(slot, 36).y, 0.0f);
    EXPECT_EQ(CHavok::GetRagdollBonePosition(-1, 2).y, 0.0f);

    D3DXMATRIX snapshot[kRagdollBones];
    CHavok::GetRagdollBoneMatricesForEntity(snapshot, slot, kFirstSlot);
    for (int b = 0; b < kRagdollBones; ++b)
        EXPECT_EQ(snapshot[b].m[3][0], static_cast<float>(b)) << b;   // 26..35 too, not zero matrices

    // The stored pose wins when the owner shows it.
    owner->m_bShowsStoredPose = true;
    // A value at [5].m[3][2] that no ragdoll part would produce, so reading 42 back proves the
    // stored pose was used.
    owner->m_StoredPose[5].m[3][2] = 42.0f;
    CHavok::GetRagdollBoneMatrices(live, slot, kFirstSlot);
    EXPECT_EQ(live[5].m[3][2], 42.0f);
    owner->m_bShowsStoredPose = false;

    // Bad slots and entities write nothing.
    D3DXMATRIX untouched[kRagdollBones];
    // Only this one element is set. Slots -1 and 40 and entities -5 and 1024 must all leave it at
    // 7.
    untouched[0].m[0][0] = 7.0f;
    CHavok::GetRagdollBoneMatrices(untouched, -1, kFirstSlot);
    CHavok::GetRagdollBoneMatrices(untouched, 40, kFirstSlot);
    CHavok::GetRagdollBoneMatrices(untouched, slot, -5);
    CHavok::GetRagdollBoneMatrices(untouched, slot, 1024);
    CHavok::GetRagdollBoneMatricesForEntity(untouched, 32, kFirstSlot);
    EXPECT_EQ(untouched[0].m[0][0], 7.0f);
}

TEST_F(HavokRagdollTest, PartWithoutVerticesGetsASmallBox)
{
    // The old skeleton is destroyed before the new one is made, so two models of the same type
    // never exist at once.
    m_pSkeleton.reset();
    m_pSkeleton = std::make_unique<CTestEntityModel>(kRagdollReferenceType, MakeSkeletonFile(6));
    const int slot = Spawn(0, 0.0f);
    // Bone 6, the head, has no box. The spawn logs that and still builds a box-shaped body for it,
    // keeping the count at kRagdollParts.
    EXPECT_TRUE(ConsoleHas("Ragdoll bone 6 has no vertices"));
    ASSERT_NE(CHavok::m_RagdollSlots[slot].m_pBodies[6], nullptr);
    EXPECT_EQ(CHavok::m_RagdollSlots[slot].m_pBodies[6]->getCollisionShape()->getShapeType(), BOX_SHAPE_PROXYTYPE);
    EXPECT_EQ(CountBodies(slot), kRagdollParts);
}

TEST_F(HavokRagdollTest, ConstraintNeedsBothBodiesAndNoWorldGivesNoSlot)
{
    // Null bodies give no constraint, only a console message.
    EXPECT_EQ(CHavok::CreateRagdollConstraint(nullptr, nullptr, D3DXVECTOR3(0, 0, 0), 1, 1, 1, IdentityMatrix()),
              nullptr);
    EXPECT_TRUE(ConsoleHas("Invalid bodies passed to CreateRagdollConstraint()!"));
    CHavok::RemoveRagdoll(-1);
    CHavok::RemoveRagdoll(32);
    // After Shutdown there is no world, and SpawnRagdoll returns -1 instead of a slot.
    CHavok::Shutdown();
    EXPECT_EQ(CHavok::SpawnRagdoll(kFirstSlot, 0, 0, 0, -1, 0, 0, false), -1);
}

// A joint bent as far as it goes stops at the limit of the way it is bent:
// tilting the twist axis toward the plane axis at the plane limit, tilting it
// across the plane at the cone limit, turning about it at the twist limit.
class RagdollJointLimitsTest : public PhysicsWorldTest
{
};

TEST_F(RagdollJointLimitsTest, ABentJointStopsAtItsLimit)
{
    // Gravity is off so the applied torque alone bends the joint.
    CHavok::SetGravity(0.0f);
    // Each expected stop angle is the global limit scaled by the joint's own factor, e.g.
    // kRagdollConeLimit * 0.8 across the plane.
    const float kTwist = 0.3f, kPlane = 0.5f, kCone = 0.8f;
    // The joint's axes from an upright bone: twist along y, plane along z.
    struct Case { const char* name; btVector3 torqueAxis; float limit; };
    const Case kCases[] = {
        { "toward the plane axis", btVector3(1, 0, 0), kRagdollPlaneLimit * kPlane },
        { "across the plane", btVector3(0, 0, 1), kRagdollConeLimit * kCone },
        { "about the twist axis", btVector3(0, 1, 0), kRagdollTwistLimit * kTwist },
    };
    for (const Case& c : kCases)
    {
        PhysicsBodySettings settings;
        // Both boxes are 8 tall. The parent centred at 3005 spans 3001–3009, the child at 2995
        // spans 2991–2999, and the pivot at 3000 lies in the gap between them. The same settings
        // object is reused, so the second box also has m_bOwnsShape set.
        settings.m_pShape = new btBoxShape(btVector3(1.0f, 4.0f, 1.0f));
        settings.m_bOwnsShape = true;
        settings.m_Name = kBodyNameRagdoll;
        settings.m_Position = btVector3(0.0f, 3005.0f, 0.0f);
        btRigidBody* parent = CHavok::CreateBody(settings);
        settings.m_pShape = new btBoxShape(btVector3(1.0f, 4.0f, 1.0f));
        settings.m_Motion = PhysicsMotion::Dynamic;
        settings.m_Mass = 10.0f;
        // Keeps the child active through all 120 steps under a steady torque.
        settings.m_bNeverDeactivate = true;
        settings.m_Position = btVector3(0.0f, 2995.0f, 0.0f);
        btRigidBody* child = CHavok::CreateBody(settings);
        btTypedConstraint* joint = CHavok::CreateRagdollConstraint(child, parent, D3DXVECTOR3(0.0f, 3000.0f, 0.0f),
                                                                   kTwist, kPlane, kCone, IdentityMatrix());
        ASSERT_NE(joint, nullptr) << c.name;
        float angle = 0.0f;
        for (int i = 0; i < 120; ++i)
        {
            child->applyTorque(c.torqueAxis * 300.0f);
            CHavok::StepBy(CHavok::kFixedStep);
            // The child starts with an identity rotation, so the angle of its world rotation is
            // how far the joint has bent.
            angle = child->getWorldTransform().getRotation().getAngle();
        }
        EXPECT_NEAR(angle, c.limit, 0.02f) << c.name;
        // The joint is removed and deleted before either body it links is removed.
        CHavok::m_pWorld->removeConstraint(joint);
        delete joint;
        CHavok::RemoveBody(child);
        CHavok::RemoveBody(parent);
    }
}
