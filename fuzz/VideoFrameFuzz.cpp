// The video layer's frame hand-over and row conversions with arbitrary frame
// sizes, strides and bytes, as a damaged or hostile stream could hand them
// over: a frame is refused or copied whole, and the main thread's copy into
// a texture of the frame's own size (and of a smaller one) stays inside
// both buffers.
#include "platform/video/VideoFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    int ReadSide(const uint8_t*& data, size_t& size, int limit)
    {
        if (size < 2)
            return 0;
        const int value = (data[0] | (data[1] << 8)) % limit;
        data += 2, size -= 2;
        return value;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int width = ReadSide(data, size, 700) - 2;
    int height = ReadSide(data, size, 300) - 2;
    int stride = ReadSide(data, size, 2200) - 4;
    video::CVideoFrameExchange exchange;
    if (!exchange.Publish(data, size, width, height, stride))
        return 0;
    video::VideoFrame frame;
    if (!exchange.TakeNewest(&frame))
        __builtin_trap();   // a published frame must be taken
    if (frame.rows.size() < static_cast<size_t>(frame.height) * static_cast<size_t>(frame.stride))
        __builtin_trap();
    int textureWidth = 0, textureHeight = 0;
    video::TextureSizeFor(frame.width, frame.height, (size & 1) != 0, &textureWidth, &textureHeight);
    std::vector<uint32_t> texture(static_cast<size_t>(textureWidth));
    std::vector<uint16_t> small(static_cast<size_t>(std::max(1, frame.width / 2)));
    for (int y = 0; y < frame.height; ++y)
    {
        const uint8_t* row = frame.rows.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.stride);
        video::ConvertRowToX8R8G8B8(row, texture.data(), std::min(frame.width, textureWidth));
        video::ConvertRowToA1R5G5B5(row, small.data(), static_cast<int>(small.size()));
    }
    return 0;
}
