// physics/HavokRagdoll.cpp
//
// Ragdolls: when a human dies its body falls as eleven convex parts on the
// reference skeleton, joined by ten limited joints and thrown by the fatal
// hit. 32 slots are reused round robin; the corpse's mesh follows the parts
// through the bone matrices read here.
//
// A part's hull is built around its centre, and the body sits there, so that
// it turns about its centre of mass; the offset from the part's origin (the
// entity's position when the ragdoll was made) is kept, and the bone
// matrices give the origin as it moves with the part. Hull points and joint
// pivots share one handedness: the model's.
#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "physics/Havok.h"

#include "engine/ConsoleVariables.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"
#include "physics/PhysicsBodyOwner.h"
#include "platform/d3d9/D3DXMath.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Part index maps to the bone whose body it is. Parts 0 and 1, bones 2 and 4, are the heavy ones.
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

// Each row joins the body of the child bone to that of the parent bone at the bind position of the
// joint bone. The three factors scale the base twist, plane and cone limits.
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

namespace
{
    // This scale applies both to hull points and to joint pivot offsets, so the joints stay where
    // the parts meet.
    const float kRagdollScale         = 0.405f;
    const float kRagdollConvexRadius  = 0.05f;
    const float kRagdollFallbackHalf  = 0.05f * kRagdollScale;   // half side of the box of a part without vertices
    const int   kRagdollHeavyParts    = 2;                       // parts 0 and 1 weigh three times as much
    const float kRagdollHeavyFactor   = 3.0f;
    // Hit impulses are taken for bones 0 to 25 and bone impulses for bones 0 to 26. The table maps
    // each of these bones to one of the eleven part bones.
    const int   kHitImpulseMaxBone    = 25;
    const int   kBoneImpulseMaxBone   = 26;

    bool IsSlot(int slot)
    {
        return slot >= 0 && slot < kMaxRagdolls;
    }

    static_assert(kRagdollBones == kPhysicsOwnerBones, "a ragdoll starts from its owner's whole pose");

    btVector3 ToBullet(const D3DXVECTOR3& v)
    {
        return btVector3(v.x, v.y, v.z);
    }

    D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& point, const D3DXMATRIX& matrix)
    {
        D3DXVECTOR3 out;
        D3DXVec3TransformCoord(&out, &point, &matrix);
        return out;
    }

    // The bind position of every joint of the reference skeleton, in model
    // space: rest rotations (x, then y, then z) and positions composed child
    // times parent.
    std::vector<D3DXVECTOR3> ReferenceJointPositions()
    {
        // The vector is empty when the reference model is missing. Callers then place every pivot
        // at the bone matrix's image of the origin.
        std::vector<D3DXVECTOR3> positions;
        CD3DSkinnedMesh* mesh = pEntityModels[kRagdollReferenceType][0];
        if (mesh == nullptr || mesh->m_pModel == nullptr)
            return positions;
        const std::vector<MS3DXJoint>& joints = mesh->m_pModel->m_Joints;
        std::vector<D3DXMATRIX> absolute(joints.size());
        for (size_t j = 0; j < joints.size(); ++j)
        {
            D3DXMATRIX rx, ry, rz, local;
            D3DXMatrixRotationX(&rx, joints[j].rotation[0]);
            D3DXMatrixRotationY(&ry, joints[j].rotation[1]);
            D3DXMatrixRotationZ(&rz, joints[j].rotation[2]);
            // The local matrix is rx times ry times rz, with the translation in row 3, in D3DX's
            // row-vector form. The absolute matrix is local times parent.
            D3DXMatrixMultiply(&local, &rx, &ry);
            D3DXMatrixMultiply(&local, &local, &rz);
            local.m[3][0] = joints[j].position[0];
            local.m[3][1] = joints[j].position[1];
            local.m[3][2] = joints[j].position[2];
            int parent = -1;
            // The parent is searched for by name among earlier joints only. A joint with an empty
            // parent name, or whose parent is not found before it, becomes a root. With duplicate
            // names, the last match wins.
            for (size_t p = 0; p < j && joints[j].parentName[0] != 0; ++p)
                if (strncmp(joints[p].name, joints[j].parentName, kMS3DNameLength) == 0)
                    parent = static_cast<int>(p);
            if (parent >= 0)
                D3DXMatrixMultiply(&absolute[j], &local, &absolute[parent]);
            else
                absolute[j] = local;
            positions.push_back(D3DXVECTOR3(absolute[j].m[3][0], absolute[j].m[3][1], absolute[j].m[3][2]));
        }
        return positions;
    }

    // The world's border deletes a part: the slot forgets it, and the joints
    // that hold it go first.
    void DropRagdollBody(btRigidBody* body, void* owner)
    {
        // The owner is the RagdollSlot that CreatePartBody registered.
        RagdollSlot* slot = static_cast<RagdollSlot*>(owner);
        for (btTypedConstraint*& constraint : slot->m_pConstraints)
        {
            // A joint holds references to both of its bodies. Each joint that touches the dropped
            // part is therefore removed and deleted before the part goes, while joints between
            // other parts stay.
            if (constraint == nullptr || (&constraint->getRigidBodyA() != body && &constraint->getRigidBodyB() != body))
                continue;
            if (CHavok::m_pWorld != nullptr)
                CHavok::m_pWorld->removeConstraint(constraint);
            delete constraint;
            constraint = nullptr;
        }
        // The pointer is nulled so that bone matrices and impulses fall back to the mapped part
        // bone or to identity instead of reading a deleted body.
        for (btRigidBody*& part : slot->m_pBodies)
            if (part == body)
                part = nullptr;
    }

    // The frame of a joint in world space: x the twist axis, y the plane axis
    // made square to it.
    btTransform JointFrame(const D3DXVECTOR3& pivot, const D3DXMATRIX& boneMatrix)
    {
        // The twist axis is row 1 of the bone matrix and the plane axis is row 2. A near-zero row
        // 1 falls back to world x.
        btVector3 twist(boneMatrix.m[1][0], boneMatrix.m[1][1], boneMatrix.m[1][2]);
        btVector3 plane(boneMatrix.m[2][0], boneMatrix.m[2][1], boneMatrix.m[2][2]);
        twist = twist.length2() > 1e-12f ? twist.normalized() : btVector3(1.0f, 0.0f, 0.0f);
        // The twist component is removed from the plane axis so that the two axes are square.
        plane -= twist * twist.dot(plane);
        if (plane.length2() < 1e-12f)
        {
            btVector3 other;
            // When the plane axis was parallel to the twist axis, btPlaneSpace1 picks some axis
            // square to the twist instead.
            btPlaneSpace1(twist, plane, other);
        }
        plane.normalize();
        const btVector3 third = twist.cross(plane);
        // The columns of the basis are twist, plane and third, so the frame's x is the twist axis
        // and y the plane axis.
        const btMatrix3x3 basis(twist.x(), plane.x(), third.x(), twist.y(), plane.y(), third.y(), twist.z(),
                                plane.z(), third.z());
        return btTransform(basis, ToBullet(pivot));
    }

    D3DXMATRIX PartMatrix(const RagdollSlot& slot, int bone)
    {
        const btRigidBody* body = slot.m_pBodies[bone];
        const btTransform& transform = body->getWorldTransform();
        // The body sits at the part's centre, so the rotated centre offset is taken off to recover
        // the part origin. For example, an offset of (0, 0.2, 0) on a body turned 90 degrees about
        // z becomes (-0.2, 0, 0) in world space, and the origin lies 0.2 along +x from the body.
        // The bone's body must not be null.
        const btVector3 origin = transform.getOrigin() - transform.getBasis() * ToBullet(slot.m_CentreOffsets[bone]);
        const btQuaternion q = transform.getRotation();
        // The body's rotation becomes the D3DX rotation, and the origin goes into row 3 as its
        // translation.
        const D3DXQUATERNION rotation(q.x(), q.y(), q.z(), q.w());
        D3DXMATRIX matrix;
        D3DXMatrixRotationQuaternion(&matrix, &rotation);
        matrix.m[3][0] = origin.x();
        matrix.m[3][1] = origin.y();
        matrix.m[3][2] = origin.z();
        return matrix;
    }

    // The hull points of one part, relative to the entity's position.
    std::vector<btVector3> PartHullPoints(int bone, float scaleX, float scaleY, float scaleZ,
                                          const D3DXMATRIX& boneMatrix)
    {
        std::vector<btVector3> points;
        CD3DSkinnedMesh* mesh = pEntityModels[kRagdollReferenceType][0];
        if (mesh == nullptr)
            return points;
        for (const SkinnedVertex& vertex : mesh->m_SourceVertices)
        {
            // A vertex belongs to the part only by its first bone index. Any other weights are
            // ignored.
            if (static_cast<int>(vertex.boneIndices[0]) != bone)
                continue;
            const D3DXVECTOR3 p = TransformPoint(D3DXVECTOR3(vertex.position[0], vertex.position[1],
                                                             vertex.position[2]),
                                                 boneMatrix);
            // Points are posed by the bone matrix and then scaled per axis, but no entity position
            // is added. CreatePartBody adds that when it places the body.
            points.push_back(btVector3(p.x * scaleX, p.y * scaleY, p.z * scaleZ));
        }
        return points;
    }

    btRigidBody* CreatePartBody(RagdollSlot* slot, int part, float mass, const btVector3& linear,
                                const btVector3& angular, const D3DXVECTOR3& position, const D3DXMATRIX& boneMatrix)
    {
        const int bone = kRagdollPartBones[part];
        btConvexShape* shape = CHavok::CreateRagdollBoneShape(bone, kRagdollScale, kRagdollScale, kRagdollScale,
                                                              boneMatrix);
        // The hull is centred on its own centre; the body sits there.
        const std::vector<btVector3> points = PartHullPoints(bone, kRagdollScale, kRagdollScale, kRagdollScale,
                                                             boneMatrix);
        // The centre is the mean of the points, each divided as it is added. With no points the
        // loop does not run and the centre stays at zero, matching the fallback box, which is
        // centred on its own origin.
        btVector3 centre(0.0f, 0.0f, 0.0f);
        for (const btVector3& p : points)
            centre += p / static_cast<float>(points.size());
        PhysicsBodySettings settings;
        settings.m_pShape = shape;
        // The body takes ownership of the shape made here for this part alone.
        settings.m_bOwnsShape = true;
        settings.m_Motion = PhysicsMotion::Dynamic;
        settings.m_Mass = mass;
        // Each part gets its own layer, counted from kLayerRagdollFirst by part index.
        settings.m_Layer = kLayerRagdollFirst + part;
        settings.m_Name = kBodyNameRagdoll;
        // The body starts at the entity position plus the hull centre, which is where the centred
        // shape belongs.
        settings.m_Position = ToBullet(position) + centre;
        settings.m_Friction = 1.3f;
        settings.m_Restitution = 0.4f;
        settings.m_LinearDamping = 0.4f;
        settings.m_AngularDamping = 0.2f;
        settings.m_MaxLinearVelocity = 1000.0f;
        settings.m_MaxAngularVelocity = 20.0f;
        settings.m_LinearVelocity = linear;
        btRigidBody* body = CHavok::CreateBody(settings);
        if (body == nullptr)
            return nullptr;
        body->setAngularVelocity(angular);
        // Continuous collision starts when a part moves more than 0.5 in one step, using a swept
        // sphere of radius 0.2. This keeps fast parts from passing through thin geometry.
        body->setCcdMotionThreshold(0.5f);
        body->setCcdSweptSphereRadius(0.2f);
        CHavok::SetBodyDropCallback(body, &DropRagdollBody, slot);
        // The offset is stored by bone, not by part, because PartMatrix and the bone lookups index
        // bodies by bone.
        slot->m_CentreOffsets[bone] = D3DXVECTOR3(centre.x(), centre.y(), centre.z());
        return body;
    }
}

int CHavok::SpawnRagdoll(int entitySlot, float directionX, float directionY, float directionZ, int hitBone,
                         float angularFactor, float linearFactor, bool noJoints)
{
    if (m_pWorld == nullptr)
        return -1;
    // The next slot is clamped into range. Whatever ragdoll used the slot before is removed, so
    // the oldest of the slots is reused.
    const int slot = std::clamp(m_nNextRagdollSlot, 0, kMaxRagdolls - 1);
    m_nNextRagdollSlot = slot;
    RemoveRagdoll(slot);
    PhysicsBodyOwner owner;
    const D3DXVECTOR3 position =
        GetPhysicsBodyOwner(entitySlot, &owner) ? owner.m_Position : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // CreateRagdoll builds into m_nNextRagdollSlot, which is why that was set to this slot just
    // above.
    CreateRagdoll(directionX, directionY, directionZ, hitBone, kRagdollMassScale, entitySlot, angularFactor,
                  linearFactor, noJoints, position);
    m_RagdollSlots[slot].m_Owner = entitySlot;
    m_RagdollSlots[slot].m_SpawnTime = GetTimerTime();
    // The slot index wraps round. For example, after slot kMaxRagdolls - 1 the next is 0.
    m_nNextRagdollSlot = slot + 1 >= kMaxRagdolls ? 0 : slot + 1;
    return slot;
}

void CHavok::CreateRagdoll(float directionX, float directionY, float directionZ, int hitBone, float massScale,
                           int entitySlot, float angularFactor, float linearFactor, bool noJoints,
                           const D3DXVECTOR3& position)
{
    PhysicsBodyOwner owner;
    if (m_pWorld == nullptr || !GetPhysicsBodyOwner(entitySlot, &owner) || !IsSlot(m_nNextRagdollSlot))
        return;
    const D3DXMATRIX* bones = owner.m_pBoneMatrices;
    RagdollSlot& slot = m_RagdollSlots[m_nNextRagdollSlot];
    // Every pointer is cleared first, so bones with no part and joints not yet made read as null.
    std::fill(std::begin(slot.m_pBodies), std::end(slot.m_pBodies), nullptr);
    std::fill(std::begin(slot.m_pConstraints), std::end(slot.m_pConstraints), nullptr);
    // All 36 bones: drawing from the snapshot must not collapse bones 26 to 35.
    std::copy(bones, bones + kRagdollBones, slot.m_BoneMatrices);

    const btVector3 direction(directionX, directionY, directionZ);
    // Both the starting velocity and the spin point along the hit direction. The console scale and
    // the caller's factors set their size.
    const btVector3 linear = direction * (gv_ragdoll_impulse_scale * linearFactor);
    const btVector3 angular = direction * (gv_ragdoll_impulse_scale * angularFactor);
    for (int part = 0; part < kRagdollParts; ++part)
    {
        const int bone = kRagdollPartBones[part];
        // For example, with gv_ragdoll_mass 1 and massScale 1, parts 0 and 1 weigh 3 and every
        // other part weighs 1.
        const float mass = gv_ragdoll_mass * massScale * (part < kRagdollHeavyParts ? kRagdollHeavyFactor : 1.0f);
        slot.m_pBodies[bone] = CreatePartBody(&slot, part, mass, linear, angular, position, bones[bone]);
    }
    // Without joints the parts fall apart freely. The hit impulse below is skipped as well.
    if (noJoints)
        return;

    const std::vector<D3DXVECTOR3> joints = ReferenceJointPositions();
    for (int row = 0; row < kRagdollConstraints; ++row)
    {
        const RagdollConstraintRow& c = kRagdollConstraintTable[row];
        // A joint index beyond the reference skeleton falls back to the model origin.
        const D3DXVECTOR3 bind = c.m_Joint < static_cast<int>(joints.size()) ? joints[c.m_Joint] : D3DXVECTOR3(0, 0, 0);
        // The bind position is posed by the joint bone's matrix, scaled like the hull points, and
        // moved to the entity position. This puts the pivot in the same space as the parts.
        const D3DXVECTOR3 pivot = position + TransformPoint(bind, bones[c.m_Joint]) * kRagdollScale;
        // A missing body on either side gives a null joint and a console message, and the other
        // joints are still made.
        slot.m_pConstraints[row] = CreateRagdollConstraint(slot.m_pBodies[c.m_ChildBone],
                                                           slot.m_pBodies[c.m_ParentBone], pivot, c.m_TwistFactor,
                                                           c.m_PlaneFactor, c.m_ConeFactor,
                                                           bones[c.m_Joint]);
    }
    if (hitBone >= 0 && hitBone <= kHitImpulseMaxBone)
    {
        // The hit bone is mapped to its part bone, and the extra impulse lands on that part alone.
        btRigidBody* hit = slot.m_pBodies[kRagdollBoneToPartBone[hitBone]];
        ApplyBodyImpulse(kRagdollHitImpulse * directionX, kRagdollHitImpulse * directionY,
                         kRagdollHitImpulse * directionZ, 0.0f, 0.0f, 0.0f, hit, false);
    }
}

btConvexShape* CHavok::CreateRagdollBoneShape(int bone, float scaleX, float scaleY, float scaleZ,
                                              const D3DXMATRIX& boneMatrix)
{
    std::vector<btVector3> points = PartHullPoints(bone, scaleX, scaleY, scaleZ, boneMatrix);
    if (points.empty())
    {
        // A part without vertices still needs a body for the bones it drives.
        g_Console.Printf("CHavok::[WARNING: Ragdoll bone %d has no vertices; using a small box]", bone);
        // The fallback box keeps its fixed size. The scale arguments are not applied to it.
        btBoxShape* box = new btBoxShape(btVector3(kRagdollFallbackHalf, kRagdollFallbackHalf, kRagdollFallbackHalf));
        return box;
    }
    btVector3 centre(0.0f, 0.0f, 0.0f);
    for (const btVector3& p : points)
        centre += p / static_cast<float>(points.size());
    btConvexHullShape* hull = new btConvexHullShape();
    for (const btVector3& p : points)
        hull->addPoint(p - centre, false);
    hull->recalcLocalAabb();
    hull->setMargin(kRagdollConvexRadius);
    return hull;
}

btTypedConstraint* CHavok::CreateRagdollConstraint(btRigidBody* child, btRigidBody* parent, const D3DXVECTOR3& pivot,
                                                   float twistFactor, float planeFactor, float coneFactor,
                                                   const D3DXMATRIX& boneMatrix)
{
    if (child == nullptr || parent == nullptr)
    {
        g_Console.Printf("Invalid bodies passed to CreateRagdollConstraint()!");
        return nullptr;
    }
    if (m_pWorld == nullptr)
        return nullptr;
    const btTransform frame = JointFrame(pivot, boneMatrix);
    // The joint frame is written in each body's local space from their current transforms, so both
    // bodies must already stand where the frame was built.
    const btTransform inChild = child->getWorldTransform().inverse() * frame;
    const btTransform inParent = parent->getWorldTransform().inverse() * frame;
    btConeTwistConstraint* constraint = new btConeTwistConstraint(*child, *parent, inChild, inParent);
    // In the joint's frame the twist axis is x and the plane axis y. Bullet's
    // first swing turns about z, which tilts the twist axis toward the plane
    // axis: the plane limit. Its second swing turns about y, which keeps the
    // twist axis in the plane across the plane axis: the cone. The twist
    // turns about x.
    constraint->setLimit(kRagdollPlaneLimit * planeFactor, kRagdollConeLimit * coneFactor,
                         kRagdollTwistLimit * twistFactor);
    // True switches off collisions between the two joined parts.
    m_pWorld->addConstraint(constraint, true);
    return constraint;
}

void CHavok::RemoveRagdoll(int slotIndex)
{
    if (!IsSlot(slotIndex))
        return;
    RagdollSlot& slot = m_RagdollSlots[slotIndex];
    // Joints go first, because each one refers to the bodies removed below.
    for (btTypedConstraint*& constraint : slot.m_pConstraints)
    {
        if (constraint == nullptr)
            continue;
        if (m_pWorld != nullptr)
            m_pWorld->removeConstraint(constraint);
        delete constraint;
        constraint = nullptr;
    }
    for (btRigidBody*& body : slot.m_pBodies)
    {
        if (body == nullptr)
            continue;
        // The drop callback is detached before removal. The slot's arrays are cleared here
        // directly.
        SetBodyDropCallback(body, nullptr, nullptr);
        RemoveBody(body);
        body = nullptr;
    }
    // Only the entity that still holds this ragdoll lets go of it: the slot
    // may meanwhile belong to a respawned entity with a ragdoll of its own.
    PhysicsBodyOwner owner;
    if (GetPhysicsBodyOwner(slot.m_Owner, &owner) && owner.m_Ragdoll == slotIndex)
    {
        g_HavokServices.m_pfnClearEntityDecals(slot.m_Owner);
        g_PhysicsOwnerServices.m_pfnReleaseRagdoll(slot.m_Owner, slotIndex);
    }
    // The owner is reset, so removing the emptied slot again releases no entity.
    slot.m_Owner = -1;
}

void CHavok::RemoveAllRagdolls()
{
    for (int slot = 0; slot < kMaxRagdolls; ++slot)
        RemoveRagdoll(slot);
}

void CHavok::GetRagdollBoneMatrices(D3DXMATRIX* matrices, int slotIndex, int entitySlot)
{
    PhysicsBodyOwner owner;
    if (matrices == nullptr || !GetPhysicsBodyOwner(entitySlot, &owner))
        return;
    // A stored pose, when the owner has one, takes precedence over the physics of the slot.
    if (owner.m_pStoredPose != nullptr)
    {
        std::copy(owner.m_pStoredPose, owner.m_pStoredPose + kRagdollBones, matrices);
        return;
    }
    if (!IsSlot(slotIndex))
        return;
    const RagdollSlot& slot = m_RagdollSlots[slotIndex];
    for (int bone = 0; bone < kRagdollBones; ++bone)
    {
        // A part bone uses its own body, and any other bone uses its mapped part bone. For
        // example, bone 5 uses the matrix of part bone 4. Bones 33 and 34 map to bone 8, which has
        // no body, so they get identity.
        int driver = slot.m_pBodies[bone] != nullptr ? bone : kRagdollBoneToPartBone[bone];
        matrices[bone] = slot.m_pBodies[driver] != nullptr ? PartMatrix(slot, driver) : IdentityMatrix();
    }
}

void CHavok::GetRagdollBoneMatricesForEntity(D3DXMATRIX* matrices, int slotIndex, int entitySlot)
{
    PhysicsBodyOwner owner;
    if (matrices == nullptr || !GetPhysicsBodyOwner(entitySlot, &owner))
        return;
    if (owner.m_pStoredPose != nullptr)
    {
        std::copy(owner.m_pStoredPose, owner.m_pStoredPose + kRagdollBones, matrices);
        return;
    }
    if (!IsSlot(slotIndex))
        return;
    // This returns the pose snapshot taken when the ragdoll was made, not the live parts.
    std::copy(std::begin(m_RagdollSlots[slotIndex].m_BoneMatrices), std::end(m_RagdollSlots[slotIndex].m_BoneMatrices),
              matrices);
}

D3DXVECTOR3 CHavok::GetRagdollBonePosition(int slotIndex, int bone)
{
    // Only the eleven part bones have bodies, so any other bone reads as zero.
    if (!IsSlot(slotIndex) || bone < 0 || bone >= kRagdollBones || m_RagdollSlots[slotIndex].m_pBodies[bone] == nullptr)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const D3DXMATRIX matrix = PartMatrix(m_RagdollSlots[slotIndex], bone);
    return D3DXVECTOR3(matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]);
}

void CHavok::ApplyRagdollBoneImpulse(float x, float y, float z, int bone, int slotIndex)
{
    // For example, bone 26 maps to part bone 2. A part already dropped by the world takes no
    // impulse.
    if (!IsSlot(slotIndex) || bone < 0 || bone > kBoneImpulseMaxBone)
        return;
    btRigidBody* body = m_RagdollSlots[slotIndex].m_pBodies[kRagdollBoneToPartBone[bone]];
    if (body != nullptr)
        ApplyBodyImpulse(x, y, z, 0.0f, 0.0f, 0.0f, body, false);
}
