// The geometry of an entity's model as the game sees it: the ray test
// against the posed triangles, the bounding box, bone positions and the
// animation state. Model units become world units by the entity's scale with
// z negated (the models are right-handed, the world left-handed).
#include "engine/Console.h"
#include "entities/EntityMeshTest.h"

#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "models/CharacterAnimationSet.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
    // Upper limit on the hit distance t, checked in TestTriangle along with the segment's own
    // length.
    const float kRayReach = 20000.0f;
    // Distance a RayHit starts with; it is above kRayReach, so any accepted hit replaces it, and
    // MeshRayTest reports no hit while the distance is still at least this value.
    const float kNoHitYet = 999999.0f;
    // Material reported for every triangle of a collision group, and for any triangle whose
    // material index is kMaxMaterialIndex or more.
    const int32_t kCollisionMaterial = 5;
    const int32_t kMaxMaterialIndex = 4096;
    // Human box heights in world units; they are not multiplied by the model scale, unlike the
    // box's width.
    const float kStandingHeight = 12.58f;
    const float kCrouchingHeight = 9.0f;
    const float kSeatedFactor = 0.66f;
    const float kWreckMargin = 5.0f;

    // Ids whose given times SetAnimationState keeps, for channel B and for A.
    const int32_t kTimedIdsB[] = { 1, 2, 3, 6, 14, 20, 23, 27, 29, 34, 36, 40, 74, 81, 82, 90, 91, 93, 98, 101, 104,
                                   107, 110 };
    const int32_t kTimedIdsA[] = { 27, 29, 47, 50, 90, 91, 93, 98, 101, 104, 107, 110 };

    // The type is bounds-checked before the description lookup, so an entity with a negative or
    // unknown type counts as not human instead of indexing past the list.
    bool IsHuman(CBaseEntity* e)
    {
        return e->m_Type >= 0 && e->m_Type < static_cast<int>(g_EntityDescriptions.size()) &&
               g_EntityDescriptions[e->m_Type].PhysicsType == kPhysicsHuman;
    }

    // Returns null for any type or level of detail outside the table as well as for an empty slot,
    // so callers need only one null check.
    CD3DSkinnedMesh* ModelAt(int32_t type, int32_t lod)
    {
        if (type < 0 || type >= kMaxEntityModels || lod < 0 || lod >= kEntityModelLods)
            return nullptr;
        return pEntityModels[type][lod];
    }

    // Full 4D transform with a homogeneous divide (w of 0 is treated as 1), then the scale, then z
    // negated. For example, (1, 2, 3) through the identity with s = 2 gives (2, 4, -6).
    D3DXVECTOR3 ToWorld(const D3DXVECTOR3& p, const D3DXMATRIX& m, float s)
    {
        D3DXVECTOR4 q;
        const D3DXVECTOR4 in(p.x, p.y, p.z, 1.0f);
        D3DXVec4Transform(&q, &in, &m);
        const float w = q.w != 0.0f ? q.w : 1.0f;
        return D3DXVECTOR3(q.x / w * s, q.y / w * s, -q.z / w * s);
    }

    // Per-vertex bone ids are read from m_VertexBoneIds when that list reaches the vertex; past
    // its end, the first bone index stored in the source vertex is used.
    int32_t VertexBone(const CD3DSkinnedMesh& mesh, int32_t index)
    {
        if (index < static_cast<int32_t>(mesh.m_VertexBoneIds.size()))
            return mesh.m_VertexBoneIds[index];
        return static_cast<int32_t>(mesh.m_SourceVertices[index].boneIndices[0]);
    }

    // A vector's component by number; indexing past its first member would
    // be undefined, and an optimising build is free to misread it.
    float Axis(const D3DXVECTOR3& v, int axis)
    {
        return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
    }

    // Quick rejection: the triangle is culled when all three vertices lie beyond the segment's
    // axis-aligned bounds on one axis. For example, with the segment spanning x from 0 to 10 and
    // vertex x values of 11, 12 and 15, all exceed 10, so it returns true.
    bool OutsideOnOneSide(const D3DXVECTOR3 v[3], const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            const float lo = std::min(Axis(a, axis), Axis(b, axis));
            const float hi = std::max(Axis(a, axis), Axis(b, axis));
            const float p = Axis(v[0], axis), q = Axis(v[1], axis), r = Axis(v[2], axis);
            if (p < lo && q < lo && r < lo)
                return true;
            if (p > hi && q > hi && r > hi)
                return true;
        }
        return false;
    }

    // For each edge, the cross product of the edge and the vector to the point must not point
    // against the face normal. The -1.0e-4 tolerance lets points lying on an edge count as inside.
    bool InsideTriangle(const D3DXVECTOR3 v[3], const D3DXVECTOR3& n, const D3DXVECTOR3& p)
    {
        for (int k = 0; k < 3; ++k)
        {
            D3DXVECTOR3 edge = v[(k + 1) % 3] - v[k], toPoint = p - v[k], c;
            D3DXVec3Cross(&c, &edge, &toPoint);
            if (D3DXVec3Dot(&c, &n) < -1.0e-4f)
                return false;
        }
        return true;
    }

    // Nearest hit found so far; m_Bone stays -1 until a triangle is accepted.
    struct RayHit
    {
        float       m_Distance = kNoHitYet;
        D3DXVECTOR3 m_vPoint;
        D3DXVECTOR3 m_vNormal;
        int32_t     m_Bone = -1;
        int32_t     m_Material = 0;
    };

    // Shared state for one MeshRayTest call. m_vDirection is built as start minus end and then
    // normalised, so it points back toward the start. m_vOrigin is the entity's position, added to
    // every posed vertex.
    struct RayQuery
    {
        CBaseEntity*     m_pEntity;
        CD3DSkinnedMesh* m_pMesh;
        D3DXVECTOR3      m_vStart, m_vEnd, m_vDirection, m_vOrigin;
        float            m_Length, m_Scale;
        bool             m_bRigid;
        // Triangles skipped for a bad bone, reported in one log line after the loop.
        int32_t          m_BadBones = 0;
    };

    // One triangle of the posed mesh against the ray; false when a vertex
    // names no bone of the skeleton.
    bool PoseTriangle(RayQuery& q, int32_t first, D3DXVECTOR3 v[3])
    {
        // In rigid mode every vertex goes through the entity's orientation matrix, so the bone is
        // only checked when it is used to index m_BoneMatrices.
        for (int k = 0; k < 3; ++k)
        {
            const SkinnedVertex& vertex = q.m_pMesh->m_SourceVertices[first + k];
            const int32_t bone = VertexBone(*q.m_pMesh, first + k);
            if (!q.m_bRigid && (bone < 0 || bone >= kMaxBones))
                return false;
            const D3DXMATRIX& m = q.m_bRigid ? q.m_pEntity->m_matOrientation : q.m_pEntity->m_BoneMatrices[bone];
            v[k] = ToWorld(D3DXVECTOR3(vertex.position[0], vertex.position[1], vertex.position[2]), m, q.m_Scale) +
                   q.m_vOrigin;
        }
        return true;
    }

    // A forcedMaterial of -1 means the triangle's own material is looked up.
    void TestTriangle(RayQuery& q, int32_t first, RayHit& best, int32_t forcedMaterial)
    {
        D3DXVECTOR3 v[3];
        if (!PoseTriangle(q, first, v))
        {
            ++q.m_BadBones;
            return;
        }
        if (OutsideOnOneSide(v, q.m_vStart, q.m_vEnd))
            return;
        // Intersection with the triangle's plane. Worked example: with start (0,0,0), end (0,0,10)
        // and a triangle in the plane z = 4 with normal (0,0,1), the denominator is 1 and t = 4,
        // which is below the length of 10, so the hit point is (0,0,4).
        D3DXVECTOR3 e1 = v[1] - v[0], e2 = v[2] - v[0], n;
        D3DXVec3Cross(&n, &e1, &e2);
        // A zero-area triangle has no usable normal and is skipped before normalising.
        if (D3DXVec3Length(&n) <= FLT_EPSILON)
            return;
        D3DXVec3Normalize(&n, &n);
        const D3DXVECTOR3 along = -q.m_vDirection;
        const float denominator = D3DXVec3Dot(&n, &along);
        // A ray parallel to the plane has no single crossing point.
        if (fabsf(denominator) <= FLT_EPSILON)
            return;
        const D3DXVECTOR3 toPlane = v[0] - q.m_vStart;
        const float t = D3DXVec3Dot(&n, &toPlane) / denominator;
        // The hit must lie ahead of the start, before the end of the segment, within kRayReach,
        // and nearer than the best hit so far, which makes the final result the closest triangle.
        if (t < 0.0f || t > kRayReach || t >= best.m_Distance || t >= q.m_Length)
            return;
        const D3DXVECTOR3 p = q.m_vStart + along * t;
        if (!InsideTriangle(v, n, p))
            return;
        best.m_Distance = t;
        best.m_vPoint = p;
        best.m_vNormal = n;
        // The bone of the triangle's first vertex is the one reported for the whole triangle.
        best.m_Bone = VertexBone(*q.m_pMesh, first);
        if (forcedMaterial >= 0)
        {
            best.m_Material = forcedMaterial;
            return;
        }
        uint8_t glass = 0;
        const int32_t material = q.m_pMesh->GetTriangleMaterial(first, &glass);
        best.m_Material = material >= kMaxMaterialIndex ? kCollisionMaterial : material;
    }

    // The collision group: the first group, when its name begins with '*'.
    const MeshSubset* CollisionSubset(CD3DSkinnedMesh* mesh)
    {
        // A mesh without a source model, without groups or without subsets has no collision group,
        // and the caller then tests the whole mesh.
        if (mesh->m_pModel == nullptr || mesh->m_pModel->GetNumGroups() < 1 || mesh->m_Subsets.empty())
            return nullptr;
        MS3DXGroup* group = nullptr;
        mesh->m_pModel->GetGroup(0, &group);
        // When the group qualifies, the first subset's vertex range is used as the collision
        // group's triangles.
        return group != nullptr && group->name[0] == '*' ? &mesh->m_Subsets[0] : nullptr;
    }
}

int32_t GetWreckModelType(int32_t type)
{
    // Any type without a wreck is returned unchanged, so callers may pass any type.
    switch (type)
    {
    case 9:  return 73;
    case 10: return 70;
    case 11: return 69;
    case 12: return 72;
    case 13: return 71;
    default: return type;
    }
}

// Humans are all drawn and tested on the one skeleton model; a wrecked
// vehicle or helicopter on its wreck.
int32_t CBaseEntity::GetMeshModelType()
{
    if (IsHuman(this))
        return kHumanSkeletonModel;
    const int32_t physics = GetPhysicsType();
    // Only wrecked treaded vehicles and helicopters switch models; other wrecked entities keep
    // their own type.
    if (m_bWrecked && (physics == kPhysicsTreaded || physics == kPhysicsHelicopter))
        return GetWreckModelType(m_Type);
    return m_Type;
}

bool CBaseEntity::MeshRayTest(D3DXVECTOR3 start, D3DXVECTOR3 end, int32_t lod, D3DXVECTOR3* hitPoint,
                              D3DXVECTOR3* normal, int32_t* bone, float* distance, int32_t* material,
                              uint8_t rigid, uint8_t /*door*/, uint8_t collisionGroup)
{
    const int32_t modelType = GetMeshModelType();
    // A lod of -1 asks for level 1; if that level is missing, level 0 is tried next.
    const int32_t level = lod == -1 ? 1 : lod;
    CD3DSkinnedMesh* mesh = ModelAt(modelType, level) != nullptr ? ModelAt(modelType, level) : ModelAt(modelType, 0);
    if (mesh == nullptr)
    {
        g_Console.Printf("ERROR! No valid mesh available for CBaseEntity::MeshRayTest()! ( Force mesh %d)", lod);
        return false;
    }
    const D3DXVECTOR3 span = end - start;
    // The segment's length limits the hits, and the model scale turns model units into world
    // units.
    RayQuery q{ this, mesh, start, end, start - end, m_vPosition, D3DXVec3Length(&span), GetModelScale(),
                rigid == 1 };
    D3DXVec3Normalize(&q.m_vDirection, &q.m_vDirection);
    RayHit best;
    // Only when the caller asks for the collision group and the model has one are the triangles
    // restricted to that subset, each one taking kCollisionMaterial; otherwise every source vertex
    // triple is tested.
    const MeshSubset* group = collisionGroup == 1 ? CollisionSubset(mesh) : nullptr;
    const int32_t first = group != nullptr ? group->m_Start : 0;
    const int32_t count = group != nullptr ? group->m_Count : static_cast<int32_t>(mesh->m_SourceVertices.size());
    // Vertices are taken three at a time as separate triangles, and the loop stops at whichever
    // ends first, the range or the vertex array.
    for (int32_t i = first; i + 2 < first + count && i + 2 < static_cast<int32_t>(mesh->m_SourceVertices.size()); i += 3)
        TestTriangle(q, i, best, group != nullptr ? kCollisionMaterial : -1);
    if (q.m_BadBones > 0)
        g_Console.Printf("ERROR! MeshRayTest() skipped %d triangles of model %d whose bone is outside 0..35 "
                         "(EntityID = %d)", q.m_BadBones, modelType, m_ID);
    // With no hit, false is returned and no output is written; on a hit, each output is written
    // only when its pointer is non-null.
    if (best.m_Distance >= kNoHitYet)
        return false;
    if (hitPoint) *hitPoint = best.m_vPoint;
    if (normal) *normal = best.m_vNormal;
    if (bone) *bone = best.m_Bone;
    if (distance) *distance = best.m_Distance;
    if (material) *material = best.m_Material;
    return true;
}

// The sphere has radius m_Size times the model scale. A human's centre is raised by one radius so
// the sphere rests on its feet. The ray hits when its closest approach is within the radius, and
// either the centre lies ahead of the origin or the origin is inside. Example: origin (0,0,0),
// direction (1,0,0), centre (10,3,0), radius 5: along = 10 and nearest2 = 109 - 100 = 9, which is
// at most 25, so it hits. With the centre at (-10,3,0), along is -10, so it misses.
bool CBaseEntity::RaySphereTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction)
{
    const float s = GetModelScale();
    const float radius = m_Size * s;
    D3DXVECTOR3 centre = m_vPosition;
    if (IsHuman(this))
        centre.y += radius;
    D3DXVECTOR3 d;
    D3DXVec3Normalize(&d, &direction);
    const D3DXVECTOR3 toCentre = centre - origin;
    const float along = D3DXVec3Dot(&toCentre, &d);
    const float nearest2 = D3DXVec3Dot(&toCentre, &toCentre) - along * along;
    return nearest2 <= radius * radius && (along >= 0.0f || D3DXVec3Length(&toCentre) <= radius);
}

// Humans stand in a box of their height (crouching lower, seated lower
// still); others take their model's box posed by bone 0.
void CBaseEntity::BuildBoundingBox()
{
    const float s = GetModelScale();
    // Without a model the box stays the unit cube from -1 to 1 with an identity transform, placed
    // at the entity's position.
    D3DXVECTOR3 lo(-1.0f, -1.0f, -1.0f), hi(1.0f, 1.0f, 1.0f), centre(0.0f, 0.0f, 0.0f);
    D3DXMATRIX transform = IdentityMatrix();
    CD3DSkinnedMesh* mesh = ModelAt(m_Type, 0);
    const int32_t physics = GetPhysicsType();
    if (mesh != nullptr && IsHuman(this))
    {
        // A seated human's height is 0.66 of the standing or crouching height, and the box is
        // lowered by a third of that reduced height. Standing: 12.58 * 0.66 ≈ 8.30, lowered by
        // about 2.74.
        float h = m_bCrouching ? kCrouchingHeight : kStandingHeight;
        if (IsInVehicle())
        {
            h *= kSeatedFactor;
            centre.y -= 0.33f * h;
        }
        lo = D3DXVECTOR3(-6.0f * s, 0.0f, -6.0f * s);
        hi = D3DXVECTOR3(6.0f * s, h, 6.0f * s);
    }
    else if (mesh != nullptr && m_bWrecked && (physics == kPhysicsTreaded || physics == kPhysicsHelicopter) &&
             GetPartBodyCount() > 0)
    {
        // For a wreck, the box spans the part bodies' offsets from the entity, padded by
        // kWreckMargin on every side.
        D3DXVECTOR3 p;
        GetPartBodyPosition(&p, 0);
        lo = hi = p - m_vPosition;
        for (int32_t i = 1; i < GetPartBodyCount(); ++i)
        {
            GetPartBodyPosition(&p, i);
            const D3DXVECTOR3 offset = p - m_vPosition;
            D3DXVec3Minimize(&lo, &lo, &offset);
            D3DXVec3Maximize(&hi, &hi, &offset);
        }
        lo -= D3DXVECTOR3(kWreckMargin, kWreckMargin, kWreckMargin);
        hi += D3DXVECTOR3(kWreckMargin, kWreckMargin, kWreckMargin);
    }
    else if (mesh != nullptr)
    {
        // The box follows one bone's pose. Its translation row is zeroed while m_pVehicle is set;
        // otherwise it is multiplied by the factor shown.
        transform = m_BoneMatrices[m_Type == 66 ? 1 : 0];
        const bool noTranslation = m_pVehicle != nullptr;
        for (int axis = 0; axis < 3; ++axis)
            transform(3, axis) = noTranslation ? 0.0f : transform(3, axis) * 0.225f;
        lo = mesh->m_vBoxMin * s;
        hi = mesh->m_vBoxMax * s;
    }
    // The box is set first, and then its transform is moved by the human seat offset plus the
    // entity's position.
    m_Box.Set(hi, transform, lo);
    TranslateTransform(&m_Box.transform, centre + m_vPosition);
}

// Bones outside the skeleton answer with the entity's position.
D3DXVECTOR3* CBaseEntity::GetBoneWorldPosition(D3DXVECTOR3* out, int32_t bone)
{
    if (out == nullptr)
        return out;
    CD3DSkinnedMesh* mesh = ModelAt(GetMeshModelType(), 0);
    // Bones past the model's joint list are refused along with those outside 0..kMaxBones. Humans
    // look up the skeleton model here through GetMeshModelType.
    if (bone < 0 || bone >= kMaxBones || mesh == nullptr || bone >= static_cast<int32_t>(mesh->m_Joints.size()))
    {
        *out = m_vPosition;
        return out;
    }
    const D3DXMATRIX& joint = mesh->m_Joints[bone].m_AbsoluteBind;
    // The joint's bind-pose position, the translation row of its absolute bind matrix, is posed
    // and placed through GetBonePoint.
    return GetBonePoint(out, bone, D3DXVECTOR3(joint(3, 0), joint(3, 1), joint(3, 2)));
}

D3DXVECTOR3* CBaseEntity::GetHandBonePoint(D3DXVECTOR3* out, float x, float y, float z)
{
    // The point is given in bone 15's model space.
    return GetBonePoint(out, 15, D3DXVECTOR3(x, y, z));
}

// A point in a bone's model space, posed by the bone and placed in the world.
D3DXVECTOR3* CBaseEntity::GetBonePoint(D3DXVECTOR3* out, int32_t bone, const D3DXVECTOR3& point)
{
    if (out == nullptr)
        return out;
    if (bone < 0 || bone >= kMaxBones)
    {
        *out = m_vPosition;
        return out;
    }
    const float s = GetModelScale();
    // A ragdolled or GPU-animated human goes through two stages: m_BoneMatricesB with the scale
    // and z negation, then m_BoneMatricesC. Its result is used as is, without adding m_vPosition.
    if (IsHuman(this) && (m_Ragdoll != -1 || m_bGPUAnimated))
    {
        const D3DXVECTOR3 local = ToWorld(point, m_BoneMatricesB[bone], s);
        D3DXVECTOR4 q;
        const D3DXVECTOR4 in(local.x, local.y, local.z, 1.0f);
        D3DXVec4Transform(&q, &in, &m_BoneMatricesC[bone]);
        *out = D3DXVECTOR3(q.x, q.y, q.z);
        return out;
    }
    D3DXVECTOR3 q = ToWorld(point, m_BoneMatrices[bone], s);
    // For a non-human the z negated by ToWorld is negated back, so only humans end with z flipped
    // before the position is added.
    if (!IsHuman(this))
        q.z = -q.z;
    *out = m_vPosition + q;
    return out;
}

void CBaseEntity::SetAnimationState(int32_t idB, float timeA, float timeB, int32_t idA)
{
    m_AnimIdA = idA;
    m_AnimIdB = idB;
    // For an id in the B list both given times are kept; otherwise both times come from the clock.
    // The A list then restores timeA alone. Example: idB = 5 and idA = 27 give B's time from the
    // clock and A's time as given.
    if (std::find(std::begin(kTimedIdsB), std::end(kTimedIdsB), idB) != std::end(kTimedIdsB))
    {
        m_AnimTimeA = timeA;
        m_AnimTimeB = timeB;
    }
    else
    {
        m_AnimTimeA = static_cast<float>(AnimationClockWithin(idA));
        m_AnimTimeB = static_cast<float>(AnimationClockWithin(idB));
    }
    if (std::find(std::begin(kTimedIdsA), std::end(kTimedIdsA), idA) != std::end(kTimedIdsA))
        m_AnimTimeA = timeA;
}

// The animation clock within one run of the soldier animation.
double CBaseEntity::AnimationClockWithin(int32_t id)
{
    // An id outside the set, or one with no animation, uses the raw clock.
    if (id < 0 || id >= kCharacterSetSlots || pCharacterAnimations[0][id] == nullptr)
        return m_AnimationClock;
    CD3DSkinnedMesh* animation = pCharacterAnimations[0][id];
    const float fps = animation->GetAnimationFPS();
    // The length in seconds is frames divided by fps; zero fps or zero frames leaves the clock
    // unwrapped. Example: 60 frames at 30 fps is 2 s, so a clock of 5.5 gives 1.5.
    const double length = fps > 0.0f ? animation->GetTotalFrames() / fps : 0.0;
    return length > 0.0 ? fmod(m_AnimationClock, length) : m_AnimationClock;
}

void SetEntityJointMatrices(CBaseEntity* entity, int32_t model, int32_t lod)
{
    CD3DSkinnedMesh* mesh = ModelAt(model, lod);
    if (entity == nullptr || mesh == nullptr)
        return;
    // At most kMaxBones joints are copied; bones past the model's joint count keep their earlier
    // matrices.
    const int32_t count = std::min<int32_t>(kMaxBones, static_cast<int32_t>(mesh->m_Joints.size()));
    for (int32_t i = 0; i < count; ++i)
        entity->m_BoneMatrices[i] = mesh->m_Joints[i].m_Skinning;
}

void UpdateEntityJointMatrices(int32_t model, int32_t lod, CBaseEntity* entity)
{
    // The matrices are written into the joints of the model in the shared table, which every
    // entity of that type and level uses. They therefore hold whichever entity was updated last.
    CD3DSkinnedMesh* mesh = ModelAt(model, lod);
    if (entity == nullptr || mesh == nullptr)
        return;
    const int32_t count = std::min<int32_t>(kMaxBones, static_cast<int32_t>(mesh->m_Joints.size()));
    const float s = entity->GetModelScale();
    for (int32_t i = 0; i < count; ++i)
    {
        D3DXMATRIX m = IdentityMatrix();
        if (entity->m_bUsePartBodies && i < entity->GetPartBodyCount() && entity->m_PartBodies[i] != nullptr)
        {
            // The part body's rotation, and its offset from the entity in
            // model units: the shader scales and places the model after.
            m = CHavok::GetBoneMatrix(entity->m_PartBodies[i]);
            D3DXVECTOR3 p;
            entity->GetPartBodyPosition(&p, i);
            // Example: a part body 10 units from the entity at scale 2 gives an offset of 5 model
            // units.
            const D3DXVECTOR3 offset = (p - entity->m_vPosition) / s;
            m(3, 0) = offset.x;
            m(3, 1) = offset.y;
            m(3, 2) = offset.z;
            m(3, 3) = 1.0f;
        }
        // What the shader gets too: the drawing hands it the skinning matrices.
        mesh->m_Joints[i].m_Final = m;
        mesh->m_Joints[i].m_Skinning = m;
    }
}
