// physics/Havok.cpp
//
// The physics module's fields, its collision filter table, and the world's
// life: start-up, the per-frame step, reset and shutdown.
#include "engine/Console.h"
#include "physics/VehicleReadBack.h"
#include "engine/EngineLog.h"
#include "engine/EngineTimer.h"
#include "physics/Havok.h"

#include "engine/ConsoleVariables.h"
#include "engine/FloatToInt.h"
#include "engine/EngineCore.h"
#include "physics/LayerFilterCallback.h"
#include "physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <thread>

btDefaultCollisionConfiguration*     CHavok::m_pCollisionConfiguration = nullptr;
btCollisionDispatcher*               CHavok::m_pDispatcher = nullptr;
btBroadphaseInterface*               CHavok::m_pBroadphase = nullptr;
btSequentialImpulseConstraintSolver* CHavok::m_pSolver = nullptr;
btDiscreteDynamicsWorld*             CHavok::m_pWorld = nullptr;
CPhysicsContext*                     CHavok::m_pPhysicsContext = nullptr;
CPhysicsVisualDebugger*              CHavok::m_pVisualDebugger = nullptr;
btOverlapFilterCallback*             CHavok::m_pFilterCallback = nullptr;
uint32_t                             CHavok::m_LayerMasks[kNumCollisionLayers] = {};

double                          CHavok::m_fTimeStep = 0.0;
double                          CHavok::m_fElapsedMs = 0.0;
double                          CHavok::m_fLastStepTime = 0.0;
double                          CHavok::m_fLastKeyframeTime = 0.0;
int                             CHavok::m_nNextRagdollSlot = 0;
btConvexShape*                  CHavok::m_ShapeCache[kShapeCacheSize] = {};
btConvexShape*                  CHavok::m_pStandingShape = nullptr;
std::vector<KeyframedBodyEntry> CHavok::m_KeyframedBodies;
std::vector<CPhysicsContext*>   CHavok::m_DebuggerContexts;
std::deque<double>              CHavok::m_FrameTimes;
btConvexShape*                  CHavok::m_pCrouchingShape = nullptr;
const VehicleDefinition*        CHavok::m_pCurrentVehicleDefinition = nullptr;
int                             CHavok::m_nStaticTriangles = 0;
RagdollSlot                     CHavok::m_RagdollSlots[kMaxRagdolls] = {};
float*                          CHavok::m_pHeightFieldSamples = nullptr;

const CollisionLayerPair kDisabledLayerPairs[kNumDisabledLayerPairs] = {
    // Ragdoll parts that touch at their joints.
    { 10, 17, false }, { 10, 19, false }, { 11, 13, false }, { 11, 15, false },
    { 17, 18, false }, { 19, 20, false },
    // Ragdoll parts against rays.
    { 10, 8, false }, { 11, 8, false }, { 12, 8, false }, { 13, 8, false }, { 14, 8, false },
    { 15, 8, false }, { 16, 8, false }, { 17, 8, false }, { 18, 8, false }, { 19, 8, false },
    { 20, 8, false },
    // Ragdoll parts against vehicles, when the console asks for it.
    { 10, 9, true }, { 11, 9, true }, { 12, 9, true }, { 13, 9, true }, { 14, 9, true },
    { 15, 9, true }, { 16, 9, true }, { 17, 9, true }, { 18, 9, true }, { 19, 9, true },
    { 20, 9, true },
    // Props, characters and static geometry against rays.
    { 7, 8, false },
};

// The physics visual debugger has no counterpart on this platform: these
// types exist so that the module's fields keep their meaning, and are never
// made.
class CPhysicsContext
{
};
class CPhysicsVisualDebugger
{
};

// ---------------------------------------------------------------------------
// Start-up.

void CHavok::Init()
{
    g_Console.Printf("Initializing Havok Physics...");
    for (RagdollSlot& slot : m_RagdollSlots)
        slot = RagdollSlot();
    WriteLogLine("CHavok::[Initialize the base system including memory system]");
    WriteLogLine("CHavok::[Get the number of physical threads available on the system]");
    WriteLogLine("CHavok::[Total number of threads used = %d]", 1);
    WriteLogLine("CHavok::[%u hardware threads; the world steps on the main thread]",
                          std::thread::hardware_concurrency());
    if (m_pWorld)
    {
        g_Console.Printf("CHavok::[Physics is already initialized]");
        return;
    }
    if (!CreateBulletWorld())
    {
        g_Console.Printf("CHavok::[ERROR: Unable to create the physics world, physics is disabled!]");
        DestroyBulletWorld();
        return;
    }
    if (gv_enable_remote_physics_debugging >= 1.0f)
        g_Console.Printf("CHavok::[The physics visual debugger is not available]");
    memset(m_ShapeCache, 0, sizeof(m_ShapeCache));
    g_Console.Printf("CHavok::[Setup Complete]");
}

// Builds the Bullet world with its gravity, contact hook and layer filter;
// false (with everything made so far still set, for DestroyBulletWorld) when
// memory runs out.
bool CHavok::CreateBulletWorld()
{
    try
    {
        m_pCollisionConfiguration = new btDefaultCollisionConfiguration();
        m_pDispatcher = new btCollisionDispatcher(m_pCollisionConfiguration);
        m_pBroadphase = new btDbvtBroadphase();
        m_pSolver = new btSequentialImpulseConstraintSolver();
        m_pWorld = new CPhysicsWorld(m_pDispatcher, m_pBroadphase, m_pSolver, m_pCollisionConfiguration);
        m_pFilterCallback = new CLayerFilterCallback();
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    m_pWorld->getPairCache()->setOverlapFilterCallback(m_pFilterCallback);
    m_pWorld->setGravity(btVector3(0.0f, kGravity, 0.0f));
    m_pWorld->setInternalTickCallback(&CHavok::OnBeforeTick, nullptr, true);
    m_pWorld->getSolverInfo().m_numIterations = 4;
    // Fixed bodies sleep from the start (CreateBody): only moving bodies'
    // boxes are refreshed each step, not the city's thousands of triangles.
    m_pWorld->setForceUpdateAllAabbs(false);
    BuildLayerMasks();
    InstallContactHook();
    return true;
}

void CHavok::DestroyBulletWorld()
{
    if (m_pWorld)
        RemoveAllFromWorld(false);
    delete m_pWorld;
    m_pWorld = nullptr;
    delete m_pFilterCallback;
    m_pFilterCallback = nullptr;
    delete m_pSolver;
    m_pSolver = nullptr;
    delete m_pBroadphase;
    m_pBroadphase = nullptr;
    delete m_pDispatcher;
    m_pDispatcher = nullptr;
    delete m_pCollisionConfiguration;
    m_pCollisionConfiguration = nullptr;
}

// The filter table: every pair of layers meets unless a row of the disabled
// pairs says otherwise; the optional rows only with the console's switch.
void CHavok::BuildLayerMasks()
{
    for (int layer = 0; layer < kNumCollisionLayers; ++layer)
        m_LayerMasks[layer] = 0xFFFFFFFFu;
    for (const CollisionLayerPair& pair : kDisabledLayerPairs)
    {
        if (pair.m_OnlyWhenRagdollsIgnoreVehicles && gv_ragdoll_vehicle_collision_disable < 1.0f)
            continue;
        m_LayerMasks[pair.m_LayerA] &= ~(1u << pair.m_LayerB);
        m_LayerMasks[pair.m_LayerB] &= ~(1u << pair.m_LayerA);
    }
}

bool CHavok::LayersCollide(int layerA, int layerB)
{
    if (layerA < 0 || layerA >= kNumCollisionLayers || layerB < 0 || layerB >= kNumCollisionLayers)
        return false;
    return (m_LayerMasks[layerA] >> layerB) & 1u;
}

// ---------------------------------------------------------------------------
// The world of a game.

void CHavok::ResetWorld()
{
    g_Console.Printf("CHavok::Resetting physics world!");
    g_pEngineCore->ShowLoading("Setup physics", nullptr);
    if (g_HavokServices.m_pfnRemoveFoliageBodies)
        g_HavokServices.m_pfnRemoveFoliageBodies();
    for (int slot = 0; slot < kMaxRagdolls; ++slot)
        RemoveRagdoll(slot);
    if (!m_pWorld)
    {
        g_Console.Printf("CHavok::[ERROR: No physics world to reset]");
        return;
    }
    RemoveAllFromWorld(true);
    CreateWorld();
}

void CHavok::CreateWorld()
{
    if (!m_pWorld)
        return;
    g_Console.Printf("CHavok::Creating Physics World...");
    g_Console.Printf("CHavok::Creating simple box/plane terrain shape.");
    // The ground box's top face, the only face inside the world box, is
    // held as a plane: Bullet's convex casts against a box this wide are off
    // by half a unit, a plane's are exact.
    btStaticPlaneShape* ground = new btStaticPlaneShape(btVector3(0.0f, 1.0f, 0.0f), kGroundHeight);
    ground->setMargin(0.0f);
    PhysicsBodySettings settings;
    settings.m_pShape = ground;
    settings.m_bOwnsShape = true;
    settings.m_Layer = kLayerGround;
    settings.m_Name = kBodyNameTerrain;
    CreateBody(settings);
    // The filter's table follows the console switch of the moment.
    BuildLayerMasks();
}

void CHavok::SetGravity(float y)
{
    if (!m_pWorld)
        return;
    m_pWorld->setGravity(btVector3(0.0f, y, 0.0f));
}

void CHavok::OnHavokMessage(const char* text, void* /*context*/)
{
    if (!text || strlen(text) < 3)
        return;
    std::string line(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    g_Console.Printf("Havok Message - (%s)", line.c_str());
}

// ---------------------------------------------------------------------------
// The step.

void CHavok::StepWorld()
{
    if (!m_pWorld)
        return;
    if (g_HavokServices.m_pfnSyncFoliageBodies)
        g_HavokServices.m_pfnSyncFoliageBodies();
    UpdateKeyframedBodies();
    double dt = TakeFrameTime(GetTimerTime());
    if (dt <= 0.0)
        return;
    StepBy(dt);
}

double CHavok::TakeFrameTime(double nowMs)
{
    double frameMs = std::clamp(nowMs - m_fLastStepTime, kMinFrameMs, kMaxFrameMs);
    m_fLastStepTime = nowMs;
    int wanted = ConsoleVariableToInt(gv_physics_num_frametimes_to_average);
    if (gv_physics_num_frametimes_to_average < 0.0f)
        wanted = std::max(1, static_cast<int>(g_pEngineCore->m_UpdatesPerSecond * 0.2));
    // The history follows a smaller count by one entry a step: besides the
    // entry the new frame pushes out, one more goes while it is too long.
    m_FrameTimes.push_back(frameMs / 1000.0);
    for (int removal = 0; removal < 2 && wanted < static_cast<int>(m_FrameTimes.size()); ++removal)
        m_FrameTimes.pop_front();
    int count = std::min(wanted, static_cast<int>(m_FrameTimes.size()));
    // An average over no frames, or a world speed of 0 or less, steps nothing.
    if (count < 1)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += m_FrameTimes[i];
    double dt = sum / count * gv_worldspeed;
    return dt > 0.0 ? dt : 0.0;
}

void CHavok::StepBy(double dt)
{
    if (!m_pWorld || !(dt > 0.0))
        return;
    m_fTimeStep = dt;
    m_fElapsedMs += dt * 1000.0;
    // Bullet cuts the frame into steps of kFixedStep and carries what is left
    // over to the next frame, so a frame's whole time passes however long the
    // frame was; one more sub-step than the frame needs takes that remainder.
    const int subSteps = CheckedFloatToInt(std::ceil(dt / kFixedStep) + 1.0, 1, kMaxSubSteps);
    if (dt > kMaxSubSteps * kFixedStep)
        g_Console.Printf("CHavok::[WARNING: A step of %f s is longer than %d sub-steps; the rest is lost]", dt,
                         kMaxSubSteps);
    m_pWorld->stepSimulation(static_cast<btScalar>(dt), subSteps, static_cast<btScalar>(kFixedStep));
    DispatchContacts();
    RemoveBodiesOutsideWorld();
}

// Before each internal tick: the kit's speed limits of each moving body.
void CHavok::OnBeforeTick(btDynamicsWorld* world, btScalar /*timeStep*/)
{
    btAlignedObjectArray<btRigidBody*>& bodies = static_cast<CPhysicsWorld*>(world)->GetMovingBodies();
    for (int i = 0; i < bodies.size(); ++i)
    {
        btRigidBody* body = bodies[i];
        if (!body->isActive())
            continue;
        PhysicsBodyInfo* info = GetBodyInfo(body);
        if (!info || info->m_Motion != PhysicsMotion::Dynamic)
            continue;
        ClampLength(body, info->m_MaxLinearVelocity, true);
        ClampLength(body, info->m_MaxAngularVelocity, false);
    }
}

void CHavok::ClampLength(btRigidBody* body, float limit, bool linear)
{
    btVector3 v = linear ? body->getLinearVelocity() : body->getAngularVelocity();
    btScalar length2 = v.length2();
    if (limit <= 0.0f || length2 <= limit * limit)
        return;
    v *= limit / btSqrt(length2);
    if (linear)
        body->setLinearVelocity(v);
    else
        body->setAngularVelocity(v);
}

// Moving bodies whose centre left the world box are taken out of the world;
// their owners are told first, so that none keeps a pointer to them.
void CHavok::RemoveBodiesOutsideWorld()
{
    btAlignedObjectArray<btRigidBody*>& bodies = static_cast<CPhysicsWorld*>(m_pWorld)->GetMovingBodies();
    std::vector<btRigidBody*> outside;
    for (int i = 0; i < bodies.size(); ++i)
    {
        btRigidBody* body = bodies[i];
        // A sleeping body has not moved since it was last found inside.
        if (!body->isActive())
            continue;
        btVector3 low, high;
        body->getAabb(low, high);
        btVector3 centre = (low + high) * 0.5f;
        if (btFabs(centre.x()) > kWorldBoxHalf || btFabs(centre.y()) > kWorldBoxHalf ||
            btFabs(centre.z()) > kWorldBoxHalf)
            outside.push_back(body);
    }
    for (btRigidBody* body : outside)
    {
        g_Console.Printf("CHavok::[A %s body left the world and was removed]", GetBodyName(body));
        DropFromOwner(body);
        DestroyBody(body);
    }
}

// ---------------------------------------------------------------------------
// Shutdown.

void CHavok::Shutdown()
{
    g_Console.Printf("Shutting down Havok Physics...");
    for (int slot = 0; slot < kMaxRagdolls; ++slot)
        RemoveRagdoll(slot);
    if (g_HavokServices.m_pfnRemoveFoliageBodies)
        g_HavokServices.m_pfnRemoveFoliageBodies();
    g_Console.Printf("SetSize 0 (%d)", 0);
    g_Console.Printf("<PHYSICS-ONLY>: cleanup physics");
    // The bodies go before the shapes they share.
    DestroyBulletWorld();
    m_KeyframedBodies.clear();
    ReleaseSharedShapes();
    delete[] m_pHeightFieldSamples;
    m_pHeightFieldSamples = nullptr;
    g_Console.Printf(" Quit base system");
}

// The cached hulls and the two character shapes (which may be cache entries
// as well); each shape is deleted once.
void CHavok::ReleaseSharedShapes()
{
    for (btConvexShape** shared : { &m_pStandingShape, &m_pCrouchingShape })
    {
        if (*shared && std::find(std::begin(m_ShapeCache), std::end(m_ShapeCache), *shared) == std::end(m_ShapeCache))
            delete *shared;
        *shared = nullptr;
    }
    for (btConvexShape*& shape : m_ShapeCache)
    {
        delete shape;
        shape = nullptr;
    }
}

// Without the game (the physics' own tests) the table answers that there is
// nothing: the program fills it with the game's answers before main runs.
constinit HavokServices g_HavokServices = {
    [](int) {}, [](TireTrackLink previous, float, float, float, uint8_t, float) { return previous; }, [] {}, [] {},
    [](float, float) { return false; },
};
