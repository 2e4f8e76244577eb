// bench/CityLotsBench.cpp
//
// How long the demo city takes to build from its road plan: the 3D road
// meshes (which lay the road surface), the lots with their sub-lots,
// buildings, parks and special buildings, and the ground-surface meshes,
// together and stage by stage. The meshes go into the recording graphics
// backend's buffers; the piece models are the code-made ones of
// tools/fixtures/RoadPieceModels.h. Run from the source root (the plan is
// "data\terrain\City_Vectors.svg" there), or name another plan in
// SKARNHOLD_ROAD_PLAN.
#include "city/CityLots.h"
#include "city/ProceduralBuildings.h"
#include "city/RoadMeshes.h"
#include "city/RoadSystem.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/system/Log.h"
#include "tools/fixtures/RoadPieceModels.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
    void Quiet(const char*) {}

    const char* PlanPath()
    {
        const char* named = std::getenv("SKARNHOLD_ROAD_PLAN");
        return named != nullptr ? named : "data\\terrain\\City_Vectors.svg";
    }

    // The engine's device on the recording backend, the piece models and
    // the plan, for as long as one benchmark runs.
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
            if (g_pD3DDevice == nullptr)
                state.SkipWithError("no recording device");
            else if (!LoadSvgRoadSystem(PlanPath()) || g_RoadPaths.empty())
                state.SkipWithError("the road plan could not be read (run from the source root)");
            else
                m_bReady = true;
        }

        ~CCityBench()
        {
            m_pPieces.reset();   // before the device goes, which releases the entity models
            ClearProceduralCity();
            Release3DRoadVertexBuffers();
            ReleaseGroundSurfaceVertexBuffers();
            ClearRoadSystem();
            g_Engine.m_D3D.Shutdown();
            gfx::ClearGraphicsBackendChoice();
            sys::SetLogSink(nullptr);
        }

        bool Ready() const { return m_bReady; }

        // The road surface is appended on every road build, so each build
        // starts from an empty one.
        static void BuildRoads()
        {
            RoadSurfacePoints.clear();
            Create3DRoadVertexBuffers();
        }

    private:
        std::unique_ptr<CFixtureRoadPieces> m_pPieces = std::make_unique<CFixtureRoadPieces>();
        bool                                m_bReady = false;
    };

    void Report(benchmark::State& state)
    {
        state.counters["lots"] = static_cast<double>(g_CityLots.size());
        state.counters["buildings"] = static_cast<double>(g_ProceduralBuildings.size());
        int vertices = 0;
        for (const RoadMeshBuffer& buffer : g_RoadMeshBuffers)
            vertices += buffer.written;
        state.counters["vertices"] = static_cast<double>(vertices);
    }

    void BM_BuildDemoCity(benchmark::State& state)
    {
        CCityBench bench(state);
        if (!bench.Ready())
            return;
        for (auto _ : state)
        {
            CCityBench::BuildRoads();
            GenerateProceduralCity(true);
            CreateGroundSurfaceVertexBuffers();
        }
        Report(state);
    }

    void BM_BuildRoadMeshes(benchmark::State& state)
    {
        CCityBench bench(state);
        if (!bench.Ready())
            return;
        for (auto _ : state)
            CCityBench::BuildRoads();
        Report(state);
    }

    void BM_GenerateLotsAndBuildings(benchmark::State& state)
    {
        CCityBench bench(state);
        if (!bench.Ready())
            return;
        CCityBench::BuildRoads();
        for (auto _ : state)
            GenerateProceduralCity(true);
        Report(state);
    }

    void BM_BuildGroundSurfaces(benchmark::State& state)
    {
        CCityBench bench(state);
        if (!bench.Ready())
            return;
        CCityBench::BuildRoads();
        GenerateProceduralCity(true);
        for (auto _ : state)
            CreateGroundSurfaceVertexBuffers();
        Report(state);
    }
}

BENCHMARK(BM_BuildDemoCity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRoadMeshes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateLotsAndBuildings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildGroundSurfaces)->Unit(benchmark::kMillisecond);
