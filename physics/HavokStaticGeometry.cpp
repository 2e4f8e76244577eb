// physics/HavokStaticGeometry.cpp
//
// The world's collision geometry from its models: convex hulls of entity
// models (props, characters and vehicles share the builder), the fixed and
// bone-driven collision triangles of buildings and procedural buildings, and
// the fence triangles along the fenced city lots. The fixed triangles of one
// model at one place (a building, a fence segment) are one triangle-mesh body
// on the static layer, named "StaticGeometry": the broadphase and the step
// see one body per building, not one per triangle, and a contact or a ray
// finds its triangle, and the model triangle it came from, by the hit's
// triangle index. A triangle that follows a keyframed joint stays a body of
// its own, moved by its entity every frame. The logged counts are triangles,
// however they are held.
#include "engine/Console.h"
#include "engine/EngineLog.h"
#include "engine/EngineTimer.h"
#include "physics/Havok.h"

#include "engine/EngineCore.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"
#include "physics/PhysicsBodyOwner.h"
#include "physics/StaticGeometryInput.h"
#include "platform/d3d9/D3DXMath.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <vector>

static const int   kFenceModelType       = 254;
static const int   kKeyframedJointKind   = 21;
static const float kEntityModelScale     = 0.225f;
static const float kHumanModelScale      = 0.405f;
static const float kFenceMinLength       = 1e-3f;
static const float kPi                   = 3.14159265358979f;

// The fixed collision triangles of one model at one place: a triangle-mesh
// shape that owns its triangles and knows, for each, the model triangle it
// came from (its index in the collision group).
class CStaticTriangleMesh : public btBvhTriangleMeshShape
{
public:
    CStaticTriangleMesh(btTriangleMesh* triangles, std::vector<int> sources)
        : btBvhTriangleMeshShape(triangles, true), m_pTriangles(triangles), m_Sources(std::move(sources))
    {
        setMargin(CHavok::kTriangleConvexRadius);
    }
    ~CStaticTriangleMesh() override { delete m_pTriangles; }

    int GetSource(int triangle) const
    {
        return triangle >= 0 && triangle < static_cast<int>(m_Sources.size()) ? m_Sources[triangle] : -1;
    }

private:
    btTriangleMesh*  m_pTriangles;
    std::vector<int> m_Sources;
};

// Fixed triangles gathered for one body.
struct StaticTriangles
{
    btTriangleMesh*  m_pMesh = nullptr;
    std::vector<int> m_Sources;

    void Add(const btVector3 corners[3], int source)
    {
        if (m_pMesh == nullptr)
            m_pMesh = new btTriangleMesh(true, false);
        m_pMesh->addTriangle(corners[0], corners[1], corners[2], false);
        m_Sources.push_back(source);
    }
};

// The LOD-0 mesh of a model type, or null.
static CD3DSkinnedMesh* GetTypeMesh(int modelType)
{
    if (modelType < 0 || modelType >= kMaxEntityModels)
        return nullptr;
    return pEntityModels[modelType][0];
}

static bool IsCollisionGroup(const MS3DXGroup& group)
{
    return group.name[0] == '*';
}

// The groups that describe a model's collision: its first group alone when
// that is a collision group, otherwise every group that is not one.
static std::vector<const MS3DXGroup*> GetCollisionGroups(const CMS3DXModel& model)
{
    std::vector<const MS3DXGroup*> groups;
    if (!model.m_Groups.empty() && IsCollisionGroup(model.m_Groups[0]))
    {
        groups.push_back(&model.m_Groups[0]);
        return groups;
    }
    for (const MS3DXGroup& group : model.m_Groups)
        if (!IsCollisionGroup(group))
            groups.push_back(&group);
    return groups;
}

// The model vertex at a triangle corner, or null when an index is out of range.
static const MS3DXVertex* GetCorner(const CMS3DXModel& model, uint16_t triangle, int corner)
{
    if (triangle >= model.m_Triangles.size())
        return nullptr;
    uint16_t index = model.m_Triangles[triangle].vertexIndices[corner];
    return index < model.m_Vertices.size() ? &model.m_Vertices[index] : nullptr;
}

bool IsDegenerateTriangle(const btVector3& a, const btVector3& b, const btVector3& c, float tolerance)
{
    btScalar longest2 = std::max({ (b - a).length2(), (c - b).length2(), (a - c).length2() });
    if (longest2 <= tolerance * tolerance)
        return true;
    // Twice the area over the longest edge is the smallest height.
    btScalar twiceArea = (b - a).cross(c - a).length();
    return twiceArea <= tolerance * btSqrt(longest2);
}

static const char* TypeName(int modelType)
{
    const char* name = g_PhysicsOwnerServices.m_pfnGetTypeName ? g_PhysicsOwnerServices.m_pfnGetTypeName(modelType)
                                                                 : nullptr;
    return name ? name : "";
}

// ---------------------------------------------------------------------------
// Convex hulls.

btConvexShape* CHavok::CreateModelConvexShape(int modelType, float convexRadius, int bone,
                                              float scaleX, float scaleY, float scaleZ)
{
    CD3DSkinnedMesh* mesh = GetTypeMesh(modelType);
    if (!mesh || mesh->m_Subsets.empty() || mesh->m_SourceVertices.empty() || !mesh->m_pModel)
    {
        g_Console.Printf("ERROR: Unable to CreateModelConvexShape(), invalid source model! Model %d",
                                  modelType);
        return nullptr;
    }
    const CMS3DXModel& model = *mesh->m_pModel;
    btAlignedObjectArray<btVector3> points;
    for (const MS3DXGroup* group : GetCollisionGroups(model))
        for (uint16_t triangle : group->triangleIndices)
            for (int corner = 0; corner < 3; ++corner)
            {
                const MS3DXVertex* vertex = GetCorner(model, triangle, corner);
                if (!vertex || (bone >= 0 && vertex->boneIndex != bone))
                    continue;
                points.push_back(btVector3(vertex->position[0] * scaleX, vertex->position[1] * scaleY,
                                           vertex->position[2] * scaleZ));
            }
    if (points.size() == 0)
    {
        g_Console.Printf("CreateModelConvexShape() ERROR! (numVertices == 0)");
        return nullptr;
    }
    WriteLogLine("createConvexGeometry() Input - (Total Model Verts = %d verts) (Actual Convex Input Verts = %d)",
                          static_cast<int>(mesh->m_SourceVertices.size()), points.size());
    btConvexHullComputer hull;
    hull.compute(&points[0].x(), sizeof(btVector3), points.size(), 0.0f, 0.0f);
    // Points in one plane or on one line give no hull: take them as they are.
    const btAlignedObjectArray<btVector3>& corners = hull.vertices.size() > 0 ? hull.vertices : points;
    btConvexHullShape* shape = new btConvexHullShape(&corners[0].x(), corners.size(), sizeof(btVector3));
    shape->setMargin(convexRadius);
    shape->recalcLocalAabb();
    WriteLogLine("Havok::CreateModelConvexShape::(%d - %s) (%d source vertices -> %d optimized vertices) "
                          "(%f radius) (only bone %d)",
                          modelType, TypeName(modelType), points.size(), corners.size(),
                          convexRadius, bone);
    return shape;
}

// ---------------------------------------------------------------------------
// Static collision.

void CHavok::AddStaticGeometry(const StaticGeometryInput& input)
{
    g_Console.Printf("CHavok::Adding all static geometry to the physics world!");
    m_nStaticTriangles = 0;
    m_KeyframedBodies.clear();
    if (!m_pWorld)
    {
        g_Console.Printf("CHavok::[ERROR: No physics world for the static geometry]");
        return;
    }
    int entityTriangles = 0;
    for (const StaticModelPlacement& placed : input.m_Entities)
        entityTriangles += AddWorldCollisionTriShape(placed.m_EntitySlot, placed.m_ModelType, placed.m_Position.x,
                                                     placed.m_Position.y, placed.m_Position.z, placed.m_Scale,
                                                     placed.m_Scale, placed.m_Scale, true, placed.m_Rotation);
    g_Console.Printf("Found %d entity physics triangles!", entityTriangles);
    int buildingTriangles = 0;
    for (const StaticModelPlacement& placed : input.m_Buildings)
        buildingTriangles += AddWorldCollisionTriShape(placed.m_EntitySlot, placed.m_ModelType, placed.m_Position.x,
                                                       placed.m_Position.y, placed.m_Position.z, placed.m_Scale,
                                                       placed.m_Scale, placed.m_Scale, false, placed.m_Rotation);
    g_Console.Printf("Found %d procedural building physics triangles!", buildingTriangles);
    if (GetTypeMesh(kFenceModelType))
    {
        int fenceVertices = 0;
        for (const StaticFenceSegment& fence : input.m_Fences)
            fenceVertices += AddFenceCollisionSegmentToPhysicsWorld(fence.m_Start.x, fence.m_Start.y, fence.m_Start.z,
                                                                    fence.m_End.x, fence.m_End.y, fence.m_End.z,
                                                                    1.0f, kFenceHeightScale);
        g_Console.Printf("Found %d procedural fence physics triangles!", fenceVertices / 3);
    }
    g_Console.Printf("COMPLETED ADDDING STATIC PHYSICS GEOMETRY TO WORLD!");
    g_Console.Printf("     %d static physics triangles!", m_nStaticTriangles);
    g_Console.Printf("     %d keyframed physics triangles!", static_cast<int>(m_KeyframedBodies.size()));
    g_Console.Printf("     %d terrain physics triangles!", 8388608);
}

// One body for the gathered fixed triangles, at the position; null for none.
static btRigidBody* AddStaticTriangles(StaticTriangles* triangles, const btVector3& position)
{
    if (triangles->m_pMesh == nullptr)
        return nullptr;
    PhysicsBodySettings settings;
    settings.m_pShape = new CStaticTriangleMesh(triangles->m_pMesh, std::move(triangles->m_Sources));
    settings.m_bOwnsShape = true;
    settings.m_Motion = PhysicsMotion::Fixed;
    settings.m_Layer = kLayerStatic;
    settings.m_Name = kBodyNameStaticGeometry;
    settings.m_Position = position;
    triangles->m_pMesh = nullptr;
    return CHavok::CreateBody(settings);
}

int CHavok::GetStaticTriangleSource(const btCollisionObject* body, int triangle)
{
    const btCollisionShape* shape = body != nullptr ? body->getCollisionShape() : nullptr;
    const CStaticTriangleMesh* mesh = dynamic_cast<const CStaticTriangleMesh*>(shape);
    return mesh != nullptr ? mesh->GetSource(triangle) : -1;
}

// One collision triangle as a body of its own: a keyframed triangle, which
// its entity moves every frame (or a fixed one, when asked for).
btRigidBody* CHavok::AddCollisionTriangle(const btVector3 corners[3], const btVector3& position, bool keyframed)
{
    btTriangleShape* shape = new btTriangleShape(corners[0], corners[1], corners[2]);
    shape->setMargin(kTriangleConvexRadius);
    PhysicsBodySettings settings;
    settings.m_pShape = shape;
    settings.m_bOwnsShape = true;
    settings.m_Motion = keyframed ? PhysicsMotion::Keyframed : PhysicsMotion::Fixed;
    settings.m_Layer = kLayerStatic;
    settings.m_Name = kBodyNameStaticGeometry;
    settings.m_Position = position;
    return CreateBody(settings);
}

int AddWorldCollisionTriShape(int entitySlot, int modelType, float x, float y, float z,
                              float scaleX, float scaleY, float scaleZ, bool log, D3DXMATRIX transform)
{
    CD3DSkinnedMesh* mesh = GetTypeMesh(modelType);
    if (!mesh || mesh->m_Subsets.empty() || mesh->m_SourceVertices.empty() || !mesh->m_pModel)
    {
        g_Console.Printf("ERROR: Unable to add Havok object to scene, invalid source model "
                                  "AddWorldCollisionTriShape()! Mesh %d", modelType);
        return 0;
    }
    const CMS3DXModel& model = *mesh->m_pModel;
    if (model.m_Groups.empty() || !IsCollisionGroup(model.m_Groups[0]))
        return 0;
    if (model.m_Vertices.empty())
    {
        g_Console.Printf("ERROR: Zero vertices detected in AddWorldCollisionTriShape()! Mesh %d", modelType);
        return 0;
    }
    if (!CHavok::m_pWorld)
        return 0;
    const MS3DXGroup& group = model.m_Groups[0];
    PhysicsBodyOwner owner;
    const bool owned = GetPhysicsBodyOwner(entitySlot, &owner);
    int degenerate = 0;
    int fixedTriangles = 0;
    int keyframedBodies = 0;
    StaticTriangles fixed;
    for (size_t t = 0; t < group.triangleIndices.size(); ++t)
    {
        btVector3 corners[3];
        int firstKind = 0;
        bool valid = true;
        for (int corner = 0; corner < 3 && valid; ++corner)
        {
            const MS3DXVertex* vertex = GetCorner(model, group.triangleIndices[t], corner);
            valid = vertex != nullptr;
            if (!valid)
                break;
            int bone = vertex->boneIndex;
            if (corner == 0 && bone >= 0 && bone < static_cast<int>(mesh->m_Joints.size()))
                firstKind = mesh->m_Joints[bone].m_Kind;
            D3DXVECTOR3 p(vertex->position[0] * scaleX, vertex->position[1] * scaleY, vertex->position[2] * scaleZ);
            D3DXVec3TransformCoord(&p, &p, &transform);
            corners[corner] = btVector3(p.x, p.y, p.z);
        }
        if (!valid || IsDegenerateTriangle(corners[0], corners[1], corners[2], CHavok::kDegenerateTolerance))
        {
            ++degenerate;
            continue;
        }
        if (firstKind != kKeyframedJointKind)
        {
            fixed.Add(corners, static_cast<int>(t));
            ++fixedTriangles;
            continue;
        }
        btRigidBody* body = CHavok::AddCollisionTriangle(corners, btVector3(x, y, z), true);
        if (!body)
            continue;
        ++keyframedBodies;
        if (owned)
            CHavok::m_KeyframedBodies.push_back({ static_cast<int16_t>(entitySlot), static_cast<int32_t>(t), body,
                                                  owner.m_UniqueID });
    }
    if (fixedTriangles > 0 && AddStaticTriangles(&fixed, btVector3(x, y, z)) == nullptr)
        fixedTriangles = 0;
    if (degenerate > 0)
        g_Console.Printf("WARNING: found %d degenerate triangles in model (%s), the invalid triangles were "
                                  "NOT added to physics world!", degenerate, model.m_Path);
    if (log)
        WriteLogLine("Sucessfully added %d world collision triangles (%d static, %d keyframed) (entity %d) "
                              "(type %d)!", fixedTriangles + keyframedBodies, fixedTriangles, keyframedBodies,
                              entitySlot, modelType);
    CHavok::m_nStaticTriangles += fixedTriangles + keyframedBodies;
    return fixedTriangles + keyframedBodies;
}

int AddFenceCollisionSegmentToPhysicsWorld(float x1, float y1, float z1, float x2, float y2, float z2,
                                           float widthScale, float heightScale)
{
    CD3DSkinnedMesh* fence = GetTypeMesh(kFenceModelType);
    if (!fence || !CHavok::m_pWorld)
        return 0;
    float dx = x1 - x2;
    float dz = z1 - z2;
    float length = sqrtf(dx * dx + dz * dz + (y1 - y2) * (y1 - y2));
    float flat = sqrtf(dx * dx + dz * dz);
    // A segment without length has no direction to lay the fence along.
    if (flat < kFenceMinLength)
        return 0;
    float yaw = atan2f(dz / flat, dx / flat) * 180.0f / kPi + 90.0f;
    D3DXMATRIX rotation;
    D3DXMatrixRotationY(&rotation, -yaw * kPi / 180.0f);
    const std::vector<SkinnedVertex>& vertices = fence->m_SourceVertices;
    int triangles = 0;
    StaticTriangles fixed;
    for (size_t v = 0; v + 2 < vertices.size(); v += 3)
    {
        btVector3 corners[3];
        for (int corner = 0; corner < 3; ++corner)
        {
            const float* p = vertices[v + corner].position;
            D3DXVECTOR3 scaled(p[0] * widthScale, p[1] * heightScale, p[2] * length);
            D3DXVec3TransformCoord(&scaled, &scaled, &rotation);
            corners[corner] = btVector3(scaled.x + x1, scaled.y + y1, scaled.z + z1);
        }
        if (IsDegenerateTriangle(corners[0], corners[1], corners[2], CHavok::kDegenerateTolerance))
        {
            g_Console.Printf("WARNING! Degenerate triangle found in AddFenceCollisionSegmentToPhysicsWorld()!");
            continue;
        }
        fixed.Add(corners, static_cast<int>(v / 3));
        ++triangles;
    }
    if (triangles > 0 && AddStaticTriangles(&fixed, btVector3(0, 0, 0)) == nullptr)
        triangles = 0;
    return triangles * 3;
}

// ---------------------------------------------------------------------------
// Triangles that follow their entity's animated joints.

void CHavok::UpdateKeyframedBodies()
{
    double now = GetTimerTime();
    // Two updates in one millisecond still count one millisecond apart.
    double elapsedMs = std::max(now - m_fLastKeyframeTime, 1.0);
    m_fLastKeyframeTime = now;
    float invDt = static_cast<float>(1000.0 / elapsedMs);
    for (const KeyframedBodyEntry& entry : m_KeyframedBodies)
    {
        PhysicsBodyOwner owner;
        if (!entry.m_pBody || !GetPhysicsBodyOwner(entry.m_EntitySlot, &owner))
            continue;
        // A slot emptied and filled again holds another entity than the triangle's.
        if (owner.m_UniqueID != entry.m_EntityUniqueID)
            continue;
        int bone = GetKeyframedBone(owner.m_Type, entry.m_TriangleIndex);
        if (bone < 0)
            continue;
        float scale = owner.m_Human ? kHumanModelScale : kEntityModelScale;
        const D3DXMATRIX& m = owner.m_pBoneMatrices[bone];
        btVector3 target(owner.m_Position.x + scale * m.m[3][0], owner.m_Position.y + scale * m.m[3][1],
                         owner.m_Position.z + scale * m.m[3][2]);
        D3DXQUATERNION q;
        D3DXQuaternionRotationMatrix(&q, &m);
        btQuaternion rotation(q.x, q.y, q.z, q.w);
        ApplyHardKeyFrame(entry.m_pBody, target, rotation.length2() > 1e-12f ? rotation.normalized()
                                                                              : btQuaternion::getIdentity(), invDt);
    }
}

// The joint a keyframed triangle follows: the bone of its first vertex in
// the type's mesh, or -1 when that is not a joint of the entity.
int CHavok::GetKeyframedBone(int modelType, int triangle)
{
    CD3DSkinnedMesh* mesh = GetTypeMesh(modelType);
    if (!mesh || mesh->m_Subsets.empty() || triangle < 0)
        return -1;
    size_t vertex = static_cast<size_t>(mesh->m_Subsets[0].m_Start) + 3 * static_cast<size_t>(triangle);
    if (vertex >= mesh->m_SourceVertices.size())
        return -1;
    float value = mesh->m_SourceVertices[vertex].boneIndices[0];
    if (!(value >= 0.0f && value < static_cast<float>(kPhysicsOwnerBones)))
        return -1;
    return static_cast<int>(value);
}

// Moves a keyframed body to its target; the velocity it is given is the one
// that would take it there in 1 / invDt seconds, which is what it pushes
// dynamic bodies with.
void CHavok::ApplyHardKeyFrame(btRigidBody* body, const btVector3& position, const btQuaternion& rotation, float invDt)
{
    const btTransform& current = body->getWorldTransform();
    btTransform target(rotation, position);
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(current, target, 1.0f / invDt, linear, angular);
    body->setLinearVelocity(linear);
    body->setAngularVelocity(angular);
    body->setWorldTransform(target);
}

float g_TerrainHeights[kTerrainHeightSampleCount];

void CHavok::UpdateTerrainHeightField()
{
    if (!m_pHeightFieldSamples)
        return;
    const int kRowSamples = 2049;
    for (int row = 0; row < 2048; ++row)
        for (int column = 0; column < 2048; ++column)
            m_pHeightFieldSamples[row * 2048 + column] = g_TerrainHeights[row * kRowSamples + column] / 65535.0f;
}
