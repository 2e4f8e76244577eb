// physics/NavMeshBuilder.cpp
#include "physics/NavMeshBuilder.h"

#include "physics/NavCrowdTool.h"
#include "physics/NavInputGeometry.h"
#include "physics/NavMesh.h"
#include "physics/NavPathTool.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

// Every pointer starts null and every setting starts at zero. ResetCommonSettings then overwrites
// the settings from g_NavBuildSettings and the fixed constants.
NavMeshBuilder::NavMeshBuilder()
    : m_pInputGeometry(nullptr),
      m_pNavMesh(nullptr),
      NavQuery(nullptr),
      m_pCrowd(nullptr),
      m_CellSize(0.0f),
      m_CellHeight(0.0f),
      m_AgentHeight(0.0f),
      m_AgentRadius(0.0f),
      m_AgentMaxClimb(0.0f),
      m_AgentMaxSlope(0.0f),
      m_RegionMinSize(0.0f),
      m_RegionMergeSize(0.0f),
      m_EdgeMaxLength(0.0f),
      m_EdgeMaxError(0.0f),
      m_VertsPerPoly(0.0f),
      m_DetailSampleDist(0.0f),
      m_DetailSampleMaxError(0.0f),
      m_pPathTool(nullptr),
      m_pCrowdTool(nullptr),
      m_pBuildContext(nullptr)
{
    // The values are copied from g_NavBuildSettings as it stands at construction time.
    ResetCommonSettings();   // an imported mesh's crowd needs the agent radius too
    // The query and the crowd are only allocated here, not initialised; either stays null if its
    // allocation fails.
    NavQuery = dtAllocNavMeshQuery();
    m_pCrowd = dtAllocCrowd();
}

NavMeshBuilder::~NavMeshBuilder()
{
    // The tools are deleted first, before the crowd, query and mesh they were set up against.
    // Detour's free functions accept null.
    delete m_pPathTool;
    delete m_pCrowdTool;
    dtFreeCrowd(m_pCrowd);
    dtFreeNavMeshQuery(NavQuery);
    dtFreeNavMesh(m_pNavMesh);
}

void NavMeshBuilder::HandleSettings()
{
}

void NavMeshBuilder::HandleTools()
{
}

void NavMeshBuilder::HandleDebugMode()
{
}

void NavMeshBuilder::HandleClick(const float* /*rayStart*/, const float* /*position*/, bool /*shift*/)
{
}

void NavMeshBuilder::HandleToggle()
{
}

void NavMeshBuilder::HandleStep()
{
}

void NavMeshBuilder::Render()
{
}

void NavMeshBuilder::HandleRenderOverlay()
{
}

void NavMeshBuilder::HandleMeshChanged(CNavInputGeometry* geometry)
{
    // Only the pointer is kept; the geometry is owned and deleted by DeleteNavMesh.
    m_pInputGeometry = geometry;
}

// The base builds nothing and calls that a success.
bool NavMeshBuilder::BuildTiledNavigation()
{
    return true;
}

void NavMeshBuilder::HandleUpdate(float /*deltaTime*/)
{
}

CNavInputGeometry* NavMeshBuilder::GetInputGeometry()
{
    return m_pInputGeometry;
}

dtNavMesh* NavMeshBuilder::GetNavMesh()
{
    return m_pNavMesh;
}

dtNavMeshQuery* NavMeshBuilder::GetNavMeshQuery()
{
    return NavQuery;
}

dtCrowd* NavMeshBuilder::GetCrowd()
{
    return m_pCrowd;
}

float NavMeshBuilder::GetAgentRadius()
{
    return m_AgentRadius;
}

float NavMeshBuilder::GetAgentHeight()
{
    return m_AgentHeight;
}

float NavMeshBuilder::GetAgentClimb()
{
    return m_AgentMaxClimb;
}

const float* NavMeshBuilder::GetBoundsMin()
{
    // The returned pointers point into the geometry's own arrays, so they are valid only while
    // that geometry lives.
    return m_pInputGeometry != nullptr ? m_pInputGeometry->m_MeshBoundsMin : nullptr;
}

const float* NavMeshBuilder::GetBoundsMax()
{
    return m_pInputGeometry != nullptr ? m_pInputGeometry->m_MeshBoundsMax : nullptr;
}

void NavMeshBuilder::ResetCommonSettings()
{
    // Cell size, cell height, agent height and edge error come from the window's settings; the
    // rest are fixed constants. ComputeNavMesh calls this before every gathering, so edits take
    // effect at the next compute.
    m_CellSize = g_NavBuildSettings.m_CellSize;
    m_CellHeight = g_NavBuildSettings.m_CellHeight;
    m_AgentHeight = g_NavBuildSettings.m_AgentHeight;
    m_AgentRadius = kNavAgentRadius;
    m_AgentMaxClimb = kNavAgentMaxClimb;
    m_AgentMaxSlope = kNavAgentMaxSlope;
    m_RegionMinSize = kNavRegionMinSize;
    m_RegionMergeSize = kNavRegionMergeSize;
    m_EdgeMaxLength = kNavEdgeMaxLength;
    m_EdgeMaxError = g_NavBuildSettings.m_EdgeMaxError;
    m_VertsPerPoly = kNavVertsPerPoly;
    m_DetailSampleDist = kNavDetailSampleDist;
    m_DetailSampleMaxError = kNavDetailSampleMaxError;
}
