// tests/physics/NavInputGeometryTest.cpp
//
// The input geometry's files (the OBJ subset and the geometry set), its
// editing of links and volumes, and its segment ray cast.
#include "physics/NavInputGeometry.h"
#include "physics/NavChunkyTriMesh.h"
#include "platform/system/Paths.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Each test writes its files under its own temporary root. Triangles copies the loaded mesh's
    // index array, three entries per triangle, so cases can compare it by value.
    class NavInputGeometryTest : public testing::Test
    {
    protected:
        std::vector<int> Triangles() const
        {
            const CNavTriangleMesh* mesh = m_Geometry.m_mesh;
            return std::vector<int>(mesh->m_pTris, mesh->m_pTris + mesh->m_TriCount * 3);
        }

        TempRoot          m_Root;
        CNavInputGeometry m_Geometry;
    };

    // Writes the vertex lines "i 0 i%3" for i from 0 to 9. OBJ indices 1 to 10 become zero-based 0
    // to 9, and 0 or 11 point at no vertex.
    std::string TenVertices()
    {
        std::string text;
        for (int i = 0; i < 10; ++i)
            text += "v " + std::to_string(i) + " 0 " + std::to_string(i % 3) + "\n";
        return text;
    }
}

TEST_F(NavInputGeometryTest, FaceLinesBecomeFans)
{
    struct Case
    {
        const char*      faces;
        std::vector<int> triangles;
    };
    // A face of n corners becomes a fan from its first corner, so 1 2 3 4 gives (0,1,2) and
    // (0,2,3). The index -1 counts back from the last vertex, so it is 9. Only the number before a
    // slash is used. A triangle with a bad corner is dropped while the rest of the fan stays, so 1
    // 2 3 11 4 keeps just (0,1,2). Whitespace, CRLF, comments and vn and vt lines are skipped.
    const Case cases[] = {
        { "f 1 2 3 4\n", { 0, 1, 2, 0, 2, 3 } },
        { "f -1 -2 -3\n", { 9, 8, 7 } },
        { "f 1/4/2 2//1 3\n", { 0, 1, 2 } },
        { "f 0 1 2\n", {} },
        { "f 1 2 11\n", {} },
        { "f 1 2 3 11 4\n", { 0, 1, 2 } },   // the fan's second triangle has a bad corner
        { "  \tf 5 6 7\r\n# a comment\nvn 0 1 0\nvt 0 0\n", { 4, 5, 6 } },
    };
    for (const Case& c : cases)
    {
        // The same file and geometry serve every case, so each load must replace the previous
        // mesh.
        m_Root.WriteFile("mesh.obj", TenVertices() + c.faces);
        ASSERT_TRUE(m_Geometry.loadMesh("mesh.obj")) << c.faces;
        EXPECT_EQ(Triangles(), c.triangles) << c.faces;
    }
    EXPECT_STREQ(m_Geometry.m_mesh->m_Name, "mesh.obj");
}

TEST_F(NavInputGeometryTest, MeshGetsBoundsNormalsAndChunks)
{
    m_Root.WriteFile("quad.obj", "v 0 1 0\nv 0 1 4\nv 4 2 4\nv 4 1 0\nf 1 2 3 4\n");
    ASSERT_TRUE(m_Geometry.loadMesh("quad.obj"));
    EXPECT_FLOAT_EQ(m_Geometry.m_MeshBoundsMin[1], 1.0f);
    EXPECT_FLOAT_EQ(m_Geometry.m_MeshBoundsMax[0], 4.0f);
    EXPECT_FLOAT_EQ(m_Geometry.m_MeshBoundsMax[1], 2.0f);
    // The first triangle (0,1,0), (0,1,4), (4,2,4) has edges (0,0,4) and (4,1,4). Their cross
    // product (-4,16,0) normalises to a y of about 0.97.
    EXPECT_GT(m_Geometry.m_mesh->m_pNormals[1], 0.9f);   // facing up
    ASSERT_NE(m_Geometry.m_chunkyMesh, nullptr);
    EXPECT_EQ(m_Geometry.m_chunkyMesh->m_NodeCount, 1);
    EXPECT_FALSE(m_Geometry.loadMesh("missing.obj"));
}

TEST_F(NavInputGeometryTest, GeometrySetRoundTrip)
{
    m_Root.WriteFile("quad.obj", "v 0 0 0\nv 0 0 4\nv 4 0 4\nv 4 0 0\nf 1 2 3 4\n");
    ASSERT_TRUE(m_Geometry.loadMesh("quad.obj"));
    const float a[3] = { 1.0f, 0.0f, 1.0f }, b[3] = { 3.0f, 0.5f, 3.0f };
    m_Geometry.AddOffMeshLink(a, b, 0.6f, 1, 5, 8);
    m_Geometry.AddOffMeshLink(b, a, 0.4f, 0, 2, 1);
    const float points[9] = { 0, 0, 0, 2, 0, 0, 2, 0, 2 };
    m_Geometry.AddConvexVolume(points, 3, -1.0f, 3.0f, 4);
    ASSERT_TRUE(m_Geometry.SaveGeometrySet("set.gset"));

    CNavInputGeometry loaded;
    ASSERT_TRUE(loaded.LoadGeometrySet("set.gset"));
    EXPECT_STREQ(loaded.m_mesh->m_Name, "quad.obj");
    ASSERT_EQ(loaded.m_OffMeshLinkCount, 2);
    // Each link stores six floats, its start and then its end, so index 4 is the y of the first
    // link's end b, which is 0.5.
    EXPECT_FLOAT_EQ(loaded.m_OffMeshLinkVerts[4], 0.5f);
    EXPECT_FLOAT_EQ(loaded.m_OffMeshLinkRadii[1], 0.4f);
    EXPECT_EQ(loaded.m_OffMeshLinkAreas[0], 5);
    EXPECT_EQ(loaded.m_OffMeshLinkFlags[0], 8);
    EXPECT_EQ(loaded.m_OffMeshLinkIds[1], 1001u);
    ASSERT_EQ(loaded.m_VolumeCount, 1);
    EXPECT_EQ(loaded.m_Volumes[0].m_VertCount, 3);
    EXPECT_EQ(loaded.m_Volumes[0].m_Area, 4);
    EXPECT_FLOAT_EQ(loaded.m_Volumes[0].m_Verts[6], 2.0f);

    loaded.DeleteOffMeshLink(0);
    ASSERT_EQ(loaded.m_OffMeshLinkCount, 1);
    EXPECT_FLOAT_EQ(loaded.m_OffMeshLinkRadii[0], 0.4f);   // the last moved into the gap
}

TEST_F(NavInputGeometryTest, GeometrySetLimits)
{
    // The 300 link lines overfill the link table, which stops at kNavMaxOffMeshLinks. The volume
    // line announces 14 points with x from 0 to 13, and point 11's x sits at index 33, at three
    // floats per point.
    m_Root.WriteFile("quad.obj", "v 0 0 0\nv 0 0 4\nv 4 0 4\nf 1 2 3\n");
    std::string set = "f quad.obj\n";
    for (int i = 0; i < 300; ++i)
        set += "c 0 0 0  1 0 1  0.5 1 0 1\n";
    set += "v 14 1 0 5\n";
    for (int i = 0; i < 14; ++i)
        set += std::to_string(i) + " 0 0\n";
    set += "c 9 9 9  1 1 1  1 1 1 1\n";
    m_Root.WriteFile("big.gset", set);
    ASSERT_TRUE(m_Geometry.LoadGeometrySet("big.gset"));
    EXPECT_EQ(m_Geometry.m_OffMeshLinkCount, kNavMaxOffMeshLinks);
    ASSERT_EQ(m_Geometry.m_VolumeCount, 1);
    EXPECT_EQ(m_Geometry.m_Volumes[0].m_VertCount, kNavMaxConvexVolumePoints);
    EXPECT_FLOAT_EQ(m_Geometry.m_Volumes[0].m_Verts[33], 11.0f);

    m_Root.WriteFile("broken.gset", "f missing.obj\n");
    EXPECT_FALSE(m_Geometry.LoadGeometrySet("broken.gset"));
    EXPECT_FALSE(m_Geometry.LoadGeometrySet("nothing.gset"));
}

TEST_F(NavInputGeometryTest, RayCastHitsFrontFacesOnly)
{
    m_Root.WriteFile("floor.obj", "v -5 0 -5\nv -5 0 5\nv 5 0 5\nv 5 0 -5\nf 1 2 3 4\n");
    ASSERT_TRUE(m_Geometry.loadMesh("floor.obj"));
    const float above[3] = { 1.0f, 4.0f, 1.0f }, below[3] = { 1.0f, -4.0f, 1.0f };
    float t = 0.0f;
    // The floor at y 0 lies halfway between y 4 and y -4, so t is 0.5. The same segment run
    // upwards meets the floor's back face and is not a hit, and x 20 lies outside the floor's -5
    // to 5.
    ASSERT_TRUE(m_Geometry.RaycastMesh(above, below, &t));
    EXPECT_NEAR(t, 0.5f, 1e-5f);
    EXPECT_FALSE(m_Geometry.RaycastMesh(below, above, &t));
    const float aside[3] = { 20.0f, 4.0f, 1.0f }, asideBelow[3] = { 20.0f, -4.0f, 1.0f };
    EXPECT_FALSE(m_Geometry.RaycastMesh(aside, asideBelow, &t));
}
