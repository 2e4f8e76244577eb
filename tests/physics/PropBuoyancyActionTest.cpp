// tests/physics/PropBuoyancyActionTest.cpp
//
// One buoyancy step of a prop at a depth below a water surface at height 0
// over the whole world.
#include "tests/support/PhysicsTestWorld.h"

#include "physics/Havok.h"
#include "physics/PropBuoyancyAction.h"

#include <btBulletDynamicsCommon.h>

// The height every water test of WaterEverywhere reports; a body at depth d is placed at kSurface
// - d.
static const float kSurface = 0.0f;

// Reports water at any point and writes the surface height into the out parameter.
static bool WaterEverywhere(float, float, float, float* height)
{
    *height = kSurface;
    return true;
}

static bool NoWater(float, float, float, float*)
{
    return false;
}

class PropBuoyancyActionTest : public PhysicsWorldTest
{
};

TEST_F(PropBuoyancyActionTest, LiftsAndDampsWhatIsUnderWater)
{
    struct Case
    {
        const char* name;
        float       depth;        // below the surface; negative is above it
        btVector3   velocity;
        btVector3   expected;
        WaterTestFn water;
    };
    // Worked expectations for one step of 1/60: 3 below gains 0.6, so 0.2 per unit of depth; 10
    // below gains only 1 (-4 to -3); x and z are scaled by 0.99 (10 to 9.9, -20 to -19.8) while 5
    // below gains 1; rising at 2.4, 3 below, ends at 2.5.
    const Case kCases[] = {
        { "3 below gains 0.6", 3.0f, btVector3(0, 0, 0), btVector3(0, 0.6f, 0), &WaterEverywhere },
        { "10 below gains at most 1", 10.0f, btVector3(0, -4, 0), btVector3(0, -3, 0), &WaterEverywhere },
        { "rising at 2.4 ends at 2.5", 3.0f, btVector3(0, 2.4f, 0), btVector3(0, 2.5f, 0), &WaterEverywhere },
        { "sideways motion is damped", 5.0f, btVector3(10, 0, -20), btVector3(9.9f, 1, -19.8f), &WaterEverywhere },
        { "above the surface nothing changes", -2.0f, btVector3(3, -1, 0), btVector3(3, -1, 0), &WaterEverywhere },
        { "no water: nothing changes", 3.0f, btVector3(3, -1, 0), btVector3(3, -1, 0), &NoWater },
    };
    for (const Case& c : kCases)
    {
        PhysicsBodySettings settings;
        settings.m_pShape = new btSphereShape(1.0f);
        settings.m_bOwnsShape = true;
        settings.m_Motion = PhysicsMotion::Dynamic;
        settings.m_Mass = 1.0f;
        settings.m_Position = btVector3(0, kSurface - c.depth, 0);
        btRigidBody* body = CHavok::CreateBody(settings);
        ASSERT_NE(body, nullptr);
        body->setLinearVelocity(c.velocity);
        // Spin about y is 2 in every case; under water it is expected at 1.98 after the step, the
        // same 0.99 factor as sideways motion, and unchanged otherwise.
        body->setAngularVelocity(btVector3(0, 2, 0));
        CPropBuoyancyAction action(body);
        action.m_pfnWaterTest = c.water;
        action.applyAction(1.0f / 60.0f);
        const btVector3& v = body->getLinearVelocity();
        EXPECT_NEAR(v.x(), c.expected.x(), 1e-4f) << c.name;
        EXPECT_NEAR(v.y(), c.expected.y(), 1e-4f) << c.name;
        EXPECT_NEAR(v.z(), c.expected.z(), 1e-4f) << c.name;
        bool under = c.water == &WaterEverywhere && c.depth > 0.0f;
        EXPECT_NEAR(body->getAngularVelocity().y(), under ? 1.98f : 2.0f, 1e-4f) << c.name;
        CHavok::RemoveBody(body);
    }
    // An action without a body must survive a step and give no clone.
    CPropBuoyancyAction orphan(nullptr);
    orphan.applyAction(0.1f);
    EXPECT_EQ(orphan.clone(), nullptr);
}
