// bench/RoadPlanBench.cpp
//
// How long the demo world's road plan takes to read (per road), how the read
// time grows with the plan (1,000 to 100,000 paths of a made-up town whose
// crossings grow with its roads: it should grow about linearly), and how long
// the partitioner takes to triangulate polygons of it (per polygon vertex).
// The polygons are the road strips of the plan: each segment's left edge out
// and right edge back, 82 points. Run from the source root (the plan is
// "data\terrain\City_Vectors.svg" there), or name another plan in
// SKARNHOLD_ROAD_PLAN.
#include "city/PolygonPartitioner.h"
#include "city/RoadSystem.h"
#include "engine/GeometryHelpers.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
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

    // A made-up town of the given number of paths: on a square of blocks,
    // each block holds two curves crossing near its centre as an X, so the
    // crossings grow with the paths (one for every two). Every town has the
    // same density, that of the largest (100,000 paths in 56 plan units,
    // 44.8 km, inside the terrain): a smaller town is a smaller patch of
    // it, so each road meets as many neighbours at every size and the read
    // time per road compares like with like. The town is centred on the
    // plan's origin, like the demo plan. The curves run askew to the
    // axes, and cross away from their middle sample: the crossing test works
    // in single precision, and a piece nearly parallel to an axis, or a
    // crossing on a sample that two pieces share, can be missed by a
    // rounding error (the demo plan is drawn the same way).
    const int kLargestTownSide = 224;   // blocks a side for 100,000 paths

    std::string MadeUpPlan(int paths)
    {
        const int blocks = (paths + 1) / 2;
        int side = 1;
        while (side * side < blocks)
            ++side;
        const double spacing = 56.0 / kLargestTownSide;
        const double west = 16.872 - spacing * (side - 1) / 2.0;
        const double north = 16.1322 - spacing * (side - 1) / 2.0;
        const double h = 0.25 * spacing, third = 0.08 * spacing, wiggle = 0.02 * spacing, off = 0.0123 * spacing;
        std::string text = "<svg viewBox=\"0 0 1000 1000\">\n";
        char d[256];
        for (int p = 0; p < paths; ++p)
        {
            const double x = west + spacing * ((p / 2) % side);
            const double y = north + spacing * ((p / 2) / side);
            if (p % 2 == 0)   // north-west to south-east
                snprintf(d, sizeof d, "M%.6f,%.6f C%.6f,%.6f %.6f,%.6f %.6f,%.6f", x - h, y - h, x - third,
                         y - third + wiggle, x + third, y + third - wiggle, x + h, y + h);
            else              // south-west to north-east, shifted off the first one's middle
                snprintf(d, sizeof d, "M%.6f,%.6f C%.6f,%.6f %.6f,%.6f %.6f,%.6f", x - h + off, y + h,
                         x - third + off, y + third + wiggle, x + third + off, y - third - wiggle, x + h + off, y - h);
            text += std::string("<path d=\"") + d + "\"/>\n";
        }
        return text + "</svg>\n";
    }

    // Argument: the number of paths.
    void BM_ReadMadeUpPlan(benchmark::State& state)
    {
        BuildFastSqrtTable();
        g_fRoadWidth = kInitialRoadWidth;
        const std::string plan = MadeUpPlan(static_cast<int>(state.range(0)));
        for (auto _ : state)
            if (!ReadSvgRoadPlan("made-up", plan.c_str()))
            {
                state.SkipWithError("the made-up plan was refused");
                return;
            }
        state.counters["roads"] = static_cast<double>(g_RoadPaths.size());
        state.counters["intersections"] = static_cast<double>(g_RoadIntersections.size());
        state.counters["s_per_road"] = benchmark::Counter(static_cast<double>(g_RoadPaths.size()), kTimePer);
        ClearRoadSystem();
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
BENCHMARK(BM_ReadMadeUpPlan)->Arg(1000)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateRoadStrips)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
