// The demo bank as a visibility cell, with the world harness: the demo
// description file marks the bank as a cell type, its model carries a
// "*portal" group at its door, and a soldier walking from the street
// through that door into the hall takes the viewer's cell from none to the
// bank's.
#include "render/VisibilityCells.h"

#include "engine/GameEngine.h"
#include "entities/EntityDescription.h"
#include "entities/EntityWorldServices.h"
#include "entities/GeometryTests.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"
#include "tools/fixtures/EntitySet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
    const int32_t kBankType = 185;
    const int32_t kSoldierType = 6;
    const float   kBuildingScale = 0.225f;

    // The demo bank's level-0 model as the game loads it, with its box over
    // every group but the hidden ones, as the mesh computes it.
    class CDemoBank
    {
    public:
        CDemoBank() : m_pSaved(pEntityModels[kBankType][0])
        {
            MS3DFileData file;
            EXPECT_TRUE(MakeEntitySetModel("bank", &file));
            std::vector<uint8_t> bytes;
            CMS3DWriter::WriteMemory(file, &bytes);
            m_Model = std::make_unique<CMS3DXModel>();
            EXPECT_TRUE(m_Model->LoadMemory(bytes.data(), bytes.size(), "data\\models\\bank_LOD0.ms3d"));
            m_Mesh.m_pModel = m_Model.get();
            m_Mesh.m_vBoxMin = D3DXVECTOR3(1e9f, 1e9f, 1e9f);
            m_Mesh.m_vBoxMax = -m_Mesh.m_vBoxMin;
            for (const MS3DXGroup& group : m_Model->m_Groups)
                for (uint16_t t : group.triangleIndices)
                    for (uint16_t v : m_Model->m_Triangles[t].vertexIndices)
                        if (group.name[0] != '*')
                        {
                            const float* p = m_Model->m_Vertices[v].position;
                            const D3DXVECTOR3 point(p[0], p[1], p[2]);
                            D3DXVec3Minimize(&m_Mesh.m_vBoxMin, &m_Mesh.m_vBoxMin, &point);
                            D3DXVec3Maximize(&m_Mesh.m_vBoxMax, &m_Mesh.m_vBoxMax, &point);
                        }
            pEntityModels[kBankType][0] = &m_Mesh;
        }
        ~CDemoBank()
        {
            m_Mesh.m_pModel = nullptr;   // the model is this object's
            pEntityModels[kBankType][0] = m_pSaved;
        }

    private:
        std::unique_ptr<CMS3DXModel> m_Model;
        CD3DSkinnedMesh              m_Mesh;
        CD3DSkinnedMesh*             m_pSaved;
    };

    class BankCellTest : public EntityHarnessTest
    {
    protected:
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            // The demo tree's description file, read the game's way.
            g_EntityDescriptions.clear();
            m_pHarness->Root().WriteFile("data/EntityDescriptions.xml", MakeEntityDescriptionsXml());
            LoadEntityDescriptions(&g_Engine, "data\\EntityDescriptions.xml");
            ASSERT_GT(static_cast<int>(g_EntityDescriptions.size()), kBankType);
        }

        void TearDown() override
        {
            g_VisibilityCells.clear();
            g_ViewerCell = -1;
            EntityHarnessTest::TearDown();
        }
    };
}

TEST_F(BankCellTest, ASoldierWalkingThroughTheBanksDoorIsSeenFromTheBanksCell)
{
    ASSERT_EQ(g_EntityDescriptions[kBankType].Identifier, "Bank");
    EXPECT_TRUE(g_EntityDescriptions[kBankType].CanBePortal);
    EXPECT_FALSE(g_EntityDescriptions[kSoldierType].CanBePortal);

    CDemoBank model;
    const D3DXVECTOR3 bankAt(3000.0f, 1523.5f, -2000.0f);
    CTestEntity bank(kPhysicsBuilding), soldier(kPhysicsHuman);
    m_pHarness->Place(&bank, 40, kBankType, bankAt);
    bank.BuildBoundingBox();
    const D3DXVECTOR3 door = bankAt + D3DXVECTOR3(0.0f, 18.0f, 250.0f) * kBuildingScale;
    const D3DXVECTOR3 street = door + D3DXVECTOR3(0.0f, 0.0f, 30.0f);
    m_pHarness->Place(&soldier, 41, kSoldierType, street);

    BuildCellEntityLinks(&g_Engine);
    ASSERT_EQ(g_VisibilityCells.size(), 1u);
    EXPECT_EQ(bank.m_VisibilityCell, 0);
    EXPECT_EQ(soldier.m_VisibilityCell, -1);
    const VisibilityCell& cell = g_VisibilityCells[0];
    ASSERT_EQ(cell.portalCount, 1);
    EXPECT_TRUE(IsPointInOrientedBox(door, cell.portals[0])) << "the portal stands in the doorway";
    EXPECT_FALSE(IsPointInOrientedBox(door + D3DXVECTOR3(60.0f * kBuildingScale, 0.0f, 0.0f), cell.portals[0]));

    // From the street, through the door, to the middle of the hall; the eye
    // a little above the soldier's feet.
    const D3DXVECTOR3 hall = bankAt + D3DXVECTOR3(0.0f, 4.0f, 0.0f);
    const D3DXVECTOR3 eyeHeight(0.0f, 3.0f, 0.0f);
    std::vector<int32_t> cells;
    for (int step = 0; step <= 20; ++step)
    {
        const float t = static_cast<float>(step) / 20.0f;
        soldier.m_vPosition = street + (hall - street) * t;
        m_pHarness->SetCamera(soldier.m_vPosition + eyeHeight);
        UpdateCellVisibility(&g_Engine);
        cells.push_back(g_ViewerCell);
    }
    EXPECT_EQ(cells.front(), -1) << "the street is in no cell";
    EXPECT_EQ(cells.back(), 0) << "the hall is the bank's cell";
    const auto entered = std::find(cells.begin(), cells.end(), 0);
    EXPECT_TRUE(std::all_of(entered, cells.end(), [](int32_t c) { return c == 0; })) << "once inside, inside";
    const D3DXVECTOR3& p = soldier.m_vPosition;
    EXPECT_EQ(kGameEntityWorldServices.m_pfnFindCellAtPoint(p.x, p.y, p.z), 0) << "the soldier's own cell";
}
