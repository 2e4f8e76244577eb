// city/RoadSystem.cpp
//
// Loading the road plan: the file, the SVG document, the paths and their
// commands, then the intersection search, the edges and sides of every
// sample, and the summary.
#include "city/CityFloatRules.h"

#include "city/RoadSystem.h"

#include "engine/Console.h"
#include "engine/EngineLog.h"
#include "engine/GeometryHelpers.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"

#include <tinyxml.h>

#include <cctype>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

float g_fRoadPlanOffsetX = -16.872f;
float g_fRoadPlanOffsetY = -16.1322f;
float g_fRoadPlanScale = 800.0f;
float g_fRoadWidth = kInitialRoadWidth;
float g_RoadPlanViewBox[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// The summary reports the segments' memory at this size per segment.
static_assert(sizeof(RoadSegment) == 2864, "one road segment's record");

namespace
{
    const long  kMaxPlanFileBytes = 64L * 1024L * 1024L;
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

    // Reads one number as "%f" would, advancing past it. A number that is not
    // finite or lies beyond the plan's range is consumed but leaves the value
    // untouched. False when no number starts here.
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

    bool ReadPlanFile(const char* path, std::string* text)
    {
        FILE* file = sys::OpenFile(path, "rb");
        if (file == nullptr)
            return false;
        bool ok = std::fseek(file, 0, SEEK_END) == 0;
        const long size = ok ? std::ftell(file) : -1;
        ok = ok && size >= 0 && size <= kMaxPlanFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
        if (ok)
        {
            text->resize(static_cast<size_t>(size));
            ok = size == 0 || std::fread(text->data(), 1, text->size(), file) == text->size();
        }
        std::fclose(file);
        return ok;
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
        for (int i = 0; i < 4; ++i)
        {
            SkipBlanks(&text);
            if (!ReadNumber(&text, &g_RoadPlanViewBox[i]))
                return;
        }
    }

    void GrowRoadBounds(RoadPath* road, const RoadSegment& segment)
    {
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

    void ReadRoads(const TiXmlElement* root, const char* name, PlanCounts* counts)
    {
        const TiXmlElement* path = root->FirstChildElement("path");
        if (path == nullptr)
            g_Console.Printf("ERROR! Unable to find any path nodes!");
        for (; path != nullptr; path = path->NextSiblingElement("path"))
        {
            RoadPath road;
            road.boundsMin = D3DXVECTOR3(kEmptyBound, kEmptyBound, kEmptyBound);
            road.boundsMax = D3DXVECTOR3(-kEmptyBound, -kEmptyBound, -kEmptyBound);
            const char* d = path->Attribute("d");
            if (d != nullptr)
                ReadPathCommands(d, &road, counts);
            else
                g_Console.Printf("WARNING! Road %d of SVG road system '%s' has no path data!", counts->roadsFound,
                                 name);
            g_RoadPaths.push_back(std::move(road));
            ++counts->roadsFound;
        }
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

    RoadIntersection BuildIntersection(const D3DXVECTOR3& position)
    {
        RoadIntersection intersection = {};
        intersection.position = position;
        intersection.radius = kIntersectionRadius;
        D3DXVECTOR3 crossings[kMaxCircleCrossings];
        const int count = FindCircleCrossings(position, kIntersectionRadius, crossings);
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

    // Every crossing is met twice, once from each road; the second meeting
    // adds nothing when it gives the same point to the last bit.
    void FindAllIntersections()
    {
        for (size_t i = 0; i < g_RoadPaths.size(); ++i)
            for (size_t j = 0; j < g_RoadPaths.size(); ++j)
            {
                if (i == j)
                    continue;
                for (const RoadSegment& a : g_RoadPaths[i].segments)
                    for (const RoadSegment& b : g_RoadPaths[j].segments)
                    {
                        D3DXVECTOR3 point, directionA, directionB;
                        if (IntersectRoadSegments(a, b, &point, &directionA, &directionB) &&
                            FindIntersectionAt(point) < 0)
                            g_RoadIntersections.push_back(BuildIntersection(point));
                    }
            }
    }

    // Edges at the road width to each side of every sample, and the side
    // entries: full width away from intersections, 1 near them.
    void ComputeEdgesAndSides(RoadSegment* segment)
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

            int nearest = -1;
            const float distance = FindNearestIntersection(segment->samples[k], &nearest);
            const float width = distance > g_fRoadWidth ? g_fRoadWidth : 1.0f;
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
        document.Parse(text);
        if (document.Error())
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
        ReadRoads(root, name, &counts);

        WriteLogLine("Checking for all intersections of roads ... ");
        FindAllIntersections();
        for (RoadPath& road : g_RoadPaths)
            for (RoadSegment& segment : road.segments)
                ComputeEdgesAndSides(&segment);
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
    std::string text;
    if (!ReadPlanFile(path, &text))
    {
        g_Console.Printf("ERROR! Unable to load SVG road system '%s'!", path);
        g_Console.Printf("WARNING! No roads in this world!");
        return false;
    }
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
