// physics/NavCrowdTool.cpp
#include "physics/NavCrowdTool.h"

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
    m_AgentDebug.idx = -1;
}

CNavCrowdTool::~CNavCrowdTool()
{
}

void CNavCrowdTool::Init(NavMeshBuilder* /*builder*/)
{
}

void CNavCrowdTool::Reset()
{
}

void CNavCrowdTool::HandleRender()
{
}

void CNavCrowdTool::HandleRenderOverlay()
{
}

void CNavCrowdTool::HandleUpdate(float /*deltaTime*/)
{
}

void CNavCrowdTool::AddAgent(float /*maxAcceleration*/, float /*maxSpeed*/, float /*radius*/, float /*height*/,
                             const float* /*position*/)
{
}

void CNavCrowdTool::SetMoveTarget(const float* /*position*/)
{
}

void CNavCrowdTool::Update(float /*deltaTime*/)
{
}

void CNavCrowdTool::HandleStep()
{
}
