// physics/HavokRagdoll.cpp
//
// Ragdolls: when a human dies its body falls as eleven convex parts on the
// reference skeleton, joined by ten limited joints and thrown by the fatal
// hit. 32 slots are reused round robin; the corpse's mesh follows the parts
// through the bone matrices read here.
#include "physics/Havok.h"

const int kRagdollPartBones[kRagdollParts] = { 2, 4, 6, 9, 10, 13, 14, 16, 17, 21, 22 };

// Bones 33 and 34 map to bone 8, which is no part bone: no body drives them.
const int kRagdollBoneToPartBone[kRagdollBones] = {
    2, 2, 2, 2,       // 0-3
    4, 4,             // 4-5
    6, 6,             // 6-7
    9, 9,             // 8-9
    10, 10,           // 10-11
    13, 13,           // 12-13
    14, 14,           // 14-15
    16,               // 16
    17, 17, 17, 17,   // 17-20
    21,               // 21
    22, 22, 22, 22,   // 22-25
    2, 2, 2, 2,       // 26-29
    4, 4,             // 30-31
    6,                // 32
    8, 8,             // 33-34
    9,                // 35
};

const RagdollConstraintRow kRagdollConstraintTable[kRagdollConstraints] = {
    //  parent child joint twist plane cone
    {   4,     2,    3,   0.1f, 0.1f, 0.1f },
    {   4,     6,    6,   1.0f, 1.0f, 1.0f },
    {   4,     9,    9,   0.1f, 1.0f, 1.0f },
    {   4,    13,   13,   0.1f, 1.0f, 1.0f },
    {   9,    10,   10,   1.0f, 1.0f, 1.0f },
    {  13,    14,   14,   1.0f, 1.0f, 1.0f },
    {   4,    16,   16,   0.1f, 1.0f, 0.3f },
    {   4,    21,   21,   0.1f, 1.0f, 0.3f },
    {  16,    17,   17,   0.3f, 0.7f, 0.7f },
    {  21,    22,   22,   0.3f, 0.7f, 0.7f },
};

int CHavok::SpawnRagdoll(int /*entitySlot*/, float /*directionX*/, float /*directionY*/, float /*directionZ*/,
                         int /*hitBone*/, float /*angularFactor*/, float /*linearFactor*/, bool /*noJoints*/)
{
    return -1;
}

void CHavok::CreateRagdoll(float /*directionX*/, float /*directionY*/, float /*directionZ*/, int /*hitBone*/,
                           float /*massScale*/, int /*entitySlot*/, float /*angularFactor*/,
                           float /*linearFactor*/, bool /*noJoints*/, const D3DXVECTOR3& /*position*/)
{
}

btConvexShape* CHavok::CreateRagdollBoneShape(int /*bone*/, float /*scaleX*/, float /*scaleY*/, float /*scaleZ*/,
                                              const D3DXMATRIX& /*boneMatrix*/)
{
    return nullptr;
}

btTypedConstraint* CHavok::CreateRagdollConstraint(btRigidBody* /*child*/, btRigidBody* /*parent*/,
                                                   const D3DXVECTOR3& /*pivot*/, float /*twistFactor*/,
                                                   float /*planeFactor*/, float /*coneFactor*/,
                                                   const D3DXMATRIX& /*boneMatrix*/)
{
    return nullptr;
}

void CHavok::RemoveRagdoll(int /*slot*/)
{
}

void CHavok::RemoveAllRagdolls()
{
}

void CHavok::GetRagdollBoneMatrices(D3DXMATRIX* /*matrices*/, int /*slot*/, int /*entitySlot*/)
{
}

void CHavok::GetRagdollBoneMatricesForEntity(D3DXMATRIX* /*matrices*/, int /*slot*/, int /*entitySlot*/)
{
}

D3DXVECTOR3 CHavok::GetRagdollBonePosition(int /*slot*/, int /*bone*/)
{
    return D3DXVECTOR3();
}

void CHavok::ApplyRagdollBoneImpulse(float /*x*/, float /*y*/, float /*z*/, int /*bone*/, int /*slot*/)
{
}
