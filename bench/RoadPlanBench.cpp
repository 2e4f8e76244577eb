// bench/RoadPlanBench.cpp
//
// How long the demo world's road plan takes to read (per road) and how long
// the partitioner takes to triangulate polygons of it (per polygon vertex).
// The polygons are the road strips of the plan: each segment's left edge out
// and right edge back, 82 points. Run from the source root (the plan is
// "data\terrain\City_Vectors.svg" there), or name another plan in
// SKARNHOLD_ROAD_PLAN.
#include "city/PolygonPartitioner.h"
#include "city/RoadSystem.h"
#include "engine/GeometryHelpers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
    const char* PlanPath()
    {
        const char* named = std::getenv("SKARNHOLD_ROAD_PLAN");
        return named != nullptr ? named : "data\\terrain\\City_Vectors.svg";
    }

    bool LoadPlan(benchmark::State& state)
    {
        BuildFastSqrtTable();
        g_fRoadWidth = kInitialRoadWidth;
        if (LoadSvgRoadSystem(PlanPath()) && !g_RoadPaths.empty())
            return true;
        state.SkipWithError("the road plan could not be read (run from the source root)");
        return false;
    }

    std::vector<PartitionPolygon> RoadStrips()
    {
        std::vector<PartitionPolygon> strips;
        for (const RoadPath& road : g_RoadPaths)
            for (const RoadSegment& segment : road.segments)
            {
                PartitionPolygon strip;
                // Right of the direction of travel first: counter-clockwise in (x, z).
                for (int k = 0; k < kRoadSegmentSamples; ++k)
                    strip.points.push_back({segment.rightEdge[k].x, segment.rightEdge[k].z});
                for (int k = kRoadSegmentSamples - 1; k >= 0; --k)
                    strip.points.push_back({segment.leftEdge[k].x, segment.leftEdge[k].z});
                PolygonPartitioner::SetOrientation(&strip, PolygonPartitioner::kCounterClockwise);
                strips.push_back(strip);
            }
        return strips;
    }

    const benchmark::Counter::Flags kTimePer =
        benchmark::Counter::Flags(benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    void BM_ReadRoadPlan(benchmark::State& state)
    {
        if (!LoadPlan(state))
            return;
        for (auto _ : state)
            benchmark::DoNotOptimize(LoadSvgRoadSystem(PlanPath()));
        state.counters["roads"] = static_cast<double>(g_RoadPaths.size());
        state.counters["intersections"] = static_cast<double>(g_RoadIntersections.size());
        state.counters["s_per_road"] = benchmark::Counter(static_cast<double>(g_RoadPaths.size()), kTimePer);
    }

    // Argument: 0 ear clipping (the city's default), 1 monotone pieces, 2 minimum weight.
    void BM_TriangulateRoadStrips(benchmark::State& state)
    {
        if (!LoadPlan(state))
            return;
        const std::vector<PartitionPolygon> strips = RoadStrips();
        double vertices = 0.0;
        for (const PartitionPolygon& strip : strips)
            vertices += strip.Count();
        int failures = 0;
        for (auto _ : state)
            for (const PartitionPolygon& strip : strips)
            {
                PartitionPolygonList triangles;
                int done = 0;
                if (state.range(0) == 1)
                    done = PolygonPartitioner::TriangulateByMonotonePieces(strip, &triangles);
                else if (state.range(0) == 2)
                    done = PolygonPartitioner::TriangulateByMinimumWeight(strip, &triangles);
                else
                    done = PolygonPartitioner::TriangulateByEarClipping(strip, &triangles);
                failures += done == 0;
                benchmark::DoNotOptimize(triangles);
            }
        state.counters["polygons"] = static_cast<double>(strips.size());
        state.counters["failed"] = static_cast<double>(failures) / static_cast<double>(state.iterations());
        state.counters["s_per_vertex"] = benchmark::Counter(vertices, kTimePer);
    }
}

BENCHMARK(BM_ReadRoadPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateRoadStrips)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
