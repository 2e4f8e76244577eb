// The world start: the render step asks for it at the start of every frame,
// and it brings up the world once, when one is due: the saved world "City"
// and its campaign, the landscape, the road plan and its meshes, the city,
// and then the entities. The game server starts it forced, which skips the
// readiness tests, the help pop-ups and the view reset.
//
// The steps run in a fixed order that later steps rely on: the terrain before
// the roads, the road tables before the 3D roads, and the 3D roads (which
// fill the road-surface triangles and narrow the road width) before the city
// cuts its lots. Each step is logged as it starts, so a run's log shows how
// far a start came.
//
// A saved world that does not load leaves the world not started: the next
// frame tries again. The error is logged once per run of failures, not every
// frame.
//
// A termination request (SIGTERM) that arrives during a start stops it after
// the step that is running: the steps left are not run, the stop is logged
// with the step's number, and the main loop then ends the game in order. A
// world stopped before its entities are placed is not marked started.
#include "engine/GameEngine.h"

#include "city/CityLots.h"
#include "city/CityTileMap.h"
#include "city/ProceduralBuildings.h"
#include "city/RoadMeshes.h"
#include "city/RoadSystem.h"
#include "city/WorldStart.h"
#include "editor/WorldEditor.h"
#include "entities/EntityModels.h"
#include "entities/EntityTable.h"
#include "net/Server.h"
#include "platform/system/Termination.h"
#include "render/DeferredParticles.h"
#include "render/ViewState.h"
#include "ui/GUI.h"
#include "ui/HelpPopups.h"
#include "world/Campaign.h"
#include "world/GameRules.h"
#include "world/SavedWorldState.h"

#include <string>

uint8_t g_bArmyBuilderShown = 0;

namespace
{
    const char   kStartWorldName[]      = "City";
    const int    kWorldStartSteps       = 22;
    const int    kFirstHelpPopup        = 0;
    const double kFirstHelpPopupDelay   = 2500.0;
    const int    kSecondHelpPopup       = 4;
    const double kSecondHelpPopupDelay  = 10000.0;

    bool g_bWorldStateFailing = false;   // the last start's saved world did not load

    int  g_LastWorldStartStep = 0;       // the step the running start logged last

    void LogStep(int step, const char* what)
    {
        g_LastWorldStartStep = step;
        g_Console.Printf("CGameEngine::[World start %d/%d: %s]", step, kWorldStartSteps, what);
    }

    // True, logged, when a termination was requested: the start goes no
    // further than the step that ran last.
    bool WorldStartStopped()
    {
        if (!sys::TerminationRequested())
            return false;
        g_Console.Printf("CGameEngine::[Termination requested; world start stopped after step %d/%d]",
                         g_LastWorldStartStep, kWorldStartSteps);
        return true;
    }

    // The steps up to the saved world's load, which a run of failures
    // repeats every frame: logged by the first try only.
    void LogEarlyStep(int step, const char* what)
    {
        if (!g_bWorldStateFailing)
            LogStep(step, what);
    }

    bool IsConnected()
    {
        const CityWorldServices& s = g_CityWorldServices;
        return s.m_pfnIsConnected != nullptr && s.m_pfnIsConnected();
    }

    bool LoadStartWorldState(CGameEngine* engine)
    {
        LogEarlyStep(4, "LoadWorldState");
        if (!LoadWorldState(engine, &g_SavedWorldState))
        {
            if (!g_bWorldStateFailing)
                g_Console.Printf("ERORR! Unable to load XML world state '%s'!", GetCurrentWorldName().c_str());
            g_bWorldStateFailing = true;
            return false;
        }
        g_bWorldStateFailing = false;
        LogStep(5, "world state loaded");
        g_Console.Printf("Loaded XML world state '%s'...", GetCurrentWorldName().c_str());
        return true;
    }

    void LoadStartCampaign()
    {
        LogStep(6, "campaign");
        ResetCampaign(&g_Campaign);
        LoadCampaignFile(g_SavedWorldState.GameplayDefinitionFile.FileName.c_str());
        LogStep(7, g_Campaign.m_bLoaded ? "victory score from the campaign" : "no campaign, victory score kept");
        if (!g_Campaign.m_bLoaded)
            return;
        g_Console.Printf("Setting Gameplay Values from Campaign file.");
        g_StartingScore = g_Campaign.m_VictoryScore;
        g_TeamScores[0] = g_Campaign.m_VictoryScore;
        g_TeamScores[1] = g_Campaign.m_VictoryScore;
        g_TeamLosses[0] = 0;
        g_TeamLosses[1] = 0;
    }

    void StartLandscape(CGameEngine* engine)
    {
        const CityWorldServices& s = g_CityWorldServices;
        LogStep(8, "GPU buildings, GPU foliage, deferred particles");
        CallCityWorldService(s.m_pfnInitGPUBuildings, "InitGPUBuildings");
        CallCityWorldService(s.m_pfnInitGPUFoliage, "InitGPUFoliage");
        ReleaseDeferredParticles();
        if (engine->m_D3D.m_pDevice != nullptr)
            InitDeferredParticles(1);
        LogStep(9, "InitGPUTerrain");
        if (s.m_pfnInitGPUTerrain != nullptr)
            s.m_pfnInitGPUTerrain(g_SavedWorldState);
        else
            g_Console.Printf("WorldStart::[No service for '%s', skipped]", "InitGPUTerrain");
    }

    // False when a termination request stopped it between two steps.
    bool StartCity()
    {
        LogStep(10, "LoadSvgRoadSystem");
        const std::string plan = "data\\terrain\\" + GetCurrentWorldName() + "_Vectors.svg";
        LoadSvgRoadSystem(plan.c_str());
        if (WorldStartStopped())
            return false;
        LogStep(11, "Create3DRoadVertexBuffers");
        Create3DRoadVertexBuffers();
        LogStep(12, "InitProceduralRocks");
        CallCityWorldService(g_CityWorldServices.m_pfnInitProceduralRocks, "InitProceduralRocks");
        if (WorldStartStopped())
            return false;
        LogStep(13, "GenerateProceduralCity");
        GenerateProceduralCity(true);
        g_Console.Printf("CGameEngine::[City generated: %d lots, %d procedural buildings]",
                         static_cast<int>(g_CityLots.size()), static_cast<int>(g_ProceduralBuildings.size()));
        if (WorldStartStopped())
            return false;
        LogStep(14, "CreateGroundSurfaceVertexBuffers");
        CreateGroundSurfaceVertexBuffers();
        return !WorldStartStopped();
    }

    void AnnounceStart(int force)
    {
        LogStep(16, "start line");
        const char* name = GetCurrentWorldName().c_str();
        if (force)
            g_Console.Printf("Starting SERVER [ %s ]", name);
        else if (IsConnected())
            g_Console.Printf("Starting ONLINE [ %s ]", name);
        else
            g_Console.Printf("Starting OFFLINE [ %s ]", name);
    }

    void PlaceStartEntities()
    {
        LogStep(17, "PlaceCityEntities");
        PlaceCityEntities(g_SavedWorldState);
        g_Console.Printf("CGameEngine::[Entities placed: %d]", CountEntities());
    }

    void QueueStartHelp(CGameEngine* engine)
    {
        LogStep(18, "help pop-ups");
        ResetHelpPopups();
        QueueHelpPopup(engine, kFirstHelpPopup, kFirstHelpPopupDelay);
        QueueHelpPopup(engine, kSecondHelpPopup, kSecondHelpPopupDelay);
    }
}

// A world is due once the engine has started up, no world is started, and
// neither the main menu nor the army builder is shown.
static bool IsWorldStartDue(const CGameEngine& engine)
{
    return engine.m_LoggingOn && !IsWorldStarted() && !engine.m_GUI.menuScreen && !g_bArmyBuilderShown;
}

void CGameEngine::StartWorld(int force)
{
    if (!force && !IsWorldStartDue(*this))
        return;
    g_LastWorldStartStep = 0;
    LogEarlyStep(1, force ? "forced" : "due");
    LogEarlyStep(2, "ResetWorldLists");
    ResetWorldLists();
    LogEarlyStep(3, "world name");
    SetCurrentWorldName(kStartWorldName);
    if (!LoadStartWorldState(this) || WorldStartStopped())
        return;
    LoadStartCampaign();
    StartLandscape(this);
    if (WorldStartStopped() || !StartCity())
        return;
    LogStep(15, "world started");
    MarkWorldStarted();
    AnnounceStart(force);
    PlaceStartEntities();
    if (WorldStartStopped())
        return;
    if (!force)
        QueueStartHelp(this);
    LogStep(19, "round start times");
    g_RoundStartTime = GetTimerTime();
    g_ServerRoundStartTime = GetTimerTime();
    LogStep(20, g_WorldEditorActive ? "editor sun" : "no editor");
    if (g_WorldEditorActive)
        CallCityWorldService(g_CityWorldServices.m_pfnUpdateSunDirectionFromSettings, "UpdateSunDirectionFromSettings");
    LogStep(21, "ClearWorldStateEntities");
    ClearWorldStateEntities(&g_SavedWorldState);
    LogStep(22, force ? "view kept" : "ResetDefaultView");
    if (!force)
        ResetDefaultView();
}
