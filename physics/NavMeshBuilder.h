// physics/NavMeshBuilder.h
//
// The base of the navigation builder: it owns the navigation mesh, the query
// object, the crowd and the two tools (path and crowd), holds the build
// settings and points at the input geometry and the build context. The
// operations are virtual so that the tiled builder (TileNavMesh) can fill
// them in; here the mesh-changed operation only stores the geometry, the build
// returns true without building, and the other handlers do nothing.
// Everything it owns is released by its destructor. Main thread only.
#pragma once

class CNavBuildContext;
class CNavCrowdTool;
class CNavInputGeometry;
class CNavPathTool;
class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;

// The fixed build settings that ResetCommonSettings copies beside the
// editable ones (NavBuildSettings).
const float kNavAgentRadius           = 3.5f;
const float kNavAgentMaxClimb         = 2.5f;
const float kNavAgentMaxSlope         = 45.0f;   // degrees
const float kNavRegionMinSize         = 50.0f;
const float kNavRegionMergeSize       = 20.0f;
const float kNavEdgeMaxLength         = 120.0f;
const float kNavVertsPerPoly          = 3.0f;
const float kNavDetailSampleDist      = 10.0f;
const float kNavDetailSampleMaxError  = 1.0f;
const int   kNavQueryMaxNodes         = 32768;

class NavMeshBuilder
{
public:
    NavMeshBuilder();
    virtual ~NavMeshBuilder();

    virtual void HandleSettings();
    virtual void HandleTools();
    virtual void HandleDebugMode();
    virtual void HandleClick(const float* rayStart, const float* position, bool shift);
    virtual void HandleToggle();
    virtual void HandleStep();
    virtual void Render();
    virtual void HandleRenderOverlay();
    virtual void HandleMeshChanged(CNavInputGeometry* geometry);
    virtual bool BuildTiledNavigation();
    virtual void HandleUpdate(float deltaTime);   // seconds

    virtual CNavInputGeometry* GetInputGeometry();
    virtual dtNavMesh*         GetNavMesh();
    virtual dtNavMeshQuery*    GetNavMeshQuery();
    virtual dtCrowd*           GetCrowd();
    virtual float              GetAgentRadius();
    virtual float              GetAgentHeight();
    virtual float              GetAgentClimb();
    virtual const float*       GetBoundsMin();    // null without input geometry
    virtual const float*       GetBoundsMax();

    void ResetCommonSettings();

    CNavInputGeometry* m_pInputGeometry;   // not owned
    dtNavMesh*         m_pNavMesh;         // null until built or imported
    dtNavMeshQuery*    NavQuery;           // made by the constructor, initialised after every build or import
    dtCrowd*           m_pCrowd;           // made by the constructor, initialised by the crowd tool
    int                m_DebugDrawFlags = 3;

    float m_CellSize;
    float m_CellHeight;
    float m_AgentHeight;
    float m_AgentRadius;
    float m_AgentMaxClimb;
    float m_AgentMaxSlope;
    float m_RegionMinSize;
    float m_RegionMergeSize;
    float m_EdgeMaxLength;
    float m_EdgeMaxError;
    float m_VertsPerPoly;
    float m_DetailSampleDist;
    float m_DetailSampleMaxError;

    CNavPathTool*     m_pPathTool;       // owned; null until HandleTools
    CNavCrowdTool*    m_pCrowdTool;      // owned; null until HandleTools
    CNavBuildContext* m_pBuildContext;   // g_NavBuildContext, set by CreateNavMesh
};
