// The imposters on the gl backend: an entity's picture is drawn into its
// cell of the atlas (its silhouette in the cell's middle, the cell's border
// left clear), and the world sprite pass puts that picture on screen at the
// entity's place, nothing beside it.
#include "render/ImposterSystem.h"

#include "engine/GameEngine.h"
#include "platform/d3d9/D3DXEffect.h"
#include "render/DeferredParticles.h"
#include "render/WorldSprites.h"
#include "tests/render/HDRTestFrame.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    const int32_t     kSlot = 37;   // record 37 owns column 1, row 5 of the atlas
    const int         kCellX = 1 * 64, kCellY = 5 * 64;
    const D3DXVECTOR3 kEntityAt(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 kEye(0.0f, 2.0f, -8.0f);

    bool GetEntity(int32_t slot, ImposterEntity* out)
    {
        if (slot != kSlot)
            return false;
        out->position = kEntityAt;
        out->size = 10.0f;
        out->cameraDistance = 3000.0f;
        out->type = 6;
        out->physicsType = 2;
        out->rootInView = true;
        out->pastModelReach = true;
        return true;
    }

    struct ColouredPoint
    {
        float    x, y, z;
        D3DCOLOR colour;
    };

    // The picture's texels as the entity effect would leave them in the
    // atlas (RGBE8, the exponent in alpha).
    D3DCOLOR s_PictureTexel = 0;

    // A stand-in that leaves exactly s_PictureTexel, alpha too, in the
    // middle half of the current cell (a fixed-function draw keeps no vertex
    // alpha).
    void FillCellMiddle(int32_t, int32_t, const D3DXVECTOR3&)
    {
        D3DVIEWPORT9 cell = {};
        g_pD3DDevice->GetViewport(&cell);
        const int32_t left = static_cast<int32_t>(cell.X + cell.Width / 4);
        const int32_t top = static_cast<int32_t>(cell.Y + cell.Height / 4);
        const D3DRECT middle = { left, top, left + static_cast<int32_t>(cell.Width / 2),
                                 top + static_cast<int32_t>(cell.Height / 2) };
        g_pD3DDevice->Clear(1, &middle, D3DCLEAR_TARGET, s_PictureTexel, 1.0f, 0);
    }

    // The entity's stand-in: an upright white square five units wide at the
    // point the picture's camera looks at, drawn with the camera it set.
    void DrawSquare(int32_t, int32_t, const D3DXVECTOR3& at)
    {
        const float h = 2.5f;
        const ColouredPoint square[4] = {
            { at.x - h, at.y - h, at.z, 0xFFFFFFFF }, { at.x - h, at.y + h, at.z, 0xFFFFFFFF },
            { at.x + h, at.y - h, at.z, 0xFFFFFFFF }, { at.x + h, at.y + h, at.z, 0xFFFFFFFF },
        };
        IDirect3DDevice9* device = g_pD3DDevice;
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetRenderState(D3DRS_LIGHTING, 0);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetTexture(0, nullptr);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(ColouredPoint));
    }
    bool NotMainMenu() { return false; }

    class ImposterGl : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Frame.Ready()) << m_Frame.Error();
            WriteShippedShaders(m_Frame.Root(), { "DeferredParticles.shader", "Common.fxh" });
            g_ImposterServices = { &GetEntity, &DrawSquare, &NotMainMenu };
            ASSERT_TRUE(g_ImposterRenderTexture[0].Init());
            g_ImposterSystem.AllocImposters();
            m_SavedEffect = gpParticleEffect;
            m_SavedInputs = g_WorldSpriteInputs;
        }
        void TearDown() override
        {
            if (gpParticleEffect && gpParticleEffect != m_SavedEffect)
                gpParticleEffect->Release();
            gpParticleEffect = m_SavedEffect;
            g_WorldSpriteInputs = m_SavedInputs;
            g_ImposterSystem.Release();
            g_ImposterRenderTexture[0].Release();
            g_ImposterServices = kGameImposterServices;
        }

        // The screen's camera, in the device and in the frame's matrices.
        void LookAtTheEntity()
        {
            const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
            D3DXMatrixLookAtLH(&g_matView, &kEye, &kEntityAt, &up);
            D3DXMatrixPerspectiveFovLH(&g_matProjection, 1.0f, 1.0f, 0.5f, 500.0f);
            m_Frame.Device()->SetTransform(D3DTS_VIEW, &g_matView);
            m_Frame.Device()->SetTransform(D3DTS_PROJECTION, &g_matProjection);
            g_Engine.m_vViewPosition = -kEye;
        }

        CHDRTestFrame     m_Frame{ EGraphicsBackend::kGl };
        ID3DXEffect*      m_SavedEffect = nullptr;
        WorldSpriteInputs m_SavedInputs;
    };
}

TEST_F(ImposterGl, ThePictureFillsItsCellsMiddleAndDrawsAtTheEntitysPlace)
{
    ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
    LookAtTheEntity();
    IDirect3DDevice9* device = m_Frame.Device();
    device->BeginScene();
    UpdateImposters(&g_ImposterSystem, 0);
    device->EndScene();
    ASSERT_EQ(g_ImposterSystem.m_iPrimitiveCount, 2) << "one quad, of the one entity";

    const std::vector<D3DCOLOR> atlas = m_Frame.Test().ReadPixels(g_ImposterRenderTexture[0].m_pTextureSurf);
    ASSERT_EQ(atlas.size(), static_cast<size_t>(2048 * 2048));
    auto cell = [&](int x, int y) { return atlas[static_cast<size_t>(kCellY + y) * 2048 + kCellX + x]; };
    EXPECT_EQ(cell(32, 32) >> 24, 0xFFu) << "the silhouette in the cell's middle";
    EXPECT_EQ(cell(32, 32) & 0x00FFFFFF, 0x00FFFFFFu);
    for (int i = 0; i < 64; i += 9)
        for (const auto& [x, y] : { std::pair{ i, 0 }, std::pair{ i, 63 }, std::pair{ 0, i }, std::pair{ 63, i } })
            EXPECT_EQ(cell(x, y), 0u) << "the border clear at (" << x << ", " << y << ")";

    gpParticleEffect = nullptr;
    g_Engine.m_Package.LoadEffect("data\\shaders\\DeferredParticles.shader", &gpParticleEffect);
    ASSERT_NE(gpParticleEffect, nullptr);
    g_WorldSpriteInputs.impostersOff = false;
    g_WorldSpriteInputs.fogCutoffDistance = 100000.0f;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    RenderImposterSprites(0, false);
    device->EndScene();
    D3DXVECTOR3 onScreen;
    const D3DVIEWPORT9 screen = { 0, 0, 64, 64, 0.0f, 1.0f };
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXVec3Project(&onScreen, &kEntityAt, &screen, &g_matProjection, &g_matView, &identity);
    const int x = static_cast<int>(onScreen.x), y = static_cast<int>(onScreen.y);
    EXPECT_NE(m_Frame.Test().ReadPixel(x, y) & 0x00FFFFFF, 0u) << "the picture at the entity's place (" << x << ", " << y << ")";
    for (const auto& [bx, by] : { std::pair{ 2, 2 }, std::pair{ 61, 2 }, std::pair{ 2, 61 }, std::pair{ 61, 61 } })
        EXPECT_EQ(m_Frame.Test().ReadPixel(bx, by) & 0x00FFFFFF, 0u) << "nothing at (" << bx << ", " << by << ")";
}

// The entity effect writes its pictures in RGBE8, so the atlas's alpha is an
// exponent: a dark picture (alpha under one half) is still a picture, and it
// is drawn with its own colour. (The screen keeps no alpha, so the drawn
// exponent cannot be read back; the mantissa can, and equal mantissas here
// mean equal colours, the exponent of each row's colour being its texel's.)
TEST_F(ImposterGl, ADarkPictureInTheAtlasIsDrawnWithItsColour)
{
    struct Case
    {
        D3DCOLOR texel;      // mantissa grey and exponent + 128 in alpha
        uint32_t mantissa;   // the grey drawn on screen
    };
    const Case kCases[] = {
        { 0x7F808080, 0x80 },   // 0.25: alpha 127, under one half
        { 0x7EC0C0C0, 0xC0 },   // 0.1875
        { 0x80C0C0C0, 0xC0 },   // 0.75: alpha 128
    };
    ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
    IDirect3DDevice9* device = m_Frame.Device();
    gpParticleEffect = nullptr;
    g_Engine.m_Package.LoadEffect("data\\shaders\\DeferredParticles.shader", &gpParticleEffect);
    ASSERT_NE(gpParticleEffect, nullptr);
    g_WorldSpriteInputs.impostersOff = false;
    g_WorldSpriteInputs.fogCutoffDistance = 100000.0f;
    g_ImposterServices.m_pfnRenderImposterPicture = &FillCellMiddle;
    for (const Case& c : kCases)
    {
        s_PictureTexel = c.texel;
        g_ImposterSystem.AllocImposters();   // every record due for a new picture
        LookAtTheEntity();
        device->BeginScene();
        UpdateImposters(&g_ImposterSystem, 0);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
        RenderImposterSprites(0, false);
        device->EndScene();
        D3DXVECTOR3 at;
        const D3DVIEWPORT9 screen = { 0, 0, 64, 64, 0.0f, 1.0f };
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        D3DXVec3Project(&at, &kEntityAt, &screen, &g_matProjection, &g_matView, &identity);
        const D3DCOLOR pixel = m_Frame.Test().ReadPixel(static_cast<int>(at.x), static_cast<int>(at.y));
        const int grey = static_cast<int>((pixel >> 8) & 0xFF);
        EXPECT_NEAR(grey, static_cast<int>(c.mantissa), 2)
            << std::hex << c.texel << " drawn as " << pixel << " at the entity's place";
    }
}
