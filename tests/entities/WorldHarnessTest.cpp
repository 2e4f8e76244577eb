// The world harness and its fixture city: the town is where the harness
// says, its street nodes close into rings, its buildings stand in the
// physics world, frames move the clock and the physics, and everything the
// harness touched comes back when it ends.
#include "engine/Console.h"
#include "tests/support/WorldHarness.h"

#include "engine/CallJournal.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "entities/EntityWorldServices.h"
#include "entities/VehicleDefinition.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "render/Camera.h"
#include "terrain/TerrainTables.h"
#include "tests/support/TempRoot.h"
#include "world/GameRules.h"
#include "world/SavedWorldState.h"
#include "world/VehicleSeats.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // Several tests compare heights against this with EXPECT_EQ rather than a tolerance, so they
    // expect the fixture to store ground heights exactly as this value.
    const float kGround = kFixtureGroundHeight;

    // Measures only in the x-z plane, so heights never count; for example (3, 4) against (0, 0)
    // gives 5 whatever the y values are.
    float FlatDistance(float ax, float az, float bx, float bz)
    {
        return std::hypot(ax - bx, az - bz);
    }

    // The distance from a point to the nearest centre line of the ring's roads.
    float DistanceToRingRoad(float x, float z)
    {
        // The ring is a square of half side r about the origin, with its roads on the lines |x| =
        // r and |z| = r; each side is treated as an unbounded line, so for r = 500 the point (480,
        // 100) scores min(20, 400) = 20.
        const float r = kFixtureRingHalfSide;
        return std::min({ std::fabs(std::fabs(x) - r), std::fabs(std::fabs(z) - r) });
    }

    // The footprint is taken as an axis-aligned box of half the x and z scales around the centre,
    // without using the building's angle; a point on the edge counts as inside, and an empty
    // building list gives false.
    bool InsideBuilding(float x, float z)
    {
        for (const ProceduralBuilding& b : g_ProceduralBuildings)
            if (std::fabs(x - b.x) <= b.scale.x * 0.5f && std::fabs(z - b.z) <= b.scale.z * 0.5f)
                return true;
        return false;
    }

    // Turns a world coordinate into a grid index offset by 1024 cells, so the origin falls in cell
    // 1024; adding 0.5 before truncating rounds to the nearest cell, for example 2.6 cell sizes
    // gives 1024 + 2.6 + 0.5 = 1027.1, which is cell 1027.
    int Cell(float v)
    {
        return static_cast<int>(v / kTerrainCellSize + 1024.0f + 0.5f);
    }

    // True when an operation called since the journal was cleared only
    // recorded its call: its owner has not built it yet, and what the test
    // wants of it is not there to see.
    bool StillLeastBody(const char* name)
    {
        // Only meaningful after ClearCallJournal; any single entry with the name makes it true,
        // and the tests then skip instead of failing.
        const std::vector<std::string>& journal = GetCallJournal();
        return std::find(journal.begin(), journal.end(), name) != journal.end();
    }

    // An entity that notes each class update in a shared list, and its end.
    class CNotingEntity : public CBaseEntity
    {
    public:
        // Either pointer may be null, in which case that kind of noting is skipped; the slot
        // becomes m_ID, but the entity does not put itself into g_pEntities.
        CNotingEntity(std::vector<int>* updates, bool* destroyed, int slot)
            : m_pUpdates(updates), m_pDestroyed(destroyed)
        {
            m_ID = slot;
        }
        // Lets a test tell an entity that was deleted apart from one that was only taken out of
        // the table.
        ~CNotingEntity() override
        {
            if (m_pDestroyed)
                *m_pDestroyed = true;
        }
        // Ignores both arguments; the order of the IDs in the list is the order in which the
        // update pass reached the entities.
        void Update(int32_t, int32_t) override
        {
            if (m_pUpdates)
                m_pUpdates->push_back(m_ID);
        }

    private:
        // Not owned: the list and the flag belong to the test and must outlive the entity.
        std::vector<int>* m_pUpdates;
        bool*             m_pDestroyed;
    };

    // Gives each test a harness built with default settings, so the fixture city and physics world
    // of those defaults are laid out before the body runs.
    class WorldHarnessTest : public testing::Test
    {
    protected:
        // An ASSERT in SetUp ends the test before its body, for example when the entity table was
        // already occupied and the harness refused to start.
        void SetUp() override { ASSERT_TRUE(m_World.Ready()); }

        // Constructed before SetUp and destroyed after TearDown, so each test starts from a fresh
        // world and the globals come back when it ends.
        CWorldHarness m_World;
    };
}

// ---------------------------------------------------------------------------
// The fixture city.

TEST_F(WorldHarnessTest, BankAndGangHeadquartersAreSpecialBuildingsOfTheirKind)
{
    const SpecialBuildings& special = g_SpecialBuildings;
    // Asserted before the index is used below, so a wrong index stops the test instead of reading
    // a foreign building.
    ASSERT_EQ(special.bankIndex, kFixtureBankBuilding);
    const ProceduralBuilding& bank = g_ProceduralBuildings[special.bankIndex];
    // Any one of three building types is accepted for the bank.
    EXPECT_TRUE(bank.typeIndex == 4 || bank.typeIndex == 5 || bank.typeIndex == 7) << bank.typeIndex;
    EXPECT_EQ(special.bankPosition, D3DXVECTOR3(bank.x, bank.y, bank.z));
    // The bank must lie within 750 units of the origin, measured flat.
    EXPECT_LT(FlatDistance(bank.x, bank.z, 0.0f, 0.0f), 750.0f);
    // Asserted non-null first, because the next line reads through the pointer.
    ASSERT_NE(bank.subLot, nullptr);
    EXPECT_EQ(bank.subLot->hasBank, 1);
    for (int g = 0; g < kGangHeadquarters; ++g)
    {
        const int index = special.gangHqIndex[g];
        // Both bounds are checked before indexing, so a -1 or too large index fails cleanly rather
        // than reading past the vector.
        ASSERT_GE(index, 0);
        ASSERT_LT(index, static_cast<int>(g_ProceduralBuildings.size()));
        const ProceduralBuilding& hq = g_ProceduralBuildings[index];
        EXPECT_LE(hq.typeIndex, 2) << g;
        EXPECT_EQ(special.gangHqPositions[g], D3DXVECTOR3(hq.x, hq.y, hq.z)) << g;
        D3DXVECTOR3 fromOrigin(hq.x, hq.y, hq.z);
        // Unlike the bank check, this length is three-dimensional and includes the height.
        EXPECT_LT(D3DXVec3Length(&fromOrigin), 3000.0f) << g;
        // Compares each headquarters only with those before it, so each pair is checked exactly
        // once and must be at least 1500 apart.
        for (int other = 0; other < g; ++other)
        {
            D3DXVECTOR3 apart = special.gangHqPositions[g] - special.gangHqPositions[other];
            EXPECT_GE(D3DXVec3Length(&apart), 1500.0f) << g << " and " << other;
        }
    }
    // Slots beyond the headquarters the fixture lays out stay at -1.
    for (int g = kGangHeadquarters; g < kSpecialGangSlots; ++g)
        EXPECT_EQ(special.gangHqIndex[g], -1);
    // The fixture lays out none of these kinds, so their indices stay -1.
    EXPECT_EQ(special.swishIndex, -1);
    EXPECT_EQ(special.gasStationIndex, -1);
    EXPECT_EQ(special.vigilanteHqIndex, -1);
}

// A marker for each ordinary building, none for the special ones.
TEST_F(WorldHarnessTest, OnlyOrdinaryBuildingsHaveMarkers)
{
    // Asserted first so that the later check on the number of matched buildings refers to the same
    // count.
    ASSERT_EQ(GetBuildingCount(), kFixtureOrdinaryBuildings);
    std::set<size_t> marked;
    for (int m = 0; m < GetBuildingCount(); ++m)
    {
        const BuildingMarker* marker = GetBuilding(m);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->y, kGround);
        // A marker is paired with a building by exact x and z equality, so markers have to copy
        // the building's coordinates unchanged.
        for (size_t b = 0; b < g_ProceduralBuildings.size(); ++b)
        {
            const ProceduralBuilding& building = g_ProceduralBuildings[b];
            if (building.x == marker->x && building.z == marker->z)
            {
                marked.insert(b);
                EXPECT_EQ(marker->type, building.typeIndex);
                EXPECT_FLOAT_EQ(marker->angleDegrees, building.angle);
                // The marker keeps the angle both in degrees and in radians; 90 degrees, for
                // example, must appear as about 1.5708.
                EXPECT_NEAR(marker->angle, building.angle * 3.14159265f / 180.0f, 1e-5f);
            }
        }
    }
    // Together with the marker count, this shows that every ordinary building got its own marker
    // and no building was matched twice.
    EXPECT_EQ(marked.size(), static_cast<size_t>(kFixtureOrdinaryBuildings));
    // No marker may sit at the bank's position.
    EXPECT_EQ(marked.count(static_cast<size_t>(g_SpecialBuildings.bankIndex)), 0u);
    for (int g = 0; g < kGangHeadquarters; ++g)
        EXPECT_EQ(marked.count(static_cast<size_t>(g_SpecialBuildings.gangHqIndex[g])), 0u);
}

// Following each lane in its own direction (forward, else backward) goes
// once round the ring through every sample point and comes back.
TEST_F(WorldHarnessTest, EveryLaneAndPavementClosesIntoARing)
{
    // One vehicle node per lane at every ring sample and one human node per pavement at every
    // sample; index arithmetic below relies on these sizes.
    ASSERT_EQ(g_VehicleNodes.size(), static_cast<size_t>(kFixtureRingSamples * kFixtureLanesPerSample));
    ASSERT_EQ(g_HumanNodes.size(), static_cast<size_t>(kFixtureRingSamples * kFixturePavementsPerSample));
    // against marks a lane that holds only backward links, so it is followed backwards round the
    // ring.
    struct Lane { FixtureLane lane; uint8_t number; bool against; };
    // The left lanes run against the ring's forward direction and the right lanes with it; lanes 1
    // and 2 form one pair on each side.
    const Lane kLanes[] = {
        { FIXTURE_LANE_LEFT1, 1, true }, { FIXTURE_LANE_RIGHT1, 1, false },
        { FIXTURE_LANE_LEFT2, 2, true }, { FIXTURE_LANE_RIGHT2, 2, false },
    };
    for (const Lane& l : kLanes)
    {
        // Every walk starts at ring sample 0 of its lane.
        const int start = CFixtureCity::VehicleNodeIndex(0, l.lane);
        std::set<int> visited;
        int node = start;
        for (int step = 0; step < kFixtureRingSamples; ++step)
        {
            const VehicleNode& n = g_VehicleNodes[static_cast<size_t>(node)];
            EXPECT_EQ(n.index, node);
            EXPECT_EQ(n.lane, l.number) << node;
            EXPECT_EQ(n.forwardNode == -1, l.against) << node;
            EXPECT_EQ(n.backwardNode == -1, !l.against) << node;
            visited.insert(node);
            // Takes whichever link the node has; the two EXPECTs above check that exactly one of
            // them is set.
            const int next = n.forwardNode != -1 ? n.forwardNode : n.backwardNode;
            // Bounds are asserted before the node is read, so a broken link stops this test
            // instead of indexing outside the vector.
            ASSERT_GE(next, 0);
            ASSERT_LT(next, static_cast<int>(g_VehicleNodes.size()));
            const VehicleNode& m = g_VehicleNodes[static_cast<size_t>(next)];
            // Neighbours along a side are one spacing apart; across a corner
            // the lane jumps the crossing.
            EXPECT_LT(FlatDistance(n.x, n.z, m.x, m.z), 400.0f) << node;
            node = next;
        }
        // After exactly kFixtureRingSamples steps the walk has to be back where it started.
        EXPECT_EQ(node, start) << "lane " << l.lane;
        // Seeing as many distinct nodes as steps shows that the lane did not close early into a
        // smaller loop.
        EXPECT_EQ(visited.size(), static_cast<size_t>(kFixtureRingSamples)) << "lane " << l.lane;
    }
    // For pavements only the closing of the ring is checked, in both directions; how many distinct
    // nodes a walk visits is not counted.
    for (int pavement = 0; pavement < kFixturePavementsPerSample; ++pavement)
    {
        const int start = CFixtureCity::HumanNodeIndex(0, pavement);
        int forward = start, backward = start;
        for (int step = 0; step < kFixtureRingSamples; ++step)
        {
            forward = g_HumanNodes[static_cast<size_t>(forward)].forwardNode;
            backward = g_HumanNodes[static_cast<size_t>(backward)].backwardNode;
            ASSERT_GE(forward, 0);
            ASSERT_GE(backward, 0);
        }
        EXPECT_EQ(forward, start);
        EXPECT_EQ(backward, start);
    }
}

// Lanes lie on the ring's roads, pavements beside them and never inside a
// building; both kinds carry their grid cells.
TEST_F(WorldHarnessTest, NodesLieOnTheRoadsAndPavementsBesideThem)
{
    // Lanes may lie at most half a road width from a centre line, and pavements must lie strictly
    // farther out.
    const float half = kFixtureRoadWidth * 0.5f;
    for (const VehicleNode& n : g_VehicleNodes)
    {
        EXPECT_LE(DistanceToRingRoad(n.x, n.z), half) << n.index;
        EXPECT_EQ(n.y, kGround);
        EXPECT_EQ(n.cellX, Cell(n.x));
        EXPECT_EQ(n.cellZ, Cell(n.z));
        // No vehicle node starts out active.
        EXPECT_EQ(n.active, 0);
        // Lane 0 nodes are left out; among numbered lanes only those with a backward link, that is
        // the left lanes, are compared with their partner.
        const bool leftLane = n.lane != 0 && n.backwardNode != -1;
        // Pairs sit at neighbouring even and odd indices, so XOR with 1 finds the partner, for
        // example 6 ^ 1 = 7 and 7 ^ 1 = 6.
        const VehicleNode& right = g_VehicleNodes[static_cast<size_t>(n.index ^ 1)];   // the pair's other lane
        if (leftLane)
            EXPECT_NEAR(std::fmod(n.heading - right.heading + 360.0f, 360.0f), 180.0f, 1e-3f) << n.index;
    }
    for (const HumanNode& n : g_HumanNodes)
    {
        // A pavement node must lie off every road and outside every building footprint.
        EXPECT_GT(DistanceToRingRoad(n.x, n.z), half) << n.index;
        EXPECT_FALSE(InsideBuilding(n.x, n.z)) << n.index;
        EXPECT_EQ(n.cellX, Cell(n.x));
        EXPECT_EQ(n.cellZ, Cell(n.z));
    }
}

// One controller per crossing; at each crossing the lights of one road are
// green while the other road's are red, and every stop zone lies on the road
// it stops, short of the crossing.
TEST_F(WorldHarnessTest, EachCrossingLetsOneRoadGoAtATime)
{
    // The index c is shared between intersections and controllers, so controller c must belong to
    // crossing c.
    ASSERT_EQ(g_RoadIntersections.size(), 4u);
    ASSERT_EQ(g_TrafficLightControllers.size(), g_RoadIntersections.size());
    const float half = kFixtureRoadWidth * 0.5f;
    for (size_t c = 0; c < g_TrafficLightControllers.size(); ++c)
    {
        const TrafficLightController& controller = g_TrafficLightControllers[c];
        const D3DXVECTOR3& crossing = g_RoadIntersections[c].position;
        EXPECT_EQ(controller.intersectionIndex, static_cast<int32_t>(c));
        // Every controller begins its phase at the harness's current time.
        EXPECT_EQ(controller.phaseStartTime, m_World.Now());
        ASSERT_EQ(controller.lightCount, kFixtureLightsPerCrossing);
        int green = 0;
        for (int i = 0; i < controller.lightCount; ++i)
        {
            const TrafficLight& light = controller.lights[i];
            // Row 3 of the stop-zone matrix holds its translation, so these are the zone's x and
            // z.
            const float zx = light.stopZoneTransform.m[3][0];
            const float zz = light.stopZoneTransform.m[3][2];
            // A zone within half a road width of the crossing's z is on the road running along x;
            // within half a width of its x, on the road along z.
            const bool alongX = std::fabs(zz - crossing.z) <= half;   // on the road that runs along x
            const bool alongZ = std::fabs(zx - crossing.x) <= half;
            // Exactly one of the two must hold, so no zone sits inside the crossing square or off
            // both roads.
            EXPECT_NE(alongX, alongZ) << c << "/" << i;
            // Each stop zone has to lie outside the crossing's radius.
            EXPECT_GT(FlatDistance(zx, zz, crossing.x, crossing.z), kFixtureIntersectionRadius) << c << "/" << i;
            // At the start the road along x has the green and the road along z the red.
            EXPECT_EQ(light.state, alongX ? kTrafficLightGreen : kTrafficLightRed) << c << "/" << i;
            EXPECT_GT(light.lampCount, 0);
            green += light.state == kTrafficLightGreen;
        }
        // With the check above, half of each crossing's lights are green.
        EXPECT_EQ(green, kFixtureLightsPerCrossing / 2);
        // Light slots past lightCount are marked unused with state -1.
        for (int i = controller.lightCount; i < kMaxTrafficLights; ++i)
            EXPECT_EQ(controller.lights[i].state, -1);
    }
}

// Every building stands inside its sub-lot; the park has none; the land
// around everything is the largest lot; the grid tables match.
TEST_F(WorldHarnessTest, BuildingsStandInsideTheirSubLots)
{
    ASSERT_EQ(g_CityLots.size(), static_cast<size_t>(kFixtureLots));
    int counted = 0;
    for (const ProceduralBuilding& b : g_ProceduralBuildings)
    {
        ASSERT_NE(b.subLot, nullptr);
        // Half of scale.x bounds the footprint on both axes here.
        const float h = b.scale.x * 0.5f;
        EXPECT_GE(b.x - h, b.subLot->minX);
        EXPECT_LE(b.x + h, b.subLot->maxX);
        EXPECT_GE(b.z - h, b.subLot->minZ);
        EXPECT_LE(b.z + h, b.subLot->maxZ);
        EXPECT_EQ(b.y, kGround);
        // The grid tables are indexed as x cell times kTerrainSamples plus z cell; the cell under
        // every building reads 1 in both tables.
        EXPECT_EQ(g_WalkableTable[Cell(b.x) * kTerrainSamples + Cell(b.z)], 1) << b.x << "," << b.z;
        EXPECT_EQ(g_RoadTable[Cell(b.x) * kTerrainSamples + Cell(b.z)], 1) << b.x << "," << b.z;
    }
    // Summing the per-lot counts and comparing them with the vector shows that no building is
    // missing from, or counted twice across, the lots.
    for (const CityLot& lot : g_CityLots)
        counted += lot.buildingCount;
    EXPECT_EQ(counted, static_cast<int>(g_ProceduralBuildings.size()));
    EXPECT_EQ(g_CityLots[kFixtureParkLot].kind, kCityLotKindPark);
    EXPECT_EQ(g_CityLots[kFixtureParkLot].buildingCount, 0);
    EXPECT_TRUE(g_CityLots[kFixtureParkLot].crossStreets.empty());
    // Asserted so that the area comparison below uses the lot the code treats as largest.
    ASSERT_EQ(LargestLotIndex, kFixtureOutsideLot);
    // Using <= lets other lots tie with the outside lot without failing.
    for (const CityLot& lot : g_CityLots)
        EXPECT_LE(lot.area, g_CityLots[kFixtureOutsideLot].area);
    // The cell at (0, -r), on the centre line of one side of the ring, reads 0 in both tables.
    const float r = kFixtureRingHalfSide;
    EXPECT_EQ(g_RoadTable[Cell(0.0f) * kTerrainSamples + Cell(-r)], 0);
    EXPECT_EQ(g_WalkableTable[Cell(0.0f) * kTerrainSamples + Cell(-r)], 0);
}

// A box dropped on the bank comes to rest on its roof; one dropped on open
// ground on the ground.
TEST_F(WorldHarnessTest, BuildingsStandInThePhysicsWorld)
{
    const ProceduralBuilding& bank = g_ProceduralBuildings[kFixtureBankBuilding];
    // The roof height is the ground height plus the height the fixture gives the bank's building
    // type.
    const float roof = kGround + CFixtureCity::BuildingHeight(bank.typeIndex);
    struct Drop { float x; float z; float restsAt; };
    // One box lands on the bank's centre and one at the origin, which the second entry expects to
    // be open ground.
    const Drop kDrops[] = { { bank.x, bank.z, roof }, { 0.0f, 0.0f, kGround } };
    std::vector<btRigidBody*> boxes;
    for (const Drop& drop : kDrops)
    {
        PhysicsBodySettings settings;
        // Half extents of 2 make a box 4 units tall, so at rest its centre sits 2 above the
        // surface, which is the + 2 in the check below.
        settings.m_pShape = new btBoxShape(btVector3(2.0f, 2.0f, 2.0f));
        // The shape is handed to the body settings, so the test keeps no separate pointer to free.
        settings.m_bOwnsShape = true;
        settings.m_Motion = PhysicsMotion::Dynamic;
        settings.m_Mass = 10.0f;
        // Each box starts 40 units above the surface it should settle on.
        settings.m_Position = btVector3(drop.x, drop.restsAt + 40.0f, drop.z);
        boxes.push_back(CHavok::CreateBody(settings));
        ASSERT_NE(boxes.back(), nullptr);
    }
    // Only the physics step runs during these frames.
    m_World.SetSteps(HARNESS_STEP_PHYSICS);
    m_World.StepFrames(150);
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_NEAR(CHavok::GetBodyPosition(boxes[i]).y, kDrops[i].restsAt + 2.0f, 0.5f) << i;
    // The bodies are removed from the physics world before the fixture ends.
    for (btRigidBody* box : boxes)
        CHavok::RemoveBody(box);
}

// The city's tables hold what they held before once the city goes.
TEST(FixtureCityTest, TablesComeBackWhenTheCityGoes)
{
    // No harness here: the city is built on its own, over tables filled with recognisable values
    // so that their return can be seen.
    ProceduralBuilding before = {};
    before.x = 12.0f;
    g_ProceduralBuildings.assign(1, before);
    g_VehicleNodes.assign(2, VehicleNode{});
    LargestLotIndex = 41;
    g_BuildingMarkerCount = 3;
    g_SpecialBuildings.bankIndex = 77;
    g_RoadTable[5] = 9;
    {
        // The city restores the tables when it goes out of scope at the closing brace, not when
        // Build returns.
        CFixtureCity city;
        city.Build();
        EXPECT_EQ(g_ProceduralBuildings.size(), static_cast<size_t>(kFixtureBuildings));
    }
    ASSERT_EQ(g_ProceduralBuildings.size(), 1u);
    EXPECT_EQ(g_ProceduralBuildings[0].x, 12.0f);
    EXPECT_EQ(g_VehicleNodes.size(), 2u);
    // Tables that were empty before the city come back empty.
    EXPECT_TRUE(g_HumanNodes.empty());
    EXPECT_TRUE(g_CityLots.empty());
    EXPECT_EQ(LargestLotIndex, 41);
    EXPECT_EQ(g_BuildingMarkerCount, 3);
    EXPECT_EQ(g_SpecialBuildings.bankIndex, 77);
    EXPECT_EQ(g_RoadTable[5], 9);
    // Clears what the test planted, so later tests see the tables at their defaults.
    g_ProceduralBuildings.clear();
    g_VehicleNodes.clear();
    LargestLotIndex = -1;
    g_BuildingMarkerCount = 0;
    g_SpecialBuildings = SpecialBuildings();
    g_RoadTable[5] = 0;
}

// ---------------------------------------------------------------------------
// The fixture entity set.

// Every row at its number, fillers between, the model folder in the header.
TEST(FixtureEntitySetTest, DescriptionFilePutsEveryRowAtItsNumber)
{
    // Uses the fixture's own type list.
    const std::vector<FixtureEntityType>& types = GetFixtureEntityTypes();
    TiXmlDocument document;
    // Parses the XML the fixture generates, so the test reads what a loader would be given.
    document.Parse(MakeEntityDescriptionXml(types).c_str());
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->FirstChildElement("Header"), nullptr);
    EXPECT_STREQ(root->FirstChildElement("Header")->Attribute("ModelDirectory"), kFixtureModelDirectory);
    TiXmlElement* entities = root->FirstChildElement("Entities");
    ASSERT_NE(entities, nullptr);
    std::vector<TiXmlElement*> rows;
    for (TiXmlElement* e = entities->FirstChildElement(); e; e = e->NextSiblingElement())
        rows.push_back(e);
    // There is one row for each number from 0 up to the last type's number, so the last type in
    // the list has to carry the highest number.
    ASSERT_EQ(rows.size(), static_cast<size_t>(types.back().m_Type + 1));
    for (const FixtureEntityType& type : types)
    {
        // Rows are looked up by type number, which is why the count above has to cover every
        // number.
        const TiXmlElement* row = rows[static_cast<size_t>(type.m_Type)];
        EXPECT_STREQ(row->Value(), type.m_Identifier);
        EXPECT_STREQ(row->Attribute("Physics"), type.m_Physics);
        EXPECT_STREQ(row->Attribute("ModelFilePrefix"), type.m_Identifier);
    }
    // Row 0 is a filler, which shows that no fixture type uses number 0.
    EXPECT_STREQ(rows[0]->Value(), "Filler0");
    EXPECT_STREQ(rows[0]->Attribute("Physics"), "prop");
}

// The file and two levels of every model, each a readable size.
TEST(FixtureEntitySetTest, FilesHoldTheDescriptionsAndEveryModel)
{
    // Two entries share number 3, and only the first of them, Crate, may produce files or a row.
    const std::vector<FixtureEntityType> types = {
        { 3, "Crate", "prop", 2.0f, 2.0f, 2.0f }, { 1, "Car", "vehicle", 18.0f, 7.0f, 36.0f },
        { 3, "Twice", "human", 1.0f, 1.0f, 1.0f },   // a number named twice keeps its first row
    };
    // Paths are collected in a set, so a file written twice would not show up here; only the set
    // of names is compared.
    std::set<std::string> paths;
    for (const FixtureFile& file : MakeFixtureEntityFiles(types))
    {
        paths.insert(file.m_Path);
        EXPECT_FALSE(file.m_Bytes.empty()) << file.m_Path;
    }
    // One description file plus LOD0 and LOD1 models for the filler, Car and Crate; nothing is
    // made for Twice.
    const std::set<std::string> expected = {
        "data/EntityDescriptions.xml",
        "data/models/fixture/Filler_LOD0.ms3d", "data/models/fixture/Filler_LOD1.ms3d",
        "data/models/fixture/Car_LOD0.ms3d",    "data/models/fixture/Car_LOD1.ms3d",
        "data/models/fixture/Crate_LOD0.ms3d",  "data/models/fixture/Crate_LOD1.ms3d",
    };
    EXPECT_EQ(paths, expected);
    const std::string xml = MakeEntityDescriptionXml(types);
    // The duplicate's name must not appear anywhere in the generated XML.
    EXPECT_EQ(xml.find("Twice"), std::string::npos);
}

// Vehicle rows, in row order, drivable and named after their types; the
// rest of the table unused.
TEST(FixtureEntitySetTest, VehicleTypesGetDrivableRows)
{
    // The global definitions table is copied so it can be put back at the end of the test.
    std::vector<VehicleDefinition> saved(g_VehicleDefinitions, g_VehicleDefinitions + kMaxVehicleDefinitions);
    // Listed out of number order: definitions follow row order, so Car (number 5) comes before
    // Truck (number 9).
    const std::vector<FixtureEntityType> types = {
        { 9, "Truck", "vehicle", 18.0f, 9.0f, 40.0f }, { 4, "Crate", "prop", 2.0f, 2.0f, 2.0f },
        { 5, "Car", "vehicle", 18.0f, 7.0f, 36.0f },
    };
    // The return value counts only the vehicle types; the prop is skipped.
    EXPECT_EQ(InstallFixtureVehicleDefinitions(types), 2);
    EXPECT_EQ(FindVehicleDefinition("Car"), 0);
    EXPECT_EQ(FindVehicleDefinition("Truck"), 1);
    EXPECT_EQ(FindVehicleDefinition("Crate"), -1);
    // The visual model index is the type number of the row.
    EXPECT_EQ(g_VehicleDefinitions[0].VisualModelIndex, 5);
    EXPECT_GT(g_VehicleDefinitions[0].ChassisNumWheels, 0);
    // Slot 2, after the two vehicles, stays unused.
    EXPECT_FALSE(g_VehicleDefinitions[2].InUse);
    // Restores the saved table so later tests see it unchanged.
    std::copy(saved.begin(), saved.end(), g_VehicleDefinitions);
}

// ---------------------------------------------------------------------------
// The harness.

TEST(WorldHarnessClockTest, FramesMoveTheClockAndStepThePhysics)
{
    struct Case { int frames; double frameMs; };
    // One default frame, thirty default frames, and twelve frames of 50 ms.
    const Case kCases[] = { { 1, kHarnessFrameMs }, { 30, kHarnessFrameMs }, { 12, 50.0 } };
    for (const Case& c : kCases)
    {
        WorldHarnessSettings settings;
        // Starting at 2000 ms shows that the clock moves from the start time instead of from zero.
        settings.m_StartMs = 2000.0;
        CWorldHarness world(settings);
        ASSERT_TRUE(world.Ready());
        EXPECT_EQ(GetTimerTime(), 2000.0);
        world.StepFrames(c.frames, c.frameMs);
        // For the last case the clock ends at 2000 + 12 × 50 = 2600 ms.
        EXPECT_DOUBLE_EQ(GetTimerTime(), 2000.0 + c.frames * c.frameMs) << c.frames;
        EXPECT_DOUBLE_EQ(world.Now(), GetTimerTime());
        // The frame step is the frame length over the default frame length, so it is 1 for default
        // frames.
        EXPECT_DOUBLE_EQ(g_FrameStep, c.frameMs / kHarnessFrameMs);
        // The physics counts only stepped time; the 2000 ms start offset does not reach it.
        EXPECT_NEAR(CHavok::m_fElapsedMs, c.frames * c.frameMs, 1e-6) << c.frames;
    }
}

// With default settings the clock starts at 0, since after four paused frames Now is exactly four
// frame lengths.
TEST(WorldHarnessClockTest, PausedFramesMoveOnlyTheClock)
{
    CWorldHarness world;
    ASSERT_TRUE(world.Ready());
    world.StepPausedFrames(4);
    EXPECT_DOUBLE_EQ(world.Now(), 4 * kHarnessFrameMs);
    // Paused frames leave the physics time at zero.
    EXPECT_EQ(CHavok::m_fElapsedMs, 0.0);
    // Advance moves only the timer, by the given 10 ms.
    world.Advance(10.0);
    EXPECT_DOUBLE_EQ(GetTimerTime(), 4 * kHarnessFrameMs + 10.0);
}

TEST(WorldHarnessClockTest, GeneratorStartsFromTheSeed)
{
    // Records the first five values that seed 4321 produces.
    sys::srand(4321);
    std::vector<int> expected;
    for (int i = 0; i < 5; ++i)
        expected.push_back(sys::rand());
    // Reseeding with another value first means a match below can only come from the harness
    // seeding the generator.
    sys::srand(99);
    WorldHarnessSettings settings;
    settings.m_Seed = 4321;
    settings.m_bCity = false;   // laying the city draws nothing, but say what the test needs
    CWorldHarness world(settings);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sys::rand(), expected[static_cast<size_t>(i)]) << i;
}

// What the harness changed comes back; what it held in the table is
// destroyed, not only dropped.
TEST(WorldHarnessLifetimeTest, EverythingComesBackWhenTheHarnessEnds)
{
    // Each global the harness replaces is saved so it can be compared after the harness ends.
    VX_Timer* timer = g_Engine.m_pTimer;
    const D3DXVECTOR3 view = g_Engine.m_vViewPosition;
    const float speed = gv_worldspeed;
    btDiscreteDynamicsWorld* physics = CHavok::m_pWorld;
    std::vector<EntityDescription> descriptions(1);
    descriptions[0].Identifier = "Before";
    g_EntityDescriptions = descriptions;
    bool destroyed = false;
    {
        CWorldHarness world;
        ASSERT_TRUE(world.Ready());
        // While it lives, the harness runs on a timer of its own.
        EXPECT_NE(g_Engine.m_pTimer, timer);
        // The description list is emptied for the run even though it held an entry before.
        EXPECT_TRUE(g_EntityDescriptions.empty());
        world.SetCamera(D3DXVECTOR3(10.0f, 1600.0f, -20.0f));
        // The view position is the camera position negated.
        EXPECT_EQ(g_Engine.m_vViewPosition, D3DXVECTOR3(-10.0f, -1600.0f, 20.0f));
        gv_worldspeed = 2.0f;
        // A heap entity placed straight into slot 5, which the harness has to delete when it ends.
        g_pEntities[5] = new CNotingEntity(nullptr, &destroyed, 5);
        world.StepFrames(3);
    }
    // The destructor ran, so the entity was deleted and not just dropped from the table.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(CountEntities(), 0);
    EXPECT_EQ(g_Engine.m_pTimer, timer);
    EXPECT_EQ(g_Engine.m_vViewPosition, view);
    EXPECT_EQ(gv_worldspeed, speed);
    EXPECT_EQ(CHavok::m_pWorld, physics);
    ASSERT_EQ(g_EntityDescriptions.size(), 1u);
    EXPECT_EQ(g_EntityDescriptions[0].Identifier, "Before");
    EXPECT_TRUE(g_ProceduralBuildings.empty());
    EXPECT_TRUE(g_VehicleNodes.empty());
    // The test clears the descriptions it planted.
    g_EntityDescriptions.clear();
}

// The rules the entity code reads are set for the harness's run and come
// back as they were, whatever the test did to them.
TEST(WorldHarnessLifetimeTest, TheRulesItSetsComeBackWhenItEnds)
{
    // Each std::exchange both saves the old value and plants a different one, so the test can see
    // the harness override it and then put it back.
    const EntityWorldServices services = g_EntityWorldServices;
    const SeatEntry seat{ 40, 41, 0 };
    g_SeatTable[2] = seat;
    const int32_t mode = std::exchange(g_CurrentGameplayMode, 2);
    const bool indoor = std::exchange(g_SavedWorldState.IsIndoorLevel, true);
    const bool paused = std::exchange(g_Engine.m_Paused, true);
    const float orbit = std::exchange(g_fOrbitCameraDistance, 12.0f);
    const float muzzle = std::exchange(gv_muzzleflash_timescale, 3.0f);
    const D3DXPLANE plane = std::exchange(g_Engine.m_ViewPlane, D3DXPLANE{ 0.0f, 1.0f, 0.0f, 5.0f });
    {
        WorldHarnessSettings settings;
        settings.m_bCity = false;
        settings.m_bPhysics = false;
        CWorldHarness world(settings);
        ASSERT_TRUE(world.Ready());
        // With physics turned off in the settings, there is no physics world during the run.
        EXPECT_EQ(CHavok::m_pWorld, nullptr);
        EXPECT_NE(g_EntityWorldServices.m_pfnIsConnected, services.m_pfnIsConnected);
        // During the run the seat table is cleared; vehicle -1 marks an empty seat.
        EXPECT_EQ(g_SeatTable[2].m_Vehicle, -1);
        EXPECT_EQ(g_CurrentGameplayMode, kGameModeVigilante);
        EXPECT_FALSE(g_SavedWorldState.IsIndoorLevel);
        EXPECT_FALSE(g_Engine.m_Paused);
        EXPECT_EQ(gv_worldspeed, 1.0f);
        // Changes made during the run are thrown away: afterwards the values are the ones from
        // before the harness, and seat 5 is empty again.
        g_SeatTable[5] = seat;
        g_CurrentGameplayMode = 3;
        g_fOrbitCameraDistance = 20.0f;
        gv_muzzleflash_timescale = 9.0f;
        g_Engine.m_ViewPlane = D3DXPLANE{ 1.0f, 0.0f, 0.0f, 0.0f };
    }
    EXPECT_EQ(g_EntityWorldServices.m_pfnIsConnected, services.m_pfnIsConnected);
    EXPECT_EQ(g_EntityWorldServices.m_pfnGetWaterHeight, services.m_pfnGetWaterHeight);
    EXPECT_EQ(g_SeatTable[2].m_Vehicle, 40);
    EXPECT_EQ(g_SeatTable[5].m_Vehicle, -1);
    EXPECT_EQ(g_CurrentGameplayMode, 2);
    EXPECT_TRUE(g_SavedWorldState.IsIndoorLevel);
    EXPECT_TRUE(g_Engine.m_Paused);
    EXPECT_EQ(g_fOrbitCameraDistance, 12.0f);
    EXPECT_EQ(gv_muzzleflash_timescale, 3.0f);
    EXPECT_EQ(g_Engine.m_ViewPlane.b, 1.0f);
    EXPECT_EQ(g_Engine.m_ViewPlane.d, 5.0f);
    // Puts back the values saved at the start, so other tests see none of what this one planted.
    g_SeatTable[2] = SeatEntry();
    g_CurrentGameplayMode = mode;
    g_SavedWorldState.IsIndoorLevel = indoor;
    g_Engine.m_Paused = paused;
    g_fOrbitCameraDistance = orbit;
    gv_muzzleflash_timescale = muzzle;
    g_Engine.m_ViewPlane = plane;
}

// A placed entity stays the test's: the harness takes it out of the table
// and leaves it whole; what the factory made is destroyed.
TEST(WorldHarnessLifetimeTest, PlacedEntitiesAreTakenOutNotDestroyed)
{
    bool placedDestroyed = false;
    bool madeDestroyed = false;
    CNotingEntity placed(nullptr, &placedDestroyed, 0);
    {
        WorldHarnessSettings settings;
        settings.m_bCity = false;
        CWorldHarness world(settings);
        ASSERT_TRUE(world.Ready());
        // Place sets the slot, ID, type and position of an entity the test owns.
        world.Place(&placed, 30, 7, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(g_pEntities[30], &placed);
        EXPECT_EQ(placed.m_ID, 30);
        EXPECT_EQ(placed.m_Type, 7);
        EXPECT_EQ(placed.m_vPosition, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
        g_pEntities[31] = new CNotingEntity(nullptr, &madeDestroyed, 31);
        // Slot kMaxEntities is one past the table, so the call is refused and only writes a
        // console message.
        world.Place(&placed, kMaxEntities, 7, D3DXVECTOR3());   // outside the table: refused
        EXPECT_TRUE(ConsoleHas("CWorldHarness::[Slot 1024 is outside the entity table; nothing placed]"));
    }
    // The placed entity lives on the stack, and the harness only took it out of the table.
    EXPECT_FALSE(placedDestroyed);
    EXPECT_TRUE(madeDestroyed);
    EXPECT_EQ(CountEntities(), 0);
}

// The entity code's questions reach the record: answers come from it and
// calls are noted in it.
TEST(WorldHarnessServicesTest, AnswersFromTheRecordAndNotesTheCalls)
{
    WorldHarnessSettings settings;
    settings.m_bCity = false;
    settings.m_bPhysics = false;
    CWorldHarness world(settings);
    ASSERT_TRUE(world.Ready());
    const EntityWorldServices& s = g_EntityWorldServices;
    EXPECT_FALSE(s.m_pfnIsConnected());
    // With nothing set in the record, the water height answer is 1050.
    EXPECT_EQ(s.m_pfnGetWaterHeight(), 1050);
    world.Services().connected = true;
    world.Services().waterHeight = 1600;
    // Entities listed here are the ones reported as locally controlled; any other ID gives false.
    world.Services().locallyControlled = { 4 };
    EXPECT_TRUE(s.m_pfnIsConnected());
    EXPECT_EQ(s.m_pfnGetWaterHeight(), 1600);
    EXPECT_TRUE(s.m_pfnIsLocallyControlledEntity(4));
    EXPECT_FALSE(s.m_pfnIsLocallyControlledEntity(5));
    // The record keeps the position, the effects-only flag and the entity number 9 of each
    // explosion.
    s.m_pfnCreateExplosion(D3DXVECTOR3(1.0f, 2.0f, 3.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f), 2.0f, true, 9, 1.0f);
    s.m_pfnSpawnParticle(3, D3DXVECTOR3(), 4.0f, 250.0f, D3DXVECTOR3(), 0.0f, 0.0f);
    s.m_pfnSpawnParticle(3, D3DXVECTOR3(), 2.0f, 150.0f, D3DXVECTOR3(), 0.0f, 0.0f);
    ASSERT_EQ(world.Services().explosions.size(), 1u);
    EXPECT_EQ(world.Services().explosions[0].position, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(world.Services().explosions[0].effectsOnly);
    EXPECT_EQ(world.Services().explosions[0].attacker, 9);
    // Particles are counted by type, so the two spawns of type 3 give 2 and type 4 gives none.
    EXPECT_EQ(world.Services().CountParticles(3), 2);
    EXPECT_EQ(world.Services().CountParticles(4), 0);

    // Exits and decal clears are noted by entity ID, in the order they were called.
    s.m_pfnExitVehicle(21);
    s.m_pfnClearEntityDecals(22);
    EXPECT_EQ(world.Services().exits, std::vector<int32_t>{ 21 });
    EXPECT_EQ(world.Services().decalClears, std::vector<int32_t>{ 22 });
}

// Entities that a test left behind are not the harness's to destroy.
TEST(WorldHarnessLifetimeTest, NotReadyOverAnOccupiedTable)
{
    // An entity the harness did not create, sitting in slot 3 of the table.
    CBaseEntity stranger;
    g_pEntities[3] = &stranger;
    {
        CWorldHarness world;
        // An occupied table makes the harness not ready, and loading descriptions fails too.
        EXPECT_FALSE(world.Ready());
        EXPECT_FALSE(world.LoadDescriptions());
    }
    // The harness left the entity where it was instead of deleting it.
    EXPECT_EQ(g_pEntities[3], &stranger);
    // Empties the slot so later tests start with an empty table.
    g_pEntities[3] = nullptr;
}

// ---------------------------------------------------------------------------
// Through the entity code: these need the entity table, factory and loader
// built, and say so while they are still least bodies.

TEST_F(WorldHarnessTest, FrameRunsEveryClassUpdateInSlotOrder)
{
    // Runs one pass over an empty table first, to find out whether the pass is still a least body
    // before relying on it.
    ClearCallJournal();
    UpdateAllEntities();
    if (StillLeastBody("UpdateAllEntities"))
        GTEST_SKIP() << "the entity pass is still a least body";
    std::vector<int> updates;
    // Slots are filled out of order, so the check below shows that the pass goes by slot number
    // and not by insertion order.
    for (int slot : { 900, 2, 40 })
        g_pEntities[slot] = new CNotingEntity(&updates, nullptr, slot);
    m_World.StepFrames(2);
    // Two frames, each visiting the slots in ascending order.
    EXPECT_EQ(updates, (std::vector<int>{ 2, 40, 900, 2, 40, 900 }));
}

TEST_F(WorldHarnessTest, LoadsTheFixtureEntitySet)
{
    ClearCallJournal();
    const bool loaded = m_World.LoadDescriptions();
    // The files are written under the root even when the loader is still a least body.
    EXPECT_FALSE(m_World.Root().ReadFile("data/EntityDescriptions.xml").empty());
    EXPECT_FALSE(m_World.Root().ReadFile("data/models/fixture/FixtureSoldier_LOD1.ms3d").empty());
    // The fixture car becomes vehicle definition 0.
    EXPECT_EQ(FindVehicleDefinition("FixtureCar"), 0);
    if (StillLeastBody("LoadAllGPUEntityModels"))
        GTEST_SKIP() << "the entity model loader is still a least body";
    ASSERT_TRUE(loaded);
    struct Row { int32_t type; int32_t physics; };
    // Physics types as read back from the models; the filler at row 0 reads as 1, the same as the
    // grenade row.
    const Row kRows[] = {
        { kFixtureGrenadeType, 1 }, { kFixtureSoldierType, 2 }, { kFixtureMonsterType, 8 },
        { kFixtureCarType, 3 },     { 188, 0 },                 { 0, 1 },   // a filler
    };
    for (const Row& row : kRows)
        EXPECT_EQ(GetEntityPhysicsTypeFromModel(row.type, -1), row.physics) << row.type;
}

TEST_F(WorldHarnessTest, SpawnedEntitiesLiveThroughFrames)
{
    ClearCallJournal();
    const bool loaded = m_World.LoadDescriptions();
    // Spawned for team 1 on the ground.
    CBaseEntity* soldier = m_World.Spawn(kFixtureSoldierType, D3DXVECTOR3(0.0f, kGround, -530.0f), 1);
    // Skips when either the loader or the factory is still only recording its calls.
    if (StillLeastBody("LoadAllGPUEntityModels") || StillLeastBody("SpawnTeamEntity"))
        GTEST_SKIP() << "the entity model loader or factory is still a least body";
    ASSERT_TRUE(loaded);
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(g_pEntities[soldier->m_ID], soldier);
    EXPECT_EQ(soldier->m_Type, kFixtureSoldierType);
    EXPECT_EQ(soldier->m_Team, 1);
    // After ten frames the soldier is still in its slot and is the only entity in the table.
    m_World.StepFrames(10);
    EXPECT_EQ(g_pEntities[soldier->m_ID], soldier);
    EXPECT_EQ(CountEntities(), 1);
}
