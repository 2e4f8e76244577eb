// tests/support/PhysicsTestWorld.cpp
#include "tests/support/PhysicsTestWorld.h"

#include "models/MS3DReader.h"
#include "models/MS3DWriter.h"
#include "physics/Havok.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <functional>
#include <vector>

// Walks kJointKindRules in order and returns the kind of the first rule whose text, or whose
// second text if it has one, matches. A match means equal to the whole name when m_WholeName is
// set, and contained in the name otherwise. A name that no rule matches gets kind 0.
static int ClassifyJoint(const char* name)
{
    for (const JointKindRule& rule : kJointKindRules)
    {
        bool match = rule.m_WholeName ? strcmp(name, rule.m_Text) == 0 : strstr(name, rule.m_Text) != nullptr;
        if (!match && rule.m_OtherText)
            match = rule.m_WholeName ? strcmp(name, rule.m_OtherText) == 0 : strstr(name, rule.m_OtherText) != nullptr;
        if (match)
            return rule.m_Kind;
    }
    return 0;
}

// Writes the file to bytes and reads it back, so the model holds what the reader returns rather
// than the writer's input. The type's current LOD-0 mesh is saved in the initializer list before
// it is replaced at the end.
CTestEntityModel::CTestEntityModel(int type, const MS3DFileData& file)
    : m_Type(type),
      m_pMesh(new CD3DSkinnedMesh()),
      m_pSaved(pEntityModels[type][0])
{
    std::vector<uint8_t> bytes;
    CMS3DWriter::WriteMemory(file, &bytes);
    MS3DFileData read;
    EXPECT_TRUE(CMS3DReader::ReadMemory(bytes.data(), bytes.size(), "test.ms3d", MS3DReadDepth::Extended, &read));
    strcpy(m_Model.m_Path, "data\\models\\test.ms3d");
    for (const MS3DVertex& v : read.vertices)
    {
        MS3DXVertex vertex = {};
        // Copies the base-record part of the extended vertex; the extended fields stay zero.
        static_cast<MS3DVertex&>(vertex) = v;
        m_Model.m_Vertices.push_back(vertex);
    }
    m_Model.m_Triangles = read.triangles;
    for (const MS3DGroupRecord& g : read.groups)
    {
        MS3DXGroup group = {};
        group.flags = g.flags;
        memcpy(group.name, g.name, sizeof(group.name));
        group.numTriangles = static_cast<uint16_t>(g.triangleIndices.size());
        group.triangleIndices = g.triangleIndices;
        group.materialIndex = g.materialIndex;
        m_Model.m_Groups.push_back(group);
        // Each subset takes its material index plus one and starts at the count of vertices
        // already emitted, with three vertices per triangle. With two groups of 12 triangles, the
        // second subset starts at 36 and spans 36.
        MeshSubset subset = { g.materialIndex + 1, static_cast<int32_t>(m_pMesh->m_SourceVertices.size()),
                              static_cast<int32_t>(g.triangleIndices.size() * 3), 0 };
        m_pMesh->m_Subsets.push_back(subset);
        for (uint16_t t : g.triangleIndices)
            for (int corner = 0; corner < 3; ++corner)
            {
                const MS3DVertex& v = read.vertices[read.triangles[t].vertexIndices[corner]];
                SkinnedVertex out = {};
                memcpy(out.position, v.position, sizeof(out.position));
                out.weights[0] = 1.0f;
                out.boneIndices[0] = v.boneIndex < 0 ? 0.0f : static_cast<float>(v.boneIndex);
                m_pMesh->m_SourceVertices.push_back(out);
            }
    }
    for (const MS3DJointRecord& j : read.joints)
    {
        SkinnedJoint joint = {};
        joint.m_Parent = j.parentIndex;
        joint.m_Kind = ClassifyJoint(j.name);
        // Copies at most kNameLength - 1 characters, so the zeroed joint keeps its last byte as
        // the terminator.
        strncpy(joint.m_Name, j.name, SkinnedJoint::kNameLength - 1);
        m_pMesh->m_Joints.push_back(joint);
    }
    m_pMesh->m_pModel = &m_Model;
    pEntityModels[type][0] = m_pMesh;
}

CTestEntityModel::~CTestEntityModel()
{
    // Puts the type's earlier mesh back before the test mesh is deleted.
    pEntityModels[m_Type][0] = m_pSaved;
    m_pMesh->m_pModel = nullptr;   // the model is this object's
    delete m_pMesh;
}

void AddTestBox(MS3DFileData* file, const char* group, float x0, float y0, float z0, float x1, float y1, float z1,
                int joint)
{
    const float minimum[3] = { x0, y0, z0 };
    const float maximum[3] = { x1, y1, z1 };
    CMS3DWriter::AddBox(file, group, minimum, maximum, -1, joint);
}

void PhysicsWorldTest::SetUp()
{
    // Init followed by ResetWorld gives each test a new world, and the cleared console holds only
    // this test's lines.
    CHavok::Init();
    CHavok::ResetWorld();
    ClearConsole();
    // A fatal assertion in SetUp fails the test before its body runs when no world exists.
    ASSERT_NE(CHavok::m_pWorld, nullptr);
}

void PhysicsWorldTest::TearDown()
{
    CHavok::Shutdown();
}

// Calls the function with the world corners of every static collision
// triangle, however the bodies hold them (a triangle mesh per model, or a
// body per keyframed triangle).
static void ForEachStaticTriangle(const std::function<void(const btVector3*)>& visit)
{
    struct Collector : btTriangleCallback
    {
        btTransform                                  m_Place;
        const std::function<void(const btVector3*)>* m_pVisit;
        void processTriangle(btVector3* triangle, int, int) override
        {
            // Bullet hands over the triangle in the shape's local space; the object's transform
            // puts each corner in world space.
            const btVector3 corners[3] = { m_Place * triangle[0], m_Place * triangle[1], m_Place * triangle[2] };
            (*m_pVisit)(corners);
        }
    };
    const btCollisionObjectArray& objects = CHavok::m_pWorld->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
    {
        // Bodies with any other name are skipped.
        if (strcmp(CHavok::GetBodyName(objects[i]), kBodyNameStaticGeometry) != 0)
            continue;
        const btCollisionShape* shape = objects[i]->getCollisionShape();
        if (shape->isConcave())
        {
            Collector collector;
            collector.m_Place = objects[i]->getWorldTransform();
            collector.m_pVisit = &visit;
            // Query limits of plus or minus 1e9 on each axis take in every triangle of the mesh.
            const btVector3 big(1e9f, 1e9f, 1e9f);
            static_cast<const btConcaveShape*>(shape)->processAllTriangles(&collector, -big, big);
        }
        else if (shape->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
        {
            // A single-triangle body keeps its corners in m_vertices1, and they are placed in the
            // world the same way.
            const btTriangleShape* triangle = static_cast<const btTriangleShape*>(shape);
            const btTransform& place = objects[i]->getWorldTransform();
            const btVector3 corners[3] = { place * triangle->m_vertices1[0], place * triangle->m_vertices1[1],
                                           place * triangle->m_vertices1[2] };
            visit(corners);
        }
    }
}

// The static triangles whose box holds the point (with a small slack).
int TrianglesAt(const btVector3& point)
{
    int found = 0;
    ForEachStaticTriangle([&](const btVector3* corners) {
        btVector3 low = corners[0], high = corners[0];
        for (int k = 1; k < 3; ++k)
        {
            low.setMin(corners[k]);
            high.setMax(corners[k]);
        }
        // The slack is 0.2 on x and 0.05 on y and z. For a triangle spanning x 0 to 5, a point at
        // x 5.1 counts, but for one spanning z 0 to 5, a point at z 5.1 does not.
        if (point.x() >= low.x() - 0.2f && point.x() <= high.x() + 0.2f && point.y() >= low.y() - 0.05f &&
            point.y() <= high.y() + 0.05f && point.z() >= low.z() - 0.05f && point.z() <= high.z() + 0.05f)
            ++found;
    });
    return found;
}

int CountStaticTriangles()
{
    int count = 0;
    ForEachStaticTriangle([&](const btVector3*) { ++count; });
    return count;
}
