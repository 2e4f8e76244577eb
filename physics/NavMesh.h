// physics/NavMesh.h
//
// The navigation layer gives the game's computer-controlled units a walkable
// surface for path queries and crowd movement. One global builder
// (g_pTileNavMesh, a TileNavMesh) and one global input geometry
// (g_pNavInputGeometry) hold all of it: the input triangles gathered from the
// world, the tiled Detour navigation mesh built through a Recast tile cache
// (so that cylinder obstacles can come and go while the game runs), the query
// object, the crowd and the two tools that use them.
//
// Start-up makes an empty builder (CreateNavMesh). Placing a world imports
// "data\cache\NavMeshOutput.dat" when it can be opened, and otherwise
// computes the mesh and writes that file (ComputeNavMesh). The world update
// advances the tile cache and the crowd once per frame (UpdateNavMesh); the
// engine's destructor deletes everything (DeleteNavMesh).
//
// Main thread only: the build, the per-frame update, the tools and all
// queries run inside the frame or inside menu actions.
#pragma once

#include "platform/d3d9/D3D9Types.h"

class CEngineCore;
class CNavInputGeometry;
class TileNavMesh;

// Polygon areas of the mesh. The input marks walkable ground with Recast's
// walkable area 63, which becomes ground.
const int kNavAreaGround   = 0;
const int kNavAreaWater    = 1;
const int kNavAreaRoad     = 2;
const int kNavAreaDoor     = 3;
const int kNavAreaGrass    = 4;
const int kNavAreaJump     = 5;
const int kNavAreaWalkable = 63;

// Polygon flags, from the area.
const unsigned short kNavFlagWalk     = 0x01;
const unsigned short kNavFlagSwim     = 0x02;
const unsigned short kNavFlagDoor     = 0x04;
const unsigned short kNavFlagDisabled = 0x10;   // excluded by every query

// The editable build settings; the GUI's pathfinding window changes them and
// restores these defaults.
struct NavBuildSettings
{
    float m_TileSize           = 72.0f;    // cells
    float m_CellSize           = 0.82f;
    float m_CellHeight         = 0.35f;
    float m_EdgeMaxError       = 1.5f;
    float m_TerrainSampleStep  = 1.0f;     // cells of the terrain grid
    float m_HalfExtent         = 3500.0f;  // x and z, reset at the start of every input gathering
    float m_VerticalHalfExtent = 1000.0f;
    float m_AgentHeight        = 9.9f;     // also the height of agents placed by the editor
};

// The pathfinding window's switches of the builder, kept across builds. Of
// the views only the generated mesh's is drawn (on at start); the others,
// and the input switches, are kept for the window and nothing reads them.
struct NavBuilderFlags
{
    uint8_t terrainInput      = 0;
    uint8_t foliageInput      = 0;
    uint8_t roadsInput        = 0;
    uint8_t inputOptimisation = 0;   // without it the largest area takes terrain detail 2 or more
    uint8_t boundsView        = 0;
    uint8_t inputGeometryView = 0;
    uint8_t tileCacheView     = 0;
    uint8_t navMeshView       = 1;
};

// Figures of the current mesh, shown by the GUI's pathfinding display.
struct NavStatistics
{
    int    m_PolyCount;
    int    m_VertCount;
    int    m_TileCount;
    int    m_ActiveAgents;
    int    m_ActiveObstacles;
    double m_UpdateTimeMs;    // of the last UpdateNavMesh
};

// The state of the navigation data in words and colour, for the GUI.
struct NavStatus
{
    static const int kTextLength = 64;

    char      m_Text[kTextLength];
    D3DXCOLOR m_Colour;
};

const double kNavMaxUpdateMs = 100.0;   // a longer frame advances the tile cache and crowd by this much

// What the navigation build asks of the game above it, replaceable by
// tests: the world gathered into the input geometry (BuildNavInputGeometry of
// world/NavInputGathering.h: the world's triangles into g_NavInputBuffers,
// then g_pNavInputGeometry->LoadFromMemory). The program fills the table
// (kGameNavMeshServices); a test that wants other answers assigns a table of
// its own to g_NavMeshServices and puts kGameNavMeshServices back when it ends.
struct NavMeshServices
{
    void (*m_pfnBuildNavInputGeometry)(bool showLoadingScreen);
};
extern NavMeshServices       g_NavMeshServices;
extern const NavMeshServices kGameNavMeshServices;

extern TileNavMesh*       g_pTileNavMesh;
extern CNavInputGeometry* g_pNavInputGeometry;
extern NavBuildSettings   g_NavBuildSettings;
extern NavBuilderFlags    g_NavBuilderFlags;
extern NavStatistics      g_NavStatistics;
extern NavStatus          NavStatusText;

void CreateNavMesh();
void DeleteNavMesh();
void ComputeNavMesh(CEngineCore* engine, bool showLoadingScreen);
void UpdateNavMesh();
void UpdateNavMeshBy(double elapsedMs);   // one frame after the given milliseconds
bool BuildNavMeshFromInput();             // mesh changed, settings, build, tools; true when whole
void SetNavStatusText(const char* text, const D3DXCOLOR& colour);
