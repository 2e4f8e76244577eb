// bench/EnvironmentCacheBench.cpp
//
// How long the environment cache's body takes to write and to read (checks
// included) at the demo city's size: 4,606 buildings, 16,066 pedestrian
// nodes, 32,132 vehicle nodes and 48 traffic-light controllers, made up in
// memory (links to the next node, every index in range), so the figure is
// the reader's own cost and not the disk's.
#include "city/EnvironmentCache.h"
#include "city/RoadSystem.h"
#include "platform/d3d9/D3DXMath.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    const int kBuildings = 4606, kHumans = 16066, kVehicles = 32132, kControllers = 48;

    template <typename Node>
    void LinkRow(std::vector<Node>* nodes, int count)
    {
        nodes->assign(static_cast<size_t>(count), Node{});
        for (int i = 0; i < count; ++i)
        {
            Node& n = (*nodes)[static_cast<size_t>(i)];
            n.x = static_cast<float>(i);
            n.forwardNode = i + 1 < count ? i + 1 : -1;
            n.backwardNode = i > 0 ? i - 1 : -1;
            n.index = i;
        }
    }

    std::vector<uint8_t> DemoSizedBody()
    {
        g_ProceduralBuildings.assign(kBuildings, ProceduralBuilding{});
        for (int i = 0; i < kBuildings; ++i)
            g_ProceduralBuildings[static_cast<size_t>(i)].typeIndex = i % kBuildingTypeCount;
        LinkRow(&g_HumanNodes, kHumans);
        LinkRow(&g_VehicleNodes, kVehicles);
        g_RoadIntersections.assign(kControllers, RoadIntersection{});
        g_TrafficLightControllers.assign(kControllers, TrafficLightController{});
        for (int i = 0; i < kControllers; ++i)
        {
            TrafficLightController& c = g_TrafficLightControllers[static_cast<size_t>(i)];
            c.intersectionIndex = i;
            c.lightCount = 4;
            for (TrafficLight& l : c.lights)
                D3DXMatrixIdentity(&l.stopZoneTransform);
        }
        std::vector<uint8_t> body;
        WriteEnvironmentCache(&body);
        return body;
    }

    void BM_WriteEnvironmentCache(benchmark::State& state)
    {
        DemoSizedBody();
        for (auto _ : state)
        {
            std::vector<uint8_t> body;
            WriteEnvironmentCache(&body);
            benchmark::DoNotOptimize(body.data());
        }
    }
    BENCHMARK(BM_WriteEnvironmentCache)->Unit(benchmark::kMillisecond);

    void BM_ReadEnvironmentCache(benchmark::State& state)
    {
        const std::vector<uint8_t> body = DemoSizedBody();
        for (auto _ : state)
        {
            EnvironmentCacheBody staged;
            size_t consumed = 0;
            if (!ReadEnvironmentCache(body.data(), body.size(), "bench.dat", &staged, &consumed))
                state.SkipWithError("the body was refused");
            benchmark::DoNotOptimize(staged.humanNodes.data());
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
    }
    BENCHMARK(BM_ReadEnvironmentCache)->Unit(benchmark::kMillisecond);
}
