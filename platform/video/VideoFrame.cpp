/*
 * Helpers for the video path that need neither decoder nor device: padded source row size, texture
 * sizes, and conversion of one blue-green-red row to X8R8G8B8 or A1R5G5B5. CVideoFrameExchange
 * keeps a single newest frame behind a mutex. Publish checks and copies into it and bumps its
 * serial, and TakeNewest copies it out when that serial differs from the caller's.
 */
#include "platform/video/VideoFrame.h"

#include <cstring>

namespace video
{
    int SourceRowBytes(int width)
    {
        // Rounds width x 3 to a multiple of 4 that is never smaller: width 5 gives 18 & ~3 = 16,
        // and width 4 stays 12.
        return (width * 3 + 3) & ~3;
    }

    uint32_t NextPowerOfTwo(uint32_t value)
    {
        uint32_t size = 2;
        // Starts at 2 and stops at 2^31: 0 and 1 give 2, 640 gives 1024, and anything above 2^31
        // gives 2^31.
        while (size < value && size < 0x80000000u)
            size <<= 1;
        return size;
    }

    void TextureSizeFor(int width, int height, bool powerOfTwo, int* textureWidth, int* textureHeight)
    {
        *textureWidth = powerOfTwo ? static_cast<int>(NextPowerOfTwo(static_cast<uint32_t>(width))) : width;
        *textureHeight = powerOfTwo ? static_cast<int>(NextPowerOfTwo(static_cast<uint32_t>(height))) : height;
    }

    // Four pixels from three little-endian words: B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3 R3.
    void ConvertRowToX8R8G8B8(const uint8_t* source, uint32_t* target, int width)
    {
        int x = 0;
        for (; x + 4 <= width; x += 4, source += 12, target += 4)
        {
            uint32_t w0, w1, w2;
            std::memcpy(&w0, source, 4);
            std::memcpy(&w1, source + 4, 4);
            std::memcpy(&w2, source + 8, 4);
            target[0] = 0xFF000000u | (w0 & 0x00FFFFFFu);
            // Pixel 1 takes B1 from the top byte of w0 and G1 and R1 from the low half of w1,
            // giving R1 G1 B1 from bit 16 down.
            target[1] = 0xFF000000u | (w0 >> 24) | ((w1 & 0x0000FFFFu) << 8);
            target[2] = 0xFF000000u | (w1 >> 16) | ((w2 & 0x000000FFu) << 16);
            target[3] = 0xFF000000u | (w2 >> 8);
        }
        for (; x < width; ++x, source += 3)
            *target++ = 0xFF000000u | (static_cast<uint32_t>(source[2]) << 16) |
                        (static_cast<uint32_t>(source[1]) << 8) | source[0];
    }

    uint16_t PackA1R5G5B5(uint8_t red, uint8_t green, uint8_t blue)
    {
        // Keeps the top 5 bits of each channel and sets the alpha bit: (255, 128, 0) gives 0x8000
        // | 0x7C00 | 0x0200 = 0xFE00.
        return static_cast<uint16_t>(0x8000u | ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
    }

    void ConvertRowToA1R5G5B5(const uint8_t* source, uint16_t* target, int width)
    {
        for (int x = 0; x < width; ++x, source += 3)
            target[x] = PackA1R5G5B5(source[2], source[1], source[0]);
    }

    bool CVideoFrameExchange::Publish(const uint8_t* rows, size_t bytes, int width, int height, int stride)
    {
        if (!rows || width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide ||
            stride < width * 3 || stride > kMaxFrameSide * 4)
            return false;
        // The stride checks above make each row at least width x 3 bytes, so height x stride bytes
        // cover every pixel.
        const size_t needed = static_cast<size_t>(height) * static_cast<size_t>(stride);
        if (bytes < needed)
            return false;
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Newest.rows.assign(rows, rows + needed);
        m_Newest.width = width;
        m_Newest.height = height;
        m_Newest.stride = stride;
        ++m_Newest.serial;
        return true;
    }

    bool CVideoFrameExchange::TakeNewest(VideoFrame* frame)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // Serial 0 means nothing has been published, width 0 means the exchange was cleared, and
        // an equal serial means the caller already has this frame.
        if (m_Newest.serial == 0 || m_Newest.width == 0 || m_Newest.serial == frame->serial)
            return false;
        *frame = m_Newest;
        return true;
    }

    void CVideoFrameExchange::Clear()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Newest.rows.clear();
        // The serial is kept, so the next publish gets a serial that differs from any frame
        // already taken.
        m_Newest.width = m_Newest.height = m_Newest.stride = 0;
    }
}
