// The MilkShape 3D reader and writer: files made by the writer read back
// record for record, the optional blocks and read depths, and damaged files
// (bad indices, names without an end, unknown parents, cut files) refused
// with a log line and without reading outside the data.
#include "engine/ConsoleVariables.h"
#include "engine/EngineCore.h"
#include "models/MS3DReader.h"
#include "models/MS3DWriter.h"
#include "platform/system/Paths.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    const float kWhite[4] = { 1.0f, 1.0f, 1.0f, 1.0f };

    // Two materials, three groups, three joints (one naming its parent in
    // other letter case, one naming a parent that comes later), keys of one
    // kind only on two joints, comments and vertex extras.
    MS3DFileData MakeFixture()
    {
        MS3DFileData file;
        int stone = CMS3DWriter::AddMaterial(&file, "stone", "stone_c.tga", kWhite);
        int wood = CMS3DWriter::AddMaterial(&file, "wood", "wood_c.tga", kWhite);
        const float origin[3] = { 0, 0, 0 }, up[3] = { 0, 2, 0 };
        CMS3DWriter::AddJoint(&file, "Root", "", origin);
        CMS3DWriter::AddJoint(&file, "arm", "ROOT", up);     // parent in other letter case
        CMS3DWriter::AddJoint(&file, "early", "Hand", up);   // parent later in the file
        CMS3DWriter::AddJoint(&file, "Hand", "arm", up);
        CMS3DWriter::AddKey(&file.joints[1], true, 0.0f, 0.1f, 0.2f, 0.3f);
        CMS3DWriter::AddKey(&file.joints[1], true, 1.0f, 0.4f, 0.5f, 0.6f);
        CMS3DWriter::AddKey(&file.joints[3], false, 0.5f, 1.0f, 2.0f, 3.0f);
        const float a[3] = { -1, 0, -1 }, b[3] = { 1, 1, 1 };
        CMS3DWriter::AddBox(&file, "*collision", a, b, -1, 0);
        CMS3DWriter::AddBox(&file, "body", a, b, stone, 1);
        CMS3DWriter::AddQuad(&file, "sign", 0, 0, 1, 1, 2, wood, 3);
        file.animation = { 30.0f, 0.0f, 60 };

        file.hasComments = true;
        file.groupComments = { { 7, "dropped" }, { 1, "body text" } };   // group 7 of 3 is skipped
        file.materialComments = { { 0, "stone" } };
        file.jointComments = { { -1, "dropped" }, { 2, "early" } };
        file.hasModelComment = true;
        file.modelComment = "fixture";
        file.hasVertexExtras = true;
        file.vertexExtras.resize(file.vertices.size(), MS3DVertexExtra{ { 1, -1, -1 }, { 40, 0, 0 }, 7 });
        return file;
    }

    std::vector<uint8_t> Bytes(const MS3DFileData& file)
    {
        std::vector<uint8_t> bytes;
        CMS3DWriter::WriteMemory(file, &bytes);
        return bytes;
    }

    // Reads from a heap block of exactly the file's size, so that a read past
    // the end is seen by the address sanitizer.
    bool Read(const std::vector<uint8_t>& bytes, MS3DReadDepth depth, MS3DFileData* out)
    {
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() ? bytes.size() : 1]);
        if (!bytes.empty())
            memcpy(exact.get(), bytes.data(), bytes.size());
        return CMS3DReader::ReadMemory(exact.get(), bytes.size(), "fixture.ms3d", depth, out);
    }

    MS3DFileData WithoutOptionalBlocks(MS3DFileData file)
    {
        file.hasComments = file.hasModelComment = file.hasVertexExtras = false;
        file.groupComments.clear();
        file.materialComments.clear();
        file.jointComments.clear();
        file.modelComment.clear();
        file.vertexExtras.clear();
        return file;
    }
}

TEST(MS3DReader, WriterFixtureReadsBackRecordForRecord)
{
    const MS3DFileData made = MakeFixture();
    MS3DFileData read;
    ASSERT_TRUE(Read(Bytes(made), MS3DReadDepth::Extended, &read));

    ASSERT_EQ(read.groups.size(), 3u);
    for (size_t g = 0; g < made.groups.size(); ++g)
    {
        EXPECT_STREQ(read.groups[g].name, made.groups[g].name);
        EXPECT_EQ(read.groups[g].triangleIndices, made.groups[g].triangleIndices);
        EXPECT_EQ(read.groups[g].materialIndex, made.groups[g].materialIndex);
    }
    ASSERT_EQ(read.materials.size(), 2u);
    EXPECT_STREQ(read.materials[1].name, "wood");
    EXPECT_STREQ(read.materials[1].texture, "wood_c.tga");
    EXPECT_EQ(read.vertices.size(), made.vertices.size());
    EXPECT_EQ(read.triangles.size(), made.triangles.size());
    EXPECT_EQ(memcmp(read.triangles.back().normals, made.triangles.back().normals, sizeof(float) * 9), 0);
    EXPECT_FLOAT_EQ(read.animation.framesPerSecond, 30.0f);
    EXPECT_EQ(read.animation.totalFrames, 60);

    ASSERT_EQ(read.joints.size(), 4u);
    EXPECT_EQ(read.joints[0].parentIndex, -1);
    EXPECT_EQ(read.joints[1].parentIndex, 0);   // "ROOT" finds "Root"
    EXPECT_EQ(read.joints[2].parentIndex, 3);   // a parent later in the file
    ASSERT_EQ(read.joints[1].rotationKeys.size(), 2u);
    EXPECT_TRUE(read.joints[1].positionKeys.empty());
    EXPECT_FLOAT_EQ(read.joints[1].rotationKeys[1].value[2], 0.6f);
    ASSERT_EQ(read.joints[3].positionKeys.size(), 1u);   // read from the right place after joint 2
    EXPECT_FLOAT_EQ(read.joints[3].positionKeys[0].time, 0.5f);
    EXPECT_FLOAT_EQ(read.joints[3].positionKeys[0].value[2], 3.0f);

    ASSERT_TRUE(read.hasComments);
    ASSERT_EQ(read.groupComments.size(), 1u);   // the comment of group 7 is skipped ...
    EXPECT_EQ(read.groupComments[0].index, 1);  // ... and the next one still read
    EXPECT_EQ(read.groupComments[0].text, "body text");
    ASSERT_EQ(read.jointComments.size(), 1u);
    EXPECT_EQ(read.jointComments[0].text, "early");
    EXPECT_EQ(read.modelComment, "fixture");
    ASSERT_TRUE(read.hasVertexExtras);
    ASSERT_EQ(read.vertexExtras.size(), read.vertices.size());
    EXPECT_EQ(read.vertexExtras[5].boneIndices[0], 1);
    EXPECT_EQ(read.vertexExtras[5].weights[0], 40);
    EXPECT_EQ(read.vertexExtras[5].extra, 7u);
}

TEST(MS3DReader, ReadDepthsAndVersions)
{
    MS3DFileData with, without, v3;
    ASSERT_TRUE(Read(Bytes(MakeFixture()), MS3DReadDepth::Basic, &with));
    ASSERT_TRUE(Read(Bytes(WithoutOptionalBlocks(MakeFixture())), MS3DReadDepth::Basic, &without));
    // The basic read ignores what follows the joints.
    EXPECT_FALSE(with.hasComments);
    EXPECT_FALSE(with.hasVertexExtras);
    EXPECT_EQ(Bytes(with), Bytes(without));

    // A version 4 file that ends after the joints reads fully.
    MS3DFileData plain;
    ASSERT_TRUE(Read(Bytes(WithoutOptionalBlocks(MakeFixture())), MS3DReadDepth::Extended, &plain));
    EXPECT_FALSE(plain.hasComments);
    EXPECT_EQ(plain.joints.size(), 4u);

    MS3DFileData version3 = WithoutOptionalBlocks(MakeFixture());
    version3.version = kMS3DVersion3;
    EXPECT_TRUE(Read(Bytes(version3), MS3DReadDepth::Basic, &v3));
    EXPECT_FALSE(Read(Bytes(version3), MS3DReadDepth::Extended, &v3));
    EXPECT_TRUE(v3.groups.empty());   // a refused read leaves nothing behind

    MS3DFileData version5 = MakeFixture();
    version5.version = 5;
    EXPECT_FALSE(Read(Bytes(version5), MS3DReadDepth::Basic, &v3));
}

TEST(MS3DReader, EveryIdentifierCharacterMatters)
{
    const std::vector<uint8_t> good = Bytes(MakeFixture());
    for (int i = 0; i < kMS3DIdentifierLength; ++i)
    {
        std::vector<uint8_t> bad = good;
        bad[static_cast<size_t>(i)] ^= 0x20;
        MS3DFileData read;
        EXPECT_FALSE(Read(bad, MS3DReadDepth::Basic, &read)) << "character " << i;
    }
}

TEST(MS3DReader, AllBlocksReadBack)
{
    MS3DFileData made = MakeFixture();
    made.hasJointExtras = true;
    made.jointExtras.resize(made.joints.size(), MS3DJointExtra{ { 0.25f, 0.5f, 0.75f } });
    made.hasModelExtra = true;
    made.modelExtra = { 2.0f, 1, 0.5f };
    MS3DFileData read;
    ASSERT_TRUE(Read(Bytes(made), MS3DReadDepth::All, &read));
    ASSERT_EQ(read.jointExtras.size(), 4u);
    EXPECT_FLOAT_EQ(read.jointExtras[3].colour[2], 0.75f);
    EXPECT_TRUE(read.hasModelExtra);
    EXPECT_EQ(read.modelExtra.transparencyMode, 1);
    // The extended read stops after the vertex extras.
    ASSERT_TRUE(Read(Bytes(made), MS3DReadDepth::Extended, &read));
    EXPECT_FALSE(read.hasJointExtras);
}

namespace
{
    // Refusals are logged: the log of a temporary root is switched on for the test.
    class MS3DReaderLog : public LoggedRootTest
    {
    };

    struct Damage
    {
        const char*                         what;
        std::function<void(MS3DFileData*)>  apply;
        const char*                         logged;
    };
}

TEST_F(MS3DReaderLog, DamagedFilesAreRefusedWithALogLine)
{
    const Damage kDamage[] = {
        { "triangle vertex", [](MS3DFileData* f) { f->triangles[3].vertexIndices[1] = 9999; },
          "a triangle names a vertex" },
        { "triangle group", [](MS3DFileData* f) { f->triangles[0].groupIndex = 3; }, "a triangle names a group" },
        { "group triangle", [](MS3DFileData* f) { f->groups[1].triangleIndices[0] = 500; },
          "a group names a triangle" },
        { "group material", [](MS3DFileData* f) { f->groups[1].materialIndex = 2; }, "a group names a material" },
        { "negative material", [](MS3DFileData* f) { f->groups[1].materialIndex = -2; },
          "a group names a material" },
        { "vertex joint", [](MS3DFileData* f) { f->vertices[0].boneIndex = 4; }, "a vertex names a joint" },
        { "negative joint", [](MS3DFileData* f) { f->vertices[0].boneIndex = -5; }, "a vertex names a joint" },
        { "extra joint", [](MS3DFileData* f) { f->vertexExtras[2].boneIndices[2] = 4; },
          "a vertex extra names a joint" },
        { "group name", [](MS3DFileData* f) { memset(f->groups[0].name, 'g', kMS3DNameLength); },
          "a group name has no end" },
        { "material name", [](MS3DFileData* f) { memset(f->materials[0].name, 'm', kMS3DNameLength); },
          "a material name" },
        { "texture name", [](MS3DFileData* f) { memset(f->materials[1].texture, 't', kMS3DFileNameLength); },
          "a material name or file name" },
        { "alpha map name", [](MS3DFileData* f) { memset(f->materials[1].alphaMap, 'a', kMS3DFileNameLength); },
          "a material name or file name" },
        { "joint name", [](MS3DFileData* f) { memset(f->joints[2].name, 'j', kMS3DNameLength); },
          "a joint name has no end" },
        { "parent name", [](MS3DFileData* f) { memset(f->joints[2].parentName, 'p', kMS3DNameLength); },
          "a joint name has no end" },
        { "unknown parent", [](MS3DFileData* f) { strcpy(f->joints[1].parentName, "nobody"); },
          "a joint names a parent that does not exist" },
    };
    for (const Damage& damage : kDamage)
    {
        MS3DFileData file = MakeFixture();
        damage.apply(&file);
        MS3DFileData read;
        EXPECT_FALSE(Read(Bytes(file), MS3DReadDepth::Extended, &read)) << damage.what;
        EXPECT_NE(Log().find(damage.logged), std::string::npos) << damage.what;
    }
    EXPECT_NE(Log().find("CMS3DReader::[ERROR - refusing model 'fixture.ms3d'"), std::string::npos);
}

TEST_F(MS3DReaderLog, CommentCountsAndLengthsAreCheckedAgainstTheFile)
{
    // Without vertex extras the file ends: group, material and joint comment
    // counts (0), the model comment flag (0).
    MS3DFileData file = WithoutOptionalBlocks(MakeFixture());
    file.hasComments = true;
    const std::vector<uint8_t> good = Bytes(file);
    const size_t groupCount = good.size() - 16;
    const int32_t kCounts[] = { -1, 1, 0x7FFFFFFF };
    for (int32_t count : kCounts)
    {
        std::vector<uint8_t> bad = good;
        memcpy(&bad[groupCount], &count, 4);
        MS3DFileData read;
        EXPECT_FALSE(Read(bad, MS3DReadDepth::Extended, &read)) << count;
    }
    // A model comment whose length runs past the end.
    std::vector<uint8_t> bad = good;
    const int32_t flag = 1, length = 100;
    memcpy(&bad[good.size() - 4], &flag, 4);
    bad.insert(bad.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
    MS3DFileData read;
    EXPECT_FALSE(Read(bad, MS3DReadDepth::Extended, &read));
    EXPECT_NE(Log().find("a comment runs past the end"), std::string::npos);
}

// Every cut of the file is refused except at the ends of whole blocks; no
// cut reads outside the data (the address sanitizer watches).
TEST(MS3DReader, TruncationSweep)
{
    const MS3DFileData made = MakeFixture();
    const std::vector<uint8_t> full = Bytes(made);
    const size_t jointsEnd = Bytes(WithoutOptionalBlocks(made)).size();
    MS3DFileData commentsOnly = made;
    commentsOnly.hasVertexExtras = false;
    const size_t commentsEnd = Bytes(commentsOnly).size();

    for (size_t cut = 0; cut < full.size(); ++cut)
    {
        std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        MS3DFileData read;
        bool wholeBlocks = cut == jointsEnd || cut == commentsEnd;
        EXPECT_EQ(Read(part, MS3DReadDepth::Extended, &read), wholeBlocks) << "cut at " << cut;
        EXPECT_EQ(Read(part, MS3DReadDepth::Basic, &read), cut >= jointsEnd) << "cut at " << cut;
    }
}

TEST(MS3DReader, ReadsAndWritesFilesThroughTheDataRoot)
{
    TempRoot root;
    ASSERT_TRUE(sys::CreateDirectories("data\\models"));
    ASSERT_TRUE(CMS3DWriter::WriteFile("data\\models\\fixture.ms3d", MakeFixture()));
    MS3DFileData read;
    EXPECT_TRUE(CMS3DReader::ReadFile("Data\\Models\\FIXTURE.ms3d", MS3DReadDepth::Extended, &read));
    EXPECT_EQ(read.groups.size(), 3u);
    EXPECT_FALSE(CMS3DReader::ReadFile("data\\models\\missing.ms3d", MS3DReadDepth::Basic, &read));
}
