// Fonts over the glyph rasteriser: text is broken into lines, each line laid
// out by the raster and drawn glyph by glyph as sprites of the atlas texture.
#include "platform/d3d9/D3DXFont.h"
#include "platform/d3d9/D3DXObject.h"
#include "platform/d3d9/GlyphRaster.h"
#include "platform/system/Log.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // A description with Weight at or above this rasterises bold; anything lighter is normal.
    const uint32_t kBoldWeight = FW_BOLD;
    // White with zero alpha; each atlas texel ORs its coverage into the alpha byte.
    const D3DCOLOR kWhite = 0x00FFFFFFu;

    // One line of laid-out text.
    struct TextLine
    {
        std::string text;
        // Pixel width from the raster, used for horizontal alignment and DT_CALCRECT.
        int         width = 0;
    };

    class CD3DXFont : public CD3DXObject<ID3DXFont>
    {
    public:
        CD3DXFont(IDirect3DDevice9* device, const D3DXFONT_DESC& desc) : m_pDevice(device), m_Desc(desc)
        {
            // The reference taken here is dropped last in the destructor, after the sprite and the
            // atlas.
            m_pDevice->AddRef();
        }

        bool Create();

        HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
        HRESULT GetDesc(D3DXFONT_DESC* pDesc) override;
        int     GetLineHeight() override { return m_Raster.LineHeight(); }
        int     DrawText(ID3DXSprite* pSprite, const char* pString, int count, RECT* pRect, uint32_t format,
                         D3DCOLOR color) override;
        // The ranges are ignored: the atlas holds every glyph, so preloading only means creating
        // the texture now.
        HRESULT PreloadCharacters(uint32_t, uint32_t) override { return MakeAtlasTexture() ? S_OK : E_FAIL; }
        HRESULT PreloadGlyphs(uint32_t, uint32_t) override { return MakeAtlasTexture() ? S_OK : E_FAIL; }
        HRESULT PreloadText(const char* pString, int) override
        {
            if (!pString)
                return D3DERR_INVALIDCALL;
            return MakeAtlasTexture() ? S_OK : E_FAIL;
        }
        // Only the font's own sprite receives the event; the atlas is in the managed pool.
        HRESULT OnLostDevice() override { return m_pSprite ? m_pSprite->OnLostDevice() : S_OK; }
        HRESULT OnResetDevice() override { return m_pSprite ? m_pSprite->OnResetDevice() : S_OK; }

    private:
        // The destructor is private, so a font cannot be deleted directly;
        // D3DXCreateFontIndirect's failure path ends one with Release.
        ~CD3DXFont() override
        {
            if (m_pSprite)
                m_pSprite->Release();
            if (m_pAtlas)
                m_pAtlas->Release();
            m_pDevice->Release();
        }

        bool MakeAtlasTexture();
        void BreakLines(const std::string& text, uint32_t format, int width, std::vector<TextLine>* lines) const;
        void WrapLine(const std::string& line, int width, std::vector<TextLine>* lines) const;
        int  Measure(const std::string& text) const;
        void DrawLine(ID3DXSprite* sprite, const TextLine& line, int x, int y, const RECT* clip, D3DCOLOR color);

        IDirect3DDevice9*       m_pDevice;
        D3DXFONT_DESC           m_Desc;
        d3dx::CGlyphRaster      m_Raster;
        IDirect3DTexture9*      m_pAtlas = nullptr;
        ID3DXSprite*            m_pSprite = nullptr;
        // Scratch output of LayoutText, reused for each line drawn so its storage is not
        // reallocated per line.
        std::vector<d3dx::PlacedGlyph> m_Placed;
    };
}

HRESULT D3DXCreateFont(IDirect3DDevice9* pDevice, int height, uint32_t width, uint32_t weight, uint32_t mipLevels,
                       BOOL italic, uint32_t charSet, uint32_t outputPrecision, uint32_t quality,
                       uint32_t pitchAndFamily, const char* pFaceName, ID3DXFont** ppFont)
{
    // desc starts zeroed, so a null face name leaves FaceName empty. The byte fields are cut to 8
    // bits by the casts.
    D3DXFONT_DESC desc{};
    desc.Height = height;
    desc.Width = width;
    desc.Weight = weight;
    desc.MipLevels = mipLevels;
    desc.Italic = italic;
    desc.CharSet = static_cast<uint8_t>(charSet);
    desc.OutputPrecision = static_cast<uint8_t>(outputPrecision);
    desc.Quality = static_cast<uint8_t>(quality);
    desc.PitchAndFamily = static_cast<uint8_t>(pitchAndFamily);
    if (pFaceName)
    {
        // Copies at most 31 bytes and forces the terminator, since strncpy does not add one when
        // it truncates.
        std::strncpy(desc.FaceName, pFaceName, kMaxFaceNameLength - 1);
        desc.FaceName[kMaxFaceNameLength - 1] = '\0';
    }
    return D3DXCreateFontIndirect(pDevice, &desc, ppFont);
}

HRESULT D3DXCreateFontIndirect(IDirect3DDevice9* pDevice, const D3DXFONT_DESC* pDesc, ID3DXFont** ppFont)
{
    if (!ppFont)
        return D3DERR_INVALIDCALL;
    *ppFont = nullptr;
    if (!pDevice || !pDesc)
    {
        sys::LogError("D3DX::[D3DXCreateFont without a %s]", pDevice ? "description" : "device");
        return D3DERR_INVALIDCALL;
    }
    D3DXFONT_DESC desc = *pDesc;
    // The caller's FaceName may lack a terminator, so the copy gets one in its last byte.
    desc.FaceName[kMaxFaceNameLength - 1] = '\0';
    CD3DXFont* font = new CD3DXFont(pDevice, desc);
    if (!font->Create())
    {
        // Release on failure frees the font, which also releases the device reference taken in the
        // constructor.
        font->Release();
        return E_FAIL;
    }
    *ppFont = font;
    return S_OK;
}

// Rasterises the face; a cell height shrinks the em until ascent plus descent fit in it.
bool CD3DXFont::Create()
{
    // Examples: Height -20 gives em 20 with no cell; Height 0 gives em 16; Height 20 gives cell 20
    // and a first em of 20.
    int weight = m_Desc.Weight >= kBoldWeight ? d3dx::kFontWeightBold : d3dx::kFontWeightNormal;
    bool italic = m_Desc.Italic != 0;
    int cell = m_Desc.Height > 0 ? m_Desc.Height : 0;
    int em = m_Desc.Height < 0 ? -m_Desc.Height : (m_Desc.Height == 0 ? kDefaultFontHeight : m_Desc.Height);
    if (!m_Raster.Create(m_Desc.FaceName, em, weight, italic))
        return false;
    if (cell > 0 && m_Raster.LineHeight() > cell)
    {
        // This is a single rounded rescale pass. If a line height of 24 exceeds the 20-pixel cell,
        // scaled = (400 + 12) / 24 = 17 and the face is recreated at em 17. max keeps the em at
        // least 1.
        int scaled = std::max(1, (cell * cell + m_Raster.LineHeight() / 2) / m_Raster.LineHeight());
        if (!m_Raster.Create(m_Desc.FaceName, scaled, weight, italic))
            return false;
    }
    // The font's own sprite is made here even if callers always pass their own.
    return SUCCEEDED(D3DXCreateSprite(m_pDevice, &m_pSprite));
}

HRESULT CD3DXFont::GetDevice(IDirect3DDevice9** ppDevice)
{
    return HandOutDevice(m_pDevice, ppDevice);
}

HRESULT CD3DXFont::GetDesc(D3DXFONT_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = m_Desc;
    return S_OK;
}

// The atlas as white texels whose alpha is the glyph coverage, so the colour modulates it.
bool CD3DXFont::MakeAtlasTexture()
{
    // The texture is created once; later calls reuse it.
    if (m_pAtlas)
        return true;
    uint32_t width = static_cast<uint32_t>(m_Raster.AtlasWidth());
    uint32_t height = static_cast<uint32_t>(m_Raster.AtlasHeight());
    IDirect3DTexture9* texture = nullptr;
    // One level in the managed pool, so the texture survives a device reset.
    if (FAILED(m_pDevice->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
    {
        sys::LogError("ID3DXFont::[Unable to create the glyph texture of '%s']", m_Desc.FaceName);
        return false;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0)))
    {
        texture->Release();
        return false;
    }
    const uint8_t* coverage = m_Raster.Atlas();
    for (uint32_t y = 0; y < height; ++y)
    {
        // Pitch is used per row because a locked row may be longer than width*4 bytes.
        uint8_t* row = static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        for (uint32_t x = 0; x < width; ++x)
        {
            // Coverage goes into the top byte over white RGB; for example, coverage 0x80 gives
            // 0x80FFFFFF.
            D3DCOLOR texel = (static_cast<D3DCOLOR>(coverage[y * width + x]) << 24) | kWhite;
            std::memcpy(row + x * 4, &texel, 4);
        }
    }
    texture->UnlockRect(0);
    m_pAtlas = texture;
    return true;
}

int CD3DXFont::Measure(const std::string& text) const
{
    int width = 0, height = 0;
    // Only the width is kept; the height is discarded.
    m_Raster.MeasureText(text.c_str(), &width, &height);
    return width;
}

void CD3DXFont::WrapLine(const std::string& line, int width, std::vector<TextLine>* lines) const
{
    // Greedy wrap over single-space-separated words. A word joins the current line if the
    // candidate fits, otherwise the current line is flushed and the word starts a new one. A
    // line's first word is always placed, however wide. For example, "aa bb cc" where only "aa bb"
    // fits gives "aa bb" and "cc".
    std::string current;
    size_t at = 0;
    // Using <= lets a trailing space or an empty line still produce a final word, so an empty
    // input pushes one empty TextLine.
    while (at <= line.size())
    {
        size_t space = line.find(' ', at);
        std::string word = line.substr(at, space == std::string::npos ? std::string::npos : space - at);
        std::string candidate = current.empty() ? word : current + " " + word;
        if (!current.empty() && Measure(candidate) > width)
        {
            lines->push_back(TextLine{ current, Measure(current) });
            current = word;
        }
        else
            current = candidate;
        if (space == std::string::npos)
            break;
        at = space + 1;
    }
    lines->push_back(TextLine{ current, Measure(current) });
}

void CD3DXFont::BreakLines(const std::string& text, uint32_t format, int width, std::vector<TextLine>* lines) const
{
    lines->clear();
    if (format & DT_SINGLELINE)
    {
        std::string flat;
        for (char c : text)
            if (c != '\n' && c != '\r')
                flat += c;
        lines->push_back(TextLine{ flat, Measure(flat) });
        return;
    }
    size_t at = 0;
    while (true)
    {
        // Each '\n' splits the text, so a trailing newline yields a final empty line. A '\r'
        // before '\n' stays in the line text.
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (format & DT_WORDBREAK)
            WrapLine(line, width, lines);
        else
            lines->push_back(TextLine{ line, Measure(line) });
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
}

int CD3DXFont::DrawText(ID3DXSprite* pSprite, const char* pString, int count, RECT* pRect, uint32_t format,
                        D3DCOLOR color)
{
    // DT_CALCRECT needs a rectangle to write into.
    if (!pString || (!pRect && (format & DT_CALCRECT)))
        return 0;
    // A non-negative count stops at count bytes or at an earlier zero byte.
    std::string text = count < 0 ? std::string(pString) : std::string(pString, strnlen(pString, size_t(count)));
    if (text.empty())
    {
        if (format & DT_CALCRECT)
        {
            pRect->right = pRect->left;
            pRect->bottom = pRect->top;
        }
        return 0;
    }
    RECT rect = pRect ? *pRect : RECT{ 0, 0, 0, 0 };
    // Without a rectangle the origin is 0,0 and clipping is turned off.
    if (!pRect)
        format |= DT_NOCLIP;
    std::vector<TextLine> lines;
    BreakLines(text, format, rect.right - rect.left, &lines);
    int lineHeight = m_Raster.LineHeight();
    // Every line takes one full line height: for example, 3 lines at 18 pixels is 54.
    int height = static_cast<int>(lines.size()) * lineHeight;
    int widest = 0;
    for (const TextLine& line : lines)
        widest = std::max(widest, line.width);
    if (format & DT_CALCRECT)
    {
        pRect->right = pRect->left + widest;
        pRect->bottom = pRect->top + height;
        return height;
    }
    int top = rect.top;
    // DT_BOTTOM wins over DT_VCENTER. For a rectangle from 0 to 100 and text 54 high, VCENTER puts
    // the top at 23 and BOTTOM at 46.
    if (format & DT_BOTTOM)
        top = rect.bottom - height;
    else if (format & DT_VCENTER)
        top = rect.top + (rect.bottom - rect.top - height) / 2;
    if (!MakeAtlasTexture())
        return 0;
    // A caller's sprite is used inside its own Begin and End; the font's own sprite is opened with
    // alpha blending here and closed after the loop.
    ID3DXSprite* sprite = pSprite ? pSprite : m_pSprite;
    if (!pSprite && FAILED(sprite->Begin(D3DXSPRITE_ALPHABLEND)))
        return 0;
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : &rect;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        int x = rect.left;
        // Alignment is per line, and DT_RIGHT wins over DT_CENTER.
        if (format & DT_RIGHT)
            x = rect.right - lines[i].width;
        else if (format & DT_CENTER)
            x = rect.left + (rect.right - rect.left - lines[i].width) / 2;
        DrawLine(sprite, lines[i], x, top + static_cast<int>(i) * lineHeight, clip, color);
    }
    if (!pSprite)
        sprite->End();
    // With VCENTER in the example above, the result is 23 + 54 = 77.
    return (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect.top + height : height;
}

void CD3DXFont::DrawLine(ID3DXSprite* sprite, const TextLine& line, int x, int y, const RECT* clip, D3DCOLOR color)
{
    // Glyph offsets from LayoutText are relative to the line origin x, y.
    m_Raster.LayoutText(line.text.c_str(), &m_Placed);
    for (const d3dx::PlacedGlyph& glyph : m_Placed)
    {
        RECT dest{ x + glyph.x, y + glyph.y, x + glyph.x + glyph.width, y + glyph.y + glyph.height };
        RECT src{ glyph.atlasX, glyph.atlasY, glyph.atlasX + glyph.width, glyph.atlasY + glyph.height };
        // Source and destination are at one pixel per texel, so both are trimmed by the same
        // amounts. A glyph left empty by clipping is skipped.
        if (clip)
        {
            int cutLeft = std::max(0, clip->left - dest.left), cutTop = std::max(0, clip->top - dest.top);
            int cutRight = std::max(0, dest.right - clip->right), cutBottom = std::max(0, dest.bottom - clip->bottom);
            dest = RECT{ dest.left + cutLeft, dest.top + cutTop, dest.right - cutRight, dest.bottom - cutBottom };
            src = RECT{ src.left + cutLeft, src.top + cutTop, src.right - cutRight, src.bottom - cutBottom };
            if (dest.left >= dest.right || dest.top >= dest.bottom)
                continue;
        }
        D3DXVECTOR3 position(static_cast<float>(dest.left), static_cast<float>(dest.top), 0.0f);
        // Position is the top-left corner with no centre, and color modulates the white atlas
        // texels.
        sprite->Draw(m_pAtlas, &src, nullptr, &position, color);
    }
}
