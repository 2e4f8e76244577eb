// The server model cache through the world harness: the size of the file a
// model writes, what reading it back puts into the table, the files the
// reader refuses with the row left as it was, and a cache that cannot be
// written.
#include "entities/ServerModelCache.h"

#include "models/D3DSkinnedMesh.h"
#include "platform/system/Paths.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace
{
    const int kType = 42;

    std::string CacheFile(int type)
    {
        return "data/cache/entity_" + std::to_string(type) + ".server_model";
    }

    std::string CachePath(int type)
    {
        char path[64];
        ServerModelCachePath(type, path, sizeof path);
        return path;
    }

    long FileSize(const std::string& path)
    {
        FILE* file = sys::OpenFile(path.c_str(), "rb");
        if (file == nullptr)
            return -1;
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fclose(file);
        return size;
    }

    void PutU32(std::string* out, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out->push_back(static_cast<char>(v >> (8 * i)));
    }

    void PutFloat(std::string* out, float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, sizeof v);
        PutU32(out, v);
    }

    // A cache file's bytes: header and `stored` joints at (j, 2j, 3j) of
    // kind j.
    std::string CacheBytes(float size, float height, int32_t joints, int32_t stored)
    {
        std::string out;
        PutFloat(&out, size);
        PutFloat(&out, height);
        PutU32(&out, static_cast<uint32_t>(joints));
        for (int32_t j = 0; j < stored; ++j)
        {
            PutFloat(&out, static_cast<float>(j));
            PutFloat(&out, 2.0f * j);
            PutFloat(&out, 3.0f * j);
            PutU32(&out, static_cast<uint32_t>(j));
        }
        return out;
    }
}

class ServerModelCacheTest : public EntityHarnessTest
{
protected:
    void SetUp() override
    {
        EntityHarnessTest::SetUp();
        std::memcpy(m_Saved, g_ServerModelData, sizeof m_Saved);
        std::memset(g_ServerModelData, 0, sizeof g_ServerModelData);
    }

    void TearDown() override
    {
        std::memcpy(g_ServerModelData, m_Saved, sizeof m_Saved);
        EntityHarnessTest::TearDown();
    }

    // A row that no sound file holds, to see that a refusal leaves it.
    void MarkRow(int type)
    {
        ServerModelData& row = g_ServerModelData[type];
        row.m_ModelSize = 77.0f;
        row.m_MaxVertexHeight = 88.0f;
        row.m_JointCount = 99;
        row.m_JointPositions[0] = D3DXVECTOR3(-1.0f, -2.0f, -3.0f);
        row.m_JointKinds[0] = 55;
    }

    void ExpectRowMarked(int type)
    {
        const ServerModelData& row = g_ServerModelData[type];
        EXPECT_EQ(row.m_ModelSize, 77.0f);
        EXPECT_EQ(row.m_MaxVertexHeight, 88.0f);
        EXPECT_EQ(row.m_JointCount, 99);
        EXPECT_EQ(row.m_JointPositions[0], D3DXVECTOR3(-1.0f, -2.0f, -3.0f));
        EXPECT_EQ(row.m_JointKinds[0], 55);
    }

    ServerModelData m_Saved[kMaxEntityTypes];
};

// A model's file holds 12 bytes and 16 a joint, for at most 128 joints; the
// count keeps every joint. Read back, the row holds the model's size, its
// highest vertex, the count and the first 128 joints with their kinds.
TEST_F(ServerModelCacheTest, AModelsFileSizeFollowsItsJointsAndReadsBack)
{
    const struct { int joints; long bytes; } cases[] = { { 150, 2060 }, { 128, 2060 }, { 3, 60 }, { 0, 12 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.joints);
        CTestModel model(kType, c.joints);
        CD3DSkinnedMesh& mesh = *model.m_pMesh;
        mesh.m_fRadius = 12.5f;
        // One vertex of its own: the box model has none for every joint count.
        mesh.m_SourceVertices.assign(1, SkinnedVertex{});
        mesh.m_SourceVertices[0].position[1] = 33.0f;
        for (int j = 0; j < c.joints; ++j)
        {
            mesh.m_Joints[static_cast<size_t>(j)].m_AbsoluteBind(3, 0) = 1.0f * j;
            mesh.m_Joints[static_cast<size_t>(j)].m_AbsoluteBind(3, 1) = 0.5f;
            mesh.m_Joints[static_cast<size_t>(j)].m_AbsoluteBind(3, 2) = -1.0f * j;
            mesh.m_Joints[static_cast<size_t>(j)].m_Kind = j % 7;
        }
        SaveServerModelCache();
        EXPECT_EQ(FileSize(CachePath(kType)), c.bytes);
        EXPECT_EQ(ServerModelFileSize(c.joints), static_cast<size_t>(c.bytes));

        std::memset(&g_ServerModelData[kType], 0, sizeof(ServerModelData));
        LoadServerModelCache();
        const ServerModelData& row = g_ServerModelData[kType];
        EXPECT_EQ(row.m_ModelSize, 12.5f);
        EXPECT_EQ(row.m_MaxVertexHeight, 33.0f);
        EXPECT_EQ(row.m_JointCount, c.joints);
        const int stored = std::min(c.joints, kMaxServerModelJoints);
        for (int j = 0; j < stored; ++j)
        {
            EXPECT_EQ(row.m_JointPositions[j], D3DXVECTOR3(1.0f * j, 0.5f, -1.0f * j)) << j;
            EXPECT_EQ(row.m_JointKinds[j], j % 7) << j;
        }
    }
}

// Only types with a loaded first level write a file; the others keep
// theirs, and are read back from it.
TEST_F(ServerModelCacheTest, TypesWithoutAModelKeepTheirEarlierFile)
{
    m_pHarness->Root().WriteFile(CacheFile(7), CacheBytes(3.0f, 4.0f, 2, 2));
    SaveServerModelCache();
    EXPECT_EQ(FileSize(CachePath(7)), 44);
    LoadServerModelCache();
    EXPECT_EQ(g_ServerModelData[7].m_ModelSize, 3.0f);
    EXPECT_EQ(g_ServerModelData[7].m_JointCount, 2);
    EXPECT_EQ(g_ServerModelData[7].m_JointPositions[1], D3DXVECTOR3(1.0f, 2.0f, 3.0f));
}

// Files that are not one whole sound cache are refused with a line, and
// the row keeps what it held.
TEST_F(ServerModelCacheTest, RefusedCachesLeaveTheRow)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct { const char* name; std::string bytes; } cases[] = {
        { "short header", CacheBytes(1.0f, 2.0f, 0, 0).substr(0, 10) },
        { "truncated joints", CacheBytes(1.0f, 2.0f, 3, 2) },
        { "a byte too many", CacheBytes(1.0f, 2.0f, 1, 1) + "x" },
        { "negative count", CacheBytes(1.0f, 2.0f, -1, 0) },
        { "huge count", CacheBytes(1.0f, 2.0f, 0x7FFFFFFF, 128) + "x" },
        { "count beyond its joints", CacheBytes(1.0f, 2.0f, 150, 150) },
        { "size not a number", CacheBytes(nan, 2.0f, 0, 0) },
        { "joint not a number", CacheBytes(1.0f, 2.0f, 1, 0) + std::string(4, '\0') + CacheBytes(nan, 0, 0, 0) },
        { "empty", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pHarness->Root().WriteFile(CacheFile(kType), c.bytes);
        MarkRow(kType);
        ClearConsole();
        LoadServerModelCache();
        ExpectRowMarked(kType);
        EXPECT_TRUE(ConsoleHas("; ignored")) << c.name;
    }
    sys::RemoveFile(CachePath(kType).c_str());
    MarkRow(kType);
    LoadServerModelCache();
    ExpectRowMarked(kType);
}

// A cache that cannot be written costs only its type, with the error line,
// and leaves no temporary file.
TEST_F(ServerModelCacheTest, ACacheThatCannotBeWrittenIsReported)
{
    CTestModel blocked(kType, 2);
    CTestModel written(kType + 1, 2);
    sys::CreateDirectories(CachePath(kType).c_str());   // a folder where the file would go
    SaveServerModelCache();
    EXPECT_TRUE(ConsoleHas("*ERROR FAILED TO OPEN SERVER MODEL CACHE '" + CachePath(kType) + "' FOR WRITING..."));
    EXPECT_FALSE(sys::FileExists((CachePath(kType) + ".tmp").c_str()));
    EXPECT_EQ(FileSize(CachePath(kType + 1)), 44);
}

// Entering the game writes every loaded type's cache and reads it straight
// back: the table then holds each model's size and joint count.
TEST_F(ServerModelCacheTest, LoadingTheEntityModelsFillsTheTable)
{
    ASSERT_TRUE(m_pHarness->LoadDescriptions());
    int rows = 0;
    for (int type = 0; type < kMaxEntityTypes; ++type)
    {
        const CD3DSkinnedMesh* mesh = pEntityModels[type][0];
        if (mesh == nullptr)
            continue;
        ++rows;
        EXPECT_EQ(g_ServerModelData[type].m_ModelSize, mesh->m_fRadius) << type;
        EXPECT_EQ(g_ServerModelData[type].m_JointCount, static_cast<int32_t>(mesh->m_Joints.size())) << type;
        EXPECT_EQ(FileSize(CachePath(type)), static_cast<long>(ServerModelFileSize(g_ServerModelData[type].m_JointCount)));
    }
    EXPECT_GT(rows, 0);
}
