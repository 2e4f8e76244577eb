// physics/NavChunkyTriMesh.cpp
#include "physics/NavChunkyTriMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
    // The x/z bounds of one input triangle and its index into the source triangle list. Subdivide
    // sorts these items in place.
    struct BoundsItem
    {
        float m_BoundsMin[2];
        float m_BoundsMax[2];
        int   m_Index;
    };

    // Orders by minimum x, and CompareItemZ by minimum z. Equal keys return 0, and qsort may leave
    // them in either order.
    int CompareItemX(const void* a, const void* b)
    {
        const BoundsItem* first = static_cast<const BoundsItem*>(a);
        const BoundsItem* second = static_cast<const BoundsItem*>(b);
        return first->m_BoundsMin[0] < second->m_BoundsMin[0] ? -1
             : first->m_BoundsMin[0] > second->m_BoundsMin[0] ? 1 : 0;
    }

    int CompareItemZ(const void* a, const void* b)
    {
        const BoundsItem* first = static_cast<const BoundsItem*>(a);
        const BoundsItem* second = static_cast<const BoundsItem*>(b);
        return first->m_BoundsMin[1] < second->m_BoundsMin[1] ? -1
             : first->m_BoundsMin[1] > second->m_BoundsMin[1] ? 1 : 0;
    }

    // Requires begin < end. The first item seeds the bounds and the rest widen them.
    void UnionBounds(const BoundsItem* items, int begin, int end, float* boundsMin, float* boundsMax)
    {
        boundsMin[0] = items[begin].m_BoundsMin[0];
        boundsMin[1] = items[begin].m_BoundsMin[1];
        boundsMax[0] = items[begin].m_BoundsMax[0];
        boundsMax[1] = items[begin].m_BoundsMax[1];
        for (int i = begin + 1; i < end; ++i)
        {
            boundsMin[0] = std::min(boundsMin[0], items[i].m_BoundsMin[0]);
            boundsMin[1] = std::min(boundsMin[1], items[i].m_BoundsMin[1]);
            boundsMax[0] = std::max(boundsMax[0], items[i].m_BoundsMax[0]);
            boundsMax[1] = std::max(boundsMax[1], items[i].m_BoundsMax[1]);
        }
    }

    // Shared across the whole recursion. Nodes and output triangles are taken from here in the
    // order they are created.
    struct SubdivideState
    {
        BoundsItem*           m_pItems;
        const int*            m_pSourceTris;
        NavChunkyTriMeshNode* m_pNodes;
        int                   m_NodeCapacity;
        int                   m_NodeCount;
        int*                  m_pOutTris;
        int                   m_OutTriCount;
        int                   m_TrisPerChunk;
        bool                  m_Overflow;
    };

    // The node is taken before its children, which puts the array in depth-first preorder. With
    // 600 triangles at 256 per chunk, the root splits 300/300 and each half splits 150/150: 7
    // nodes out of a capacity of ceil(600/256) x 4 = 12.
    void Subdivide(SubdivideState& state, int begin, int end)
    {
        // Running out of capacity drops this subtree and sets the flag that makes Build return
        // false.
        if (state.m_NodeCount >= state.m_NodeCapacity)
        {
            state.m_Overflow = true;
            return;
        }
        const int nodeIndex = state.m_NodeCount++;
        NavChunkyTriMeshNode& node = state.m_pNodes[nodeIndex];
        UnionBounds(state.m_pItems, begin, end, node.m_BoundsMin, node.m_BoundsMax);
        const int count = end - begin;
        if (count <= state.m_TrisPerChunk)
        {
            node.m_Index = state.m_OutTriCount;
            node.m_TriCount = count;
            // Triangles are copied in the items' current sorted order, so each leaf's run is
            // contiguous in m_pTris.
            for (int i = begin; i < end; ++i)
            {
                const int* source = &state.m_pSourceTris[state.m_pItems[i].m_Index * 3];
                int* target = &state.m_pOutTris[state.m_OutTriCount * 3];
                target[0] = source[0];
                target[1] = source[1];
                target[2] = source[2];
                ++state.m_OutTriCount;
            }
            return;
        }
        // The split runs along the longer side of the bounds, and ties go to x. Splitting the
        // sorted range at its middle keeps the halves within one item of each other.
        const bool alongX = node.m_BoundsMax[0] - node.m_BoundsMin[0] >= node.m_BoundsMax[1] - node.m_BoundsMin[1];
        std::qsort(state.m_pItems + begin, static_cast<size_t>(count), sizeof(BoundsItem),
                   alongX ? CompareItemX : CompareItemZ);
        const int split = begin + count / 2;
        Subdivide(state, begin, split);
        Subdivide(state, split, end);
        // The index of the whole subtree is read back through the array, as
        // the node reference may not outlive the recursion's writes.
        state.m_pNodes[nodeIndex].m_Index = -(state.m_NodeCount - nodeIndex);
        state.m_pNodes[nodeIndex].m_TriCount = 0;
    }

    bool RectsOverlap(const float* aMin, const float* aMax, const float* bMin, const float* bMax)
    {
        // Closed rectangles, so shared edges count as overlap.
        return !(aMin[0] > bMax[0] || aMax[0] < bMin[0] || aMin[1] > bMax[1] || aMax[1] < bMin[1]);
    }

    // Clips the segment's parameter range [0, 1] against each slab, using the first two components
    // of p and q against x/z bounds. For example, p = (0, 0) and q = (10, 0) against x 4..6, z
    // -1..1: x gives t in 0.4..0.6, and z is parallel but inside, so it overlaps.
    bool SegmentOverlapsRect(const float* p, const float* q, const float* rectMin, const float* rectMax)
    {
        const float kEpsilon = 1e-6f;
        float tMin = 0.0f;
        float tMax = 1.0f;
        const float d[2] = { q[0] - p[0], q[1] - p[1] };
        for (int axis = 0; axis < 2; ++axis)
        {
            // A direction too small to divide by is treated as parallel. The segment then overlaps
            // only if its start lies within that slab.
            if (std::fabs(d[axis]) < kEpsilon)
            {
                if (p[axis] < rectMin[axis] || p[axis] > rectMax[axis])
                    return false;
                continue;
            }
            const float inverse = 1.0f / d[axis];
            float t1 = (rectMin[axis] - p[axis]) * inverse;
            float t2 = (rectMax[axis] - p[axis]) * inverse;
            if (t1 > t2)
                std::swap(t1, t2);
            tMin = std::max(tMin, t1);
            tMax = std::min(tMax, t2);
            if (tMin > tMax)
                return false;
        }
        return true;
    }
}

CNavChunkyTriMesh::CNavChunkyTriMesh()
    : m_pNodes(nullptr),
      m_NodeCount(0),
      m_pTris(nullptr),
      m_TriCount(0),
      m_MaxTrisPerChunk(0)
{
}

CNavChunkyTriMesh::~CNavChunkyTriMesh()
{
    delete[] m_pNodes;
    delete[] m_pTris;
}

bool CNavChunkyTriMesh::Build(const float* verts, const int* tris, int triCount, int trisPerChunk)
{
    // The previous tree is discarded first, so a failed Build never leaves old data behind the
    // reset counts.
    delete[] m_pNodes;
    delete[] m_pTris;
    m_pNodes = nullptr;
    m_pTris = nullptr;
    m_NodeCount = 0;
    m_TriCount = 0;
    m_MaxTrisPerChunk = 0;
    if (triCount == 0)
        return true;   // an empty tree: every query finds nothing
    if (triCount < 0 || trisPerChunk <= 0)
        return false;

    // Node capacity is four per chunk. For example, 1000 triangles at 256 per chunk gives 4 chunks
    // and 16 nodes.
    const int chunks = (triCount + trisPerChunk - 1) / trisPerChunk;
    const int nodeCapacity = chunks * kNodesPerChunk;
    m_pNodes = new (std::nothrow) NavChunkyTriMeshNode[nodeCapacity]();
    m_pTris = new (std::nothrow) int[static_cast<size_t>(triCount) * 3];
    BoundsItem* items = new (std::nothrow) BoundsItem[triCount];
    // If any allocation fails, m_NodeCount stays 0 and every query finds nothing.
    if (m_pNodes == nullptr || m_pTris == nullptr || items == nullptr)
    {
        delete[] items;
        return false;
    }
    m_TriCount = triCount;

    for (int i = 0; i < triCount; ++i)
    {
        const int* t = &tris[i * 3];
        BoundsItem& item = items[i];
        item.m_Index = i;
        // Bounds use each vertex's x and z (offsets 0 and 2) and ignore y.
        item.m_BoundsMin[0] = item.m_BoundsMax[0] = verts[t[0] * 3 + 0];
        item.m_BoundsMin[1] = item.m_BoundsMax[1] = verts[t[0] * 3 + 2];
        for (int j = 1; j < 3; ++j)
        {
            const float* v = &verts[t[j] * 3];
            item.m_BoundsMin[0] = std::min(item.m_BoundsMin[0], v[0]);
            item.m_BoundsMin[1] = std::min(item.m_BoundsMin[1], v[2]);
            item.m_BoundsMax[0] = std::max(item.m_BoundsMax[0], v[0]);
            item.m_BoundsMax[1] = std::max(item.m_BoundsMax[1], v[2]);
        }
    }

    SubdivideState state = { items, tris, m_pNodes, nodeCapacity, 0, m_pTris, 0, trisPerChunk, false };
    Subdivide(state, 0, triCount);
    delete[] items;
    // The count is stored before the overflow check, so the nodes written before capacity ran out
    // stay walkable.
    m_NodeCount = state.m_NodeCount;
    if (state.m_Overflow)
        return false;

    for (int i = 0; i < m_NodeCount; ++i)
        if (m_pNodes[i].m_Index >= 0)
            m_MaxTrisPerChunk = std::max(m_MaxTrisPerChunk, m_pNodes[i].m_TriCount);
    return true;
}

int CNavChunkyTriMesh::GetChunksOverlappingRect(const float* boundsMin, const float* boundsMax, int* ids,
                                                int maxIds) const
{
    int count = 0;
    int i = 0;
    // An overlapping node or a leaf steps to the next node: its first child, or its following
    // sibling. A non-overlapping inner node jumps past its whole subtree by its escape distance.
    while (i < m_NodeCount)
    {
        const NavChunkyTriMeshNode& node = m_pNodes[i];
        const bool overlap = RectsOverlap(boundsMin, boundsMax, node.m_BoundsMin, node.m_BoundsMax);
        const bool leaf = node.m_Index >= 0;
        // The ids are node indices, not triangle indices. Matches beyond maxIds are dropped
        // silently while the walk goes on, so the result never exceeds maxIds.
        if (leaf && overlap && count < maxIds)
            ids[count++] = i;
        i += overlap || leaf ? 1 : -node.m_Index;
    }
    return count;
}

int CNavChunkyTriMesh::GetChunksOverlappingSegment(const float* p, const float* q, int* ids, int maxIds) const
{
    int count = 0;
    int i = 0;
    while (i < m_NodeCount)
    {
        const NavChunkyTriMeshNode& node = m_pNodes[i];
        // The same walk as the rectangle query, with the slab test on the segment in place of
        // rectangle overlap.
        const bool overlap = SegmentOverlapsRect(p, q, node.m_BoundsMin, node.m_BoundsMax);
        const bool leaf = node.m_Index >= 0;
        if (leaf && overlap && count < maxIds)
            ids[count++] = i;
        i += overlap || leaf ? 1 : -node.m_Index;
    }
    return count;
}
