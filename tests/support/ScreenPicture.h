// tests/support/ScreenPicture.h
//
// The screenshots the game writes (24-bit BMP) read back for the tests that
// run the whole program: the pixels top row first, and the comparisons those
// tests make - the pixels of a small square that changed between two
// pictures, how many colours a picture holds, and a pixel's light.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScreenPicture
{
    int                   width = 0;
    int                   height = 0;
    std::vector<uint32_t> pixels;   // 0x00RRGGBB, top row first

    bool     Empty() const { return width == 0; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The whole file's bytes; an empty picture when they are not a whole 24-bit BMP.
ScreenPicture ReadScreenPicture(const std::string& bmp);

// The channels' differences summed.
int ColourDifference(uint32_t a, uint32_t b);

// The square of `reach` pixels around (x, y) lies inside the picture.
bool SquareInside(const ScreenPicture& picture, int x, int y, int reach);

// Pixels of the square around (x, y) in `a` whose colour moved by at least
// `threshold` from the square around (bx, by) in `b`; both squares inside.
int ChangedBetween(const ScreenPicture& a, int x, int y, const ScreenPicture& b, int bx, int by, int reach,
                   int threshold);

// A pixel's brightest and dullest channel, and the HUD's white text and
// its dark copy: every channel high, or every channel low.
int  BrightestChannel(uint32_t pixel);
int  DullestChannel(uint32_t pixel);
bool IsNearWhite(uint32_t pixel);
bool IsNearBlack(uint32_t pixel);

// Distinct colours on a grid of every `step`-th pixel.
int DistinctColours(const ScreenPicture& picture, int step);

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
