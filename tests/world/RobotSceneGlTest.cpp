// The main-menu scene on the gl backend, headless: the robot effect compiles
// and draws the fixture city with its sky, so the frame with a menu open
// covers the background, and the frame without one leaves it alone.
#include "tests/world/RobotTestFixture.h"

#include "engine/GameEngine.h"
#include "engine/Direct3D.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "world/MainMenuScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    const D3DCOLOR kBackground = 0xFF102030;

    class RobotSceneGl : public RobotTest
    {
    protected:
        RobotSceneGl() { UseBackend(EGraphicsBackend::kGl); }

        std::vector<D3DCOLOR> Frame(bool menuOpen)
        {
            IDirect3DDevice9* device = m_Device.Device();
            OpenMenu(menuOpen);
            device->BeginScene();
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
            RenderRobots(&g_Engine);
            device->EndScene();
            return m_Device.ReadPixels();
        }
    };

    int CountDrawn(const std::vector<D3DCOLOR>& pixels)
    {
        int drawn = 0;
        for (D3DCOLOR pixel : pixels)
            drawn += (pixel & 0x00FFFFFF) != (kBackground & 0x00FFFFFF) ? 1 : 0;
        return drawn;
    }
}

TEST_F(RobotSceneGl, TheMainMenuShowsTheCityInItsSky)
{
    InitRobots(&g_Engine);
    ASSERT_NE(pRobotsEffect, nullptr) << Log();
    const std::vector<D3DCOLOR> menu = Frame(true);
    ASSERT_EQ(menu.size(), 64u * 64u);
    EXPECT_EQ(g_MainMenuVisualization, 1);
    // The sky surrounds the camera: every pixel is drawn.
    EXPECT_EQ(CountDrawn(menu), 64 * 64);
    // The tower in the middle is lit, not sky.
    EXPECT_NE(menu[32 * 64 + 32], menu[2 * 64 + 2]);

    const std::vector<D3DCOLOR> play = Frame(false);
    EXPECT_EQ(CountDrawn(play), 0);
    EXPECT_EQ(g_MainMenuVisualization, 0);
}
