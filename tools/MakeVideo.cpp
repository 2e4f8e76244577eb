// Makes the demo tree's video, "data\videos\testvid1.mpeg", for the menus'
// video window: three seconds of a sunny scene, a blue sky over green hills
// with a yellow sun that rises and crosses the picture from left to right,
// encoded as MPEG-1 at 320 x 240 and 25 frames a second.
//
// Called as MakeVideo <source root> <game root>, as the other generators are.
#include "platform/system/Paths.h"
#include "tools/fixtures/VideoClip.h"

#include <cmath>
#include <cstdio>

namespace
{
    const int kWidth = 320;
    const int kHeight = 240;
    const int kFrames = 75;
    const int kRate = 25;

    void Put(std::vector<uint8_t>& rgb, int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        uint8_t* p = rgb.data() + (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
        p[0] = r, p[1] = g, p[2] = b;
    }

    void PaintScene(int index, std::vector<uint8_t>& rgb)
    {
        const float t = static_cast<float>(index) / static_cast<float>(kFrames - 1);
        const float sunX = 30.0f + t * (kWidth - 60.0f);
        const float sunY = 120.0f - 80.0f * std::sin(t * 3.14159f);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const float hill = 170.0f + 18.0f * std::sin(static_cast<float>(x) * 0.03f + 1.0f) +
                                   10.0f * std::sin(static_cast<float>(x) * 0.071f);
                const float dx = static_cast<float>(x) - sunX, dy = static_cast<float>(y) - sunY;
                if (static_cast<float>(y) > hill)
                    Put(rgb, x, y, 40, static_cast<uint8_t>(120 + (y % 7) * 4), 45);
                else if (dx * dx + dy * dy < 22.0f * 22.0f)
                    Put(rgb, x, y, 255, 215, 40);
                else
                    Put(rgb, x, y, 70, static_cast<uint8_t>(130 + y / 4), 230);
            }
    }
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeVideo <source root> <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    if (!fixtures::WriteMpegClip("data\\videos\\testvid1.mpeg", kWidth, kHeight, kFrames, kRate, PaintScene))
    {
        fprintf(stderr, "MakeVideo: the demo video was not written\n");
        return 1;
    }
    return 0;
}
