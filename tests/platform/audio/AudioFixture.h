// tests/platform/audio/AudioFixture.h
//
// Small helpers for the sound tests: WAV images made in memory, the loopback
// output switched on for one test, and the loudness of what it renders.
#pragma once

#include "platform/audio/AudioDevice.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace audiotest
{
    // A mono 16-bit PCM WAV image of a sine tone.
    inline std::string ToneWave(double frequency, double seconds, int rate = 22050, int channels = 1, int bits = 16)
    {
        int frames = static_cast<int>(seconds * rate);
        int bytesPerFrame = channels * bits / 8;
        std::string out;
        auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i))); };
        auto u16 = [&](uint16_t v) { out.push_back(static_cast<char>(v)); out.push_back(static_cast<char>(v >> 8)); };
        out += "RIFF";
        u32(36 + frames * bytesPerFrame);
        out += "WAVEfmt ";
        u32(16);
        u16(1);
        u16(static_cast<uint16_t>(channels));
        u32(rate);
        u32(rate * bytesPerFrame);
        u16(static_cast<uint16_t>(bytesPerFrame));
        u16(static_cast<uint16_t>(bits));
        out += "data";
        u32(frames * bytesPerFrame);
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
            {
                double value = 0.7 * std::sin(2.0 * 3.14159265 * frequency * i / rate);
                if (bits == 16)
                    u16(static_cast<uint16_t>(static_cast<int16_t>(value * 32000.0)));
                else
                    out.push_back(static_cast<char>(static_cast<uint8_t>(128 + value * 120.0)));
            }
        return out;
    }

    // Every engine initialised while this lives renders into memory.
    struct LoopbackOutput
    {
        LoopbackOutput() { audio::SetLoopbackOutput(true); }
        ~LoopbackOutput() { audio::SetLoopbackOutput(false); }
    };

    struct DeviceFailure
    {
        DeviceFailure() { audio::SetDeviceFailure(true); }
        ~DeviceFailure() { audio::SetDeviceFailure(false); }
    };

    struct Loudness
    {
        double left = 0.0, right = 0.0;
        double Both() const { return std::sqrt((left * left + right * right) / 2.0); }
    };

    // Renders `ms` milliseconds from the loopback device; RMS per channel.
    inline Loudness Render(int ms)
    {
        int frames = audio::kLoopbackRate * ms / 1000;
        std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
        Loudness loudness;
        if (!audio::RenderLoopback(samples.data(), frames))
            return loudness;
        for (int i = 0; i < frames; ++i)
        {
            loudness.left += double(samples[2 * i]) * samples[2 * i];
            loudness.right += double(samples[2 * i + 1]) * samples[2 * i + 1];
        }
        loudness.left = std::sqrt(loudness.left / frames);
        loudness.right = std::sqrt(loudness.right / frames);
        return loudness;
    }

    const double kAudible = 1000.0;   // RMS of a clearly heard tone is several thousand
    const double kSilent = 30.0;

    // Waits, at most two seconds, for a condition that the layer's thread brings about.
    template <typename Condition>
    bool WaitFor(Condition condition)
    {
        for (int i = 0; i < 400; ++i)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }
}
