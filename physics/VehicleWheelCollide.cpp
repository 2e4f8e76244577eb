// physics/VehicleWheelCollide.cpp
#include "physics/VehicleWheelCollide.h"

#include "physics/Havok.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btAabbUtil2.h>

namespace
{
    // The nearest hit that is not the chassis and that the chassis's layer
    // meets. Boxes are met exactly here: Bullet's ray test against a convex
    // shape loses precision on boxes as wide as the ground, whose far faces
    // lie a hundred thousand units away.
    struct WheelRayCallback : public btCollisionWorld::ClosestRayResultCallback
    {
        WheelRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* chassis, int layer)
            : ClosestRayResultCallback(from, to), m_pChassis(chassis), m_Layer(layer)
        {
        }

        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (object == m_pChassis || !object->hasContactResponse())
                return false;
            const int layer = CHavok::GetBodyLayer(object);
            if (layer >= 0 && !CHavok::LayersCollide(m_Layer, layer))
                return false;
            if (object->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE)
                return true;
            TestBox(object);
            return false;
        }

        void TestBox(const btCollisionObject* object) const
        {
            const btBoxShape* box = static_cast<const btBoxShape*>(object->getCollisionShape());
            const btTransform inverse = object->getWorldTransform().inverse();
            const btVector3 halfExtents = box->getHalfExtentsWithMargin();
            btScalar fraction = m_BoxFraction;
            btVector3 normal;
            if (btRayAabb(inverse * m_rayFromWorld, inverse * m_rayToWorld, -halfExtents, halfExtents, fraction,
                          normal) &&
                fraction < m_BoxFraction)
            {
                m_BoxFraction = fraction;
                m_BoxNormal = object->getWorldTransform().getBasis() * normal;
                m_pBoxObject = object;
            }
        }

        const btCollisionObject*         m_pChassis;
        int                              m_Layer;
        mutable btScalar                 m_BoxFraction = 1.0f;
        mutable btVector3                m_BoxNormal = btVector3(0.0f, 1.0f, 0.0f);
        mutable const btCollisionObject* m_pBoxObject = nullptr;
    };
}

CVehicleWheelCollide::CVehicleWheelCollide()
    : m_WheelCollisionFilterInfo(0),
      m_pWorld(nullptr),
      m_pChassis(nullptr)
{
}

CVehicleWheelCollide::~CVehicleWheelCollide()
{
}

float CVehicleWheelCollide::AdjustWheelFriction(CVehicleInstance* /*vehicle*/, int /*wheel*/,
                                                const btCollisionObject* /*hitObject*/, float friction)
{
    // No body carries the low-friction property: the computed friction stands.
    return friction;
}

void* CVehicleWheelCollide::castRay(const btVector3& from, const btVector3& to,
                                    btVehicleRaycasterResult& result)
{
    if (m_pWorld == nullptr)
        return nullptr;
    WheelRayCallback callback(from, to, m_pChassis, m_WheelCollisionFilterInfo);
    m_pWorld->rayTest(from, to, callback);
    const btCollisionObject* hit = nullptr;
    if (callback.m_pBoxObject != nullptr &&
        (!callback.hasHit() || callback.m_BoxFraction < callback.m_closestHitFraction))
    {
        hit = callback.m_pBoxObject;
        result.m_distFraction = callback.m_BoxFraction;
        result.m_hitPointInWorld = from.lerp(to, callback.m_BoxFraction);
        result.m_hitNormalInWorld = callback.m_BoxNormal;
    }
    else if (callback.hasHit())
    {
        hit = callback.m_collisionObject;
        result.m_distFraction = callback.m_closestHitFraction;
        result.m_hitPointInWorld = callback.m_hitPointWorld;
        result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
    }
    if (hit == nullptr)
        return nullptr;
    return const_cast<btRigidBody*>(btRigidBody::upcast(hit));
}
