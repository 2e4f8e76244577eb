/*
 * Builds the shapes the partitioner tests share and the checks they apply to the pieces. Areas are
 * signed by the shoelace formula, so counter-clockwise rings are positive, and TotalArea of a
 * triangulation matches the input's area only when every piece keeps that orientation. Describe
 * gives the text form that the tests compare.
 */
#include "tests/city/PolygonTestShapes.h"

#include <algorithm>
#include <sstream>

PartitionPolygon MakePolygon(std::initializer_list<PartitionPoint> points, bool isHole)
{
    PartitionPolygon polygon;
    polygon.points = points;
    polygon.isHole = isHole;
    return polygon;
}

std::vector<PartitionPolygon> AsVector(const PartitionPolygonList& list)
{
    return std::vector<PartitionPolygon>(list.begin(), list.end());
}

double SignedArea(const PartitionPolygon& polygon)
{
    double sum = 0.0;
    const int32_t n = polygon.Count();
    for (int32_t i = 0; i < n; ++i)
        sum += polygon[i].x * polygon[(i + 1) % n].y - polygon[(i + 1) % n].x * polygon[i].y;
    return sum / 2.0;
}

double TotalArea(const PartitionPolygonList& list)
{
    double sum = 0.0;
    for (const PartitionPolygon& polygon : list)
        sum += SignedArea(polygon);
    return sum;
}

bool CornersAreInputPoints(const PartitionPolygonList& pieces, const PartitionPolygonList& input)
{
    for (const PartitionPolygon& piece : pieces)
        for (const PartitionPoint& p : piece.points)
        {
            bool found = false;
            for (const PartitionPolygon& polygon : input)
                found = found || std::find(polygon.points.begin(), polygon.points.end(), p) != polygon.points.end();
            if (!found)
                return false;
        }
    return true;
}

bool IsConvex(const PartitionPolygon& polygon, bool strict)
{
    const int32_t n = polygon.Count();
    for (int32_t i = 0; i < n; ++i)
    {
        const PartitionPoint& a = polygon[(i + n - 1) % n];
        const PartitionPoint& b = polygon[i];
        const PartitionPoint& c = polygon[(i + 1) % n];
        // In strict mode any turn that is not convex fails, straight ones included; otherwise only
        // reflex turns fail, so collinear points pass.
        if (strict ? !PolygonPartitioner::IsConvexTurn(a, b, c) : PolygonPartitioner::IsReflexTurn(a, b, c))
            return false;
    }
    return true;
}

std::string Describe(const PartitionPolygon& polygon)
{
    std::ostringstream text;
    // The hole prefix lets expected strings tell a hole from an outline with the same points.
    text << (polygon.isHole ? "hole[" : "[");
    for (const PartitionPoint& p : polygon.points)
        text << "(" << p.x << "," << p.y << ")";
    text << "]";
    return text.str();
}

std::string Describe(const PartitionPolygonList& list)
{
    std::string text;
    for (const PartitionPolygon& polygon : list)
        text += Describe(polygon) + " ";
    return text;
}

PartitionPolygon UnitSquare()
{
    return MakePolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
}

PartitionPolygonList SquareWithHole()
{
    return {MakePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
            MakePolygon({{3, 3}, {3, 7}, {7, 7}, {7, 3}}, true)};
}
