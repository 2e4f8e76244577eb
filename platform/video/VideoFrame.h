// platform/video/VideoFrame.h
//
// The pieces of the video layer that involve neither the decoder nor the
// device, kept apart so that they can be tested and fuzzed alone.
//
// A decoded frame is 24-bit: each row holds blue, green, red triplets,
// `width` of them, and the row's stride is the source row size
// (width x 3 + 3, rounded down to a multiple of 4). The row conversions turn
// one such row into 32-bit X8R8G8B8 pixels with alpha 0xff (four pixels at a
// time from three source words, then the rest one by one) or into 16-bit
// A1R5G5B5 pixels.
//
// CVideoFrameExchange hands the newest frame from the decoder thread to the
// main thread: the decoder publishes a copy under the lock, the main thread
// takes the newest one under the same lock, and nothing but these two calls
// touches the shared buffer. A frame whose bytes are fewer than its rows
// need (height x stride), or whose size is out of range, is refused.
//
// Threads: Publish from the decoder thread, TakeNewest from the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace video
{
    const int kMaxFrameSide = 4096;

    int      SourceRowBytes(int width);               // (width x 3 + 3) & ~3
    uint32_t NextPowerOfTwo(uint32_t value);          // the smallest power of two from 2 up not below it
    // The texture's size for a video: its own, or powers of two when the
    // device needs them (the frame then fills the top-left corner).
    void     TextureSizeFor(int width, int height, bool powerOfTwo, int* textureWidth, int* textureHeight);

    void ConvertRowToX8R8G8B8(const uint8_t* source, uint32_t* target, int width);
    void ConvertRowToA1R5G5B5(const uint8_t* source, uint16_t* target, int width);
    uint16_t PackA1R5G5B5(uint8_t red, uint8_t green, uint8_t blue);

    struct VideoFrame
    {
        int                  width = 0;
        int                  height = 0;
        int                  stride = 0;   // bytes per source row
        uint64_t             serial = 0;   // 0: no frame yet
        std::vector<uint8_t> rows;
    };

    class CVideoFrameExchange
    {
    public:
        // False, and nothing changes, for a frame out of range or shorter than its rows.
        bool Publish(const uint8_t* rows, size_t bytes, int width, int height, int stride);
        // Copies the newest frame into *frame when it is newer than frame->serial.
        bool TakeNewest(VideoFrame* frame);
        void Clear();

    private:
        std::mutex m_Lock;
        VideoFrame m_Newest;
    };
}
