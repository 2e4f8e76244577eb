// physics/VehicleWheelCollide.cpp
#include "physics/VehicleWheelCollide.h"

#include "physics/Havok.h"
#include "physics/TyreFrictionVehicle.h"
#include "physics/VehicleInstance.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

namespace
{
    // The nearest hit that is not the chassis and that the chassis's layer
    // meets. Boxes are met exactly here: Bullet's ray test against a convex
    // shape loses precision on boxes as wide as the ground, whose far faces
    // lie a hundred thousand units away.
    struct WheelRayCallback : public btCollisionWorld::ClosestRayResultCallback
    {
        // Lives on the stack for a single castRay. The chassis and layer decide which bodies the
        // ray may meet.
        WheelRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* chassis, int layer)
            : ClosestRayResultCallback(from, to), m_pChassis(chassis), m_Layer(layer)
        {
        }

        // Bullet asks this for each broadphase candidate, and false keeps it out of the
        // narrow-phase test. A negative layer skips the layer check. Boxes are tested here and
        // then excluded, so only this test's result counts for them.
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
            // The ray is moved into the box's local frame so it can be tested against an
            // axis-aligned box centred on the origin, using half extents that include the margin.
            const btTransform inverse = object->getWorldTransform().inverse();
            const btVector3 halfExtents = box->getHalfExtentsWithMargin();
            // Starting from the best box fraction so far limits the test to nearer hits. The
            // strict comparison below keeps the earlier box on a tie.
            btScalar fraction = m_BoxFraction;
            btVector3 normal;
            if (btRayAabb(inverse * m_rayFromWorld, inverse * m_rayToWorld, -halfExtents, halfExtents, fraction,
                          normal) &&
                fraction < m_BoxFraction)
            {
                m_BoxFraction = fraction;
                // Bullet gives the face's normal pointing into the box.
                m_BoxNormal = object->getWorldTransform().getBasis() * -normal;
                m_pBoxObject = object;
            }
        }

        const btCollisionObject*         m_pChassis;
        int                              m_Layer;
        // Fraction 1 is the ray's end, so it means no box hit yet. These fields are mutable
        // because needsCollision is const.
        mutable btScalar                 m_BoxFraction = 1.0f;
        mutable btVector3                m_BoxNormal = btVector3(0.0f, 1.0f, 0.0f);
        mutable const btCollisionObject* m_pBoxObject = nullptr;
    };
}

CVehicleWheelCollide::CVehicleWheelCollide()
    : m_WheelCollisionFilterInfo(0),
      m_pWorld(nullptr),
      m_pChassis(nullptr),
      m_pVehicle(nullptr)
{
}

CVehicleWheelCollide::~CVehicleWheelCollide()
{
}

// The default ignores the vehicle and wheel and chooses by the hit body alone. It is virtual so a
// subclass can use them.
float CVehicleWheelCollide::AdjustWheelFriction(CVehicleInstance* /*vehicle*/, int /*wheel*/,
                                                const btCollisionObject* hitObject, float friction)
{
    // upcast gives null for objects that are not rigid bodies; those keep the wheel's own
    // friction.
    const btRigidBody* body = btRigidBody::upcast(hitObject);
    if (body != nullptr && CHavok::HasBodyProperty(body, kLowFrictionPropertyKey))
        return kLowWheelFriction;
    return friction;
}

// A minCosine of -1 or less allows every direction. Otherwise the normal is rebuilt from its part
// across up so its cosine with up equals the limit. Example: up (0,1,0), normal (1,0,0) and
// minCosine 0.5 give (0.866, 0.5, 0).
btVector3 ClipWheelNormal(const btVector3& normal, const btVector3& up, float minCosine)
{
    const float cosine = normal.dot(up);
    if (cosine >= minCosine || minCosine <= -1.0f)
        return normal;
    // Clamping to 1 keeps the square root's argument non-negative. A minCosine above 1 yields up
    // itself.
    const float limit = std::min(minCosine, 1.0f);
    btVector3 across = normal - up * cosine;
    if (across.length2() < 1e-12f)
        return up;   // straight down: nothing to turn toward but up
    across.normalize();
    return up * limit + across * std::sqrt(std::max(0.0f, 1.0f - limit * limit));
}

// Bullet does not pass the wheel index, so the ray's start is matched to a wheel's world hard
// point within a distance of 1e-4. The cap keeps the index inside m_Wheels.
int CVehicleWheelCollide::FindWheel(const btVector3& from) const
{
    if (m_pVehicle == nullptr || m_pVehicle->m_pRaycastVehicle == nullptr)
        return -1;
    const btRaycastVehicle& rays = *m_pVehicle->m_pRaycastVehicle;
    for (int i = 0; i < rays.getNumWheels() && i < kMaxVehicleWheels; ++i)
        if (rays.getWheelInfo(i).m_raycastInfo.m_hardPointWS.distance2(from) < 1e-8f)
            return i;
    return -1;
}

btVector3 CVehicleWheelCollide::ClipNormal(const btVector3& normal) const
{
    if (m_pVehicle == nullptr || m_pChassis == nullptr)
        return normal;
    const D3DXVECTOR3& up = m_pVehicle->m_Data.m_ChassisUp;
    // m_ChassisUp is in chassis space; the chassis basis turns it into world space.
    const btVector3 upWS = m_pChassis->getWorldTransform().getBasis() * btVector3(up.x, up.y, up.z);
    // m_NormalClippingAngle is passed straight through as the minimum cosine.
    return ClipWheelNormal(normal, upWS, m_pVehicle->m_Data.m_NormalClippingAngle);
}

void* CVehicleWheelCollide::castRay(const btVector3& from, const btVector3& to,
                                    btVehicleRaycasterResult& result)
{
    if (m_pWorld == nullptr)
        return nullptr;
    WheelRayCallback callback(from, to, m_pChassis, m_WheelCollisionFilterInfo);
    m_pWorld->rayTest(from, to, callback);
    const btCollisionObject* hit = nullptr;
    // The box hit wins when Bullet found nothing, or when the box hit is strictly nearer than
    // Bullet's closest hit.
    if (callback.m_pBoxObject != nullptr &&
        (!callback.hasHit() || callback.m_BoxFraction < callback.m_closestHitFraction))
    {
        hit = callback.m_pBoxObject;
        result.m_distFraction = callback.m_BoxFraction;
        // The box test yields only a fraction, so the point is interpolated along the ray.
        result.m_hitPointInWorld = from.lerp(to, callback.m_BoxFraction);
        result.m_hitNormalInWorld = callback.m_BoxNormal;
    }
    else if (callback.hasHit())
    {
        hit = callback.m_collisionObject;
        result.m_distFraction = callback.m_closestHitFraction;
        result.m_hitPointInWorld = callback.m_hitPointWorld;
        // The box branch's normal is a rotated axis and already unit length. Normalising here
        // gives the clipping a unit normal from either branch.
        result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
    }
    if (hit == nullptr)
        return nullptr;
    // Clipping comes before the normal is stored, so the wheel state and Bullet's result see the
    // same normal.
    result.m_hitNormalInWorld = ClipNormal(result.m_hitNormalInWorld);
    const int wheel = FindWheel(from);
    // An unmatched ray still reports its hit but leaves every wheel's contact friction and normal
    // as they were.
    if (wheel >= 0)
    {
        VehicleWheelState& state = m_pVehicle->m_Wheels[wheel];
        const float friction = m_pVehicle->m_Data.m_WheelParams[wheel].m_Friction;
        state.m_ContactFriction = AdjustWheelFriction(m_pVehicle, wheel, hit, friction);
        state.m_ContactNormal = D3DXVECTOR3(result.m_hitNormalInWorld.x(), result.m_hitNormalInWorld.y(),
                                            result.m_hitNormalInWorld.z());
    }
    return const_cast<btRigidBody*>(btRigidBody::upcast(hit));
}
