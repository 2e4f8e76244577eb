// The dedicated server's world step and its start line: between its network
// passes the server runs the headless world as the game's frame does, and
// `dedicated [port] [configuration file] [rotation file]` names its files.
#include "program/DedicatedServer.h"
#include "engine/GameEngine.h"
#include "physics/Havok.h"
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
