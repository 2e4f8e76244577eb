// tools/MakeEditorIcons.cpp
//
// Makes the icon atlases: the world editor's "data\textures\gui\EditorWorldIcons.tga":
// one row of sixteen 64 x 64 cells, the cell of each marker kind the
// editor's viewports draw as a sprite, in the order of the sprite kinds:
//
//    0 the main camera (a film camera, white)     8 a sound source (a speaker and its waves)
//    1 a saved camera (the camera, green)         9 a path node (a white diamond)
//    2 a light (a lit bulb and its rays)         10 the navigation start (a red pin)
//    3 the second team's respawn (a red flag)    11 the navigation end (a green pin)
//    4 the first team's respawn (a blue flag)    12 a crowd agent (a yellow figure)
//    5 a favourite camera (the camera, a star)   13 an obstacle (an orange cone)
//    6 a resource cluster (a stack of coins)     14 an entity (a grey box)
//    7 a trigger (a magenta wire box)            15 the world axes (red, green, blue)
//
// and the HUD's icon sheet "data\textures\gui\HUD_Icons.tga": one row of eight
// 64 x 64 cells in light colours, which the HUD tints as it draws them:
//
//    0 1 2 a team's point (a flag)     5 point A (the letter in a ring)
//    3 point C (the letter in a ring)  6 point B (the letter in a ring)
//    4 a biker (a motorbike and rider) 7 the radar's backdrop (a round screen,
//                                        its range rings and cross)
//
// Opaque magenta is where an atlas is clear: the loaders key it out.
// Shapes are edged by their coverage of 4 x 4 samples a texel; over a clear
// texel only a texel at least half covered is drawn, so no edge blends
// into the key colour.
//
// Usage: MakeEditorIcons <source root> <game root>
#include "platform/system/Paths.h"
#include "tools/fixtures/ImageSave.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
    const int kCell = 64;
    const int kEditorCells = 16;
    const int kHudCells = 8;
    const int kSamples = 4;

    struct Rgba
    {
        uint8_t r, g, b, a;
    };

    const Rgba kClear = { 255, 0, 255, 255 };
    const Rgba kWhite = { 240, 240, 240, 255 };
    const Rgba kOutline = { 20, 20, 24, 255 };
    const Rgba kDark = { 60, 64, 72, 255 };
    const Rgba kGreen = { 60, 200, 80, 255 };
    const Rgba kRed = { 220, 40, 40, 255 };
    const Rgba kBlue = { 50, 100, 230, 255 };
    const Rgba kYellow = { 255, 220, 60, 255 };
    const Rgba kGold = { 230, 180, 40, 255 };
    const Rgba kMagenta = { 230, 40, 230, 255 };
    const Rgba kOrange = { 255, 130, 20, 255 };
    const Rgba kGrey = { 150, 150, 155, 255 };
    const Rgba kBrown = { 120, 80, 40, 255 };

    using Inside = std::function<bool(float x, float y)>;

    class Atlas
    {
    public:
        explicit Atlas(int cells) : m_Cells(cells), m_Texels(static_cast<size_t>(kCell * cells) * kCell, kClear) {}

        // Covers the shape of cell `cell` (coordinates 0..64 within it).
        void Shape(int cell, const Inside& inside, Rgba colour)
        {
            for (int y = 0; y < kCell; ++y)
                for (int x = 0; x < kCell; ++x)
                    Cover(cell * kCell + x, y, colour, Coverage(inside, x, y));
        }

        fixtures::RgbaPicture Picture() const
        {
            fixtures::RgbaPicture picture{ kCell * m_Cells, kCell, {} };
            for (const Rgba& t : m_Texels)
                picture.rgba.insert(picture.rgba.end(), { t.r, t.g, t.b, t.a });
            return picture;
        }

    private:
        static float Coverage(const Inside& inside, int x, int y)
        {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    hits += inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples) ? 1 : 0;
            return static_cast<float>(hits) / (kSamples * kSamples);
        }

        void Cover(int x, int y, Rgba colour, float coverage)
        {
            Rgba& under = m_Texels[static_cast<size_t>(y) * kCell * m_Cells + x];
            const bool clear = under.r == kClear.r && under.g == kClear.g && under.b == kClear.b;
            if (coverage <= 0.0f || (clear && coverage < 0.5f))
                return;
            if (clear || coverage >= 1.0f)
            {
                under = colour;
                return;
            }
            auto mix = [coverage](uint8_t a, uint8_t b) {
                return static_cast<uint8_t>(std::lround(a + (b - a) * coverage));
            };
            under = { mix(under.r, colour.r), mix(under.g, colour.g), mix(under.b, colour.b), 255 };
        }

        int               m_Cells;
        std::vector<Rgba> m_Texels;
    };

    // Shape predicates.
    Inside Disc(float cx, float cy, float r)
    {
        return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
    }
    Inside Ellipse(float cx, float cy, float rx, float ry)
    {
        return [=](float x, float y) { return std::pow((x - cx) / rx, 2.0f) + std::pow((y - cy) / ry, 2.0f) <= 1.0f; };
    }
    Inside Box(float x0, float y0, float x1, float y1)
    {
        return [=](float x, float y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
    }
    // A segment `w` wide.
    Inside Bar(float x0, float y0, float x1, float y1, float w)
    {
        return [=](float x, float y) {
            const float dx = x1 - x0, dy = y1 - y0;
            const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            const float px = x0 + t * dx - x, py = y0 + t * dy - y;
            return px * px + py * py <= w * w / 4.0f;
        };
    }
    // A convex or concave polygon (even-odd rule).
    Inside Polygon(std::vector<float> points)
    {
        return [points](float x, float y) {
            bool in = false;
            const size_t n = points.size() / 2;
            for (size_t i = 0, j = n - 1; i < n; j = i++)
            {
                const float xi = points[2 * i], yi = points[2 * i + 1], xj = points[2 * j], yj = points[2 * j + 1];
                if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                    in = !in;
            }
            return in;
        };
    }
    Inside Grown(const Inside& shape, float by)
    {
        return [=](float x, float y) {
            return shape(x, y) || shape(x - by, y) || shape(x + by, y) || shape(x, y - by) || shape(x, y + by);
        };
    }

    // A shape with a dark outline around it.
    void Outlined(Atlas& a, int cell, const Inside& shape, Rgba colour)
    {
        a.Shape(cell, Grown(shape, 2.0f), kOutline);
        a.Shape(cell, shape, colour);
    }

    // A film camera: two reels on top, the body, the lens to the right.
    void Camera(Atlas& a, int cell, Rgba body, float scale = 1.0f, float dx = 0.0f, float dy = 0.0f)
    {
        auto at = [=](float v, float origin) { return origin + v * scale; };
        Outlined(a, cell, Disc(at(18, dx), at(18, dy), 9 * scale), body);
        Outlined(a, cell, Disc(at(36, dx), at(18, dy), 9 * scale), body);
        Outlined(a, cell, Box(at(8, dx), at(26, dy), at(44, dx), at(50, dy)), body);
        Outlined(a, cell, Polygon({ at(44, dx), at(34, dy), at(58, dx), at(26, dy), at(58, dx), at(50, dy),
                                    at(44, dx), at(42, dy) }),
                 body);
        a.Shape(cell, Disc(at(18, dx), at(18, dy), 3 * scale), kOutline);
        a.Shape(cell, Disc(at(36, dx), at(18, dy), 3 * scale), kOutline);
    }

    Inside Star(float cx, float cy, float outer, float inner)
    {
        std::vector<float> points;
        for (int i = 0; i < 10; ++i)
        {
            const float angle = -1.5707963f + i * 3.14159265f / 5.0f;
            const float r = (i % 2) ? inner : outer;
            points.push_back(cx + r * std::cos(angle));
            points.push_back(cy + r * std::sin(angle));
        }
        return Polygon(points);
    }

    void Light(Atlas& a, int cell)
    {
        for (int i = 0; i < 8; ++i)
        {
            const float angle = i * 3.14159265f / 4.0f;
            a.Shape(cell, Bar(32 + 19 * std::cos(angle), 26 + 19 * std::sin(angle), 32 + 28 * std::cos(angle),
                              26 + 28 * std::sin(angle), 3),
                    kYellow);
        }
        Outlined(a, cell, Disc(32, 26, 14), kYellow);
        Outlined(a, cell, Box(25, 40, 39, 54), kGrey);
        a.Shape(cell, Box(25, 45, 39, 46), kOutline);
        a.Shape(cell, Box(25, 49, 39, 50), kOutline);
    }

    void Flag(Atlas& a, int cell, Rgba cloth)
    {
        a.Shape(cell, Ellipse(24, 56, 18, 5), kOutline);
        a.Shape(cell, Ellipse(24, 56, 15, 3), cloth);
        Outlined(a, cell, Box(20, 6, 24, 56), kBrown);
        Outlined(a, cell, Polygon({ 24, 8, 56, 14, 46, 21, 56, 30, 24, 34 }), cloth);
    }

    void Coins(Atlas& a, int cell)
    {
        for (int i = 0; i < 4; ++i)
        {
            const float y = 50 - i * 9.0f;
            Outlined(a, cell, Box(12, y - 4, 52, y + 4), kGold);
            Outlined(a, cell, Ellipse(32, y - 4, 20, 6), Rgba{ 255, 210, 80, 255 });
        }
    }

    // The 12 edges of a box seen at an angle.
    void WireBox(Atlas& a, int cell, Rgba colour)
    {
        const float front[4][2] = { { 10, 22 }, { 42, 22 }, { 42, 54 }, { 10, 54 } };
        const float d = 12.0f;
        const Rgba colours[2] = { kOutline, colour };
        const float widths[2] = { 6.0f, 3.0f };
        for (int layer = 0; layer < 2; ++layer)
            for (int i = 0; i < 4; ++i)
            {
                const float* p = front[i];
                const float* q = front[(i + 1) % 4];
                const float w = widths[layer];
                a.Shape(cell, Bar(p[0], p[1], q[0], q[1], w), colours[layer]);
                a.Shape(cell, Bar(p[0] + d, p[1] - d, q[0] + d, q[1] - d, w), colours[layer]);
                a.Shape(cell, Bar(p[0], p[1], p[0] + d, p[1] - d, w), colours[layer]);
            }
    }

    void Speaker(Atlas& a, int cell)
    {
        Outlined(a, cell, Polygon({ 8, 24, 18, 24, 32, 12, 32, 52, 18, 40, 8, 40 }), kGrey);
        for (int i = 0; i < 3; ++i)
        {
            const float r = 10.0f + i * 7.0f;
            a.Shape(cell,
                    [=](float x, float y) {
                        const float d = std::hypot(x - 32, y - 32);
                        return x > 36 && std::fabs(d - r) <= 1.6f && std::fabs(y - 32) < r * 0.7f;
                    },
                    kWhite);
        }
    }

    void Pin(Atlas& a, int cell, Rgba colour)
    {
        Outlined(a, cell, Polygon({ 20, 30, 44, 30, 32, 58 }), colour);
        Outlined(a, cell, Disc(32, 24, 16), colour);
        a.Shape(cell, Disc(32, 24, 6), kWhite);
    }

    void Figure(Atlas& a, int cell)
    {
        Outlined(a, cell, Disc(32, 12, 8), kYellow);
        Outlined(a, cell, Box(24, 22, 40, 42), kYellow);
        Outlined(a, cell, Bar(28, 42, 24, 58, 6), kYellow);
        Outlined(a, cell, Bar(36, 42, 40, 58, 6), kYellow);
        Outlined(a, cell, Bar(24, 24, 14, 40, 5), kYellow);
        Outlined(a, cell, Bar(40, 24, 50, 40, 5), kYellow);
    }

    void Cone(Atlas& a, int cell)
    {
        Outlined(a, cell, Box(10, 52, 54, 58), kOrange);
        Outlined(a, cell, Polygon({ 26, 6, 38, 6, 48, 52, 16, 52 }), kOrange);
        a.Shape(cell, Polygon({ 23, 22, 41, 22, 43, 30, 21, 30 }), kWhite);
        a.Shape(cell, Polygon({ 19, 38, 45, 38, 46, 44, 18, 44 }), kWhite);
    }

    void SolidBox(Atlas& a, int cell)
    {
        Outlined(a, cell, Polygon({ 10, 22, 42, 22, 42, 54, 10, 54 }), kGrey);
        Outlined(a, cell, Polygon({ 10, 22, 22, 10, 54, 10, 42, 22 }), Rgba{ 190, 190, 195, 255 });
        Outlined(a, cell, Polygon({ 42, 22, 54, 10, 54, 42, 42, 54 }), Rgba{ 105, 105, 110, 255 });
    }

    void Axes(Atlas& a, int cell)
    {
        a.Shape(cell, Bar(16, 48, 58, 48, 5), kRed);
        a.Shape(cell, Bar(16, 48, 16, 6, 5), kGreen);
        a.Shape(cell, Bar(16, 48, 4, 60, 5), kBlue);
        a.Shape(cell, Disc(16, 48, 4), kWhite);
    }

    Atlas DrawEditorAtlas()
    {
        Atlas a(kEditorCells);
        Camera(a, 0, kWhite);
        Camera(a, 1, kGreen);
        Light(a, 2);
        Flag(a, 3, kRed);
        Flag(a, 4, kBlue);
        Camera(a, 5, kDark, 0.8f, 0.0f, 10.0f);
        Outlined(a, 5, Star(46, 16, 15, 6), kGold);
        Coins(a, 6);
        WireBox(a, 7, kMagenta);
        Speaker(a, 8);
        Outlined(a, 9, Polygon({ 32, 6, 58, 32, 32, 58, 6, 32 }), kWhite);
        Pin(a, 10, kRed);
        Pin(a, 11, kGreen);
        Figure(a, 12);
        Cone(a, 13);
        SolidBox(a, 14);
        Axes(a, 15);
        return a;
    }
    // A ring between radii r0 and r1.
    Inside Ring(float cx, float cy, float r0, float r1)
    {
        return [=](float x, float y) {
            const float d = std::hypot(x - cx, y - cy);
            return d >= r0 && d <= r1;
        };
    }

    // A letter inside a ring, for the radar's named points.
    void LetterPoint(Atlas& a, int cell, char letter)
    {
        a.Shape(cell, Disc(32, 32, 27), kOutline);
        a.Shape(cell, Ring(32, 32, 22, 27), kWhite);
        const float w = 5.0f;
        if (letter == 'A')
        {
            a.Shape(cell, Bar(22, 46, 32, 17, w), kWhite);
            a.Shape(cell, Bar(32, 17, 42, 46, w), kWhite);
            a.Shape(cell, Bar(26, 37, 38, 37, w), kWhite);
        }
        else if (letter == 'B')
        {
            a.Shape(cell, Bar(25, 17, 25, 47, w), kWhite);
            a.Shape(cell, [](float x, float y) { return x >= 25 && std::fabs(std::hypot(x - 31, y - 24.5f) - 6.5f) <= 2.5f; },
                    kWhite);
            a.Shape(cell, [](float x, float y) { return x >= 25 && std::fabs(std::hypot(x - 32, y - 39.5f) - 7.5f) <= 2.5f; },
                    kWhite);
        }
        else
        {
            a.Shape(cell, [](float x, float y) { return x < 38 && std::fabs(std::hypot(x - 33, y - 32) - 12.0f) <= 2.5f; },
                    kWhite);
        }
    }

    void Motorbike(Atlas& a, int cell)
    {
        for (float cx : { 14.0f, 50.0f })
        {
            a.Shape(cell, Ring(cx, 46, 6, 11), kWhite);
            a.Shape(cell, Disc(cx, 46, 2.5f), kWhite);
        }
        a.Shape(cell, Bar(14, 46, 30, 34, 4), kWhite);
        a.Shape(cell, Bar(30, 34, 50, 46, 4), kWhite);
        a.Shape(cell, Polygon({ 22, 32, 40, 30, 42, 36, 24, 38 }), kWhite);
        a.Shape(cell, Bar(42, 32, 48, 22, 3), kWhite);
        a.Shape(cell, Bar(30, 30, 36, 16, 6), kWhite);
        a.Shape(cell, Bar(36, 18, 46, 24, 4), kWhite);
        a.Shape(cell, Disc(35, 11, 5), kWhite);
    }

    void RadarBackdrop(Atlas& a, int cell)
    {
        const Rgba screen = { 20, 60, 34, 255 }, line = { 120, 230, 150, 255 };
        a.Shape(cell, Disc(32, 32, 31), screen);
        for (float r : { 10.0f, 20.0f, 30.0f })
            a.Shape(cell, Ring(32, 32, r - 0.6f, r + 0.6f), line);
        a.Shape(cell, Bar(32, 2, 32, 62, 1.0f), line);
        a.Shape(cell, Bar(2, 32, 62, 32, 1.0f), line);
    }

    Atlas DrawHudSheet()
    {
        Atlas a(kHudCells);
        for (int team = 0; team < 3; ++team)
            Flag(a, team, kWhite);
        LetterPoint(a, 3, 'C');
        Motorbike(a, 4);
        LetterPoint(a, 5, 'A');
        LetterPoint(a, 6, 'B');
        RadarBackdrop(a, 7);
        return a;
    }
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeEditorIcons <source root> <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);
    const bool editor = fixtures::SaveRgbaPicture("data\\textures\\gui\\EditorWorldIcons.tga",
                                                  DrawEditorAtlas().Picture(), "MakeEditorIcons");
    const bool hud = fixtures::SaveRgbaPicture("data\\textures\\gui\\HUD_Icons.tga", DrawHudSheet().Picture(),
                                               "MakeEditorIcons");
    return editor && hud ? 0 : 1;
}
