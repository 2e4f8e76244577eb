// The cached environment file: a save writes exactly the city and its
// markers and loads back byte for byte (the markers' body handles cleared);
// every damaged, oversized or missing file is refused whole with "Load
// environment failed!" and changes nothing; a save that cannot be written
// says so and leaves the old file whole.
#include "city/EnvironmentCache.h"

#include "city/CityMarkers.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Log.h"
#include "terrain/GPUFoliage.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // The cache file's path under the temporary root; the load calls below pass the same path with
    // backslashes, and the save's success message names it that way too.
    const char   kFile[] = "data/cache/CachedEnvironment.dat";
    // Three markers, and MakeMarker marks the third (index 2) removed, so the round trip also
    // carries a removed marker.
    const size_t kMarkers = 3;
    // The test city: two buildings, one node of each kind, one controller.
    const size_t kBodyBytes = 896 + 2 * 76 + 44 + 48 + 1240;
    // The file is the body, then a 32-bit marker count, then 40 bytes per marker: here the body is
    // 2380 bytes, the count sits at 2380 and the first record at 2384, so three markers make 2504
    // bytes.
    const size_t kMarkerCountAt = kBodyBytes;
    const size_t kFirstMarker = kBodyBytes + 4;

    // Filled by the log sink that SetUp installs, and cleared before each step whose messages a
    // test checks.
    std::vector<std::string> g_Lines;
    void Collect(const char* line) { g_Lines.push_back(line); }

    // Matches a substring anywhere in any collected line, so a check can name just the tail of a
    // message such as "loaded!".
    bool Logged(const std::string& text)
    {
        for (const std::string& line : g_Lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Each field depends only on i, so the same index always rebuilds an identical marker for
    // comparison; type and typeValue come from the same remainder so they agree, and bodyHandle is
    // never zero so a load that clears it shows.
    FoliageMarker MakeMarker(int i)
    {
        FoliageMarker m{};
        m.x = 100.5f + static_cast<float>(i % 20000);   // inside the world however many markers
        m.y = 1523.5f;
        m.z = -250.25f * static_cast<float>(i % 100);
        m.typeValue = static_cast<float>(i % kFoliageTypes);
        m.type = static_cast<uint16_t>(i % kFoliageTypes);
        m.distance = 12.0f * static_cast<float>(i);
        m.in3DPage = 1;
        m.nearCamera = static_cast<uint8_t>(i % 2);
        m.removed = static_cast<uint8_t>(i == 2);
        m.bodyHandle = 77u + static_cast<uint32_t>(i);
        m.angle = 0.25f * static_cast<float>(i);
        return m;
    }

    // Clears the whole table before filling it, so no record from an earlier, larger count
    // survives past count; count must not exceed kMaxFoliageMarkers.
    void SetMarkers(int count)
    {
        ClearFoliageMarkers();
        for (int i = 0; i < count; ++i)
            g_FoliageMarkers[i] = MakeMarker(i);
        g_FoliageMarkerCount = count;
    }

    // Builds exactly the two buildings, one pedestrian node, one vehicle node and one controller
    // that kBodyBytes is summed for; every node link is -1, which the body's link checks accept,
    // unlike the node-5 link in the damage cases.
    void MakeCity()
    {
        g_ProceduralBuildings.clear();
        for (int i = 0; i < 2; ++i)
        {
            ProceduralBuilding b{};
            b.x = 100.0f * static_cast<float>(i + 1);
            b.y = 1523.5f;
            b.direction = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
            b.scale = D3DXVECTOR3(5.0f, 5.0f, 5.0f);
            b.reservedA = b.reservedB = -1;
            b.reservedC = -1.0f;
            b.typeIndex = i + 3;
            g_ProceduralBuildings.push_back(b);
        }
        HumanNode h{};
        h.x = 4.0f;
        h.spare = h.forwardNode = h.backwardNode = -1;
        g_HumanNodes.assign(1, h);
        VehicleNode v{};
        v.z = 8.0f;
        v.spare = v.forwardNode = v.backwardNode = -1;
        g_VehicleNodes.assign(1, v);
        TrafficLightController c{};
        c.intersectionIndex = -1;
        c.phaseStartTime = 1234.5;
        c.lightCount = 1;
        for (TrafficLight& l : c.lights)
            D3DXMatrixIdentity(&l.stopZoneTransform);
        g_TrafficLightControllers.assign(1, c);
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
        s.bankIndex = 1;
        s.swishIndex = s.gasStationIndex = s.vigilanteHqIndex = -1;
        for (int32_t& index : s.gangHqIndex)
            index = -1;
        g_SpecialBuildings = s;
    }

    // Writes value little-endian over four existing bytes at offset at; it never grows the string,
    // so at + 4 must not exceed its size.
    void PutU32(std::string* bytes, size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
    }

    // Swaps the city's globals out into members so every test starts from MakeCity and three
    // markers, and swaps them back afterwards; the special buildings are copied instead.
    class CachedEnvironmentTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Buildings.swap(g_ProceduralBuildings);
            m_Humans.swap(g_HumanNodes);
            m_Vehicles.swap(g_VehicleNodes);
            m_Controllers.swap(g_TrafficLightControllers);
            m_Specials = g_SpecialBuildings;
            MakeCity();
            SetMarkers(kMarkers);
            g_Lines.clear();
            sys::SetLogSink(&Collect);
        }
        // The sink comes off first so nothing logs into g_Lines after the test; the marker table
        // is cleared rather than restored.
        void TearDown() override
        {
            sys::SetLogSink(nullptr);
            ClearFoliageMarkers();
            m_Buildings.swap(g_ProceduralBuildings);
            m_Humans.swap(g_HumanNodes);
            m_Vehicles.swap(g_VehicleNodes);
            m_Controllers.swap(g_TrafficLightControllers);
            g_SpecialBuildings = m_Specials;
        }

        // What the city and its markers write now.
        static std::string Written()
        {
            // Serialises to memory without touching any file, giving the bytes a save should put
            // on disk.
            std::vector<uint8_t> bytes;
            WriteCachedEnvironment(&bytes);
            return std::string(bytes.begin(), bytes.end());
        }

        // A different city in memory, to see whether a load replaced it.
        static void ChangeCity()
        {
            // One building at x -5 and one marker at x -7 whose body handle is still 77, so
            // CityIsTheChangedOne fails if a refused load replaced any of them or even only
            // cleared the handle.
            g_ProceduralBuildings.resize(1);
            g_ProceduralBuildings[0].x = -5.0f;
            SetMarkers(1);
            g_FoliageMarkers[0].x = -7.0f;
        }
        static bool CityIsTheChangedOne()
        {
            return g_ProceduralBuildings.size() == 1 && g_ProceduralBuildings[0].x == -5.0f &&
                   g_FoliageMarkerCount == 1 && g_FoliageMarkers[0].x == -7.0f &&
                   g_FoliageMarkers[0].bodyHandle == MakeMarker(0).bodyHandle;
        }

        // Its ReadFile and WriteFile reach the same files that the save and load use through
        // kFile.
        TempRoot                            m_Root;
        std::vector<ProceduralBuilding>     m_Buildings;
        std::vector<HumanNode>              m_Humans;
        std::vector<VehicleNode>            m_Vehicles;
        std::vector<TrafficLightController> m_Controllers;
        SpecialBuildings                    m_Specials;
    };
}

TEST_F(CachedEnvironmentTest, ASavedCityLoadsBackByteForByteWithoutItsBodyHandles)
{
    const std::string expected = Written();
    // 2384 bytes of body and count plus 40 for each of the three markers: 2504.
    ASSERT_EQ(expected.size(), 900u + 2 * 76 + 44 + 48 + 1240 + 40 * kMarkers);
    SaveCachedEnvironment();
    EXPECT_TRUE(Logged("...SUCCESS environment 'data\\cache\\CachedEnvironment.dat' saved!"));
    const std::string file = m_Root.ReadFile(kFile);
    ASSERT_EQ(file, expected);
    // The count is little-endian, so its first byte alone holds 3.
    EXPECT_EQ(file[kMarkerCountAt], static_cast<char>(kMarkers));
    // Bytes 32 to 35 of the second record, where the body handle lies, are written as zero even
    // though MakeMarker gave it 78.
    EXPECT_EQ(file.substr(kFirstMarker + 40 + 32, 4), std::string(4, '\0'));   // no body handle on disk
    // After a successful save, reading the temporary file gives nothing.
    EXPECT_TRUE(m_Root.ReadFile(std::string(kFile) + ".tmp").empty());

    ChangeCity();
    g_Lines.clear();
    LoadCachedEnvironment("data\\cache\\CachedEnvironment.dat");
    EXPECT_TRUE(Logged("...SUCCESS environment 'data\\cache\\CachedEnvironment.dat' loaded!"));
    // Writing again after the load reproduces the saved bytes, so every saved field came back,
    // including the removed flag and the building count.
    EXPECT_EQ(Written(), file);
    ASSERT_EQ(g_FoliageMarkerCount, static_cast<int32_t>(kMarkers));
    for (int i = 0; i < static_cast<int>(kMarkers); ++i)
    {
        FoliageMarker expectedMarker = MakeMarker(i);
        expectedMarker.bodyHandle = 0;   // a body belongs to one run's physics world
        EXPECT_EQ(memcmp(&g_FoliageMarkers[i], &expectedMarker, sizeof(FoliageMarker)), 0) << i;
    }
    EXPECT_EQ(g_ProceduralBuildings.size(), 2u);
    EXPECT_EQ(g_SpecialBuildings.bankIndex, 1);
}

TEST_F(CachedEnvironmentTest, ACityWithoutMarkersEndsWithAZeroCountAndLoadingItEmptiesTheMarkers)
{
    // With no markers the file ends right after the count, which is zero.
    SetMarkers(0);
    SaveCachedEnvironment();
    const std::string file = m_Root.ReadFile(kFile);
    ASSERT_EQ(file.size(), 900u + 2 * 76 + 44 + 48 + 1240);
    EXPECT_EQ(file.substr(file.size() - 4), std::string(4, '\0'));
    // Five markers in memory before the load, so the check below shows a zero count empties the
    // table rather than leaving it alone.
    SetMarkers(5);
    LoadCachedEnvironment("data\\cache\\CachedEnvironment.dat");
    EXPECT_EQ(g_FoliageMarkerCount, 0);
    EXPECT_TRUE(Logged("loaded!"));
}

TEST_F(CachedEnvironmentTest, AFullMarkerTableLoads)
{
    SetMarkers(kMaxFoliageMarkers);
    const std::string full = Written();
    ChangeCity();
    // Reads straight from memory under the name "full", skipping the file, and returns true when
    // the bytes are taken.
    ASSERT_TRUE(ReadCachedEnvironment(reinterpret_cast<const uint8_t*>(full.data()), full.size(), "full"));
    EXPECT_EQ(g_FoliageMarkerCount, kMaxFoliageMarkers);
    EXPECT_EQ(g_FoliageMarkers[kMaxFoliageMarkers - 1].x, MakeMarker(kMaxFoliageMarkers - 1).x);
}

// Each case damages a fresh copy of the good bytes, and the city is changed just before every
// load, so any partial load would show in CityIsTheChangedOne.
TEST_F(CachedEnvironmentTest, ADamagedFileIsRefusedWholeAndNothingChanges)
{
    struct Case
    {
        const char*                              name;
        std::function<void(std::string* bytes)> damage;
    };
    const Case cases[] = {
        { "one byte short", [](std::string* b) { b->pop_back(); } },
        { "one byte long", [](std::string* b) { b->push_back('\0'); } },
        { "empty", [](std::string* b) { b->clear(); } },
        { "cut inside the special buildings", [](std::string* b) { b->resize(kBodyBytes - 100); } },
        // 70,000 markers with every record present: the count is beyond the table.
        { "70000 markers", [](std::string* b) {
              // The file length exactly matches 70000 records, so only the count limit itself can
              // refuse this case.
              PutU32(b, kMarkerCountAt, 70000);
              // Pads with zeroed records, which leaves the three real ones in front of them.
              b->resize(kFirstMarker + 40 * 70000, '\0');
          } },
        { "0xFFFFFFFF markers", [](std::string* b) { PutU32(b, kMarkerCountAt, 0xFFFFFFFFu); } },
        { "0xFFFFFFFF buildings", [](std::string* b) { PutU32(b, 0, 0xFFFFFFFFu); } },
        { "one marker fewer than the records", [](std::string* b) { PutU32(b, kMarkerCountAt, kMarkers - 1); } },
        { "a marker of type 14", [](std::string* b) { (*b)[kFirstMarker + 40 + 16] = 14; } },
        { "a marker beyond the world", [](std::string* b) { PutU32(b, kFirstMarker + 0, 0x7149F2CAu); } },
        // The body's own checks: a node linking outside its list.
        { "a pedestrian node linking to node 5", [](std::string* b) { PutU32(b, 4 + 2 * 76 + 4 + 16, 5); } },
    };
    // The other cases keep the good length but make the count and the record bytes disagree (one
    // record too many, or a count far past the data), put type 14 in a record's type byte, or put
    // a position outside the world.
    const std::string good = Written();
    for (const Case& c : cases)
    {
        std::string bytes = good;
        c.damage(&bytes);
        m_Root.WriteFile(kFile, bytes);
        ChangeCity();
        g_Lines.clear();
        LoadCachedEnvironment("data\\cache\\CachedEnvironment.dat");
        EXPECT_TRUE(CityIsTheChangedOne()) << c.name;
        EXPECT_TRUE(Logged("Load environment failed!")) << c.name;
        EXPECT_FALSE(Logged("SUCCESS")) << c.name;
    }
}

// Nothing was written under the temporary root, so the file does not exist.
TEST_F(CachedEnvironmentTest, AMissingFileChangesNothingAndSaysSoAndANullPathDoesNothing)
{
    ChangeCity();
    LoadCachedEnvironment("data\\cache\\CachedEnvironment.dat");
    EXPECT_TRUE(CityIsTheChangedOne());
    EXPECT_TRUE(Logged("Load environment failed!"));
    g_Lines.clear();
    // A null path logs nothing at all, not even the failure message.
    LoadCachedEnvironment(nullptr);
    EXPECT_TRUE(g_Lines.empty());
    EXPECT_TRUE(CityIsTheChangedOne());
}

TEST_F(CachedEnvironmentTest, ASaveThatCannotBeWrittenSaysSoAndKeepsTheOldFile)
{
    // The old file, which the failed save must leave untouched.
    m_Root.WriteFile(kFile, "old");
    // A folder where the temporary file would go makes the write fail.
    m_Root.WriteFile(std::string(kFile) + ".tmp/blocker", "x");
    SaveCachedEnvironment();
    EXPECT_EQ(m_Root.ReadFile(kFile), "old");
    EXPECT_TRUE(Logged("Save environment failed!"));
    EXPECT_FALSE(Logged("SUCCESS"));
}

TEST_F(CachedEnvironmentTest, ASaveWhoseFolderCannotBeMadeSaysSo)
{
    // A plain file where the cache folder belongs stops the folder from being made.
    m_Root.WriteFile("data/cache", "a file where the folder should be");
    SaveCachedEnvironment();
    EXPECT_TRUE(Logged("Save environment failed!"));
    EXPECT_FALSE(Logged("SUCCESS"));
}
