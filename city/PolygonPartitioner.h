// city/PolygonPartitioner.h
//
// A self-contained 2-D module on double-precision points that cuts simple
// polygons, with or without holes, into triangles, y-monotone pieces or
// convex pieces. The procedural city triangulates every lot with it
// (gv_triangulation_algorithm: 1 monotone pieces, 2 minimum weight, anything
// else ear clipping); the convex partitions are there for the tools.
//
// Conventions of the whole module:
//   - Outlines run counter-clockwise, holes clockwise; every triangle or
//     piece keeps the turning sense of its source.
//   - No tolerance anywhere: every test compares a cross product with 0, or
//     one coordinate with another, exactly as the values stand. Two points
//     are equal only when both coordinates are.
//   - Each algorithm returns 1 on success and 0 on failure, and only appends
//     its results, in the order produced, to the end of its output list; a
//     failure does not withdraw what was already appended (each algorithm
//     says what that can be). Failures are not reported here: the caller
//     logs them.
//   - Ties are broken by position in the input (the lowest index, the first
//     polygon), so the same input gives the same output on every machine.
//
// Holds no state between calls; any thread, one call at a time per list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

struct PartitionPoint
{
    double x = 0.0;
    double y = 0.0;

    PartitionPoint operator+(const PartitionPoint& p) const { return {x + p.x, y + p.y}; }
    PartitionPoint operator-(const PartitionPoint& p) const { return {x - p.x, y - p.y}; }
    bool operator==(const PartitionPoint& p) const { return x == p.x && y == p.y; }
    bool operator!=(const PartitionPoint& p) const { return !(*this == p); }
};

// A polygon: its points in order and whether it is a hole. Copies duplicate
// the points and the flag.
struct PartitionPolygon
{
    std::vector<PartitionPoint> points;
    bool                        isHole = false;

    int32_t               Count() const { return static_cast<int32_t>(points.size()); }
    PartitionPoint&       operator[](int32_t i) { return points[static_cast<size_t>(i)]; }
    const PartitionPoint& operator[](int32_t i) const { return points[static_cast<size_t>(i)]; }

    void InitPoints(int32_t count);   // count points at (0, 0), not a hole
    void MakeTriangle(const PartitionPoint& a, const PartitionPoint& b, const PartitionPoint& c);
    void ClearPolygon();
};

typedef std::list<PartitionPolygon> PartitionPolygonList;

// The working vertex of ear clipping and of the optimal convex partition.
struct RingVertex
{
    bool           isActive = false;
    bool           isConvex = false;
    bool           isEar = false;
    PartitionPoint point;
    double         angle = 0.0;       // cosine at the vertex: the sharpest corner is largest
    RingVertex*    previous = nullptr;
    RingVertex*    next = nullptr;
};

// A diagonal, or a pair of split candidates.
struct IndexPair
{
    int32_t first;
    int32_t second;
};

class PolygonPartitioner
{
public:
    static constexpr int32_t kCounterClockwise = 1;
    static constexpr int32_t kClockwise = -1;
    static constexpr int32_t kDegenerate = 0;

    // Orientation: the sign of the polygon's doubled area.
    static int32_t GetOrientation(const PartitionPolygon& polygon);
    static void    SetOrientation(PartitionPolygon* polygon, int32_t wanted);
    static void    Invert(PartitionPolygon* polygon);

    // Triangulations. The single forms take one polygon without holes.
    static int TriangulateByEarClipping(const PartitionPolygon& polygon, PartitionPolygonList* triangles);
    static int TriangulateByEarClipping(const PartitionPolygonList& polygons, PartitionPolygonList* triangles);
    static int TriangulateByMinimumWeight(const PartitionPolygon& polygon, PartitionPolygonList* triangles);
    static int TriangulateByMonotonePieces(const PartitionPolygon& polygon, PartitionPolygonList* triangles);
    static int TriangulateByMonotonePieces(const PartitionPolygonList& polygons, PartitionPolygonList* triangles);

    // Joins every hole to an outline through a bridge walked both ways.
    static int MergeHolesIntoOutlines(const PartitionPolygonList& polygons, PartitionPolygonList* result);

    // Monotone pieces: outlines and holes into y-monotone pieces, none a
    // hole; and the linear triangulation of one such piece.
    static int SplitIntoMonotonePieces(const PartitionPolygonList& polygons, PartitionPolygonList* pieces);
    static int TriangulateMonotonePiece(const PartitionPolygon& piece, PartitionPolygonList* triangles);

    // Convex partitions: at most four times the fewest pieces (any list), and
    // the fewest pieces (one counter-clockwise polygon without holes).
    static int ConvexPartitionByHertelMehlhorn(const PartitionPolygon& polygon, PartitionPolygonList* parts);
    static int ConvexPartitionByHertelMehlhorn(const PartitionPolygonList& polygons, PartitionPolygonList* parts);
    static int ConvexPartitionOptimal(const PartitionPolygon& polygon, PartitionPolygonList* parts);

    // Predicates.
    static bool   IsConvexTurn(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3);
    static bool   IsReflexTurn(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3);
    // For a counter-clockwise triangle, edges and corners count as inside.
    static bool   IsInsideTriangle(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3,
                                   const PartitionPoint& p);
    // Whether p lies in the cone at p2 between the edges to p1 and p3.
    static bool   IsInCone(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3,
                           const PartitionPoint& p);
    static bool   IsInCone(const RingVertex& vertex, const PartitionPoint& p);
    // 0 when an end of one equals an end of the other; touching counts as
    // crossing, and so do two collinear segments that share no end, even
    // apart.
    static int    SegmentsIntersect(const PartitionPoint& a1, const PartitionPoint& a2, const PartitionPoint& b1,
                                    const PartitionPoint& b2);
    static double Distance(const PartitionPoint& a, const PartitionPoint& b);
    static PartitionPoint Normalize(const PartitionPoint& v);   // (0, 0) for a zero vector
    static bool   IsBelow(const PartitionPoint& a, const PartitionPoint& b);   // lower y, then lower x

private:
    static void UpdateEarState(RingVertex* vertices, int32_t count, RingVertex* vertex);
};
