// platform/audio/WaveFile.h
//
// PCM WAV files, the sound layer's only sample format: RIFF "WAVE" with a
// "fmt " chunk of format 1 (PCM), 1 or 2 channels, 8 or 16 bits, and a
// "data" chunk. Other chunks are skipped. Every size read from the file is
// checked against the bytes present before it is used.
//
// WaveReader streams one file in blocks for the music and voice-over banks;
// ParseWave reads a whole image for the effects bank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace audio
{
    const uint32_t kMaxWaveRate = 192000;
    const uint64_t kMaxWaveFileBytes = 512u << 20;   // a long streamed track, never a device

    struct WaveFormat
    {
        uint16_t channels = 0;        // 1 or 2
        uint16_t bitsPerSample = 0;   // 8 or 16
        uint32_t sampleRate = 0;
        uint32_t BlockAlign() const { return channels * (bitsPerSample / 8u); }
    };

    struct WaveData
    {
        WaveFormat           format;
        std::vector<uint8_t> samples;   // the data chunk, whole frames only
    };

    // Reads a WAV image; false (with the reason in *error) when it is not a
    // PCM file this layer plays.
    bool ParseWave(const uint8_t* bytes, size_t size, WaveData* out, const char** error);
    // Reads a WAV file by its Windows-style name; logs and returns false on failure.
    bool ReadWaveFile(const char* path, WaveData* out);

    // One WAV file read in blocks of whole frames.
    class WaveReader
    {
    public:
        WaveReader() = default;
        ~WaveReader();
        WaveReader(const WaveReader&) = delete;
        WaveReader& operator=(const WaveReader&) = delete;

        bool   Open(const char* path);   // logs and returns false on failure
        void   Close();
        size_t Read(uint8_t* buffer, size_t size);   // bytes of whole frames; 0 at the end
        bool   Rewind();
        const WaveFormat& Format() const { return m_Format; }

    private:
        FILE*      m_File = nullptr;
        WaveFormat m_Format;
        long       m_DataStart = 0;
        uint32_t   m_DataSize = 0;
        uint32_t   m_DataRead = 0;
    };
}
