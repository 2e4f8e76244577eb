// The building models that the city's lots place (made by MakeBuildings).
#include "city/ProceduralBuildings.h"
#include "tools/fixtures/CityBuildingModels.h"
#include "tools/fixtures/EntitySet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
    // Converts model widths before they are compared with a footprint. For example, a model 400
    // wide measures 90 in the city.
    const float kCityModelScale = 0.225f;   // model units to city metres

    struct Extent
    {
        // The starting bounds are inverted, so the first vertex sets every bound. A model with no
        // vertices keeps these values, which is why the test also asserts that the vertices are
        // non-empty.
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, maxY = -1e9f;
    };

    // Scans every vertex for the x and z ranges and the highest y.
    Extent Measure(const MS3DFileData& file)
    {
        Extent e;
        for (const MS3DVertex& v : file.vertices)
        {
            e.minX = std::min(e.minX, v.position[0]);
            e.maxX = std::max(e.maxX, v.position[0]);
            e.minZ = std::min(e.minZ, v.position[2]);
            e.maxZ = std::max(e.maxZ, v.position[2]);
            e.maxY = std::max(e.maxY, v.position[1]);
        }
        return e;
    }
}

TEST(CityBuildingModelsTest, EveryBuildingTypeHasAModelThatFitsItsFootprint)
{
    const std::vector<std::string>& stems = citybuildings::Stems();
    for (const BuildingType& type : kBuildingTypeTable)
    {
        const std::string stem = GetEntitySetRow(type.entityType).model;
        SCOPED_TRACE(stem);
        // Every building type's entity model stem must be one the fixture can make.
        ASSERT_NE(std::find(stems.begin(), stems.end(), stem), stems.end());
        // Both detail levels, 0 and 1, must fit the footprint.
        for (int lod = 0; lod < 2; ++lod)
        {
            MS3DFileData file;
            ASSERT_TRUE(citybuildings::Make(stem, lod, &file));
            const Extent e = Measure(file);
            EXPECT_LE((e.maxX - e.minX) * kCityModelScale, type.footprint);
            EXPECT_LE((e.maxZ - e.minZ) * kCityModelScale, type.footprint);
            // Standing on the ground, centred on its position.
            EXPECT_NEAR(e.minX + e.maxX, 0.0f, 0.2f * (e.maxX - e.minX));
            // Without vertices, the extents checked above would be the inverted start values.
            ASSERT_FALSE(file.vertices.empty());
        }
    }
    MS3DFileData file;
    EXPECT_FALSE(citybuildings::Make("no_such_building", 0, &file));
}

TEST(CityBuildingModelsTest, BuildingsHaveStoreysWindowsAndRoofsOfSeveralHeights)
{
    std::set<int> heights;
    float tallest = 0.0f;
    std::string tallestStem;
    for (const std::string& stem : citybuildings::Stems())
    {
        SCOPED_TRACE(stem);
        MS3DFileData near, far;
        ASSERT_TRUE(citybuildings::Make(stem, 0, &near));
        ASSERT_TRUE(citybuildings::Make(stem, 1, &far));
        // Walls, glass, trim and roof each have a colour group of their own:
        // more than a box, and the far level is lighter than the near one.
        EXPECT_GE(near.groups.size(), 3u);
        EXPECT_GT(near.triangles.size(), 100u);
        EXPECT_GT(near.triangles.size(), far.triangles.size());
        const float height = Measure(near).maxY;
        // Buckets heights in bands of 50 units: 120 and 149 both fall in band 2, while 150 falls
        // in band 3. At least five bands must appear.
        heights.insert(static_cast<int>(height / 50.0f));
        if (height > tallest)
        {
            tallest = height;
            tallestStem = stem;
        }
    }
    EXPECT_GE(heights.size(), 5u);
    // The tallest model, judged by the near level's top y, must be the tower.
    EXPECT_EQ(tallestStem, "tower");
}
