// The scenes of the gl device tests on the recording backend: the journal
// shows the calls and states that matter in their order, and clears, fills
// and copies leave their texels.
#include "tests/platform/d3d9/GraphicsTestDevice.h"

#include <gtest/gtest.h>

namespace
{
    // Vertex layout for kScreenFVF, in the order the FVF bits require: a pre-transformed position
    // with reciprocal w, one diffuse colour, and one 2D texture coordinate.
    struct ScreenVertex
    {
        float    x, y, z, rhw;
        D3DCOLOR color;
        float    u, v;
    };
    const uint32_t kScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    class RecordingScenesTest : public ::testing::Test
    {
    protected:
        // Every test runs on the recording backend. A failed Create stops the test with the
        // device's error text, so m_Device and m_Journal are only set after a successful Create.
        void SetUp() override
        {
            ASSERT_TRUE(m_Test.Create(EGraphicsBackend::kRecording)) << m_Test.Error();
            m_Device = m_Test.Device();
            m_Journal = m_Test.Journal();
        }

        void DrawRect(D3DCOLOR color)
        {
            // The -0.5 offsets put the strip's corners on pixel edges, so the two triangles cover
            // exactly the 64x64 pixels of a MakeTarget surface, with texture coordinates running
            // from 0 to 1.
            ScreenVertex v[4] = { { -0.5f, -0.5f, 0.5f, 1, color, 0, 0 }, { 63.5f, -0.5f, 0.5f, 1, color, 1, 0 },
                                  { -0.5f, 63.5f, 0.5f, 1, color, 0, 1 }, { 63.5f, 63.5f, 0.5f, 1, color, 1, 1 } };
            // The FVF is set inside DrawRect, so in the journal SetFVF comes after any state a
            // test set before calling it, which is the order the first test checks.
            m_Device->SetFVF(kScreenFVF);
            ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), S_OK);
        }

        // A single-level 64x64 A8R8G8B8 render-target texture in the default pool. A failed create
        // is only an EXPECT, so the caller can still get a null pointer back.
        IDirect3DTexture9* MakeTarget()
        {
            IDirect3DTexture9* texture = nullptr;
            EXPECT_EQ(m_Device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                              &texture, nullptr), S_OK);
            return texture;
        }

        // The fixture never releases m_Device or m_Journal; they are borrowed from m_Test.
        CGraphicsTestDevice m_Test;
        IDirect3DDevice9*   m_Device = nullptr;
        CGraphicsJournal*   m_Journal = nullptr;
    };
}

TEST_F(RecordingScenesTest, AnAlphaTestedTexturedQuadSetsItsStatesBeforeTheDraw)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    // Clearing the journal after the texture is created keeps the creation calls out of the
    // lookups below.
    m_Journal->Clear();
    m_Device->BeginScene();
    m_Device->SetTexture(0, texture);
    m_Device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    m_Device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    DrawRect(0xFFFFFFFF);
    m_Device->EndScene();
    int bound = m_Journal->Find("SetTexture", { 0, JournalObject(texture) });
    int tested = m_Journal->Find("SetRenderState", { D3DRS_ALPHATESTENABLE, 1 });
    int func = m_Journal->Find("SetRenderState", { D3DRS_ALPHAFUNC, D3DCMP_GREATER });
    int fvf = m_Journal->Find("SetFVF", { kScreenFVF });
    // The draw is matched on primitive type, primitive count and stride only; the vertex pointer
    // is not part of the match.
    int draw = m_Journal->Find("DrawPrimitiveUP", { D3DPT_TRIANGLESTRIP, 2, sizeof(ScreenVertex) });
    // InOrder needs the entries found above to stand in the journal in this order: texture, both
    // alpha states, FVF, then the draw.
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ bound, tested, func, fvf, draw })) << m_Journal->Dump();
    // The user-memory draw leaves stream 0 unbound.
    IDirect3DVertexBuffer9* stream = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
    uint32_t offset = 1, stride = 1;
    m_Device->GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_EQ(stream, nullptr);
    // The texture is unbound before Release so the device does not keep a reference to it past the
    // test.
    m_Device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(RecordingScenesTest, ARenderTargetIsFilledThenReadAsATexture)
{
    IDirect3DTexture9* target = MakeTarget();
    IDirect3DSurface9* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    IDirect3DSurface9* backBuffer = nullptr;
    // GetRenderTarget adds a reference to the current target. The scene switches back to it for
    // the sampling draw, and it is released at the end.
    m_Device->GetRenderTarget(0, &backBuffer);
    m_Journal->Clear();
    m_Device->BeginScene();
    m_Device->SetRenderTarget(0, surface);
    D3DRECT top{ 0, 0, 64, 16 };
    // The whole target is cleared to red, then the top 16 rows to green. ReadPixel(5, 5) falls in
    // the green band and ReadPixel(5, 40) falls below it, in red.
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    m_Device->Clear(1, &top, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    m_Device->SetRenderTarget(0, backBuffer);
    m_Device->SetTexture(0, target);
    DrawRect(0xFFFFFFFF);
    m_Device->EndScene();
    int intoTexture = m_Journal->Find("SetRenderTarget", { 0, JournalObject(surface) });
    // Only the partial clear is looked up, told apart from the full one by its rect count of 1 and
    // its colour.
    int cleared = m_Journal->Find("Clear", { 1, D3DCLEAR_TARGET, 0xFF00FF00 });
    int back = m_Journal->Find("SetRenderTarget", { 0, JournalObject(backBuffer) });
    int sampled = m_Journal->Find("SetTexture", { 0, JournalObject(target) });
    int draw = m_Journal->Find("DrawPrimitiveUP");
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ intoTexture, cleared, back, sampled, draw })) << m_Journal->Dump();
    EXPECT_EQ(m_Test.ReadPixel(5, 5, surface), 0xFF00FF00u);     // row 0 is the top
    EXPECT_EQ(m_Test.ReadPixel(5, 40, surface), 0xFFFF0000u);
    m_Device->SetTexture(0, nullptr);
    backBuffer->Release();
    surface->Release();
    target->Release();
}

TEST_F(RecordingScenesTest, TwoBoundTargetsAreClearedTogether)
{
    IDirect3DTexture9* first = MakeTarget();
    IDirect3DTexture9* second = MakeTarget();
    IDirect3DSurface9 *a = nullptr, *b = nullptr;
    first->GetSurfaceLevel(0, &a);
    second->GetSurfaceLevel(0, &b);
    m_Journal->Clear();
    m_Device->BeginScene();
    m_Device->SetRenderTarget(0, a);
    m_Device->SetRenderTarget(1, b);
    m_Device->SetRenderState(D3DRS_COLORWRITEENABLE1, D3DCOLORWRITEENABLE_RED);
    // The test expects the clear colour in both bound targets at (3, 3), even though target 1's
    // write mask is red only and a white quad is drawn afterwards. So on this backend neither the
    // mask nor the draw changes those texels.
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
    DrawRect(0xFFFFFFFF);
    m_Device->SetRenderTarget(1, nullptr);
    m_Device->EndScene();
    int second1 = m_Journal->Find("SetRenderTarget", { 1, JournalObject(b) });
    int mask = m_Journal->Find("SetRenderState", { D3DRS_COLORWRITEENABLE1, D3DCOLORWRITEENABLE_RED });
    int draw = m_Journal->Find("DrawPrimitiveUP");
    // Unbinding target 1 is matched as SetRenderTarget with a null object, recorded as 0.
    int unbound = m_Journal->Find("SetRenderTarget", { 1, 0 });
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ second1, mask, draw, unbound })) << m_Journal->Dump();
    EXPECT_EQ(m_Test.ReadPixel(3, 3, a), 0xFF123456u);
    EXPECT_EQ(m_Test.ReadPixel(3, 3, b), 0xFF123456u);
    a->Release();
    b->Release();
    first->Release();
    second->Release();
}

TEST_F(RecordingScenesTest, AMultisampledTargetIsResolvedWithStretchRect)
{
    IDirect3DSurface9* multisampled = nullptr;
    // Creates a 4-sample target; the two zeros are the multisample quality and the lockable flag.
    ASSERT_EQ(m_Device->CreateRenderTarget(64, 64, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, 0, &multisampled,
                                           nullptr), S_OK);
    IDirect3DTexture9* resolved = MakeTarget();
    IDirect3DSurface9* plain = nullptr;
    resolved->GetSurfaceLevel(0, &plain);
    m_Device->BeginScene();
    m_Device->SetRenderTarget(0, multisampled);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
    m_Device->EndScene();
    // Null rects resolve the whole multisampled surface into the whole single-sample level.
    ASSERT_EQ(m_Device->StretchRect(multisampled, nullptr, plain, nullptr, D3DTEXF_NONE), S_OK);
    // The other way round is refused: nothing resolves into a multisampled surface.
    EXPECT_EQ(m_Device->StretchRect(plain, nullptr, multisampled, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    // This test never clears the journal, so these lookups search every call made since SetUp.
    int clear = m_Journal->Find("Clear", { 0, D3DCLEAR_TARGET, 0xFF336699 });
    int resolve = m_Journal->Find("StretchRect", { JournalObject(multisampled), JournalObject(plain), D3DTEXF_NONE });
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ clear, resolve })) << m_Journal->Dump();
    EXPECT_EQ(m_Test.ReadPixel(10, 10, plain), 0xFF336699u);
    IDirect3DSurface9* backBuffer = nullptr;
    // The back buffer is bound again before the multisampled surface is released, so that surface
    // is no longer target 0.
    m_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    m_Device->SetRenderTarget(0, backBuffer);
    backBuffer->Release();
    plain->Release();
    resolved->Release();
    multisampled->Release();
}
