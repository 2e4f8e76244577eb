// tests/support/ScreenPicture.h
//
// The game's screenshots as the whole-program tests read them: a 24-bit BMP
// (bottom-up unless its height is negative) turned into rows of 0x00RRGGBB
// pixels, top row first. A file that is not such a BMP gives an empty
// picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScreenPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;   // 0x00RRGGBB

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

ScreenPicture ReadScreenPicture(const std::string& bmpBytes);

// Pixels of the rectangle [x0, x1) x [y0, y1), clipped to the picture, for
// which `match` holds.
template <typename Match>
int CountPixels(const ScreenPicture& picture, int x0, int y0, int x1, int y1, Match match)
{
    int count = 0;
    for (int y = y0 < 0 ? 0 : y0; y < y1 && y < picture.height; ++y)
        for (int x = x0 < 0 ? 0 : x0; x < x1 && x < picture.width; ++x)
            count += match(picture.At(x, y)) ? 1 : 0;
    return count;
}
