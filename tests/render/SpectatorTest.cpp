// Spectator mode: entering and leaving, the per-frame step that flies the
// global camera and hands it to the view, or stands still while the GUI has
// the mouse, and the spectator's HUD (border, banner, scoreboard passes).
#include "tests/render/CameraTestWorld.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "render/Camera.h"
#include "render/Spectator.h"
#include "tests/platform/d3d9/RecordingSprite.h"
#include "tests/support/EngineDevice.h"
#include "tests/support/TextRecordingFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

TEST(Spectator, EnteringAgainStartsOverFromTheSpectatorPoint)
{
    CCameraTestWorld world;
    for (int entry = 0; entry < 2; ++entry)
    {
        g_bForceViewRefresh = 0;
        EnterSpectatorMode(g_Engine);
        EXPECT_TRUE(g_Engine.m_bSpectating);
        EXPECT_EQ(g_bForceViewRefresh, 1);
        EXPECT_EQ(g_GlobalCamera.m_vPosition, D3DXVECTOR3(0.0f, 1548.5f, 0.0f)) << entry;
        EXPECT_EQ(g_GlobalCamera.m_vVelocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        g_GlobalCamera.m_vPosition = D3DXVECTOR3(300.0f, 2000.0f, -40.0f);
        g_GlobalCamera.m_vVelocity = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    }
    EXPECT_EQ(world.m_Record.windowsClosed, 2);
    ASSERT_EQ(world.m_Record.messages.size(), 2u);
    EXPECT_EQ(world.m_Record.messages[0], "Now Spectating ...");

    g_bForceViewRefresh = 0;
    ExitSpectatorMode(g_Engine);
    EXPECT_FALSE(g_Engine.m_bSpectating);
    EXPECT_EQ(g_bForceViewRefresh, 1);
    EXPECT_EQ(world.m_Record.guiResets, 1);
    EXPECT_EQ(g_GlobalCamera.m_vPosition, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

TEST(Spectator, FlightReachesTheView)
{
    CCameraTestWorld world;
    EnterSpectatorMode(g_Engine);
    gv_camera_blend_factor = 20.0f;
    world.PressAction(KEY_ACTION_MOVE_CAMERA_FORWARD, true);
    for (int frame = 0; frame < 10; ++frame)
    {
        world.m_Clock.m_Now += 33.0;
        UpdateSpectator();
    }
    const D3DXVECTOR3 position = g_GlobalCamera.m_vPosition;
    EXPECT_NE(position, D3DXVECTOR3(0.0f, 1548.5f, 0.0f));
    EXPECT_EQ(g_Engine.m_vViewPosition, -position);
    EXPECT_FLOAT_EQ(g_Engine.m_fViewGroundHeight, 1523.5f);
    // The culling set-up ran with the camera's heading: the view plane passes
    // through the view position.
    EXPECT_NEAR(D3DXPlaneDotCoord(&g_Engine.m_ViewPlane, &g_Engine.m_vViewPosition), 0.0f, 1e-2f);
}

TEST(Spectator, WithTheGUIBusyTheCameraStandsAndTheCursorIsFree)
{
    CCameraTestWorld world;
    EnterSpectatorMode(g_Engine);
    world.m_Record.guiBusy = true;
    g_Engine.m_bCursorVisible = false;
    gv_camera_blend_factor = 20.0f;
    world.PressAction(KEY_ACTION_MOVE_CAMERA_FORWARD, true);
    world.MoveMouse(50, 50);
    for (int frame = 0; frame < 5; ++frame)
    {
        world.m_Clock.m_Now += 33.0;
        UpdateSpectator();
    }
    EXPECT_EQ(g_GlobalCamera.m_vPosition, D3DXVECTOR3(0.0f, 1548.5f, 0.0f));
    EXPECT_EQ(g_GlobalCamera.m_vAngles, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(g_Engine.m_bCursorVisible);
}

namespace
{
    // The spectator's HUD on the engine's recording device, with a sprite
    // batch and a font that keep what they are given, a border picture, and
    // the display mode the test chooses.
    class SpectatorHud : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE(m_Device.Device(), nullptr);
            m_pSprite = std::make_unique<CRecordingSprite>(m_Device.Journal());
            m_pSavedSprite = g_Engine.m_pSprite;
            g_Engine.m_pSprite = m_pSprite.get();
            m_SavedMode = g_DisplayModes[0];
            ASSERT_EQ(m_Device.Device()->CreateTexture(64, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pBorder,
                                                       nullptr),
                      S_OK);
            m_Font.m_pFont = &m_Texts;
            m_World.m_Record.hudFont = &m_Font;
            m_World.m_Record.spectatorBorder = m_pBorder;
        }
        void TearDown() override
        {
            m_Font.m_pFont = nullptr;
            if (m_pBorder)
                m_pBorder->Release();
            g_DisplayModes[0] = m_SavedMode;
            g_Engine.m_pSprite = m_pSavedSprite;
        }
        void Screen(int width, int height)
        {
            g_Engine.m_DisplayModeIndex = 0;
            g_DisplayModes[0].width = width;
            g_DisplayModes[0].height = height;
        }

        CEngineDevice                     m_Device;
        CCameraTestWorld                  m_World;
        std::unique_ptr<CRecordingSprite> m_pSprite;
        ID3DXSprite*                      m_pSavedSprite = nullptr;
        DisplayMode                       m_SavedMode = {};
        IDirect3DTexture9*                m_pBorder = nullptr;
        TextRecordingFont                 m_Texts;   // measures every text 100 pixels wide
        CD3DFont                          m_Font{ "Arial", 23, kFontBold };
    };

    struct HudScreen
    {
        int   width, height;
        float across, edge;          // the border's scale: W / 64 and 3 x W / 1920
        int   bannerX, bannerY;      // where the white banner lands (whole pixels)
    };
    const HudScreen kHudScreens[] = {
        { 1920, 1080, 30.0f, 3.0f, 910, 955 },
        { 1280, 720, 20.0f, 2.0f, 590, 636 },   // y = 720 - 125 x 2/3
    };
}

// The picture pass lays the border along the top edge and, mirrored, along
// the bottom edge, then runs the scoreboard's picture pass.
TEST_F(SpectatorHud, BorderRunsAlongTheTopAndMirroredAlongTheBottom)
{
    for (const HudScreen& c : kHudScreens)
    {
        Screen(c.width, c.height);
        m_pSprite->ClearSprites();
        m_World.m_Record.scoreboardCalls.clear();
        DrawSpectatorHud(g_Engine.m_GUI, 0);
        ASSERT_EQ(m_pSprite->Sprites().size(), 2u) << c.width;
        const float heights[2] = { c.edge, -c.edge };
        const float tops[2] = { 0.0f, static_cast<float>(c.height) };
        for (int i = 0; i < 2; ++i)
        {
            const auto& sprite = m_pSprite->Sprites()[static_cast<size_t>(i)];
            EXPECT_EQ(sprite.texture, m_pBorder);
            EXPECT_EQ(sprite.colour, 0xd2ffffffu);
            EXPECT_FLOAT_EQ(sprite.transform.m[0][0], c.across) << c.width << " sprite " << i;
            EXPECT_NEAR(sprite.transform.m[1][1], heights[i], 1e-5f) << c.width << " sprite " << i;
            EXPECT_FLOAT_EQ(sprite.transform.m[3][0], 0.0f);
            EXPECT_FLOAT_EQ(sprite.transform.m[3][1], tops[i]) << c.width << " sprite " << i;
        }
        EXPECT_TRUE(m_Texts.m_Texts.empty());
        ASSERT_EQ(m_World.m_Record.scoreboardCalls.size(), 1u);
        EXPECT_EQ(m_World.m_Record.scoreboardCalls[0], std::make_pair(0, 0));
    }
}

// The text pass draws the banner centred near the bottom, its shadow first
// one pixel right and down, then runs the scoreboard's text pass.
TEST_F(SpectatorHud, BannerIsCentredNearTheBottomOverItsShadow)
{
    for (const HudScreen& c : kHudScreens)
    {
        Screen(c.width, c.height);
        m_Texts.m_Texts.clear();
        m_pSprite->ClearSprites();
        m_World.m_Record.scoreboardCalls.clear();
        DrawSpectatorHud(g_Engine.m_GUI, 1);
        ASSERT_EQ(m_Texts.m_Texts.size(), 2u) << c.width;
        const TextRecordingFont::Text& shadow = m_Texts.m_Texts[0];
        const TextRecordingFont::Text& banner = m_Texts.m_Texts[1];
        EXPECT_EQ(shadow.text, "SPECTATING");
        EXPECT_EQ(banner.text, "SPECTATING");
        EXPECT_EQ(shadow.colour, 0xff000000u);
        EXPECT_EQ(banner.colour, 0xffffffffu);
        EXPECT_EQ(banner.x, c.bannerX) << c.width;
        EXPECT_EQ(banner.y, c.bannerY) << c.width;
        EXPECT_EQ(shadow.x, c.bannerX + 1) << c.width;
        EXPECT_EQ(shadow.y, c.bannerY + 1) << c.width;
        EXPECT_TRUE(m_pSprite->Sprites().empty());
        ASSERT_EQ(m_World.m_Record.scoreboardCalls.size(), 1u);
        EXPECT_EQ(m_World.m_Record.scoreboardCalls[0], std::make_pair(1, 0));
    }
}

// Before the GUI has its font and border picture, the spectator's HUD draws
// nothing of them, and the scoreboard's passes still run.
TEST_F(SpectatorHud, WithoutFontOrBorderOnlyTheScoreboardRuns)
{
    Screen(1920, 1080);
    m_World.m_Record.hudFont = nullptr;
    m_World.m_Record.spectatorBorder = nullptr;
    DrawSpectatorHud(g_Engine.m_GUI, 0);
    DrawSpectatorHud(g_Engine.m_GUI, 1);
    EXPECT_TRUE(m_pSprite->Sprites().empty());
    EXPECT_TRUE(m_Texts.m_Texts.empty());
    const std::vector<std::pair<int, int>> expected = { { 0, 0 }, { 1, 0 } };
    EXPECT_EQ(m_World.m_Record.scoreboardCalls, expected);
}

// A pass the HUD does not have draws nothing, runs no scoreboard and says so.
TEST_F(SpectatorHud, AnUnknownPassIsRefused)
{
    Screen(1920, 1080);
    g_Console.Clear();
    DrawSpectatorHud(g_Engine.m_GUI, 2);
    EXPECT_TRUE(m_pSprite->Sprites().empty());
    EXPECT_TRUE(m_Texts.m_Texts.empty());
    EXPECT_TRUE(m_World.m_Record.scoreboardCalls.empty());
    EXPECT_STREQ(g_Console.m_Lines[0], "DrawSpectatorHud::[No HUD pass 2]");
}
