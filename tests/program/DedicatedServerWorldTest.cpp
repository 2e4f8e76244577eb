// The dedicated server's world step and its start line: between its network
// passes the server runs the headless world as the game's frame does (its
// foliage bodies following its players, not a camera), and
// `dedicated [port] [configuration file] [rotation file]` names its files.
#include "program/DedicatedServer.h"
#include "engine/GameEngine.h"
#include "physics/Havok.h"
#include "terrain/GPUFoliage.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

namespace
{
    const int kPropType = 50;

    class DedicatedServerWorld : public EntityUpdateTest
    {
    };
}

TEST_F(DedicatedServerWorld, EachStepMovesThePhysicsAndTheEntitiesOn)
{
    CTestModel model(kPropType, 1);
    CTestEntity prop(kPhysicsProp);
    Place(&prop, 30, kPropType, 5000.0f);
    prop.m_vPosition.y = 1700.0f;
    prop.m_Size = 10.0f;
    Frame();   // the prop takes its rigid body
    ASSERT_NE(prop.m_pRigidBody, nullptr);
    const float start = prop.m_vPosition.y;

    const double begin = Now();
    StepServerWorld(begin);
    for (int frame = 1; frame <= 10; ++frame)
    {
        m_pHarness->SetNow(begin + frame * 2.0 * kHarnessFrameMs);
        StepServerWorld(Now());
    }
    EXPECT_NEAR(g_FrameStep, 2.0, 1e-6);   // 15 steps a second
    EXPECT_LT(prop.m_vPosition.y, start - 1.0f);   // it falls with its body, whose position it follows
    EXPECT_EQ(prop.m_vPosition, CHavok::GetBodyPosition(prop.m_pRigidBody));
}

TEST(DedicatedServerArguments, PortConfigurationAndRotationByPlace)
{
    struct Row { std::vector<const char*> argv; int port; const char* config; const char* rotation; };
    const Row rows[] = {
        { { "skarnhold", "dedicated" }, -1, nullptr, nullptr },
        { { "skarnhold", "dedicated", "5421" }, 5421, nullptr, nullptr },
        { { "skarnhold", "dedicated", "5421", "server.cfg" }, 5421, "server.cfg", nullptr },
        { { "skarnhold", "dedicated", "5421", "server.cfg", "maprotation.txt" }, 5421, "server.cfg", "maprotation.txt" },
        { { "skarnhold", "dedicated", "server.cfg" }, 0, nullptr, nullptr },
        { { "skarnhold", "dedicated", "70000" }, 0, nullptr, nullptr },
    };
    for (const Row& r : rows)
    {
        std::vector<char*> argv;
        for (const char* a : r.argv)
            argv.push_back(const_cast<char*>(a));
        DedicatedArguments parsed = ParseDedicatedArguments(int(argv.size()), argv.data());
        EXPECT_EQ(parsed.port, r.port) << argv.size();
        EXPECT_STREQ(parsed.configFile, r.config);
        EXPECT_STREQ(parsed.rotationFile, r.rotation);
    }
}

namespace
{
    int s_FoliageBodies = 0;
    btRigidBody* CountFoliageBody(const FoliageMarker&, int)
    {
        ++s_FoliageBodies;
        return reinterpret_cast<btRigidBody*>(uintptr_t(0x1000 + s_FoliageBodies));
    }
    void DropFoliageBody(btRigidBody*) {}
}

// The server has no camera: its foliage distances come from its players'
// soldiers, so with no player no tree gets a body, however many steps run
// (markers are loaded with distance 0, which counts as near).
TEST_F(DedicatedServerWorld, WithoutPlayersNoTreeGetsABody)
{
    const int kTree = 9;
    for (int i = 0; i < 3; ++i)
    {
        FoliageMarker& m = g_FoliageMarkers[i];
        m = FoliageMarker{};
        m.x = 10.0f * float(i);
        m.y = kFoliageGroundHeight;
        m.type = kTree;
        m.typeValue = float(kTree);
    }
    g_FoliageMarkerCount = 3;
    g_FoliageTypes[kTree].entityModel = 260;   // a tree's model: it may get a body
    const FoliageBodyServices saved = g_FoliageBodyServices;
    g_FoliageBodyServices = { &CountFoliageBody, &DropFoliageBody };
    s_FoliageBodies = 0;
    const double begin = Now();
    for (int frame = 0; frame < 5; ++frame)
    {
        m_pHarness->SetNow(begin + frame * kHarnessFrameMs);
        StepServerWorld(Now());
    }
    EXPECT_EQ(s_FoliageBodies, 0);
    RemoveFoliagePhysicsBodies();
    g_FoliageBodyServices = saved;
    g_FoliageMarkerCount = 0;
    g_FoliageTypes[kTree] = FoliageType{};
}
