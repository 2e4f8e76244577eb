// physics/CharacterBody.h
//
// A character body carries a soldier-like entity (player, AI soldiers,
// civilians, police) through the world: one upright Bullet rigid body with a
// convex hull shape (layer 7, name "Character") that stays standing, is held
// by ground it may stand on (slopes up to 60 degrees), and takes the velocity
// the movement rule asks for, limited by a maximum force. Bullet has no such
// controller; this class is ours.
//
// CHavok::CreateCharacterBody makes it; the entity keeps the reference and
// removes the rigid body with CHavok::RemoveBody. CHavok keeps none.
// Main thread only, outside the physics step.
#pragma once

#include "platform/d3d9/D3D9Types.h"

class btRigidBody;

// Construction settings of every character body.
const float kCharacterMass               = 10.0f;
const float kCharacterFriction           = 0.0f;
const float kCharacterMaxLinearVelocity  = 100.0f;
const float kCharacterAllowedPenetration = -0.1f;
const float kCharacterMaxSlope           = 1.0471976f;   // pi / 3
const float kCharacterMaxForce           = 1500.0f;
const float kCharacterSolverMaxSpeed     = 1.0f;         // depenetration speed
const float kCharacterShapeScale         = 0.405f;
const float kCharacterConvexRadius       = 0.05f;

// The movement rule: a body without support floats for a moment on its
// ground-plane input, then falls ever faster, loses ground-plane control, and
// plays the landing cue when it was airborne long enough.
const double kCharacterFloatTime        = 0.2;     // seconds
const double kCharacterControlLossTime  = 0.5;
const double kCharacterLandingSoundTime = 1.0;
const float  kCharacterMaxFallSpeed     = -125.0f;
inline constexpr const char* kCharacterLandingCue = "Foot_Conc_BootLand";

enum class CharacterSupport
{
    Supported,
    Unsupported,
    Sliding,     // on ground steeper than the maximum slope
};

class CCharacterBody
{
public:
    explicit CCharacterBody(btRigidBody* body);
    ~CCharacterBody();

    CharacterSupport CheckSupport(float deltaTime, float inverseDeltaTime);
    void             SetLinearVelocity(const D3DXVECTOR3& velocity, float deltaTime);

    btRigidBody* m_pRigidBody;   // in the world while the character exists
    D3DXVECTOR3  m_Up;
    float        m_MaxSlope;
    float        m_MaxForce;
    float        m_AllowedPenetration;
    float        m_SolverMaxSpeed;
};
