// tests/support/ScreenPicture.h
//
// The screenshots the game writes (24-bit BMP) read back for the tests that
// run the whole program: the pixels top row first, and the comparisons those
// tests make - the pixels of a small square that changed between two
// pictures, and how many colours a picture holds.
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

// Distinct colours on a grid of every `step`-th pixel.
int DistinctColours(const ScreenPicture& picture, int step);
