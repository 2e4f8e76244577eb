// tests/physics/NavMeshSetFileTest.cpp
//
// The navigation-mesh set file: layout, a round trip that keeps polygon
// references, and a table of damaged files that must all be refused.
#include "tests/support/NavMeshTestWorld.h"

#include "physics/NavMesh.h"
#include "physics/NavMeshSetFile.h"
#include "physics/TileNavMesh.h"
#include "platform/system/Paths.h"
#include "platform/system/Termination.h"
#include "tests/support/LoggedRootTest.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // Any test here may build the global navigation world. TearDown frees it even when a test
    // stops early on a failed ASSERT, and then runs the base class's teardown.
    class NavMeshSetFileTest : public LoggedRootTest
    {
    protected:
        void TearDown() override
        {
            navtest::DestroyWorld();
            LoggedRootTest::TearDown();
        }

        // Builds the default world, saves its mesh to the cache file and returns the file's bytes.
        // It uses EXPECT because gtest's ASSERT macros only work in functions that return void.
        std::vector<unsigned char> SaveBuiltWorld()
        {
            EXPECT_TRUE(navtest::BuildDefaultWorld());
            SaveNavMeshSetFile("data\\cache\\NavMeshOutput.dat", g_pTileNavMesh->m_pNavMesh, nullptr);
            const std::string text = ReadGameFile("data\\cache\\NavMeshOutput.dat");
            return std::vector<unsigned char>(text.begin(), text.end());
        }

        // Looks for the nearest polygon within 2 in x and z and 4 in y of the point. The reference
        // stays 0 when none is found, which callers test for.
        static dtPolyRef NearestRef(dtNavMesh* mesh, float x, float y, float z)
        {
            dtNavMeshQuery* query = dtAllocNavMeshQuery();
            query->init(mesh, 2048);
            dtQueryFilter filter;
            const float centre[3] = { x, y, z };
            const float extents[3] = { 2.0f, 4.0f, 2.0f };
            dtPolyRef ref = 0;
            query->findNearestPoly(centre, extents, &filter, &ref, nullptr);
            dtFreeNavMeshQuery(query);
            return ref;
        }

        // Through the game's resolver, which finds "data" in any letter case.
        static std::string ReadGameFile(const char* path)
        {
            std::string text;
            FILE* file = sys::OpenFile(path, "rb");
            char chunk[4096];
            // Reads in 4096-byte chunks until fread returns 0. A file that cannot be opened gives
            // an empty string, which the save test uses to detect a missing file.
            for (size_t got; file != nullptr && (got = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
                text.append(chunk, got);
            if (file != nullptr)
                std::fclose(file);
            return text;
        }

        static void WriteGameFile(const char* path, const std::vector<unsigned char>& bytes)
        {
            // The cache folder is created first, so the write also works on a fresh root.
            sys::CreateDirectories("data\\cache");
            FILE* file = sys::OpenFile(path, "wb");
            ASSERT_NE(file, nullptr);
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }

        // Overwrites four bytes in place in the machine's byte order; the vector must already
        // reach at + 4.
        static void PutInt(std::vector<unsigned char>* bytes, size_t at, int32_t value)
        {
            std::memcpy(bytes->data() + at, &value, sizeof(value));
        }

        static void PutFloat(std::vector<unsigned char>* bytes, size_t at, float value)
        {
            std::memcpy(bytes->data() + at, &value, sizeof(value));
        }

        // The first tile with its link table cut to the count, every other
        // section and the record's size made to agree: a tile that only its
        // link count gives away.
        static void SetFirstTileLinkCount(std::vector<unsigned char>* bytes, int32_t count);
    };

    // The first tile's Detour data starts after the set header and the first record's header.
    const size_t kFirstTileData = kNavMeshSetHeaderSize + kNavMeshTileHeaderSize;

    // Rounds up to a multiple of four: 13 becomes 16, and 16 stays 16.
    size_t Align4(size_t v)
    {
        return (v + 3) & ~size_t(3);
    }

    void NavMeshSetFileTest::SetFirstTileLinkCount(std::vector<unsigned char>* bytes, int32_t count)
    {
        dtMeshHeader header;
        std::memcpy(&header, &(*bytes)[kFirstTileData], sizeof(header));
        // Tile data is laid out as the header, vertices of 12 bytes each, polygons and then links,
        // with each section padded to four bytes. The link table therefore starts after the first
        // three sections.
        const size_t linksAt = kFirstTileData + Align4(sizeof(dtMeshHeader)) + Align4(12 * size_t(header.vertCount)) +
                               Align4(sizeof(dtPoly) * size_t(header.polyCount));
        const size_t oldBytes = Align4(sizeof(dtLink) * size_t(header.maxLinkCount));
        const size_t newBytes = Align4(sizeof(dtLink) * size_t(count));
        // The old table is cut out and a zeroed one of the new length is put in its place, so
        // every later section moves with it.
        bytes->erase(bytes->begin() + linksAt, bytes->begin() + linksAt + oldBytes);
        bytes->insert(bytes->begin() + linksAt, newBytes, 0);
        PutInt(bytes, kFirstTileData + offsetof(dtMeshHeader, maxLinkCount), count);
        int32_t size = 0;
        // Each record is a 4-byte tile reference followed by a 4-byte data size. That size is
        // changed by the difference in table length, so the record still ends where the next one
        // begins.
        std::memcpy(&size, &(*bytes)[kNavMeshSetHeaderSize + 4], 4);
        PutInt(bytes, kNavMeshSetHeaderSize + 4, size - int32_t(oldBytes) + int32_t(newBytes));
    }

}

TEST_F(NavMeshSetFileTest, EmptyMeshIsAHeaderWithNoTiles)
{
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshParams params = {};
    params.tileWidth = params.tileHeight = 59.04f;
    params.maxTiles = 16;
    params.maxPolys = 256;
    ASSERT_TRUE(dtStatusSucceed(mesh->init(&params)));
    SaveNavMeshSetFile("data\\cache\\Empty.dat", mesh, nullptr);
    dtFreeNavMesh(mesh);

    const std::string bytes = ReadGameFile("data\\cache\\Empty.dat");
    // A mesh without tiles saves only the 40-byte set header, which begins with the magic TESM.
    ASSERT_EQ(bytes.size(), 40u);
    EXPECT_EQ(bytes.substr(0, 4), "TESM");
    dtNavMesh* loaded = LoadNavMeshSetFile("data\\cache\\Empty.dat");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getMaxTiles(), 16);
    dtFreeNavMesh(loaded);
}

TEST_F(NavMeshSetFileTest, RoundTripKeepsSlotsAndPolygonReferences)
{
    const std::vector<unsigned char> bytes = SaveBuiltWorld();
    ASSERT_GT(bytes.size(), kFirstTileData);
    dtNavMesh* built = g_pTileNavMesh->m_pNavMesh;
    // These references come from the built mesh. Finding the same ones after loading shows the
    // tiles went back into the same slots.
    const dtPolyRef ground = NearestRef(built, -50.0f, 0.0f, -10.0f);
    const dtPolyRef roof = NearestRef(built, -32.0f, navtest::kRoofY, -32.0f);
    ASSERT_NE(ground, 0u);
    ASSERT_NE(roof, 0u);

    dtNavMesh* loaded = LoadNavMeshSetFile("data\\cache\\NavMeshOutput.dat");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(NearestRef(loaded, -50.0f, 0.0f, -10.0f), ground);
    EXPECT_EQ(NearestRef(loaded, -32.0f, navtest::kRoofY, -32.0f), roof);
    int64_t previous = -1;   // the slot and polygon bits of the previous record
    for (size_t at = kNavMeshSetHeaderSize; at + 8 <= bytes.size();)
    {
        uint32_t ref = 0;
        int32_t size = 0;
        std::memcpy(&ref, &bytes[at], 4);
        std::memcpy(&size, &bytes[at + 4], 4);
        // The low 22 bits hold the slot and polygon bits of the reference, and each record's must
        // be strictly greater than the one before. The loop stops once fewer than 8 bytes, a
        // record header, remain.
        EXPECT_GT(static_cast<int64_t>(ref & 0x3FFFFF), previous) << "records in ascending slot order";
        previous = ref & 0x3FFFFF;
        at += 8 + static_cast<size_t>(size);
    }
    dtFreeNavMesh(loaded);
}

TEST_F(NavMeshSetFileTest, ImportGivesAMeshWithoutTileCache)
{
    SaveBuiltWorld();
    ImportNavMesh(kNavMeshCacheFile);
    ASSERT_NE(g_pTileNavMesh, nullptr);
    ASSERT_NE(g_pTileNavMesh->m_pNavMesh, nullptr);
    EXPECT_TRUE(navtest::ConsoleHas("SUCCESFULLY imported pathfinding data!"));
    const float at[3] = { 0.0f, 2.5f, 0.0f };
    // A mesh imported from a file has no tile cache, so the obstacle is not kept and the count
    // stays 0.
    g_pTileNavMesh->AddObstacle(at, 5.0f, 5.0f, 2.5f);
    EXPECT_EQ(g_pTileNavMesh->CountObstacles(), 0);
    UpdateNavMeshBy(16.0);
    EXPECT_STREQ(NavStatusText.m_Text, "NavMesh Built! ( TileCache NOT! )");

    // A missing file logs the error and leaves the tile mesh without a navigation mesh.
    ImportNavMesh("data\\cache\\Missing.dat");
    EXPECT_TRUE(navtest::ConsoleHas("ERROR! Unable to import pathfinding data!"));
    EXPECT_EQ(g_pTileNavMesh->m_pNavMesh, nullptr);
}

TEST_F(NavMeshSetFileTest, DamagedFilesAreRefused)
{
    const std::vector<unsigned char> good = SaveBuiltWorld();
    ASSERT_GT(good.size(), kFirstTileData + 100);
    dtMeshHeader header;
    std::memcpy(&header, &good[kFirstTileData], sizeof(header));
    const size_t headerAt = kFirstTileData;
    // Polygons follow the padded header and the vertices. At 12 bytes per vertex the vertex block
    // is already a multiple of four, so it needs no padding here.
    const size_t polyAt = headerAt + ((sizeof(dtMeshHeader) + 3) & ~size_t(3)) + 12 * static_cast<size_t>(header.vertCount);
    float tileWidth = 0.0f;
    // Reads the tile width at offset 24 of the set header; the last case uses it to make a tile
    // box a hundred tiles wide.
    std::memcpy(&tileWidth, &good[24], sizeof(tileWidth));
    ASSERT_GE(tileWidth, 1.0f);

    struct Case
    {
        const char*                                      name;
        std::function<void(std::vector<unsigned char>*)> damage;
    };
    // Each case damages one thing in a copy of the good file. In the set header, offset 4 holds
    // the version, 8 the tile count, 24 the tile width, 32 the maximum tiles and 36 the tile and
    // polygon bits. The bytes FF 7F write 0x7FFF into a 16-bit index on a little-endian machine.
    // Every polygon has at least three edges, so polyCount links cannot cover them all.
    const Case cases[] = {
        { "header cut short", [](auto* b) { b->resize(20); } },
        { "wrong magic", [](auto* b) { (*b)[0] = 'X'; } },
        { "version 2", [](auto* b) { PutInt(b, 4, 2); } },
        { "negative tile count", [](auto* b) { PutInt(b, 8, -1); } },
        { "tile count beyond the maximum tiles", [](auto* b) { PutInt(b, 8, 1 << 20); } },
        { "maximum tiles beyond the reference bits", [](auto* b) { PutInt(b, 32, 1 << 23); } },
        { "tile and polygon bits over 22", [](auto* b) { PutInt(b, 36, 1 << 20); } },
        { "tile record cut short", [](auto* b) { b->resize(kNavMeshSetHeaderSize + 4); } },
        { "tile data cut short", [](auto* b) { b->resize(kFirstTileData + 50); } },
        { "huge data size", [](auto* b) { PutInt(b, kNavMeshSetHeaderSize + 4, 0x7FFFFFF0); } },
        { "negative data size", [](auto* b) { PutInt(b, kNavMeshSetHeaderSize + 4, -8); } },
        { "wrong tile magic", [](auto* b) { PutInt(b, kFirstTileData, 0x12345678); } },
        { "polygon count past the data", [=](auto* b) { PutInt(b, headerAt + offsetof(dtMeshHeader, polyCount), 60000); } },
        { "vertex count past the data", [=](auto* b) { PutInt(b, headerAt + offsetof(dtMeshHeader, vertCount), 1 << 22); } },
        { "detail triangles past the data",
          [=](auto* b) { PutInt(b, headerAt + offsetof(dtMeshHeader, detailTriCount), 1 << 22); } },
        { "polygon vertex index past the vertices",
          [=](auto* b) { (*b)[polyAt + offsetof(dtPoly, verts)] = 0xFF; (*b)[polyAt + offsetof(dtPoly, verts) + 1] = 0x7F; } },
        { "polygon neighbour past the polygons",
          [=](auto* b) { (*b)[polyAt + offsetof(dtPoly, neis)] = 0xFF; (*b)[polyAt + offsetof(dtPoly, neis) + 1] = 0x7F; } },
        { "polygon with too many vertices", [=](auto* b) { (*b)[polyAt + offsetof(dtPoly, vertCount)] = 200; } },
        { "off-mesh base past the polygons",
          [=](auto* b) { PutInt(b, headerAt + offsetof(dtMeshHeader, offMeshBase), header.polyCount + 1); } },
        { "off-mesh base below the polygons without connections",
          [=](auto* b) { PutInt(b, headerAt + offsetof(dtMeshHeader, offMeshBase), header.polyCount - 1); } },
        { "no links, every other section consistent", [](auto* b) { SetFirstTileLinkCount(b, 0); } },
        { "fewer links than the polygons' edges", [=](auto* b) { SetFirstTileLinkCount(b, header.polyCount); } },
        { "tile box not a number",
          [=](auto* b) { PutFloat(b, headerAt + offsetof(dtMeshHeader, bmin), std::nanf("")); } },
        { "tile box upside down",
          [=](auto* b) { PutFloat(b, headerAt + offsetof(dtMeshHeader, bmin) + 4, header.bmax[1] + 1.0f); } },
        // A query visits every tile its box touches: either would hold one for hours.
        { "tiles a thousandth of a unit wide", [](auto* b) { PutFloat(b, 24, 0.001f); } },
        { "tile box a hundred tiles wide",
          [=](auto* b) { PutFloat(b, headerAt + offsetof(dtMeshHeader, bmax), header.bmin[0] + 100.0f * tileWidth); } },
    };
    for (const Case& c : cases)
    {
        // Each case starts from an untouched copy, so no damage carries over to the next.
        std::vector<unsigned char> damaged = good;
        c.damage(&damaged);
        WriteGameFile("data\\cache\\Damaged.dat", damaged);
        dtNavMesh* mesh = LoadNavMeshSetFile("data\\cache\\Damaged.dat");
        EXPECT_EQ(mesh, nullptr) << c.name;
        dtFreeNavMesh(mesh);
    }
}

// The tile built by the game carries exactly the links its polygons need:
// the link check refuses nothing that Detour itself made.
TEST_F(NavMeshSetFileTest, AWholeLinkTableIsKept)
{
    std::vector<unsigned char> bytes = SaveBuiltWorld();
    dtMeshHeader header;
    std::memcpy(&header, &bytes[kFirstTileData], sizeof(header));
    // Setting the count to the tile's own maxLinkCount keeps the table's length but replaces its
    // contents with zeros, and the file must still load.
    SetFirstTileLinkCount(&bytes, header.maxLinkCount);
    WriteGameFile("data\\cache\\Same.dat", bytes);
    dtNavMesh* mesh = LoadNavMeshSetFile("data\\cache\\Same.dat");
    EXPECT_NE(mesh, nullptr);
    dtFreeNavMesh(mesh);
}

TEST_F(NavMeshSetFileTest, ZeroRecordEndsTheListAndKeepsEarlierTiles)
{
    std::vector<unsigned char> bytes = SaveBuiltWorld();
    int32_t size = 0;
    std::memcpy(&size, &bytes[kNavMeshSetHeaderSize + 4], 4);
    // The second record starts after the first record's 8-byte header and its data. Zeroing its
    // tile reference ends the list there, so only the first tile should be loaded.
    const size_t second = kFirstTileData + static_cast<size_t>(size);
    PutInt(&bytes, second, 0);
    WriteGameFile("data\\cache\\Short.dat", bytes);
    dtNavMesh* mesh = LoadNavMeshSetFile("data\\cache\\Short.dat");
    ASSERT_NE(mesh, nullptr);
    const dtNavMesh* readOnly = mesh;
    int tiles = 0;
    for (int i = 0; i < readOnly->getMaxTiles(); ++i)
        tiles += readOnly->getTile(i)->header != nullptr ? 1 : 0;
    EXPECT_EQ(tiles, 1);
    dtFreeNavMesh(mesh);
}

TEST_F(NavMeshSetFileTest, SaveCreatesTheFolderAndLogsAFailure)
{
    ASSERT_TRUE(navtest::BuildDefaultWorld());
    ExportNavMesh("data\\newfolder\\deeper\\Mesh.dat");
    EXPECT_FALSE(ReadGameFile("data\\newfolder\\deeper\\Mesh.dat").empty());
    // No file with a .tmp suffix may be left next to the saved mesh.
    EXPECT_FALSE(sys::FileExists("data\\newfolder\\deeper\\Mesh.dat.tmp"));

    // A plain file named blocker sits where a folder would have to be created, so the save cannot
    // make its folder and logs an error.
    WriteGameFile("data\\blocker", std::vector<unsigned char>(4, 'x'));
    ExportNavMesh("data\\blocker\\Mesh.dat");
    EXPECT_TRUE(navtest::ConsoleHas("ERROR! Unable to create"));
}

// The tiles are rasterised on worker threads and added in row order, so the
// file does not depend on how many threads built it.
TEST_F(NavMeshSetFileTest, TheFileIsTheSameBuiltOnOneThreadAndOnMany)
{
    ASSERT_TRUE(navtest::BuildDefaultWorld());
    std::vector<unsigned char> files[2];
    const int threads[2] = { 1, 4 };
    for (int i = 0; i < 2; ++i)
    {
        // The same world is rebuilt with one and then with four build threads, and the two saved
        // files must match byte for byte.
        g_pTileNavMesh->m_BuildThreads = threads[i];
        ASSERT_TRUE(g_pTileNavMesh->BuildTiledNavigation());
        EXPECT_EQ(g_pTileNavMesh->m_DroppedTiles, 0);
        SaveNavMeshSetFile("data\\cache\\Threads.dat", g_pTileNavMesh->m_pNavMesh, nullptr);
        const std::string text = ReadGameFile("data\\cache\\Threads.dat");
        files[i].assign(text.begin(), text.end());
    }
    EXPECT_GE(g_pTileNavMesh->m_CacheLayerCount, 4) << "a fixture of a few tiles";
    ASSERT_FALSE(files[0].empty());
    EXPECT_TRUE(files[0] == files[1]);
}

// A termination request during the build leaves the tiles not yet built out
// and says so: the mesh is not whole, so it is never taken for a cache.
TEST_F(NavMeshSetFileTest, ATerminationRequestLeavesTheRestOfTheTilesOut)
{
    ASSERT_TRUE(navtest::BuildDefaultWorld());
    ASSERT_EQ(g_pTileNavMesh->m_DroppedTiles, 0);
    // The request is set before the build and cleared right after, so it cannot reach later tests.
    // The build is expected to drop tiles and leave no cache layers.
    sys::RequestTermination();
    g_pTileNavMesh->BuildTiledNavigation();
    sys::ClearTerminationRequest();
    EXPECT_GT(g_pTileNavMesh->m_DroppedTiles, 0);
    EXPECT_EQ(g_pTileNavMesh->m_CacheLayerCount, 0);
    EXPECT_TRUE(navtest::ConsoleHas("Termination requested; tiles from row 0 of"));
}
