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
// The plan. Only a path's leading absolute move ("M x,y") and its absolute
// cubic commands ("C x1,y1 x2,y2 x,y", the comma directly after each x) are
// read; every other command and every pair that continues a "C" without
// repeating the letter is skipped and does not move the current point. A
// number that cannot be read, or lies beyond kMaxPlanCoordinate, leaves its
// coordinate at 0 (a line names the road and the first such number). Only
// paths that are direct children of the root count; a path without "d" is a
// road without segments, and a root without "viewBox" gives the view box
// zeros (both with a warning line). A path without length (all its points
// equal) or one that repeats an earlier path point for point is dropped with
// a line. The work of a load is bounded: a plan with more curves than
// kMaxPlanSegments, a path with more than kMaxRoadSegments, or more crossings
// than kMaxPlanIntersections is refused whole with a line naming the limit.
//
// Plan to world: a plan point (x, y) is kept as (x, 0, y); world x = (x +
// g_fRoadPlanOffsetX) x g_fRoadPlanScale, world z = -(y + g_fRoadPlanOffsetY)
// x g_fRoadPlanScale, world y = kRoadHeight. All of it is single precision
// and deterministic (city/CityFloatRules.h): intersections found twice (once
// from each road) are merged only when both findings agree to the last bit.
//
// The tables are global, emptied and refilled at every load of the plan, and
// unchanged in between (but for the road-surface points). A failed load
// leaves them empty. Main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

const int   kRoadSegmentSamples     = 41;       // t = 0, 0.025, ... 0.9999996
const int   kRoadSegmentPieces      = kRoadSegmentSamples - 1;
const float kRoadSampleStep         = 0.025f;
const int   kMaxIntersectionExits   = 8;
const int   kMaxIntersectionCorners = 8;        // at most 7 used
const int   kMaxCornerSearchExits   = 4;        // only the first four exits make corners
const int   kMaxCircleCrossings     = 32;
const float kRoadHeight             = 1523.5f;  // the city's ground height
const float kIntersectionRadius     = 131.5f;
const float kMinExitSpacing         = 5.0f;     // exits closer than this are one exit
const float kCrossLineReach         = 1.25f;    // x the radius, to each side of an exit
const float kInitialRoadWidth       = 131.5f;   // until the 3D road builder sets 110
const float kNoIntersectionDistance = -1.0f;
const float kMaxPlanCoordinate      = 1.0e6f;   // larger plan numbers count as unreadable
const int   kMaxPlanSegments        = 131072;   // curves in all; a larger plan is refused whole
const int   kMaxRoadSegments        = 4096;     // curves of one path; a longer path refuses the plan
const int   kMaxPlanIntersections   = 65536;    // crossings; a plan with more is refused whole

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
    D3DXVECTOR3 boundsMin;                       // the samples widened by the road width
    D3DXVECTOR3 boundsMax;
    float       length;                          // along the samples
};

struct RoadPath
{
    std::vector<RoadSegment> segments;   // in the order of the path's commands
    D3DXVECTOR3              boundsMin;  // (99999, ...) while there is no segment
    D3DXVECTOR3              boundsMax;  // (-99999, ...)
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

// The mapping of the plan to the world (set by the editor, recorded with the
// saved world) and the road width: the distance from a centre line to each
// edge, also the margin of every segment's bounds.
extern float g_fRoadPlanOffsetX;    // -16.872
extern float g_fRoadPlanOffsetY;    // -16.1322
extern float g_fRoadPlanScale;      // 800
extern float g_fRoadWidth;          // kInitialRoadWidth
extern float g_RoadPlanViewBox[4];  // minimum x, minimum y, width, height; kept, not used

// Reads the plan file at path (a Windows-style name) into the road tables.
// False when no path is given (tables untouched), or the file cannot be read
// as XML or has no root element (tables empty); true otherwise, also for a
// plan without roads.
bool LoadSvgRoadSystem(const char* path);
// The same for plan text already in memory; name is used in the messages.
bool ReadSvgRoadPlan(const char* name, const char* text);
// Empties the roads, the intersections and the road-surface points.
void ClearRoadSystem();

// Segments.
D3DXVECTOR3 EvaluateBezier(float t, const D3DXVECTOR3& p0, const D3DXVECTOR3& c1, const D3DXVECTOR3& c2,
                           const D3DXVECTOR3& p3);
D3DXVECTOR3 SvgToWorld(float t, const RoadSegment& segment);
// Fills the plan points, samples, bounds and length; not the edges and sides.
void        InitRoadSegment(RoadSegment* segment, float startX, float startY, float endX, float endY,
                            float control1X, float control1Y, float control2X, float control2Y);
// The side vector of the ground direction from p to q, (d.z, 0, -d.x).
D3DXVECTOR3 GetRoadPerpendicular(const D3DXVECTOR3& p, const D3DXVECTOR3& q);
// The first crossing of the two sample polylines in the ground plane (a's
// pieces first); directions point from each piece's end to its start.
bool        IntersectRoadSegments(const RoadSegment& a, const RoadSegment& b, D3DXVECTOR3* point,
                                  D3DXVECTOR3* directionA, D3DXVECTOR3* directionB);

// Intersections.
int   FindIntersectionAt(const D3DXVECTOR3& point);   // exact match, or -1
// Where the road centre lines cross the circle in the ground plane, at most
// kMaxCircleCrossings points (y = kRoadHeight); returns the count.
int   FindCircleCrossings(const D3DXVECTOR3& centre, float radius, D3DXVECTOR3 points[kMaxCircleCrossings]);
// The same for one segment, appended after *count points.
void  AddCircleCrossings(const RoadSegment& segment, const D3DXVECTOR3& centre, float radius,
                         D3DXVECTOR3 points[kMaxCircleCrossings], int* count);
// Appends the exit unless there are 8 or one lies within kMinExitSpacing.
void  AddIntersectionExit(RoadIntersection* intersection, const D3DXVECTOR3& point);
// The distance to the nearest intersection (the first on a tie) and its
// index; kNoIntersectionDistance, index untouched, when there is none.
float FindNearestIntersection(const D3DXVECTOR3& point, int* index);
