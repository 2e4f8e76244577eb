// physics/NavPathTool.cpp
#include "engine/Console.h"
#include "physics/NavPathTool.h"

#include "physics/NavMesh.h"
#include "physics/TileNavMesh.h"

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
    // Detour passes a polygon when its flags share a bit with the include flags, so only polygons
    // whose sole flag is kNavFlagDisabled are rejected; a polygon with Walk and Disabled together
    // still passes.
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

// Takes the mesh and query from the builder, or null for both when there is none, in which case
// HandleStep does nothing.
void CNavPathTool::Init(NavMeshBuilder* builder)
{
    m_pBuilder = builder;
    m_pNavMesh = builder != nullptr ? builder->GetNavMesh() : nullptr;
    m_pNavQuery = builder != nullptr ? builder->GetNavMeshQuery() : nullptr;
    // Area costs are only set when there is a query to use them; for example, water at 10 makes a
    // path cross 1 unit of water only to save more than 9 units of ground.
    if (m_pNavQuery != nullptr)
        for (int area = 0; area < kNavAreaCostCount; ++area)
            m_Filter.setAreaCost(area, kNavAreaCosts[area]);
    if (builder != nullptr)
    {
        // For example, an agent radius of 0.6 gives 12 and 18.
        m_NeighbourhoodRadius = builder->GetAgentRadius() * 20.0f;
        m_RandomRadius = builder->GetAgentRadius() * 30.0f;
    }
}

// Only the counts are cleared; the buffers keep old values that no reader looks at once the counts
// are 0.
void CNavPathTool::Reset()
{
    m_StartRef = 0;
    m_EndRef = 0;
    m_PolyCount = 0;
    m_StraightPathCount = 0;
    m_SmoothPathCount = 0;
    m_StartPositionSet = false;
    m_EndPositionSet = false;
}

void CNavPathTool::HandleMenu()
{
}

void CNavPathTool::HandleClick(const float* /*rayStart*/, const float* position, bool setStart)
{
    // Only the hit position is kept and the ray start is ignored; the set flag lets NearestPoly
    // tell a position at the origin from one never given.
    float* target = setStart ? m_StartPosition : m_EndPosition;
    target[0] = position[0];
    target[1] = position[1];
    target[2] = position[2];
    (setStart ? m_StartPositionSet : m_EndPositionSet) = true;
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

// The query must exist whenever set is true; the extents are half-sizes of the search box around
// the position, taller than wide so a position above or below the floor still finds it.
dtPolyRef CNavPathTool::NearestPoly(const float* position, bool set) const
{
    dtPolyRef ref = 0;
    if (set)
        m_pNavQuery->findNearestPoly(position, m_PolyPickExtents, &m_Filter, &ref, nullptr);
    return ref;
}

void CNavPathTool::HandleStep()
{
    if (m_pNavMesh == nullptr || m_pNavQuery == nullptr)
        return;
    m_StartRef = NearestPoly(m_StartPosition, m_StartPositionSet);
    m_EndRef = NearestPoly(m_EndPosition, m_EndPositionSet);
    // The result is cleared before the early returns, so a failed step never leaves the previous
    // path visible.
    m_PathFindStatus = DT_FAILURE;
    m_PolyCount = 0;
    m_StraightPathCount = 0;
    if (!m_StartPositionSet || !m_EndPositionSet || m_StartRef == 0 || m_EndRef == 0)
        return;

    // A partial result (a target off the reachable area) still counts as success, with m_Polys
    // ending at the polygon nearest the target.
    m_PathFindStatus = m_pNavQuery->findPath(m_StartRef, m_EndRef, m_StartPosition, m_EndPosition, &m_Filter, m_Polys,
                                             &m_PolyCount, kMaxSearchPolys);
    if (!dtStatusSucceed(m_PathFindStatus))
        g_Console.Printf("CNavPathTool::[ERROR! NavQuery->findPath() FAILED!]");
    // A failed search with no polygons stops here; one that logged a failure but has polygons
    // still gets a straight path.
    if (m_PolyCount <= 0)
        return;

    // A target that cannot be reached: the path ends at the point of the
    // last reached polygon closest to it.
    float end[3] = { m_EndPosition[0], m_EndPosition[1], m_EndPosition[2] };
    // Example: polygons A, B, C were found but the end lies in D, so end becomes the point of C
    // closest to the requested end.
    if (m_Polys[m_PolyCount - 1] != m_EndRef)
        m_pNavQuery->closestPointOnPoly(m_Polys[m_PolyCount - 1], m_EndPosition, end, nullptr);
    const dtStatus status =
        m_pNavQuery->findStraightPath(m_StartPosition, end, m_Polys, m_PolyCount, m_StraightPath, m_StraightPathFlags,
                                      m_StraightPathPolys, &m_StraightPathCount, kMaxStraightPoints,
                                      m_StraightPathOptions);
    if (dtStatusFailed(status))
        g_Console.Printf("CNavPathTool::[ERROR! NavQuery->findStraightPath() FAILED!]");
}

bool CNavPathTool::ReachedEnd() const
{
    // A partial path ends in another polygon and gives false.
    return m_PolyCount > 0 && m_Polys[m_PolyCount - 1] == m_EndRef;
}

void CNavPathTool::HandleUpdate(float /*deltaTime*/)
{
}

// A target that cannot be reached gives a path that ends at the closest
// reachable point rather than walking on to the target off the mesh.
bool FindNavMeshPath(float startX, float startY, float startZ, float endX, float endY, float endZ, EntityPath** path)
{
    // The path tool is shared with the editor, so each call overwrites its start, end and path.
    TileNavMesh* builder = g_pTileNavMesh;
    if (builder == nullptr || builder->GetNavMesh() == nullptr || builder->GetNavMeshQuery() == nullptr ||
        builder->m_pPathTool == nullptr || path == nullptr)
        return false;
    CNavPathTool* tool = builder->m_pPathTool;
    const float start[3] = { startX, startY, startZ };
    const float end[3] = { endX, endY, endZ };
    tool->HandleClick(nullptr, start, true);
    tool->HandleClick(nullptr, end, false);
    tool->HandleStep();
    // A single corner means start and end fall on the same point, which is no path.
    const int n = tool->m_StraightPathCount;
    if (n < 2)
        return false;

    // The path's points and lengths are gathered here and copied into the new path.
    static D3DXVECTOR3 s_Points[CNavPathTool::kMaxStraightPoints + 1];
    static float       s_Lengths[CNavPathTool::kMaxStraightPoints + 1];
    for (int i = 0; i < n; ++i)
        s_Points[i] = D3DXVECTOR3(tool->m_StraightPath[i * 3], tool->m_StraightPath[i * 3 + 1],
                                  tool->m_StraightPath[i * 3 + 2]);
    // Example: 3 corners fill slots 0 to 2, and slot 3 gets the requested end when it was reached,
    // or a copy of corner 2 when it was not. The arrays hold kMaxStraightPoints + 1 entries so
    // this slot always fits.
    s_Points[n] = tool->ReachedEnd() ? D3DXVECTOR3(endX, endY, endZ) : s_Points[n - 1];
    for (int i = 0; i <= n; ++i)
        s_Lengths[i] = 1.0f;
    *path = g_NavPathServices.m_pfnNewPath(0, n, s_Points, s_Lengths);
    return true;
}

bool IsPointNearNavMesh(float x, float y, float z)
{
    TileNavMesh* builder = g_pTileNavMesh;
    if (builder == nullptr || builder->GetNavMesh() == nullptr || builder->GetNavMeshQuery() == nullptr ||
        builder->m_pPathTool == nullptr)
        return false;
    dtQueryFilter filter;
    // Unlike the tool's filter, every flag passes, so disabled polygons count as near.
    filter.setIncludeFlags(0xFFFF);
    filter.setExcludeFlags(0);
    const float centre[3] = { x, y, z };
    const float extents[3] = { 5.0f, 5.0f, 5.0f };
    // At most 3 polygons are stored, enough to answer whether any exist.
    dtPolyRef polys[3];
    int count = 0;
    builder->GetNavMeshQuery()->queryPolygons(centre, extents, &filter, polys, &count, 3);
    return count > 0;
}

// Without the game (the physics' own tests) the table answers that there is
// nothing: the program fills it with the game's answers before main runs.
constinit NavPathServices g_NavPathServices = {
    [](int32_t, int32_t, const D3DXVECTOR3*, const float*) -> EntityPath* { return nullptr; },
};
