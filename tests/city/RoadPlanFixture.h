// tests/city/RoadPlanFixture.h
//
// A fixture for tests of the road tables: a temporary data root to write
// plans into, the road tables, the plan mapping and the road width emptied
// or set to their start values, and all of them put back afterwards. Plans
// are written by the test (Plan() wraps path data in an SVG document).
#pragma once

#include "city/RoadSystem.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class RoadPlanFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An SVG document with one path per entry ("" makes a path without "d")
    // under a root with the view box (nullptr: without one).
    static std::string Plan(const std::vector<std::string>& paths, const char* viewBox = "0 0 40 30");
    // Writes the text as data/terrain/Test_Vectors.svg and loads it.
    bool LoadPlan(const std::string& text);
    bool LoadPaths(const std::vector<std::string>& paths) { return LoadPlan(Plan(paths)); }
    // Plan units become world units (no offsets, scale 1, y mirrored), so
    // roads along plan x = 0 or y = 0 keep that coordinate exactly.
    static void UseUnitMapping();

    // The console's lines since SetUp, oldest first.
    std::vector<std::string> ConsoleLines() const;
    bool                     Logged(const std::string& line) const;

    TempRoot m_Root;

private:
    std::vector<RoadPath>         m_SavedRoads;
    std::vector<RoadIntersection> m_SavedIntersections;
    std::vector<D3DXVECTOR3>      m_SavedSurfacePoints;
    float                         m_SavedMapping[4] = {};
};

// The world point of a plan point under the default mapping.
D3DXVECTOR3 PlanToWorld(float x, float y);
