// The fence markers: the marker file (round trip of all 64 slots, the count
// followed by a record whose first byte is a digit, old files without the
// line break, refusals that keep the markers in memory), AddFenceMarker's
// limits and spawn areas, the facing query, and the page rules (the
// high-detail edge, the far cut-off, the shadow page's eight).
#include "terrain/GPUFences.h"

#include "engine/GameEngine.h"
#include "platform/system/Paths.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
    FenceMarker Marker(float x, float z, int type, float distance)
    {
        FenceMarker m = {};
        m.x = x;
        m.y = kFenceGroundHeight;
        m.z = z;
        m.type = type;
        m.distance = distance;
        m.instanceVector[1] = 1.0f;
        return m;
    }

    // The fixture empties the marker table and resets the world services before each test, so
    // AddFenceMarker has no spawn-area callback unless a test installs one.
    class GPUFences : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            memset(g_FenceMarkers, 0, sizeof g_FenceMarkers);
            g_FenceMarkerCount = 0;
            g_FenceWorldServices = {};
        }

        // The fence globals are shared with the other fence tests, so teardown frees any pages,
        // clears the table and resets the count for whatever runs next.
        void TearDown() override
        {
            ReleaseGPUFences();
            g_Engine.m_D3D.m_pDevice = nullptr;
            g_FenceWorldServices = {};
            memset(g_FenceMarkers, 0, sizeof g_FenceMarkers);
            g_FenceMarkerCount = 16;
            LoggedRootTest::TearDown();
        }

        // The file's bytes: the count text, then the 64 records as they lie
        // in memory (the records are plain little-endian fields).
        static std::string FileBytes(const std::string& count, const FenceMarker* markers)
        {
            // The marker array must hold kMaxFenceMarkers records, because the whole table is
            // always copied, whatever the count says.
            return count + std::string(reinterpret_cast<const char*>(markers), kMaxFenceMarkers * kFenceMarkerBytes);
        }

        // The marker file where the game's paths put it (the log has made
        // "Data" already, so the folder's spelling is the tree's own).
        static std::string OnDisk()
        {
            // If the file cannot be opened, the stream reads nothing and this returns an empty
            // string.
            std::ifstream in(sys::ResolvePath(kFenceMarkerFile), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }

        static void PutOnDisk(const std::string& bytes)
        {
            // The folder is created before writing, so the write never fails for want of it. A
            // failed ASSERT here returns only from this helper, not from the test.
            ASSERT_TRUE(sys::CreateDirectories("data\\cache"));
            std::ofstream(sys::ResolvePath(kFenceMarkerFile), std::ios::binary) << bytes;
        }

        // Each slot differs in position, type and distance. Facing cycles through 0 to 3, removed
        // is set on every fifth slot and inHighSet on every third, so a round trip must carry
        // every field of every slot.
        void FillDistinctMarkers()
        {
            for (int i = 0; i < kMaxFenceMarkers; ++i)
            {
                g_FenceMarkers[i] = Marker(10.0f * i, -3.0f * i, i % 2, 7.0f + i);
                g_FenceMarkers[i].facing = static_cast<float>(i % 4);
                g_FenceMarkers[i].removed = i % 5 == 0;
                g_FenceMarkers[i].inHighSet = i % 3 == 0;
            }
        }
    };
}

TEST_F(GPUFences, WriteThenReadRestoresAll64SlotsBeyondTheCount)
{
    FillDistinctMarkers();
    // The count is 5 while all 64 slots hold data, so the memcmp below shows the slots past the
    // count are also written and read back.
    g_FenceMarkerCount = 5;
    FenceMarker written[kMaxFenceMarkers];
    memcpy(written, g_FenceMarkers, sizeof written);
    ASSERT_TRUE(WriteFenceMarkers(kFenceMarkerFile)) << Log();
    memset(g_FenceMarkers, 0, sizeof g_FenceMarkers);
    g_FenceMarkerCount = 0;
    ASSERT_TRUE(ReadFenceMarkers(kFenceMarkerFile)) << Log();
    EXPECT_EQ(g_FenceMarkerCount, 5);
    EXPECT_EQ(memcmp(written, g_FenceMarkers, sizeof written), 0);
    EXPECT_NE(Log().find("Wrote 5 fence markers ( MAX: 64 )..."), std::string::npos);
    EXPECT_NE(Log().find("Read 5 fence markers ( MAX: 64 )..."), std::string::npos);
}

TEST_F(GPUFences, AFirstRecordStartingWithADigitByteIsNotReadIntoTheCount)
{
    FillDistinctMarkers();
    // The first record now begins with the byte '7'. Without the line break the file would start
    // "37", and a reader taking every digit would get 37 instead of 3.
    memcpy(&g_FenceMarkers[0].x, "7\x99\xD9\x3F", 4);   // about 1.7, its first byte the digit '7'
    g_FenceMarkerCount = 3;
    FenceMarker written[kMaxFenceMarkers];
    memcpy(written, g_FenceMarkers, sizeof written);
    ASSERT_TRUE(WriteFenceMarkers(kFenceMarkerFile));
    const std::string bytes = OnDisk();
    ASSERT_EQ(bytes.substr(0, 3), std::string("3\n7"));
    memset(g_FenceMarkers, 0, sizeof g_FenceMarkers);
    ASSERT_TRUE(ReadFenceMarkers(kFenceMarkerFile)) << Log();
    EXPECT_EQ(g_FenceMarkerCount, 3);
    EXPECT_EQ(memcmp(written, g_FenceMarkers, sizeof written), 0);
}

TEST_F(GPUFences, FilesAreAcceptedOrRefusedWhole)
{
    // Each record's x is 100 + i, so slot 63 holds 163. The accepted cases check for that value to
    // show all 64 records were loaded.
    FenceMarker records[kMaxFenceMarkers] = {};
    for (int i = 0; i < kMaxFenceMarkers; ++i)
        records[i] = Marker(100.0f + i, 5.0f, 1, 0.0f);   // 100.0f starts with byte 0x00
    FenceMarker badType[kMaxFenceMarkers];
    memcpy(badType, records, sizeof badType);
    // Slot 40 lies beyond the count of 12, yet the expected refusal shows the type is checked on
    // every record, not just the counted ones.
    badType[40].type = 2;
    const std::string full = FileBytes("12\n", records);
    struct Case
    {
        const char* what;
        std::string bytes;
        bool        accepted;
        int         count;
    };
    const Case cases[] = {
        { "the line-broken form", full, true, 12 },
        { "an old file, records straight after the digits", FileBytes("12", records), true, 12 },
        { "a count of 64", FileBytes("64\n", records), true, 64 },
        { "a count of 65", FileBytes("65\n", records), false, 0 },
        { "a huge count", FileBytes("99999999999999\n", records), false, 0 },
        { "no count", FileBytes("\n", records), false, 0 },
        { "a negative count", FileBytes("-3\n", records), false, 0 },
        { "one byte short", full.substr(0, full.size() - 1), false, 0 },
        { "the records cut at the count", "12\n", false, 0 },
        { "a fence type out of range", FileBytes("12\n", badType), false, 0 },
        { "an empty file", "", false, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Before each case the table is filled with x = -1 and the count set to 7. A refused file
        // must leave both exactly as they were, so no partial read can pass.
        for (FenceMarker& m : g_FenceMarkers)
            m = Marker(-1.0f, -2.0f, 0, 3.0f);
        g_FenceMarkerCount = 7;
        PutOnDisk(c.bytes);
        EXPECT_EQ(ReadFenceMarkers(kFenceMarkerFile), c.accepted) << Log();
        if (c.accepted)
        {
            EXPECT_EQ(g_FenceMarkerCount, c.count);
            EXPECT_EQ(g_FenceMarkers[63].x, 163.0f);
        }
        else
        {
            EXPECT_EQ(g_FenceMarkerCount, 7);
            EXPECT_EQ(g_FenceMarkers[63].x, -1.0f);
        }
    }
    // At least one of the refused files must be reported in the log as damaged.
    EXPECT_NE(Log().find("is damaged"), std::string::npos);
}

TEST_F(GPUFences, TheWrittenCountIsClampedToTheTable)
{
    // Counts outside 0..64 are clamped before writing: 99 is written as "64\n" and -4 as "0\n".
    g_FenceMarkerCount = 99;
    ASSERT_TRUE(WriteFenceMarkers(kFenceMarkerFile));
    EXPECT_EQ(OnDisk().substr(0, 3), "64\n");
    g_FenceMarkerCount = -4;
    ASSERT_TRUE(WriteFenceMarkers(kFenceMarkerFile));
    EXPECT_EQ(OnDisk().substr(0, 2), "0\n");
}

TEST_F(GPUFences, AddFenceMarkerKeepsToTheTableTheWorldAndTheSpawnAreas)
{
    // Only team 1 has a spawn area. Centre (1000, 0) with 30 cells gives a side of 800, so the
    // refused square runs from 600 to 1400 in x and from -400 to 400 in z.
    g_FenceWorldServices.m_pfnGetTeamSpawnArea = [](int team, float* x, float* z, float* cells) {
        if (team != 1)
            return false;
        *x = 1000.0f;   // side floor(30 x 25.012207 + 50.024414) = 800, h = 400: 600..1400
        *z = 0.0f;
        *cells = 30.0f;
        return true;
    };
    struct Case { float x, z; bool added; };
    const Case cases[] = {
        { 0.0f, 0.0f, true },
        { 25549.0f, -25549.0f, true },
        { 25549.9755859375f, 0.0f, false },     // at the edge of the world
        { 0.0f, -25600.0f, false },
        { 600.0f, -400.0f, false },             // the spawn square's corner
        { 1400.0f, 400.0f, false },
        { 1401.0f, 0.0f, true },
        { 599.0f, 0.0f, true },
    };
    for (const Case& c : cases)
    {
        const int before = g_FenceMarkerCount;
        // The arguments 2 and 1 become the new marker's facing and type, as the checks below show.
        // A marker that is added lands at the old count's index.
        EXPECT_EQ(AddFenceMarker(c.x, c.z, 2, 1), c.added) << c.x << " " << c.z;
        EXPECT_EQ(g_FenceMarkerCount, before + (c.added ? 1 : 0));
        if (c.added)
        {
            const FenceMarker& m = g_FenceMarkers[before];
            EXPECT_EQ(m.y, kFenceGroundHeight);
            EXPECT_EQ(m.facing, 2.0f);
            EXPECT_EQ(m.type, 1);
            EXPECT_EQ(m.inHighSet, 1);
        }
    }
    // With the table full, the call must fail and leave slot 63 untouched.
    g_FenceMarkerCount = kMaxFenceMarkers;
    g_FenceMarkers[63].x = 55.0f;
    EXPECT_FALSE(AddFenceMarker(0.0f, 0.0f, 0, 0));
    EXPECT_EQ(g_FenceMarkerCount, kMaxFenceMarkers);
    EXPECT_EQ(g_FenceMarkers[63].x, 55.0f);
}

TEST_F(GPUFences, FacingAndTheRemovedFlagsCheckTheirIndex)
{
    // Marker 3 has facing 1 and marker 4 has facing 0, both at (10, 20). In the cases, the
    // direction runs along z for facing 1 and along x for facing 0, and it points from the query
    // point toward the marker. For example, a query at z = 0 gives +z with angle 180, and one at z
    // = 30 gives -z with angle 0.
    g_FenceMarkers[3] = Marker(10.0f, 20.0f, 0, 0.0f);
    g_FenceMarkers[3].facing = 1.0f;
    g_FenceMarkers[4] = Marker(10.0f, 20.0f, 0, 0.0f);
    struct Case { int index; float x, z; D3DXVECTOR3 direction; float angle; };
    const Case cases[] = {
        { 3, 0.0f, 0.0f, D3DXVECTOR3(0, 0, 1), 180.0f },
        { 3, 0.0f, 30.0f, D3DXVECTOR3(0, 0, -1), 0.0f },
        { 4, 0.0f, 0.0f, D3DXVECTOR3(1, 0, 0), 270.0f },
        { 4, 15.0f, 0.0f, D3DXVECTOR3(-1, 0, 0), 90.0f },
    };
    for (const Case& c : cases)
    {
        D3DXVECTOR3 direction;
        float angle = -1.0f;
        ASSERT_TRUE(GetFenceFacing(c.index, c.x, c.z, &direction, &angle));
        EXPECT_EQ(direction, c.direction);
        EXPECT_EQ(angle, c.angle);
    }
    SetFenceMarkerRemoved(4);
    // Indices 64, -1 and 1000 lie outside the table, so these calls are expected to change
    // nothing. GetFenceMarkerRemoved(64) then reports false.
    SetFenceMarkerRemoved(64);
    SetFenceMarkerRemoved(-1);
    SetFenceMarkerRemovedChecked(1000);
    EXPECT_TRUE(GetFenceMarkerRemoved(4));
    EXPECT_FALSE(GetFenceMarkerRemoved(64));
    D3DXVECTOR3 direction;
    float angle = 0.0f;
    // Once marker 4 is removed it has no facing, and index 64 has none either.
    EXPECT_FALSE(GetFenceFacing(4, 0.0f, 0.0f, &direction, &angle));
    EXPECT_FALSE(GetFenceFacing(64, 0.0f, 0.0f, &direction, &angle));
}

TEST_F(GPUFences, PagesTakeTheirMarkersByDistance)
{
    CGraphicsTestDevice device;
    ASSERT_TRUE(device.Create(EGraphicsBackend::kRecording)) << device.Error();
    FenceTypeResources& r = g_FenceTypes[0];
    r.lowPage = CreateInstancePage(device.Device(), kMaxLowFenceInstances * kFenceInstanceBytes);
    r.highPage = CreateInstancePage(device.Device(), kMaxHighFenceInstances * kFenceInstanceBytes);
    r.shadowPage = CreateInstancePage(device.Device(), kMaxShadowFenceInstances * kFenceInstanceBytes);
    // The high-detail edge is 300 for type 0 and 375 for type 1.
    const float high = GetFenceHighDistance(0);
    EXPECT_EQ(high, 300.0f);
    EXPECT_EQ(GetFenceHighDistance(1), 375.0f);
    int n = 0;
    // A marker exactly at the edge goes to the low page, so the high page takes only distances
    // strictly below 300.
    g_FenceMarkers[n++] = Marker(0, 0, 0, high);                 // at the edge: low
    g_FenceMarkers[n++] = Marker(0, 0, 0, high - 0.01f);         // high
    g_FenceMarkers[n++] = Marker(0, 0, 0, 8999.0f);              // low
    // Distances of 9000 and above are not drawn at all. That leaves two low markers: the ones at
    // 300 and 8999.
    g_FenceMarkers[n++] = Marker(0, 0, 0, 9000.0f);              // not drawn
    g_FenceMarkers[n++] = Marker(0, 0, 0, 12000.0f);             // not drawn
    g_FenceMarkers[n++] = Marker(0, 0, 1, 10.0f);                // the other type
    g_FenceMarkers[n] = Marker(0, 0, 0, 5.0f);                   // removed
    g_FenceMarkers[n++].removed = 1;
    for (int i = 0; i < 12; ++i)
        g_FenceMarkers[n++] = Marker(0, 0, 0, 100.0f + i);      // twelve near ones
    g_FenceMarkerCount = n;
    // Type 0 is filled, so the type-1 marker and the removed one are skipped. The high page gets
    // the 299.99 marker plus the twelve near ones, 13 in all. The shadow page is capped at
    // kMaxShadowFenceInstances even though more markers are drawn.
    FillFenceInstanceBuffers(0);
    EXPECT_EQ(r.lowCount, 2);
    EXPECT_EQ(r.highCount, 13);
    EXPECT_EQ(r.shadowCount, kMaxShadowFenceInstances);
    // The fill rewrites inHighSet: marker 0 at the edge is 0, marker 1 is 1, and the removed
    // marker 6 stays 0.
    EXPECT_EQ(g_FenceMarkers[0].inHighSet, 0);
    EXPECT_EQ(g_FenceMarkers[1].inHighSet, 1);
    EXPECT_EQ(g_FenceMarkers[6].inHighSet, 0);
    // Releasing frees the pages and zeroes their counts.
    ReleaseGPUFences();
    EXPECT_EQ(r.lowPage, nullptr);
    EXPECT_EQ(r.highCount, 0);
}

TEST_F(GPUFences, GenerationMakesOneMarkerAndCollisionNodesOnlyLog)
{
    // With no world services installed, generation makes exactly one marker at (-5, 0) on the
    // ground. Either fence type is accepted.
    GenerateFenceMarkerPositions();
    EXPECT_EQ(g_FenceMarkerCount, 1);
    EXPECT_EQ(g_FenceMarkers[0].x, -5.0f);
    EXPECT_EQ(g_FenceMarkers[0].z, 0.0f);
    EXPECT_EQ(g_FenceMarkers[0].y, kFenceGroundHeight);
    EXPECT_TRUE(g_FenceMarkers[0].type == 0 || g_FenceMarkers[0].type == 1);
    EXPECT_NE(Log().find("Generating 1 fence/wall positions..."), std::string::npos);
    EXPECT_NE(Log().find("DONE GenerateFenceMarkerPositions()"), std::string::npos);
    // The collision-node pass is only checked for its log line here.
    GenerateFenceCollisionNodes();
    EXPECT_NE(Log().find("Generating 1 fence collision nodes!"), std::string::npos);
}
