// Character bodies in a world with its ground: the fall timeline of the
// movement rule, walking off a ledge and landing with the cue, the shape
// switch, and the checks around missing bodies and steps of no length.
#include "physics/CharacterBody.h"

#include "engine/EngineCore.h"
#include "models/MS3DWriter.h"
#include "physics/CharacterMoveState.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/physics/FakePhysicsOwners.h"
#include "tests/support/PhysicsTestWorld.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // One frame at 30 Hz; the fall cases below move their air times forward by exactly this
    // amount.
    const double kStep = 1.0 / 30.0;
    // The owner slot that SetUp fills. kSlot + 1 is left empty for the missing-owner case.
    const int    kSlot = 40;

    // Every cue played during a test, in order. It lives at file level because the cue hook is a
    // plain function pointer with no context argument.
    std::vector<std::string> s_Cues;

    void RecordCue(const char* cue, const D3DXVECTOR3& /*position*/)
    {
        s_Cues.push_back(cue);
    }

    // Builds one box 8 units wide and deep, rising from 0 to height, which a test registers as the
    // model a character hull is made from.
    MS3DFileData MakeSoldierFile(float height)
    {
        MS3DFileData file;
        AddTestBox(&file, "body", -4.0f, 0.0f, -4.0f, 4.0f, height, 4.0f);
        return file;
    }

    class CharacterBodyTest : public PhysicsWorldTest
    {
    protected:
        // Order matters here: the real cue hook is saved before RecordCue replaces it, and the
        // owner is placed before any test creates a body at kSlot.
        void SetUp() override
        {
            PhysicsWorldTest::SetUp();
            m_SavedCue = g_pfnPlayCharacterCue;
            g_pfnPlayCharacterCue = &RecordCue;
            s_Cues.clear();
            m_Owners.Place(kSlot, 0);
        }

        // The round-over flag is cleared here too, because one test sets it and it would otherwise
        // freeze movement in the next test.
        void TearDown() override
        {
            g_pfnPlayCharacterCue = m_SavedCue;
            g_pEngineCore->m_RoundOver = false;
            PhysicsWorldTest::TearDown();
        }

        // Returns null when CreateCharacterBody leaves the pointer unset, as it does for a slot
        // with no owner.
        CCharacterBody* Create(float x, float y, float z)
        {
            CCharacterBody* body = nullptr;
            CHavok::CreateCharacterBody(&body, kSlot, x, y, z);
            return body;
        }

        // One frame: the step, then the entity's movement rule.
        void Frame(CCharacterBody* body, float wantedX, float wantedZ, bool jumping = false)
        {
            CHavok::StepBy(kStep);
            CHavok::UpdateCharacterMovement(&m_State, body, wantedX, 0.0f, wantedZ, 0.0f, 0.0f, 0.0f, jumping);
        }

        CFakePhysicsOwners m_Owners;
        // This state is kept from frame to frame, so air time and move state build up across calls
        // to Frame.
        CharacterMoveState m_State;
        CharacterCueFn     m_SavedCue = nullptr;
    };
}

TEST_F(CharacterBodyTest, FallTimelineWithoutSupport)
{
    // The body is created 3000 units up so that no case ever finds support under it.
    CCharacterBody* body = Create(0.0f, 3000.0f, 0.0f);
    ASSERT_NE(body, nullptr);
    // airTimeBefore is the air time set before the update. vy is the expected fall speed before
    // the extra 2.0 is added.
    struct Case { double airTimeBefore; float vy; bool groundControl; int moveState; };
    // Each case starts from its air time and adds one step of 1/30 s.
    const Case kCases[] = {
        { 0.0, 0.0f, true, kMoveStateNormal },
        { 0.2 - kStep, -30.0f, true, kMoveStateFalling },
        { 0.5 - kStep, -37.5f, false, kMoveStateFalling },
        { 1.0 - kStep, -50.0f, false, kMoveStateFalling },
        { 4.0 - kStep, -125.0f, false, kMoveStateFalling },
        { 5.0, -125.0f, false, kMoveStateFalling },
    };
    // Each update adds this step to the air time, so 0.5 - kStep becomes exactly 0.5. The expected
    // speeds fit -25 × (1 + air time) from 0.2 s on: -30, -37.5, -50 and -125 at 0.2, 0.5, 1 and 4
    // s. At 5 s plus a step this would give about -150.8, and the floor holds it at -125.
    CHavok::m_fTimeStep = kStep;
    for (const Case& c : kCases)
    {
        // Each case moves the body back to the same height, so the previous update's velocity
        // never brings it near anything.
        CHavok::SetCharacterPosition(body, 0.0f, 3000.0f, 0.0f);
        m_State.m_AirTime = c.airTimeBefore;
        // The wanted y of 99 never shows in the expected y speed, while the extras 1, 2, 3 are
        // always added. With ground control, x gains 10 of the wanted 20 and z gains 5 of the
        // wanted 10, giving 11 and 8. By 0.5 s of air time, control is gone and only the extras 1
        // and 3 remain.
        CHavok::UpdateCharacterMovement(&m_State, body, 20.0f, 99.0f, 10.0f, 1.0f, 2.0f, 3.0f, false);
        EXPECT_NEAR(m_State.m_Velocity.y, c.vy + 2.0f, 1e-3f) << c.airTimeBefore;
        EXPECT_FLOAT_EQ(m_State.m_Velocity.x, c.groundControl ? 11.0f : 1.0f) << c.airTimeBefore;
        EXPECT_FLOAT_EQ(m_State.m_Velocity.z, c.groundControl ? 8.0f : 3.0f) << c.airTimeBefore;
        EXPECT_EQ(m_State.m_MoveState, c.moveState) << c.airTimeBefore;
    }
    // Jumping keeps the air time at zero and only the extra velocity lifts.
    m_State.m_AirTime = 0.3;
    // With jumping set and no wanted velocity, the extra y of 40 is the whole vertical speed, with
    // no fall term.
    CHavok::UpdateCharacterMovement(&m_State, body, 0.0f, 0.0f, 0.0f, 0.0f, 40.0f, 0.0f, true);
    EXPECT_EQ(m_State.m_AirTime, 0.0);
    EXPECT_EQ(m_State.m_MoveState, kMoveStateJumping);
    EXPECT_FLOAT_EQ(m_State.m_Velocity.y, 40.0f);
}

TEST_F(CharacterBodyTest, WalksStopsWalksOffALedgeFallsAndLands)
{
    // A platform 60 units above the ground, its edge at x = 30.
    btBoxShape* platform = new btBoxShape(btVector3(30.0f, 30.0f, 30.0f));
    PhysicsBodySettings settings;
    settings.m_pShape = platform;
    // The settings hand the box over to the body, so the test does not delete platform itself.
    settings.m_bOwnsShape = true;
    // A half-extent of 30 centred 30 above the ground puts the top at ground + 60 and the edges at
    // x = ±30.
    settings.m_Position = btVector3(0.0f, CHavok::kGroundHeight + 30.0f, 0.0f);
    ASSERT_NE(CHavok::CreateBody(settings), nullptr);

    const float top = CHavok::kGroundHeight + 60.0f;
    // The body is dropped 6 units onto the platform, then given 30 frames (one second) to settle.
    CCharacterBody* body = Create(0.0f, top + 6.0f, 0.0f);
    ASSERT_NE(body, nullptr);
    for (int i = 0; i < 30; ++i)
        Frame(body, 0.0f, 0.0f);
    EXPECT_EQ(m_State.m_AirTime, 0.0);
    EXPECT_EQ(body->CheckSupport(1.0f / 30.0f, 30.0f), CharacterSupport::Supported);

    // Walk along +x, then stop.
    for (int i = 0; i < 15; ++i)
        Frame(body, 20.0f, 0.0f);
    const D3DXVECTOR3 walked = CHavok::GetCharacterPosition(body);
    // Fifteen frames, half a second, at a wanted speed of 20 must carry the body more than 3
    // units.
    EXPECT_GT(walked.x, 3.0f);
    EXPECT_EQ(m_State.m_MoveState, kMoveStateNormal);
    for (int i = 0; i < 15; ++i)
        Frame(body, 0.0f, 0.0f);
    const D3DXVECTOR3 stopped = CHavok::GetCharacterPosition(body);
    Frame(body, 0.0f, 0.0f);
    // After 15 idle frames, one more frame may move the body at most 0.05, so it has stopped
    // rather than sliding.
    EXPECT_NEAR(CHavok::GetCharacterPosition(body).x, stopped.x, 0.05f);
    // Still within 1 unit of the walking height, so it never left the platform top.
    EXPECT_NEAR(stopped.y, walked.y, 1.0f);

    // Off the edge: falling, then landing on the ground with the cue once.
    bool fell = false;
    int frames = 0;
    // The loop ends on the first frame after a fall has been seen in which air time is back to
    // zero, that is, on landing. 150 frames (5 s) is the limit checked next.
    for (; frames < 150 && !(fell && m_State.m_AirTime == 0.0); ++frames)
    {
        Frame(body, 20.0f, 0.0f);
        fell = fell || m_State.m_MoveState == kMoveStateFalling;
    }
    EXPECT_TRUE(fell);
    EXPECT_LT(frames, 150);
    // Ending below ground + 20 means the body landed on the ground, not back on the platform 60
    // up.
    EXPECT_LT(CHavok::GetCharacterPosition(body).y, CHavok::kGroundHeight + 20.0f);
    ASSERT_EQ(s_Cues.size(), 1u);
    EXPECT_EQ(s_Cues[0], kCharacterLandingCue);
    for (int i = 0; i < 10; ++i)
        Frame(body, 0.0f, 0.0f);
    EXPECT_EQ(s_Cues.size(), 1u);
}

TEST_F(CharacterBodyTest, ShortFallLandsSilently)
{
    CCharacterBody* body = Create(0.0f, 2000.0f, 0.0f);
    CHavok::m_fTimeStep = kStep;
    struct Case { double airTime; size_t cues; };
    // An air time of 0.9 lands with no cue and 1.0 lands with one, so the cue threshold lies
    // between them.
    const Case kCases[] = { { 0.9, 0u }, { 1.0, 1u } };
    for (const Case& c : kCases)
    {
        s_Cues.clear();
        CHavok::SetCharacterPosition(body, 0.0f, CHavok::kGroundHeight + 6.0f, 0.0f);
        // Steps the world for at most 20 frames, until the body rests on the ground, so the update
        // below sees support.
        for (int i = 0; i < 20 && body->CheckSupport(1.0f, 1.0f) != CharacterSupport::Supported; ++i)
            CHavok::StepBy(kStep);
        m_State.m_AirTime = c.airTime;
        CHavok::UpdateCharacterMovement(&m_State, body, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false);
        EXPECT_EQ(s_Cues.size(), c.cues) << c.airTime;
        EXPECT_EQ(m_State.m_AirTime, 0.0);
    }
}

TEST_F(CharacterBodyTest, RoundOverAndEmptyStepsLeaveTheBodyAlone)
{
    CCharacterBody* body = Create(0.0f, 3000.0f, 0.0f);
    CHavok::m_fTimeStep = kStep;
    m_State.m_AirTime = 2.0;
    m_State.m_MoveState = 7;
    // With the round over, the update leaves the state untouched, so the unusual values 2.0 and 7
    // survive.
    g_pEngineCore->m_RoundOver = true;
    CHavok::UpdateCharacterMovement(&m_State, body, 10.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(m_State.m_AirTime, 2.0);
    EXPECT_EQ(m_State.m_MoveState, 7);
    g_pEngineCore->m_RoundOver = false;
    // A zero time step also leaves air time alone, and a null body leaves the state alone.
    CHavok::m_fTimeStep = 0.0;
    CHavok::UpdateCharacterMovement(&m_State, body, 10.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(m_State.m_AirTime, 2.0);
    CHavok::UpdateCharacterMovement(&m_State, nullptr, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(m_State.m_MoveState, 7);
}

TEST_F(CharacterBodyTest, ShapesComeFromTheSoldierModelsAndSwitchOnce)
{
    // Both models are registered before Create builds the shapes. Without them the body falls back
    // to a capsule, as the next test shows.
    CTestEntityModel standing(CHavok::kStandingShapeType, MakeSoldierFile(30.0f));
    CTestEntityModel crouching(CHavok::kCrouchingShapeType, MakeSoldierFile(18.0f));
    CCharacterBody* body = Create(0.0f, 1600.0f, 0.0f);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(CHavok::m_pStandingShape, nullptr);
    // The cache, keyed by shape type, holds the same pointers as the standing and crouching
    // members.
    EXPECT_EQ(CHavok::m_ShapeCache[CHavok::kStandingShapeType], CHavok::m_pStandingShape);
    EXPECT_EQ(CHavok::m_ShapeCache[CHavok::kCrouchingShapeType], CHavok::m_pCrouchingShape);
    EXPECT_EQ(body->m_pRigidBody->getCollisionShape(), CHavok::m_pStandingShape);
    EXPECT_STREQ(CHavok::GetBodyName(body->m_pRigidBody), kBodyNameCharacter);
    EXPECT_EQ(CHavok::GetBodyLayer(body->m_pRigidBody), kLayerStatic);

    CHavok::SwitchCharacterShape(body, true);
    EXPECT_EQ(body->m_pRigidBody->getCollisionShape(), CHavok::m_pCrouchingShape);
    // Switching to crouching a second time keeps the same shape.
    CHavok::SwitchCharacterShape(body, true);
    EXPECT_EQ(body->m_pRigidBody->getCollisionShape(), CHavok::m_pCrouchingShape);
    CHavok::SwitchCharacterShape(body, false);
    EXPECT_EQ(body->m_pRigidBody->getCollisionShape(), CHavok::m_pStandingShape);
    CHavok::RemoveBody(body->m_pRigidBody);
}

TEST_F(CharacterBodyTest, MissingModelsGiveCapsulesAndNullsAreSafe)
{
    CCharacterBody* body = Create(5.0f, 1600.0f, 6.0f);
    ASSERT_NE(body, nullptr);
    // With no soldier models registered, the body gets a capsule and a note on the console.
    EXPECT_TRUE(ConsoleHas("No character hull from model 122"));
    EXPECT_EQ(body->m_pRigidBody->getCollisionShape()->getShapeType(), CAPSULE_SHAPE_PROXYTYPE);
    const D3DXVECTOR3 position = CHavok::GetCharacterPosition(body);
    // x and z come through as given; y is not checked.
    EXPECT_FLOAT_EQ(position.x, 5.0f);
    EXPECT_FLOAT_EQ(position.z, 6.0f);

    const D3DXVECTOR3 none = CHavok::GetCharacterPosition(nullptr);
    // A null body reads as the origin, and the setters and the shape switch below accept null
    // without effect.
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    CHavok::SetCharacterPosition(nullptr, 1.0f, 2.0f, 3.0f);
    CHavok::SetCharacterRotation(nullptr, IdentityMatrix());
    CHavok::SwitchCharacterShape(nullptr, true);

    CCharacterBody* unset = nullptr;
    // kSlot + 1 has no owner, so no body is made and the pointer stays null.
    CHavok::CreateCharacterBody(&unset, kSlot + 1, 0.0f, 0.0f, 0.0f);   // empty slot
    EXPECT_EQ(unset, nullptr);
}

// The world may drop a character body on its own, on a reset or when the
// body leaves the world box: the entity's pointer is cleared with it, so no
// later position read reaches freed memory (the sanitizer would see it).
TEST_F(CharacterBodyTest, TheOwnerLetsGoOfABodyTheWorldDrops)
{
    struct Case { const char* name; bool reset; };
    const Case kCases[] = { { "world reset", true }, { "left the world box", false } };
    for (const Case& c : kCases)
    {
        // The body starts 20 units inside the world box edge, so the second case only has to push
        // it 20 units out.
        m_Owners.At(kSlot).m_pCharacterBody = Create(CHavok::kWorldBoxHalf - 20.0f, 1600.0f, 0.0f);
        ASSERT_NE(m_Owners.At(kSlot).m_pCharacterBody, nullptr) << c.name;
        if (c.reset)
            CHavok::ResetWorld();
        else
        {
            m_Owners.At(kSlot).m_pCharacterBody->m_pRigidBody->setLinearVelocity(btVector3(100.0f, 0.0f, 0.0f));
            // Thirty fixed steps at 100 along x carry the body across the 20 units left to the
            // edge, which the null check below confirms.
            for (int i = 0; i < 30; ++i)
                CHavok::StepBy(CHavok::kFixedStep);
        }
        EXPECT_EQ(m_Owners.At(kSlot).m_pCharacterBody, nullptr) << c.name;
        // Reading the position through the now-null pointer gives the origin instead of touching
        // the freed body.
        EXPECT_EQ(CHavok::GetCharacterPosition(m_Owners.At(kSlot).m_pCharacterBody).x, 0.0f) << c.name;
        // After either kind of drop, only one body is left in the world.
        EXPECT_EQ(CHavok::CountBodies(), 1) << c.name;
    }
}
