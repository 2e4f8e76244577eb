// physics/NavPathTool.cpp
#include "physics/NavPathTool.h"

#include "physics/NavMesh.h"

const float kNavAreaCosts[kNavAreaCostCount] = {
    1.0f,    // ground
    10.0f,   // water
    1.0f,    // road
    1.0f,    // door
    2.0f,    // grass
    1.5f,    // jump
};

CNavPathTool::CNavPathTool()
    : m_pBuilder(nullptr),
      m_pNavMesh(nullptr),
      m_pNavQuery(nullptr),
      m_Filter(),
      m_PathFindStatus(DT_FAILURE),
      m_ToolMode(0),
      m_StraightPathOptions(0),
      m_StartRef(0),
      m_EndRef(0),
      m_Polys(),
      m_PolyCount(0),
      m_StraightPath(),
      m_StraightPathFlags(),
      m_StraightPathPolys(),
      m_StraightPathCount(0),
      m_PolyPickExtents{ 3.5f, 7.4f, 3.5f },
      m_StartPosition(),
      m_EndPosition(),
      m_StartPositionSet(false),
      m_EndPositionSet(false),
      m_NeighbourhoodRadius(0.0f),
      m_RandomRadius(0.0f),
      m_SmoothPathCount(0),
      m_HitPosition(),
      m_HitNormal(),
      m_DistanceToWall(0.0f)
{
    m_Filter.setIncludeFlags(static_cast<unsigned short>(0xFFFF & ~kNavFlagDisabled));
    m_Filter.setExcludeFlags(0);
}

CNavPathTool::~CNavPathTool()
{
}

int CNavPathTool::Type()
{
    return kToolType;
}

void CNavPathTool::Init(NavMeshBuilder* /*builder*/)
{
}

void CNavPathTool::Reset()
{
}

void CNavPathTool::HandleMenu()
{
}

void CNavPathTool::HandleClick(const float* /*rayStart*/, const float* /*position*/, bool /*setStart*/)
{
}

void CNavPathTool::HandleRender()
{
}

void CNavPathTool::HandleRenderOverlay()
{
}

void CNavPathTool::HandleToggle()
{
}

void CNavPathTool::HandleStep()
{
}

void CNavPathTool::HandleUpdate(float /*deltaTime*/)
{
}

bool FindNavMeshPath(float /*startX*/, float /*startY*/, float /*startZ*/, float /*endX*/, float /*endY*/,
                     float /*endZ*/, EntityPath** /*path*/)
{
    return false;
}

bool IsPointNearNavMesh(float /*x*/, float /*y*/, float /*z*/)
{
    return false;
}
