// world/HitGrid.h
//
// A bucket grid over the entity-grid cells (physics/EntityGrid.h), for the
// searches that want every item whose cell lies within a few cells of a
// point: the projectile hit tests over entities and markers. Items are
// numbers (an entity slot, a marker index) with their cell; the grid sorts
// them into square buckets of kHitGridBlock cells, and Gather hands back
// those within the reach, bucket by bucket (ascending within a bucket, not
// across buckets: a caller that needs the scan's order among equals breaks
// ties by number).
//
// Build: Begin, Add every item, Finish. The storage is fixed (Capacity
// items, a bucket table of the whole world); nothing is allocated.
//
// Threads: main thread only.
#pragma once

#include "entities/EntityGrid.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

const int kHitGridBlock = 8;                                      // cells a side of one bucket
const int kHitGridBlocks = kEntityGridMaxCell / kHitGridBlock + 1;   // buckets a side
const int kHitGridBuckets = kHitGridBlocks * kHitGridBlocks;

template <int Capacity>
class CHitGrid
{
public:
    void Begin() { m_Count = 0; }

    // False (and the item left out) when the grid is full.
    bool Add(int32_t number, int cellX, int cellZ)
    {
        if (m_Count >= Capacity)
            return false;
        m_Items[m_Count++] = Item{ number, static_cast<int16_t>(cellX), static_cast<int16_t>(cellZ) };
        return true;
    }

    void Finish()
    {
        memset(m_Start, 0, sizeof(m_Start));
        for (int i = 0; i < m_Count; ++i)
            ++m_Start[BucketOf(m_Items[i]) + 1];
        for (int b = 0; b < kHitGridBuckets; ++b)
            m_Start[b + 1] += m_Start[b];
        memcpy(m_Fill, m_Start, sizeof(m_Start));
        for (int i = 0; i < m_Count; ++i)
            m_Sorted[m_Fill[BucketOf(m_Items[i])]++] = m_Items[i];
    }

    // The numbers of the items whose cell differs from (cellX, cellZ) by
    // less than `reach` in x and in z; at most `max` of them.
    int Gather(int cellX, int cellZ, int reach, int32_t* out, int max) const
    {
        const int x0 = std::max(0, cellX - reach + 1) / kHitGridBlock;
        const int x1 = std::min(kEntityGridMaxCell, cellX + reach - 1) / kHitGridBlock;
        const int z0 = std::max(0, cellZ - reach + 1) / kHitGridBlock;
        const int z1 = std::min(kEntityGridMaxCell, cellZ + reach - 1) / kHitGridBlock;
        int n = 0;
        for (int bx = x0; bx <= x1; ++bx)
            for (int bz = z0; bz <= z1; ++bz)
            {
                const int b = bx * kHitGridBlocks + bz;
                for (int i = m_Start[b]; i < m_Start[b + 1] && n < max; ++i)
                {
                    const Item& item = m_Sorted[i];
                    if (std::abs(item.m_CellX - cellX) < reach && std::abs(item.m_CellZ - cellZ) < reach)
                        out[n++] = item.m_Number;
                }
            }
        return n;
    }

    int Count() const { return m_Count; }

private:
    struct Item
    {
        int32_t m_Number;
        int16_t m_CellX;
        int16_t m_CellZ;
    };

    static int BucketOf(const Item& item)
    {
        return (item.m_CellX / kHitGridBlock) * kHitGridBlocks + item.m_CellZ / kHitGridBlock;
    }

    int     m_Count = 0;
    Item    m_Items[Capacity];
    Item    m_Sorted[Capacity];
    int32_t m_Start[kHitGridBuckets + 1] = {};
    int32_t m_Fill[kHitGridBuckets + 1] = {};
};
