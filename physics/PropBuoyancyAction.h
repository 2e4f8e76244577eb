// physics/PropBuoyancyAction.h
//
// Lets a floating prop swim: every step, while the prop's centre lies below a
// water surface, its horizontal and angular velocities are damped and it is
// lifted toward the surface. CHavok::AddPropBody gives one to every dynamic
// prop whose type may float; the action lives in the world as long as its
// body does. It runs inside the Bullet step on the main thread.
#pragma once

#include <BulletDynamics/Dynamics/btActionInterface.h>

class btRigidBody;

const float kBuoyancyDamping     = 0.99f;   // per step, horizontal and angular velocity
const float kBuoyancyDepthScale  = 5.0f;    // depth below the surface for the full lift
const float kBuoyancyMaxLift     = 1.0f;    // added upward speed per step
const float kBuoyancyMaxUpSpeed  = 2.5f;

// The water test: true when the point lies under water, with the surface
// height written; the world's water by default.
typedef bool (*WaterTestFn)(float x, float y, float z, float* height);

// The world's water test (IsPointUnderWater of terrain/Water.h), which every
// new action takes. The program fills the table (kGameBuoyancyServices); a
// test that wants other water assigns a table of its own to
// g_BuoyancyServices and puts kGameBuoyancyServices back when it ends, or
// sets one action's m_pfnWaterTest.
struct BuoyancyServices
{
    WaterTestFn m_pfnIsPointUnderWater;
};

extern BuoyancyServices       g_BuoyancyServices;
extern const BuoyancyServices kGameBuoyancyServices;

class CPropBuoyancyAction : public btActionInterface
{
public:
    explicit CPropBuoyancyAction(btRigidBody* body);
    ~CPropBuoyancyAction() override;

    // Bullet's per-step hook; it runs applyAction.
    void updateAction(btCollisionWorld* world, btScalar deltaTime) override;
    void debugDraw(btIDebugDraw* drawer) override;

    void                 applyAction(float deltaTime);
    CPropBuoyancyAction* clone() const;   // actions are not copied: always null

    btRigidBody* m_pBody;
    WaterTestFn  m_pfnWaterTest;
};
