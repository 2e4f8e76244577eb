// The video layer: the row conversions and the texture sizing, the frame
// hand-over between the decoder thread and the main thread, and whole clips
// made by the test with libavcodec's MPEG-1 encoder played into a texture.
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoFrame.h"
#include "platform/video/VideoTexture.h"

#include "platform/system/Log.h"
#include "platform/system/Paths.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/TempRoot.h"
#include "tools/fixtures/VideoClip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Log lines gathered by Collect; SetUp empties the list before each fixture test.
    std::vector<std::string> s_Lines;
    void Collect(const char* line) { s_Lines.emplace_back(line); }

    // A row of `width` distinct pixels in blue, green, red order.
    std::vector<uint8_t> PatternRow(int width)
    {
        // Sized by SourceRowBytes, so the row includes any padding past width * 3; the 0xEE fill
        // leaves that padding recognisable.
        std::vector<uint8_t> row(static_cast<size_t>(video::SourceRowBytes(width)), 0xEE);
        for (int x = 0; x < width; ++x)
        {
            // Values wrap modulo 256 once x grows (x * 13 + 1 passes 255 at x = 20), which the
            // expectation mirrors with its & 0xFF masks.
            row[x * 3 + 0] = static_cast<uint8_t>(x * 7);
            row[x * 3 + 1] = static_cast<uint8_t>(x * 13 + 1);
            row[x * 3 + 2] = static_cast<uint8_t>(255 - x);
        }
        return row;
    }

    // A clip whose every frame is one colour (red, green, blue).
    bool WriteSolidClip(const char* path, int width, int height, int frames, uint8_t r, uint8_t g, uint8_t b)
    {
        // Every frame is painted alike at 25 frames per second; the frame number is ignored.
        return fixtures::WriteMpegClip(path, width, height, frames, 25, [=](int, std::vector<uint8_t>& rgb) {
            // The i + 2 bound keeps a trailing incomplete triple from being written past the
            // buffer.
            for (size_t i = 0; i + 2 < rgb.size(); i += 3)
                rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
        });
    }

    // Polls every 10 ms for at most 5 s and returns the last check, so success on the final poll
    // still counts.
    bool WaitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }

    class VideoTextureTest : public ::testing::Test
    {
    protected:
        // Each test gets its own temporary data root and log capture; the recording backend needs
        // no real graphics device.
        void SetUp() override
        {
            sys::SetDataRoot(m_Root.Path());
            s_Lines.clear();
            sys::SetLogSink(&Collect);
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
        }
        // Releasing here also covers a test that stopped half-way, so no decoder thread outlives
        // it; the sink is detached so later tests do not write into s_Lines.
        void TearDown() override
        {
            ReleaseVideoTexture();
            sys::SetLogSink(nullptr);
        }
        TempRoot            m_Root;
        CGraphicsTestDevice m_Device;
    };
}

TEST(VideoFrame, RowsExpandToOpaqueX8R8G8B8WithTheTailOneByOne)
{
    // 320 is a multiple of four, while 321, 1, 3 and 5 leave one to three pixels after the last
    // group of four, which the conversion handles one by one.
    for (int width : { 320, 321, 1, 3, 4, 5 })
    {
        const std::vector<uint8_t> row = PatternRow(width);
        // One extra slot holding a sentinel catches any write past the row.
        std::vector<uint32_t> out(static_cast<size_t>(width) + 1, 0xDEADBEEFu);
        video::ConvertRowToX8R8G8B8(row.data(), out.data(), width);
        for (int x = 0; x < width; ++x)
        {
            // Byte 2 becomes red, byte 1 green, byte 0 blue, with the top byte set to 0xFF; for x
            // = 1 the bytes 7, 14, 254 give 0xFFFE0E07.
            const uint32_t expected = 0xFF000000u | (static_cast<uint32_t>(255 - x) & 0xFF) << 16 |
                                      (static_cast<uint32_t>(x * 13 + 1) & 0xFF) << 8 | (static_cast<uint32_t>(x * 7) & 0xFF);
            ASSERT_EQ(out[x], expected) << "width " << width << " pixel " << x;
        }
        EXPECT_EQ(out[width], 0xDEADBEEFu) << "nothing written past the row, width " << width;
    }
    // 320 * 3 = 960 is already a multiple of four; 321 * 3 = 963 rounds up to 964.
    EXPECT_EQ(video::SourceRowBytes(320), 960);
    EXPECT_EQ(video::SourceRowBytes(321), 964);
}

TEST(VideoFrame, PacksA1R5G5B5WithTheTopBitSet)
{
    struct Case { uint8_t r, g, b; uint16_t packed; };
    // Each channel keeps its top five bits: for 8, 16, 24 that is 1, 2, 3, giving 0x8000 | 1 << 10
    // | 2 << 5 | 3 = 0x8443; 7 drops to zero in all three.
    const Case kCases[] = {
        { 0, 0, 0, 0x8000 }, { 255, 255, 255, 0xFFFF }, { 255, 0, 0, 0xFC00 }, { 0, 255, 0, 0x83E0 },
        { 0, 0, 255, 0x801F }, { 8, 16, 24, 0x8443 }, { 7, 7, 7, 0x8000 },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(video::PackA1R5G5B5(c.r, c.g, c.b), c.packed) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    // Source bytes are blue, green, red, so the first pixel is pure blue and the second pure red.
    const uint8_t bgr[6] = { 255, 0, 0, 0, 0, 255 };   // blue, then red
    uint16_t out[2] = {};
    video::ConvertRowToA1R5G5B5(bgr, out, 2);
    EXPECT_EQ(out[0], 0x801F);
    EXPECT_EQ(out[1], 0xFC00);
}

TEST(VideoFrame, SizesTexturesToPowersOfTwoOnlyWhenAsked)
{
    struct Case { int w, h; bool pow2; int tw, th; };
    // Rounding goes up to the next power of two for each side on its own: 257 becomes 512, 3
    // becomes 4, and 1 becomes 2.
    const Case kCases[] = {
        { 320, 240, true, 512, 256 }, { 320, 240, false, 320, 240 }, { 1, 1, true, 2, 2 },
        { 256, 256, true, 256, 256 }, { 257, 3, true, 512, 4 },
    };
    for (const Case& c : kCases)
    {
        int tw = 0, th = 0;
        video::TextureSizeFor(c.w, c.h, c.pow2, &tw, &th);
        EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(th, c.th) << c.w << "x" << c.h;
    }
}

TEST(VideoFrame, ExchangeRefusesFramesShorterThanTheirRows)
{
    video::CVideoFrameExchange exchange;
    // A 320 x 240 frame whose 960-byte stride equals its row width in bytes.
    std::vector<uint8_t> rows(960 * 240, 7);
    // Each refusal leaves nothing to take: a buffer one byte short, a stride shorter than 320 * 3,
    // and a zero width.
    EXPECT_FALSE(exchange.Publish(rows.data(), rows.size() - 1, 320, 240, 960));
    EXPECT_FALSE(exchange.Publish(rows.data(), rows.size(), 320, 240, 900));    // stride below the row
    EXPECT_FALSE(exchange.Publish(rows.data(), rows.size(), 0, 240, 960));
    video::VideoFrame frame;
    EXPECT_FALSE(exchange.TakeNewest(&frame));
    ASSERT_TRUE(exchange.Publish(rows.data(), rows.size(), 320, 240, 960));
    ASSERT_TRUE(exchange.TakeNewest(&frame));
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.rows.size(), rows.size());
    EXPECT_FALSE(exchange.TakeNewest(&frame)) << "the same frame is not taken twice";
}

TEST_F(VideoTextureTest, MissingFileIsOneLogLineAndNoPicture)
{
    // A missing file fails at once: no texture, no decoder thread, and exactly one log line naming
    // the file.
    EXPECT_EQ(InitVideoTexture(m_Device.Device(), "data\\videos\\testvid1.mpeg"), video::VFW_E_NOT_FOUND);
    EXPECT_EQ(GetVideoTexture(), nullptr);
    EXPECT_EQ(VideoDecoderThreadCount(), 0);
    ASSERT_EQ(s_Lines.size(), 1u);
    EXPECT_NE(s_Lines[0].find("testvid1.mpeg"), std::string::npos) << s_Lines[0];
    // Updating without an open video must be harmless.
    UpdateVideoTexture();   // nothing to update, nothing breaks
}

TEST_F(VideoTextureTest, FileThatIsNoVideoIsRefused)
{
    m_Root.WriteFile("data/videos/junk.mpeg", "this is not a video at all, only words");
    // Any failing result is accepted; the checks after it require that nothing is left behind and
    // exactly one line was logged.
    EXPECT_TRUE(FAILED(InitVideoTexture(m_Device.Device(), "data\\videos\\junk.mpeg")));
    EXPECT_EQ(GetVideoTexture(), nullptr);
    EXPECT_EQ(VideoDecoderThreadCount(), 0);
    EXPECT_EQ(s_Lines.size(), 1u);
}

TEST_F(VideoTextureTest, ReopeningLeavesOneDecoderThread)
{
    // A hundred frames keep the first decoder busy while the second open happens.
    ASSERT_TRUE(WriteSolidClip("data\\videos\\long.mpeg", 64, 48, 100, 200, 40, 40));
    ASSERT_EQ(InitVideoTexture(m_Device.Device(), "data\\videos\\long.mpeg"), S_OK);
    EXPECT_EQ(VideoDecoderThreadCount(), 1);
    ASSERT_EQ(InitVideoTexture(m_Device.Device(), "data\\videos\\long.mpeg"), S_OK);
    EXPECT_EQ(VideoDecoderThreadCount(), 1);
    ReleaseVideoTexture();
    // Release ends the one remaining decoder.
    EXPECT_EQ(VideoDecoderThreadCount(), 0);
    // Reopening an open video logs nothing.
    EXPECT_TRUE(s_Lines.empty());
}

TEST_F(VideoTextureTest, DecodedFrameReachesTheTextureWithItsColours)
{
    // An odd-width-by-four clip exercises the conversion's tail on every row.
    ASSERT_TRUE(WriteSolidClip("data\\videos\\clip.mpeg", 66, 48, 10, 30, 200, 60));
    // The solid colour 30, 200, 60 is 0x1E, 0xC8, 0x3C, the expected pixel below.
    ASSERT_EQ(InitVideoTexture(m_Device.Device(), "data\\videos\\clip.mpeg"), S_OK);
    IDirect3DTexture9* texture = GetVideoTexture();
    ASSERT_NE(texture, nullptr);
    // Waiting for the decoder to finish means a decoded frame has been handed over before
    // UpdateVideoTexture copies it.
    ASSERT_TRUE(WaitFor([] { return !IsVideoDecoding(); }));
    UpdateVideoTexture();
    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    // Row 24 is the middle of 48; 66 = 16 * 4 + 2, so pixels 64 and 65 come from the conversion's
    // tail.
    for (int x : { 0, 33, 64, 65 })   // the centre, and the edge pixels past the last group of four
    {
        // Pitch is in bytes, so dividing by four indexes 32-bit pixels.
        const uint32_t pixel = static_cast<const uint32_t*>(locked.pBits)[24 * locked.Pitch / 4 + x];
        EXPECT_TRUE(ColorNear(pixel, 0xFF1EC83Cu, 12)) << std::hex << pixel << " at x " << std::dec << x;
    }
    texture->UnlockRect(0);
    EXPECT_TRUE(s_Lines.empty());
}
