// bench/CityLotsBench.cpp
//
// How long the demo city takes to build from its road plan, as the world
// start builds it: the demo plan, the demo tree's own road, sidewalk and
// fence pieces and city buildings (written by the generators into a
// temporary data root and loaded as the game loads them), then each step of
// the world start's city part timed on its own: the road plan, the 3D road
// meshes (which lay the road surface), the procedural city (the road
// surface cut into lots, then sub-lots, buildings, parks and special
// buildings) and the ground-surface meshes. The city step runs on one
// thread and on every core. The meshes go into the recording graphics
// backend's buffers. Run from anywhere; the plan is the source tree's
// "data/terrain/City_Vectors.svg", or the file SKARNHOLD_ROAD_PLAN names.
#include "bench/BenchFolder.h"
#include "city/CityLots.h"
#include "city/ProceduralBuildings.h"
#include "city/RoadMeshes.h"
#include "city/RoadSystem.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "entities/EntityDescription.h"
#include "entities/EntityModels.h"
#include "models/TextureBank.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/system/Log.h"
#include "platform/system/Paths.h"
#include "tools/fixtures/CityBuildingModels.h"
#include "tools/fixtures/EntitySet.h"
#include "tools/fixtures/RoadPieceModels.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
    void Quiet(const char*) {}

    std::string PlanSource()
    {
        const char* named = std::getenv("SKARNHOLD_ROAD_PLAN");
        return named != nullptr ? named : std::string(SKARNHOLD_SOURCE_ROOT) + "data/terrain/City_Vectors.svg";
    }

    double Seconds(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The engine's device on the recording backend, the demo pieces loaded
    // from a temporary data root and the demo plan, for as long as one
    // benchmark runs.
    class CCityBench
    {
    public:
        explicit CCityBench(benchmark::State& state)
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            setenv("SKARNHOLD_HEADLESS", "1", 0);
            sys::SetLogSink(&Quiet);
            BuildFastSqrtTable();
            gfx::SetGraphicsBackend(EGraphicsBackend::kRecording);
            g_bWindowed = 1;
            g_Engine.m_D3D.Initialize();
            g_Engine.m_GameSettings.m_ResolutionIndex = 0;
            g_Engine.m_DisplayModeIndex = 0;
            g_Engine.m_D3D.ChangeResolution();
            gv_procedural_map_seed = 1000.0f;
            g_fRoadWidth = kInitialRoadWidth;
            if (g_pD3DDevice == nullptr || !m_Folder.made)
            {
                state.SkipWithError("no recording device or data root");
                return;
            }
            sys::SetDataRoot(m_Folder.path);
            std::error_code error;
            std::filesystem::create_directories(std::string(m_Folder.path) + "/data/terrain", error);
            std::filesystem::copy_file(PlanSource(), std::string(m_Folder.path) + "/data/terrain/City_Vectors.svg",
                                       error);
            if (error || !WriteEntitySet() || !citybuildings::WriteAll() || !roadpieces::WriteAll())
            {
                state.SkipWithError("the demo plan or pieces could not be written");
                return;
            }
            LoadAllGPUEntityModels();
            m_bReady = true;
        }

        ~CCityBench()
        {
            ClearProceduralCity();
            Release3DRoadVertexBuffers();
            ReleaseGroundSurfaceVertexBuffers();
            ClearRoadSystem();
            ReleaseEntityModels();
            g_Engine.m_TextureBank.Reset();
            g_Engine.m_D3D.Shutdown();
            gfx::ClearGraphicsBackendChoice();
            sys::SetLogSink(nullptr);
        }

        bool Ready() const { return m_bReady; }

        static void LoadPlan()
        {
            ClearRoadSystem();
            g_fRoadWidth = kInitialRoadWidth;
            LoadSvgRoadSystem("data\\terrain\\City_Vectors.svg");
        }

        // The road surface is appended on every road build, so each build
        // starts from an empty one.
        static void BuildRoads()
        {
            RoadSurfacePoints.clear();
            Create3DRoadVertexBuffers();
        }

    private:
        BenchFolder m_Folder{ "/tmp/skarnhold-citybench-XXXXXX" };
        bool        m_bReady = false;
    };

    void Report(benchmark::State& state)
    {
        state.counters["lots"] = static_cast<double>(g_CityLots.size());
        state.counters["buildings"] = static_cast<double>(g_ProceduralBuildings.size());
        state.counters["surface_points"] = static_cast<double>(RoadSurfacePoints.size());
    }

    // The world start's city steps one after another, each timed; the
    // argument is the road-surface thread count (0: every core).
    void BM_WorldStartCitySteps(benchmark::State& state)
    {
        CCityBench bench(state);
        if (!bench.Ready())
            return;
        g_RoadSurfaceThreads = static_cast<int>(state.range(0));
        double plan = 0.0, roads = 0.0, city = 0.0, ground = 0.0;
        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            CCityBench::LoadPlan();
            plan += Seconds(start);
            start = std::chrono::steady_clock::now();
            CCityBench::BuildRoads();
            roads += Seconds(start);
            start = std::chrono::steady_clock::now();
            GenerateProceduralCity(true);
            city += Seconds(start);
            start = std::chrono::steady_clock::now();
            CreateGroundSurfaceVertexBuffers();
            ground += Seconds(start);
        }
        const double n = static_cast<double>(state.iterations());
        state.counters["plan_ms"] = plan * 1000.0 / n;
        state.counters["roads_ms"] = roads * 1000.0 / n;
        state.counters["city_ms"] = city * 1000.0 / n;
        state.counters["ground_ms"] = ground * 1000.0 / n;
        Report(state);
        g_RoadSurfaceThreads = 0;
    }

    // The city step alone (lots, sub-lots, buildings, parks), on one thread
    // and on every core.
    void BM_GenerateProceduralCity(benchmark::State& state)
    {
        CCityBench bench(state);
        if (!bench.Ready())
            return;
        CCityBench::LoadPlan();
        CCityBench::BuildRoads();
        g_RoadSurfaceThreads = static_cast<int>(state.range(0));
        for (auto _ : state)
            GenerateProceduralCity(true);
        Report(state);
        g_RoadSurfaceThreads = 0;
    }
}

BENCHMARK(BM_WorldStartCitySteps)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GenerateProceduralCity)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
