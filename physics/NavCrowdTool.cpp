// physics/NavCrowdTool.cpp
#include "engine/Console.h"
#include "physics/NavCrowdTool.h"

#include "physics/NavMesh.h"
#include "physics/NavMeshBuilder.h"

#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>

#include <chrono>
#include <cstring>

// Row i sets avoidance level i in Init. An agent picks its row through obstacleAvoidanceType, so
// kAgentAvoidanceType 3 selects the last row: 7 divisions, 3 rings and depth 3.
const NavAvoidanceLevel kNavAvoidanceTable[kNavAvoidanceLevels] = {
    // bias divisions rings depth
    { 0.5f, 5, 2, 1 },
    { 0.5f, 5, 2, 2 },
    { 0.5f, 7, 2, 3 },
    { 0.5f, 7, 3, 3 },
};

CNavCrowdTool::CNavCrowdTool()
    : m_pBuilder(nullptr),
      m_pNavMesh(nullptr),
      m_pCrowd(nullptr),
      m_TargetPosition(),
      m_TargetRef(0),
      m_AgentDebug(),
      m_Trails(),
      m_CrowdTotalTime(),
      m_CrowdSampleCount(),
      m_AnticipateTurns(false),
      m_Optimize(false),
      m_ObstacleAvoidance(false),
      m_Separation(false)
{
    // An index of -1 means no agent is selected for debugging, so SetMoveTarget sends the target
    // to every active agent.
    m_AgentDebug.idx = -1;
    // If the allocation fails, vod stays null and Update skips normalising the samples.
    m_AgentDebug.vod = dtAllocObstacleAvoidanceDebugData();
    if (m_AgentDebug.vod != nullptr)
        m_AgentDebug.vod->init(kMaxAvoidanceSamples);
}

CNavCrowdTool::~CNavCrowdTool()
{
    dtFreeObstacleAvoidanceDebugData(m_AgentDebug.vod);
}

void CNavCrowdTool::Init(NavMeshBuilder* builder)
{
    m_pBuilder = builder;
    if (builder == nullptr)
        return;
    dtNavMesh* mesh = builder->GetNavMesh();
    dtCrowd* crowd = builder->GetCrowd();
    // Returning when both pointers match stops a repeated Init from running the crowd's init
    // again, which would reallocate the crowd and drop the agents already placed.
    if (mesh == nullptr || crowd == nullptr || (mesh == m_pNavMesh && crowd == m_pCrowd))
        return;
    m_pNavMesh = mesh;
    m_pCrowd = crowd;
    crowd->init(kMaxAgents, builder->GetAgentRadius(), mesh);
    // AddAgent's zeroed parameters select filter 0, and SetMoveTarget queries with it too. So
    // polygons flagged kNavFlagDisabled are kept out of both paths and targets.
    crowd->getEditableFilter(0)->setExcludeFlags(kNavFlagDisabled);

    dtObstacleAvoidanceParams params;
    // Copying level 0 first keeps every field the table does not set as the crowd holds it. Each
    // level then overwrites only these four fields.
    std::memcpy(&params, crowd->getObstacleAvoidanceParams(0), sizeof(params));
    for (int level = 0; level < kNavAvoidanceLevels; ++level)
    {
        params.velBias = kNavAvoidanceTable[level].m_VelocityBias;
        params.adaptiveDivs = kNavAvoidanceTable[level].m_AdaptiveDivisions;
        params.adaptiveRings = kNavAvoidanceTable[level].m_AdaptiveRings;
        params.adaptiveDepth = kNavAvoidanceTable[level].m_AdaptiveDepth;
        crowd->setObstacleAvoidanceParams(level, &params);
    }
}

bool CNavCrowdTool::HasCrowd() const
{
    // The pointers are compared with what the builder returns now. So once the builder holds a
    // different mesh or crowd, the tool acts as if it had none until Init runs again.
    return m_pBuilder != nullptr && m_pCrowd != nullptr && m_pNavMesh != nullptr &&
           m_pBuilder->GetCrowd() == m_pCrowd && m_pBuilder->GetNavMesh() == m_pNavMesh;
}

void CNavCrowdTool::Reset()
{
    if (!HasCrowd())
        return;
    // Only activity and targets are cleared; trails and m_TargetRef stay as they are.
    for (int i = 0; i < m_pCrowd->getAgentCount(); ++i)
    {
        dtCrowdAgent* agent = m_pCrowd->getEditableAgent(i);
        agent->active = false;
        agent->targetState = DT_CROWDAGENT_TARGET_NONE;
        agent->targetRef = 0;
    }
}

void CNavCrowdTool::HandleRender()
{
}

void CNavCrowdTool::HandleRenderOverlay()
{
}

void CNavCrowdTool::HandleUpdate(float deltaTime)
{
    if (m_Run)
        Update(deltaTime);
}

int CNavCrowdTool::AddAgent(float maxAcceleration, float maxSpeed, float radius, float height, const float* position)
{
    if (m_pBuilder == nullptr || !HasCrowd())
        return -1;
    dtCrowdAgentParams params;
    std::memset(&params, 0, sizeof(params));
    params.radius = radius;
    params.height = height;
    params.maxAcceleration = maxAcceleration;
    params.maxSpeed = maxSpeed;
    // Both ranges scale with the radius: a radius of 0.5 gives a collision query range of 6 and a
    // path optimisation range of 15.
    params.collisionQueryRange = radius * kCollisionQueryRangeScale;
    params.pathOptimizationRange = radius * kPathOptimizationRangeScale;
    params.separationWeight = kAgentSeparationWeight;
    params.updateFlags = kAgentUpdateFlags;
    params.obstacleAvoidanceType = kAgentAvoidanceType;
    params.userData = nullptr;

    const int index = m_pCrowd->addAgent(position, &params);
    if (index == -1)
        return -1;
    g_Console.Printf("CNavCrowdTool::[  Adding crowd agent ID:%d into world @ (%0.2f,%0.2f,%0.2f)]", index,
                              position[0], position[1], position[2]);
    // A target set earlier is given to the new agent at once, so it starts moving on the next
    // update.
    if (m_TargetRef != 0)
        m_pCrowd->requestMoveTarget(index, m_TargetRef, m_TargetPosition);
    AgentTrail& trail = m_Trails[index];
    // Every slot starts at the spawn point, so a trail read before any update holds no stray
    // positions.
    for (int i = 0; i < kTrailLength; ++i)
        std::memcpy(&trail.m_Trail[i * 3], position, 3 * sizeof(float));
    trail.m_Head = 0;
    return index;
}

void CNavCrowdTool::SetMoveTarget(const float* position)
{
    if (!HasCrowd())
        return;
    const dtNavMeshQuery* query = m_pCrowd->getNavMeshQuery();
    const dtQueryFilter* filter = m_pCrowd->getFilter(0);
    // Cleared first so the ref is 0 unless the query finds a polygon within the crowd's extents;
    // AddAgent reads 0 as no target.
    m_TargetRef = 0;
    query->findNearestPoly(position, m_pCrowd->getQueryExtents(), filter, &m_TargetRef, m_TargetPosition);
    // With a selected debug agent, only that agent is redirected, and only while it is active; the
    // others keep their targets.
    if (m_AgentDebug.idx != -1)
    {
        const dtCrowdAgent* agent = m_pCrowd->getAgent(m_AgentDebug.idx);
        if (agent != nullptr && agent->active)
            m_pCrowd->requestMoveTarget(m_AgentDebug.idx, m_TargetRef, m_TargetPosition);
        return;
    }
    for (int i = 0; i < m_pCrowd->getAgentCount(); ++i)
        if (m_pCrowd->getAgent(i)->active)
            m_pCrowd->requestMoveTarget(i, m_TargetRef, m_TargetPosition);
}

void CNavCrowdTool::Update(float deltaTime)
{
    if (!HasCrowd())
        return;
    // The clock brackets only the crowd update, not the trail and sample work after it.
    const auto started = std::chrono::steady_clock::now();
    m_pCrowd->update(deltaTime, &m_AgentDebug);
    const auto finished = std::chrono::steady_clock::now();

    for (int i = 0; i < m_pCrowd->getAgentCount(); ++i)
    {
        const dtCrowdAgent* agent = m_pCrowd->getAgent(i);
        if (!agent->active)
            continue;
        AgentTrail& trail = m_Trails[i];
        // The head moves forward before the write, so it always marks the newest position; with
        // kTrailLength 4 it runs 0, 1, 2, 3, 0.
        trail.m_Head = (trail.m_Head + 1) % kTrailLength;
        std::memcpy(&trail.m_Trail[trail.m_Head * 3], agent->npos, 3 * sizeof(float));
    }
    if (m_AgentDebug.vod != nullptr)
        m_AgentDebug.vod->normalizeSamples();
    const float micros = static_cast<float>(
        std::chrono::duration_cast<std::chrono::microseconds>(finished - started).count());
    AddSample(&m_CrowdSampleCount, static_cast<float>(m_pCrowd->getVelocitySampleCount()));
    // Converted from microseconds, so an update of 1500 µs is recorded as 1.5.
    AddSample(&m_CrowdTotalTime, micros / 1000.0f);
}

void CNavCrowdTool::AddSample(ValueHistory* history, float value)
{
    // The head moves backwards, so the newest sample sits at the head and older ones follow at
    // higher indices. From 0 it wraps to 255.
    history->m_Head = (history->m_Head + kHistorySize - 1) % kHistorySize;
    history->m_Samples[history->m_Head] = value;
}

void CNavCrowdTool::HandleStep()
{
    m_Run = false;
    // Stops the per-frame stepping and advances one fixed step of 0.05 s.
    Update(1.0f / 20.0f);
}
