// tests/entities/PropEntityTest.cpp
//
// The prop's own frame: a rocket that flies down trails smoke, reaches the
// ground, stops there and explodes in the following entity pass; a prop
// without a body and without motion stays put; the lid of a used box opens
// and shuts with one sound each way.
#include "entities/PropEntity.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "entities/VehicleServices.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> s_Cues;

    class PropEntityTest : public EntityTypesTest
    {
    protected:
        PropEntityTest()
        {

        }
        void SetUp() override
        {
            EntityTypesTest::SetUp();
            if (HasFatalFailure())
                return;
            m_SavedServices = g_VehicleServices;
            s_Cues.clear();
            g_VehicleServices.m_pfnPlay3DCue = [](const char* name, const D3DXVECTOR3&) { s_Cues.push_back(name); };
        }
        void TearDown() override
        {
            g_VehicleServices = m_SavedServices;
            EntityTypesTest::TearDown();
        }

        CPropEntity* Prop(int32_t type, const D3DXVECTOR3& at)
        {
            CBaseEntity* e = m_pHarness->Spawn(type, at);
            EXPECT_NE(e, nullptr);
            EXPECT_EQ(e != nullptr ? e->GetPhysicsType() : -1, kPhysicsProp);
            if (e != nullptr)
                e->m_LastInputTime = Now();
            return static_cast<CPropEntity*>(e);
        }

        VehicleServices m_SavedServices{};
    };
}

// Frame by frame the rocket falls; the frame that takes it below ground
// leaves it there, the next one stops it on the ground and the same pass
// explodes it where it stopped.
TEST_F(PropEntityTest, RocketReachesTheGroundAndExplodesInTheNextPass)
{
    CPropEntity* rocket = Prop(PROP_TYPE_ROCKET, D3DXVECTOR3(40.0f, 1600.0f, -30.0f));
    ASSERT_NE(rocket, nullptr);
    const int32_t slot = rocket->m_ID;
    rocket->m_LifetimeMs = 60000.0;
    rocket->m_vMoveVelocity = D3DXVECTOR3(0.0f, -600.0f, 0.0f);
    int frames = 0;
    while (rocket->m_vPosition.y > kRocketGroundLevel && frames < 100)
    {
        m_pHarness->StepFrames(1);
        ++frames;
        ASSERT_EQ(g_pEntities[slot], rocket) << "removed before it reached the ground, frame " << frames;
    }
    ASSERT_LT(frames, 100);
    EXPECT_TRUE(Services().explosions.empty());
    EXPECT_GT(Services().CountParticles(kRocketSmokeParticle), 0);

    m_pHarness->StepFrames(1);
    EXPECT_EQ(g_pEntities[slot], nullptr);
    ASSERT_EQ(Services().explosions.size(), 1u);
    const HarnessServices::Explosion& blast = Services().explosions[0];
    EXPECT_FLOAT_EQ(blast.position.y, kRocketGroundLevel);
    EXPECT_FLOAT_EQ(blast.position.x, 40.0f);
    EXPECT_FLOAT_EQ(blast.position.z, -30.0f);
}

// Caught on the ground by its own update, the rocket is held there, still,
// with the lifetime that lets the entity pass take it.
TEST_F(PropEntityTest, RocketOnTheGroundStopsThere)
{
    CPropEntity* rocket = Prop(PROP_TYPE_ROCKET, D3DXVECTOR3(0.0f, kRocketGroundLevel - 4.0f, 0.0f));
    ASSERT_NE(rocket, nullptr);
    rocket->m_vMoveVelocity = D3DXVECTOR3(50.0f, -300.0f, 0.0f);
    m_pHarness->Advance(30.0);
    rocket->Update(0, 0);
    EXPECT_FLOAT_EQ(rocket->m_vPosition.y, kRocketGroundLevel);
    EXPECT_FLOAT_EQ(rocket->m_vPosition.x, 0.0f);
    EXPECT_DOUBLE_EQ(rocket->m_LifetimeMs, kRocketImpactLifetime);
    EXPECT_EQ(rocket->m_vMoveVelocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

// A prop flies its movement vector scaled by the world speed over at most
// 40 ms a frame; without one it never moves.
TEST_F(PropEntityTest, FlightFollowsTheMovementVector)
{
    const struct { D3DXVECTOR3 velocity; float speed; double frameMs; float travelled; } cases[] = {
        { D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f, 33.0, 0.0f },
        { D3DXVECTOR3(100.0f, 0.0f, 0.0f), 1.0f, 20.0, 2.0f },
        { D3DXVECTOR3(100.0f, 0.0f, 0.0f), 2.0f, 20.0, 4.0f },
        { D3DXVECTOR3(100.0f, 0.0f, 0.0f), 1.0f, 400.0, 4.0f },   // capped at 40 ms
    };
    const float savedSpeed = gv_worldspeed;
    for (const auto& c : cases)
    {
        gv_worldspeed = c.speed;
        CPropEntity* prop = Prop(50, D3DXVECTOR3(0.0f, 1600.0f, 0.0f));
        ASSERT_NE(prop, nullptr);
        prop->m_vMoveVelocity = c.velocity;
        m_pHarness->Advance(c.frameMs);
        prop->Update(0, 0);
        EXPECT_NEAR(prop->m_vPosition.x, c.travelled, 1e-3f) << c.speed << " " << c.frameMs;
        EXPECT_FLOAT_EQ(prop->m_vPosition.y, 1600.0f);
        RemoveEntity(g_pEntities[prop->m_ID], false);
    }
    gv_worldspeed = savedSpeed;
}

// Used twice within 500 ms, the box sounds once as its lid opens and once
// as it shuts 500 ms after the last use; the lid's clock opens and closes
// with it and keeps within its bounds.
TEST_F(PropEntityTest, BoxLidSoundsOnceEachWay)
{
    const struct { int32_t type; const char* cue; } cases[] = {
        { PROP_TYPE_AMMO_BOX, "Door_AmmoBox" },
        { PROP_TYPE_MEDIC_KIT, "Door_MedicKit" },
        { 60, nullptr },
    };
    for (const auto& c : cases)
    {
        s_Cues.clear();
        CPropEntity* box = Prop(c.type, D3DXVECTOR3(0.0f, 1523.5f, 0.0f));
        ASSERT_NE(box, nullptr);
        box->m_PickupTime = -100000.0;
        m_pHarness->StepFrames(3);
        EXPECT_TRUE(s_Cues.empty());
        EXPECT_FALSE(box->m_bLidOpen);
        EXPECT_LT(box->m_AnimationClock, 1.0);   // closing from its start

        box->m_PickupTime = Now();
        m_pHarness->StepFrames(6);
        box->m_PickupTime = Now();   // used again while open
        m_pHarness->StepFrames(14);
        EXPECT_TRUE(box->m_bLidOpen);
        EXPECT_GT(box->m_AnimationClock, 0.5);
        m_pHarness->StepFrames(2);
        EXPECT_FALSE(box->m_bLidOpen);
        m_pHarness->StepFrames(40);
        EXPECT_DOUBLE_EQ(box->m_AnimationClock, kPropLidMin);

        const size_t expected = c.cue != nullptr ? 2u : 0u;
        ASSERT_EQ(s_Cues.size(), expected) << c.type;
        for (const std::string& cue : s_Cues)
            EXPECT_EQ(cue, c.cue);
        RemoveEntity(g_pEntities[box->m_ID], false);
    }
}
