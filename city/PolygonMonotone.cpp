// city/PolygonMonotone.cpp
//
// The partitioner's monotone path: a plane sweep from the top down cuts
// outlines and holes into y-monotone pieces, adding a diagonal at every
// split and merge vertex; a stack pass then triangulates each piece in
// linear time.
//
// The sweep's edge set is a sorted array of edge numbers over a pool of edge
// records that never move, so a vertex's handle (its edge's number) stays
// valid while others come and go. The order (SweepEdgeLess) is not a strict
// weak order on degenerate input, so the set is searched with a binary
// search of our own that terminates whatever the order answers. Events at
// exactly equal points are taken in index order, so the pieces do not depend
// on the sort's implementation.
#include "city/CityFloatRules.h"

#include "city/PolygonPartitioner.h"

#include <algorithm>
#include <numeric>

namespace
{
    typedef PolygonPartitioner PP;

    enum SweepVertexType : uint8_t
    {
        SWEEP_REGULAR = 0,
        SWEEP_START   = 1,
        SWEEP_END     = 2,
        SWEEP_SPLIT   = 3,
        SWEEP_MERGE   = 4,
    };

    const int32_t kNoEdge = -1;

    struct SweepVertex
    {
        PartitionPoint point;
        int32_t        previous;
        int32_t        next;
    };

    struct SweepEdge
    {
        int32_t        index;   // the vertex whose outgoing edge this is
        PartitionPoint p1;
        PartitionPoint p2;
    };

    // Left to right along the sweep line; a flat edge has equal ys.
    bool SweepEdgeLess(const SweepEdge& a, const SweepEdge& b)
    {
        const bool aFlat = a.p1.y == a.p2.y;
        const bool bFlat = b.p1.y == b.p2.y;
        if (bFlat && aFlat)
            return a.p1.y < b.p1.y;
        if (bFlat)
            return PP::IsConvexTurn(a.p1, a.p2, b.p1);
        if (aFlat)
            return !PP::IsConvexTurn(b.p1, b.p2, a.p1);
        if (a.p1.y < b.p1.y)
            return !PP::IsConvexTurn(b.p1, b.p2, a.p1);
        return PP::IsConvexTurn(a.p1, a.p2, b.p1);
    }

    class MonotoneSweep
    {
    public:
        explicit MonotoneSweep(const PartitionPolygonList& polygons);
        bool Run();
        void AppendPieces(PartitionPolygonList* pieces);

    private:
        std::vector<SweepVertex>     m_Vertices;   // capacity 3 x the input points
        int32_t                      m_Count = 0;  // vertices in use
        int32_t                      m_InputCount = 0;
        std::vector<SweepVertexType> m_Types;
        std::vector<int32_t>         m_Helpers;
        std::vector<int32_t>         m_EdgeOf;     // each vertex's edge handle, kNoEdge for none
        std::vector<SweepEdge>       m_Edges;      // every edge made, never moved
        std::vector<int32_t>         m_Set;        // edge numbers in SweepEdgeLess order

        bool    Below(int32_t a, int32_t b) const { return PP::IsBelow(m_Vertices[a].point, m_Vertices[b].point); }
        void    ClassifyVertices();
        bool    HandleVertex(int32_t v);
        bool    HandleStart(int32_t v);
        bool    HandleEnd(int32_t v);
        bool    HandleSplit(int32_t v);
        bool    HandleMerge(int32_t v);
        bool    HandleRegular(int32_t v);
        bool    CloseEdgeAbove(int32_t v, int32_t* copy);
        bool    AddDiagonal(int32_t a, int32_t b);
        void    InsertEdge(int32_t v);
        bool    RemoveEdge(int32_t v);
        int32_t FindLeftEdge(int32_t v) const;   // an edge number, or kNoEdge
        bool    IsMergeHelper(int32_t edgeOwner) const { return m_Types[m_Helpers[edgeOwner]] == SWEEP_MERGE; }
    };

    MonotoneSweep::MonotoneSweep(const PartitionPolygonList& polygons)
    {
        for (const PartitionPolygon& polygon : polygons)
            m_InputCount += polygon.Count();
        const size_t capacity = static_cast<size_t>(m_InputCount) * 3;
        m_Vertices.resize(capacity);
        m_Types.resize(capacity, SWEEP_REGULAR);
        m_Helpers.resize(capacity, 0);
        m_EdgeOf.resize(capacity, kNoEdge);
        for (const PartitionPolygon& polygon : polygons)
        {
            const int32_t first = m_Count, n = polygon.Count();
            for (int32_t i = 0; i < n; ++i)
                m_Vertices[first + i] = {polygon[i], first + (i + n - 1) % n, first + (i + 1) % n};
            m_Count += n;
        }
    }

    void MonotoneSweep::ClassifyVertices()
    {
        for (int32_t v = 0; v < m_Count; ++v)
        {
            const int32_t previous = m_Vertices[v].previous, next = m_Vertices[v].next;
            const bool turn = PP::IsConvexTurn(m_Vertices[next].point, m_Vertices[previous].point, m_Vertices[v].point);
            if (Below(previous, v) && Below(next, v))
                m_Types[v] = turn ? SWEEP_START : SWEEP_SPLIT;
            else if (Below(v, previous) && Below(v, next))
                m_Types[v] = turn ? SWEEP_END : SWEEP_MERGE;
            else
                m_Types[v] = SWEEP_REGULAR;
        }
    }

    bool MonotoneSweep::Run()
    {
        ClassifyVertices();
        std::vector<int32_t> events(static_cast<size_t>(m_Count));
        std::iota(events.begin(), events.end(), 0);
        const auto higher = [this](int32_t a, int32_t b) {
            const PartitionPoint& p = m_Vertices[a].point;
            const PartitionPoint& q = m_Vertices[b].point;
            if (p.y != q.y)
                return p.y > q.y;
            if (p.x != q.x)
                return p.x > q.x;
            return a < b;
        };
        std::sort(events.begin(), events.end(), higher);
        for (int32_t v : events)
            if (!HandleVertex(v))
                return false;
        return true;
    }

    bool MonotoneSweep::HandleVertex(int32_t v)
    {
        switch (m_Types[v])
        {
        case SWEEP_START: return HandleStart(v);
        case SWEEP_END: return HandleEnd(v);
        case SWEEP_SPLIT: return HandleSplit(v);
        case SWEEP_MERGE: return HandleMerge(v);
        default: return HandleRegular(v);
        }
    }

    bool MonotoneSweep::HandleStart(int32_t v)
    {
        InsertEdge(v);
        m_Helpers[v] = v;
        return true;
    }

    bool MonotoneSweep::HandleEnd(int32_t v)
    {
        const int32_t previous = m_Vertices[v].previous;
        if (m_EdgeOf[previous] == kNoEdge)
            return false;
        if (IsMergeHelper(previous) && !AddDiagonal(v, m_Helpers[previous]))
            return false;
        return RemoveEdge(previous);
    }

    bool MonotoneSweep::HandleSplit(int32_t v)
    {
        const int32_t left = FindLeftEdge(v);
        if (left == kNoEdge)
            return false;
        const int32_t owner = m_Edges[left].index;
        if (!AddDiagonal(v, m_Helpers[owner]))
            return false;
        const int32_t copy = m_Count - 2;
        m_Helpers[owner] = v;
        InsertEdge(copy);
        m_Helpers[copy] = copy;
        return true;
    }

    bool MonotoneSweep::HandleMerge(int32_t v)
    {
        int32_t copy = v;
        if (!CloseEdgeAbove(v, &copy))
            return false;
        const int32_t left = FindLeftEdge(v);
        if (left == kNoEdge)
            return false;
        const int32_t owner = m_Edges[left].index;
        if (IsMergeHelper(owner) && !AddDiagonal(copy, m_Helpers[owner]))
            return false;
        m_Helpers[owner] = copy;
        return true;
    }

    // Ends the edge that runs down into v from its previous vertex. When that
    // edge's helper is a merge vertex, v is first joined to it by a diagonal,
    // and *copy becomes v's copy on the far side of the diagonal, the vertex
    // the sweep goes on with; otherwise *copy stays v.
    bool MonotoneSweep::CloseEdgeAbove(int32_t v, int32_t* copy)
    {
        const int32_t previous = m_Vertices[v].previous;
        if (m_EdgeOf[previous] == kNoEdge)
            return false;
        if (IsMergeHelper(previous))
        {
            if (!AddDiagonal(v, m_Helpers[previous]))
                return false;
            *copy = m_Count - 2;
        }
        return RemoveEdge(previous);
    }

    bool MonotoneSweep::HandleRegular(int32_t v)
    {
        const int32_t previous = m_Vertices[v].previous;
        if (Below(v, previous))
        {
            // The interior lies to the right: v's edge replaces prev's.
            int32_t copy = v;
            if (!CloseEdgeAbove(v, &copy))
                return false;
            InsertEdge(copy);
            m_Helpers[copy] = v;
            return true;
        }
        const int32_t left = FindLeftEdge(v);
        if (left == kNoEdge)
            return false;
        const int32_t owner = m_Edges[left].index;
        if (IsMergeHelper(owner) && !AddDiagonal(v, m_Helpers[owner]))
            return false;
        m_Helpers[owner] = v;
        return true;
    }

    // Two copies a' and b' close the ring a-b' ... and b-a' ...; the copies
    // take their sources' type, helper and edge, whose owner becomes the copy.
    bool MonotoneSweep::AddDiagonal(int32_t a, int32_t b)
    {
        if (m_Count + 2 > static_cast<int32_t>(m_Vertices.size()))
            return false;
        const int32_t a2 = m_Count++, b2 = m_Count++;
        m_Vertices[a2].point = m_Vertices[a].point;
        m_Vertices[b2].point = m_Vertices[b].point;
        m_Vertices[a2].next = m_Vertices[a].next;
        m_Vertices[b2].next = m_Vertices[b].next;
        m_Vertices[m_Vertices[a].next].previous = a2;
        m_Vertices[m_Vertices[b].next].previous = b2;
        m_Vertices[a].next = b2;
        m_Vertices[b2].previous = a;
        m_Vertices[b].next = a2;
        m_Vertices[a2].previous = b;
        for (const int32_t source : {a, b})
        {
            const int32_t copy = source == a ? a2 : b2;
            m_Types[copy] = m_Types[source];
            m_Helpers[copy] = m_Helpers[source];
            m_EdgeOf[copy] = m_EdgeOf[source];
            if (m_EdgeOf[copy] != kNoEdge)
                m_Edges[m_EdgeOf[copy]].index = copy;
        }
        return true;
    }

    void MonotoneSweep::InsertEdge(int32_t v)
    {
        const int32_t number = static_cast<int32_t>(m_Edges.size());
        m_Edges.push_back({v, m_Vertices[v].point, m_Vertices[m_Vertices[v].next].point});
        size_t low = 0, high = m_Set.size();
        while (low < high)
        {
            const size_t middle = low + (high - low) / 2;
            if (SweepEdgeLess(m_Edges[m_Set[middle]], m_Edges[number]))
                low = middle + 1;
            else
                high = middle;
        }
        m_Set.insert(m_Set.begin() + static_cast<std::ptrdiff_t>(low), number);
        m_EdgeOf[v] = number;
    }

    bool MonotoneSweep::RemoveEdge(int32_t v)
    {
        const auto at = std::find(m_Set.begin(), m_Set.end(), m_EdgeOf[v]);
        if (at == m_Set.end())
            return false;
        m_Set.erase(at);
        m_EdgeOf[v] = kNoEdge;
        return true;
    }

    // The edge directly left of v: step back from the first edge that is not
    // less than a zero-length edge at v.
    int32_t MonotoneSweep::FindLeftEdge(int32_t v) const
    {
        const SweepEdge key = {v, m_Vertices[v].point, m_Vertices[v].point};
        size_t low = 0, high = m_Set.size();
        while (low < high)
        {
            const size_t middle = low + (high - low) / 2;
            if (SweepEdgeLess(m_Edges[m_Set[middle]], key))
                low = middle + 1;
            else
                high = middle;
        }
        return low == 0 ? kNoEdge : m_Set[low - 1];
    }

    // One piece per ring, in the order of the rings' lowest vertex.
    void MonotoneSweep::AppendPieces(PartitionPolygonList* pieces)
    {
        std::vector<bool> used(static_cast<size_t>(m_Count), false);
        for (int32_t i = 0; i < m_Count; ++i)
        {
            if (used[i])
                continue;
            PartitionPolygon piece;
            int32_t v = i;
            for (int32_t steps = 0; steps < m_Count && !used[v]; ++steps)
            {
                used[v] = true;
                piece.points.push_back(m_Vertices[v].point);
                v = m_Vertices[v].next;
            }
            pieces->push_back(std::move(piece));
        }
    }

    // The monotone piece's points merged into one top-to-bottom order, with
    // each point's chain: 1 forward from the top, -1 backward, 0 the ends.
    struct ChainOrder
    {
        std::vector<int32_t> order;
        std::vector<int32_t> chain;
    };

    bool IsMonotone(const PartitionPolygon& piece, int32_t top, int32_t bottom)
    {
        const int32_t n = piece.Count();
        for (int32_t i = top; i != bottom; i = (i + 1) % n)
            if (!PP::IsBelow(piece[(i + 1) % n], piece[i]))
                return false;
        for (int32_t i = bottom; i != top; i = (i + 1) % n)
            if (!PP::IsBelow(piece[i], piece[(i + 1) % n]))
                return false;
        return true;
    }

    ChainOrder MergeChains(const PartitionPolygon& piece, int32_t top, int32_t bottom)
    {
        const int32_t n = piece.Count();
        ChainOrder merged = {std::vector<int32_t>(static_cast<size_t>(n)), std::vector<int32_t>(static_cast<size_t>(n))};
        merged.order[0] = top;
        merged.chain[top] = 0;
        int32_t forward = (top + 1) % n, backward = (top + n - 1) % n;
        for (int32_t i = 1; i < n - 1; ++i)
        {
            const bool takeBackward =
                forward == bottom || (backward != bottom && PP::IsBelow(piece[forward], piece[backward]));
            if (takeBackward)
            {
                merged.order[i] = backward;
                merged.chain[backward] = -1;
                backward = (backward + n - 1) % n;
            }
            else
            {
                merged.order[i] = forward;
                merged.chain[forward] = 1;
                forward = (forward + 1) % n;
            }
        }
        merged.order[n - 1] = bottom;
        merged.chain[bottom] = 0;
        return merged;
    }

    void AppendTriangle(PartitionPolygonList* triangles, const PartitionPoint& a, const PartitionPoint& b,
                        const PartitionPoint& c)
    {
        PartitionPolygon triangle;
        triangle.MakeTriangle(a, b, c);
        triangles->push_back(std::move(triangle));
    }
}

int PolygonPartitioner::SplitIntoMonotonePieces(const PartitionPolygonList& polygons, PartitionPolygonList* pieces)
{
    MonotoneSweep sweep(polygons);
    if (!sweep.Run())
        return 0;
    sweep.AppendPieces(pieces);
    return 1;
}

int PolygonPartitioner::TriangulateMonotonePiece(const PartitionPolygon& piece, PartitionPolygonList* triangles)
{
    const int32_t n = piece.Count();
    if (n < 3)
        return 0;
    if (n == 3)
    {
        triangles->push_back(piece);
        return 1;
    }
    int32_t top = 0, bottom = 0;
    for (int32_t i = 1; i < n; ++i)
    {
        if (IsBelow(piece[top], piece[i]))
            top = i;
        if (IsBelow(piece[i], piece[bottom]))
            bottom = i;
    }
    if (!IsMonotone(piece, top, bottom))
        return 0;
    const ChainOrder merged = MergeChains(piece, top, bottom);
    const std::vector<int32_t>& chain = merged.chain;

    std::vector<int32_t> stack = {merged.order[0], merged.order[1]};
    for (int32_t i = 2; i < n - 1; ++i)
    {
        const int32_t v = merged.order[i];
        if (chain[v] != chain[stack.back()])
        {
            for (size_t j = 0; j + 1 < stack.size(); ++j)
            {
                if (chain[v] == 1)
                    AppendTriangle(triangles, piece[stack[j + 1]], piece[stack[j]], piece[v]);
                else
                    AppendTriangle(triangles, piece[stack[j]], piece[stack[j + 1]], piece[v]);
            }
            stack = {merged.order[i - 1], v};
            continue;
        }
        while (stack.size() >= 2)
        {
            const int32_t t = stack[stack.size() - 1], s = stack[stack.size() - 2];
            if (chain[v] == 1 && IsConvexTurn(piece[v], piece[s], piece[t]))
                AppendTriangle(triangles, piece[v], piece[s], piece[t]);
            else if (chain[v] != 1 && IsConvexTurn(piece[v], piece[t], piece[s]))
                AppendTriangle(triangles, piece[v], piece[t], piece[s]);
            else
                break;
            stack.pop_back();
        }
        stack.push_back(v);
    }
    const int32_t b = merged.order[n - 1];
    for (size_t j = 0; j + 1 < stack.size(); ++j)
    {
        if (chain[stack[j + 1]] == 1)
            AppendTriangle(triangles, piece[stack[j]], piece[stack[j + 1]], piece[b]);
        else
            AppendTriangle(triangles, piece[stack[j + 1]], piece[stack[j]], piece[b]);
    }
    return 1;
}

int PolygonPartitioner::TriangulateByMonotonePieces(const PartitionPolygon& polygon, PartitionPolygonList* triangles)
{
    PartitionPolygonList polygons = {polygon};
    return TriangulateByMonotonePieces(polygons, triangles);
}

int PolygonPartitioner::TriangulateByMonotonePieces(const PartitionPolygonList& polygons,
                                                    PartitionPolygonList* triangles)
{
    PartitionPolygonList pieces;
    if (!SplitIntoMonotonePieces(polygons, &pieces))
        return 0;
    for (const PartitionPolygon& piece : pieces)
        if (!TriangulateMonotonePiece(piece, triangles))
            return 0;
    return 1;
}
