// The recording backend's renderer: no GPU. Clears, fills and copies act on
// the system-memory texels so a test can read what a scene left behind;
// draws leave no pixels; an occlusion query counts the draws it enclosed.
#include "platform/d3d9/Caps9.h"
#include "platform/d3d9/Direct3D9Object.h"
#include "platform/d3d9/Formats9.h"
#include "platform/d3d9/Renderer9.h"
#include "platform/system/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Converts to half precision by truncating the mantissa to 10 bits; values too small for a
    // normal half become signed zero, and values too large, infinity and NaN become signed
    // infinity. For 1.0f the exponent 127 becomes 15 and the result is 0x3C00.
    uint16_t ToHalf(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        uint32_t sign = (bits >> 16) & 0x8000u;
        int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
        uint32_t mantissa = bits & 0x7FFFFFu;
        if (exponent <= 0)
            return static_cast<uint16_t>(sign);
        if (exponent >= 31)
            return static_cast<uint16_t>(sign | 0x7C00u);
        return static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13));
    }

    // One texel of `color` in the surface's format; false when the format has no plain encoding.
    bool EncodeTexel(D3DFORMAT format, D3DCOLOR color, uint8_t* out)
    {
        // Channels as 0..1 floats for the float formats; the integer formats work on the packed
        // colour directly.
        float a = ((color >> 24) & 0xFF) / 255.0f, r = ((color >> 16) & 0xFF) / 255.0f;
        float g = ((color >> 8) & 0xFF) / 255.0f, b = (color & 0xFF) / 255.0f;
        switch (format)
        {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            // D3DCOLOR is 0xAARRGGBB, so in little-endian memory its bytes are already B, G, R, A
            // as these formats store them.
            std::memcpy(out, &color, 4);
            return true;
        case D3DFMT_A8B8G8R8:
        case D3DFMT_X8B8G8R8:
        {
            // Swaps the red and blue bytes; alpha and green stay where they are.
            uint32_t v = (color & 0xFF00FF00u) | ((color >> 16) & 0xFF) | ((color & 0xFF) << 16);
            std::memcpy(out, &v, 4);
            return true;
        }
        case D3DFMT_R5G6B5:
        {
            // Keeps the top 5, 6 and 5 bits of red, green and blue; pure red 0xFFFF0000 gives
            // 0xF800.
            uint16_t v = static_cast<uint16_t>((((color >> 19) & 0x1F) << 11) | (((color >> 10) & 0x3F) << 5) |
                                               ((color >> 3) & 0x1F));
            std::memcpy(out, &v, 2);
            return true;
        }
        case D3DFMT_A1R5G5B5:
        case D3DFMT_X1R5G5B5:
        {
            // Alpha keeps only its top bit, so any alpha below 128 becomes 0.
            uint16_t v = static_cast<uint16_t>(((color >> 31) << 15) | (((color >> 19) & 0x1F) << 10) |
                                               (((color >> 11) & 0x1F) << 5) | ((color >> 3) & 0x1F));
            std::memcpy(out, &v, 2);
            return true;
        }
        case D3DFMT_R32F:
            // Single-channel float formats store the red channel only.
            std::memcpy(out, &r, 4);
            return true;
        case D3DFMT_A32B32G32R32F:
        {
            float v[4] = { r, g, b, a };
            // out must have room for 16 bytes, the widest case here.
            std::memcpy(out, v, 16);
            return true;
        }
        case D3DFMT_R16F:
        {
            uint16_t v = ToHalf(r);
            std::memcpy(out, &v, 2);
            return true;
        }
        case D3DFMT_A16B16G16R16F:
        {
            uint16_t v[4] = { ToHalf(r), ToHalf(g), ToHalf(b), ToHalf(a) };
            std::memcpy(out, v, 8);
            return true;
        }
        default:
            return false;
        }
    }

    RECT Intersect(const RECT& a, const RECT& b)
    {
        // An inverted result is returned as it is; the fill loops then run zero times.
        return RECT{ std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom) };
    }

    class CRecordingRenderer : public CRenderer
    {
    public:
        const char* Name() const override { return "recording"; }
        bool Start(const D3DPRESENT_PARAMETERS&, CSurface9*, CSurface9*) override { return true; }
        bool Resize(const D3DPRESENT_PARAMETERS&, CSurface9*, CSurface9*) override { return true; }
        void ForgetResource(CResourceCore*) override {}

        void Clear(const DeviceState& state, uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color,
                   float, uint32_t) override
        {
            // Only colour targets are touched; depth and stencil values are ignored because this
            // backend keeps no depth pixels.
            if (!(flags & D3DCLEAR_TARGET))
                return;
            const D3DVIEWPORT9& vp = state.viewport;
            RECT area{ static_cast<int32_t>(vp.X), static_cast<int32_t>(vp.Y), static_cast<int32_t>(vp.X + vp.Width),
                       static_cast<int32_t>(vp.Y + vp.Height) };
            for (CSurface9* target : state.renderTargets)
            {
                if (!target)
                    continue;
                // With no rectangles the whole viewport is cleared; given rectangles are each
                // clipped to the viewport first.
                if (count == 0)
                    CpuFill(target, area, color);
                for (uint32_t i = 0; i < count; ++i)
                    CpuFill(target, Intersect(area, RECT{ rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2 }),
                            color);
            }
        }

        // The draw count is the only effect of a draw, and it feeds the occlusion queries.
        void Draw(const DeviceState&, const DrawCall&) override { ++m_Draws; }

        bool StretchRect(CSurface9* source, const RECT& sourceRect, CSurface9* dest, const RECT& destRect,
                         D3DTEXTUREFILTERTYPE) override
        {
            // Reports success even when CpuCopy declines compressed or mismatched formats.
            CpuCopy(source, sourceRect, dest, destRect);
            return true;
        }

        void ColorFill(CSurface9* surface, const RECT& rect, D3DCOLOR color) override { CpuFill(surface, rect, color); }
        void ReadBack(CSurface9*) override {}
        // No GLSL compiler here: the effect's own checks are all a program gets.
        bool BuildProgram(CEffectProgram9*, std::string*) override { return true; }
        void ForgetProgram(CEffectProgram9*) override {}
        bool Present() override { return true; }

        // Begin stores the count so far and End replaces it with the difference, so 10 draws at
        // Begin and 13 at End gives 3.
        void BeginQuery(CQuery9* query) override { query->m_Result = m_Draws; }
        void EndQuery(CQuery9* query) override { query->m_Result = m_Draws - query->m_Result; }
        // The result is always ready, so the flush flag is ignored.
        bool QueryResult(CQuery9* query, bool, uint64_t* result) override
        {
            *result = query->m_Result;
            return true;
        }

        // What the test set (Caps9.h), as a driver would answer.
        void FillCaps(D3DCAPS9* caps) const override { FillCapsFrom(gfx::RecordingCapabilities(), caps); }
        bool SupportsFormat(D3DFORMAT format, uint32_t usage, D3DRESOURCETYPE type) const override
        {
            return FormatSupportedBy(gfx::RecordingCapabilities(), format, usage, type);
        }
        uint32_t MaxSamples() const override { return gfx::RecordingCapabilities().maxSamples; }
        uint32_t TextureMemory() override { return AvailableTextureMemory(gfx::RecordingCapabilities()); }

    private:
        uint64_t m_Draws = 0;
    };
}

CRenderer* CreateRecordingRenderer() { return new CRecordingRenderer(); }

void CpuFill(CSurface9* surface, const RECT& rect, D3DCOLOR color)
{
    // Unknown, compressed and depth formats, and those EncodeTexel cannot encode, are left
    // untouched.
    const FormatInfo* info = FindFormat(surface->m_Format);
    uint8_t texel[16];
    if (!info || info->compressed || info->depth || !EncodeTexel(surface->m_Format, color, texel))
        return;
    // Clipped to the surface so every written texel lies inside Bits().
    RECT r = Intersect(rect, RECT{ 0, 0, static_cast<int32_t>(surface->m_Width), static_cast<int32_t>(surface->m_Height) });
    uint8_t* bits = surface->Bits();
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            std::memcpy(bits + static_cast<size_t>(y) * surface->Pitch() + static_cast<size_t>(x) * info->bytes, texel,
                        info->bytes);
}

// Point-sampled copy between surfaces of the same texel size.
void CpuCopy(CSurface9* source, const RECT& sourceRect, CSurface9* dest, const RECT& destRect)
{
    const FormatInfo* from = FindFormat(source->m_Format);
    const FormatInfo* to = FindFormat(dest->m_Format);
    if (!from || !to || from->compressed || to->compressed || from->bytes != to->bytes)
        return;
    int32_t sw = sourceRect.right - sourceRect.left, sh = sourceRect.bottom - sourceRect.top;
    int32_t dw = destRect.right - destRect.left, dh = destRect.bottom - destRect.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    const uint8_t* in = source->Bits();
    uint8_t* out = dest->Bits();
    for (int32_t y = 0; y < dh; ++y)
    {
        // Source coordinates come from integer division: with sw 4 and dw 2, x 0 and 1 read source
        // columns 0 and 2. The 64-bit product keeps large rectangles from overflowing.
        int32_t sy = sourceRect.top + static_cast<int32_t>(static_cast<int64_t>(y) * sh / dh);
        for (int32_t x = 0; x < dw; ++x)
        {
            int32_t sx = sourceRect.left + static_cast<int32_t>(static_cast<int64_t>(x) * sw / dw);
            std::memcpy(out + static_cast<size_t>(destRect.top + y) * dest->Pitch() +
                            static_cast<size_t>(destRect.left + x) * to->bytes,
                        in + static_cast<size_t>(sy) * source->Pitch() + static_cast<size_t>(sx) * from->bytes,
                        from->bytes);
        }
    }
}
