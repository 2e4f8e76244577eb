// physics/HavokBodies.cpp
#include "platform/d3d9/D3DXMath.h"
//
// Collision geometry and free-moving props: convex hulls of entity models
// (cached per type), fixed and bone-driven collision triangles of buildings
// and fences, prop bodies with their buoyancy, and the small rigid-body
// operations of the entity code.
#include "physics/Havok.h"

const int kNonFloatingPropTypes[kNumNonFloatingPropTypes] = { 3, 75, 83, 93, 97, 98, 99 };

btConvexShape* CHavok::CreateModelConvexShape(int /*modelType*/, float /*convexRadius*/, int /*bone*/,
                                              float /*scaleX*/, float /*scaleY*/, float /*scaleZ*/)
{
    return nullptr;
}

void CHavok::AddStaticGeometry()
{
}

int AddWorldCollisionTriShape(int /*entitySlot*/, int /*modelType*/, float /*x*/, float /*y*/, float /*z*/,
                              float /*scaleX*/, float /*scaleY*/, float /*scaleZ*/, bool /*log*/,
                              D3DXMATRIX /*transform*/)
{
    return 0;
}

int AddFenceCollisionSegmentToPhysicsWorld(float /*x1*/, float /*y1*/, float /*z1*/, float /*x2*/, float /*y2*/,
                                           float /*z2*/, float /*widthScale*/, float /*heightScale*/)
{
    return 0;
}

void CHavok::UpdateKeyframedBodies()
{
}

void CHavok::UpdateTerrainHeightField()
{
}

btRigidBody* CHavok::AddPropBody(uint8_t /*mode*/, int /*modelType*/, int /*entityValue*/,
                                 float /*impulseX*/, float /*impulseY*/, float /*impulseZ*/,
                                 float /*volume*/, float /*mass*/, bool /*fixed*/,
                                 float /*scaleX*/, float /*scaleY*/, float /*scaleZ*/,
                                 float /*convexRadius*/, int /*bone*/,
                                 float /*positionX*/, float /*positionY*/, float /*positionZ*/, float /*positionW*/,
                                 float /*rotationX*/, float /*rotationY*/, float /*rotationZ*/, float /*rotationW*/)
{
    return nullptr;
}

void CHavok::RemoveBody(btRigidBody* /*body*/)
{
}

void CHavok::SetBodyPosition(btRigidBody* /*body*/, float /*x*/, float /*y*/, float /*z*/)
{
}

void CHavok::SetBodyRotation(const D3DXMATRIX& /*rotation*/, btRigidBody* /*body*/)
{
}

void CHavok::SetBodyLinearVelocity(btRigidBody* /*body*/, float /*x*/, float /*y*/, float /*z*/)
{
}

void CHavok::AddBodyAngularVelocity(btRigidBody* /*body*/, float /*x*/, float /*y*/, float /*z*/)
{
}

void CHavok::ApplyBodyImpulse(float /*x*/, float /*y*/, float /*z*/, float /*pointX*/, float /*pointY*/,
                              float /*pointZ*/, btRigidBody* /*body*/, bool /*atPoint*/)
{
}

void CHavok::ApplyBodyAngularImpulse(btRigidBody* /*body*/, float /*x*/, float /*y*/, float /*z*/)
{
}

D3DXVECTOR3 CHavok::GetBodyPosition(btRigidBody* /*body*/)
{
    return D3DXVECTOR3();
}

D3DXVECTOR3 CHavok::GetEntityBodyPosition(CBaseEntity* /*entity*/)
{
    return D3DXVECTOR3();
}

D3DXMATRIX CHavok::GetEntityBodyRotationMatrix(CBaseEntity* /*entity*/)
{
    return D3DXMATRIX();
}

D3DXMATRIX CHavok::GetBoneMatrix(btRigidBody* /*body*/)
{
    return IdentityMatrix();
}

// Both readers give (0, 0.000001, 0) for a missing body.
D3DXVECTOR3 CHavok::GetBodyLinearVelocity(btRigidBody* /*body*/)
{
    return D3DXVECTOR3(0.0f, 0.000001f, 0.0f);
}

D3DXVECTOR3 CHavok::GetBodyAngularVelocity(btRigidBody* /*body*/)
{
    return D3DXVECTOR3(0.0f, 0.000001f, 0.0f);
}
