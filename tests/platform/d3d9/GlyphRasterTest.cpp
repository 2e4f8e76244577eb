/*
 * Checks the glyph rasteriser and the helpers around it: how game font families resolve to
 * installed faces, how point sizes become pixel heights, how UTF-8 text decodes, and how a
 * 16-pixel Arial raster measures, lays out and draws text into its atlas. Most raster tests share
 * one raster built in the fixture's SetUp. The bold and size tests build their own rasters.
 */
#include "platform/d3d9/GlyphRaster.h"
#include "tests/platform/d3d9/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using fixtures::LogCapture;

namespace
{
    // Sums the advance of each byte of text, taking each byte as one code point, so the sum only
    // means something for ASCII. The tests use it to get expected widths from the raster's own
    // metrics rather than from fixed pixel counts.
    int Advances(const d3dx::CGlyphRaster& raster, const char* text)
    {
        int sum = 0;
        for (const char* at = text; *at; ++at)
            sum += raster.Glyph(uint32_t(uint8_t(*at))).advance;
        return sum;
    }

    class GlyphRasterTest : public testing::Test
    {
    protected:
        // ASSERT in SetUp stops the test body when the face cannot be built, so no case reads a
        // half-made raster.
        void SetUp() override { ASSERT_TRUE(m_Arial.Create("Arial", 16, d3dx::kFontWeightNormal, false)); }
        d3dx::CGlyphRaster m_Arial;
    };
}

TEST(FontFaces, GameFamiliesResolveToInstalledFaces)
{
    struct Case { const char* family; int weight; bool italic; const char* resolved; const char* fileWord; };
    const Case kCases[] = {
        { "Arial", d3dx::kFontWeightNormal, false, "Liberation Sans", "LiberationSans-Regular" },
        { "arial", d3dx::kFontWeightBold, false, "Liberation Sans", "LiberationSans-Bold" },
        { "Arial", d3dx::kFontWeightBold, true, "Liberation Sans", "LiberationSans-BoldItalic" },
        { "Verdana", d3dx::kFontWeightNormal, false, "DejaVu Sans", "DejaVuSans" },
    };
    // Lower-case 'arial' must resolve like 'Arial', so family lookup ignores case. fileWord is
    // only searched for as a substring of the resolved path, so the check does not depend on the
    // directory the file sits in.
    for (const Case& c : kCases)
    {
        d3dx::FontFace face;
        ASSERT_TRUE(d3dx::ResolveFontFace(c.family, c.weight, c.italic, &face)) << c.family;
        EXPECT_EQ(face.family, c.resolved) << c.family;
        EXPECT_NE(face.file.find(c.fileWord), std::string::npos) << face.file;
        // Each listed family has a real face for the weight and slant asked for, so neither bold
        // nor slant may be synthesised.
        EXPECT_FALSE(face.emboldenSynthetic) << c.family;
        EXPECT_FALSE(face.slantSynthetic) << c.family;
    }
    // An unknown family still gets a face to draw with.
    d3dx::FontFace fallback;
    EXPECT_TRUE(d3dx::ResolveFontFace("No Such Family 42", d3dx::kFontWeightNormal, false, &fallback));
    EXPECT_FALSE(fallback.file.empty());
}

TEST(FontFaces, PointsConvertAtNinetySixDotsPerInch)
{
    // Each pair is a point size and its expected pixel height, which matches points * 96 / 72
    // rounded to nearest: 7 gives 9.33 and so 9, 11 gives 14.67 and so 15, and 23 gives 30.67 and
    // so 31.
    const int kPairs[][2] = { { 7, 9 }, { 8, 11 }, { 9, 12 }, { 11, 15 }, { 12, 16 }, { 16, 21 }, { 18, 24 },
                              { 23, 31 }, { 24, 32 } };
    for (const auto& pair : kPairs)
        EXPECT_EQ(d3dx::PointsToPixels(pair[0]), pair[1]) << pair[0];
}

TEST(Utf8, DecodesCharactersAndReplacesWhatIsNotValid)
{
    struct Case { const char* text; uint32_t first; size_t consumed; };
    const Case kCases[] = {
        { "A", 'A', 1 },
        { "\xC3\xA9", 0xE9, 2 },
        { "\xE2\x82\xAC", 0x20AC, 3 },
        { "\xF0\x9F\x98\x80", 0x1F600, 4 },
        { "\xC0\x80", 0xFFFD, 2 },            // overlong
        { "\xED\xA0\x80", 0xFFFD, 3 },        // surrogate
        { "\xF4\x90\x80\x80", 0xFFFD, 4 },    // above the last character
        { "\xFF", 0xFFFD, 1 },
        { "\x80", 0xFFFD, 1 },
        { "\xE2\x82", 0xFFFD, 2 },            // cut short at the end of the text
        { "\xE2" "A", 0xFFFD, 1 },            // cut short by an ASCII byte, which is kept
        { "", 0, 0 },
    };
    for (const Case& c : kCases)
    {
        const char* at = c.text;
        // NextCodepoint moves the pointer past what it consumed. The consumed counts show that an
        // invalid sequence is skipped as one unit. The truncated case stops before the ASCII byte,
        // so that byte decodes on the next call. Empty text yields 0 and the pointer does not
        // move.
        EXPECT_EQ(d3dx::NextCodepoint(&at), c.first) << c.text;
        EXPECT_EQ(size_t(at - c.text), c.consumed) << c.text;
    }
}

TEST_F(GlyphRasterTest, MeasuresLikeDrawTextCalcRect)
{
    int lineHeight = m_Arial.LineHeight();
    ASSERT_GT(lineHeight, 16);
    ASSERT_LT(lineHeight, 24);
    struct Case { const char* text; int width; int lines; };
    // Width is the widest line, and height is the line count times LineHeight. A trailing newline
    // starts a further empty line, so "Hi\n" is two lines and "\n\n" is three. "\r\n" counts as
    // one break, a tab adds no width, and the euro sign and the invalid 0xFF byte each measure as
    // a '?'.
    const Case kCases[] = {
        { "", 0, 0 },
        { "Hello", Advances(m_Arial, "Hello"), 1 },
        { "Hi\nthere", Advances(m_Arial, "there"), 2 },
        { "there\nHi", Advances(m_Arial, "there"), 2 },
        { "Hi\r\nthere", Advances(m_Arial, "there"), 2 },
        { "Hi\n", Advances(m_Arial, "Hi"), 2 },
        { "\n\n", 0, 3 },
        { "a\tb", Advances(m_Arial, "ab"), 1 },
        { "\xE2\x82\xAC\xFF", Advances(m_Arial, "??"), 1 },
        { "caf\xC3\xA9", Advances(m_Arial, "caf") + m_Arial.Glyph(0xE9).advance, 1 },
    };
    for (const Case& c : kCases)
    {
        // Both outputs start at -1 to show that MeasureText writes them even for empty text, where
        // both become 0.
        int width = -1, height = -1;
        m_Arial.MeasureText(c.text, &width, &height);
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.lines * lineHeight) << c.text;
    }
    EXPECT_GT(m_Arial.Glyph(0xE9).advance, 0);
    // The é character gets its own atlas slot rather than sharing the '?' slot, so it is drawn as
    // itself and not replaced.
    EXPECT_NE(m_Arial.Glyph(0xE9).atlasX, m_Arial.Glyph('?').atlasX);
}

TEST_F(GlyphRasterTest, ArialHasArialsMetrics)
{
    // Liberation Sans keeps Arial's advances: 'W' is 1933/2048 em, 'i' 455/2048 em.
    EXPECT_EQ(m_Arial.Glyph('W').advance, 15);
    EXPECT_EQ(m_Arial.Glyph('i').advance, 4);
    EXPECT_EQ(m_Arial.Glyph(' ').width, 0);
}

TEST_F(GlyphRasterTest, LaidOutGlyphsSitInsideTheMeasuredBoxAndPointAtCoverage)
{
    const char* text = "Ag\nWy";
    int width = 0, height = 0;
    m_Arial.MeasureText(text, &width, &height);
    std::vector<d3dx::PlacedGlyph> glyphs;
    // The newline places no glyph, which leaves four glyphs, for A, g, W and y.
    m_Arial.LayoutText(text, &glyphs);
    ASSERT_EQ(glyphs.size(), 4u);
    for (const d3dx::PlacedGlyph& g : glyphs)
    {
        EXPECT_GE(g.x, 0);
        EXPECT_GE(g.y, 0);
        // One pixel of slack on the right lets a glyph's ink overhang its advance at the end of a
        // line.
        EXPECT_LE(g.x + g.width, width + 1);
        EXPECT_LE(g.y + g.height, height);
        ASSERT_LE(g.atlasX + g.width, m_Arial.AtlasWidth());
        ASSERT_LE(g.atlasY + g.height, m_Arial.AtlasHeight());
        int covered = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                covered += m_Arial.Atlas()[size_t(g.atlasY + y) * m_Arial.AtlasWidth() + g.atlasX + x] > 128;
        EXPECT_GT(covered, 0);
    }
    // The second line starts one line lower; 'g' and 'y' descend below 'A' and 'W'.
    EXPECT_GE(glyphs[2].y, m_Arial.LineHeight() - 2);
    EXPECT_GT(glyphs[1].y + glyphs[1].height, glyphs[0].y + glyphs[0].height);
}

TEST(GlyphRaster, BoldIsWiderAndSynthesisedWhenTheFaceHasNone)
{
    // Verdana has a bold face here; the math face has only a regular one.
    for (const char* family : { "Verdana", "DejaVu Math TeX Gyre" })
    {
        d3dx::FontFace face;
        ASSERT_TRUE(d3dx::ResolveFontFace(family, d3dx::kFontWeightBold, false, &face));
        // Verdana always runs. The math family is skipped when resolution fell back to another
        // family, because then there is no regular-only face to synthesise bold from.
        if (strcmp(family, "Verdana") != 0 && face.family != family)
            continue;   // the math face is not installed: nothing to synthesise from
        // Synthetic emboldening is expected only for the math face, which resolves to a regular
        // face when bold is asked for.
        EXPECT_EQ(face.emboldenSynthetic, strcmp(family, "Verdana") != 0) << family;
        d3dx::CGlyphRaster normal, bold;
        ASSERT_TRUE(normal.Create(family, 14, d3dx::kFontWeightNormal, false));
        ASSERT_TRUE(bold.Create(family, 14, d3dx::kFontWeightBold, false));
        int normalWidth = 0, boldWidth = 0, height = 0;
        normal.MeasureText("Scoreboard", &normalWidth, &height);
        bold.MeasureText("Scoreboard", &boldWidth, &height);
        EXPECT_GT(boldWidth, normalWidth) << family;
    }
}

TEST(GlyphRaster, RefusesSizesOutOfRangeWithOneLogLine)
{
    // Each case is refused: zero, a negative height, and one past kMaxGlyphPixelHeight. A fresh
    // LogCapture per case shows that each refusal logs exactly one line and leaves the raster
    // uncreated.
    for (int height : { 0, -12, d3dx::kMaxGlyphPixelHeight + 1 })
    {
        LogCapture log;
        d3dx::CGlyphRaster raster;
        EXPECT_FALSE(raster.Create("Arial", height, d3dx::kFontWeightNormal, false)) << height;
        EXPECT_FALSE(raster.IsCreated());
        EXPECT_EQ(log.Count(), 1u) << height;
    }
}
