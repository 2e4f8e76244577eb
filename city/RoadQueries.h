// city/RoadQueries.h
//
// Read-only questions over the road tables (city/RoadSystem.h): a random
// point on a road (the spectator camera's road tour), the nearest centre-line
// sample to a point (entity path finding), and a family of segment and road
// queries beside them: clamped sample reads, crossings of a 2D line with the
// centre lines or the edges, circle crossings, and the building of a
// straight road.
//
// All work in the ground plane (x and z) unless they say otherwise, with the
// road tables' single-precision rules. GetRandomRoadNode draws from the
// program's one generator (platform/system/Random.h) and so advances the
// sequence that seeded generation relies on: call it only where a draw is
// meant. Main thread only.
#pragma once

#include "city/RoadSystem.h"

#include "platform/d3d9/D3D9Types.h"

const float kNoRoadNode        = -9999.0f;   // each coordinate of "no road point"
const int   kRandomRoadSamples = 40;         // samples 0..39 are drawn; the last never

// A random sample of a random segment of a random road, at the road height:
// three draws (road, segment, sample). Without roads, or when the drawn road
// has no segment, (kNoRoadNode, kNoRoadNode, kNoRoadNode); no draw is made
// without roads, one when the road is empty.
void GetRandomRoadNode(D3DXVECTOR3* out);

// The centre-line sample nearest to (x, z) among the segments whose bounds
// hold the point (boundary included) within roads whose bounds hold it; the
// point itself when no segment's bounds hold it.
void FindNearestRoadSample(D3DXVECTOR3* out, float x, float y, float z);

// Sample, edge and side entry reads; index clamped to 0..40, side 1 = left,
// anything else = right.
void GetSegmentPoint(D3DXVECTOR3* out, int index, const RoadSegment& segment);
void GetSegmentEdgePoint(D3DXVECTOR3* out, int index, const RoadSegment& segment, int side);
void GetSegmentSideEntry(D3DXVECTOR4* out, int index, const RoadSegment& segment, int side);

// The first crossing of the segment's centre line with the 2D segment
// (x1, z1)-(x2, z2), at the crossed piece's start height.
bool IntersectSegmentWithLine(const RoadSegment& segment, float x1, float z1, float x2, float z2,
                              D3DXVECTOR3* point);

// Where one segment's centre line crosses the circle, at most capacity
// points (a pair only when both fit); returns the count.
int FindSegmentCircleCrossings(D3DXVECTOR3* points, const RoadSegment& segment, float cx, float cz, float radius,
                               int capacity);

// The crossing of the 2D segment (x1, z1)-(x2, z2) with any road edge (left
// before right), or any centre line, nearest to (x1, z1); false when none.
bool FindNearestEdgeCrossing(float x1, float z1, float x2, float z2, D3DXVECTOR3* point, float* distance);
bool FindNearestCentreLineCrossing(float x1, float z1, float x2, float z2, D3DXVECTOR3* point, float* distance);

// Walks the road's curves in steps of about one unit: entry is the midpoint
// of the last step that enters the circle, with inner two radii further
// along; a step that leaves the circle sets inner to its midpoint. False
// when no step crossed the circle (entry and inner untouched).
bool FindRoadCircleCrossing(const RoadPath& road, const D3DXVECTOR3& centre, float radius, D3DXVECTOR3* entry,
                            D3DXVECTOR3* inner);

// Appends a road of one straight segment between the two points, taken as
// plan points less the plan offsets (not divided by the scale nor
// mirrored); its edges and sides are left empty.
void AddStraightRoad(const D3DXVECTOR3& from, const D3DXVECTOR3& to);
