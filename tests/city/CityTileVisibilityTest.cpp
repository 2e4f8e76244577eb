// The city tiles' per-frame visibility around the viewer: the built cells
// in view are counted and the tile fade moves towards them a step a frame,
// from the render groups' reset of every frame.
#include "city/CityTileMap.h"
#include "engine/GameEngine.h"
#include "engine/RenderGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
    const float kCell = 25.01220703125f;
    const int   kCentre = kCityTileGridSize / 2;

    // An empty grid, no fade and the viewer at the world's centre; the grid,
    // the fade and the viewer are put back afterwards.
    class CityTileVisibility : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Grid = std::make_unique<CityTileCell[]>(kCityTileGridSize * kCityTileGridSize);
            std::memcpy(m_Grid.get(), g_CityTileGrid, sizeof(g_CityTileGrid));
            std::memset(g_CityTileGrid, 0, sizeof(g_CityTileGrid));
            m_Fade = g_CityTileFade;
            m_Viewer = g_ViewerPosition;
            g_CityTileFade = 0.0f;
        }
        void TearDown() override
        {
            std::memcpy(g_CityTileGrid, m_Grid.get(), sizeof(g_CityTileGrid));
            g_CityTileFade = m_Fade;
            g_ViewerPosition = m_Viewer;
        }
        // The view keeps the eye negated.
        static void PutEyeAt(float x, float z) { g_ViewerPosition = D3DXVECTOR3(-x, -1600.0f, -z); }

        std::unique_ptr<CityTileCell[]> m_Grid;
        float                           m_Fade = 0.0f;
        D3DXVECTOR3                     m_Viewer;
    };
}

// Only built cells within the view range of the eye's cell count: the range's
// edge cell is in, the next one out, and a cell with a tile type but no built
// flag is not there.
TEST_F(CityTileVisibility, CountsTheBuiltCellsAroundTheEye)
{
    const int column = kCentre + 100, row = kCentre - 40;
    g_CityTileGrid[column + kCityTileViewCells][row] = CityTileCell{ 5, kCityTileBuilt };
    g_CityTileGrid[column][row - kCityTileViewCells] = CityTileCell{ 6, kCityTileBuilt };
    g_CityTileGrid[column - kCityTileViewCells - 1][row] = CityTileCell{ 7, kCityTileBuilt };
    g_CityTileGrid[column][row + 1] = CityTileCell{ 8, 0 };
    PutEyeAt(100 * kCell + 0.3f * kCell, -40 * kCell - 0.3f * kCell);
    UpdateCityTileVisibility(g_ViewerPosition);
    EXPECT_EQ(g_CityTilesInView, 2);

    // At the grid's corner the range stops at the grid.
    g_CityTileGrid[0][0] = CityTileCell{ 9, kCityTileBuilt };
    PutEyeAt(-1e9f, -1e9f);
    UpdateCityTileVisibility(g_ViewerPosition);
    EXPECT_EQ(g_CityTilesInView, 1);
}

// The fade rises a step a frame while tiles are in view and falls back when
// none is; between 0 and 1 the render groups' reset asks a rebuild of the
// next frame. The reset of every frame runs the update.
TEST_F(CityTileVisibility, TheFadeFollowsTheTilesInViewFromTheFrame)
{
    g_CityTileGrid[kCentre][kCentre] = CityTileCell{ 5, kCityTileBuilt };
    PutEyeAt(0.0f, 0.0f);
    const int steps = static_cast<int>(1.0f / kCityTileFadeStep + 0.5f);
    for (int frame = 1; frame <= steps + 2; ++frame)
    {
        g_Engine.ResetRenderGroups();
        EXPECT_NEAR(g_CityTileFade, std::min(1.0f, frame * kCityTileFadeStep), 1e-5f) << frame;
    }
    g_Engine.ResetRenderGroups();
    EXPECT_EQ(g_ForceRenderGroupRebuild, 0);   // settled at 1

    PutEyeAt(5000.0f, 0.0f);
    g_Engine.ResetRenderGroups();
    EXPECT_NEAR(g_CityTileFade, 1.0f - kCityTileFadeStep, 1e-5f);
    g_Engine.ResetRenderGroups();
    EXPECT_EQ(g_ForceRenderGroupRebuild, 1);   // fading out
    for (int frame = 0; frame < steps; ++frame)
        g_Engine.ResetRenderGroups();
    EXPECT_EQ(g_CityTileFade, 0.0f);
}
