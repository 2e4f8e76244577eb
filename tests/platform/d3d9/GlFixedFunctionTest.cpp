// The fixed-function programs of the gl backend, one per combination of
// states: every combination draws its own result, values changed while
// another program drew reach the program that draws next, and more
// combinations than the program table holds still draw as they did.
#include "tests/platform/d3d9/GraphicsTestDevice.h"

#include "platform/d3d9/GlFixedFunction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

namespace
{
    struct Vertex
    {
        float    x, y, z;
        D3DCOLOR diffuse;
        D3DCOLOR specular;
        float    u, v;
    };
    const uint32_t kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

    const int      kSize = 64;
    const D3DCOLOR kRgb = 0x00FFFFFF;
    const D3DCOLOR kTexel = 0x80FF8040;      // alpha one half
    const D3DCOLOR kDiffuse = 0xFF4080C0;
    const D3DCOLOR kSpecular = 0xFF202020;
    const D3DCOLOR kFactor = 0xFF00FF00;

    uint32_t FloatBits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    class GlFixedFunctionTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Test.Create(EGraphicsBackend::kGl, kSize, kSize)) << m_Test.Error();
            m_Device = m_Test.Device();
            ASSERT_EQ(m_Device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_Texture, nullptr), S_OK);
            D3DLOCKED_RECT locked;
            ASSERT_EQ(m_Texture->LockRect(0, &locked, nullptr, 0), S_OK);
            *static_cast<D3DCOLOR*>(locked.pBits) = kTexel;
            m_Texture->UnlockRect(0);
            m_Device->SetTexture(0, m_Texture);
            m_Device->SetFVF(kFVF);
            m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            m_Device->SetRenderState(D3DRS_ZENABLE, 0);
            m_Device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
            m_Device->BeginScene();
            m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        }

        void TearDown() override
        {
            if (!m_Device)
                return;
            m_Device->EndScene();
            m_Device->SetTexture(0, nullptr);
            if (m_Texture)
                m_Texture->Release();
        }

        // The stages and the lighting of one combination; stage 1 is off when its operation is 0.
        void SetStages(uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t op1 = 0, uint32_t arg11 = 0,
                       uint32_t arg12 = 0, bool lit = false)
        {
            m_Device->SetRenderState(D3DRS_LIGHTING, lit);
            m_Device->SetTextureStageState(0, D3DTSS_COLOROP, op);
            m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, arg1);
            m_Device->SetTextureStageState(0, D3DTSS_COLORARG2, arg2);
            m_Device->SetTextureStageState(1, D3DTSS_COLOROP, op1 ? op1 : D3DTOP_DISABLE);
            m_Device->SetTextureStageState(1, D3DTSS_COLORARG1, arg11);
            m_Device->SetTextureStageState(1, D3DTSS_COLORARG2, arg12);
        }

        // A square of `cells` x `cells` cells, placed by the world transform (positions are clip units).
        void DrawCell(int cell, int cells)
        {
            float edge = 2.0f / static_cast<float>(cells);
            Vertex v[4] = { { 0, 0, 0.5f, kDiffuse, kSpecular, 0, 0 },    { edge, 0, 0.5f, kDiffuse, kSpecular, 1, 0 },
                            { 0, -edge, 0.5f, kDiffuse, kSpecular, 0, 1 }, { edge, -edge, 0.5f, kDiffuse, kSpecular, 1, 1 } };
            D3DMATRIX world = {};
            world.m[0][0] = world.m[1][1] = world.m[2][2] = world.m[3][3] = 1.0f;
            world.m[3][0] = -1.0f + edge * static_cast<float>(cell % cells);
            world.m[3][1] = 1.0f - edge * static_cast<float>(cell / cells);
            m_Device->SetTransform(D3DTS_WORLD, &world);
            ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), S_OK);
        }

        D3DCOLOR CellPixel(int cell, int cells)
        {
            int edge = kSize / cells;
            return m_Test.ReadPixel((cell % cells) * edge + edge / 2, (cell / cells) * edge + edge / 2) & kRgb;
        }

        CGraphicsTestDevice m_Test;
        IDirect3DDevice9*   m_Device = nullptr;
        IDirect3DTexture9*  m_Texture = nullptr;
    };

    struct Combination
    {
        const char* name;
        uint32_t    op, arg1, arg2;
        uint32_t    op1, arg11, arg12;    // stage 1; off when op1 is 0
        bool        lit;
        uint32_t    fogMode;
        D3DCOLOR    expected;
    };
    // Texel FF8040 (alpha 80), diffuse 4080C0, specular 202020, factor 00FF00.
    const Combination kCombinations[] = {
        { "texture x diffuse", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, 0, 0, false, 0, 0x404030 },
        { "factor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0, 0, 0, false, 0, 0x00FF00 },
        { "texture + specular", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_SPECULAR, 0, 0, 0, false, 0, 0xFFA060 },
        { "texture - diffuse", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, 0, 0, false, 0, 0xBF0000 },
        { "texture alpha x factor", D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_TFACTOR, 0, 0, 0,
          false, 0, 0x008000 },
        { "1 - diffuse", D3DTOP_SELECTARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTA_TEXTURE, 0, 0, 0, false, 0,
          0xBF7F3F },
        { "texture + diffuse - half", D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, 0, 0, false, 0, 0xBF8080 },
        { "texture x diffuse x 2", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, 0, 0, false, 0, 0x808060 },
        { "texture, then - specular", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SUBTRACT,
          D3DTA_CURRENT, D3DTA_SPECULAR, false, 0, 0xDF6020 },
        // Lit with no lights: emissive 40,00,00 plus white ambient on the material's ambient 00,80,BF.
        { "lit diffuse", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, 0, 0, 0, true, 0, 0x4080BF },
        // View depth 0.5 under density 1: exp(-0.5) of the colour, the rest the black fog.
        { "fogged factor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_TEXTURE, 0, 0, 0, false, D3DFOG_EXP, 0x009B00 },
    };
    const int kCombinationCount = static_cast<int>(sizeof kCombinations / sizeof kCombinations[0]);
    const int kGrid = 4;    // cells a side for the combinations

    // The material, ambient light and fog of a combination.
    void SetLightAndFog(IDirect3DDevice9* device, const Combination& c)
    {
        D3DMATERIAL9 material = {};
        material.Emissive = { 0.25f, 0.0f, 0.0f, 1.0f };
        material.Ambient = { 0.0f, 0.5f, 0.75f, 1.0f };
        material.Diffuse = { 1.0f, 1.0f, 1.0f, 1.0f };
        device->SetMaterial(&material);
        device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
        device->SetRenderState(D3DRS_FOGENABLE, c.fogMode != 0);
        device->SetRenderState(D3DRS_FOGVERTEXMODE, c.fogMode);
        device->SetRenderState(D3DRS_FOGCOLOR, 0xFF000000);
        device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(1.0f));
    }
}

TEST_F(GlFixedFunctionTest, EachCombinationDrawsItsOwnResultInOneFrameAndInTurn)
{
    static_assert(kCombinationCount <= kGrid * kGrid, "one cell per combination");
    // All in one frame, each in a cell of its own, then again in the reverse
    // order, so every draw follows a draw of another combination.
    for (int pass = 0; pass < 2; ++pass)
    {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        for (int k = 0; k < kCombinationCount; ++k)
        {
            int i = pass == 0 ? k : kCombinationCount - 1 - k;
            const Combination& c = kCombinations[i];
            SetLightAndFog(m_Device, c);
            SetStages(c.op, c.arg1, c.arg2, c.op1, c.arg11, c.arg12, c.lit);
            DrawCell(i, kGrid);
        }
        for (int i = 0; i < kCombinationCount; ++i)
            EXPECT_TRUE(ColorNear(CellPixel(i, kGrid), kCombinations[i].expected, 2))
                << kCombinations[i].name << " (pass " << pass << ") gave " << std::hex << CellPixel(i, kGrid);
    }
}

TEST_F(GlFixedFunctionTest, AValueChangedWhileAnotherCombinationDrewReachesTheNextDraw)
{
    // The factor changes while the second combination is current; the first
    // must not keep the value it last received.
    m_Device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF0000);
    SetStages(D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_TEXTURE);
    DrawCell(0, kGrid);
    m_Device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
    SetStages(D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_DIFFUSE);
    DrawCell(1, kGrid);
    SetStages(D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_TEXTURE);
    DrawCell(2, kGrid);
    // And within one combination, a change between two draws.
    m_Device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF0000FF);
    DrawCell(3, kGrid);
    EXPECT_EQ(CellPixel(0, kGrid), 0xFF0000u);
    EXPECT_TRUE(ColorNear(CellPixel(1, kGrid), 0x008000, 2)) << std::hex << CellPixel(1, kGrid);
    EXPECT_EQ(CellPixel(2, kGrid), 0x00FF00u);
    EXPECT_EQ(CellPixel(3, kGrid), 0x0000FFu);
}

TEST_F(GlFixedFunctionTest, MoreCombinationsThanTheTableHoldsDrawAlikeInEitherOrder)
{
    // Six operations by eight second arguments: 48 programs, more than the table keeps.
    const uint32_t ops[] = { D3DTOP_MODULATE, D3DTOP_MODULATE2X, D3DTOP_MODULATE4X,
                             D3DTOP_ADD,      D3DTOP_ADDSIGNED,  D3DTOP_SUBTRACT };
    const uint32_t sources[] = { D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTA_SPECULAR, D3DTA_CURRENT };
    const int kCells = 8;
    std::vector<uint32_t> args;
    for (uint32_t source : sources)
    {
        args.push_back(source);
        args.push_back(source | D3DTA_COMPLEMENT);
    }
    int count = static_cast<int>(std::size(ops) * args.size());
    ASSERT_GT(count, kMaxFixedPrograms);
    std::vector<D3DCOLOR> first(static_cast<size_t>(count)), second(static_cast<size_t>(count));
    for (int pass = 0; pass < 2; ++pass)
    {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        for (int k = 0; k < count; ++k)
        {
            int i = pass == 0 ? k : count - 1 - k;
            SetStages(ops[static_cast<size_t>(i) / args.size()], D3DTA_TEXTURE, args[static_cast<size_t>(i) % args.size()]);
            DrawCell(i, kCells);
        }
        for (int i = 0; i < count; ++i)
            (pass == 0 ? first : second)[static_cast<size_t>(i)] = CellPixel(i, kCells);
    }
    int distinct = 0;
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ(first[static_cast<size_t>(i)], second[static_cast<size_t>(i)]) << "combination " << i;
        distinct += i > 0 && first[static_cast<size_t>(i)] != first[static_cast<size_t>(i) - 1] ? 1 : 0;
    }
    EXPECT_GT(distinct, count / 2);    // the combinations really differ
    // Two by hand: texture x diffuse, and texture - factor.
    const size_t subtractFactor = 5 * args.size() + 2;
    EXPECT_TRUE(ColorNear(first[0], 0x404030, 2)) << std::hex << first[0];
    EXPECT_TRUE(ColorNear(first[subtractFactor], 0xFF0040, 2)) << std::hex << first[subtractFactor];
}
