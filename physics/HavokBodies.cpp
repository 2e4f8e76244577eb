// physics/HavokBodies.cpp
//
// Bodies: how every body comes into the world and leaves it, free-moving
// props with their cached hulls and buoyancy, and the small rigid-body
// operations of the entity code. Every operation here tolerates a missing
// world and a null body.
#include "engine/Console.h"
#include "physics/Havok.h"

#include "models/D3DSkinnedMesh.h"
#include "physics/PhysicsBodyOwner.h"
#include "physics/PhysicsContactListener.h"
#include "physics/PhysicsWorld.h"
#include "physics/PropBuoyancyAction.h"
#include "platform/d3d9/D3DXMath.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

const int kNonFloatingPropTypes[kNumNonFloatingPropTypes] = { 3, 75, 83, 93, 97, 98, 99 };

// Marks a body whose user pointer is a PhysicsBodyInfo of this module.
static const int kBodyInfoMark = 0x50485953;

// Prop settings.
static const float kPropMinMass           = 0.1f;
static const float kPropFriction          = 0.8f;
static const float kPropMaxLinearVelocity = 3000.0f;
static const float kPropMaxAngularVelocity = 500.0f;

// Hulls taken out of the shape cache while bodies still used them; each is
// deleted when its last body goes.
static std::vector<btCollisionShape*> s_RetiredShapes;

// ---------------------------------------------------------------------------
// Bodies in and out of the world.

btRigidBody* CHavok::CreateBody(const PhysicsBodySettings& settings)
{
    if (!m_pWorld || !settings.m_pShape)
    {
        if (settings.m_bOwnsShape)
            delete settings.m_pShape;
        return nullptr;
    }
    bool dynamic = settings.m_Motion == PhysicsMotion::Dynamic;
    btScalar mass = dynamic ? std::max(settings.m_Mass, 0.001f) : 0.0f;
    btVector3 inertia = settings.m_LocalInertia;
    if (dynamic && inertia.isZero())
        settings.m_pShape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, settings.m_pShape, inertia);
    info.m_startWorldTransform = btTransform(settings.m_Rotation, settings.m_Position);
    info.m_friction = settings.m_Friction;
    info.m_restitution = settings.m_Restitution;
    info.m_linearDamping = settings.m_LinearDamping;
    info.m_angularDamping = settings.m_AngularDamping;
    btRigidBody* body = new btRigidBody(info);
    if (settings.m_Motion == PhysicsMotion::Keyframed)
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (settings.m_Motion == PhysicsMotion::Keyframed || settings.m_bNeverDeactivate)
        body->setActivationState(DISABLE_DEACTIVATION);
    else if (settings.m_Motion == PhysicsMotion::Fixed)
        body->setActivationState(ISLAND_SLEEPING);
    body->setUserPointer(new PhysicsBodyInfo{ settings.m_Name, settings.m_Layer, settings.m_Motion,
                                              settings.m_bOwnsShape ? settings.m_pShape : nullptr, nullptr,
                                              nullptr, settings.m_MaxLinearVelocity,
                                              settings.m_MaxAngularVelocity, nullptr, nullptr, {}, 0 });
    body->setUserIndex3(kBodyInfoMark);
    if (dynamic)
        body->setLinearVelocity(settings.m_LinearVelocity);
    m_pWorld->addRigidBody(body, settings.m_Layer, -1);
    return body;
}

PhysicsBodyInfo* CHavok::GetBodyInfo(const btCollisionObject* body)
{
    if (!body || body->getUserIndex3() != kBodyInfoMark)
        return nullptr;
    return static_cast<PhysicsBodyInfo*>(body->getUserPointer());
}

const char* CHavok::GetBodyName(const btCollisionObject* body)
{
    PhysicsBodyInfo* info = GetBodyInfo(body);
    return info && info->m_Name ? info->m_Name : "";
}

int CHavok::GetBodyLayer(const btCollisionObject* body)
{
    PhysicsBodyInfo* info = GetBodyInfo(body);
    return info ? info->m_Layer : -1;
}

void CHavok::SetBodyDropCallback(btRigidBody* body, PhysicsBodyDropFn drop, void* owner)
{
    PhysicsBodyInfo* info = GetBodyInfo(body);
    if (!info)
        return;
    info->m_pfnDrop = drop;
    info->m_pDropOwner = owner;
}

bool CHavok::SetBodyProperty(btRigidBody* body, int key)
{
    PhysicsBodyInfo* info = GetBodyInfo(body);
    if (!info)
        return false;
    if (HasBodyProperty(body, key))
        return true;
    if (info->m_NumProperties >= kMaxBodyProperties)
    {
        g_Console.Printf("CHavok::[ERROR: A %s body carries %d properties already]", info->m_Name,
                         kMaxBodyProperties);
        return false;
    }
    info->m_Properties[info->m_NumProperties++] = key;
    return true;
}

bool CHavok::HasBodyProperty(const btCollisionObject* body, int key)
{
    const PhysicsBodyInfo* info = GetBodyInfo(body);
    if (!info)
        return false;
    for (int i = 0; i < info->m_NumProperties && i < kMaxBodyProperties; ++i)
        if (info->m_Properties[i] == key)
            return true;
    return false;
}

void CHavok::AttachBodyAction(btRigidBody* body, btActionInterface* action)
{
    PhysicsBodyInfo* info = GetBodyInfo(body);
    if (!m_pWorld || !info || !action)
    {
        delete action;
        return;
    }
    if (info->m_pAction)
    {
        m_pWorld->removeAction(info->m_pAction);
        delete info->m_pAction;
    }
    info->m_pAction = action;
    m_pWorld->addAction(action);
}

int CHavok::CountBodies()
{
    return m_pWorld ? m_pWorld->getNumCollisionObjects() : 0;
}

// Takes the body out of the world and deletes it with its listener, action,
// own shape and the constraints' hold on it (the constraints themselves
// belong to whoever made them).
void CHavok::DestroyBody(btRigidBody* body)
{
    if (!body)
        return;
    ForgetContactsOf(body);
    m_KeyframedBodies.erase(std::remove_if(m_KeyframedBodies.begin(), m_KeyframedBodies.end(),
                                           [body](const KeyframedBodyEntry& e) { return e.m_pBody == body; }),
                            m_KeyframedBodies.end());
    PhysicsBodyInfo* info = GetBodyInfo(body);
    if (m_pWorld)
    {
        if (info && info->m_pAction)
            m_pWorld->removeAction(info->m_pAction);
        while (body->getNumConstraintRefs() > 0)
            m_pWorld->removeConstraint(body->getConstraintRef(body->getNumConstraintRefs() - 1));
        if (body->isInWorld())
            m_pWorld->removeRigidBody(body);
    }
    btCollisionShape* shape = body->getCollisionShape();
    if (info)
    {
        if (info->m_pListener)
            info->m_pListener->entityDeletedCallback(body);
        delete info->m_pAction;
        delete info->m_pOwnedShape;
        delete info;
    }
    body->setUserPointer(nullptr);
    body->setUserIndex3(-1);
    delete body;
    ReleaseRetiredShape(shape);
}

// A hull that left the cache goes once no body in the world uses it.
void CHavok::ReleaseRetiredShape(btCollisionShape* shape)
{
    auto found = std::find(s_RetiredShapes.begin(), s_RetiredShapes.end(), shape);
    if (found == s_RetiredShapes.end())
        return;
    if (m_pWorld)
    {
        const btCollisionObjectArray& objects = m_pWorld->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
            if (objects[i]->getCollisionShape() == shape)
                return;
    }
    s_RetiredShapes.erase(found);
    delete shape;
}

void CHavok::RetireShape(btCollisionShape* shape)
{
    if (!shape)
        return;
    s_RetiredShapes.push_back(shape);
    ReleaseRetiredShape(shape);
}

// Tells the holder of a body that the world drops it: its own drop hook, or
// else the owner of its contact listener, which forgets the body.
void CHavok::DropFromOwner(btRigidBody* body)
{
    PhysicsBodyInfo* info = GetBodyInfo(body);
    if (!info)
        return;
    if (info->m_pfnDrop)
    {
        info->m_pfnDrop(body, info->m_pDropOwner);
        return;
    }
    int slot = info->m_pListener ? info->m_pListener->m_nEntityIndex : -1;
    if (slot < 0 || slot >= kPhysicsOwnerSlots || !g_PhysicsOwnerServices.m_pfnForgetBody)
        return;
    g_PhysicsOwnerServices.m_pfnForgetBody(slot, body);
}

// Empties the world: constraints and actions leave it (the owned actions are
// deleted with their bodies), every body is deleted, and with tellOwners
// every holder is told first.
void CHavok::RemoveAllFromWorld(bool tellOwners)
{
    if (!m_pWorld)
        return;
    while (m_pWorld->getNumConstraints() > 0)
        m_pWorld->removeConstraint(m_pWorld->getConstraint(m_pWorld->getNumConstraints() - 1));
    static_cast<CPhysicsWorld*>(m_pWorld)->RemoveAllActions();
    btCollisionObjectArray& objects = m_pWorld->getCollisionObjectArray();
    while (objects.size() > 0)
    {
        btCollisionObject* object = objects[objects.size() - 1];
        btRigidBody* body = btRigidBody::upcast(object);
        if (!body)
        {
            m_pWorld->removeCollisionObject(object);
            continue;
        }
        if (tellOwners)
            DropFromOwner(body);
        DestroyBody(body);
    }
    m_KeyframedBodies.clear();
    ClearPendingContacts();
}

// ---------------------------------------------------------------------------
// Props.

btRigidBody* CHavok::AddPropBody(uint8_t mode, int modelType, int entityValue,
                                 float impulseX, float impulseY, float impulseZ,
                                 float /*volume*/, float mass, bool fixed,
                                 float scaleX, float scaleY, float scaleZ,
                                 float convexRadius, int bone,
                                 float positionX, float positionY, float positionZ, float /*positionW*/,
                                 float rotationX, float rotationY, float rotationZ, float rotationW)
{
    if (!m_pWorld)
        return nullptr;
    if (modelType < 0 || modelType >= kShapeCacheSize)
    {
        g_Console.Printf("CHavok::[ERROR: AddPropBody() model type %d is out of range]", modelType);
        return nullptr;
    }
    btConvexShape* shape = GetPropShape(mode, modelType, convexRadius, bone, scaleX, scaleY, scaleZ);
    if (!shape)
        return nullptr;
    PhysicsBodySettings settings;
    settings.m_pShape = shape;
    settings.m_Motion = fixed ? PhysicsMotion::Fixed : PhysicsMotion::Dynamic;
    settings.m_Mass = std::max(mass, kPropMinMass);
    settings.m_Layer = kLayerStatic;
    settings.m_Name = kBodyNameProp;
    settings.m_Position = btVector3(positionX, positionY, positionZ);
    settings.m_Friction = kPropFriction;
    settings.m_Restitution = 0.0f;
    settings.m_MaxLinearVelocity = kPropMaxLinearVelocity;
    settings.m_MaxAngularVelocity = kPropMaxAngularVelocity;
    btQuaternion rotation(rotationX, rotationY, rotationZ, rotationW);
    // A zero rotation has no direction to normalise: the prop keeps its rest pose.
    if (rotation.length2() > 1e-12f)
        settings.m_Rotation = rotation.normalized();
    btRigidBody* body = CreateBody(settings);
    if (!body)
        return nullptr;
    if (!fixed)
    {
        EnableContinuousCollision(body);
        body->applyCentralImpulse(btVector3(impulseX, impulseY, impulseZ));
    }
    if (!fixed && std::find(std::begin(kNonFloatingPropTypes), std::end(kNonFloatingPropTypes), modelType) ==
                      std::end(kNonFloatingPropTypes))
        AttachBodyAction(body, new CPropBuoyancyAction(body));
    CPhysicsContactListener* listener = new CPhysicsContactListener(body);
    listener->m_nEntityType = modelType;
    listener->m_nEntityIndex = entityValue;
    return body;
}

// A prop may fly at up to 3000 units a second, many times its own size in one
// sub-step. Once a step carries it further than half its thinnest side, Bullet
// sweeps a sphere that fits inside it along the step and stops it at the
// first thing the sphere meets, so it cannot pass through a thin wall.
void CHavok::EnableContinuousCollision(btRigidBody* body)
{
    btVector3 low, high;
    body->getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
    const btVector3 half = (high - low) * 0.5f;
    const btScalar thinnest = std::min({ half.x(), half.y(), half.z() });
    if (!(thinnest > 0.0f))
        return;
    body->setCcdMotionThreshold(thinnest);
    body->setCcdSweptSphereRadius(thinnest * kSweptSphereShare);
}

// The prop hull of a type by the mode: 0 always builds a new one, 1 builds
// it only when the cache has none, any other mode takes the cache as it is.
btConvexShape* CHavok::GetPropShape(uint8_t mode, int modelType, float convexRadius, int bone,
                                    float scaleX, float scaleY, float scaleZ)
{
    if (mode == 0 || (mode == 1 && !m_ShapeCache[modelType]))
    {
        btConvexShape* hull = nullptr;
        if (pEntityModels[modelType][0])
            hull = CreateModelConvexShape(modelType, convexRadius, bone, scaleX, scaleY, scaleZ);
        RetireShape(m_ShapeCache[modelType]);
        m_ShapeCache[modelType] = hull;
    }
    return m_ShapeCache[modelType];
}

// ---------------------------------------------------------------------------
// Rigid-body operations.

void CHavok::RemoveBody(btRigidBody* body)
{
    if (!body)
        return;
    DestroyBody(body);
}

void CHavok::SetBodyPosition(btRigidBody* body, float x, float y, float z)
{
    if (!m_pWorld || !body)
        return;
    btTransform transform = body->getWorldTransform();
    transform.setOrigin(btVector3(x, y, z));
    body->setWorldTransform(transform);
    body->setInterpolationWorldTransform(transform);
    body->activate();
    m_pWorld->updateSingleAabb(body);
}

void CHavok::SetBodyRotation(const D3DXMATRIX& rotation, btRigidBody* body)
{
    if (!m_pWorld || !body)
        return;
    D3DXQUATERNION q;
    D3DXQuaternionRotationMatrix(&q, &rotation);
    btQuaternion value(q.x, q.y, q.z, q.w);
    if (value.length2() < 1e-12f)
        return;
    btTransform transform = body->getWorldTransform();
    transform.setRotation(value.normalized());
    body->setWorldTransform(transform);
    body->setInterpolationWorldTransform(transform);
    body->activate();
    m_pWorld->updateSingleAabb(body);
}

void CHavok::SetBodyLinearVelocity(btRigidBody* body, float x, float y, float z)
{
    if (!body)
        return;
    body->setLinearVelocity(btVector3(x, y, z));
    body->activate();
}

void CHavok::AddBodyAngularVelocity(btRigidBody* body, float x, float y, float z)
{
    if (!body)
        return;
    body->setAngularVelocity((body->getAngularVelocity() + btVector3(x, y, z)) * 0.9f);
    body->activate();
}

void CHavok::ApplyBodyImpulse(float x, float y, float z, float pointX, float pointY, float pointZ,
                              btRigidBody* body, bool atPoint)
{
    if (!body)
        return;
    btVector3 impulse(x, y, z);
    if (atPoint)
        body->applyImpulse(impulse, btVector3(pointX, pointY, pointZ) - body->getCenterOfMassPosition());
    else
        body->applyCentralImpulse(impulse);
    body->activate();
}

void CHavok::ApplyBodyAngularImpulse(btRigidBody* body, float x, float y, float z)
{
    if (!body)
        return;
    body->applyTorqueImpulse(btVector3(x, y, z));
    body->activate();
}

D3DXVECTOR3 CHavok::GetBodyPosition(btRigidBody* body)
{
    if (!m_pWorld || !body)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const btVector3& p = body->getWorldTransform().getOrigin();
    return D3DXVECTOR3(p.x(), p.y(), p.z());
}

D3DXVECTOR3 CHavok::GetEntityBodyPosition(btRigidBody* entityBody)
{
    return GetBodyPosition(entityBody);
}

D3DXMATRIX CHavok::GetEntityBodyRotationMatrix(btRigidBody* entityBody)
{
    D3DXMATRIX m = GetBoneMatrix(entityBody);
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
    return m;
}

// Row i of the matrix is the body's axis i, the fourth row its position.
D3DXMATRIX CHavok::GetBoneMatrix(btRigidBody* body)
{
    if (!m_pWorld || !body)
        return IdentityMatrix();
    const btTransform& transform = body->getWorldTransform();
    const btMatrix3x3& basis = transform.getBasis();
    const btVector3& p = transform.getOrigin();
    D3DXMATRIX m = IdentityMatrix();
    for (int axis = 0; axis < 3; ++axis)
    {
        btVector3 column = basis.getColumn(axis);
        m.m[axis][0] = column.x();
        m.m[axis][1] = column.y();
        m.m[axis][2] = column.z();
    }
    m.m[3][0] = p.x();
    m.m[3][1] = p.y();
    m.m[3][2] = p.z();
    return m;
}

// Both readers give (0, 0.000001, 0) for a missing body.
D3DXVECTOR3 CHavok::GetBodyLinearVelocity(btRigidBody* body)
{
    if (!body)
        return D3DXVECTOR3(0.0f, 0.000001f, 0.0f);
    const btVector3& v = body->getLinearVelocity();
    return D3DXVECTOR3(v.x(), v.y(), v.z());
}

D3DXVECTOR3 CHavok::GetBodyAngularVelocity(btRigidBody* body)
{
    if (!body)
        return D3DXVECTOR3(0.0f, 0.000001f, 0.0f);
    const btVector3& v = body->getAngularVelocity();
    return D3DXVECTOR3(v.x(), v.y(), v.z());
}
