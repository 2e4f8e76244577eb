// physics/PhysicsContactListener.cpp
//
// The contact rules of a body's listener, and how new contact points reach
// the listeners: Bullet reports each new point while it steps; the point is
// only noted then, with the closing speed of the two bodies at that moment,
// and the notes are handed to the listeners of both bodies after the step,
// on the main thread, in the order they were made. A point that persists from
// one sub-step to the next is noted only when it first appears.
#include "engine/Console.h"
#include "physics/PhysicsContactListener.h"

#include "engine/ConsoleVariables.h"
#include "physics/Havok.h"
#include "physics/PhysicsBodyOwner.h"

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <vector>

// The new contact points of the step being taken.
static std::vector<PhysicsContactEvent> s_PendingContacts;

// ---------------------------------------------------------------------------
// The listener.

CPhysicsContactListener::CPhysicsContactListener(btRigidBody* body)
    : m_nEntityType(0),
      m_nEntityIndex(-1)
{
    PhysicsBodyInfo* info = CHavok::GetBodyInfo(body);
    if (!info)
    {
        g_Console.Printf("CPhysicsContactListener::[ERROR: The body has no physics record]");
        return;
    }
    if (info->m_pListener)
        delete info->m_pListener;
    info->m_pListener = this;
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

CPhysicsContactListener::~CPhysicsContactListener()
{
}

// Which kinds of body a contact joins, by the bodies' names.
struct ContactSide
{
    bool character;
    bool ragdoll;
    bool vehicle;
};

static ContactSide ClassifySide(const btCollisionObject* body)
{
    const char* name = CHavok::GetBodyName(body);
    return { strstr(name, kBodyNameCharacter) != nullptr, strstr(name, kBodyNameRagdoll) != nullptr,
             strstr(name, kBodyNameVehicle) != nullptr };
}

void CPhysicsContactListener::contactPointAddedCallback(const PhysicsContactEvent& event)
{
    ContactSide a = ClassifySide(event.m_pBodyA);
    ContactSide b = ClassifySide(event.m_pBodyB);
    PhysicsBodyOwner owner;
    const bool owned = GetPhysicsBodyOwner(m_nEntityIndex, &owner);
    if (!a.character && !a.ragdoll && !b.character && !b.ragdoll)
    {
        if (owned && g_PhysicsOwnerServices.m_pfnIsRootOwner(m_nEntityIndex))
            g_ContactServices.m_pfnPlayHitSound(m_nEntityType, event.m_Position, fabsf(event.m_ProjectedVelocity));
        return;
    }
    if (!owned || g_ContactServices.m_pfnIsConnected())
        return;
    ConsiderImpactDamage(event);
}

static float LinearSpeed(const btCollisionObject* body)
{
    const btRigidBody* rigid = btRigidBody::upcast(body);
    return rigid ? rigid->getLinearVelocity().length() : 0.0f;
}

// A vehicle that hits a character (or is hit by one) hard enough damages the
// listener's owner, with the owner of the other body as the attacker.
void CPhysicsContactListener::ConsiderImpactDamage(const PhysicsContactEvent& event)
{
    ContactSide a = ClassifySide(event.m_pBodyA);
    ContactSide b = ClassifySide(event.m_pBodyB);
    if (event.m_pBodyA->isStaticObject() || event.m_pBodyB->isStaticObject() || a.ragdoll || b.ragdoll ||
        !(a.vehicle || b.vehicle))
        return;
    btVector3 direction = event.m_pBodyB->getWorldTransform().getOrigin() -
                          event.m_pBodyA->getWorldTransform().getOrigin();
    // Bodies at one point have no direction between them: push upwards.
    direction = direction.length2() > 1e-12f ? direction.normalized() : btVector3(0.0f, 1.0f, 0.0f);
    if (b.vehicle)
        direction = -direction;
    float strength = fabsf(event.m_ProjectedVelocity);
    if (a.vehicle && b.character && LinearSpeed(event.m_pBodyA) < kImpactMinVehicleSpeed)
        return;
    if (b.vehicle && a.character && LinearSpeed(event.m_pBodyB) < kImpactMinVehicleSpeed)
        return;
    if (strength < kImpactMinStrength)
        return;
    int attacker = FindAttacker(event);
    if (attacker < 0)
        return;
    btVector3 impact = direction * strength * gv_physics_damage_scale_factor;
    g_PhysicsOwnerServices.m_pfnAddImpactDamage(m_nEntityIndex, strength, impact.x(), impact.y(), impact.z(), attacker);
}

// The highest entity slot, other than the owner's, whose entity owns either body.
int CPhysicsContactListener::FindAttacker(const PhysicsContactEvent& event) const
{
    btRigidBody* bodyA = const_cast<btRigidBody*>(btRigidBody::upcast(event.m_pBodyA));
    btRigidBody* bodyB = const_cast<btRigidBody*>(btRigidBody::upcast(event.m_pBodyB));
    for (int slot = kPhysicsOwnerSlots - 1; slot >= 0; --slot)
    {
        if (slot == m_nEntityIndex)
            continue;
        if ((bodyA && g_PhysicsOwnerServices.m_pfnOwnsBody(slot, bodyA)) ||
            (bodyB && g_PhysicsOwnerServices.m_pfnOwnsBody(slot, bodyB)))
            return slot;
    }
    return -1;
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

void CPhysicsContactListener::entityDeletedCallback(btRigidBody* body)
{
    PhysicsBodyInfo* info = CHavok::GetBodyInfo(body);
    if (info && info->m_pListener == this)
        info->m_pListener = nullptr;
    if (body)
        body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    delete this;
}

// ---------------------------------------------------------------------------
// From the step to the listeners.

static btVector3 VelocityAt(const btCollisionObject* object, const btVector3& point)
{
    const btRigidBody* body = btRigidBody::upcast(object);
    return body ? body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition()) : btVector3(0, 0, 0);
}

// Marks a manifold point that has been reported. Bullet keeps a point's
// user data while the point persists, even when a later sub-step refreshes
// its position, and a point that appears anew starts without it.
static int s_ReportedMark = 0;

// Bullet forgets a point's user data only through this hook: the mark is
// not ours to free.
static bool OnContactDestroyed(void* /*userPersistentData*/)
{
    return true;
}

// Called by Bullet inside the step each time it adds or refreshes a point of
// a body with a listener: a point seen for the first time is noted, nothing
// else, so a contact that lasts is reported once, when it appears.
static bool OnContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrapA, int, int,
                           const btCollisionObjectWrapper* wrapB, int, int)
{
    if (point.m_userPersistentData != nullptr)
        return false;
    point.m_userPersistentData = &s_ReportedMark;
    const btCollisionObject* a = wrapA->getCollisionObject();
    const btCollisionObject* b = wrapB->getCollisionObject();
    const btVector3& at = point.getPositionWorldOnB();
    btVector3 relative = VelocityAt(a, point.getPositionWorldOnA()) - VelocityAt(b, at);
    // The normal points from B towards A; approaching bodies close along it.
    float projected = relative.dot(point.m_normalWorldOnB);
    s_PendingContacts.push_back({ a, b, D3DXVECTOR3(at.x(), at.y(), at.z()), projected });
    return false;
}

void CHavok::InstallContactHook()
{
    gContactAddedCallback = &OnContactAdded;
    gContactDestroyedCallback = &OnContactDestroyed;
    s_PendingContacts.clear();
}

// Both bodies' listeners hear of each point, A's first. A listener's owner
// may remove a body meanwhile; its later points are then dropped.
void CHavok::DispatchContacts()
{
    for (size_t i = 0; i < s_PendingContacts.size(); ++i)
    {
        for (int side = 0; side < 2; ++side)
        {
            const PhysicsContactEvent event = s_PendingContacts[i];
            if (!event.m_pBodyA || !event.m_pBodyB)
                break;
            PhysicsBodyInfo* info = GetBodyInfo(side == 0 ? event.m_pBodyA : event.m_pBodyB);
            if (info && info->m_pListener)
                info->m_pListener->contactPointAddedCallback(event);
        }
    }
    s_PendingContacts.clear();
}

void CHavok::ForgetContactsOf(const btCollisionObject* body)
{
    for (PhysicsContactEvent& event : s_PendingContacts)
        if (event.m_pBodyA == body || event.m_pBodyB == body)
            event.m_pBodyA = event.m_pBodyB = nullptr;
}

void CHavok::ClearPendingContacts()
{
    s_PendingContacts.clear();
}

// Without the game (the physics' own tests) the table answers that there is
// nothing: the program fills it with the game's answers before main runs.
constinit ContactServices g_ContactServices = {
    [] { return false; }, [](int, const D3DXVECTOR3&, float) {},
};
