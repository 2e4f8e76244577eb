/*
 * Implements the CityBuildFixture setup and helpers. SetUp saves the seed, the triangulation
 * choice and the road width, then brings up the engine device and asserts a Direct3D device
 * exists. It also creates the piece models and a CStillClock, empties the city tables, and sends
 * log lines to g_Collected. TearDown undoes these steps in reverse. BuildWorld runs the
 * world-start city steps in order on a plan written by WritePlan or CopyDemoPlan. Because
 * TakeLines empties the collection both before and after, BuildWorld returns only what those steps
 * logged.
 */
#include "tests/city/CityBuildFixture.h"

#include "city/StreetNodes.h"
#include "city/TrafficLights.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "engine/VX_Timer.h"
#include "platform/system/Log.h"
#include "tests/support/EngineDevice.h"
#include "tools/fixtures/RoadPieceModels.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

// Replaces the engine's timer for as long as it lives and puts the previous timer back when
// destroyed. GetTime is fixed at 1000 and the other calls do nothing, so anything that reads the
// engine timer gets the same value on every run.
class CStillClock : public VX_Timer
{
public:
    CStillClock() : m_pSaved(g_Engine.m_pTimer) { g_Engine.m_pTimer = this; }
    ~CStillClock() override { g_Engine.m_pTimer = m_pSaved; }
    void   Reset() override {}
    double GetTime() override { return 1000.0; }
    void   Pause() override {}
    void   Resume() override {}

private:
    VX_Timer* m_pSaved;
};

namespace
{
    // The log sink's buffer: cleared in SetUp, handed out and emptied by TakeLines.
    std::vector<std::string> g_Collected;

    void Collect(const char* line)
    {
        g_Collected.push_back(line);
    }

    // Runs in both SetUp and TearDown, so each test starts with no road system, city, mesh
    // buffers, team entries or special buildings, and leaves none behind. A LargestLotIndex of -1
    // is the value the lot tests expect when there are no lots.
    void EmptyTables()
    {
        ClearProceduralCity();
        ClearRoadSystem();
        Release3DRoadVertexBuffers();
        ReleaseGroundSurfaceVertexBuffers();
        LargestLotIndex = -1;
        // memset fills every byte of the team table with kNoCityBlockTeam.
        memset(CityBlockTeamIds, kNoCityBlockTeam, sizeof(CityBlockTeamIds));
        g_SpecialBuildings = SpecialBuildings();
    }
}

CityBuildFixture::CityBuildFixture() = default;
CityBuildFixture::~CityBuildFixture() = default;

void CityBuildFixture::SetUp()
{
    BuildFastSqrtTable();
    m_SavedSeed = gv_procedural_map_seed;
    m_SavedAlgorithm = gv_triangulation_algorithm;
    m_SavedRoadWidth = g_fRoadWidth;
    m_pDevice = std::make_unique<CEngineDevice>();
    // Stops the test here if device creation left no device, since every later mesh step uses it.
    ASSERT_NE(g_pD3DDevice, nullptr);
    m_pPieces = std::make_unique<CFixtureRoadPieces>();
    m_pClock = std::make_unique<CStillClock>();
    EmptyTables();
    g_fRoadWidth = kInitialRoadWidth;
    // A value of 0 selects ear clipping in TriangulateLot, as CityLotsTest checks.
    gv_triangulation_algorithm = 0.0f;
    g_Collected.clear();
    // Installed last, so lines logged by the setup steps above never reach g_Collected.
    sys::SetLogSink(&Collect);
}

void CityBuildFixture::TearDown()
{
    // Removed first, so the teardown steps below log into no collection.
    sys::SetLogSink(nullptr);
    EmptyTables();
    // Released in the reverse order of creation, which puts the saved engine timer back while the
    // device still exists.
    m_pClock.reset();
    m_pPieces.reset();
    m_pDevice.reset();
    gv_procedural_map_seed = m_SavedSeed;
    gv_triangulation_algorithm = m_SavedAlgorithm;
    g_fRoadWidth = m_SavedRoadWidth;
}

void CityBuildFixture::CopyDemoPlan()
{
    // Reads the plan from the source tree in binary mode, so its bytes are copied unchanged.
    std::ifstream in(std::string(SKARNHOLD_SOURCE_ROOT) + "data/terrain/City_Vectors.svg", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    WritePlan("City", text.str());
}

void CityBuildFixture::WritePlan(const std::string& name, const std::string& text)
{
    m_pDevice->Root().WriteFile("data/terrain/" + name + "_Vectors.svg", text);
}

std::vector<std::string> CityBuildFixture::BuildWorld(const std::string& name, int seed)
{
    // Discards earlier lines, so the returned vector holds only the build's own lines.
    TakeLines();
    // The seed console variable is a float, so the int seed is stored as one.
    gv_procedural_map_seed = static_cast<float>(seed);
    const std::string path = "data\\terrain\\" + name + "_Vectors.svg";
    LoadSvgRoadSystem(path.c_str());
    Create3DRoadVertexBuffers();
    GenerateProceduralCity(true);
    CreateGroundSurfaceVertexBuffers();
    return TakeLines();
}

std::vector<std::string> CityBuildFixture::TakeLines()
{
    std::vector<std::string> lines;
    // Swapping hands out the collected lines and leaves g_Collected empty in one step.
    lines.swap(g_Collected);
    return lines;
}

bool CityBuildFixture::HasLineStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    return CountLinesStartingWith(lines, prefix) > 0;
}

int CityBuildFixture::CountLinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return count;
}

std::string CityBuildFixture::StraightRoadsPlan(const std::vector<std::vector<float>>& roads)
{
    std::string text = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 30\">\n";
    char d[256];
    for (const std::vector<float>& r : roads)
    {
        // Each road needs at least four values, x0 y0 x1 y1; any further values are ignored.
        const float x0 = r[0], y0 = r[1], x1 = r[2], y1 = r[3];
        // The controls sit one and two thirds of the way along the road. For example, road
        // (0,0)-(30,0) gives "M0,0 C10,0 20,0 30,0".
        snprintf(d, sizeof(d), "M%g,%g C%g,%g %g,%g %g,%g", x0, y0, x0 + (x1 - x0) / 3, y0 + (y1 - y0) / 3,
                 x0 + 2 * (x1 - x0) / 3, y0 + 2 * (y1 - y0) / 3, x1, y1);
        text += std::string("  <path d=\"") + d + "\"/>\n";
    }
    return text + "</svg>\n";
}
