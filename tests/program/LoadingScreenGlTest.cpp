// The loading screen read back from the gl backend: a 1024 x 768 game in a
// larger desktop shows the picture's top part at the top of the window and
// its lower strip just above the bar, each row of the picture where it
// belongs, and black between them.
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXSprite.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/platform/d3d9/ImageFixtures.h"
#include "tests/support/TempRoot.h"
#include "tools/fixtures/ImageSave.h"
#include "tools/fixtures/LoadingPicture.h"

#include <IL/il.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{
    const int kWindowWidth = 1024;
    const int kWindowHeight = 768;
    const int kPictureWidth = 1024;
    const int kPictureHeight = 592;   // taller than 512, as the game's picture is
    const D3DCOLOR kRgb = 0x00FFFFFF;

    // Every row of the picture its own colour, so a row drawn elsewhere shows.
    D3DCOLOR RowColour(int row)
    {
        return 0xFF000000u | (static_cast<D3DCOLOR>(row / 4) << 16) | (static_cast<D3DCOLOR>(row % 4) * 0x40u << 8) |
               0x30u;
    }

    std::string Picture()
    {
        fixtures::Texels texels(size_t(kPictureWidth) * kPictureHeight);
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x)
                texels[size_t(y) * kPictureWidth + x] = RowColour(y);
        fixtures::Bytes bmp = fixtures::MakeBmp(kPictureWidth, kPictureHeight, texels, 24);
        return std::string(bmp.begin(), bmp.end());
    }

    // The engine drawing on a gl device of the window's size, the display
    // mode in use being that size; everything put back afterwards.
    class LoadingScreenGl : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Root.WriteFile("data/textures/gui/loading_screen.bmp", Picture());
            ASSERT_TRUE(m_Test.Create(EGraphicsBackend::kGl, kWindowWidth, kWindowHeight)) << m_Test.Error();
            ASSERT_EQ(D3DXCreateSprite(m_Test.Device(), &m_pSprite), S_OK);
            m_Saved.device = g_Engine.m_D3D.m_pDevice;
            m_Saved.globalDevice = g_pD3DDevice;
            m_Saved.font = g_Engine.m_D3D.m_pFont;
            g_pD3DDevice = m_Test.Device();
            g_Engine.m_D3D.m_pFont = nullptr;   // made on this device, and gone with it
            m_Saved.sprite = g_Engine.m_pSprite;
            m_Saved.logging = g_Engine.m_LoggingOn;
            m_Saved.modeIndex = g_Engine.m_DisplayModeIndex;
            m_Saved.mode = g_DisplayModes[0];
            g_Engine.m_D3D.m_pDevice = m_Test.Device();
            g_Engine.m_pSprite = m_pSprite;
            g_Engine.m_LoggingOn = true;
            g_Engine.m_DisplayModeIndex = 0;
            g_DisplayModes[0] = DisplayMode{ kWindowWidth, kWindowHeight };
            g_bInScene = 0;
        }

        void TearDown() override
        {
            ReleaseDeviceObject(g_pLoadingTextures[0]);
            ReleaseDeviceObject(g_pLoadingTextures[1]);
            delete g_Engine.m_D3D.m_pFont;
            g_Engine.m_D3D.m_pFont = m_Saved.font;
            g_pD3DDevice = m_Saved.globalDevice;
            g_Engine.m_D3D.m_pDevice = m_Saved.device;
            g_Engine.m_pSprite = m_Saved.sprite;
            g_Engine.m_LoggingOn = m_Saved.logging;
            g_Engine.m_DisplayModeIndex = m_Saved.modeIndex;
            g_DisplayModes[0] = m_Saved.mode;
            if (m_pSprite)
                m_pSprite->Release();
        }

        struct Saved
        {
            IDirect3DDevice9* device;
            IDirect3DDevice9* globalDevice;
            CD3DFont*         font;
            ID3DXSprite*      sprite;
            bool              logging;
            int32_t           modeIndex;
            DisplayMode       mode;
        };

        TempRoot            m_Root;
        CGraphicsTestDevice m_Test;
        ID3DXSprite*        m_pSprite = nullptr;
        Saved               m_Saved = {};
    };
}

TEST_F(LoadingScreenGl, EveryRowOfThePictureIsDrawnWhereItBelongs)
{
    CGameEngine::ShowLoadingScreen("Loading...", &g_Engine, "");
    std::vector<D3DCOLOR> pixels = m_Test.ReadPixels();
    ASSERT_EQ(pixels.size(), size_t(kWindowWidth) * kWindowHeight);
    ASSERT_NE(g_pLoadingTextures[0], nullptr) << "the picture was loaded";

    // The top part: picture rows 0 to 488 at window rows 0 to 488; the strip:
    // picture rows 490 to 589 ending 20 rows above the window's foot.
    const int stripTop = kWindowHeight - 20 - 100;
    struct Band { int firstY, lastY, pictureRowAtFirstY; const char* what; };
    const Band kBands[] = {
        { 1, 487, 1, "top part" },
        { stripTop + 1, stripTop + 98, 491, "lower strip" },
    };
    const int kColumns[] = { 1, 511, 1022 };
    int wrong = 0;
    for (const Band& band : kBands)
        for (int y = band.firstY; y <= band.lastY; ++y)
            for (int x : kColumns)
            {
                D3DCOLOR expected = RowColour(band.pictureRowAtFirstY + y - band.firstY) & kRgb;
                D3DCOLOR actual = pixels[size_t(y) * kWindowWidth + x] & kRgb;
                if (!ColorNear(actual, expected, 24) && wrong++ < 5)
                    ADD_FAILURE() << band.what << " at (" << x << ", " << y << "): " << std::hex << actual
                                  << " instead of " << expected;
            }
    EXPECT_EQ(wrong, 0);
    for (int y : { 490, 560, stripTop - 2 })
        EXPECT_EQ(pixels[size_t(y) * kWindowWidth + 300] & kRgb, 0u) << "black between the parts at row " << y;
}

namespace
{
    int LargestChannelStep(D3DCOLOR a, D3DCOLOR b)
    {
        int step = 0;
        for (int shift : { 0, 8, 16 })
            step = std::max(step, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
        return step;
    }
}

// The demo tree's own picture, saved as its generator saves it, on the same
// screen: the right way up (the dusk sky overhead, the orange horizon below
// it), each piece fading into the cleared space between them so that no hard
// edge cuts the picture where the scene ends or where the footer begins and
// ends, and the scene a picture rather than a flat fill.
TEST_F(LoadingScreenGl, TheDemoPictureStandsUprightAndMeetsTheSpaceBetweenItsPiecesWithoutAnEdge)
{
    const std::vector<uint32_t> texels = fixtures::DrawLoadingPicture();
    fixtures::RgbaPicture picture = { fixtures::kLoadingPictureWidth, fixtures::kLoadingPictureHeight, {} };
    for (uint32_t texel : texels)
        for (int shift : { 16, 8, 0, 24 })
            picture.rgba.push_back(static_cast<uint8_t>(texel >> shift));
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);
    ASSERT_TRUE(fixtures::SaveRgbaPicture("data\\textures\\gui\\loading_screen.bmp", picture, "test"));
    CGameEngine::ShowLoadingScreen("Loading...", &g_Engine, "");
    std::vector<D3DCOLOR> pixels = m_Test.ReadPixels();
    ASSERT_EQ(pixels.size(), size_t(kWindowWidth) * kWindowHeight);
    auto at = [&](int x, int y) { return pixels[size_t(y) * kWindowWidth + x] & kRgb; };

    const int stripTop = kWindowHeight - 20 - 100;
    const int kMaxSeamStep = 8;
    struct Seam { int firstY, lastY; const char* what; };
    const Seam kSeams[] = {
        { fixtures::kLoadingSceneRows - 40, fixtures::kLoadingSceneRows + 4, "foot of the scene" },
        { stripTop - 4, stripTop + 8, "top of the footer" },
        { stripTop + 92, stripTop + 102, "foot of the footer" },
    };
    for (const Seam& seam : kSeams)
        for (int x : { 1, 200, 333, 900, 1022 })
            for (int y = seam.firstY; y < seam.lastY; ++y)
                EXPECT_LE(LargestChannelStep(at(x, y), at(x, y + 1)), kMaxSeamStep)
                    << seam.what << " at (" << x << ", " << y << ")";

    std::set<D3DCOLOR> sceneColours;
    for (int y = 40; y < fixtures::kLoadingSceneRows - 60; y += 7)
        for (int x = 120; x < kWindowWidth; x += 13)
            sceneColours.insert(at(x, y));
    EXPECT_GT(sceneColours.size(), 100u) << "the scene is a picture, not a fill";
    auto red = [](D3DCOLOR c) { return static_cast<int>((c >> 16) & 0xFF); };
    auto blue = [](D3DCOLOR c) { return static_cast<int>(c & 0xFF); };
    int orangeNearHorizon = 0;
    for (int x = 120; x < kWindowWidth; x += 10)
    {
        EXPECT_GT(blue(at(x, 60)), red(at(x, 60))) << "blue overhead at x " << x;
        orangeNearHorizon += red(at(x, 370)) > blue(at(x, 370)) + 60;
    }
    EXPECT_GT(orangeNearHorizon, 0) << "the orange sky shows between the buildings at the horizon";
}
