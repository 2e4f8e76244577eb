// WAV images: the PCM forms the layer plays are read, everything else is
// refused with a reason, and no size from the file reaches past its end.
#include "platform/audio/WaveFile.h"
#include "tests/platform/audio/AudioFixture.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

namespace
{
    bool Parse(const std::string& image, audio::WaveData* data)
    {
        // The reason string is discarded; these tests check only whether parsing succeeds.
        const char* error = "";
        return audio::ParseWave(reinterpret_cast<const uint8_t*>(image.data()), image.size(), data, &error);
    }

    // Takes the image by value, so each case patches its own copy and the good image stays intact.
    std::string Patched(std::string image, size_t at, uint8_t value)
    {
        image[at] = static_cast<char>(value);
        return image;
    }
}

TEST(WaveFile, ReadsMonoAndStereoOf8And16Bits)
{
    struct Case { int channels, bits; };
    for (Case c : { Case{ 1, 16 }, Case{ 2, 16 }, Case{ 1, 8 }, Case{ 2, 8 } })
    {
        audio::WaveData data;
        ASSERT_TRUE(Parse(audiotest::ToneWave(440, 0.01, 8000, c.channels, c.bits), &data)) << c.channels << " " << c.bits;
        EXPECT_EQ(data.format.channels, c.channels);
        EXPECT_EQ(data.format.bitsPerSample, c.bits);
        EXPECT_EQ(data.format.sampleRate, 8000u);
        // 0.01 s at 8000 Hz is 80 frames, so for example stereo 16-bit data is 80 × 2 × 2 = 320
        // bytes.
        EXPECT_EQ(data.samples.size(), 80u * c.channels * c.bits / 8);
    }
}

TEST(WaveFile, RefusesWhatItCannotPlay)
{
    const std::string good = audiotest::ToneWave(440, 0.01, 8000);
    // Offsets follow the 44-byte header that ToneWave writes: 20 format tag, 22 channel count, 24
    // to 27 sample rate (8000 is 0x1F40, so zeroing bytes 24 to 26 makes it 0), 34 bits per
    // sample, and 19 the high byte of the format chunk size, which makes it 0x7F000010.
    const struct { const char* what; std::string image; } cases[] = {
        { "empty", "" },
        { "not RIFF", "RIFX" + good.substr(4) },
        { "not PCM", Patched(good, 20, 3) },
        { "three channels", Patched(good, 22, 3) },
        { "12 bits", Patched(good, 34, 12) },
        { "rate 0", Patched(Patched(Patched(good, 24, 0), 25, 0), 26, 0) },
        { "data longer than the file", good.substr(0, good.size() - 10) },
        { "cut inside the header", good.substr(0, 30) },
        { "format chunk larger than the file", Patched(good, 19, 0x7f) },
    };
    for (const auto& c : cases)
    {
        audio::WaveData data;
        EXPECT_FALSE(Parse(c.image, &data)) << c.what;
    }
}

TEST(WaveFile, ReaderStreamsWholeFramesAndRewinds)
{
    TempRoot root;
    // 0.1 s at 8000 Hz is 800 frames; stereo 16-bit frames are 4 bytes, so the data is 3200 bytes.
    root.WriteFile("data/a.wav", audiotest::ToneWave(440, 0.1, 8000, 2, 16));   // 800 frames of 4 bytes
    audio::WaveReader reader;
    // Upper case and a backslash still find data/a.wav, so the lookup folds case and separators.
    ASSERT_TRUE(reader.Open("DATA\\A.WAV"));
    uint8_t block[1001];
    size_t total = 0, got;
    while ((got = reader.Read(block, sizeof(block))) > 0)
    {
        EXPECT_EQ(got % 4, 0u);
        total += got;
    }
    EXPECT_EQ(total, 3200u);
    ASSERT_TRUE(reader.Rewind());
    // The 1001-byte buffer is not a multiple of 4, so Read returns only whole frames: 1000 bytes,
    // 250 frames.
    EXPECT_EQ(reader.Read(block, sizeof(block)), 1000u);
    EXPECT_FALSE(reader.Open("data\\missing.wav"));
}
