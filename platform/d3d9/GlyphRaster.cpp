/*
 * Turns a font family name, pixel height, weight and slant into one 8-bit coverage atlas and
 * per-glyph metrics, then measures and lays out UTF-8 text against them. ResolveFontFace picks a
 * font file through the substitute table and fontconfig, serialised by one module mutex. Create
 * opens that file with FreeType and rasterises the fixed codepoint set into temporary coverage
 * cells. It then packs the cells into the atlas. Glyph, MeasureText and LayoutText only read the
 * stored metrics, and any character without a slot or bitmap falls back to '?'.
 */
#include "platform/d3d9/GlyphRaster.h"
#include "platform/system/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
    // Faces the game names that this machine has under other names, with the
    // same metrics where such a face exists.
    struct Substitute { const char* family; const char* candidates[2]; };
    // Each entry's candidates are tried in order before the requested name itself; a null
    // candidate means the entry has only one.
    const Substitute kSubstitutes[] = {
        { "Arial",             { "Liberation Sans", nullptr } },
        { "Times New Roman",   { "Liberation Serif", nullptr } },
        { "Courier New",       { "Liberation Mono", nullptr } },
        { "Verdana",           { "DejaVu Sans", nullptr } },
        { "Tahoma",            { "DejaVu Sans", nullptr } },
        { "Impact",            { "DejaVu Sans Condensed", "DejaVu Sans" } },
        { "Century Gothic",    { "URW Gothic", "DejaVu Sans" } },
        { "Palatino Linotype", { "P052", "DejaVu Serif" } },
    };

    // A function-local static, so the mutex exists before any caller locks it, whatever the order
    // of static initialisation.
    std::mutex& FontconfigMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    // A matched pattern can list several family names, so every index is checked until fontconfig
    // reports no more.
    bool FamilyMatches(FcPattern* match, const char* family)
    {
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            if (strcasecmp(reinterpret_cast<const char*>(name), family) == 0)
                return true;
        return false;
    }

    // fontconfig's best match; the caller destroys it. Caller holds the lock.
    FcPattern* MatchFamily(const char* family, int weight, bool italic)
    {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        // FcWeightFromOpenType takes OpenType weights, so out-of-range requests are clamped to
        // 1..1000 first; for example 0 becomes 1.
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // The configuration and default substitutions must run before FcFontMatch, or the match
        // ignores system aliases and fills no defaults.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        return match;
    }

    // Copies the file and family strings into std::string, because they point into the match
    // pattern, which the caller destroys right after this call.
    void DescribeMatch(FcPattern* match, int weight, bool italic, d3dx::FontFace* face)
    {
        FcChar8* text = nullptr;
        face->file = FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch ? reinterpret_cast<char*>(text) : "";
        face->family = FcPatternGetString(match, FC_FAMILY, 0, &text) == FcResultMatch ? reinterpret_cast<char*>(text) : "";
        int matchedWeight = FC_WEIGHT_REGULAR, matchedSlant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
        FcPatternGetInteger(match, FC_SLANT, 0, &matchedSlant);
        // The system's configuration may already have marked the match for
        // synthesis, reporting the weight and slant asked for.
        FcBool embolden = FcFalse;
        FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
        FcMatrix* matrix = nullptr;
        bool slanted = FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch;
        // Synthetic bold applies only to requests of 600 or more, when fontconfig asked for
        // emboldening or matched a face lighter than demibold; italic works the same way with
        // slant.
        face->emboldenSynthetic = weight >= 600 && (embolden || matchedWeight < FC_WEIGHT_DEMIBOLD);
        face->slantSynthetic = italic && (slanted || matchedSlant == FC_SLANT_ROMAN);
    }

    // FreeType measures in 26.6 fixed point; 600 (9.375 px) rounds to 9 here and ceils to 10 in
    // CeilPixels.
    int RoundPixels(FT_Pos value) { return int((value + 32) >> 6); }
    int CeilPixels(FT_Pos value) { return int((value + 63) >> 6); }

    bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
}

// Returns true only with a non-empty file; the face is reset first, so on failure the caller sees
// an empty FontFace.
bool d3dx::ResolveFontFace(const char* family, int weight, bool italic, FontFace* face)
{
    std::lock_guard<std::mutex> lock(FontconfigMutex());
    *face = FontFace();
    if (!family || !FcInit())
        return false;
    // For "Impact" the list becomes DejaVu Sans Condensed, DejaVu Sans, Impact.
    std::vector<const char*> names;
    for (const Substitute& substitute : kSubstitutes)
        if (strcasecmp(substitute.family, family) == 0)
            for (const char* candidate : substitute.candidates)
                if (candidate)
                    names.push_back(candidate);
    names.push_back(family);
    // A substitute counts only when it is installed; the name as given takes
    // whatever fontconfig offers for it.
    for (size_t i = 0; i < names.size(); ++i)
    {
        FcPattern* match = MatchFamily(names[i], weight, italic);
        if (!match)
            continue;
        // The last name is the one the caller gave and is accepted whatever family fontconfig
        // returns for it.
        bool last = i + 1 == names.size();
        if (last || FamilyMatches(match, names[i]))
            DescribeMatch(match, weight, italic, face);
        FcPatternDestroy(match);
        if (!face->file.empty())
            return true;
    }
    return false;
}

// Example: 12 points gives (1152 + 36) / 72 = 16 pixels; -12 gives -16, because the rounding
// offset follows the sign.
int d3dx::PointsToPixels(int points)
{
    // GDI's MulDiv(points, 96, 72): rounded to the nearest pixel.
    return (points * 96 + (points >= 0 ? 36 : -36)) / 72;
}

uint32_t d3dx::NextCodepoint(const char** text)
{
    const unsigned char* at = reinterpret_cast<const unsigned char*>(*text);
    // Returning 0 only at the terminator is what ends the callers' loops, since no sequence
    // decodes to 0 (an overlong C0 80 gives U+FFFD).
    if (*at == 0)
        return 0;
    const uint32_t kReplacement = 0xFFFD;
    unsigned char lead = at[0];
    int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0)
    {
        ++*text;
        return kReplacement;
    }
    // Example: C3 A9 keeps 0x03 from the lead, then (0x03 << 6) | 0x29 = 0xE9.
    uint32_t codepoint = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (int i = 1; i < length; ++i)
    {
        // A cut sequence ends at the first byte that does not continue it (the terminator included).
        if (!IsContinuation(at[i]))
        {
            *text += i;
            return kReplacement;
        }
        codepoint = (codepoint << 6) | (at[i] & 0x3F);
    }
    *text += length;
    static const uint32_t kSmallest[5] = { 0, 0, 0x80, 0x800, 0x10000 };
    // Overlong forms, values past U+10FFFF and surrogates all become U+FFFD.
    bool valid = codepoint >= kSmallest[length] && codepoint <= 0x10FFFF && (codepoint < 0xD800 || codepoint > 0xDFFF);
    return valid ? codepoint : kReplacement;
}


d3dx::CGlyphRaster::CGlyphRaster() = default;

d3dx::CGlyphRaster::~CGlyphRaster()
{
    Release();
}

bool d3dx::CGlyphRaster::Create(const char* family, int pixelHeight, int weight, bool italic)
{
    // Releasing first means a failed Create leaves no trace of an earlier font.
    Release();
    const char* name = family ? family : "";
    if (pixelHeight < 1 || pixelHeight > kMaxGlyphPixelHeight)
    {
        sys::LogError("GlyphRaster::[Unable to create font '%s': height %d out of range]", name, pixelHeight);
        return false;
    }
    FontFace face;
    if (!ResolveFontFace(name, weight, italic, &face))
    {
        sys::LogError("GlyphRaster::[Unable to create font '%s': no font file found]", name);
        return false;
    }
    FT_Library library = nullptr;
    FT_Face ftFace = nullptr;
    // Each step runs only if the one before it succeeded, and the handles stay null otherwise,
    // which the cleanup below relies on.
    bool opened = FT_Init_FreeType(&library) == 0 && FT_New_Face(library, face.file.c_str(), 0, &ftFace) == 0 &&
                  FT_Set_Pixel_Sizes(ftFace, 0, FT_UInt(pixelHeight)) == 0;
    std::vector<Coverage> coverage(kGlyphCount);
    // Set before rasterising because RasteriseGlyphs reads the synthesis flags from m_Face.
    m_Face = face;
    bool rasterised = opened && RasteriseGlyphs(ftFace, coverage.data());
    if (rasterised)
    {
        m_PixelHeight = pixelHeight;
        m_Ascent = CeilPixels(ftFace->size->metrics.ascender);
        // The descender is negative in FreeType, so it is negated; the line height is ascent plus
        // descent, both rounded up.
        m_LineHeight = m_Ascent + CeilPixels(-ftFace->size->metrics.descender);
        PackAtlas(coverage.data());
    }
    // FreeType is freed on success too: the atlas holds copies of every bitmap.
    if (ftFace)
        FT_Done_Face(ftFace);
    if (library)
        FT_Done_FreeType(library);
    if (!rasterised)
    {
        sys::LogError("GlyphRaster::[Unable to create font '%s': cannot read '%s']", name, face.file.c_str());
        // Also clears any metrics RasteriseGlyphs stored before failing.
        Release();
    }
    return rasterised;
}

void d3dx::CGlyphRaster::Release()
{
    m_Face = FontFace();
    // An empty atlas is what IsCreated tests, so after this the raster reads as not created.
    m_PixelHeight = m_Ascent = m_LineHeight = m_AtlasWidth = m_AtlasHeight = 0;
    for (int i = 0; i < kGlyphCount; ++i)
    {
        m_Glyphs[i] = GlyphMetrics();
        m_Present[i] = false;
    }
    m_Atlas.clear();
}

const d3dx::GlyphMetrics& d3dx::CGlyphRaster::Glyph(uint32_t codepoint) const
{
    // After a successful Create the '?' slot is always present; before it, this returns zeroed
    // metrics.
    int slot = GlyphSlot(codepoint);
    if (slot < 0 || !m_Present[slot])
        slot = GlyphSlot('?');
    return m_Glyphs[slot];
}

void d3dx::CGlyphRaster::MeasureText(const char* utf8, int* width, int* height) const
{
    *width = *height = 0;
    if (!utf8 || !*utf8)
        return;
    int lines = 1, lineWidth = 0, widest = 0;
    // A trailing '\n' still counts a line: "A\n" measures one advance wide and two line heights
    // tall.
    for (const char* at = utf8; uint32_t codepoint = NextCodepoint(&at);)
    {
        if (IsLineBreak(codepoint))
        {
            ++lines;
            lineWidth = 0;
        }
        else if (!TakesNoRoom(codepoint))
            lineWidth += Glyph(codepoint).advance;
        widest = std::max(widest, lineWidth);
    }
    *width = widest;
    *height = lines * m_LineHeight;
}

void d3dx::CGlyphRaster::LayoutText(const char* utf8, std::vector<PlacedGlyph>* glyphs) const
{
    glyphs->clear();
    if (!utf8)
        return;
    int penX = 0, lineTop = 0;
    for (const char* at = utf8; uint32_t codepoint = NextCodepoint(&at);)
    {
        if (IsLineBreak(codepoint))
        {
            penX = 0;
            lineTop += m_LineHeight;
            continue;
        }
        if (TakesNoRoom(codepoint))
            continue;
        const GlyphMetrics& glyph = Glyph(codepoint);
        // Glyphs with no coverage, such as a space or one too wide for the atlas, produce no
        // PlacedGlyph but still advance the pen.
        if (glyph.width > 0 && glyph.height > 0)
        {
            PlacedGlyph placed;
            placed.x = penX + glyph.bearingX;
            // bearingY runs up from the baseline, so the top edge sits ascent minus bearing below
            // the line's top.
            placed.y = lineTop + m_Ascent - glyph.bearingY;
            placed.width = glyph.width;
            placed.height = glyph.height;
            placed.atlasX = glyph.atlasX;
            placed.atlasY = glyph.atlasY;
            glyphs->push_back(placed);
        }
        penX += glyph.advance;
    }
}

int d3dx::CGlyphRaster::GlyphSlot(uint32_t codepoint)
{
    // Example: 'A' (65) maps to 33 and 0xE9 (233) to 95 + 73 = 168; 127..159 have no slot.
    if (codepoint >= 32 && codepoint <= 126)
        return int(codepoint - 32);
    if (codepoint >= 160 && codepoint <= 255)
        return kAsciiGlyphs + int(codepoint - 160);
    return -1;
}

bool d3dx::CGlyphRaster::RasteriseGlyphs(void* facePointer, Coverage* coverage)
{
    FT_Face face = static_cast<FT_Face>(facePointer);
    for (uint32_t codepoint = 32; codepoint <= 255; ++codepoint)
    {
        int slot = GlyphSlot(codepoint);
        // Codepoints without a slot are given index 0, so they are skipped like characters the
        // face lacks.
        FT_UInt index = slot < 0 ? 0 : FT_Get_Char_Index(face, codepoint);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
            continue;
        // Emboldening and slanting change the outline, so they must come before FT_Render_Glyph.
        if (m_Face.emboldenSynthetic)
            FT_GlyphSlot_Embolden(face->glyph);
        if (m_Face.slantSynthetic)
            FT_GlyphSlot_Oblique(face->glyph);
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        Coverage& cell = coverage[slot];
        cell.width = int(bitmap.width);
        cell.height = int(bitmap.rows);
        cell.pixels.resize(size_t(cell.width) * cell.height);
        for (int y = 0; y < cell.height; ++y)
        {
            // A negative pitch means FreeType stored rows bottom-up; reading from the far end
            // keeps the cell top-down.
            const unsigned char* row = bitmap.pitch >= 0 ? bitmap.buffer + size_t(y) * bitmap.pitch
                                                         : bitmap.buffer + size_t(cell.height - 1 - y) * -bitmap.pitch;
            memcpy(cell.pixels.data() + size_t(y) * cell.width, row, size_t(cell.width));
        }
        GlyphMetrics& metrics = m_Glyphs[slot];
        metrics.width = cell.width;
        metrics.height = cell.height;
        metrics.bearingX = face->glyph->bitmap_left;
        metrics.bearingY = face->glyph->bitmap_top;
        metrics.advance = RoundPixels(face->glyph->advance.x);
        m_Present[slot] = true;
    }
    // '?' stands in for everything else, so without it the face is of no use.
    return m_Present[GlyphSlot('?')];
}

// Shelf packing in codepoint order, rows as tall as their tallest glyph.
void d3dx::CGlyphRaster::PackAtlas(const Coverage* coverage)
{
    // The width depends only on the pixel height, for example 256 for 20 pixels and 1024 above 64.
    m_AtlasWidth = m_PixelHeight <= 24 ? 256 : m_PixelHeight <= 64 ? 512 : 1024;
    int x = kGlyphPadding, y = kGlyphPadding, rowHeight = 0;
    for (int slot = 0; slot < kGlyphCount; ++slot)
    {
        const Coverage& cell = coverage[slot];
        // Empty cells are not skipped: each still takes a position and moves x by the padding.
        if (cell.width + 2 * kGlyphPadding > m_AtlasWidth)
            continue;   // wider than the atlas: drawn as empty space
        if (x + cell.width + kGlyphPadding > m_AtlasWidth)
        {
            x = kGlyphPadding;
            y += rowHeight + kGlyphPadding;
            rowHeight = 0;
        }
        m_Glyphs[slot].atlasX = x;
        m_Glyphs[slot].atlasY = y;
        x += cell.width + kGlyphPadding;
        rowHeight = std::max(rowHeight, cell.height);
    }
    // The height is rounded up to a power of two; 70 used rows give 128.
    int used = y + rowHeight + kGlyphPadding;
    m_AtlasHeight = 1;
    while (m_AtlasHeight < used)
        m_AtlasHeight *= 2;
    m_Atlas.assign(size_t(m_AtlasWidth) * m_AtlasHeight, 0);
    for (int slot = 0; slot < kGlyphCount; ++slot)
    {
        const Coverage& cell = coverage[slot];
        // This test must stay the same as the one in the packing loop, since skipped glyphs were
        // given no atlas position; zeroing their size makes LayoutText skip them while keeping
        // their advance.
        if (cell.width + 2 * kGlyphPadding > m_AtlasWidth)
        {
            m_Glyphs[slot].width = m_Glyphs[slot].height = 0;
            continue;
        }
        for (int row = 0; row < cell.height; ++row)
            memcpy(&m_Atlas[size_t(m_Glyphs[slot].atlasY + row) * m_AtlasWidth + m_Glyphs[slot].atlasX],
                   cell.pixels.data() + size_t(row) * cell.width, size_t(cell.width));
    }
}
