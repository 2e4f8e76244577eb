// The GUI pass on the gl backend, judged by the pixels of the composited
// frame: a window with a button, a check box and a slider shows its frame,
// title and button where its slot says; a scripted click on the button runs
// its action once; with the free look on nothing is drawn; a screen message
// is centred and fades. The window-frame atlas is made here with one plain
// colour a piece, so that each piece can be told by its colour.
#include "tests/ui/GUIDeviceTest.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "platform/d3d9/D3DXFont.h"
#include "render/Camera.h"
#include "render/CameraServices.h"
#include "ui/GUIFrame.h"
#include "ui/MenuActions.h"
#include "ui/ScreenMessages.h"

#include <functional>

namespace
{
    const int      kScreen = 256;
    const D3DCOLOR kBackground = 0xFF303030;
    const D3DCOLOR kTitleRed = 0xFFFF0000;
    const D3DCOLOR kButtonGreen = 0xFF00FF00;
    const D3DCOLOR kPieceWhite = 0xFFFFFFFF;

    int Red(D3DCOLOR c) { return (c >> 16) & 0xFF; }
    int Green(D3DCOLOR c) { return (c >> 8) & 0xFF; }
    int Blue(D3DCOLOR c) { return c & 0xFF; }

    class GUIGl : public GUIDeviceTest
    {
    protected:
        GUIGl() : GUIDeviceTest(kScreen, kScreen) {}

        void SetUp() override
        {
            GUIDeviceTest::SetUp();
            if (HasFatalFailure())
                return;
            IDirect3DDevice9* device = m_Device.Device();
            m_SavedTarget = g_pGUIRenderTarget;
            m_SavedAtlas = Gui().textures[kGUITextureWindowFrame];
            m_SavedMessageFont = Gui().messageFont;
            // The atlas: title bar red, button rows green, every other piece white.
            Gui().textures[kGUITextureWindowFrame] = Plain(512, 256, [](int, int y) {
                return y < 24 ? kTitleRed : (y >= 33 && y < 99 ? kButtonGreen : kPieceWhite);
            });
            for (int piece = 0; piece < 10; ++piece)
                Gui().textures[kGUITextureMessageBox + piece] = Plain(32, 32, [](int, int) { return 0xFFFFFFFFu; });
            ASSERT_EQ(device->CreateTexture(kScreen, kScreen, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                            D3DPOOL_DEFAULT, &g_pGUIRenderTarget, nullptr),
                      S_OK);
            // Real faces for the window titles and the message.
            m_Title.m_pFont = nullptr;
            m_Title.InitDeviceObjects(device);
            m_Message.InitDeviceObjects(device);
            Gui().messageFont = &m_Message;
            g_GUIFrameServices.m_pfnRenderProjectedMarkers = [] { g_Engine.m_GUI.RenderWindows(); };
            g_GUIFrameServices.m_pfnIsClientConnected = [] { return false; };
            m_SavedFreelook = gv_freelook;
            gv_freelook = 0.0f;
            gv_gui_update_rate = 100.0f;
            g_Console.m_Visible = false;
            g_dScreenMessageDurationMs = -1.0;   // no message
        }

        void TearDown() override
        {
            gv_freelook = m_SavedFreelook;
            Gui().messageFont = m_SavedMessageFont;
            m_Title.DeleteDeviceObjects();
            m_Message.DeleteDeviceObjects();
            for (int piece = 0; piece < 10; ++piece)
                Release(Gui().textures[kGUITextureMessageBox + piece]);
            Release(Gui().textures[kGUITextureWindowFrame]);
            Release(g_pGUIRenderTarget);
            Gui().textures[kGUITextureWindowFrame] = m_SavedAtlas;
            g_pGUIRenderTarget = m_SavedTarget;
            GUIDeviceTest::TearDown();
        }

        std::vector<D3DCOLOR> DrawFrame() { return DrawGUIFrame(kBackground); }

        static D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, int x, int y) { return pixels[y * kScreen + x]; }

        CD3DFont            m_Message{ "Century Gothic", 16, kFontBold };

    private:
        IDirect3DTexture9* m_SavedTarget = nullptr;
        IDirect3DTexture9* m_SavedAtlas = nullptr;
        CD3DFont*          m_SavedMessageFont = nullptr;
        float              m_SavedFreelook = 0.0f;
    };
}

// A 160 x 120 window on the 256-pixel screen sits at (48, 68).
TEST_F(GUIGl, AWindowShowsItsFrameTitleAndButtonWhereItsSlotSays)
{
    const int slot = Gui().SpawnWindow(160, 120, "Settings", 1);
    ASSERT_EQ(Gui().windows[slot].x, 48.0f);
    Gui().AddControl(slot, 0, "OK", 10, 40, 80, 0, 0, 0, 0);          // button at (58, 108)
    Gui().AddControl(slot, 1, "Sound", 10, 75, 60, 1, 0, 0, 0);       // check box at (58, 143)
    Gui().AddControl(slot, 0, "Volume", 100, 95, 50, 4, 0, 0.5f, 0);  // slider at (148, 163)
    const std::vector<D3DCOLOR> frame = DrawFrame();

    const D3DCOLOR titleLeft = At(frame, 52, 72);
    EXPECT_GT(Red(titleLeft), 200) << std::hex << titleLeft;
    EXPECT_LT(Green(titleLeft), 60) << std::hex << titleLeft;
    // The title's letters stand out of the red bar near its centre.
    int lettered = 0;
    for (int y = 74; y < 90; ++y)
        for (int x = 108; x < 148; ++x)
            lettered += Green(At(frame, x, y)) > 120 ? 1 : 0;
    EXPECT_GT(lettered, 10);
    // The button's left end is green inside its rectangle, and the body below it dark.
    const D3DCOLOR button = At(frame, 61, 112);
    EXPECT_GT(Green(button), 180) << std::hex << button;
    EXPECT_LT(Red(button), 80) << std::hex << button;
    const D3DCOLOR body = At(frame, 180, 130);
    EXPECT_LT(Red(body) + Green(body) + Blue(body), 90) << std::hex << body;
    // Outside the window the scene shows through.
    EXPECT_EQ(At(frame, 20, 20), kBackground & 0x00FFFFFF);
    EXPECT_EQ(At(frame, 230, 240), kBackground & 0x00FFFFFF);
}

TEST_F(GUIGl, AScriptedClickOnTheButtonRunsItsActionOnce)
{
    CCamera savedCamera = g_GlobalCamera;
    const bool savedSpectating = g_Engine.m_bSpectating;
    g_CameraServices = kGameCameraServices;
    g_Engine.m_bSpectating = false;
    g_Console.Clear();
    const int slot = Gui().SpawnWindow(160, 120, "Settings", 1);
    Gui().AddControl(slot, 0, "Spectate", 10, 40, 80, 0, 0, 0, MENU_ACTION_ENTER_SPECTATOR_MODE);
    m_Clock.m_Time += 1000.0;
    const std::vector<D3DCOLOR> frame = DrawFrame();
    ASSERT_GT(Green(At(frame, 61, 112)), 180);   // the button is drawn where it is clicked
    Frame(61, 112, true);
    Frame(61, 112, true);
    Frame(61, 112, false);
    Frame(61, 112, false);
    int entered = 0;
    for (const auto& line : g_Console.m_Lines)
        entered += strcmp(line, "Entering Spectator Mode...") == 0 ? 1 : 0;
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(g_Engine.m_bSpectating);
    g_GlobalCamera = savedCamera;
    g_Engine.m_bSpectating = savedSpectating;
}

// The open console is drawn in the GUI texture's refresh, dimming the whole
// screen (the windows wait while it is open).
TEST_F(GUIGl, TheOpenConsoleIsDrawnInTheGUITexture)
{
    const int slot = Gui().SpawnWindow(160, 120, "Settings", 1);
    Gui().AddControl(slot, 0, "OK", 10, 40, 80, 0, 0, 0, 0);
    const D3DCOLOR closed = At(DrawFrame(), 61, 112);
    g_Console.m_Visible = true;
    const D3DCOLOR open = At(DrawFrame(), 61, 112);
    const D3DCOLOR corner = At(DrawFrame(), 20, 20);
    g_Console.m_Visible = false;
    EXPECT_GT(Green(closed), 180) << std::hex << closed;
    EXPECT_NE(open, closed) << std::hex << open;
    EXPECT_NE(corner, kBackground & 0x00FFFFFF) << std::hex << corner;
}

TEST_F(GUIGl, WithTheFreeLookOnNothingIsDrawn)
{
    Gui().SpawnWindow(160, 120, "Settings", 1);
    ShowScreenMessage("Hello", 2000.0);
    gv_freelook = 1.0f;
    const std::vector<D3DCOLOR> frame = DrawFrame();
    int changed = 0;
    for (D3DCOLOR pixel : frame)
        changed += pixel != (kBackground & 0x00FFFFFF) ? 1 : 0;
    EXPECT_EQ(changed, 0);
}

// The message box's borders are 30 pixels wide on each side of the text's
// box: white at full strength, fading 125 ms before its end, gone after.
TEST_F(GUIGl, AScreenMessageIsCentredAndFades)
{
    ShowScreenMessage("Game saved", 2000.0);
    int tw = 0, th = 0;
    m_Message.GetTextExtent("Game saved", &tw, &th);
    ASSERT_GT(tw, 0);
    const int w = tw + 10;
    const int left = kScreen / 2 - w / 2;
    const int leftBorder = left - 15, rightBorder = left + w + 15;
    const int y = kScreen / 2;

    m_Clock.m_Time += 1000.0;
    std::vector<D3DCOLOR> frame = DrawFrame();
    for (int x : { leftBorder, rightBorder })
    {
        EXPECT_GT(Red(At(frame, x, y)), 240) << x;
        EXPECT_GT(Blue(At(frame, x, y)), 240) << x;
    }
    EXPECT_EQ(At(frame, left - 40, y), kBackground & 0x00FFFFFF);
    EXPECT_EQ(At(frame, left + w + 40, y), kBackground & 0x00FFFFFF);

    // Alpha 127: half-way between the scene (0x30) and white, 0x97; were
    // the alpha applied twice or more on its way through the GUI texture it
    // would be near 0x44.
    m_Clock.m_Time += 875.0;
    frame = DrawFrame();
    const int half = Red(At(frame, leftBorder, y));
    EXPECT_NEAR(half, 0x97, 4);
    EXPECT_NEAR(Blue(At(frame, leftBorder, y)), 0x97, 4);

    m_Clock.m_Time += 200.0;   // over
    frame = DrawFrame();
    EXPECT_EQ(At(frame, leftBorder, y), kBackground & 0x00FFFFFF);
}
