// A road plan is outside input: any text must load or be refused with a
// message, the tables must stay within their bounds (exits, corners, finite
// samples), and the queries and the debug drawing must run over whatever was
// loaded. Any number of curves is taken: the plan's own limits bound the
// work of a load.
#include "city/RoadDebugDraw.h"
#include "city/RoadQueries.h"
#include "city/RoadSystem.h"
#include "engine/ConsoleVariables.h"
#include "engine/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
    void DropLines(const LineVertex*, int32_t) {}
    bool NoCursor(float*, float*) { return false; }
    void Origin(D3DXVECTOR3* position) { *position = D3DXVECTOR3(); }

    bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        BuildFastSqrtTable();
        g_RoadDebugServices = {&NoCursor, &Origin, &DropLines};
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadSvgRoadPlan("fuzz.svg", text.c_str());

    for (const RoadPath& road : g_RoadPaths)
        for (const RoadSegment& segment : road.segments)
            for (int k = 0; k < kRoadSegmentSamples; ++k)
                if (!Finite(segment.samples[k]) || !Finite(segment.leftEdge[k]) || !Finite(segment.rightEdge[k]))
                    __builtin_trap();
    for (const RoadIntersection& intersection : g_RoadIntersections)
        if (intersection.exitCount < 0 || intersection.exitCount > kMaxIntersectionExits ||
            intersection.cornerCount < 0 || intersection.cornerCount > kMaxIntersectionCorners - 1)
            __builtin_trap();

    D3DXVECTOR3 node;
    GetRandomRoadNode(&node);
    FindNearestRoadSample(&node, node.x, node.y, node.z);
    for (float level : {1.0f, 2.0f, 3.0f, 5.0f})
    {
        gv_debug_roads = level;
        DrawRoadNetworkDebug();
    }
    return 0;
}
