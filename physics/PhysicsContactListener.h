// physics/PhysicsContactListener.h
//
// Every prop, vehicle chassis and character body carries a contact listener
// that turns its new contact points into game events: a vehicle hitting a
// character deals impact damage to both owners (offline only), other
// collisions of props and vehicles play the owner type's impact sound.
// Ragdolls are ignored. Bodies are recognised by their names and layers.
//
// The listener belongs to its body from construction on and is deleted when
// the body is deleted. Its callbacks are fed on the main thread after each
// step, from the contact manifolds, one event per new contact point (a point
// that lasts is reported once, when it appears); so the
// entity, sound and client code they call never runs inside the step.
#pragma once

#include "platform/d3d9/D3D9Types.h"

class btCollisionObject;
class btRigidBody;

// Impact damage needs this much contact speed, and a vehicle side that moves
// at least this fast.
const float kImpactMinStrength     = 10.0f;
const float kImpactMinVehicleSpeed = 1.0f;

// The services the contact rules call, replaceable by tests: whether the
// game is a client of a server, and the impact sound of an entity type. The
// program fills the table (kGameContactServices); a test that wants other
// answers assigns a table of its own to g_ContactServices and puts
// kGameContactServices back when it ends.
struct ContactServices
{
    bool (*m_pfnIsConnected)();
    void (*m_pfnPlayHitSound)(int entityType, const D3DXVECTOR3& position, float strength);
};
extern ContactServices       g_ContactServices;
extern const ContactServices kGameContactServices;

// One contact point between two bodies, as the step reports it.
struct PhysicsContactEvent
{
    const btCollisionObject* m_pBodyA;
    const btCollisionObject* m_pBodyB;
    D3DXVECTOR3              m_Position;
    float                    m_ProjectedVelocity;   // closing speed along the contact normal
};

class CPhysicsContactListener
{
public:
    explicit CPhysicsContactListener(btRigidBody* body);   // attaches itself to the body
    virtual ~CPhysicsContactListener();

    // Contact points of the body.
    virtual void contactPointAddedCallback(const PhysicsContactEvent& event);
    virtual void contactPointConfirmedCallback(const PhysicsContactEvent& event);   // nothing
    virtual void contactPointRemovedCallback(const PhysicsContactEvent& event);     // nothing
    virtual void contactProcessCallback(const PhysicsContactEvent& event);          // nothing

    // Life of the body.
    virtual void entityAddedCallback(btRigidBody* body);
    virtual void entityShapeSetCallback(btRigidBody* body);
    virtual void entityRemovedCallback(btRigidBody* body);   // nothing
    virtual void entityDeletedCallback(btRigidBody* body);   // detaches and deletes this listener

    int m_nEntityType;    // owner's entity type (model type for props)
    int m_nEntityIndex;   // owner's entity slot; -1 for foliage props

private:
    void ConsiderImpactDamage(const PhysicsContactEvent& event);   // to the owner at m_nEntityIndex
    int  FindAttacker(const PhysicsContactEvent& event) const;
};
