// The device on the gl backend, headless on a software renderer: scenes are
// drawn into 64 x 64 targets and their pixels read back.
#include "tests/platform/d3d9/GraphicsTestDevice.h"

#include "platform/system/Window.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Pre-transformed vertex whose fields follow kScreenFVF's order: position with reciprocal w,
    // diffuse colour, one texture coordinate pair. DrawPrimitiveUP reads it with stride
    // sizeof(ScreenVertex).
    struct ScreenVertex
    {
        float    x, y, z, rhw;
        D3DCOLOR color;
        float    u, v;
    };
    const uint32_t kScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    // Untransformed vertex with position and diffuse only, no normal, read through kClipFVF.
    struct ClipVertex
    {
        float    x, y, z;
        D3DCOLOR color;
    };
    const uint32_t kClipFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

    // Masks off alpha so colour checks compare red, green and blue only.
    const D3DCOLOR kRgb = 0x00FFFFFF;

    // Every test runs inside one scene opened in SetUp and closed in TearDown, against a cleared
    // black target; a test that presents must end and reopen the scene itself.
    class GlDeviceTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Test.Create(EGraphicsBackend::kGl)) << m_Test.Error();
            m_Device = m_Test.Device();
            // Checks that the gl backend was really created, not another one.
            ASSERT_STREQ(m_Device->GetBackendName(), "gl");
            // With lighting off, untransformed geometry, which has no normals, keeps its vertex
            // diffuse colour.
            m_Device->SetRenderState(D3DRS_LIGHTING, 0);
            m_Device->BeginScene();
            // Colour is cleared to opaque black and depth to 1.0, the far end, so depth-tested
            // draws at z 0.5 pass.
            m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        }

        void TearDown() override
        {
            // Null when SetUp failed before the device existed, in which case no scene was begun.
            if (m_Device)
                m_Device->EndScene();
        }

        // A screen-space rectangle; corners at -0.5 so each pixel takes exactly one texel.
        void DrawRect(float left, float top, float right, float bottom, D3DCOLOR color)
        {
            // Strip order top-left, top-right, bottom-left, bottom-right makes two triangles
            // covering the rectangle, with texture coordinates 0..1 across it. DrawRect(0, 0, 64,
            // 64) thus spreads a 2 x 2 texture at 32 x 32 pixels per texel.
            ScreenVertex v[4] = {
                { left - 0.5f, top - 0.5f, 0.5f, 1.0f, color, 0.0f, 0.0f },
                { right - 0.5f, top - 0.5f, 0.5f, 1.0f, color, 1.0f, 0.0f },
                { left - 0.5f, bottom - 0.5f, 0.5f, 1.0f, color, 0.0f, 1.0f },
                { right - 0.5f, bottom - 0.5f, 0.5f, 1.0f, color, 1.0f, 1.0f },
            };
            m_Device->SetFVF(kScreenFVF);
            // An ASSERT inside a helper only returns from the helper; the calling test goes on.
            ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), S_OK);
        }

        IDirect3DTexture9* MakeTexture(uint32_t width, uint32_t height, const D3DCOLOR* texels,
                                       D3DFORMAT format = D3DFMT_A8R8G8B8, uint32_t usage = 0,
                                       D3DPOOL pool = D3DPOOL_MANAGED)
        {
            IDirect3DTexture9* texture = nullptr;
            // EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a function
            // returning a value; a failed creation returns null.
            EXPECT_EQ(m_Device->CreateTexture(width, height, 1, usage, format, pool, &texture, nullptr), S_OK);
            // Render targets pass no texels and come back without being locked.
            if (!texture || !texels)
                return texture;
            D3DLOCKED_RECT locked;
            EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
            // Rows are copied one at a time because the locked pitch can exceed width x 4; the
            // copy assumes four bytes per texel.
            for (uint32_t y = 0; y < height; ++y)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels + y * width, width * 4);
            texture->UnlockRect(0);
            return texture;
        }

        IDirect3DSurface9* LevelOf(IDirect3DTexture9* texture)
        {
            IDirect3DSurface9* surface = nullptr;
            // GetSurfaceLevel adds a reference, so callers release the surface as well as the
            // texture.
            texture->GetSurfaceLevel(0, &surface);
            return surface;
        }

        D3DCOLOR Pixel(int x, int y, IDirect3DSurface9* target = nullptr) { return m_Test.ReadPixel(x, y, target); }

        CGraphicsTestDevice m_Test;
        IDirect3DDevice9*   m_Device = nullptr;
    };
}

TEST_F(GlDeviceTest, ATexturedQuadKeepsItsTexelsInPlaceAndDropsTheTransparentOne)
{
    // Top row: red, then a colour-keyed texel made transparent; bottom row: green, blue.
    const D3DCOLOR texels[4] = { 0xFFFF0000, 0x00FF00FF, 0xFF00FF00, 0xFF0000FF };
    IDirect3DTexture9* texture = MakeTexture(2, 2, texels);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
    m_Device->SetTexture(0, texture);
    // GREATER than 0 drops only the texel whose alpha is 0; the other three are opaque.
    m_Device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    m_Device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    m_Device->SetRenderState(D3DRS_ALPHAREF, 0);
    DrawRect(0, 0, 64, 64, 0xFFFFFFFF);
    // Each texel covers a 32 x 32 block: columns and rows 0..31 take the first, 32..63 the second.
    EXPECT_EQ(Pixel(10, 10) & kRgb, 0xFF0000u);
    EXPECT_EQ(Pixel(50, 10) & kRgb, 0x202020u);   // the keyed texel left the background
    EXPECT_EQ(Pixel(10, 50) & kRgb, 0x00FF00u);
    EXPECT_EQ(Pixel(50, 50) & kRgb, 0x0000FFu);
    EXPECT_EQ(Pixel(31, 31) & kRgb, 0xFF0000u);    // texel edges fall on pixel edges
    EXPECT_EQ(Pixel(32, 31) & kRgb, 0x202020u);
    m_Device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDeviceTest, ARenderTargetReadsTheRightWayUpAsATexture)
{
    IDirect3DTexture9* target = MakeTexture(64, 64, nullptr, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DSurface9* surface = LevelOf(target);
    IDirect3DSurface9* backBuffer = nullptr;
    m_Device->GetRenderTarget(0, &backBuffer);
    // Drawing goes into the texture's level 0; the back buffer is kept to be bound again
    // afterwards.
    m_Device->SetRenderTarget(0, surface);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    D3DRECT top{ 0, 0, 64, 16 };
    // Only the top 16 rows become green; rows 16..63 stay red.
    m_Device->Clear(1, &top, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    // Read straight from the target, green is at the top before any sampling.
    EXPECT_EQ(Pixel(5, 5, surface), 0xFF00FF00u);
    EXPECT_EQ(Pixel(5, 40, surface), 0xFFFF0000u);

    m_Device->SetRenderTarget(0, backBuffer);
    m_Device->SetTexture(0, target);
    DrawRect(0, 0, 64, 64, 0xFFFFFFFF);
    // Sampled as a texture onto the back buffer, green must still cover rows 0..15 and red start
    // at row 16, so the target is not read upside down.
    EXPECT_EQ(Pixel(5, 5) & kRgb, 0x00FF00u);
    EXPECT_EQ(Pixel(5, 15) & kRgb, 0x00FF00u);
    EXPECT_EQ(Pixel(5, 16) & kRgb, 0xFF0000u);
    EXPECT_EQ(Pixel(60, 60) & kRgb, 0xFF0000u);
    m_Device->SetTexture(0, nullptr);
    surface->Release();
    backBuffer->Release();
    target->Release();
}

TEST_F(GlDeviceTest, TwoTargetsAreWrittenByOneDrawWithTheirOwnMasks)
{
    IDirect3DTexture9* first = MakeTexture(64, 64, nullptr, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DTexture9* second = MakeTexture(64, 64, nullptr, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DSurface9* a = LevelOf(first);
    IDirect3DSurface9* b = LevelOf(second);
    m_Device->SetRenderTarget(0, a);
    // Both targets are bound together, so one Clear and one draw reach both.
    m_Device->SetRenderTarget(1, b);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Target 1 writes only red and alpha; target 0 keeps its full mask.
    m_Device->SetRenderState(D3DRS_COLORWRITEENABLE1, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA);
    DrawRect(8, 8, 24, 24, 0xFFC0A080);
    EXPECT_EQ(Pixel(10, 10, a), 0xFFC0A080u);
    // From 0xFFC0A080, target 1 keeps alpha FF and red C0, while green and blue stay at the
    // cleared 00.
    EXPECT_EQ(Pixel(10, 10, b), 0xFFC00000u);
    EXPECT_EQ(Pixel(40, 40, a), 0xFF000000u);   // both were cleared at once
    EXPECT_EQ(Pixel(40, 40, b), 0xFF000000u);
    // Target 1 is unbound before its surface is released.
    m_Device->SetRenderTarget(1, nullptr);
    a->Release();
    b->Release();
    first->Release();
    second->Release();
}

TEST_F(GlDeviceTest, AnInstancedDrawTakesEachInstancesOwnData)
{
    // Stream 0 carries per-vertex positions, stream 1 one colour per instance.
    const D3DVERTEXELEMENT9 elements[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0 },
        { 1, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0 },
        D3DDECL_END(),
    };
    // The corners span clip space -1..1 under the default identity transforms, so the quad covers
    // the whole target.
    const float corners[4][3] = { { -1, 1, 0.5f }, { 1, 1, 0.5f }, { -1, -1, 0.5f }, { 1, -1, 0.5f } };
    const D3DCOLOR colours[3] = { 0xFF100000, 0xFF002000, 0xFF000030 };
    // Two triangles, 0 1 2 and 2 1 3, share the edge between vertices 1 and 2.
    const uint16_t indices[6] = { 0, 1, 2, 2, 1, 3 };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexBuffer9* geometry = nullptr;
    IDirect3DVertexBuffer9* instances = nullptr;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    ASSERT_EQ(m_Device->CreateVertexDeclaration(elements, &declaration), S_OK);
    ASSERT_EQ(m_Device->CreateVertexBuffer(sizeof corners, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &geometry, nullptr), S_OK);
    ASSERT_EQ(m_Device->CreateVertexBuffer(sizeof colours, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &instances, nullptr), S_OK);
    ASSERT_EQ(m_Device->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indexBuffer, nullptr), S_OK);
    void* data = nullptr;
    geometry->Lock(0, 0, &data, 0);
    std::memcpy(data, corners, sizeof corners);
    geometry->Unlock();
    instances->Lock(0, 0, &data, D3DLOCK_DISCARD);
    std::memcpy(data, colours, sizeof colours);
    instances->Unlock();
    indexBuffer->Lock(0, 0, &data, 0);
    std::memcpy(data, indices, sizeof indices);
    indexBuffer->Unlock();

    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // Depth off and ONE + ONE blending make the three overlapping instances add up instead of
    // covering each other.
    m_Device->SetRenderState(D3DRS_ZENABLE, 0);
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    m_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    m_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    m_Device->SetVertexDeclaration(declaration);
    m_Device->SetStreamSource(0, geometry, 0, sizeof corners[0]);
    m_Device->SetStreamSource(1, instances, 0, sizeof(D3DCOLOR));
    // Stream 0 is replayed for 3 instances; stream 1 advances one colour per instance.
    m_Device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 3);
    m_Device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1);
    m_Device->SetIndices(indexBuffer);
    // 4 vertices and 2 triangles for each instance.
    ASSERT_EQ(m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), S_OK);
    // Frequencies go back to 1 so later draws are not instanced.
    m_Device->SetStreamSourceFreq(0, 1);
    m_Device->SetStreamSourceFreq(1, 1);
    // Three instances added up, each with its own colour on every vertex.
    EXPECT_EQ(Pixel(2, 2) & kRgb, 0x102030u);
    // 0x100000 + 0x002000 + 0x000030 = 0x102030, the same at both corners since every pixel
    // receives all three instances.
    EXPECT_EQ(Pixel(61, 61) & kRgb, 0x102030u);
    // Streams, indices and declaration are unbound before their objects are released.
    m_Device->SetStreamSource(0, nullptr, 0, 0);
    m_Device->SetStreamSource(1, nullptr, 0, 0);
    m_Device->SetIndices(nullptr);
    m_Device->SetVertexDeclaration(nullptr);
    indexBuffer->Release();
    instances->Release();
    geometry->Release();
    declaration->Release();
}

TEST_F(GlDeviceTest, AMultisampledTargetResolvesWithSoftenedEdges)
{
    IDirect3DSurface9* multisampled = nullptr;
    // A 4-sample target cannot be sampled as a texture in D3D9, so it is resolved into a plain
    // single-sample surface below.
    ASSERT_EQ(m_Device->CreateRenderTarget(64, 64, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, 0, &multisampled,
                                           nullptr), S_OK);
    IDirect3DTexture9* resolved = MakeTexture(64, 64, nullptr, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DSurface9* plain = LevelOf(resolved);
    IDirect3DSurface9* backBuffer = nullptr;
    m_Device->GetRenderTarget(0, &backBuffer);
    m_Device->SetRenderTarget(0, multisampled);
    // D3D9 requires a bound depth surface to match the target's multisample type, so none is
    // bound; the Clear below touches colour only.
    m_Device->SetDepthStencilSurface(nullptr);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The long edge runs from (64, 0) to (0, 61) and crosses row 20 near x = 64 - 64 x 20 / 61,
    // about 43, where partly covered pixels lie.
    ScreenVertex triangle[3] = {
        { 0.0f, 0.0f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0 },
        { 64.0f, 0.0f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0 },
        { 0.0f, 61.0f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0 },
    };
    m_Device->SetFVF(kScreenFVF);
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex));
    // StretchRect resolves the samples into the single-sample surface.
    ASSERT_EQ(m_Device->StretchRect(multisampled, nullptr, plain, nullptr, D3DTEXF_NONE), S_OK);
    // (5, 5) lies well inside the triangle and (60, 60) well outside it.
    EXPECT_EQ(Pixel(5, 5, plain) & kRgb, 0xFFFFFFu);
    EXPECT_EQ(Pixel(60, 60, plain) & kRgb, 0u);
    int softened = 0;
    // Row 20 is scanned for a red strictly between 0x10 and 0xF0, a mix of white and black that
    // only partial sample coverage gives.
    for (int x = 0; x < 64; ++x)
    {
        uint32_t red = (Pixel(x, 20, plain) >> 16) & 0xFF;
        softened += red > 0x10 && red < 0xF0 ? 1 : 0;
    }
    EXPECT_GE(softened, 1);
    // The back buffer is bound again before the surfaces are released.
    m_Device->SetRenderTarget(0, backBuffer);
    backBuffer->Release();
    plain->Release();
    resolved->Release();
    multisampled->Release();
}

TEST_F(GlDeviceTest, StageOperationsAndTheAlphaTestCombineTextureAndDiffuse)
{
    struct Case
    {
        uint32_t colorOp;
        uint32_t alphaFunc;
        D3DCOLOR diffuse;
        D3DCOLOR expected;    // 0 when the alpha test drops the pixel (the background is black)
    };
    // The texel is grey 0x80 with alpha FF. MODULATE gives 0x80 x FF8000, about 804000; SELECTARG1
    // takes the texel, SELECTARG2 the diffuse; MODULATE2X doubles 0x80 x 402000 back to about
    // 402000.
    const Case cases[] = {
        { D3DTOP_MODULATE, D3DCMP_ALWAYS, 0xFFFF8000, 0x804000 },
        { D3DTOP_SELECTARG1, D3DCMP_ALWAYS, 0xFFFF8000, 0x808080 },
        { D3DTOP_SELECTARG2, D3DCMP_ALWAYS, 0xFFFF8000, 0xFF8000 },
        { D3DTOP_MODULATE2X, D3DCMP_ALWAYS, 0xFF402000, 0x402000 },
        { D3DTOP_MODULATE, D3DCMP_GREATER, 0x40FFFFFF, 0 },          // alpha 0x40 (texture alpha x diffuse) fails
        { D3DTOP_MODULATE, D3DCMP_GREATER, 0xC0FFFFFF, 0x808080 },
    };
    const D3DCOLOR grey = 0xFF808080;
    IDirect3DTexture9* texture = MakeTexture(1, 1, &grey);
    m_Device->SetTexture(0, texture);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // With alpha modulated by diffuse, 0xFF x 0x40 = 0x40 fails GREATER than 0x80, while 0xFF x
    // 0xC0 = 0xC0 passes.
    m_Device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    for (const Case& c : cases)
    {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        m_Device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
        // The alpha test is on only for the cases with a real comparison.
        m_Device->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaFunc != D3DCMP_ALWAYS);
        m_Device->SetRenderState(D3DRS_ALPHAFUNC, c.alphaFunc);
        DrawRect(0, 0, 64, 64, c.diffuse);
        // A tolerance of 2 allows for rounding in the products.
        EXPECT_TRUE(ColorNear(Pixel(20, 20) & kRgb, c.expected, 2))
            << "op " << c.colorOp << " diffuse " << std::hex << c.diffuse << " gave " << Pixel(20, 20);
    }
    m_Device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDeviceTest, TransformedGeometryIsCulledByItsWindingAndFogged)
{
    // Identity transforms: positions are clip coordinates; view depth 0.5 with linear fog 0..1 halves the colour.
    const ClipVertex clockwise[3] = { { -1, 1, 0.5f, 0xFFFFFFFF }, { 1, 1, 0.5f, 0xFFFFFFFF }, { -1, -1, 0.5f, 0xFFFFFFFF } };
    // Same depth and colour, wound the other way, covering the bottom-right half of the target.
    const ClipVertex counter[3] = { { 1, -1, 0.5f, 0xFFFFFFFF }, { 1, 1, 0.5f, 0xFFFFFFFF }, { -1, -1, 0.5f, 0xFFFFFFFF } };
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_Device->SetFVF(kClipFVF);
    // The clockwise triangle covers the top-left half, the counter-clockwise one the bottom-right.
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(ClipVertex));
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(ClipVertex));
    EXPECT_EQ(Pixel(4, 4) & kRgb, 0xFFFFFFu);      // clockwise on screen: drawn
    EXPECT_EQ(Pixel(60, 60) & kRgb, 0u);           // counter-clockwise: culled by default

    float start = 0.0f, end = 1.0f;
    uint32_t startBits, endBits;
    // The fog start and end render states take a float's bits, hence the memcpy.
    std::memcpy(&startBits, &start, 4);
    std::memcpy(&endBits, &end, 4);
    m_Device->SetRenderState(D3DRS_FOGENABLE, 1);
    m_Device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    m_Device->SetRenderState(D3DRS_FOGCOLOR, 0xFF000000);
    m_Device->SetRenderState(D3DRS_FOGSTART, startBits);
    m_Device->SetRenderState(D3DRS_FOGEND, endBits);
    // Culling off lets the counter-clockwise triangle draw, and ALWAYS keeps depth from rejecting
    // it.
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(ClipVertex));
    // White fogged halfway toward black gives about 0x808080.
    EXPECT_TRUE(ColorNear(Pixel(60, 60) & kRgb, 0x808080, 2)) << std::hex << Pixel(60, 60);
}

TEST_F(GlDeviceTest, AnOcclusionQueryCountsThePixelsDrawn)
{
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(m_Device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), S_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // Every pixel drawn between BEGIN and END is counted.
    query->Issue(D3DISSUE_BEGIN);
    // A 10 x 5 rectangle is 50 pixels; with the -0.5 corners each pixel centre falls clearly
    // inside or outside.
    DrawRect(10, 10, 20, 15, 0xFFFFFFFF);
    query->Issue(D3DISSUE_END);
    uint32_t pixels = 0;
    HRESULT hr = S_FALSE;
    // GetData returns S_FALSE until the result is ready, so it is polled up to 1000 times 1 ms
    // apart; FLUSH makes the pending draw get submitted.
    for (int attempt = 0; attempt < 1000 && hr == S_FALSE; ++attempt)
    {
        hr = query->GetData(&pixels, sizeof pixels, D3DGETDATA_FLUSH);
        if (hr == S_FALSE)
            Sleep(1);
    }
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(pixels, 50u);
    query->Release();
}

TEST_F(GlDeviceTest, CompressedTexelsAndPresentation)
{
    // One DXT1 block: both end colours pure red in 5:6:5, every index 0.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    const uint8_t block[8] = { 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0 };
    // A 4 x 4 DXT1 level is a single 8-byte block, so one copy into pBits fills it whatever the
    // pitch.
    std::memcpy(locked.pBits, block, sizeof block);
    texture->UnlockRect(0);
    m_Device->SetTexture(0, texture);
    DrawRect(0, 0, 64, 64, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(30, 30) & kRgb, 0xFF0000u);
    m_Device->SetTexture(0, nullptr);
    texture->Release();
    // Present is called outside a scene, so the scene is ended first and reopened afterwards for
    // TearDown's EndScene.
    m_Device->EndScene();
    EXPECT_EQ(m_Device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    m_Device->BeginScene();
}
