// tests/support/ScreenPicture.cpp
#include "tests/support/ScreenPicture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

ScreenPicture ReadScreenPicture(const std::string& bmp)
{
    ScreenPicture picture;
    // 54 bytes covers the 14-byte file header and the 40-byte info header whose fields are read
    // below.
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
        return picture;
    uint32_t size = 0, offset = 0;
    int32_t  width = 0, height = 0;
    uint16_t bits = 0;
    // Fields are copied in host byte order: file size, pixel data offset, width, height and bits
    // per pixel.
    memcpy(&size, bmp.data() + 2, 4);
    memcpy(&offset, bmp.data() + 10, 4);
    memcpy(&width, bmp.data() + 18, 4);
    memcpy(&height, bmp.data() + 22, 4);
    memcpy(&bits, bmp.data() + 28, 2);
    // The declared size must match the bytes given, so a file still being written reads as empty.
    // Negating INT32_MIN would overflow, so that height is refused too.
    if (size != bmp.size() || bits != 24 || width <= 0 || height == 0 || height == INT32_MIN)
        return picture;
    // Rows are padded to four bytes: width 5 gives 15 bytes, and (15 + 3) & ~3 = 16.
    const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    const int    rows = height < 0 ? -height : height;
    // All rows must lie inside the bytes given before any pixel is read.
    if (offset + row * static_cast<size_t>(rows) > bmp.size())
        return picture;
    picture.width = width;
    picture.height = rows;
    picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(rows));
    for (int y = 0; y < rows; ++y)
    {
        // With three bottom-up rows, top row y = 0 is read from stored row 2.
        const int      stored = height < 0 ? y : rows - 1 - y;   // bottom-up unless the height is negative
        const uint8_t* p = reinterpret_cast<const uint8_t*>(bmp.data()) + offset + static_cast<size_t>(stored) * row;
        for (int x = 0; x < width; ++x)
            picture.pixels[static_cast<size_t>(y) * width + x] = p[x * 3] | (p[x * 3 + 1] << 8) | (p[x * 3 + 2] << 16);
    }
    return picture;
}

// Ranges from 0 to 765; for example, 0x000000 against 0x102030 gives 16 + 32 + 48 = 96.
int ColourDifference(uint32_t a, uint32_t b)
{
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8)
        sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return sum;
}

bool SquareInside(const ScreenPicture& picture, int x, int y, int reach)
{
    // With reach 2 and width 5, x = 2 fits (0 >= 0 and 4 < 5) but x = 3 does not.
    return x - reach >= 0 && y - reach >= 0 && x + reach < picture.width && y + reach < picture.height;
}

int ChangedBetween(const ScreenPicture& a, int x, int y, const ScreenPicture& b, int bx, int by, int reach,
                   int threshold)
{
    // The square has (2*reach+1)^2 pixels, 25 for reach 2, and At does no bounds check, so callers
    // must test SquareInside for both squares first.
    int changed = 0;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            changed += ColourDifference(a.At(x + dx, y + dy), b.At(bx + dx, by + dy)) >= threshold ? 1 : 0;
    return changed;
}

int DistinctColours(const ScreenPicture& picture, int step)
{
    std::set<uint32_t> colours;
    // Step must be positive. Step 8 on a 1024 by 768 picture samples 128 × 96 = 12288 pixels.
    for (int y = 0; y < picture.height; y += step)
        for (int x = 0; x < picture.width; x += step)
            colours.insert(picture.At(x, y));
    return static_cast<int>(colours.size());
}

namespace
{
    int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
}

int BrightestChannel(uint32_t pixel)
{
    return std::max({ Channel(pixel, 16), Channel(pixel, 8), Channel(pixel, 0) });
}

int DullestChannel(uint32_t pixel)
{
    return std::min({ Channel(pixel, 16), Channel(pixel, 8), Channel(pixel, 0) });
}

// Every channel at 200 or more.
bool IsNearWhite(uint32_t pixel) { return DullestChannel(pixel) >= 200; }

// Every channel at 40 or less.
bool IsNearBlack(uint32_t pixel) { return BrightestChannel(pixel) <= 40; }
