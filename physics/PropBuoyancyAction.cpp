// physics/PropBuoyancyAction.cpp
#include "physics/PropBuoyancyAction.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

CPropBuoyancyAction::CPropBuoyancyAction(btRigidBody* body)
    : m_pBody(body),
      m_pfnWaterTest(g_BuoyancyServices.m_pfnIsPointUnderWater)
{
}

CPropBuoyancyAction::~CPropBuoyancyAction()
{
}

void CPropBuoyancyAction::updateAction(btCollisionWorld* /*world*/, btScalar deltaTime)
{
    applyAction(deltaTime);
}

void CPropBuoyancyAction::debugDraw(btIDebugDraw* /*drawer*/)
{
}

void CPropBuoyancyAction::applyAction(float /*deltaTime*/)
{
    if (!m_pBody || !m_pfnWaterTest)
        return;
    const btVector3& p = m_pBody->getWorldTransform().getOrigin();
    float height = 0.0f;
    // Only a point over water has a surface to rise to.
    if (!m_pfnWaterTest(p.x(), p.y(), p.z(), &height) || height < p.y())
        return;
    btVector3 v = m_pBody->getLinearVelocity();
    v.setX(v.x() * kBuoyancyDamping);
    v.setZ(v.z() * kBuoyancyDamping);
    v.setY(v.y() + std::min(std::fabs(height - p.y()) / kBuoyancyDepthScale, kBuoyancyMaxLift));
    if (v.y() > 0.0f)
        v.setY(std::min(v.y(), kBuoyancyMaxUpSpeed));
    m_pBody->setLinearVelocity(v);
    m_pBody->setAngularVelocity(m_pBody->getAngularVelocity() * kBuoyancyDamping);
}

CPropBuoyancyAction* CPropBuoyancyAction::clone() const
{
    return nullptr;
}

// Without the game (the physics' own tests) the table answers that there is
// nothing: the program fills it with the game's answers before main runs.
constinit BuoyancyServices g_BuoyancyServices = { [](float, float, float, float*) { return false; } };
