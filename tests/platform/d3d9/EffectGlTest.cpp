// Effects on the gl backend, headless: passes compile, draw with parameters
// set by name, bind their textures, set and restore their states, and a
// broken effect hands the compiler's text back. Pixels are read back from a
// 64 x 64 back buffer.
#include "tests/platform/d3d9/EffectTestFixtures.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Vertex layout for D3DFVF_XYZ | D3DFVF_DIFFUSE: a clip-space position followed by the colour.
    // Its size is the stride passed to DrawPrimitiveUP.
    struct ClipVertex
    {
        float    x, y, z;
        D3DCOLOR color;
    };

    // Pre-transformed vertex for D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1. The fields must
    // stay in FVF order, because the device reads them at those offsets.
    struct ScreenVertex
    {
        float    x, y, z, rhw;
        D3DCOLOR color;
        float    u, v;
    };

    // Drops alpha from read-back pixels, so the checks compare colour only.
    const D3DCOLOR kRgb = 0x00FFFFFF;
    const D3DCOLOR kBackground = 0xFF202020;

    class EffectGlTest : public ::testing::Test
    {
    public:
        // The order matters: device first, then effect, then lighting off and an open scene
        // cleared to kBackground with depth 1. That way every test draws inside a scene, and
        // pixels it does not touch read 0x202020.
        void SetUp() override
        {
            ASSERT_TRUE(m_Test.Create(EGraphicsBackend::kGl)) << m_Test.Error();
            m_Device = m_Test.Device();
            ASSERT_TRUE(m_Includes.HasConventions());
            std::string errors;
            ASSERT_EQ(CreateTestEffect(m_Device, &m_Includes, kFixtureEffect, &m_Effect, &errors), S_OK) << errors;
            m_Device->SetRenderState(D3DRS_LIGHTING, 0);
            m_Device->BeginScene();
            m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
        }

        // Both null checks cover a SetUp that stopped at a failed ASSERT. The scene opened in
        // SetUp is closed here.
        void TearDown() override
        {
            if (m_Effect)
                m_Effect->Release();
            if (m_Device)
                m_Device->EndScene();
        }

        // The top-left quarter of the screen in clip space (y up).
        void DrawTopLeftQuarter()
        {
            // Two triangles over x −1..0 and y 0..1, which on the 64 × 64 buffer covers pixels 0
            // to 31 in both directions.
            ClipVertex v[4] = { { -1, 1, 0.5f, 0xFFFFFFFF }, { 0, 1, 0.5f, 0xFFFFFFFF },
                                { -1, 0, 0.5f, 0xFFFFFFFF }, { 0, 0, 0.5f, 0xFFFFFFFF } };
            m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
            ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ClipVertex)), S_OK);
        }

        // Screen pixels, corners at -0.5 so texel edges fall on pixel edges.
        void DrawScreen(float right, float bottom, D3DCOLOR color)
        {
            // With right = bottom = 64 the quad covers every pixel exactly once, and u, v run from
            // 0 to 1 across it.
            ScreenVertex v[4] = { { -0.5f, -0.5f, 0.5f, 1, color, 0, 0 }, { right - 0.5f, -0.5f, 0.5f, 1, color, 1, 0 },
                                  { -0.5f, bottom - 0.5f, 0.5f, 1, color, 0, 1 },
                                  { right - 0.5f, bottom - 0.5f, 0.5f, 1, color, 1, 1 } };
            m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
            ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), S_OK);
        }

        IDirect3DTexture9* MakeTexture(const D3DCOLOR (&texels)[4])
        {
            IDirect3DTexture9* texture = nullptr;
            EXPECT_EQ(m_Device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
            D3DLOCKED_RECT locked;
            EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
            for (int y = 0; y < 2; ++y)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels + y * 2, 8);
            texture->UnlockRect(0);
            return texture;
        }

        // Runs every pass the technique reports, calling draw between BeginPass and EndPass
        // through the member pointer.
        void RunTechnique(const char* technique, void (EffectGlTest::*draw)())
        {
            uint32_t passes = 0;
            ASSERT_EQ(m_Effect->SetTechnique(technique), S_OK);
            ASSERT_EQ(m_Effect->Begin(&passes, 0), S_OK);
            for (uint32_t pass = 0; pass < passes; ++pass)
            {
                m_Effect->BeginPass(pass);
                (this->*draw)();
                m_Effect->EndPass();
            }
            m_Effect->End();
        }

        void DrawWholeScreen() { DrawScreen(64, 64, 0xFFFFFFFF); }

        D3DCOLOR Pixel(int x, int y) { return m_Test.ReadPixel(x, y) & kRgb; }

        CGraphicsTestDevice m_Test;
        IDirect3DDevice9*   m_Device = nullptr;
        CTestEffectIncludes m_Includes;
        ID3DXEffect*        m_Effect = nullptr;
    };
}

TEST_F(EffectGlTest, ParametersSetByNameReachTheDrawInTheGamesMatrixOrder)
{
    D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    D3DXVECTOR4 green(0, 1, 0, 1);
    ASSERT_EQ(m_Effect->SetMatrix("g_mWorldViewProj", &identity), S_OK);
    ASSERT_EQ(m_Effect->SetVector("g_Tint", &green), S_OK);
    RunTechnique("Tinted", &EffectGlTest::DrawTopLeftQuarter);
    // With the identity matrix the quad stays in the top-left quarter: green inside it, background
    // colour outside.
    EXPECT_EQ(Pixel(16, 16), 0x00FF00u);
    EXPECT_EQ(Pixel(48, 16), 0x202020u);
    EXPECT_EQ(Pixel(16, 48), 0x202020u);    // y up in clip space is the top of the picture
    EXPECT_EQ(Pixel(31, 31), 0x00FF00u);    // the quarter ends on a pixel edge
    EXPECT_EQ(Pixel(32, 31), 0x202020u);

    // A translation in the fourth row moves the quad right; the handle works as the name does.
    D3DXMATRIX right(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1);
    D3DXHANDLE matrix = m_Effect->GetParameterByName(nullptr, "g_mWorldViewProj");
    ASSERT_NE(matrix, nullptr);
    m_Effect->SetMatrix(matrix, &right);
    const float offsets[8] = { 0, 0, 0, 0, 0, 0, 1, 0 };    // element 3 adds red through its x
    m_Effect->SetValue("g_Offsets", offsets, sizeof offsets);
    m_Effect->SetFloat("g_fScale", 0.5f);
    RunTechnique("Tinted", &EffectGlTest::DrawTopLeftQuarter);
    // The translation of one clip unit moves the quad 32 pixels right, onto (48,16). ColorNear
    // allows the half-intensity channel to miss 0x80 exactly.
    EXPECT_TRUE(ColorNear(Pixel(48, 16), 0xFF8000)) << std::hex << Pixel(48, 16);
}

TEST_F(EffectGlTest, ValuesSetInsideAPassWaitForCommitChanges)
{
    D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    m_Effect->SetMatrix("g_mWorldViewProj", &identity);
    uint32_t passes = 0;
    m_Effect->SetTechnique("Tinted");
    m_Effect->Begin(&passes, 0);
    m_Effect->BeginPass(0);
    D3DXVECTOR4 blue(0, 0, 1, 1);
    // This value is set after BeginPass, so the draw below still uses the value the pass started
    // with.
    m_Effect->SetVector("g_Tint", &blue);
    DrawTopLeftQuarter();
    EXPECT_EQ(Pixel(16, 16), 0xFF0000u);    // the first value still
    // CommitChanges pushes the pending blue into the running pass.
    m_Effect->CommitChanges();
    DrawTopLeftQuarter();
    EXPECT_EQ(Pixel(16, 16), 0x0000FFu);
    m_Effect->EndPass();
    m_Effect->End();
}

TEST_F(EffectGlTest, ATextureParameterIsSampledThroughItsSamplerWithTexelsInPlace)
{
    const D3DCOLOR texels[4] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF };
    IDirect3DTexture9* texture = MakeTexture(texels);
    // The 2x2 texture is stretched over the screen, one texel per 32 × 32 quadrant. The exact
    // change between pixels 31 and 32 shows that texels land in place without neighbours blending
    // in.
    ASSERT_EQ(m_Effect->SetTexture("g_Diffuse", texture), S_OK);
    RunTechnique("Textured", &EffectGlTest::DrawWholeScreen);
    EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(Pixel(50, 10), 0x00FF00u);
    EXPECT_EQ(Pixel(10, 50), 0x0000FFu);
    EXPECT_EQ(Pixel(31, 31), 0xFF0000u);
    EXPECT_EQ(Pixel(32, 31), 0x00FF00u);
    IDirect3DBaseTexture9* bound = nullptr;
    // The effect bound g_Diffuse to stage 2 with clamp addressing. GetTexture adds a reference,
    // which bound->Release balances.
    m_Device->GetTexture(2, &bound);
    EXPECT_EQ(bound, texture);
    uint32_t address = 0;
    m_Device->GetSamplerState(2, D3DSAMP_ADDRESSU, &address);
    EXPECT_EQ(address, D3DTADDRESS_CLAMP);
    bound->Release();
    // Unbinds the texture from the stage and the effect before the last release.
    m_Device->SetTexture(2, nullptr);
    m_Effect->SetTexture("g_Diffuse", nullptr);
    texture->Release();
}

TEST_F(EffectGlTest, ASamplerWithoutTextureReadsTheStageTheGameSet)
{
    const D3DCOLOR texels[4] = { 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00 };
    IDirect3DTexture9* texture = MakeTexture(texels);
    // Only device stage 0 holds the green texture; the technique's sampler has no texture of its
    // own.
    m_Device->SetTexture(0, texture);
    RunTechnique("StageRead", &EffectGlTest::DrawWholeScreen);
    EXPECT_EQ(Pixel(40, 40), 0x00FF00u);
    m_Device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(EffectGlTest, PassStatesBlendAndAreRestoredAfterwards)
{
    D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    m_Effect->SetMatrix("g_mWorldViewProj", &identity);
    // Depth testing is off so the second pass, drawn at the same depth, still reaches the buffer.
    m_Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    uint32_t passes = 0;
    m_Effect->SetTechnique("Blended");
    m_Effect->Begin(&passes, 0);
    ASSERT_EQ(passes, 2u);
    D3DXVECTOR4 red(1, 0, 0, 1), halfBlue(0, 0, 1, 0.5f);
    m_Effect->SetVector("g_Tint", &red);
    m_Effect->BeginPass(0);
    DrawTopLeftQuarter();
    m_Effect->EndPass();
    m_Effect->SetVector("g_Tint", &halfBlue);
    m_Effect->BeginPass(1);
    DrawTopLeftQuarter();
    m_Effect->EndPass();
    m_Effect->End();
    // Red from pass 0 blended with half-alpha blue from pass 1 gives half red plus half blue,
    // about 0x800080.
    EXPECT_TRUE(ColorNear(Pixel(16, 16), 0x800080)) << std::hex << Pixel(16, 16);
    uint32_t blend = 1, cull = 0;
    m_Device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    m_Device->GetRenderState(D3DRS_CULLMODE, &cull);
    // The passes' blend and cull states are gone after End: blending is off again and culling is
    // back to D3DCULL_CCW.
    EXPECT_EQ(blend, 0u);
    EXPECT_EQ(cull, D3DCULL_CCW);

    // After End the fixed function draws again.
    DrawScreen(8, 8, 0xFF00FF00);
    EXPECT_EQ(Pixel(4, 4), 0x00FF00u);
}

TEST_F(EffectGlTest, TheSharedConventionsRoundTripAnRgbe8Colour)
{
    RunTechnique("Conventions", &EffectGlTest::DrawWholeScreen);
    // The colour is compared with a tolerance argument of 1 to allow for rounding in the encode
    // and decode.
    EXPECT_TRUE(ColorNear(Pixel(20, 20), 0x4080FF, 1)) << std::hex << Pixel(20, 20);
}

TEST_F(EffectGlTest, ACompileErrorComesBackWithTheFilesLineNumber)
{
    const std::string broken = "float4 g_Tint;\n"
                               "fragment PS_Broken\n"
                               "{\n"
                               "    layout(location = 0) out vec4 o_Color;\n"
                               "    void main() { o_Color = g_Tint * notDeclared; }\n"
                               "}\n"
                               "technique T { pass P { PixelShader = PS_Broken; } }\n";
    ID3DXEffect* effect = nullptr;
    std::string errors;
    EXPECT_EQ(CreateTestEffect(m_Device, &m_Includes, broken, &effect, &errors), E_FAIL);
    EXPECT_EQ(effect, nullptr);
    EXPECT_NE(errors.find("notDeclared"), std::string::npos) << errors;
    // "0:5(" points at the fifth line of broken, where notDeclared is used, so reported line
    // numbers match the effect source.
    EXPECT_NE(errors.find("0:5("), std::string::npos) << errors;
    EXPECT_NE(errors.find("technique 'T', pass 'P'"), std::string::npos) << errors;
}

TEST_F(EffectGlTest, AMissingTechniqueIsNullAndCannotBeSet)
{
    EXPECT_EQ(m_Effect->GetTechniqueByName("NoSuchTechnique"), nullptr);
    EXPECT_NE(m_Effect->GetTechniqueByName("Tinted"), nullptr);
    // An unknown technique name is refused with D3DERR_INVALIDCALL.
    EXPECT_EQ(m_Effect->SetTechnique("NoSuchTechnique"), D3DERR_INVALIDCALL);
}
