/*
 * Tests the image decoder. It covers format detection and top-row-first BGRA output for BMP, TGA,
 * PNG and DDS, every accepted BMP header layout, run-length BMP, colour keys, box-filtered mip
 * chains, resampling, size limits, refusal of damaged files with one log line, game-path file
 * lookup, and quiet decoding on a second thread. The fixture makers build the files in memory, and
 * a case is often a valid file patched at one offset, so each case changes one thing. Decode
 * expects success and returns the image, and ExpectTexels compares a level against texels listed
 * row by row from the top.
 */
#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/ImageFile.h"
#include "platform/system/Paths.h"
#include "tests/platform/d3d9/ImageFixtures.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace fixtures;

namespace
{
    // 3x2, every texel different; the top row is red-ish, the bottom blue-ish.
    const Texels kSmall = { 0xFFFF0000u, 0xFFFF00FFu, 0xFF808080u,
                            0xFF0000FFu, 0xFF00FF00u, 0xFF102030u };

    // Uses EXPECT rather than ASSERT, so a failed decode is reported and the test goes on with an
    // empty image. Callers that then index levels[0] rely on the decode having succeeded.
    d3dx::DecodedImage Decode(const Bytes& file, const d3dx::DecodeOptions& options = d3dx::DecodeOptions())
    {
        d3dx::DecodedImage image;
        EXPECT_EQ(d3dx::DecodeImage(file.data(), file.size(), options, &image), d3dx::ImageResult::Ok);
        return image;
    }

    void ExpectTexels(const d3dx::ImageLevel& level, const Texels& expected, const char* what)
    {
        // Texels are stored four bytes each, so the byte count must be four times the expected
        // texel count. List index i maps to column i % width and row i / width.
        ASSERT_EQ(level.texels.size(), expected.size() * 4) << what;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(TexelAt(level.texels, level.width, int(i % level.width), int(i / level.width)), expected[i])
                << what << " texel " << i;
    }

    d3dx::DecodeOptions Mips(uint32_t levels)
    {
        // Only the mip count changes; every other option keeps its default.
        d3dx::DecodeOptions options;
        options.mipLevels = levels;
        return options;
    }
}

TEST(ImageFile, DecodesEachFormatTopRowFirstInBgra)
{
    Texels opaque = kSmall;
    struct Case { const char* name; Bytes file; d3dx::ImageFileType type; Texels expected; };
    Texels translucent = kSmall;
    // Texel 2 gets alpha 0x40 so that TGA and PNG show they keep alpha. The 24-bit BMP uses the
    // opaque set.
    translucent[2] = 0x40808080u;
    const Case kCases[] = {
        { "bmp 24 bottom-up", MakeBmp(3, 2, kSmall, 24), d3dx::ImageFileType::Bmp, opaque },
        { "tga top-down", MakeTga(3, 2, translucent, true), d3dx::ImageFileType::Tga, translucent },
        { "tga bottom-up", MakeTga(3, 2, translucent, false), d3dx::ImageFileType::Tga, translucent },
        { "png rgba", MakePng(3, 2, translucent), d3dx::ImageFileType::Png, translucent },
    };
    // Every source comes out top row first, whether it is stored bottom-up or top-down.
    for (const Case& c : kCases)
    {
        d3dx::DecodedImage image = Decode(c.file, Mips(1));
        EXPECT_EQ(image.source.fileType, c.type) << c.name;
        EXPECT_EQ(image.source.width, 3) << c.name;
        EXPECT_EQ(image.source.height, 2) << c.name;
        ASSERT_EQ(image.levels.size(), 1u) << c.name;
        ExpectTexels(image.levels[0], c.expected, c.name);
    }
}

// Every bitmap layout the info call accepts is described with its true
// size (a top-down file's height is negative in its header) and loads with
// the texels it holds; the alpha of a 32-bit file counts only with an alpha
// mask.
TEST(ImageFile, DescribesAndDecodesEveryBitmapLayoutItAccepts)
{
    Texels translucent = kSmall;
    translucent[2] = 0x40808080u;
    // opaqueOf is the translucent set with alpha forced to 0xFF, which is how a 32-bit file reads
    // when no alpha mask is given.
    Texels opaqueOf = translucent;
    opaqueOf[2] = 0xFF808080u;
    // kPure uses only the channel values 0 and 255, which the 16-bit 5-6-5 case returns exactly,
    // with no rounding.
    const Texels kPure = { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u, 0xFFFF00FFu };
    struct Case { const char* name; BmpShape shape; Texels file; Texels expected; d3dx::PixelFormat format; };
    // Each shape gives the header size, bits per texel, top-down, an alpha mask and, for 16 bits,
    // 5-6-5 colour masks. Header sizes 12, 40, 108 and 124 are the core, info, version 4 and
    // version 5 headers.
    const Case kCases[] = {
        { "24 bottom-up", { 40, 24, false, false, false }, kSmall, kSmall, d3dx::PixelFormat::R8G8B8 },
        { "24 top-down", { 40, 24, true, false, false }, kSmall, kSmall, d3dx::PixelFormat::R8G8B8 },
        { "32 top-down, no alpha mask", { 40, 32, true, false, false }, translucent, opaqueOf,
          d3dx::PixelFormat::X8R8G8B8 },
        { "32 version 5 with alpha mask", { 124, 32, false, true, false }, translucent, translucent,
          d3dx::PixelFormat::A8R8G8B8 },
        { "32 version 5 with alpha mask, top-down", { 124, 32, true, true, false }, translucent, translucent,
          d3dx::PixelFormat::A8R8G8B8 },
        { "32 version 4 with alpha mask", { 108, 32, false, true, false }, translucent, translucent,
          d3dx::PixelFormat::A8R8G8B8 },
        { "32 version 5 without masks", { 124, 32, false, false, false }, translucent, opaqueOf,
          d3dx::PixelFormat::X8R8G8B8 },
        { "16 bits 5-6-5 masks", { 40, 16, false, false, true }, kPure, kPure, d3dx::PixelFormat::R8G8B8 },
        { "8-bit palette top-down", { 40, 8, true, false, false }, kSmall, kSmall, d3dx::PixelFormat::R8G8B8 },
        { "4-bit palette", { 40, 4, false, false, false }, kSmall, kSmall, d3dx::PixelFormat::R8G8B8 },
        { "core header", { 12, 24, false, false, false }, kSmall, kSmall, d3dx::PixelFormat::R8G8B8 },
    };
    for (const Case& c : kCases)
    {
        Bytes file = MakeBmpShaped(3, 2, c.file, c.shape);
        d3dx::ImageInfo info;
        // The header read must report the real height 2, even for a top-down file whose stored
        // height is negative, along with the format that decoding honours.
        ASSERT_EQ(d3dx::ReadImageInfo(file.data(), file.size(), &info), d3dx::ImageResult::Ok) << c.name;
        EXPECT_EQ(info.width, 3) << c.name;
        EXPECT_EQ(info.height, 2) << c.name;
        EXPECT_EQ(info.format, c.format) << c.name;
        d3dx::DecodedImage image;
        ASSERT_EQ(d3dx::DecodeImage(file.data(), file.size(), Mips(1), &image), d3dx::ImageResult::Ok) << c.name;
        ExpectTexels(image.levels[0], c.expected, c.name);
    }
}

// Run-length bitmaps decode through our own reader: runs, texels given one
// by one (word-aligned), row ends, jumps (what they skip keeps index 0), the
// end of the bitmap; what runs past the image is dropped.
TEST(ImageFile, DecodesRunLengthBitmaps)
{
    const Texels kPalette = kSmall;   // index i is kSmall[i]
    // kJumped lists texels top row first, while the run-length stream fills the bottom row first.
    const Texels kJumped = { kSmall[2], kSmall[2], kSmall[2], kSmall[0], kSmall[5], kSmall[5] };
    struct Case { const char* name; int bits; Bytes data; Texels expected; };
    const Case kCases[] = {
        { "8 bits: one by one, then runs", 8,
          { 0, 3, 3, 4, 5, 0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 0, 0, 1 }, kSmall },
        { "4 bits: one by one, then runs", 4,
          { 0, 3, 0x34, 0x50, 0, 0, 2, 0x01, 1, 0x20, 0, 0, 0, 1 }, kSmall },
        { "8 bits: a jump, and a run past the row", 8,
          { 0, 2, 1, 0, 9, 5, 0, 0, 3, 2, 0, 1 }, kJumped },
    };
    for (const Case& c : kCases)
    {
        // Wraps the raw stream in a 3x2 file with kPalette. bits chooses 8-bit or 4-bit run-length
        // coding, and the 4-bit coding packs two indices per byte.
        Bytes file = MakeBmpRunLength(3, 2, c.bits, kPalette, c.data);
        d3dx::ImageInfo info;
        ASSERT_EQ(d3dx::ReadImageInfo(file.data(), file.size(), &info), d3dx::ImageResult::Ok) << c.name;
        d3dx::DecodedImage image;
        ASSERT_EQ(d3dx::DecodeImage(file.data(), file.size(), Mips(1), &image), d3dx::ImageResult::Ok) << c.name;
        ExpectTexels(image.levels[0], c.expected, c.name);
    }
}

// A layout the info call refuses is refused by the load in the same words.
TEST(ImageFile, InfoAndLoadRefuseTheSameBitmaps)
{
    struct Case { const char* name; std::function<Bytes()> make; d3dx::ImageResult expected; };
    // Each case patches a valid file at a standard BMP header offset: 30 is the compression field,
    // 22 the height, 54 the first colour mask in the larger headers, and the case name says what
    // the patch sets.
    const Case kCases[] = {
        { "run-length top-down", [] { Bytes b = MakeBmpShaped(3, 2, kSmall, { 40, 8, true, false, false });
                                      Set32(&b, 30, 1); return b; }, d3dx::ImageResult::Damaged },
        { "embedded png", [] { Bytes b = MakeBmpShaped(3, 2, kSmall, { 124, 32, false, false, false });
                               Set32(&b, 30, 5); return b; }, d3dx::ImageResult::Unsupported },
        { "mask with a gap", [] { Bytes b = MakeBmpShaped(3, 2, kSmall, { 124, 32, false, true, false });
                                  Set32(&b, 54, 0x00F0F000u); return b; }, d3dx::ImageResult::Damaged },
        { "top-down too tall", [] { Bytes b = MakeBmpShaped(3, 2, kSmall, { 40, 24, true, false, false });
                                    // A height of -20000 marks a top-down file 20000 rows tall,
                                    // which is past the size limit.
                                    Set32(&b, 22, uint32_t(-20000)); return b; }, d3dx::ImageResult::TooLarge },
        { "top-down cut short", [] { Bytes b = MakeBmpShaped(3, 2, kSmall, { 40, 24, true, false, false });
                                     b.resize(b.size() - 3); return b; }, d3dx::ImageResult::Damaged },
    };
    for (const Case& c : kCases)
    {
        Bytes file = c.make();
        d3dx::ImageInfo info;
        d3dx::DecodedImage image;
        EXPECT_EQ(d3dx::ReadImageInfo(file.data(), file.size(), &info), c.expected) << c.name;
        EXPECT_EQ(d3dx::DecodeImage(file.data(), file.size(), Mips(1), &image), c.expected) << c.name;
        // A refusal leaves no levels in the output.
        EXPECT_TRUE(image.levels.empty()) << c.name;
    }
}

TEST(ImageFile, ColourKeyTurnsOnlyExactMatchesTransparentBlack)
{
    // Only the first texel is exactly opaque magenta. The second differs by one in green and the
    // third differs only in alpha, so both stay unchanged.
    Texels texels = { 0xFFFF00FFu, 0xFFFF01FFu, 0x80FF00FFu, 0xFF000000u };
    d3dx::DecodeOptions options = Mips(1);
    options.colourKey = d3dx::kColourKeyMagenta;
    ExpectTexels(Decode(MakePng(2, 2, texels), options).levels[0],
                 { 0x00000000u, 0xFFFF01FFu, 0x80FF00FFu, 0xFF000000u }, "magenta key");
    // With the black key, only the opaque black texel is cleared.
    options.colourKey = d3dx::kColourKeyBlack;
    ExpectTexels(Decode(MakePng(2, 2, texels), options).levels[0],
                 { 0xFFFF00FFu, 0xFFFF01FFu, 0x80FF00FFu, 0x00000000u }, "black key");
    options.colourKey = d3dx::kColourKeyNone;
    ExpectTexels(Decode(MakePng(2, 2, texels), options).levels[0], texels, "no key");
}

TEST(ImageFile, ColourKeyAppliesBeforeTheMipChainIsFiltered)
{
    // A magenta half and a white half: keyed magenta averages in as transparent black.
    Texels texels = { 0xFFFF00FFu, 0xFFFFFFFFu, 0xFFFF00FFu, 0xFFFFFFFFu };
    d3dx::DecodeOptions options;
    options.colourKey = d3dx::kColourKeyMagenta;
    // Default options build the full chain: 2x2, then 1x1.
    d3dx::DecodedImage image = Decode(MakeBmp(2, 2, texels, 24), options);
    ASSERT_EQ(image.levels.size(), 2u);
    // Keyed texels become 0x00000000 and white is 0xFFFFFFFF, so each channel averages (0 + 255) /
    // 2 = 127.5, which appears as 0x80.
    ExpectTexels(image.levels[1], { 0x80808080u }, "keyed 1x1");
}

TEST(ImageFile, BuildsTheMipChainAskedForWithABoxFilter)
{
    Texels texels(16);
    for (int i = 0; i < 16; ++i)
        texels[i] = 0xFF000000u | uint32_t(i * 16);   // blue 0, 16, ... 240
    struct Case { uint32_t asked; size_t levels; };
    // A 4x4 image has three levels (4, 2, 1). Both 0 and D3DX_DEFAULT ask for the whole chain, and
    // 9 is capped at three.
    const Case kCases[] = { { 0, 3 }, { D3DX_DEFAULT, 3 }, { 1, 1 }, { 2, 2 }, { 9, 3 } };
    for (const Case& c : kCases)
        EXPECT_EQ(Decode(MakeTga(4, 4, texels, true), Mips(c.asked)).levels.size(), c.levels) << c.asked;
    d3dx::DecodedImage image = Decode(MakeTga(4, 4, texels, true), Mips(0));
    // Top-left 2x2 of level 1 covers blues 0, 16, 64, 80; the 1x1 is the mean of all.
    EXPECT_EQ(TexelAt(image.levels[1].texels, 2, 0, 0), 0xFF000028u);
    // The bottom-right 2x2 covers blues 160, 176, 224 and 240, whose mean of 200 is 0xC8. The
    // top-left mean of 0, 16, 64 and 80 is 40, which is 0x28.
    EXPECT_EQ(TexelAt(image.levels[1].texels, 2, 1, 1), 0xFF0000C8u);
    // All sixteen blues sum to 1920, a mean of 120, which is 0x78.
    EXPECT_EQ(TexelAt(image.levels[2].texels, 1, 0, 0), 0xFF000078u);
}

TEST(ImageFile, ChainOfANonPowerOfTwoImageHalvesEachSideDownToOne)
{
    Texels texels(5 * 3, 0xFF204060u);
    d3dx::DecodedImage image = Decode(MakeBmp(5, 3, texels, 32), Mips(0));
    // Each side halves with rounding down but never drops below one: 5 goes to 2 then 1, and 3
    // goes to 1 then 1.
    const int sides[][2] = { { 5, 3 }, { 2, 1 }, { 1, 1 } };
    ASSERT_EQ(image.levels.size(), 3u);
    for (size_t l = 0; l < 3; ++l)
    {
        EXPECT_EQ(image.levels[l].width, sides[l][0]);
        EXPECT_EQ(image.levels[l].height, sides[l][1]);
        // A flat colour stays the same colour at every level.
        EXPECT_EQ(TexelAt(image.levels[l].texels, image.levels[l].width, 0, 0), 0xFF204060u) << l;
    }
}

TEST(ImageFile, ResamplesToTheSizeAskedFor)
{
    Texels texels = { 0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u };
    d3dx::DecodeOptions options = Mips(1);
    options.width = 4;
    options.height = 4;
    d3dx::DecodedImage image = Decode(MakePng(2, 2, texels), options);
    ASSERT_EQ(image.levels[0].width, 4);
    // Enlarging 2x2 to 4x4, the three checks match each texel copying source texel (x / 2, y / 2):
    // (1, 1) from black, (3, 0) from blue and (2, 3) from red.
    EXPECT_EQ(TexelAt(image.levels[0].texels, 4, 1, 1), 0xFF000000u);
    EXPECT_EQ(TexelAt(image.levels[0].texels, 4, 3, 0), 0xFF0000FFu);
    EXPECT_EQ(TexelAt(image.levels[0].texels, 4, 2, 3), 0xFFFF0000u);
    options.width = 1;
    options.height = 1;
    // Shrinking to 1x1 averages all four texels. Each colour channel has one 255 out of four, so
    // 63.75 rounds to 0x40, and alpha stays 0xFF.
    ExpectTexels(Decode(MakePng(2, 2, texels), options).levels[0], { 0xFF404040u }, "shrunk");
}

TEST(ImageFile, DdsFilesDecodeThroughOurReaderAndKeepTheirLevels)
{
    // The five texels that follow fill a 2x2 top level and a 1x1 second level.
    Bytes file = MakeDdsHeader(2, 2, 2, 0, true, false);
    for (uint32_t t : { 0xFFFF00FFu, 0x11223344u, 0x55667788u, 0x99AABBCCu, 0xFF010203u })
        Put32(&file, t);
    d3dx::DecodeOptions options;
    // kMipLevelsFromFile keeps the levels the file stores. The colour key still applies and clears
    // the opaque magenta first texel, and the stored 1x1 is kept rather than computed from level
    // 0.
    options.mipLevels = d3dx::kMipLevelsFromFile;
    options.colourKey = d3dx::kColourKeyMagenta;
    d3dx::DecodedImage image = Decode(file, options);
    EXPECT_EQ(image.source.fileType, d3dx::ImageFileType::Dds);
    ASSERT_EQ(image.levels.size(), 2u);
    ExpectTexels(image.levels[0], { 0u, 0x11223344u, 0x55667788u, 0x99AABBCCu }, "dds top");
    ExpectTexels(image.levels[1], { 0xFF010203u }, "dds level stored in the file, not filtered");
}

TEST(ImageFile, RefusesDamagedFilesBeforeDecodingWithOneLogLine)
{
    struct Case { const char* name; std::function<Bytes()> make; d3dx::ImageResult expected; };
    const Case kCases[] = {
        { "empty", [] { return Bytes(); }, d3dx::ImageResult::UnknownFormat },
        { "text", [] { Bytes b(40, 'x'); return b; }, d3dx::ImageResult::UnknownFormat },
        { "bmp cut short", [] { Bytes b = MakeBmp(3, 2, kSmall, 24); b.resize(b.size() - 4); return b; },
          d3dx::ImageResult::Damaged },
        { "bmp huge", [] { Bytes b = MakeBmp(3, 2, kSmall, 24); Set32(&b, 18, 100000); return b; },
          d3dx::ImageResult::TooLarge },
        { "bmp too many texels", [] { Bytes b = MakeBmp(3, 2, kSmall, 24); Set32(&b, 18, 16384); Set32(&b, 22, 16384); return b; },
          d3dx::ImageResult::TooLarge },
        { "bmp zero width", [] { Bytes b = MakeBmp(3, 2, kSmall, 24); Set32(&b, 18, 0); return b; },
          d3dx::ImageResult::Damaged },
        { "bmp odd bits", [] { Bytes b = MakeBmp(3, 2, kSmall, 24); b[28] = 7; return b; }, d3dx::ImageResult::Damaged },
        { "bmp data offset past end", [] { Bytes b = MakeBmp(3, 2, kSmall, 24); Set32(&b, 10, 5000); return b; },
          d3dx::ImageResult::Damaged },
        { "tga cut short", [] { Bytes b = MakeTga(3, 2, kSmall, true); b.pop_back(); return b; },
          d3dx::ImageResult::Damaged },
        { "tga unknown type", [] { Bytes b = MakeTga(3, 2, kSmall, true); b[2] = 5; return b; },
          d3dx::ImageResult::UnknownFormat },
        { "png header only", [] { Bytes b = MakePng(3, 2, kSmall); b.resize(33); return b; }, d3dx::ImageResult::Damaged },
        { "png bad crc", [] { Bytes b = MakePng(3, 2, kSmall); b[40] ^= 0xFF; return b; }, d3dx::ImageResult::Damaged },
        { "png huge", [] { Bytes b = MakePng(3, 2, kSmall); b[16] = 0x7F; return b; }, d3dx::ImageResult::TooLarge },
        { "jpeg without frame", [] { return Bytes{ 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0, 0, 0xFF, 0xD9 }; },
          d3dx::ImageResult::Damaged },
        { "jpeg frame cut short", [] { return Bytes{ 0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 8, 0, 16, 0 }; },
          d3dx::ImageResult::Damaged },
        { "dds damaged", [] { Bytes b = MakeDdsHeader(4, 4, 1, 0, true, false); return b; }, d3dx::ImageResult::Damaged },
    };
    for (const Case& c : kCases)
    {
        Bytes file = c.make();
        LogCapture log;
        d3dx::DecodedImage image;
        EXPECT_EQ(d3dx::LoadImageMemory(file.data(), file.size(), "broken", d3dx::DecodeOptions(), &image), c.expected)
            << c.name;
        // Every refusal must leave the image empty and write exactly one log line, whatever the
        // cause.
        EXPECT_TRUE(image.levels.empty()) << c.name;
        EXPECT_EQ(log.Count(), 1u) << c.name;
    }
}

TEST(ImageFile, RefusesASizeBeyondTheLargestSide)
{
    Bytes file = MakePng(3, 2, kSmall);
    d3dx::DecodeOptions options;
    options.width = 20000;
    d3dx::DecodedImage image;
    // The asked width is past the largest side, so the options themselves are refused as
    // BadArgument, not the file.
    EXPECT_EQ(d3dx::DecodeImage(file.data(), file.size(), options, &image), d3dx::ImageResult::BadArgument);
}

TEST(ImageFile, LoadsAndDescribesFilesByTheirGamePath)
{
    TempRoot root;
    Bytes tga = MakeTga(3, 2, kSmall, false);
    // The file is written with mixed case and forward slashes, then found through a lower-case
    // path with backslashes ending in .TGA, so lookup ignores both case and separator.
    root.WriteFile("Data/Textures/Gui/Icon.tga", std::string(tga.begin(), tga.end()));
    d3dx::ImageInfo info;
    ASSERT_EQ(d3dx::GetImageInfoFromFile("data\\textures\\gui\\icon.TGA", &info), d3dx::ImageResult::Ok);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.format, d3dx::PixelFormat::A8R8G8B8);
    d3dx::DecodedImage image;
    ASSERT_EQ(d3dx::LoadImageFile("data\\textures\\gui\\icon.TGA", Mips(1), &image), d3dx::ImageResult::Ok);
    ExpectTexels(image.levels[0], kSmall, "from disk");

    LogCapture log;
    EXPECT_EQ(d3dx::LoadImageFile("data\\textures\\gui\\missing.tga", Mips(1), &image), d3dx::ImageResult::CannotOpen);
    EXPECT_EQ(d3dx::GetImageInfoFromFile("data\\textures\\gui\\missing.tga", &info), d3dx::ImageResult::CannotOpen);
    // Each of the two failed lookups, load and info, logs one line.
    EXPECT_EQ(log.Count(), 2u);
}

TEST(ImageFile, DecodeIsQuietAndSafeOnALoaderThread)
{
    LogCapture log;
    Bytes good = MakePng(3, 2, kSmall), bad(64, 0x55);
    d3dx::DecodedImage first, second;
    d3dx::ImageResult badResult = d3dx::ImageResult::Ok;
    // The loader thread decodes a good PNG and 64 bytes of junk while the main thread decodes
    // BMPs, so decodes run on both threads at once.
    std::thread loader([&] {
        for (int i = 0; i < 20; ++i)
        {
            d3dx::DecodeImage(good.data(), good.size(), d3dx::DecodeOptions(), &first);
            badResult = d3dx::DecodeImage(bad.data(), bad.size(), d3dx::DecodeOptions(), &second);
        }
    });
    for (int i = 0; i < 20; ++i)
        Decode(MakeBmp(3, 2, kSmall, 24));
    loader.join();
    ExpectTexels(first.levels[0], kSmall, "loader thread");
    // The junk is refused, yet DecodeImage writes nothing to the log on either thread, unlike
    // LoadImageMemory and the file loaders, which log one line per refusal.
    EXPECT_NE(badResult, d3dx::ImageResult::Ok);
    EXPECT_EQ(log.Count(), 0u);
}
