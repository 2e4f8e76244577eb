// tests/city/CityBuildFixture.h
//
// A fixture for tests of the city generation and the road and ground meshes:
// the engine's device on the recording backend in a temporary data root, the
// road and ground piece models (tools/fixtures/RoadPieceModels.h), a clock
// that stands still, and every console line collected from SetUp on. The
// road tables, the city tables, the mesh buffers, the seed and the
// triangulation choice are emptied or set to their defaults first and put
// back afterwards.
#pragma once

#include "city/CityLots.h"
#include "city/ProceduralBuildings.h"
#include "city/RoadMeshes.h"
#include "city/RoadSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class CEngineDevice;
class CFixtureRoadPieces;
class CStillClock;

class CityBuildFixture : public testing::Test
{
protected:
    CityBuildFixture();
    ~CityBuildFixture() override;
    void SetUp() override;
    void TearDown() override;

    // Copies the demo plan of the source tree into the data root as
    // "data/terrain/City_Vectors.svg".
    void CopyDemoPlan();
    // Writes plan text as "data/terrain/<name>_Vectors.svg".
    void WritePlan(const std::string& name, const std::string& text);
    // The world start's city steps on the plan of that world name: the plan,
    // the 3D roads, the city, the ground surfaces. Returns the console lines
    // they printed.
    std::vector<std::string> BuildWorld(const std::string& name, int seed);

    // The console lines since SetUp (or the last TakeLines), oldest first.
    std::vector<std::string> TakeLines();
    static bool HasLineStartingWith(const std::vector<std::string>& lines, const std::string& prefix);
    static int  CountLinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix);

    // An SVG plan with one straight road per pair of plan points, written
    // as a cubic with its controls on the line.
    static std::string StraightRoadsPlan(const std::vector<std::vector<float>>& roads);

    std::unique_ptr<CEngineDevice>      m_pDevice;
    std::unique_ptr<CFixtureRoadPieces> m_pPieces;

private:
    std::unique_ptr<CStillClock> m_pClock;
    float                        m_SavedSeed = 0.0f;
    float                        m_SavedAlgorithm = 0.0f;
    float                        m_SavedRoadWidth = 0.0f;
};
