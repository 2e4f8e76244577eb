/*
 * Buckets every road segment into each grid cell its x/z bounds cover, so that a box search visits
 * only nearby segments. Build keeps a pointer to the road table, sizes the cells from the median
 * segment extent, counts the entries of each cell and then places them in one flat array, found
 * through the prefix sums in m_CellStart. CollectSegmentsNear walks the cells under a box, skips
 * repeats with a per-segment query stamp, keeps the segments whose bounds meet the box and sorts
 * them by road, then segment. Build must run before any query, and the table it was given must
 * stay alive and unchanged while queries run.
 */
#include "city/CityFloatRules.h"

#include "city/RoadPlanGrid.h"

#include "engine/FloatToInt.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Road first, then segment: the table order every answer is returned in, whatever order the
    // cells were visited in.
    bool LessInTableOrder(const RoadSegmentRef& a, const RoadSegmentRef& b)
    {
        return a.road != b.road ? a.road < b.road : a.segment < b.segment;
    }
}

// The cell is about the size of a typical segment's bounds, and never so
// small that the grid has more than kMaxCellsPerSide cells a side.
void CRoadPlanGrid::Build(const std::vector<RoadPath>& roads)
{
    m_pRoads = &roads;
    // One entry per road for its first segment's global number, plus one more holding the total
    // segment count.
    m_FirstSegment.assign(roads.size() + 1, 0);
    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
    std::vector<float> sizes;
    uint32_t count = 0;
    for (size_t r = 0; r < roads.size(); ++r)
    {
        m_FirstSegment[r] = count;
        for (const RoadSegment& s : roads[r].segments)
        {
            // The first segment seeds the bounds and later ones widen them; with no segments at
            // all the bounds stay at zero.
            minX = count == 0 ? s.boundsMin.x : std::min(minX, s.boundsMin.x);
            minZ = count == 0 ? s.boundsMin.z : std::min(minZ, s.boundsMin.z);
            maxX = count == 0 ? s.boundsMax.x : std::max(maxX, s.boundsMax.x);
            maxZ = count == 0 ? s.boundsMax.z : std::max(maxZ, s.boundsMax.z);
            sizes.push_back(std::max(s.boundsMax.x - s.boundsMin.x, s.boundsMax.z - s.boundsMin.z));
            ++count;
        }
    }
    m_FirstSegment[roads.size()] = count;
    m_SeenStamp.assign(count, 0);
    m_Query = 0;
    m_MinX = minX;
    m_MinZ = minZ;
    const float extent = std::max(maxX - minX, maxZ - minZ);
    // The median size, which a few very long segments do not sway.
    float typical = 1.0f;
    if (!sizes.empty())
    {
        // A partial sort that places the upper median: for sizes {2, 40, 4, 10}, index 2 holds 10.
        std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
        typical = sizes[sizes.size() / 2];
    }
    // For example, a typical size of 12 on a plan 20480 wide gives cells of 20, since 20480 / 1024
    // = 20 is larger.
    m_CellSize = std::max({ typical, extent / static_cast<float>(kMaxCellsPerSide), 1.0f });
    // A few segments far larger than the rest would each fill many cells:
    // the cells grow until the entries stay within a bound of the segments.
    const uint64_t kMaxEntries = 16u * static_cast<uint64_t>(count) + 65536u;
    for (;;)
    {
        // With cells of 20 over a width of 100, this gives 5 + 1 = 6 columns.
        m_Columns = CheckedFloatToInt((maxX - minX) / m_CellSize, 0, kMaxCellsPerSide - 1) + 1;
        m_Rows = CheckedFloatToInt((maxZ - minZ) / m_CellSize, 0, kMaxCellsPerSide - 1) + 1;
        uint64_t entries = 0;
        for (const RoadPath& road : roads)
            for (const RoadSegment& s : road.segments)
                entries += static_cast<uint64_t>(CellColumn(s.boundsMax.x) - CellColumn(s.boundsMin.x) + 1) *
                           static_cast<uint64_t>(CellRow(s.boundsMax.z) - CellRow(s.boundsMin.z) + 1);
        // A single cell always ends the doubling, even if the bound is still exceeded.
        if (entries <= kMaxEntries || (m_Columns == 1 && m_Rows == 1))
            break;
        m_CellSize *= 2.0f;
    }

    // Two passes: count the entries of each cell, then place them.
    const size_t cells = static_cast<size_t>(m_Columns) * static_cast<size_t>(m_Rows);
    // Pass 0 counts each cell's entries into slot c + 1, so that after the prefix sum slot c holds
    // where that cell's entries start.
    m_CellStart.assign(cells + 1, 0);
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<uint32_t> next;
        if (pass == 1)
        {
            // Counts [0, 3, 0, 2] become the starts [0, 3, 3, 5].
            for (size_t c = 0; c < cells; ++c)
                m_CellStart[c + 1] += m_CellStart[c];
            m_Entries.resize(m_CellStart[cells]);
            // A write cursor per cell, starting at each cell's first slot.
            next.assign(m_CellStart.begin(), m_CellStart.end() - 1);
        }
        for (uint32_t r = 0; r < roads.size(); ++r)
            for (uint32_t i = 0; i < roads[r].segments.size(); ++i)
            {
                const RoadSegment& s = roads[r].segments[i];
                for (int row = CellRow(s.boundsMin.z); row <= CellRow(s.boundsMax.z); ++row)
                    for (int column = CellColumn(s.boundsMin.x); column <= CellColumn(s.boundsMax.x); ++column)
                    {
                        const size_t cell = static_cast<size_t>(row) * m_Columns + column;
                        if (pass == 0)
                            ++m_CellStart[cell + 1];
                        else
                            m_Entries[next[cell]++] = RoadSegmentRef{ r, i };
                    }
            }
    }
}

void CRoadPlanGrid::CollectSegmentsNear(float minX, float minZ, float maxX, float maxZ,
                                        std::vector<RoadSegmentRef>* out)
{
    out->clear();
    if (m_pRoads == nullptr || m_Entries.empty())
        return;
    // Stamps are compared with the current query number; when that number wraps to 0, every stamp
    // is cleared and counting starts again at 1, so that no old stamp matches.
    if (++m_Query == 0)
    {
        std::fill(m_SeenStamp.begin(), m_SeenStamp.end(), 0u);
        m_Query = 1;
    }
    // The cell lookups clamp a box lying partly outside the plan onto the edge cells; the bounds
    // test below rejects segments that do not actually meet the box.
    for (int row = CellRow(minZ); row <= CellRow(maxZ); ++row)
        for (int column = CellColumn(minX); column <= CellColumn(maxX); ++column)
        {
            const size_t cell = static_cast<size_t>(row) * m_Columns + column;
            for (uint32_t e = m_CellStart[cell]; e < m_CellStart[cell + 1]; ++e)
            {
                const RoadSegmentRef ref = m_Entries[e];
                // A segment's global number is its road's first segment number plus its index
                // within the road.
                uint32_t& seen = m_SeenStamp[m_FirstSegment[ref.road] + ref.segment];
                if (seen == m_Query)
                    continue;
                seen = m_Query;
                const RoadSegment& s = (*m_pRoads)[ref.road].segments[ref.segment];
                if (s.boundsMax.x >= minX && s.boundsMin.x <= maxX && s.boundsMax.z >= minZ && s.boundsMin.z <= maxZ)
                    out->push_back(ref);
            }
        }
    // A segment seen in several cells was taken only once, but cells are visited row by row, so
    // the results are sorted back into table order here.
    std::sort(out->begin(), out->end(), LessInTableOrder);
}

int CRoadPlanGrid::CellColumn(float x) const
{
    // For example, with m_MinX at -50 and cells of 20, x = 15 gives 3.25, which falls in column 3.
    return CheckedFloatToInt((x - m_MinX) / m_CellSize, 0, m_Columns - 1);
}

int CRoadPlanGrid::CellRow(float z) const
{
    return CheckedFloatToInt((z - m_MinZ) / m_CellSize, 0, m_Rows - 1);
}
