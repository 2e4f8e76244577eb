// The main menu on the gl backend, judged by the pixels of the composited
// frame on a 256-pixel screen: its entries stand where the layout puts them
// (s = 256 / 1920, entry k at (128 - 256 e, 128 + 64 e k), e = 1.333 s),
// the highlighted one drawn from the atlas's right half while the menu is
// the only window, and a held click on the first entry opens "OFFLINE
// PRACTICE". The atlas is made here: left half blue, right half red. The
// "Commercial Theatre" shows its video, a green clip made here.
#include "tests/ui/GUIDeviceTest.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "platform/video/VideoTexture.h"
#include "tests/support/TempRoot.h"
#include "tools/fixtures/VideoClip.h"
#include "ui/MenuActions.h"
#include "ui/MenuSmallPanels.h"
#include "ui/GUIFrame.h"
#include "ui/GUIResources.h"
#include "ui/MenuFlowServices.h"
#include "ui/MenuPanelState.h"
#include "ui/MenuWindows.h"
#include "ui/ScreenMessages.h"

#include <chrono>
#include <thread>

namespace
{
    const int      kScreen = 256;
    const D3DCOLOR kBackground = 0xFF303030;
    const D3DCOLOR kPlainLook = 0xFF0000FF;
    const D3DCOLOR kHighlightedLook = 0xFFFF0000;

    int Red(D3DCOLOR c) { return (c >> 16) & 0xFF; }
    int Blue(D3DCOLOR c) { return c & 0xFF; }

    class MenuGl : public GUIDeviceTest
    {
    protected:
        MenuGl() : GUIDeviceTest(kScreen, kScreen) {}

        void SetUp() override
        {
            GUIDeviceTest::SetUp();
            if (HasFatalFailure())
                return;
            IDirect3DDevice9* device = m_Device.Device();
            m_SavedTarget = g_pGUIRenderTarget;
            ASSERT_EQ(device->CreateTexture(kScreen, kScreen, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                            D3DPOOL_DEFAULT, &g_pGUIRenderTarget, nullptr),
                      S_OK);
            // Only the atlas is drawn: the logos and every other picture are gone for the test.
            for (int slot = 0; slot < kGUILoadedTextures; ++slot)
                std::swap(m_SavedPictures[slot], Gui().textures[slot]);
            Gui().textures[FindGUIPictureSlot("mainMenu_buttons_atlas.tga")] =
                Plain(1024, 512, kPlainLook, kHighlightedLook);
            g_GUIFrameServices.m_pfnRenderProjectedMarkers = [] { g_Engine.m_GUI.RenderWindows(); };
            g_GUIFrameServices.m_pfnIsClientConnected = [] { return false; };
            m_SavedFreelook = gv_freelook;
            m_SavedEditorEntry = gv_enable_map_editor;
            gv_freelook = 0.0f;
            gv_enable_map_editor = 0.0f;
            g_Console.m_Visible = false;
            g_dScreenMessageDurationMs = -1.0;
            mainMenuHighlight = 0;
            Gui().OpenMenuWindow(MENU_WINDOW_MAIN_MENU, -1.0f, -1.0f);
            m_Clock.m_Time += 1000.0;
        }

        void TearDown() override
        {
            gv_freelook = m_SavedFreelook;
            gv_enable_map_editor = m_SavedEditorEntry;
            Gui().CloseAllWindows();
            for (int slot = 0; slot < kGUILoadedTextures; ++slot)
            {
                if (Gui().textures[slot])
                    Gui().textures[slot]->Release();
                Gui().textures[slot] = m_SavedPictures[slot];
            }
            Release(g_pGUIRenderTarget);
            g_pGUIRenderTarget = m_SavedTarget;
            GUIDeviceTest::TearDown();
        }

        // Left half one colour, right half the other.
        IDirect3DTexture9* Plain(int width, int height, D3DCOLOR left, D3DCOLOR right)
        {
            return m_Device.MakeTexture(width, height, [=](int x, int) { return x < width / 2 ? left : right; });
        }

        std::vector<D3DCOLOR> DrawFrame() { return DrawGUIFrame(kBackground); }

        static D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, int x, int y) { return pixels[y * kScreen + x]; }

        // The middle of shown entry k.
        static int EntryY(int k) { return static_cast<int>(128.0f + (k + 0.5f) * 64.0f * kScreen / 1920.0f * 1.333f); }

    private:
        IDirect3DTexture9* m_SavedTarget = nullptr;
        IDirect3DTexture9* m_SavedPictures[kGUILoadedTextures] = {};
        float              m_SavedFreelook = 0.0f;
        float              m_SavedEditorEntry = 0.0f;
    };
}

TEST_F(MenuGl, TheEntriesStandInTheMiddleAndTheHighlightedOneUsesTheRightHalf)
{
    TestMouse::cursor = POINT{ 0, 0 };
    const std::vector<D3DCOLOR> frame = DrawFrame();
    const D3DCOLOR first = At(frame, 128, EntryY(0));
    EXPECT_GT(Red(first), 200) << std::hex << first;
    EXPECT_LT(Blue(first), 60) << std::hex << first;
    for (int k = 1; k < 5; ++k)
    {
        const D3DCOLOR entry = At(frame, 128, EntryY(k));
        EXPECT_GT(Blue(entry), 200) << k << " " << std::hex << entry;
        EXPECT_LT(Red(entry), 60) << k << " " << std::hex << entry;
    }
    // Entries span 512 e pixels about the middle; left of them and above them the scene shows.
    EXPECT_EQ(At(frame, 70, EntryY(0)), kBackground & 0x00FFFFFF);
    EXPECT_EQ(At(frame, 128, 110), kBackground & 0x00FFFFFF);
    EXPECT_EQ(At(frame, 128, EntryY(4) + 12), kBackground & 0x00FFFFFF);
}

TEST_F(MenuGl, WithASecondWindowTheMenuDarkensAndNothingIsHighlighted)
{
    Gui().OpenMenuWindow(MENU_WINDOW_CREDITS, -1.0f, -1.0f);
    Gui().windows[Gui().TopmostWindow()].x = 1000.0f;   // off the screen
    const std::vector<D3DCOLOR> frame = DrawFrame();
    const D3DCOLOR first = At(frame, 128, EntryY(0));
    EXPECT_LT(Red(first), 40) << std::hex << first;
    EXPECT_GT(Blue(first), Red(first)) << std::hex << first;
    EXPECT_LT(Blue(first), 120) << std::hex << first;   // under the darkening
}

TEST_F(MenuGl, AHeldClickOnTheFirstEntryOpensOfflinePractice)
{
    TestMouse::cursor = POINT{ 128, EntryY(0) };
    TestMouse::held = true;
    DrawFrame();
    ASSERT_EQ(Gui().openCount, 2);
    EXPECT_STREQ(Gui().windows[Gui().TopmostWindow()].title, "OFFLINE PRACTICE");
}

// The theatre's window starts the video as it opens and shows its frames
// inside the window from (8, 25); beside the picture the window is not green.
TEST_F(MenuGl, TheCommercialTheatreShowsItsVideo)
{
    const int kVideoW = 64, kVideoH = 48;
    TempRoot root;
    ASSERT_TRUE(fixtures::WriteMpegClip("data\\videos\\testvid1.mpeg", kVideoW, kVideoH, 50, 25,
                                        [](int, std::vector<uint8_t>& rgb) {
                                            for (size_t i = 0; i + 2 < rgb.size(); i += 3)
                                                rgb[i] = 0, rgb[i + 1] = 255, rgb[i + 2] = 0;
                                        }));
    Gui().PerformMenuAction(MENU_ACTION_OPEN_COMMERCIAL_THEATRE, 0, 0);
    const int slot = Gui().TopmostWindow();
    ASSERT_GE(slot, 0);
    ASSERT_STREQ(Gui().windows[slot].title, "Commercial Theatre");
    Gui().windows[slot].x = 10.0f;
    Gui().windows[slot].y = 10.0f;
    const int pictureX = 10 + static_cast<int>(kTheatrePictureX) + kVideoW / 2;
    const int pictureY = 10 + static_cast<int>(kTheatrePictureY) + kVideoH / 2;
    auto green = [](D3DCOLOR c) { return ((c >> 8) & 0xFF) > 200 && Red(c) < 60 && Blue(c) < 60; };

    std::vector<D3DCOLOR> pixels;
    for (int frame = 0; frame < 200; ++frame)
    {
        pixels = DrawFrame();
        if (green(At(pixels, pictureX, pictureY)))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(green(At(pixels, pictureX, pictureY))) << std::hex << At(pixels, pictureX, pictureY);
    EXPECT_FALSE(green(At(pixels, pictureX + kVideoW, pictureY))) << "the picture keeps to the video's size";
    Gui().CloseAllWindows();
    ReleaseVideoTexture();
}
