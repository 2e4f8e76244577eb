// city/RoadSystem.cpp
//
// Loading the road plan: the file, the SVG document, the paths and their
// commands, then the intersection search, the edges and sides of every
// sample, and the summary.
#include "city/CityFloatRules.h"

#include "city/RoadSystem.h"

#include "city/RoadPlanGrid.h"

#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/EngineLog.h"
#include "engine/FloatToInt.h"
#include "engine/GeometryHelpers.h"
#include "platform/d3d9/D3DXMath.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

float g_fRoadPlanOffsetX = -16.872f;
float g_fRoadPlanOffsetY = -16.1322f;
float g_fRoadPlanScale = 800.0f;
float g_fRoadWidth = kInitialRoadWidth;
float g_RoadPlanViewBox[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// The summary reports the segments' memory at this size per segment.
static_assert(sizeof(RoadSegment) == 2864, "one road segment's record");

namespace
{
    const uint64_t kMaxPlanFileBytes = 64u << 20;
    const int   kMaxUsedCorners   = 7;
    const float kEmptyBound       = 99999.0f;

    struct PlanCounts
    {
        int roadsFound = 0;
        int splinesFound = 0;
    };

    // Numbers are read the same whatever locale the program runs in.
    locale_t ClassicLocale()
    {
        static locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return classic;
    }

    // The numbers of the part being read (one path, or the viewBox) that were
    // refused: how many, and the first, for the line that says so.
    struct RefusedNumbers
    {
        int   count = 0;
        float first = 0.0f;
    };
    RefusedNumbers s_Refused;

    // Reads one number as "%f" would, advancing past it. A number that is not
    // finite or lies beyond the plan's range is consumed but leaves the value
    // untouched, and is counted in s_Refused. False when no number starts here.
    bool ReadNumber(const char** text, float* value)
    {
        char* end = nullptr;
        const locale_t classic = ClassicLocale();
        const float read = classic != nullptr ? strtof_l(*text, &end, classic) : std::strtof(*text, &end);
        if (end == *text)
            return false;
        *text = end;
        if (std::isfinite(read) && std::fabs(read) <= kMaxPlanCoordinate)
            *value = read;
        else if (s_Refused.count++ == 0)
            s_Refused.first = read;
        return true;
    }

    void SkipBlanks(const char** text)
    {
        while (std::isspace(static_cast<unsigned char>(**text)))
            ++*text;
    }

    // Reads up to count numbers written "a,b c,d ...": a comma directly after
    // the first of each pair, any blanks (or none) between pairs. Reading
    // stops at the first separator or number that does not match.
    void ReadPairs(const char* text, float* values, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (i % 2 == 1)
            {
                if (*text != ',')
                    return;
                ++text;
            }
            else if (i > 0)
                SkipBlanks(&text);
            if (!ReadNumber(&text, &values[i]))
                return;
        }
    }


    void ReadViewBox(const TiXmlElement* root, const char* name)
    {
        for (float& value : g_RoadPlanViewBox)
            value = 0.0f;
        const char* viewBox = root->Attribute("viewBox");
        if (viewBox == nullptr)
        {
            g_Console.Printf("WARNING! SVG road system '%s' has no viewBox!", name);
            return;
        }
        const char* text = viewBox;
        s_Refused = RefusedNumbers();
        for (int i = 0; i < 4 && text != nullptr; ++i)
        {
            SkipBlanks(&text);
            if (!ReadNumber(&text, &g_RoadPlanViewBox[i]))
                text = nullptr;
        }
        if (s_Refused.count > 0)
            g_Console.Printf("WARNING! SVG road system '%s': viewBox \"%s\" holds %g, not a plan number; read as 0",
                             name, viewBox, static_cast<double>(s_Refused.first));
    }

    // The road's bounds start at its first segment's.
    void GrowRoadBounds(RoadPath* road, const RoadSegment& segment)
    {
        if (road->segments.empty())
        {
            road->boundsMin = segment.boundsMin;
            road->boundsMax = segment.boundsMax;
            return;
        }
        road->boundsMin.x = std::fmin(road->boundsMin.x, segment.boundsMin.x);
        road->boundsMin.y = std::fmin(road->boundsMin.y, segment.boundsMin.y);
        road->boundsMin.z = std::fmin(road->boundsMin.z, segment.boundsMin.z);
        road->boundsMax.x = std::fmax(road->boundsMax.x, segment.boundsMax.x);
        road->boundsMax.y = std::fmax(road->boundsMax.y, segment.boundsMax.y);
        road->boundsMax.z = std::fmax(road->boundsMax.z, segment.boundsMax.z);
    }

    // One path's "d": the leading absolute move, then every capital "C".
    void ReadPathCommands(const char* d, RoadPath* road, PlanCounts* counts)
    {
        float current[2] = {0.0f, 0.0f};
        if (d[0] == 'M')
            ReadPairs(d + 1, current, 2);
        for (const char* c = d; *c != '\0'; ++c)
        {
            if (*c != 'C')
                continue;
            float values[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};   // control 1, control 2, end
            ReadPairs(c + 1, values, 6);
            RoadSegment segment;
            InitRoadSegment(&segment, current[0], current[1], values[4], values[5], values[0], values[1], values[2],
                            values[3]);
            GrowRoadBounds(road, segment);
            road->segments.push_back(segment);
            current[0] = values[4];
            current[1] = values[5];
            ++counts->splinesFound;
        }
    }

    // True when every plan point of the road is the same point.
    bool HasNoLength(const RoadPath& road)
    {
        const D3DXVECTOR3& first = road.segments.front().start;
        for (const RoadSegment& s : road.segments)
            if (!(s.start == first && s.control1 == first && s.control2 == first && s.end == first))
                return false;
        return true;
    }

    bool SamePoints(const RoadPath& a, const RoadPath& b)
    {
        if (a.segments.size() != b.segments.size())
            return false;
        for (size_t i = 0; i < a.segments.size(); ++i)
        {
            const RoadSegment& s = a.segments[i];
            const RoadSegment& t = b.segments[i];
            if (!(s.start == t.start && s.control1 == t.control1 && s.control2 == t.control2 && s.end == t.end))
                return false;
        }
        return true;
    }

    uint64_t HashPoints(const RoadPath& road)
    {
        uint64_t hash = 1469598103934665603ull;
        for (const RoadSegment& s : road.segments)
            for (const D3DXVECTOR3* p : { &s.start, &s.control1, &s.control2, &s.end })
                for (float v : { p->x, p->z })
                {
                    uint32_t bits = 0;
                    const float value = v == 0.0f ? 0.0f : v;   // -0 and 0 are one point
                    std::memcpy(&bits, &value, sizeof(bits));
                    hash = (hash ^ bits) * 1099511628211ull;
                }
        return hash;
    }

    // The paths that cost work and give no road: no length at all, or the
    // same points as an earlier path (its crossings are everywhere).
    bool IsDroppedRoad(const RoadPath& road, int number, const char* name,
                       std::unordered_map<uint64_t, std::vector<size_t>>* seen)
    {
        if (road.segments.empty())
            return false;
        if (HasNoLength(road))
        {
            g_Console.Printf("WARNING! Road %d of SVG road system '%s' has no length (every point is %g,%g); dropped",
                             number, name, static_cast<double>(road.segments[0].start.x),
                             static_cast<double>(road.segments[0].start.z));
            return true;
        }
        std::vector<size_t>& same = (*seen)[HashPoints(road)];
        for (size_t earlier : same)
            if (SamePoints(g_RoadPaths[earlier], road))
            {
                g_Console.Printf("WARNING! Road %d of SVG road system '%s' repeats an earlier road point for point; "
                                 "dropped", number, name);
                return true;
            }
        same.push_back(g_RoadPaths.size());
        return false;
    }

    // The curves a path's data asks for, before any is made.
    int CountCurves(const char* d)
    {
        int curves = 0;
        for (const char* c = d; *c != '\0'; ++c)
            curves += *c == 'C' ? 1 : 0;
        return curves;
    }

    // The plan's curves are counted before any is made: a plan beyond the
    // limits is refused before it costs work or memory.
    bool WithinCurveLimits(const TiXmlElement* root, const char* name)
    {
        int curves = 0;
        int number = 0;
        for (const TiXmlElement* path = root->FirstChildElement("path"); path != nullptr;
             path = path->NextSiblingElement("path"), ++number)
        {
            const char* data = path->Attribute("d");
            const int pathCurves = data != nullptr ? CountCurves(data) : 0;
            if (pathCurves > kMaxRoadSegments)
            {
                g_Console.Printf("ERROR! SVG road system '%s' refused: road %d has %d curves, more than the %d "
                                 "a road may have", name, number, pathCurves, kMaxRoadSegments);
                return false;
            }
            curves += pathCurves;
            if (curves > kMaxPlanSegments)
            {
                g_Console.Printf("ERROR! SVG road system '%s' refused: more than the %d curves a plan may have",
                                 name, kMaxPlanSegments);
                return false;
            }
        }
        return true;
    }

    bool ReadRoads(const TiXmlElement* root, const char* name, PlanCounts* counts)
    {
        if (!WithinCurveLimits(root, name))
            return false;
        const TiXmlElement* path = root->FirstChildElement("path");
        if (path == nullptr)
            g_Console.Printf("ERROR! Unable to find any path nodes!");
        std::unordered_map<uint64_t, std::vector<size_t>> seen;
        for (; path != nullptr; path = path->NextSiblingElement("path"))
        {
            RoadPath road;
            road.boundsMin = D3DXVECTOR3(kEmptyBound, kEmptyBound, kEmptyBound);
            road.boundsMax = D3DXVECTOR3(-kEmptyBound, -kEmptyBound, -kEmptyBound);
            const char* d = path->Attribute("d");
            s_Refused = RefusedNumbers();
            if (d != nullptr)
                ReadPathCommands(d, &road, counts);
            if (s_Refused.count > 0)
                g_Console.Printf("WARNING! Road %d of SVG road system '%s': %d coordinates not finite or beyond %g "
                                 "(the first %g); read as 0", counts->roadsFound, name, s_Refused.count,
                                 static_cast<double>(kMaxPlanCoordinate), static_cast<double>(s_Refused.first));
            if (d == nullptr)
                g_Console.Printf("WARNING! Road %d of SVG road system '%s' has no path data!", counts->roadsFound,
                                 name);
            if (!IsDroppedRoad(road, counts->roadsFound, name, &seen))
                g_RoadPaths.push_back(std::move(road));
            ++counts->roadsFound;
        }
        return true;
    }

    void AddCorners(RoadIntersection* intersection)
    {
        const int exits = std::min(intersection->exitCount, kMaxCornerSearchExits);
        for (int i = 0; i < exits; ++i)
            for (int j = 0; j < exits; ++j)
            {
                if (intersection->cornerCount >= kMaxUsedCorners)
                    return;
                if (i == j)
                    continue;
                const D3DXVECTOR3* a = intersection->crossLines[i];
                const D3DXVECTOR3* b = intersection->crossLines[j];
                D3DXVECTOR2 hit;
                if (!IntersectSegments2D(&hit, a[0].x, a[0].z, a[1].x, a[1].z, b[0].x, b[0].z, b[1].x, b[1].z))
                    continue;
                const D3DXVECTOR3 corner(hit.x, intersection->position.y, hit.y);
                bool known = false;
                for (int c = 0; c < intersection->cornerCount; ++c)
                    known = known || intersection->corners[c] == corner;
                if (!known)
                    intersection->corners[intersection->cornerCount++] = corner;
            }
    }

    // The circle's crossings in table order, over the segments near it only
    // (a segment whose bounds miss the circle's box cannot cross it).
    int FindCircleCrossingsOverGrid(const D3DXVECTOR3& centre, float radius, CRoadPlanGrid* grid,
                                    std::vector<RoadSegmentRef>* near, D3DXVECTOR3 points[kMaxCircleCrossings])
    {
        grid->CollectSegmentsNear(centre.x - radius, centre.z - radius, centre.x + radius, centre.z + radius, near);
        int count = 0;
        for (const RoadSegmentRef& ref : *near)
            AddCircleCrossings(g_RoadPaths[ref.road].segments[ref.segment], centre, radius, points, &count);
        return count;
    }

    RoadIntersection BuildIntersectionOverGrid(const D3DXVECTOR3& position, CRoadPlanGrid* grid,
                                               std::vector<RoadSegmentRef>* near)
    {
        RoadIntersection intersection = {};
        intersection.position = position;
        intersection.radius = kIntersectionRadius;
        D3DXVECTOR3 crossings[kMaxCircleCrossings];
        const int count = FindCircleCrossingsOverGrid(position, kIntersectionRadius, grid, near, crossings);
        for (int i = 0; i < count; ++i)
            AddIntersectionExit(&intersection, crossings[i]);

        const float reach = kCrossLineReach * intersection.radius;
        for (int i = 0; i < intersection.exitCount; ++i)
        {
            const D3DXVECTOR3& exit = intersection.exits[i];
            const D3DXVECTOR3 away = exit - position;
            D3DXVECTOR3 d;
            D3DXVec3Normalize(&d, &away);
            const D3DXVECTOR3 side(d.z, d.y, -d.x);
            intersection.crossLines[i][0] = exit - side * reach;
            intersection.crossLines[i][1] = exit + side * reach;
        }
        AddCorners(&intersection);
        return intersection;
    }

    // A position's bits, -0 taken as 0, so that equal positions share a key.
    struct PositionKey
    {
        uint32_t bits[3];
        bool operator==(const PositionKey& o) const
        {
            return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
        }
    };
    struct PositionKeyHash
    {
        size_t operator()(const PositionKey& k) const
        {
            return (static_cast<size_t>(k.bits[0]) * 73856093u) ^ (static_cast<size_t>(k.bits[1]) * 19349663u) ^
                   (static_cast<size_t>(k.bits[2]) * 83492791u);
        }
    };
    PositionKey KeyOf(const D3DXVECTOR3& p)
    {
        PositionKey key;
        const float v[3] = { p.x == 0.0f ? 0.0f : p.x, p.y == 0.0f ? 0.0f : p.y, p.z == 0.0f ? 0.0f : p.z };
        std::memcpy(key.bits, v, sizeof(key.bits));
        return key;
    }

    // One crossing candidate: segment a of the road being searched, segment
    // b of road j.
    struct Candidate
    {
        uint32_t road;
        uint32_t a;
        uint32_t b;
        bool operator<(const Candidate& o) const
        {
            return road != o.road ? road < o.road : (a != o.a ? a < o.a : b < o.b);
        }
    };

    // Every crossing is met twice, once from each road; the second meeting
    // adds nothing when it gives the same point to the last bit. The roads
    // are compared in the order of the tables (road i with every road j,
    // each segment of i with each of j), but only pairs whose bounds meet
    // are tried: no other pair can cross. False, logged, when the crossings
    // pass kMaxPlanIntersections.
    bool FindAllIntersections(CRoadPlanGrid* grid, const char* name)
    {
        std::unordered_set<PositionKey, PositionKeyHash> known;
        std::vector<RoadSegmentRef> near;
        std::vector<Candidate> candidates;
        for (uint32_t i = 0; i < g_RoadPaths.size(); ++i)
        {
            candidates.clear();
            const std::vector<RoadSegment>& own = g_RoadPaths[i].segments;
            for (uint32_t a = 0; a < own.size(); ++a)
            {
                grid->CollectSegmentsNear(own[a].boundsMin.x, own[a].boundsMin.z, own[a].boundsMax.x,
                                          own[a].boundsMax.z, &near);
                for (const RoadSegmentRef& ref : near)
                    if (ref.road != i)
                        candidates.push_back(Candidate{ ref.road, a, ref.segment });
            }
            std::sort(candidates.begin(), candidates.end());
            for (const Candidate& c : candidates)
            {
                D3DXVECTOR3 point, directionA, directionB;
                if (!IntersectRoadSegments(own[c.a], g_RoadPaths[c.road].segments[c.b], &point, &directionA,
                                           &directionB) ||
                    !known.insert(KeyOf(point)).second)
                    continue;
                if (g_RoadIntersections.size() >= static_cast<size_t>(kMaxPlanIntersections))
                {
                    g_Console.Printf("ERROR! SVG road system '%s' refused: more than the %d intersections a plan "
                                     "may have", name, kMaxPlanIntersections);
                    return false;
                }
                g_RoadIntersections.push_back(BuildIntersectionOverGrid(point, grid, &near));
            }
        }
        return true;
    }

    // The intersections by cells of the road width, for the side entries'
    // question: is any intersection within the width of a sample?
    class CIntersectionCells
    {
    public:
        explicit CIntersectionCells(float width) : m_CellSize(width > 1.0f ? width : 1.0f)
        {
            for (size_t i = 0; i < g_RoadIntersections.size(); ++i)
            {
                const D3DXVECTOR3& p = g_RoadIntersections[i].position;
                m_Cells[Key(Cell(p.x), Cell(p.z))].push_back(static_cast<uint32_t>(i));
            }
        }

        // The same answer as the nearest intersection's distance against the
        // width, from the cells around the point only.
        bool AnyWithin(const D3DXVECTOR3& point, float width) const
        {
            const int32_t cx = Cell(point.x), cz = Cell(point.z);
            for (int32_t x = cx - 1; x <= cx + 1; ++x)
                for (int32_t z = cz - 1; z <= cz + 1; ++z)
                {
                    auto found = m_Cells.find(Key(x, z));
                    if (found == m_Cells.end())
                        continue;
                    for (uint32_t i : found->second)
                    {
                        const D3DXVECTOR3 gap = g_RoadIntersections[i].position - point;
                        if (D3DXVec3Length(&gap) <= width)
                            return true;
                    }
                }
            return false;
        }

    private:
        int32_t Cell(float v) const { return CheckedFloatToInt(std::floor(v / m_CellSize), -1000000000, 1000000000); }
        static uint64_t Key(int32_t x, int32_t z)
        {
            return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
        }

        float                                             m_CellSize;
        std::unordered_map<uint64_t, std::vector<uint32_t>> m_Cells;
    };

    // Edges at the road width to each side of every sample, and the side
    // entries: full width away from intersections, 1 near them (and 1
    // everywhere when the plan has no intersection at all).
    void ComputeEdgesAndSides(RoadSegment* segment, const CIntersectionCells& cells)
    {
        float t = 0.0f;
        for (int k = 0; k < kRoadSegmentSamples; ++k, t += kRoadSampleStep)
        {
            const D3DXVECTOR3 p = SvgToWorld(t, *segment);
            const D3DXVECTOR3 q = SvgToWorld(t + kRoadSampleStep, *segment);
            const D3DXVECTOR3 side = GetRoadPerpendicular(p, q);
            const float w = g_fRoadWidth;
            segment->rightEdge[k] = D3DXVECTOR3(p.x + side.x * w, p.y, p.z + side.z * w);
            segment->leftEdge[k] = D3DXVECTOR3(p.x - side.x * w, p.y, p.z - side.z * w);

            const bool near = g_RoadIntersections.empty() || cells.AnyWithin(segment->samples[k], g_fRoadWidth);
            const float width = near ? 1.0f : g_fRoadWidth;
            segment->rightSide[k] = D3DXVECTOR4(side, width);
            segment->leftSide[k] = D3DXVECTOR4(-side, width);
        }
    }

    void PrintSummary(const char* name, const PlanCounts& counts)
    {
        int segments = 0;
        for (const RoadPath& road : g_RoadPaths)
            segments += static_cast<int>(road.segments.size());
        g_Console.Printf("Loaded SVG Road system file '%s'!", name);
        g_Console.Printf("    %d roads found", counts.roadsFound);
        g_Console.Printf("    %d cubic splines found", counts.splinesFound);
        g_Console.Printf("    %d roads stored", static_cast<int>(g_RoadPaths.size()));
        g_Console.Printf("    %d intersections stored", static_cast<int>(g_RoadIntersections.size()));
        g_Console.Printf("    %d road splines stored ( %d pre-calculated data points )", segments,
                         segments * kRoadSegmentSamples);
        const float kilobytes = static_cast<float>(counts.splinesFound) * static_cast<float>(sizeof(RoadSegment)) /
                                1024.0f;
        g_Console.Printf("    %0.2f kB memory used by road splines", static_cast<double>(kilobytes));
    }

    bool BuildRoadSystem(const char* name, const char* text)
    {
        TiXmlDocument document;
        if (!ParseXmlText(&document, name, text, std::strlen(text)))
        {
            g_Console.Printf("ERROR! Unable to load SVG road system '%s'!", name);
            g_Console.Printf("WARNING! No roads in this world!");
            return false;
        }
        const TiXmlElement* root = document.FirstChildElement();
        if (root == nullptr)
        {
            g_Console.Printf("ERROR! Unable to load SVG road system '%s', no vaid root!", name);
            return false;
        }
        ReadViewBox(root, name);
        PlanCounts counts;
        CRoadPlanGrid grid;
        bool within = ReadRoads(root, name, &counts);
        if (within)
        {
            WriteLogLine("Checking for all intersections of roads ... ");
            grid.Build(g_RoadPaths);
            within = FindAllIntersections(&grid, name);
        }
        if (!within)
        {
            ClearRoadSystem();
            g_Console.Printf("WARNING! No roads in this world!");
            return false;
        }
        const CIntersectionCells cells(g_fRoadWidth);
        for (RoadPath& road : g_RoadPaths)
            for (RoadSegment& segment : road.segments)
                ComputeEdgesAndSides(&segment, cells);
        PrintSummary(name, counts);
        return true;
    }
}

bool LoadSvgRoadSystem(const char* path)
{
    if (path == nullptr || path[0] == '\0')
    {
        g_Console.Printf("ERROR! No SVG road system file named!");
        return false;
    }
    ClearRoadSystem();
    g_Console.Printf("Loading SVG Road System '%s'...", path);
    std::vector<uint8_t> bytes;
    if (ReadDataFile(path, kMaxPlanFileBytes, &bytes) != DATA_FILE_OK)
    {
        g_Console.Printf("ERROR! Unable to load SVG road system '%s'!", path);
        g_Console.Printf("WARNING! No roads in this world!");
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    return BuildRoadSystem(path, text.c_str());
}

bool ReadSvgRoadPlan(const char* name, const char* text)
{
    if (name == nullptr)
        name = "";
    ClearRoadSystem();
    if (text == nullptr)
    {
        g_Console.Printf("ERROR! Unable to load SVG road system '%s'!", name);
        g_Console.Printf("WARNING! No roads in this world!");
        return false;
    }
    return BuildRoadSystem(name, text);
}

void ClearRoadSystem()
{
    for (RoadPath& road : g_RoadPaths)
        road.segments.clear();
    g_RoadPaths.clear();
    g_RoadIntersections.clear();
    RoadSurfacePoints.clear();
}
