// physics/PropBuoyancyAction.cpp
#include "physics/PropBuoyancyAction.h"

CPropBuoyancyAction::CPropBuoyancyAction(btRigidBody* body)
    : m_pBody(body)
{
}

CPropBuoyancyAction::~CPropBuoyancyAction()
{
}

void CPropBuoyancyAction::updateAction(btCollisionWorld* /*world*/, btScalar /*deltaTime*/)
{
}

void CPropBuoyancyAction::debugDraw(btIDebugDraw* /*drawer*/)
{
}

void CPropBuoyancyAction::applyAction(float /*deltaTime*/)
{
}

CPropBuoyancyAction* CPropBuoyancyAction::clone() const
{
    return nullptr;
}
