// What the scene renderer asks of the gl backend, read back from the GPU
// (headless, 64 x 64): the alpha test and sRGB write under an effect pass,
// a float texture read in the vertex stage, automatic mip levels of a render
// target, occlusion queries in a multisampled target and overlapping, depth
// bias, two-sided stencil, dynamic buffers locked with discard and
// no-overwrite, draws from user memory past the end of the stream they are
// copied through, a default-pool texture read back after its upload, values
// reaching every pass of an effect, and many render-target sets in turn.
#include "tests/platform/d3d9/EffectTestFixtures.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/platform/d3d9/ImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{
    // One vertex in clip space with a packed colour, laid out to match D3DFVF_XYZ |
    // D3DFVF_DIFFUSE: three floats and one D3DCOLOR give a 16-byte stride, which the draws pass as
    // sizeof(ClipVertex).
    struct ClipVertex
    {
        float    x, y, z;
        D3DCOLOR color;
    };

    // A pre-transformed vertex matching D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1: pixel
    // position with rhw, a colour, then one texture coordinate pair.
    struct ScreenVertex
    {
        float    x, y, z, rhw;
        D3DCOLOR color;
        float    u, v;
    };

    // Cleared into every target at set-up and by several tests; comparing a pixel's RGB with it
    // tells whether a draw left that pixel untouched.
    const D3DCOLOR kBackground = 0xFF202020;

    // Flat writes g_Color as it is; VertexFetch colours by what the vertex
    // stage reads from the vertex texture sampler 0 (red: value / 4);
    // StageRead is the built-in vertex stage reading stage 0.
    const char* const kEffect = R"(#include "Common.fxh"

float4   g_Color = { 1, 1, 1, 1 };
sampler2D s_Height : 257;
sampler2D s_Stage0 : 0;

vertex VS_Clip
{
    void main() { gl_Position = a_Position; }
}

vertex VS_Fetch
{
    out vec4 v_Color;
    void main()
    {
        gl_Position = a_Position;
        v_Color = vec4(textureLod(s_Height, vec2(0.5, 0.5), 0.0).r / 4.0, 0.0, 0.0, 1.0);
    }
}

fragment PS_Flat
{
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = g_Color; }
}

fragment PS_Varying
{
    in vec4 v_Color;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = v_Color; }
}

fragment PS_StageRead
{
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = texture(s_Stage0, fx_TexCoord0.xy); }
}

technique Flat { pass P0 { VertexShader = VS_Clip; PixelShader = PS_Flat; CullMode = None; } }
technique FlatTwice
{
    pass P0 { VertexShader = VS_Clip; PixelShader = PS_Flat; CullMode = None; }
    pass P1 { VertexShader = VS_Clip; PixelShader = PS_Flat; CullMode = None; ZEnable = false; }
}
technique VertexFetch { pass P0 { VertexShader = VS_Fetch; PixelShader = PS_Varying; CullMode = None; } }
technique StageRead { pass P0 { PixelShader = PS_StageRead; ZEnable = false; CullMode = None; } }
)";

    // Packs channels given in 0..1 into A8R8G8B8, rounding to the nearest byte: 0.5 gives 127.5 +
    // 0.5 = 128, and 128 / 255 gives 128.5, which truncates to 128. Nothing clamps the inputs, so
    // callers keep them within 0..1.
    D3DCOLOR Channels(float r, float g, float b, float a)
    {
        auto byte = [](float v) { return static_cast<D3DCOLOR>(v * 255.0f + 0.5f); };
        return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
    }

    // Each test gets a gl-backend device at the default size, the compiled test effect, a scene
    // already begun and a target cleared to kBackground with depth 1.0 and stencil 0. Tests change
    // device state freely, because every test builds a new device.
    class GlRendererTest : public ::testing::Test
    {
    public:
        void SetUp() override
        {
            // A fatal failure here means gtest skips the test body, but TearDown still runs, so
            // the members it touches must be checked for null.
            ASSERT_TRUE(m_Test.Create(EGraphicsBackend::kGl)) << m_Test.Error();
            m_Device = m_Test.Device();
            std::string errors;
            // m_Includes is passed along with the source because the effect text begins with an
            // #include; any compile messages come back in `errors` and are shown if creation
            // fails.
            ASSERT_EQ(CreateTestEffect(m_Device, &m_Includes, kEffect, &m_Effect, &errors), S_OK) << errors;
            // The scene stays open for the whole test and is closed in TearDown, so test bodies
            // draw without calling BeginScene themselves.
            m_Device->BeginScene();
            m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBackground, 1.0f, 0);
        }

        // Releases only what SetUp managed to create; EndScene closes the scene that SetUp opened.
        void TearDown() override
        {
            if (m_Effect)
                m_Effect->Release();
            if (m_Device)
                m_Device->EndScene();
        }

        // A rectangle in clip space (y up), wound clockwise on screen unless `reversed`.
        void DrawClip(float left, float top, float right, float bottom, float z = 0.5f, bool reversed = false,
                      D3DCOLOR color = 0xFFFFFFFF)
        {
            // In strip order top-left, top-right, bottom-left, bottom-right, both triangles turn
            // clockwise on screen, where y points down. Swapping the second and third vertices
            // reverses the winding of both triangles at once.
            ClipVertex v[4] = { { left, top, z, color }, { right, top, z, color }, { left, bottom, z, color },
                                { right, bottom, z, color } };
            if (reversed)
                std::swap(v[1], v[2]);
            // The FVF must describe ClipVertex exactly, or DrawPrimitiveUP would read the colour
            // from the wrong offset.
            m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
            // Four strip vertices make two triangles. A failed ASSERT returns only from this
            // helper, and the calling test then carries on.
            ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ClipVertex)), S_OK);
        }

        // One pass of a technique around a draw.
        template <class Draw> void WithTechnique(const char* technique, Draw draw, uint32_t pass = 0)
        {
            // Receives the technique's pass count from Begin; callers choose the pass themselves
            // through `pass`, which defaults to the first.
            uint32_t passes = 0;
            // The technique has to be chosen before Begin, because Begin and BeginPass apply the
            // chosen technique's pass states and shaders.
            ASSERT_EQ(m_Effect->SetTechnique(technique), S_OK);
            ASSERT_EQ(m_Effect->Begin(&passes, 0), S_OK);
            ASSERT_EQ(m_Effect->BeginPass(pass), S_OK);
            draw();
            // EndPass and End always follow the draw, so the next WithTechnique call starts from a
            // closed effect.
            m_Effect->EndPass();
            m_Effect->End();
        }

        void DrawFlat(D3DCOLOR color, float left = -1, float top = 1, float right = 1, float bottom = -1,
                      float z = 0.5f, bool reversed = false)
        {
            // Unpacks the D3DCOLOR into the r, g, b, a order that g_Color uses: 0xFF00FF00 becomes
            // (0, 1, 0, 1).
            D3DXVECTOR4 c(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                          (color >> 24) / 255.0f);
            // Set before the pass begins, so BeginPass inside WithTechnique picks up this value
            // for the draw.
            m_Effect->SetVector("g_Color", &c);
            WithTechnique("Flat", [&] { DrawClip(left, top, right, bottom, z, reversed); });
        }

        // The whole screen textured by stage 0, texel edges on pixel edges.
        void DrawStageRead()
        {
            // The -0.5 offsets put texel edges on pixel edges, so the 64-pixel span maps u and v
            // from 0 to 1 exactly. With a 2 x 2 texture, each texel then fills one 32 x 32
            // quadrant: pixel (20, 20) reads texel 0 and (48, 48) reads texel 3.
            ScreenVertex v[4] = { { -0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0 }, { 63.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0 },
                                  { -0.5f, 63.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1 },
                                  { 63.5f, 63.5f, 0.5f, 1, 0xFFFFFFFF, 1, 1 } };
            // The StageRead pass names no vertex shader, so the built-in vertex stage handles
            // these pre-transformed positions. The pass also turns depth off, so nothing drawn
            // earlier can hide the quad.
            WithTechnique("StageRead", [&] {
                m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
                ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), S_OK);
            });
        }

        // The whole screen through the fixed pipeline: stage 0's texture times white.
        void DrawFixedStageRead()
        {
            // Same geometry as DrawStageRead, but with no effect active, so the fixed pipeline
            // textures it.
            ScreenVertex v[4] = { { -0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0 }, { 63.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0 },
                                  { -0.5f, 63.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1 },
                                  { 63.5f, 63.5f, 0.5f, 1, 0xFFFFFFFF, 1, 1 } };
            // Lighting off keeps the white diffuse as given, and depth off with no culling lets
            // the quad cover every pixel. Stage 0 then multiplies the texel by white, which leaves
            // it unchanged.
            m_Device->SetRenderState(D3DRS_LIGHTING, 0);
            m_Device->SetRenderState(D3DRS_ZENABLE, 0);
            m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
            ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), S_OK);
        }

        // Owns the device and its window, and reads pixels back from the GPU.
        CGraphicsTestDevice m_Test;
        // Borrowed from m_Test; the fixture never releases it.
        IDirect3DDevice9*   m_Device = nullptr;
        // Passed to CreateTestEffect in SetUp, so it lives as long as the effect does.
        CTestEffectIncludes m_Includes;
        // Created in SetUp and released in TearDown; null if creation failed.
        ID3DXEffect*        m_Effect = nullptr;
    };

    // ---------------------------------------------------------------- alpha test
    struct AlphaCase
    {
        // A D3DCMP value, written to D3DRS_ALPHAFUNC.
        uint32_t func;
        // The 0..255 reference that the fragment's alpha is compared with.
        uint32_t reference;
        // The fragment alpha in 0..1; the cases use n / 255 so the value lands exactly on byte n.
        float    alpha;
        // True if the green fill should survive the test and reach the pixel, false if the
        // background should remain.
        bool     written;
    };
    // Boundaries are tested on both sides. With GREATER 128, an alpha of 128 / 255 fails because
    // 128 > 128 is false, while GREATEREQUAL with the same alpha passes. EQUAL and NOTEQUAL at 200
    // only work if the alpha compares exactly equal to the reference.
    const AlphaCase kAlphaCases[] = {
        { D3DCMP_GREATER, 128, 0.0f, false },      { D3DCMP_GREATER, 128, 1.0f, true },
        { D3DCMP_GREATER, 128, 128 / 255.0f, false }, { D3DCMP_GREATEREQUAL, 128, 128 / 255.0f, true },
        { D3DCMP_LESS, 64, 32 / 255.0f, true },    { D3DCMP_LESS, 64, 64 / 255.0f, false },
        { D3DCMP_EQUAL, 200, 200 / 255.0f, true }, { D3DCMP_NOTEQUAL, 200, 200 / 255.0f, false },
        { D3DCMP_NEVER, 0, 1.0f, false },          { D3DCMP_ALWAYS, 255, 0.0f, true },
        { D3DCMP_LESSEQUAL, 10, 10 / 255.0f, true },
    };

    TEST_F(GlRendererTest, TheAlphaTestDiscardsEffectFragments)
    {
        for (const AlphaCase& c : kAlphaCases)
        {
            // Only colour is cleared between cases; every case draws the same full-screen quad at
            // z 0.5.
            m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
            m_Device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
            m_Device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
            m_Device->SetRenderState(D3DRS_ALPHAREF, c.reference);
            // Pure green with the case's alpha; for example, alpha 32 / 255 packs to byte 32 and
            // unpacks again to 32 / 255 in g_Color.
            DrawFlat(Channels(0, 1, 0, c.alpha));
            // Alpha is masked off, so only the RGB written to the centre pixel decides the result.
            D3DCOLOR pixel = m_Test.ReadPixel(32, 32) & 0x00FFFFFF;
            EXPECT_EQ(pixel, c.written ? 0x0000FF00u : (kBackground & 0x00FFFFFF))
                << "function " << c.func << ", reference " << c.reference << ", alpha " << c.alpha;
        }
        // Off, whatever the function says, everything is written.
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        // Turning the test off must win over a function that would reject every fragment, even one
        // with alpha 0.
        m_Device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        m_Device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NEVER);
        DrawFlat(Channels(0, 1, 0, 0));
        EXPECT_EQ(m_Test.ReadPixel(32, 32) & 0x00FFFFFF, 0x0000FF00u);
    }

    // ---------------------------------------------------------------- sRGB write
    TEST_F(GlRendererTest, SrgbWriteEncodesTheEffectOutput)
    {
        // `value` is the linear output of the shader, and `expected` is the byte stored in the
        // blue channel.
        struct Case
        {
            bool     srgb;
            float    value;
            uint32_t expected;
        };
        // With sRGB on, 0.5 encodes as 1.055 * 0.5^(1/2.4) - 0.055 ≈ 0.735, which is about 188. An
        // input of 1/255 falls in the linear segment, where 12.92 * 0.0039 ≈ 0.051, about 13. With
        // sRGB off, 0.5 stays at 128.
        const Case cases[] = { { false, 0.5f, 128 }, { true, 0.5f, 188 }, { true, 0.0f, 0 }, { true, 1.0f, 255 },
                               { true, 1.0f / 255.0f, 13 } };    // the linear part of the curve
        for (const Case& c : cases)
        {
            // The state changes between draws without a clear; each draw covers the whole target,
            // so it overwrites the previous case's pixel.
            m_Device->SetRenderState(D3DRS_SRGBWRITEENABLE, c.srgb ? 1 : 0);
            DrawFlat(Channels(c.value, c.value, c.value, 1));
            D3DCOLOR pixel = m_Test.ReadPixel(10, 10);
            // A tolerance of 1 absorbs rounding differences in the encode.
            EXPECT_NEAR(static_cast<int>(pixel & 0xFF), static_cast<int>(c.expected), 1)
                << (c.srgb ? "sRGB " : "linear ") << c.value;
        }
    }

    // The fixed pipeline obeys the same state: a vertex colour is encoded on its way to the target.
    TEST_F(GlRendererTest, SrgbWriteEncodesTheFixedFunctionOutput)
    {
        struct Case
        {
            bool     srgb;
            uint32_t value;
            uint32_t expected;
        };
        // The cases match the effect test but use byte colours; the last one checks that a low
        // value is not encoded while sRGB write is off.
        const Case cases[] = { { false, 128, 128 }, { true, 128, 188 }, { true, 0, 0 }, { true, 255, 255 },
                               { true, 1, 13 }, { false, 1, 1 } };
        // With lighting off, the vertex diffuse colour reaches the target unchanged apart from the
        // encode.
        m_Device->SetRenderState(D3DRS_LIGHTING, 0);
        for (const Case& c : cases)
        {
            m_Device->SetRenderState(D3DRS_SRGBWRITEENABLE, c.srgb ? 1 : 0);
            // The case's byte is repeated into red, green and blue, with alpha opaque.
            DrawClip(-1, 1, 1, -1, 0.5f, false, 0xFF000000u | (c.value << 16) | (c.value << 8) | c.value);
            D3DCOLOR pixel = m_Test.ReadPixel(10, 10);
            EXPECT_NEAR(static_cast<int>(pixel & 0xFF), static_cast<int>(c.expected), 1)
                << (c.srgb ? "sRGB " : "linear ") << c.value;
            EXPECT_EQ(pixel >> 24, 0xFFu) << "alpha is never encoded";
        }
    }

    // ---------------------------------------------------------------- sRGB texture reads
    // The sampler state decides at each draw, for one and the same texture,
    // through an effect pass and through the fixed pipeline.
    TEST_F(GlRendererTest, SrgbTextureReadsDecodeTexels)
    {
        // `texel` is the stored grey byte, `srgb` is the sampler state for the draw that gets
        // read, and `expected` is the byte that should reach the target.
        struct Case
        {
            D3DFORMAT format;
            uint32_t  texel;
            bool      srgb;
            uint32_t  expected;
        };
        // Decoding 128 gives ((128 / 255 + 0.055) / 1.055)^2.4 ≈ 0.216, about 55, and 64 decodes
        // to about 13. A texel of 188 read with sRGB gives back about 128, the inverse of the
        // write test.
        const Case cases[] = {
            { D3DFMT_A8R8G8B8, 128, false, 128 }, { D3DFMT_A8R8G8B8, 128, true, 55 },
            { D3DFMT_A8R8G8B8, 64, true, 13 },    { D3DFMT_A8R8G8B8, 255, true, 255 },
            { D3DFMT_X8R8G8B8, 188, true, 128 },  { D3DFMT_X8R8G8B8, 188, false, 188 },
        };
        // Pass 0 samples through the StageRead effect pass and pass 1 through the fixed pipeline,
        // both with the same cases.
        for (int fixed = 0; fixed < 2; ++fixed)
        {
            for (const Case& c : cases)
            {
                IDirect3DTexture9* texture = nullptr;
                // A fresh 2 x 2 texture with one level is made for each case and filled with a
                // single value, so any texel the quad samples gives the same result.
                ASSERT_EQ(m_Device->CreateTexture(2, 2, 1, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
                D3DLOCKED_RECT locked;
                ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
                for (int i = 0; i < 4; ++i)
                    static_cast<D3DCOLOR*>(locked.pBits)[i] = 0x80000000u | (c.texel << 16) | (c.texel << 8) | c.texel;
                texture->UnlockRect(0);
                // Drawn first with the opposite state, so the decision is not made once per texture.
                for (bool srgb : { !c.srgb, c.srgb })
                {
                    // Rebinding the same texture before each draw leaves only the sampler state
                    // changing between the two draws.
                    m_Device->SetTexture(0, texture);
                    m_Device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, srgb ? 1 : 0);
                    if (fixed)
                        DrawFixedStageRead();
                    else
                        DrawStageRead();
                }
                // The second draw covered the whole screen, so this pixel holds only the result
                // from the case's own sRGB state.
                D3DCOLOR pixel = m_Test.ReadPixel(20, 20);
                EXPECT_NEAR(static_cast<int>(pixel & 0xFF), static_cast<int>(c.expected), 1)
                    << (fixed ? "fixed " : "effect ") << c.format << (c.srgb ? " sRGB " : " linear ") << c.texel;
                // Red must match blue, which shows that every colour channel is decoded alike.
                EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>(c.expected), 1);
                // The texture is unbound before its last reference is released.
                m_Device->SetTexture(0, nullptr);
                texture->Release();
            }
        }
        // Returned to 0, its default, after the last case.
        m_Device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, 0);
    }

    // A render target keeps linear storage (what is drawn into it is stored as
    // drawn); reading it with the sRGB state returns it as stored and says so.
    TEST_F(GlRendererTest, SrgbReadsOfATargetAreNotDecodedAndLogged)
    {
        IDirect3DTexture9* target = nullptr;
        // A default-pool render target; ColorFill gives it the stored value 0x80 without any draw.
        ASSERT_EQ(m_Device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                          nullptr),
                  S_OK);
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(target->GetSurfaceLevel(0, &surface), S_OK);
        ASSERT_EQ(m_Device->ColorFill(surface, nullptr, 0xFF808080), S_OK);
        // Collects log lines from here on, so only messages raised by the draw below are counted.
        fixtures::LogCapture log;
        m_Device->SetTexture(0, target);
        m_Device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, 1);
        DrawStageRead();
        // Had the texels been decoded, 0x80 would read back as about 55; it comes back as stored.
        EXPECT_EQ(m_Test.ReadPixel(20, 20) & 0xFF, 0x80u);
        size_t refusals = 0;
        for (const std::string& line : log.All())
            refusals += line.find("is not decoded") != std::string::npos ? 1 : 0;
        // Exactly one message for this one draw.
        EXPECT_EQ(refusals, 1u);
        m_Device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, 0);
        m_Device->SetTexture(0, nullptr);
        surface->Release();
        target->Release();
    }

    // ---------------------------------------------------------------- vertex textures
    TEST_F(GlRendererTest, TheVertexStageReadsFloatTextures)
    {
        struct Case
        {
            // The format under test; the texel is written by hand in that layout.
            D3DFORMAT format;
            float     value;     // above 1: only a float texel holds it
        };
        // VS_Fetch outputs value / 4 as red, so 2.0 gives 0.5 and byte 128, 3.0 gives 0.75 and
        // byte 191, and 1.0 gives 0.25 and byte 64. Values above 1 are only kept if the texture
        // stores floats.
        const Case cases[] = { { D3DFMT_R32F, 2.0f }, { D3DFMT_R16F, 3.0f }, { D3DFMT_A16B16G16R16F, 1.0f } };
        for (const Case& c : cases)
        {
            IDirect3DTexture9* texture = nullptr;
            ASSERT_EQ(m_Device->CreateTexture(1, 1, 1, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
            D3DLOCKED_RECT locked;
            ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
            // R32F holds one 32-bit float per texel, so the value's four bytes are copied as they
            // are.
            if (c.format == D3DFMT_R32F)
                std::memcpy(locked.pBits, &c.value, 4);
            else
            {
                // Converted to half once, then copied into all four halves, so A16B16G16R16F has
                // the value in every channel whatever order they come in; R16F uses only the first
                // two bytes.
                D3DXFLOAT16 half[4];
                D3DXFloat32To16Array(half, &c.value, 1);
                half[1] = half[2] = half[3] = half[0];
                std::memcpy(locked.pBits, half, c.format == D3DFMT_R16F ? 2 : 8);
            }
            texture->UnlockRect(0);
            // Vertex texture samplers are addressed from D3DVERTEXTEXTURESAMPLER0 rather than from
            // stage 0.
            ASSERT_EQ(m_Device->SetTexture(D3DVERTEXTEXTURESAMPLER0, texture), S_OK);
            // The texture has a single level, and mip filtering on this sampler is turned off.
            m_Device->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
            WithTechnique("VertexFetch", [&] { DrawClip(-1, 1, 1, -1); });
            // GetTexture hands back the bound texture with a reference added, hence the Release
            // that follows.
            IDirect3DBaseTexture9* bound = nullptr;
            ASSERT_EQ(m_Device->GetTexture(D3DVERTEXTEXTURESAMPLER0, &bound), S_OK);
            EXPECT_EQ(bound, texture);
            bound->Release();
            m_Device->SetTexture(D3DVERTEXTEXTURESAMPLER0, nullptr);
            texture->Release();
            // The draw finished before the texture was released, so the pixel still reflects it.
            EXPECT_NEAR(static_cast<int>((m_Test.ReadPixel(32, 32) >> 16) & 0xFF),
                        static_cast<int>(c.value / 4.0f * 255.0f + 0.5f), 1)
                << "format " << c.format;
        }
        // There are four vertex samplers, D3DVERTEXTEXTURESAMPLER0 to 3, and the index one past
        // the last must be refused.
        EXPECT_EQ(m_Device->SetTexture(D3DVERTEXTEXTURESAMPLER3 + 1, nullptr), D3DERR_INVALIDCALL);
    }

    // ---------------------------------------------------------------- automatic mipmaps
    TEST_F(GlRendererTest, AutomaticMipLevelsHoldTheAveragedColour)
    {
        IDirect3DTexture9* texture = nullptr;
        // A level count of 0 together with AUTOGENMIPMAP asks for the full chain. For 64 x 64 that
        // means levels 64 down to 1, so level 5 is 2 x 2 and level 6 is 1 x 1.
        ASSERT_EQ(m_Device->CreateTexture(64, 64, 0, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8,
                                          D3DPOOL_DEFAULT, &texture, nullptr),
                  S_OK);
        // A texture with automatic mip levels reports a single level; the lower levels exist only
        // for sampling.
        EXPECT_EQ(texture->GetLevelCount(), 1u);
        IDirect3DSurface9 *target = nullptr, *backBuffer = nullptr;
        ASSERT_EQ(texture->GetSurfaceLevel(0, &target), S_OK);
        // Kept, with a reference, so it can be restored after each fill of the texture's level 0;
        // it is released at the end.
        m_Device->GetRenderTarget(0, &backBuffer);
        m_Device->SetTexture(0, texture);
        // Point filtering on all three sample stages makes each pixel read exactly one texel of
        // exactly one level.
        m_Device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        m_Device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        m_Device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);

        struct Case
        {
            D3DCOLOR left, right;      // the target's halves
            uint32_t level;            // the most detailed level the sampler may use
            D3DCOLOR expected;
        };
        // With MAXMIPLEVEL 6 only the 1 x 1 level can be sampled, so red and blue average to 127.5
        // per channel, within the tolerance of 0x80. With level 5, pixel (1, 1) lies in the left
        // texel of the 2 x 2 level, which averages only the white half.
        const Case cases[] = {
            { 0xFFFF0000, 0xFF0000FF, 6, 0xFF800080 },   // 1 x 1: the average of both halves
            { 0xFFFF0000, 0xFF0000FF, 0, 0xFFFF0000 },   // level 0 at the left edge
            { 0xFF00FF00, 0xFF00FF00, 6, 0xFF00FF00 },   // drawn again: the levels follow
            { 0xFFFFFFFF, 0xFF000000, 6, 0xFF808080 },
            { 0xFFFFFFFF, 0xFF000000, 5, 0xFFFFFFFF },   // 2 x 2: each texel averages one half
        };
        for (const Case& c : cases)
        {
            // Level 0 is filled by clearing each half as a rectangle. The back buffer is then made
            // the target again, so the texture is no longer bound for writing when it is sampled.
            m_Device->SetRenderTarget(0, target);
            D3DRECT left = { 0, 0, 32, 64 }, right = { 32, 0, 64, 64 };
            m_Device->Clear(1, &left, D3DCLEAR_TARGET, c.left, 1.0f, 0);
            m_Device->Clear(1, &right, D3DCLEAR_TARGET, c.right, 1.0f, 0);
            m_Device->SetRenderTarget(0, backBuffer);
            // Regenerated after every fill; the green case shows that the lower levels follow the
            // new contents rather than keeping the first ones.
            texture->GenerateMipSubLevels();
            m_Device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, c.level);
            DrawStageRead();
            // Pixel (1, 1) is in the left half of the screen, so at level 0 it reads the left
            // colour. ColorNear allows a difference of up to 2.
            EXPECT_TRUE(ColorNear(m_Test.ReadPixel(1, 1), c.expected, 2))
                << std::hex << m_Test.ReadPixel(1, 1) << " at level " << std::dec << c.level;
        }
        m_Device->SetTexture(0, nullptr);
        target->Release();
        backBuffer->Release();
        texture->Release();
    }

    // ---------------------------------------------------------------- occlusion queries
    // The query's count once the GPU has it (asked until it comes; 0xFFFFFFFE on a failed call).
    uint32_t QueryPixels(IDirect3DQuery9* query)
    {
        for (;;)
        {
            uint32_t visible = 0;
            // D3DGETDATA_FLUSH sends pending work to the GPU so the result can arrive; S_FALSE
            // means it has not arrived yet.
            HRESULT hr = query->GetData(&visible, sizeof visible, D3DGETDATA_FLUSH);
            if (hr == S_OK)
                return visible;
            // No expected count in these tests equals 0xFFFFFFFE, so a failed call shows up as a
            // mismatch.
            if (hr != S_FALSE)
                return 0xFFFFFFFEu;
        }
    }

    TEST_F(GlRendererTest, AQueryInAMultisampledTargetCountsPixels)
    {
        // The test is skipped where the adapter does not offer 4 samples for A8R8G8B8 in windowed
        // mode.
        if (FAILED(m_Test.Direct3D()->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8,
                                                                  1, D3DMULTISAMPLE_4_SAMPLES, nullptr)))
            GTEST_SKIP() << "no 4x multisampling here";
        IDirect3DSurface9 *target = nullptr, *depth = nullptr, *backBuffer = nullptr, *backDepth = nullptr;
        ASSERT_EQ(m_Device->CreateRenderTarget(64, 64, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, 0, &target,
                                               nullptr),
                  S_OK);
        // The depth surface uses the same 4-sample count as the colour target, because the two are
        // bound together below.
        ASSERT_EQ(m_Device->CreateDepthStencilSurface(64, 64, D3DFMT_D24S8, D3DMULTISAMPLE_4_SAMPLES, 0, 1, &depth,
                                                      nullptr),
                  S_OK);
        m_Device->GetRenderTarget(0, &backBuffer);
        m_Device->GetDepthStencilSurface(&backDepth);
        IDirect3DQuery9* query = nullptr;
        ASSERT_EQ(m_Device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), S_OK);

        m_Device->SetRenderTarget(0, target);
        m_Device->SetDepthStencilSurface(depth);
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
        query->Issue(D3DISSUE_BEGIN);
        // The target is 64 pixels across 2 clip units, which is 32 pixels per unit. The rectangle
        // from x -1 to -0.5 and y 1 to 0.5 is therefore 16 x 16 pixels.
        DrawFlat(0xFFFFFFFF, -1, 1, -0.5f, 0.5f);      // 16 x 16 pixels
        query->Issue(D3DISSUE_END);
        // The query counts pixels, not samples: 256, not 4 x 256.
        EXPECT_EQ(QueryPixels(query), 256u);

        // The back buffer is not multisampled: the same query there counts the same.
        m_Device->SetRenderTarget(0, backBuffer);
        m_Device->SetDepthStencilSurface(backDepth);
        // Depth is cleared to 1.0 so the draw at z 0.5 passes the depth test in full.
        m_Device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        query->Issue(D3DISSUE_BEGIN);
        DrawFlat(0xFFFFFFFF, -1, 1, -0.5f, 0.5f);
        query->Issue(D3DISSUE_END);
        EXPECT_EQ(QueryPixels(query), 256u);

        query->Release();
        target->Release();
        depth->Release();
        backBuffer->Release();
        backDepth->Release();
    }

    TEST_F(GlRendererTest, OverlappingQueriesEachCountTheirOwnDraws)
    {
        IDirect3DQuery9 *first = nullptr, *second = nullptr;
        ASSERT_EQ(m_Device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &first), S_OK);
        ASSERT_EQ(m_Device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &second), S_OK);
        // With depth off, overlapping draws all pass, so each query counts every pixel drawn while
        // it is open.
        m_Device->SetRenderState(D3DRS_ZENABLE, 0);
        first->Issue(D3DISSUE_BEGIN);
        DrawFlat(0xFFFFFFFF, -1, 1, -0.5f, 0.5f);        // 16 x 16
        second->Issue(D3DISSUE_BEGIN);
        DrawFlat(0xFFFFFFFF, 0, 1, 0.25f, 0.75f);        // 8 x 8
        first->Issue(D3DISSUE_END);
        DrawFlat(0xFFFFFFFF, 0, 0, 0.125f, -0.125f);     // 4 x 4
        second->Issue(D3DISSUE_END);
        // `first` was open for the 16 x 16 and 8 x 8 draws (256 + 64); `second` was open for the 8
        // x 8 and 4 x 4 draws (64 + 16). The overlap checks that each query keeps its own count.
        EXPECT_EQ(QueryPixels(first), 256u + 64u);
        EXPECT_EQ(QueryPixels(second), 64u + 16u);
        // Begun again, a query starts from nothing.
        first->Issue(D3DISSUE_BEGIN);
        first->Issue(D3DISSUE_END);
        EXPECT_EQ(QueryPixels(first), 0u);
        first->Release();
        second->Release();
    }

    // ---------------------------------------------------------------- depth bias
    TEST_F(GlRendererTest, DepthBiasLetsACoplanarDrawPass)
    {
        struct Case
        {
            float bias, slope;
            bool  drawn;
        };
        // With ZFUNC LESS, a second draw at the same depth fails. A negative bias moves it nearer
        // so it passes, and a positive bias moves it further so it still fails.
        const Case cases[] = { { 0.0f, 0.0f, false }, { -0.001f, 0.0f, true }, { 0.001f, 0.0f, false } };
        for (const Case& c : cases)
        {
            m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
            m_Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
            // The red reference quad is drawn with no bias, so any difference comes from the blue
            // draw alone.
            m_Device->SetRenderState(D3DRS_DEPTHBIAS, 0);
            DrawFlat(0xFFFF0000, -1, 1, 1, -1, 0.5f);
            // These render states take the bits of a float in a DWORD, so each value is copied bit
            // for bit rather than converted.
            float bias = c.bias, slope = c.slope;
            uint32_t biasBits, slopeBits;
            std::memcpy(&biasBits, &bias, 4);
            std::memcpy(&slopeBits, &slope, 4);
            m_Device->SetRenderState(D3DRS_DEPTHBIAS, biasBits);
            m_Device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, slopeBits);
            DrawFlat(0xFF0000FF, -1, 1, 1, -1, 0.5f);
            EXPECT_EQ(m_Test.ReadPixel(32, 32) & 0x00FFFFFF, c.drawn ? 0x000000FFu : 0x00FF0000u) << "bias " << c.bias;
        }
        // The depth bias is reset after the last case.
        m_Device->SetRenderState(D3DRS_DEPTHBIAS, 0);
    }

    // ---------------------------------------------------------------- two-sided stencil
    TEST_F(GlRendererTest, TwoSidedStencilTreatsEachWindingApart)
    {
        struct Case
        {
            bool     twoSided;
            // The right half is drawn counter-clockwise, so with two-sided stencil it uses the CCW
            // operations.
            D3DCOLOR right;      // the counter-clockwise half: stencil 4 (magenta) or 6 (green)
        };
        const Case cases[] = { { true, 0xFFFF00FF }, { false, 0xFF00FF00 } };
        for (const Case& c : cases)
        {
            // Stencil starts at 5: an increment makes it 6 and a decrement makes it 4.
            m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, kBackground, 1.0f, 5);
            // Depth is off, so only the stencil decides which pixels are drawn.
            m_Device->SetRenderState(D3DRS_ZENABLE, 0);
            m_Device->SetRenderState(D3DRS_STENCILENABLE, 1);
            m_Device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, c.twoSided ? 1 : 0);
            m_Device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
            m_Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
            m_Device->SetRenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
            // Decrement is used for counter-clockwise faces only when two-sided mode is on;
            // otherwise both windings use STENCILPASS and the right half also reaches 6.
            m_Device->SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_DECRSAT);
            // Colour writes are off, so these two draws change only the stencil.
            m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
            DrawFlat(0xFFFFFFFF, -1, 1, 0, -1, 0.5f, false);     // clockwise: 6
            DrawFlat(0xFFFFFFFF, 0, 1, 1, -1, 0.5f, true);       // counter-clockwise: 4 when two-sided
            // 15 enables all four colour channels again.
            m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
            // Two-sided mode is off again, so the full-screen test draws below use only the
            // clockwise settings.
            m_Device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 0);
            m_Device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
            m_Device->SetRenderState(D3DRS_STENCILREF, 6);
            m_Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
            // Green lands wherever the stencil is 6 and magenta wherever it is 4. The left half
            // therefore always ends up green.
            DrawFlat(0xFF00FF00);
            m_Device->SetRenderState(D3DRS_STENCILREF, 4);
            DrawFlat(0xFFFF00FF);
            m_Device->SetRenderState(D3DRS_STENCILENABLE, 0);
            EXPECT_EQ(m_Test.ReadPixel(16, 32), 0xFF00FF00u) << "two-sided " << c.twoSided;
            EXPECT_EQ(m_Test.ReadPixel(48, 32), c.right) << "two-sided " << c.twoSided;
        }
    }

    // ---------------------------------------------------------------- dynamic buffers
    TEST_F(GlRendererTest, DynamicBufferLocksKeepWhatEachDrawWasGiven)
    {
        IDirect3DVertexBuffer9* buffer = nullptr;
        // 4 vertices of 16 bytes each make 64 bytes per quad, so the buffer holds three quads, 192
        // bytes.
        const uint32_t quad = 4 * sizeof(ClipVertex);
        ASSERT_EQ(m_Device->CreateVertexBuffer(quad * 3, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                               D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_DEFAULT, &buffer, nullptr),
                  S_OK);
        m_Device->SetRenderState(D3DRS_ZENABLE, 0);
        m_Device->SetRenderState(D3DRS_LIGHTING, 0);
        m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        // Stream 0 reads the buffer from its start with a ClipVertex stride; each draw selects its
        // quad by start vertex.
        m_Device->SetStreamSource(0, buffer, 0, sizeof(ClipVertex));
        // Quads side by side, a third of the screen each, written with discard, then no-overwrite twice.
        const D3DCOLOR colors[3] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF };
        const uint32_t flags[3] = { D3DLOCK_DISCARD, D3DLOCK_NOOVERWRITE, D3DLOCK_NOOVERWRITE };
        for (uint32_t i = 0; i < 3; ++i)
        {
            void* data = nullptr;
            // Each quad gets its own region at offset i * quad. Discard allows the earlier
            // contents to be dropped, and no-overwrite promises not to touch any region that a
            // pending draw still uses.
            ASSERT_EQ(buffer->Lock(i * quad, quad, &data, flags[i]), S_OK);
            // Each quad is 2/3 of a clip unit wide, about 21 pixels: i = 0 covers x 0 to 21, i = 1
            // covers 21 to 43, and i = 2 covers 43 to 64. Pixels 10, 32 and 54 each fall inside
            // one of them.
            float left = -1.0f + i * (2.0f / 3.0f), right = left + 2.0f / 3.0f;
            ClipVertex v[4] = { { left, 1, 0.5f, colors[i] }, { right, 1, 0.5f, colors[i] },
                                { left, -1, 0.5f, colors[i] }, { right, -1, 0.5f, colors[i] } };
            std::memcpy(data, v, quad);
            buffer->Unlock();
            // The draw starts at vertex i * 4, the region just written.
            ASSERT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, i * 4, 2), S_OK);
        }
        // All three colours remain, so no later lock changed what an earlier draw was given.
        EXPECT_EQ(m_Test.ReadPixel(10, 32), colors[0]);
        EXPECT_EQ(m_Test.ReadPixel(32, 32), colors[1]);
        EXPECT_EQ(m_Test.ReadPixel(54, 32), colors[2]);
        // A discard, then a draw of only the quad written after it.
        void* data = nullptr;
        // After this discard, only the first quad's region is written again, now as a full-screen
        // white quad, and the draw reads only those four vertices.
        ASSERT_EQ(buffer->Lock(0, quad, &data, D3DLOCK_DISCARD), S_OK);
        ClipVertex v[4] = { { -1, 1, 0.5f, 0xFFFFFFFF }, { 1, 1, 0.5f, 0xFFFFFFFF }, { -1, -1, 0.5f, 0xFFFFFFFF },
                            { 1, -1, 0.5f, 0xFFFFFFFF } };
        std::memcpy(data, v, quad);
        buffer->Unlock();
        ASSERT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
        // Pixel 54 lies in the third column, so white there shows the full-screen quad drew over
        // the old blue.
        EXPECT_EQ(m_Test.ReadPixel(54, 32), 0xFFFFFFFFu);
        // The stream is unbound before the buffer's last reference is released.
        m_Device->SetStreamSource(0, nullptr, 0, 0);
        buffer->Release();
    }

    // ---------------------------------------------------------------- draws from user memory
    TEST_F(GlRendererTest, DrawsFromUserMemoryKeepTheirOwnVerticesPastTheEndOfTheStream)
    {
        // 64 draws of 4,800 vertices (75 KB each, near 5 MB in all: more than
        // the stream the backend copies them through), each a cell of its own
        // colour followed by degenerate triangles.
        const int kCells = 8, kVertices = 4800;
        m_Device->SetRenderState(D3DRS_ZENABLE, 0);
        m_Device->SetRenderState(D3DRS_LIGHTING, 0);
        m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        // Each of the 64 cells gets a different red (cell * 4), so all colours differ. Cell 10,
        // for example, gives red 40, green 215 and blue 370 & 0xFF = 114, which is 0xFF28D772.
        auto colorOf = [](int cell) {
            uint32_t c = static_cast<uint32_t>(cell);
            return 0xFF000000u | (c * 4) << 16 | (255 - c * 4) << 8 | ((c * 37) & 0xFF);
        };
        std::vector<ClipVertex> v(kVertices);
        for (int cell = 0; cell < kCells * kCells; ++cell)
        {
            // Eight columns of 0.25 clip units, 8 pixels each; the column is cell % 8 counted from
            // the left, and the row is cell / 8 counted down from the top.
            float left = -1.0f + 0.25f * static_cast<float>(cell % kCells), top = 1.0f - 0.25f * static_cast<float>(cell / kCells);
            float right = left + 0.25f, bottom = top - 0.25f;
            D3DCOLOR c = colorOf(cell);
            const ClipVertex corners[6] = { { left, top, 0.5f, c },  { right, top, 0.5f, c }, { left, bottom, 0.5f, c },
                                            { left, bottom, 0.5f, c }, { right, top, 0.5f, c }, { right, bottom, 0.5f, c } };
            // Only the first six vertices draw the cell's two triangles. The other 4,794 all sit
            // at the top-left corner, forming degenerate triangles that cover no pixels but still
            // pass through the copy.
            std::fill(v.begin(), v.end(), ClipVertex{ left, top, 0.5f, c });
            std::copy(std::begin(corners), std::end(corners), v.begin());
            // 4,800 / 3 = 1,600 triangles. The same vector is rewritten for the next cell straight
            // after this call, so a cell shows its own colour only if its draw read the vertices
            // as they were at the time of the call.
            ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kVertices / 3, v.data(), sizeof(ClipVertex)), S_OK);
        }
        std::vector<D3DCOLOR> pixels = m_Test.ReadPixels();
        ASSERT_EQ(pixels.size(), 64u * 64u);
        for (int cell = 0; cell < kCells * kCells; ++cell)
        {
            // The centre of each 8 x 8 cell, indexed row by row in the 64 x 64 readback.
            int x = (cell % kCells) * 8 + 4, y = (cell / kCells) * 8 + 4;
            EXPECT_EQ(pixels[static_cast<size_t>(y * 64 + x)], colorOf(cell)) << "cell " << cell;
        }
    }

    // ---------------------------------------------------------------- texture copies
    TEST_F(GlRendererTest, TexturesReadBackAfterTheirUploadInEveryPool)
    {
        for (D3DPOOL pool : { D3DPOOL_DEFAULT, D3DPOOL_MANAGED })
        {
            IDirect3DTexture9* texture = nullptr;
            // Locking a default-pool texture requires DYNAMIC usage; a managed texture needs none.
            uint32_t usage = pool == D3DPOOL_DEFAULT ? D3DUSAGE_DYNAMIC : 0;
            ASSERT_EQ(m_Device->CreateTexture(2, 2, 1, usage, D3DFMT_A8R8G8B8, pool, &texture, nullptr), S_OK);
            const D3DCOLOR texels[4] = { 0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC };
            D3DLOCKED_RECT locked;
            ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
            for (int y = 0; y < 2; ++y)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels + y * 2, 8);
            texture->UnlockRect(0);
            m_Device->SetTexture(0, texture);
            DrawStageRead();     // uploads it
            m_Device->SetTexture(0, nullptr);
            // The bottom-right quadrant samples texel 3.
            EXPECT_EQ(m_Test.ReadPixel(48, 48), texels[3]) << "pool " << pool;
            // A read-only lock after the upload must still return the bytes written before it, in
            // both pools.
            ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
            for (int i = 0; i < 4; ++i)
            {
                D3DCOLOR texel;
                // Texel i is at row i / 2 and column i % 2, four bytes per texel.
                std::memcpy(&texel, static_cast<uint8_t*>(locked.pBits) + (i / 2) * locked.Pitch + (i % 2) * 4, 4);
                EXPECT_EQ(texel, texels[i]) << "pool " << pool << ", texel " << i;
            }
            texture->UnlockRect(0);
            texture->Release();
        }
    }

    // ---------------------------------------------------------------- effect values
    TEST_F(GlRendererTest, EveryPassSeesTheValuesCommittedSinceItLastDrew)
    {
        // FlatTwice has two passes with the same shaders; pass 1 also turns depth off.
        uint32_t passes = 0;
        ASSERT_EQ(m_Effect->SetTechnique("FlatTwice"), S_OK);
        D3DXVECTOR4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
        m_Effect->SetVector("g_Color", &red);
        ASSERT_EQ(m_Effect->Begin(&passes, 0), S_OK);
        m_Effect->BeginPass(0);
        // The left half is drawn red, the value current when the pass began.
        DrawClip(-1, 1, 0, -1);
        m_Effect->SetVector("g_Color", &green);
        // CommitChanges pushes green into the open pass, so the top-right quarter is drawn green.
        m_Effect->CommitChanges();
        DrawClip(0, 1, 1, 0);
        m_Effect->EndPass();
        m_Effect->BeginPass(1);       // has not drawn yet: takes the current value whole
        // The bottom-right quarter is drawn green.
        DrawClip(0, 0, 1, -1);
        m_Effect->SetVector("g_Color", &blue);
        // Blue is committed while pass 1 is open but has no draw after it.
        m_Effect->CommitChanges();
        m_Effect->EndPass();
        m_Effect->BeginPass(0);       // missed the change to blue while pass 1 drew
        // This is the top-left 16 x 16 square, where pixel (4, 4) must come out blue.
        DrawClip(-1, 1, -0.5f, 0.5f);
        m_Effect->EndPass();
        m_Effect->End();
        // Pixel (24, 48) is in the left half, drawn only red; (48, 16) is in the top-right
        // quarter, green; (48, 48) is in the bottom-right quarter, green from pass 1.
        EXPECT_EQ(m_Test.ReadPixel(24, 48), 0xFFFF0000u);
        EXPECT_EQ(m_Test.ReadPixel(48, 16), 0xFF00FF00u);
        EXPECT_EQ(m_Test.ReadPixel(48, 48), 0xFF00FF00u);
        EXPECT_EQ(m_Test.ReadPixel(4, 4), 0xFF0000FFu);
    }

    // ---------------------------------------------------------------- many targets
    TEST_F(GlRendererTest, ManyTargetSetsInTurnEachKeepTheirContents)
    {
        const int kTargets = 80;     // more than the framebuffer cache holds
        // Zeroed, so the first round can tell which targets still need creating.
        IDirect3DSurface9* targets[kTargets] = {};
        IDirect3DSurface9* backBuffer = nullptr;
        m_Device->GetRenderTarget(0, &backBuffer);
        m_Device->SetRenderState(D3DRS_ZENABLE, 0);
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < kTargets; ++i)
            {
                // Targets are created only in round 0; round 1 draws into the same surfaces again.
                if (!targets[i])
                    ASSERT_EQ(m_Device->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0,
                                                           &targets[i], nullptr),
                              S_OK);
                m_Device->SetRenderTarget(0, targets[i]);
                // Round 0 fills the left half, round 1 the right half.
                DrawFlat(0xFF000000 | static_cast<D3DCOLOR>(i * 3 + round), round == 0 ? -1.0f : 0.0f, 1,
                         round == 0 ? 0.0f : 1.0f, -1);
            }
        // The back buffer is restored before the targets are read back.
        m_Device->SetRenderTarget(0, backBuffer);
        for (int i = 0; i < kTargets; ++i)
        {
            std::vector<D3DCOLOR> pixels = m_Test.ReadPixels(targets[i]);
            ASSERT_EQ(pixels.size(), 16u);
            // pixels[4] is row 1, column 0, from round 0. It must have survived the 79 other
            // targets drawn before round 1 came back to this one.
            EXPECT_EQ(pixels[4], 0xFF000000u | static_cast<D3DCOLOR>(i * 3)) << "target " << i;
            // pixels[7] is row 1, column 3, from round 1.
            EXPECT_EQ(pixels[7], 0xFF000000u | static_cast<D3DCOLOR>(i * 3 + 1)) << "target " << i;
            targets[i]->Release();
        }
        backBuffer->Release();
    }
}

// A device released after its window is gone, while another device's context
// is current, cannot reach its own context: it leaves its objects (a render
// target and its framebuffer among them) to go with that context instead of
// calling into a context that is not current.
TEST(GlRendererLifetime, ADeviceThatOutlivesItsWindowIsReleasedCleanly)
{
    IDirect3DDevice9* kept = nullptr;
    {
        CGraphicsTestDevice first;
        ASSERT_TRUE(first.Create(EGraphicsBackend::kGl, 16, 16)) << first.Error();
        kept = first.Device();
        // The extra reference keeps the device alive after `first`, and with it the window, is
        // destroyed at the end of this block.
        kept->AddRef();
        IDirect3DTexture9* target = nullptr;
        // The clear below makes the device create a render target and its framebuffer, so the
        // device has gl objects to leave behind when it is released.
        ASSERT_EQ(kept->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                      nullptr),
                  S_OK);
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(target->GetSurfaceLevel(0, &surface), S_OK);
        kept->BeginScene();
        kept->SetRenderTarget(0, surface);
        kept->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
        kept->EndScene();
        surface->Release();
        target->Release();
    }
    // A second device is created, and its context is the one current when the kept device is
    // released.
    CGraphicsTestDevice second;
    ASSERT_TRUE(second.Create(EGraphicsBackend::kGl, 16, 16)) << second.Error();
    // Returning 0 shows this was the last reference, so the device is destroyed here.
    EXPECT_EQ(kept->Release(), 0u);
    // The device made current afterwards still draws.
    IDirect3DDevice9* device = second.Device();
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF405060, 1.0f, 0);
    device->EndScene();
    // The second device's clear reaches its own target, so releasing the first device did not
    // disturb the context that is current.
    EXPECT_EQ(second.ReadPixel(4, 4) & 0x00FFFFFF, 0x405060u);
}
