/*
 * Saves a padded BGRA test surface with d3dx::SaveSurfaceToFile in each file type and reads it
 * back with d3dx::LoadImageFile to compare texels. Lossless types must match exactly, with alpha
 * forced opaque where the surface has no alpha. JPEG must stay within a small per-channel
 * tolerance. Bad inputs must fail with exactly one log line and leave no file behind. Each test
 * sets up a TempRoot before touching any files.
 */
#include "platform/d3d9/ImageFile.h"
#include "platform/d3d9/SurfaceSave.h"
#include "platform/system/Paths.h"
#include "tests/platform/d3d9/ImageFixtures.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace fixtures;

namespace
{
    // 16x8 in four flat 8x4 quadrants with alpha 0x80 in the top half, in
    // rows padded to 80 bytes as a locked surface may be.
    const int kWidth = 16, kHeight = 8, kPitch = 80;
    // The top-half quadrants have alpha 0x80 and the bottom ones are opaque.
    const uint32_t kQuadrants[4] = { 0x80C02010u, 0x8010C020u, 0xFF2010C0u, 0xFFF0F0F0u };

    // Quadrant index is (y / 4) * 2 + x / 8; for example, (13, 6) gives 1 * 2 + 1 = 3, which is
    // 0xFFF0F0F0.
    uint32_t Expected(int x, int y) { return kQuadrants[(y / 4) * 2 + x / 8]; }

    std::vector<uint8_t> MakeSurfaceBytes()
    {
        // A row holds 16 * 4 = 64 bytes, so each 80-byte row has 16 padding bytes left at 0xEE. A
        // saver that reads the padding would show wrong texels.
        std::vector<uint8_t> bytes(size_t(kPitch) * kHeight, 0xEE);
        // Byte c of a texel takes bits 8c to 8c+7 of the value, so the bytes in memory run blue,
        // green, red, alpha.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 4; ++c)
                    bytes[size_t(y) * kPitch + x * 4 + c] = uint8_t(Expected(x, y) >> (8 * c));
        return bytes;
    }

    d3dx::DecodedImage Reload(const char* path)
    {
        d3dx::DecodeOptions options;
        // Asking for one mip level lets the tests require exactly one decoded level.
        options.mipLevels = 1;
        d3dx::DecodedImage image;
        EXPECT_EQ(d3dx::LoadImageFile(path, options, &image), d3dx::ImageResult::Ok) << path;
        return image;
    }
}

TEST(SurfaceSave, LosslessFormatsRoundTripTexelForTexel)
{
    TempRoot root;
    // The folder is created first because saving into a missing folder fails, as the failure test
    // shows.
    ASSERT_TRUE(sys::CreateDirectories("data\\screenshots"));
    std::vector<uint8_t> bytes = MakeSurfaceBytes();
    // hasAlpha marks the surface alpha as meaningful, and alphaKept says whether the reload should
    // return it. BMP and the alpha-less PNG come back opaque.
    struct Case { const char* path; d3dx::SaveFileType type; bool hasAlpha; bool alphaKept; };
    const Case kCases[] = {
        { "data\\screenshots\\Shot0.bmp", d3dx::SaveFileType::Bmp, false, false },
        { "data\\screenshots\\Shot1.png", d3dx::SaveFileType::Png, true, true },
        { "data\\screenshots\\Shot2.png", d3dx::SaveFileType::Png, false, false },
        { "data\\screenshots\\Shot3.tga", d3dx::SaveFileType::Tga, true, true },
        { "data\\screenshots\\Shot4.dds", d3dx::SaveFileType::Dds, true, true },
    };
    for (const Case& c : kCases)
    {
        d3dx::SurfaceTexels surface;
        surface.width = kWidth;
        surface.height = kHeight;
        surface.pitch = kPitch;
        surface.bgra = bytes.data();
        surface.hasAlpha = c.hasAlpha;
        ASSERT_TRUE(d3dx::SaveSurfaceToFile(c.path, c.type, surface)) << c.path;
        d3dx::DecodedImage image = Reload(c.path);
        ASSERT_EQ(image.levels.size(), 1u) << c.path;
        EXPECT_EQ(image.levels[0].width, kWidth);
        EXPECT_EQ(image.levels[0].height, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                // For BMP at (0, 0): 0x80C02010 | 0xFF000000 = 0xFFC02010.
                uint32_t want = c.alphaKept ? Expected(x, y) : (Expected(x, y) | 0xFF000000u);
                ASSERT_EQ(TexelAt(image.levels[0].texels, kWidth, x, y), want) << c.path << " at " << x << "," << y;
            }
    }
}

TEST(SurfaceSave, JpegKeepsColoursCloseAndTheImageUpright)
{
    TempRoot root;
    std::vector<uint8_t> bytes = MakeSurfaceBytes();
    d3dx::SurfaceTexels surface;
    surface.width = kWidth;
    surface.height = kHeight;
    surface.pitch = kPitch;
    surface.bgra = bytes.data();
    ASSERT_TRUE(d3dx::SaveSurfaceToFile("Shot.jpg", d3dx::SaveFileType::Jpg, surface));
    // The file is saved as Shot.jpg and loaded as shot.JPG, so the test expects the load to find
    // it despite the different case in both the name and the extension.
    d3dx::DecodedImage image = Reload("shot.JPG");
    ASSERT_EQ(image.levels.size(), 1u);
    EXPECT_EQ(image.source.fileType, d3dx::ImageFileType::Jpeg);
    // Texels away from the quadrant edges, per channel, alpha always opaque.
    for (int y : { 1, 6 })
        for (int x : { 2, 13 })
        {
            // The sample points are at least two texels from the inner quadrant edges at x = 8 and
            // y = 4.
            uint32_t got = TexelAt(image.levels[0].texels, kWidth, x, y), want = Expected(x, y);
            EXPECT_EQ(got >> 24, 0xFFu);
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 12)
                    << x << "," << y << " channel " << shift;
        }
}

TEST(SurfaceSave, FailuresLogOneLineAndWriteNothing)
{
    TempRoot root;
    std::vector<uint8_t> bytes = MakeSurfaceBytes();
    d3dx::SurfaceTexels good;
    good.width = kWidth;
    good.height = kHeight;
    good.pitch = kPitch;
    good.bgra = bytes.data();
    d3dx::SurfaceTexels noTexels = good, narrowPitch = good;
    noTexels.bgra = nullptr;
    // A pitch of 63 is one byte short of the 64-byte row.
    narrowPitch.pitch = kWidth * 4 - 1;
    // SaveFileType(5) is not one of the types the other tests use.
    struct Case { const char* name; const char* path; d3dx::SaveFileType type; d3dx::SurfaceTexels surface; };
    const Case kCases[] = {
        { "no texels", "a.png", d3dx::SaveFileType::Png, noTexels },
        { "pitch shorter than a row", "b.png", d3dx::SaveFileType::Png, narrowPitch },
        { "unknown type", "c.ppm", d3dx::SaveFileType(5), good },
        { "missing folder", "no\\such\\folder\\d.png", d3dx::SaveFileType::Png, good },
        { "missing folder for dds", "no\\such\\folder\\e.dds", d3dx::SaveFileType::Dds, good },
    };
    for (const Case& c : kCases)
    {
        // A fresh LogCapture for each case, so Count covers only that case's save.
        LogCapture log;
        EXPECT_FALSE(d3dx::SaveSurfaceToFile(c.path, c.type, c.surface)) << c.name;
        EXPECT_EQ(log.Count(), 1u) << c.name;
        EXPECT_FALSE(sys::FileExists(c.path)) << c.name;
    }
}
