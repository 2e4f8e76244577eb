// physics/CharacterBody.cpp
#include "physics/CharacterBody.h"

#include "engine/EngineCore.h"
#include "physics/Havok.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace
{
    void PlayCueThroughSoundEngine(const char* cue, const D3DXVECTOR3& position)
    {
        g_pEngineCore->m_XAudio.Play3DCue(cue, &position);
    }
}

// By default the landing cue goes to the engine's 3D sound player; tests can point this at a
// listener of their own.
CharacterCueFn g_pfnPlayCharacterCue = &PlayCueThroughSoundEngine;

CCharacterBody::CCharacterBody(btRigidBody* body)
    : m_pRigidBody(body),
      m_EntitySlot(-1),
      m_Up(0.0f, 1.0f, 0.0f),
      m_MaxSlope(kCharacterMaxSlope),
      m_MaxForce(kCharacterMaxForce),
      m_AllowedPenetration(kCharacterAllowedPenetration),
      m_SolverMaxSpeed(kCharacterSolverMaxSpeed)
{
}

CCharacterBody::~CCharacterBody()
{
}

// The steepest-up contact normal decides: within the slope limit the body
// stands; a contact below it but too steep lets it slide; none, it is in the air.
CharacterSupport CCharacterBody::CheckSupport(float /*deltaTime*/, float /*inverseDeltaTime*/)
{
    if (m_pRigidBody == nullptr || CHavok::m_pWorld == nullptr)
        return CharacterSupport::Unsupported;
    const btVector3 up(m_Up.x, m_Up.y, m_Up.z);
    btDispatcher* dispatcher = CHavok::m_pWorld->getDispatcher();
    // Below any dot product of unit vectors (at least -1), so with no touching contact it stays -2
    // and the result is Unsupported.
    float best = -2.0f;
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
    {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        const bool isA = manifold->getBody0() == m_pRigidBody;
        if (!isA && manifold->getBody1() != m_pRigidBody)
            continue;
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // Contacts farther than 0.1 units apart are ignored, so nearby ground that is not
            // touched gives no support.
            if (point.getDistance() > kCharacterContactTolerance)
                continue;
            // The normal points from body 1 toward body 0.
            const btVector3 normal = isA ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
            best = std::max(best, normal.dot(up));
        }
    }
    // With the 60 degree limit, cos is 0.5: a best of 0.7 stands, 0.3 slides, and a wall or
    // ceiling (0 or less) leaves it in the air; the 1e-4 lets a slope of exactly 60 degrees stand.
    if (best >= std::cos(m_MaxSlope) - 1e-4f)
        return CharacterSupport::Supported;
    return best > 0.0f ? CharacterSupport::Sliding : CharacterSupport::Unsupported;
}

void CCharacterBody::SetLinearVelocity(const D3DXVECTOR3& velocity, float deltaTime)
{
    if (m_pRigidBody == nullptr)
        return;
    const btVector3 current = m_pRigidBody->getLinearVelocity();
    // Only the ground-plane part is limited; the vertical velocity is taken as given below.
    btVector3 change(velocity.x - current.x(), 0.0f, velocity.z - current.z());
    // For example, 1500 / 10 at dt = 1/60 allows 2.5 units/s per call, so a wanted change of (10,
    // 0, 0) becomes (2.5, 0, 0); a negative dt gives no change.
    const float limit = m_MaxForce / kCharacterMass * std::max(deltaTime, 0.0f);
    if (change.length2() > limit * limit)
        change *= limit / change.length();
    m_pRigidBody->setLinearVelocity(btVector3(current.x() + change.x(), velocity.y, current.z() + change.z()));
    m_pRigidBody->activate(true);
}

void CCharacterBody::updateAction(btCollisionWorld* /*world*/, btScalar /*deltaTime*/)
{
    // Zeroing spin after every step keeps the body from tipping over.
    if (m_pRigidBody != nullptr)
        m_pRigidBody->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
}

void CCharacterBody::debugDraw(btIDebugDraw* /*drawer*/)
{
}
