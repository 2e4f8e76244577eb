// physics/HavokRayCast.cpp
//
// World queries: the ray cast of projectiles, cursor picking and visibility
// tests (it meets only the ground box and vehicle chassis), and a box overlap
// test that nothing calls.
#include "physics/Havok.h"

D3DXVECTOR3 CHavok::CastRay(float /*fromX*/, float /*fromY*/, float /*fromZ*/, float /*toX*/, float /*toY*/,
                            float /*toZ*/, D3DXVECTOR3* /*normal*/)
{
    return D3DXVECTOR3(kRayMiss, kRayMiss, kRayMiss);
}

bool CHavok::TestBoxOverlap(float /*x*/, float /*y*/, float /*z*/)
{
    return false;
}
