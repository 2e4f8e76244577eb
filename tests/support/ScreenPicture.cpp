#include "tests/support/ScreenPicture.h"

#include <cstring>

ScreenPicture ReadScreenPicture(const std::string& bmp)
{
    ScreenPicture picture;
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
        return picture;
    uint32_t size = 0, offset = 0;
    int32_t width = 0, height = 0;
    uint16_t bits = 0;
    memcpy(&size, bmp.data() + 2, 4);
    memcpy(&offset, bmp.data() + 10, 4);
    memcpy(&width, bmp.data() + 18, 4);
    memcpy(&height, bmp.data() + 22, 4);
    memcpy(&bits, bmp.data() + 28, 2);
    if (size != bmp.size() || bits != 24 || width <= 0 || height == 0)
        return picture;
    const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    const int rows = height < 0 ? -height : height;
    if (offset + row * static_cast<size_t>(rows) > bmp.size())
        return picture;
    picture.width = width;
    picture.height = rows;
    picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(rows));
    for (int y = 0; y < rows; ++y)
    {
        const int stored = height < 0 ? y : rows - 1 - y;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(bmp.data()) + offset + static_cast<size_t>(stored) * row;
        for (int x = 0; x < width; ++x)
            picture.pixels[static_cast<size_t>(y) * width + x] = p[x * 3] | (p[x * 3 + 1] << 8) | (p[x * 3 + 2] << 16);
    }
    return picture;
}
