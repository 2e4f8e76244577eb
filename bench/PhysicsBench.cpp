// bench/PhysicsBench.cpp
//
// A generated city block: a grid of building models (collision boxes with a
// tower), 500 box props dropped just above the towers, 300 steps of 1/60 s in
// which the props fall, hit roofs, ground and each other and come to rest,
// and 10,000 rays cast straight down. Once through CHavok (the game's bodies,
// layer filter, speed limits, continuous collision, contact reports to the
// props' listeners, the world box) and once through plain Bullet calls that
// build the same world (the same ground plane, one triangle-mesh body per
// building, the same hulls, masses, friction, solver and continuous
// collision, new contact points counted from the manifolds after each step,
// a group mask for the rays), in the same run; the last benchmark reports
// both times, their ratio, and per side the contacts reported and the props
// at rest, which show that both simulated the same thing.
#include "engine/GameEngine.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "physics/Havok.h"
#include "physics/PhysicsContactListener.h"
#include "platform/d3d9/D3DXMath.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

const int   kBuildingType  = 188;
const int   kPropType      = 75;        // a prop kind that never floats: no water in this block
const int   kGridSide      = 12;        // buildings per side
const float kBlockSpacing  = 60.0f;
const int   kProps         = 500;
const int   kSteps         = 300;
const int   kRays          = 10000;
const float kGround        = 1523.5f;
const float kScale         = 0.225f;
const float kPropMass      = 10.0f;
const float kPropFriction  = 0.8f;
const float kConvexRadius  = 0.05f;
const int   kSolverIterations = 4;      // as CHavok sets its world

// The models as file records, and their triangles' corners.
MS3DFileData MakeBuildingFile()
{
    MS3DFileData file;
    const float lowA[3] = { -80, 0, -80 }, highA[3] = { 80, 120, 80 };
    const float lowB[3] = { -30, 120, -30 }, highB[3] = { 30, 300, 30 };
    CMS3DWriter::AddBox(&file, "*collision", lowA, highA, -1, -1);
    // The tower joins the collision group.
    size_t first = file.triangles.size();
    CMS3DWriter::AddBox(&file, "tower", lowB, highB, -1, -1);
    for (size_t t = first; t < file.triangles.size(); ++t)
        file.groups[0].triangleIndices.push_back(static_cast<uint16_t>(t));
    file.groups.pop_back();
    return file;
}

MS3DFileData MakePropFile()
{
    MS3DFileData file;
    const float low[3] = { -4, -4, -4 }, high[3] = { 4, 4, 4 };
    CMS3DWriter::AddBox(&file, "*collision", low, high, -1, -1);
    return file;
}

// Installs a model as an entity type's LOD-0 mesh for the life of the object.
struct InstalledModel
{
    InstalledModel(int type, const MS3DFileData& file) : m_Type(type)
    {
        for (const MS3DVertex& v : file.vertices)
        {
            MS3DXVertex vertex = {};
            static_cast<MS3DVertex&>(vertex) = v;
            m_Model.m_Vertices.push_back(vertex);
        }
        m_Model.m_Triangles = file.triangles;
        for (const MS3DGroupRecord& g : file.groups)
        {
            MS3DXGroup group = {};
            memcpy(group.name, g.name, sizeof(group.name));
            group.triangleIndices = g.triangleIndices;
            group.numTriangles = static_cast<uint16_t>(g.triangleIndices.size());
            m_Model.m_Groups.push_back(group);
            m_Mesh.m_Subsets.push_back({ 0, static_cast<int32_t>(m_Mesh.m_SourceVertices.size()),
                                         static_cast<int32_t>(g.triangleIndices.size() * 3), 0 });
            for (uint16_t t : g.triangleIndices)
                for (int c = 0; c < 3; ++c)
                {
                    SkinnedVertex out = {};
                    memcpy(out.position, file.vertices[file.triangles[t].vertexIndices[c]].position, 12);
                    m_Mesh.m_SourceVertices.push_back(out);
                }
        }
        m_Mesh.m_pModel = &m_Model;
        pEntityModels[type][0] = &m_Mesh;
    }
    ~InstalledModel()
    {
        pEntityModels[m_Type][0] = nullptr;
        m_Mesh.m_pModel = nullptr;
    }
    int             m_Type;
    CMS3DXModel     m_Model;
    CD3DSkinnedMesh m_Mesh;
};

btVector3 BuildingPosition(int i)
{
    return btVector3((i % kGridSide - kGridSide / 2) * (160.0f + kBlockSpacing) * kScale, kGround,
                     (i / kGridSide - kGridSide / 2) * (160.0f + kBlockSpacing) * kScale);
}

// Just above the towers (67.5 above the ground), a few heights apart, so that
// every prop lands within the run and some land on others.
btVector3 PropPosition(int i)
{
    float span = kGridSide * (160.0f + kBlockSpacing) * kScale;
    return btVector3((i * 7919 % 1000) / 1000.0f * span - span / 2, kGround + 75.0f + (i % 10) * 3.0f,
                     (i * 104729 % 1000) / 1000.0f * span - span / 2);
}

bool AtRest(const btRigidBody* body)
{
    return body->getLinearVelocity().length() < 0.5f;
}

btVector3 RayStart(int i)
{
    float span = kGridSide * (160.0f + kBlockSpacing) * kScale;
    return btVector3((i * 31 % 997) / 997.0f * span - span / 2, kGround + 1000.0f,
                     (i * 57 % 991) / 991.0f * span - span / 2);
}

// ---------------------------------------------------------------------------
// Through CHavok.

// Every new contact point of a prop reaches its listener, as in the game;
// this one counts them.
class CCountingListener : public CPhysicsContactListener
{
public:
    CCountingListener(btRigidBody* body, int* count) : CPhysicsContactListener(body), m_pCount(count) {}
    void contactPointAddedCallback(const PhysicsContactEvent& event) override
    {
        ++*m_pCount;
        CPhysicsContactListener::contactPointAddedCallback(event);
    }

private:
    int* m_pCount;
};

struct HavokScene
{
    HavokScene() : m_Building(kBuildingType, MakeBuildingFile()), m_Prop(kPropType, MakePropFile())
    {
        CHavok::Init();
        CHavok::ResetWorld();
        for (int i = 0; i < kGridSide * kGridSide; ++i)
        {
            btVector3 at = BuildingPosition(i);
            AddWorldCollisionTriShape(-1, kBuildingType, at.x(), at.y(), at.z(), kScale, kScale, kScale, false,
                                      IdentityMatrix());
        }
        for (int i = 0; i < kProps; ++i)
        {
            btVector3 at = PropPosition(i);
            btRigidBody* prop = CHavok::AddPropBody(1, kPropType, -1, 0, 0, 0, 1, kPropMass, false, kScale, kScale,
                                                    kScale, kConvexRadius, -1, at.x(), at.y(), at.z(), 1, 0, 0, 0,
                                                    1);
            new CCountingListener(prop, &m_Contacts);
            m_Props.push_back(prop);
        }
    }
    ~HavokScene() { CHavok::Shutdown(); }

    double Run()
    {
        for (int s = 0; s < kSteps; ++s)
            CHavok::StepBy(1.0 / 60.0);
        double sum = 0.0;
        for (int r = 0; r < kRays; ++r)
        {
            btVector3 from = RayStart(r);
            sum += CHavok::CastRay(from.x(), from.y(), from.z(), from.x(), kGround - 100.0f, from.z(), nullptr).y;
        }
        return sum;
    }

    int Resting() const
    {
        return static_cast<int>(std::count_if(m_Props.begin(), m_Props.end(), AtRest));
    }

    InstalledModel            m_Building;
    InstalledModel            m_Prop;
    std::vector<btRigidBody*> m_Props;
    int                       m_Contacts = 0;
};

// ---------------------------------------------------------------------------
// Plain Bullet building the same world.

const int kStaticGroup = 1;
const int kPropGroup   = 2;
const int kRayGroup    = 4;

// Marks a manifold point already counted.
int s_CountedMark = 0;

struct BulletScene
{
    BulletScene()
        : m_Dispatcher(&m_Configuration),
          m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration)
    {
        m_World.setGravity(btVector3(0, -25, 0));
        m_World.getSolverInfo().m_numIterations = kSolverIterations;
        m_World.setForceUpdateAllAabbs(false);
        btStaticPlaneShape* ground = new btStaticPlaneShape(btVector3(0, 1, 0), kGround);
        ground->setMargin(0.0f);
        AddStatic(ground, btVector3(0, 0, 0), kPropGroup | kRayGroup);
        MS3DFileData building = MakeBuildingFile();
        for (int i = 0; i < kGridSide * kGridSide; ++i)
        {
            btTriangleMesh* triangles = new btTriangleMesh(true, false);
            m_Meshes.emplace_back(triangles);
            for (uint16_t t : building.groups[0].triangleIndices)
            {
                btVector3 c[3];
                for (int k = 0; k < 3; ++k)
                {
                    const float* p = building.vertices[building.triangles[t].vertexIndices[k]].position;
                    c[k] = btVector3(p[0], p[1], p[2]) * kScale;
                }
                triangles->addTriangle(c[0], c[1], c[2], false);
            }
            btBvhTriangleMeshShape* mesh = new btBvhTriangleMeshShape(triangles, true);
            mesh->setMargin(kConvexRadius);
            AddStatic(mesh, BuildingPosition(i), kPropGroup);   // rays pass buildings, as in the game
        }
        MS3DFileData prop = MakePropFile();
        btConvexHullShape* hull = new btConvexHullShape();
        for (const MS3DVertex& v : prop.vertices)
            hull->addPoint(btVector3(v.position[0], v.position[1], v.position[2]) * kScale, false);
        hull->recalcLocalAabb();
        hull->setMargin(kConvexRadius);
        m_Shapes.emplace_back(hull);
        btVector3 inertia;
        hull->calculateLocalInertia(kPropMass, inertia);
        btVector3 low, high;
        hull->getAabb(btTransform::getIdentity(), low, high);
        // Continuous collision as the game gives its props.
        const btVector3 half = (high - low) * 0.5f;
        const btScalar thinnest = std::min({ half.x(), half.y(), half.z() });
        for (int i = 0; i < kProps; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(kPropMass, nullptr, hull, inertia);
            info.m_startWorldTransform.setOrigin(PropPosition(i));
            info.m_friction = kPropFriction;
            info.m_restitution = 0.0f;
            info.m_angularDamping = 0.05f;
            btRigidBody* body = new btRigidBody(info);
            body->setCcdMotionThreshold(thinnest);
            body->setCcdSweptSphereRadius(thinnest * 0.9f);
            m_Props.push_back(body);
            m_Bodies.emplace_back(body);
            m_World.addRigidBody(body, kPropGroup, kStaticGroup | kPropGroup);
        }
    }
    ~BulletScene()
    {
        for (auto& body : m_Bodies)
            m_World.removeRigidBody(body.get());
    }

    void AddStatic(btCollisionShape* shape, const btVector3& at, int mask)
    {
        m_Shapes.emplace_back(shape);
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
        info.m_startWorldTransform.setOrigin(at);
        info.m_friction = 0.5f;
        btRigidBody* body = new btRigidBody(info);
        m_Bodies.emplace_back(body);
        m_World.addRigidBody(body, kStaticGroup, mask);
    }

    // New contact points, read from the manifolds after the step.
    void CountNewContacts()
    {
        for (int i = 0; i < m_Dispatcher.getNumManifolds(); ++i)
        {
            btPersistentManifold* manifold = m_Dispatcher.getManifoldByIndexInternal(i);
            for (int p = 0; p < manifold->getNumContacts(); ++p)
            {
                btManifoldPoint& point = manifold->getContactPoint(p);
                if (point.m_userPersistentData != nullptr)
                    continue;
                point.m_userPersistentData = &s_CountedMark;
                ++m_Contacts;
            }
        }
    }

    double Run()
    {
        for (int s = 0; s < kSteps; ++s)
        {
            m_World.stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
            CountNewContacts();
        }
        double sum = 0.0;
        for (int r = 0; r < kRays; ++r)
        {
            btVector3 from = RayStart(r);
            btVector3 to(from.x(), kGround - 100.0f, from.z());
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            result.m_collisionFilterGroup = kRayGroup;
            result.m_collisionFilterMask = kStaticGroup;
            m_World.rayTest(from, to, result);
            sum += result.hasHit() ? result.m_hitPointWorld.y() : -9999.0;
        }
        return sum;
    }

    int Resting() const
    {
        return static_cast<int>(std::count_if(m_Props.begin(), m_Props.end(), AtRest));
    }

    btDefaultCollisionConfiguration                m_Configuration;
    btCollisionDispatcher                          m_Dispatcher;
    btDbvtBroadphase                               m_Broadphase;
    btSequentialImpulseConstraintSolver            m_Solver;
    btDiscreteDynamicsWorld                        m_World;
    std::vector<std::unique_ptr<btTriangleMesh>>   m_Meshes;
    std::vector<std::unique_ptr<btCollisionShape>> m_Shapes;
    std::vector<std::unique_ptr<btRigidBody>>      m_Bodies;
    std::vector<btRigidBody*>                      m_Props;
    int                                            m_Contacts = 0;
};

template <typename Scene>
void RunScene(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene->Run());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}

void BM_CityBlockThroughCHavok(benchmark::State& state)
{
    RunScene<HavokScene>(state);
}
BENCHMARK(BM_CityBlockThroughCHavok)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CityBlockThroughPlainBullet(benchmark::State& state)
{
    RunScene<BulletScene>(state);
}
BENCHMARK(BM_CityBlockThroughPlainBullet)->Unit(benchmark::kMillisecond)->Iterations(3);

struct SceneTiming
{
    double m_Ms;
    int    m_Contacts;
    int    m_Resting;
};

template <typename Scene>
SceneTiming TimeScene()
{
    Scene scene;
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(scene.Run());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return { ms, scene.m_Contacts, scene.Resting() };
}

// Both in one run, alternating, with the ratio CHavok / plain Bullet.
void BM_CityBlockRatio(benchmark::State& state)
{
    double havok = 0.0, bullet = 0.0;
    SceneTiming ours = {}, plain = {};
    for (auto _ : state)
    {
        ours = TimeScene<HavokScene>();
        plain = TimeScene<BulletScene>();
        havok += ours.m_Ms;
        bullet += plain.m_Ms;
    }
    state.counters["chavok_ms"] = havok / state.iterations();
    state.counters["bullet_ms"] = bullet / state.iterations();
    state.counters["ratio"] = bullet > 0.0 ? havok / bullet : 0.0;
    state.counters["chavok_contacts"] = ours.m_Contacts;
    state.counters["bullet_contacts"] = plain.m_Contacts;
    state.counters["chavok_resting"] = ours.m_Resting;
    state.counters["bullet_resting"] = plain.m_Resting;
}
BENCHMARK(BM_CityBlockRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace
