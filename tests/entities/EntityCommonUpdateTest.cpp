// tests/entities/EntityCommonUpdateTest.cpp
//
// The shared per-frame update on real physics bodies: which physics object
// each class gets at which distance, the bodies it makes, follows and drops,
// the wreck split, timers at world speed 1 and 2, doors, the distance fade,
// the ground corners, the kill outside the world square, the drawing
// decision and the fire of burning wrecks.
#include "engine/Console.h"
#include "entities/EntityCommonUpdate.h"

#include "engine/CallJournal.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"
#include "models/D3DSkinnedMesh.h"
#include "physics/CharacterBody.h"
#include "physics/Havok.h"
#include "physics/VehicleInstance.h"
#include "render/Camera.h"
#include "tests/support/WorldHarness.h"
#include "tools/fixtures/TestCarDefinition.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/SavedWorldState.h"
#include "world/VehicleSeats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
    const int kSoldierType = 100;
    const int kCarType = 176;     // a treaded vehicle type the shared update drives near the camera
    const int kPropType = 50;

    // Registers type 100 as a human and type 176 as a treaded vehicle tied to the name Sedan, and
    // installs a test definition of that name at index 3 of the vehicle definitions.
    class CommonUpdateTest : public EntityUpdateTest
    {
    protected:
        void SetUp() override
        {
            EntityUpdateTest::SetUp();
            SetPhysicsType(kSoldierType, kPhysicsHuman);
            SetPhysicsType(kCarType, kPhysicsTreaded, "Sedan");
            g_VehicleDefinitions[3] = MakeTestCarDefinition("Sedan");
            // Cleared last, so the journal a test reads holds only calls made after setup.
            ClearCallJournal();
        }
    };
}

// ---------------------------------------------------------------------------
// The physics object of each class by distance and state.

TEST_F(CommonUpdateTest, PhysicsObjectFollowsClassDistanceAndState)
{
    // Situation letters: d dead, s seated, c controlled by the player, v the
    // player's vehicle, n connected to a server, l kept on this side.
    // Object: r rigid body, v vehicle, c character body, - none.
    struct Case
    {
        const char* what;
        int         physics;
        int         type;
        float       distance;
        const char* situation;
        char        object;
    };
    // The pairs 80/81 and 349/350 pin the cut-offs: a character body up to 80 units, a vehicle
    // below 350. Being controlled, or being the player's vehicle, keeps the object at any
    // distance. A dead or seated soldier gets none even when near. When connected, only an entity
    // listed as locally controlled gets an object.
    const Case kCases[] = {
        { "prop far away", kPhysicsProp, kPropType, 5000, "", 'r' },
        { "soldier at 80", kPhysicsHuman, kSoldierType, 80, "", 'c' },
        { "soldier at 81", kPhysicsHuman, kSoldierType, 81, "", '-' },
        { "controlled soldier far", kPhysicsHuman, kSoldierType, 900, "c", 'c' },
        { "dead soldier near", kPhysicsHuman, kSoldierType, 10, "d", '-' },
        { "seated soldier near", kPhysicsHuman, kSoldierType, 10, "s", '-' },
        { "vehicle at 349", kPhysicsTreaded, kCarType, 349, "", 'v' },
        { "vehicle at 350", kPhysicsTreaded, kCarType, 350, "", '-' },
        { "player's vehicle far", kPhysicsTreaded, kCarType, 2000, "v", 'v' },
        { "vehicle type outside 175..182", kPhysicsTreaded, 174, 10, "", '-' },
        { "building near", kPhysicsBuilding, 60, 10, "", '-' },
        { "rocket prop", kPhysicsProp, 106, 10, "", '-' },
        { "connected, shown prop", kPhysicsProp, kPropType, 10, "n", '-' },
        { "connected, own soldier", kPhysicsHuman, kSoldierType, 10, "nl", 'c' },
    };
    for (const Case& c : kCases)
    {
        // Both entities are rebuilt for each case; the driver is placed only in the
        // player's-vehicle case.
        CTestEntity entity(c.physics);
        CTestEntity driver(kPhysicsHuman);
        Place(&entity, 10, c.type, c.distance);
        auto is = [&c](char letter) { return strchr(c.situation, letter) != nullptr; };
        entity.m_State = is('d') ? kStateDead : 0;
        entity.m_Seat = is('s') ? 3 : -1;
        if (is('c'))
            g_pControlledEntity = &entity;
        if (is('v'))
        {
            Place(&driver, 11, kSoldierType, 0.0f);
            driver.m_Seat = 0;
            // Entity 10 and driver 11 are joined in seat entry 0, and the driver is controlled,
            // which makes the car the player's vehicle.
            g_SeatTable[0] = SeatEntry{ 10, 11, 0 };
            g_pControlledEntity = &driver;
        }
        Services().connected = is('n');
        Services().locallyControlled = is('l') ? std::vector<int>{ 10 } : std::vector<int>{};

        // A single UpdateCommon call, not a whole frame, decides the object.
        entity.UpdateCommon();
        EXPECT_EQ(entity.m_bUseRigidBody, c.object == 'r') << c.what;
        EXPECT_EQ(entity.m_bUseVehicle, c.object == 'v') << c.what;
        EXPECT_EQ(entity.m_bUseCharacterBody, c.object == 'c') << c.what;
        EXPECT_FALSE(entity.m_bUsePartBodies) << c.what;

        // Whatever bodies the case made are taken out of the world and the shared globals are
        // reset, so each case starts from the same state.
        CHavok::RemoveVehicle(entity.m_pVehicle);
        CHavok::RemoveBody(entity.m_pRigidBody);
        if (entity.m_pCharacterBody)
            CHavok::RemoveBody(entity.m_pCharacterBody->m_pRigidBody);
        g_pEntities[10] = g_pEntities[11] = nullptr;
        g_pControlledEntity = nullptr;
        g_SeatTable[0] = SeatEntry();
    }
}

TEST_F(CommonUpdateTest, SoldierGetsACharacterBodyNearTheCameraAndLosesItFarAway)
{
    CTestEntity soldier(kPhysicsHuman);
    Place(&soldier, 20, kSoldierType, 40.0f);
    // The count taken before the frame shows the update adds exactly one body, the character's,
    // and takes it away again when it drops the object.
    const int before = CHavok::CountBodies();
    Frame();
    ASSERT_NE(soldier.m_pCharacterBody, nullptr);
    EXPECT_EQ(soldier.m_pRigidBody, nullptr);   // a soldier never has a rigid body from this update
    EXPECT_EQ(CHavok::CountBodies(), before + 1);

    // After a physics step, the next frame copies the character body's position back into the
    // entity.
    CHavok::StepBy(1.0 / 30.0);
    Frame();
    const D3DXVECTOR3 body = CHavok::GetCharacterPosition(soldier.m_pCharacterBody);
    EXPECT_EQ(soldier.m_vPosition, body);

    // At 500 units the soldier is past the 80-unit reach, so its body is dropped.
    soldier.m_vPosition = m_Camera + D3DXVECTOR3(500.0f, 0.0f, 0.0f);
    soldier.m_CameraDistance = 500.0f;
    Frame();
    EXPECT_EQ(soldier.m_pCharacterBody, nullptr);
    EXPECT_EQ(CHavok::CountBodies(), before);
}

TEST_F(CommonUpdateTest, ImpactDamageGoesToTheSoldierOnceThroughItsCharacterBody)
{
    CTestEntity soldier(kPhysicsHuman);
    Place(&soldier, 20, kSoldierType, 40.0f);
    Frame();
    ASSERT_NE(soldier.m_pCharacterBody, nullptr);
    // 12.7 becomes 12 whole points and is doubled at the pelvis to 24, leaving 76 of 100. The
    // frame then zeroes the impact and sets the attacker to -1. That is why a second frame deals
    // nothing and the history keeps one entry.
    soldier.AddImpactDamage(12.7f, 1.0f, 0.0f, 0.0f, 5);
    ClearCallJournal();
    Frame();
    EXPECT_EQ(soldier.m_Health, 100 - 12 * 2);   // whole points, doubled at the pelvis
    EXPECT_EQ(soldier.m_DamageHistory.size(), 1u);
    EXPECT_EQ(soldier.m_ImpactDamage, 0.0f);
    EXPECT_EQ(soldier.m_ImpactAttacker, -1);
    ClearCallJournal();
    Frame();
    EXPECT_EQ(soldier.m_Health, 100 - 12 * 2);
    EXPECT_EQ(soldier.m_DamageHistory.size(), 1u);
}

TEST_F(CommonUpdateTest, PropKeepsItsRigidBodyFarAwayAndFollowsIt)
{
    CTestModel model(kPropType, 1);
    CTestEntity prop(kPhysicsProp);
    Place(&prop, 30, kPropType, 5000.0f);
    // Starting at 1700 gives the body room to fall during the ten physics steps below; the prop
    // keeps its rigid body even at 5000 units.
    prop.m_vPosition.y = 1700.0f;
    prop.m_Size = 10.0f;
    Frame();
    ASSERT_NE(prop.m_pRigidBody, nullptr);
    // A body made by this update starts with no impulse.
    EXPECT_EQ(prop.m_vBodyImpulse, D3DXVECTOR3(0, 0, 0));
    const float start = prop.m_vPosition.y;
    for (int i = 0; i < 10; ++i)
    {
        CHavok::StepBy(1.0 / 30.0);
        Frame();
    }
    EXPECT_LT(prop.m_vPosition.y, start);   // it falls with its body
    EXPECT_EQ(prop.m_vPosition, CHavok::GetBodyPosition(prop.m_pRigidBody));
}

TEST_F(CommonUpdateTest, VehicleIsDrivenByPhysicsNearTheCameraOnly)
{
    CTestModel model(kCarType, 1);
    CTestEntity car(kPhysicsTreaded);
    // 100 units is inside the 350-unit vehicle range. A vehicle adds more than one body, so the
    // test checks only that the count rises. It then checks that the count returns to the start
    // once the car is 1000 units away.
    Place(&car, 40, kCarType, 100.0f);
    const int before = CHavok::CountBodies();
    Frame();
    ASSERT_NE(car.m_pVehicle, nullptr);
    EXPECT_GT(CHavok::CountBodies(), before);
    EXPECT_EQ(car.m_vPosition, CHavok::GetVehiclePosition(car.m_pVehicle));

    car.m_vPosition = m_Camera + D3DXVECTOR3(1000.0f, 0.0f, 0.0f);
    car.m_CameraDistance = 1000.0f;
    Frame();
    EXPECT_EQ(car.m_pVehicle, nullptr);
    EXPECT_EQ(CHavok::CountBodies(), before);
}

// A world reset drops every body; each holder forgets its handle and the
// next frame makes a new object.
TEST_F(CommonUpdateTest, EntitiesForgetEveryBodyAWorldResetDrops)
{
    // Type 10's wreck model is 70; its three joints give three part bodies.
    CTestModel carModel(kCarType, 1);
    CTestModel propModel(kPropType, 1);
    CTestModel wreckModel(70, 3);
    CTestEntity soldier(kPhysicsHuman);
    CTestEntity car(kPhysicsTreaded);
    CTestEntity prop(kPhysicsProp);
    CTestEntity wreck(kPhysicsTreaded);
    Place(&soldier, 1, kSoldierType, 20.0f);
    Place(&car, 2, kCarType, 60.0f);
    Place(&prop, 3, kPropType, 100.0f);
    Place(&wreck, 4, 10, 150.0f);
    prop.m_Size = wreck.m_Size = 10.0f;
    // The wreck is dead from the start, so the first frame splits it.
    wreck.m_State = kStateDead;
    Frame();
    ASSERT_NE(soldier.m_pCharacterBody, nullptr);
    ASSERT_NE(car.m_pVehicle, nullptr);
    ASSERT_NE(prop.m_pRigidBody, nullptr);
    ASSERT_EQ(wreck.m_PartBodies.size(), 3u);

    // The reset alone clears every holder's handle, with no frame in between.
    CHavok::ResetWorld();
    EXPECT_EQ(soldier.m_pCharacterBody, nullptr);
    EXPECT_EQ(car.m_pVehicle, nullptr);
    EXPECT_EQ(prop.m_pRigidBody, nullptr);
    EXPECT_TRUE(wreck.m_PartBodies.empty());

    Frame();
    EXPECT_NE(soldier.m_pCharacterBody, nullptr);
    EXPECT_NE(car.m_pVehicle, nullptr);
    EXPECT_NE(prop.m_pRigidBody, nullptr);
    // The wreck keeps its wrecked state across the reset, so it is not split again.
    EXPECT_EQ(Services().explosions.size(), 1u);   // the wreck is not split and blown up again
}

// ---------------------------------------------------------------------------
// Wrecks.

TEST_F(CommonUpdateTest, WreckSplitsIntoItsPartsOnceWithOneExplosion)
{
    // With no joints the wreck warns and neither splits nor explodes. With no physics world the
    // split is still marked done and explodes once, but makes no bodies. Five frames show each of
    // these happens only once.
    struct Case { const char* what; int joints; bool world; size_t bodies; size_t explosions; bool warned; };
    const Case kCases[] = {
        { "three parts", 3, true, 3, 1, false },
        { "model without joints", 0, true, 0, 0, true },
        { "no physics world", 3, false, 0, 1, false },
    };
    for (const Case& c : kCases)
    {
        CTestModel model(70, c.joints);   // the wreck model of type 10
        CTestEntity wreck(kPhysicsTreaded);
        Place(&wreck, 50, 10, 150.0f);
        wreck.m_Size = 10.0f;
        wreck.m_State = kStateDead;
        // The world pointer is saved so it can be put back after the frames, whichever case ran.
        btDiscreteDynamicsWorld* world = CHavok::m_pWorld;
        if (!c.world)
            CHavok::m_pWorld = nullptr;
        Services().explosions.clear();
        // The console is wiped so the warning count belongs to this case only.
        memset(g_Console.m_Lines, 0, sizeof(g_Console.m_Lines));
        for (int frame = 0; frame < 5; ++frame)
            Frame();
        CHavok::m_pWorld = world;

        EXPECT_TRUE(wreck.m_bWrecked) << c.what;
        EXPECT_TRUE(wreck.m_bBurning) << c.what;
        EXPECT_TRUE(wreck.m_bUsePartBodies) << c.what;
        EXPECT_EQ(wreck.m_PartBodies.size(), c.bodies) << c.what;
        for (btRigidBody* body : wreck.m_PartBodies)
            EXPECT_NE(body, nullptr) << c.what;
        EXPECT_EQ(Services().explosions.size(), c.explosions) << c.what;
        EXPECT_EQ(CountConsoleLines("has no model parts to break into"), c.warned ? 1 : 0) << c.what;
        // The wreck's position follows its first part body.
        if (c.bodies > 0)
            EXPECT_EQ(wreck.m_vPosition, CHavok::GetBodyPosition(wreck.m_PartBodies[0])) << c.what;

        for (btRigidBody* body : wreck.m_PartBodies)
            CHavok::RemoveBody(body);
        g_pEntities[50] = nullptr;
    }
}

TEST_F(CommonUpdateTest, RespawnedWreckDropsItsPartsAndMaySplitAgain)
{
    CTestModel model(70, 2);
    CTestEntity wreck(kPhysicsTreaded);
    Place(&wreck, 50, 10, 150.0f);
    wreck.m_Size = 10.0f;
    wreck.m_State = kStateDead;
    Frame();
    ASSERT_EQ(wreck.m_PartBodies.size(), 2u);
    const int withParts = CHavok::CountBodies();

    // Leaving the dead state with the wreck flags cleared drops both part bodies on the next
    // frame. Dying again splits the wreck anew and brings the explosion count to two.
    wreck.m_State = 0;   // what a respawn does
    wreck.m_bWrecked = wreck.m_bBurning = false;
    Frame();
    EXPECT_TRUE(wreck.m_PartBodies.empty());
    EXPECT_EQ(CHavok::CountBodies(), withParts - 2);

    wreck.m_State = kStateDead;
    Frame();
    EXPECT_EQ(wreck.m_PartBodies.size(), 2u);
    EXPECT_EQ(Services().explosions.size(), 2u);
}

TEST_F(CommonUpdateTest, BurningWreckThrowsFireAtItsOwnPaceAndOnlyNearTheCamera)
{
    CTestEntity wreck(kPhysicsHelicopter);
    // A dead entity at 100 units starts burning on the first frame.
    Place(&wreck, 60, 20, 100.0f);   // "the rest": four times five flames
    wreck.m_State = kStateDead;
    Frame();
    // The first burst holds one rising smoke, between 1 and 20 flames, and one smoke of kind 22
    // for each flame.
    EXPECT_EQ(CountParticles(16), 1);
    const int flames = CountParticles(8);
    EXPECT_GT(flames, 0);
    EXPECT_LE(flames, 20);
    EXPECT_EQ(CountParticles(22), flames);   // smoke odds 1: one smoke for each flame

    Services().particles.clear();
    Frame(100.0);   // within 150 ms of the last burst
    EXPECT_TRUE(Services().particles.empty());
    Frame(60.0);    // 160 ms: a burst, but the rising smoke waits 250 ms
    EXPECT_GT(CountParticles(8), 0);
    EXPECT_EQ(CountParticles(16), 0);

    // Once the wreck is moved out of range, it throws nothing even 400 ms after its last burst.
    Services().particles.clear();
    wreck.m_vPosition = m_Camera + D3DXVECTOR3(7600.0f, 0.0f, 0.0f);   // beyond 500 x 15
    wreck.m_CameraDistance = 7600.0f;
    Frame(400.0);
    EXPECT_TRUE(Services().particles.empty());
}

// ---------------------------------------------------------------------------
// Emitter points.

TEST_F(CommonUpdateTest, EmitterPointsSurviveModelsWithoutVerticesOrWithBadBones)
{
    struct Case { const char* what; bool clearVertices; float bone; bool warned; float w; };
    // A bone of -2 means the model's bones are left as built; any other value is written into
    // every vertex's first bone index. A bad bone warns and gives each point w = -1; the good
    // model gives w = 0.
    const Case kCases[] = {
        { "good model", false, -2.0f, false, 0.0f },
        { "no vertices", true, -2.0f, true, 0.0f },
        { "bone past the skeleton", false, 99.0f, true, -1.0f },
        { "negative bone", false, -7.0f, true, -1.0f },
    };
    for (const Case& c : kCases)
    {
        CTestModel model(kSoldierType, 1);
        if (c.clearVertices)
            model.m_pMesh->m_SourceVertices.clear();
        if (c.bone != -2.0f)
            for (SkinnedVertex& v : model.m_pMesh->m_SourceVertices)
                v.boneIndices[0] = c.bone;
        CTestEntity soldier(kPhysicsHuman);
        soldier.m_Type = kSoldierType;
        memset(g_Console.m_Lines, 0, sizeof(g_Console.m_Lines));
        // FillEmitterPoints is called directly, before the entity is placed.
        soldier.FillEmitterPoints();
        EXPECT_EQ(ConsoleHas("WARNING! Model of entity type 100"), c.warned) << c.what;
        for (const D3DXVECTOR4& point : soldier.m_EmitterPoints)
            EXPECT_EQ(point.w, c.w) << c.what;

        // The fire of a burning body takes every point without reading past the bones.
        soldier.m_bBurning = true;
        Place(&soldier, 70, kSoldierType, 10.0f);
        // 200 ms is long enough for a burst, and every case must produce finite positions.
        Frame(200.0);
        EXPECT_GT(CountParticles(8), 0) << c.what;
        for (const HarnessServices::Particle& p : Services().particles)
            EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y)) << c.what;
        Services().particles.clear();
        if (soldier.m_pCharacterBody)
            CHavok::RemoveBody(soldier.m_pCharacterBody->m_pRigidBody);
        g_pEntities[70] = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Timers, doors and fade.

TEST_F(CommonUpdateTest, MuzzleFlashWindowAndSmokeLifeFollowTheWorldSpeed)
{
    struct Case { float worldSpeed; double sinceShot; bool flash; };
    // The flash window is 40 ms at world speed 1 and 20 ms at speed 2. So 39 and 19 ms after the
    // shot still flash, while 41 and 21 ms do not.
    const Case kCases[] = {
        { 1.0f, 39.0, true }, { 1.0f, 41.0, false }, { 2.0f, 19.0, true }, { 2.0f, 21.0, false },
    };
    for (const Case& c : kCases)
    {
        gv_worldspeed = c.worldSpeed;
        CTestEntity soldier(kPhysicsHuman);
        // At 500 units the soldier gets no character body, so only the timers matter here.
        Place(&soldier, 80, kSoldierType, 500.0f);
        m_pHarness->Advance(1000.0);
        soldier.m_LastShotTime = Now() - c.sinceShot;
        soldier.UpdateCommon();
        EXPECT_EQ(soldier.m_bRecentlyFired, c.flash) << c.worldSpeed << " " << c.sinceShot;
        g_pEntities[80] = nullptr;
    }

    for (float worldSpeed : { 1.0f, 2.0f })
    {
        gv_worldspeed = worldSpeed;
        Services().particles.clear();
        CTestEntity wreck(kPhysicsTreaded);
        Place(&wreck, 81, 20, 100.0f);
        wreck.m_State = kStateDead;
        Frame();
        ASSERT_EQ(CountParticles(16), 1);
        const float life = Services().particles[0].lifeMs;   // the rising smoke comes first
        // Rising smoke lives 13 to 16 s divided by the world speed, for example 6.5 to 8 s at
        // speed 2. Each smoke of kind 22 lives exactly 3 s divided by the speed.
        EXPECT_GE(life, 13000.0f / worldSpeed);
        EXPECT_LE(life, 16000.0f / worldSpeed);
        for (const HarnessServices::Particle& p : Services().particles)
            if (p.kind == 22)
                EXPECT_FLOAT_EQ(p.lifeMs, 3000.0f / worldSpeed);
        g_pEntities[81] = nullptr;
    }
}

TEST_F(CommonUpdateTest, FlashCountsDownByTheTimePassed)
{
    CTestEntity soldier(kPhysicsHuman);
    Place(&soldier, 80, kSoldierType, 500.0f);
    Frame();
    // 30 ms of frame takes 100 down to 70; while the engine is paused, the same 30 ms takes
    // nothing off.
    soldier.m_FlashLightRemaining = 100.0;
    Frame(30.0);
    EXPECT_DOUBLE_EQ(soldier.m_FlashLightRemaining, 70.0);
    g_Engine.m_Paused = true;
    Frame(30.0);
    EXPECT_DOUBLE_EQ(soldier.m_FlashLightRemaining, 70.0);
}

TEST_F(CommonUpdateTest, DoorsSwingAtTheirRateAndBuildingDoorsShutAfterFiveSeconds)
{
    const float kDegree = 0.017453292f;
    struct Case { const char* what; int physics; int type; float worldSpeed; float degreesPerFrame; bool shuts; };
    // At speed 1 a building door swings 2.4 degrees per frame and a vehicle hatch 1.2; speed 2
    // doubles the door to 4.8. After 81 frames, either has swung past a quarter turn and is held
    // at kDoorOpenAngle.
    const Case kCases[] = {
        { "building door", kPhysicsBuilding, 25, 1.0f, 2.4f, true },
        { "building door at speed 2", kPhysicsBuilding, 41, 2.0f, 4.8f, true },
        { "vehicle hatch", kPhysicsTreaded, 9, 1.0f, 1.2f, false },
    };
    for (const Case& c : kCases)
    {
        gv_worldspeed = c.worldSpeed;
        CTestEntity entity(c.physics);
        Place(&entity, 90, c.type, 1000.0f);
        entity.m_bOpen = true;
        entity.m_OpenTime = Now();
        Frame();
        EXPECT_NEAR(entity.m_OpenAngle, c.degreesPerFrame * kDegree, 1e-5f) << c.what;
        for (int i = 0; i < 80; ++i)
            Frame();
        EXPECT_FLOAT_EQ(entity.m_OpenAngle, kDoorOpenAngle) << c.what;   // stops a quarter turn open
        EXPECT_TRUE(entity.m_bOpen) << c.what;                            // 2.7 s: not yet shut

        // Exactly 5000 ms after opening, the door is still open. One more millisecond shuts the
        // building doors, while the hatch stays open.
        m_pHarness->SetNow(entity.m_OpenTime + 5000.0);
        Frame(0.0);
        EXPECT_TRUE(entity.m_bOpen) << c.what;
        Frame(1.0);
        EXPECT_EQ(entity.m_bOpen, !c.shuts) << c.what;
        if (c.shuts)
        {
            Frame();
            EXPECT_LT(entity.m_OpenAngle, kDoorOpenAngle) << c.what;
            // Once shut, the door swings back and reaches exactly 0 within 200 frames.
            for (int i = 0; i < 200; ++i)
                Frame();
            EXPECT_EQ(entity.m_OpenAngle, 0.0f) << c.what;
        }
        g_pEntities[90] = nullptr;
    }
}

TEST_F(CommonUpdateTest, OtherTypesNeverStayOpenAndTheSpinnerFollowsTheEngineClock)
{
    // Types 30 and 31 are never left open. Type 30's angle comes from the engine's second clock: a
    // clock of 0.5 gives 1.5.
    CTestEntity spinner(kPhysicsBuilding);
    CTestEntity other(kPhysicsBuilding);
    Place(&spinner, 91, 30, 1000.0f);
    Place(&other, 92, 31, 1000.0f);
    spinner.m_bOpen = other.m_bOpen = true;
    g_Engine.m_Clock2 = 0.5f;
    Frame();
    EXPECT_FALSE(spinner.m_bOpen);
    EXPECT_FALSE(other.m_bOpen);
    EXPECT_FLOAT_EQ(spinner.m_OpenAngle, 1.5f);
}

TEST_F(CommonUpdateTest, DistanceFadesOrCutsOffInModelDiameters)
{
    struct Case { bool fade; float ratio; float amount; bool inView; bool beyond; };
    // The model diameter is 0.225 x 10 x 2 = 4.5 units. The cases fit a fade that runs linearly
    // from 44 to 77 diameters: 60.5 is halfway at -0.5, and 76 gives -32/33. At 78 the entity is
    // out of view. Without fading, it is cut off past 44 diameters instead.
    const Case kCases[] = {
        { true, 40.0f, 0.0f, true, false },   { true, 60.5f, -0.5f, true, false },
        { true, 76.0f, -32.0f / 33.0f, true, false }, { true, 78.0f, -1.0f, false, false },
        { false, 43.5f, 0.0f, true, false },  { false, 44.5f, 0.0f, true, true },
    };
    const float diameter = 0.225f * 10.0f * 2.0f;
    for (const Case& c : kCases)
    {
        CTestEntity building(kPhysicsBuilding);
        Place(&building, 95, 60, c.ratio * diameter);
        building.m_Size = 10.0f;
        building.m_bFadeWithDistance = c.fade;
        Frame();
        EXPECT_NEAR(building.m_FadeAmount, c.amount, 1e-4f) << c.ratio;
        EXPECT_EQ(building.m_bInView, c.inView) << c.ratio;
        EXPECT_EQ(building.m_bBeyondDrawDistance, c.beyond) << c.ratio;
        g_pEntities[95] = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Placement and drawing decision.

TEST_F(CommonUpdateTest, GroundCornersCloseTheOutlineWithTheFirstCorner)
{
    struct Case { float heading; float corner1x; float corner1z; };
    // Heading 0 puts corner 1 at -17.5, 52.5 from the centre; a quarter turn moves it to -52.5,
    // -17.5. Corner 4 repeats corner 0 so the outline closes.
    const Case kCases[] = { { 0.0f, -17.5f, 52.5f }, { 90.0f, -52.5f, -17.5f } };
    for (const Case& c : kCases)
    {
        CTestEntity car(kPhysicsTreaded);
        Place(&car, 96, 174, 1000.0f);   // not driven by physics: no vehicle to follow
        car.SetHeading(c.heading);
        Frame();
        const float x = car.m_vPosition.x;
        const float z = car.m_vPosition.z;
        EXPECT_NEAR(car.m_vCorners[1][0] - x, c.corner1x, 1e-3f) << c.heading;
        EXPECT_NEAR(car.m_vCorners[1][1] - z, c.corner1z, 1e-3f) << c.heading;
        EXPECT_EQ(car.m_vCorners[4][0], car.m_vCorners[0][0]) << c.heading;
        EXPECT_EQ(car.m_vCorners[4][1], car.m_vCorners[0][1]) << c.heading;
        g_pEntities[96] = nullptr;
    }
}

TEST_F(CommonUpdateTest, EntityLeavingTheWorldSquareIsKilledOfflineOnly)
{
    struct Case { float x; float z; bool dead; bool connected; bool killed; };
    // The world square reaches 25600 units each way. At 25600 on x, or -25600 on z, a living
    // entity is killed; at 25599 it is not. An entity already dead far outside is not killed
    // again, and none is killed while connected.
    const Case kCases[] = {
        { 25600.0f, 0.0f, false, false, true },  { 25599.0f, 0.0f, false, false, false },
        { 0.0f, -25600.0f, false, false, true }, { 30000.0f, 0.0f, true, false, false },
        { 25600.0f, 0.0f, false, true, false },
    };
    for (const Case& c : kCases)
    {
        CTestEntity soldier(kPhysicsHuman);
        Place(&soldier, 97, kSoldierType, 1000.0f);
        soldier.m_vPosition = D3DXVECTOR3(c.x, 1600.0f, c.z);
        soldier.m_State = c.dead ? kStateDead : 0;
        Services().connected = c.connected;
        ClearCallJournal();
        soldier.UpdateCommon();
        // Killed means health 0 and the dead state together.
        EXPECT_EQ(soldier.m_Health == 0 && soldier.m_State == kStateDead, c.killed) << c.x << ", " << c.z;
        g_pEntities[97] = nullptr;
    }
}

TEST_F(CommonUpdateTest, DrawingDecisionFollowsViewControlDisplayAndFog)
{
    CTestEntity soldier(kPhysicsHuman);
    Place(&soldier, 98, kSoldierType, 100.0f);
    soldier.m_Size = 20.0f;
    g_Engine.m_ViewPlane = D3DXPLANE{ 0.0f, 0.0f, 0.0f, 1.0f };   // everything lies behind
    Frame();
    EXPECT_FALSE(soldier.m_bInView);
    soldier.m_CameraDistance = 8.0f;                        // inside its sphere: 1.1 x 20 x 0.405
    // 1.1 x 20 x 0.405 comes to 8.91 units, so a camera 8 units away lies within the sphere.
    soldier.m_vPosition = m_Camera + D3DXVECTOR3(8.0f, 0.0f, 0.0f);
    Frame();
    EXPECT_TRUE(soldier.m_bInView);
    soldier.m_CameraDistance = 100.0f;
    soldier.m_vPosition = m_Camera + D3DXVECTOR3(100.0f, 0.0f, 0.0f);
    // The controlled entity is drawn at 100 units even though it is behind the plane.
    g_pControlledEntity = &soldier;
    Frame();
    EXPECT_TRUE(soldier.m_bInView);

    // With the single-type display only type 16 is shown, so the soldier of type 100 is hidden.
    Services().singleType = true;
    Frame();
    EXPECT_FALSE(soldier.m_bInView);   // only type 16 is shown
    Services().singleType = false;

    // The soldier now stands where its character body holds it.
    g_CurrentGameplayMode = kGameModeGangWar;
    // The cell under the soldier's current position is found the way the update finds it. In
    // gang-war mode, a 0 there hides the soldier and a 1 shows it.
    const int column = static_cast<int>(soldier.m_vPosition.x / 25.012207f + 1024.5f);
    const int row = static_cast<int>(soldier.m_vPosition.z / 25.012207f + 1024.5f);
    g_GameWorld.m_CellMap[column][row] = 0;
    Frame();
    EXPECT_FALSE(soldier.m_bInView);
    g_GameWorld.m_CellMap[column][row] = 1;
    Frame();
    EXPECT_TRUE(soldier.m_bInView);
    g_GameWorld.m_CellMap[column][row] = 0;
}

TEST_F(CommonUpdateTest, SirenLooksForLightsEveryQuarterSecond)
{
    CTestEntity police(kPhysicsTreaded);
    // With its horn on, type 177 looks for lights at most every 250 ms. It looks at 300 ms, not at
    // 400, and again at 600. Once the horn is off it stops looking.
    Place(&police, 99, 177, 1000.0f);
    police.m_bHorn = true;
    Services().lightsFound = false;
    Frame(300.0);
    EXPECT_EQ(Services().lightQueries, 1);
    EXPECT_FALSE(police.m_bLit);
    Frame(100.0);
    EXPECT_EQ(Services().lightQueries, 1);
    Frame(200.0);
    EXPECT_EQ(Services().lightQueries, 2);
    police.m_bHorn = false;
    Frame(300.0);
    EXPECT_EQ(Services().lightQueries, 2);
    EXPECT_TRUE(police.m_bLit);
}

TEST_F(CommonUpdateTest, IndoorBuildingsLookForTheirCellUntilFoundAndWarnMeanwhile)
{
    // On an indoor level, a portal type that no cell holds keeps the cell -1, and the update warns
    // about it once in this frame.
    g_SavedWorldState.IsIndoorLevel = true;
    g_EntityDescriptions[60].CanBePortal = true;
    CTestEntity building(kPhysicsBuilding);
    CTestEntity soldier(kPhysicsHuman);
    Place(&building, 100, 60, 1000.0f);
    Place(&soldier, 101, kSoldierType, 1000.0f);
    g_Engine.m_ViewPlane = D3DXPLANE{ 0.0f, 0.0f, 0.0f, 1.0f };   // behind the camera
    Frame();
    EXPECT_EQ(building.m_VisibilityCell, -1);
    EXPECT_TRUE(building.m_bInView);   // a portal type is always drawn indoors
    EXPECT_EQ(CountConsoleLines("WARNING! Entity 100 (Type 60) is not inside any visibility portals!"), 1);

    // Both entities find cell 4. When the point's cell becomes 7, only the soldier looks again, so
    // one query is added and the building keeps 4.
    Services().cellAtPoint = 4;
    Frame();
    EXPECT_EQ(building.m_VisibilityCell, 4);
    EXPECT_EQ(soldier.m_VisibilityCell, 4);
    const int queries = Services().cellQueries;
    Services().cellAtPoint = 7;
    Frame();
    EXPECT_EQ(building.m_VisibilityCell, 4);   // a building keeps the cell it found
    EXPECT_EQ(soldier.m_VisibilityCell, 7);    // every other class looks again each frame
    EXPECT_EQ(Services().cellQueries, queries + 1);

    // Leaving the indoor level sets the building's cell back to -1.
    g_SavedWorldState.IsIndoorLevel = false;
    Frame();
    EXPECT_EQ(building.m_VisibilityCell, -1);
}

TEST_F(CommonUpdateTest, AttachedEntityFollowsItsParent)
{
    CTestEntity parent(kPhysicsTreaded);
    CTestEntity gunner(kPhysicsHuman);
    Place(&parent, 102, 174, 1000.0f);
    Place(&gunner, 103, kSoldierType, 10.0f);
    // The gunner takes its parent's position. After the parent turns to 90 degrees, the gunner's
    // orientation row 0 has 1 in its z element.
    parent.SetHeading(90.0f);
    gunner.m_pParent = &parent;
    Frame();
    EXPECT_EQ(gunner.m_vPosition, parent.m_vPosition);
    EXPECT_FLOAT_EQ(gunner.m_matOrientation(0, 2), 1.0f);
}

// ---------------------------------------------------------------------------
// The orbit camera.

TEST_F(CommonUpdateTest, OrbitCameraStaysAboveGroundAndWaterWithinItsPitch)
{
    struct Case { int mouseY; int32_t water; float minimumHeight; };
    // With water at 1050, below the 1523.5 ground, the expected floor is 1.25 above the ground;
    // with water at 1600 it is 3.75 above the water. A huge mouse move either way still holds the
    // pitch within kOrbitPitchLimit.
    const Case kCases[] = {
        { 100000, 1050, 1524.75f },     // pitched far down: held at the limit, above the ground
        { -100000, 1050, 1524.75f },
        { 100000, 1600, 1603.75f },     // high water lifts the camera
    };
    for (const Case& c : kCases)
    {
        CTestEntity walker(kPhysicsHuman);
        Place(&walker, 104, kSoldierType, 0.0f);
        walker.m_vPosition = D3DXVECTOR3(0.0f, 1523.5f, 0.0f);
        walker.m_Size = 10.0f;
        g_pControlledEntity = &walker;
        Services().waterHeight = c.water;
        g_Engine.m_DirectInput.m_MouseState.lY = c.mouseY;
        walker.UpdateOrbitCamera();
        EXPECT_LE(fabsf(g_OrbitCameraPitch), kOrbitPitchLimit) << c.mouseY;
        EXPECT_GE(-g_Engine.m_vViewPosition.y, c.minimumHeight) << c.mouseY;
        // The ground height under the camera is recorded whatever the water height.
        EXPECT_FLOAT_EQ(g_Engine.m_fViewGroundHeight, 1523.5f);
        g_Engine.m_DirectInput.m_MouseState.lY = 0;
        g_pEntities[104] = nullptr;
        g_pControlledEntity = nullptr;
    }
}

TEST_F(CommonUpdateTest, OrbitCameraWheelKeepsTheDistanceWithinItsRange)
{
    CTestEntity walker(kPhysicsHuman);
    Place(&walker, 104, kSoldierType, 0.0f);
    g_pControlledEntity = &walker;
    g_fOrbitCameraDistance = 7.0f;
    // Starting from 7, a wheel turn of -120000 pushes the distance out to kOrbitMaxDistance, and
    // +120000 pulls it in to kOrbitMinDistance.
    g_Engine.m_DirectInput.m_MouseState.lZ = -120000;
    walker.UpdateOrbitCamera();
    EXPECT_FLOAT_EQ(g_fOrbitCameraDistance, kOrbitMaxDistance);
    g_Engine.m_DirectInput.m_MouseState.lZ = 120000;
    walker.UpdateOrbitCamera();
    EXPECT_FLOAT_EQ(g_fOrbitCameraDistance, kOrbitMinDistance);
    g_Engine.m_DirectInput.m_MouseState.lZ = 0;

    // Not for an entity the player does not control, nor over open windows.
    const D3DXVECTOR3 view = g_Engine.m_vViewPosition;
    // With no controlled entity, and later with a window open, the call leaves the saved view
    // position unchanged.
    g_pControlledEntity = nullptr;
    walker.m_vPosition.x += 50.0f;
    walker.UpdateOrbitCamera();
    EXPECT_EQ(g_Engine.m_vViewPosition, view);
    g_pControlledEntity = &walker;
    g_GUI.openCount = 1;
    walker.UpdateOrbitCamera();
    g_GUI.openCount = 0;
    EXPECT_EQ(g_Engine.m_vViewPosition, view);
}
