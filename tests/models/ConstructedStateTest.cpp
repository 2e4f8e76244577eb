// tests/models/ConstructedStateTest.cpp
//
// What the model records hold before anything loads into them.
#include "models/D3DSkinnedMesh.h"
#include "models/EntityRenderRecord.h"
#include "models/MS3DXModel.h"
#include "models/VX_Model.h"

#include <gtest/gtest.h>

// Compares all 16 entries exactly against the identity; the name tags which matrix failed.
static void ExpectIdentity(const D3DXMATRIX& m, const char* name)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(m(row, column), row == column ? 1.0f : 0.0f)
                << name << " (" << row << ", " << column << ")";
}

TEST(ConstructedState, EntityRenderRecordsStartFree)
{
    // Every record in the global table starts free: no owner (-1), team 255, scale and opacity 1,
    // position at the origin.
    for (const CEntityRenderRecord& r : g_EntityRenderRecords)
    {
        EXPECT_EQ(r.m_vPosition.x, 0.0f);
        EXPECT_EQ(r.m_vPosition.y, 0.0f);
        EXPECT_EQ(r.m_vPosition.z, 0.0f);
        EXPECT_EQ(r.m_fScale, 1.0f);
        EXPECT_EQ(r.m_nKind, 0);
        EXPECT_EQ(r.m_nMarkerColour, 0);
        EXPECT_EQ(r.m_fOpacity, 1.0f);
        EXPECT_EQ(r.m_nOwner, -1);
        EXPECT_EQ(r.m_nTeam, 255);
    }
    // The table holds exactly 255 records.
    EXPECT_EQ(sizeof(g_EntityRenderRecords) / sizeof(g_EntityRenderRecords[0]), 255u);
}

TEST(ConstructedState, SkinnedMeshIsEmptyInBindPose)
{
    // A default mesh has no model, device or buffer, empty arrays, animation time -1 and every
    // texture id -1.
    CD3DSkinnedMesh mesh;
    EXPECT_EQ(mesh.m_pModel, nullptr);
    EXPECT_EQ(mesh.m_pDevice, nullptr);
    EXPECT_EQ(mesh.m_pVertexBuffer, nullptr);
    EXPECT_TRUE(mesh.m_SourceVertices.empty());
    EXPECT_TRUE(mesh.m_Subsets.empty());
    EXPECT_TRUE(mesh.m_Joints.empty());
    EXPECT_EQ(mesh.m_bVerticesDirty, 0);
    EXPECT_EQ(mesh.m_bUseDefaultMaterial, 0);
    EXPECT_EQ(mesh.m_bCanBeInstanced, 0);
    EXPECT_EQ(mesh.m_bCanBePortal, 0);
    EXPECT_EQ(mesh.m_fAnimTime, -1.0f);
    EXPECT_EQ(mesh.m_fStartFrame, 0.0f);
    // The ASSERT in the inner loop stops at the first id that is not -1 instead of reporting each
    // one.
    for (const auto& row : mesh.m_TextureIds)
        for (int32_t id : row)
            ASSERT_EQ(id, -1);

    const SkinnedMaterial& m = mesh.m_DefaultMaterial;
    EXPECT_FLOAT_EQ(m.m_Diffuse.r, 0.8f);
    // The diffuse alpha is 1.8, not 1, and the test pins that value.
    EXPECT_FLOAT_EQ(m.m_Diffuse.a, 1.8f);
    EXPECT_FLOAT_EQ(m.m_Ambient.g, 0.2f);
    EXPECT_FLOAT_EQ(m.m_Ambient.a, 1.0f);
    EXPECT_EQ(m.m_Specular.a, 0.0f);
    EXPECT_EQ(m.m_Emissive.r, 0.0f);
    EXPECT_EQ(m.m_Power, 0.0f);
    EXPECT_EQ(m.m_pTexture, nullptr);
    EXPECT_EQ(m.m_SphereMap, 0);
    EXPECT_EQ(m.m_Transparency, 1.0f);
}

TEST(ConstructedState, ExtendedModelStartsAt24FramesPerSecond)
{
    CMS3DXModel model;
    // An extended model starts at 24 frames per second, with zero frames, an empty path and empty
    // vertex and joint lists.
    EXPECT_EQ(model.m_AnimationFPS, 24.0f);
    EXPECT_EQ(model.m_CurrentTime, 0.0f);
    EXPECT_EQ(model.m_TotalFrames, 0);
    EXPECT_TRUE(model.m_Vertices.empty());
    EXPECT_TRUE(model.m_Joints.empty());
    EXPECT_EQ(model.m_Path[0], '\0');
}

TEST(ConstructedState, ModelJointStartsWithIdentityPoses)
{
    // All three joint matrices start as identity, and both keyframe pointers start null.
    ModelJoint joint;
    ExpectIdentity(joint.m_Absolute, "m_Absolute");
    ExpectIdentity(joint.m_Relative, "m_Relative");
    ExpectIdentity(joint.m_Final, "m_Final");
    EXPECT_EQ(joint.m_pRotationKeyframes, nullptr);
    EXPECT_EQ(joint.m_pTranslationKeyframes, nullptr);
}
