// physics/NavPathTool.h
//
// The path tool answers point-to-point path queries on the navigation mesh:
// the nearest polygons to a start and an end position, the polygon path
// between them and the straight path (corner points) along it. Entities ask
// for a path through FindNavMeshPath, which returns it as an EntityPath; the
// world editor's pathfinding tool clicks positions into it directly.
//
// The builder owns one tool, made anew by every build and import
// (TileNavMesh::HandleTools). Its buffers live inside the object, so a query
// allocates nothing but the returned path. Main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>

class NavMeshBuilder;
struct EntityPath;

class CNavPathTool
{
public:
    static const int kToolType          = 4;
    static const int kMaxPolys          = 8192;
    static const int kMaxSearchPolys    = 4096;   // a search stores at most this many
    static const int kMaxStraightPoints = 4096;

    CNavPathTool();
    virtual ~CNavPathTool();

    virtual int  Type();
    virtual void Init(NavMeshBuilder* builder);
    virtual void Reset();
    virtual void HandleMenu();
    virtual void HandleClick(const float* rayStart, const float* position, bool setStart);
    virtual void HandleRender();
    virtual void HandleRenderOverlay();
    virtual void HandleToggle();
    virtual void HandleStep();                   // recalculates the path
    virtual void HandleUpdate(float deltaTime);

    dtPolyRef NearestPoly(const float* position, bool set) const;   // 0 when not set or none near
    bool      ReachedEnd() const;   // the polygon path ends in the end polygon

    NavMeshBuilder* m_pBuilder;   // not owned
    dtNavMesh*      m_pNavMesh;
    dtNavMeshQuery* m_pNavQuery;
    dtQueryFilter   m_Filter;
    dtStatus        m_PathFindStatus;
    int             m_ToolMode;
    int             m_StraightPathOptions;

    dtPolyRef m_StartRef;
    dtPolyRef m_EndRef;
    dtPolyRef m_Polys[kMaxPolys];
    int       m_PolyCount;

    float         m_StraightPath[kMaxStraightPoints * 3];
    unsigned char m_StraightPathFlags[kMaxStraightPoints];
    dtPolyRef     m_StraightPathPolys[kMaxStraightPoints];
    int           m_StraightPathCount;

    float m_PolyPickExtents[3];
    float m_StartPosition[3];
    float m_EndPosition[3];
    bool  m_StartPositionSet;
    bool  m_EndPositionSet;
    float m_NeighbourhoodRadius;   // agent radius x 20
    float m_RandomRadius;          // agent radius x 30

    // Kept for the tool's other modes; the game never sets them.
    int   m_SmoothPathCount;
    float m_HitPosition[3];
    float m_HitNormal[3];
    float m_DistanceToWall;
};

// Area costs of the query filter, by area.
const int   kNavAreaCostCount = 6;
extern const float kNavAreaCosts[kNavAreaCostCount];

// What FindNavMeshPath asks of the entities above it: a new EntityPath of
// the kind with count legs through copies of the count + 1 points and lengths
// (NewPath of entities/EntityPath.h). The program fills the table
// (kGameNavPathServices); a test that wants another assigns a table of its
// own to g_NavPathServices and puts kGameNavPathServices back when it ends.
struct NavPathServices
{
    EntityPath* (*m_pfnNewPath)(int32_t kind, int32_t count, const D3DXVECTOR3* points, const float* lengths);
};

extern NavPathServices       g_NavPathServices;
extern const NavPathServices kGameNavPathServices;

// The path of an entity from start to end: the straight path plus the
// requested end as its last point. When the end cannot be reached, the last
// point repeats the closest reachable point instead. True when at least two
// points were found.
bool FindNavMeshPath(float startX, float startY, float startZ, float endX, float endY, float endZ,
                     EntityPath** path);

// True when a polygon lies within 5 units of the point on every axis; no caller.
bool IsPointNearNavMesh(float x, float y, float z);
