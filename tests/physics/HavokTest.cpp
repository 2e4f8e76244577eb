// tests/physics/HavokTest.cpp
//
// The physics world: its frame-time rule, the step, the ground and its rays,
// a prop that falls and settles, world resets and the world box.
#include "tests/support/PhysicsTestWorld.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineCore.h"
#include "models/MS3DWriter.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/physics/FakePhysicsOwners.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace
{

// Restores the console variables the frame-time rule reads.
struct SavedStepSettings
{
    // Each member copies its value when the guard is declared at the top of a test, so the
    // destructor can put back whatever the test changed.
    float average = gv_physics_num_frametimes_to_average;
    float speed = gv_worldspeed;
    int32_t fps = g_pEngineCore->m_UpdatesPerSecond;
    // Runs on every exit from the test body, including the return after a failed ASSERT, so the
    // next test starts with the same averaging count, world speed and update rate.
    ~SavedStepSettings()
    {
        gv_physics_num_frametimes_to_average = average;
        gv_worldspeed = speed;
        g_pEngineCore->m_UpdatesPerSecond = fps;
    }
};

// Feeds frames of the given lengths (ms) and returns the last step length.
double FeedFrames(const std::vector<double>& frames)
{
    double dt = 0.0;
    // TakeFrameTime is handed a time, not a length, so lengths become timestamps counted from the
    // last step time. After ClearFrameHistory, frames of 16 and 16 ms pass 16 and then 32.
    double now = CHavok::m_fLastStepTime;
    for (double frame : frames)
    {
        now += frame;
        dt = CHavok::TakeFrameTime(now);
    }
    return dt;
}

// Empties the history and zeroes the last step time, so a case averages only its own frames and
// its first timestamp equals its first frame length.
void ClearFrameHistory()
{
    CHavok::m_FrameTimes.clear();
    CHavok::m_fLastStepTime = 0.0;
}

}   // namespace

TEST(HavokFrameTime, AveragesTheClampedRecentFrames)
{
    SavedStepSettings saved;
    struct Case
    {
        const char*         name;
        float               average;
        float               speed;
        int32_t             fps;
        std::vector<double> frames;   // ms
        double              expected; // s
    };
    // Ten 16 ms frames fill a ten-frame average exactly, so its mean is 16 ms, or 0.016 s.
    const std::vector<double> steady(10, 16.0);
    std::vector<double> spike = steady;
    spike.push_back(250.0);
    std::vector<double> rising;
    for (int i = 1; i <= 12; ++i)
        rising.push_back(10.0 * i);   // the last six: 70..100 (100 clamped from 110 and 120)
    // In the spike case, the 250 ms frame is clamped to 100 ms, leaving nine 16s and the 100 in
    // the last ten: (9 x 16 + 100) / 10 = 24.4 ms, written as 0.016 + 0.0084. A count of -1 takes
    // its frame count from the update rate: six at 30 fps, one at 3 fps, where the last 120 ms
    // frame is clamped to 0.1 s.
    const Case kCases[] = {
        { "steady 16 ms frames", 10, 1.0f, 60, steady, 0.016 },
        { "a 250 ms frame enters as 100 ms", 10, 1.0f, 60, spike, 0.016 + 0.0084 },
        { "a frame of 0 ms enters as 1 ms", 1, 1.0f, 60, { 16.0, 0.0 }, 0.001 },
        { "automatic at 30 fps averages 6 frames", -1, 1.0f, 30, rising, (70 + 80 + 90 + 100 + 100 + 100) / 6000.0 },
        { "automatic at 3 fps averages 1 frame", -1, 1.0f, 3, rising, 0.1 },
        { "half world speed halves the step", 10, 0.5f, 60, steady, 0.008 },
        { "no frames to average steps nothing", 0, 1.0f, 60, steady, 0.0 },
        { "a stopped world steps nothing", 10, 0.0f, 60, steady, 0.0 },
        { "a negative world speed steps nothing", 10, -1.0f, 60, steady, 0.0 },
    };
    // Each case clears the history and sets all three inputs before its frames, so no case sees
    // frames or settings from the one before it.
    for (const Case& c : kCases)
    {
        ClearFrameHistory();
        gv_physics_num_frametimes_to_average = c.average;
        gv_worldspeed = c.speed;
        g_pEngineCore->m_UpdatesPerSecond = c.fps;
        EXPECT_NEAR(FeedFrames(c.frames), c.expected, 1e-9) << c.name;
    }
}

TEST(HavokFrameTime, ShrinksTheHistoryOneFrameAStep)
{
    SavedStepSettings saved;
    ClearFrameHistory();
    gv_physics_num_frametimes_to_average = 10;
    gv_worldspeed = 1.0f;
    std::vector<double> frames;
    for (int i = 1; i <= 10; ++i)
        frames.push_back(i);   // 1..10 ms
    FeedFrames(frames);
    // Lowering the count below the history length does not trim the history to five on the next
    // step; the checks below show it shrinking gradually.
    gv_physics_num_frametimes_to_average = 5;
    // The eleventh frame leaves 3..11: the mean is over the five oldest.
    EXPECT_NEAR(FeedFrames({ 11.0 }), (3 + 4 + 5 + 6 + 7) / 5000.0, 1e-9);
    // Ten frames plus the new one, less the two oldest, leave nine. While the history is longer
    // than the count, a step adds one frame and drops two, a net shrink of one.
    EXPECT_EQ(CHavok::m_FrameTimes.size(), 9u);
    // Each further 20 ms frame takes the size down by one, through 8, 7, 6 and 5; the loop ends
    // when the counter reaches 4.
    for (size_t expected = 8; expected >= 5; --expected)
    {
        FeedFrames({ 20.0 });
        EXPECT_EQ(CHavok::m_FrameTimes.size(), expected);
    }
    // At the count of five a new frame only replaces the oldest, so the size holds at five.
    FeedFrames({ 20.0 });
    EXPECT_EQ(CHavok::m_FrameTimes.size(), 5u);
}

class HavokWorldTest : public PhysicsWorldTest
{
protected:
    CFakePhysicsOwners m_Owners;
};

TEST_F(HavokWorldTest, AStepAdvancesTheGameTimeUnlessThereIsNothingToStep)
{
    SavedStepSettings saved;
    gv_physics_num_frametimes_to_average = 10;
    gv_worldspeed = 1.0f;
    // Zeroing the elapsed time makes it equal to the length of the single step that follows, which
    // the m_fTimeStep check compares against.
    CHavok::m_fElapsedMs = 0.0;
    // StepWorld takes its time from the fixture's clock; setting it 20 ms past the last step hands
    // the average one 20 ms frame.
    m_Clock.m_Now = CHavok::m_fLastStepTime + 20.0;
    CHavok::StepWorld();
    EXPECT_GT(CHavok::m_fElapsedMs, 0.0);
    EXPECT_NEAR(CHavok::m_fTimeStep * 1000.0, CHavok::m_fElapsedMs, 1e-9);

    double elapsed = CHavok::m_fElapsedMs;
    // A zero averaging count gives a frame time of 0, as in the table test. This step and the zero
    // and negative StepBy calls below therefore leave the elapsed time unchanged.
    gv_physics_num_frametimes_to_average = 0;
    m_Clock.m_Now += 20.0;
    CHavok::StepWorld();
    EXPECT_EQ(CHavok::m_fElapsedMs, elapsed);
    CHavok::StepBy(0.0);
    CHavok::StepBy(-1.0);
    EXPECT_EQ(CHavok::m_fElapsedMs, elapsed);
}

TEST_F(HavokWorldTest, ARayDownMeetsTheGroundTop)
{
    D3DXVECTOR3 normal(0.0f, 0.0f, 0.0f);
    // Cast straight down from y 2000 to 1000; it meets the ground's top at 1523.5 with the normal
    // pointing along +y.
    D3DXVECTOR3 hit = CHavok::CastRay(0.0f, 2000.0f, 0.0f, 0.0f, 1000.0f, 0.0f, &normal);
    EXPECT_NEAR(hit.x, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.y, 1523.5f, 1e-2f);
    EXPECT_NEAR(hit.z, 0.0f, 1e-3f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-4f);

    // A second ray, far from the origin, finds the ground top at the same height there too.
    hit = CHavok::CastRay(5000.0f, 3000.0f, -7000.0f, 5000.0f, 0.0f, -7000.0f, &normal);
    EXPECT_NEAR(hit.y, 1523.5f, 1e-2f);
}

TEST_F(HavokWorldTest, ARayThatMissesLeavesTheNormal)
{
    D3DXVECTOR3 normal(1.0f, 2.0f, 3.0f);
    // The ray stops at y 1600, above the ground top of 1523.5, so it hits nothing: every
    // coordinate is kRayMiss and the normal keeps its values.
    D3DXVECTOR3 hit = CHavok::CastRay(0.0f, 2000.0f, 0.0f, 0.0f, 1600.0f, 0.0f, &normal);
    EXPECT_EQ(hit, D3DXVECTOR3(CHavok::kRayMiss, CHavok::kRayMiss, CHavok::kRayMiss));
    EXPECT_EQ(normal, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
}

TEST_F(HavokWorldTest, NoWorldMeansMissesAndNoBodies)
{
    // With the world shut down, rays miss, AddPropBody returns null, stepping and resetting do
    // nothing and no body is counted; a null normal pointer is accepted.
    CHavok::Shutdown();
    D3DXVECTOR3 hit = CHavok::CastRay(0.0f, 2000.0f, 0.0f, 0.0f, 1000.0f, 0.0f, nullptr);
    EXPECT_EQ(hit.y, CHavok::kRayMiss);
    EXPECT_EQ(CHavok::AddPropBody(1, 40, -1, 0, 0, 0, 1, 1, false, 1, 1, 1, 0.05f, -1, 0, 1600, 0, 1, 0, 0, 0, 1),
              nullptr);
    CHavok::StepWorld();
    CHavok::ResetWorld();
    EXPECT_EQ(CHavok::CountBodies(), 0);
    CHavok::Init();   // for the fixture's teardown
}

TEST_F(HavokWorldTest, ADroppedPropComesToRestOnTheGround)
{
    MS3DFileData file;
    AddTestBox(&file, "*collision", -4, -4, -4, 4, 4, 4);
    CTestEntityModel model(40, file);
    // A box of half-size 4 is dropped from y 1560, so its underside starts 32.5 above the ground
    // top.
    btRigidBody* prop = CHavok::AddPropBody(1, 40, -1, 0, 0, 0, 1, 10.0f, false, 1, 1, 1, 0.05f, -1,
                                            10.0f, 1560.0f, 20.0f, 1, 0, 0, 0, 1);
    ASSERT_NE(prop, nullptr);
    EXPECT_STREQ(CHavok::GetBodyName(prop), kBodyNameProp);
    // 240 steps of 1/60 s give four seconds to fall and settle. The centre then rests one
    // half-size above the top, 1523.5 + 4 = 1527.5, and x may drift by up to the half-size.
    for (int i = 0; i < 240; ++i)
        CHavok::StepBy(1.0 / 60.0);
    D3DXVECTOR3 position = CHavok::GetBodyPosition(prop);
    EXPECT_NEAR(position.y, 1523.5f + 4.0f, 0.2f);
    EXPECT_NEAR(position.x, 10.0f, 4.0f);
    EXPECT_LT(prop->getLinearVelocity().length(), 0.1f);
    CHavok::RemoveBody(prop);
    EXPECT_EQ(CHavok::CountBodies(), 1);
}

TEST_F(HavokWorldTest, RaysPassThroughPropsAndStaticGeometry)
{
    MS3DFileData file;
    AddTestBox(&file, "*collision", -4, -4, -4, 4, 4, 4);
    CTestEntityModel model(40, file);
    // A prop at y 1600 and a world triangle shape at y 1700 both lie on the ray's path, yet the
    // ray still reports the ground top.
    ASSERT_NE(CHavok::AddPropBody(1, 40, -1, 0, 0, 0, 1, 1, true, 1, 1, 1, 0.05f, -1, 0, 1600, 0, 1, 0, 0, 0, 1),
              nullptr);
    EXPECT_GT(AddWorldCollisionTriShape(-1, 40, 0, 1700, 0, 1, 1, 1, false, IdentityMatrix()), 0);
    D3DXVECTOR3 hit = CHavok::CastRay(0.0f, 2000.0f, 0.0f, 0.0f, 1000.0f, 0.0f, nullptr);
    EXPECT_NEAR(hit.y, 1523.5f, 1e-2f);
}

TEST_F(HavokWorldTest, AResetLeavesOnlyTheGroundAndItsHoldersLetGo)
{
    MS3DFileData file;
    AddTestBox(&file, "*collision", -1, -1, -1, 1, 1, 1);
    CTestEntityModel model(40, file);
    // The same 900 names the owner's slot and goes to AddPropBody; after the reset the owner's
    // m_pRigidBody must be cleared.
    CFakePhysicsOwners::Owner& owner = m_Owners.Place(900, 40);
    owner.m_pRigidBody = CHavok::AddPropBody(1, 40, 900, 0, 0, 0, 1, 1, false, 1, 1, 1, 0.05f, -1,
                                             0, 1600, 0, 1, 0, 0, 0, 1);
    ASSERT_NE(owner.m_pRigidBody, nullptr);
    EXPECT_EQ(CHavok::CountBodies(), 2);
    CHavok::ResetWorld();
    EXPECT_EQ(CHavok::CountBodies(), 1);
    EXPECT_EQ(owner.m_pRigidBody, nullptr);
}

TEST_F(HavokWorldTest, ABodyThatLeavesTheWorldBoxIsRemovedAndItsOwnerLetsGo)
{
    MS3DFileData file;
    AddTestBox(&file, "*collision", -1, -1, -1, 1, 1, 1);
    CTestEntityModel model(40, file);
    CFakePhysicsOwners::Owner& owner = m_Owners.Place(901, 40);
    // The prop starts 15 units inside the world box's positive x face.
    const float start = CHavok::kWorldBoxHalf - 15.0f;
    owner.m_pRigidBody = CHavok::AddPropBody(1, 40, 901, 0, 0, 0, 1, 1, false, 1, 1, 1, 0.05f, -1,
                                             start, 3000, 0, 1, 0, 0, 0, 1);
    ASSERT_NE(owner.m_pRigidBody, nullptr);
    // At 600 units a second, each kFixedStep step moves it 10, taking the centre to kWorldBoxHalf
    // - 5 and then kWorldBoxHalf + 5.
    CHavok::SetBodyLinearVelocity(owner.m_pRigidBody, 600.0f, 0.0f, 0.0f);
    CHavok::StepBy(CHavok::kFixedStep);   // 10 units: still inside
    EXPECT_NE(owner.m_pRigidBody, nullptr);
    CHavok::StepBy(CHavok::kFixedStep);   // 20 units: out
    EXPECT_EQ(owner.m_pRigidBody, nullptr);
    EXPECT_EQ(CHavok::CountBodies(), 1);
}

TEST_F(HavokWorldTest, TheOwnersDropHookHearsOfARemovalAtTheBorder)
{
    MS3DFileData file;
    AddTestBox(&file, "*collision", -1, -1, -1, 1, 1, 1);
    CTestEntityModel model(40, file);
    // With no owner slot (-1), the prop starts one unit inside the negative z face.
    btRigidBody* body = CHavok::AddPropBody(1, 40, -1, 0, 0, 0, 1, 1, false, 1, 1, 1, 0.05f, -1,
                                            0, 1600, -CHavok::kWorldBoxHalf + 1.0f, 1, 0, 0, 0, 1);
    btRigidBody* held = body;
    // The hook receives the removed body and the pointer registered with it. It clears the holder
    // only while the holder still points at that body.
    CHavok::SetBodyDropCallback(body, [](btRigidBody* dropped, void* owner) {
        btRigidBody** holder = static_cast<btRigidBody**>(owner);
        if (*holder == dropped)
            *holder = nullptr;
    }, &held);
    // At -500 a second for 0.05 s the prop moves 25 units along -z, past the face.
    CHavok::SetBodyLinearVelocity(body, 0.0f, 0.0f, -500.0f);
    CHavok::StepBy(0.05);
    EXPECT_EQ(held, nullptr);
}

TEST_F(HavokWorldTest, GravityPullsAlongY)
{
    PhysicsBodySettings settings;
    settings.m_pShape = new btSphereShape(1.0f);
    settings.m_bOwnsShape = true;
    settings.m_Motion = PhysicsMotion::Dynamic;
    settings.m_Mass = 1.0f;
    settings.m_Name = kBodyNameProp;
    settings.m_Position = btVector3(0, 4000, 0);
    btRigidBody* body = CHavok::CreateBody(settings);
    ASSERT_NE(body, nullptr);
    // Six whole sub-steps: 0.1 s.
    for (int i = 0; i < 6; ++i)
        CHavok::StepBy(CHavok::kFixedStep);
    // From rest, 0.1 s under kGravity leaves a y velocity of kGravity x 0.1.
    EXPECT_NEAR(body->getLinearVelocity().y(), CHavok::kGravity * 0.1f, 1e-3f);
    // The new gravity is +10 along y, so the next 0.1 s adds 10 x 0.1 = 1.0 to the velocity.
    CHavok::SetGravity(10.0f);
    for (int i = 0; i < 6; ++i)
        CHavok::StepBy(CHavok::kFixedStep);
    EXPECT_NEAR(body->getLinearVelocity().y(), CHavok::kGravity * 0.1f + 1.0f, 1e-3f);
}

TEST_F(HavokWorldTest, KitMessagesBecomeOneConsoleLine)
{
    CHavok::OnHavokMessage("ab", nullptr);
    EXPECT_FALSE(ConsoleHas("Havok Message - (ab)"));
    // The newline becomes a space, so the message lands on one console line.
    CHavok::OnHavokMessage("first\nsecond", nullptr);
    EXPECT_TRUE(ConsoleHas("Havok Message - (first second)"));
}

TEST_F(HavokWorldTest, TheLayerFilterFollowsTheRagdollVehicleSwitch)
{
    float saved = gv_ragdoll_vehicle_collision_disable;
    // By default ragdolls hit vehicles, the static layer ignores ray casts, and static meets
    // static.
    EXPECT_TRUE(CHavok::LayersCollide(kLayerRagdollFirst, kLayerVehicle));
    EXPECT_FALSE(CHavok::LayersCollide(kLayerStatic, kLayerRayCast));
    EXPECT_TRUE(CHavok::LayersCollide(kLayerStatic, kLayerStatic));
    // Each change of the switch is followed by ResetWorld before the filter is checked again.
    gv_ragdoll_vehicle_collision_disable = 1.0f;
    CHavok::ResetWorld();
    EXPECT_FALSE(CHavok::LayersCollide(kLayerRagdollFirst, kLayerVehicle));
    gv_ragdoll_vehicle_collision_disable = saved;
    CHavok::ResetWorld();
    EXPECT_TRUE(CHavok::LayersCollide(kLayerRagdollFirst, kLayerVehicle));
    // A layer of -1 or of kNumCollisionLayers lies outside the range and collides with nothing.
    EXPECT_FALSE(CHavok::LayersCollide(-1, 3));
    EXPECT_FALSE(CHavok::LayersCollide(3, kNumCollisionLayers));
}
