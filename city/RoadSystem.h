// city/RoadSystem.h
//
// The city's road tables, read from the SVG road plan at world start. Every
// path of the plan is one road (RoadPath) made of cubic Bezier segments
// (RoadSegment), each sampled at 41 points in world space with its two edges
// and side vectors; every place where two roads cross is an intersection
// (RoadIntersection) with its exits, cross lines and corners. The 3D road
// builder adds the road-surface triangles (RoadSurfacePoints), from which the
// city generator cuts its lots.
//
// The tables are global, emptied and refilled at every load of the plan, and
// unchanged in between. Main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

const int kRoadSegmentSamples    = 41;
const int kMaxIntersectionExits  = 8;
const int kMaxIntersectionCorners = 8;   // at most 7 used

struct RoadSegment
{
    D3DXVECTOR3 start;                           // plan coordinates (x, 0, y)
    D3DXVECTOR3 end;
    D3DXVECTOR3 control1;
    D3DXVECTOR3 control2;
    D3DXVECTOR3 samples[kRoadSegmentSamples];    // world space
    D3DXVECTOR3 leftEdge[kRoadSegmentSamples];
    D3DXVECTOR3 rightEdge[kRoadSegmentSamples];
    D3DXVECTOR4 leftSide[kRoadSegmentSamples];   // side vector and width
    D3DXVECTOR4 rightSide[kRoadSegmentSamples];
    D3DXVECTOR3 boundsMin;
    D3DXVECTOR3 boundsMax;
    float       length;
};

struct RoadPath
{
    std::vector<RoadSegment> segments;   // in the order of the path's commands
    D3DXVECTOR3              boundsMin;
    D3DXVECTOR3              boundsMax;
};

struct RoadIntersection
{
    D3DXVECTOR3 position;
    float       radius;                                      // 131.5
    int32_t     exitCount;                                   // 0..8
    D3DXVECTOR3 exits[kMaxIntersectionExits];
    D3DXVECTOR3 crossLines[kMaxIntersectionExits][2];
    int32_t     cornerCount;                                 // 0..7
    D3DXVECTOR3 corners[kMaxIntersectionCorners];
};

extern std::vector<RoadPath>         g_RoadPaths;           // a road's index is its place here
extern std::vector<RoadIntersection> g_RoadIntersections;   // in the order found
extern std::vector<D3DXVECTOR3>      RoadSurfacePoints;     // three per road-surface triangle
