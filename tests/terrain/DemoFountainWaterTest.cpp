// The demo tree's fountain as the game's water sees it: the model the
// generator writes, loaded as the game loads an entity model, carries its
// basin's water as a "*water" group inside its stone rim, and a fountain
// standing in the world gives the water buffer its triangles ("Found ...
// water triangles") and the one under-water test a basin to be under.
#include "terrain/Water.h"

#include "engine/GameEngine.h"
#include "engine/RenderGroup.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "platform/system/Paths.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"
#include "tools/fixtures/EntitySet.h"
#include "world/SavedWorldState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
    const int     kGroupIndex = 9;      // the water's render group in these tests
    const int32_t kSlot = 700;
    const D3DXVECTOR3 kPlace(-300.0f, 1523.5f, 450.0f);

    class CFountainEntity : public CBaseEntity
    {
    public:
        int32_t GetPhysicsType() override { return kPhysicsBuilding; }
    };

    int FountainType()
    {
        for (int type = 0; type < kEntitySetTypes; ++type)
            if (std::strcmp(GetEntitySetRow(type).identifier, "Fountain") == 0)
                return type;
        return -1;
    }

    int GroupNamed(const CMS3DXModel& model, const char* name)
    {
        for (size_t g = 0; g < model.m_Groups.size(); ++g)
            if (std::strncmp(model.m_Groups[g].name, name, sizeof(model.m_Groups[g].name)) == 0)
                return static_cast<int>(g);
        return -1;
    }

    class DemoFountainWater : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
            m_Type = FountainType();
            ASSERT_GE(m_Type, 0) << "the demo entity set has no Fountain";
            ASSERT_STREQ(GetEntitySetRow(m_Type).physics, "building");
            MS3DFileData file;
            ASSERT_TRUE(MakeEntitySetModel(GetEntitySetRow(m_Type).model, &file));
            ASSERT_TRUE(sys::CreateDirectories("data\\models"));
            ASSERT_TRUE(CMS3DWriter::WriteFile("data\\models\\fountain_LOD0.ms3d", file));
            CMS3DXModel* model = new CMS3DXModel;
            ASSERT_TRUE(model->LoadFile("data\\models\\fountain_LOD0.ms3d"));
            ASSERT_EQ(m_Mesh.CreateFromMS3DXFile(model, m_Device.Device(), -1, 0, 0), S_OK);

            m_SavedModel = pEntityModels[m_Type][0];
            pEntityModels[m_Type][0] = &m_Mesh;
            m_SavedWaterPlane = g_SavedWorldState.HasWaterPlane;
            g_SavedWorldState.HasWaterPlane = false;   // the fountain's water alone
            m_SavedNamed = g_Engine.m_NamedRenderGroups[kGroupWater];
            RenderGroup& group = g_Engine.m_RenderGroups[kGroupIndex];
            group = RenderGroup{};
            ASSERT_EQ(m_Device.Device()->CreateVertexBuffer(1000 * kRenderGroupVertexStride, D3DUSAGE_DYNAMIC,
                                                            kRenderGroupFVF, D3DPOOL_DEFAULT,
                                                            &group.m_pVertexBuffers[0], nullptr),
                      S_OK);
            group.m_MaxVertices = 1000;
            g_Engine.m_NamedRenderGroups[kGroupWater] = kGroupIndex;
        }

        void TearDown() override
        {
            g_pEntities[kSlot] = nullptr;
            RenderGroup& group = g_Engine.m_RenderGroups[kGroupIndex];
            if (group.m_pVertexBuffers[0] != nullptr)
                group.m_pVertexBuffers[0]->Release();
            group = RenderGroup{};
            g_Engine.m_NamedRenderGroups[kGroupWater] = m_SavedNamed;
            g_SavedWorldState.HasWaterPlane = m_SavedWaterPlane;
            if (m_Type >= 0)
                pEntityModels[m_Type][0] = m_SavedModel;
            m_Mesh.Release();
            WaterPhysicsTriangles.clear();
            LoggedRootTest::TearDown();
        }

        // The fountain standing at kPlace, turned by `heading` degrees.
        void Stand(float heading)
        {
            m_Entity.m_ID = kSlot;
            m_Entity.m_Type = static_cast<int16_t>(m_Type);
            m_Entity.m_vPosition = kPlace;
            D3DXMatrixRotationY(&m_Entity.m_matOrientation, heading * 3.14159265f / 180.0f);
            ASSERT_EQ(g_pEntities[kSlot], nullptr);
            g_pEntities[kSlot] = &m_Entity;
        }

        bool Under(float x, float y, float z)
        {
            float height = 0.0f;
            return IsPointUnderWater(kPlace.x + x, kPlace.y + y, kPlace.z + z, &height);
        }

        CGraphicsTestDevice m_Device;
        CD3DSkinnedMesh     m_Mesh;
        CFountainEntity     m_Entity;
        CD3DSkinnedMesh*    m_SavedModel = nullptr;
        int                 m_Type = -1;
        bool                m_SavedWaterPlane = false;
        int32_t             m_SavedNamed = 0;
    };
}

// The basin's water is one flat group named "*water" (the name the water
// looks for), never drawn as a painted group, and the stone rim stands
// round it and above it.
TEST_F(DemoFountainWater, TheModelsWaterIsAStarWaterGroupInsideItsStoneRim)
{
    const CMS3DXModel& model = *m_Mesh.m_pModel;
    const int water = GroupNamed(model, "*water");
    ASSERT_GE(water, 0) << "the fountain has no \"*water\" group";
    const MS3DXGroup& group = model.m_Groups[static_cast<size_t>(water)];
    ASSERT_FALSE(group.triangleIndices.empty());
    EXPECT_EQ(m_Mesh.m_TextureIds[water][0], -1) << "the water group is painted like a solid";

    float level = NAN, reach = 0.0f;
    for (uint16_t t : group.triangleIndices)
        for (uint16_t v : model.m_Triangles[t].vertexIndices)
        {
            const float* p = model.m_Vertices[v].position;
            if (std::isnan(level))
                level = p[1];
            EXPECT_FLOAT_EQ(p[1], level) << "the water surface is not flat";
            reach = std::max(reach, std::hypot(p[0], p[2]));
        }
    ASSERT_GT(level, 0.0f);

    // Round the water's edge, every way one looks, stone stands higher
    // than the water: the rim holds it.
    int sides[8] = {};
    for (size_t g = 0; g < model.m_Groups.size(); ++g)
    {
        if (model.m_Groups[g].name[0] == '*')
            continue;
        for (uint16_t t : model.m_Groups[g].triangleIndices)
            for (uint16_t v : model.m_Triangles[t].vertexIndices)
            {
                const float* p = model.m_Vertices[v].position;
                const float r = std::hypot(p[0], p[2]);
                if (p[1] > level + 2.0f && r > reach - 4.0f && r < reach + 20.0f)
                {
                    const float angle = std::atan2(p[2], p[0]) + 3.14159265f;
                    ++sides[static_cast<int>(angle / (2.0f * 3.14159265f) * 8.0f) % 8];
                }
            }
    }
    for (int side = 0; side < 8; ++side)
        EXPECT_GT(sides[side], 0) << "no rim above the water on side " << side;
}

// A fountain in the world: the water buffer finds its group by name and
// logs it, and a point in the basin below the surface is under water while
// one above it, or beside the rim, is not, however the fountain is turned.
TEST_F(DemoFountainWater, AStandingFountainGivesTheWaterItsBasin)
{
    const int water = GroupNamed(*m_Mesh.m_pModel, "*water");
    ASSERT_GE(water, 0);
    const size_t triangles = m_Mesh.m_pModel->m_Groups[static_cast<size_t>(water)].triangleIndices.size();
    Stand(35.0f);
    GenerateWaterVertexBuffer();

    const std::string found = "Found " + std::to_string(triangles) + " water triangles in (entity " +
                              std::to_string(kSlot) + ") (group " + std::to_string(water) + ")!";
    EXPECT_NE(Log().find(found), std::string::npos) << Log();
    EXPECT_EQ(g_Engine.m_RenderGroups[kGroupIndex].m_NumVertices, static_cast<int32_t>(triangles * 3));
    ASSERT_EQ(WaterPhysicsTriangles.size(), triangles * 3);

    float surface = 0.0f;
    for (const D3DXVECTOR3& corner : WaterPhysicsTriangles)
        surface += corner.y / static_cast<float>(WaterPhysicsTriangles.size());
    const float depth = surface - kPlace.y;
    EXPECT_GT(depth, 1.0f) << "the water stands no higher than the ground";

    const struct
    {
        float x, y, z;
        bool  under;
    } kPoints[] = {
        { 0.0f, depth - 0.5f, 9.0f, true },          // in the basin, by the pedestal
        { -12.0f, depth - 1.0f, -5.0f, true },       // near the rim
        { 9.0f, depth + 0.5f, 0.0f, false },         // above the surface
        { 0.0f, depth - 0.5f, 30.0f, false },        // beside the fountain
    };
    for (const auto& p : kPoints)
        EXPECT_EQ(Under(p.x, p.y, p.z), p.under) << p.x << ", " << p.y << ", " << p.z;
}
