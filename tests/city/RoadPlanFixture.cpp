/*
 * Saves the road tables, surface points, plan mapping and road width in SetUp, then empties the
 * tables and sets the default mapping (offsets -16.872 and -16.1322, scale 800) and the start
 * width; TearDown restores every saved value, so each test starts from the same state and leaves
 * the globals as it found them. Plans are built as SVG text, written under the temporary root and
 * loaded through LoadSvgRoadSystem.
 */
#include "tests/city/RoadPlanFixture.h"

#include "engine/Console.h"
#include "engine/GeometryHelpers.h"

#include <algorithm>

void RoadPlanFixture::SetUp()
{
    BuildFastSqrtTable();
    m_SavedRoads = g_RoadPaths;
    m_SavedIntersections = g_RoadIntersections;
    m_SavedSurfacePoints = RoadSurfacePoints;
    m_SavedMapping[0] = g_fRoadPlanOffsetX;
    m_SavedMapping[1] = g_fRoadPlanOffsetY;
    m_SavedMapping[2] = g_fRoadPlanScale;
    m_SavedMapping[3] = g_fRoadWidth;
    // Clearing comes after the copies, so the saved tables hold the state from before the test.
    ClearRoadSystem();
    g_fRoadPlanOffsetX = -16.872f;
    g_fRoadPlanOffsetY = -16.1322f;
    g_fRoadPlanScale = 800.0f;
    g_fRoadWidth = kInitialRoadWidth;
    // With the console cleared, ConsoleLines and Logged see only lines written during the test.
    g_Console.Clear();
}

void RoadPlanFixture::TearDown()
{
    g_RoadPaths = m_SavedRoads;
    g_RoadIntersections = m_SavedIntersections;
    RoadSurfacePoints = m_SavedSurfacePoints;
    g_fRoadPlanOffsetX = m_SavedMapping[0];
    g_fRoadPlanOffsetY = m_SavedMapping[1];
    g_fRoadPlanScale = m_SavedMapping[2];
    g_fRoadWidth = m_SavedMapping[3];
}

std::string RoadPlanFixture::Plan(const std::vector<std::string>& paths, const char* viewBox)
{
    std::string text = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
    if (viewBox != nullptr)
        text += std::string(" viewBox=\"") + viewBox + "\"";
    text += ">\n";
    for (const std::string& d : paths)
        text += d.empty() ? "  <path id=\"no-data\"/>\n" : "  <path d=\"" + d + "\"/>\n";
    return text + "</svg>\n";
}

bool RoadPlanFixture::LoadPlan(const std::string& text)
{
    m_Root.WriteFile("data/terrain/Test_Vectors.svg", text);
    // The written and loaded paths differ in case and separator, so they name the same file only
    // if the loader's path lookup ignores both.
    return LoadSvgRoadSystem("Data\\Terrain\\test_vectors.svg");
}

void RoadPlanFixture::UseUnitMapping()
{
    g_fRoadPlanOffsetX = 0.0f;
    g_fRoadPlanOffsetY = 0.0f;
    g_fRoadPlanScale = 1.0f;
}

std::vector<std::string> RoadPlanFixture::ConsoleLines() const
{
    std::vector<std::string> lines;
    // Slots are visited from the highest index down, and empty ones are skipped.
    for (int i = CConsole::kMaxLines - 1; i >= 0; --i)
        if (g_Console.m_Lines[i][0] != '\0')
            lines.push_back(g_Console.m_Lines[i]);
    return lines;
}

bool RoadPlanFixture::Logged(const std::string& line) const
{
    const std::vector<std::string> lines = ConsoleLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

D3DXVECTOR3 PlanToWorld(float x, float y)
{
    // Repeats SetUp's default mapping by hand, for example plan (17.872, 16.1322) gives px = 1 and
    // py = 0, so world (800, kRoadHeight, -0); plan y is negated into world z.
    const float px = x + -16.872f;
    const float py = y + -16.1322f;
    return D3DXVECTOR3(px * 800.0f, kRoadHeight, -py * 800.0f);
}
