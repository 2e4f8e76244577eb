// physics/LayerFilterCallback.h
//
// The world's collision filter: two bodies meet when their layers meet in
// CHavok's layer table (a body's layer is its broadphase filter group), and
// never when neither of them is simulated, so that the many fixed collision
// triangles of a city make no pairs among themselves. Installed on the
// world's pair cache by CHavok::Init; main thread only, inside the step.
#pragma once

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

class CLayerFilterCallback : public btOverlapFilterCallback
{
public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};
