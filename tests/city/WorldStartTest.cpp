// The world start through the harness on the recording device: when a world
// is due, what a start does and in which order, how a failed saved world is
// retried, what a forced (server) start leaves out, and the world reset that
// makes the next frame start the world again.
#include "ui/HelpPopups.h"
#include "city/CityLots.h"
#include "city/ProceduralBuildings.h"
#include "city/RoadMeshes.h"
#include "city/RoadSystem.h"
#include "city/WorldStart.h"
#include "editor/WorldEditor.h"
#include "engine/CallJournal.h"
#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "net/Server.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "platform/system/Termination.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"
#include "tools/fixtures/RoadPieceModels.h"
#include "ui/GUI.h"
#include "entities/WorldPopulation.h"
#include "world/Campaign.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/SavedWorldState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    // What the world start asked of the services, in order.
    std::vector<std::string> g_Calls;
    bool                     g_Connected = false;

    int CallIndex(const std::string& name)
    {
        auto at = std::find(g_Calls.begin(), g_Calls.end(), name);
        return at == g_Calls.end() ? -1 : static_cast<int>(at - g_Calls.begin());
    }

    int CallCount(const std::string& name)
    {
        return static_cast<int>(std::count(g_Calls.begin(), g_Calls.end(), name));
    }

    const CityWorldServices kRecordingServices = {
        [] { return g_Connected; },
        [] { g_Calls.push_back("InitGPUBuildings"); },
        [] { g_Calls.push_back("InitGPUFoliage"); },
        [](SavedWorldState) { g_Calls.push_back("InitGPUTerrain"); },
        [] { g_Calls.push_back("InitProceduralRocks"); },
        [] { g_Calls.push_back("UpdateSunDirectionFromSettings"); },
        [] { g_Calls.push_back("ClearEditorCameraLists"); },
        [] { g_Calls.push_back("ReleaseProceduralRocks"); },
        [] { g_Calls.push_back("DeleteGPUFoliage"); },
        [] { g_Calls.push_back("ReleaseGPUFences"); },
        [] { g_Calls.push_back("ReleaseGPUBuildings"); },
        [] { g_Calls.push_back("ReleaseDeferredParticles"); },
        [] { g_Calls.push_back("ClearHeatBlurSources"); },
        [] { g_Calls.push_back("ClearDynamicLights"); },
        [] { g_Calls.push_back("RenderTerrainFrame"); },
        kGameCityWorldServices.m_pfnClearWorldTriggers,
        kGameCityWorldServices.m_pfnSetWorldStarted,
        kGameCityWorldServices.m_pfnIsGameOver,
    };

    const char kStartLineOffline[] = "Starting OFFLINE [ City ]";
    const char kLoadError[]        = "ERORR! Unable to load XML world state 'City'!";

    bool JournalHas(const char* name)
    {
        const std::vector<std::string>& journal = GetCallJournal();
        return std::find(journal.begin(), journal.end(), name) != journal.end();
    }

    // The console's lines that hold the text, oldest first.
    std::vector<std::string> LinesHolding(const std::string& text)
    {
        std::vector<std::string> lines;
        for (const auto& line : g_Console.m_Lines)
            if (strstr(line, text.c_str()))
                lines.push_back(line);
        std::reverse(lines.begin(), lines.end());
        return lines;
    }
}

class WorldStartTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WorldHarnessSettings settings;
        settings.m_bCity = false;
        settings.m_bPhysics = false;
        settings.m_StartMs = 5000.0;
        m_pHarness = std::make_unique<CWorldHarness>(settings);
        ASSERT_TRUE(m_pHarness->Ready());
        m_SavedLogging = g_Engine.m_LoggingOn;
        m_SavedMenu = g_Engine.m_GUI.menuScreen;
        m_SavedEditor = g_WorldEditorActive;
        m_SavedStartingScore = g_StartingScore;
        memcpy(m_SavedScores, g_TeamScores, sizeof(m_SavedScores));
        memcpy(m_SavedLosses, g_TeamLosses, sizeof(m_SavedLosses));
        g_Engine.m_LoggingOn = true;
        g_Engine.m_GUI.menuScreen = 0;
        g_bArmyBuilderShown = 0;
        g_WorldEditorActive = 0;
        g_CityWorldServices = kRecordingServices;
        // Building the navigation mesh of a whole city takes a minute; the
        // world start only has to ask for it.
        g_PopulationServices.m_pfnComputeNavMesh = [] { g_Calls.push_back("ComputeNavMesh"); };
        g_Calls.clear();
        g_Connected = false;
        ResetWorldStartState();
        ClearCallJournal();
        ClearConsole();
    }

    void TearDown() override
    {
        ResetWorldStartState();
        ClearProceduralCity();
        ClearRoadSystem();
        Release3DRoadVertexBuffers();
        ReleaseGroundSurfaceVertexBuffers();
        g_fRoadWidth = kInitialRoadWidth;
        ResetCampaign(&g_Campaign);
        g_SavedWorldState = SavedWorldState();
        SetCurrentWorldName("City");
        g_CityWorldServices = kGameCityWorldServices;
        g_PopulationServices = kGamePopulationServices;
        g_Engine.m_LoggingOn = m_SavedLogging;
        g_Engine.m_GUI.menuScreen = m_SavedMenu;
        g_bArmyBuilderShown = 0;
        g_WorldEditorActive = m_SavedEditor;
        g_StartingScore = m_SavedStartingScore;
        memcpy(g_TeamScores, m_SavedScores, sizeof(m_SavedScores));
        memcpy(g_TeamLosses, m_SavedLosses, sizeof(m_SavedLosses));
        m_pHarness.reset();
    }

    // The saved world "City", naming a campaign file when one is given.
    void WriteWorld(const std::string& campaign = "")
    {
        std::string header = "<Header StateName=\"City\"";
        if (!campaign.empty())
            header += " GameplayDefinitionFileName=\"" + campaign + "\"";
        header += "/>";
        m_pHarness->Root().WriteFile("data/maps/City.xml",
                                     "<?xml version=\"1.0\"?>\n<SavedWorldState>" + header +
                                         "<Entities/></SavedWorldState>\n");
    }

    void WriteCampaign(const std::string& path, int victoryScore)
    {
        m_pHarness->Root().WriteFile(path, "<?xml version=\"1.0\"?>\n<Campaign Name=\"Test\" Description=\"A test\" "
                                           "TimeLimit=\"5\" VictoryScore=\"" +
                                               std::to_string(victoryScore) + "\"/>\n");
    }

    std::unique_ptr<CWorldHarness> m_pHarness;

private:
    bool    m_SavedLogging = false;
    uint8_t m_SavedMenu = 0;
    uint8_t m_SavedEditor = 0;
    int32_t m_SavedStartingScore = 0;
    int32_t m_SavedScores[2] = {};
    int32_t m_SavedLosses[2] = {};
};

// A world starts only once the engine has started up, while no world is
// started and neither the main menu nor the army builder shows; a forced
// start runs anyway, even over a started world.
TEST_F(WorldStartTest, StartsOnlyWhenDueUnlessForced)
{
    struct Case
    {
        const char* name;
        bool        initialised;
        bool        started;
        bool        mainMenu;
        bool        armyBuilder;
        int         force;
        const char* startLine;   // null: no start
    };
    const Case cases[] = {
        { "due",                        true,  false, false, false, 0, kStartLineOffline },
        { "not initialised",            false, false, false, false, 0, nullptr },
        { "already started",            true,  true,  false, false, 0, nullptr },
        { "main menu",                  true,  false, true,  false, 0, nullptr },
        { "army builder",               true,  false, false, true,  0, nullptr },
        { "forced, not initialised",    false, false, false, false, 1, "Starting SERVER [ City ]" },
        { "forced over a started world", true, true,  true,  true,  1, "Starting SERVER [ City ]" },
    };
    WriteWorld();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetWorldStartState();
        if (c.started)
            MarkWorldStarted();
        g_Engine.m_LoggingOn = c.initialised;
        g_Engine.m_GUI.menuScreen = c.mainMenu ? 1 : 0;
        g_bArmyBuilderShown = c.armyBuilder ? 1 : 0;
        g_Calls.clear();
        ClearConsole();

        g_Engine.StartWorld(c.force);

        EXPECT_EQ(ConsoleHas("Starting "), c.startLine != nullptr);
        if (c.startLine)
        {
            EXPECT_TRUE(ConsoleHas(c.startLine));
            EXPECT_TRUE(IsWorldStarted());
            EXPECT_EQ(g_bWorldStarted, 1);
            EXPECT_EQ(CallCount("InitGPUTerrain"), 1);
        }
        else
        {
            EXPECT_EQ(IsWorldStarted(), c.started);
            EXPECT_TRUE(g_Calls.empty());
            EXPECT_FALSE(ConsoleHas("Loading World State"));
        }
    }
}

// The render step asks every frame; the world starts in the first and
// stays started.
TEST_F(WorldStartTest, TwoFramesStartTheWorldOnce)
{
    WriteWorld();
    g_Engine.StartWorld(0);
    g_Engine.StartWorld(0);
    EXPECT_EQ(CountConsoleLines(kStartLineOffline), 1);
    EXPECT_EQ(CallCount("InitGPUTerrain"), 1);
    EXPECT_EQ(CountConsoleLines("Loading World State from"), 1);
    EXPECT_TRUE(IsWorldStarted());
}

// A saved world that does not load leaves the world not started; every
// frame tries again, and the error is logged once until a load succeeds.
TEST_F(WorldStartTest, AFailedWorldLoadIsRetriedNextFrameAndLoggedOncePerRun)
{
    for (int frame = 0; frame < 3; ++frame)
        g_Engine.StartWorld(0);
    EXPECT_FALSE(IsWorldStarted());
    EXPECT_EQ(CountConsoleLines("Loading World State from"), 1);   // tried every frame, told once
    EXPECT_EQ(CountConsoleLines("ERROR! Unable to LOAD World State"), 1);
    EXPECT_EQ(CountConsoleLines(kLoadError), 1);
    EXPECT_EQ(CountConsoleLines("World start 1/22"), 1);
    EXPECT_TRUE(g_Calls.empty() || CallIndex("InitGPUTerrain") < 0);
    EXPECT_FALSE(ConsoleHas("Starting "));

    WriteWorld();
    g_Engine.StartWorld(0);
    EXPECT_TRUE(IsWorldStarted());
    EXPECT_TRUE(ConsoleHas("Loaded XML world state 'City'..."));
    EXPECT_EQ(CountConsoleLines(kStartLineOffline), 1);

    // After the reset a new run of failures is logged again.
    g_GameWorld.ClearCityTileMap();
    m_pHarness->Root().WriteFile("data/maps/City.xml", "not a saved world");
    g_Engine.StartWorld(0);
    g_Engine.StartWorld(0);
    EXPECT_FALSE(IsWorldStarted());
    EXPECT_EQ(CountConsoleLines(kLoadError), 2);
    EXPECT_EQ(CountConsoleLines("Loading World State from"), 2);   // the new run of failures only
}

// The server's start announces itself, queues no help and leaves the view
// where the world lists' reset put it; the game's own start resets the view
// and queues the two help cards.
TEST_F(WorldStartTest, AForcedStartLogsTheServerLineAndKeepsTheView)
{
    WriteWorld();
    g_Engine.m_vViewPosition = D3DXVECTOR3(7.0f, 8.0f, 9.0f);
    g_HelpPopups.clear();
    g_Engine.StartWorld(1);
    EXPECT_TRUE(ConsoleHas("Starting SERVER [ City ]"));
    EXPECT_FALSE(ConsoleHas("Starting OFFLINE"));
    EXPECT_EQ(g_Engine.m_vViewPosition, D3DXVECTOR3(0.0f, 0.0f, 0.0f));   // the world lists' reset only
    EXPECT_FALSE(JournalHas("ResetDefaultView"));
    EXPECT_TRUE(g_HelpPopups.empty());
    EXPECT_FALSE(ConsoleHas("Resetting Help Popup System!"));

    ResetWorldStartState();
    ClearCallJournal();
    g_Engine.StartWorld(0);
    const bool viewReset = JournalHas("ResetDefaultView") ||
                           g_Engine.m_vViewPosition == D3DXVECTOR3(1000.0f, -1750.0f, 1500.0f);
    EXPECT_TRUE(viewReset);
    ASSERT_EQ(g_HelpPopups.size(), 2u);
    EXPECT_EQ(g_HelpPopups[0].id, 0);   // the welcome card
    EXPECT_EQ(g_HelpPopups[1].id, 4);   // the on-foot controls
}

// Connected and not connected starts differ only in their line.
TEST_F(WorldStartTest, TheStartLineFollowsTheConnection)
{
    struct Case
    {
        bool        connected;
        const char* line;
        const char* notLine;
    };
    const Case cases[] = {
        { false, kStartLineOffline, "Starting ONLINE" },
        { true, "Starting ONLINE [ City ]", "Starting OFFLINE" },
    };
    WriteWorld();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        ResetWorldStartState();
        ClearConsole();
        g_Calls.clear();
        g_Connected = c.connected;
        g_Engine.StartWorld(0);
        EXPECT_TRUE(ConsoleHas(c.line));
        EXPECT_FALSE(ConsoleHas(c.notLine));
        EXPECT_EQ(CallCount("InitGPUTerrain"), 1);
        EXPECT_EQ(CallCount("InitProceduralRocks"), 1);
    }
}

// The steps run and are logged in their order; the landscape comes before
// the road plan's rocks, the round clocks start now, and the saved world's
// entity list is emptied once they are placed.
TEST_F(WorldStartTest, TheStepsRunInOrder)
{
    WriteWorld();
    WorldStateEntity entity;
    g_SavedWorldState.Entities.push_back(entity);
    g_RoundStartTime = 0.0;
    g_ServerRoundStartTime = 0.0;
    g_Engine.StartWorld(0);

    const std::vector<std::string> steps = LinesHolding("CGameEngine::[World start ");
    ASSERT_EQ(steps.size(), 22u);
    for (int i = 0; i < 22; ++i)
        EXPECT_NE(steps[i].find("World start " + std::to_string(i + 1) + "/22"), std::string::npos) << steps[i];
    const std::vector<std::string> expected = { "ClearEditorCameraLists", "InitGPUBuildings", "InitGPUFoliage",
                                                "InitGPUTerrain", "InitProceduralRocks" };
    for (size_t i = 1; i < expected.size(); ++i)
        EXPECT_LT(CallIndex(expected[i - 1]), CallIndex(expected[i])) << expected[i];
    EXPECT_EQ(CallIndex("UpdateSunDirectionFromSettings"), -1);   // no editor
    EXPECT_EQ(g_RoundStartTime, m_pHarness->Now());
    EXPECT_EQ(g_ServerRoundStartTime, m_pHarness->Now());
    EXPECT_TRUE(g_SavedWorldState.Entities.empty());
    EXPECT_EQ(GetCurrentWorldName(), "City");
}

// In the editor the start also turns the sun to the editor's settings.
TEST_F(WorldStartTest, TheEditorsSunFollowsItsSettingsAtAStart)
{
    WriteWorld();
    g_WorldEditorActive = 1;
    g_Engine.StartWorld(0);
    EXPECT_EQ(CallCount("UpdateSunDirectionFromSettings"), 1);
    EXPECT_LT(CallIndex("InitProceduralRocks"), CallIndex("UpdateSunDirectionFromSettings"));
}

// A loaded campaign's victory score becomes the game's and both teams'
// score, and the losses start from 0; without one they stay.
TEST_F(WorldStartTest, TheCampaignsVictoryScoreIsTheGamesScore)
{
    WriteCampaign("data/campaigns/Test.xml", 777);
    WriteWorld("data\\campaigns\\Test.xml");
    g_TeamLosses[0] = 3;
    g_TeamLosses[1] = 4;
    g_Engine.StartWorld(0);
    EXPECT_TRUE(ConsoleHas("Setting Gameplay Values from Campaign file."));
    EXPECT_EQ(g_StartingScore, 777);
    EXPECT_EQ(g_TeamScores[0], 777);
    EXPECT_EQ(g_TeamScores[1], 777);
    EXPECT_EQ(g_TeamLosses[0], 0);
    EXPECT_EQ(g_TeamLosses[1], 0);

    // A world without a campaign keeps the scores.
    g_GameWorld.ClearCityTileMap();
    WriteWorld();
    ClearConsole();
    g_TeamScores[0] = 5;
    g_Engine.StartWorld(0);
    EXPECT_TRUE(IsWorldStarted());
    EXPECT_FALSE(ConsoleHas("Setting Gameplay Values"));
    EXPECT_EQ(g_TeamScores[0], 5);
}

// The world reset returns the world to not started, so the next frame
// starts it again.
TEST_F(WorldStartTest, TheWorldResetMakesTheNextFrameStartTheWorldAgain)
{
    WriteWorld();
    g_Engine.StartWorld(0);
    ASSERT_TRUE(IsWorldStarted());
    g_WorldStartSlots[3] = 12;
    g_GameWorld.ClearCityTileMap();
    EXPECT_FALSE(IsWorldStarted());
    EXPECT_EQ(g_bWorldStarted, 0);
    EXPECT_EQ(g_WorldStartSlots[3], kWorldStartSlotFree);
    EXPECT_EQ(CallCount("ClearEditorCameraLists"), 2);   // the start's lists, then the reset's
    g_Engine.StartWorld(0);
    EXPECT_EQ(CountConsoleLines(kStartLineOffline), 2);
}

// A termination request that arrives during a step stops the start after
// that step: no later step runs, the stop names the step, and a world
// stopped before its entities is not marked started.
TEST_F(WorldStartTest, ATerminationRequestStopsTheStartAfterTheRunningStep)
{
    struct Case
    {
        const char* arrivesIn;
        const char* stopLine;
        const char* notRun;     // a later step's call or line that must not come
        bool        started;
    };
    const Case cases[] = {
        { "InitGPUBuildings",    "world start stopped after step 9/22",  "InitProceduralRocks",          false },
        { "InitProceduralRocks", "world start stopped after step 12/22", "World start 13/22",            false },
        { "ComputeNavMesh",      "world start stopped after step 17/22", "World start 18/22",            true },
    };
    WriteWorld();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arrivesIn);
        ResetWorldStartState();
        g_Calls.clear();
        ClearConsole();
        g_CityWorldServices = kRecordingServices;
        g_PopulationServices.m_pfnComputeNavMesh = [] { g_Calls.push_back("ComputeNavMesh"); };
        const std::string name = c.arrivesIn;
        if (name == "InitGPUBuildings")
            g_CityWorldServices.m_pfnInitGPUBuildings = [] { sys::RequestTermination(); };
        else if (name == "InitProceduralRocks")
            g_CityWorldServices.m_pfnInitProceduralRocks = [] { sys::RequestTermination(); };
        else
            g_PopulationServices.m_pfnComputeNavMesh = [] { sys::RequestTermination(); };

        g_Engine.StartWorld(0);
        sys::ClearTerminationRequest();

        EXPECT_TRUE(ConsoleHas(c.stopLine));
        EXPECT_EQ(CallIndex(c.notRun), -1);
        EXPECT_FALSE(ConsoleHas(c.notRun));
        EXPECT_EQ(IsWorldStarted(), c.started);
        EXPECT_FALSE(ConsoleHas("World start 22/22"));
    }
    // Without a request the same start runs to its end.
    ResetWorldStartState();
    g_CityWorldServices = kRecordingServices;
    g_PopulationServices.m_pfnComputeNavMesh = [] { g_Calls.push_back("ComputeNavMesh"); };
    ClearConsole();
    g_Engine.StartWorld(0);
    EXPECT_TRUE(ConsoleHas("World start 22/22"));
    EXPECT_FALSE(ConsoleHas("world start stopped"));
}

// The release reaches every world resource in its order; a service that is
// not there is skipped with a line, and the rest still go.
TEST_F(WorldStartTest, ReleasingTheWorldResourcesReachesEachInOrder)
{
    ReleaseWorldRenderResources();
    const std::vector<std::string> expected = { "ReleaseProceduralRocks", "DeleteGPUFoliage", "ReleaseGPUFences",
                                                "ReleaseGPUBuildings", "ReleaseDeferredParticles" };
    EXPECT_EQ(g_Calls, expected);

    g_Calls.clear();
    g_CityWorldServices.m_pfnReleaseGPUFences = nullptr;
    ReleaseWorldRenderResources();
    EXPECT_EQ(CallIndex("ReleaseGPUFences"), -1);
    EXPECT_EQ(CallCount("ReleaseDeferredParticles"), 1);
    EXPECT_TRUE(ConsoleHas("ReleaseGPUFences"));
}

// The demo plan through the whole start: the city's lots and buildings are
// reported between the road meshes and the start line.
TEST_F(WorldStartTest, TheDemoPlanStartsWithItsLotsAndBuildings)
{
    std::ifstream in(std::string(SKARNHOLD_SOURCE_ROOT) + "data/terrain/City_Vectors.svg", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::stringstream plan;
    plan << in.rdbuf();
    m_pHarness->Root().WriteFile("data/terrain/City_Vectors.svg", plan.str());
    CFixtureRoadPieces pieces;
    m_pHarness->MakeRulesDescriptionList();
    WriteWorld();
    g_Engine.StartWorld(0);

    ASSERT_TRUE(IsWorldStarted());
    const std::vector<std::string> summary = LinesHolding("CGameEngine::[City generated: ");
    ASSERT_EQ(summary.size(), 1u);
    int lots = 0, buildings = 0;
    ASSERT_EQ(sscanf(summary[0].c_str(), "CGameEngine::[City generated: %d lots, %d procedural buildings]", &lots,
                     &buildings),
              2);
    EXPECT_EQ(lots, 37);
    EXPECT_EQ(buildings, 4555);
    EXPECT_EQ(lots, static_cast<int>(g_CityLots.size()));
    EXPECT_EQ(buildings, static_cast<int>(g_ProceduralBuildings.size()));
    const std::vector<std::string> placed = LinesHolding("CGameEngine::[Entities placed: ");
    ASSERT_EQ(placed.size(), 1u);
    int entities = 0;
    ASSERT_EQ(sscanf(placed[0].c_str(), "CGameEngine::[Entities placed: %d", &entities), 1);
    EXPECT_GT(entities, 0);   // at least the vigilante of the default mode
}

// The shadow epsilon runs from 0.01 for a light along the ground to 0.004
// from straight above, whichever way it points; the projected-shadow
// constants follow the region, and a region without size gives none.
TEST(TerrainEffectConstants, ShadowEpsilonAndProjectedShadowConstants)
{
    struct EpsilonCase
    {
        D3DXVECTOR3 light;
        float       epsilon;
    };
    const EpsilonCase epsilons[] = {
        { { 1.0f, 0.0f, 0.0f }, 0.01f },
        { { 0.0f, 1.0f, 0.0f }, 0.004f },
        { { 0.0f, -1.0f, 0.0f }, 0.004f },
        { { 0.8f, -0.6f, 0.0f }, 0.4f * 0.01f + 0.6f * 0.004f },
    };
    for (const EpsilonCase& c : epsilons)
        EXPECT_NEAR(TerrainShadowEpsilon(c.light), c.epsilon, 1e-7f) << c.light.y;

    struct RegionCase
    {
        D3DXVECTOR4 region;
        D3DXVECTOR4 constants;
    };
    const RegionCase regions[] = {
        { { 10.0f, 20.0f, 100.0f, 50.0f }, { 40.0f, 5.0f, 0.01f, -0.02f } },
        { { -4.0f, 0.0f, 8.0f, 2.0f }, { 8.0f, 1.0f, 0.125f, -0.5f } },
        { { 3.0f, 4.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 0.0f } },
    };
    for (const RegionCase& c : regions)
    {
        const D3DXVECTOR4 got = ProjectedShadowLightingConstants(c.region);
        EXPECT_NEAR(got.x, c.constants.x, 1e-6f);
        EXPECT_NEAR(got.y, c.constants.y, 1e-6f);
        EXPECT_NEAR(got.z, c.constants.z, 1e-6f);
        EXPECT_NEAR(got.w, c.constants.w, 1e-6f);
    }
}

// Without the shared effect the world pass's preparation sets nothing and
// draws no terrain frame.
TEST_F(WorldStartTest, WithoutTheSharedEffectNoTerrainFrameIsDrawn)
{
    TerrainEffectInputs inputs;
    m_pHarness->Journal()->Clear();
    SetTerrainEffectConstants(g_Engine.m_D3D.m_pDevice, inputs);
    EXPECT_EQ(CallIndex("RenderTerrainFrame"), -1);
    EXPECT_EQ(m_pHarness->Journal()->Count("SetVertexDeclaration"), 0);
}
