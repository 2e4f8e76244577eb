// physics/NavMesh.cpp
//
// The navigation layer's globals and its life: creation, the whole build,
// the per-frame update and deletion.
#include "engine/Console.h"
#include "physics/NavMesh.h"

#include "engine/EngineCore.h"
#include "physics/NavBuildContext.h"
#include "physics/NavCrowdTool.h"
#include "physics/NavInputGeometry.h"
#include "physics/NavMeshSetFile.h"
#include "physics/TileNavMesh.h"

#include <DetourCrowd.h>

#include <chrono>
#include <cstdio>
#include <new>

// Both pointers are null until CreateNavMesh runs and again after DeleteNavMesh. Either one can
// also stay null on its own when its nothrow allocation fails.
TileNavMesh*       g_pTileNavMesh = nullptr;
CNavInputGeometry* g_pNavInputGeometry = nullptr;
NavBuildSettings   g_NavBuildSettings;
NavBuilderFlags    g_NavBuilderFlags;
NavStatistics      g_NavStatistics = {};
NavStatus          NavStatusText = {};

namespace
{
    // A negative value means no update has run yet, so the first UpdateNavMesh advances by zero
    // rather than by the whole time since the clock's epoch.
    double s_LastUpdateMs = -1.0;

    // The steady clock never goes backwards, so the difference between two readings is never
    // negative.
    double NowMs()
    {
        using namespace std::chrono;
        return duration_cast<duration<double, std::milli>>(steady_clock::now().time_since_epoch()).count();
    }
}

void CreateNavMesh()
{
    g_Console.Printf("CreateNavMesh::[Creating mesh pathfinding...]");
    // With nothrow, a failed allocation leaves the pointer null instead of throwing;
    // ComputeNavMesh checks both pointers and gives up.
    g_pTileNavMesh = new (std::nothrow) TileNavMesh();
    g_pNavInputGeometry = new (std::nothrow) CNavInputGeometry();
    if (g_pTileNavMesh != nullptr)
        g_pTileNavMesh->m_pBuildContext = &g_NavBuildContext;
}

void DeleteNavMesh()
{
    g_Console.Printf("DeleteNavMesh::[Deleting mesh pathfinding...]");
    // Deleting a null pointer does nothing, so this may run before any CreateNavMesh or twice in a
    // row; ComputeNavMesh and ImportNavMesh both call it first.
    delete g_pTileNavMesh;
    delete g_pNavInputGeometry;
    g_pTileNavMesh = nullptr;
    g_pNavInputGeometry = nullptr;
    // Only the counts are zeroed here. The statistics read zero until a build or import fills them
    // again; m_UpdateTimeMs is left as it was.
    g_NavInputBuffers.m_VertCount = 0;
    g_NavInputBuffers.m_TriCount = 0;
    g_NavStatistics.m_PolyCount = 0;
    g_NavStatistics.m_VertCount = 0;
    g_NavStatistics.m_TileCount = 0;
    g_NavStatistics.m_ActiveAgents = 0;
    g_NavStatistics.m_ActiveObstacles = 0;
}

// The build steps after the input has been gathered; true when the mesh was
// built with every tile.
bool BuildNavMeshFromInput()
{
    CConsole& console = g_Console;
    console.Printf("ComputeNavMesh::[Handle mesh changed...]");
    // The order matters. The builder gets the geometry before the settings and the build read it,
    // and HandleTools runs after the build so the tools are set up against the mesh just built.
    g_pTileNavMesh->HandleMeshChanged(g_pNavInputGeometry);
    console.Printf("ComputeNavMesh::[Handle settings...]");
    g_pTileNavMesh->HandleSettings();
    console.Printf("ComputeNavMesh::[Building tiled nav mesh...]");
    // HandleTools runs whether or not the build succeeded.
    const bool built = g_pTileNavMesh->BuildTiledNavigation();
    g_pTileNavMesh->HandleTools();
    // A build that reports success but dropped tiles still counts as not whole. For example, true
    // with m_DroppedTiles 2 returns false.
    return built && g_pTileNavMesh->m_DroppedTiles == 0;
}

// A mesh whose build failed or left tiles out is not written to the cache,
// so the next world load builds again instead of reusing it.
void ComputeNavMesh(CEngineCore* engine, bool showLoadingScreen)
{
    CConsole& console = g_Console;
    DeleteNavMesh();
    console.Printf("ComputeNavMesh::[Computing mesh pathfinding...]");
    if (showLoadingScreen)
        engine->ShowLoading("LOADING...", "Computing mesh pathfinding...");
    CreateNavMesh();
    // On an allocation failure it returns before any build, so the cache file is left untouched.
    if (g_pTileNavMesh == nullptr || g_pNavInputGeometry == nullptr)
    {
        console.Printf("ComputeNavMesh::[ERROR! Failed to allocate TileNavMesh()!]");
        console.Printf("ComputeNavMesh::[... Completed computing mesh pathfinding data!]");
        return;
    }
    // Timing starts after allocation, so the reported seconds cover the reset, the gathering and
    // the build.
    const double started = NowMs();
    console.Printf("ComputeNavMesh::[Resetting common settings...]");
    g_pTileNavMesh->ResetCommonSettings();
    console.Printf("ComputeNavMesh::[Setup input geometry...]");
    // With the default table the gathering does nothing, and the build still runs on the freshly
    // made geometry.
    if (g_NavMeshServices.m_pfnBuildNavInputGeometry != nullptr)
        g_NavMeshServices.m_pfnBuildNavInputGeometry(showLoadingScreen);
    else
        console.Printf("ComputeNavMesh::[ERROR! No world to gather the input geometry from]");

    const bool built = BuildNavMeshFromInput();
    if (built)
    {
        console.Printf("ComputeNavMesh::[%s]", "---------------------------------------------------------------------"
                                              "------------------");
        console.Printf("ComputeNavMesh::[SUCCESFULLY Built Tiled Nav Mesh (%0.2f seconds)!]",
                       (NowMs() - started) / 1000.0);
    }
    // Only a whole build with a mesh is exported; otherwise the existing cache file stays as it
    // was.
    if (built && g_pTileNavMesh->m_pNavMesh != nullptr)
        ExportNavMesh(kNavMeshCacheFile);
    else
        console.Printf("ComputeNavMesh::[ERROR! The navigation mesh was not built whole; '%s' is left as it was]",
                       kNavMeshCacheFile);
    console.Printf("ComputeNavMesh::[... Completed computing mesh pathfinding data!]");
}

void UpdateNavMesh()
{
    const double started = NowMs();
    double elapsed = s_LastUpdateMs < 0.0 ? 0.0 : started - s_LastUpdateMs;
    s_LastUpdateMs = started;
    UpdateNavMeshBy(elapsed);
    // This measures how long the update itself took, not the time between frames.
    g_NavStatistics.m_UpdateTimeMs = NowMs() - started;
}

// One frame of the navigation layer, given the milliseconds since the last.
void UpdateNavMeshBy(double elapsedMs)
{
    // A long frame is clamped. For example, a 350 ms stall advances everything by 100 ms, which is
    // 0.1 seconds.
    const float seconds = static_cast<float>((elapsedMs > kNavMaxUpdateMs ? kNavMaxUpdateMs : elapsedMs) / 1000.0);
    TileNavMesh* builder = g_pTileNavMesh;
    if (builder != nullptr)
    {
        builder->HandleUpdate(seconds);
        if (builder->m_pCrowdTool != nullptr)
        {
            // m_Run is set again every frame, so the crowd tool advances even if something cleared
            // the flag.
            builder->m_pCrowdTool->m_Run = true;
            builder->m_pCrowdTool->HandleUpdate(seconds);
        }
    }

    // The colour follows the state: red with no mesh, green when a tile cache exists, and yellow
    // for a mesh without one.
    if (builder == nullptr || builder->m_pNavMesh == nullptr)
        SetNavStatusText("No Navigation Data Built!", D3DXCOLOR(1.0f, 50 / 255.0f, 50 / 255.0f, 1.0f));
    else if (builder->m_pTileCache != nullptr)
        SetNavStatusText("NavMesh & TileCache Built!", D3DXCOLOR(50 / 255.0f, 1.0f, 50 / 255.0f, 1.0f));
    else
        SetNavStatusText("NavMesh Built! ( TileCache NOT! )", D3DXCOLOR(1.0f, 1.0f, 50 / 255.0f, 1.0f));

    int agents = 0;
    dtCrowd* crowd = builder != nullptr ? builder->m_pCrowd : nullptr;
    // Agents are counted only when the crowd tool drives the builder's own crowd; otherwise the
    // count stays zero. Inactive slots are skipped.
    if (crowd != nullptr && builder->m_pCrowdTool != nullptr && builder->m_pCrowdTool->m_pCrowd == crowd)
        for (int i = 0; i < crowd->getAgentCount(); ++i)
            if (crowd->getAgent(i)->active)
                ++agents;
    g_NavStatistics.m_ActiveAgents = agents;
    g_NavStatistics.m_ActiveObstacles = builder != nullptr ? builder->CountObstacles() : 0;
}

void SetNavStatusText(const char* text, const D3DXCOLOR& colour)
{
    // Using "%s" keeps the text from being read as a format string, and snprintf cuts it to 63
    // characters plus the terminator.
    std::snprintf(NavStatusText.m_Text, sizeof(NavStatusText.m_Text), "%s", text);
    NavStatusText.m_Colour = colour;
}

// Without the game (the physics' own tests) the table answers that there is
// nothing: the program fills it with the game's answers before main runs.
constinit NavMeshServices g_NavMeshServices = { [](bool) {} };
