// The demo tree's own road, sidewalk and fence pieces and city buildings: the
// generators write them as model files into the test's root, the entity load
// reads them through the description rows that name them, and the road and
// ground meshes of the demo plan are laid from what was loaded.
#include "tests/city/CityBuildFixture.h"

#include "engine/GameEngine.h"
#include "entities/EntityDescription.h"
#include "entities/EntityModels.h"
#include "models/D3DSkinnedMesh.h"
#include "models/TextureBank.h"
#include "tools/fixtures/CityBuildingModels.h"
#include "tools/fixtures/EntitySet.h"
#include "tools/fixtures/RoadPieceModels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    struct Extent
    {
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    };

    Extent Measure(const MS3DFileData& file)
    {
        Extent e;
        for (const MS3DVertex& v : file.vertices)
        {
            e.minX = std::min(e.minX, v.position[0]);
            e.maxX = std::max(e.maxX, v.position[0]);
            e.minY = std::min(e.minY, v.position[1]);
            e.maxY = std::max(e.maxY, v.position[1]);
            e.minZ = std::min(e.minZ, v.position[2]);
            e.maxZ = std::max(e.maxZ, v.position[2]);
        }
        return e;
    }

    int DrawnVertices(const MS3DFileData& file)
    {
        int vertices = 0;
        for (const MS3DGroupRecord& group : file.groups)
            vertices += 3 * static_cast<int>(group.triangleIndices.size());
        return vertices;
    }

    // The frame the mesh builders lay each piece in, and the colours a
    // player tells it apart by.
    struct PieceFrame
    {
        int         type;
        const char* stem;
        float       minX, maxX, minZ, maxZ;   // the footprint, exactly
        float       maxY;                     // never higher
        int         colours;                  // at least this many colour groups
    };
    const PieceFrame kFrames[] = {
        { 233, "road_piece", -55.0f, 55.0f, 0.0f, 1.0f, 0.6f, 4 },     // asphalt, two line colours, paving
        { 234, "road_corner", 0.0f, 1.0f, 0.0f, 1.0f, 0.6f, 2 },       // paving and kerb
        { 235, "road_junction", -1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 1 },
        { 245, "sidewalk_strip", -0.5f, 0.5f, 0.0f, 1.0f, 0.6f, 3 },   // two shades of slab and the kerb
        { 246, "road_crossing", -0.5f, 0.5f, 0.146f, 0.854f, 0.05f, 1 },   // the bars over the 110 of the road
        { 251, "fence_wall", -0.07f, 0.07f, 0.0f, 1.0f, 0.86f, 2 },
        { 252, "fence_chainlink", -0.01f, 0.01f, 0.0f, 1.0f, 0.98f, 2 },
        { 253, "fence_post", -0.045f, 0.045f, -0.045f, 0.045f, 1.1f, 1 },
    };

    class DemoRoadPiecesTest : public CityBuildFixture
    {
    protected:
        void SetUp() override
        {
            CityBuildFixture::SetUp();
            // The pieces must come from the files, not from the fixture's.
            m_pPieces.reset();
            m_SavedDescriptions.swap(g_EntityDescriptions);
        }

        void TearDown() override
        {
            ReleaseEntityModels();
            g_Engine.m_TextureBank.Reset();
            m_SavedDescriptions.swap(g_EntityDescriptions);
            CityBuildFixture::TearDown();
        }

        // What MakeEntities and MakeBuildings write, then the game's load.
        void GenerateAndLoad()
        {
            ASSERT_TRUE(WriteEntitySet());
            ASSERT_TRUE(citybuildings::WriteAll());
            ASSERT_TRUE(roadpieces::WriteAll());
            LoadAllGPUEntityModels();
        }

        std::vector<EntityDescription> m_SavedDescriptions;
    };
}

TEST(RoadPieceModels, EveryPieceKeepsTheFrameItsBuilderLaysItIn)
{
    for (const PieceFrame& frame : kFrames)
    {
        SCOPED_TRACE(frame.stem);
        MS3DFileData file;
        ASSERT_TRUE(roadpieces::Make(frame.stem, &file));
        const Extent e = Measure(file);
        EXPECT_NEAR(e.minX, frame.minX, 0.01f);
        EXPECT_NEAR(e.maxX, frame.maxX, 0.01f);
        EXPECT_NEAR(e.minZ, frame.minZ, 0.01f);
        EXPECT_NEAR(e.maxZ, frame.maxZ, 0.01f);
        EXPECT_GE(e.minY, 0.0f);
        EXPECT_LE(e.maxY, frame.maxY + 0.001f);
        EXPECT_GE(static_cast<int>(file.groups.size()), frame.colours);
        EXPECT_STREQ(GetEntitySetRow(frame.type).model, frame.stem);
    }
    MS3DFileData file;
    EXPECT_FALSE(roadpieces::Make("no_such_piece", &file));
}

TEST(RoadPieceModels, StreetExtrasAreFiveKindsOfOneQuadEach)
{
    MS3DFileData file;
    ASSERT_TRUE(roadpieces::Make("street_extras", &file));
    ASSERT_EQ(static_cast<int>(file.groups.size()), kStreetExtraKinds);
    for (const MS3DGroupRecord& group : file.groups)
        EXPECT_EQ(3 * static_cast<int>(group.triangleIndices.size()), kStreetExtraVertices) << group.name;
}

TEST(RoadPieceModels, RoadPieceIsPaintedAsphaltBetweenRaisedSidewalks)
{
    MS3DFileData file;
    ASSERT_TRUE(roadpieces::Make("road_piece", &file));
    // Painted lines stand just above the asphalt at the centre and between
    // the lanes; the sidewalks stand higher at both edges.
    int centreLine = 0, laneLines = 0, sidewalk[2] = { 0, 0 };
    for (const MS3DVertex& v : file.vertices)
    {
        const float x = v.position[0], y = v.position[1];
        centreLine += std::fabs(x) < 1.0f && y > 0.01f && y < 0.1f;
        laneLines += std::fabs(std::fabs(x) - 15.3f) < 0.5f && y > 0.01f && y < 0.1f;
        if (y > 0.5f && std::fabs(x) > 46.0f)
            ++sidewalk[x > 0];
    }
    EXPECT_GE(centreLine, 8);
    EXPECT_GE(laneLines, 8);
    EXPECT_GT(sidewalk[0], 0);
    EXPECT_GT(sidewalk[1], 0);
}

TEST_F(DemoRoadPiecesTest, RoadMeshesOfTheDemoPlanAreLaidFromTheLoadedPieceFiles)
{
    GenerateAndLoad();
    for (const roadpieces::Piece& piece : roadpieces::Pieces())
    {
        SCOPED_TRACE(piece.stem);
        ASSERT_NE(pEntityModels[piece.type][0], nullptr);
        ASSERT_NE(pEntityModels[piece.type][1], nullptr);
        MS3DFileData file;
        ASSERT_TRUE(roadpieces::Make(piece.stem, &file));
        EXPECT_EQ(PieceVertexCount(piece.type), DrawnVertices(file));
    }
    for (int kind = 0; kind < kStreetExtraKinds; ++kind)
        EXPECT_EQ(PieceGroupVertexCount(kStreetExtrasModel, kind), kStreetExtraVertices) << kind;

    CopyDemoPlan();
    const std::vector<std::string> lines = BuildWorld("City", 1000);
    EXPECT_GT(g_CityLots.size(), 1u);
    EXPECT_FALSE(g_ProceduralBuildings.empty());
    for (int b : { ROAD_MESH_3D_ROAD, ROAD_MESH_CORNERS, ROAD_MESH_INTERSECTION, ROAD_MESH_EXTRAS, ROAD_MESH_ALLEY,
                   ROAD_MESH_GRASS, ROAD_MESH_PLAZA, ROAD_MESH_FENCE_0 })
    {
        SCOPED_TRACE(b);
        const RoadMeshBuffer& buffer = g_RoadMeshBuffers[b];
        EXPECT_NE(buffer.buffer, nullptr);
        EXPECT_GT(buffer.written, 0);
        EXPECT_GT(buffer.count, 0);
    }
    for (const RoadMeshBuffer& buffer : g_RoadMeshBuffers)
    {
        EXPECT_LE(buffer.written, buffer.reserved);
        EXPECT_EQ(buffer.refused, 0);
    }
    // The whole road-surface of every step and junction went to the lots.
    EXPECT_EQ(RoadSurfacePoints.size() % 3, 0u);
    EXPECT_GE(RoadSurfacePoints.size(), static_cast<size_t>(g_RoadMeshBuffers[ROAD_MESH_3D_ROAD].written));
    EXPECT_EQ(CountLinesStartingWith(lines, "ERROR!"), 0);
}

TEST_F(DemoRoadPiecesTest, CityBuildingsLoadThroughTheRowsThatNameThem)
{
    GenerateAndLoad();
    for (const BuildingType& type : kBuildingTypeTable)
    {
        const std::string stem = GetEntitySetRow(type.entityType).model;
        SCOPED_TRACE(stem);
        ASSERT_LT(type.entityType, static_cast<int>(g_EntityDescriptions.size()));
        EXPECT_EQ(g_EntityDescriptions[static_cast<size_t>(type.entityType)].Identifier,
                  GetEntitySetRow(type.entityType).identifier);
        for (int lod = 0; lod < kEntityModelLods; ++lod)
        {
            const CD3DSkinnedMesh* mesh = pEntityModels[type.entityType][lod];
            ASSERT_NE(mesh, nullptr) << "level " << lod;
            MS3DFileData file;
            ASSERT_TRUE(citybuildings::Make(stem, lod, &file));
            EXPECT_EQ(static_cast<int>(mesh->m_SourceVertices.size()), DrawnVertices(file)) << "level " << lod;
        }
    }
}
