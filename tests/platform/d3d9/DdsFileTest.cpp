/*
 * Tests the DDS reader, decoder and writer in d3dx, and the half-float conversion they depend on.
 * Each test builds its file in memory from fixture helpers: MakeDdsHeader followed by raw level
 * data, so the test controls every byte. ParseDds turns those bytes into a DdsImage whose surfaces
 * are addressed by face and level. DecodeSurfaceToBgra expands one surface to 32-bit BGRA, and
 * EncodeDds and SaveDdsFile write an image back out. The failure tests check the DdsResult, that
 * the image is left with no surfaces, and the one log line that LoadDdsMemory, LoadDdsFile or
 * SaveDdsFile writes.
 */
#include "platform/d3d9/DdsFile.h"
#include "tests/platform/d3d9/ImageFixtures.h"
#include "platform/system/Paths.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace fixtures;

namespace
{
    // FourCC values go in the fourth MakeDdsHeader argument. In that same slot, 0 selects the
    // 32-bit layouts, and the plain numbers 112 to 114 select the float formats the tests assert.
    const uint32_t kDxt1 = 0x31545844, kDxt3 = 0x33545844, kDxt5 = 0x35545844;

    // Stores value as half bits, so the fixtures go through the same FloatToHalf rounding that the
    // HalfFloat test checks.
    void PutHalf(Bytes* b, float value) { Put16(b, d3dx::FloatToHalf(value)); }

    // A 4x4 A8R8G8B8 file with two more levels; texel i of level l is 0xFF000000 | l << 16 | i.
    Bytes MakeMippedBgra()
    {
        // Arguments 0 and true give the A8R8G8B8 layout. Levels follow one after another: 16 + 4 +
        // 1 = 21 texels, or 84 data bytes.
        Bytes file = MakeDdsHeader(4, 4, 3, 0, true, false);
        const int sides[3] = { 4, 2, 1 };
        for (int level = 0; level < 3; ++level)
            for (int i = 0; i < sides[level] * sides[level]; ++i)
                Put32(&file, 0xFF000000u | (uint32_t(level) << 16) | uint32_t(i));
        return file;
    }

    // A 2x2 fp16 cube; face f holds (f / 8, 0.5, 2.0, 1.0) in every texel.
    Bytes MakeHalfCube()
    {
        // Format 113 is asserted to be A16B16G16R16F. Faces follow each other with 4 texels of 4
        // halves each, giving 6 × 32 = 192 data bytes.
        Bytes file = MakeDdsHeader(2, 2, 1, 113, false, true);
        for (int face = 0; face < d3dx::kCubeFaces; ++face)
            for (int i = 0; i < 4; ++i)
            {
                PutHalf(&file, float(face) / 8.0f);
                PutHalf(&file, 0.5f);
                PutHalf(&file, 2.0f);
                PutHalf(&file, 1.0f);
            }
        return file;
    }

    // One DXT1 block: colour 0 pure red, colour 1 pure blue, each row using the indices 0, 1, 2, 3.
    Bytes Dxt1Block(bool threeColour)
    {
        Bytes block;
        // With colour 0 above colour 1 (0xF800 > 0x001F) the block uses four-colour mode. Swapping
        // them makes colour 0 ≤ colour 1, which is the three-colour mode where index 3 is
        // transparent black.
        Put16(&block, threeColour ? 0x001F : 0xF800);
        Put16(&block, threeColour ? 0xF800 : 0x001F);
        Put32(&block, 0xE4E4E4E4u);   // 3,2,1,0 from the high bits: texel x has index x
        return block;
    }

    // Parses the file and decodes one surface. EXPECT rather than ASSERT lets the caller carry on,
    // and an image without surfaces returns an empty vector instead of indexing a surface that
    // does not exist.
    std::vector<uint8_t> DecodeOnly(const Bytes& file, int face = 0, int level = 0)
    {
        d3dx::DdsImage image;
        EXPECT_EQ(d3dx::ParseDds(file.data(), file.size(), &image), d3dx::DdsResult::Ok);
        std::vector<uint8_t> bgra;
        if (image.surfaces.empty())
            return bgra;
        EXPECT_TRUE(d3dx::DecodeSurfaceToBgra(image.format, image.Surface(face, level), &bgra));
        return bgra;
    }
}

TEST(DdsFile, ReadsEveryMipLevelOfA8R8G8B8)
{
    Bytes file = MakeMippedBgra();
    d3dx::DdsImage image;
    ASSERT_EQ(d3dx::ParseDds(file.data(), file.size(), &image), d3dx::DdsResult::Ok);
    EXPECT_EQ(image.format, d3dx::PixelFormat::A8R8G8B8);
    EXPECT_FALSE(image.isCube);
    ASSERT_EQ(image.mipLevels, 3);
    const int sides[3] = { 4, 2, 1 };
    for (int level = 0; level < 3; ++level)
    {
        const d3dx::DdsSurface& surface = image.Surface(0, level);
        EXPECT_EQ(surface.width, sides[level]);
        EXPECT_EQ(surface.height, sides[level]);
        // Checks the last texel of each level: texel 15 at (3,3) should be 0xFF00000F, texel 3 at
        // (1,1) should be 0xFF010003, and texel 0 at (0,0) should be 0xFF020000.
        int last = sides[level] * sides[level] - 1;
        EXPECT_EQ(TexelAt(surface.data, surface.width, last % sides[level], last / sides[level]),
                  0xFF000000u | (uint32_t(level) << 16) | uint32_t(last));
    }
}

TEST(DdsFile, XRGBDecodesOpaque)
{
    Bytes file = MakeDdsHeader(1, 1, 1, 0, false, false);
    // The stored alpha byte is zero, so X8R8G8B8 decoding must put 0xFF there rather than copy it.
    Put32(&file, 0x00123456);
    d3dx::DdsImage image;
    ASSERT_EQ(d3dx::ParseDds(file.data(), file.size(), &image), d3dx::DdsResult::Ok);
    EXPECT_EQ(image.format, d3dx::PixelFormat::X8R8G8B8);
    EXPECT_EQ(TexelAt(DecodeOnly(file), 1, 0, 0), 0xFF123456u);
}

TEST(DdsFile, ReadsTheSixFacesOfAHalfFloatCubeInOrder)
{
    Bytes file = MakeHalfCube();
    d3dx::DdsImage image;
    ASSERT_EQ(d3dx::ParseDds(file.data(), file.size(), &image), d3dx::DdsResult::Ok);
    EXPECT_TRUE(image.isCube);
    EXPECT_EQ(image.format, d3dx::PixelFormat::A16B16G16R16F);
    ASSERT_EQ(image.surfaces.size(), 6u);
    for (int face = 0; face < d3dx::kCubeFaces; ++face)
    {
        const uint8_t* texel = image.Surface(face, 0).data.data();
        // Reads the red half of texel 0 straight from the surface bytes, low byte first, which
        // shows the surface keeps its fp16 data unconverted.
        EXPECT_FLOAT_EQ(d3dx::HalfToFloat(uint16_t(texel[0] | texel[1] << 8)), float(face) / 8.0f) << face;
        // To bytes: red f/8, green 0.5, blue clamped from 2.0, alpha 1.
        std::vector<uint8_t> bgra = DecodeOnly(file, face);
        // Rounds to nearest as the decoder must. For face 5, 5/8 × 255 = 159.375 becomes 159;
        // green is 0.5 × 255 = 127.5, which becomes 128.
        uint8_t red = uint8_t(float(face) / 8.0f * 255.0f + 0.5f);
        EXPECT_EQ(TexelAt(bgra, 2, 1, 1), 0xFF000000u | (uint32_t(red) << 16) | (128u << 8) | 255u) << face;
    }
}

TEST(DdsFile, OneAndTwoChannelFloatsReadOneInMissingChannels)
{
    Bytes r32 = MakeDdsHeader(1, 1, 1, 114, false, false);
    float value = 0.25f;
    uint32_t bits;
    memcpy(&bits, &value, 4);
    Put32(&r32, bits);
    // 0.25 × 255 = 63.75 rounds to 0x40 for red, and the absent green and blue channels read as 1,
    // that is 0xFF.
    EXPECT_EQ(TexelAt(DecodeOnly(r32), 1, 0, 0), 0xFF40FFFFu);
    Bytes g16r16 = MakeDdsHeader(1, 1, 1, 112, false, false);
    PutHalf(&g16r16, -1.0f);
    PutHalf(&g16r16, std::nanf(""));
    // Red −1 clamps to 0, the NaN in green also ends at 0, and the missing blue channel reads as
    // 0xFF.
    EXPECT_EQ(TexelAt(DecodeOnly(g16r16), 1, 0, 0), 0xFF0000FFu);
}

TEST(DdsFile, DecodesDxtBlocksInSoftware)
{
    struct Case { const char* name; uint32_t fourCC; Bytes block; uint32_t row[4]; };
    Bytes dxt3 = { 0x10, 0x32, 0x10, 0x32, 0x10, 0x32, 0x10, 0x32 };   // alpha nibbles 0,1,2,3 per row
    Bytes opaque = Dxt1Block(false);
    dxt3.insert(dxt3.end(), opaque.begin(), opaque.end());
    // Alpha 0 = 255 above alpha 1 = 0 selects the eight-value mode. The 3-bit indices for 16
    // texels fill 48 bits, packed low bits first into six bytes, and texel i takes the index for
    // column i & 3.
    Bytes dxt5 = { 255, 0 };
    uint64_t indices = 0;
    const int kRowIndices[4] = { 0, 1, 2, 7 };   // 255, 0, (6 * 255) / 7, 255 / 7
    for (int i = 0; i < 16; ++i)
        indices |= uint64_t(kRowIndices[i & 3]) << (3 * i);
    for (int i = 0; i < 6; ++i)
        dxt5.push_back(uint8_t(indices >> (8 * i)));
    dxt5.insert(dxt5.end(), opaque.begin(), opaque.end());
    // DXT3 expands each 4-bit alpha n to n × 17, so nibble 3 becomes 0x33. Both alpha formats
    // reuse the opaque four-colour block, so their colours match the first case and only the alpha
    // byte differs.
    const Case kCases[] = {
        { "dxt1 four colours", kDxt1, Dxt1Block(false), { 0xFFFF0000u, 0xFF0000FFu, 0xFFAA0055u, 0xFF5500AAu } },
        { "dxt1 three colours", kDxt1, Dxt1Block(true), { 0xFF0000FFu, 0xFFFF0000u, 0xFF7F007Fu, 0x00000000u } },
        { "dxt3 explicit alpha", kDxt3, dxt3, { 0x00FF0000u, 0x110000FFu, 0x22AA0055u, 0x335500AAu } },
        { "dxt5 interpolated alpha", kDxt5, dxt5, { 0xFFFF0000u, 0x000000FFu, 0xDAAA0055u, 0x245500AAu } },
    };
    for (const Case& c : kCases)
    {
        Bytes file = MakeDdsHeader(4, 4, 1, c.fourCC, false, false);
        file.insert(file.end(), c.block.begin(), c.block.end());
        std::vector<uint8_t> bgra = DecodeOnly(file);
        ASSERT_EQ(bgra.size(), 64u) << c.name;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(TexelAt(bgra, 4, x, y), c.row[x]) << c.name << " at " << x << "," << y;
    }
}

TEST(DdsFile, KeepsBlocksCompressedAndDecodesLevelsSmallerThanABlock)
{
    // An 8x4 image with four levels: 8x4 needs two 4x4 blocks, while 4x2, 2x1 and 1x1 each still
    // take one whole block. That makes five 8-byte blocks.
    Bytes file = MakeDdsHeader(8, 4, 4, kDxt1, false, false);
    for (int block = 0; block < 2 + 1 + 1 + 1; ++block)   // 8x4, 4x2, 2x1, 1x1
    {
        Bytes b = Dxt1Block(false);
        file.insert(file.end(), b.begin(), b.end());
    }
    d3dx::DdsImage image;
    ASSERT_EQ(d3dx::ParseDds(file.data(), file.size(), &image), d3dx::DdsResult::Ok);
    EXPECT_EQ(image.format, d3dx::PixelFormat::Dxt1);
    // Surfaces keep the raw blocks: 2 × 8 bytes for level 0 and a single block for level 3.
    EXPECT_EQ(image.Surface(0, 0).data.size(), 16u);
    EXPECT_EQ(image.Surface(0, 3).data.size(), 8u);
    std::vector<uint8_t> bgra;
    ASSERT_TRUE(d3dx::DecodeSurfaceToBgra(image.format, image.Surface(0, 2), &bgra));
    ASSERT_EQ(bgra.size(), 2u * 1 * 4);
    // The 2x1 level decodes only the top-left 2x1 of its block, so texel (1,0) has index 1, which
    // is pure blue.
    EXPECT_EQ(TexelAt(bgra, 2, 1, 0), 0xFF0000FFu);
}

TEST(DdsFile, RefusesDamagedHeadersWithOneLogLine)
{
    struct Case { const char* name; std::function<void(Bytes*)> damage; d3dx::DdsResult expected; };
    // Set32 writes at the byte offsets each case name describes. A level count of 4 is one more
    // than a 4x4 chain holds. A 64x64 size is far more than the data present. Height 16385 also
    // lacks data but must report TooLarge, so the size limit is checked before the data length.
    const Case kCases[] = {
        { "no magic", [](Bytes* b) { (*b)[0] = 'X'; }, d3dx::DdsResult::NotDds },
        { "empty", [](Bytes* b) { b->clear(); }, d3dx::DdsResult::NotDds },
        { "header cut short", [](Bytes* b) { b->resize(100); }, d3dx::DdsResult::Damaged },
        { "wrong header size", [](Bytes* b) { Set32(b, 4, 100); }, d3dx::DdsResult::Damaged },
        { "wrong pixel format size", [](Bytes* b) { Set32(b, 76, 24); }, d3dx::DdsResult::Damaged },
        { "zero width", [](Bytes* b) { Set32(b, 16, 0); }, d3dx::DdsResult::Damaged },
        { "zero height", [](Bytes* b) { Set32(b, 12, 0); }, d3dx::DdsResult::Damaged },
        { "huge width", [](Bytes* b) { Set32(b, 16, 0xFFFFFFFFu); }, d3dx::DdsResult::TooLarge },
        { "above the largest side", [](Bytes* b) { Set32(b, 12, 16385); }, d3dx::DdsResult::TooLarge },
        { "more levels than the chain", [](Bytes* b) { Set32(b, 28, 4); }, d3dx::DdsResult::Damaged },
        { "level count overflow", [](Bytes* b) { Set32(b, 28, 0xFFFFFFFFu); }, d3dx::DdsResult::Damaged },
        { "last level cut short", [](Bytes* b) { b->pop_back(); }, d3dx::DdsResult::Damaged },
        { "size that needs more data", [](Bytes* b) { Set32(b, 16, 64); Set32(b, 12, 64); }, d3dx::DdsResult::Damaged },
        { "cube without all faces", [](Bytes* b) { Set32(b, 112, 0x200 | 0x400); }, d3dx::DdsResult::Unsupported },
        { "cube faces missing data", [](Bytes* b) { Set32(b, 112, 0xFE00); }, d3dx::DdsResult::Damaged },
        { "non-square cube", [](Bytes* b) { Set32(b, 112, 0xFE00); Set32(b, 16, 2); }, d3dx::DdsResult::Damaged },
        { "volume", [](Bytes* b) { Set32(b, 112, 0x200000); }, d3dx::DdsResult::Unsupported },
        { "depth", [](Bytes* b) { Set32(b, 8, 0x800000); Set32(b, 24, 4); }, d3dx::DdsResult::Unsupported },
        { "extended header", [](Bytes* b) { Set32(b, 80, 0x4); Set32(b, 84, 0x30315844); }, d3dx::DdsResult::Unsupported },
        { "premultiplied dxt2", [](Bytes* b) { Set32(b, 80, 0x4); Set32(b, 84, 0x32545844); }, d3dx::DdsResult::Unsupported },
        { "16-bit rgb", [](Bytes* b) { Set32(b, 88, 16); }, d3dx::DdsResult::Unsupported },
        { "swapped masks", [](Bytes* b) { Set32(b, 92, 0xFF); Set32(b, 100, 0xFF0000); }, d3dx::DdsResult::Unsupported },
    };
    for (const Case& c : kCases)
    {
        // Every case starts from a valid file. Any failure must leave surfaces empty and write
        // exactly one log line that names the given file.
        Bytes file = MakeMippedBgra();
        c.damage(&file);
        LogCapture log;
        d3dx::DdsImage image;
        EXPECT_EQ(d3dx::LoadDdsMemory(file.data(), file.size(), "damaged.dds", &image), c.expected) << c.name;
        EXPECT_TRUE(image.surfaces.empty()) << c.name;
        ASSERT_EQ(log.Count(), 1u) << c.name;
        EXPECT_NE(log.All()[0].find("damaged.dds"), std::string::npos) << c.name;
    }
}

TEST(DdsFile, EveryTruncationFailsCleanly)
{
    // Every prefix length from 0 to one byte short must be refused, which crosses the header, each
    // mip level and each cube face boundary.
    for (const Bytes& whole : { MakeMippedBgra(), MakeHalfCube() })
        for (size_t length = 0; length < whole.size(); ++length)
        {
            // A fresh copy of exactly this length, so a read past it is caught by the sanitizers.
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
            d3dx::DdsImage image;
            EXPECT_NE(d3dx::ParseDds(cut.data(), cut.size(), &image), d3dx::DdsResult::Ok) << length;
        }
}

TEST(DdsFile, WritesWhatItReadsForCubesAndBlocks)
{
    TempRoot root;
    ASSERT_TRUE(sys::CreateDirectories("Data\\Cache"));
    for (const Bytes& original : { MakeHalfCube(), MakeMippedBgra() })
    {
        d3dx::DdsImage image;
        ASSERT_EQ(d3dx::ParseDds(original.data(), original.size(), &image), d3dx::DdsResult::Ok);
        ASSERT_TRUE(d3dx::SaveDdsFile("Data\\Cache\\out.dds", image));
        d3dx::DdsImage reread;
        // The path is reread with different letter case, so LoadDdsFile has to find
        // Data\\Cache\\out.dds whatever the case.
        ASSERT_EQ(d3dx::LoadDdsFile("data\\cache\\OUT.dds", &reread), d3dx::DdsResult::Ok);
        EXPECT_EQ(reread.format, image.format);
        EXPECT_EQ(reread.isCube, image.isCube);
        EXPECT_EQ(reread.mipLevels, image.mipLevels);
        ASSERT_EQ(reread.surfaces.size(), image.surfaces.size());
        for (size_t i = 0; i < image.surfaces.size(); ++i)
            EXPECT_EQ(reread.surfaces[i].data, image.surfaces[i].data) << i;
    }
}

TEST(DdsFile, RefusesToWriteSurfacesThatDoNotMatchTheImage)
{
    Bytes file = MakeMippedBgra();
    d3dx::DdsImage image;
    ASSERT_EQ(d3dx::ParseDds(file.data(), file.size(), &image), d3dx::DdsResult::Ok);
    std::vector<uint8_t> bytes;
    // Level 1 is 2x2 × 4 = 16 bytes; with 15 it no longer matches the image size, and encoding
    // must refuse it.
    image.Surface(0, 1).data.pop_back();
    EXPECT_FALSE(d3dx::EncodeDds(image, &bytes));
    image.Surface(0, 1).data.push_back(0);
    image.isCube = true;   // six faces announced, one present
    EXPECT_FALSE(d3dx::EncodeDds(image, &bytes));
    // Both refused encodes leave the output vector empty.
    EXPECT_TRUE(bytes.empty());
    LogCapture log;
    TempRoot root;
    // Saving the same mismatched image must fail and write exactly one log line.
    EXPECT_FALSE(d3dx::SaveDdsFile("bad.dds", image));
    EXPECT_EQ(log.Count(), 1u);
}

TEST(DdsFile, MissingFileLogsOneLine)
{
    TempRoot root;
    LogCapture log;
    d3dx::DdsImage image;
    // With no such file, the load returns CannotOpen.
    EXPECT_EQ(d3dx::LoadDdsFile("data\\textures\\none.dds", &image), d3dx::DdsResult::CannotOpen);
    EXPECT_EQ(log.Count(), 1u);
}

TEST(HalfFloat, ConvertsSpecialValuesAndRoundsToNearestEven)
{
    struct Case { float value; uint16_t half; };
    // 65520 lies halfway between 65504 and the next step, 65536, so ties-to-even rounds up to
    // infinity (0x7C00). 1.00048828125 is 1 + 2^-11, halfway between 0x3C00 and 0x3C01;
    // 1.00146484375 is halfway between 0x3C01 and 0x3C02.
    const Case kCases[] = {
        { 0.0f, 0x0000 }, { -0.0f, 0x8000 }, { 1.0f, 0x3C00 }, { -2.0f, 0xC000 }, { 65504.0f, 0x7BFF },
        { 65520.0f, 0x7C00 },                     // rounds up past the largest half
        { 1e6f, 0x7C00 }, { -INFINITY, 0xFC00 },
        { 5.9604645e-8f, 0x0001 },                // smallest subnormal
        { 2.9802322e-8f, 0x0000 },                // half of it rounds to even (zero)
        { 1.00048828125f, 0x3C00 },               // halfway between 1 and the next: to even
        { 1.00146484375f, 0x3C02 },               // halfway, odd below: up
    };
    for (const Case& c : kCases)
        EXPECT_EQ(d3dx::FloatToHalf(c.value), c.half) << c.value;
    // NaN is only checked to stay NaN; its exact bits are not compared.
    EXPECT_TRUE(std::isnan(d3dx::HalfToFloat(d3dx::FloatToHalf(std::nanf("")))));
    // Every one of the 65536 half patterns except NaNs must survive HalfToFloat then FloatToHalf
    // unchanged. This covers both zeros, both infinities and all subnormals.
    for (uint32_t half = 0; half < 0x10000; ++half)
    {
        float value = d3dx::HalfToFloat(uint16_t(half));
        if (!std::isnan(value))
        {
            ASSERT_EQ(d3dx::FloatToHalf(value), half) << half;
        }
    }
}
