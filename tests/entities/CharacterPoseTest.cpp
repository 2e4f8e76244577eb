// The pose of a human character on the demo human through the world
// harness: both channels reach the body at the caller's rate, a changed
// animation fades in (but a fire animation restarted while firing does not),
// a paused game puts the stored pose back, a ragdoll hands its pose to the
// effect, and the character's own constants (place, scale, clothing, joints)
// reach the effect a drawing pass draws with. Beside them the idle choice
// and the seat pose.
#include "engine/Console.h"
#include "entities/CharacterPose.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityMeshTest.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"
#include "models/CharacterAnimationSet.h"
#include "models/D3DSkinnedMesh.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/entities/HumanSoldierFixture.h"
#include "tests/support/WorldHarness.h"
#include "tools/fixtures/HumanModel.h"
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
    // The parameters a character pass gives the entity effect.
    const char kCharacterEffect[] = R"(
float4x4 worldAnimationMatrices[36];
float4x4 worldAnimationMatricesRagdoll[36];
float3   gGPUCharacterTranslation = { 0, 0, 0 };
float3   gGPUCharacterScale = { 1, 1, 1 };
float    fCharacterPreTransformMultScale = 1.0;
bool     doCivilianShirtColoring = false;
float4   shirtColor = { 0, 0, 0, 0 };
float4   pantsColor = { 0, 0, 0, 0 };

fragment PS_Clothing
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = doCivilianShirtColoring ? shirtColor : pantsColor;
    }
}

technique Character
{
    pass P0 { PixelShader = PS_Clothing; CullMode = None; }
}
)";

    // Linear search of kCharacterAnimations by action name; returns the first matching slot, or -1
    // when no entry has that name.
    int32_t SlotOf(const char* action)
    {
        for (int32_t slot = 0; slot < kNumCharacterAnimations; ++slot)
            if (strcmp(kCharacterAnimations[slot].m_Action, action) == 0)
                return slot;
        return -1;
    }

    // The harness clock starts at 10000 ms with no city, so Now() in the tests is 10000 plus
    // whatever they have advanced.
    WorldHarnessSettings Settings()
    {
        WorldHarnessSettings settings;
        settings.m_StartMs = 10000.0;
        settings.m_bCity = false;
        return settings;
    }

    // Compares only the upper-left 3x3 block within 1e-5, ignoring row 3. That way a joint's
    // rotation can be matched to an animation whatever its position.
    bool SameRotation(const D3DXMATRIX& a, const D3DXMATRIX& b)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (std::fabs(a(r, c) - b(r, c)) > 1e-5f)
                    return false;
        return true;
    }

    // D3DX matrices are row-vector, so translation sits in row 3. The tests fill bone arrays with
    // it so that each bone holds a distinct, recognisable value, such as Translation(i, 2, 3) for
    // bone i.
    D3DXMATRIX Translation(float x, float y, float z)
    {
        D3DXMATRIX m = IdentityMatrix();
        m(3, 0) = x;
        m(3, 1) = y;
        m(3, 2) = z;
        return m;
    }

    class CharacterPoseTest : public ::testing::Test
    {
    protected:
        // The order matters: the soldier model and weapon table must be loaded before the
        // animations are put and the soldier is spawned. m_pBody is the first mesh of the skeleton
        // model, whose joints receive the pose.
        void SetUp() override
        {
            ASSERT_TRUE(m_Harness.Ready());
            ASSERT_TRUE(LoadHumanSoldier(m_Harness));
            InitWeaponTable();
            // The globals are saved before they are overwritten, and TearDown puts them back, so
            // one test's settings do not leak into the next.
            m_SavedBlending = gv_anim_blending;
            m_SavedStep = CHavok::m_fTimeStep;
            m_SavedEffect = pEntityEffect;
            // Blending off makes a changed animation pose at once; only ChangedAnimationFadesIn
            // turns it on.
            gv_anim_blending = 0.0f;
            m_Idle = SlotOf("Idle");
            m_Run = SlotOf("Run");
            ASSERT_TRUE(m_Animations.Put(m_Idle, "Idle"));
            ASSERT_TRUE(m_Animations.Put(m_Run, "Run"));
            m_pSoldier = m_Harness.Spawn(kFixtureSoldierType, D3DXVECTOR3(0.0f, kFixtureGroundHeight, 0.0f));
            ASSERT_NE(m_pSoldier, nullptr);
            m_pBody = pEntityModels[kHumanSkeletonModel][0];
        }
        // The shared effect pointer is restored before the test's own effect is released, so the
        // global never keeps pointing at the released one.
        void TearDown() override
        {
            gv_anim_blending = m_SavedBlending;
            CHavok::m_fTimeStep = m_SavedStep;
            g_Engine.m_Paused = false;
            pEntityEffect = m_SavedEffect;
            if (m_pEffect != nullptr)
                m_pEffect->Release();
        }

        // Sets both channels and their times, then poses at a rate of 30 per second, which makes
        // one rate period 1000/30 = 33.3 ms. Every test that poses goes through this helper.
        void Pose(int32_t idA, int32_t idB)
        {
            m_pSoldier->m_AnimIdA = idA;
            m_pSoldier->m_AnimIdB = idB;
            m_pSoldier->m_AnimTimeA = m_pSoldier->m_AnimTimeB = 0.5f;
            SetGPUCharacterConstants(m_pSoldier, kHumanSkeletonModel, 0, 30.0f);
        }

        // The length excludes the terminating NUL of the string literal. Compiler messages become
        // the failure text, and the effect is kept in m_pEffect so TearDown can release it.
        ID3DXEffect* Effect()
        {
            ID3DXBuffer* errors = nullptr;
            HRESULT hr = D3DXCreateEffect(g_pD3DDevice, kCharacterEffect, sizeof(kCharacterEffect) - 1, nullptr,
                                          nullptr, 0, nullptr, &m_pEffect, &errors);
            if (errors)
            {
                ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
                errors->Release();
            }
            EXPECT_EQ(hr, S_OK);
            return m_pEffect;
        }

        // Reads kMaxBones matrices of the named parameter; it needs Effect() to have been called
        // first.
        std::vector<D3DXMATRIX> Matrices(const char* name)
        {
            std::vector<D3DXMATRIX> out(kMaxBones);
            EXPECT_EQ(m_pEffect->GetValue(name, out.data(), sizeof(D3DXMATRIX) * kMaxBones), S_OK) << name;
            return out;
        }

        CWorldHarness    m_Harness{ Settings() };
        CTestAnimations  m_Animations;
        CBaseEntity*     m_pSoldier = nullptr;
        CD3DSkinnedMesh* m_pBody = nullptr;
        ID3DXEffect*     m_pEffect = nullptr;
        ID3DXEffect*     m_SavedEffect = nullptr;
        // These stay -1 until SetUp looks up the Idle and Run slots.
        int32_t          m_Idle = -1, m_Run = -1;
        float            m_SavedBlending = 0.0f;
        double           m_SavedStep = 0.0;
    };
}

// Channel B poses the legs and hips, channel A the upper body from the
// spine; the result is both the body's joints and the stored pose.
TEST_F(CharacterPoseTest, ChannelsPoseTheirHalvesOfTheBody)
{
    // Channel A is Idle and channel B is Run, so the upper and lower joints must come from
    // different animations.
    Pose(m_Idle, m_Run);
    CD3DSkinnedMesh* idle = pCharacterAnimations[0][m_Idle];
    CD3DSkinnedMesh* run = pCharacterAnimations[0][m_Run];
    const struct { int joint; bool upper; } cases[] = {
        { human::kPelvis, false }, { human::kLThigh, false }, { human::kRCalf, false },
        { human::kSpine, true },   { human::kLUpperArm, true }, { human::kRForearm, true },
    };
    // For each joint, the stored pose must equal the body joint, and its rotation must match the
    // channel that owns the joint. The mismatch with the other channel is checked only where Idle
    // and Run really differ at that joint.
    for (const auto& c : cases)
    {
        const D3DXMATRIX& posed = m_pSoldier->m_BoneMatrices[c.joint];
        EXPECT_EQ(posed, m_pBody->m_Joints[c.joint].m_Skinning) << c.joint;
        const CD3DSkinnedMesh* from = c.upper ? idle : run;
        const CD3DSkinnedMesh* other = c.upper ? run : idle;
        EXPECT_TRUE(SameRotation(posed, from->m_Joints[c.joint].m_Skinning)) << c.joint;
        if (!SameRotation(from->m_Joints[c.joint].m_Skinning, other->m_Joints[c.joint].m_Skinning))
            EXPECT_FALSE(SameRotation(posed, other->m_Joints[c.joint].m_Skinning)) << c.joint;
    }
    EXPECT_NE(m_pSoldier->m_BoneMatrices[human::kLThigh], IdentityMatrix());   // the run moved the legs
}

// At most `rate` poses a second: a change inside one period waits for the next.
TEST_F(CharacterPoseTest, PoseWaitsForTheRate)
{
    // This first pose is at the current time; the Run pose right after it falls inside the same
    // 33.3 ms period, so the thigh must not move.
    Pose(m_Idle, m_Idle);
    const D3DXMATRIX standing = m_pSoldier->m_BoneMatrices[human::kLThigh];
    Pose(m_Run, m_Run);
    EXPECT_EQ(m_pSoldier->m_BoneMatrices[human::kLThigh], standing);
    // 1000/30 + 1 ≈ 34.3 ms passes the period, so this Run pose is applied and stamped with the
    // current time.
    m_Harness.Advance(1000.0 / 30.0 + 1.0);
    Pose(m_Run, m_Run);
    EXPECT_NE(m_pSoldier->m_BoneMatrices[human::kLThigh], standing);
    EXPECT_EQ(m_pSoldier->m_LastSkinUpdate, m_Harness.Now());
}

// A new animation fades in over 200 ms (channel A) and 400 ms (channel B);
// a fire animation restarted while the weapon fires starts at once.
TEST_F(CharacterPoseTest, ChangedAnimationFadesIn)
{
    gv_anim_blending = 1.0f;
    m_pSoldier->GiveWeapon(-1, WEAPON_G3_RIFLE, false);
    const int32_t fire = GetWeaponDefinition(WEAPON_G3_RIFLE).m_AnimFire;
    // The fire animation must be loaded as well. It is already there when it is Idle or Run;
    // otherwise it is put now.
    ASSERT_TRUE(fire == m_Idle || fire == m_Run || m_Animations.Put(fire, kCharacterAnimations[fire].m_Action));
    Pose(m_Idle, m_Idle);
    // 50 ms passes the rate period, so the switch to Run is a real pose change, and the previous
    // ids keep Idle.
    m_Harness.Advance(50.0);
    Pose(m_Run, m_Run);
    EXPECT_EQ(m_pSoldier->m_PrevAnimA.m_Id, m_Idle);
    EXPECT_EQ(m_pSoldier->m_PrevAnimB.m_Id, m_Idle);
    m_Harness.Advance(100.0);
    Pose(m_Run, m_Run);
    // 100 ms into the fades: channel A gives 100/200 = 0.5 and channel B gives 100/400 = 0.25.
    EXPECT_NEAR(m_pSoldier->m_BlendWeights[0], 100.0f / 200.0f, 1e-4f);
    EXPECT_NEAR(m_pSoldier->m_BlendWeights[1], 100.0f / 400.0f, 1e-4f);
    // 500 ms in total is past both fades, so both weights reach exactly 1.
    m_Harness.Advance(400.0);
    Pose(m_Run, m_Run);
    EXPECT_EQ(m_pSoldier->m_BlendWeights[0], 1.0f);
    EXPECT_EQ(m_pSoldier->m_BlendWeights[1], 1.0f);

    // At double world speed the fades take half as long.
    const float savedSpeed = gv_worldspeed;
    // At double world speed, 50 real ms count as 100 ms. The switch back to Idle therefore reaches
    // the same 0.5 and 0.25, so the fades now last 100 ms and 200 ms.
    gv_worldspeed = 2.0f;
    m_Harness.Advance(50.0);
    Pose(m_Idle, m_Idle);
    m_Harness.Advance(50.0);
    Pose(m_Idle, m_Idle);
    gv_worldspeed = savedSpeed;
    EXPECT_NEAR(m_pSoldier->m_BlendWeights[0], 100.0f / 200.0f, 1e-4f);
    EXPECT_NEAR(m_pSoldier->m_BlendWeights[1], 100.0f / 400.0f, 1e-4f);

    // When the fire animation is Run, channel B is first put on Run and the clock is moved 50 ms,
    // before the fire pose.
    if (fire == m_Run)
        Pose(m_Idle, m_Run), m_Harness.Advance(50.0);
    // A shot 1 ms ago means the weapon is firing when the fire animation is posed.
    m_pSoldier->m_LastShotTime = m_Harness.Now() - 1.0;
    Pose(fire, m_Run);
    m_Harness.Advance(50.0);
    Pose(fire, m_Run);
    // The restarted fire animation on channel A has full weight right away, with no fade.
    EXPECT_EQ(m_pSoldier->m_BlendWeights[0], 1.0f);
}

TEST_F(CharacterPoseTest, PausedGamePutsTheStoredPoseBack)
{
    // Each bone gets its own translation, so the check below can tell the stored pose from
    // anything Run would produce.
    for (int i = 0; i < kMaxBones; ++i)
        m_pSoldier->m_BoneMatrices[i] = Translation(static_cast<float>(i), 2.0f, 3.0f);
    const double before = m_pSoldier->m_LastSkinUpdate;
    g_Engine.m_Paused = true;
    // Although Run is requested, the paused pose copies the stored matrices onto the body and
    // leaves the skin update time unchanged.
    Pose(m_Run, m_Run);
    for (int i = 0; i < kMaxBones; ++i)
        EXPECT_EQ(m_pBody->m_Joints[i].m_Skinning, Translation(static_cast<float>(i), 2.0f, 3.0f)) << i;
    EXPECT_EQ(m_pSoldier->m_LastSkinUpdate, before);
}

// A ragdoll's matrices place the body themselves: the shader neither moves
// nor scales it, and the stored pose becomes the ragdoll's.
TEST_F(CharacterPoseTest, RagdollHandsItsPoseToTheEffect)
{
    // The test effect replaces the global entity effect; SetUp saved the old one for TearDown.
    pEntityEffect = Effect();
    ASSERT_NE(pEntityEffect, nullptr);
    // B varies in y and C varies in z, so the two arrays can never be mistaken for each other in
    // the effect.
    for (int i = 0; i < kMaxBones; ++i)
    {
        m_pSoldier->m_BoneMatricesB[i] = Translation(1.0f, static_cast<float>(i), 0.0f);
        m_pSoldier->m_BoneMatricesC[i] = Translation(0.0f, 0.0f, static_cast<float>(i));
    }
    // A ragdoll at index 4 without GPU animation, and no ragdoll with GPU animation: both cases
    // must give the same constants.
    const struct { int32_t ragdoll; bool gpu; } cases[] = { { 4, false }, { -1, true } };
    for (const auto& c : cases)
    {
        m_pSoldier->m_Ragdoll = c.ragdoll;
        m_pSoldier->m_bGPUAnimated = c.gpu;
        // 50 ms passes the rate period, so the Pose call really runs.
        m_Harness.Advance(50.0);
        Pose(m_Run, m_Run);
        D3DXVECTOR4 v;
        ASSERT_EQ(m_pEffect->GetVector("gGPUCharacterScale", &v), S_OK);
        EXPECT_EQ(D3DXVECTOR3(v.x, v.y, v.z), D3DXVECTOR3(1.0f, 1.0f, 1.0f));
        ASSERT_EQ(m_pEffect->GetVector("gGPUCharacterTranslation", &v), S_OK);
        EXPECT_EQ(D3DXVECTOR3(v.x, v.y, v.z), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        float scale = 0.0f;
        ASSERT_EQ(m_pEffect->GetFloat("fCharacterPreTransformMultScale", &scale), S_OK);
        EXPECT_FLOAT_EQ(scale, 0.405f);
        const std::vector<D3DXMATRIX> bones = Matrices("worldAnimationMatrices");
        const std::vector<D3DXMATRIX> pose = Matrices("worldAnimationMatricesRagdoll");
        // The effect's bone matrices take B and its ragdoll matrices take C. B also becomes the
        // stored pose and the body's joints.
        for (int i = 0; i < kMaxBones; ++i)
        {
            EXPECT_EQ(bones[i], m_pSoldier->m_BoneMatricesB[i]) << i;
            EXPECT_EQ(pose[i], m_pSoldier->m_BoneMatricesC[i]) << i;
            EXPECT_EQ(m_pSoldier->m_BoneMatrices[i], m_pSoldier->m_BoneMatricesB[i]) << i;
            EXPECT_EQ(m_pBody->m_Joints[i].m_Skinning, m_pSoldier->m_BoneMatricesB[i]) << i;
        }
    }
    m_pSoldier->m_Ragdoll = -1;
    m_pSoldier->m_bGPUAnimated = false;
}

// What a drawing pass reads for each character: the soldier's posed joints,
// place and scale; clothing colours only on a civilian that is not wrecked.
TEST_F(CharacterPoseTest, CharactersPoseAndColoursReachTheEffect)
{
    ID3DXEffect* effect = Effect();
    ASSERT_NE(effect, nullptr);
    // The civilian stands elsewhere from the soldier, so the translation check tells the two
    // characters apart.
    CBaseEntity* civilian = m_Harness.Spawn(kFixtureCivilianType, D3DXVECTOR3(30.0f, kFixtureGroundHeight, 5.0f));
    ASSERT_NE(civilian, nullptr);
    civilian->m_ShirtColor = D3DXCOLOR(0.25f, 0.5f, 0.75f, 1.0f);
    civilian->m_PantsColor = D3DXCOLOR(0.125f, 0.375f, 0.625f, 1.0f);
    Pose(m_Idle, m_Run);
    // Changing the civilian's bone 0 makes its matrices differ from the soldier's, so each case
    // must read its own character's bones.
    civilian->m_BoneMatrices[0] = Translation(9.0f, 8.0f, 7.0f);
    // Uncoloured cases are the soldier and the wrecked civilian; both must read white (1,1,1,1)
    // for the shirt and the pants.
    const struct { CBaseEntity* who; bool wrecked; bool coloured; } cases[] = {
        { m_pSoldier, false, false }, { civilian, false, true }, { civilian, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.who->m_Type) + (c.wrecked ? " wrecked" : ""));
        c.who->m_bWrecked = c.wrecked;
        // With an effect it returns true; with a null effect, as at the end of this test, it
        // returns false.
        ASSERT_TRUE(SetCharacterDrawConstants(c.who, effect, kMaxBones));
        D3DXVECTOR4 v;
        ASSERT_EQ(effect->GetVector("gGPUCharacterTranslation", &v), S_OK);
        EXPECT_EQ(D3DXVECTOR3(v.x, v.y, v.z), c.who->m_vPosition);
        ASSERT_EQ(effect->GetVector("gGPUCharacterScale", &v), S_OK);
        EXPECT_EQ(D3DXVECTOR3(v.x, v.y, v.z), D3DXVECTOR3(0.405f, 0.405f, 0.405f));
        BOOL coloured = -1;
        ASSERT_EQ(effect->GetBool("doCivilianShirtColoring", &coloured), S_OK);
        EXPECT_EQ(coloured != 0, c.coloured);
        D3DXVECTOR4 shirt, pants;
        ASSERT_EQ(effect->GetVector("shirtColor", &shirt), S_OK);
        ASSERT_EQ(effect->GetVector("pantsColor", &pants), S_OK);
        EXPECT_EQ(shirt, c.coloured ? D3DXVECTOR4(0.25f, 0.5f, 0.75f, 1.0f) : D3DXVECTOR4(1, 1, 1, 1));
        EXPECT_EQ(pants, c.coloured ? D3DXVECTOR4(0.125f, 0.375f, 0.625f, 1.0f) : D3DXVECTOR4(1, 1, 1, 1));
        const std::vector<D3DXMATRIX> bones = Matrices("worldAnimationMatrices");
        for (int i = 0; i < kMaxBones; ++i)
            EXPECT_EQ(bones[i], c.who->m_BoneMatrices[i]) << i;
    }
    EXPECT_FALSE(SetCharacterDrawConstants(m_pSoldier, nullptr, kMaxBones));
}

// After seven idle seconds, each time the clock reaches 4 a candidate is
// drawn for both channels; without a weapon the weapon check is never one.
TEST_F(CharacterPoseTest, IdleAnimationIsChosenAfterSevenSeconds)
{
    // With a 1/30 s time step, each call adds 1000/30 ms of idle time. After the first call that
    // is 33.3 ms, far below seven seconds, so the clock at 4.0 is left alone.
    CHavok::m_fTimeStep = 1.0 / 30.0;
    int32_t a = -5, b = -5;
    m_pSoldier->m_AnimationClock = 4.0;
    ChooseIdleAnimation(m_pSoldier, &a, &b);
    EXPECT_EQ(m_pSoldier->m_AnimationClock, 4.0);   // not idle long enough
    EXPECT_NEAR(m_pSoldier->m_IdleTimers.m_IdleMs, 1000.0 / 30.0, 1e-9);

    const struct { int32_t weapon; bool checksWeapon; } cases[] = {
        { WEAPON_G3_RIFLE, true }, { kWeaponNone, false },
    };
    for (const auto& c : cases)
    {
        m_pSoldier->GiveWeapon(-1, c.weapon, false);
        bool sawCheck = false;
        // With idle time held at 8000 ms, the draws alternate between clock 4.0 and 3.9. At 3.9
        // the previous choice and the clock are kept. At 4.0 a new choice is drawn, the clock
        // resets to 0 and the choice time is stamped. With a rifle, at least one of the 100 real
        // draws must be the weapon check.
        for (int draw = 0; draw < 200; ++draw)
        {
            m_pSoldier->m_IdleTimers.m_IdleMs = 8000.0;
            m_pSoldier->m_AnimationClock = draw % 2 == 0 ? 4.0 : 3.9;
            const int32_t before = m_pSoldier->m_IdleTimers.m_ChoiceId;
            ChooseIdleAnimation(m_pSoldier, &a, &b);
            EXPECT_EQ(a, b);
            EXPECT_EQ(a, m_pSoldier->m_IdleTimers.m_ChoiceId);
            if (draw % 2 == 1)
            {
                EXPECT_EQ(a, before);
                EXPECT_EQ(m_pSoldier->m_AnimationClock, 3.9);
                continue;
            }
            EXPECT_EQ(m_pSoldier->m_AnimationClock, 0.0);
            EXPECT_EQ(m_pSoldier->m_IdleTimers.m_ChoiceTime, m_Harness.Now());
            EXPECT_TRUE(a == ANIM_IDLE || a == ANIM_IDLE_WATCHING || a == ANIM_IDLE_CHECK_WEAPON) << a;
            sawCheck = sawCheck || a == ANIM_IDLE_CHECK_WEAPON;
        }
        EXPECT_EQ(sawCheck, c.checksWeapon) << c.weapon;
    }
}

// The driver sits at the vehicle row's seat point, turned with the vehicle,
// in the seated animation; a slot without a vehicle changes nothing.
TEST_F(CharacterPoseTest, DriverSitsAtTheSeatTurnedWithTheVehicle)
{
    CBaseEntity* car = m_Harness.Spawn(kFixtureCarType, D3DXVECTOR3(100.0f, kFixtureGroundHeight, 40.0f));
    ASSERT_NE(car, nullptr);
    const int32_t row = car->GetVehicleDefinitionIndex();
    ASSERT_GE(row, 0);
    // The seat is written straight into the shared vehicle table.
    double* seat = g_VehicleDefinitions[row].DriverSeat;   // the harness gives the table back
    seat[0] = 4.0;
    seat[1] = 8.0;
    seat[2] = -12.0;
    // The seat offset scaled by 0.225: (4, 8, -12) becomes (0.9, 1.8, -2.7) in vehicle space.
    const D3DXVECTOR3 local(4.0f * 0.225f, 8.0f * 0.225f, -12.0f * 0.225f);
    const struct { float heading; } cases[] = { { 0.0f }, { 90.0f } };
    for (const auto& c : cases)
    {
        car->SetHeading(c.heading);
        PlaceInVehicleSeat(m_pSoldier, car->m_ID);
        // Only the vehicle's rotation turns the offset, since the translation row is cleared; the
        // vehicle's position is then added.
        D3DXMATRIX turn = car->m_matOrientation;
        turn(3, 0) = turn(3, 1) = turn(3, 2) = 0.0f;
        D3DXVECTOR3 expected;
        D3DXVec3TransformCoord(&expected, &local, &turn);
        expected += car->m_vPosition;
        EXPECT_NEAR(m_pSoldier->m_vPosition.x, expected.x, 1e-3f) << c.heading;
        EXPECT_NEAR(m_pSoldier->m_vPosition.y, expected.y, 1e-3f) << c.heading;
        EXPECT_NEAR(m_pSoldier->m_vPosition.z, expected.z, 1e-3f) << c.heading;
        EXPECT_EQ(m_pSoldier->m_AnimIdA, ANIM_SEATED);
        EXPECT_EQ(m_pSoldier->m_AnimIdB, ANIM_SEATED);
        EXPECT_EQ(m_pSoldier->m_AnimTimeA, 1.0f);
        EXPECT_EQ(m_pSoldier->m_AnimTimeB, 1.0f);
    }
    const D3DXVECTOR3 placed = m_pSoldier->m_vPosition;
    // The last slot, which holds no vehicle here, and a negative index must both leave the driver
    // where the last seat put him.
    PlaceInVehicleSeat(m_pSoldier, kMaxEntities - 1);
    PlaceInVehicleSeat(m_pSoldier, -3);
    EXPECT_EQ(m_pSoldier->m_vPosition, placed);
}
