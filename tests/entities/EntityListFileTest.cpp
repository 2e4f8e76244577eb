// The entity list file through the world harness: what a save writes and in
// which order, the round trip, the files a load refuses (and the world it
// keeps then), the records it skips, and a save that cannot be written.
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityListFile.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
    const char kList[] = "data\\lists\\Town.ent";
    const char kListFile[] = "data/lists/Town.ent";

    std::string Record(int32_t type, float x, float y, float z)
    {
        EntityListRecord r = { 0, type, D3DXVECTOR3(x, y, z) };
        const std::string encoded = EncodeEntityList({ r });
        return encoded.substr(2);   // past "1 "
    }

    std::string ReadAll(const char* path)
    {
        std::string bytes;
        FILE* file = sys::OpenFile(path, "rb");
        if (file == nullptr)
            return bytes;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, n);
        std::fclose(file);
        return bytes;
    }
}

// The rules description list on the fixture city's ground.
class EntityListFileTest : public EntityHarnessTest
{
protected:
    EntityListFileTest()
    {
        m_Settings.m_bCity = true;
        m_Settings.m_bPhysics = true;
    }

    void SetUp() override
    {
        EntityHarnessTest::SetUp();
        m_pHarness->MakeRulesDescriptionList();
        sys::CreateDirectories("data\\lists");
    }
};

// Entities in slots 3, 700 and 950 give "3 " and their three records in
// slot order.
TEST_F(EntityListFileTest, ASaveWritesTheCountAndTheRecordsInSlotOrder)
{
    m_pHarness->Spawn(kTypeProp, D3DXVECTOR3(1.0f, 1600.0f, 2.0f), 255, true, 700);
    m_pHarness->Spawn(kTypeSoldier, D3DXVECTOR3(3.0f, 1610.0f, 4.0f), 255, true, 950);
    m_pHarness->Spawn(kTypeTruck, D3DXVECTOR3(5.0f, 1620.0f, 6.0f), 255, true, 3);
    ASSERT_TRUE(g_Engine.SaveEntityList(kList));

    const std::string bytes = ReadAll(kList);
    const std::string expected =
        "3 " + Record(kTypeTruck, 5.0f, 1620.0f, 6.0f) + Record(kTypeProp, 1.0f, 1600.0f, 2.0f) +
        Record(kTypeSoldier, 3.0f, 1610.0f, 4.0f);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 2u + 3u * kEntityListRecordBytes);
    EXPECT_TRUE(ConsoleHas("...SUCCESS (3 entities) saved!"));
    EXPECT_TRUE(ConsoleHas("Saving entity 700 - "));
    EXPECT_FALSE(sys::FileExists("data\\lists\\Town.ent.tmp"));
}

// Saving and loading gives the same types at the same x and z, in
// networked slots from 0, placed anew with the orientation reset.
TEST_F(EntityListFileTest, ARoundTripKeepsTypesAndPlaces)
{
    CBaseEntity* a = m_pHarness->Spawn(kTypeProp, D3DXVECTOR3(100.0f, 1700.0f, -50.0f), 255, true, 40);
    CBaseEntity* b = m_pHarness->Spawn(kTypeSoldier, D3DXVECTOR3(-30.0f, 1700.0f, 80.0f), 255, true, 500);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    D3DXMatrixRotationY(&a->m_matOrientation, 1.0f);
    ASSERT_TRUE(g_Engine.SaveEntityList(kList));
    ASSERT_TRUE(g_Engine.LoadEntityList(kList));

    EXPECT_EQ(CountEntities(), 2);
    const struct { int32_t slot; int32_t type; float x; float z; } expected[] = {
        { 0, kTypeProp, 100.0f, -50.0f },
        { 1, kTypeSoldier, -30.0f, 80.0f },
    };
    for (const auto& e : expected)
    {
        const CBaseEntity* loaded = g_pEntities[e.slot];
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->m_Type, e.type);
        EXPECT_FLOAT_EQ(loaded->m_vPosition.x, e.x);
        EXPECT_FLOAT_EQ(loaded->m_vPosition.z, e.z);
        EXPECT_EQ(loaded->m_matOrientation, IdentityMatrix());
    }
    EXPECT_LT(g_pEntities[1]->m_vPosition.y, 1700.0f);   // the soldier stands on the ground
    EXPECT_TRUE(ConsoleHas("...SUCCESS! (2 entities loaded!)"));
    EXPECT_TRUE(ConsoleHas("Read entity 'index 1', 'ID = 2'"));
}

// Files the load refuses as a whole: the failure is shown and the world
// stays as it was.
TEST_F(EntityListFileTest, RefusedFilesKeepTheWorld)
{
    struct RefusedCase
    {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const std::string one = Record(kTypeProp, 1.0f, 2.0f, 3.0f);
    const RefusedCase cases[] = {
        { "count above 1024", "1025 " + one, "not 0 to 1024" },
        { "negative count", "-1 " + one, "not 0 to 1024" },
        { "truncated", "3 " + one + one, "ends after 2 of its 3 records" },
        { "cut inside a record", "1 " + one.substr(0, 9), "ends after 0 of its 1 records" },
        { "no count", "abc", "has no count" },
        { "no space", "1", "has no count" },
        { "empty", "", "has no count" },
        { "eleven digits", "00000000001 " + one, "has no count" },
    };
    CBaseEntity* kept = m_pHarness->Spawn(kTypeProp, kHarnessSpawnPoint, 255, true, 12);
    ASSERT_NE(kept, nullptr);
    for (const RefusedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pHarness->Root().WriteFile(kListFile, c.bytes);
        ClearConsole();
        EXPECT_FALSE(g_Engine.LoadEntityList(kList));
        EXPECT_TRUE(ConsoleHas(c.reason));
        EXPECT_TRUE(ConsoleHas("CGameEngine::LoadEntityList() failed!"));
        EXPECT_EQ(CountEntities(), 1);
        EXPECT_EQ(g_pEntities[12], kept);
    }
    ClearConsole();
    EXPECT_FALSE(g_Engine.LoadEntityList("data\\lists\\Missing.ent"));
    EXPECT_TRUE(ConsoleHas("CGameEngine::LoadEntityList() failed!"));
    EXPECT_EQ(g_pEntities[12], kept);
}

// Records of types outside the description list or at no finite place are
// skipped with a line; the rest load. A first type whose low byte is a
// white-space character still reads aligned.
TEST_F(EntityListFileTest, UnsoundRecordsAreSkippedAndTheRestLoad)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string bytes = "6 " + Record(32, 1.0f, 1600.0f, 1.0f) + Record(9999, 2.0f, 1600.0f, 2.0f) +
                              Record(-5, 3.0f, 1600.0f, 3.0f) + Record(kTypeProp, nan, 1600.0f, 4.0f) +
                              Record(kTypeProp, 5.0f, inf, 5.0f) + Record(13, 6.0f, 1600.0f, 6.0f);
    m_pHarness->Root().WriteFile(kListFile, bytes);
    ASSERT_TRUE(g_Engine.LoadEntityList(kList));
    EXPECT_EQ(CountEntities(), 2);
    ASSERT_NE(g_pEntities[0], nullptr);
    ASSERT_NE(g_pEntities[1], nullptr);
    EXPECT_EQ(g_pEntities[0]->m_Type, 32);
    EXPECT_FLOAT_EQ(g_pEntities[0]->m_vPosition.x, 1.0f);
    EXPECT_EQ(g_pEntities[1]->m_Type, 13);
    EXPECT_FLOAT_EQ(g_pEntities[1]->m_vPosition.x, 6.0f);
    EXPECT_EQ(CountConsoleLines("has the unknown type"), 2);
    EXPECT_EQ(CountConsoleLines("not finite; skipped"), 2);
    EXPECT_TRUE(ConsoleHas("...SUCCESS! (6 entities loaded!)"));
}

// A save that cannot be written says so, shows the failure and keeps what
// stood at the path; no temporary file is left behind.
TEST_F(EntityListFileTest, ASaveThatCannotBeWrittenFailsAndKeepsTheOldFile)
{
    m_pHarness->Spawn(kTypeProp, kHarnessSpawnPoint, 255, true, 1);
    EXPECT_FALSE(g_Engine.SaveEntityList("data\\nowhere\\Town.ent"));
    EXPECT_TRUE(ConsoleHas("CGameEngine::SaveEntityList() failed!"));
    EXPECT_FALSE(ConsoleHas("...SUCCESS"));

    // A folder stands at the path: the new file cannot take its place.
    sys::CreateDirectories("data\\lists\\Town.ent");
    ClearConsole();
    EXPECT_FALSE(g_Engine.SaveEntityList(kList));
    EXPECT_TRUE(ConsoleHas("CGameEngine::SaveEntityList() failed!"));
    EXPECT_FALSE(ConsoleHas("...SUCCESS"));
    EXPECT_FALSE(sys::FileExists("data\\lists\\Town.ent.tmp"));
}
