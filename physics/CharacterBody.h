// physics/CharacterBody.h
//
// A character body carries a soldier-like entity (player, AI soldiers,
// civilians, police) through the world: one upright Bullet rigid body with a
// convex hull shape (layer 7, name "Character") that never tips over, is held
// by ground it may stand on (slopes up to 60 degrees), and takes the velocity
// the movement rule asks for. Its ground-plane velocity changes by at most
// the maximum force over the mass per second, so a character cannot jerk
// itself (or what it pushes) about; the vertical velocity is taken as given,
// which is what lets the movement rule float, fall and land.
//
// Support comes from the body's contact points after the step: a contact
// whose normal leans at most the maximum slope from up supports the body; a
// contact below it that leans further lets it slide.
//
// CHavok::CreateCharacterBody makes it and hangs it on its rigid body, which
// owns it from then on: the entity keeps the reference and removes the rigid
// body with CHavok::RemoveBody, which deletes this object as well. When the
// world drops the body itself (a world reset, or the body left the world
// box), the entity's m_pCharacterBody is cleared first, as its m_pRigidBody
// would be, and the entity makes a new body when it needs one.
// Main thread only, outside the physics step.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <BulletDynamics/Dynamics/btActionInterface.h>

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
const float kCharacterContactTolerance   = 0.1f;         // contact points this close count as touching

// The stand-in capsules for a missing standing or crouching hull.
const float kCharacterFallbackRadius         = 2.0f;
const float kCharacterFallbackStandingHeight = 7.0f;   // between the caps' centres
const float kCharacterFallbackCrouchHeight   = 3.0f;

// The movement rule: a body without support floats for a moment on its
// ground-plane input, then falls ever faster, loses ground-plane control, and
// plays the landing cue when it was airborne long enough.
const double kCharacterFloatTime        = 0.2;     // seconds
const double kCharacterControlLossTime  = 0.5;
const double kCharacterLandingSoundTime = 1.0;
const float  kCharacterMaxFallSpeed     = -125.0f;
const float  kCharacterFallBase         = -25.0f;  // the fall speed is base + rate x air time
const float  kCharacterFallRate         = -25.0f;
const float  kCharacterGroundSpeedScale = 0.5f;    // of the wanted ground-plane velocity
inline constexpr const char* kCharacterLandingCue = "Foot_Conc_BootLand";

enum class CharacterSupport
{
    Supported,
    Unsupported,
    Sliding,     // on ground steeper than the maximum slope
};

class CCharacterBody : public btActionInterface
{
public:
    explicit CCharacterBody(btRigidBody* body);
    ~CCharacterBody() override;

    CharacterSupport CheckSupport(float deltaTime, float inverseDeltaTime);
    void             SetLinearVelocity(const D3DXVECTOR3& velocity, float deltaTime);

    // Keeps the body upright and awake; Bullet calls it at the end of each step.
    void updateAction(btCollisionWorld* world, btScalar deltaTime) override;
    void debugDraw(btIDebugDraw* drawer) override;

    btRigidBody* m_pRigidBody;   // in the world while the character exists
    int          m_EntitySlot;   // the owner, whose m_pCharacterBody is cleared when the world drops the body
    D3DXVECTOR3  m_Up;
    float        m_MaxSlope;
    float        m_MaxForce;
    float        m_AllowedPenetration;
    float        m_SolverMaxSpeed;
};

// How the landing cue reaches the sound engine; tests listen here.
typedef void (*CharacterCueFn)(const char* cue, const D3DXVECTOR3& position);
extern CharacterCueFn g_pfnPlayCharacterCue;
