// city/PolygonConvexPartition.cpp
//
// The partitioner's convex partitions. Hertel-Mehlhorn: ear-clip, then drop
// every diagonal whose removal keeps both neighbouring pieces strictly
// convex. The optimal partition: Keil and Snoeyink's dynamic programming over
// the sub-polygons i..j, which keeps for each the fewest diagonals and the
// candidate splits that achieve it, then walks the chosen splits back into
// pieces.
#include "city/CityFloatRules.h"

#include "city/PolygonPartitioner.h"

#include <algorithm>
#include <climits>
#include <deque>

namespace
{
    typedef PolygonPartitioner PP;

    // Maps any index, negative ones included, into 0..n-1 (n must be positive); e.g. Wrap(-1, 5) =
    // (-1 % 5 + 5) % 5 = 4, so vertex 0's predecessor is vertex 4.
    int32_t Wrap(int32_t i, int32_t n) { return (i % n + n) % n; }

    // Tests each vertex against its wrapped neighbours and stops at the first reflex turn; a
    // polygon with no points has none and gives false.
    bool HasReflexVertex(const PartitionPolygon& polygon)
    {
        const int32_t n = polygon.Count();
        for (int32_t i = 0; i < n; ++i)
            if (PP::IsReflexTurn(polygon[Wrap(i - 1, n)], polygon[i], polygon[Wrap(i + 1, n)]))
                return true;
        return false;
    }

    // The index c of a later part whose edge c -> c + 1 runs b -> a.
    bool FindSharedEdge(PartitionPolygonList& parts, PartitionPolygonList::iterator first, const PartitionPoint& a,
                        const PartitionPoint& b, PartitionPolygonList::iterator* other, int32_t* c)
    {
        // Only parts after first are searched, and only the reversed edge b then a matches, so a
        // part's own edge a then b is never found.
        for (auto it = std::next(first); it != parts.end(); ++it)
        {
            const int32_t n = it->Count();
            for (int32_t i = 0; i < n; ++i)
                if ((*it)[i] == b && (*it)[Wrap(i + 1, n)] == a)
                {
                    *other = it;
                    *c = i;
                    return true;
                }
        }
        return false;
    }

    // Joins two parts over their shared edge when both ends stay strictly
    // convex; the union runs P1 from b to before a, then P2 from d to before c.
    bool TryJoin(PartitionPolygon* p1, int32_t a, const PartitionPolygon& p2, int32_t c)
    {
        // Since p2's edge c -> d runs b -> a, p2[c] is P1's b and p2[d] is P1's a; the two tests
        // below check the union's corners at a and at b.
        const int32_t n1 = p1->Count(), n2 = p2.Count();
        const int32_t b = Wrap(a + 1, n1), d = Wrap(c + 1, n2);
        // Corner at a: P1's vertex before a, then a, then p2's vertex after a.
        if (!PP::IsConvexTurn((*p1)[Wrap(a - 1, n1)], (*p1)[a], p2[Wrap(d + 1, n2)]))
            return false;
        // Corner at b: p2's vertex before b, then b, then P1's vertex after b.
        if (!PP::IsConvexTurn(p2[Wrap(c - 1, n2)], (*p1)[b], (*p1)[Wrap(b + 1, n1)]))
            return false;
        // Each shared point is copied once. Example: P1 = (A, B, C) with a = 0 and P2 = (B, A, D)
        // with c = 0 give B, C from P1 and A, D from P2, so the quad is B, C, A, D.
        PartitionPolygon joined;
        for (int32_t j = b; j != a; j = Wrap(j + 1, n1))
            joined.points.push_back((*p1)[j]);
        for (int32_t j = d; j != c; j = Wrap(j + 1, n2))
            joined.points.push_back(p2[j]);
        *p1 = std::move(joined);
        return true;
    }

    // ---------------------------------------------------------------- optimal

    const int32_t kUnreached = INT32_MAX;

    // Entry for the sub-polygon of vertices i..j (i < j), which has the chord i-j as its closing
    // side.
    struct ConvexCell
    {
        bool                  visible = true;
        int32_t               weight = 0;   // diagonals of the best partition of i..j
        std::deque<IndexPair> pairs;        // the best split candidates
    };

    // Used by calling Solve, then Check, then Collect; Check trims the candidate lists that
    // Collect reads.
    class ConvexTable
    {
    public:
        explicit ConvexTable(const PartitionPolygon& polygon);
        bool Solve();
        bool Check();
        bool Collect(PartitionPolygonList* parts);

    private:
        int32_t                 m_N;
        std::vector<RingVertex> m_Ring;
        std::vector<ConvexCell> m_Cells;

        // Row-major n x n table; only the cells with i < j are used.
        ConvexCell&           Cell(int32_t i, int32_t j) { return m_Cells[static_cast<size_t>(i) * m_N + j]; }
        const PartitionPoint& P(int32_t i) const { return m_Ring[i].point; }
        bool                  Reflex(int32_t i) const { return !m_Ring[i].isConvex; }
        bool                  Visible(int32_t i, int32_t j);
        void                  ExtendFromReflexStart(int32_t i, int32_t j, int32_t k);
        void                  ExtendToReflexEnd(int32_t i, int32_t j, int32_t k);
        void                  RecordConvexCandidate(int32_t a, int32_t b, int64_t w, int32_t i, int32_t j);
    };

    ConvexTable::ConvexTable(const PartitionPolygon& polygon)
        : m_N(polygon.Count()), m_Ring(static_cast<size_t>(m_N)),
          m_Cells(static_cast<size_t>(m_N) * static_cast<size_t>(m_N))
    {
        const int32_t n = m_N;
        for (int32_t i = 0; i < n; ++i)
        {
            m_Ring[i].point = polygon[i];
            m_Ring[i].previous = &m_Ring[Wrap(i - 1, n)];
            m_Ring[i].next = &m_Ring[Wrap(i + 1, n)];
        }
        // Vertex 0 is handled as reflex whatever its turn.
        for (int32_t i = 1; i < n; ++i)
            m_Ring[i].isConvex = !PP::IsReflexTurn(m_Ring[i].previous->point, P(i), m_Ring[i].next->point);
        // This makes Solve's first loop, which starts only from reflex vertices, the one that
        // fills the whole polygon's cell (0, n-1).
        m_Ring[0].isConvex = false;

        for (int32_t i = 0; i < n - 1; ++i)
            for (int32_t j = i + 1; j < n; ++j)
            {
                ConvexCell& cell = Cell(i, j);
                // Adjacent vertices are a polygon edge: zero diagonals, and visible by default.
                cell.weight = j == i + 1 ? 0 : kUnreached;
                if (j == i + 1)
                    continue;
                // A chord is usable only if it lies in both end vertices' cones and crosses no
                // polygon edge.
                cell.visible = PP::IsInCone(m_Ring[i], P(j)) && PP::IsInCone(m_Ring[j], P(i));
                for (int32_t k = 0; k < n && cell.visible; ++k)
                    if (PP::SegmentsIntersect(P(i), P(j), P(k), P(Wrap(k + 1, n))))
                        cell.visible = false;
            }
        // The whole polygon's pair is always usable; set before the
        // three-point pairs, so that a triangle is its own single part.
        Cell(0, n - 1).visible = true;
        // Three-vertex cells are triangles: zero diagonals, with the pair (i+1, i+1); equal
        // members mark both chords to the middle vertex as sides of separate pieces.
        for (int32_t i = 0; i < n - 2; ++i)
        {
            ConvexCell& cell = Cell(i, i + 2);
            if (cell.visible)
            {
                cell.weight = 0;
                cell.pairs = {{i + 1, i + 1}};
            }
        }
    }

    bool ConvexTable::Visible(int32_t i, int32_t j) { return Cell(i, j).visible; }

    bool ConvexTable::Solve()
    {
        const int32_t n = m_N;
        // Gaps rise from 3, so both sub-polygons of any split are already final. Only cells with a
        // reflex end are filled; a cell with two convex ends, beyond the triangles, stays
        // kUnreached.
        for (int32_t gap = 3; gap < n; ++gap)
        {
            for (int32_t i = 0; i < n - gap; ++i)
            {
                const int32_t k = i + gap;
                // A reflex start splits at every j when k is reflex too; otherwise only at the
                // reflex j's and at k-1.
                if (!Reflex(i) || !Visible(i, k))
                    continue;
                if (Reflex(k))
                    for (int32_t j = i + 1; j < k; ++j)
                        ExtendFromReflexStart(i, j, k);
                else
                {
                    for (int32_t j = i + 1; j < k - 1; ++j)
                        if (Reflex(j))
                            ExtendFromReflexStart(i, j, k);
                    ExtendFromReflexStart(i, k - 1, k);
                }
            }
            // The mirror pass: a convex start and a reflex end, split at i+1 and at each reflex j.
            for (int32_t k = gap; k < n; ++k)
            {
                const int32_t i = k - gap;
                if (!Reflex(k) || Reflex(i) || !Visible(i, k))
                    continue;
                ExtendToReflexEnd(i, i + 1, k);
                for (int32_t j = i + 2; j < k; ++j)
                    if (Reflex(j))
                        ExtendToReflexEnd(i, j, k);
            }
        }
        return true;
    }

    void ConvexTable::ExtendFromReflexStart(int32_t i, int32_t j, int32_t k)
    {
        if (!Visible(i, j))
            return;
        int32_t top = j;
        // int64 so that kUnreached plus further diagonals cannot overflow; such a sum stays at or
        // above kUnreached and is rejected when recorded.
        int64_t w = Cell(i, j).weight;
        if (k - j > 1)
        {
            if (!Visible(j, k))
                return;
            // The chord j-k is a real diagonal here, so it costs one.
            w += static_cast<int64_t>(Cell(j, k).weight) + 1;
        }
        if (j - i > 1)
        {
            const std::deque<IndexPair>& pairs = Cell(i, j).pairs;
            const IndexPair* remembered = nullptr;
            // Walks i..j's candidates from the back while the turn P(second), j, k stays convex,
            // keeping the last that fits. If none fits, or the turn at i toward its first member
            // is reflex, chord i-j stays a diagonal; otherwise it is dropped and top records that
            // piece's vertex at i.
            for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
            {
                if (PP::IsReflexTurn(P(it->second), P(j), P(k)))
                    break;
                remembered = &*it;
            }
            if (remembered == nullptr)
                w += 1;
            else if (PP::IsReflexTurn(P(k), P(i), P(remembered->first)))
                w += 1;
            else
                top = remembered->first;
        }
        RecordConvexCandidate(i, k, w, top, j);
    }

    void ConvexTable::ExtendToReflexEnd(int32_t i, int32_t j, int32_t k)
    {
        if (!Visible(j, k))
            return;
        int32_t top = j;
        // Mirror of ExtendFromReflexStart: j..k's candidates are scanned from the front against
        // the turn at j, and the turn at k decides whether chord j-k can be dropped.
        int64_t w = Cell(j, k).weight;
        if (j - i > 1)
        {
            if (!Visible(i, j))
                return;
            w += static_cast<int64_t>(Cell(i, j).weight) + 1;
        }
        if (k - j > 1)
        {
            const std::deque<IndexPair>& pairs = Cell(j, k).pairs;
            // If even the front candidate makes a reflex turn at j, chord j-k stays.
            if (!pairs.empty() && !PP::IsReflexTurn(P(i), P(j), P(pairs.front().first)))
            {
                const IndexPair* remembered = &pairs.front();
                for (const IndexPair& pair : pairs)
                {
                    if (PP::IsReflexTurn(P(i), P(j), P(pair.first)))
                        break;
                    remembered = &pair;
                }
                if (PP::IsReflexTurn(P(remembered->second), P(k), P(i)))
                    w += 1;
                else
                    top = remembered->second;
            }
            else
                w += 1;
        }
        RecordConvexCandidate(i, k, w, j, top);
    }

    // A candidate built on a sub-polygon that was never partitioned is none.
    void ConvexTable::RecordConvexCandidate(int32_t a, int32_t b, int64_t w, int32_t i, int32_t j)
    {
        ConvexCell& cell = Cell(a, b);
        // A worse weight, or a sum built on a kUnreached cell, is ignored.
        if (w >= kUnreached || w > cell.weight)
            return;
        // A strictly better weight replaces every earlier candidate.
        if (w < cell.weight)
        {
            cell.pairs = {{i, j}};
            cell.weight = static_cast<int32_t>(w);
            return;
        }
        // On a tie the list stays ordered with both members falling from front to back. Example:
        // [(5,7), (3,4)] plus (6,6) pops (5,7) because 7 >= 6, keeps (3,4) and gives [(6,6),
        // (3,4)]; (4,8) against [(5,7)] is dropped because 4 <= 5.
        if (!cell.pairs.empty() && i <= cell.pairs.front().first)
            return;
        while (!cell.pairs.empty() && cell.pairs.front().second >= j)
            cell.pairs.pop_front();
        cell.pairs.push_front({i, j});
    }

    // Walks the chosen splits from the whole polygon down, keeping in each
    // sub-polygon only the candidates that agree with the split above it.
    bool ConvexTable::Check()
    {
        // push_front and pop_front make this deque a stack, so each left sub-polygon is walked
        // before its right one.
        std::deque<IndexPair> stack = {{0, m_N - 1}};
        while (!stack.empty())
        {
            const IndexPair d = stack.front();
            stack.pop_front();
            const int32_t i = d.first, j = d.second;
            if (j - i <= 1)
                continue;
            const std::deque<IndexPair>& pairs = Cell(i, j).pairs;
            if (pairs.empty())
                return false;
            if (Reflex(i))
            {
                // A reflex start takes the back candidate, the choice Collect makes too; the inner
                // cell then loses back entries until its back has the same first member.
                const IndexPair back = pairs.back();
                const int32_t m = back.second;
                stack.push_front({m, j});
                if (m - i <= 1)
                    continue;
                std::deque<IndexPair>& inner = Cell(i, m).pairs;
                while (back.first != back.second && (inner.empty() || inner.back().first != back.first))
                {
                    if (inner.empty())
                        return false;
                    inner.pop_back();
                }
                stack.push_front({i, m});
            }
            else
            {
                // A convex start takes the front candidate and trims the inner cell from its front
                // until the second members agree.
                const IndexPair front = pairs.front();
                const int32_t m = front.first;
                stack.push_front({i, m});
                if (j - m <= 1)
                    continue;
                std::deque<IndexPair>& inner = Cell(m, j).pairs;
                while (front.first != front.second && (inner.empty() || inner.front().second != front.second))
                {
                    if (inner.empty())
                        return false;
                    inner.pop_front();
                }
                stack.push_front({m, j});
            }
        }
        return true;
    }

    // One part per real diagonal, from the whole polygon outwards.
    bool ConvexTable::Collect(PartitionPolygonList* parts)
    {
        // Starts from the whole polygon's pair; each real diagonal found is queued to become one
        // more part.
        std::deque<IndexPair> diagonals = {{0, m_N - 1}};
        while (!diagonals.empty())
        {
            const IndexPair d = diagonals.front();
            diagonals.pop_front();
            if (d.second - d.first <= 1)
                continue;
            std::vector<int32_t> indices = {d.first, d.second};
            std::deque<IndexPair> sides = {d};
            while (!sides.empty())
            {
                const IndexPair s = sides.front();
                sides.pop_front();
                const int32_t a = s.first, b = s.second;
                // A side between adjacent vertices is a polygon edge: nothing to descend.
                if (b - a <= 1)
                    continue;
                const std::deque<IndexPair>& pairs = Cell(a, b).pairs;
                if (pairs.empty())
                    return false;
                const IndexPair pick = Reflex(a) ? pairs.back() : pairs.front();
                const int32_t m = Reflex(a) ? pick.second : pick.first;
                const bool split = pick.first == pick.second;
                // A side that is not a diagonal belongs to the same piece, so it is descended
                // further and adds its split vertex.
                const bool leftIsDiagonal = !Reflex(a) || split;
                const bool rightIsDiagonal = Reflex(a) || split;
                (leftIsDiagonal ? diagonals : sides).push_back({a, m});
                (rightIsDiagonal ? diagonals : sides).push_back({m, b});
                indices.push_back(m);
            }
            // Sorting the indices puts the piece's points back in ring order.
            std::sort(indices.begin(), indices.end());
            PartitionPolygon part;
            for (int32_t index : indices)
                part.points.push_back(P(index));
            parts->push_back(std::move(part));
        }
        return true;
    }
}

int PolygonPartitioner::ConvexPartitionByHertelMehlhorn(const PartitionPolygon& polygon, PartitionPolygonList* parts)
{
    // Fewer than three points fail without touching parts.
    if (polygon.Count() < 3)
        return 0;
    // A polygon with no reflex vertex is convex already and becomes its single part.
    if (!HasReflexVertex(polygon))
    {
        parts->push_back(polygon);
        return 1;
    }
    PartitionPolygonList working;
    if (!TriangulateByEarClipping(polygon, &working))
        return 0;
    // Every part is examined from the first, and each joined part is checked again edge by edge
    // until none of its edges can join.
    for (auto it = working.begin(); it != working.end(); ++it)
    {
        for (int32_t a = 0; a < it->Count(); ++a)
        {
            const int32_t b = Wrap(a + 1, it->Count());
            PartitionPolygonList::iterator other;
            int32_t c = 0;
            if (!FindSharedEdge(working, it, (*it)[a], (*it)[b], &other, &c))
                continue;
            if (!TryJoin(&*it, a, *other, c))
                continue;
            // Erasing a later list element leaves the iterator it valid.
            working.erase(other);
            a = -1;   // the joined part's edges from its first again
        }
    }
    // splice moves the parts to the end of parts without copying.
    parts->splice(parts->end(), working);
    return 1;
}

int PolygonPartitioner::ConvexPartitionByHertelMehlhorn(const PartitionPolygonList& polygons,
                                                        PartitionPolygonList* parts)
{
    PartitionPolygonList outlines;
    if (!MergeHolesIntoOutlines(polygons, &outlines))
        return 0;
    // Stops at the first failing outline; parts already appended stay in parts.
    for (const PartitionPolygon& polygon : outlines)
        if (!ConvexPartitionByHertelMehlhorn(polygon, parts))
            return 0;
    return 1;
}

int PolygonPartitioner::ConvexPartitionOptimal(const PartitionPolygon& polygon, PartitionPolygonList* parts)
{
    if (polygon.Count() < 3)
        return 0;
    ConvexTable table(polygon);
    // Parts are collected locally, so on failure parts stays unchanged.
    PartitionPolygonList found;
    if (!table.Solve() || !table.Check() || !table.Collect(&found))
        return 0;
    parts->splice(parts->end(), found);
    return 1;
}
