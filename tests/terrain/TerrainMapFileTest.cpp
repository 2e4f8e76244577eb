// The map file on the recording backend: the tables derived from small
// generated images at their thresholds, the 2049 bound, a save and load round
// trip, and refused files that leave the previous terrain as it was.
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "terrain/TerrainMapFile.h"
#include "terrain/TerrainTables.h"
#include "terrain/TerrainTextures.h"

#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/ImageFile.h"
#include "platform/system/Paths.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
    using Texel = std::function<uint32_t(int x, int z)>;   // 0xAARRGGBB

    // Packs the texel function into a 32-bit BGRA PNG, row by row along z, with a pitch of width ×
    // 4. Each 0xAARRGGBB value is stored low byte first, so 0xFF336699 becomes the bytes 99, 66,
    // 33, FF.
    std::vector<uint8_t> BgraPng(int width, int height, const Texel& texel)
    {
        std::vector<uint8_t> bgra(size_t(width) * height * 4);
        for (int z = 0; z < height; ++z)
            for (int x = 0; x < width; ++x)
            {
                const uint32_t c = texel(x, z);
                uint8_t* t = &bgra[(size_t(z) * width + x) * 4];
                t[0] = uint8_t(c), t[1] = uint8_t(c >> 8), t[2] = uint8_t(c >> 16), t[3] = uint8_t(c >> 24);
            }
        std::vector<uint8_t> png;
        EXPECT_TRUE(EncodeBgraPng(width, height, width * 4, bgra.data(), &png));
        return png;
    }

    // Samples step by 4099 and wrap at 16 bits, so neighbouring heights differ widely. For
    // example, i = 0 gives 11, i = 1 gives 4110, and i = 16 gives 65595, which wraps to 59.
    std::vector<uint8_t> HeightPng(int width, int height)
    {
        Height16Image image;
        image.width = width;
        image.height = height;
        for (int i = 0; i < width * height; ++i)
            image.samples.push_back(uint16_t(i * 4099 + 11));
        std::vector<uint8_t> png;
        EXPECT_TRUE(EncodeHeight16Png(image, &png));
        return png;
    }

    // The tables are indexed with x as the outer stride: cell (1, 0) is entry kTerrainSamples, not
    // entry 1.
    uint8_t Cell(const uint8_t* table, int x, int z) { return table[x * kTerrainSamples + z]; }

    // A snapshot of the four per-sample tables and the heights. The defaulted == compares every
    // element, so a single changed sample makes two snapshots unequal.
    struct Tables
    {
        std::vector<uint8_t> walkable, road, water, foliage;
        std::vector<float>   heights;
        bool operator==(const Tables&) const = default;
    };
    Tables CopyTables()
    {
        // Each table is copied in full, kTerrainSampleCount entries, so later loads can be
        // compared against the state captured here.
        auto copy = [](const uint8_t* t) { return std::vector<uint8_t>(t, t + kTerrainSampleCount); };
        return { copy(g_WalkableTable), copy(g_RoadTable), copy(g_WaterTable), copy(g_FoliageTable),
                 std::vector<float>(g_TerrainHeights, g_TerrainHeights + kTerrainSampleCount) };
    }

    class TerrainMapFileTest : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            // The recording backend keeps a journal of device calls; the server tests compare its
            // size to show that no call was made.
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            // data\cache receives the walkability picture that a load writes, which the threshold
            // test reads back.
            ASSERT_TRUE(sys::CreateDirectories("data\\maps"));
            ASSERT_TRUE(sys::CreateDirectories("data\\cache"));
            m_Heights.resize(kMapHeightCount);
            // The file's height block, independent of the images. For example, i = 9 gives 71271
            // mod 65536 = 5735.
            for (int i = 0; i < kMapHeightCount; ++i)
                m_Heights[i] = float((uint32_t(i) * 7919u) % 65536u);
        }

        void TearDown() override
        {
            // Releases the textures that any load in the test made, and clears the engine's device
            // pointer so the next test does not reach a destroyed device.
            ReleaseTerrainTextures();
            g_Engine.m_D3D.m_pDevice = nullptr;
            LoggedRootTest::TearDown();
        }

        std::vector<uint8_t> MapBytes(const std::vector<uint8_t> (&images)[MAP_IMAGE_COUNT])
        {
            std::vector<uint8_t> file;
            // An empty vector in the image array leaves that image out of the file, as the test
            // without images relies on.
            BuildMapFile(m_Heights.data(), images, nullptr, &file);
            return file;
        }

        void WriteMap(const char* name, const std::vector<uint8_t>& bytes)
        {
            // The log has made "Data" already; one spelling keeps one folder.
            m_Root.WriteFile(std::string("Data/maps/") + name, std::string(bytes.begin(), bytes.end()));
        }

        bool Load(const char* name)
        {
            // Goes through the engine's loader, which also rebuilds the tables and writes the
            // cached walkability picture.
            return g_Engine.LoadWorldStateBinary((std::string("data\\maps\\") + name).c_str());
        }

        CGraphicsTestDevice m_Device;
        std::vector<float>  m_Heights;
    };
}

TEST_F(TerrainMapFileTest, TheTablesFollowTheGreenAndAlphaThresholds)
{
    // Row z = 0 carries these greens at x = 0..3. Row z = 1 is 217 throughout, so that whole row
    // is steep and only its alpha can change its cells.
    const uint32_t kGreen[4] = { 217, 218, 218, 218 };
    // Alpha is set on row z = 1 only. 199 and 200 straddle the road threshold, 1 and 0 the foliage
    // one; the colour channels stay at 0x0A.
    const uint32_t kAlpha[4] = { 199, 200, 1, 0 };
    std::vector<uint8_t> images[MAP_IMAGE_COUNT];
    images[MAP_IMAGE_NORMAL_LIGHTING] =
        BgraPng(4, 2, [&](int x, int z) { return 0xFF000000u | (z == 0 ? kGreen[x] : 217u) << 8; });
    images[MAP_IMAGE_MASK] =
        BgraPng(4, 2, [&](int x, int z) { return (z == 1 ? kAlpha[x] : 0u) << 24 | 0x0A0A0Au; });
    WriteMap("Thresholds.bin", MapBytes(images));
    ASSERT_TRUE(Load("Thresholds.bin"));

    // In the tables, 0 marks walkable ground or a road and 1 marks neither. Foliage is 0x11
    // wherever alpha is non-zero, and alpha 200 makes even steep ground a walkable road.
    struct Case { int x, z; uint8_t walkable, road, foliage; };
    const Case cases[] = {
        { 0, 0, 1, 1, 0 },  { 1, 0, 0, 1, 0 },                         // green 217 steep, 218 walkable
        { 0, 1, 1, 1, 0x11 }, { 1, 1, 0, 0, 0x11 },                    // on steep ground: alpha 199 stays
        { 2, 1, 1, 1, 0x11 }, { 3, 1, 1, 1, 0 },                       // steep, 200 is a walkable road;
                                                                       // alpha 1 foliage, 0 nothing
        { 100, 100, 1, 1, 0 },                                          // beyond the images: the reset values
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Cell(g_WalkableTable, c.x, c.z), c.walkable) << c.x << "," << c.z;
        EXPECT_EQ(Cell(g_RoadTable, c.x, c.z), c.road) << c.x << "," << c.z;
        EXPECT_EQ(Cell(g_FoliageTable, c.x, c.z), c.foliage) << c.x << "," << c.z;
        // No image sets water, so every cell keeps 1, the same value the empty-file test expects
        // after a reset.
        EXPECT_EQ(Cell(g_WaterTable, c.x, c.z), 1) << c.x << "," << c.z;
    }
    // Heights come from the file's height block: index 12345 carries 12345 × 7919 mod 65536 =
    // 45879.
    EXPECT_EQ(g_TerrainHeights[12345], m_Heights[12345]);

    // The walkability picture: white where the ground is walkable.
    d3dx::DecodedImage picture;
    d3dx::DecodeOptions options;
    options.mipLevels = 1;
    ASSERT_EQ(d3dx::LoadImageFile("data\\cache\\Cached_AI_Walkability.bmp", options, &picture), d3dx::ImageResult::Ok);
    ASSERT_EQ(picture.levels[0].width, 4);
    // Byte 0 of each four-byte texel is read as blue, and rows run along z. White means table
    // value 0.
    auto blue = [&](int x, int z) { return picture.levels[0].texels[(size_t(z) * 4 + x) * 4]; };
    EXPECT_EQ(blue(1, 1), 255);   // the road
    EXPECT_EQ(blue(1, 0), 255);   // flat ground
    EXPECT_EQ(blue(0, 1), 0);
    EXPECT_EQ(blue(0, 0), 0);
    EXPECT_NE(Log().find("Road data and A* Walkability tables generated for world!"), std::string::npos);
}

TEST_F(TerrainMapFileTest, AFileWithoutImagesLoadsWithEmptyTexturesAndNoWalkableGround)
{
    std::vector<uint8_t> images[MAP_IMAGE_COUNT];
    WriteMap("Empty.bin", MapBytes(images));
    ASSERT_TRUE(Load("Empty.bin"));
    EXPECT_FALSE(HasTerrainTextures());
    EXPECT_EQ(g_Terrain.m_pColorHeightMap, nullptr);
    // Every 997th sample spreads the checks across the whole table without visiting all of it.
    for (int i = 0; i < kTerrainSampleCount; i += 997)
    {
        ASSERT_EQ(g_WalkableTable[i], 1);
        ASSERT_EQ(g_RoadTable[i], 1);
        ASSERT_EQ(g_FoliageTable[i], 0);
        ASSERT_EQ(g_WaterTable[i], 1);
    }
    EXPECT_NE(Log().find("WARNING: No Mask terrain texture found in binary world data!"), std::string::npos);
    EXPECT_NE(Log().find("WARNING: No Road data generated for the world!"), std::string::npos);
}

TEST_F(TerrainMapFileTest, ImagesLargerThanTheGridGiveOnlyTheirFirstColumnsAndRows)
{
    std::vector<uint8_t> images[MAP_IMAGE_COUNT];
    // Only columns 2048 and beyond carry full alpha, a road. Cell 2048 becoming a road shows that
    // the last grid column is read, and cell 2047 shows that the white did not spread left.
    images[MAP_IMAGE_MASK] = BgraPng(2051, 2, [](int x, int) { return x >= 2048 ? 0xFFFFFFFFu : 0x000A0A0Au; });
    WriteMap("Wide.bin", MapBytes(images));
    ASSERT_TRUE(Load("Wide.bin"));
    EXPECT_EQ(Cell(g_RoadTable, 2048, 1), 0);
    EXPECT_EQ(Cell(g_RoadTable, 2047, 1), 1);

    images[MAP_IMAGE_MASK] = BgraPng(2, 2051, [](int, int z) { return z >= 2048 ? 0xFFFFFFFFu : 0x000A0A0Au; });
    WriteMap("Tall.bin", MapBytes(images));
    ASSERT_TRUE(Load("Tall.bin"));
    EXPECT_EQ(Cell(g_RoadTable, 1, 2048), 0);
    EXPECT_EQ(Cell(g_RoadTable, 1, 2047), 1);
}

TEST_F(TerrainMapFileTest, ABorderNormalPointsStraightUp)
{
    // Large jumps between neighbours make any normal computed from these heights tilt well away
    // from up; the check at (5, 5) confirms the interior does tilt.
    for (int i = 0; i < kTerrainSampleCount; ++i)
        g_TerrainHeights[i] = float((uint32_t(i) * 131u) % 65536u);
    // One point on each of the four edges plus two corners; 2048 is the last sample index.
    const int kBorder[][2] = { { 0, 5 }, { 2048, 5 }, { 5, 0 }, { 5, 2048 }, { 0, 0 }, { 2048, 2048 } };
    D3DXVECTOR3 n;
    for (const auto& b : kBorder)
    {
        GetTerrainNormal(b[0], b[1], &n, 1.0f);
        EXPECT_EQ(n, D3DXVECTOR3(0.0f, 1.0f, 0.0f)) << b[0] << "," << b[1];
    }
    GetTerrainNormal(5, 5, &n, 1.0f);
    EXPECT_LT(n.y, 0.999f);
}

TEST_F(TerrainMapFileTest, ASavedMapLoadsBackWithTheSameHeightsAndImages)
{
    std::vector<uint8_t> images[MAP_IMAGE_COUNT];
    // Below 256, the factor 0x10101 repeats the value into red, green and blue. For example, x =
    // 1, z = 0 gives 38, so the texel is 0x80262626.
    auto colour = [](int x, int z) { return 0x80000000u | uint32_t(x * 37 + z * 11 + 1) * 0x10101u; };
    images[MAP_IMAGE_HEIGHT16] = HeightPng(9, 7);
    images[MAP_IMAGE_COLOR_HEIGHT] = BgraPng(9, 7, colour);
    images[MAP_IMAGE_NORMAL_LIGHTING] = BgraPng(9, 7, [](int x, int z) { return 0xFF102030u + x * 5 + z * 256; });
    // The addition binds before the |, so alpha is x × 28 (0 to 224) and blue is 0x20 + z.
    images[MAP_IMAGE_MASK] = BgraPng(9, 7, [](int x, int z) { return uint32_t(x * 28) << 24 | 0x20 + z; });
    WriteMap("First.bin", MapBytes(images));
    ASSERT_TRUE(Load("First.bin"));
    ASSERT_TRUE(HasTerrainTextures());
    Height16Image heights;
    d3dx::ImageLevel before[3], after[3];
    // Captured after the first load, so the second comparison checks the save against what loading
    // produces rather than against the source PNGs.
    ASSERT_TRUE(ReadHeight16Texture(g_Terrain.m_pHeightMap16, &heights));
    IDirect3DTexture9* const* colours[3] = { &g_Terrain.m_pColorHeightMap, &g_Terrain.m_pNormalLightingMap,
                                             &g_Terrain.m_pMaskMap };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ReadBgraTexture(*colours[i], &before[i]));
    const Tables tables = CopyTables();

    ASSERT_TRUE(g_Engine.SaveWorldStateBinary("data\\maps\\Second.bin"));
    // Released first, so the textures read after the second load are made by that load and not
    // left over from the first.
    ReleaseTerrainTextures();
    ASSERT_TRUE(Load("Second.bin"));
    Height16Image heightsAfter;
    ASSERT_TRUE(ReadHeight16Texture(g_Terrain.m_pHeightMap16, &heightsAfter));
    EXPECT_EQ(heightsAfter.samples, heights.samples);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(ReadBgraTexture(*colours[i], &after[i]));
        EXPECT_EQ(after[i].texels, before[i].texels) << i;
    }
    EXPECT_TRUE(CopyTables() == tables);
    EXPECT_NE(Log().find("SAVED binary world data!"), std::string::npos);
}

TEST_F(TerrainMapFileTest, ARefusedFileLeavesThePreviousTerrain)
{
    std::vector<uint8_t> images[MAP_IMAGE_COUNT];
    images[MAP_IMAGE_COLOR_HEIGHT] = BgraPng(3, 3, [](int, int) { return 0xFF336699u; });
    // The middle column is a road and the others carry alpha 0x40, which is foliage. This gives
    // the kept tables content that a refused load could disturb.
    images[MAP_IMAGE_MASK] = BgraPng(3, 3, [](int x, int) { return x == 1 ? 0xFFFFFFFFu : 0x400A0A0Au; });
    const std::vector<uint8_t> good = MapBytes(images);
    WriteMap("Good.bin", good);
    ASSERT_TRUE(Load("Good.bin"));
    IDirect3DTexture9* colour = g_Terrain.m_pColorHeightMap;
    const Tables tables = CopyTables();

    auto withInt = [&](size_t at, int32_t value) {
        // Overwrites four bytes in a copy of the good file with a native int32; the good file
        // itself is untouched.
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    // A 4-byte count, then 4 bytes for each height. The first image field holds only its zero
    // size, since no height image is given, so the colour image's size sits 4 bytes later and its
    // PNG starts 4 bytes after that.
    const size_t firstImage = 4 + size_t(kMapHeightCount) * 4;
    const size_t colourSize = firstImage + 4;
    std::vector<uint8_t> notPng = good;
    notPng[colourSize + 4 + 1] ^= 0xFF;   // the PNG signature
    std::vector<uint8_t> longChunk = good;   // the chunk after the header claims 1.6 GB
    const uint8_t kLength[4] = { 0x60, 0x00, 0x00, 0x07 };
    // The 8-byte signature plus the header chunk's 25 bytes (length, type, 13 data bytes, CRC) put
    // the next chunk's big-endian length at offset 33.
    std::memcpy(&longChunk[colourSize + 4 + 33], kLength, 4);
    struct Case { const char* name; std::vector<uint8_t> bytes; const char* logged; };
    // The count is off by one either way or negative, the heights are cut short, or the colour
    // size is negative or runs past the end of the file.
    const Case cases[] = {
        { "CountLow", withInt(0, kMapHeightCount - 1), "(INVALID FORMAT)" },
        { "CountHigh", withInt(0, kMapHeightCount + 1), "(INVALID FORMAT)" },
        { "CountNegative", withInt(0, -1), "(INVALID FORMAT)" },
        { "ShortHeights", std::vector<uint8_t>(good.begin(), good.begin() + 4000), "(INVALID FORMAT)" },
        { "SizeNegative", withInt(colourSize, -5), "(INVALID FORMAT)" },
        { "SizePastEnd", withInt(colourSize, int32_t(good.size())), "(INVALID FORMAT)" },
        { "NotAnImage", notPng, "ERROR! Failed to load GPU terrain color/height map from binary world data!" },
        { "ChunkPastEnd", longChunk, "ERROR! Failed to load GPU terrain color/height map from binary world data!" },
    };
    for (const Case& c : cases)
    {
        WriteMap(c.name, c.bytes);
        // Each refusal must keep both the texture pointer and every table exactly as the good load
        // left them.
        EXPECT_FALSE(Load(c.name)) << c.name;
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.name;
        EXPECT_EQ(g_Terrain.m_pColorHeightMap, colour) << c.name;
        EXPECT_TRUE(CopyTables() == tables) << c.name;
    }
    // A missing file is refused the same way and leaves the terrain in place.
    EXPECT_FALSE(Load("Missing.bin"));
    EXPECT_NE(Log().find("(DOES NOT EXIST)"), std::string::npos);
    EXPECT_EQ(g_Terrain.m_pColorHeightMap, colour);
}

// The dedicated server has no device: the heights and the tables load as
// they would with one, and not one texture or other GPU resource is made.
TEST_F(TerrainMapFileTest, WithoutADeviceTheHeightsAndTablesLoadAndNoTextureIsMade)
{
    std::vector<uint8_t> images[MAP_IMAGE_COUNT];
    images[MAP_IMAGE_HEIGHT16] = HeightPng(3, 3);
    images[MAP_IMAGE_COLOR_HEIGHT] = BgraPng(3, 3, [](int, int) { return 0xFF30A040u; });
    // Green 217 makes column 0 steep; 218 makes the others walkable.
    images[MAP_IMAGE_NORMAL_LIGHTING] = BgraPng(3, 3, [](int x, int) { return 0xFF000000u | (x == 0 ? 217u : 218u) << 8; });
    // Only column 2 reaches alpha 200, the road threshold.
    images[MAP_IMAGE_MASK] = BgraPng(3, 3, [](int x, int) { return (x == 2 ? 200u : 0u) << 24; });
    WriteMap("Server.bin", MapBytes(images));
    ASSERT_TRUE(Load("Server.bin"));
    const Tables withDevice = CopyTables();
    // Cleared so that the deviceless load must rebuild everything itself.
    ReleaseTerrainTextures();
    ResetTerrainTablesForLoad();

    g_Engine.m_D3D.m_pDevice = nullptr;
    // Any device call during the load would grow the journal.
    const size_t callsBefore = m_Device.Journal()->Size();
    ASSERT_TRUE(Load("Server.bin")) << Log();
    EXPECT_TRUE(CopyTables() == withDevice);
    EXPECT_EQ(Cell(g_WalkableTable, 0, 0), 1);   // green 217: steep
    EXPECT_EQ(Cell(g_WalkableTable, 1, 0), 0);
    EXPECT_EQ(Cell(g_RoadTable, 2, 1), 0);       // alpha 200: a road
    EXPECT_EQ(g_Terrain.m_pHeightMap16, nullptr);
    EXPECT_EQ(g_Terrain.m_pColorHeightMap, nullptr);
    EXPECT_EQ(g_Terrain.m_pNormalLightingMap, nullptr);
    EXPECT_EQ(g_Terrain.m_pMaskMap, nullptr);
    EXPECT_EQ(m_Device.Journal()->Size(), callsBefore);
    // The mask image is present, so the deviceless path must not report it missing.
    EXPECT_EQ(Log().find("WARNING: No Mask terrain texture found"), std::string::npos);
    EXPECT_NE(Log().find("Road data and A* Walkability tables generated for world!"), std::string::npos);
}

TEST_F(TerrainMapFileTest, WithoutADeviceTheTablesLoadAndNoTextureIsMade)
{
    std::vector<uint8_t> images[MAP_IMAGE_COUNT];
    images[MAP_IMAGE_HEIGHT16] = HeightPng(9, 7);
    images[MAP_IMAGE_COLOR_HEIGHT] = BgraPng(9, 7, [](int, int) { return 0xFF808080u; });
    // 0xD9 is green 217 (steep) and 0xDA is green 218 (walkable).
    images[MAP_IMAGE_NORMAL_LIGHTING] = BgraPng(9, 7, [](int x, int) { return x < 4 ? 0xFF00D900u : 0xFF00DA00u; });
    // 0xC8 is alpha 200 (a road) and 0xC7 is alpha 199 (foliage only).
    images[MAP_IMAGE_MASK] = BgraPng(9, 7, [](int, int z) { return z < 3 ? 0xC8000000u : 0xC7000000u; });
    WriteMap("Tables.bin", MapBytes(images));
    ASSERT_TRUE(Load("Tables.bin"));
    const Tables withDevice = CopyTables();
    ReleaseTerrainTextures();
    ResetTerrainTablesForLoad();
    // The heights are zeroed as well, and the next line confirms the state now differs, so any
    // equality afterwards can only come from this load.
    std::fill(g_TerrainHeights, g_TerrainHeights + kTerrainSampleCount, 0.0f);
    ASSERT_FALSE(CopyTables() == withDevice);
    g_Engine.m_D3D.m_pDevice = nullptr;

    ASSERT_TRUE(LoadWorldStateTables("data\\maps\\Tables.bin"));
    EXPECT_TRUE(CopyTables() == withDevice);
    EXPECT_FALSE(HasTerrainTextures());
    EXPECT_EQ(g_Terrain.m_pHeightMap16, nullptr);
    // The normals image is present, so no warning about it is expected.
    EXPECT_EQ(Log().find("WARNING: No Normals/Lighting terrain texture found"), std::string::npos);
    EXPECT_FALSE(LoadWorldStateTables("data\\maps\\Missing.bin"));
    EXPECT_NE(Log().find("(DOES NOT EXIST)"), std::string::npos);
}
