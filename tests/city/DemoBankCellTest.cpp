// The bank of the demo city as a visibility cell, end to end through the
// world harness: the demo plan and seed lay out the city, the special
// building search picks its bank, the population places the bank entity at
// it the game's way, and the cell links are built as the world start builds
// them. A soldier then walks from the street in front of the bank's door into
// its hall, frame by frame, with the eye just above him, and the viewer's
// cell goes from none to the bank's.
#include "city/CityLots.h"
#include "city/ProceduralBuildings.h"
#include "city/RoadMeshes.h"
#include "city/RoadSystem.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "entities/EntityDescription.h"
#include "entities/EntityModels.h"
#include "entities/WorldPopulation.h"
#include "models/TextureBank.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/VisibilityCells.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"
#include "tools/fixtures/CityBuildingModels.h"
#include "tools/fixtures/EntitySet.h"
#include "tools/fixtures/RoadPieceModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
    const int32_t kSoldierType = 6;
    const int     kDemoSeed = 1000;
    // The bank model's door, in model units from its origin: the portal
    // group stands in the doorway of the +z wall.
    const D3DXVECTOR3 kDoorInModel(0.0f, 18.0f, 250.0f);
    const float       kBuildingScale = 0.225f;

    void EmptyCityTables()
    {
        ClearProceduralCity();
        ClearRoadSystem();
        Release3DRoadVertexBuffers();
        ReleaseGroundSurfaceVertexBuffers();
        LargestLotIndex = -1;
        std::memset(CityBlockTeamIds, kNoCityBlockTeam, sizeof(CityBlockTeamIds));
        g_SpecialBuildings = SpecialBuildings();
        g_PlacedSpecialEntities = PlacedSpecialEntities();
    }

    class DemoBankCellTest : public EntityHarnessTest
    {
    protected:
        DemoBankCellTest()
        {
            m_Settings.m_bCity = false;   // the demo city, not the fixture's
            m_Settings.m_bPhysics = false;
        }

        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            BuildFastSqrtTable();
            m_SavedSeed = gv_procedural_map_seed;
            m_SavedRoadWidth = g_fRoadWidth;
            EmptyCityTables();
            ASSERT_TRUE(WriteEntitySet());
            ASSERT_TRUE(citybuildings::WriteAll());
            ASSERT_TRUE(roadpieces::WriteAll());
            std::ifstream plan(std::string(SKARNHOLD_SOURCE_ROOT) + "data/terrain/City_Vectors.svg", std::ios::binary);
            ASSERT_TRUE(plan.good());
            std::stringstream text;
            text << plan.rdbuf();
            m_pHarness->Root().WriteFile("data/terrain/City_Vectors.svg", text.str());
            LoadAllGPUEntityModels();
            ASSERT_GT(static_cast<int>(g_EntityDescriptions.size()), POPULATION_BANK);
        }

        void TearDown() override
        {
            g_VisibilityCells.clear();
            g_ViewerCell = -1;
            EmptyCityTables();
            g_fRoadWidth = m_SavedRoadWidth;
            gv_procedural_map_seed = m_SavedSeed;
            EntityHarnessTest::TearDown();
            ReleaseEntityModels();
            g_Engine.m_TextureBank.Reset();
        }

        // The world start's city steps on the demo plan and seed.
        void LayOutDemoCity()
        {
            g_fRoadWidth = kInitialRoadWidth;
            gv_procedural_map_seed = static_cast<float>(kDemoSeed);
            ASSERT_TRUE(LoadSvgRoadSystem("data\\terrain\\City_Vectors.svg"));
            Create3DRoadVertexBuffers();
            GenerateProceduralCity(true);
        }

        float m_SavedSeed = 0.0f;
        float m_SavedRoadWidth = 0.0f;
    };
}

TEST_F(DemoBankCellTest, ASoldierWalkingIntoTheDemoCitysBankIsSeenFromTheBanksCell)
{
    LayOutDemoCity();
    ASSERT_GE(g_SpecialBuildings.bankIndex, 0) << "the demo city has a bank";

    PlaceSpecialBuildingEntities();
    CBaseEntity* bank = ResolveEntityRef(g_PlacedSpecialEntities.m_Bank);
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->m_Type, POPULATION_BANK);
    BuildCellEntityLinks(&g_Engine);   // as the world start links them
    ASSERT_GE(bank->m_VisibilityCell, 0) << "the bank is a cell";
    const int32_t bankCell = bank->m_VisibilityCell;
    ASSERT_GE(g_VisibilityCells[static_cast<size_t>(bankCell)].portalCount, 1) << "with its door as a portal";

    // The door as the bank stands: its orientation and scale, at its place.
    D3DXVECTOR3 doorOffset;
    const D3DXVECTOR3 scaledDoor = kDoorInModel * kBuildingScale;
    D3DXVec3TransformNormal(&doorOffset, &scaledDoor, &bank->m_matOrientation);
    const D3DXVECTOR3 bankAt = bank->m_vPosition;
    const D3DXVECTOR3 door = bankAt + doorOffset;
    D3DXVECTOR3 outward = doorOffset;
    outward.y = 0.0f;
    D3DXVec3Normalize(&outward, &outward);
    const D3DXVECTOR3 street = door + outward * 30.0f;
    const D3DXVECTOR3 hall = bankAt + D3DXVECTOR3(0.0f, 4.0f, 0.0f);
    EXPECT_TRUE(IsPointInOrientedBox(door, g_VisibilityCells[static_cast<size_t>(bankCell)].portals[0]))
        << "the portal stands in the bank's doorway";

    CBaseEntity* soldier = m_pHarness->Spawn(kSoldierType, street);
    ASSERT_NE(soldier, nullptr);
    const D3DXVECTOR3 eyeAboveFeet(0.0f, 3.0f, 0.0f);
    std::vector<int32_t> cells;
    for (int step = 0; step <= 20; ++step)
    {
        const float t = static_cast<float>(step) / 20.0f;
        m_pHarness->StepFrames(1);
        soldier->m_vPosition = street + (hall - street) * t;
        m_pHarness->SetCamera(soldier->m_vPosition + eyeAboveFeet);
        UpdateCellVisibility(&g_Engine);
        cells.push_back(g_ViewerCell);
    }
    EXPECT_EQ(cells.front(), -1) << "the street in front of the door is in no cell";
    EXPECT_EQ(cells.back(), bankCell) << "the hall is the bank's cell";
    const auto entered = std::find(cells.begin(), cells.end(), bankCell);
    EXPECT_TRUE(std::all_of(entered, cells.end(), [bankCell](int32_t c) { return c == bankCell; }))
        << "once inside, inside";
}

// The bank's hall is lit at night by the lights its model carries: joints
// named "light_source" under the ceiling, each shining down from the joint
// before it, as the scene's light table reads them.
TEST_F(DemoBankCellTest, TheDemoBanksHallCarriesCeilingLightsShiningDown)
{
    LayOutDemoCity();
    PlaceSpecialBuildingEntities();
    CBaseEntity* bank = ResolveEntityRef(g_PlacedSpecialEntities.m_Bank);
    ASSERT_NE(bank, nullptr);
    const CD3DSkinnedMesh* model = pEntityModels[bank->m_Type][0];
    ASSERT_NE(model, nullptr);
    const float ceiling = 124.0f * kBuildingScale, halfWidth = 340.0f * kBuildingScale;
    int lights = 0;
    for (int32_t i = 1; i < static_cast<int32_t>(model->m_Joints.size()); ++i)
    {
        if (!std::strstr(model->m_Joints[static_cast<size_t>(i)].m_Name, "light_source"))
            continue;
        ++lights;
        D3DXVECTOR3 at, from;
        bank->GetBoneWorldPosition(&at, i);
        bank->GetBoneWorldPosition(&from, i - 1);
        const D3DXVECTOR3 offset = at - bank->m_vPosition;
        EXPECT_GT(offset.y, 0.5f * ceiling) << model->m_Joints[static_cast<size_t>(i)].m_Name;
        EXPECT_LT(offset.y, ceiling) << "under the ceiling";
        EXPECT_LT(std::sqrt(offset.x * offset.x + offset.z * offset.z), halfWidth) << "inside the hall";
        EXPECT_LT(at.y, from.y) << "shining down";
    }
    EXPECT_GE(lights, 4);
}
