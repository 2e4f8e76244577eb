// tests/entities/EntityNetworkStateTest.cpp
//
// Networked entities placed from their last two states: the blend one
// interval behind, its clamps, the snap of large jumps, rotation and
// animation, the blending methods, the extrapolator's feed, refused states,
// the serialized copy, and the physics object that follows the placement.
#include "engine/Console.h"
#include "entities/EntityNetworkState.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "net/NetEntityState.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // Ninety degrees in radians. With TurnAboutY it gives the current state's rotation, so a
    // halfway blend shows as a yaw of about 0.785.
    const float kQuarterTurn = 1.5707964f;

    // Marks the state valid and sets its time and pose, with every other field zeroed. Slot 7
    // matches the entity ID that SetUp assigns.
    NetEntityState MakeState(double time, const D3DXVECTOR3& position, const D3DXQUATERNION& rotation)
    {
        NetEntityState state = {};
        state.valid = 1;
        state.time = time;
        state.slot = 7;
        state.position = position;
        state.rotation = rotation;
        return state;
    }

    // Unit quaternion for a turn about +Y, with the half angle in the y and w parts. A quarter
    // turn gives (0, 0.707107, 0, 0.707107), the values the traffic log prints.
    D3DXQUATERNION TurnAboutY(float radians)
    {
        return D3DXQUATERNION(0.0f, sinf(radians * 0.5f), 0.0f, cosf(radians * 0.5f));
    }

    // Compares each axis within 1e-3 and tags failures with the case name, because blended
    // positions are float products and need not be exact.
    void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
    }

    class NetworkStateTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_SavedLogging = gv_log_net_traffic;
            m_Entity.m_ID = 7;
            m_Entity.m_Type = 40;
            m_Previous = MakeState(1000.0, D3DXVECTOR3(0.0f, 0.0f, 0.0f), TurnAboutY(0.0f));
            m_Current = MakeState(1100.0, D3DXVECTOR3(10.0f, 20.0f, 30.0f), TurnAboutY(kQuarterTurn));
            memset(g_Console.m_Lines, 0, sizeof(g_Console.m_Lines));
        }

        void TearDown() override
        {
            gv_log_net_traffic = m_SavedLogging;
        }

        float Yaw() const   // of row 0, the heading direction
        {
            // Gives radians. Tests compare it through fabsf, so only the size of the turn is
            // checked, not its direction.
            return atan2f(m_Entity.m_matOrientation(0, 2), m_Entity.m_matOrientation(0, 0));
        }

        // Each test sets m_Now on this clock to choose the moment at which the blend is taken.
        CHarnessClock    m_Clock;
        CTestEntity      m_Entity{ kPhysicsHuman };
        NetEntityState   m_Previous;
        NetEntityState   m_Current;

    private:
        float     m_SavedLogging = 0.0f;
    };
}

// The blend factor s is the number of intervals from the previous state's time to now, held
// between -1 and 3, minus one. With times 1000 and 1100 and now 1150, s is 150 / 100 - 1 = 0.5. At
// now 1500 the count of 5 is held at 3, so s is 2. At 800 the count of -2 is held at -1, so s is
// -2. Equal times use a 1 ms interval, so now 1000.5 gives 0.5 - 1 = -0.5.
TEST_F(NetworkStateTest, BlendRunsOneIntervalBehindTheNewestState)
{
    struct Case { const char* what; double now; double currentTime; float s; };
    const Case kCases[] = {
        { "1.5 intervals: halfway", 1150.0, 1100.0, 0.5 },
        { "one interval: the previous state", 1100.0, 1100.0, 0.0 },
        { "two intervals: the current state", 1200.0, 1100.0, 1.0 },
        { "five intervals: held at three", 1500.0, 1100.0, 2.0 },
        { "before the previous state: held at -1", 800.0, 1100.0, -2.0 },
        { "equal times: an interval of 1 ms", 1000.5, 1000.0, -0.5 },
    };
    for (const Case& c : kCases)
    {
        NetEntityState previous = m_Previous;
        NetEntityState current = m_Current;
        current.time = c.currentTime;
        m_Clock.m_Now = c.now;
        UpdateEntityFromNetwork(&previous, &m_Entity, &current, false, true);
        ExpectNear(m_Entity.m_vPosition, c.s * current.position, c.what);
        // When no jump occurs, the previous state is only read, never written.
        EXPECT_EQ(previous.position, m_Previous.position) << c.what;
    }
}

// A change of more than 100 units in x or z puts the entity straight at the current position. It
// also copies that position into the previous state, so later blends start from there, and sets
// the camera distance to the new position's distance from the view point at the origin. A change
// of exactly 100, or a change in y alone, still blends halfway.
TEST_F(NetworkStateTest, LargeJumpsInXOrZSnapAndMoveThePreviousState)
{
    struct Case { const char* what; D3DXVECTOR3 to; bool snaps; };
    const Case kCases[] = {
        { "x by 101", D3DXVECTOR3(101.0f, 0.0f, 0.0f), true },
        { "z by -101", D3DXVECTOR3(0.0f, 0.0f, -101.0f), true },
        { "x by 100", D3DXVECTOR3(100.0f, 0.0f, 0.0f), false },
        { "y by 500", D3DXVECTOR3(0.0f, 500.0f, 0.0f), false },
    };
    for (const Case& c : kCases)
    {
        NetEntityState previous = m_Previous;
        NetEntityState current = m_Current;
        current.position = c.to;
        m_Clock.m_Now = 1150.0;
        g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        // -1 marks the distance as unwritten, so a case that does not snap must leave it at -1.
        m_Entity.m_CameraDistance = -1.0f;
        UpdateEntityFromNetwork(&previous, &m_Entity, &current, false, true);
        ExpectNear(m_Entity.m_vPosition, c.snaps ? c.to : 0.5f * c.to, c.what);
        EXPECT_EQ(previous.position, c.snaps ? c.to : m_Previous.position) << c.what;
        EXPECT_EQ(m_Entity.m_CameraDistance, c.snaps ? D3DXVec3Length(&c.to) : -1.0f) << c.what;
    }
}

TEST_F(NetworkStateTest, OrientationIsBlendedUnlessPositionOnly)
{
    m_Clock.m_Now = 1150.0;
    UpdateEntityFromNetwork(&m_Previous, &m_Entity, &m_Current, false, false);
    EXPECT_NEAR(fabsf(Yaw()), kQuarterTurn * 0.5f, 1e-4f);

    // A heading of 10 makes any later write to the orientation visible. With position-only true,
    // the orientation must not change whether the previous state is real, null or at time 0.
    m_Entity.SetHeading(10.0f);
    const D3DXMATRIX before = m_Entity.m_matOrientation;
    for (NetEntityState* previous : { &m_Previous, static_cast<NetEntityState*>(nullptr) })
    {
        UpdateEntityFromNetwork(previous, &m_Entity, &m_Current, false, true);
        EXPECT_EQ(m_Entity.m_matOrientation, before);
    }
    NetEntityState unset = m_Previous;
    unset.time = 0.0;
    UpdateEntityFromNetwork(&unset, &m_Entity, &m_Current, false, true);
    EXPECT_EQ(m_Entity.m_matOrientation, before);
}

// A null previous state and one at time 0 are both treated as absent. Position and rotation are
// then copied from the current state without a blend, although now 1150 would otherwise give s
// 0.5.
TEST_F(NetworkStateTest, WithoutAUsablePreviousStateTheEntityTakesTheCurrentOne)
{
    struct Case { const char* what; bool hasPrevious; };
    for (const Case& c : { Case{ "no previous state", false }, Case{ "previous state of time 0", true } })
    {
        NetEntityState previous = m_Previous;
        previous.time = 0.0;
        m_Entity.m_vPosition = D3DXVECTOR3(-5.0f, -5.0f, -5.0f);
        m_Entity.SetHeading(0.0f);
        m_Clock.m_Now = 1150.0;
        UpdateEntityFromNetwork(c.hasPrevious ? &previous : nullptr, &m_Entity, &m_Current, false, false);
        EXPECT_EQ(m_Entity.m_vPosition, m_Current.position) << c.what;
        EXPECT_NEAR(fabsf(Yaw()), kQuarterTurn, 1e-4f) << c.what;
    }
}

// Both animation IDs and their times are copied on every update. The fourth argument decides
// whether secondAngle goes to m_AnimSpeed and heading goes to m_Heading; while it is false, the -1
// markers stay untouched.
TEST_F(NetworkStateTest, AnimationComesFromTheCurrentStateAndSpeedAndHeadingOnlyWhenFull)
{
    m_Current.animationId1 = 4;
    m_Current.animationId2 = 9;
    m_Current.animationValue1 = 0.25f;
    m_Current.animationValue2 = 0.75f;
    m_Current.secondAngle = 0.3f;
    m_Current.heading = 135.0f;
    m_Entity.m_AnimSpeed = -1.0f;
    m_Entity.m_Heading = -1.0f;
    UpdateEntityFromNetwork(&m_Previous, &m_Entity, &m_Current, false, true);
    EXPECT_EQ(m_Entity.m_AnimIdA, 4);
    EXPECT_EQ(m_Entity.m_AnimIdB, 9);
    EXPECT_EQ(m_Entity.m_AnimTimeA, 0.25f);
    EXPECT_EQ(m_Entity.m_AnimTimeB, 0.75f);
    EXPECT_EQ(m_Entity.m_AnimSpeed, -1.0f);
    EXPECT_EQ(m_Entity.m_Heading, -1.0f);
    UpdateEntityFromNetwork(&m_Previous, &m_Entity, &m_Current, true, true);
    EXPECT_EQ(m_Entity.m_AnimSpeed, 0.3f);
    EXPECT_EQ(m_Entity.m_Heading, 135.0f);
}

// A null current state returns before any work and writes no console line. A state with a NaN in
// its position is refused as a whole, so even its animation ID is not taken, and an error naming
// the entity ID is logged.
TEST_F(NetworkStateTest, NothingWithoutACurrentStateOrWithOneThatIsNotANumber)
{
    m_Entity.m_vPosition = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    UpdateEntityFromNetwork(&m_Previous, &m_Entity, nullptr, true, false);
    EXPECT_EQ(m_Entity.m_vPosition, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(g_Console.m_Lines[0][0], 0);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    m_Current.position.y = nan;
    m_Current.animationId1 = 5;
    UpdateEntityFromNetwork(&m_Previous, &m_Entity, &m_Current, true, false);
    EXPECT_EQ(m_Entity.m_vPosition, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(m_Entity.m_AnimIdA, 0);
    EXPECT_STREQ(g_Console.m_Lines[0], "Error! Network state of entity 7 is not a number, ignored");
}

// With the variable nonzero, each update logs the entity ID, the current position, the rotation as
// x y z w, and the entity type 40.
TEST_F(NetworkStateTest, NetworkTrafficLogNamesTheEntityAndWhereItWent)
{
    gv_log_net_traffic = 1.0f;
    m_Clock.m_Now = 1200.0;
    UpdateEntityFromNetwork(&m_Previous, &m_Entity, &m_Current, false, true);
    EXPECT_STREQ(g_Console.m_Lines[0],
                 "Updating entity 7 from network (10.000000, 20.000000, 30.000000) (0.000000 0.707107 0.000000 "
                 "0.707107), 40");
}

// The method of gv_entity_blending_method: 1 the extrapolator, 2 position
// and rotation, 3 and more position only, below 1 the current state as it
// stands.
TEST_F(NetworkStateTest, BlendingMethodChoosesHowTheEntityIsPlaced)
{
    // The extrapolator is set by hand and read at 1150 first, which gives the position that method
    // 1 must produce.
    m_Clock.m_Now = 1150.0;
    Extrapolator& extrapolator = m_Entity.m_Extrapolator;
    extrapolator.SnapshotPosition = D3DXVECTOR3(70.0f, 80.0f, 90.0f);
    extrapolator.SnapshotVelocity = D3DXVECTOR3(0.5f, 0.0f, 0.0f);
    extrapolator.SnapshotTime = 1100.0;
    extrapolator.AimTime = 1200.0;
    extrapolator.UpdateTime = 100.0;
    D3DXVECTOR3 extrapolated;
    extrapolator.ReadPosition(1150.0, &extrapolated);

    // Methods below 1 take the current position without its rotation. Methods 2 and above place
    // the entity at s 0.5, and of those only method 2 turns it away from heading 0.
    struct Case { int method; D3DXVECTOR3 position; bool turns; };
    const Case kCases[] = {
        { -1, m_Current.position, false }, { 0, m_Current.position, false },
        { 1, extrapolated, false },
        { 2, 0.5f * m_Current.position, true },
        { 3, 0.5f * m_Current.position, false }, { 4, 0.5f * m_Current.position, false },
    };
    for (const Case& c : kCases)
    {
        NetEntityState previous = m_Previous;
        // Position and heading are reset on every pass so that each method's result is seen on its
        // own.
        m_Entity.m_vPosition = D3DXVECTOR3(-1.0f, -1.0f, -1.0f);
        m_Entity.SetHeading(0.0f);
        BlendEntityFromNetwork(&m_Entity, &previous, &m_Current, c.method);
        ExpectNear(m_Entity.m_vPosition, c.position, "method");
        EXPECT_EQ(fabsf(Yaw()) > 0.1f, c.turns) << c.method;
    }
}

// The feed is checked against an extrapolator given the same calls by hand.
TEST_F(NetworkStateTest, ExtrapolatorIsFedTheStateOrRestartedAfterAGap)
{
    // Each case starts from an extrapolator reset at 900 and compares it, field by field, with a
    // copy given the expected call by hand. A state 100 ms after the previous one adds a sample
    // stamped at its own time less the ping. A 1600 ms gap, or a 101-unit change in z between the
    // states, restarts the extrapolator at the current position, with times taken from the
    // previous state less the ping.
    struct Case { const char* what; double previousTime; D3DXVECTOR3 previousPosition; bool restarts; };
    const Case kCases[] = {
        { "next state", 1000.0, D3DXVECTOR3(0, 0, 0), false },
        { "1600 ms later", -500.0, D3DXVECTOR3(0, 0, 0), true },
        { "101 units away", 1000.0, D3DXVECTOR3(10.0f, 20.0f, -71.0f), true },
    };
    const double ping = 40.0;
    for (const Case& c : kCases)
    {
        m_Entity.m_Extrapolator = Extrapolator();
        m_Entity.m_Extrapolator.ResetPosition(900.0, 900.0, D3DXVECTOR3(0, 0, 0));
        Extrapolator expected = m_Entity.m_Extrapolator;
        NetEntityState previous = m_Previous;
        previous.time = c.previousTime;
        previous.position = c.previousPosition;
        FeedNetworkExtrapolator(&m_Entity, previous, m_Current, ping);
        if (c.restarts)
            expected.ResetPosition(previous.time - ping, previous.time, m_Current.position);
        else
            expected.AddPositionSample(m_Current.time - ping, m_Current.time, m_Current.position);
        const Extrapolator& fed = m_Entity.m_Extrapolator;
        EXPECT_EQ(fed.LastPacketTime, expected.LastPacketTime) << c.what;
        EXPECT_EQ(fed.LastPacketPosition, expected.LastPacketPosition) << c.what;
        EXPECT_EQ(fed.SnapshotTime, expected.SnapshotTime) << c.what;
        EXPECT_EQ(fed.SnapshotPosition, expected.SnapshotPosition) << c.what;
        EXPECT_EQ(fed.AimTime, expected.AimTime) << c.what;
        EXPECT_EQ(fed.AimPosition, expected.AimPosition) << c.what;
        EXPECT_EQ(fed.Latency, expected.Latency) << c.what;
        EXPECT_EQ(fed.UpdateTime, expected.UpdateTime) << c.what;
    }
}

// A serialized record is applied only when its type equals the entity's. Type 40 sets position and
// rotation; type 41 leaves the entity at (3, 4, 5) and logs the record's type, then the entity's,
// then the entity ID.
TEST_F(NetworkStateTest, SerializedCopyNeedsTheSameModelType)
{
    SerializedEntity state = { 40, D3DXVECTOR3(3.0f, 4.0f, 5.0f), TurnAboutY(kQuarterTurn) };
    m_Entity.SetFromSerializedEntity(state);
    EXPECT_EQ(m_Entity.m_vPosition, state.position);
    EXPECT_NEAR(fabsf(Yaw()), kQuarterTurn, 1e-4f);

    state.type = 41;
    state.position = D3DXVECTOR3(9.0f, 9.0f, 9.0f);
    m_Entity.SetFromSerializedEntity(state);
    EXPECT_EQ(m_Entity.m_vPosition, D3DXVECTOR3(3.0f, 4.0f, 5.0f));
    EXPECT_STREQ(g_Console.m_Lines[0],
                 "Error! Non-matching entity model IDs in CBaseEntity::SetFromSerializedEntity()! (41, 40) entity(7)");
}

// ---------------------------------------------------------------------------
// The physics object that carries a networked entity moves with it, except
// for the serialized copy, which is the record's alone.

namespace
{
    class NetworkPhysicsTest : public EntityUpdateTest
    {
    };
}

// The prop is given an impulse before its first frame, so the zero velocity checked later is not
// just its starting state. Method 0 with no previous state moves the rigid body to the current
// position and zeroes its linear velocity. SetFromSerializedEntity then moves only the entity, and
// the body stays where the network placement left it.
TEST_F(NetworkPhysicsTest, PlacementMovesTheRigidBodyAndStopsIt)
{
    CTestModel model(50, 1);
    CTestEntity prop(kPhysicsProp);
    Place(&prop, 30, 50, 100.0f);
    prop.m_Size = 10.0f;
    prop.m_vBodyImpulse = D3DXVECTOR3(50.0f, 0.0f, 0.0f);
    Frame();
    ASSERT_NE(prop.m_pRigidBody, nullptr);

    NetEntityState current = {};
    current.slot = 30;
    current.position = D3DXVECTOR3(200.0f, 1600.0f, 50.0f);
    current.rotation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    BlendEntityFromNetwork(&prop, nullptr, &current, 0);
    EXPECT_EQ(CHavok::GetBodyPosition(prop.m_pRigidBody), current.position);
    const D3DXVECTOR3 velocity = CHavok::GetBodyLinearVelocity(prop.m_pRigidBody);
    EXPECT_EQ(D3DXVec3Length(&velocity), 0.0f);

    SerializedEntity state = { 50, D3DXVECTOR3(-300.0f, 1600.0f, 0.0f), D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f) };
    prop.SetFromSerializedEntity(state);
    EXPECT_EQ(prop.m_vPosition, state.position);
    EXPECT_EQ(CHavok::GetBodyPosition(prop.m_pRigidBody), current.position);
}
