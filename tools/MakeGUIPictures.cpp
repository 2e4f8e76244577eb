// Makes the demo tree's GUI pictures: every file the GUI loads at start-up,
// each drawn as what it is. The window-frame atlas holds a title bar with its
// close and minimize boxes, the borders and corners, buttons (up and held),
// check boxes, a text field, a drop-down with its arrow and a slider knob at
// the places the window drawing takes them from; the main-menu atlas holds
// the menu's captions in a normal left half and a highlighted right half.
// Crosshairs, markers, icons, message-box pieces, panels and banners follow,
// their captions drawn with the project's glyph rasteriser. Opaque magenta
// is where a picture is clear (the loader keys it out).
//
// Also the one white texel of "data\textures\Reference.bmp", the fill
// texture that the GUI and the console stretch and tint into rectangles.
//
// Usage: MakeGUIPictures <source root> <game root>
#include "platform/d3d9/GlyphRaster.h"
#include "platform/system/Paths.h"
#include "tools/fixtures/ImageSave.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Four 8-bit channels in the order Picture() writes them out, r, g, b, then a.
    struct Rgba
    {
        uint8_t r, g, b, a;
    };

    // Every new Canvas starts filled with this unless told otherwise. Cover tests only its r, g
    // and b, so any alpha with those channels still counts as clear.
    const Rgba kClear = { 255, 0, 255, 255 };   // keyed out by the loader
    const Rgba kWhite = { 255, 255, 255, 255 };
    const Rgba kBlack = { 0, 0, 0, 255 };

    // Blends each channel, alpha included, from a at t = 0 to b at t = 1 and rounds to the nearest
    // value. Example: 0 towards 255 at t = 0.5 gives 127.5, which rounds to 128.
    Rgba Mix(Rgba a, Rgba b, float t)
    {
        auto lerp = [t](uint8_t x, uint8_t y) {
            return static_cast<uint8_t>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
        };
        return { lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a) };
    }

    // Scales r, g and b by factor and clamps them to 0..255, truncating the fraction, and keeps
    // alpha. Example: kButtonFace's red 92 at 1.25 becomes 115; at 1.6 the 255 cap can bite on
    // light faces.
    Rgba Shade(Rgba colour, float factor)
    {
        auto scale = [factor](uint8_t v) {
            return static_cast<uint8_t>(std::clamp(static_cast<float>(v) * factor, 0.0f, 255.0f));
        };
        return { scale(colour.r), scale(colour.g), scale(colour.b), colour.a };
    }

    // Holds a width x height picture as one row-major vector, with y growing downwards from the
    // top row. Every drawing method ends in Put, which drops texels outside the canvas, so shapes
    // and captions may run off any edge.
    class Canvas
    {
    public:
        // The default fill of kClear makes every texel a drawing leaves untouched come out keyed
        // out.
        Canvas(int width, int height, Rgba fill = kClear) : m_Width(width), m_Height(height),
                                                             m_Texels(static_cast<size_t>(width) * height, fill) {}

        int Width() const { return m_Width; }
        int Height() const { return m_Height; }

        // Writes the colour as given, alpha included, with no blending. Texels outside the canvas
        // are ignored rather than wrapped.
        void Put(int x, int y, Rgba colour)
        {
            if (x >= 0 && y >= 0 && x < m_Width && y < m_Height)
                m_Texels[static_cast<size_t>(y) * m_Width + x] = colour;
        }
        // Get does no range check of its own, so callers must keep x and y inside the canvas.
        Rgba Get(int x, int y) const { return m_Texels[static_cast<size_t>(y) * m_Width + x]; }

        // Coverage 0..1 over what is there; over clear texels only full cover counts.
        void Cover(int x, int y, Rgba colour, float coverage)
        {
            // Texels off the canvas and zero coverage change nothing.
            if (x < 0 || y < 0 || x >= m_Width || y >= m_Height || coverage <= 0.0f)
                return;
            const Rgba under = Get(x, y);
            // Clear is judged on the colour channels alone, so a texel already drawn in any other
            // colour is blended over, whatever its alpha.
            const bool clear = under.r == kClear.r && under.g == kClear.g && under.b == kClear.b;
            if (clear)
            {
                // Over a clear texel a covered shape is drawn solid from half coverage upwards and
                // not at all below that. No edge texel is ever a blend of the shape and the key
                // colour, which would leave a pink fringe after keying.
                if (coverage >= 0.5f)
                    Put(x, y, colour);
                return;
            }
            // Over drawn texels the coverage is capped at 1 and blended. Example: white at 0.5
            // over kPanel (40, 44, 52) gives 40 + 215 x 0.5 = 147.5, which rounds to 148, and
            // likewise 150 and 154, with alpha 255.
            Put(x, y, Mix(under, colour, std::min(coverage, 1.0f)));
        }

        // Fills columns x0..x1-1 and rows y0..y1-1. A box with x1 <= x0 or y1 <= y0 draws nothing.
        void Fill(int x0, int y0, int x1, int y1, Rgba colour)   // x1, y1 exclusive
        {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    Put(x, y, colour);
        }

        // t runs from 0 on the first row to exactly 1 on the last row, so both end colours appear.
        // A one-row band gets only top. Example: rows 0..24 give row 23 t = 23/23 = 1.
        void VerticalGradient(int x0, int y0, int x1, int y1, Rgba top, Rgba bottom)
        {
            for (int y = y0; y < y1; ++y)
            {
                const float t = y1 - y0 > 1 ? static_cast<float>(y - y0) / static_cast<float>(y1 - y0 - 1) : 0.0f;
                Fill(x0, y, x1, y + 1, Mix(top, bottom, t));
            }
        }

        // The four bands lie inside the rectangle and grow inwards by thickness. The corners are
        // painted twice with the same colour.
        void Outline(int x0, int y0, int x1, int y1, Rgba colour, int thickness = 1)
        {
            Fill(x0, y0, x1, y0 + thickness, colour);
            Fill(x0, y1 - thickness, x1, y1, colour);
            Fill(x0, y0, x0 + thickness, y1, colour);
            Fill(x1 - thickness, y0, x1, y1, colour);
        }

        // A box with a light top-left edge and a dark bottom-right edge.
        void Bevel(int x0, int y0, int x1, int y1, Rgba face, bool sunken = false)
        {
            // Raised faces run from 1.25 to 0.8 of the face colour down the box; sunken ones run
            // the other way, from 0.8 to 1.1, so they read as pressed in.
            VerticalGradient(x0, y0, x1, y1, Shade(face, sunken ? 0.8f : 1.25f), Shade(face, sunken ? 1.1f : 0.8f));
            // Rim colours: 1.6 and 0.45 of the face, both clamped by Shade.
            const Rgba light = Shade(face, 1.6f), dark = Shade(face, 0.45f);
            // The top and left one-pixel rims take light and the bottom and right take dark,
            // swapped when sunken. The bottom and right are filled last, so they win at the
            // top-right and bottom-left corner texels.
            Fill(x0, y0, x1, y0 + 1, sunken ? dark : light);
            Fill(x0, y0, x0 + 1, y1, sunken ? dark : light);
            Fill(x0, y1 - 1, x1, y1, sunken ? light : dark);
            Fill(x1 - 1, y0, x1, y1, sunken ? light : dark);
        }

        // A disc is a ring with no hole: an inner radius of 0 switches the inner edge off in Ring.
        void Disc(float cx, float cy, float radius, Rgba colour)
        {
            Ring(cx, cy, 0.0f, radius, colour);
        }

        // Each texel's coverage comes from the distance of its centre to (cx, cy), ramping over
        // one pixel at each edge. Example: outer 10 gives a texel at d = 10 cover 0.5 and one at d
        // = 10.5 cover 0. Over clear texels Cover's half threshold then leaves a hard edge at d <=
        // outer.
        void Ring(float cx, float cy, float inner, float outer, Rgba colour)
        {
            // The scan square reaches one pixel past the radius on each side, so the ramp is never
            // cut off. Texels it finds outside the canvas are dropped by Cover.
            for (int y = static_cast<int>(cy - outer - 1); y <= static_cast<int>(cy + outer + 1); ++y)
                for (int x = static_cast<int>(cx - outer - 1); x <= static_cast<int>(cx + outer + 1); ++x)
                {
                    const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
                    const float cover = std::min(std::clamp(outer - d + 0.5f, 0.0f, 1.0f),
                                                 inner <= 0.0f ? 1.0f : std::clamp(d - inner + 0.5f, 0.0f, 1.0f));
                    Cover(x, y, colour, cover);
                }
        }

        // Stamps discs of diameter width every half pixel along the segment, which gives round
        // ends. Example: length 10 gives 20 steps and 21 stamps. A zero-length line still stamps
        // at its start point. Over already-drawn texels the stamps overlap and each blends again,
        // so a line's soft edge builds up towards the full colour.
        void Line(float x0, float y0, float x1, float y1, float width, Rgba colour)
        {
            const float length = std::hypot(x1 - x0, y1 - y0);
            const int steps = std::max(1, static_cast<int>(length * 2.0f));
            for (int i = 0; i <= steps; ++i)
            {
                const float t = static_cast<float>(i) / static_cast<float>(steps);
                Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width * 0.5f, colour);
            }
        }

        // Fills every texel in the bounding box whose centre lies inside the triangle or on its
        // edge, written solid with Put and with no edge smoothing.
        void Triangle(float ax, float ay, float bx, float by, float cx, float cy, Rgba colour)
        {
            const int x0 = static_cast<int>(std::floor(std::min({ ax, bx, cx })));
            const int x1 = static_cast<int>(std::ceil(std::max({ ax, bx, cx })));
            const int y0 = static_cast<int>(std::floor(std::min({ ay, by, cy })));
            const int y1 = static_cast<int>(std::ceil(std::max({ ay, by, cy })));
            // Twice the signed area of p, q and (x, y): its sign tells which side of the edge p-q
            // the point lies on.
            auto edge = [](float px, float py, float qx, float qy, float x, float y) {
                return (qx - px) * (y - py) - (qy - py) * (x - px);
            };
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                {
                    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                    const float e0 = edge(ax, ay, bx, by, px, py), e1 = edge(bx, by, cx, cy, px, py),
                                e2 = edge(cx, cy, ax, ay, px, py);
                    // Accepting all three signs non-negative or all non-positive lets callers give
                    // the corners in either winding order.
                    if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                        Put(x, y, colour);
                }
        }

        // Flattens the texels into four bytes each, row by row from the top, in the layout
        // SaveRgbaPicture takes.
        fixtures::RgbaPicture Picture() const
        {
            fixtures::RgbaPicture picture{ m_Width, m_Height, {} };
            picture.rgba.reserve(m_Texels.size() * 4);
            for (const Rgba& texel : m_Texels)
                picture.rgba.insert(picture.rgba.end(), { texel.r, texel.g, texel.b, texel.a });
            return picture;
        }

    private:
        int               m_Width, m_Height;
        std::vector<Rgba> m_Texels;
    };

    // Captions, drawn by the glyph rasteriser in a bold sans face.
    class Lettering
    {
    public:
        // Makes one bold rasteriser per pixel size the first time that size is asked for and keeps
        // it. A size whose face cannot be created is stored as null, so later calls return null at
        // once without trying again.
        const d3dx::CGlyphRaster* Raster(int pixels)
        {
            auto found = m_Rasters.find(pixels);
            if (found != m_Rasters.end())
                return found->second.get();
            auto raster = std::make_unique<d3dx::CGlyphRaster>();
            if (!raster->Create("DejaVu Sans", pixels, d3dx::kFontWeightBold, false))
                raster.reset();
            // The assignment stores the rasteriser or the null and returns the stored pointer in
            // one step, so the first failing call also returns null.
            return (m_Rasters[pixels] = std::move(raster)).get();
        }

        // Draws `text` with its box's top-left corner at (x, y); false without a face.
        bool Draw(Canvas& canvas, const char* text, int x, int y, int pixels, Rgba colour)
        {
            // Without a rasteriser nothing is drawn and false goes back through Caption to
            // g_LetteringOk.
            const d3dx::CGlyphRaster* raster = Raster(pixels);
            if (!raster)
                return false;
            std::vector<d3dx::PlacedGlyph> glyphs;
            // LayoutText gives each glyph its place relative to the text origin (x, y) and its
            // rectangle in the rasteriser's coverage atlas.
            raster->LayoutText(text, &glyphs);
            for (const d3dx::PlacedGlyph& glyph : glyphs)
                for (int row = 0; row < glyph.height; ++row)
                    for (int column = 0; column < glyph.width; ++column)
                    {
                        // The atlas is one coverage byte per texel, AtlasWidth bytes to a row,
                        // read from the glyph's rectangle.
                        const uint8_t coverage =
                            raster->Atlas()[(glyph.atlasY + row) * raster->AtlasWidth() + glyph.atlasX + column];
                        // Coverage 0..255 becomes 0..1 for Cover. On clear backgrounds only glyph
                        // texels of 128 and above are drawn, solid; on drawn backgrounds every
                        // texel blends.
                        canvas.Cover(x + glyph.x + column, y + glyph.y + row, colour, coverage / 255.0f);
                    }
            return true;
        }

        // Centred in the box (x0, y0)-(x1, y1), with a dark shadow one pixel down and right.
        bool Caption(Canvas& canvas, const char* text, int x0, int y0, int x1, int y1, int pixels, Rgba colour,
                     bool shadow = true)
        {
            // The box is only used for centring; text too big for it is still centred and simply
            // spills over, clipped by the canvas.
            const d3dx::CGlyphRaster* raster = Raster(pixels);
            if (!raster)
                return false;
            int width = 0, height = 0;
            raster->MeasureText(text, &width, &height);
            // Integer division rounds the offset towards zero. Example: text 20 wide in a box from
            // 0 to 64 starts at x = 22.
            const int x = x0 + (x1 - x0 - width) / 2;
            const int y = y0 + (y1 - y0 - height) / 2;
            // The shadow, at 0.2 of the colour, goes down first and the text then covers all of it
            // except a one-pixel edge down and to the right.
            if (shadow)
                Draw(canvas, text, x + 1, y + 1, pixels, Shade(colour, 0.2f));
            return Draw(canvas, text, x, y, pixels, colour);
        }

    private:
        // Keyed by pixel size. It owns the rasterisers, and a null entry marks a size that failed.
        std::map<int, std::unique_ptr<d3dx::CGlyphRaster>> m_Rasters;
    };

    // One cache for the whole run, so each caption size is rasterised by a face made once however
    // many pictures use it.
    Lettering g_Lettering;
    // Starts true and becomes false for good at the first caption without a face. The pictures are
    // still saved without the text; main only reports it at the end.
    bool      g_LetteringOk = true;

    // The &= makes the flag sticky, so a later caption that succeeds cannot clear an earlier
    // failure.
    void Caption(Canvas& canvas, const char* text, int x0, int y0, int x1, int y1, int pixels, Rgba colour,
                 bool shadow = true)
    {
        g_LetteringOk &= g_Lettering.Caption(canvas, text, x0, y0, x1, y1, pixels, colour, shadow);
    }

    // The GUI's palette: steel-blue title bars, dark panels, amber highlights.
    const Rgba kTitleTop = { 86, 112, 150, 255 };
    const Rgba kTitleBottom = { 34, 48, 74, 255 };
    const Rgba kBorder = { 120, 130, 146, 255 };
    const Rgba kButtonFace = { 92, 98, 110, 255 };
    const Rgba kAmber = { 240, 176, 48, 255 };
    const Rgba kPanel = { 40, 44, 52, 255 };
    const Rgba kRed = { 200, 40, 36, 255 };
    const Rgba kGreen = { 60, 180, 70, 255 };
    const Rgba kBlue = { 50, 110, 210, 255 };

    // A red raised box with a white X: two 1.3-wide strokes from (3, 2.5) to (8, 7.5) and from (8,
    // 2.5) to (3, 7.5) inside it.
    void CloseBox(Canvas& c, int x, int y)   // 11 x 10 at (x, y)
    {
        c.Bevel(x, y, x + 11, y + 10, { 170, 50, 44, 255 });
        c.Line(static_cast<float>(x) + 3, static_cast<float>(y) + 2.5f, static_cast<float>(x) + 8,
               static_cast<float>(y) + 7.5f, 1.3f, kWhite);
        c.Line(static_cast<float>(x) + 8, static_cast<float>(y) + 2.5f, static_cast<float>(x) + 3,
               static_cast<float>(y) + 7.5f, 1.3f, kWhite);
    }

    // The same 11 x 10 box in blue with a white bar in rows 6 and 7 for the minimize mark.
    void MinimizeBox(Canvas& c, int x, int y)
    {
        c.Bevel(x, y, x + 11, y + 10, { 70, 90, 120, 255 });
        c.Fill(x + 3, y + 6, x + 8, y + 8, kWhite);
    }

    // The window-frame atlas, 512 x 256: pieces at the rectangles the window
    // and control drawing read.
    Canvas WindowFrameAtlas()
    {
        // Everything not painted below stays magenta and is keyed out.
        Canvas c(512, 256);
        // Title bar across the top 24 rows: rounded left cap, flat middle, the
        // minimize box at 476 and the close box at 489 (10 rows down), so the
        // plain end cap (504..512) holds neither.
        c.VerticalGradient(0, 0, 512, 24, kTitleTop, kTitleBottom);
        // A highlight row above the gradient and a dark row below it give the title bar its edge.
        c.Fill(0, 0, 512, 1, Shade(kTitleTop, 1.5f));
        c.Fill(0, 23, 512, 24, Shade(kTitleBottom, 0.5f));
        // Clears the texels where x + y < 4, ten in all, in the top-left corner of the title bar.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4 - y; ++x)
                c.Put(x, y, kClear);
        // Two-column border strips at the far left and far right, over the whole height of the
        // title bar.
        c.Fill(0, 0, 2, 24, kBorder);
        c.Fill(510, 0, 512, 24, kBorder);
        MinimizeBox(c, 476, 10);
        CloseBox(c, 489, 10);
        // Side borders (row 24) and the bottom corners and border (rows 250..255).
        c.Fill(0, 24, 6, 26, kBorder);
        c.Fill(506, 24, 512, 26, kBorder);
        c.Fill(0, 24, 2, 26, Shade(kBorder, 1.4f));
        c.Fill(510, 24, 512, 26, Shade(kBorder, 0.6f));
        // Rows 250..255 form the bottom border, its last two rows darker. The two bottom corner
        // texels are keyed out.
        c.Fill(0, 250, 512, 256, kBorder);
        c.Fill(0, 254, 512, 256, Shade(kBorder, 0.6f));
        c.Put(0, 255, kClear);
        c.Put(511, 255, kClear);
        // Buttons: up in rows 33..59, held in rows 72..98, x 15..161.
        c.Bevel(15, 33, 162, 60, kButtonFace);
        c.Bevel(15, 72, 162, 99, Shade(kButtonFace, 0.7f), true);
        // Check boxes: unchecked, pressed, checked.
        c.Bevel(177, 75, 192, 90, { 220, 220, 220, 255 }, true);
        c.Bevel(202, 50, 217, 65, { 160, 160, 160, 255 }, true);
        c.Bevel(176, 36, 191, 51, { 220, 220, 220, 255 }, true);
        // The tick is two 2-wide green strokes meeting at (182.5, 47) inside the box at (176, 36).
        c.Line(179, 43, 182.5f, 47, 2.0f, kGreen);
        c.Line(182.5f, 47, 188.5f, 39, 2.0f, kGreen);
        // Text field, rows 109..135, x 15..198.
        c.Bevel(15, 109, 199, 136, { 236, 236, 228, 255 }, true);
        // Drop-down: field 19..177, arrow box 178..197, rows 156..181.
        c.Bevel(19, 156, 178, 182, { 210, 212, 216, 255 }, true);
        // The arrow box is raised while its field is sunken, and its white triangle points down,
        // its tip at row 173.
        c.Bevel(178, 156, 198, 182, kButtonFace);
        c.Triangle(182, 165, 194, 165, 188, 173, kWhite);
        // Slider knob, 11 x 20 at (218, 208).
        c.Bevel(218, 208, 229, 228, { 200, 204, 214, 255 });
        // Three dark grip lines across the knob, at rows 214, 217 and 220.
        c.Fill(221, 214, 226, 215, Shade(kButtonFace, 0.6f));
        c.Fill(221, 217, 226, 218, Shade(kButtonFace, 0.6f));
        c.Fill(221, 220, 226, 221, Shade(kButtonFace, 0.6f));
        // What each piece is, in the atlas's unused room (the window drawing never reads it).
        const Rgba label = { 200, 200, 200, 255 };
        // Each label sits in x 240..500 on the same rows as the piece it names.
        Caption(c, "BUTTON", 240, 33, 500, 60, 14, label);
        Caption(c, "BUTTON HELD", 240, 72, 500, 99, 14, label);
        Caption(c, "TEXT FIELD", 240, 109, 500, 136, 14, label);
        Caption(c, "DROP-DOWN LIST", 240, 156, 500, 182, 14, label);
        Caption(c, "SLIDER KNOB", 240, 208, 500, 228, 14, label);
        return c;
    }

    // The main menu's seven entries, 64 rows each; the right half highlighted.
    Canvas MainMenuAtlas()
    {
        // The third entry is empty, so its 64-row band stays clear.
        static const char* const kEntries[7] = { "OFFLINE PRACTICE", "PLAY ONLINE", "", "OPTIONS", "WORLD EDITOR", "CREDITS",
                                                 "QUIT" };
        // Seven 64-row entries use rows 0..447; the rows below them stay clear.
        Canvas c(1024, 512);
        for (int row = 0; row < 7; ++row)
        {
            if (!kEntries[row][0])
                continue;
            // Example: OPTIONS is row 3, so top is 192, its caption is centred in rows 196..239
            // and its rule lies in rows 242..244.
            const int top = row * 64;
            // The normal left half: a grey rule under a light grey caption, no box.
            c.Fill(40, top + 50, 472, top + 53, Shade(kWhite, 0.55f));
            Caption(c, kEntries[row], 0, top + 4, 512, top + 48, 34, Shade(kWhite, 0.8f));
            // The highlighted right half: a dark amber raised box, 24 pixels in from each side of
            // the half, with an amber caption and rule over it.
            c.Bevel(512 + 24, top + 6, 1024 - 24, top + 58, Shade(kAmber, 0.55f));
            Caption(c, kEntries[row], 512, top + 4, 1024, top + 48, 34, kAmber);
            c.Fill(512 + 40, top + 50, 1024 - 40, top + 53, kAmber);
        }
        return c;
    }

    // Kinds 0 to 3 have their own shapes and any other kind draws the scope. PictureFiles asks for
    // kinds 0..4 and main saves them as Crosshair1 to Crosshair5.
    Canvas Crosshair(int kind)
    {
        Canvas c(128, 128);
        const Rgba ink = { 230, 255, 230, 255 };
        switch (kind)
        {
        case 0:   // plain cross with a gap
            // Four arms 4 pixels thick (62..65) that stop 10 pixels short of the centre at 64.
            c.Fill(62, 30, 66, 54, ink); c.Fill(62, 74, 66, 98, ink);
            c.Fill(30, 62, 54, 66, ink); c.Fill(74, 62, 98, 66, ink);
            break;
        // A ring from radius 20 to 24 around a dot of radius 3.
        case 1: c.Ring(64, 64, 20, 24, ink); c.Disc(64, 64, 3, ink); break;   // circle and dot
        case 2:   // chevron
            // Two strokes meeting at (64, 60) form an upward point, with a dot above it.
            c.Line(44, 80, 64, 60, 4, ink); c.Line(64, 60, 84, 80, 4, ink); c.Disc(64, 50, 3, ink);
            break;
        case 3:   // corners
            // One L-shaped bracket per quadrant, its corner 28 pixels out from the centre on both
            // axes and its legs 14 pixels long.
            for (int sx : { -1, 1 })
                for (int sy : { -1, 1 })
                {
                    c.Line(64 + sx * 28.0f, 64 + sy * 28.0f, 64 + sx * 14.0f, 64 + sy * 28.0f, 3, ink);
                    c.Line(64 + sx * 28.0f, 64 + sy * 28.0f, 64 + sx * 28.0f, 64 + sy * 14.0f, 3, ink);
                }
            c.Disc(64, 64, 2.5f, ink);
            break;
        default:   // scope: ring with a cross through it
            // A ring from radius 40 to 44 with 2-pixel lines crossing it through the centre,
            // 16..111 each way.
            c.Ring(64, 64, 40, 44, ink); c.Fill(63, 16, 65, 112, ink); c.Fill(16, 63, 112, 65, ink);
            break;
        }
        return c;
    }

    // The white arrow and tail are drawn smaller over black ones of the same shape, so the black
    // shows as a rim.
    Canvas Cursor()
    {
        Canvas c(32, 32);
        c.Triangle(1, 1, 1, 24, 17, 17, kBlack);
        c.Triangle(3, 5, 3, 20, 13, 15.5f, kWhite);
        c.Line(8, 17, 13, 27, 4, kBlack);
        c.Line(8.5f, 17, 12.5f, 25, 2, kWhite);
        return c;
    }

    // A round marker with a symbol in it.
    Canvas Marker(Rgba colour, const char* symbol)
    {
        // The rings and disc overlap: the colour ring from 23 to 29 sits inside the dark ring from
        // 22 to 30, leaving a soft dark rim, and the darkest disc fills the middle.
        Canvas c(64, 64);
        c.Ring(32, 32, 22, 30, Shade(colour, 0.5f));
        c.Ring(32, 32, 23, 29, colour);
        c.Disc(32, 32, 22, Shade(colour, 0.35f));
        // An empty symbol leaves a plain marker. One character is drawn at 26 pixels and anything
        // longer at 16. Example: "!" gets 26, while "RPG" and "XP" get 16.
        if (symbol[0])
            Caption(c, symbol, 0, 0, 64, 64, symbol[1] ? 16 : 26, kWhite);
        return c;
    }

    // The bevel covers the whole canvas, and the outline's thickness is height / 32 with a minimum
    // of 1. Example: 256 x 64 gives 2, 32 x 32 gives 1 and 512 x 512 gives 16. An empty caption
    // skips Caption, so callers passing 0 pixels never ask for a rasteriser.
    Canvas Panel(int width, int height, Rgba face, const char* caption, int pixels, Rgba ink)
    {
        Canvas c(width, height, Shade(face, 0.6f));
        c.Bevel(0, 0, width, height, face);
        c.Outline(0, 0, width, height, Shade(face, 0.3f), std::max(1, height / 32));
        if (caption && caption[0])
            Caption(c, caption, 0, 0, width, height, pixels, ink);
        return c;
    }

    // A message-box piece, 32 x 32: corners round off into magenta.
    Canvas MessageBoxPiece(int piece)
    {
        // Pieces 0 to 8 follow the order of kBoxPieces: bottom, bottom-left, bottom-right, centre,
        // left, right, top, top-left and top-right. Piece 3, the centre, gets no border.
        Canvas c(32, 32, { 28, 30, 36, 255 });
        const Rgba edge = kBorder;
        const bool top = piece == 6 || piece == 7 || piece == 8;
        const bool bottom = piece == 0 || piece == 1 || piece == 2;
        const bool left = piece == 1 || piece == 4 || piece == 7;
        const bool right = piece == 2 || piece == 5 || piece == 8;
        if (top)
            c.Fill(0, 0, 32, 4, edge);
        if (bottom)
            c.Fill(0, 28, 32, 32, edge);
        if (left)
            c.Fill(0, 0, 4, 32, edge);
        if (right)
            c.Fill(28, 0, 32, 32, edge);
        // Only the four corner pieces are rounded.
        if ((top || bottom) && (left || right))
        {
            // The arc is centred 12 pixels in from the piece's two outer edges.
            const float cx = left ? 12.0f : 20.0f, cy = top ? 12.0f : 20.0f;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                {
                    // Only the quadrant that points into the corner is reshaped. Past radius 12 it
                    // is keyed out and from 8 to 12 it is border, so the straight 4-pixel border
                    // bends round. Example: in the top-left piece, texel (0, 0) lies at about 16.3
                    // and is cleared.
                    const bool outside = (left ? x < cx : x > cx) && (top ? y < cy : y > cy);
                    const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                    if (outside && d > 12.0f)
                        c.Put(x, y, kClear);
                    else if (outside && d > 8.0f)
                        c.Put(x, y, edge);
                }
        }
        return c;
    }

    Canvas CloseButtonPicture()
    {
        Canvas c(32, 32);
        c.Disc(16, 16, 14, kRed);
        c.Line(10, 10, 22, 22, 3, kWhite);
        c.Line(22, 10, 10, 22, 3, kWhite);
        return c;
    }

    // Opaque from edge to edge. The colour is full inside the core fraction of the radius, then
    // falls off as the square of the remaining distance, reaching black at the edge and beyond it.
    // Example: core 0.25 at d = 0.625 gives (1 - 0.375 / 0.75)^2 = 0.25.
    Canvas Glow(int size, Rgba colour, float core)
    {
        Canvas c(size, size, kBlack);
        const float half = size * 0.5f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const float d = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
                const float glow = d < core ? 1.0f : std::pow(std::max(0.0f, 1.0f - (d - core) / (1.0f - core)), 2.0f);
                c.Put(x, y, Mix(kBlack, colour, glow));
            }
        return c;
    }

    // Level 1 to 4 moves the start of the red inwards, from 0.83 of the radius at level 1 to 0.47
    // at level 4, and deepens the red from 150 to 240. The fade then reaches full over a third of
    // the radius.
    Canvas DamageVignette(int level)
    {
        Canvas c(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
            {
                const float d = std::hypot(x + 0.5f - 128.0f, y + 0.5f - 128.0f) / 128.0f;
                const float edge = std::clamp((d - (0.95f - 0.12f * static_cast<float>(level))) * 3.0f, 0.0f, 1.0f);
                // Texels inside the start radius stay clear. The others get red with an alpha of
                // up to 200, written directly through Put.
                if (edge > 0.0f)
                    c.Put(x, y, { static_cast<uint8_t>(120 + 30 * level), 0, 0, static_cast<uint8_t>(edge * 200) });
            }
        return c;
    }

    // The scale s = size / 64 lets each drawing function keep its coordinates in 64 units.
    // Example: size 32 gives s = 0.5.
    Canvas Icon(int size, const std::function<void(Canvas&, float)>& draw)
    {
        Canvas c(size, size);
        draw(c, static_cast<float>(size) / 64.0f);
        return c;
    }

    void Folder(Canvas& c, float s)
    {
        // The tab is drawn first and the raised body over its lower part, so only the top of the
        // tab shows.
        c.Fill(static_cast<int>(6 * s), static_cast<int>(14 * s), static_cast<int>(28 * s), static_cast<int>(22 * s),
               Shade(kAmber, 0.8f));
        c.Bevel(static_cast<int>(6 * s), static_cast<int>(20 * s), static_cast<int>(58 * s), static_cast<int>(52 * s),
                kAmber);
    }

    void Page(Canvas& c, float s)
    {
        c.Bevel(static_cast<int>(14 * s), static_cast<int>(6 * s), static_cast<int>(50 * s), static_cast<int>(58 * s),
                { 235, 235, 235, 255 });
        for (int line = 0; line < 5; ++line)
            c.Fill(static_cast<int>(20 * s), static_cast<int>((18 + 8 * line) * s), static_cast<int>(44 * s),
                   static_cast<int>((18 + 8 * line) * s) + std::max(1, static_cast<int>(2 * s)), Shade(kBlue, 0.8f));
    }

    void WarningSign(Canvas& c, float s)
    {
        // An amber triangle with a black bar and dot in it for the exclamation mark.
        c.Triangle(32 * s, 4 * s, 60 * s, 58 * s, 4 * s, 58 * s, kAmber);
        c.Fill(static_cast<int>(29 * s), static_cast<int>(20 * s), static_cast<int>(35 * s), static_cast<int>(42 * s),
               kBlack);
        c.Disc(32 * s, 50 * s, 3.5f * s, kBlack);
    }

    void Target(Canvas& c, float s)
    {
        c.Ring(32 * s, 32 * s, 22 * s, 28 * s, kRed);
        c.Ring(32 * s, 32 * s, 10 * s, 15 * s, kRed);
        c.Disc(32 * s, 32 * s, 4 * s, kRed);
    }

    void Arrow(Canvas& c, float s, Rgba colour)
    {
        // An upward arrow: a triangular head over a shaft.
        c.Triangle(32 * s, 4 * s, 60 * s, 34 * s, 4 * s, 34 * s, colour);
        c.Fill(static_cast<int>(22 * s), static_cast<int>(34 * s), static_cast<int>(42 * s), static_cast<int>(60 * s),
               colour);
    }

    void House(Canvas& c, float s)
    {
        c.Triangle(32 * s, 6 * s, 60 * s, 30 * s, 4 * s, 30 * s, kRed);
        c.Fill(static_cast<int>(12 * s), static_cast<int>(30 * s), static_cast<int>(52 * s), static_cast<int>(58 * s),
               { 220, 210, 190, 255 });
        c.Fill(static_cast<int>(27 * s), static_cast<int>(40 * s), static_cast<int>(37 * s), static_cast<int>(58 * s),
               Shade(kAmber, 0.5f));
    }

    void Magnifier(Canvas& c, float s, bool zoomIn)
    {
        // The minus bar is always drawn; zoomIn adds the upright bar that turns it into a plus.
        c.Ring(26 * s, 26 * s, 14 * s, 19 * s, kWhite);
        c.Line(39 * s, 39 * s, 58 * s, 58 * s, 7 * s, kWhite);
        c.Fill(static_cast<int>(18 * s), static_cast<int>(24 * s), static_cast<int>(34 * s), static_cast<int>(28 * s),
               kWhite);
        if (zoomIn)
            c.Fill(static_cast<int>(24 * s), static_cast<int>(18 * s), static_cast<int>(28 * s),
                   static_cast<int>(34 * s), kWhite);
    }

    Canvas Gamepad()
    {
        Canvas c(256, 128);
        const Rgba body = { 60, 64, 70, 255 };
        // Two discs joined by a rectangle form the body. Then come a white cross-shaped pad on the
        // left, four coloured buttons in a diamond round (186, 70) and two dark sticks at the
        // bottom.
        c.Disc(70, 70, 46, body);
        c.Disc(186, 70, 46, body);
        c.Fill(70, 28, 186, 100, body);
        c.Fill(48, 62, 80, 72, kWhite);
        c.Fill(59, 51, 69, 83, kWhite);
        c.Disc(186, 54, 7, kGreen);
        c.Disc(202, 70, 7, kRed);
        c.Disc(170, 70, 7, kBlue);
        c.Disc(186, 86, 7, kAmber);
        c.Disc(104, 96, 11, Shade(body, 0.5f));
        c.Disc(152, 96, 11, Shade(body, 0.5f));
        return c;
    }

    Canvas ScrollBar(int width, int height)
    {
        // A sunken track with a raised thumb over its middle third. Example: height 128 puts the
        // thumb in rows 42..84.
        Canvas c(width, height, Shade(kPanel, 0.8f));
        c.Bevel(0, 0, width, height, kPanel, true);
        c.Bevel(2, height / 3, width - 2, height * 2 / 3, kButtonFace);
        return c;
    }

    Canvas Newspaper()
    {
        Canvas c(512, 512, { 232, 226, 208, 255 });
        c.Outline(0, 0, 512, 512, { 120, 110, 90, 255 }, 4);
        Caption(c, "THE DAILY WIRE", 0, 16, 512, 70, 40, kBlack, false);
        c.Fill(24, 76, 488, 80, kBlack);
        Caption(c, "GAME OVER", 0, 90, 512, 180, 64, kBlack, false);
        // Three columns of 18 grey bars stand for body text, each 140 wide and 6 rows tall with a
        // 16-row pitch. Example: the third column ends at 28 + 312 + 140 = 480.
        for (int column = 0; column < 3; ++column)
            for (int line = 0; line < 18; ++line)
                c.Fill(28 + column * 156, 200 + line * 16, 28 + column * 156 + 140, 206 + line * 16,
                       { 120, 116, 104, 255 });
        return c;
    }

    Canvas ViewfinderOverlay()
    {
        Canvas c(512, 256, kBlack);
        // Opaque black with two round holes keyed out. Their centres are 160 apart and their
        // radius is 112, so the two circles overlap in the middle.
        for (float cx : { 176.0f, 336.0f })
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 512; ++x)
                    if (std::hypot(x + 0.5f - cx, y + 0.5f - 128.0f) < 112.0f)
                        c.Put(x, y, kClear);
        return c;
    }

    Canvas ViewfinderHud()
    {
        Canvas c(512, 256);
        const Rgba ink = { 140, 255, 140, 255 };
        c.Fill(40, 127, 472, 129, ink);
        c.Fill(255, 40, 257, 216, ink);
        // Eleven ticks 40 pixels apart, from x 54 to x 457, across the horizontal line.
        for (int tick = -5; tick <= 5; ++tick)
            c.Fill(254 + tick * 40, 120, 258 + tick * 40, 136, ink);
        Caption(c, "ZOOM x4", 360, 200, 500, 240, 18, ink, false);
        return c;
    }

    Canvas SpeechBubble()
    {
        Canvas c(128, 128);
        // The white disc is 3 pixels smaller than the black one, leaving a black outline. The tail
        // is outlined the same way.
        c.Disc(64, 52, 48, kBlack);
        c.Disc(64, 52, 45, kWhite);
        c.Triangle(40, 86, 60, 92, 28, 122, kBlack);
        c.Triangle(43, 86, 58, 90, 32, 116, kWhite);
        for (int dot = -1; dot <= 1; ++dot)
            c.Disc(64 + dot * 20.0f, 52, 6, Shade(kWhite, 0.4f));
        return c;
    }

    Canvas Compass(bool letters)
    {
        // With letters it is a 1024-wide strip of 256 pixels per quarter turn; without them, a
        // 512-wide band with a pointer.
        Canvas c(letters ? 1024 : 512, 32);
        if (!letters)
        {
            c.Fill(0, 0, 512, 32, Shade(kPanel, 0.8f));
            c.Outline(0, 0, 512, 32, kBorder, 2);
            // The amber pointer hangs down from the top at the centre, x 256.
            c.Triangle(248, 2, 264, 2, 256, 12, kAmber);
            return c;
        }
        static const char* const kLetters[4] = { "N", "E", "S", "W" };
        for (int quarter = 0; quarter < 4; ++quarter)
        {
            // Each letter's box is centred on its quarter's left edge. The first N's box starts at
            // -16, so only its right half lands on the canvas.
            Caption(c, kLetters[quarter], quarter * 256 - 16, 0, quarter * 256 + 16, 32, 22, kWhite);
            // Seven ticks every 32 pixels between letters: the odd ones short (rows 20..29), the
            // even ones taller (rows 12..29).
            for (int tick = 1; tick < 8; ++tick)
                c.Fill(quarter * 256 + tick * 32 - 1, tick % 2 ? 20 : 12, quarter * 256 + tick * 32 + 1, 30, kWhite);
        }
        // A second N centred on x = 1024 puts its left half at the strip's right end, so the N
        // straddles both ends when the strip is repeated.
        Caption(c, "N", 1024 - 16, 0, 1024 + 16, 32, 22, kWhite);
        return c;
    }

    Canvas Gradient(int width, int height, Rgba left, Rgba right)
    {
        Canvas c(width, height);
        for (int x = 0; x < width; ++x)
            c.Fill(x, 0, x + 1, height, Mix(left, right, width > 1 ? static_cast<float>(x) / (width - 1) : 0.0f));
        return c;
    }

    Canvas Minimap(int size)
    {
        Canvas c(size, size, { 70, 104, 60, 255 });
        // Eight grid lines each way, block pixels apart and max(2, block / 8) thick. Example: size
        // 256 gives block 32 and 4-pixel lines; 1024 gives 128 and 16.
        const int block = size / 8;
        for (int i = 0; i < 8; ++i)
        {
            c.Fill(i * block, 0, i * block + std::max(2, block / 8), size, { 136, 136, 136, 255 });
            c.Fill(0, i * block, size, i * block + std::max(2, block / 8), { 136, 136, 136, 255 });
        }
        // The bottom quarter is painted as water over the grid.
        c.Fill(0, size * 3 / 4, size, size, { 40, 64, 102, 255 });
        c.Outline(0, 0, size, size, kBorder, std::max(2, size / 64));
        return c;
    }

    // Seven gang symbols in 64-pixel cells.
    Canvas GangSymbols()
    {
        const Rgba colours[7] = { kRed, kBlue, kGreen, kAmber, { 160, 80, 200, 255 }, { 60, 200, 200, 255 }, kWhite };
        static const char* const kSigns[7] = { "$", "#", "&", "*", "@", "+", "?" };
        // Seven 64-pixel cells fill 448 columns; the last 64 stay clear.
        Canvas c(512, 64);
        for (int cell = 0; cell < 7; ++cell)
        {
            c.Disc(cell * 64 + 32.0f, 32, 28, colours[cell]);
            // Each sign is centred in its cell in black, with no shadow.
            Caption(c, kSigns[cell], cell * 64, 0, cell * 64 + 64, 64, 34, kBlack, false);
        }
        return c;
    }

    Canvas CharacterHeads()
    {
        // A column of 32 tiles, 32 x 32 each, one head per tile.
        Canvas c(32, 1024);
        for (int row = 0; row < 32; ++row)
        {
            // The skin tone varies with the row, from 150 to 239. Example: row 1 gives 187, so the
            // skin is (187, 140, 93).
            const uint8_t tone = static_cast<uint8_t>(150 + (row * 37) % 90);
            c.Fill(0, row * 32, 32, row * 32 + 32, { 40, 44, 52, 255 });
            c.Disc(16, row * 32 + 14.0f, 9, { tone, static_cast<uint8_t>(tone * 3 / 4), static_cast<uint8_t>(tone / 2), 255 });
            c.Fill(8, row * 32 + 26, 24, row * 32 + 32, { static_cast<uint8_t>((row * 53) % 256), 80, 120, 255 });
        }
        return c;
    }

    Canvas Heartbeat(bool background)
    {
        // The grid background is opaque; the trace is drawn on a clear canvas so it can lie over
        // that grid.
        Canvas c(256, 64, background ? Rgba{ 10, 30, 14, 255 } : kClear);
        if (background)
        {
            // Grid lines every 16 pixels both ways.
            for (int x = 0; x < 256; x += 16)
                c.Fill(x, 0, x + 1, 64, { 30, 80, 40, 255 });
            for (int y = 0; y < 64; y += 16)
                c.Fill(0, y, 256, y + 1, { 30, 80, 40, 255 });
            return c;
        }
        const float points[][2] = { { 0, 40 }, { 80, 40 }, { 96, 30 }, { 104, 40 }, { 116, 40 }, { 124, 6 },
                                    { 134, 60 }, { 142, 40 }, { 170, 40 }, { 184, 28 }, { 196, 40 }, { 256, 40 } };
        // Joins successive points into one polyline. The spike at x 124..134 runs from row 6 to
        // row 60.
        for (size_t i = 0; i + 1 < sizeof(points) / sizeof(points[0]); ++i)
            c.Line(points[i][0], points[i][1], points[i + 1][0], points[i + 1][1], 3, { 80, 255, 100, 255 });
        return c;
    }

    Canvas Weather()
    {
        Canvas c(256, 64);
        c.Disc(32, 32, 16, kAmber);
        for (int ray = 0; ray < 8; ++ray)
        {
            // 0.785 is close to a quarter turn in radians, so the eight rays go round the sun.
            const float a = ray * 0.785f;
            c.Line(32 + std::cos(a) * 20, 32 + std::sin(a) * 20, 32 + std::cos(a) * 28, 32 + std::sin(a) * 28, 3,
                   kAmber);
        }
        // Cell 0 is the sun; cells 1 to 3 are clouds. Cell 2 adds slanted rain strokes and cell 3
        // pale snow dots, so cell 1 is the plain cloud.
        for (int cell = 1; cell < 4; ++cell)
        {
            const float x = cell * 64.0f;
            c.Disc(x + 24, 30, 12, kWhite);
            c.Disc(x + 38, 26, 15, kWhite);
            c.Fill(static_cast<int>(x) + 14, 30, static_cast<int>(x) + 52, 42, kWhite);
            for (int drop = 0; drop < 3; ++drop)
            {
                if (cell == 2)
                    c.Line(x + 20 + drop * 12, 46, x + 16 + drop * 12, 58, 2.5f, kBlue);
                if (cell == 3)
                    c.Disc(x + 20 + drop * 12, 52, 3, { 230, 240, 255, 255 });
            }
        }
        return c;
    }

    Canvas Flags(int count)
    {
        // Cells past the fourth reuse the colours in turn, since cell % 4 picks the colour.
        const Rgba colours[4] = { kRed, kBlue, { 170, 170, 170, 255 }, kGreen };
        Canvas c(count * 64, 64);
        for (int cell = 0; cell < count; ++cell)
        {
            const int x = cell * 64;
            c.Fill(x + 14, 6, x + 18, 60, { 90, 70, 50, 255 });
            c.Triangle(x + 18.0f, 8, x + 56.0f, 20, x + 18.0f, 32, colours[cell % 4]);
        }
        return c;
    }

    Canvas PlusMinusButtons(bool arrows)
    {
        Canvas c(64, 32);
        c.Bevel(0, 0, 32, 32, kButtonFace);
        c.Bevel(32, 0, 64, 32, kButtonFace);
        // With arrows, the left button gets an up triangle and the right a down one. Otherwise the
        // left gets a plus and the right a minus.
        if (arrows)
        {
            c.Triangle(16, 8, 26, 22, 6, 22, kWhite);
            c.Triangle(48, 24, 58, 10, 38, 10, kWhite);
        }
        else
        {
            c.Fill(8, 14, 24, 18, kWhite);
            c.Fill(14, 8, 18, 24, kWhite);
            c.Fill(40, 14, 56, 18, kWhite);
        }
        return c;
    }

    Canvas XPBar(bool full)
    {
        Canvas c(512, 64);
        // A sunken track in rows 12..51. The full bar adds a raised amber fill 4 pixels in from
        // the track.
        c.Bevel(0, 12, 512, 52, kPanel, true);
        if (full)
            c.Bevel(4, 16, 508, 48, kAmber);
        Caption(c, "XP", 0, 12, 64, 52, 22, kWhite);
        return c;
    }

    // The setup screen's value spinner: a field for the value and, at its
    // right end, an up arrow over a down arrow (the zones 224..250 across,
    // 5..23 and 23..41 down, that the screen answers clicks in).
    Canvas Spinner()
    {
        // The empty caption leaves a captionless panel, which the field and arrows are drawn over.
        Canvas c = Panel(256, 64, kPanel, "", 0, kWhite);
        c.Fill(8, 8, 216, 56, Shade(kPanel, 0.5f));
        c.Bevel(224, 5, 250, 23, kButtonFace);
        // The up triangle's tip is at row 8 and the down triangle's at row 38, each inside its own
        // button.
        c.Triangle(237, 8, 228, 20, 246, 20, kWhite);
        c.Bevel(224, 23, 250, 41, kButtonFace);
        c.Triangle(228, 26, 246, 26, 237, 38, kWhite);
        return c;
    }

    Canvas SpawnMenuAtlas()
    {
        static const char* const kTabs[5] = { "WEAPONS", "VEHICLES", "DRUGS", "GEAR", "PROPERTY" };
        Canvas c(1024, 64);
        // Five tabs on a 160-pixel pitch, each 156 wide, covering x 0..795.
        for (int tab = 0; tab < 5; ++tab)
        {
            c.Bevel(tab * 160, 0, tab * 160 + 156, 64, kButtonFace);
            Caption(c, kTabs[tab], tab * 160, 0, tab * 160 + 156, 64, 18, kWhite);
        }
        // The BUY button takes x 800..959; columns 960..1023 stay clear.
        c.Bevel(800, 0, 960, 64, kGreen);
        Caption(c, "BUY", 800, 0, 960, 64, 28, kWhite);
        return c;
    }

    Canvas Logo(bool bullet)
    {
        if (bullet)
        {
            Canvas c(256, 128);
            // A brass cylinder with a rounded tip on the right, a darker band at the base end and
            // a light stripe along its middle.
            c.Fill(20, 44, 180, 84, { 184, 140, 60, 255 });
            c.Disc(180, 64, 20, { 184, 140, 60, 255 });
            c.Fill(20, 44, 60, 84, { 150, 110, 44, 255 });
            c.Fill(20, 58, 180, 62, Shade(kAmber, 1.2f));
            return c;
        }
        Canvas c(1024, 256);
        Caption(c, "SKARNHOLD", 0, 0, 1024, 200, 140, kAmber);
        c.Fill(160, 200, 864, 206, kAmber);
        Caption(c, "CITY OF GANGS", 0, 206, 1024, 256, 34, kWhite);
        return c;
    }

    Canvas BloodSplatter()
    {
        Canvas c(512, 256);
        // Each row is x, y and radius.
        const float spots[][3] = { { 60, 50, 40 }, { 110, 30, 22 }, { 430, 200, 46 }, { 470, 150, 20 },
                                   { 40, 220, 28 }, { 380, 40, 18 }, { 90, 90, 14 } };
        for (const auto& spot : spots)
        {
            // The spots are partly transparent. Over clear texels Cover writes them solid with
            // their own alpha; where they overlap they blend, alpha included.
            c.Disc(spot[0], spot[1], spot[2], { 130, 0, 0, 200 });
            // Six droplets sit 1.4 radii out, at angles 1.1 radians apart, each a fifth of the
            // spot's size.
            for (int drop = 0; drop < 6; ++drop)
                c.Disc(spot[0] + std::cos(drop * 1.1f) * spot[2] * 1.4f, spot[1] + std::sin(drop * 1.1f) * spot[2] * 1.4f,
                       spot[2] * 0.2f, { 150, 0, 0, 220 });
        }
        return c;
    }

    Canvas Border(int size)
    {
        Canvas c(size, size);
        // The frame's thickness is size / 32. Example: 256 gives 8.
        c.Outline(0, 0, size, size, kAmber, size / 32);
        return c;
    }

    Canvas Avatar()
    {
        Canvas c(32, 32, { 70, 80, 96, 255 });
        c.Disc(16, 12, 7, { 200, 200, 210, 255 });
        // The shoulder disc is centred below the canvas; only its top shows, clipped by Put.
        c.Disc(16, 34, 14, { 200, 200, 210, 255 });
        return c;
    }

    Canvas ScenarioPreview(const char* name, Rgba sky, Rgba ground)
    {
        Canvas c(512, 256);
        // Sky in rows 0..159, ground in rows 160..255, each a vertical gradient.
        c.VerticalGradient(0, 0, 512, 160, sky, Shade(sky, 1.3f));
        c.VerticalGradient(0, 160, 512, 256, ground, Shade(ground, 0.6f));
        // Twelve buildings 36 wide on a 44-pixel pitch, 30 + (b x 29) % 70 tall, in three shades.
        // Example: b = 1 is 59 tall, so its top is row 101.
        for (int b = 0; b < 12; ++b)
            c.Fill(b * 44, 160 - 30 - (b * 29) % 70, b * 44 + 36, 160, Shade(kPanel, 1.0f + (b % 3) * 0.2f));
        // A black band in rows 200..247 over the ground carries the name.
        c.Fill(0, 200, 512, 248, Rgba{ 0, 0, 0, 255 });
        Caption(c, name, 0, 200, 512, 248, 30, kWhite);
        c.Outline(0, 0, 512, 256, kBorder, 3);
        return c;
    }

    struct PictureFile
    {
        std::string             path;   // empty: the next crosshair or damage overlay
        // Called once per file by main; each call builds a new canvas.
        std::function<Canvas()> draw;
    };

// Adjacent string literals join, so GUI "Cursor.tga" is one literal under the GUI directory.
#define GUI "data\\textures\\gui\\"
    // The order matters only for the entries with empty paths. main numbers those in the order
    // they appear, so the crosshairs must come before the damage overlays.
    std::vector<PictureFile> PictureFiles()
    {
        // The 1 x 1 Reference.bmp is opaque white, as the fill texture must be.
        std::vector<PictureFile> files = {
            { "data\\textures\\Reference.bmp", [] { return Canvas(1, 1, kWhite); } },
            { "data\\textures\\environment\\sun_highres.tga", [] { return Glow(256, { 255, 240, 200, 255 }, 0.25f); } },
            { "data\\textures\\environment\\lightflare.tga", [] { return Glow(128, { 200, 220, 255, 255 }, 0.05f); } },
            { "data\\textures\\LOD1\\SpectatorFlare.tga", [] { return Glow(64, { 255, 220, 160, 255 }, 0.1f); } },
            { GUI "windowreskin1.tga", WindowFrameAtlas },
            { GUI "mainMenu_buttons_atlas.tga", MainMenuAtlas },
            { GUI "gangSelect_Black.tga", [] { return Panel(128, 128, { 60, 60, 60, 255 }, "GANG A", 24, kWhite); } },
            { GUI "gangSelect_Italian.tga", [] { return Panel(128, 128, { 40, 110, 60, 255 }, "GANG B", 24, kWhite); } },
            { GUI "gangSelect_Latino.tga", [] { return Panel(128, 128, { 150, 60, 40, 255 }, "GANG C", 24, kWhite); } },
            { GUI "blankoverlay.bmp", [] { return Canvas(16, 16, kBlack); } },
            { GUI "minimapfov.tga", [] {
                  Canvas c(64, 64);
                  // Triangle writes through Put, so the alpha of 90 is kept in the file.
                  c.Triangle(32, 60, 4, 4, 60, 4, { 255, 255, 255, 90 });
                  return c;
              } },
            { GUI "Cursor.tga", Cursor },
            { GUI "viewfinderoverlay.tga", ViewfinderOverlay },
            { GUI "viewfinderhud.tga", ViewfinderHud },
            { GUI "welcomeimage.tga", [] { return Panel(512, 256, kPanel, "WELCOME TO THE CITY", 36, kAmber); } },
            { GUI "team1_buttonNeutral.tga", [] { return Panel(256, 64, kRed, "TEAM 1", 30, kWhite); } },
            { GUI "team2_buttonNeutral.tga", [] { return Panel(256, 64, kBlue, "TEAM 2", 30, kWhite); } },
            { GUI "spectate_buttonNeutral[256x64].tga", [] { return Panel(256, 64, kButtonFace, "SPECTATE", 28, kWhite); } },
            { GUI "team_autoAssignOverlay[371x202].tga", [] { return Panel(512, 256, kPanel, "AUTO ASSIGN", 44, kAmber); } },
            { GUI "victory_image.tga", [] { return Panel(512, 128, { 180, 140, 30, 255 }, "VICTORY", 72, kWhite); } },
            { GUI "defeat_image.tga", [] { return Panel(512, 128, { 110, 20, 20, 255 }, "DEFEAT", 72, kWhite); } },
            { GUI "gameOver_Newspaper.tga", Newspaper },
            { GUI "OculusVR_Logo.tga", [] { return Panel(128, 64, kPanel, "VR", 36, kWhite); } },
            { GUI "spectatorlogo.tga", [] { return Panel(256, 64, kPanel, "SPECTATOR", 30, kAmber); } },
            { GUI "speechbubble.tga", SpeechBubble },
            { GUI "panicmarker.tga", [] { return Marker(kRed, "!"); } },
            { GUI "UnitMarker.tga", [] { return Marker(kGreen, "^"); } },
            { GUI "UnitMarkerDead.tga", [] { return Marker({ 110, 110, 110, 255 }, "X"); } },
            { GUI "UnitMarkerRPG.tga", [] { return Marker(kAmber, "RPG"); } },
            { GUI "UnitMarkerGrenade.tga", [] { return Marker({ 90, 120, 60, 255 }, "G"); } },
            { GUI "UnitMarkerLandmine.tga", [] { return Marker({ 120, 90, 40, 255 }, "M"); } },
            { GUI "controlPoint_neutral_blank.tga", [] { return Marker({ 200, 200, 200, 255 }, ""); } },
            { GUI "UnitMarkerTeam.tga", [] { return Marker(kBlue, "T"); } },
            { GUI "UnitMarkerMedicKit.tga", [] { return Marker({ 230, 230, 230, 255 }, "+"); } },
            { GUI "WorldSpaceArrow.tga", [] { return Icon(64, [](Canvas& c, float s) { Arrow(c, s, kAmber); }); } },
            { GUI "Warning.tga", [] { return Icon(64, WarningSign); } },
            { GUI "Folder_Back_Button.tga", [] {
                  // The arrow is drawn at 0.6 of the icon scale over the folder, so it fits inside
                  // the folder's upper-left part.
                  return Icon(32, [](Canvas& c, float s) { Folder(c, s); Arrow(c, s * 0.6f, kWhite); });
              } },
            { GUI "OpenFile_ScrollBar.tga", [] { return ScrollBar(16, 128); } },
            { GUI "FileIcon.tga", [] { return Icon(32, Page); } },
            { GUI "FolderIcon.tga", [] { return Icon(32, Folder); } },
            { GUI "WhoIsOnlineScrollBar.tga", [] { return ScrollBar(16, 128); } },
            { GUI "Loading_News.tga", [] { return Panel(512, 128, kPanel, "LOADING NEWS...", 36, kWhite); } },
            { GUI "GlobalLobbyChatBackground.tga", [] { return Panel(256, 256, { 24, 26, 32, 255 }, "", 0, kWhite); } },
            { GUI "X360_Controller.tga", Gamepad },
            { GUI "TextBackgroundGradient.tga", [] { return Gradient(110, 1, { 0, 0, 0, 255 }, { 60, 60, 70, 255 }); } },
            { GUI "TimeOfDayBackground.tga", [] {
                  Canvas c(128, 110);
                  c.VerticalGradient(0, 0, 128, 110, { 20, 30, 80, 255 }, { 240, 160, 90, 255 });
                  c.Disc(96, 70, 14, kAmber);
                  return c;
              } },
            { GUI "MinimapBackground_256.tga", [] { return Minimap(256); } },
            { GUI "MinimapBackground_1024.tga", [] { return Minimap(1024); } },
            { GUI "SkarnholdLogo.tga", [] { return Logo(false); } },
            { GUI "SkarnholdLogo_Bullet.tga", [] { return Logo(true); } },
            { GUI "RTS_HUD_HomeIcon.png", [] { return Icon(64, House); } },
            { GUI "RTS_HUD_UnitCreation.png", [] {
                  // The scale argument is unused here: the icon is 64 pixels, so the coordinates
                  // are already in pixels.
                  return Icon(64, [](Canvas& c, float) {
                      c.Disc(26, 20, 10, kWhite); c.Disc(26, 48, 16, kWhite);
                      c.Fill(44, 36, 60, 40, kGreen); c.Fill(50, 30, 54, 46, kGreen);
                  });
              } },
            { GUI "RTS_HUD_OrderOverview.png", [] {
                  return Icon(64, [](Canvas& c, float) {
                      for (int row = 0; row < 4; ++row) { c.Disc(10, 12 + row * 14.0f, 4, kAmber); c.Fill(20, 10 + row * 14, 58, 14 + row * 14, kWhite); }
                  });
              } },
            { GUI "RTS_HUD_ZoomIn.png", [] { return Icon(64, [](Canvas& c, float s) { Magnifier(c, s, true); }); } },
            { GUI "RTS_HUD_ZoomOut.png", [] { return Icon(64, [](Canvas& c, float s) { Magnifier(c, s, false); }); } },
            { GUI "XP_Increase_Icon.tga", [] { return Marker(kAmber, "XP"); } },
            { GUI "BloodSplatterScreen.tga", BloodSplatter },
            { GUI "Spectator_Border.tga", [] { return Border(256); } },
            { GUI "GangSymbols.tga", GangSymbols },
            { GUI "WelcomeMenu_Play.tga", [] {
                  Canvas c(256, 256);
                  // Two 256 x 128 panels are copied texel by texel, the normal one into the top
                  // half and the highlighted one into the bottom half.
                  Canvas normal = Panel(256, 128, kButtonFace, "PLAY", 48, kWhite);
                  Canvas lit = Panel(256, 128, Shade(kAmber, 0.7f), "PLAY", 48, kWhite);
                  for (int y = 0; y < 128; ++y)
                      for (int x = 0; x < 256; ++x) { c.Put(x, y, normal.Get(x, y)); c.Put(x, y + 128, lit.Get(x, y)); }
                  return c;
              } },
            { GUI "TargetIcon.tga", [] { return Icon(64, Target); } },
            { GUI "CommandPointFlags.tga", [] { return Flags(4); } },
            { GUI "WeatherIcons.tga", Weather },
            { GUI "TeamFlagIcons.tga", [] { return Flags(2); } },
            { GUI "WorldGraphCollapseButtons.tga", [] { return PlusMinusButtons(false); } },
            { GUI "WorldGraphScrollButtons.tga", [] { return PlusMinusButtons(true); } },
            { GUI "notifBox[523x142].tga", [] { return Panel(512, 128, kPanel, "", 0, kWhite); } },
            { GUI "globalXP_main[564x54].tga", [] { return XPBar(false); } },
            { GUI "globalXP_main_full[564x54].tga", [] { return XPBar(true); } },
            { GUI "achievements_eagleCenter[410x205].tga", [] {
                  Canvas c = Panel(512, 256, kPanel, "", 0, kWhite);
                  // Two triangles meeting at (256, 40) form the wings, above a disc for the body.
                  c.Triangle(256, 40, 60, 130, 256, 110, kAmber);
                  c.Triangle(256, 40, 452, 130, 256, 110, kAmber);
                  c.Disc(256, 150, 40, kAmber);
                  Caption(c, "ACHIEVEMENT", 0, 196, 512, 246, 30, kWhite);
                  return c;
              } },
            { GUI "achievements_levelUpCenter[410x205].tga", [] { return Panel(512, 256, kPanel, "LEVEL UP!", 64, kAmber); } },
            { GUI "preview_Vigilante.tga", [] { return ScenarioPreview("VIGILANTE", { 60, 80, 130, 255 }, { 60, 60, 60, 255 }); } },
            { GUI "preview_BankHeist.tga", [] { return ScenarioPreview("BANK HEIST", { 30, 30, 60, 255 }, { 70, 60, 50, 255 }); } },
            { GUI "preview_GangWar.tga", [] { return ScenarioPreview("GANG WAR", { 150, 70, 40, 255 }, { 60, 50, 40, 255 }); } },
            { GUI "preview_OnlineOpenCity.tga", [] { return ScenarioPreview("OPEN CITY", { 90, 150, 210, 255 }, { 60, 90, 60, 255 }); } },
            { GUI "hud_ResourceDisplay.tga", [] { return Panel(256, 64, kPanel, "$ 0", 26, kGreen); } },
            { GUI "hud_Resource_Icons.tga", [] {
                  Canvas c(128, 32);
                  c.Disc(16, 16, 13, kAmber); Caption(c, "$", 0, 0, 32, 32, 20, kBlack, false);
                  c.Bevel(36, 6, 60, 26, { 150, 100, 60, 255 });
                  c.Disc(80, 16, 12, kRed); c.Fill(78, 8, 82, 24, kWhite); c.Fill(72, 14, 88, 18, kWhite);
                  return c;
              } },
            { GUI "hud_Compass_NESW.tga", [] { return Compass(true); } },
            { GUI "hud_Compass_Display.tga", [] { return Compass(false); } },
            { GUI "EditorFullscreenToggle.tga", [] { return Panel(64, 32, kButtonFace, "FULL", 14, kWhite); } },
            { GUI "EditorWireframeToggle.tga", [] { return Panel(64, 32, kButtonFace, "WIRE", 14, kWhite); } },
            { GUI "EditorViewHelp.tga", [] { return Panel(32, 32, kButtonFace, "?", 20, kWhite); } },
            { GUI "EditorViewGrid.tga", [] {
                  Canvas c = Panel(32, 32, kButtonFace, "", 0, kWhite);
                  // Grid lines at 8, 16 and 24 each way, inside a 4-pixel margin.
                  for (int i = 8; i < 32; i += 8) { c.Fill(i, 4, i + 1, 28, kWhite); c.Fill(4, i, 28, i + 1, kWhite); }
                  return c;
              } },
            { GUI "EditorViewSky.tga", [] {
                  Canvas c = Panel(32, 32, { 60, 110, 190, 255 }, "", 0, kWhite);
                  c.Disc(20, 12, 6, kAmber);
                  return c;
              } },
            { GUI "EditorSaveWorldCamera.tga", [] { return Panel(32, 32, kButtonFace, "S", 18, kWhite); } },
            { GUI "EditorFavoriteWorldCamera.tga", [] { return Panel(32, 32, kButtonFace, "*", 22, kAmber); } },
            { GUI "Default_Avatar.tga", Avatar },
            { GUI "Heartbeat_EKG.tga", [] { return Heartbeat(false); } },
            { GUI "Heartbeat_EKG_Background.tga", [] { return Heartbeat(true); } },
            { GUI "button_TakeControlOfVigilante.tga", [] { return Panel(256, 64, kButtonFace, "TAKE CONTROL", 24, kWhite); } },
            { GUI "button_TakeControlOfVigilante_over.tga", [] { return Panel(256, 64, Shade(kAmber, 0.7f), "TAKE CONTROL", 24, kWhite); } },
            { GUI "CharacterHeads.tga", CharacterHeads },
            { GUI "spawnMenu_buttons_atlas.tga", SpawnMenuAtlas },
            { GUI "spawnMenu_background.tga", [] { return Panel(512, 256, { 30, 34, 40, 255 }, "CHOOSE YOUR CLASS", 28, kWhite); } },
            { GUI "Steam_Statistics.tga", [] { return Panel(256, 64, kPanel, "STATISTICS", 26, kWhite); } },
            { GUI "selectionSpinner.tga", Spinner },
            { GUI "Early_Access_Intro_Texture.tga", [] { return Panel(512, 512, kPanel, "EARLY ACCESS", 56, kAmber); } },
        };
        // The loop variable is captured by value, so each entry draws its own kind, 0 to 4.
        for (int n = 0; n < 5; ++n)
            files.push_back({ "", [n] { return Crosshair(n); } });
        // Levels 1 to 4, saved in that order as damageoverlay1 to damageoverlay4.
        for (int n = 1; n <= 4; ++n)
            files.push_back({ "", [n] { return DamageVignette(n); } });
        // The names follow MessageBoxPiece's piece numbers 0 to 8; the tenth name is the close
        // button.
        static const char* const kBoxPieces[10] = {
            "messageBox_bottomBorder[1x29].tga", "messageBox_bottomLeftCorner[30x24].tga",
            "messageBox_bottomRightCorner[30x24].tga", "messageBox_center[1x1].tga",
            "messageBox_leftBorder[30x1].tga", "messageBox_rightBorder[30x1].tga", "messageBox_topBorder[1x29].tga",
            "messageBox_topLeftCorner[30x24].tga", "messageBox_topRightCorner[30x24].tga",
            "messageBox_xButton[21x21].tga" };
        for (int piece = 0; piece < 10; ++piece)
            files.push_back({ std::string(GUI) + kBoxPieces[piece],
                              [piece] { return piece == 9 ? CloseButtonPicture() : MessageBoxPiece(piece); } });
        return files;
    }

    std::string NumberedPath(const char* stem, int n)
    {
        // Example: ("Crosshair", 3) gives data\textures\gui\Crosshair3.tga.
        return std::string(GUI) + stem + std::to_string(n) + ".tga";
    }
#undef GUI

    bool Save(const std::string& path, const Canvas& canvas)
    {
        // The last argument is the tool's name, passed along to SaveRgbaPicture.
        return fixtures::SaveRgbaPicture(path, canvas.Picture(), "MakeGUIPictures");
    }
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeGUIPictures <source root> <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    ilInit();
    // DevIL refuses to write over an existing file unless IL_FILE_OVERWRITE is enabled, so without
    // this a second run could not replace the pictures.
    ilEnable(IL_FILE_OVERWRITE);
    bool ok = true;
    // Both counters start at 1, so the numbered files run from 1 upwards.
    int crosshair = 1, damage = 1;
    for (const PictureFile& file : PictureFiles())
    {
        std::string path = file.path;
        // The first five empty paths take Crosshair1 to Crosshair5; once crosshair reaches 6,
        // every later empty path becomes the next damageoverlay.
        if (path.empty())
            path = crosshair <= 5 ? NumberedPath("Crosshair", crosshair++) : NumberedPath("damageoverlay", damage++);
        // The &= keeps going after a failed save, so every file is still tried.
        ok &= Save(path, file.draw());
    }
    // A missing face is reported once, after all the pictures have been written without their
    // captions.
    if (!g_LetteringOk)
        fprintf(stderr, "MakeGUIPictures: no font face for the captions\n");
    // Exit code 1 if any save failed or any caption had no face.
    return ok && g_LetteringOk ? 0 : 1;
}
