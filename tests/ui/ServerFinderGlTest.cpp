// The server finder's table on the gl backend, judged by the pixels: with
// three rows the panel shows its dark heading band and white underline, a
// grey box for each of the three rows under it, the selected row in its
// blue-green highlight where the panel draws it, and nothing below the
// third row; the row texts go to the fonts as data.
#include "tests/ui/GUIDeviceTest.h"

#include "ui/OnlineServices.h"
#include "ui/ServerFinder.h"

#include <cstdio>
#include <functional>

namespace
{
    const int      kWidth = 640;
    const int      kHeight = 480;
    const D3DCOLOR kBackground = 0xFF000000;
    const float    kPanelX = 40.0f;
    const float    kPanelY = 60.0f;

    int Red(D3DCOLOR c) { return (c >> 16) & 0xFF; }
    int Green(D3DCOLOR c) { return (c >> 8) & 0xFF; }
    int Blue(D3DCOLOR c) { return c & 0xFF; }

    class ServerFinderGl : public GUIDeviceTest
    {
    protected:
        ServerFinderGl() : GUIDeviceTest(kWidth, kHeight) {}

        void SetUp() override
        {
            GUIDeviceTest::SetUp();
            if (HasFatalFailure())
                return;
            g_ServerFinder = CServerFinder();
        }

        void TearDown() override
        {
            g_ServerFinder = CServerFinder();
            GUIDeviceTest::TearDown();
        }

        std::vector<D3DCOLOR> DrawPanel()
        {
            IDirect3DDevice9* device = m_Device.Device();
            device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
            device->BeginScene();
            m_pSprite->Begin(0);
            g_ServerFinder.DrawSprites(kPanelX, kPanelY, 255);
            m_pSprite->End();
            g_ServerFinder.DrawTexts(Gui(), kPanelX, kPanelY, 255);
            device->EndScene();
            return m_Device.ReadColours();
        }

        static D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, float x, float y)
        {
            return pixels[static_cast<int>(y) * kWidth + static_cast<int>(x)];
        }

    };
}

TEST_F(ServerFinderGl, ThreeRowsShowUnderTheHeaderWithTheSelectedOneHighlighted)
{
    g_ServerFinder.internetSearch = 1;
    g_ServerFinder.serverRowCount = 3;
    for (int row = 0; row < 3; ++row)
    {
        ServerListRow& r = g_ServerFinder.rows[row];
        ClearServerListRow(r);
        std::snprintf(r.name, sizeof(r.name), "Server %d %%s", row);
        std::snprintf(r.address, sizeof(r.address), "127.0.0.1");
        r.port = 5420 + row;
        r.ping = 20;
    }
    g_ServerFinder.selectedServer = 1;
    g_ServerFinder.hoveredServer = -1;
    const std::vector<D3DCOLOR> frame = DrawPanel();

    const float x = kPanelX + 100;   // inside every row box, left of the name text
    const D3DCOLOR band = At(frame, x, kPanelY + 25);
    EXPECT_LT(Red(band) + Green(band) + Blue(band), 30) << std::hex << band;
    const D3DCOLOR underline = At(frame, x, kPanelY + 34);
    EXPECT_GT(Red(underline), 240) << std::hex << underline;
    const float rowTop = kPanelY + 37;
    for (int row = 0; row < 4; ++row)
    {
        // The left margin of each row box, clear of its texts.
        const D3DCOLOR pixel = At(frame, kPanelX + 6, rowTop + 23 * row + 9);
        SCOPED_TRACE(row);
        if (row == 1)
        {
            EXPECT_GT(Green(pixel), 120) << std::hex << pixel;
            EXPECT_GT(Green(pixel), Red(pixel) + 25) << std::hex << pixel;
        }
        else if (row < 3)
        {
            // (210, 50, 50, 50) over the panel's 45: a grey just lighter than the panel.
            EXPECT_GE(Green(pixel), 47) << std::hex << pixel;
            EXPECT_LE(Green(pixel), 51) << std::hex << pixel;
            EXPECT_EQ(Red(pixel), Green(pixel)) << std::hex << pixel;
        }
        else
            EXPECT_EQ(Green(pixel), 45) << std::hex << pixel;   // the panel's own grey: no fourth row
    }
    EXPECT_NE(m_TextFont.Find("Showing Internet Servers (3 Found)"), nullptr);
    for (int row = 0; row < 3; ++row)
        EXPECT_NE(m_TextFont.Find("Server " + std::to_string(row) + " %s"), nullptr) << row;
    EXPECT_NE(m_TitleFont.Find("127.0.0.1:5421"), nullptr);
}
