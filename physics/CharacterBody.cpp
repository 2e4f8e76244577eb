// physics/CharacterBody.cpp
#include "physics/CharacterBody.h"

CCharacterBody::CCharacterBody(btRigidBody* body)
    : m_pRigidBody(body),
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

CharacterSupport CCharacterBody::CheckSupport(float /*deltaTime*/, float /*inverseDeltaTime*/)
{
    return CharacterSupport::Unsupported;
}

void CCharacterBody::SetLinearVelocity(const D3DXVECTOR3& /*velocity*/, float /*deltaTime*/)
{
}
