// city/RoadPlanGrid.h
//
// A uniform grid over the road plan's segments, by their world bounds in x
// and z, so that the searches of the plan's load look only at segments that
// share cells with what they look for: the crossing search compares a
// segment only with those whose bounds meet its own (the only ones it can
// cross), and the circle search of an intersection's exits only visits the
// segments near the circle. Its cost so grows with the segments and their
// crossings, not with the square of the segments.
//
// Every answer comes back in the order of the road tables (road, then
// segment), so a search over the grid finds what a search over every
// segment finds, in the same order, to the last bit.
//
// Built once per load from g_RoadPaths, after the segments are made and
// before any search; it holds indices, not pointers. Main thread only.
#pragma once

#include "city/RoadSystem.h"

#include <cstdint>
#include <vector>

struct RoadSegmentRef
{
    uint32_t road;
    uint32_t segment;
};

class CRoadPlanGrid
{
public:
    void Build(const std::vector<RoadPath>& roads);

    // The segments whose bounds meet the box (x and z), in table order.
    void CollectSegmentsNear(float minX, float minZ, float maxX, float maxZ, std::vector<RoadSegmentRef>* out);

private:
    static const int kMaxCellsPerSide = 1024;

    int  CellColumn(float x) const;
    int  CellRow(float z) const;

    const std::vector<RoadPath>* m_pRoads = nullptr;
    float                        m_MinX = 0.0f;
    float                        m_MinZ = 0.0f;
    float                        m_CellSize = 1.0f;
    int                          m_Columns = 1;
    int                          m_Rows = 1;
    std::vector<uint32_t>        m_CellStart;   // entries of cell c: [m_CellStart[c], m_CellStart[c + 1])
    std::vector<RoadSegmentRef>  m_Entries;
    std::vector<uint32_t>        m_FirstSegment;   // per road: its first segment's number over all roads
    std::vector<uint32_t>        m_SeenStamp;      // per segment: the query that last took it
    uint32_t                     m_Query = 0;
};
