// Traffic on the demo city for a simulated minute, through the world
// harness: the street nodes of the demo road plan (laid once per test binary
// with a road template of the test's own), a traffic light before every
// crossing (placed as city markers, gathered by the controllers), the
// traffic manager, the lights and the entity pass in the frame's order, and
// the viewer moved across the city halfway through. Without a physics world
// the cars drive the way traffic drives out of the physics range.
#include "city/Traffic.h"

#include "city/RoadSystem.h"
#include "city/StreetNodes.h"
#include "city/TrafficLights.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "engine/OrientedBox.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "entities/GeometryTests.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "terrain/GPUFoliage.h"
#include "tests/support/ShippedFiles.h"
#include "tests/support/WorldHarness.h"
#include "tools/fixtures/RoadTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace
{
    const float kGround = 1523.5f;
    const int   kLightFoliageType = 5;
    // At 30 frames a second, frame 900 is the halfway point where the test moves the viewer.
    const int   kMinuteFrames = 1800;      // 60 s at the harness's 30 frames a second
    // Used as the vehicle population distance; when a traffic pass ran this frame, every car must
    // lie within it of the viewer, give or take 2.
    const float kVehicleDistance = 1500.0f;
    // Also the least ground distance the test allows between two cars on the same node or on a
    // node and its successor.
    const float kCarLength = 36.0f;        // the test's cars: 18 x 7 x 36

    // The four street lists that the plan reading and GenerateStreetNodes fill, kept together so
    // they can be swapped in and out of the globals as one unit.
    struct DemoStreets
    {
        std::vector<RoadPath>         roads;
        std::vector<RoadIntersection> intersections;
        std::vector<VehicleNode>      vehicles;
        std::vector<HumanNode>        humans;
    };


    // The demo plan's roads and street nodes, made on first use: reading the
    // plan and walking its splines takes a while.
    const DemoStreets& DemoCityStreets()
    {
        // Null until the first call; after that, the cache is kept for the rest of the test binary
        // and every test copies from it.
        static DemoStreets* s_pStreets = nullptr;
        if (s_pStreets != nullptr)
            return *s_pStreets;
        // The globals are swapped out so the plan is read into empty lists, and whatever the
        // calling test had is put back unchanged at the end.
        DemoStreets saved;
        saved.roads.swap(g_RoadPaths);
        saved.intersections.swap(g_RoadIntersections);
        saved.vehicles.swap(g_VehicleNodes);
        saved.humans.swap(g_HumanNodes);
        const float savedWidth = g_fRoadWidth;
        // The template slot is replaced only while the nodes are laid; the model made below is
        // deleted and this one restored.
        CD3DSkinnedMesh* savedTemplate = pEntityModels[kRoadTemplateModel][0];

        ReadSvgRoadPlan("City", ShippedFile("data/terrain/City_Vectors.svg").c_str());
        // GenerateStreetNodes keeps samples 1.1 road widths from a crossing, so with this width
        // lanes stop 121 short of each crossing.
        g_fRoadWidth = 110.0f;   // the 3D roads' width, as in the game
        pEntityModels[kRoadTemplateModel][0] = MakeFourLaneRoadTemplate();
        GenerateStreetNodes();

        // The results are moved by swap, which leaves the globals empty for the saved lists to be
        // swapped back in.
        s_pStreets = new DemoStreets();
        s_pStreets->roads.swap(g_RoadPaths);
        s_pStreets->intersections.swap(g_RoadIntersections);
        s_pStreets->vehicles.swap(g_VehicleNodes);
        s_pStreets->humans.swap(g_HumanNodes);
        delete pEntityModels[kRoadTemplateModel][0];
        pEntityModels[kRoadTemplateModel][0] = savedTemplate;
        g_fRoadWidth = savedWidth;
        g_RoadPaths.swap(saved.roads);
        g_RoadIntersections.swap(saved.intersections);
        g_VehicleNodes.swap(saved.vehicles);
        g_HumanNodes.swap(saved.humans);
        return *s_pStreets;
    }

    // The node a car drives to next: the forward link if set, otherwise the backward link. Lanes
    // against the road carry only backward links, so in a four-lane plan node 4 leads to node 0.
    // Returns -1 for an index outside the list or a node with neither link.
    int32_t Successor(int32_t node)
    {
        if (node < 0 || node >= static_cast<int32_t>(g_VehicleNodes.size()))
            return -1;
        const VehicleNode& n = g_VehicleNodes[node];
        return n.forwardNode != -1 ? n.forwardNode : n.backwardNode;
    }

    // Distance in the ground plane only; heights are ignored.
    float DistanceXZ(float ax, float az, float bx, float bz)
    {
        return std::hypot(ax - bx, az - bz);
    }

    // The fixture's entity types plus ten human types (160 to 169) and eight car types (175 to
    // 182). stable_sort keeps the fixture's rows ahead of the added rows for an equal type, and
    // unique keeps the first row of each run, so the fixture's row for a type wins.
    std::vector<FixtureEntityType> TrafficEntityTypes()
    {
        std::vector<FixtureEntityType> rows = GetFixtureEntityTypes();
        static const char* kHumans[] = { "Officer160", "Officer161", "Swat162", "Swat163", "Swat164",
                                         "Walker165",  "Walker166",  "Walker167", "Walker168", "Zombie169" };
        static const char* kCars[] = { "Car175", "Car176", "Car177", "Car178", "Car179", "Car180", "Car181", "Car182" };
        for (int t = 160; t <= 169; ++t)
            rows.push_back({ t, kHumans[t - 160], "human", 4.0f, 11.0f, 3.0f });
        for (int t = 175; t <= 182; ++t)
            rows.push_back({ t, kCars[t - 175], "vehicle", 18.0f, 7.0f, kCarLength });
        std::stable_sort(rows.begin(), rows.end(),
                         [](const FixtureEntityType& a, const FixtureEntityType& b) { return a.m_Type < b.m_Type; });
        rows.erase(std::unique(rows.begin(), rows.end(),
                               [](const FixtureEntityType& a, const FixtureEntityType& b) { return a.m_Type == b.m_Type; }),
                   rows.end());
        return rows;
    }

    // SetUp loads the entity types, saves the globals, copies the cached demo streets in, sets the
    // traffic variables, places the lights and gathers them into controllers. TearDown restores
    // everything after the harness has shut down.
    class TrafficDemoCityTest : public EntityHarnessTest
    {
    protected:
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            ASSERT_TRUE(m_pHarness->LoadDescriptions(TrafficEntityTypes()));
            const DemoStreets& streets = DemoCityStreets();
            ASSERT_GT(streets.vehicles.size(), 100u);
            // This must come before the copies below: it swaps the globals out into members, so
            // copying first would have the test's lists saved and then lost.
            SaveGlobals();
            // These are copies rather than swaps, so the cache stays whole for the next test.
            g_RoadPaths = streets.roads;
            g_RoadIntersections = streets.intersections;
            g_VehicleNodes = streets.vehicles;
            g_HumanNodes = streets.humans;
            g_fRoadWidth = 110.0f;
            gv_traffic_vehicle_population_distance = kVehicleDistance;
            gv_traffic_civilian_population_distance = 200.0f;
            gv_traffic_num_vehicles_requested = 30.0f;
            gv_traffic_num_civilians_requested = 25.0f;
            gv_vehicle_traffic_speed_scale = 1.0f;
            // A time far before the harness clock, so the passRan comparison in the test can only
            // match after a pass in this test has set it.
            g_TrafficLastPassTime = -1.0e9;
            g_TrafficLightsLastUpdate = -1.0e9;
            // Markers of this foliage type now stand for traffic lights.
            g_FoliageTypes[kLightFoliageType].entityModel = kTrafficLightModel;
            // Starting from zero makes the lights placed below the only markers, within the
            // kMaxFoliageMarkers limit.
            g_FoliageMarkerCount = 0;
            // The markers have to exist before the controllers are generated, since the
            // controllers are gathered from them.
            PlaceLightsBeforeCrossings();
            GenerateTrafficLightControllers();
            m_pHarness->SetSteps(HARNESS_STEP_TRAFFIC | HARNESS_STEP_TRAFFIC_LIGHTS | HARNESS_STEP_ENTITIES);
        }

        void TearDown() override
        {
            EntityHarnessTest::TearDown();
            RestoreGlobals();
        }

        // A traffic light whose stop zone lies across the lanes of one road
        // before a crossing, on the last sample point before the lanes jump
        // across it: its marker stands where the zone, turned to lie across
        // the road, comes out at that point.
        void PlaceLightsBeforeCrossings()
        {
            // The key groups nodes by sample point (kVehicleNodesPerSample nodes to a sample) and
            // by direction. Nodes against the road carry a backward link, so each direction of a
            // road at a crossing gets its own light.
            std::map<std::pair<int32_t, bool>, std::vector<int32_t>> stops;   // (sample, against) -> nodes
            for (int32_t n = 0; n < static_cast<int32_t>(g_VehicleNodes.size()); ++n)
            {
                const int32_t s = Successor(n);
                if (s < 0)
                    continue;
                const VehicleNode& a = g_VehicleNodes[n];
                const VehicleNode& b = g_VehicleNodes[s];
                // Consecutive samples lie about 25 apart. A link longer than 100 can only be the
                // jump across a crossing, which is at least 2 × 121 = 242 long.
                if (DistanceXZ(a.x, a.z, b.x, b.z) > 100.0f)
                    stops[{ n / kVehicleNodesPerSample, a.backwardNode != -1 }].push_back(n);
            }
            for (const auto& [key, nodes] : stops)
            {
                D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
                for (int32_t n : nodes)
                    centre += D3DXVECTOR3(g_VehicleNodes[n].x, kGround, g_VehicleNodes[n].z);
                // The light stands at the mean position of that direction's stopping nodes. The
                // first node gives the lane direction.
                PlaceLight(centre / static_cast<float>(nodes.size()), nodes[0]);
            }
        }

        // Turns the light's stop zone so that it lies across the lane at the stop point. The turn
        // is searched in tenths of a degree; each candidate is scored by how far the zone is from
        // lying across the lane (1000 per unit of the dot product) plus how far the marker stands
        // from the crossing centre.
        void PlaceLight(const D3DXVECTOR3& stop, int32_t node)
        {
            // The lane's direction at the node: from the node before it.
            int32_t before = -1;
            // The first node whose successor is this one. Without such a node the lane direction
            // is unknown and no light is placed.
            for (int32_t n = 0; n < static_cast<int32_t>(g_VehicleNodes.size()) && before < 0; ++n)
                if (Successor(n) == node)
                    before = n;
            if (before < 0)
                return;
            D3DXVECTOR3 along(g_VehicleNodes[node].x - g_VehicleNodes[before].x, 0.0f,
                              g_VehicleNodes[node].z - g_VehicleNodes[before].z);
            D3DXVec3Normalize(&along, &along);
            int nearest = -1;
            // This leaves nearest at -1 when there is no intersection to measure from.
            FindNearestIntersection(stop, &nearest);
            if (nearest < 0)
                return;
            const RoadIntersection& crossing = g_RoadIntersections[nearest];
            float bestAngle = 0.0f, bestScore = 1.0e9f;
            for (int tenth = 0; tenth < 3600; ++tenth)
            {
                // The angle is in radians, in tenth-degree steps: tenth 900 gives π/2.
                const float angle = tenth * 3.14159265f / 1800.0f;
                D3DXMATRIX turn;
                D3DXMatrixRotationY(&turn, -angle);
                // The rotated x axis, which is the direction across which the zone lies.
                const D3DXVECTOR3 across(turn(0, 0), 0.0f, turn(0, 2));
                D3DXVECTOR3 reach;
                const D3DXVECTOR3 model(-300.0f, 0.0f, -1200.0f);
                D3DXVec3TransformCoord(&reach, &model, &turn);
                // The zone offset from the marker, turned with it. At angle 0, reach is (-67.5, 0,
                // -270), so the marker stands at the stop point plus (67.5, 0, 270).
                reach *= 0.225f;
                const D3DXVECTOR3 marker = stop - reach;
                const float fromCrossing = DistanceXZ(marker.x, marker.z, crossing.position.x, crossing.position.z);
                const float score = std::fabs(D3DXVec3Dot(&across, &along)) * 1000.0f + fromCrossing;
                // Only markers inside 2 radii minus 1 of the crossing centre count. If no angle
                // passes, bestScore stays at 1e9.
                if (fromCrossing < 2.0f * crossing.radius - 1.0f && score < bestScore)
                {
                    bestScore = score;
                    bestAngle = angle;
                }
            }
            // No light is placed when no angle was accepted or the marker array is full.
            if (bestScore >= 1.0e9f || g_FoliageMarkerCount >= kMaxFoliageMarkers)
                return;
            D3DXMATRIX turn;
            D3DXMatrixRotationY(&turn, -bestAngle);
            D3DXVECTOR3 reach;
            const D3DXVECTOR3 model(-300.0f, 0.0f, -1200.0f);
            D3DXVec3TransformCoord(&reach, &model, &turn);
            FoliageMarker& marker = g_FoliageMarkers[g_FoliageMarkerCount++];
            marker = FoliageMarker{};
            // This repeats the loop's arithmetic for the best angle, so the marker lands exactly
            // where that angle was scored.
            marker.x = stop.x - reach.x * 0.225f;
            marker.y = kGround;
            marker.z = stop.z - reach.z * 0.225f;
            marker.type = kLightFoliageType;
            marker.angle = bestAngle;
        }

        // The viewer at the vehicle node nearest the middle of the nodes,
        // shifted by the offset.
        D3DXVECTOR3 ViewerNearMiddle(float offsetX) const
        {
            D3DXVECTOR3 middle(0.0f, 0.0f, 0.0f);
            for (const VehicleNode& n : g_VehicleNodes)
                middle += D3DXVECTOR3(n.x, 0.0f, n.z);
            middle /= static_cast<float>(g_VehicleNodes.size());
            middle.x += offsetX;
            const VehicleNode* best = &g_VehicleNodes[0];
            for (const VehicleNode& n : g_VehicleNodes)
                if (DistanceXZ(n.x, n.z, middle.x, middle.z) < DistanceXZ(best->x, best->z, middle.x, middle.z))
                    best = &n;
            return D3DXVECTOR3(best->x, kGround + 2.0f, best->z);
        }

        // True when the box overlaps the stop zone of any light in any controller that is
        // currently red or yellow.
        static bool IsRedOrYellowZone(const OrientedBox& box)
        {
            for (const TrafficLightController& controller : g_TrafficLightControllers)
                for (int i = 0; i < controller.lightCount; ++i)
                {
                    const TrafficLight& light = controller.lights[i];
                    if ((light.state == kTrafficLightRed || light.state == kTrafficLightYellow) &&
                        OrientedBoxesIntersect(box, OrientedBox(light.stopZoneTransform, light.stopZoneHalfExtents)))
                        return true;
                }
            return false;
        }

        void SaveGlobals()
        {
            // The lists are swapped out, not copied, so the globals are empty until SetUp fills
            // them.
            m_Saved.roads.swap(g_RoadPaths);
            m_Saved.intersections.swap(g_RoadIntersections);
            m_Saved.vehicles.swap(g_VehicleNodes);
            m_Saved.humans.swap(g_HumanNodes);
            m_SavedLights.swap(g_TrafficLightControllers);
            m_SavedWidth = g_fRoadWidth;
            // This copies a fixed 1024 entries of the marker array, along with the count and the
            // light's foliage type.
            m_SavedMarkers.assign(g_FoliageMarkers, g_FoliageMarkers + 1024);
            m_SavedMarkerCount = g_FoliageMarkerCount;
            m_SavedType = g_FoliageTypes[kLightFoliageType];
            for (int i = 0; i < 5; ++i)
                m_SavedVariables[i] = *kVariables[i];
            m_SavedLastPass = g_TrafficLastPassTime;
            m_SavedLastLights = g_TrafficLightsLastUpdate;
        }

        void RestoreGlobals()
        {
            // This swaps the test's lists back into the members and the saved lists into the
            // globals.
            g_RoadPaths.swap(m_Saved.roads);
            g_RoadIntersections.swap(m_Saved.intersections);
            g_VehicleNodes.swap(m_Saved.vehicles);
            g_HumanNodes.swap(m_Saved.humans);
            g_TrafficLightControllers.swap(m_SavedLights);
            g_fRoadWidth = m_SavedWidth;
            std::copy(m_SavedMarkers.begin(), m_SavedMarkers.end(), g_FoliageMarkers);
            g_FoliageMarkerCount = m_SavedMarkerCount;
            g_FoliageTypes[kLightFoliageType] = m_SavedType;
            for (int i = 0; i < 5; ++i)
                *kVariables[i] = m_SavedVariables[i];
            g_TrafficLastPassTime = m_SavedLastPass;
            g_TrafficLightsLastUpdate = m_SavedLastLights;
        }

        float* const kVariables[5] = { &gv_traffic_num_vehicles_requested, &gv_traffic_num_civilians_requested,
                                       &gv_traffic_vehicle_population_distance,
                                       &gv_traffic_civilian_population_distance, &gv_vehicle_traffic_speed_scale };

        DemoStreets                         m_Saved;
        std::vector<TrafficLightController> m_SavedLights;
        float                               m_SavedWidth = 0.0f;
        std::vector<FoliageMarker>          m_SavedMarkers;
        int32_t                             m_SavedMarkerCount = 0;
        FoliageType                         m_SavedType = {};
        float                               m_SavedVariables[5] = {};
        double                              m_SavedLastPass = 0.0;
        double                              m_SavedLastLights = 0.0;
    };

    // What the test remembers of one car from the frame before.
    struct CarTrack
    {
        int32_t     from;        // the node it drove from, -1 before its first
        int32_t     node;
        D3DXVECTOR3 position;
        int         redFrames;   // consecutive frames inside a red or yellow stop zone
    };
}

TEST_F(TrafficDemoCityTest, TrafficDrivesTheDemoCityForAMinute)
{
    // This counts the lights across every controller; a plan with its crossings found should give
    // more than 40.
    int lights = 0;
    for (const TrafficLightController& controller : g_TrafficLightControllers)
        lights += controller.lightCount;
    ASSERT_GT(lights, 40) << "lights before the crossings";

    m_pHarness->SetCamera(ViewerNearMiddle(0.0f));
    // By the car's unique id: a car removed and another made in the same
    // frame may take the same entity object.
    std::map<int32_t, CarTrack> tracks;
    // advances counts node changes, heldAtRed counts frames a car stood still in a red zone,
    // maxCars is the peak number of cars, and removed counts tracked cars that vanished.
    int advances = 0, heldAtRed = 0, maxCars = 0, removed = 0;
    for (int frame = 0; frame < kMinuteFrames; ++frame)
    {
        // At frame 900 the viewer jumps to the node nearest a point 1200 along x, so cars near the
        // old view fall out of range.
        if (frame == kMinuteFrames / 2)
            m_pHarness->SetCamera(ViewerNearMiddle(1200.0f));
        m_pHarness->StepFrames(1);
        // The viewer's world position is the negated engine view position.
        const D3DXVECTOR3 viewer = -g_Engine.m_vViewPosition;
        // The distance check below runs only on frames where the traffic pass ran. Between passes,
        // cars may drive out of range.
        const bool passRan = g_TrafficLastPassTime == m_pHarness->Now();

        std::vector<CBaseEntity*> cars;
        int walkers = 0;
        for (CBaseEntity* e : g_pEntities)
        {
            if (e == nullptr)
                continue;
            walkers += IsTrafficPedestrianType(e->m_Type) ? 1 : 0;
            if (IsTrafficVehicleType(e->m_Type))
                cars.push_back(e);
        }
        maxCars = std::max(maxCars, static_cast<int>(cars.size()));
        // These limits match the requested 30 vehicles and 25 civilians set in SetUp.
        ASSERT_LE(static_cast<int>(cars.size()), 30) << "frame " << frame;
        ASSERT_LE(walkers, 25) << "frame " << frame;

        std::map<int32_t, CarTrack> next;
        for (CBaseEntity* car : cars)
        {
            ASSERT_TRUE(car->m_bFollowsStreetNodes);
            ASSERT_GE(car->m_StreetNode, 0);
            const VehicleNode& target = g_VehicleNodes[car->m_StreetNode];
            if (passRan)
                EXPECT_LE(DistanceXZ(car->m_vPosition.x, car->m_vPosition.z, viewer.x, viewer.z), kVehicleDistance + 2.0f)
                    << "frame " << frame;
            // A car seen for the first time starts with no previous node and no red frames.
            CarTrack track = { -1, car->m_StreetNode, car->m_vPosition, 0 };
            const bool inRed = IsRedOrYellowZone(car->m_Box);
            const auto before = tracks.find(car->m_UniqueID);
            if (before != tracks.end())
            {
                const CarTrack& was = before->second;
                track.from = was.from;
                if (car->m_StreetNode != was.node)
                {
                    // A car may move only one link per frame, to the successor of the node it was
                    // heading for. The old node becomes the one it drove from.
                    EXPECT_EQ(car->m_StreetNode, Successor(was.node)) << "frame " << frame;
                    track.from = was.node;
                    ++advances;
                }
                const D3DXVECTOR3 step = car->m_vPosition - was.position;
                const float moved = D3DXVec3Length(&step);
                // This counts consecutive frames inside a red or yellow zone and resets to 0 once
                // the car leaves.
                track.redFrames = inRed ? was.redFrames + 1 : 0;
                // The blocked test runs every 250 ms: past that, a car in a
                // red zone stands.
                if (was.redFrames >= 10 && inRed)
                {
                    // Ten frames at 30 a second is about 333 ms, past the 250 ms between blocked
                    // tests.
                    EXPECT_LT(moved, 0.01f) << "a car drove on in a red zone, frame " << frame;
                    ++heldAtRed;
                }
            }
            // No farther from the node it drives to than the node it left,
            // give or take the reach at which a node counts as reached (a
            // new car may already have reached its first node).
            if (track.from >= 0)
                EXPECT_LE(DistanceXZ(car->m_vPosition.x, car->m_vPosition.z, target.x, target.z),
                          DistanceXZ(g_VehicleNodes[track.from].x, g_VehicleNodes[track.from].z, target.x, target.z) +
                              6.0f)
                    << "frame " << frame;
            // Tracks are keyed by unique id, so a reused entity object starts a fresh track.
            next[car->m_UniqueID] = track;
        }
        // A car tracked last frame but missing now has been removed.
        for (const auto& [car, track] : tracks)
            removed += next.count(car) == 0 ? 1 : 0;
        tracks.swap(next);

        // Cars on one lane keep their distance.
        for (CBaseEntity* a : cars)
            for (CBaseEntity* b : cars)
                if (a != b && (a->m_StreetNode == b->m_StreetNode || Successor(a->m_StreetNode) == b->m_StreetNode))
                    EXPECT_GE(DistanceXZ(a->m_vPosition.x, a->m_vPosition.z, b->m_vPosition.x, b->m_vPosition.z),
                              kCarLength)
                        << "frame " << frame;
        // After a failure the remaining frames are skipped, so a fault is reported at the frame it
        // first appears rather than on every later frame.
        if (HasFailure())
            return;
    }
    EXPECT_GE(maxCars, 20) << "the traffic fills up towards its requested 30";
    EXPECT_GT(advances, 500) << "cars drive from node to node";
    EXPECT_GT(heldAtRed, 300) << "cars wait at red lights";
    // The move at frame 900 left cars beyond the population distance, so some must have gone.
    EXPECT_GT(removed, 0) << "the viewer moved: cars left behind go";
}
