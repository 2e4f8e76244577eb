// The device on the recording backend: state defaults, resources, checks on
// draws, loss and reset, and what the journal shows of a scene.
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/platform/d3d9/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Matches D3DFVF_XYZRHW | D3DFVF_DIFFUSE: four floats then a D3DCOLOR, 20 bytes a vertex.
    struct ColorVertex
    {
        float    x, y, z, rhw;
        D3DCOLOR color;
    };
    const uint32_t kColorVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

    // Each test builds a fresh recording device, so state and resources never carry over from one
    // test to the next.
    class RecordingDeviceTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // An ASSERT in SetUp stops the test before its body runs, and Error() says why
            // creation failed.
            ASSERT_TRUE(m_Test.Create(EGraphicsBackend::kRecording)) << m_Test.Error();
            m_Device = m_Test.Device();
            m_Journal = m_Test.Journal();
            ASSERT_NE(m_Journal, nullptr);
        }

        // The value starts as 0xFFFFFFFF so a Get that writes nothing shows up as a mismatch
        // rather than a chance zero; the call's result is not checked.
        uint32_t RenderState(D3DRENDERSTATETYPE state)
        {
            uint32_t value = 0xFFFFFFFF;
            m_Device->GetRenderState(state, &value);
            return value;
        }

        CGraphicsTestDevice m_Test;
        IDirect3DDevice9*   m_Device = nullptr;
        CGraphicsJournal*   m_Journal = nullptr;
    };
}

TEST_F(RecordingDeviceTest, StartsWithTheCustomaryDefaults)
{
    EXPECT_STREQ(m_Device->GetBackendName(), "recording");
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_CCW);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), 1u);
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), D3DZB_TRUE);
    EXPECT_EQ(RenderState(D3DRS_COLORWRITEENABLE), 0xFu);
    EXPECT_EQ(RenderState(D3DRS_ALPHAFUNC), D3DCMP_ALWAYS);
    uint32_t op = 0;
    m_Device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, D3DTOP_MODULATE);
    m_Device->GetTextureStageState(1, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, D3DTOP_DISABLE);
    D3DVIEWPORT9 viewport;
    m_Device->GetViewport(&viewport);
    // 64x64 is the back buffer the test device makes; later tests read pixels up to 63 and refuse
    // viewports beyond it.
    EXPECT_EQ(viewport.Width, 64u);
    EXPECT_EQ(viewport.Height, 64u);
    D3DCAPS9 caps;
    m_Device->GetDeviceCaps(&caps);
    EXPECT_GE(D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion), 3u);
    EXPECT_GE(caps.NumSimultaneousRTs, 2u);
    // With POW2 clear, texture sizes need not be powers of two, which the 5x3 texture below relies
    // on.
    EXPECT_EQ(caps.TextureCaps & D3DPTEXTURECAPS_POW2, 0u);
}

TEST_F(RecordingDeviceTest, RefusesStatesOutsideItsTables)
{
    // Each call names the first entry past a table: the state count itself, sampler 16 and
    // transform 999.
    EXPECT_EQ(m_Device->SetRenderState(kD3DRenderStateCount, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->SetSamplerState(16, D3DSAMP_MINFILTER, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->SetTextureStageState(0, kD3DTextureStageStateCount, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->SetTransform(999, nullptr), D3DERR_INVALIDCALL);
    // X 10 plus width 64 reaches 74, past the 64-wide target.
    D3DVIEWPORT9 tooLarge{ 10, 10, 64, 64, 0.0f, 1.0f };
    EXPECT_EQ(m_Device->SetViewport(&tooLarge), D3DERR_INVALIDCALL);
}

TEST_F(RecordingDeviceTest, TexturesKeepTheirSizesLevelsAndLockedTexels)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(5, 3, 0, 0, D3DFMT_A16B16G16R16F, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    // Levels 0 asks for the whole chain, halving with the fraction dropped until 1x1.
    EXPECT_EQ(texture->GetLevelCount(), 3u);   // 5x3, 2x1, 1x1
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(1, &desc), S_OK);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Height, 1u);
    EXPECT_EQ(texture->GetLevelDesc(3, &desc), D3DERR_INVALIDCALL);

    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    // Five texels of four half floats, 8 bytes each.
    EXPECT_EQ(locked.Pitch, 5 * 8);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);   // already locked
    const uint16_t half[4] = { 0x3C00, 0x4000, 0x3800, 0x3C00 };                 // 1, 2, 0.5, 1
    // Texel (4, 2): row 2 starts at 2 * Pitch and column 4 at 4 * 8 bytes.
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + 2 * locked.Pitch + 4 * 8, half, sizeof half);
    ASSERT_EQ(texture->UnlockRect(0), S_OK);

    // Right and bottom are exclusive, so this rectangle holds only texel (4, 2), and the lock's
    // pBits points straight at it.
    RECT corner{ 4, 2, 5, 3 };
    ASSERT_EQ(texture->LockRect(0, &locked, &corner, D3DLOCK_READONLY), S_OK);
    EXPECT_EQ(std::memcmp(locked.pBits, half, sizeof half), 0);
    texture->UnlockRect(0);
    // Right 6 lies past width 5.
    RECT outside{ 4, 2, 6, 3 };
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    texture->Release();
}

TEST_F(RecordingDeviceTest, ObjectsAreReferenceCounted)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                      nullptr), S_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), S_OK);
    m_Device->SetTexture(0, texture);
    EXPECT_EQ(texture->AddRef(), 4u);   // creation, surface, bound stage, this one
    texture->Release();
    surface->Release();
    m_Device->SetTexture(0, nullptr);
    // With the surface and stage references gone, only the creation reference is left, and Release
    // reaching 0 shows nothing else holds the texture.
    EXPECT_EQ(texture->Release(), 0u);
}

// Four refusals: zero width, a render target in the managed pool, a block-compressed render target
// and an unknown format.
TEST_F(RecordingDeviceTest, RefusesTexturesItCannotMake)
{
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(m_Device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                      nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT, &texture,
                                      nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->CreateTexture(4, 4, 1, 0, 12345, D3DPOOL_MANAGED, &texture, nullptr), D3DERR_INVALIDCALL);
    // The out pointer must still be null after the refusals.
    EXPECT_EQ(texture, nullptr);
}

TEST_F(RecordingDeviceTest, ClearFillAndStretchLeaveTheirTexels)
{
    ASSERT_EQ(m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), S_OK);
    // ReadPixel returns 0xAARRGGBB, so the clear colour comes back unchanged.
    EXPECT_EQ(m_Test.ReadPixel(0, 0), 0xFF102030u);

    // This viewport covers only the bottom-right quarter of the 64x64 target.
    D3DVIEWPORT9 corner{ 32, 32, 32, 32, 0.0f, 1.0f };
    m_Device->SetViewport(&corner);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    EXPECT_EQ(m_Test.ReadPixel(31, 31), 0xFF102030u);   // Clear keeps to the viewport
    EXPECT_EQ(m_Test.ReadPixel(32, 32), 0xFFFF0000u);

    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(m_Device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &target, nullptr), S_OK);
    RECT left{ 0, 0, 4, 8 };
    // Whole target green, then columns 0 to 3 blue.
    m_Device->ColorFill(target, nullptr, 0xFF00FF00);
    m_Device->ColorFill(target, &left, 0xFF0000FF);
    IDirect3DSurface9* backBuffer = nullptr;
    m_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    // Null rectangles stretch the 8x8 target over the whole 64x64 back buffer, each source texel
    // covering 8x8; x = 0 comes from blue column 0 and x = 63 from green column 7, whatever the
    // clears left.
    ASSERT_EQ(m_Device->StretchRect(target, nullptr, backBuffer, nullptr, D3DTEXF_POINT), S_OK);
    EXPECT_EQ(m_Test.ReadPixel(0, 63), 0xFF0000FFu);
    EXPECT_EQ(m_Test.ReadPixel(63, 0), 0xFF00FF00u);
    RECT outside{ 0, 0, 9, 9 };
    // 9x9 reaches past the 8x8 target.
    EXPECT_EQ(m_Device->ColorFill(target, &outside, 0), D3DERR_INVALIDCALL);
    backBuffer->Release();
    target->Release();
}

TEST_F(RecordingDeviceTest, SettingTheFirstTargetResetsTheViewport)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(16, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                      nullptr), S_OK);
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    // Binding target 0 resets the viewport to the whole new target, 16x8.
    ASSERT_EQ(m_Device->SetRenderTarget(0, surface), S_OK);
    D3DVIEWPORT9 viewport;
    m_Device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 16u);
    EXPECT_EQ(viewport.Height, 8u);
    // Target 0 can never be empty, while target 1 may be unbound.
    EXPECT_EQ(m_Device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->SetRenderTarget(1, nullptr), S_OK);
    IDirect3DSurface9* back = nullptr;
    m_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // The back buffer is bound again before the texture is released, so the device is not left
    // drawing into it.
    m_Device->SetRenderTarget(0, back);
    back->Release();
    surface->Release();
    texture->Release();
}

TEST_F(RecordingDeviceTest, FvfCodesBecomePackedDeclarations)
{
    ASSERT_EQ(m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX3), S_OK);
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(m_Device->GetVertexDeclaration(&declaration), S_OK);
    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
    uint32_t count = 0;
    declaration->GetDeclaration(elements, &count);
    // Offsets add up as position 12, normal 12 and colour 4 bytes, then 8 for each texture pair:
    // 0, 12, 24, 28, 36, 44.
    ASSERT_EQ(count, 7u);   // position, normal, colour, three pairs, end
    struct Expected { uint16_t offset; uint8_t type, usage, index; };
    const Expected kExpected[] = {
        { 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0 },  { 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0 },
        { 24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0 },  { 28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0 },
        { 36, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1 }, { 44, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 2 },
    };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(elements[i].Offset, kExpected[i].offset) << i;
        EXPECT_EQ(elements[i].Type, kExpected[i].type) << i;
        EXPECT_EQ(elements[i].Usage, kExpected[i].usage) << i;
        EXPECT_EQ(elements[i].UsageIndex, kExpected[i].index) << i;
    }
    // D3DDECL_END marks the end with stream 0xFF.
    EXPECT_EQ(elements[6].Stream, 0xFF);
    uint32_t fvf = 0;
    m_Device->GetFVF(&fvf);
    // The code comes back as set: 0x2 + 0x10 + 0x40 + 0x300 = 0x352.
    EXPECT_EQ(fvf, 0x352u);
    declaration->Release();
}

TEST_F(RecordingDeviceTest, DrawsThatWouldReadPastTheirDataAreRefused)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    // Room for exactly three vertices.
    ASSERT_EQ(m_Device->CreateVertexBuffer(3 * sizeof(ColorVertex), D3DUSAGE_WRITEONLY, kColorVertexFVF,
                                           D3DPOOL_DEFAULT, &buffer, nullptr), S_OK);
    m_Device->BeginScene();
    EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);   // no declaration
    m_Device->SetFVF(kColorVertexFVF);
    m_Device->SetStreamSource(0, buffer, 0, sizeof(ColorVertex));
    // One triangle from vertex 0 reads vertices 0 to 2, all inside.
    EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), S_OK);
    // Starting at 1 needs vertex 3, one past the buffer.
    EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);
    // Two strip triangles need four vertices.
    EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);   // no indices

    ColorVertex vertices[3] = {};
    const uint16_t goodIndices[3] = { 0, 1, 2 };
    const uint16_t badIndices[3] = { 0, 1, 3 };
    EXPECT_EQ(m_Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, goodIndices, D3DFMT_INDEX16, vertices,
                                               sizeof(ColorVertex)), S_OK);
    // Index 3 is outside NumVertices 3 counted from MinVertexIndex 0.
    EXPECT_EQ(m_Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, badIndices, D3DFMT_INDEX16, vertices,
                                               sizeof(ColorVertex)), D3DERR_INVALIDCALL);
    m_Device->EndScene();
    buffer->Release();
}

TEST_F(RecordingDeviceTest, ASimulatedLossLastsUntilReset)
{
    m_Device->SetRenderState(D3DRS_LIGHTING, 0);
    // As the checks below show, the count 2 gives two DEVICELOST answers before the device reports
    // that it may be reset.
    m_Device->SimulateDeviceLoss(2);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Present is still refused until Reset.
    EXPECT_EQ(m_Device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = 32;
    params.BackBufferHeight = 16;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.EnableAutoDepthStencil = 1;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.Windowed = 1;
    // Reset takes the new 32x16 back buffer and must return every state to its default.
    ASSERT_EQ(m_Device->Reset(&params), S_OK);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), S_OK);
    EXPECT_EQ(m_Device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), 1u);   // states back to their defaults
    IDirect3DSurface9* back = nullptr;
    m_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);
    back->Release();
}

TEST_F(RecordingDeviceTest, OcclusionQueriesCountTheDrawsTheyEnclose)
{
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(m_Device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), S_OK);
    uint32_t visible = 99;
    EXPECT_EQ(query->GetData(&visible, sizeof visible, D3DGETDATA_FLUSH), D3DERR_INVALIDCALL);   // never issued
    ColorVertex vertices[3] = {};
    m_Device->SetFVF(kColorVertexFVF);
    m_Device->BeginScene();
    // A query with no draw inside it reports zero.
    query->Issue(D3DISSUE_BEGIN);
    query->Issue(D3DISSUE_END);
    ASSERT_EQ(query->GetData(&visible, sizeof visible, D3DGETDATA_FLUSH), S_OK);
    EXPECT_EQ(visible, 0u);
    query->Issue(D3DISSUE_BEGIN);
    // Only a non-zero count is required, though the triangle's vertices are all zero.
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, sizeof(ColorVertex));
    query->Issue(D3DISSUE_END);
    m_Device->EndScene();
    ASSERT_EQ(query->GetData(&visible, sizeof visible, D3DGETDATA_FLUSH), S_OK);
    EXPECT_GT(visible, 0u);
    query->Release();
}

TEST_F(RecordingDeviceTest, TheJournalShowsAnInstancedSceneInOrder)
{
    IDirect3DVertexBuffer9* geometry = nullptr;
    IDirect3DVertexBuffer9* instances = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    // Geometry is 4 vertices of 20 bytes (float3 and float2), instances 3 of 8 bytes (one float2),
    // indices six 16-bit values.
    ASSERT_EQ(m_Device->CreateVertexBuffer(4 * 20, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &geometry, nullptr), S_OK);
    ASSERT_EQ(m_Device->CreateVertexBuffer(3 * 8, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                           &instances, nullptr), S_OK);
    ASSERT_EQ(m_Device->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices,
                                          nullptr), S_OK);
    const D3DVERTEXELEMENT9 elements[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
        { 1, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
        D3DDECL_END(),
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(m_Device->CreateVertexDeclaration(elements, &declaration), S_OK);
    // Clearing after setup leaves only the scene's calls for Find to search.
    m_Journal->Clear();

    m_Device->BeginScene();
    m_Device->SetVertexDeclaration(declaration);
    m_Device->SetStreamSource(0, geometry, 0, 20);
    // Stream 0 is indexed geometry drawn 3 times; stream 1 moves on one element per instance.
    m_Device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 3);
    m_Device->SetStreamSource(1, instances, 0, 8);
    m_Device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1);
    m_Device->SetIndices(indices);
    ASSERT_EQ(m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), S_OK);
    // Both frequencies go back to 1 after the draw, so later draws see plain streams.
    m_Device->SetStreamSourceFreq(0, 1);
    m_Device->SetStreamSourceFreq(1, 1);
    m_Device->EndScene();

    int declared = m_Journal->Find("SetVertexDeclaration", { JournalObject(declaration) });
    int indexed = m_Journal->Find("SetStreamSourceFreq", { 0, D3DSTREAMSOURCE_INDEXEDDATA | 3 });
    int instanced = m_Journal->Find("SetStreamSourceFreq", { 1, D3DSTREAMSOURCE_INSTANCEDATA | 1 });
    int draw = m_Journal->Find("DrawIndexedPrimitive", { D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2 });
    // Searching from the draw finds the restoring call after it, not any earlier one.
    int restored = m_Journal->Find("SetStreamSourceFreq", { 0, 1 }, draw);
    // InOrder requires the positions to rise; Dump prints the whole journal when they do not.
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ declared, indexed, draw, restored })) << m_Journal->Dump();
    // The instanced stream's frequency is checked only against the draw, since its order against
    // stream 0's is not required.
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ instanced, draw })) << m_Journal->Dump();
    // A frequency of 0 is refused.
    EXPECT_EQ(m_Device->SetStreamSourceFreq(0, 0), D3DERR_INVALIDCALL);
    declaration->Release();
    indices->Release();
    instances->Release();
    geometry->Release();
}

TEST_F(RecordingDeviceTest, IndexedDrawsRefuseIndicesPastTheBoundVertices)
{
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    // Four vertices, so base plus each drawn index must lie in 0 to 3.
    ASSERT_EQ(m_Device->CreateVertexBuffer(4 * sizeof(ColorVertex), 0, kColorVertexFVF, D3DPOOL_MANAGED, &vertices,
                                           nullptr), S_OK);
    ASSERT_EQ(m_Device->CreateIndexBuffer(6 * sizeof(uint16_t), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices,
                                          nullptr), S_OK);
    // Rewrites all six indices through a lock before each case.
    auto write = [&](std::initializer_list<uint16_t> values) {
        void* data = nullptr;
        indices->Lock(0, 0, &data, 0);
        std::memcpy(data, values.begin(), values.size() * sizeof(uint16_t));
        indices->Unlock();
    };
    m_Device->BeginScene();
    m_Device->SetFVF(kColorVertexFVF);
    m_Device->SetStreamSource(0, vertices, 0, sizeof(ColorVertex));
    m_Device->SetIndices(indices);
    struct Case { std::initializer_list<uint16_t> values; int32_t base; uint32_t start, primitives; HRESULT result; };
    // Each case draws from base, MinIndex 0 and four vertices; with base 1 the indices 0, 1, 2
    // reach vertices 1 to 3, while index 3 reaches 4, one past the buffer.
    const Case kCases[] = {
        { { 0, 1, 2, 2, 1, 3 }, 0, 0, 2, S_OK },
        { { 0, 1, 2, 2, 1, 4 }, 0, 0, 2, D3DERR_INVALIDCALL },   // vertex 4 of 4
        { { 0, 1, 2, 2, 1, 4 }, 0, 3, 1, D3DERR_INVALIDCALL },   // in the triangle drawn
        { { 0, 1, 2, 2, 1, 9 }, 0, 0, 1, S_OK },                 // only in the triangle not drawn
        { { 0, 1, 2, 0, 1, 2 }, 1, 0, 2, S_OK },                 // the base moves 2 to 3
        { { 0, 1, 2, 0, 1, 3 }, 1, 0, 2, D3DERR_INVALIDCALL },
        { { 1, 2, 3, 1, 2, 3 }, -1, 0, 2, S_OK },
        { { 0, 1, 2, 0, 1, 2 }, -1, 0, 2, D3DERR_INVALIDCALL },  // the base moves 0 below the buffer
    };
    for (const Case& c : kCases)
    {
        write(c.values);
        // A new capture in each pass counts only the log lines of this case's draw.
        fixtures::LogCapture log;
        EXPECT_EQ(m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.base, 0, 4, c.start, c.primitives), c.result)
            << "index " << c.values.begin()[5] << " base " << c.base << " start " << c.start;
        // A refusal must log exactly one line, and a draw that passes none.
        EXPECT_EQ(log.Count(), c.result == S_OK ? 0u : 1u);
    }
    m_Device->EndScene();
    // Both are unbound before release, so the device holds neither buffer when it is freed.
    m_Device->SetIndices(nullptr);
    m_Device->SetStreamSource(0, nullptr, 0, 0);
    indices->Release();
    vertices->Release();
}

// An element no vertex program can read is refused with a log line, never dropped.
TEST_F(RecordingDeviceTest, DeclarationsWithElementsNoProgramReadsAreRefused)
{
    struct Case
    {
        const char*       what;
        D3DVERTEXELEMENT9 element;
        bool              accepted;
    };
    // Each case's element sits at offset 12 after a position, so only that element decides the
    // result.
    const Case cases[] = {
        { "texture coordinates 7", { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 7 }, true },
        { "second colour", { 0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 1 }, true },
        { "half floats", { 0, 12, D3DDECLTYPE_FLOAT16_4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 }, true },
        { "point size", { 0, 12, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_PSIZE, 0 }, false },
        { "fog", { 0, 12, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_FOG, 0 }, false },
        { "second position", { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1 }, false },
        { "second normal", { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 1 }, false },
        { "texture coordinates 8", { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 8 },
          false },
        { "packed normal", { 0, 12, D3DDECLTYPE_DEC3N, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 }, false },
        { "packed unsigned", { 0, 12, D3DDECLTYPE_UDEC3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 }, false },
        { "position twice", { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 }, false },
    };
    for (const Case& c : cases)
    {
        // The same position element always comes first; only the case's element changes.
        const D3DVERTEXELEMENT9 elements[] = {
            { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 }, c.element, D3DDECL_END() };
        fixtures::LogCapture log;
        IDirect3DVertexDeclaration9* declaration = nullptr;
        HRESULT hr = m_Device->CreateVertexDeclaration(elements, &declaration);
        EXPECT_EQ(SUCCEEDED(hr), c.accepted) << c.what;
        // A refused call must leave the out pointer null.
        EXPECT_EQ(declaration != nullptr, c.accepted) << c.what;
        EXPECT_EQ(log.Count(), c.accepted ? 0u : 1u) << c.what;
        if (declaration)
            declaration->Release();
    }
}

// An FVF whose point size per vertex no program reads is refused with a log
// line; the FVF bound before stays, so later draws keep their layout.
TEST_F(RecordingDeviceTest, FvfWithAPointSizePerVertexIsRefused)
{
    struct Case
    {
        uint32_t fvf;
        bool     accepted;
    };
    const Case cases[] = {
        { D3DFVF_XYZ | D3DFVF_PSIZE, false },
        { D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_TEX1, false },
        { D3DFVF_XYZRHW | D3DFVF_PSIZE | D3DFVF_DIFFUSE, false },
        { D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, true },
    };
    const uint32_t kBefore = D3DFVF_XYZ | D3DFVF_DIFFUSE;
    for (const Case& c : cases)
    {
        // kBefore is bound again before each case, so a refusal can be told apart by what stays
        // bound.
        ASSERT_EQ(m_Device->SetFVF(kBefore), S_OK);
        fixtures::LogCapture log;
        EXPECT_EQ(SUCCEEDED(m_Device->SetFVF(c.fvf)), c.accepted) << std::hex << c.fvf;
        EXPECT_EQ(log.Count(), c.accepted ? 0u : 1u) << std::hex << c.fvf;
        uint32_t bound = 0;
        ASSERT_EQ(m_Device->GetFVF(&bound), S_OK);
        // A refused code leaves kBefore bound.
        EXPECT_EQ(bound, c.accepted ? c.fvf : kBefore) << std::hex << c.fvf;
        IDirect3DVertexDeclaration9* declaration = nullptr;
        ASSERT_EQ(m_Device->GetVertexDeclaration(&declaration), S_OK);
        ASSERT_NE(declaration, nullptr);
        // One slot more than MAXD3DDECLLENGTH, so a full declaration and its end element fit.
        D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH + 1];
        uint32_t count = 0;
        ASSERT_EQ(declaration->GetDeclaration(elements, &count), S_OK);
        // Whichever code stays bound, its declaration must hold no point-size element.
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_NE(elements[i].Usage, D3DDECLUSAGE_PSIZE) << std::hex << c.fvf;
        declaration->Release();
    }
}
