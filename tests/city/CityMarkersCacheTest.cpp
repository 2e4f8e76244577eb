// The city-marker cache: what is written reads back as it was, and every
// damaged file is refused whole, leaving the markers in memory untouched.
#include "city/CityMarkers.h"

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
    // The path, under the temporary root, where SaveCityMarkerCache(kCityMarkerCachePath) writes
    // and LoadCityMarkerCache reads.
    const char kCacheFile[] = "data/cache/CachedCityMarkers.dat";

    std::vector<std::string> g_Lines;
    void Collect(const char* line) { g_Lines.push_back(line); }

    // Every field is derived from i, so a loaded marker can be compared with MakeMarker(i). The
    // type stays below 14, which the loader refuses. removed is set only for marker 2, and
    // bodyHandle is nonzero, so dropping it on load shows.
    FoliageMarker MakeMarker(int i)
    {
        FoliageMarker m{};
        // x cycles through 100.5 to 20099.5.
        m.x = 100.5f + static_cast<float>(i % 20000);
        m.y = 1523.5f;
        m.z = -250.25f * (i % 100);   // within the world however many markers
        m.typeValue = static_cast<float>(i % 14);
        m.type = static_cast<uint16_t>(i % 14);
        m.distance = 12.0f * i;
        m.in3DPage = 1;
        m.nearCamera = static_cast<uint8_t>(i % 2);
        m.removed = static_cast<uint8_t>(i == 2);
        m.bodyHandle = 77u + i;
        m.angle = 0.25f * i;
        return m;
    }

    // Clears the markers, fills the first count entries and sets the count; 0 leaves them empty.
    void SetMarkers(int count)
    {
        ClearFoliageMarkers();
        for (int i = 0; i < count; ++i)
            g_FoliageMarkers[i] = MakeMarker(i);
        g_FoliageMarkerCount = count;
    }

    // Writes value as four little-endian bytes starting at `at`; bytes must be at least at + 4
    // long. For example, 4 becomes 04 00 00 00.
    void PutU32(std::string* bytes, size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
    }

    class CityMarkersCacheTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            g_Lines.clear();
            sys::SetLogSink(&Collect);
        }
        void TearDown() override
        {
            sys::SetLogSink(nullptr);
            ClearFoliageMarkers();
        }

        // The file form of three markers.
        std::string GoodFile()
        {
            // Leaves three markers in memory as a side effect, so callers that need another count
            // set it afterwards.
            SetMarkers(3);
            std::vector<uint8_t> bytes;
            WriteCityMarkerCache(&bytes);
            return std::string(bytes.begin(), bytes.end());
        }

        bool LoggedContaining(const std::string& text) const
        {
            for (const std::string& line : g_Lines)
                if (line.find(text) != std::string::npos)
                    return true;
            return false;
        }

        TempRoot m_Root;
    };
}

TEST_F(CityMarkersCacheTest, SavedMarkersLoadBackAsTheyWereWithoutTheirBodies)
{
    SetMarkers(3);
    ASSERT_TRUE(SaveCityMarkerCache(kCityMarkerCachePath));
    const std::string bytes = m_Root.ReadFile(kCacheFile);
    // A 12-byte header (magic, version at 4, count at 8) followed by 40 bytes per marker: 12 + 3 ×
    // 40 = 132.
    ASSERT_EQ(bytes.size(), 12u + 3u * 40u);
    EXPECT_EQ(bytes.substr(0, 4), "SKCM");
    EXPECT_EQ(bytes[8], 3);                  // the count, little-endian
    // The second record starts at 52, and its type sits at offset 16 of the record.
    EXPECT_EQ(bytes[12 + 40 + 16], 1);       // the second marker's type
    float angle = 0.0f;                      // the second marker's angle, at 36 of its record
    memcpy(&angle, bytes.data() + 12 + 40 + 36, sizeof(angle));
    EXPECT_EQ(angle, MakeMarker(1).angle);
    // Bytes 28 to 35 of a record are all zero: the body handle is never written.
    EXPECT_EQ(bytes.substr(12 + 40 + 28, 8), std::string(8, '\0'));   // reserved, and no body handle
    // A successful save leaves no temporary file behind.
    EXPECT_FALSE(m_Root.ReadFile("data/cache/CachedCityMarkers.dat.tmp").size() > 0);

    ClearFoliageMarkers();
    ASSERT_TRUE(LoadCityMarkerCache(kCityMarkerCachePath));
    ASSERT_EQ(g_FoliageMarkerCount, 3);
    for (int i = 0; i < 3; ++i)
    {
        const FoliageMarker expected = MakeMarker(i);
        const FoliageMarker& m = g_FoliageMarkers[i];
        EXPECT_EQ(m.x, expected.x);
        EXPECT_EQ(m.y, expected.y);
        EXPECT_EQ(m.z, expected.z);
        EXPECT_EQ(m.typeValue, expected.typeValue);
        EXPECT_EQ(m.type, expected.type);
        EXPECT_EQ(m.distance, expected.distance);
        EXPECT_EQ(m.in3DPage, expected.in3DPage);
        EXPECT_EQ(m.nearCamera, expected.nearCamera);
        EXPECT_EQ(m.removed, expected.removed);
        EXPECT_EQ(m.angle, expected.angle);
        // Every field round-trips except the body handle, which loads as 0.
        EXPECT_EQ(m.bodyHandle, 0u);   // a body belongs to one run's physics world
    }
    EXPECT_TRUE(LoggedContaining("Loaded 3 city markers"));
}

TEST_F(CityMarkersCacheTest, AFullArrayOfMarkersIsAcceptedAndAnEmptyCacheEmptiesTheMarkers)
{
    // A count equal to the array size is accepted; one more is refused, as the damaged-file cases
    // check.
    SetMarkers(kMaxFoliageMarkers);
    std::vector<uint8_t> full;
    WriteCityMarkerCache(&full);
    ClearFoliageMarkers();
    ASSERT_TRUE(ReadCityMarkerCache(full.data(), full.size(), "full"));
    EXPECT_EQ(g_FoliageMarkerCount, kMaxFoliageMarkers);
    EXPECT_EQ(g_FoliageMarkers[kMaxFoliageMarkers - 1].x, MakeMarker(kMaxFoliageMarkers - 1).x);

    // A header-only file with count 0 loads successfully and turns five markers into none.
    SetMarkers(0);
    std::vector<uint8_t> empty;
    WriteCityMarkerCache(&empty);
    SetMarkers(5);
    ASSERT_TRUE(ReadCityMarkerCache(empty.data(), empty.size(), "empty"));
    EXPECT_EQ(g_FoliageMarkerCount, 0);
}

TEST_F(CityMarkersCacheTest, DamagedFilesAreRefusedWholeAndTheMarkersStay)
{
    struct Case
    {
        const char*                              name;
        std::function<void(std::string* bytes)> damage;
    };
    // Each case damages a fresh three-marker file. Offset 12 + 40 is the second record and 12 + 80
    // the third; within a record, x is at 0, y at 4, z at 8, the type at 16 and the angle at 36.
    // The 11-byte cut falls short of the 12-byte header.
    const Case cases[] = {
        { "empty", [](std::string* b) { b->clear(); } },
        { "header cut short", [](std::string* b) { b->resize(11); } },
        { "last record cut short", [](std::string* b) { b->pop_back(); } },
        { "a byte after the records", [](std::string* b) { b->push_back('\0'); } },
        { "count above the records", [](std::string* b) { PutU32(b, 8, 4); } },
        { "count below the records", [](std::string* b) { PutU32(b, 8, 2); } },
        { "negative count", [](std::string* b) { PutU32(b, 8, 0xFFFFFFFFu); } },
        { "count above the array", [](std::string* b) { PutU32(b, 8, kMaxFoliageMarkers + 1); } },
        { "another magic", [](std::string* b) { (*b)[0] = 'X'; } },
        { "another version", [](std::string* b) { PutU32(b, 4, 2); } },
        { "type 14", [](std::string* b) { (*b)[12 + 40 + 16] = 14; } },
        { "type 65535", [](std::string* b) { (*b)[12 + 80 + 16] = (*b)[12 + 80 + 17] = static_cast<char>(0xFF); } },
        // Positions not a number or beyond the terrain's extent, and an angle not a number.
        { "x not a number", [](std::string* b) { PutU32(b, 12 + 40 + 0, 0x7FC00000u); } },
        { "z at 1e30", [](std::string* b) { PutU32(b, 12 + 80 + 8, 0x7149F2CAu); } },
        { "y infinite", [](std::string* b) { PutU32(b, 12 + 4, 0x7F800000u); } },
        { "x at 25601", [](std::string* b) { PutU32(b, 12 + 0, 0x46C80200u); } },
        { "angle not a number", [](std::string* b) { PutU32(b, 12 + 40 + 36, 0xFFC00000u); } },
    };
    for (const Case& c : cases)
    {
        std::string bytes = GoodFile();
        c.damage(&bytes);
        m_Root.WriteFile(kCacheFile, bytes);
        // Two markers differ from the file's three, so a refusal shows as an unchanged count and
        // an untouched body handle.
        SetMarkers(2);
        // Cleared per case, so "refused" must come from this load.
        g_Lines.clear();
        EXPECT_FALSE(LoadCityMarkerCache(kCityMarkerCachePath)) << c.name;
        EXPECT_EQ(g_FoliageMarkerCount, 2) << c.name;
        EXPECT_EQ(g_FoliageMarkers[1].x, MakeMarker(1).x) << c.name;
        EXPECT_EQ(g_FoliageMarkers[1].bodyHandle, MakeMarker(1).bodyHandle) << c.name;
        EXPECT_TRUE(LoggedContaining("refused")) << c.name;
    }
}

TEST_F(CityMarkersCacheTest, AMissingCacheChangesNothingAndSaysSo)
{
    SetMarkers(2);
    // The fresh temporary root holds no cache file.
    EXPECT_FALSE(LoadCityMarkerCache(kCityMarkerCachePath));
    EXPECT_EQ(g_FoliageMarkerCount, 2);
    EXPECT_TRUE(LoggedContaining("No city-marker cache"));
}

TEST_F(CityMarkersCacheTest, AFailedSaveLeavesTheOldCacheWhole)
{
    const std::string old = GoodFile();
    m_Root.WriteFile(kCacheFile, old);
    // A folder where the temporary file would go makes the write fail.
    m_Root.WriteFile("data/cache/CachedCityMarkers.dat.tmp/blocker", "x");
    SetMarkers(5);
    EXPECT_FALSE(SaveCityMarkerCache(kCityMarkerCachePath));
    EXPECT_EQ(m_Root.ReadFile(kCacheFile), old);
    EXPECT_TRUE(LoggedContaining("Unable to write"));
}
