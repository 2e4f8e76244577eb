// city/PolygonTriangulation.cpp
//
// The partitioner's triangulations of whole polygons: ear clipping (with
// holes merged first) and the minimum-weight triangulation, and the merging
// of holes into their outlines.
#include "city/CityFloatRules.h"

#include "city/PolygonPartitioner.h"

#include <deque>

namespace
{
    typedef PolygonPartitioner PP;

    PartitionPolygon Triangle(const PartitionPoint& a, const PartitionPoint& b, const PartitionPoint& c)
    {
        PartitionPolygon triangle;
        triangle.MakeTriangle(a, b, c);
        return triangle;
    }

    // The ring of working vertices, all active, in point order.
    std::vector<RingVertex> MakeRing(const PartitionPolygon& polygon)
    {
        const int32_t n = polygon.Count();
        std::vector<RingVertex> ring(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
        {
            ring[i].isActive = true;
            ring[i].point = polygon[i];
            // next and previous point into the vector's own storage, so the ring must not be
            // copied or resized once built. Adding n before the modulo keeps i = 0 from giving a
            // negative index.
            ring[i].next = &ring[(i + 1) % n];
            ring[i].previous = &ring[(i + n - 1) % n];
        }
        return ring;
    }

    // The active ear with the largest angle; the lowest index on a tie.
    RingVertex* FindBestEar(std::vector<RingVertex>& ring)
    {
        // The strict comparison keeps the earliest ear when two have the same cosine.
        RingVertex* best = nullptr;
        for (RingVertex& vertex : ring)
            if (vertex.isActive && vertex.isEar && (best == nullptr || vertex.angle > best->angle))
                best = &vertex;
        return best;
    }

    // One cell per pair i < j of the minimum-weight table; row j holds j cells.
    struct TriangulationCell
    {
        // Pairs that are never tested, the polygon's edges, keep visible = true and weight 0, so
        // they can close a triangle.
        bool    visible = true;
        double  weight = 0.0;
        int32_t bestVertex = -1;
    };

    class TriangulationTable
    {
    public:
        // One cell per pair i < j of n points: n(n-1)/2 cells. Row j starts at j(j-1)/2, so for n
        // = 4 the pairs (0,1), (0,2), (1,2), (0,3), (1,3), (2,3) map to cells 0 to 5.
        explicit TriangulationTable(int32_t n) : m_Cells(static_cast<size_t>(n) * static_cast<size_t>(n - 1) / 2) {}
        TriangulationCell& At(int32_t i, int32_t j)
        {
            return m_Cells[static_cast<size_t>(j) * static_cast<size_t>(j - 1) / 2 + static_cast<size_t>(i)];
        }

    private:
        std::vector<TriangulationCell> m_Cells;
    };

    // Whether the diagonal i-j lies inside the polygon: in the cone at both
    // ends and crossing no edge.
    bool DiagonalVisible(const PartitionPolygon& polygon, int32_t i, int32_t j)
    {
        const int32_t n = polygon.Count();
        const PartitionPoint& a = polygon[i];
        const PartitionPoint& b = polygon[j];
        // The cone test at each end rejects a diagonal that leaves the polygon at its endpoint;
        // the edge loop catches crossings further along, while edges sharing i or j give 0.
        if (!PP::IsInCone(polygon[(i + n - 1) % n], a, polygon[(i + 1) % n], b))
            return false;
        if (!PP::IsInCone(polygon[(j + n - 1) % n], b, polygon[(j + 1) % n], a))
            return false;
        for (int32_t k = 0; k < n; ++k)
            if (PP::SegmentsIntersect(a, b, polygon[k], polygon[(k + 1) % n]))
                return false;
        return true;
    }

    // The best split of every visible pair, shortest gaps first; false when
    // a visible pair cannot be split.
    bool FillWeights(const PartitionPolygon& polygon, TriangulationTable* table)
    {
        const int32_t n = polygon.Count();
        // Gaps grow from 2, so the sub-pairs (i, k) and (k, j) always have a smaller gap and are
        // already filled.
        for (int32_t gap = 2; gap < n; ++gap)
            for (int32_t i = 0; i < n - gap; ++i)
            {
                const int32_t j = i + gap;
                TriangulationCell& cell = table->At(i, j);
                if (!cell.visible)
                    continue;
                int32_t best = -1;
                double bestWeight = 0.0;
                for (int32_t k = i + 1; k < j; ++k)
                {
                    if (!table->At(i, k).visible || !table->At(k, j).visible)
                        continue;
                    // Edges add no length; only diagonals count. For a unit square, pair (0, 3)
                    // gets √2 from k = 1 and √2 from k = 2; the strict comparison below keeps k =
                    // 1.
                    const double d1 = k == i + 1 ? 0.0 : PP::Distance(polygon[i], polygon[k]);
                    const double d2 = j == k + 1 ? 0.0 : PP::Distance(polygon[k], polygon[j]);
                    const double weight = table->At(i, k).weight + table->At(k, j).weight + d1 + d2;
                    if (best == -1 || weight < bestWeight)
                    {
                        best = k;
                        bestWeight = weight;
                    }
                }
                // A visible pair with no visible split at all makes the whole table unusable.
                if (best == -1)
                    return false;
                cell.bestVertex = best;
                cell.weight = bestWeight;
            }
        return true;
    }

    // The hole point: the point of largest x over every hole, the first on a
    // tie.
    bool FindHolePoint(PartitionPolygonList& polygons, PartitionPolygonList::iterator* hole, int32_t* index)
    {
        bool found = false;
        for (auto it = polygons.begin(); it != polygons.end(); ++it)
        {
            if (!it->isHole)
                continue;
            for (int32_t i = 0; i < it->Count(); ++i)
                if (!found || (*it)[i].x > (**hole)[*index].x)
                {
                    found = true;
                    *hole = it;
                    *index = i;
                }
        }
        return found;
    }

    bool CrossesAnOutline(const PartitionPolygonList& polygons, const PartitionPoint& a, const PartitionPoint& b)
    {
        // Every polygon not marked as a hole is tested, including outlines already merged with
        // earlier holes, whose hole edges thereby count too.
        for (const PartitionPolygon& polygon : polygons)
        {
            if (polygon.isHole)
                continue;
            const int32_t n = polygon.Count();
            for (int32_t i = 0; i < n; ++i)
                if (PP::SegmentsIntersect(a, b, polygon[i], polygon[(i + 1) % n]))
                    return true;
        }
        return false;
    }

    // The outline vertex that the hole point can see, to its right, leaning
    // most to the right of the hole point.
    bool FindBridge(PartitionPolygonList& polygons, const PartitionPoint& holePoint,
                    PartitionPolygonList::iterator* outline, int32_t* index)
    {
        bool found = false;
        PartitionPoint chosen;
        for (auto it = polygons.begin(); it != polygons.end(); ++it)
        {
            if (it->isHole)
                continue;
            const int32_t n = it->Count();
            for (int32_t i = 0; i < n; ++i)
            {
                const PartitionPoint& candidate = (*it)[i];
                // Only vertices strictly right of the hole point can take the bridge.
                if (candidate.x <= holePoint.x)
                    continue;
                // The hole point must lie in the candidate's own cone, so the bridge enters the
                // outline from inside.
                if (!PP::IsInCone((*it)[(i + n - 1) % n], candidate, (*it)[(i + 1) % n], holePoint))
                    continue;
                // A larger x of the unit direction means a smaller angle to the +x axis. This
                // cheap test runs before the costly crossing test; an equal lean is not skipped
                // and replaces the earlier choice.
                if (found && PP::Normalize(candidate - holePoint).x < PP::Normalize(chosen - holePoint).x)
                    continue;
                if (CrossesAnOutline(polygons, holePoint, candidate))
                    continue;
                found = true;
                chosen = candidate;
                *outline = it;
                *index = i;
            }
        }
        return found;
    }

    // The outline to the bridge, around the hole from the hole point back to
    // it, then over the bridge and on along the outline.
    PartitionPolygon Bridge(const PartitionPolygon& outline, int32_t bridge, const PartitionPolygon& hole,
                            int32_t holePoint)
    {
        PartitionPolygon merged;
        // For an outline of 4 points, bridge 1, a hole of 3 points and hole point 2: o0, o1, h2,
        // h0, h1, h2, o1, o2, o3. That is n + m + 2 points, with both bridge ends repeated.
        for (int32_t i = 0; i <= bridge; ++i)
            merged.points.push_back(outline[i]);
        for (int32_t i = 0; i <= hole.Count(); ++i)
            merged.points.push_back(hole[(i + holePoint) % hole.Count()]);
        for (int32_t i = bridge; i < outline.Count(); ++i)
            merged.points.push_back(outline[i]);
        return merged;
    }
}

void PolygonPartitioner::UpdateEarState(RingVertex* vertices, int32_t count, RingVertex* vertex)
{
    const PartitionPoint& p1 = vertex->previous->point;
    const PartitionPoint& p2 = vertex->point;
    const PartitionPoint& p3 = vertex->next->point;
    // The angle is the cosine between the two edges; a zero-length edge normalizes to (0, 0) and
    // gives cosine 0.
    vertex->isConvex = IsConvexTurn(p1, p2, p3);
    const PartitionPoint v1 = Normalize(p1 - p2);
    const PartitionPoint v3 = Normalize(p3 - p2);
    vertex->angle = v1.x * v3.x + v1.y * v3.y;
    vertex->isEar = vertex->isConvex;
    if (!vertex->isConvex)
        return;
    // All count entries are scanned, removed ones included. Points equal by value to a corner are
    // skipped, which also skips the duplicated bridge ends of merged holes.
    for (int32_t i = 0; i < count; ++i)
    {
        const PartitionPoint& p = vertices[i].point;
        if (p == p1 || p == p2 || p == p3)
            continue;
        if (IsInsideTriangle(p1, p2, p3, p))
        {
            vertex->isEar = false;
            return;
        }
    }
}

int PolygonPartitioner::TriangulateByEarClipping(const PartitionPolygon& polygon, PartitionPolygonList* triangles)
{
    const int32_t n = polygon.Count();
    if (n < 3)
        return 0;
    if (n == 3)
    {
        // A three-point polygon is passed through as it is, hole flag included.
        triangles->push_back(polygon);
        return 1;
    }
    std::vector<RingVertex> ring = MakeRing(polygon);
    for (RingVertex& vertex : ring)
        UpdateEarState(ring.data(), n, &vertex);
    // Each pass clips one ear, so n - 3 passes leave exactly three active vertices.
    for (int32_t pass = 0; pass < n - 3; ++pass)
    {
        RingVertex* ear = FindBestEar(ring);
        if (ear == nullptr)
            return 0;
        triangles->push_back(Triangle(ear->previous->point, ear->point, ear->next->point));
        ear->isActive = false;
        ear->previous->next = ear->next;
        ear->next->previous = ear->previous;
        // On the last pass only three vertices remain, so there is nothing left to update.
        if (pass == n - 4)
            break;
        // Only the two neighbours changed corners, so only their ear state is computed again.
        UpdateEarState(ring.data(), n, ear->previous);
        UpdateEarState(ring.data(), n, ear->next);
    }
    // The three vertices still active form the last triangle, built around the first of them in
    // ring order.
    for (RingVertex& vertex : ring)
        if (vertex.isActive)
        {
            triangles->push_back(Triangle(vertex.previous->point, vertex.point, vertex.next->point));
            break;
        }
    return 1;
}

int PolygonPartitioner::TriangulateByEarClipping(const PartitionPolygonList& polygons,
                                                 PartitionPolygonList* triangles)
{
    PartitionPolygonList outlines;
    // A failed merge appends nothing. A later failed outline leaves the triangles of earlier
    // outlines in place.
    if (!MergeHolesIntoOutlines(polygons, &outlines))
        return 0;
    for (const PartitionPolygon& polygon : outlines)
        if (!TriangulateByEarClipping(polygon, triangles))
            return 0;
    return 1;
}

int PolygonPartitioner::TriangulateByMinimumWeight(const PartitionPolygon& polygon, PartitionPolygonList* triangles)
{
    const int32_t n = polygon.Count();
    if (n < 3)
        return 0;
    TriangulationTable table(n);
    for (int32_t i = 0; i < n - 1; ++i)
        for (int32_t j = i + 2; j < n; ++j)
            table.At(i, j).visible = DiagonalVisible(polygon, i, j);
    // Pair (0, n-1) is the closing edge, not a diagonal, so its cone result is thrown away and it
    // counts as visible.
    table.At(0, n - 1) = TriangulationCell();
    if (!FillWeights(polygon, &table))
        return 0;

    // The queue walks the table from the closing edge: each pair emits one triangle with its best
    // vertex and queues the sub-pairs that still have a gap of 2 or more, giving n - 2 triangles.
    std::deque<IndexPair> diagonals = {{0, n - 1}};
    while (!diagonals.empty())
    {
        const IndexPair d = diagonals.front();
        diagonals.pop_front();
        const int32_t b = table.At(d.first, d.second).bestVertex;
        // An unfilled pair stops the walk; triangles already appended stay in the list.
        if (b == -1)
            return 0;
        triangles->push_back(Triangle(polygon[d.first], polygon[b], polygon[d.second]));
        if (b > d.first + 1)
            diagonals.push_back({d.first, b});
        if (d.second > b + 1)
            diagonals.push_back({b, d.second});
    }
    return 1;
}

int PolygonPartitioner::MergeHolesIntoOutlines(const PartitionPolygonList& polygons, PartitionPolygonList* result)
{
    // The work is done on a copy, and the result is spliced in only on success, so a failure
    // appends nothing.
    PartitionPolygonList working = polygons;
    for (;;)
    {
        PartitionPolygonList::iterator hole;
        int32_t holePoint = 0;
        if (!FindHolePoint(working, &hole, &holePoint))
            break;
        PartitionPolygonList::iterator outline;
        int32_t bridge = 0;
        if (!FindBridge(working, (*hole)[holePoint], &outline, &bridge))
            return 0;
        PartitionPolygon merged = Bridge(*outline, bridge, *hole, holePoint);
        // The merged polygon is not a hole, so each round removes one hole and the loop ends when
        // none remain.
        working.erase(hole);
        working.erase(outline);
        working.push_back(std::move(merged));
    }
    // splice moves the nodes without copying: untouched polygons keep their order, followed by
    // merged ones in the order they were made.
    result->splice(result->end(), working);
    return 1;
}
