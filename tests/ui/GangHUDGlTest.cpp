// The gang HUD and the shop on the gl backend, judged by the pixels drawn:
// the blood splatter covers the screen right after damage and is gone 3 s
// later; the buy menu's selected row is lit where the panel draws its rows.
// The pictures are made here in plain colours, so each can be told apart.
#include "tests/ui/GUIDeviceTest.h"

#include "ui/BuyMenu.h"
#include "ui/GUIResources.h"
#include "ui/GameHUDServices.h"
#include "ui/GangHUD.h"
#include "ui/ScreenMessages.h"
#include "ui/StrategyServices.h"

#include <functional>

namespace
{
    // The fixture's frame size. At() also uses kWidth as the row stride of the read-back pixels.
    const int      kWidth = 1024;
    const int      kHeight = 768;
    // The tests compare untouched pixels with this colour masked to 0x00FFFFFF, so they expect
    // read-back pixels to carry a zero alpha byte.
    const D3DCOLOR kBackground = 0xFF303030;

    // The channels of an ARGB colour. Grey averages red, green and blue: for 0xFF303030 each
    // channel is 0x30, so Grey gives 48.
    int Red(D3DCOLOR c) { return (c >> 16) & 0xFF; }
    int Green(D3DCOLOR c) { return (c >> 8) & 0xFF; }
    int Grey(D3DCOLOR c) { return (Red(c) + Green(c) + (c & 0xFF)) / 3; }

    class GangHUDGl : public GUIDeviceTest
    {
    protected:
        GangHUDGl() : GUIDeviceTest(kWidth, kHeight) {}

        void SetUp() override
        {
            GUIDeviceTest::SetUp();
            // If the base setup failed fatally there is no device to use, so the rest of SetUp is
            // skipped.
            if (HasFatalFailure())
                return;
            // The splatter picture is swapped for a plain strong red, so splatter pixels show a
            // high red and a near-zero green. The original is kept for TearDown.
            m_BloodSlot = FindGUIPictureSlot("BloodSplatterScreen.tga");
            ASSERT_GE(m_BloodSlot, 0);
            m_SavedBlood = Gui().textures[m_BloodSlot];
            Gui().textures[m_BloodSlot] = Plain(512, 256, 0xFFC00000);
            // A full popup alpha with a zero start and duration keeps any notification out of the
            // frames.
            g_fPopupAlpha = 1.0f;   // no notification
            g_dPopupStartMs = g_dPopupDurationMs = 0.0;
        }

        void TearDown() override
        {
            // The plain texture is released and the original put back, so later tests see the real
            // picture. The buy-menu flag and both service tables are reset because the tests
            // change these globals.
            Release(Gui().textures[m_BloodSlot]);
            Gui().textures[m_BloodSlot] = m_SavedBlood;
            g_bBuyMenuOpen = 0;
            g_GameHUDServices = kGameHUDServices;
            g_StrategyServices = kStrategyServices;
            GUIDeviceTest::TearDown();
        }

        IDirect3DTexture9* Plain(int width, int height, D3DCOLOR colour)
        {
            return m_Device.MakeTexture(width, height, [=](int, int) { return colour; });
        }

        // Each call clears the target to kBackground, draws one scene with `draw`, and returns the
        // whole frame as row-major colours.
        std::vector<D3DCOLOR> Draw(const std::function<void()>& draw)
        {
            IDirect3DDevice9* device = m_Device.Device();
            device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
            device->BeginScene();
            draw();
            device->EndScene();
            return m_Device.ReadColours();
        }

        static D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, int x, int y) { return pixels[y * kWidth + x]; }

        int                 m_BloodSlot = -1;

    private:
        IDirect3DTexture9* m_SavedBlood = nullptr;
    };
}

TEST_F(GangHUDGl, TheBloodSplatterCoversTheScreenAfterDamageAndIsGoneThreeSecondsLater)
{
    // Damage stamped at the current time, so the splatter is drawn at its strongest.
    g_dLastDamageMs = m_Clock.m_Time;
    const std::vector<D3DCOLOR> hurt = Draw([this] { DrawScreenBlood(m_Clock.m_Time); });
    // Points 2 pixels inside each corner plus the centre, so the splatter must cover the whole
    // screen.
    const int points[][2] = { { 2, 2 }, { kWidth - 3, 2 }, { kWidth / 2, kHeight / 2 }, { 2, kHeight - 3 },
                              { kWidth - 3, kHeight - 3 } };
    for (const auto& p : points)
    {
        const D3DCOLOR c = At(hurt, p[0], p[1]);
        EXPECT_GT(Red(c), 150) << p[0] << "," << p[1] << " " << std::hex << c;
        EXPECT_LT(Green(c), 30) << p[0] << "," << p[1] << " " << std::hex << c;
    }
    // At 3000 ms after damage the splatter alpha is 0, so every sampled point must show the plain
    // cleared background.
    m_Clock.m_Time += 3000.0;
    const std::vector<D3DCOLOR> later = Draw([this] { DrawScreenBlood(m_Clock.m_Time); });
    for (const auto& p : points)
        EXPECT_EQ(At(later, p[0], p[1]), kBackground & 0x00FFFFFF) << p[0] << "," << p[1];
}

TEST_F(GangHUDGl, TheBuyMenusSelectedRowIsLitWhereThePanelDrawsIt)
{
    // The stubs give a controlled unit, no connection, a white tint, a buyer with 5000 and 100, a
    // price of 500 for every entity, no weapon row, and no item-view texture. This lets the panel
    // draw without game state.
    g_GameHUDServices.m_pfnHasControlledUnit = [] { return true; };
    g_GameHUDServices.m_pfnIsConnected = [] { return false; };
    StrategyServices services = kStrategyServices;
    services.m_pfnRenderGameplayTexts = [](int) {};
    services.m_pfnHUDTint = [] { return D3DCOLOR(0xFFFFFFFF); };
    services.m_pfnGetBuyer = [](ShopBuyer* out) { *out = ShopBuyer{ 5000, 100 }; return true; };
    services.m_pfnEntityPrice = [](int32_t) { return 500; };
    services.m_pfnWeaponRowOfType = [](int32_t) { return -1; };
    services.m_pfnRenderItemView = [](int32_t, float, const D3DXVECTOR3&, const D3DXCOLOR&) {
        return static_cast<IDirect3DTexture9*>(nullptr);
    };
    g_StrategyServices = services;
    g_bBuyMenuOpen = 1;
    g_iBuyMenuTab = BUY_TAB_WEAPONS;
    // Item 2 of the weapons tab is the third row, the one expected to be lit.
    g_iBuyMenuItem = 2;
    TestMouse::cursor = POINT{ 1, 1 };   // outside the panel, not pressed
    const std::vector<D3DCOLOR> frame = Draw([] { RenderBuyMenuAndNotifications(0); });
    // The cursor rests outside the panel without a press, and the menu must still be open after
    // the frame.
    ASSERT_EQ(g_bBuyMenuOpen, 1);

    // The panel at s = 1024 / 1920: origin (298.7, 224), rows 21 pixels apart
    // from y 289.9, 149 pixels wide from x 309.3.
    const int rowX = 380;
    // Row tops are 289.9 + 21k, so sampling about 7 pixels lower gives 297, 318 and 339. x = 380
    // lies inside the span 309.3 to 458.3.
    const int rows[3] = { 297, 318, 339 };
    const int lit = Grey(At(frame, rowX, rows[2]));
    EXPECT_GT(lit, Grey(At(frame, rowX, rows[0])) + 10);
    EXPECT_GT(lit, Grey(At(frame, rowX, rows[1])) + 10);
    // Between the rows the panel's own grey shows; outside it the scene.
    EXPECT_NEAR(Grey(At(frame, rowX, 308)), 0x28, 8);
    EXPECT_EQ(At(frame, 100, 100), kBackground & 0x00FFFFFF);
}
