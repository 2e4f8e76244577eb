// Fonts: measuring and line breaking on the recording backend, and on the gl
// backend where the DT_ flags put the text, its colour and its clipping.
#include "platform/d3d9/GlyphRaster.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/platform/d3d9/ImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    // The side of the square that Read copies and that Measure uses by default; Read assumes 4
    // bytes per pixel in the back buffer.
    const int kSize = 64;

    // Start, called from each subclass's SetUp, creates the device and a 12-pixel Arial font, then
    // opens a scene cleared to opaque black that TearDown closes.
    class FontFixture : public ::testing::Test
    {
    protected:
        void Start(EGraphicsBackend backend)
        {
            ASSERT_TRUE(m_Test.Create(backend)) << m_Test.Error();
            m_Device = m_Test.Device();
            // A negative height asks for the character height; the positive-height case below
            // checks the whole-cell meaning.
            ASSERT_EQ(D3DXCreateFont(m_Device, -12, 0, FW_NORMAL, 1, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &m_Font), S_OK);
            m_Device->BeginScene();
            m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        }
        void TearDown() override
        {
            // The scene is closed only if Start got as far as setting m_Device.
            if (m_Device)
                m_Device->EndScene();
            if (m_Font)
                m_Font->Release();
        }
        // DT_CALCRECT makes DrawText write the text's extent into rect instead of drawing it; rect
        // is a copy, so the caller's box is unchanged. Starting from {5, 7, 5, 7}, right and
        // bottom grow by the measured width and height.
        RECT Measure(const char* text, uint32_t format, RECT rect = RECT{ 0, 0, kSize, kSize })
        {
            m_Font->DrawText(nullptr, text, -1, &rect, format | DT_CALCRECT, 0xFFFFFFFF);
            return rect;
        }

        CGraphicsTestDevice m_Test;
        IDirect3DDevice9*   m_Device = nullptr;
        ID3DXFont*          m_Font = nullptr;
    };

    class RecordingFontTest : public FontFixture
    {
    protected:
        void SetUp() override { Start(EGraphicsBackend::kRecording); }
    };

    // The lit pixels of the back buffer and their bounding box.
    struct Coverage
    {
        std::vector<D3DCOLOR> pixels;
        // The box starts inverted, left and top at 64 and right and bottom at -1, so the first lit
        // pixel sets all four edges; Empty stays true until then.
        RECT                  box{ kSize, kSize, -1, -1 };
        // Compared as packed 0x00RRGGBB words, so this is the numerically largest colour, not the
        // most luminous.
        D3DCOLOR              brightest = 0;
        bool Empty() const { return box.right < 0; }
    };

    class GlFontTest : public FontFixture
    {
    protected:
        void SetUp() override { Start(EGraphicsBackend::kGl); }

        // The back buffer is not locked directly: GetRenderTargetData first copies it into a
        // system-memory surface, which is then locked read-only.
        Coverage Read()
        {
            Coverage c;
            IDirect3DSurface9* back = nullptr;
            IDirect3DSurface9* copy = nullptr;
            m_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
            D3DSURFACE_DESC desc;
            back->GetDesc(&desc);
            m_Device->CreateOffscreenPlainSurface(kSize, kSize, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
            EXPECT_EQ(m_Device->GetRenderTargetData(back, copy), S_OK);
            D3DLOCKED_RECT locked;
            copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
            c.pixels.resize(kSize * kSize);
            for (int y = 0; y < kSize; ++y)
                std::memcpy(&c.pixels[y * kSize], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, kSize * 4);
            copy->UnlockRect();
            copy->Release();
            back->Release();
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    // Alpha is masked off because the clear colour is 0xFF000000, so the
                    // background has alpha but RGB 0.
                    D3DCOLOR rgb = c.pixels[y * kSize + x] & 0x00FFFFFF;
                    if (rgb == 0)
                        continue;
                    // Right and bottom are exclusive, hence x + 1 and y + 1.
                    c.box = RECT{ std::min(c.box.left, x), std::min(c.box.top, y), std::max(c.box.right, x + 1),
                                  std::max(c.box.bottom, y + 1) };
                    c.brightest = std::max(c.brightest, rgb);
                }
            return c;
        }
    };
}

TEST_F(RecordingFontTest, MeasuresWhatTheRasterMeasures)
{
    d3dx::CGlyphRaster raster;
    ASSERT_TRUE(raster.Create("Arial", 12, d3dx::kFontWeightNormal, false));
    // A raster created with the same face and size must give the font's line height.
    EXPECT_EQ(m_Font->GetLineHeight(), raster.LineHeight());
    int width = 0, height = 0;
    raster.MeasureText("Score: 10", &width, &height);
    // A zero-size rectangle at (5, 7) keeps its top-left corner and grows by the measured size.
    RECT r = Measure("Score: 10", DT_LEFT, RECT{ 5, 7, 5, 7 });
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right, 5 + width);
    EXPECT_EQ(r.bottom, 7 + height);
    EXPECT_EQ(m_Test.Journal()->Count("DrawPrimitiveUP"), 0);   // measuring draws nothing

    // A positive height is the whole cell: the line fits in it.
    ID3DXFont* cell = nullptr;
    // Height 20 is positive, so it is the whole cell; the line height must fall within 17 to 20.
    ASSERT_EQ(D3DXCreateFont(m_Device, 20, 0, FW_BOLD, 1, 0, 0, 0, 0, 0, "Arial", &cell), S_OK);
    EXPECT_LE(cell->GetLineHeight(), 20);
    EXPECT_GE(cell->GetLineHeight(), 17);
    D3DXFONT_DESC desc;
    cell->GetDesc(&desc);
    EXPECT_EQ(desc.Height, 20);
    EXPECT_STREQ(desc.FaceName, "Arial");
    cell->Release();
}

TEST_F(RecordingFontTest, BreaksLinesAsTheFlagsSay)
{
    int line = m_Font->GetLineHeight();
    struct Case { const char* text; uint32_t format; int width; int lines; };
    const Case kCases[] = {
        { "one line", DT_LEFT, kSize, 1 },
        { "two\nlines", DT_LEFT, kSize, 2 },
        { "two\nlines", DT_SINGLELINE, kSize, 1 },
        { "many short words here", DT_WORDBREAK, 40, 0 },    // 0: more than one line, each within the width
        { "many short words here", DT_LEFT, 40, 1 },
        { "unbreakable", DT_WORDBREAK, 10, 1 },               // a word wider than the box keeps its line
        { "", DT_LEFT, kSize, 0 },
    };
    for (const Case& c : kCases)
    {
        RECT r = Measure(c.text, c.format, RECT{ 0, 0, c.width, kSize });
        if (c.lines == 0 && c.text[0])
        {
            EXPECT_GT(r.bottom, line) << c.text;
            EXPECT_LE(r.right, c.width) << c.text;
        }
        else
            EXPECT_EQ(r.bottom, c.lines * line) << c.text << " format " << c.format;
    }
    RECT box{ 0, 0, kSize, kSize };
    // The returned value is the text's bottom within the box; for a 14-pixel line that is (64 -
    // 14) / 2 + 14 = 39.
    EXPECT_EQ(m_Font->DrawText(nullptr, "x", -1, &box, DT_VCENTER, 0xFFFFFFFF), (kSize - line) / 2 + line);
    // A count of 2 covers only "xy", so the newline is never seen and one line results.
    EXPECT_EQ(m_Font->DrawText(nullptr, "xy\nz", 2, &box, DT_LEFT, 0xFFFFFFFF), line);   // count bytes only
}

TEST_F(RecordingFontTest, GlyphsJoinTheCallersBatchOrDrawAtOnceAlone)
{
    CGraphicsJournal* journal = m_Test.Journal();
    RECT box{ 0, 0, kSize, kSize };
    // Without a sprite, the glyphs are drawn at once in one DrawPrimitiveUP.
    ASSERT_GT(m_Font->DrawText(nullptr, "Hi", -1, &box, DT_LEFT, 0xFFFFFFFF), 0);
    EXPECT_EQ(journal->Count("DrawPrimitiveUP"), 1);

    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(m_Device, &sprite), S_OK);
    journal->Clear();
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    // With a sprite open, the glyphs are queued into its batch, and the single draw comes at
    // sprite->End.
    m_Font->DrawText(sprite, "Hi", -1, &box, DT_LEFT, 0xFFFFFFFF);
    EXPECT_EQ(journal->Count("DrawPrimitiveUP"), 0);
    sprite->End();
    EXPECT_EQ(journal->Count("DrawPrimitiveUP"), 1);
    sprite->Release();
    EXPECT_EQ(m_Font->PreloadCharacters(32, 126), S_OK);
    EXPECT_EQ(m_Font->OnLostDevice(), S_OK);
    EXPECT_EQ(m_Font->OnResetDevice(), S_OK);
}

TEST_F(RecordingFontTest, RefusesMissingArgumentsAndUnknownSizes)
{
    fixtures::LogCapture log;
    // Preset to a non-null value so the test can see that a failed create writes nullptr.
    ID3DXFont* font = reinterpret_cast<ID3DXFont*>(1);
    EXPECT_EQ(D3DXCreateFont(nullptr, 12, 0, 0, 1, 0, 0, 0, 0, 0, "Arial", &font), D3DERR_INVALIDCALL);
    EXPECT_EQ(font, nullptr);
    // A size this large is refused with E_FAIL rather than D3DERR_INVALIDCALL.
    EXPECT_EQ(D3DXCreateFont(m_Device, -1000, 0, 0, 1, 0, 0, 0, 0, 0, "Arial", &font), E_FAIL);
    EXPECT_EQ(font, nullptr);
    // Each refused create logs exactly one line.
    EXPECT_EQ(log.Count(), 2u);
    // With no text and no rectangle, DrawText returns 0.
    EXPECT_EQ(m_Font->DrawText(nullptr, nullptr, -1, nullptr, 0, 0xFFFFFFFF), 0);
}

TEST_F(GlFontTest, AlignmentFlagsPlaceTheTextInItsRectangle)
{
    // "Ab" at 12 pixels must lie within the 32 by 32 quarter the flags choose: top-left,
    // bottom-right or the centre.
    struct Case { uint32_t format; int left, top, right, bottom; };   // where the text's box must lie
    const Case kCases[] = {
        { DT_LEFT | DT_TOP, 0, 0, 32, 32 },
        { DT_RIGHT | DT_BOTTOM, 32, 32, kSize, kSize },
        { DT_CENTER | DT_VCENTER, 16, 16, 48, 48 },
    };
    for (const Case& c : kCases)
    {
        // Cleared for each case, because Read reports every lit pixel in the target.
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        RECT box{ 0, 0, kSize, kSize };
        ASSERT_GT(m_Font->DrawText(nullptr, "Ab", -1, &box, c.format, 0xFF00FF00), 0);
        Coverage lit = Read();
        ASSERT_FALSE(lit.Empty()) << "format " << c.format;
        EXPECT_GE(lit.box.left, c.left) << "format " << c.format;
        EXPECT_GE(lit.box.top, c.top) << "format " << c.format;
        EXPECT_LE(lit.box.right, c.right) << "format " << c.format;
        EXPECT_LE(lit.box.bottom, c.bottom) << "format " << c.format;
        EXPECT_TRUE(ColorNear(lit.brightest, 0x00FF00u, 2)) << "format " << c.format;   // full coverage: the colour
    }
}

TEST_F(GlFontTest, TextIsCutAtItsRectangleUnlessNoClip)
{
    RECT narrow{ 0, 0, 20, kSize };
    m_Font->DrawText(nullptr, "Wide wide text", -1, &narrow, DT_LEFT, 0xFFFFFFFF);
    Coverage clipped = Read();
    ASSERT_FALSE(clipped.Empty());
    // Clipping keeps every lit pixel inside the 20-pixel-wide rectangle.
    EXPECT_LE(clipped.box.right, 20);

    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    m_Font->DrawText(nullptr, "Wide wide text", -1, &narrow, DT_LEFT | DT_NOCLIP, 0xFFFFFFFF);
    Coverage whole = Read();
    // With DT_NOCLIP the same text runs on past x = 30.
    EXPECT_GT(whole.box.right, 30);
}
