// The GUI pass's choices on the recording device, with fonts of fixed
// metrics: between rounds the next-game screen is drawn in its two passes
// instead of the windows (and neither while the scoreboard key is held);
// the news ticker scrolls 75 pixels a second, at most 30 pixels for a long
// gap, and starts again once it has left the screen; the server tooltip
// shows the hovered row's texts as data beside the cursor, only over a
// window; in the game the refresh draws the units' health bars before the
// markers pass, which then finds the alpha reference back at 0, and none
// while a menu screen is up.
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/platform/d3d9/RecordingSprite.h"
#include "tests/ui/GUITestSupport.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "platform/d3d9/D3DXMath.h"
#include "ui/GUIFrame.h"
#include "ui/HealthBars.h"
#include "ui/NewsTicker.h"
#include "ui/Scoreboard.h"
#include "ui/ScreenMessages.h"

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> g_Drawn;   // the screens drawn, in order
    bool        g_GameOver = false;
    const char* g_News = nullptr;
    bool        g_Hovered = false;
    uint32_t    g_MarkersAlphaRef = 0;   // the alpha reference the markers pass found

    class GUIRender : public GUITest
    {
    protected:
        void SetUp() override
        {
            GUITest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording, 640, 480));
            IDirect3DDevice9* device = m_Device.Device();
            m_SavedDevice = g_Engine.m_D3D.m_pDevice;
            m_SavedSprite = g_Engine.m_pSprite;
            m_SavedTarget = g_pGUIRenderTarget;
            m_SavedHud = Gui().hudFont;
            m_SavedVerdana = Gui().verdana11Font;
            m_SavedReference = g_pReferenceTexture;
            g_pReferenceTexture = reinterpret_cast<IDirect3DTexture9*>(&m_Fill);   // only compared
            g_Engine.m_D3D.m_pDevice = device;
            g_Engine.m_pSprite = &m_Sprite;
            ASSERT_EQ(device->CreateTexture(640, 480, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                            &g_pGUIRenderTarget, nullptr),
                      S_OK);
            m_Hud.m_pFont = &m_HudFont;
            m_Verdana.m_pFont = &m_VerdanaFont;
            Gui().hudFont = &m_Hud;
            Gui().verdana11Font = &m_Verdana;
            g_Drawn.clear();
            g_GameOver = false;
            g_News = nullptr;
            g_Hovered = false;
            g_GUIFrameServices.m_pfnIsGameOver = [] { return g_GameOver; };
            g_GUIFrameServices.m_pfnIsClientConnected = [] { return false; };
            g_GUIFrameServices.m_pfnRenderProjectedMarkers = [] { g_Drawn.push_back("markers"); };
            g_GUIFrameServices.m_pfnRenderNextGameScreen = [](int pass) {
                g_Drawn.push_back("next game " + std::to_string(pass));
            };
            g_GUIFrameServices.m_pfnNewsTickerText = [] { return g_News; };
            g_GUIFrameServices.m_pfnGetHoveredServer = [](ServerTooltipRow* out) {
                *out = ServerTooltipRow{ "127.0.0.1", 6402, "Harbour %s%n", 7 };
                return g_Hovered;
            };
            m_SavedFreelook = gv_freelook;
            gv_freelook = 0.0f;
            g_Console.m_Visible = false;
            g_dScreenMessageDurationMs = -1.0;
            g_bShowScoreboard = 0;
            Gui().menuScreen = 1;   // no HUD
        }

        void TearDown() override
        {
            Gui().menuScreen = 0;
            g_bShowScoreboard = 0;
            gv_freelook = m_SavedFreelook;
            m_Hud.m_pFont = nullptr;
            m_Verdana.m_pFont = nullptr;
            Gui().hudFont = m_SavedHud;
            Gui().verdana11Font = m_SavedVerdana;
            if (g_pGUIRenderTarget)
                g_pGUIRenderTarget->Release();
            g_pGUIRenderTarget = m_SavedTarget;
            g_pReferenceTexture = m_SavedReference;
            g_Engine.m_pSprite = m_SavedSprite;
            g_Engine.m_D3D.m_pDevice = m_SavedDevice;
            GUITest::TearDown();
        }

        // One frame whose GUI texture is refreshed, `advanceMs` after the last.
        void RefreshedFrame(double advanceMs)
        {
            m_Clock.m_Time += advanceMs;
            g_dLastGUIRenderMs = -1.0e9;
            m_HudFont.m_Texts.clear();
            m_VerdanaFont.m_Texts.clear();
            m_Sprite.ClearSprites();
            g_Engine.RenderGUI();
        }

        CGraphicsTestDevice m_Device;
        CRecordingSprite    m_Sprite{ nullptr };
        FixedMetricFont     m_HudFont, m_VerdanaFont;
        CD3DFont            m_Hud{ "Arial", 23, kFontBold };
        CD3DFont            m_Verdana{ "Verdana", 11, kFontBold };

    private:
        IDirect3DDevice9*  m_SavedDevice = nullptr;
        ID3DXSprite*       m_SavedSprite = nullptr;
        IDirect3DTexture9* m_SavedTarget = nullptr;
        IDirect3DTexture9* m_SavedReference = nullptr;
        int                m_Fill = 0;
        CD3DFont*          m_SavedHud = nullptr;
        CD3DFont*          m_SavedVerdana = nullptr;
        float              m_SavedFreelook = 0.0f;
    };
}

TEST_F(GUIRender, BetweenRoundsTheNextGameScreenTakesThePlaceOfTheWindows)
{
    struct Case { bool gameOver, menuScreen, scoreboard; std::vector<std::string> drawn; };
    const Case kCases[] = {
        { false, false, false, { "markers" } },
        { true, false, false, { "next game 0", "next game 1" } },
        { true, false, true, {} },               // the scoreboard instead
        { true, true, false, { "markers" } },    // a menu screen over the finished round
    };
    for (const Case& c : kCases)
    {
        g_GameOver = c.gameOver;
        Gui().menuScreen = c.menuScreen;
        g_bShowScoreboard = c.scoreboard;
        g_Drawn.clear();
        RefreshedFrame(20.0);
        EXPECT_EQ(g_Drawn, c.drawn) << c.gameOver << c.menuScreen << c.scoreboard;
    }
}

TEST_F(GUIRender, TheNewsTickerScrolls75PixelsASecondAndAtMost30AtOnce)
{
    g_News = "Server maintenance tonight";   // 26 characters: 182 pixels
    g_fNewsTickerOffset = 0.0;
    g_dNewsTickerLastMs = m_Clock.m_Time;
    RefreshedFrame(200.0);
    EXPECT_DOUBLE_EQ(g_fNewsTickerOffset, 15.0);
    const FixedMetricFont::Text* text = m_HudFont.Find(g_News);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->x, 640 - 15);
    EXPECT_EQ(text->y, 480 - FixedMetricFont::kLine - 30);
    bool strip = false;
    for (const auto& sprite : m_Sprite.Sprites())
        strip |= sprite.colour == 0x87000000 && sprite.transform.m[0][0] == 640.0f &&
                 sprite.transform.m[3][1] == static_cast<float>(480 - FixedMetricFont::kLine - 40);
    EXPECT_TRUE(strip);

    RefreshedFrame(2000.0);   // a long gap moves it by 400 ms worth only
    EXPECT_DOUBLE_EQ(g_fNewsTickerOffset, 45.0);

    g_fNewsTickerOffset = 640.0 + 182.0;   // about to leave the screen
    RefreshedFrame(100.0);
    EXPECT_DOUBLE_EQ(g_fNewsTickerOffset, 0.0);

    g_News = nullptr;   // the online scene is gone: no strip, no text
    RefreshedFrame(100.0);
    EXPECT_TRUE(m_HudFont.m_Texts.empty());
    EXPECT_DOUBLE_EQ(g_fNewsTickerOffset, 0.0);
}

TEST_F(GUIRender, TheServerTooltipShowsTheHoveredRowAsDataOverAWindow)
{
    const std::string expected = "127.0.0.1 : 6402\nHarbour %s%n\nNetcode version 7";
    TestMouse::cursor = POINT{ 100, 50 };
    g_Hovered = true;
    Gui().windowUnderCursor = -1;
    RefreshedFrame(20.0);
    EXPECT_EQ(m_VerdanaFont.Find(expected), nullptr);   // not over a window

    Gui().windowUnderCursor = 0;
    RefreshedFrame(20.0);
    const FixedMetricFont::Text* text = m_VerdanaFont.m_Texts.empty() ? nullptr : &m_VerdanaFont.m_Texts.back();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, expected);
    EXPECT_EQ(text->x, 100 + 15);
    EXPECT_EQ(text->y, 50 + 27);
    ASSERT_GE(m_VerdanaFont.m_Texts.size(), 2u);
    EXPECT_EQ(m_VerdanaFont.m_Texts[m_VerdanaFont.m_Texts.size() - 2].x, 100 + 16);   // its shadow

    g_Hovered = false;
    RefreshedFrame(20.0);
    EXPECT_TRUE(m_VerdanaFont.m_Texts.empty());
    Gui().windowUnderCursor = -1;
}

TEST_F(GUIRender, InTheGameTheRefreshDrawsTheUnitsHealthBarsBeforeTheMarkers)
{
    const D3DVIEWPORT9 savedViewport = g_GUIViewport;
    const D3DXMATRIX savedProjection = g_GUIProjection, savedView = g_GUIView, savedWorld = g_GUIWorld;
    D3DXMatrixIdentity(&g_GUIProjection);
    D3DXMatrixIdentity(&g_GUIView);
    D3DXMatrixIdentity(&g_GUIWorld);
    g_GUIViewport = D3DVIEWPORT9{ 0, 0, 640, 480, 0.0f, 1.0f };
    // One unit at half health whose bar point shows at (160, 120).
    g_HealthBarServices.m_pfnGetUnit = [](int index, HealthBarUnit* out) {
        if (index != 4)
            return false;
        *out = HealthBarUnit{ 1, 1, 0, 5, 50.0f, D3DXVECTOR3(-0.5f, 0.5f - kHealthBarRaise, 0.5f) };
        return true;
    };
    g_HealthBarServices.m_pfnStoreScreenPoint = [](int, float, float) {};
    g_GUIFrameServices.m_pfnRenderProjectedMarkers = [] {
        g_MarkersAlphaRef = 99;
        g_Engine.m_D3D.m_pDevice->GetRenderState(D3DRS_ALPHAREF, &g_MarkersAlphaRef);
    };
    struct Case { bool menuScreen; bool bar; };
    for (const Case c : { Case{ false, true }, Case{ true, false } })
    {
        Gui().menuScreen = c.menuScreen;
        RefreshedFrame(20.0);
        int greenBars = 0;
        for (const auto& sprite : m_Sprite.Sprites())
            if (sprite.colour == 0xFF00FF00 && sprite.transform.m[3][0] == 160.0f - 7.0f &&
                sprite.transform.m[3][1] == 120.0f - 15.0f && sprite.transform.m[0][0] == 7.5f)
                ++greenBars;
        EXPECT_EQ(greenBars, c.bar ? 1 : 0) << "menu screen " << c.menuScreen;
        EXPECT_EQ(g_MarkersAlphaRef, 0u) << "menu screen " << c.menuScreen;
    }
    g_HealthBarServices = kGameHealthBarServices;
    g_GUIViewport = savedViewport;
    g_GUIProjection = savedProjection;
    g_GUIView = savedView;
    g_GUIWorld = savedWorld;
}
