// The sprite batch on both backends: what the journal shows of batches (when
// sprites are drawn, which states Begin sets and End restores, nesting), and
// on the gl backend where the sprites land and how they are tinted.
#include "platform/d3d9/D3DXMath.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/platform/d3d9/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Masks off alpha so pixel checks compare only red, green and blue, whatever alpha the back
    // buffer read returns.
    const D3DCOLOR kRgb = 0x00FFFFFF;

    // Makes a one-level A8R8G8B8 managed texture from row-major texels, width * height of them.
    // The caller owns the returned reference and must Release it.
    IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, uint32_t width, uint32_t height, const D3DCOLOR* texels)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  S_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
        // Copies row by row at the locked Pitch, because a row's pitch can be wider than width * 4
        // bytes.
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels + y * width, width * 4);
        texture->UnlockRect(0);
        return texture;
    }

    class SpriteFixture : public ::testing::Test
    {
    protected:
        // Order matters: device, then sprite, then the 2 x 2 texture, then BeginScene. Every test
        // therefore draws inside a scene, and TearDown closes that scene.
        void Start(EGraphicsBackend backend)
        {
            ASSERT_TRUE(m_Test.Create(backend)) << m_Test.Error();
            m_Device = m_Test.Device();
            ASSERT_EQ(D3DXCreateSprite(m_Device, &m_Sprite), S_OK);
            // Row 0 is red then green, row 1 is blue then white; the pixel checks below rely on
            // this layout.
            const D3DCOLOR texels[4] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF };
            m_Texture = MakeTexture(m_Device, 2, 2, texels);
            m_Device->BeginScene();
        }

        // Each pointer is checked because Start may have stopped at a failed ASSERT before setting
        // it.
        void TearDown() override
        {
            if (m_Device)
                m_Device->EndScene();
            if (m_Texture)
                m_Texture->Release();
            if (m_Sprite)
                m_Sprite->Release();
        }

        uint32_t RenderState(D3DRENDERSTATETYPE state)
        {
            // Starts from an odd value so that a GetRenderState which writes nothing shows up as a
            // wrong value rather than as zero.
            uint32_t value = 0xDEAD;
            m_Device->GetRenderState(state, &value);
            return value;
        }

        CGraphicsTestDevice m_Test;
        IDirect3DDevice9*   m_Device = nullptr;
        ID3DXSprite*        m_Sprite = nullptr;
        IDirect3DTexture9*  m_Texture = nullptr;
    };

    class RecordingSpriteTest : public SpriteFixture
    {
    protected:
        void SetUp() override
        {
            Start(EGraphicsBackend::kRecording);
            m_Journal = m_Test.Journal();
        }
        // Counts the DrawPrimitiveUP journal entries at or after index from. Each search resumes
        // one past the last hit and stops when Find returns a negative index.
        int Draws(int from = 0) const
        {
            int count = 0;
            for (int i = m_Journal->Find("DrawPrimitiveUP", {}, from); i >= 0;
                 i = m_Journal->Find("DrawPrimitiveUP", {}, i + 1))
                ++count;
            return count;
        }
        CGraphicsJournal* m_Journal = nullptr;
    };

    class GlSpriteTest : public SpriteFixture
    {
    protected:
        void SetUp() override
        {
            Start(EGraphicsBackend::kGl);
            // Clears to opaque black, so any pixel no sprite touched reads 0 once masked.
            m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        }
        D3DCOLOR Pixel(int x, int y) { return m_Test.ReadPixel(x, y) & kRgb; }
    };
}

// Draw only queues the sprite. The journal must show the draw after the COLORWRITEENABLE 15 that
// was set between Draw and Flush, and no COLORWRITEENABLE change from the draw onward.
TEST_F(RecordingSpriteTest, QueuedSpritesAreDrawnAtFlushWithTheStatesOfThatMoment)
{
    ASSERT_EQ(m_Sprite->Begin(0), S_OK);
    m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
    D3DXVECTOR3 position(4, 4, 0);
    ASSERT_EQ(m_Sprite->Draw(m_Texture, nullptr, nullptr, &position, 0xFFFFFFFF), S_OK);
    EXPECT_EQ(Draws(), 0);
    m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    int restored = m_Journal->FindLast("SetRenderState", { D3DRS_COLORWRITEENABLE, 15 });
    ASSERT_EQ(m_Sprite->Flush(), S_OK);
    // A single sprite is expected as one triangle-list draw of 2 triangles, its quad.
    int draw = m_Journal->Find("DrawPrimitiveUP", { D3DPT_TRIANGLELIST, 2 });
    ASSERT_GE(draw, 0) << m_Journal->Dump();
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ restored, draw }));
    EXPECT_EQ(m_Journal->Find("SetRenderState", { D3DRS_COLORWRITEENABLE }, draw), -1);
    EXPECT_EQ(m_Sprite->End(), S_OK);
    // Flush already emptied the queue, so End adds no second draw.
    EXPECT_EQ(Draws(), 1);
}

TEST_F(RecordingSpriteTest, AnInnerBatchFlushesWithoutEndingTheOuterOne)
{
    // Blending is switched on before Begin so the check after the outer End can show it was put
    // back.
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    ASSERT_EQ(m_Sprite->Begin(D3DXSPRITE_ALPHABLEND), S_OK);
    // Begin with ALPHABLEND is expected to turn culling off and use source-alpha blending.
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_NONE);
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);

    ASSERT_EQ(m_Sprite->Begin(0), S_OK);                    // a helper's own batch inside the caller's
    m_Sprite->Draw(m_Texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    m_Sprite->Flush();
    ASSERT_EQ(m_Sprite->End(), S_OK);
    // The inner Flush drew one sprite, and the inner End left the outer batch's states in place.
    EXPECT_EQ(Draws(), 1);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_NONE);   // still the caller's batch

    EXPECT_EQ(m_Sprite->Draw(m_Texture, nullptr, nullptr, nullptr, 0xFFFFFFFF), S_OK);
    ASSERT_EQ(m_Sprite->End(), S_OK);
    EXPECT_EQ(Draws(), 2);
    // CULLMODE returns to the value it had before the outer Begin only here, at the last End.
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_CCW);    // restored by the outermost End
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 1u);
    // Starts at 1 so the check sees GetFVF actually write 0.
    uint32_t fvf = 1;
    m_Device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0u);
}

TEST_F(RecordingSpriteTest, BeginFlagsDecideWhatIsSetAndRestored)
{
    // Blending is off beforehand, so a 0 read inside Begin(0) shows Begin left it alone.
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    m_Sprite->Begin(0);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u);     // blending is the device's without the flag
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), 0u);
    m_Sprite->End();

    // With DONOTSAVESTATE, End restores nothing, so the blending and culling that ALPHABLEND set
    // are still in place afterwards.
    m_Sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_DONOTSAVESTATE);
    m_Sprite->End();
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 1u);     // nothing saved, nothing restored
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_NONE);

    // CW is set and the journal cleared, so Begin's SetRenderState count is measured on its own
    // and CW must still be there.
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    m_Journal->Clear();
    m_Sprite->Begin(D3DXSPRITE_DONOTMODIFY_RENDERSTATE);
    EXPECT_EQ(m_Journal->Count("SetRenderState"), 0);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_CW);
    m_Sprite->End();
}

// Without flags the draws go in call order as runs: two of m_Texture, then other, then m_Texture
// again, giving 3 draws. SORT_TEXTURE groups the three m_Texture sprites, giving 2.
TEST_F(RecordingSpriteTest, RunsOfOneTextureShareADrawAndSortingJoinsThem)
{
    const D3DCOLOR texel = 0xFFFFFFFF;
    IDirect3DTexture9* other = MakeTexture(m_Device, 1, 1, &texel);
    struct Case { uint32_t flags; int draws; };
    const Case kCases[] = { { 0, 3 }, { D3DXSPRITE_SORT_TEXTURE, 2 } };
    for (const Case& c : kCases)
    {
        m_Journal->Clear();
        m_Sprite->Begin(c.flags);
        m_Sprite->Draw(m_Texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
        m_Sprite->Draw(m_Texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
        m_Sprite->Draw(other, nullptr, nullptr, nullptr, 0xFFFFFFFF);
        m_Sprite->Draw(m_Texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
        m_Sprite->End();
        EXPECT_EQ(Draws(), c.draws) << "flags " << c.flags;
    }
    other->Release();
}

// Draw, Flush and End outside a batch, and Draw with a null texture, must each fail and each log
// exactly one line: 4 in all.
TEST_F(RecordingSpriteTest, MisuseIsRefusedWithOneLogLineEach)
{
    fixtures::LogCapture log;
    EXPECT_EQ(m_Sprite->Draw(m_Texture, nullptr, nullptr, nullptr, 0xFFFFFFFF), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Sprite->Flush(), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Sprite->End(), D3DERR_INVALIDCALL);
    m_Sprite->Begin(0);
    EXPECT_EQ(m_Sprite->Draw(nullptr, nullptr, nullptr, nullptr, 0xFFFFFFFF), D3DERR_INVALIDCALL);
    EXPECT_EQ(log.Count(), 4u);
    // A lost device drops the queue and closes the batch; the sprite works again after the reset.
    m_Sprite->Draw(m_Texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    // The sprite queued just before is dropped: after the reset the journal shows no draw, and
    // culling is back to CCW because the batch was closed.
    EXPECT_EQ(m_Sprite->OnLostDevice(), S_OK);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_CCW);
    EXPECT_EQ(m_Sprite->OnResetDevice(), S_OK);
    EXPECT_EQ(Draws(), 0);
    EXPECT_EQ(m_Sprite->Begin(0), S_OK);
    EXPECT_EQ(m_Sprite->End(), S_OK);
    // Preset to a non-null value so the test can see a failed D3DXCreateSprite write null to its
    // output.
    ID3DXSprite* none = reinterpret_cast<ID3DXSprite*>(1);
    EXPECT_EQ(D3DXCreateSprite(nullptr, &none), D3DERR_INVALIDCALL);
    EXPECT_EQ(none, nullptr);
}

// The texture is scaled by 8 and moved by 16, so texel (0,0) covers 16..23 and texel (1,1) covers
// 24..31. The 0x80 tint halves each colour: red becomes about 0x800000. The tolerance of 3 allows
// for blending rounding. Pixels 15 and 32 fall just outside.
TEST_F(GlSpriteTest, SpritesLandWhereTransformCentreAndPositionPutThemTinted)
{
    ASSERT_EQ(m_Sprite->Begin(D3DXSPRITE_ALPHABLEND), S_OK);
    // Scaled 8 times and moved to (16,16): each texel becomes an 8 x 8 block, tinted to half.
    D3DXMATRIX scale, move, transform;
    D3DXMatrixScaling(&scale, 8, 8, 1);
    D3DXMatrixTranslation(&move, 16, 16, 0);
    D3DXMatrixMultiply(&transform, &scale, &move);
    m_Sprite->SetTransform(&transform);
    m_Sprite->Draw(m_Texture, nullptr, nullptr, nullptr, 0xFF808080);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_Sprite->SetTransform(&identity);
    // One texel of the source rectangle, one to one at (40,40); a centre moves the sprite back.
    RECT green{ 1, 0, 2, 1 };
    // The green RECT picks texel (1,0) alone, drawn as one pixel at (40,40). The centre (1,1) is
    // subtracted from (51,51), so that sprite starts at (50,50): red there, white at (51,51),
    // nothing at (52,52).
    D3DXVECTOR3 at(40, 40, 0), centre(1, 1, 0), atCentre(51, 51, 0);
    m_Sprite->Draw(m_Texture, &green, nullptr, &at, 0xFFFFFFFF);
    m_Sprite->Draw(m_Texture, nullptr, &centre, &atCentre, 0xFFFFFFFF);
    ASSERT_EQ(m_Sprite->End(), S_OK);

    EXPECT_TRUE(ColorNear(Pixel(17, 17), 0x800000, 3)) << std::hex << Pixel(17, 17);
    EXPECT_TRUE(ColorNear(Pixel(30, 17), 0x008000, 3)) << std::hex << Pixel(30, 17);
    EXPECT_TRUE(ColorNear(Pixel(17, 30), 0x000080, 3)) << std::hex << Pixel(17, 30);
    EXPECT_TRUE(ColorNear(Pixel(30, 30), 0x808080, 3)) << std::hex << Pixel(30, 30);
    EXPECT_EQ(Pixel(15, 17), 0u);
    EXPECT_EQ(Pixel(32, 17), 0u);
    EXPECT_EQ(Pixel(40, 40), 0x00FF00u);
    EXPECT_EQ(Pixel(41, 40), 0u);
    EXPECT_EQ(Pixel(40, 41), 0u);
    EXPECT_EQ(Pixel(50, 50), 0xFF0000u);
    EXPECT_EQ(Pixel(51, 51), 0xFFFFFFu);
    EXPECT_EQ(Pixel(52, 52), 0u);
}

TEST_F(GlSpriteTest, AViewportClipsSpritesWithoutMovingThem)
{
    // The viewport spans x 10..19. The sprite at (1,1) scaled by 8 covers 8..23 and must stay
    // there. The red block at x 11 shows, while x 9 and x 21 are cut off.
    D3DVIEWPORT9 band{ 10, 0, 10, 64, 0.0f, 1.0f };
    m_Device->SetViewport(&band);
    m_Sprite->Begin(0);
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, 8, 8, 1);
    m_Sprite->SetTransform(&scale);
    D3DXVECTOR3 at(1, 1, 0);    // (8,8) to (24,24) once scaled
    m_Sprite->Draw(m_Texture, nullptr, nullptr, &at, 0xFFFFFFFF);
    m_Sprite->End();
    D3DVIEWPORT9 whole{ 0, 0, 64, 64, 0.0f, 1.0f };
    m_Device->SetViewport(&whole);
    EXPECT_EQ(Pixel(9, 9), 0u);              // left of the viewport
    EXPECT_EQ(Pixel(11, 9), 0xFF0000u);      // where the sprite is without a viewport
    EXPECT_EQ(Pixel(11, 22), 0x0000FFu);
    EXPECT_EQ(Pixel(21, 9), 0u);             // right of the viewport
}
