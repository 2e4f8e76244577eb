// The environment cache's body: written, read and written again it is the
// same bytes; empty lists write only their counts; a truncated body, a count
// beyond the bytes or the limit and every kind of stored index out of range
// are refused with a line, and the city's tables stay as they were.
#include "city/EnvironmentCache.h"

#include "city/RoadSystem.h"
#include "Common/ByteOrder.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // Each test gets a small known city: SetUp swaps the city's global tables into the members and
    // leaves the globals empty for MakeCity to fill, and TearDown swaps them back, so the real
    // tables return unchanged and the test's city is dropped with the fixture.
    class EnvironmentCacheTest : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            m_Buildings.swap(g_ProceduralBuildings);
            m_Humans.swap(g_HumanNodes);
            m_Vehicles.swap(g_VehicleNodes);
            m_Controllers.swap(g_TrafficLightControllers);
            m_Intersections.swap(g_RoadIntersections);
            // The special buildings are copied rather than swapped, and TearDown restores them by
            // assignment.
            m_Specials = g_SpecialBuildings;
            MakeCity();
        }

        void TearDown() override
        {
            m_Buildings.swap(g_ProceduralBuildings);
            m_Humans.swap(g_HumanNodes);
            m_Vehicles.swap(g_VehicleNodes);
            m_Controllers.swap(g_TrafficLightControllers);
            m_Intersections.swap(g_RoadIntersections);
            g_SpecialBuildings = m_Specials;
            LoggedRootTest::TearDown();
        }

        // Two buildings, three pedestrian and two vehicle nodes linked in a
        // row, one controller with two lights at intersection 0 of one.
        void MakeCity()
        {
            // A single intersection makes controller index 0 valid, so the case that writes 1
            // there names an intersection that does not exist.
            g_RoadIntersections.assign(1, RoadIntersection{});
            for (int i = 0; i < 2; ++i)
            {
                ProceduralBuilding b{};
                b.x = 100.0f * static_cast<float>(i);
                b.y = 1523.5f;
                b.direction = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
                b.scale = D3DXVECTOR3(5.0f, 5.0f, 5.0f);
                b.angle = 90.0f;
                b.reservedA = b.reservedB = -1;
                b.reservedC = -1.0f;
                b.typeIndex = i + 3;
                b.reservedD = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
                g_ProceduralBuildings.push_back(b);
            }
            for (int i = 0; i < 3; ++i)
            {
                HumanNode n{};
                n.x = static_cast<float>(i);
                n.spare = -1;
                // The pedestrian nodes link 0↔1↔2, with -1 at both open ends, so any stored link
                // of 3 or more points past the three-node list.
                n.forwardNode = i < 2 ? i + 1 : -1;
                n.backwardNode = i > 0 ? i - 1 : -1;
                n.index = i;
                n.active = 1;
                n.cellX = i;
                g_HumanNodes.push_back(n);
            }
            for (int i = 0; i < 2; ++i)
            {
                VehicleNode n{};
                n.z = static_cast<float>(i);
                n.spare = -1;
                // Node 0 points forward to 1 and node 1 points back to 0, which the round-trip
                // test reads back as vehicleNodes[1].forwardNode == 0.
                n.forwardNode = 1 - i;
                n.backwardNode = -1;
                n.heading = 45.0f;
                n.side = 2;
                n.lane = 1;
                g_VehicleNodes.push_back(n);
            }
            TrafficLightController c{};
            c.intersectionIndex = 0;
            c.phaseStartTime = 1234.5;
            c.lightCount = 2;
            // Every light slot first gets state -1 and an identity transform, so the slots past
            // lightCount still write known bytes and the rewrite can match the first write
            // exactly.
            for (TrafficLight& l : c.lights)
            {
                l.state = -1;
                D3DXMatrixIdentity(&l.stopZoneTransform);
            }
            c.lights[0].state = kTrafficLightGreen;
            c.lights[0].lampCount = 3;
            c.lights[1].lampCount = 4;
            g_TrafficLightControllers.push_back(c);
            SpecialBuildings s;
            D3DXMatrixIdentity(&s.bankTransform);
            D3DXMatrixIdentity(&s.swishTransform);
            D3DXMatrixIdentity(&s.gasStationTransform);
            D3DXMatrixIdentity(&s.vigilanteHqTransform);
            for (D3DXMATRIX& m : s.gangHqTransforms)
                D3DXMatrixIdentity(&m);
            for (D3DXVECTOR3& p : s.gangHqPositions)
                p = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            s.bankPosition = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
            s.swishPosition = s.gasStationPosition = s.vigilanteHqPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            // bankIndex 1 names the second of the two buildings, so the case that writes 2 points
            // one past the list.
            s.bankIndex = 1;
            s.gangHqIndex[0] = 0;
            g_SpecialBuildings = s;
        }

        // Serializes whatever the global tables hold at the moment of the call.
        std::vector<uint8_t> Written()
        {
            std::vector<uint8_t> out;
            WriteEnvironmentCache(&out);
            return out;
        }

        // The consumed count is dropped because the refusal cases only look at the result and the
        // log.
        bool Read(const std::vector<uint8_t>& bytes, EnvironmentCacheBody* body)
        {
            size_t consumed = 0;
            return ReadEnvironmentCache(bytes.data(), bytes.size(), "test.dat", body, &consumed);
        }

        std::vector<ProceduralBuilding>     m_Buildings;
        std::vector<HumanNode>              m_Humans;
        std::vector<VehicleNode>            m_Vehicles;
        std::vector<TrafficLightController> m_Controllers;
        std::vector<RoadIntersection>       m_Intersections;
        SpecialBuildings                    m_Specials;
    };

    // Offsets in the test city's body.
    const size_t kHumanCount = 4 + 2 * 76;
    // These offsets chain from the start of the body, where the building count sits at byte 0:
    // kFirstHuman = 156+4 = 160, kVehicleCount = 160+132 = 292, kControllerCount = 292+4+96 = 392,
    // kFirstController = 396, kSpecials = 396+1240 = 1636.
    const size_t kFirstHuman = kHumanCount + 4;
    const size_t kVehicleCount = kFirstHuman + 3 * 44;
    const size_t kControllerCount = kVehicleCount + 4 + 2 * 48;
    const size_t kFirstController = kControllerCount + 4;
    const size_t kSpecials = kFirstController + 1240;
}

TEST_F(EnvironmentCacheTest, WrittenReadAndWrittenAgainIsTheSameBytes)
{
    const std::vector<uint8_t> first = Written();
    // The size is the fixed part plus two 76-byte buildings, three 44-byte pedestrian nodes, two
    // 48-byte vehicle nodes and one 1240-byte controller.
    ASSERT_EQ(first.size(), kEnvironmentCacheFixedBytes + 2 * 76 + 3 * 44 + 2 * 48 + 1240);
    EnvironmentCacheBody body;
    size_t consumed = 0;
    ASSERT_TRUE(ReadEnvironmentCache(first.data(), first.size(), "test.dat", &body, &consumed)) << Log();
    EXPECT_EQ(consumed, first.size());
    EXPECT_EQ(body.vehicleNodes[1].forwardNode, 0);
    EXPECT_EQ(body.controllers[0].phaseStartTime, 1234.5);
    EXPECT_EQ(body.specials.bankIndex, 1);
    // Buildings and pedestrians are cleared before the commit, so the rewrite can only match the
    // first bytes if the commit fills those tables from the body.
    g_ProceduralBuildings.clear();
    g_HumanNodes.clear();
    CommitEnvironmentCache(std::move(body));
    EXPECT_EQ(Written(), first);
}

TEST_F(EnvironmentCacheTest, EmptyListsWriteOnlyTheirCounts)
{
    g_ProceduralBuildings.clear();
    g_HumanNodes.clear();
    g_VehicleNodes.clear();
    g_TrafficLightControllers.clear();
    // With the building list empty, both special indices are set to -1 so they name no building.
    g_SpecialBuildings.bankIndex = -1;
    g_SpecialBuildings.gangHqIndex[0] = -1;
    const std::vector<uint8_t> bytes = Written();
    ASSERT_EQ(bytes.size(), kEnvironmentCacheFixedBytes);
    // The first 16 bytes are the four 4-byte counts for buildings, pedestrians, vehicles and
    // controllers, and each must be zero.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
}

TEST_F(EnvironmentCacheTest, BadBodiesAreRefusedAndTheTablesStayAsTheyWere)
{
    const std::vector<uint8_t> good = Written();
    struct Case { const char* what; size_t offset; int32_t value; const char* line; };
    // Each case overwrites one int32 at an offset in a good body. A count of -1 is refused as "too
    // many", the same as an oversized count. A vehicle link of -2 is refused, while -1 means no
    // link.
    const Case kCases[] = {
        { "buildings past the end", 0, 1000, "too many buildings" },
        { "a count beyond the limit", kHumanCount, 0x7FFFFFFF, "too many pedestrian nodes" },
        { "an unsigned count", kVehicleCount, -1, "too many vehicle nodes" },
        { "a building type", 4 + 52, 13, "a building record is refused" },
        { "a pedestrian link", kFirstHuman + 16, 3, "a pedestrian node links outside its list" },
        { "a vehicle link", kVehicleCount + 4 + 20, -2, "a vehicle node links outside its list" },
        { "a light count", kFirstController + 16, 8, "a controller's light count is out of range" },
        { "an intersection", kFirstController, 1, "a controller names no intersection" },
        { "a lamp count", kFirstController + 20 + 152 + 16, 5, "a light's lamp count is out of range" },
        { "the bank", kSpecials, 2, "a special building names no building" },
        { "a gang", kSpecials + 240 + 24, 7, "a special building names no building" },
    };
    const std::vector<ProceduralBuilding> buildings = g_ProceduralBuildings;
    const std::vector<uint8_t> before = good;
    for (const Case& c : kCases)
    {
        // Each case starts from a fresh copy of the good body, so exactly one field is bad in it.
        std::vector<uint8_t> bad = good;
        PutI32(&bad[c.offset], c.value);
        EnvironmentCacheBody body;
        // The search starts at the log's length before this read, so a line logged by an earlier
        // case cannot satisfy this one.
        const size_t logged = Log().size();
        EXPECT_FALSE(Read(bad, &body)) << c.what;
        EXPECT_NE(Log().find(c.line, logged), std::string::npos) << c.what << "\n" << Log();
        // A refused read leaves the body without buildings, even when the bad field lies after the
        // building records.
        EXPECT_TRUE(body.buildings.empty()) << c.what;
    }
    // The cut lengths are an empty body, a cut inside the first count, a cut 100 bytes into the
    // controller and a body one byte short.
    for (size_t cut : { size_t(0), size_t(3), kFirstController + 100, good.size() - 1 })
    {
        EnvironmentCacheBody body;
        EXPECT_FALSE(Read(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)), &body)) << cut;
    }
    // None of the refused reads touched the globals, so writing again still gives the original
    // bytes.
    EXPECT_EQ(Written(), before);
    ASSERT_EQ(g_ProceduralBuildings.size(), buildings.size());
}
