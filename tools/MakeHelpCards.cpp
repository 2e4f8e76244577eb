// Makes the five help cards that the game shows at the top right in offline
// play, 256 x 256 each under "data\textures\gui\": the welcome card, the
// vehicle, on-foot and weapon controls, and the default card. Each card is a
// dark panel with a title bar, a picture of what it explains (a city
// skyline, a car, a walking figure, a pistol with a mouse, a question mark)
// and the keys of the demo's default bindings drawn as key caps beside what
// they do, so the card reads the same as the game's controls. Captions are
// drawn with the project's glyph rasteriser.
//
// Usage: MakeHelpCards <source root> <game root>
#include "engine/KeyBindings.h"
#include "platform/d3d9/GlyphRaster.h"
#include "platform/system/Paths.h"
#include "tools/fixtures/ImageSave.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // A texel as four bytes in r, g, b, a order; Picture copies them out in the same order.
    struct Rgba
    {
        uint8_t r, g, b, a;
    };

    // Every card is this square size, and Card, Frame and the centring all use it, but the drawing
    // below uses fixed coordinates that assume 256.
    const int  kSide = 256;
    const Rgba kPanel = { 28, 32, 40, 255 };
    const Rgba kTitle = { 52, 84, 130, 255 };
    const Rgba kWhite = { 255, 255, 255, 255 };
    const Rgba kAmber = { 240, 176, 48, 255 };
    const Rgba kGrey = { 150, 156, 168, 255 };
    const Rgba kCapFace = { 226, 228, 232, 255 };
    const Rgba kCapText = { 20, 22, 28, 255 };
    const Rgba kRed = { 200, 50, 40, 255 };
    const Rgba kSky = { 70, 120, 180, 255 };

    // A kSide by kSide picture stored row by row and filled at first with the panel colour. Each
    // drawing call changes texels in place, so later calls paint over earlier ones.
    class Card
    {
    public:
        Card() : m_Texels(static_cast<size_t>(kSide) * kSide, kPanel) {}

        // Writes the colour outright, alpha included. Points off the card are dropped, so shapes
        // may run past the edges without harm to memory.
        void Put(int x, int y, Rgba c)
        {
            if (x >= 0 && y >= 0 && x < kSide && y < kSide)
                m_Texels[static_cast<size_t>(y) * kSide + x] = c;
        }

        // Blends c over the texel by coverage, capped at 1. Zero or negative coverage, or a point
        // off the card, leaves it unchanged. Example: under red 0, c red 255, coverage 0.5 gives
        // lround(127.5) = 128. The alpha written is always 255.
        void Cover(int x, int y, Rgba c, float coverage)
        {
            if (x < 0 || y < 0 || x >= kSide || y >= kSide || coverage <= 0.0f)
                return;
            Rgba& under = m_Texels[static_cast<size_t>(y) * kSide + x];
            const float t = std::min(coverage, 1.0f);
            auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
            under = { mix(under.r, c.r), mix(under.g, c.g), mix(under.b, c.b), 255 };
        }

        // Fills the half-open box [x0, x1) by [y0, y1). It draws nothing when x1 <= x0 or y1 <=
        // y0.
        void Fill(int x0, int y0, int x1, int y1, Rgba c)
        {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    Put(x, y, c);
        }

        // The loop box is padded by one texel so partly covered edge texels are reached. Coverage
        // is radius - d + 0.5 from the texel centre, clamped to 0..1. With radius 6, a centre 5.5
        // away is fully covered, 6 away half, and 6.5 away not at all.
        void Disc(float cx, float cy, float radius, Rgba c)
        {
            for (int y = static_cast<int>(cy - radius - 1); y <= static_cast<int>(cy + radius + 1); ++y)
                for (int x = static_cast<int>(cx - radius - 1); x <= static_cast<int>(cx + radius + 1); ++x)
                {
                    const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
                    Cover(x, y, c, std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
                }
        }

        void Line(float x0, float y0, float x1, float y1, float width, Rgba c)
        {
            // Stamps discs at about two per unit of length so neighbours overlap into a
            // round-capped stroke. The walker's body line is 28 long and gives 56 steps, which is
            // 57 discs. A zero-length line still stamps twice at one point.
            const int steps = std::max(1, static_cast<int>(std::hypot(x1 - x0, y1 - y0) * 2.0f));
            for (int i = 0; i <= steps; ++i)
            {
                const float t = static_cast<float>(i) / static_cast<float>(steps);
                Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width * 0.5f, c);
            }
        }

        fixtures::RgbaPicture Picture() const
        {
            // Flattens the texels in row order, four bytes each.
            fixtures::RgbaPicture picture{ kSide, kSide, {} };
            for (const Rgba& t : m_Texels)
                picture.rgba.insert(picture.rgba.end(), { t.r, t.g, t.b, t.a });
            return picture;
        }

    private:
        std::vector<Rgba> m_Texels;
    };

    // Holds one rasteriser per pixel size, made on first use and kept for the run. A size whose
    // face failed stays in the map, so it is not retried. g_LetteringOk records any such failure
    // for main.
    std::map<int, std::unique_ptr<d3dx::CGlyphRaster>> g_Rasters;
    bool g_LetteringOk = true;

    // Returns null when the face could not be created. The callers then draw nothing and measure
    // zero width.
    const d3dx::CGlyphRaster* Raster(int pixels)
    {
        auto& raster = g_Rasters[pixels];
        if (!raster)
        {
            raster = std::make_unique<d3dx::CGlyphRaster>();
            if (!raster->Create("DejaVu Sans", pixels, d3dx::kFontWeightBold, false))
                g_LetteringOk = false;
        }
        return raster->IsCreated() ? raster.get() : nullptr;
    }

    int TextWidth(const char* text, int pixels)
    {
        int width = 0, height = 0;
        if (const d3dx::CGlyphRaster* raster = Raster(pixels))
            raster->MeasureText(text, &width, &height);
        return width;
    }

    // x and y are the origin that each placed glyph's offset is added to. The atlas holds one
    // coverage byte per texel, with AtlasWidth bytes per row, and each byte blends the colour over
    // the card.
    void Text(Card& card, const char* text, int x, int y, int pixels, Rgba colour)
    {
        const d3dx::CGlyphRaster* raster = Raster(pixels);
        if (!raster)
            return;
        std::vector<d3dx::PlacedGlyph> glyphs;
        raster->LayoutText(text, &glyphs);
        for (const d3dx::PlacedGlyph& g : glyphs)
            for (int row = 0; row < g.height; ++row)
                for (int column = 0; column < g.width; ++column)
                {
                    const uint8_t coverage = raster->Atlas()[(g.atlasY + row) * raster->AtlasWidth() + g.atlasX + column];
                    card.Cover(x + g.x + column, y + g.y + row, colour, coverage / 255.0f);
                }
    }

    void CentredText(Card& card, const char* text, int centreX, int y, int pixels, Rgba colour)
    {
        // Integer halving can place odd widths one texel left of true centre. Without a font the
        // text is drawn nowhere.
        Text(card, text, centreX - TextWidth(text, pixels) / 2, y, pixels, colour);
    }

    // The panel's frame and its title bar.
    void Frame(Card& card, const char* title)
    {
        // The title bar covers rows 0 to 29, with an amber rule on rows 30 and 31. The grey border
        // is drawn after them so it covers their outer edges.
        card.Fill(0, 0, kSide, 30, kTitle);
        card.Fill(0, 30, kSide, 32, kAmber);
        card.Fill(0, 0, kSide, 2, kGrey);
        card.Fill(0, kSide - 2, kSide, kSide, kGrey);
        card.Fill(0, 0, 2, kSide, kGrey);
        card.Fill(kSide - 2, 0, kSide, kSide, kGrey);
        CentredText(card, title, kSide / 2, 7, 15, kWhite);
    }

    // A key cap with the bound key's name, then what it does beside it.
    void KeyRow(Card& card, int y, int action, const char* meaning)
    {
        // The cap shows the default binding's key name, so the card follows the bindings table
        // rather than fixed letters.
        const char* key = GetKeyName(getDefaultKeyFromRemappableControlType(action));
        // The cap is at least 26 wide, otherwise the name's width plus 10. A name 40 wide gives a
        // cap of 50: shadow 12 to 62, face 12 to 60, and the meaning starting at x 70.
        const int width = std::max(26, TextWidth(key, 11) + 10);
        // The shadow is drawn first and 2 lower. The face over it is 2 narrower and 2 shorter,
        // which leaves a two-texel edge showing at the right and bottom.
        card.Fill(12, y + 2, 12 + width, y + 20, { 90, 92, 100, 255 });
        card.Fill(12, y, 12 + width - 2, y + 18, kCapFace);
        CentredText(card, key, 12 + (width - 2) / 2, y + 3, 11, kCapText);
        Text(card, meaning, 20 + width, y + 2, 12, kWhite);
    }

    void Skyline(Card& card)
    {
        // Nine towers 20 wide every 24 from x 24; the last spans 216 to 236, the sky box's right
        // edge. Windows run every 10 rows from 6 below each roof until row 112, in two columns at
        // x + 4 and x + 11.
        card.Fill(20, 40, 236, 118, kSky);
        const int heights[] = { 40, 62, 30, 70, 48, 56, 34, 66, 44 };
        for (int i = 0; i < 9; ++i)
        {
            const int x = 24 + i * 24;
            card.Fill(x, 118 - heights[i], x + 20, 118, { 36, 40, 52, 255 });
            for (int wy = 118 - heights[i] + 6; wy < 112; wy += 10)
                for (int wx = x + 4; wx < x + 18; wx += 7)
                    card.Fill(wx, wy, wx + 3, wy + 4, kAmber);
        }
    }

    void Car(Card& card)
    {
        card.Fill(50, 70, 206, 100, kRed);
        card.Fill(84, 48, 170, 72, kRed);
        card.Fill(92, 54, 126, 70, kSky);
        card.Fill(130, 54, 162, 70, kSky);
        // The wheels reach above the body's bottom at 100 and are drawn after it so they cover it.
        // The hubs come last.
        card.Disc(86, 102, 14, { 20, 20, 24, 255 });
        card.Disc(170, 102, 14, { 20, 20, 24, 255 });
        card.Disc(86, 102, 6, kGrey);
        card.Disc(170, 102, 6, kGrey);
    }

    void Walker(Card& card)
    {
        card.Disc(128, 50, 9, kCapFace);
        card.Line(128, 60, 128, 88, 6, kCapFace);
        card.Line(128, 66, 110, 82, 4, kCapFace);
        card.Line(128, 66, 148, 78, 4, kCapFace);
        card.Line(128, 88, 114, 114, 5, kCapFace);
        card.Line(128, 88, 144, 112, 5, kCapFace);
        // The ground line at 118 sits under the feet, which end at 112 to 114.
        card.Line(60, 118, 196, 118, 2, kGrey);
    }

    void PistolAndMouse(Card& card)
    {
        card.Fill(40, 56, 112, 72, kGrey);        // slide
        card.Fill(44, 72, 60, 104, kGrey);        // grip
        card.Fill(60, 72, 72, 80, kGrey);         // trigger guard
        card.Line(112, 64, 124, 64, 3, kAmber);   // muzzle flash
        card.Fill(160, 46, 208, 112, kCapFace);   // mouse body
        // The button colours match the FIRE and AIM captions that the weapon card writes below
        // them.
        card.Fill(160, 46, 183, 74, kRed);        // left button: fire
        card.Fill(185, 46, 208, 74, kSky);        // right button: aim
        card.Fill(183, 46, 185, 74, kCapText);
    }

    Card WelcomeCard()
    {
        Card card;
        Frame(card, "WELCOME TO SKARNHOLD");
        Skyline(card);
        CentredText(card, "Fight for the city, on foot", kSide / 2, 128, 12, kWhite);
        CentredText(card, "or at the wheel.", kSide / 2, 144, 12, kWhite);
        // The rows sit 26 apart. The last cap's shadow ends at 242, inside the bottom border.
        KeyRow(card, 170, KEY_ACTION_PREVIOUS_HELP_ITEM, "Previous help card");
        KeyRow(card, 196, KEY_ACTION_NEXT_HELP_ITEM, "Next help card");
        KeyRow(card, 222, KEY_ACTION_VIEW_SCOREBOARD, "Hold: scoreboard");
        return card;
    }

    Card VehicleCard()
    {
        Card card;
        Frame(card, "VEHICLE CONTROLS");
        Car(card);
        // The rows start at 124, below the wheels, which reach 116, and step by 24.
        KeyRow(card, 124, KEY_ACTION_DRIVE_ACCELERATE, "Accelerate");
        KeyRow(card, 148, KEY_ACTION_DRIVE_BRAKE, "Brake / reverse");
        KeyRow(card, 172, KEY_ACTION_DRIVE_TURN_LEFT, "Turn left");
        KeyRow(card, 196, KEY_ACTION_DRIVE_TURN_RIGHT, "Turn right");
        KeyRow(card, 220, KEY_ACTION_HAND_BRAKE, "Hand brake");
        return card;
    }

    Card HumanCard()
    {
        Card card;
        Frame(card, "ON FOOT");
        Walker(card);
        KeyRow(card, 124, KEY_ACTION_MOVE_FORWARDS, "Move forwards");
        KeyRow(card, 148, KEY_ACTION_STRAFE_LEFT, "Strafe left");
        KeyRow(card, 172, KEY_ACTION_JUMP, "Jump");
        KeyRow(card, 196, KEY_ACTION_SPRINT_MODIFIER, "Hold: sprint");
        KeyRow(card, 220, KEY_ACTION_INTERACT, "Enter vehicle / use");
        return card;
    }

    Card WeaponCard()
    {
        Card card;
        Frame(card, "WEAPON CONTROLS");
        PistolAndMouse(card);
        // The captions at 118 sit under the mouse body, which ends at 112.
        Text(card, "FIRE", 150, 118, 12, kRed);
        Text(card, "AIM", 196, 118, 12, kSky);
        KeyRow(card, 148, KEY_ACTION_RELOAD, "Reload");
        KeyRow(card, 172, KEY_ACTION_DROP_CURRENT_ITEM, "Drop weapon");
        KeyRow(card, 196, KEY_ACTION_VIEW_INVENTORY, "Inventory");
        return card;
    }

    Card DefaultCard()
    {
        Card card;
        Frame(card, "HELP");
        // The disc spans rows 60 to 160, below the title rule, and the large question mark is
        // centred over it.
        card.Disc(128, 110, 50, kSky);
        CentredText(card, "?", 128, 72, 64, kWhite);
        CentredText(card, "Help cards appear here", kSide / 2, 176, 12, kWhite);
        KeyRow(card, 200, KEY_ACTION_NEXT_HELP_ITEM, "Next help card");
        return card;
    }

    bool Save(const char* name, const Card& card)
    {
        // Returns SaveRgbaPicture's result for the card's bytes, filed under the GUI texture
        // folder.
        return fixtures::SaveRgbaPicture(std::string("data\\textures\\gui\\") + name, card.Picture(), "MakeHelpCards");
    }
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeHelpCards <source root> <game root>\n");
        return 2;
    }
    // The game root is handed to SetDataRoot before any card is saved. DevIL is set up next, and
    // overwrite is enabled so reruns replace earlier cards.
    sys::SetDataRoot(argv[2]);
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);
    // Combining with &= keeps saving the remaining cards after a failed one.
    bool ok = Save("HelpPopUp0_Default.tga", DefaultCard());
    ok &= Save("HelpPopUp1_WelcomeToGame.tga", WelcomeCard());
    ok &= Save("HelpPopUp2_VehicleControls.tga", VehicleCard());
    ok &= Save("HelpPopUp5_HumanControls.tga", HumanCard());
    ok &= Save("HelpPopUp6_WeaponControls.tga", WeaponCard());
    if (!g_LetteringOk)
        fprintf(stderr, "MakeHelpCards: no font face for the captions\n");
    // Exits 1 when any save failed or any caption size lacked a face. In that case the cards are
    // still written, but without lettering.
    return ok && g_LetteringOk ? 0 : 1;
}
