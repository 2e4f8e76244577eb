// The extended model: a version-4 file made by the writer loads back record
// for record (extras, comments, the transparency as colour alpha), accessors
// leave the caller's pointer alone outside their arrays, joints are found by
// their exact name, Clear keeps the animation settings, and version 3, a
// damaged file and an over-long path are refused.
#include "engine/EngineCore.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "platform/system/Paths.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    const float kRed[4] = { 1.0f, 0.0f, 0.0f, 1.0f };

    // Builds a version-4 file with one material, two joints with one rotation and one position key
    // on TURRET, a box group and a quad group; the extras flag adds comments and per-vertex extras
    // on top of that same geometry.
    MS3DFileData MakeFixture(bool extras)
    {
        MS3DFileData file;
        int paint = CMS3DWriter::AddMaterial(&file, "paint", "paint_c.tga", kRed);
        // This transparency is expected back as the alpha of every material colour, not as the
        // alpha given in kRed.
        file.materials[0].transparency = 0.25f;
        const float origin[3] = { 0, 0, 0 }, up[3] = { 0, 1, 0 };
        CMS3DWriter::AddJoint(&file, "BODY", "", origin);
        CMS3DWriter::AddJoint(&file, "TURRET", "BODY", up);
        CMS3DWriter::AddKey(&file.joints[1], true, 0.5f, 0.0f, 1.0f, 0.0f);
        CMS3DWriter::AddKey(&file.joints[1], false, 0.5f, 0.0f, 0.0f, 2.0f);
        const float a[3] = { -1, 0, -1 }, b[3] = { 1, 1, 1 };
        CMS3DWriter::AddBox(&file, "hull", a, b, paint, 0);
        // Material -1 leaves the flag group without a material, which the loader must keep as -1
        // rather than refuse.
        CMS3DWriter::AddQuad(&file, "flag", 0, 0, 1, 1, 0, -1, 1);
        file.animation = { 30.0f, 2.0f, 90 };
        if (extras)
        {
            file.hasComments = true;
            // Group 7 does not exist among the two groups, so its comment must be skipped while
            // group 1 still gets "the flag".
            file.groupComments = { { 7, "no such group" }, { 1, "the flag" } };
            file.jointComments = { { 1, "turns" } };
            file.hasModelComment = true;
            file.modelComment = "a test vehicle";
            file.hasVertexExtras = true;
            // Every vertex gets joint 1 with weight 40 and extra 7, so any vertex index can be
            // checked against these values.
            file.vertexExtras.assign(file.vertices.size(), MS3DVertexExtra{ { 1, -1, -1 }, { 40, 0, 0 }, 7 });
        }
        return file;
    }

    class MS3DXModelTest : public LoggedRootTest
    {
    protected:
        // Writes the fixture under the test's temporary root and loads it by path, so each load
        // also goes through the data root and the file reader.
        bool Load(const MS3DFileData& file, CMS3DXModel* model)
        {
            EXPECT_TRUE(sys::CreateDirectories("data\\models"));
            EXPECT_TRUE(CMS3DWriter::WriteFile("data\\models\\x.ms3d", file));
            return model->LoadFile("data\\models\\x.ms3d");
        }
    };
}

TEST_F(MS3DXModelTest, LoadsEveryRecordWithExtrasAndComments)
{
    CMS3DXModel model;
    ASSERT_TRUE(Load(MakeFixture(true), &model));
    EXPECT_STREQ(model.m_Path, "data\\models\\x.ms3d");
    EXPECT_EQ(model.GetNumVertices(), 28);
    EXPECT_EQ(model.GetNumTriangles(), 14);
    EXPECT_EQ(model.GetNumGroups(), 2);
    EXPECT_EQ(model.GetNumMaterials(), 1);
    EXPECT_EQ(model.GetNumJoints(), 2);
    EXPECT_EQ(model.GetAnimationFPS(), 30.0f);
    // The second animation field is read back as the current time, here 2.0.
    EXPECT_EQ(model.GetCurrentTime(), 2.0f);
    EXPECT_EQ(model.GetTotalFrames(), 90);

    MS3DXVertex* vertex = nullptr;
    // The box and quad give 28 vertices, so index 3 lies inside the array and the pointer must be
    // set.
    model.GetVertex(3, &vertex);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->boneIndices[0], 1);
    EXPECT_EQ(vertex->weights[0], 40);
    EXPECT_EQ(vertex->extra, 7u);

    MS3DXMaterial* material = nullptr;
    model.GetMaterial(0, &material);
    ASSERT_NE(material, nullptr);
    for (const float* colour : { material->ambient, material->diffuse, material->specular, material->emissive })
        EXPECT_EQ(colour[3], 0.25f);   // the transparency as alpha

    MS3DXGroup* group = nullptr;
    model.GetGroup(1, &group);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(std::string(group->comment.begin(), group->comment.end()), "the flag");
    EXPECT_EQ(group->numTriangles, 2);
    EXPECT_EQ(group->materialIndex, -1);

    MS3DXJoint* joint = nullptr;
    model.GetJoint(1, &joint);
    ASSERT_NE(joint, nullptr);
    ASSERT_EQ(joint->rotationKeys.size(), 1u);
    // Key times are kept as seconds; a conversion to frames at 30 per second would turn 0.5 into
    // 15.
    EXPECT_EQ(joint->rotationKeys[0].time, 0.5f);   // seconds, as in the file
    EXPECT_EQ(joint->positionKeys[0].value[2], 2.0f);
    EXPECT_STREQ(joint->parentName, "BODY");
    EXPECT_EQ(std::string(joint->comment.begin(), joint->comment.end()), "turns");
    EXPECT_EQ(std::string(model.m_Comment.begin(), model.m_Comment.end()), "a test vehicle");
}

TEST_F(MS3DXModelTest, AFileWithoutExtrasHasNoFurtherBonesOrWeights)
{
    CMS3DXModel model;
    ASSERT_TRUE(Load(MakeFixture(false), &model));
    for (const MS3DXVertex& v : model.m_Vertices)
    {
        // Without vertex extras the further bone indices and weights must stay zero, so a joint or
        // weight of zero cannot come from leftover data.
        EXPECT_EQ(v.boneIndices[0] | v.boneIndices[1] | v.boneIndices[2], 0);
        EXPECT_EQ(v.weights[0] | v.weights[1] | v.weights[2], 0);
    }
    EXPECT_TRUE(model.m_Comment.empty());
}

TEST_F(MS3DXModelTest, AccessorsLeaveThePointerAloneOutsideTheirArrays)
{
    CMS3DXModel model;
    ASSERT_TRUE(Load(MakeFixture(false), &model));
    // Both ends just outside the array, -1 and the count, must leave the pointer unchanged.
    for (int32_t index : { -1, model.GetNumTriangles() })
    {
        MS3DXTriangle* triangle = nullptr;
        model.GetTriangle(index, &triangle);
        EXPECT_EQ(triangle, nullptr);
    }
    MS3DXJoint* joint = nullptr;
    model.GetJoint(2, &joint);
    EXPECT_EQ(joint, nullptr);
    EXPECT_EQ(model.FindJoint("TURRET"), 1);
    // Joint lookup here is by exact case, unlike the reader's parent-name match, where "ROOT"
    // finds "Root".
    EXPECT_EQ(model.FindJoint("turret"), -1);
    EXPECT_EQ(model.FindJoint("WHEEL_LEFT"), -1);
    EXPECT_EQ(model.FindJoint(nullptr), -1);
}

TEST_F(MS3DXModelTest, ClearEmptiesEverythingButTheAnimationSettings)
{
    CMS3DXModel model;
    ASSERT_TRUE(Load(MakeFixture(true), &model));
    // Clear empties the records and the comment, but fps and total frames must survive.
    model.Clear();
    EXPECT_EQ(model.GetNumVertices() + model.GetNumTriangles() + model.GetNumGroups() + model.GetNumMaterials() +
                  model.GetNumJoints(),
              0);
    EXPECT_TRUE(model.m_Comment.empty());
    EXPECT_EQ(model.GetAnimationFPS(), 30.0f);
    EXPECT_EQ(model.GetTotalFrames(), 90);
}

TEST_F(MS3DXModelTest, RefusesVersion3DamagedFilesAndOverlongPaths)
{
    CMS3DXModel model;
    MS3DFileData old = MakeFixture(false);
    old.version = kMS3DVersion3;
    // A version-3 file is refused and leaves no vertices behind.
    EXPECT_FALSE(Load(old, &model));
    EXPECT_EQ(model.GetNumVertices(), 0);

    std::vector<uint8_t> bytes;
    CMS3DWriter::WriteMemory(MakeFixture(true), &bytes);
    EXPECT_TRUE(model.LoadMemory(bytes.data(), bytes.size(), "entry.ms3d"));
    // Half of a valid file is a cut file, so the same data refuses to load from a shorter length.
    EXPECT_FALSE(model.LoadMemory(bytes.data(), bytes.size() / 2, "entry.ms3d"));

    // A path 10 characters over the limit is refused before any file access, with a logged reason.
    std::string path(CMS3DXModel::kMaxPathLength + 10, 'a');
    EXPECT_FALSE(model.LoadFile(path.c_str()));
    EXPECT_NE(Log().find("model path too long"), std::string::npos);
}
