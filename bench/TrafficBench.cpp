// bench/TrafficBench.cpp
//
// The street nodes of the demo plan (laid with a road template of four lanes
// and two pavements) and one pass of the traffic manager over them, with
// the population already full (the steady state: removal, counting, node
// marks) and with every car and pedestrian still to spawn. The entity table
// is a table of the benchmark's own behind the traffic's services. Run from
// the source root (the plan is "data/terrain/City_Vectors.svg" there).
#include "city/RoadSystem.h"
#include "city/StreetNodes.h"
#include "city/Traffic.h"
#include "city/TrafficServices.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/system/Log.h"
#include "tools/fixtures/RoadTemplate.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
    void Quiet(const char*) {}

    TrafficEntity g_Entities[kTrafficEntitySlots];
    bool          g_Occupied[kTrafficEntitySlots];
    int           g_NextSlot = 0;

    bool GetEntity(int32_t slot, TrafficEntity* out)
    {
        if (slot < 0 || slot >= kTrafficEntitySlots || !g_Occupied[slot])
            return false;
        *out = g_Entities[slot];
        return true;
    }
    void RemoveEntity(int32_t slot) { g_Occupied[slot] = false; }
    bool ModelSize(int32_t, float* size) { *size = 31.0f; return true; }
    int32_t Spawn(int32_t type, float x, float y, float z, uint8_t)
    {
        while (g_NextSlot < kTrafficEntitySlots && g_Occupied[g_NextSlot])
            ++g_NextSlot;
        if (g_NextSlot >= kTrafficEntitySlots)
            return -1;
        g_Entities[g_NextSlot] = { type, x, y, z, true, false, false };
        g_Occupied[g_NextSlot] = true;
        return g_NextSlot;
    }
    bool No() { return false; }
    void Heading(int32_t, float) {}
    void Node(int32_t, int32_t) {}
    void Weapon(int32_t, int32_t) {}
    void Target(int32_t) {}

    void EmptyTable()
    {
        memset(g_Occupied, 0, sizeof(g_Occupied));
        g_NextSlot = 0;
    }


    bool LoadDemoPlan()
    {
        sys::SetLogSink(&Quiet);
        std::ifstream in("data/terrain/City_Vectors.svg", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!ReadSvgRoadPlan("City", text.str().c_str()) || g_RoadPaths.empty())
            return false;
        g_fRoadWidth = 110.0f;
        if (pEntityModels[kRoadTemplateModel][0] == nullptr)
            pEntityModels[kRoadTemplateModel][0] = MakeFourLaneRoadTemplate();
        g_TrafficServices = { &No, &No, &GetEntity, &RemoveEntity, &ModelSize, &Spawn, &Heading, &Node, &Weapon,
                              &Target, kGameTrafficServices.m_pfnGetGameplayMode };
        return true;
    }

    void BM_GenerateStreetNodes(benchmark::State& state)
    {
        if (!LoadDemoPlan())
        {
            state.SkipWithError("the road plan could not be read (run from the source root)");
            return;
        }
        for (auto _ : state)
        {
            GenerateStreetNodes();
            benchmark::DoNotOptimize(g_VehicleNodes.data());
        }
        state.counters["vehicle_nodes"] = static_cast<double>(g_VehicleNodes.size());
        state.counters["human_nodes"] = static_cast<double>(g_HumanNodes.size());
    }
    BENCHMARK(BM_GenerateStreetNodes)->Unit(benchmark::kMillisecond);

    // One pass; range(0) 1: the population is full already, 0: all of it
    // spawns in this pass.
    void BM_TrafficManagerPass(benchmark::State& state)
    {
        if (!LoadDemoPlan())
        {
            state.SkipWithError("the road plan could not be read (run from the source root)");
            return;
        }
        GenerateStreetNodes();
        const VehicleNode& middle = g_VehicleNodes[g_VehicleNodes.size() / 2];
        g_Engine.m_vViewPosition = -D3DXVECTOR3(middle.x, 1525.0f, middle.z);
        gv_traffic_num_vehicles_requested = 30.0f;
        gv_traffic_num_civilians_requested = 25.0f;
        const bool full = state.range(0) == 1;
        EmptyTable();
        ClearCityNodeFlags();
        g_TrafficLastPassTime = -1.0e12;
        UpdateTrafficManager();   // fills the table
        double when = 0.0;
        for (auto _ : state)
        {
            if (!full)
            {
                state.PauseTiming();
                EmptyTable();
                ClearCityNodeFlags();
                state.ResumeTiming();
            }
            g_TrafficLastPassTime = when - 1.0e9;
            UpdateTrafficManager();
            when += 1.0;
        }
        state.counters["spawned"] = g_TrafficLastPass.vehiclesSpawned + g_TrafficLastPass.pedestriansSpawned;
    }
    BENCHMARK(BM_TrafficManagerPass)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
}
