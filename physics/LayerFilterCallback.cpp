// physics/LayerFilterCallback.cpp
#include "physics/LayerFilterCallback.h"

#include "physics/Havok.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

bool CLayerFilterCallback::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const btCollisionObject* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const btCollisionObject* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    // A pair where both bodies are static or kinematic is rejected before the layer table is
    // asked. A proxy with no client object falls through to the layer test alone.
    if (a && b && a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject())
        return false;
    return CHavok::LayersCollide(proxy0->m_collisionFilterGroup, proxy1->m_collisionFilterGroup);
}
