// The skeleton of a skinned mesh: joint kinds by name, poses from the keys,
// the joint kinds that the owner drives, and two animations blended into one
// body.
#include "models/CharacterAnimationSet.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/models/FakeModelOwners.h"
#include "tests/models/SkinnedMeshFixture.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Checks the skeleton that CD3DSkinnedMesh builds from MS3D data. MakeSkeleton turns a list of
    // JointPlan entries into writer data with one bound box, Build loads that data through
    // fixture::ModelFromFile and CreateFromMS3DXFile, and the tests call AnimateJoints or the
    // blending helpers and compare joint matrices. AnimateJoints takes its time in frames, so key
    // times written in seconds appear multiplied by the frame rate, 30 by default. Meshes stay in
    // m_Meshes until TearDown releases them, so every pointer Build returns stays valid for the
    // whole test. The absolute tolerance for each matrix element.
    const float kTolerance = 1e-4f;

    // Uses the (row, column) accessor of D3DXMATRIX. The label names the failing case in the
    // output.
    void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, const char* what)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(a(r, c), b(r, c), kTolerance) << what << " (" << r << ", " << c << ")";
    }

    // One joint to write. The parent is named by string, with "" for a root, and the offset is
    // from that parent.
    struct JointPlan
    {
        const char* name;
        const char* parent;
        float       offset[3];
        std::vector<MS3DKeyframe> rotations;   // seconds
        std::vector<MS3DKeyframe> positions;
    };

    MS3DFileData MakeSkeleton(const std::vector<JointPlan>& joints, float fps = 30.0f)
    {
        MS3DFileData file;
        for (const JointPlan& plan : joints)
        {
            // AddJoint returns the new joint's index, which is used to attach its keys.
            int j = CMS3DWriter::AddJoint(&file, plan.name, plan.parent, plan.offset);
            for (const MS3DKeyframe& k : plan.rotations)
                CMS3DWriter::AddKey(&file.joints[j], true, k.time, k.value[0], k.value[1], k.value[2]);
            for (const MS3DKeyframe& k : plan.positions)
                CMS3DWriter::AddKey(&file.joints[j], false, k.time, k.value[0], k.value[1], k.value[2]);
        }
        const float a[3] = { 0, 0, 0 }, b[3] = { 1, 1, 1 };
        // A unit box bound to joint 0, so the mesh has some geometry.
        CMS3DWriter::AddBox(&file, "body", a, b, -1, 0);
        // The first field is the frame rate, which scales key times from seconds to frames.
        file.animation = { fps, 0.0f, 30 };
        return file;
    }

}

class SkeletalAnimation : public LoggedRootTest
{
protected:
    void TearDown() override
    {
        // Every mesh is released before the base teardown runs.
        for (auto& mesh : m_Meshes)
            mesh->Release();
        LoggedRootTest::TearDown();
    }

    CD3DSkinnedMesh* Build(const MS3DFileData& file, const char* name = "Skeleton")
    {
        m_Meshes.push_back(std::make_unique<CD3DSkinnedMesh>());
        std::string path = std::string("data\\models\\") + name + ".ms3d";
        // The creation result is checked, but Build returns the mesh either way.
        EXPECT_EQ(m_Meshes.back()->CreateFromMS3DXFile(fixture::ModelFromFile(file, path), nullptr, -1, 0, 0), S_OK);
        return m_Meshes.back().get();
    }

    std::vector<std::unique_ptr<CD3DSkinnedMesh>> m_Meshes;
};

TEST_F(SkeletalAnimation, JointKindsComeFromTheFirstMatchingName)
{
    struct Case { const char* name; int kind; };
    // The cases show several rules. Some names match anywhere and in any case: antibody and BODY
    // are both 10. Some must match whole: Bip01 is 31 but Bip01_Spine is 0, and rocket_yaw is 32
    // but rocket_yaw2 is 0. Some match in only one case: WHEEL_LEFT is 7 but wheel_left is 0.
    const Case kCases[] = {
        { "main_rotor", 1 },          { "dropship_rotor", 1 },      // "rotor" comes first
        { "dropship_roto1", 2 },      { "TURRET_base", 3 },         { "dropship_doors", 22 },
        { "gun_barrel", 4 },          { "BARREL2", 4 },             { "wind_turbine", 5 },
        { "copter_tail", 6 },         { "WHEEL_RIGHT_STEER_1", 8 }, { "WHEEL_LEFT_STEER", 8 },
        { "WHEEL_RIGHT_2", 7 },       { "WHEEL_LEFT", 7 },          { "antibody", 10 },
        { "BODY", 10 },               { "TREAD_LEFT", 12 },         { "TREAD_RIGHT", 13 },
        { "TRACK_LEFT", 14 },         { "TRACK_RIGHT", 15 },        { "database", 20 },
        { "keyframed_lift", 21 },     { "door_left", 23 },          { "door_right", 24 },
        { "ROOF_DOOR_LEFT", 25 },     { "ROOF_DOOR_RIGHT", 26 },    { "STEERING_WHEEL", 27 },
        { "muzzle_flash", 28 },       { "MUZZLE_FLASH_2", 28 },     { "weapon_magazine", 29 },
        { "shell_ejection", 30 },     { "Bip01", 31 },              { "Bip01_Spine", 0 },
        { "rocket_yaw", 32 },         { "rocket_yaw2", 0 },         { "rocket_pitch", 33 },
        { "center_orb", 34 },         { "building_entrance_3", 35 }, { "wheel_left", 0 },
        { "nothing", 0 },
    };
    std::vector<JointPlan> joints;
    // Each case becomes a root joint with no keys, in table order, so joint i belongs to case i.
    for (const Case& c : kCases)
        joints.push_back({ c.name, "", { 0, 0, 0 }, {}, {} });
    CD3DSkinnedMesh* mesh = Build(MakeSkeleton(joints));
    ASSERT_EQ(mesh->m_Joints.size(), std::size(kCases));
    for (size_t i = 0; i < std::size(kCases); ++i)
        EXPECT_EQ(mesh->m_Joints[i].m_Kind, kCases[i].kind) << kCases[i].name;
    // The table has 39 names, which is more than 36, so a log line reports the overflow.
    EXPECT_NE(Log().find("only the first 36 reach the shaders"), std::string::npos);
}

TEST_F(SkeletalAnimation, JointMatrixTurnsAboutXThenYThenZ)
{
    D3DXMATRIX rx, ry, rz;
    D3DXMatrixRotationX(&rx, 0.3f);
    D3DXMatrixRotationY(&ry, -0.7f);
    D3DXMatrixRotationZ(&rz, 1.1f);
    // With row vectors, rx * ry * rz applies the x turn first, then y, then z.
    D3DXMATRIX expected = rx * ry * rz;
    // The translation sits in row 3.
    expected(3, 0) = 1;
    expected(3, 1) = 2;
    expected(3, 2) = 3;
    ExpectMatrixNear(MakeJointMatrix(0.3f, -0.7f, 1.1f, 1, 2, 3), expected, "joint matrix");
}

TEST_F(SkeletalAnimation, KeysArePosedBetweenTheirTimes)
{
    // Keys at 0 and 1 second (frames 0 and 30): a quarter turn about y and a
    // move of 4 along x, on a child one unit above its root.
    std::vector<JointPlan> joints = {
        { "root", "", { 0, 0, 0 }, {}, {} },
        { "arm", "root", { 0, 1, 0 }, { { 0, { 0, 0, 0 } }, { 1, { 0, 1.5707963f, 0 } } },
          { { 0, { 0, 0, 0 } }, { 1, { 4, 0, 0 } } } },
    };
    CD3DSkinnedMesh* mesh = Build(MakeSkeleton(joints));
    ASSERT_EQ(mesh->m_Joints[1].m_NumRotationKeys, 2);
    // The key at 1 s becomes frame 30 at 30 fps.
    EXPECT_FLOAT_EQ(mesh->m_Joints[1].m_pRotationKeys[1].m_Time, 30.0f);
    EXPECT_FLOAT_EQ(mesh->m_fStartFrame, 0.0f);

    // Frame 15 is halfway. Half a quarter turn is π/4, half the move of 4 is 2, and the rest
    // offset of 1 up gives the translation (2, 1, 0).
    mesh->AnimateJoints(15.0f, 0, 0, 0, 0, 0, 0, 0, -1, IdentityMatrix());
    D3DXMATRIX half;
    D3DXMatrixRotationY(&half, 0.78539816f);
    half(3, 0) = 2.0f;
    half(3, 1) = 1.0f;
    ExpectMatrixNear(mesh->m_Joints[1].m_LocalPose, half, "half way");
    // AnimateJoints keeps the time it was given.
    EXPECT_FLOAT_EQ(mesh->m_fAnimTime, 15.0f);

    // Outside the keys the rest pose stays; a negative time is the bind pose.
    mesh->AnimateJoints(31.0f, 0, 0, 0, 0, 0, 0, 0, -1, IdentityMatrix());
    // Frame 31 lies past the last key at frame 30.
    ExpectMatrixNear(mesh->m_Joints[1].m_LocalPose, mesh->m_Joints[1].m_LocalBind, "after the keys");
    mesh->AnimateJoints(-1.0f, 0, 0, 0, 0, 0, 0, 0, -1, IdentityMatrix());
    // At a negative time the final matrix equals the absolute bind matrix.
    ExpectMatrixNear(mesh->m_Joints[1].m_Final, mesh->m_Joints[1].m_AbsoluteBind, "bind pose");
}

TEST_F(SkeletalAnimation, OddKeysAreSafe)
{
    // Two keys at the same time, and a joint with more rotation than position
    // keys: no division by zero, no read past the keys.
    std::vector<JointPlan> joints = {
        { "root", "", { 0, 0, 0 }, {}, {} },
        { "same", "root", { 0, 0, 0 }, { { 0.5f, { 0, 0, 0 } }, { 0.5f, { 0, 1, 0 } } },
          { { 0.5f, { 0, 0, 0 } }, { 0.5f, { 3, 0, 0 } } } },
        { "short", "root", { 0, 0, 0 }, { { 0, { 0, 0, 0 } }, { 1, { 0, 0, 1 } }, { 2, { 0, 0, 0 } } },
          { { 0, { 0, 0, 0 } } } },
    };
    CD3DSkinnedMesh* mesh = Build(MakeSkeleton(joints));
    // Frame 15 is 0.5 s, exactly the time of both keys of "same", a span of zero length.
    mesh->AnimateJoints(15.0f, 0, 0, 0, 0, 0, 0, 0, -1, IdentityMatrix());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            ASSERT_TRUE(std::isfinite(mesh->m_Joints[1].m_LocalPose(r, c)));
    EXPECT_NEAR(mesh->m_Joints[1].m_LocalPose(3, 0), 3.0f, kTolerance);   // the later key
    // "short" wrote only 1 position key yet reports 3, as many as its rotation keys.
    EXPECT_EQ(mesh->m_Joints[2].m_NumPositionKeys, 3);
    // Frame 45 is 1.5 s, between the second and third rotation keys, where a single position key
    // would run out.
    mesh->AnimateJoints(45.0f, 0, 0, 0, 0, 0, 0, 0, -1, IdentityMatrix());
    // The mismatch in key counts is logged.
    EXPECT_NE(Log().find("has 3 rotation and 1 position keys"), std::string::npos);
}

TEST_F(SkeletalAnimation, KeyframedJointFollowsTheControlValue)
{
    // Keys at frames 1 and 2 (fps 30): control 0 shows frame 1, pi/2 frame 2.
    std::vector<JointPlan> joints = {
        { "root", "", { 0, 0, 0 }, {}, {} },
        { "keyframed_gate", "root", { 0, 0, 0 }, { { 1 / 30.0f, { 0, 0, 0 } }, { 2 / 30.0f, { 0, 0, 0 } } },
          { { 1 / 30.0f, { 1, 0, 0 } }, { 2 / 30.0f, { 5, 0, 0 } } } },
    };
    CD3DSkinnedMesh* mesh = Build(MakeSkeleton(joints));
    struct Case { float control; float x; };
    // The control value maps linearly: 0 gives frame 1 and π/2 gives frame 2. So π/4 lands
    // halfway, at x = (1 + 5) / 2 = 3.
    const Case kCases[] = { { 0.0f, 1.0f }, { 1.5707963267945f, 5.0f }, { 0.78539816f, 3.0f } };
    for (const Case& c : kCases)
    {
        // Frame 99 is far past both keys. The keyframed joint takes its frame from the control
        // value instead.
        mesh->AnimateJoints(99.0f, 0, 0, 0, 0, 0, 0, c.control, -1, IdentityMatrix());
        EXPECT_NEAR(mesh->m_Joints[1].m_LocalPose(3, 0), c.x, 1e-3f) << "control " << c.control;
    }
}

TEST_F(SkeletalAnimation, OwnerInputsDriveTheirJoints)
{
    const MS3DKeyframe still = { 0, { 0, 0, 0 } };
    const MS3DKeyframe placed = { 0, { 0, 2, 0 } };
    std::vector<JointPlan> joints = {
        { "root", "", { 0, 0, 0 }, {}, {} },
        { "rocket_yaw", "root", { 4, 0, 0 }, {}, {} },
        { "rocket_pitch", "root", { 0, 4, 0 }, {}, {} },
        { "TURRET", "root", { 0, 0, 0 }, { still }, { placed } },
        { "spine1", "root", { 0, 0, 0 }, {}, {} },
        { "spine2", "root", { 0, 0, 0 }, {}, {} },
        { "head", "root", { 0, 0, 0 }, {}, {} },
    };
    // The rocket joints rest 4 units from the root, so the loss of that offset shows up in their
    // poses.
    CD3DSkinnedMesh* mesh = Build(MakeSkeleton(joints));
    mesh->AnimateJoints(0.0f, 0, 1, 1.0f, 0.5f, 0.0f, 0.25f, 0.0f, -1, IdentityMatrix());

    // Rocket joints lose their offset from the parent.
    EXPECT_EQ(mesh->m_Joints[1].m_LocalPose(3, 0), 0.0f);
    // rocket_pitch rests at (0, 4, 0), but its pose has no translation.
    EXPECT_EQ(mesh->m_Joints[2].m_LocalPose(3, 1), 0.0f);
    D3DXMATRIX pitch;
    D3DXMatrixRotationX(&pitch, 0.5f);
    // The pose is a pure x rotation by 0.5, with nothing else.
    ExpectMatrixNear(mesh->m_Joints[2].m_LocalPose, pitch, "rocket pitch");

    // The turret turns by the yaw about its first position key; with aim on,
    // joint 3 takes a quarter of the yaw on top about z.
    D3DXMATRIX turret, share;
    D3DXMatrixRotationY(&turret, 1.0f);
    // The turret's position key (0, 2, 0) gives its translation, since its rest offset is 0.
    turret(3, 1) = 2.0f;
    D3DXMatrixRotationZ(&share, 0.25f);
    // With row vectors, the z share is applied after the turret's y turn.
    ExpectMatrixNear(mesh->m_Joints[3].m_LocalPose, turret * share, "turret and aim share");
    D3DXMATRIX rest = mesh->m_Joints[4].m_LocalBind, three;
    D3DXMatrixRotationZ(&three, 0.375f);
    // Both spine joints keep their bind pose and then turn by 0.375 about z.
    ExpectMatrixNear(mesh->m_Joints[4].m_LocalPose, rest * three, "joint 4");
    ExpectMatrixNear(mesh->m_Joints[5].m_LocalPose, mesh->m_Joints[5].m_LocalBind * three, "joint 5");
    D3DXMATRIX nod;
    D3DXMatrixRotationX(&nod, 0.25f);
    // The head keeps its bind pose and then pitches by 0.25 about x.
    ExpectMatrixNear(mesh->m_Joints[6].m_LocalPose, mesh->m_Joints[6].m_LocalBind * nod, "head pitch");
}

TEST_F(SkeletalAnimation, TreadWheelsFollowTheOwnerWithTheOffsetClamped)
{
    const MS3DKeyframe still = { 0, { 0, 0, 0 } };
    std::vector<JointPlan> joints = {
        { "root", "", { 0, 0, 0 }, {}, {} },
        { "WHEEL_LEFT_1", "root", { 1, 0, 0 }, { still }, { still } },
        { "TRACK_LEFT", "root", { 0, 0, 0 }, { still }, { still } },
    };
    CD3DSkinnedMesh* mesh = Build(MakeSkeleton(joints));
    // Uses the last owner slot, the highest index AnimateJoints accepts here.
    const int slot = kMaxModelOwners - 1;
    {
        // A vehicle owner for the tread corrections.
        CFakeModelOwners owners;
        CFakeModelOwners::Owner& owner = owners.Place(slot, 3);
        owner.m_Record.m_bTreaded = 1;
        owner.m_Record.m_vPosition = D3DXVECTOR3(100, 50, 10);
        D3DXMatrixRotationY(&owner.m_WheelMatrix, 0.5f);
        // Wheel n sits n units along x from the owner, so wheel 0 is at the owner itself.
        for (int wheel = 0; wheel < kMaxModelOwnerWheels; ++wheel)
            owner.m_WheelPositions[wheel] =
                owner.m_Record.m_vPosition + D3DXVECTOR3(static_cast<float>(wheel), 0, 0);
        // An offset of 5 is above the clamp of 2 that the checks below expect.
        owner.m_JointOffset = D3DXVECTOR3(0, 5.0f, 0);
        // The slot argument selects the owner placed above.
        mesh->AnimateJoints(0.0f, 1, 0, 0, 0, 0, 0, 0, slot, IdentityMatrix());
    }

    const D3DXMATRIX& wheel = mesh->m_Joints[1].m_Skinning;
    EXPECT_NEAR(wheel(3, 0), 0.0f, kTolerance);            // wheel 0 sits at the owner
    // The clamped 2 divided by 0.225, about 8.889.
    EXPECT_NEAR(wheel(3, 1), 2.0f / 0.225f, 1e-3f);        // offset 5 clamped to 2
    D3DXMATRIX turned;
    D3DXMatrixRotationY(&turned, 0.5f);
    // The wheel's rotation comes from the owner's wheel matrix, a turn of 0.5 about y.
    EXPECT_NEAR(wheel(0, 2), turned(0, 2), kTolerance);
    EXPECT_EQ(wheel(3, 3), 1.0f);
    D3DXMATRIX plain = mesh->m_Joints[2].m_InverseBind * mesh->m_Joints[2].m_Final;
    // The track joint gets the same vertical shift on top of its plain skinning, inverse bind
    // times final.
    EXPECT_NEAR(mesh->m_Joints[2].m_Skinning(3, 1), plain(3, 1) + 2.0f / 0.225f, 1e-3f);

    // Before the physics has posed the vehicle its wheel poses are empty
    // matrices: the wheel keeps the model's own pose, not the world's origin.
    {
        CFakeModelOwners owners;
        CFakeModelOwners::Owner& owner = owners.Place(slot, 3);
        owner.m_Record.m_bTreaded = 1;
        owner.m_Record.m_vPosition = D3DXVECTOR3(100, 50, 10);
        // An all-zero wheel matrix stands for a vehicle the physics has not posed yet.
        memset(&owner.m_WheelMatrix, 0, sizeof(owner.m_WheelMatrix));
        mesh->AnimateJoints(0.0f, 1, 0, 0, 0, 0, 0, 0, slot, IdentityMatrix());
    }
    ExpectMatrixNear(mesh->m_Joints[1].m_Skinning, mesh->m_Joints[1].m_InverseBind * mesh->m_Joints[1].m_Final,
                     "unposed wheel");
}

TEST_F(SkeletalAnimation, BlendJointMatricesSlerpsAndLerps)
{
    D3DXMATRIX a, b;
    D3DXMatrixRotationY(&a, 0.0f);
    D3DXMatrixRotationY(&b, 1.0f);
    a(3, 0) = 2.0f;
    b(3, 0) = 6.0f;
    // f = 0 gives the first matrix back unchanged.
    ExpectMatrixNear(BlendJointMatrices(0.0f, a, b), a, "f = 0");
    ExpectMatrixNear(BlendJointMatrices(1.0f, a, b), b, "f = 1");
    D3DXMATRIX half;
    D3DXMatrixRotationY(&half, 0.5f);
    half(3, 0) = 4.0f;
    // The rotation slerps from 0 to 1 about y, giving 0.5, and the translation lerps from 2 to 6,
    // giving 4.
    ExpectMatrixNear(BlendJointMatrices(0.5f, a, b), half, "f = 0.5");
}

TEST_F(SkeletalAnimation, BlendTakesTheUpperBodyFromTheSplitJoint)
{
    // One human file is loaded three times, one mesh for each role.
    MS3DFileData human = fixture::MakeHuman();
    CD3DSkinnedMesh* upper = Build(human, "Upper");
    CD3DSkinnedMesh* lower = Build(human, "Lower");
    CD3DSkinnedMesh* body = Build(human, "Body");
    upper->AnimateJoints(15.0f, 0, 0, 0, 0, 0, 0, 0, -1, IdentityMatrix());   // arms and legs swung
    lower->AnimateJoints(0.0f, 0, 0, 0, 0, 0, 0, 0, -1, IdentityMatrix());    // at rest

    struct Case { int split; CD3DSkinnedMesh* flashlightSlot; int firstUpper; };
    // Each case gives the split joint, the flashlight slot and the first joint expected from
    // upper. With split 2 and the slot filled, joints 2 to 11 still come from lower, and the upper
    // body starts at joint 12.
    const Case kCases[] = { { 2, nullptr, 2 }, { 5, nullptr, 5 }, { 2, upper, 12 } };
    for (const Case& c : kCases)
    {
        // The global slot is cleared after the loop so that other tests see it empty.
        pCharacterAnimations[0][kUseFlashlightSlot] = c.flashlightSlot;
        // Only the upper, body and lower meshes and the split joint change between cases.
        CD3DSkinnedMesh::BlendAnimations(upper, 0, body, lower, nullptr, 0.0f, nullptr, 0.0f, c.split);
        for (int j = 0; j < fixture::kHumanJoints; ++j)
        {
            // Joints below firstUpper must match lower and the rest must match upper.
            CD3DSkinnedMesh* from = j >= c.firstUpper ? upper : lower;
            ExpectMatrixNear(body->m_Joints[j].m_Final, from->m_Joints[j].m_Final,
                             ("split " + std::to_string(c.split) + " joint " + std::to_string(j)).c_str());
        }
    }
    pCharacterAnimations[0][kUseFlashlightSlot] = nullptr;

    // Without a lower animation nothing changes.
    D3DXMATRIX before = body->m_Joints[8].m_Skinning;
    // Moving upper to frame 5 means any blend would change the body.
    upper->AnimateJoints(5.0f, 0, 0, 0, 0, 0, 0, 0, -1, IdentityMatrix());
    // lower is null.
    CD3DSkinnedMesh::BlendAnimations(upper, 0, body, nullptr, nullptr, 0.0f, nullptr, 0.0f, 2);
    ExpectMatrixNear(body->m_Joints[8].m_Skinning, before, "no lower animation");
}
