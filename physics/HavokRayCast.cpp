// physics/HavokRayCast.cpp
//
// World queries: the ray cast of projectiles, cursor picking and visibility
// tests (it meets only the ground box and vehicle chassis), and a box overlap
// test that nothing calls.
#include "physics/Havok.h"

#include <btBulletDynamicsCommon.h>

// The closest hit among the bodies whose layer meets the ray layer.
class CLayerRayCallback : public btCollisionWorld::ClosestRayResultCallback
{
public:
    CLayerRayCallback(const btVector3& from, const btVector3& to)
        : btCollisionWorld::ClosestRayResultCallback(from, to)
    {
        m_collisionFilterGroup = kLayerRayCast;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return CHavok::LayersCollide(kLayerRayCast, proxy->m_collisionFilterGroup);
    }
};

D3DXVECTOR3 CHavok::CastRay(float fromX, float fromY, float fromZ, float toX, float toY, float toZ,
                            D3DXVECTOR3* normal)
{
    const D3DXVECTOR3 miss(kRayMiss, kRayMiss, kRayMiss);
    if (!m_pWorld)
        return miss;
    btVector3 from(fromX, fromY, fromZ);
    btVector3 to(toX, toY, toZ);
    if ((to - from).length2() <= 0.0f)
        return miss;
    CLayerRayCallback result(from, to);
    m_pWorld->rayTest(from, to, result);
    if (!result.hasHit())
        return miss;
    if (normal)
        *normal = D3DXVECTOR3(result.m_hitNormalWorld.x(), result.m_hitNormalWorld.y(), result.m_hitNormalWorld.z());
    btVector3 hit = from + (to - from) * result.m_closestHitFraction;
    return D3DXVECTOR3(hit.x(), hit.y(), hit.z());
}

// Any broadphase entry overlapping the box stops the walk.
struct CAnyOverlapCallback : public btBroadphaseAabbCallback
{
    bool m_bFound = false;
    bool process(const btBroadphaseProxy* /*proxy*/) override
    {
        m_bFound = true;
        return false;
    }
};

bool CHavok::TestBoxOverlap(float x, float y, float z)
{
    if (!m_pWorld)
        return false;
    CAnyOverlapCallback callback;
    m_pWorld->getBroadphase()->aabbTest(btVector3(x - 4.0f, y + 0.01f, z - 4.0f),
                                        btVector3(x + 4.0f, y + 8.01f, z + 4.0f), callback);
    return callback.m_bFound;
}
