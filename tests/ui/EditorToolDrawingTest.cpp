// The tool panels that draw, on the recording backend: the Entity Tool's
// preview (the chosen model turned and framed into the preview target, the
// target on the panel), the world seen from the last saved camera, the
// entities browser's background; and the rock tool, whose sliders become the
// rock generator's settings and whose "Randomize Noise Value" moves the
// generator's noise offsets.
#include "tests/ui/GUITestSupport.h"

#include "editor/EditorViewports.h"
#include "editor/WorldEditor.h"
#include "engine/EngineCore.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "terrain/ProceduralRocks.h"
#include "tests/platform/d3d9/RecordingSprite.h"
#include "tests/support/EngineDevice.h"
#include "ui/EditorServices.h"
#include "ui/EditorToolPanels.h"
#include "ui/MenuActions.h"
#include "ui/MenuFlowServices.h"
#include "ui/MenuPanelState.h"
#include "ui/MenuWindows.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
    struct Preview
    {
        static inline int spawnType = -1;
        static inline int renders = 0;
        static inline int releases = 0;
        static inline int renderedType = -1;
        static inline IDirect3DTexture9* renderedTarget = nullptr;
        static inline D3DXMATRIX world, view, projection;
        static inline bool connected = false;
    };

    class EditorToolDrawing : public GUITest
    {
    protected:
        void SetUp() override
        {
            GUITest::SetUp();
            ASSERT_NE(m_Device.Device(), nullptr);
            m_pSprite = std::make_unique<CRecordingSprite>(m_Device.Journal());
            m_SavedSprite = g_Engine.m_pSprite;
            g_Engine.m_pSprite = m_pSprite.get();
            Preview::spawnType = -1;
            Preview::renders = Preview::releases = 0;
            Preview::renderedType = -1;
            Preview::renderedTarget = nullptr;
            Preview::connected = false;
            g_EditorServices = kGameEditorServices;
            g_EditorServices.m_pfnSpawnType = [] { return Preview::spawnType; };
            g_EditorServices.m_pfnRenderEntityPreview = [](IDirect3DTexture9* target, int type, const D3DXMATRIX& w,
                                                           const D3DXMATRIX& v, const D3DXMATRIX& p) {
                ++Preview::renders;
                Preview::renderedTarget = target;
                Preview::renderedType = type;
                Preview::world = w;
                Preview::view = v;
                Preview::projection = p;
            };
            m_SavedFlow = g_MenuFlowServices;
            g_MenuFlowServices.m_pfnIsClientConnected = [] { return Preview::connected; };
            m_SavedRock = g_RockSettings;
            m_SavedPath = g_CameraPathNodes;
            m_SavedAngle = entityPreviewAngle;
            m_SavedZoom = entityPreviewZoom;
            for (int i = 0; i < kModelCount; ++i)
                m_SavedModels[i] = pEntityModels[kModelTypes[i]][0];
            m_Device.Journal()->Clear();
        }
        void TearDown() override
        {
            for (int i = 0; i < kModelCount; ++i)
            {
                if (pEntityModels[kModelTypes[i]][0] != m_SavedModels[i])
                    delete pEntityModels[kModelTypes[i]][0];
                pEntityModels[kModelTypes[i]][0] = m_SavedModels[i];
            }
            ReleasePreviewTexture();
            entityPreviewAngle = m_SavedAngle;
            entityPreviewZoom = m_SavedZoom;
            g_CameraPathNodes = m_SavedPath;
            g_RockSettings = m_SavedRock;
            g_MenuFlowServices = m_SavedFlow;
            g_EditorServices = kGameEditorServices;
            g_Engine.m_pSprite = m_SavedSprite;
            GUITest::TearDown();
        }

        // A model of the type with the bounding-sphere radius, in the model table.
        void GiveModel(int type, float radius)
        {
            pEntityModels[type][0] = new CD3DSkinnedMesh();
            pEntityModels[type][0]->m_fRadius = radius;
        }
        int Open(int id)
        {
            Gui().CloseAllWindows();
            Gui().OpenMenuWindow(id, -1.0f, -1.0f);
            return Gui().TopmostWindow();
        }
        void Pass(int slot)
        {
            m_Clock.m_Time += 20.0;
            TestMouse::cursor = POINT{ 5000, 5000 };
            Gui().UpdateWindowControls(slot);
        }
        CGUIControl& Control(int slot, int index) { return Gui().windows[slot].controls[index]; }
        CGraphicsJournal& J() { return *m_Device.Journal(); }

        // The types whose model slots a test may fill.
        static constexpr int kModelCount = 4;
        static constexpr int kModelTypes[kModelCount] = { 4, 5, 7, 9 };
        CEngineDevice                     m_Device;
        std::unique_ptr<CRecordingSprite> m_pSprite;
        ID3DXSprite*                      m_SavedSprite = nullptr;
        MenuFlowServices                  m_SavedFlow = {};
        RockSettings                      m_SavedRock;
        CameraNodeList                    m_SavedPath = {};
        float                             m_SavedAngle = 0.0f, m_SavedZoom = 0.0f;
        CD3DSkinnedMesh*                  m_SavedModels[kModelCount] = {};
    };

    void DrawPanel(int kind, CGUI& gui, int slot, float x, float y, bool texts = false)
    {
        const MenuPanel* panel = FindMenuPanel(kind);
        ASSERT_NE(panel, nullptr) << kind;
        auto stage = texts ? panel->texts : panel->sprites;
        ASSERT_NE(stage, nullptr) << kind;
        stage(gui, slot, 0, x, y);
    }
}

// The model is framed by its bounding sphere, wider for types 4 and 5; the
// view looks at the origin from above one corner; the world turns it by the
// preview angle. The target is drawn on the panel at (x + 5, y + 20).
TEST_F(EditorToolDrawing, TheEntityPreviewFramesAndTurnsTheChosenModel)
{
    struct Case { int type; float radius; float width; };
    const Case cases[] = {
        { 4, 10.0f, 2.0f * 10.0f * 0.405f * 3.0f * 0.51f },
        { 5, 10.0f, 2.0f * 10.0f * 0.405f * 3.0f * 0.51f },
        { 7, 40.0f, 2.0f * 40.0f * 0.225f * 3.0f * 0.51f },
    };
    for (const Case& c : cases)
        GiveModel(c.type, c.radius);
    entityPreviewAngle = 0.7f;
    entityPreviewZoom = 0.51f;
    const int slot = Open(MENU_WINDOW_ENTITY_TOOL);
    for (const Case& c : cases)
    {
        Preview::spawnType = c.type;
        Preview::renders = 0;
        m_pSprite->ClearSprites();
        DrawPanel(64, Gui(), slot, 100.0f, 40.0f);
        ASSERT_EQ(Preview::renders, 1) << c.type;
        EXPECT_EQ(Preview::renderedType, c.type);
        EXPECT_EQ(Preview::renderedTarget, EntityPreviewTexture());
        EXPECT_NEAR(Preview::projection.m[0][0], 2.0f / c.width, 1e-5f) << c.type;
        EXPECT_NEAR(Preview::projection.m[1][1], 2.0f / c.width, 1e-5f) << c.type;
        EXPECT_NEAR(Preview::projection.m[2][2], 1.0f / (1605.0f - 0.06f), 1e-8f);
        const D3DXVECTOR3 eye(300.000092f, 300.001f, 300.001f), origin(0.0f, 0.0f, 0.0f);
        D3DXVECTOR3 seen;
        D3DXVec3TransformCoord(&seen, &eye, &Preview::view);
        EXPECT_NEAR(D3DXVec3Length(&seen), 0.0f, 1e-3f);   // the eye at the corner
        D3DXVec3TransformCoord(&seen, &origin, &Preview::view);
        EXPECT_NEAR(seen.x, 0.0f, 1e-2f);                    // the origin straight ahead
        EXPECT_NEAR(seen.y, 0.0f, 1e-2f);
        EXPECT_NEAR(seen.z, std::sqrt(3.0f) * 300.0f, 0.05f);
        EXPECT_NEAR(Preview::world.m[0][0], std::cos(0.7f), 1e-6f);
        EXPECT_NEAR(Preview::world.m[0][2], -std::sin(0.7f), 1e-6f);
        EXPECT_NEAR(Preview::world.m[1][1], 1.0f, 1e-6f);
        ASSERT_EQ(m_pSprite->Sprites().size(), 1u);
        const auto& sprite = m_pSprite->Sprites()[0];
        EXPECT_EQ(sprite.texture, EntityPreviewTexture());
        EXPECT_EQ(sprite.colour, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(sprite.transform.m[3][0], 105.0f);
        EXPECT_FLOAT_EQ(sprite.transform.m[3][1], 60.0f);
        EXPECT_FLOAT_EQ(sprite.transform.m[0][0], 1.0f);
    }
}

// A type without a model, or none chosen, draws no model, but the panel
// still shows the target; closing the window lets the target go.
TEST_F(EditorToolDrawing, WithoutAModelTheLastPreviewStaysAndClosingLetsItGo)
{
    const int slot = Open(MENU_WINDOW_ENTITY_TOOL);
    for (int type : { 9, -1, kMaxEntityModels, 100000 })
    {
        pEntityModels[9][0] = nullptr;
        Preview::spawnType = type;
        m_pSprite->ClearSprites();
        DrawPanel(64, Gui(), slot, 0.0f, 0.0f);
        EXPECT_EQ(Preview::renders, 0) << type;
        ASSERT_EQ(m_pSprite->Sprites().size(), 1u) << type;
        EXPECT_EQ(m_pSprite->Sprites()[0].texture, EntityPreviewTexture());
    }
    g_EditorServices.m_pfnReleaseEntityPreview = [] { ++Preview::releases; };
    Gui().CloseAllWindows();
    EXPECT_EQ(Preview::releases, 1);
}

// The game's preview target is one 256 x 256 render target, kept between
// frames and made anew after a release; drawing into it leaves the device's
// view and projection as they were.
TEST_F(EditorToolDrawing, ThePreviewTargetIsKeptAndTheDeviceTransformsComeBack)
{
    IDirect3DTexture9* target = EntityPreviewTexture();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(EntityPreviewTexture(), target);
    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(target->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Height, 256u);
    EXPECT_EQ(desc.Usage & D3DUSAGE_RENDERTARGET, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    ReleasePreviewTexture();
    target = EntityPreviewTexture();
    ASSERT_NE(target, nullptr);

    IDirect3DDevice9* device = m_Device.Device();
    D3DXMATRIX view, projection, after;
    D3DXMatrixTranslation(&view, 1.0f, 2.0f, 3.0f);
    D3DXMatrixScaling(&projection, 2.0f, 3.0f, 4.0f);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    D3DXMATRIX world, previewView, previewProjection;
    EntityPreviewMatrices(7, 10.0f, &world, &previewView, &previewProjection);
    kGameEditorServices.m_pfnRenderEntityPreview(target, 7, world, previewView, previewProjection);
    device->GetTransform(D3DTS_VIEW, &after);
    EXPECT_EQ(std::memcmp(&after, &view, sizeof after), 0);
    device->GetTransform(D3DTS_PROJECTION, &after);
    EXPECT_EQ(std::memcmp(&after, &projection, sizeof after), 0);
}

// "View Saved Camera Path" draws the world from the camera saved last into
// (x + 9, y + 25) .. (x + 508, y + 508), titled "Saved Camera", and puts the
// main view back; with no saved camera it draws nothing.
TEST_F(EditorToolDrawing, TheSavedCameraViewShowsTheLastSavedCamera)
{
    const int slot = Open(MENU_WINDOW_VIEW_SAVED_CAMERA_PATH);
    ASSERT_GE(slot, 0);
    g_CameraPathNodes.count = 0;
    DrawPanel(74, Gui(), slot, 100.0f, 50.0f);
    EXPECT_EQ(J().Count("SetViewport"), 0) << J().Dump();

    const D3DXMATRIX mainView = g_matView;
    CameraPathNode first = {}, last = {};
    D3DXMatrixTranslation(&first.view, 10.0f, 0.0f, 0.0f);
    D3DXMatrixTranslation(&last.view, 0.0f, -50.0f, 700.0f);
    ASSERT_TRUE(AddCameraNode(&g_CameraPathNodes, first));
    ASSERT_TRUE(AddCameraNode(&g_CameraPathNodes, last));
    DrawPanel(74, Gui(), slot, 100.0f, 50.0f);
    EXPECT_GE(J().Find("SetViewport", { 109, 75, 499, 483 }), 0) << J().Dump();
    EXPECT_GE(J().Find("Clear", { 0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL }), 0);
    EXPECT_EQ(std::memcmp(&g_EditorViewMatrices.view, &last.view, sizeof last.view), 0);
    EXPECT_EQ(std::memcmp(&g_matView, &mainView, sizeof mainView), 0);
    EXPECT_NE(m_TitleFont.Find("Saved Camera"), nullptr);
}

// The entities browser clears its dark background at (x + 261, y + 27),
// 180 x 430, in both stages, and puts the viewport back.
TEST_F(EditorToolDrawing, TheEntitiesBrowserDrawsItsBackgroundInBothStages)
{
    const int slot = Open(MENU_WINDOW_ENTITY_TOOL);
    D3DVIEWPORT9 before = {};
    m_Device.Device()->GetViewport(&before);
    DrawPanel(76, Gui(), slot, 100.0f, 40.0f);
    DrawPanel(76, Gui(), slot, 100.0f, 40.0f, true);
    EXPECT_EQ(J().Count("SetViewport", { 361, 67, 180, 430 }), 2) << J().Dump();
    EXPECT_EQ(J().Count("Clear", { 0, D3DCLEAR_TARGET, 0xff282828 }), 2);
    D3DVIEWPORT9 after = {};
    m_Device.Device()->GetViewport(&after);
    EXPECT_EQ(after.X, before.X);
    EXPECT_EQ(after.Width, before.Width);
}

// The rock tool opens at the generator's settings and gives them back
// unchanged; a moved slider sets its setting and caption.
TEST_F(EditorToolDrawing, TheRockToolsSlidersAreTheGeneratorsSettings)
{
    g_RockSettings = RockSettings();
    const int slot = Open(MENU_WINDOW_PROCEDURAL_ROCK_TOOL);
    ASSERT_GE(slot, 0);
    EXPECT_NEAR(Control(slot, 8).sliderPos, 0.75f, 1e-6f);   // height offset 0.5 of -1..1
    EXPECT_EQ(Control(slot, 2).state, 0);
    Pass(slot);
    EXPECT_NEAR(g_RockSettings.rockSize, 50.0f, 1e-4f);
    EXPECT_NEAR(g_RockSettings.cubeLift, 0.5f, 1e-6f);
    EXPECT_NEAR(g_RockSettings.debugEntitySize, 0.05f, 1e-6f);
    EXPECT_NEAR(g_RockSettings.raycastDistance, 0.25f, 1e-6f);
    EXPECT_EQ(g_RockSettings.evolutionDepth, 3);
    EXPECT_NEAR(g_RockSettings.noiseDisplacement, 0.45f, 1e-6f);

    struct Case { int control; float position; const char* caption; };
    const Case cases[] = {
        { 7, 1.0f, "Procedural Rock Scale [ 100.00 ]" },
        { 8, 0.0f, "Skeleton Height Offset [ -1.000 ]" },
        { 9, 0.5f, "Skeleton Cube Size [ 0.255 ]" },
        { 10, 0.5f, "Max Raycast Distance [ 50.50% ]" },
        { 11, 1.0f, "Num Procedural Iterations [ 6 ]" },
        { 11, 0.6f, "Num Procedural Iterations [ 4 ]" },
        { 12, 0.0f, "Noise Scale Factor [ 0.01 ]" },
    };
    for (const Case& c : cases)
    {
        Control(slot, c.control).sliderPos = c.position;
        Pass(slot);
        EXPECT_STREQ(Control(slot, c.control).text, c.caption);
    }
    EXPECT_NEAR(g_RockSettings.rockSize, 100.0f, 1e-4f);
    EXPECT_NEAR(g_RockSettings.cubeLift, -1.0f, 1e-6f);
    EXPECT_EQ(g_RockSettings.evolutionDepth, 4);
    EXPECT_NEAR(g_RockSettings.noiseDisplacement, 0.01f, 1e-6f);
    EXPECT_EQ(g_RockSettings.skeletonView, 0);
    Control(slot, 2).state = 1;
    Pass(slot);
    EXPECT_EQ(g_RockSettings.skeletonView, 1);
    EXPECT_EQ(Control(Open(MENU_WINDOW_PROCEDURAL_ROCK_TOOL), 2).state, 1);   // and opens checked
}

// "Randomize Noise Value" draws three offsets below 10000 from the standard
// generator, and leaves them while the client is connected.
TEST_F(EditorToolDrawing, RandomizeNoiseValueMovesTheRocksNoiseOffsets)
{
    std::srand(11);
    const float x = static_cast<float>(std::rand() % 10000), y = static_cast<float>(std::rand() % 10000);
    const float z = static_cast<float>(std::rand() % 10000);
    std::srand(11);
    Gui().PerformMenuAction(MENU_ACTION_RANDOMIZE_ROCK_NOISE, 0, 0);
    EXPECT_EQ(g_RockSettings.noiseOffset[0], x);
    EXPECT_EQ(g_RockSettings.noiseOffset[1], y);
    EXPECT_EQ(g_RockSettings.noiseOffset[2], z);

    Preview::connected = true;
    Gui().PerformMenuAction(MENU_ACTION_RANDOMIZE_ROCK_NOISE, 0, 0);
    EXPECT_EQ(g_RockSettings.noiseOffset[0], x);
    EXPECT_EQ(g_RockSettings.noiseOffset[2], z);
}
