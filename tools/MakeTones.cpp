// tools/MakeTones.cpp
//
// Writes the demo sound data: every <Wave> of the three wave banks under
// data/audio becomes a mono 16-bit PCM WAV file of the shape, frequency and
// length its attributes give ("sine", "hum", "pulse", "sweep", "chord",
// "noise"). Tones hold a whole number of cycles, so looping cues loop
// without a click.
//
// Usage: MakeTones <source root> [<output root>]
// The banks are read from <source root>/data/audio; each wave is written to
// its file name (Windows-style, from the root) below <output root>, which
// defaults to the source root. Exit code 0 on success, 2 on any failure.
#include "Common/ByteOrder.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
    // Output sample rate. The header's byte rate is derived from it: kRate * 2 = 44100 bytes a
    // second for one 16-bit channel.
    const int    kRate = 22050;
    const double kPi = 3.14159265358979;
    // Upper bound on a wave's length. At 30 s a wave has 661500 frames, so its data chunk is
    // 1323000 bytes.
    const double kMaxSeconds = 30.0;
    const char*  kBanks[] = { "GameAudio.xwb", "GameAudio_Music.xwb", "GameAudio_Voiceovers.xwb" };

    // Returns one sample, roughly within -1..1, at time t seconds. For "noise", the linear
    // congruential state behind the pointer advances on every call, so consecutive samples of one
    // wave continue a single sequence. Its top 24 bits, divided by 2^23 and shifted down by 1,
    // give -1..1, which is then scaled by 0.6. Any unrecognised shape falls through to a plain
    // sine at 0.7.
    double Sample(const std::string& shape, double frequency, double t, double length, uint32_t* noise)
    {
        double phase = 2.0 * kPi * frequency * t;
        if (shape == "noise")
        {
            *noise = *noise * 1664525u + 1013904223u;
            return (static_cast<double>(*noise >> 8) / 8388608.0 - 1.0) * 0.6;
        }
        if (shape == "hum")
            return 0.5 * std::sin(phase) + 0.25 * std::sin(2.0 * phase) + 0.12 * std::sin(3.0 * phase);
        // Amplitude is modulated at 12 Hz, swinging between 0.2 and 1.0.
        if (shape == "pulse")
            return std::sin(phase) * (0.6 + 0.4 * std::sin(2.0 * kPi * 12.0 * t));
        // The phase multiplier rises from 1 at t = 0 to 1.5 at t = length, so the pitch climbs
        // over the wave.
        if (shape == "sweep")
            return 0.7 * std::sin(phase * (1.0 + 0.5 * t / length));
        // Three tones at ratios 1, 1.25 and 1.5. Their summed peak stays at 0.9.
        if (shape == "chord")
            return 0.3 * (std::sin(phase) + std::sin(phase * 1.25) + std::sin(phase * 1.5));
        return 0.7 * std::sin(phase);
    }

    bool WriteWave(const std::filesystem::path& path, const std::string& shape, double frequency, double seconds)
    {
        // Truncates to whole frames, and length is the exact duration of those frames. For
        // example, 0.31 s gives 6835 frames and 0.3099773 s.
        int frames = static_cast<int>(seconds * kRate);
        double length = static_cast<double>(frames) / kRate;
        // Rounds to the nearest whole number of cycles over the exact length, with at least one
        // cycle. For example, 440 Hz over 0.3099773 s is 136.39 cycles, which rounds to 136 and
        // becomes 438.74 Hz.
        frequency = std::max(1.0, std::round(frequency * length)) / length;   // whole cycles
        std::vector<uint8_t> bytes;
        // 44-byte RIFF header. The RIFF size is 36 plus the data bytes, which is the file size
        // minus the 8-byte RIFF tag and size.
        bytes.insert(bytes.end(), { 'R', 'I', 'F', 'F' });
        AppendU32(&bytes, 36 + frames * 2);
        bytes.insert(bytes.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
        // fmt chunk: 16 bytes, format 1 (PCM), one channel, the rate, the byte rate, block align
        // 2, and 16 bits.
        AppendU32(&bytes, 16);
        AppendU16(&bytes, 1);
        AppendU16(&bytes, 1);
        AppendU32(&bytes, kRate);
        AppendU32(&bytes, kRate * 2);
        AppendU16(&bytes, 2);
        AppendU16(&bytes, 16);
        bytes.insert(bytes.end(), { 'd', 'a', 't', 'a' });
        AppendU32(&bytes, frames * 2);
        // Seed derived from the adjusted frequency, so a given frequency always produces the same
        // noise.
        uint32_t noise = static_cast<uint32_t>(frequency * 7919.0);
        for (int i = 0; i < frames; ++i)
        {
            double value = Sample(shape, frequency, static_cast<double>(i) / kRate, length, &noise);
            // Clamped, then scaled to ±32000 rather than the full 16-bit range. Casting through
            // int16_t keeps the two's-complement bit pattern.
            AppendU16(&bytes, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32000.0))));
        }
        std::error_code error;
        // The error is ignored here. If the directory is missing, fopen fails and the function
        // returns false.
        std::filesystem::create_directories(path.parent_path(), error);
        FILE* file = fopen(path.c_str(), "wb");
        if (!file)
            return false;
        bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // fclose is checked too, because buffered write errors may only show up when the file is
        // closed.
        return fclose(file) == 0 && ok;
    }

    // Stops at the first bad or unwritable wave. Files already written for earlier waves stay on
    // disk.
    bool MakeBank(const std::filesystem::path& bankPath, const std::filesystem::path& outputRoot)
    {
        TiXmlDocument document;
        if (!document.LoadFile(bankPath.c_str()) || !document.RootElement())
        {
            fprintf(stderr, "MakeTones: unable to read '%s'\n", bankPath.c_str());
            return false;
        }
        int written = 0;
        for (const TiXmlElement* wave = document.RootElement()->FirstChildElement("Wave"); wave;
             wave = wave->NextSiblingElement("Wave"))
        {
            const char* file = wave->Attribute("file");
            const char* shape = wave->Attribute("shape");
            // Defaults used when the frequency or seconds attribute is absent.
            double frequency = 440.0, seconds = 0.3;
            wave->QueryDoubleAttribute("frequency", &frequency);
            wave->QueryDoubleAttribute("seconds", &seconds);
            // The negated comparisons also reject NaN. The length must be in (0, 30].
            if (!file || !shape || !(seconds > 0.0 && seconds <= kMaxSeconds) || !(frequency > 0.0))
            {
                fprintf(stderr, "MakeTones: a wave of '%s' lacks a file, a shape or a sane length\n", bankPath.c_str());
                return false;
            }
            // Backslashes become slashes so that Windows-style names form subdirectories below the
            // output root.
            std::string relative = file;
            for (char& c : relative)
                if (c == '\\')
                    c = '/';
            // Rejects any ".." substring and any leading slash, so the joined path stays below
            // outputRoot.
            if (relative.find("..") != std::string::npos || relative.front() == '/')
            {
                fprintf(stderr, "MakeTones: refusing the file name '%s'\n", file);
                return false;
            }
            if (!WriteWave(outputRoot / relative, shape, frequency, seconds))
            {
                fprintf(stderr, "MakeTones: unable to write '%s'\n", (outputRoot / relative).c_str());
                return false;
            }
            ++written;
        }
        printf("MakeTones: %d waves from %s\n", written, bankPath.filename().c_str());
        return true;
    }
}

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        fprintf(stderr, "usage: MakeTones <source root> [<output root>]\n");
        return 2;
    }
    std::filesystem::path source = argv[1];
    std::filesystem::path output = argc == 3 ? argv[2] : argv[1];
    // Banks are processed in kBanks order. The first failing bank stops the rest.
    for (const char* bank : kBanks)
        if (!MakeBank(source / "data" / "audio" / bank, output))
            return 2;
    return 0;
}
