/*
 * Checks two engine records without starting the engine: a newly built CGameSettings holds its
 * default values, and the building list read through GetBuildingCount and GetBuilding follows the
 * global g_BuildingMarkerCount and g_BuildingMarkers. The second test writes those globals
 * directly.
 */
#include "terrain/GPUBuildings.h"

#include "engine/GameEngine.h"
#include "engine/GameSettings.h"

#include <gtest/gtest.h>

#include <memory>

TEST(EngineRecords, SettingsDefaultsBeforeTheSettingsFileIsRead)
{
    auto settings = std::make_unique<CGameSettings>();
    EXPECT_EQ(settings->m_Username, "Username");
    EXPECT_EQ(settings->m_CursorType, 0);
    EXPECT_EQ(settings->m_Difficulty, 3);
    // Volumes are doubles compared exactly, so each default must equal its literal as written, for
    // example 0.35.
    EXPECT_EQ(settings->m_SFXVolume, 1.0);
    EXPECT_EQ(settings->m_MusicVolume, 0.35);
    EXPECT_EQ(settings->m_VoiceVolume, 0.8);
    EXPECT_EQ(settings->m_ResolutionIndex, 0);
    EXPECT_EQ(settings->m_ResolutionWidth, 1280);
    EXPECT_EQ(settings->m_ResolutionHeight, 720);
    EXPECT_EQ(settings->m_Windowed, 0);
    EXPECT_EQ(settings->m_VSync, 0);
    EXPECT_EQ(settings->m_DisplayFPS, 1);
    EXPECT_EQ(settings->m_FOV, 65);
    EXPECT_EQ(settings->m_FOVType, 1);
    EXPECT_EQ(settings->m_WaterQuality, 2);
    EXPECT_EQ(settings->m_TextureQuality, 2);
    EXPECT_EQ(settings->m_TerrainQuality, 2);
    EXPECT_EQ(settings->m_ShadowQuality, 2);
    EXPECT_EQ(settings->m_MSAAQuality, 0);
    EXPECT_EQ(settings->m_TextureFilterQuality, 5);
    EXPECT_EQ(settings->m_InteriorRenderQuality, 0);
    EXPECT_EQ(settings->m_SSAOQuality, 1);
    EXPECT_EQ(settings->m_DOFQuality, 1);
    EXPECT_EQ(settings->m_ReflectionsQuality, 1);
    EXPECT_EQ(settings->m_SpeechBubbleFilter, 2);
}

TEST(EngineRecords, BuildingListIsEmptyUntilFilled)
{
    // The count is saved first and put back at the end, so later tests in this process see the
    // earlier count. The type written into entry 1 is not put back.
    const int32_t saved = g_BuildingMarkerCount;
    g_BuildingMarkerCount = 0;
    EXPECT_EQ(GetBuildingCount(), 0);
    g_BuildingMarkerCount = 2;
    // GetBuilding(1) is expected to return the address of this same array entry, so the 7 written
    // here is what the next check reads.
    g_BuildingMarkers[1].type = 7;
    EXPECT_EQ(GetBuildingCount(), 2);
    EXPECT_EQ(GetBuilding(1)->type, 7);
    g_BuildingMarkerCount = saved;
}
