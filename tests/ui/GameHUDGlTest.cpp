// The in-game HUD on the gl backend, judged by the pixels of the composited
// frame that the engine's GUI pass lays over the scene. The world is the
// harness's, with a real soldier in the entity table, and the HUD reaches it
// through the program's own services: the controlled soldier's row in the
// gang member panel carries a health bar as long as his share of full
// health; the unit label of a unit under the cursor hangs where the label
// pass places it from that unit's projected point; a due help card shows at
// the top right, its picture loaded from the data tree.
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "entities/SoldierEntity.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/D3DXSprite.h"
#include "render/Camera.h"
#include "ui/GUI.h"
#include "ui/GUIFrame.h"
#include "ui/GUIFrameServices.h"
#include "ui/GameHUDServices.h"
#include "ui/HelpPopups.h"
#include "ui/Scoreboard.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/WorldPicking.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    const int      kWidth = 1024;
    const int      kHeight = 768;
    const float    kScale = kWidth / 1920.0f;
    const D3DCOLOR kBackground = 0xFF303030;
    const D3DCOLOR kCard = 0xFFE0A020;             // the help card's picture, one colour
    const int32_t  kSoldierType = 150;
    const int32_t  kSoldierSlot = 5;
    const int32_t  kBankHeist = 1;
    const D3DXVECTOR3 kSoldierAt(40.0f, 1523.5f, 60.0f);

    int Red(D3DCOLOR c) { return (c >> 16) & 0xFF; }
    int Green(D3DCOLOR c) { return (c >> 8) & 0xFF; }
    int Blue(D3DCOLOR c) { return c & 0xFF; }

    // A 32-bit uncompressed picture of one colour, top row first.
    std::string PlainTga(int side, D3DCOLOR colour)
    {
        std::string bytes(18, '\0');
        bytes[2] = 2;
        bytes[12] = static_cast<char>(side & 0xFF);
        bytes[13] = static_cast<char>(side >> 8);
        bytes[14] = static_cast<char>(side & 0xFF);
        bytes[15] = static_cast<char>(side >> 8);
        bytes[16] = 32;
        bytes[17] = 0x28;
        for (int i = 0; i < side * side; ++i)
            for (int shift : { 0, 8, 16, 24 })
                bytes.push_back(static_cast<char>((colour >> shift) & 0xFF));
        return bytes;
    }

    struct Cursor
    {
        static inline POINT at = { 0, 0 };
    };

    class GameHUDGl : public EntityHarnessTest
    {
    protected:
        void SetUp() override
        {
            m_Settings.m_bPhysics = false;
            EntityHarnessTest::SetUp();
            ASSERT_TRUE(m_pHarness->Ready());
            m_pHarness->MakeDescriptionList(kSoldierType + 1);
            m_pHarness->SetPhysicsType(kSoldierType, 2, "Soldier");
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kGl, kWidth, kHeight)) << m_Device.Error();
            IDirect3DDevice9* device = m_Device.Device();
            SaveEngine();
            ASSERT_EQ(D3DXCreateSprite(device, &m_pSprite), S_OK);
            g_Engine.m_D3D.m_pDevice = device;
            g_pD3DDevice = device;
            g_Engine.m_pSprite = m_pSprite;
            g_Engine.m_DisplayModeIndex = 0;
            g_DisplayModes[0] = DisplayMode{ kWidth, kHeight };
            g_Engine.m_D3D.m_ViewportWidth = kWidth;
            g_Engine.m_D3D.m_ViewportHeight = kHeight;
            g_pReferenceTexture = Plain(1, 1, 0xFFFFFFFF);
            ASSERT_EQ(device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                            D3DPOOL_DEFAULT, &g_pGUIRenderTarget, nullptr),
                      S_OK);
            m_Label.InitDeviceObjects(device);
            g_Engine.m_GUI.labelFont = &m_Label;
            g_Engine.m_GUI.CloseAllWindows();
            g_Engine.m_GUI.menuScreen = 0;
            g_GUIFrameServices.m_pfnGetCursor = [](POINT* out) { *out = Cursor::at; };
            g_GUIFrameServices.m_pfnIsGameOver = [] { return false; };
            g_GUIFrameServices.m_pfnIsClientConnected = [] { return false; };
            g_GameHUDServices.m_pfnPlayCue = [](const char*) {};
            g_Console.m_Visible = false;
            gv_freelook = 0.0f;   // the free look hides the GUI
            g_bShowScoreboard = 0;
            g_CursorPick.m_Unit = g_CursorPick.m_Entity = -1;
            g_LocalTeam = 0;
            g_CurrentGameplayMode = 0;
            ResetHelpPopups();
            g_dHelpPopupResetMs = -1.0e9;
            LookAtTheSoldier();
            m_pHarness->Place(&m_Soldier, kSoldierSlot, kSoldierType, kSoldierAt);
            m_Soldier.m_Team = 0;
            m_Soldier.m_Side = 0;
            m_Soldier.m_Health = 100;
            m_Soldier.m_LastHitTime = -1.0e9;
            strcpy(m_Soldier.m_Name, "Rex");
        }

        void TearDown() override
        {
            g_pControlledEntity = nullptr;
            ResetHelpPopups();
            ReleaseHelpPopupCard();
            m_Label.DeleteDeviceObjects();
            for (IDirect3DTexture9** texture : { &g_pReferenceTexture, &g_pGUIRenderTarget })
                if (*texture)
                    (*texture)->Release();
            if (m_pSprite)
                m_pSprite->Release();
            RestoreEngine();
            g_GUIFrameServices = kGameGUIFrameServices;
            g_GameHUDServices = kGameHUDServices;
            EntityHarnessTest::TearDown();
        }

        IDirect3DTexture9* Plain(int width, int height, D3DCOLOR colour)
        {
            return m_Device.MakeTexture(width, height, [=](int, int) { return colour; });
        }

        // The camera 300 m south of the soldier and 100 m up, looking at him.
        void LookAtTheSoldier()
        {
            const D3DXVECTOR3 eye = kSoldierAt + D3DXVECTOR3(0.0f, 100.0f, -300.0f), up(0.0f, 1.0f, 0.0f);
            D3DXMatrixLookAtLH(&g_matView, &eye, &kSoldierAt, &up);
            D3DXMatrixPerspectiveFovLH(&g_matProjection, 3.14159265f / 4.0f, float(kWidth) / kHeight, 1.0f, 5000.0f);
            m_pHarness->SetCamera(eye);
        }

        POINT Projected(const D3DXVECTOR3& world)
        {
            const D3DVIEWPORT9 viewport = { 0, 0, kWidth, kHeight, 0.0f, 1.0f };
            D3DXMATRIX identity;
            D3DXMatrixIdentity(&identity);
            D3DXVECTOR3 screen;
            D3DXVec3Project(&screen, &world, &viewport, &g_matProjection, &g_matView, &identity);
            return POINT{ static_cast<int32_t>(screen.x), static_cast<int32_t>(screen.y) };
        }

        // One frame of the engine's GUI pass over a plain background: the GUI
        // texture refreshed and laid over the frame.
        std::vector<D3DCOLOR> DrawFrame()
        {
            IDirect3DDevice9* device = m_Device.Device();
            device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
            device->BeginScene();
            g_dLastGUIRenderMs = -1.0e9;
            g_Engine.RenderGUI();
            device->EndScene();
            return m_Device.ReadColours();
        }

        static D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, int x, int y) { return pixels[y * kWidth + x]; }

        // The length of the gang panel's first health bar: the run of its
        // green along the bar's middle row.
        static int BarLength(const std::vector<D3DCOLOR>& pixels)
        {
            const float h = 36.0f * kScale;
            const int y = static_cast<int>(120.0f * kScale + h - 10.0f + 3.0f);
            int length = 0;
            for (int x = 0; x < kWidth / 2; ++x)
            {
                const D3DCOLOR c = At(pixels, x, y);
                if (Green(c) > 180 && Red(c) < 110 && Blue(c) < 110)
                    ++length;
            }
            return length;
        }

        CGraphicsTestDevice m_Device;
        ID3DXSprite*        m_pSprite = nullptr;
        CD3DFont            m_Label{ "Century Gothic", 15, kFontBold };
        CSoldierEntity      m_Soldier;

    private:
        void SaveEngine()
        {
            m_SavedDevice = g_Engine.m_D3D.m_pDevice;
            m_SavedGlobalDevice = g_pD3DDevice;
            m_SavedSprite = g_Engine.m_pSprite;
            m_SavedReference = g_pReferenceTexture;
            m_SavedTarget = g_pGUIRenderTarget;
            m_SavedModeIndex = g_Engine.m_DisplayModeIndex;
            m_SavedMode = g_DisplayModes[0];
            m_SavedViewport[0] = g_Engine.m_D3D.m_ViewportWidth;
            m_SavedViewport[1] = g_Engine.m_D3D.m_ViewportHeight;
            m_SavedLabelFont = g_Engine.m_GUI.labelFont;
            m_SavedView = g_matView;
            m_SavedProjection = g_matProjection;
            m_SavedTeam = g_LocalTeam;
            m_SavedMode2 = g_CurrentGameplayMode;
            m_SavedFreelook = gv_freelook;
        }

        void RestoreEngine()
        {
            g_Engine.m_D3D.m_pDevice = m_SavedDevice;
            g_pD3DDevice = m_SavedGlobalDevice;
            g_Engine.m_pSprite = m_SavedSprite;
            g_pReferenceTexture = m_SavedReference;
            g_pGUIRenderTarget = m_SavedTarget;
            g_Engine.m_DisplayModeIndex = m_SavedModeIndex;
            g_DisplayModes[0] = m_SavedMode;
            g_Engine.m_D3D.m_ViewportWidth = m_SavedViewport[0];
            g_Engine.m_D3D.m_ViewportHeight = m_SavedViewport[1];
            g_Engine.m_GUI.labelFont = m_SavedLabelFont;
            g_matView = m_SavedView;
            g_matProjection = m_SavedProjection;
            g_LocalTeam = m_SavedTeam;
            g_CurrentGameplayMode = m_SavedMode2;
            gv_freelook = m_SavedFreelook;
            g_CursorPick.m_Unit = g_CursorPick.m_Entity = -1;
        }

        IDirect3DDevice9*  m_SavedDevice = nullptr;
        IDirect3DDevice9*  m_SavedGlobalDevice = nullptr;
        ID3DXSprite*       m_SavedSprite = nullptr;
        IDirect3DTexture9* m_SavedReference = nullptr;
        IDirect3DTexture9* m_SavedTarget = nullptr;
        int                m_SavedModeIndex = 0;
        DisplayMode        m_SavedMode = {};
        int32_t            m_SavedViewport[2] = {};
        CD3DFont*          m_SavedLabelFont = nullptr;
        D3DXMATRIX         m_SavedView, m_SavedProjection;
        int32_t            m_SavedTeam = -1;
        int32_t            m_SavedMode2 = 0;
        float              m_SavedFreelook = 0.0f;
    };
}

// In Bank Heist the controlled soldier's row of the gang member panel has a
// health bar of his share of full health over the row's bar width.
TEST_F(GameHUDGl, TheControlledSoldiersHealthBarCoversHisShareOfFullHealth)
{
    g_CurrentGameplayMode = kBankHeist;
    g_pControlledEntity = &m_Soldier;
    const float h = 36.0f * kScale, full = 220.0f * kScale - 2.0f * h - 8.0f;
    m_Soldier.m_Health = 60;
    const int sixty = BarLength(DrawFrame());
    EXPECT_NEAR(sixty, 0.6f * full, 1.5f);
    m_Soldier.m_Health = 30;
    const int thirty = BarLength(DrawFrame());
    EXPECT_NEAR(thirty, sixty / 2.0f, 1.5f);
    m_Soldier.m_Health = 0;
    EXPECT_EQ(BarLength(DrawFrame()), 0);
}

// The cursor over the unit's projected point: the label's white frame
// starts 4 pixels left of it and 20 below, its dark fill 2 pixels further
// in (over the frame's inner half); nothing of it above the cursor. With no
// unit under the cursor nothing is drawn there.
TEST_F(GameHUDGl, AUnitLabelHangsFromTheUnitsProjectedPoint)
{
    const POINT unit = Projected(kSoldierAt);
    ASSERT_GT(unit.x, 100);
    ASSERT_LT(unit.x, kWidth - 300);
    Cursor::at = unit;
    g_CursorPick.m_Unit = kSoldierSlot;
    const std::vector<D3DCOLOR> frame = DrawFrame();
    const D3DCOLOR frameStrip = At(frame, unit.x - 4, unit.y + 30);
    const D3DCOLOR fill = At(frame, unit.x, unit.y + 24);
    EXPECT_GT(Red(frameStrip), 220) << std::hex << frameStrip;
    EXPECT_GT(Blue(frameStrip), 220) << std::hex << frameStrip;
    EXPECT_LT(Red(fill), Red(kBackground)) << std::hex << fill;
    EXPECT_EQ(At(frame, unit.x - 2, unit.y - 10), kBackground & 0x00FFFFFF);
    EXPECT_EQ(At(frame, unit.x - 2, unit.y + 14), kBackground & 0x00FFFFFF);

    g_CursorPick.m_Unit = -1;
    const std::vector<D3DCOLOR> without = DrawFrame();
    EXPECT_EQ(At(without, unit.x - 4, unit.y + 30), kBackground & 0x00FFFFFF);
}

// A welcome card queued and due: its picture, loaded from the data tree,
// fills the card's square at the top right, and nothing of it shows
// elsewhere.
TEST_F(GameHUDGl, ADueHelpCardShowsAtTheTopRight)
{
    m_pHarness->Root().WriteFile("data/textures/gui/HelpPopUp1_WelcomeToGame.tga", PlainTga(256, kCard));
    g_pControlledEntity = &m_Soldier;
    ASSERT_TRUE(QueueHelpPopup(&g_Engine, 0, 0.0));
    m_pHarness->Advance(500.0);
    const std::vector<D3DCOLOR> frame = DrawFrame();
    const float side = 300.0f * kScale, left = kWidth - side - 16.0f;
    const float card = 256.0f * kScale, offset = (side - card) / 2.0f;
    const int x0 = static_cast<int>(left + offset), y0 = static_cast<int>(16.0f + offset + 2.0f);
    const int x1 = static_cast<int>(left + offset + card), y1 = static_cast<int>(16.0f + offset + 2.0f + card);
    for (const POINT p : { POINT{ x0 + 3, y0 + 3 }, POINT{ x1 - 3, y0 + 3 }, POINT{ (x0 + x1) / 2, (y0 + y1) / 2 },
                           POINT{ x0 + 3, y1 - 3 }, POINT{ x1 - 3, y1 - 3 } })
        EXPECT_EQ(At(frame, p.x, p.y), kCard & 0x00FFFFFF) << p.x << "," << p.y;
    for (const POINT p : { POINT{ x0 - 40, (y0 + y1) / 2 }, POINT{ (x0 + x1) / 2, y1 + 40 }, POINT{ 100, 100 } })
        EXPECT_NE(At(frame, p.x, p.y), kCard & 0x00FFFFFF) << p.x << "," << p.y;
}
