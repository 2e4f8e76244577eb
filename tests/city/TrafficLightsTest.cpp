// The traffic-light controllers: gathered from city markers placed by the
// test around intersections placed by the test, and their timetable on a
// clock the test moves.
#include "city/TrafficLights.h"

#include "city/RoadSystem.h"
#include "engine/GameEngine.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "terrain/GPUFoliage.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    const int kLightFoliageType = 3;     // the test's traffic-light foliage type
    const int kTreeFoliageType  = 4;
    // SetUp saves and TearDown restores only the first 16 entries of g_FoliageMarkers. The most
    // any test here writes is 11 (1 + 1 + 1 + 8 in the gathering test), so every slot AddMarker
    // touches lies in the saved range.
    const int kMarkersUsed      = 16;

    // Builds a mesh with one joint per name. Each joint holds a single position key and a single
    // identity rotation key, so the joint's rest position alone places its lamp. Tests store the
    // mesh in pEntityModels, and TearDown frees it there.
    CD3DSkinnedMesh* MakeLightModel(const std::vector<const char*>& names)
    {
        CD3DSkinnedMesh* mesh = new CD3DSkinnedMesh();
        // Value-initialised joints start with zeroed names, so copying at most kNameLength - 1
        // characters below still leaves a terminating zero.
        mesh->m_Joints.resize(names.size(), SkinnedJoint{});
        for (size_t j = 0; j < names.size(); ++j)
        {
            SkinnedJoint& joint = mesh->m_Joints[j];
            strncpy(joint.m_Name, names[j], SkinnedJoint::kNameLength - 1);
            joint.m_NumPositionKeys = joint.m_NumRotationKeys = 1;
            joint.m_pPositionKeys = new PositionKey[1];
            joint.m_pRotationKeys = new RotationKey[1];
            // Joint j stands 10 j model units up and 4 forward (+z).
            joint.m_pPositionKeys[0] = PositionKey{ 0.0f, D3DXVECTOR3(0.0f, 10.0f * j, 4.0f) };
            // w = 1 is the identity rotation, so a joint adds no turn of its own to the light's
            // facing.
            joint.m_pRotationKeys[0] = RotationKey{ 0.0f, D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f) };
        }
        return mesh;
    }

    class TrafficLightsTest : public testing::Test
    {
    protected:
        // Each global the tests touch is saved before it is overwritten. Because the members start
        // empty, swapping the vectors also leaves the intersection and controller lists empty for
        // the test.
        void SetUp() override
        {
            m_Intersections.swap(g_RoadIntersections);
            m_Controllers.swap(g_TrafficLightControllers);
            m_MarkerCount = g_FoliageMarkerCount;
            m_Markers.assign(g_FoliageMarkers, g_FoliageMarkers + kMarkersUsed);
            std::copy(g_FoliageTypes, g_FoliageTypes + kFoliageTypes, m_Types);
            m_pSavedModel = pEntityModels[kTrafficLightModel][0];
            m_SavedLastUpdate = g_TrafficLightsLastUpdate;
            m_SavedRoundOver = g_Engine.m_RoundOver;
            // Markers of type 3 now use the traffic-light model and count as lights. Type 4 points
            // at a different model, so markers of that type are not lights.
            g_FoliageTypes[kLightFoliageType].entityModel = kTrafficLightModel;
            g_FoliageTypes[kTreeFoliageType].entityModel = 2;
            // AddMarker then writes from slot 0 on.
            g_FoliageMarkerCount = 0;
            // With no model installed, generated lights get no lamps unless a test puts one here.
            pEntityModels[kTrafficLightModel][0] = nullptr;
            // UpdateTrafficLights changes nothing while the round is over, so each test starts
            // with it running.
            g_Engine.m_RoundOver = false;
            // ConsoleHas then sees only the messages this test produces.
            ClearConsole();
        }

        void TearDown() override
        {
            // The pointer holds this test's own mesh, or null, which delete ignores. It is freed
            // before the saved pointer is put back, since afterwards nothing would refer to it.
            delete pEntityModels[kTrafficLightModel][0];
            pEntityModels[kTrafficLightModel][0] = m_pSavedModel;
            g_RoadIntersections.swap(m_Intersections);
            g_TrafficLightControllers.swap(m_Controllers);
            g_FoliageMarkerCount = m_MarkerCount;
            std::copy(m_Markers.begin(), m_Markers.end(), g_FoliageMarkers);
            std::copy(m_Types, m_Types + kFoliageTypes, g_FoliageTypes);
            g_TrafficLightsLastUpdate = m_SavedLastUpdate;
            g_Engine.m_RoundOver = m_SavedRoundOver;
        }

        // Push order is the intersection index that each controller reports as intersectionIndex.
        static void AddIntersection(float x, float z)
        {
            RoadIntersection intersection = {};
            intersection.position = D3DXVECTOR3(x, kRoadHeight, z);
            intersection.radius = kIntersectionRadius;
            g_RoadIntersections.push_back(intersection);
        }

        static void AddMarker(int type, float x, float z, float angle = 0.0f)
        {
            // Takes the next free slot and advances the count. The slot is reset first so fields
            // left by an earlier marker do not carry over.
            FoliageMarker& marker = g_FoliageMarkers[g_FoliageMarkerCount++];
            marker = FoliageMarker{};
            marker.x = x;
            marker.y = kRoadHeight;
            marker.z = z;
            marker.type = static_cast<uint16_t>(type);
            marker.angle = angle;
        }

        // These hold the globals' prior state from SetUp until TearDown.
        std::vector<RoadIntersection>       m_Intersections;
        std::vector<TrafficLightController> m_Controllers;
        int32_t                             m_MarkerCount = 0;
        std::vector<FoliageMarker>          m_Markers;
        FoliageType                         m_Types[kFoliageTypes];
        CD3DSkinnedMesh*                    m_pSavedModel = nullptr;
        double                              m_SavedLastUpdate = 0.0;
        bool                                m_SavedRoundOver = false;
    };

    // Light 0 starts green and light 1 red, as at the start of a phase. Unused slots get state -1,
    // matching what generation leaves in them.
    TrafficLightController TwoLightController(double phaseStart)
    {
        TrafficLightController controller = {};
        controller.phaseStartTime = phaseStart;
        controller.lightCount = 2;
        controller.lights[0].state = kTrafficLightGreen;
        controller.lights[1].state = kTrafficLightRed;
        for (int i = 2; i < kMaxTrafficLights; ++i)
            controller.lights[i].state = -1;
        return controller;
    }
}

// Markers near three intersections: a light between A and B belongs to
// both, a tree to none, a light at exactly twice C's radius does not belong
// to C, and of eight lights around D the eighth is ignored.
TEST_F(TrafficLightsTest, ControllersGatherTheLightMarkersAroundEachIntersection)
{
    // Every generated controller takes this clock time, 7000, as its phase start.
    CHarnessClock clock(7000.0);
    AddIntersection(0.0f, 0.0f);          // A
    AddIntersection(300.0f, 0.0f);        // B
    AddIntersection(1000.0f, 0.0f);       // C
    AddIntersection(5000.0f, 0.0f);       // D
    AddIntersection(9000.0f, 9000.0f);    // E, with nothing near
    // This light is 150 from both A and B, so both intersections count it.
    AddMarker(kLightFoliageType, 150.0f, 0.0f);
    // A tree is not a light, so A does not gain it despite being only 50 away.
    AddMarker(kTreeFoliageType, 0.0f, 50.0f);
    // Exactly twice C's radius away, so C ends with no lights.
    AddMarker(kLightFoliageType, 1000.0f + 2.0f * kIntersectionRadius, 0.0f);
    // Eight lights spaced evenly on a circle of radius 50 around D, one more than D ends up
    // holding.
    for (int k = 0; k < 8; ++k)
        AddMarker(kLightFoliageType, 5000.0f + 50.0f * cosf(k * 0.785398f), 50.0f * sinf(k * 0.785398f));

    GenerateTrafficLightControllers();

    // One controller per intersection, including E, which has no lights near it.
    ASSERT_EQ(g_TrafficLightControllers.size(), 5u);
    const int32_t lights[5] = { 1, 1, 0, 7, 0 };
    for (int c = 0; c < 5; ++c)
    {
        const TrafficLightController& controller = g_TrafficLightControllers[c];
        EXPECT_EQ(controller.intersectionIndex, c);
        EXPECT_EQ(controller.lightCount, lights[c]) << c;
        EXPECT_EQ(controller.phaseStartTime, 7000.0);
        // Slots past the count keep their defaults: state -1, no lamps, an identity stop-zone
        // transform and zero extents.
        for (int i = controller.lightCount; i < kMaxTrafficLights; ++i)
        {
            EXPECT_EQ(controller.lights[i].state, -1);
            EXPECT_EQ(controller.lights[i].lampCount, 0);
            EXPECT_EQ(controller.lights[i].stopZoneTransform(0, 0), 1.0f);
            EXPECT_EQ(controller.lights[i].stopZoneHalfExtents.x, 0.0f);
        }
    }
    // The eighth marker (k = 7) is not among D's lights.
    EXPECT_NEAR(g_TrafficLightControllers[3].lights[6].position.x, 5000.0f + 50.0f * cosf(6 * 0.785398f), 1e-3f);
    EXPECT_TRUE(ConsoleHas("Generated 5 City Traffic Light Controllers!"));
}

// The stop zone lies ahead of the light, turned with it; lights facing the
// two crossing directions start in opposite phases.
TEST_F(TrafficLightsTest, StopZonesAndStartStatesFollowTheFacing)
{
    const float kHalfPi = 1.5707964f;
    // Each case gives the stop zone's centre relative to the marker. It is the local offset
    // (-67.5, 7.5, -270) turned with the light. At pi/2 the Y rotation by -pi/2 maps x to -z and z
    // to x, giving (270, 7.5, -67.5). Lights at 0 and pi start red; those a quarter turn off start
    // green.
    const struct
    {
        float       angle;
        D3DXVECTOR3 centre;   // from the marker
        int32_t     state;
    } cases[] = {
        { 0.0f, D3DXVECTOR3(-67.5f, 7.5f, -270.0f), kTrafficLightRed },
        { kHalfPi, D3DXVECTOR3(270.0f, 7.5f, -67.5f), kTrafficLightGreen },
        { 2.0f * kHalfPi, D3DXVECTOR3(67.5f, 7.5f, 270.0f), kTrafficLightRed },
        { 3.0f * kHalfPi, D3DXVECTOR3(-270.0f, 7.5f, 67.5f), kTrafficLightGreen },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.angle);
        // Each case starts from one intersection and one marker, so exactly one controller with
        // one light results.
        g_RoadIntersections.clear();
        g_FoliageMarkerCount = 0;
        AddIntersection(0.0f, 0.0f);
        AddMarker(kLightFoliageType, 20.0f, -10.0f, c.angle);
        GenerateTrafficLightControllers();
        ASSERT_EQ(g_TrafficLightControllers.size(), 1u);
        ASSERT_EQ(g_TrafficLightControllers[0].lightCount, 1);
        const TrafficLight& light = g_TrafficLightControllers[0].lights[0];
        EXPECT_EQ(light.state, c.state);
        // Row 3 of the transform is its translation: the marker position plus the turned centre
        // offset.
        EXPECT_NEAR(light.stopZoneTransform(3, 0), 20.0f + c.centre.x, 1e-3f);
        EXPECT_NEAR(light.stopZoneTransform(3, 1), kRoadHeight + c.centre.y, 1e-3f);
        EXPECT_NEAR(light.stopZoneTransform(3, 2), -10.0f + c.centre.z, 1e-3f);
        D3DXMATRIX rotation;
        // The rotation part of the stop zone equals a Y rotation by the negated facing angle.
        D3DXMatrixRotationY(&rotation, -c.angle);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(light.stopZoneTransform(r, k), rotation(r, k), 1e-5f) << r << k;
        EXPECT_EQ(light.stopZoneHalfExtents, D3DXVECTOR3(35.0f, 7.5f, 20.0f));
        EXPECT_EQ(light.position, D3DXVECTOR3(20.0f, kRoadHeight, -10.0f));
        EXPECT_EQ(light.lampCount, 0) << "no traffic-light model";
    }
}

// The model's joints named with "light" are the lamps, turned with the
// light and scaled to the world; a fifth is left out with a warning.
TEST_F(TrafficLightsTest, LampsComeFromTheModelAndStopAtFour)
{
    // Five joint names contain "light", at indices 1, 2, 3, 5 and 6. Only the first four become
    // lamps, and "light_extra" draws the warning.
    pEntityModels[kTrafficLightModel][0] =
        MakeLightModel({ "pole", "light_red", "light_yellow", "light_green", "arm", "light_arrow", "light_extra" });
    AddIntersection(0.0f, 0.0f);
    AddMarker(kLightFoliageType, 20.0f, -10.0f, 1.5707964f);
    GenerateTrafficLightControllers();
    const TrafficLight& light = g_TrafficLightControllers[0].lights[0];
    ASSERT_EQ(light.lampCount, 4);
    const int joints[4] = { 1, 2, 3, 5 };
    for (int lamp = 0; lamp < 4; ++lamp)
    {
        SCOPED_TRACE(lamp);
        // (0, 10 j, 4) turned a quarter with the light: +z becomes -x.
        EXPECT_NEAR(light.lamps[lamp].x, 20.0f - 4.0f * 0.225f, 1e-4f);
        // The 0.225 scale puts joint 5's lamp 10 × 5 × 0.225 = 11.25 above the road.
        EXPECT_NEAR(light.lamps[lamp].y, kRoadHeight + 10.0f * joints[lamp] * 0.225f, 1e-3f);
        EXPECT_NEAR(light.lamps[lamp].z, -10.0f, 1e-4f);
    }
    EXPECT_TRUE(ConsoleHas("WARNING: Traffic light model 243 names more than 4 lamps, 'light_extra' ignored"));
}

// Green for 10 s, yellow for 5 s, then every light moves on; updates less
// than 100 ms apart change nothing.
TEST_F(TrafficLightsTest, TheTimetableCyclesGreenYellowRed)
{
    CHarnessClock clock(0.0);
    // Set far enough back that the 100 ms gate lets the first update, at 5000, through.
    g_TrafficLightsLastUpdate = -1000.0;
    g_TrafficLightControllers = { TwoLightController(0.0) };
    const struct
    {
        double  now;
        int32_t first;
        int32_t second;
    } steps[] = {
        { 5000.0, kTrafficLightGreen, kTrafficLightRed },
        { 10000.0, kTrafficLightGreen, kTrafficLightRed },    // not yet past 10 s
        { 10050.0, kTrafficLightGreen, kTrafficLightRed },    // under 100 ms since the last update
        { 10100.0, kTrafficLightYellow, kTrafficLightRed },
        { 15000.0, kTrafficLightYellow, kTrafficLightRed },
        { 15100.0, kTrafficLightRed, kTrafficLightGreen },    // the phase restarts at 15100
        { 25100.0, kTrafficLightRed, kTrafficLightGreen },
        { 25200.0, kTrafficLightRed, kTrafficLightYellow },
        { 30200.0, kTrafficLightGreen, kTrafficLightRed },
    };
    // At 10050 an elapsed 10050 ms would already mean yellow, but only 50 ms have passed since the
    // update at 10000, so nothing changes. At 15100 the elapsed 15100 exceeds 15000, so light 0
    // goes red, light 1 green, and the phase restarts. By 25200 light 1 has been green 10100 ms
    // and turns yellow. At 30200 it has had 15100 ms, and the lights swap again.
    for (const auto& s : steps)
    {
        clock.m_Now = s.now;
        UpdateTrafficLights();
        const TrafficLightController& controller = g_TrafficLightControllers[0];
        EXPECT_EQ(controller.lights[0].state, s.first) << s.now;
        EXPECT_EQ(controller.lights[1].state, s.second) << s.now;
    }
    // The phase start is the time of the last swap, not of the change to yellow.
    EXPECT_EQ(g_TrafficLightControllers[0].phaseStartTime, 30200.0);
}

TEST_F(TrafficLightsTest, NothingChangesWhileTheRoundIsOverAndALightlessControllerKeepsItsPhase)
{
    CHarnessClock clock(0.0);
    g_TrafficLightsLastUpdate = -1000.0;
    TrafficLightController empty = TwoLightController(0.0);
    // Same lights but a count of 0, so an update must leave this controller's phase and lights
    // untouched.
    empty.lightCount = 0;
    g_TrafficLightControllers = { TwoLightController(0.0), empty };
    // With the round over, the update at 20000 keeps the green light and phase start 0, even
    // though 20000 ms have passed.
    g_Engine.m_RoundOver = true;
    clock.m_Now = 20000.0;
    UpdateTrafficLights();
    EXPECT_EQ(g_TrafficLightControllers[0].lights[0].state, kTrafficLightGreen);
    EXPECT_EQ(g_TrafficLightControllers[0].phaseStartTime, 0.0);

    g_Engine.m_RoundOver = false;
    // 200 ms after the skipped update, the gate is open. The elapsed 20200 is past both 10000 and
    // 15000, so this single update ends the phase.
    clock.m_Now = 20200.0;
    UpdateTrafficLights();
    EXPECT_EQ(g_TrafficLightControllers[0].lights[0].state, kTrafficLightRed);   // yellow, then on to red
    EXPECT_EQ(g_TrafficLightControllers[0].lights[1].state, kTrafficLightGreen);
    EXPECT_EQ(g_TrafficLightControllers[0].phaseStartTime, 20200.0);
    EXPECT_EQ(g_TrafficLightControllers[1].phaseStartTime, 0.0);
    EXPECT_EQ(g_TrafficLightControllers[1].lights[0].state, kTrafficLightGreen) << "beyond the light count";
}
