// The Entity Tool's preview on the gl backend, judged by the pixels of its
// target: the chosen model (a box) is drawn into the cleared 256 x 256
// target round its middle, the zoom slider makes it bigger or smaller, the
// preview angle turns it, and the GUI's blending and depth states neither
// change the picture nor stay changed by it. The robot effect is the
// shipped one.
#include "tests/platform/d3d9/GraphicsTestDevice.h"

#include "editor/EditorViewports.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "entities/EntityDrawing.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "models/TextureBank.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ShippedFiles.h"
#include "ui/EditorServices.h"
#include "ui/EditorToolPanels.h"
#include "ui/GUI.h"
#include "ui/MenuPanelState.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Entity type whose first model slot the fixture swaps for the box and which the spawn-type
    // callback reports, so the preview draws the box.
    const int kModelType = 7;

    // What the drawn pixels of the target cover.
    struct Coverage
    {
        int count = 0;
        // Bounds start past any pixel so the first covered pixel sets all four; with nothing
        // covered they stay as is and count stays 0.
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
        // Pixels in row-major order, kEntityPreviewSize per row, as DrawPreview reads them.
        std::vector<D3DCOLOR> pixels;
    };

    class EditorEntityPreviewGl : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kGl, 64, 64)) << m_Device.Error();
            IDirect3DDevice9* device = m_Device.Device();
            // Both device pointers the engine reads are saved, then aimed at the test device;
            // TearDown restores them last.
            m_SavedDevice = g_pD3DDevice;
            m_SavedEngineDevice = g_Engine.m_D3D.m_pDevice;
            g_pD3DDevice = device;
            g_Engine.m_D3D.m_pDevice = device;
            // Copies the shipped robot shader and the files it includes into the test root so the
            // effect compiles from that path with its includes found.
            for (const char* shader : { "data/shaders/Common.fxh", "data/shaders/FogOfWar.fxh",
                                        "data/shaders/EntityPasses.fxh", "data/shaders/robots.shader" })
                m_Root.WriteFile(shader, ShippedFile(shader));
            ID3DXBuffer* errors = nullptr;
            const HRESULT hr = D3DXCreateEffectFromFileA(device, "data\\shaders\\robots.shader", nullptr, nullptr, 0,
                                                         nullptr, &m_pEffect, &errors);
            // The compiler's messages are copied out before the buffer is released, so the
            // assertion below can still print them.
            const std::string text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
            if (errors)
                errors->Release();
            ASSERT_EQ(hr, S_OK) << text;
            m_SavedEffect = pRobotsEffect;
            pRobotsEffect = m_pEffect;
            // The original slot is saved so TearDown can tell the fixture's box from it and put
            // the original back.
            m_SavedModel = pEntityModels[kModelType][0];
            pEntityModels[kModelType][0] = MakeBox(device);
            ASSERT_NE(pEntityModels[kModelType][0], nullptr);
            // Made only when absent; TearDown releases and nulls it either way.
            if (!g_pEntityVertexDeclaration)
                CreateEntityVertexDeclaration();
            // The depth surface the engine draws its pictures of entities with.
            ASSERT_EQ(device->CreateDepthStencilSurface(kEntityPreviewSize, kEntityPreviewSize, D3DFMT_D24S8,
                                                        D3DMULTISAMPLE_NONE, 0, true, &m_pDepth, nullptr), S_OK);
            m_SavedDepth = g_Engine.m_pProjectedZBuffer;
            // The engine draws its entity pictures with this depth surface, sized to the preview
            // target.
            g_Engine.m_pProjectedZBuffer = m_pDepth;
            // The model's maps: white wherever the texture bank has none.
            ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pWhite, nullptr), S_OK);
            D3DLOCKED_RECT locked;
            ASSERT_EQ(m_pWhite->LockRect(0, &locked, nullptr, 0), S_OK);
            *static_cast<uint32_t*>(locked.pBits) = 0xFFFFFFFF;
            m_pWhite->UnlockRect(0);
            m_SavedDefault = g_Engine.m_TextureBank.m_pDefaultTexture;
            g_Engine.m_TextureBank.m_pDefaultTexture = m_pWhite;
            // The scene reader hands back a default scene, so the drawing does not depend on any
            // game scene state.
            g_EntityDrawingServices.m_pfnReadScene = [](EntityPassScene* scene) { *scene = EntityPassScene(); };
            // Starts from the game's editor services and overrides only the spawn type, so the
            // preview picks kModelType.
            g_EditorServices = kGameEditorServices;
            g_EditorServices.m_pfnSpawnType = [] { return kModelType; };
            // Angle and zoom are globals the test changes; TearDown restores these values.
            m_SavedAngle = entityPreviewAngle;
            m_SavedZoom = entityPreviewZoom;
            // The scene begun here is ended in TearDown, so every draw of the test happens inside
            // it.
            device->BeginScene();
        }

        void TearDown() override
        {
            // Without a device (its creation failed) there is no scene to end.
            if (m_Device.Device())
                m_Device.Device()->EndScene();
            entityPreviewAngle = m_SavedAngle;
            entityPreviewZoom = m_SavedZoom;
            // Frees the preview target made while drawing, while the test device is still the
            // engine's.
            ReleasePreviewTexture();
            g_EditorServices = kGameEditorServices;
            g_EntityDrawingServices = kGameEntityDrawingServices;
            if (g_pEntityVertexDeclaration)
            {
                g_pEntityVertexDeclaration->Release();
                g_pEntityVertexDeclaration = nullptr;
            }
            // Only a box this fixture made is released and deleted; the saved model goes back into
            // the slot either way.
            if (pEntityModels[kModelType][0] != m_SavedModel)
            {
                pEntityModels[kModelType][0]->Release();
                delete pEntityModels[kModelType][0];
            }
            pEntityModels[kModelType][0] = m_SavedModel;
            g_Engine.m_pProjectedZBuffer = m_SavedDepth;
            if (m_pDepth)
                m_pDepth->Release();
            g_Engine.m_TextureBank.m_pDefaultTexture = m_SavedDefault;
            if (m_pWhite)
                m_pWhite->Release();
            pRobotsEffect = m_SavedEffect;
            if (m_pEffect)
                m_pEffect->Release();
            g_Engine.m_D3D.m_pDevice = m_SavedEngineDevice;
            g_pD3DDevice = m_SavedDevice;
            LoggedRootTest::TearDown();
        }

        // A box of one joint, 20 model units on each side, round the origin.
        CD3DSkinnedMesh* MakeBox(IDirect3DDevice9* device)
        {
            // Builds the model file in memory: one joint at the origin and a box from -10 to 10 on
            // each axis bound to it, written to bytes, loaded as if from the given path and turned
            // into a skinned mesh on the device.
            MS3DFileData file;
            const float offset[3] = { 0.0f, 0.0f, 0.0f };
            const int joint = CMS3DWriter::AddJoint(&file, "part0", "", offset);
            const float lo[3] = { -10.0f, -10.0f, -10.0f }, hi[3] = { 10.0f, 10.0f, 10.0f };
            CMS3DWriter::AddBox(&file, "box0", lo, hi, -1, joint);
            std::vector<uint8_t> bytes;
            CMS3DWriter::WriteMemory(file, &bytes);
            CMS3DXModel* model = new CMS3DXModel();
            // On a failed load the model is deleted and null returned, which SetUp's ASSERT_NE
            // reports.
            if (!model->LoadMemory(bytes.data(), bytes.size(), "data\\models\\PreviewBox.ms3d"))
            {
                delete model;
                return nullptr;
            }
            CD3DSkinnedMesh* mesh = new CD3DSkinnedMesh();
            if (FAILED(mesh->CreateFromMS3DXFile(model, device, -1, 0, 0)))
            {
                mesh->Release();
                return nullptr;
            }
            // Every map of every subset gets the same texture id.
            for (int s = 0; s < mesh->GetNumSubsets(); ++s)
                for (int m = 0; m < CD3DSkinnedMesh::kSubsetMaps; ++m)
                    mesh->m_TextureIds[s][m] = 4090;
            return mesh;
        }

        // The panel's drawing, then the target's pixels that are not the clear.
        Coverage DrawPreview()
        {
            const MenuPanel* panel = FindMenuPanel(64);
            // EXPECT rather than ASSERT because this function returns a Coverage; without the
            // panel or its sprites callback nothing is drawn.
            EXPECT_NE(panel, nullptr);
            if (panel && panel->sprites)
                panel->sprites(g_Engine.m_GUI, 0, 0, 0.0f, 0.0f);
            Coverage c;
            IDirect3DTexture9* target = EntityPreviewTexture();
            IDirect3DSurface9* surface = nullptr;
            // No target or no surface gives an empty Coverage (no pixels, count 0), which the
            // test's size assertion reports.
            if (!target || FAILED(target->GetSurfaceLevel(0, &surface)))
                return c;
            c.pixels = m_Device.ReadPixels(surface);
            surface->Release();
            for (int i = 0; i < static_cast<int>(c.pixels.size()); ++i)
            {
                // A zero pixel is the cleared background; any other value counts as covered.
                if (c.pixels[i] == 0)
                    continue;
                // Row-major: with a size of 256, i = 513 gives x = 1, y = 2.
                const int x = i % kEntityPreviewSize, y = i / kEntityPreviewSize;
                ++c.count;
                c.left = std::min(c.left, x);
                c.right = std::max(c.right, x);
                c.top = std::min(c.top, y);
                c.bottom = std::max(c.bottom, y);
            }
            return c;
        }

        CGraphicsTestDevice m_Device;
        ID3DXEffect*        m_pEffect = nullptr;

    private:
        ID3DXEffect*      m_SavedEffect = nullptr;
        IDirect3DTexture9* m_pWhite = nullptr;
        IDirect3DSurface9* m_pDepth = nullptr;
        IDirect3DSurface9* m_SavedDepth = nullptr;
        IDirect3DTexture9* m_SavedDefault = nullptr;
        IDirect3DDevice9* m_SavedDevice = nullptr;
        IDirect3DDevice9* m_SavedEngineDevice = nullptr;
        CD3DSkinnedMesh*  m_SavedModel = nullptr;
        float             m_SavedAngle = 0.0f, m_SavedZoom = 0.0f;
    };
}

TEST_F(EditorEntityPreviewGl, TheChosenModelFillsThePreviewAndTurnsAndZooms)
{
    entityPreviewAngle = 0.0f;
    // At this zoom the whole box sits inside the picture, as the bounds checks below require.
    entityPreviewZoom = 0.51f;
    const Coverage framed = DrawPreview();
    ASSERT_EQ(framed.pixels.size(), static_cast<size_t>(kEntityPreviewSize * kEntityPreviewSize));
    // Over 500 covered pixels means the box was drawn, fewer than all means it does not fill the
    // target.
    ASSERT_GT(framed.count, 500) << "the box is not in the preview";
    EXPECT_LT(framed.count, kEntityPreviewSize * kEntityPreviewSize);   // nor all of it
    // The covered box's middle must lie within 12 pixels of the target's centre on each axis.
    const int middleX = (framed.left + framed.right) / 2, middleY = (framed.top + framed.bottom) / 2;
    EXPECT_NEAR(middleX, kEntityPreviewSize / 2, 12);
    EXPECT_NEAR(middleY, kEntityPreviewSize / 2, 12);
    EXPECT_GT(framed.left, 0);   // the whole box inside the picture
    EXPECT_LT(framed.right, kEntityPreviewSize - 1);
    EXPECT_GT(framed.top, 0);
    EXPECT_LT(framed.bottom, kEntityPreviewSize - 1);

    entityPreviewZoom = 0.26f;   // the slider further right: a closer look
    const Coverage closer = DrawPreview();
    // A closer look must cover over half as much again: framed at 4000 pixels needs closer above
    // 6000.
    EXPECT_GT(closer.count, framed.count * 3 / 2);

    entityPreviewZoom = 0.51f;
    // Same zoom as the framed picture, so any change in covered pixels comes from the angle.
    entityPreviewAngle = 0.6f;
    const Coverage turned = DrawPreview();
    EXPECT_GT(turned.count, 500);
    // The GUI's own states (blending on, no depth test, no alpha written)
    // leave the picture as it is, and come back after it.
    IDirect3DDevice9* device = m_Device.Device();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    // Mask 7 is the red, green and blue write bits (1 + 2 + 4) with alpha's bit 8 left out.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
    const Coverage underTheGUI = DrawPreview();
    // The same pixels under these states show the preview sets its own states instead of
    // inheriting the GUI's.
    EXPECT_EQ(DifferingPixels(underTheGUI.pixels, turned.pixels), 0);
    // Each starting value differs from the one expected, so a state that was not read back fails
    // its check.
    uint32_t blend = 0, depth = 1, colours = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    device->GetRenderState(D3DRS_ZENABLE, &depth);
    device->GetRenderState(D3DRS_COLORWRITEENABLE, &colours);
    EXPECT_EQ(blend, 1u);
    EXPECT_EQ(depth, 0u);
    EXPECT_EQ(colours, 7u);

    int outline = 0;   // pixels covered in one picture and not in the other
    for (size_t i = 0; i < turned.pixels.size(); ++i)
        outline += (turned.pixels[i] == 0) != (framed.pixels[i] == 0) ? 1 : 0;
    EXPECT_GT(outline, 200) << "the angle does not turn the model";
}
