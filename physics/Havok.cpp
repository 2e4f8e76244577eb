// physics/Havok.cpp
//
// The physics module's fields, its collision filter table, and the world's
// life: start-up, the per-frame step, reset and shutdown.
#include "physics/Havok.h"

#include "engine/CallJournal.h"

btDefaultCollisionConfiguration*     CHavok::m_pCollisionConfiguration = nullptr;
btCollisionDispatcher*               CHavok::m_pDispatcher = nullptr;
btBroadphaseInterface*               CHavok::m_pBroadphase = nullptr;
btSequentialImpulseConstraintSolver* CHavok::m_pSolver = nullptr;
btDiscreteDynamicsWorld*             CHavok::m_pWorld = nullptr;
CPhysicsContext*                     CHavok::m_pPhysicsContext = nullptr;
CPhysicsVisualDebugger*              CHavok::m_pVisualDebugger = nullptr;

double                          CHavok::m_fTimeStep = 0.0;
double                          CHavok::m_fElapsedMs = 0.0;
double                          CHavok::m_fLastStepTime = 0.0;
double                          CHavok::m_fLastKeyframeTime = 0.0;
int                             CHavok::m_nNextRagdollSlot = 0;
btConvexShape*                  CHavok::m_ShapeCache[kShapeCacheSize] = {};
btConvexShape*                  CHavok::m_pStandingShape = nullptr;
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

void CHavok::Init()
{
    RecordCall("CHavok::Init");
}

void CHavok::Shutdown()
{
    RecordCall("CHavok::Shutdown");
}

void CHavok::StepWorld()
{
    RecordCall("CHavok::StepWorld");
}

void CHavok::ResetWorld()
{
    RecordCall("CHavok::ResetWorld");
}

void CHavok::CreateWorld()
{
}

void CHavok::SetGravity(float /*y*/)
{
}

void CHavok::OnHavokMessage(const char* /*text*/, void* /*context*/)
{
}
