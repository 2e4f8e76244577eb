// platform/d3d9/GlyphRaster.h
//
// The glyphs behind ID3DXFont (D3DXCreateFont, DrawText and DrawText with
// DT_CALCRECT) and the engine's bitmap fonts made by CDirect3D::CreateFont. A
// glyph raster is one face at one size and weight, rasterised once into an
// 8-bit coverage atlas that the device core uploads as an alpha texture and
// draws from as sprites.
//
// Faces: the family name goes through a small table of metric-compatible
// substitutes first ("Arial" is Liberation Sans, "Times New Roman" Liberation
// Serif, "Courier New" Liberation Mono, "Verdana" and "Tahoma" DejaVu Sans),
// then through fontconfig, whose best match is taken when no substitute is
// installed. A bold or italic request that the matched file cannot meet is
// synthesised by FreeType (emboldened or slanted outlines).
//
// Sizes are pixels of the em square, as GDI's character height; the engine's
// fonts that are given in points convert with PointsToPixels (96 dpi).
//
// Text is UTF-8. The atlas holds printable ASCII (32..126) and Latin-1
// (160..255); any other character, and any byte that is not valid UTF-8, is
// drawn and measured as '?'. Control characters other than '\n' take no room
// ('\r' is ignored, so "\r\n" is one break). Each '\n' starts a new line, one
// LineHeight() lower. MeasureText gives what DrawText with DT_CALCRECT gives:
// the widest line's advance and the number of lines times the line height;
// empty text measures (0, 0). Advances are whole pixels and there is no
// kerning, so the same text always measures the same.
//
// Threads: each raster owns its FreeType library; fontconfig is used under a
// lock of this module. Create logs one line through sys::LogError on failure
// (main thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace d3dx
{
    const int kFontWeightNormal = 400;
    const int kFontWeightBold = 700;
    const int kMaxGlyphPixelHeight = 256;

    struct FontFace
    {
        std::string file;      // the font file fontconfig chose
        std::string family;    // its family name
        bool        emboldenSynthetic = false;
        bool        slantSynthetic = false;
    };

    struct GlyphMetrics
    {
        int atlasX = 0, atlasY = 0;        // top-left of the glyph's coverage in the atlas
        int width = 0, height = 0;         // coverage size in pixels
        int bearingX = 0;                  // pen position to the coverage's left edge
        int bearingY = 0;                  // baseline up to the coverage's top edge
        int advance = 0;                   // pen movement, whole pixels
    };

    // One glyph of a laid-out text: where its coverage goes, relative to the
    // text's top-left corner, and where it comes from in the atlas.
    struct PlacedGlyph
    {
        int x = 0, y = 0, width = 0, height = 0;
        int atlasX = 0, atlasY = 0;
    };

    bool     ResolveFontFace(const char* family, int weight, bool italic, FontFace* face);
    int      PointsToPixels(int points);
    uint32_t NextCodepoint(const char** text);   // advances past one UTF-8 character; 0 at the end

    class CGlyphRaster
    {
    public:
        CGlyphRaster();
        ~CGlyphRaster();
        CGlyphRaster(const CGlyphRaster&) = delete;
        CGlyphRaster& operator=(const CGlyphRaster&) = delete;

        bool Create(const char* family, int pixelHeight, int weight, bool italic);
        void Release();
        bool IsCreated() const { return !m_Atlas.empty(); }

        const FontFace&     Face() const { return m_Face; }
        int                 PixelHeight() const { return m_PixelHeight; }
        int                 Ascent() const { return m_Ascent; }
        int                 LineHeight() const { return m_LineHeight; }
        int                 AtlasWidth() const { return m_AtlasWidth; }
        int                 AtlasHeight() const { return m_AtlasHeight; }
        const uint8_t*      Atlas() const { return m_Atlas.data(); }
        const GlyphMetrics& Glyph(uint32_t codepoint) const;

        void MeasureText(const char* utf8, int* width, int* height) const;
        void LayoutText(const char* utf8, std::vector<PlacedGlyph>* glyphs) const;

    private:
        static const int kAsciiGlyphs = 95;              // 32..126
        static const int kLatinGlyphs = 96;              // 160..255
        static const int kGlyphCount = kAsciiGlyphs + kLatinGlyphs;
        static const int kGlyphPadding = 1;

        struct Coverage
        {
            int                  width = 0, height = 0;
            std::vector<uint8_t> pixels;
        };

        static int GlyphSlot(uint32_t codepoint);        // -1 when the atlas has no slot for it
        bool       RasteriseGlyphs(void* face, Coverage* coverage);
        void       PackAtlas(const Coverage* coverage);
        bool       IsLineBreak(uint32_t codepoint) const { return codepoint == '\n'; }
        bool       TakesNoRoom(uint32_t codepoint) const { return codepoint < 32 || codepoint == 127; }

        FontFace     m_Face;
        int          m_PixelHeight = 0;
        int          m_Ascent = 0;
        int          m_LineHeight = 0;
        int          m_AtlasWidth = 0;
        int          m_AtlasHeight = 0;
        GlyphMetrics m_Glyphs[kGlyphCount];
        bool         m_Present[kGlyphCount] = {};
        std::vector<uint8_t> m_Atlas;
    };
}
