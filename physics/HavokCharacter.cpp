// physics/HavokCharacter.cpp
//
// Character bodies: creation with the two shared shapes (standing and
// crouching hulls), the shape switch, and the per-frame movement rule with its
// falling and landing behaviour.
#include "engine/Console.h"
#include "physics/Havok.h"

#include "engine/EngineCore.h"
#include "physics/CharacterBody.h"
#include "physics/CharacterMoveState.h"
#include "physics/PhysicsBodyOwner.h"
#include "physics/PhysicsContactListener.h"
#include "platform/d3d9/D3DXMath.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace
{
    // A hull of the type's model, or a capsule of the given height when the
    // model gives none: a body without a shape cannot stand on anything.
    btConvexShape* CreateCharacterShape(int type, float fallbackHeight)
    {
        // The hull is built from the type's model at one uniform scale on all three axes. Only the
        // first hull built for a type goes into the shape cache. A hull built later for the same
        // type is still returned, but the cache keeps the earlier one.
        btConvexShape* shape = CHavok::CreateModelConvexShape(type, kCharacterConvexRadius, -1, kCharacterShapeScale,
                                                              kCharacterShapeScale, kCharacterShapeScale);
        if (shape != nullptr)
        {
            if (CHavok::m_ShapeCache[type] == nullptr)
                CHavok::m_ShapeCache[type] = shape;
            return shape;
        }
        // The capsule is never put in the shape cache. Only its height changes with the shape
        // type.
        g_Console.Printf("CHavok::[WARNING: No character hull from model %d; using a capsule]", type);
        return new btCapsuleShape(kCharacterFallbackRadius, fallbackHeight);
    }

    void BuildSharedCharacterShapes()
    {
        // Either shared shape being set means the pair was already built, so repeated character
        // creation reuses the same two shapes.
        if (CHavok::m_pStandingShape != nullptr || CHavok::m_pCrouchingShape != nullptr)
            return;
        CHavok::m_pStandingShape = CreateCharacterShape(CHavok::kStandingShapeType, kCharacterFallbackStandingHeight);
        CHavok::m_pCrouchingShape = CreateCharacterShape(CHavok::kCrouchingShapeType, kCharacterFallbackCrouchHeight);
    }

    // The world drops a character body (a reset, or the body left the world
    // box) together with its rigid body: the entity forgets it, as it
    // forgets a dropped rigid body, and makes a new one when it needs one.
    void DropCharacter(btRigidBody* /*body*/, void* owner)
    {
        // The owner pointer is the CCharacterBody that CreateCharacterBody passed to
        // SetBodyDropCallback.
        CCharacterBody* character = static_cast<CCharacterBody*>(owner);
        const int slot = character->m_EntitySlot;
        // The slot range is checked and the service is optional, so a character with a bad slot is
        // dropped without telling any entity.
        if (slot >= 0 && slot < kPhysicsOwnerSlots && g_PhysicsOwnerServices.m_pfnForgetCharacter != nullptr)
            g_PhysicsOwnerServices.m_pfnForgetCharacter(slot, character);
    }

    void ReplaceShape(btRigidBody* body, btCollisionShape* shape)
    {
        // A null shape, or the shape the body already has, leaves the body and the broadphase
        // untouched.
        if (shape == nullptr || body->getCollisionShape() == shape)
            return;
        body->setCollisionShape(shape);
        if (body->getBroadphaseHandle() != nullptr)
        {
            // Contact pairs cached for the old shape's bounds are stale once the shape changes.
            // Cleaning the proxy's pairs makes the broadphase find them again, and the AABB is
            // refitted to the new shape. This only happens for a body that is in the world, which
            // is one that has a broadphase handle.
            CHavok::m_pWorld->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
                body->getBroadphaseHandle(), CHavok::m_pWorld->getDispatcher());
            CHavok::m_pWorld->updateSingleAabb(body);
        }
        // The body is woken so that the new shape takes part in the next step.
        body->activate(true);
    }
}

void CHavok::CreateCharacterBody(CCharacterBody** body, int entitySlot, float x, float y, float z)
{
    PhysicsBodyOwner owner;
    // On any failure here *body is left as it was, so the caller keeps its old pointer or null.
    if (body == nullptr || m_pWorld == nullptr || !GetPhysicsBodyOwner(entitySlot, &owner))
        return;
    BuildSharedCharacterShapes();
    // The standing hull is preferred. The crouching one is used only when no standing shape could
    // be made.
    btConvexShape* shape = m_pStandingShape != nullptr ? m_pStandingShape : m_pCrouchingShape;

    PhysicsBodySettings settings;
    settings.m_pShape = shape;
    settings.m_Motion = PhysicsMotion::Dynamic;
    settings.m_Mass = kCharacterMass;
    settings.m_Layer = kLayerStatic;
    settings.m_Name = kBodyNameCharacter;
    settings.m_Position = btVector3(x, y, z);
    settings.m_Friction = kCharacterFriction;
    settings.m_Restitution = 0.0f;
    settings.m_AngularDamping = 0.0f;
    settings.m_MaxLinearVelocity = kCharacterMaxLinearVelocity;
    settings.m_bNeverDeactivate = true;
    btRigidBody* rigidBody = CreateBody(settings);
    if (rigidBody == nullptr)
        return;
    // With a zero angular factor, contacts can never tip or spin the character. It only turns
    // through SetCharacterRotation.
    rigidBody->setAngularFactor(0.0f);
    CCharacterBody* character = new CCharacterBody(rigidBody);
    character->m_EntitySlot = entitySlot;
    AttachBodyAction(rigidBody, character);
    // When the world drops this rigid body, DropCharacter runs with this character as owner.
    SetBodyDropCallback(rigidBody, &DropCharacter, character);
    *body = character;

    // The listener carries the owner's entity type and slot, so contacts on this body can be
    // traced back to the entity.
    CPhysicsContactListener* listener = new CPhysicsContactListener(rigidBody);
    listener->m_nEntityType = owner.m_Type;
    listener->m_nEntityIndex = entitySlot;
}

void CHavok::SwitchCharacterShape(CCharacterBody* body, bool crouching)
{
    if (m_pWorld == nullptr || body == nullptr || body->m_pRigidBody == nullptr)
        return;
    // The crouch state is read from the shape pointer itself. Any shape other than the shared
    // crouching hull counts as standing, so a repeated request with the same state does nothing.
    const bool isCrouching = body->m_pRigidBody->getCollisionShape() == m_pCrouchingShape;
    if (crouching && !isCrouching)
        ReplaceShape(body->m_pRigidBody, m_pCrouchingShape);
    else if (!crouching && isCrouching)
        ReplaceShape(body->m_pRigidBody, m_pStandingShape);
}

void CHavok::SetCharacterPosition(CCharacterBody* body, float x, float y, float z)
{
    if (body == nullptr)
        return;
    SetBodyPosition(body->m_pRigidBody, x, y, z);
}

D3DXVECTOR3 CHavok::GetCharacterPosition(CCharacterBody* body)
{
    if (body == nullptr || body->m_pRigidBody == nullptr)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const btVector3& origin = body->m_pRigidBody->getWorldTransform().getOrigin();
    return D3DXVECTOR3(origin.x(), origin.y(), origin.z());
}

void CHavok::SetCharacterRotation(CCharacterBody* body, const D3DXMATRIX& rotation)
{
    if (body == nullptr)
        return;
    SetBodyRotation(rotation, body->m_pRigidBody);
}

void CHavok::UpdateCharacterMovement(CharacterMoveState* state, CCharacterBody* body, float wantedX,
                                     float /*wantedY*/, float wantedZ, float extraX, float extraY, float extraZ,
                                     bool jumping)
{
    // While the round is over, neither the state nor the body's velocity is touched. The body
    // keeps whatever velocity it had.
    if (state == nullptr || body == nullptr || body->m_pRigidBody == nullptr || g_pEngineCore->m_RoundOver)
        return;
    const double dt = m_fTimeStep;
    // A step of no length gives no support test nor velocity: both divide by it.
    if (dt <= 0.0)
        return;
    // The wanted vertical speed is ignored. Vertical velocity comes only from the falling rule and
    // the extra term.
    D3DXVECTOR3 v(wantedX * kCharacterGroundSpeedScale, 0.0f, wantedZ * kCharacterGroundSpeedScale);
    // The state is reset every step, so falling or jumping must be re-earned each step from the
    // support test.
    state->m_MoveState = kMoveStateNormal;

    if (body->CheckSupport(static_cast<float>(dt), static_cast<float>(1.0 / dt)) == CharacterSupport::Supported)
    {
        // The landing cue plays only after at least kCharacterLandingSoundTime in the air. Short
        // hops land silently.
        if (state->m_AirTime >= kCharacterLandingSoundTime && g_pfnPlayCharacterCue != nullptr)
            g_pfnPlayCharacterCue(kCharacterLandingCue, GetCharacterPosition(body));
        state->m_AirTime = 0.0;
        // A jump is only recognised here when the body is supported.
        if (jumping)
            state->m_MoveState = kMoveStateJumping;
    }
    else
    {
        state->m_AirTime += dt;
        // During the first kCharacterFloatTime in the air, the character keeps its horizontal
        // input and gets no downward speed.
        if (state->m_AirTime >= kCharacterFloatTime && !jumping)
        {
            state->m_MoveState = kMoveStateFalling;
            const float fall = kCharacterFallBase + kCharacterFallRate * static_cast<float>(state->m_AirTime);
            // The fall speed grows linearly with air time and is limited to the range from
            // kCharacterMaxFallSpeed up to zero. std::clamp needs kCharacterMaxFallSpeed to be no
            // greater than zero.
            v.y = std::clamp(fall, kCharacterMaxFallSpeed, 0.0f);
            // Past kCharacterControlLossTime, horizontal input is dropped, so the body falls
            // straight down apart from the extra velocity.
            if (state->m_AirTime >= kCharacterControlLossTime)
                v.x = v.z = 0.0f;
        }
        else if (jumping)
        {
            state->m_MoveState = kMoveStateJumping;
            // Holding jump while unsupported restarts the air time every step. The falling rule
            // therefore never applies while jumping is held.
            state->m_AirTime = 0.0;
        }
    }
    // The extra velocity is added after every rule, so it is neither zeroed by control loss nor
    // clamped.
    v += D3DXVECTOR3(extraX, extraY, extraZ);
    state->m_Velocity = v;
    body->SetLinearVelocity(v, static_cast<float>(dt));
}

void CHavok::ApplyCharacterImpulse(CCharacterBody* body, float x, float y, float z)
{
    if (m_pWorld == nullptr || body == nullptr || body->m_pRigidBody == nullptr)
        return;
    // The impulse acts through the centre of mass, so it moves the body without turning it. The
    // body is woken so that the impulse shows at once.
    body->m_pRigidBody->applyCentralImpulse(btVector3(x, y, z));
    body->m_pRigidBody->activate(true);
}
