// The city markers: the same seed and city give the same markers, each
// placement follows its rules (street pairs clear of junctions, traffic
// lights only at junctions of three roads or more, trees only on open
// ground, park props inside the fence), and outside the editor nothing is
// placed, only read from the cached environment, which holds the city the
// editor generated.
#include "city/CityMarkers.h"

#include "tests/city/CityBuildFixture.h"

#include "city/BuildingMarkers.h"
#include "city/EnvironmentCache.h"
#include "city/RoadSystem.h"
#include "city/WorldStart.h"
#include "entities/WorldPopulation.h"
#include "engine/ConsoleVariables.h"
#include "platform/system/Random.h"
#include "terrain/GPUFoliage.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
    const float kRadians = 3.14159265f / 180.0f;

    // Each test sets this before calling the city marker code, and the placement reads it back
    // through IsEditor; false makes the code take the path that does not place markers.
    bool g_Editor = false;
    // Counts the calls to BuildControllers since SetUp, so tests can check that each generation
    // builds the controllers exactly once.
    int  g_ControllerBuilds = 0;
    // Holds the marker count when BuildControllers was last called, and -1 if it has not been
    // called; the editor test uses it to show the lights were all placed before the controllers
    // were built.
    int  g_MarkersAtControllerBuild = -1;

    bool IsEditor() { return g_Editor; }
    void BuildControllers()
    {
        ++g_ControllerBuilds;
        // Reads the live count at call time, so a later placement does not change the recorded
        // value.
        g_MarkersAtControllerBuild = g_FoliageMarkerCount;
    }

    std::vector<FoliageMarker> Markers()
    {
        // Copies only the first g_FoliageMarkerCount entries of the global array, so the snapshot
        // keeps its values when a later placement rewrites the array.
        return std::vector<FoliageMarker>(g_FoliageMarkers, g_FoliageMarkers + g_FoliageMarkerCount);
    }

    bool SameMarkers(const std::vector<FoliageMarker>& a, const std::vector<FoliageMarker>& b)
    {
        // Marker order matters: the same markers in another order count as different.
        if (a.size() != b.size())
            return false;
        // Compares x, z, type and angle exactly; y and typeValue are left out and checked
        // separately.
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].z != b[i].z || a[i].type != b[i].type || a[i].angle != b[i].angle)
                return false;
        return true;
    }

    CityLot SquareLot(float x0, float z0, float side, int32_t kind)
    {
        CityLot lot{};
        // Corners run (x0,z0), (x0+side,z0), (x0+side,z0+side), (x0,z0+side); for side 400 at
        // (1000,2000) the far corner is (1400,2400).
        lot.points = { { x0, z0 }, { x0 + side, z0 }, { x0 + side, z0 + side }, { x0, z0 + side } };
        // The bounds reach 5 past the polygon on every side (995..1405 by 1995..2405 for the lot
        // above), while the area is the bare side squared.
        lot.minX = x0 - 5.0f;
        lot.minZ = z0 - 5.0f;
        lot.maxX = x0 + side + 5.0f;
        lot.maxZ = z0 + side + 5.0f;
        lot.area = side * side;
        lot.kind = kind;
        return lot;
    }

    RoadIntersection Junction(const D3DXVECTOR3& centre, int exits)
    {
        RoadIntersection j{};
        j.position = centre;
        // Radius and exit reach are both 131.5, which the traffic-light test uses to derive 0.825
        // * 131.5 = 108.49.
        j.radius = 131.5f;
        j.exitCount = exits;
        const float angles[4] = { 0.0f, 90.0f, 180.0f, 270.0f };
        // Exits take the angles in order, so a three-way junction at (1000,0) has exits at
        // (1131.5,0), (1000,131.5) and (868.5,0) in xz.
        for (int e = 0; e < exits; ++e)
            j.exits[e] = centre + D3DXVECTOR3(131.5f * std::cos(angles[e] * kRadians), 0.0f,
                                              131.5f * std::sin(angles[e] * kRadians));
        return j;
    }

    class CityMarkersTest : public CityBuildFixture
    {
    protected:
        void SetUp() override
        {
            // Fixture setup runs first, then the overrides, so the test's services and the empty
            // marker array win over anything the fixture left.
            CityBuildFixture::SetUp();
            g_Editor = false;
            g_ControllerBuilds = 0;
            g_MarkersAtControllerBuild = -1;
            // Sends the editor query and the controller build to this file's functions; TearDown
            // puts the game's set back.
            g_CityMarkerServices = { &IsEditor, &BuildControllers };
            ClearFoliageMarkers();
        }
        void TearDown() override
        {
            // Markers are cleared before the game's services are restored, so the next test or
            // fixture sees an empty array.
            ClearFoliageMarkers();
            g_CityMarkerServices = kGameCityMarkerServices;
            CityBuildFixture::TearDown();
        }

        int CountOfType(int type) const
        {
            int n = 0;
            // Each call takes a fresh snapshot, so counts reflect the latest placement.
            for (const FoliageMarker& m : Markers())
                n += m.type == type ? 1 : 0;
            return n;
        }
    };
}

TEST_F(CityMarkersTest, TheDemoCityGetsTheSameMarkersForTheSameSeedAndOthersForAnother)
{
    CopyDemoPlan();
    BuildWorld("City", 1000);
    // The returned count must match the global count, which shows that placement starts from an
    // empty array rather than appending.
    const int placed = PlaceCityMarkers();
    const std::vector<FoliageMarker> first = Markers();
    ASSERT_GT(placed, 0);
    EXPECT_EQ(placed, g_FoliageMarkerCount);
    EXPECT_GT(CountOfType(CITY_MARKER_STREET_LIGHT), 0);
    EXPECT_GT(CountOfType(CITY_MARKER_TRAFFIC_LIGHT), 0);
    for (const FoliageMarker& m : first)
    {
        EXPECT_LT(m.type, kFoliageTypes);
        // Every marker sits at this world's ground height, whatever its kind.
        EXPECT_EQ(m.y, 1523.5f);
        // typeValue mirrors the type as a float.
        EXPECT_EQ(m.typeValue, static_cast<float>(m.type));
    }

    // Other draws in between do not matter: the placement seeds itself.
    sys::rand();
    // The same count and markers after an unrelated draw show that the placement reseeds from
    // gv_procedural_map_seed instead of continuing the shared sequence.
    EXPECT_EQ(PlaceCityMarkers(), placed);
    EXPECT_TRUE(SameMarkers(Markers(), first));

    // The seed is truncated to an integer.
    gv_procedural_map_seed = 1000.75f;
    // 1000.75 truncates to 1000, so it must give the markers of seed 1000.
    PlaceCityMarkers();
    EXPECT_TRUE(SameMarkers(Markers(), first));

    gv_procedural_map_seed = 4321.0f;
    PlaceCityMarkers();
    EXPECT_FALSE(SameMarkers(Markers(), first));
}

TEST_F(CityMarkersTest, StreetPairsStandEitherSideClearOfJunctionsAndSkipTheirStretches)
{
    // A long east-west road crossed in the middle by a north-south one (both
    // a little askew: crossings of roads exactly along the axes are not
    // always found).
    g_fRoadWidth = 110.0f;
    // Road width 110 is also the clearance kept from the junction centre and the uncounted
    // half-stretch either side of it, as the checks below expect.
    ASSERT_TRUE(ReadSvgRoadPlan("cross", StraightRoadsPlan({ { 14, 15, 21.3f, 15.2f }, { 18, 11.2f, 18.3f, 19 } }).c_str()));
    ASSERT_EQ(g_RoadIntersections.size(), 1u);
    const D3DXVECTOR3 junction = g_RoadIntersections[0].position;
    // The first road's line: its start and unit direction.
    const RoadSegment& first = g_RoadPaths[0].segments[0];
    const D3DXVECTOR3 start = first.samples[0];
    D3DXVECTOR3 along = first.samples[kRoadSegmentSamples - 1] - start;
    // Normalised in xz only, so y differences along the samples do not shorten the step.
    along /= std::hypot(along.x, along.z);
    // Projects onto the first road: the distance from its start along its direction.
    const auto alongRoad = [&](const D3DXVECTOR3& p) { return (p.x - start.x) * along.x + (p.z - start.z) * along.z; };
    // The signed distance across the first road (a 2D cross product): its sign tells which side a
    // point is on.
    const auto offRoad = [&](const D3DXVECTOR3& p) { return (p.z - start.z) * along.x - (p.x - start.x) * along.z; };
    const float junctionAt = alongRoad(junction);
    PlaceCityMarkers();
    std::vector<FoliageMarker> markers = Markers();
    // The street pairs come first, then the crossing's four traffic lights.
    ASSERT_GT(markers.size(), 10u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(markers.back().type, CITY_MARKER_TRAFFIC_LIGHT);
        markers.pop_back();
    }
    // An even remainder means every street light has its furniture partner.
    ASSERT_EQ(markers.size() % 2, 0u);

    std::vector<D3DXVECTOR3> eastWest;   // the pairs' road points along the first road
    for (size_t i = 0; i < markers.size(); i += 2)
    {
        const FoliageMarker& light = markers[i];
        const FoliageMarker& furniture = markers[i + 1];
        EXPECT_EQ(light.type, CITY_MARKER_STREET_LIGHT);
        EXPECT_GE(furniture.type, 3);
        EXPECT_LE(furniture.type, 6);
        // The midpoint of a pair is taken as the road point the pair was placed from.
        const D3DXVECTOR3 p((light.x + furniture.x) / 2.0f, 1523.5f, (light.z + furniture.z) / 2.0f);
        // A pair stands 174 apart, 87 either side of its road point.
        EXPECT_NEAR(std::hypot(light.x - furniture.x, light.z - furniture.z), 174.0f, 0.05f);
        EXPECT_GE(std::hypot(p.x - junction.x, p.z - junction.z), 110.0f - 0.01f) << i;
        // The two face opposite ways across the road.
        EXPECT_NEAR(std::fabs(std::remainder(light.angle - furniture.angle, 2.0f * 3.14159265f)), 3.14159265f, 1e-3f);
        // Pairs within 1 of the first road's centre line belong to it; the rest lie on the
        // crossing road.
        if (std::fabs(offRoad(p)) < 1.0f)
            eastWest.push_back(p);
    }
    ASSERT_GT(eastWest.size(), 4u);
    // The light changes sides from one pair to the next.
    const float firstSide = offRoad(D3DXVECTOR3(markers[0].x, 0.0f, markers[0].z));
    const float secondSide = offRoad(D3DXVECTOR3(markers[2].x, 0.0f, markers[2].z));
    // A negative product means the first two lights stand on opposite sides.
    EXPECT_LT(firstSide * secondSide, 0.0f);

    // 100 units of counted road between pairs; the stretch about the junction
    // is not counted, so the pairs either side of it lie farther apart.
    bool crossed = false;
    for (size_t i = 1; i < eastWest.size(); ++i)
    {
        const float gap = alongRoad(eastWest[i]) - alongRoad(eastWest[i - 1]);
        EXPECT_GE(gap, 100.0f - 1.5f) << i;
        if (alongRoad(eastWest[i - 1]) < junctionAt && alongRoad(eastWest[i]) > junctionAt)
        {
            crossed = true;
            // Across the junction the gap is the 100 counted units plus 110 uncounted each side,
            // 320, with 2 of slack.
            EXPECT_GE(gap, 100.0f + 2.0f * 110.0f - 2.0f);
        }
        else
            EXPECT_LE(gap, 100.0f + 1.5f) << i;
    }
    EXPECT_TRUE(crossed);
}

TEST_F(CityMarkersTest, TrafficLightsStandAtJunctionsOfThreeRoadsOrMore)
{
    g_RoadIntersections.push_back(Junction(D3DXVECTOR3(0.0f, 1523.5f, 0.0f), 2));
    g_RoadIntersections.push_back(Junction(D3DXVECTOR3(1000.0f, 1523.5f, 0.0f), 3));
    g_RoadIntersections.push_back(Junction(D3DXVECTOR3(0.0f, 1523.5f, 1000.0f), 4));
    // The two-exit junction gets none; 3 + 4 exits give 7 lights, one per exit.
    EXPECT_EQ(PlaceCityMarkers(), 7);
    ASSERT_EQ(CountOfType(CITY_MARKER_TRAFFIC_LIGHT), 7);

    // The first exit of the three-way junction points along +x: the light
    // stands 0.825 radius back and 0.825 radius aside, facing away from the
    // centre less 45 degrees.
    const FoliageMarker& m = g_FoliageMarkers[0];
    // reach is 108.49, so the first light is expected at about (891.51, 108.49), facing 90
    // degrees.
    const float reach = 0.825f * 131.5f;
    EXPECT_NEAR(m.x, 1000.0f - reach, 0.01f);
    EXPECT_NEAR(m.z, reach, 0.01f);
    EXPECT_NEAR(m.angle, (135.0f - 45.0f) * kRadians, 1e-4f);
    for (int i = 0; i < 7; ++i)
    {
        const FoliageMarker& light = g_FoliageMarkers[i];
        // Lights come in junction order: the first three belong to the three-way junction, the
        // next four to the four-way one.
        const D3DXVECTOR3& c = g_RoadIntersections[i < 3 ? 1 : 2].position;
        // reach back plus reach aside puts each light reach * sqrt(2), about 153.4, from its
        // junction's centre.
        EXPECT_NEAR(std::hypot(light.x - c.x, light.z - c.z), reach * std::sqrt(2.0f), 0.01f) << i;
    }
}

TEST_F(CityMarkersTest, LotsGetTheirMarkersByKindAreaAndFlag)
{
    struct Case
    {
        const char* name;
        int32_t     kind;
        float       side;
        bool        flagged;
        bool        anyMarkers;
    };
    // A 530 side (area 280900) is over the size limit, and a flagged sub-lot blocks the whole
    // ordinary lot; 400 with no flag gets markers.
    const Case cases[] = {
        { "open ground", kCityLotKindOrdinary, 400.0f, false, true },
        { "a flagged sub-lot", kCityLotKindOrdinary, 400.0f, true, false },
        { "too large", kCityLotKindOrdinary, 530.0f, false, false },
        { "a park", kCityLotKindPark, 400.0f, false, true },
    };
    for (const Case& c : cases)
    {
        g_CityLots.clear();
        CityLot lot = SquareLot(1000.0f, 2000.0f, c.side, c.kind);
        CitySubLot sub{};
        // The sub-lot covers the lot's 200 by 200 corner at its origin, where no ordinary-lot
        // marker may stand.
        sub.points = { { 1000.0f, 2000.0f }, { 1200.0f, 2000.0f }, { 1200.0f, 2200.0f }, { 1000.0f, 2200.0f } };
        sub.hasBank = c.flagged ? 1 : 0;
        lot.subLots.push_back(sub);
        g_CityLots.push_back(lot);
        const int placed = PlaceCityMarkers();
        EXPECT_EQ(placed > 0, c.anyMarkers) << c.name;
        EXPECT_EQ(placed, g_FoliageMarkerCount) << c.name;

        const std::vector<FoliageMarker> markers = Markers();
        for (size_t i = 0; i < markers.size(); ++i)
        {
            const FoliageMarker& m = markers[i];
            if (c.kind == kCityLotKindPark)
            {
                EXPECT_TRUE(m.type == 7 || m.type == 8 || m.type == 13) << c.name << " " << m.type;
                // Park props of type 13 keep 22 from the fence, the other two kinds 15.
                const float margin = m.type == 13 ? 22.0f : 15.0f;
                EXPECT_GT(m.x, 1000.0f + margin);
                EXPECT_LT(m.x, 1000.0f + c.side - margin);
                EXPECT_GT(m.z, 2000.0f + margin);
                EXPECT_LT(m.z, 2000.0f + c.side - margin);
                continue;
            }
            ASSERT_TRUE(m.type == 9 || m.type == 10) << c.name << " " << m.type;
            EXPECT_FALSE(m.x < 1200.0f && m.z < 2200.0f) << "inside the sub-lot";
            EXPECT_TRUE(m.x > 1000.0f && m.x < 1400.0f && m.z > 2000.0f && m.z < 2400.0f);
            // Each tree brings five undergrowth markers right after it, each within 10 on both
            // axes.
            if (m.type == 9)
            {
                // Five undergrowth markers within 10 of the tree follow it.
                ASSERT_LT(i + 5, markers.size());
                for (size_t k = 1; k <= 5; ++k)
                {
                    EXPECT_EQ(markers[i + k].type, CITY_MARKER_UNDERGROWTH);
                    EXPECT_LE(std::fabs(markers[i + k].x - m.x), 10.0f);
                    EXPECT_LE(std::fabs(markers[i + k].z - m.z), 10.0f);
                }
                // Skips the undergrowth just checked, so the loop resumes at the next tree or
                // bush.
                i += 5;
            }
        }
        if (c.kind == kCityLotKindOrdinary && c.anyMarkers)
            EXPECT_LE(CountOfType(9) + CountOfType(10), kOpenGroundAttempts);
        if (c.kind == kCityLotKindPark)
            EXPECT_LE(CountOfType(7) + CountOfType(8), kParkPropTries);
    }
}

TEST_F(CityMarkersTest, OutsideTheEditorNothingIsPlacedEvenWithoutACache)
{
    CopyDemoPlan();
    BuildWorld("City", 1000);
    g_FoliageMarkers[0].x = 12.0f;
    // A marker is planted first, so the test can show the failed load leaves the array untouched.
    g_FoliageMarkerCount = 1;
    // Drains earlier console lines, so only this call's output is searched.
    TakeLines();
    GenerateCityMarkers(nullptr);
    EXPECT_EQ(g_FoliageMarkerCount, 1);
    EXPECT_EQ(g_FoliageMarkers[0].x, 12.0f);
    EXPECT_TRUE(HasLineStartingWith(TakeLines(), "Load environment failed!"));
    // The controllers are built even though the load failed.
    EXPECT_EQ(g_ControllerBuilds, 1);
}

TEST_F(CityMarkersTest, TheEditorPlacesAndSavesAndOutsideItTheSavedCityLoadsAsTheGeneratedOne)
{
    CopyDemoPlan();
    BuildWorld("City", 1000);
    g_Editor = true;
    TakeLines();
    GenerateCityMarkers(nullptr);
    const std::vector<FoliageMarker> placed = Markers();
    ASSERT_FALSE(placed.empty());
    const std::vector<std::string> lines = TakeLines();
    // The count appears twice in the message, once as the total and once in the breakdown label.
    const std::string expected = "Generated " + std::to_string(placed.size()) + " City Markers... (" +
                                 std::to_string(placed.size()) +
                                 " foliage/traffic-lights/street-lights/street-furniture/street-props)";
    EXPECT_TRUE(HasLineStartingWith(lines, expected));
    EXPECT_EQ(g_ControllerBuilds, 1);
    EXPECT_EQ(g_MarkersAtControllerBuild, static_cast<int>(placed.size()));   // the lights exist by then

    // The editor saves the city it generated; the game's next world start
    // generates the city again and loads the saved one over it: the two are
    // the same.
    std::vector<uint8_t> saved;
    // Serialises the state at placement time, to compare with what the game later generates and
    // loads.
    WriteEnvironmentCache(&saved);
    SaveCachedEnvironment();
    ASSERT_TRUE(HasLineStartingWith(TakeLines(), "...SUCCESS environment 'data\\cache\\CachedEnvironment.dat' saved!"));
    ClearFoliageMarkers();
    ClearProceduralCity();
    g_Editor = false;
    // Generated afresh: the building markers' step does not read the file.
    void (*loader)(const char*) = g_pLoadCachedEnvironment;
    g_pLoadCachedEnvironment = nullptr;
    BuildWorld("City", 1000);
    g_pLoadCachedEnvironment = loader;
    std::vector<uint8_t> generated;
    WriteEnvironmentCache(&generated);
    ASSERT_FALSE(g_ProceduralBuildings.empty());
    GenerateCityMarkers(nullptr);
    EXPECT_TRUE(HasLineStartingWith(TakeLines(), "...SUCCESS environment 'data\\cache\\CachedEnvironment.dat' loaded!"));
    std::vector<uint8_t> loaded;
    WriteEnvironmentCache(&loaded);
    // Generated, loaded and saved bytes all match, so loading the file over the fresh city changes
    // nothing.
    EXPECT_TRUE(loaded == generated);
    EXPECT_TRUE(loaded == saved);
    EXPECT_TRUE(SameMarkers(Markers(), placed));
    // Each of the two GenerateCityMarkers calls built the controllers once.
    EXPECT_EQ(g_ControllerBuilds, 2);
    EXPECT_EQ(g_MarkersAtControllerBuild, static_cast<int>(placed.size()));
}

TEST_F(CityMarkersTest, AMarkerIsAddedAtGroundHeightOnlyWithAFoliageTypeAndRoomForIt)
{
    // The angle is given in degrees and stored in radians; y comes from the ground, not the
    // caller.
    ASSERT_TRUE(AddCityMarker(CITY_MARKER_TREE, 5.0f, 6.0f, 90.0f));
    EXPECT_EQ(g_FoliageMarkers[0].y, 1523.5f);
    EXPECT_NEAR(g_FoliageMarkers[0].angle, 3.14159265f / 2.0f, 1e-6f);
    EXPECT_EQ(g_FoliageMarkers[0].typeValue, 9.0f);
    // Types must lie in [0, kFoliageTypes); refused types add nothing.
    EXPECT_FALSE(AddCityMarker(kFoliageTypes, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(AddCityMarker(-1, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(g_FoliageMarkerCount, 1);

    // Fills the array without writing entries, to test the full case cheaply.
    g_FoliageMarkerCount = kMaxFoliageMarkers;
    TakeLines();
    EXPECT_FALSE(AddCityMarker(CITY_MARKER_TREE, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(AddCityMarker(CITY_MARKER_TREE, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(g_FoliageMarkerCount, kMaxFoliageMarkers);
    // Two refusals yield one log line, so the full-array warning is reported once.
    EXPECT_EQ(CountLinesStartingWith(TakeLines(), "CityMarkers::[The foliage array is full"), 1);
}

TEST_F(CityMarkersTest, TheGamesWorldResetReadsTheShippedCache)
{
    AddCityMarker(CITY_MARKER_STREET_LIGHT, 1.0f, 2.0f, 0.0f);
    AddCityMarker(CITY_MARKER_TRAFFIC_LIGHT, 3.0f, 4.0f, 0.0f);
    SaveCachedEnvironment();
    ClearFoliageMarkers();
    TakeLines();
    // With the editor off, the game's population hook loads the saved markers instead of placing
    // new ones.
    kGamePopulationServices.m_pfnGenerateCityMarkers();
    EXPECT_EQ(g_FoliageMarkerCount, 2);
    EXPECT_EQ(g_FoliageMarkers[1].type, CITY_MARKER_TRAFFIC_LIGHT);
    EXPECT_TRUE(HasLineStartingWith(TakeLines(), "...SUCCESS environment 'data\\cache\\CachedEnvironment.dat' loaded!"));
}
