// physics/PhysicsContactListener.cpp
#include "physics/PhysicsContactListener.h"

CPhysicsContactListener::CPhysicsContactListener(btRigidBody* /*body*/)
    : m_nEntityType(0),
      m_nEntityIndex(-1)
{
}

CPhysicsContactListener::~CPhysicsContactListener()
{
}

void CPhysicsContactListener::contactPointAddedCallback(const PhysicsContactEvent& /*event*/)
{
}

void CPhysicsContactListener::contactPointConfirmedCallback(const PhysicsContactEvent& /*event*/)
{
}

void CPhysicsContactListener::contactPointRemovedCallback(const PhysicsContactEvent& /*event*/)
{
}

void CPhysicsContactListener::contactProcessCallback(const PhysicsContactEvent& /*event*/)
{
}

void CPhysicsContactListener::entityAddedCallback(btRigidBody* /*body*/)
{
}

void CPhysicsContactListener::entityShapeSetCallback(btRigidBody* /*body*/)
{
}

void CPhysicsContactListener::entityRemovedCallback(btRigidBody* /*body*/)
{
}

void CPhysicsContactListener::entityDeletedCallback(btRigidBody* /*body*/)
{
}
