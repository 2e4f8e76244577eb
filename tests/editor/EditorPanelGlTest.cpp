// The editor's four-view panel and menu bar on the gl backend, judged by the
// pixels: the three orthographic quarters are cleared to the views' grey
// while the perspective quarter keeps the frame under it, black separators
// run along the middle, an entity placed in the world shows in the Top view
// where its position projects, a shown trigger's name is written at its
// place with the views' titles kept, the Entity Tool shows its type at the
// picked point, and the menu bar's "File" box sits at the top-left corner in
// its grey.
#include "tests/platform/d3d9/GraphicsTestDevice.h"

#include "editor/EditorMenuBar.h"
#include "editor/EditorSprites.h"
#include "editor/EditorTools.h"
#include "editor/EditorViewports.h"
#include "editor/WorldEditor.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/D3DXSprite.h"
#include "tests/support/ShippedFiles.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"
#include "ui/GUI.h"
#include "world/WorldPicking.h"
#include "world/WorldTriggers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    const int      kScreen = 256;
    const D3DCOLOR kUnder = 0xFF603020;   // what the HDR frame left in the perspective quarter
    const D3DCOLOR kViewGrey = 0xFF323232;

    int Channel(D3DCOLOR c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
    bool Near(D3DCOLOR a, D3DCOLOR b)
    {
        for (int shift : { 0, 8, 16 })
            if (std::abs(Channel(a, shift) - Channel(b, shift)) > 3)
                return false;
        return true;
    }

    // A house of one joint on the device: a box 40 model units wide and 60
    // high (9 by 13.5 world units at the editor's scale).
    CD3DSkinnedMesh* MakeHouse(IDirect3DDevice9* device)
    {
        MS3DFileData file;
        const float colour[4] = { 1, 1, 1, 1 };
        const int material = CMS3DWriter::AddMaterial(&file, "house", "house_c.tga", colour);
        const float offset[3] = { 0.0f, 0.0f, 0.0f };
        const int joint = CMS3DWriter::AddJoint(&file, "Bip01", "", offset);
        const float lo[3] = { -20.0f, 0.0f, -20.0f }, hi[3] = { 20.0f, 60.0f, 20.0f };
        CMS3DWriter::AddBox(&file, "Bip01", lo, hi, material, joint);
        file.hasVertexExtras = true;
        file.animation = { 30.0f, 0.0f, 1 };
        std::vector<uint8_t> bytes;
        CMS3DWriter::WriteMemory(file, &bytes);
        CMS3DXModel* model = new CMS3DXModel();
        if (!model->LoadMemory(bytes.data(), bytes.size(), "data\\models\\House.ms3d"))
        {
            delete model;
            return nullptr;
        }
        CD3DSkinnedMesh* mesh = new CD3DSkinnedMesh;
        mesh->CreateFromMS3DXFile(model, device, -1, 0, 0);
        return mesh;
    }

    class EditorPanelGl : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kGl, kScreen, kScreen)) << m_Device.Error();
            WorldHarnessSettings settings;
            settings.m_bPhysics = false;
            m_pHarness = std::make_unique<CWorldHarness>(settings);
            ASSERT_TRUE(m_pHarness->Ready());
            m_pHarness->MakeRulesDescriptionList();
            m_pHarness->Root().WriteFile("data/shaders/editor.shader", ShippedShader("editor.shader"));
            m_pHarness->Root().WriteFile("data/shaders/Common.fxh", ShippedShader("Common.fxh"));
            IDirect3DDevice9* device = m_Device.Device();
            m_SavedMode = g_DisplayModes[g_Engine.m_DisplayModeIndex < 0 ? 0 : g_Engine.m_DisplayModeIndex];
            g_DisplayModes[g_Engine.m_DisplayModeIndex < 0 ? 0 : g_Engine.m_DisplayModeIndex] = DisplayMode{ kScreen, kScreen };
            m_SavedDevice = g_Engine.m_D3D.m_pDevice;
            m_SavedGlobalDevice = g_pD3DDevice;
            m_SavedSprite = g_Engine.m_pSprite;
            m_SavedReference = g_pReferenceTexture;
            m_SavedFont = g_Engine.m_GUI.titleFont;
            ASSERT_EQ(D3DXCreateSprite(device, &m_pSprite), S_OK);
            g_Engine.m_D3D.m_pDevice = device;
            g_pD3DDevice = device;
            g_Engine.m_pSprite = m_pSprite;
            g_pReferenceTexture = White();
            m_Font.InitDeviceObjects(device);
            g_Engine.m_GUI.titleFont = &m_Font;
            m_SavedViews = g_EditorViews;
            m_SavedSwitches = g_EditorSwitches;
            g_EditorSwitches = EditorSwitches{};
            g_WorldEditorActive = 1;
            g_CursorPick.m_vPoint = D3DXVECTOR3(-9999.0f, -9999.0f, -9999.0f);
            g_CursorPick.m_Entity = -1;
        }

        void TearDown() override
        {
            g_WorldEditorActive = 0;
            g_EditorViews = m_SavedViews;
            g_EditorSwitches = m_SavedSwitches;
            ReleaseEditorShading();
            m_Font.DeleteDeviceObjects();
            g_Engine.m_GUI.titleFont = m_SavedFont;
            if (g_pReferenceTexture)
                g_pReferenceTexture->Release();
            if (m_pSprite)
                m_pSprite->Release();
            g_pReferenceTexture = m_SavedReference;
            g_Engine.m_pSprite = m_SavedSprite;
            g_Engine.m_D3D.m_pDevice = m_SavedDevice;
            g_pD3DDevice = m_SavedGlobalDevice;
            g_DisplayModes[g_Engine.m_DisplayModeIndex < 0 ? 0 : g_Engine.m_DisplayModeIndex] = m_SavedMode;
            m_pHarness.reset();
        }

        IDirect3DTexture9* White()
        {
            IDirect3DTexture9* texture = nullptr;
            if (FAILED(m_Device.Device()->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
                return nullptr;
            D3DLOCKED_RECT locked = {};
            texture->LockRect(0, &locked, nullptr, 0);
            *static_cast<D3DCOLOR*>(locked.pBits) = 0xFFFFFFFF;
            texture->UnlockRect(0);
            return texture;
        }

        std::vector<D3DCOLOR> Frame(bool menuBar)
        {
            IDirect3DDevice9* device = m_Device.Device();
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kUnder, 1.0f, 0);
            device->BeginScene();
            RenderEditorViewports(g_Engine);
            if (menuBar)
                RenderEditorMenuBar(g_Engine.m_GUI);
            device->EndScene();
            return m_Device.ReadColours();
        }

        static D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, int x, int y) { return pixels[y * kScreen + x]; }

        CGraphicsTestDevice            m_Device;
        std::unique_ptr<CWorldHarness> m_pHarness;
        ID3DXSprite*                   m_pSprite = nullptr;
        CD3DFont                       m_Font{ "Arial", 7, 0 };
        DisplayMode                    m_SavedMode{};
        IDirect3DDevice9*              m_SavedDevice = nullptr;
        IDirect3DDevice9*              m_SavedGlobalDevice = nullptr;
        ID3DXSprite*                   m_SavedSprite = nullptr;
        IDirect3DTexture9*             m_SavedReference = nullptr;
        CD3DFont*                      m_SavedFont = nullptr;
        EditorViewState                m_SavedViews{};
        EditorSwitches                 m_SavedSwitches{};
    };
}

TEST_F(EditorPanelGl, FourViewsWithSeparatorsAndAPlacedEntityInTheTopView)
{
    SetEditorViewCameras(false, 0.0f, 1000.0f, 0.0f, 0.5f);
    const std::vector<D3DCOLOR> empty = Frame(false);
    EXPECT_TRUE(Near(At(empty, 60, 100), kUnder)) << std::hex << At(empty, 60, 100);     // perspective: kept
    EXPECT_TRUE(Near(At(empty, 150, 110), kViewGrey)) << std::hex << At(empty, 150, 110);  // Top
    EXPECT_TRUE(Near(At(empty, 60, 230), kViewGrey)) << std::hex << At(empty, 60, 230);    // Left
    EXPECT_TRUE(Near(At(empty, 230, 230), kViewGrey)) << std::hex << At(empty, 230, 230);  // Front
    for (int y : { 100, 200 })
    {
        EXPECT_TRUE(Near(At(empty, 127, y), 0xFF000000)) << y;
        EXPECT_TRUE(Near(At(empty, 128, y), 0xFF000000)) << y;
    }
    EXPECT_TRUE(Near(At(empty, 100, 127), 0xFF000000));
    EXPECT_TRUE(Near(At(empty, 200, 128), 0xFF000000));

    // An entity at (20, -20) shows 40 pixels right of and below the Top
    // quarter's centre (192, 64) at zoom 0.5, its model and its box, and
    // nothing else of the quarter changes.
    const auto release = [](CD3DSkinnedMesh* mesh) {
        mesh->Release();
        delete mesh;
    };
    std::unique_ptr<CD3DSkinnedMesh, decltype(release)> house(MakeHouse(m_Device.Device()), release);
    ASSERT_NE(house, nullptr);
    CD3DSkinnedMesh* saved = pEntityModels[kTypeProp][0];
    pEntityModels[kTypeProp][0] = house.get();
    CTestEntity entity(kPhysicsProp);
    m_pHarness->Place(&entity, 4, kTypeProp, D3DXVECTOR3(20.0f, 1523.5f, -20.0f));
    const std::vector<D3DCOLOR> placed = Frame(false);
    int changedNear = 0, changedFar = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 129; x < kScreen; ++x)
        {
            if (At(placed, x, y) == At(empty, x, y))
                continue;
            const bool near = std::abs(x - 232) <= 12 && std::abs(y - 104) <= 12;
            (near ? changedNear : changedFar) += 1;
        }
    EXPECT_GT(changedNear, 8);
    EXPECT_EQ(changedFar, 0);

    // Hovered, the model is drawn solid in the editor's green: its middle fills.
    g_CursorPick.m_Entity = 4;
    const std::vector<D3DCOLOR> hovered = Frame(false);
    g_CursorPick.m_Entity = -1;
    pEntityModels[kTypeProp][0] = saved;
    const D3DCOLOR middle = At(hovered, 232, 104);
    EXPECT_NE(middle, At(empty, 232, 104));
    EXPECT_GT(Channel(middle, 8), Channel(middle, 16) + 40) << std::hex << middle;
}

TEST_F(EditorPanelGl, TheFileMenuBoxSitsAtTheTopLeftInItsGrey)
{
    int tw = 0, th = 0;
    m_Font.GetTextExtent("File", &tw, &th);
    ASSERT_GT(tw, 0);
    const std::vector<D3DCOLOR> pixels = Frame(true);
    // The box runs from x 1 to tw + 38, y 0 to 15, in grey 60, or 90 while
    // the cursor (wherever the display puts it) hovers it; the label sits in
    // its middle.
    POINT cursor = { 0, 0 };
    g_Engine.GetCursorClientPos(&cursor);
    const D3DCOLOR grey = IsEditorMenuHovered(0, tw, cursor, false) ? 0xFF5A5A5A : 0xFF3C3C3C;
    EXPECT_TRUE(Near(At(pixels, 2, 2), grey)) << std::hex << At(pixels, 2, 2);
    EXPECT_TRUE(Near(At(pixels, tw + 37, 14), grey)) << std::hex << At(pixels, tw + 37, 14);
    EXPECT_TRUE(Near(At(pixels, 60, 17), 0xFF000000)) << std::hex << At(pixels, 60, 17);   // the line under the bar
    EXPECT_FALSE(Near(At(pixels, tw + 39, 8), grey)) << "the gap between two boxes";
}

// While the triggers are shown, a trigger's name is written white where the
// trigger lies in the Top view, and the views keep their titles.
TEST_F(EditorPanelGl, ATriggersNameIsWrittenAtItsPlaceInTheTopView)
{
    SetEditorViewCameras(false, 0.0f, 1000.0f, 0.0f, 0.5f);
    D3DXMATRIX at;
    D3DXMatrixTranslation(&at, 20.0f, 1523.5f, -10.0f);   // (232, 84): 40 right of and 20 below the quarter's centre
    ClearWorldTriggers();
    AddWorldTrigger(InitWorldTrigger("Gate", at, D3DXVECTOR3(1.0f, 1.0f, 1.0f)));
    int tw = 0, th = 0, titleWidth = 0, titleHeight = 0;
    m_Font.GetTextExtent("Gate", &tw, &th);
    m_Font.GetTextExtent("Top", &titleWidth, &titleHeight);
    ASSERT_GT(tw, 0);
    // The font's white, edged by its smoothing: light grey or brighter.
    const auto whiteIn = [&](const std::vector<D3DCOLOR>& pixels, int x0, int y0, int x1, int y1) {
        int white = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                const D3DCOLOR p = At(pixels, x, y);
                white += Channel(p, 0) > 120 && Channel(p, 8) > 120 && Channel(p, 16) > 120 ? 1 : 0;
            }
        return white;
    };
    const std::vector<D3DCOLOR> hidden = Frame(false);
    g_EditorSwitches.displayGameplayTriggers = 1;
    const std::vector<D3DCOLOR> shown = Frame(false);
    ClearWorldTriggers();
    const int x0 = 232 - tw / 2, y0 = 84;
    EXPECT_EQ(whiteIn(hidden, x0, y0, x0 + tw, y0 + th), 0);
    EXPECT_GT(whiteIn(shown, x0, y0, x0 + tw, y0 + th), 5);
    // "Top" on its black box below the menu bar's row: (128 + 3, 18 + 3).
    EXPECT_GT(whiteIn(shown, 131, 21, 131 + titleWidth, 21 + titleHeight), 3);
}

// With the Entity Tool, the type INSERT would place is drawn at the picked
// point; with no tool, nothing is drawn there but the cursor's cross.
TEST_F(EditorPanelGl, TheEntityToolShowsItsTypeAtThePickedPoint)
{
    SetEditorViewCameras(false, 0.0f, 1000.0f, 0.0f, 0.5f);
    const auto release = [](CD3DSkinnedMesh* mesh) {
        mesh->Release();
        delete mesh;
    };
    std::unique_ptr<CD3DSkinnedMesh, decltype(release)> house(MakeHouse(m_Device.Device()), release);
    ASSERT_NE(house, nullptr);
    CD3DSkinnedMesh* saved = pEntityModels[kTypeProp][0];
    pEntityModels[kTypeProp][0] = house.get();
    const int32_t savedType = g_spawnEntityType;
    g_spawnEntityType = kTypeProp;
    g_CursorPick.m_vPoint = D3DXVECTOR3(20.0f, 1523.5f, -20.0f);   // (232, 104) in the Top quarter
    editorTool = EDITOR_TOOL_NONE;
    const std::vector<D3DCOLOR> none = Frame(false);
    editorTool = EDITOR_TOOL_ENTITY;
    const std::vector<D3DCOLOR> tool = Frame(false);
    editorTool = EDITOR_TOOL_NONE;
    g_spawnEntityType = savedType;
    pEntityModels[kTypeProp][0] = saved;
    int changedNear = 0, changedFar = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 129; x < kScreen; ++x)
            if (At(tool, x, y) != At(none, x, y))
                (std::abs(x - 232) <= 12 && std::abs(y - 104) <= 12 ? changedNear : changedFar) += 1;
    EXPECT_GT(changedNear, 8);
    EXPECT_EQ(changedFar, 0);
}
