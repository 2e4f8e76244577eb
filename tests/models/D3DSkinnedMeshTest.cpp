// Skinned meshes built from MilkShape models: vertices, subsets, textures
// and bounds, the vertex cache used as a cache, the refused models, and the
// queries.
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "models/SkinnedVertexCache.h"
#include "platform/system/Paths.h"
#include "tests/models/SkinnedMeshFixture.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

namespace
{
    // The cache path is the one the mesh derives from this model's file name, so tests can stamp,
    // corrupt or measure the very file a build reads and writes.
    const char kModelPath[] = "data\\models\\Crate.ms3d";
    const char kCachePath[] = "data\\cache\\Crate.vert";
    const float kWhite[4] = { 1, 1, 1, 1 };

    // Four groups: a plain one with a material, a glass one, a collision one
    // without material, and one whose name only holds the glass marker later.
    // Vertex weights: bytes 0,0,0 on the first box, 30,20,10 on the second,
    // 60,50,10 (more than 100 in all) on the third.
    MS3DFileData MakeCrate()
    {
        // Boxes add 24 vertices and quads 4, so vertices 0 to 23 are the crate, 24 to 27 the
        // window quad, 28 to 51 the collision box and 52 to 55 the door quad, which keeps the zero
        // weight bytes set by the assign below.
        MS3DFileData file;
        int material = CMS3DWriter::AddMaterial(&file, "wood", "crate_c.tga", kWhite);
        const float origin[3] = { 0, 0, 0 };
        CMS3DWriter::AddJoint(&file, "Bip01", "", origin);
        CMS3DWriter::AddJoint(&file, "lid", "Bip01", origin);
        const float a[3] = { -1, 0, -1 }, b[3] = { 1, 2, 1 };
        const float c[3] = { -9, -9, -9 }, d[3] = { 9, 9, 9 };
        CMS3DWriter::AddBox(&file, "crate", a, b, material, 0);
        CMS3DWriter::AddQuad(&file, "@glass_window", -1, 0, 1, 1, 3, material, 1);
        CMS3DWriter::AddBox(&file, "*collision", c, d, -1, 0);
        CMS3DWriter::AddQuad(&file, "door@glass_pane", 0, 0, 1, 1, 4, material, 1);
        file.hasVertexExtras = true;
        // Every vertex first gets the extra joints -1 and the weight bytes 0, 0, 0; the loops then
        // overwrite only the ranges they name.
        file.vertexExtras.assign(file.vertices.size(), MS3DVertexExtra{ { -1, -1, -1 }, { 0, 0, 0 }, 0 });
        for (size_t v = 24; v < 28; ++v)
            file.vertexExtras[v] = MS3DVertexExtra{ { 1, 0, -1 }, { 30, 20, 10 }, 0 };
        for (size_t v = 28; v < 52; ++v)
            file.vertexExtras[v] = MS3DVertexExtra{ { 1, 0, -1 }, { 60, 50, 10 }, 0 };
        // The fields are frames per second, current time and total frames; the queries test
        // expects 24 and 48 back.
        file.animation = { 24.0f, 0.0f, 48 };
        return file;
    }

    // The destructor releases the mesh even when an ASSERT leaves the test early, so device
    // objects don't outlive the test.
    struct MeshHolder
    {
        CD3DSkinnedMesh mesh;
        ~MeshHolder() { mesh.Release(); }
    };

    // Files of the data root by their game names, through the path resolver.
    void SetFileTime(const char* path, time_t seconds)
    {
        // Both the access and the modification time are set to the same second.
        struct timeval times[2] = { { seconds, 0 }, { seconds, 0 } };
        utimes(sys::ResolvePath(path).c_str(), times);
    }

    long FileSize(const char* path)
    {
        struct stat info;
        // A missing file gives -1, which no expected size of 4 + 80 * count can equal.
        return stat(sys::ResolvePath(path).c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
    }

    void WriteBytes(const char* path, const std::string& bytes)
    {
        // An ASSERT here returns only from this helper, not from the calling test.
        FILE* file = sys::OpenFile(path, "wb");
        ASSERT_NE(file, nullptr) << path;
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    std::string ReadBytes(const char* path)
    {
        std::string bytes;
        // A file that cannot be opened yields an empty string rather than a failure.
        FILE* file = sys::OpenFile(path, "rb");
        char chunk[4096];
        for (size_t got; file && (got = fread(chunk, 1, sizeof chunk, file)) > 0;)
            bytes.append(chunk, got);
        if (file)
            fclose(file);
        return bytes;
    }

    int CountOf(const std::string& text, const std::string& word)
    {
        int count = 0;
        // The search resumes one character past each hit, so overlapping matches are counted too.
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
            ++count;
        return count;
    }
}

class SkinnedMeshBuild : public LoggedRootTest
{
protected:
    // The model file is written once per test, so that a later build finds
    // its cache newer than the model.
    HRESULT Build(CD3DSkinnedMesh* mesh, const MS3DFileData& file, int32_t level = -1,
                  IDirect3DDevice9* device = nullptr, uint8_t mender = 0, uint8_t smooth = 0)
    {
        // Later builds in the same test only parse the file, so its time stays older than the
        // cache the first build wrote; rewriting it each time would make every cache look stale.
        CMS3DXModel* model = m_ModelWritten ? fixture::ModelFromFile(file, kModelPath)
                                            : fixture::WriteAndModel(file, kModelPath);
        m_ModelWritten = true;
        // A level of -1 asks for no textures at all, as the NoTextureLevelRegistersNothing test
        // shows.
        return mesh->CreateFromMS3DXFile(model, device, level, mender, smooth);
    }

    bool m_ModelWritten = false;
};

TEST_F(SkinnedMeshBuild, ModelBecomesSubsetsOfCornerVertices)
{
    MeshHolder h;
    // The folder name follows the texture level passed to Build, so only the crate's colour map
    // exists for level 1.
    sys::CreateDirectories("data\\textures\\LOD1");
    WriteBytes("data\\textures\\LOD1\\crate_c.tga", "x");
    ASSERT_EQ(Build(&h.mesh, MakeCrate(), 1), S_OK);

    // Each group becomes one subset in group order, with every triangle keeping its own three
    // corners: a box gives 12 triangles, or 36 corners, and a quad gives 6, so subset 1 starts at
    // 36.
    ASSERT_EQ(h.mesh.GetNumSubsets(), 4);
    const MeshSubset* s = h.mesh.m_Subsets.data();
    // m_Material is the file's material index plus one; the crate's material 0 becomes 1, and a
    // group with material -1 gets 0.
    EXPECT_EQ(s[0].m_Material, 1);
    EXPECT_EQ(s[2].m_Material, 0);   // no material: the default
    EXPECT_EQ(s[0].m_Start, 0);
    EXPECT_EQ(s[0].m_Count, 36);
    EXPECT_EQ(s[1].m_Start, 36);
    EXPECT_EQ(s[1].m_Count, 6);
    EXPECT_EQ(s[0].m_Glass, 0);
    EXPECT_EQ(s[1].m_Glass, 1);
    EXPECT_EQ(s[2].m_Glass, 0);
    EXPECT_EQ(s[3].m_Glass, 1);      // the marker further in still makes glass
    EXPECT_EQ(h.mesh.m_SourceVertices.size(), 36u + 6u + 36u + 6u);
    // There is one face normal per triangle: 84 corners / 3 = 28.
    EXPECT_EQ(h.mesh.m_FaceNormals.size(), h.mesh.m_SourceVertices.size() / 3);

    // Only the maps that are missing are reported: "crate_c.tga" exists.
    std::string log = Log();
    EXPECT_EQ(log.find("unable to load color map (crate_c.tga)"), std::string::npos);
    EXPECT_NE(log.find("unable to load normal map (crate_n.tga)"), std::string::npos);
    EXPECT_NE(log.find("unable to load color map (window_c.tga)"), std::string::npos);
    // The name loses its first seven characters, wherever the marker is.
    EXPECT_NE(log.find("unable to load color map (ass_pane_c.tga)"), std::string::npos);
    // The collision group never has maps probed, so its name never reaches the log.
    EXPECT_EQ(log.find("collision"), std::string::npos);

    // The collision box stays out of the bounds; the others set them.
    EXPECT_FLOAT_EQ(h.mesh.m_vBoxMin.x, -1.0f);
    EXPECT_FLOAT_EQ(h.mesh.m_vBoxMax.y, 2.0f);
    EXPECT_FLOAT_EQ(h.mesh.m_vBoxMax.z, 4.0f);
    // The default material sits in front of the file's single wood material.
    EXPECT_EQ(h.mesh.m_Materials.size(), 2u);
    EXPECT_FLOAT_EQ(h.mesh.m_fTotalFrames, 48.0f);
}

TEST_F(SkinnedMeshBuild, WeightsComeFromTheVertexBytes)
{
    MeshHolder h;
    MS3DFileData file = MakeCrate();
    ASSERT_EQ(Build(&h.mesh, file), S_OK);
    // Each weight is its byte / 100, and the fourth weight is what is left of 1, held at 0. Bytes
    // 30, 20, 10 give 0.3, 0.2, 0.1 and 1 - 0.6 = 0.4; bytes 60, 50, 10 would leave -0.2, which
    // becomes 0; all-zero bytes put the whole weight on the first bone. bone0 is the joint that
    // the group was added with.
    struct Case { size_t vertex; float w[4]; float bone0; };
    // Corner order follows the triangles; every corner of a box shares its
    // vertex's weights.
    const Case kCases[] = {
        { 0, { 1, 0, 0, 0 }, 0 },                  // bytes 0, 0, 0
        { 36, { 0.3f, 0.2f, 0.1f, 0.4f }, 1 },     // bytes 30, 20, 10
        { 42, { 0.6f, 0.5f, 0.1f, 0.0f }, 0 },     // more than 100: the fourth is not negative
    };
    for (const Case& c : kCases)
    {
        const SkinnedVertex& v = h.mesh.m_SourceVertices[c.vertex];
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(v.weights[i], c.w[i]) << "vertex " << c.vertex << " weight " << i;
        EXPECT_EQ(v.boneIndices[0], c.bone0) << "vertex " << c.vertex;
    }
}

TEST_F(SkinnedMeshBuild, NoTextureLevelRegistersNothing)
{
    MeshHolder h;
    ASSERT_EQ(Build(&h.mesh, MakeCrate(), -1), S_OK);
    // Four groups, each with three map slots (the colour map is slot 0), all stay unregistered at
    // -1.
    for (int g = 0; g < 4; ++g)
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(h.mesh.m_TextureIds[g][m], -1);
    EXPECT_EQ(Log().find("Texture Cache System"), std::string::npos);
}

TEST_F(SkinnedMeshBuild, GroupNamesThatLeaveTheTextureFolderAreRefused)
{
    MeshHolder h;
    MS3DFileData file;
    const float a[3] = { 0, 0, 0 }, b[3] = { 1, 1, 1 };
    // The group name climbs out of the texture folder through parent-folder steps. The build still
    // succeeds; only the texture lookup is skipped.
    CMS3DWriter::AddBox(&file, "..\\..\\secret", a, b, -1, -1);
    ASSERT_EQ(Build(&h.mesh, file, 2), S_OK);
    std::string log = Log();
    EXPECT_NE(log.find("refused the group name"), std::string::npos);
    EXPECT_EQ(log.find("secret_c.tga"), std::string::npos);   // never probed as a file
}

TEST_F(SkinnedMeshBuild, CacheIsWrittenOnceAndReadAfter)
{
    MeshHolder first;
    // Mender 1 sets the fourth tangent component to -1, which the second build must get back from
    // the cache. The cache is a 4-byte count followed by 80 bytes a vertex: 84 vertices give 4 +
    // 6720 bytes.
    ASSERT_EQ(Build(&first.mesh, MakeCrate(), -1, nullptr, 1, 0), S_OK);
    EXPECT_EQ(CountOf(Log(), "Writing vertex cache - 'data\\cache\\Crate.vert'"), 1);
    const size_t count = first.mesh.m_SourceVertices.size();
    EXPECT_EQ(FileSize(kCachePath), static_cast<long>(4 + 80 * count));

    MeshHolder second;
    ASSERT_EQ(Build(&second.mesh, MakeCrate(), -1, nullptr, 1, 0), S_OK);
    // The second build finds a cache newer than its model with the right count, so it loads it
    // instead of writing it again.
    EXPECT_EQ(CountOf(Log(), "Writing vertex cache"), 1);   // read, not written again
    ASSERT_EQ(second.mesh.m_SourceVertices.size(), count);
    EXPECT_EQ(memcmp(first.mesh.m_SourceVertices.data(), second.mesh.m_SourceVertices.data(), count * 80), 0);
    EXPECT_EQ(second.mesh.m_SourceVertices[0].tangent[3], -1.0f);   // the mended tangents came back
}

TEST_F(SkinnedMeshBuild, WrongCacheIsRebuiltAndRewritten)
{
    struct Case { const char* what; std::string bytes; };
    // shortCount names fewer vertices than the model has, and 160 bytes back that count;
    // rightCountCut names the model's count but holds a single vertex; the empty file has no count
    // at all. Each case must be rebuilt from the model and rewritten at full size.
    std::string shortCount("\x02\0\0\0", 4);
    std::string rightCountCut = std::string("\x54\0\0\0", 4) + std::string(80, '\0');   // 84 named, one present
    const Case kCases[] = {
        { "count differs", shortCount + std::string(160, '\0') },
        { "file cut short", rightCountCut },
        { "empty file", std::string() },
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        sys::CreateDirectories("data\\cache");
        WriteBytes(kCachePath, c.bytes);
        MeshHolder h;
        ASSERT_EQ(Build(&h.mesh, MakeCrate()), S_OK);
        const size_t count = h.mesh.m_SourceVertices.size();
        EXPECT_EQ(count, 84u);
        // Vertex 0 comes from the model's zero weight bytes, giving weight 1, which the cache's
        // zero bytes would not.
        EXPECT_FLOAT_EQ(h.mesh.m_SourceVertices[0].weights[0], 1.0f);
        EXPECT_EQ(FileSize(kCachePath), static_cast<long>(4 + 80 * count));
    }
    EXPECT_NE(Log().find("ERROR! VERTEX SIZE MISMATCH BETWEEN CACHE AND MODEL! (data\\cache\\Crate.vert)"),
              std::string::npos);
}

// A cache of the right size whose values no model gives (a joint index
// that is not a whole number, or huge; a position or weight that is not a
// number) is rebuilt from the model, as a stale one is: the mesh gets the
// model's vertices and the cache is written again.
TEST_F(SkinnedMeshBuild, CacheWithValuesNoModelGivesIsRebuilt)
{
    // The first build leaves a valid cache on disk, and its vertices serve as the reference for
    // every case.
    std::vector<SkinnedVertex> good;
    {
        MeshHolder first;
        ASSERT_EQ(Build(&first.mesh, MakeCrate()), S_OK);
        good = first.mesh.m_SourceVertices;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case { const char* what; size_t vertex; size_t offset; float value; };
    const Case kCases[] = {
        { "joint index not a number", 0, offsetof(SkinnedVertex, boneIndices), nan },
        { "joint index 1e20", 5, offsetof(SkinnedVertex, boneIndices) + 4, 1e20f },
        { "joint index between joints", 0, offsetof(SkinnedVertex, boneIndices), 0.5f },
        { "joint index below a byte", 7, offsetof(SkinnedVertex, boneIndices) + 12, -129.0f },
        { "position not a number", 3, offsetof(SkinnedVertex, position) + 4, nan },
        { "tangent infinite", 83, offsetof(SkinnedVertex, tangent), inf },
        { "weight negative", 2, offsetof(SkinnedVertex, weights), -0.5f },
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from the cache the previous build rewrote, so only one bad value is
        // present at a time.
        std::string bytes = ReadBytes(kCachePath);
        ASSERT_EQ(bytes.size(), 4 + good.size() * sizeof(SkinnedVertex));
        // The write offset skips the 4-byte count, then whole vertices, then the field's offset.
        // For example, "joint index 1e20" overwrites the second bone index of vertex 5.
        memcpy(&bytes[4 + c.vertex * sizeof(SkinnedVertex) + c.offset], &c.value, sizeof c.value);
        WriteBytes(kCachePath, bytes);
        // The writes are counted before the build, so exactly one more write proves the cache was
        // written again.
        int writes = CountOf(Log(), "Writing vertex cache");
        MeshHolder h;
        ASSERT_EQ(Build(&h.mesh, MakeCrate()), S_OK);
        ASSERT_EQ(h.mesh.m_SourceVertices.size(), good.size());
        EXPECT_EQ(memcmp(h.mesh.m_SourceVertices.data(), good.data(), good.size() * sizeof(SkinnedVertex)), 0);
        EXPECT_EQ(CountOf(Log(), "Writing vertex cache"), writes + 1);
        EXPECT_NE(Log().find("ERROR! Vertex cache 'data\\cache\\Crate.vert' holds a value no model gives (vertex " +
                             std::to_string(c.vertex) + ")"),
                  std::string::npos);
    }
}

TEST_F(SkinnedMeshBuild, CacheOlderThanItsModelIsRebuilt)
{
    {
        MeshHolder h;
        ASSERT_EQ(Build(&h.mesh, MakeCrate()), S_OK);
    }
    // The model changes shape but keeps its vertex count.
    MS3DFileData moved = MakeCrate();
    for (MS3DVertex& v : moved.vertices)
        v.position[1] += 5.0f;
    // The cache is pushed back to a fixed earlier time, and the model written next is therefore
    // newer than it.
    SetFileTime(kCachePath, 1000000000);
    // Only the rewritten file matters here; the parsed model that comes back is deleted.
    delete fixture::WriteAndModel(moved, kModelPath);   // the model is now newer than its cache
    MeshHolder h;
    ASSERT_EQ(Build(&h.mesh, moved), S_OK);
    // Source vertex 0 is the first corner of the first triangle, so its y must be the moved
    // model's y and not the cached one.
    EXPECT_FLOAT_EQ(h.mesh.m_SourceVertices[0].position[1], moved.vertices[moved.triangles[0].vertexIndices[0]].position[1]);
    EXPECT_EQ(CountOf(Log(), "Writing vertex cache"), 2);
}

TEST_F(SkinnedMeshBuild, UnwritableCacheStillGivesAWholeMesh)
{
    sys::CreateDirectories("data");
    // A plain file where the cache folder should be makes the cache write fail.
    WriteBytes("data\\cache", "a file where the folder should be");
    MeshHolder h;
    CGraphicsTestDevice device;
    ASSERT_TRUE(device.Create(EGraphicsBackend::kRecording));
    ASSERT_EQ(Build(&h.mesh, fixture::MakeHuman(), -1, device.Device()), S_OK);
    EXPECT_NE(Log().find("*ERROR FAILED TO WRITE VERTEX CACHE 'data\\cache\\Crate.vert'..."), std::string::npos);
    EXPECT_NE(h.mesh.m_pVertexBuffer, nullptr);
    EXPECT_EQ(h.mesh.m_Joints.size(), static_cast<size_t>(fixture::kHumanJoints));
    EXPECT_EQ(h.mesh.m_Materials.size(), 2u);
    EXPECT_GT(h.mesh.m_fRadius, 1.0f);
    // The device is declared after the holder, so it is destroyed first; releasing here frees the
    // vertex buffer while its device still exists.
    h.mesh.Release();
}

TEST_F(SkinnedMeshBuild, VertexBufferHoldsTheVertices)
{
    CGraphicsTestDevice device;
    ASSERT_TRUE(device.Create(EGraphicsBackend::kRecording));
    MeshHolder h;
    ASSERT_EQ(Build(&h.mesh, MakeCrate(), -1, device.Device()), S_OK);
    CGraphicsJournal* journal = device.Journal();
    // One write-only buffer in the default pool holds 84 vertices of 80 bytes, with FVF 0.
    EXPECT_EQ(journal->Count("CreateVertexBuffer", { 84 * 80, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT }), 1);
    ASSERT_NE(h.mesh.m_pVertexBuffer, nullptr);
    void* data = nullptr;
    ASSERT_EQ(h.mesh.m_pVertexBuffer->Lock(0, 0, &data, 0), S_OK);
    EXPECT_EQ(memcmp(data, h.mesh.m_SourceVertices.data(), 84 * 80), 0);
    h.mesh.m_pVertexBuffer->Unlock();
    EXPECT_EQ(h.mesh.m_WorkVertices.size(), 84u);
}

TEST_F(SkinnedMeshBuild, RefusedModels)
{
    MS3DFileData many;
    const float a[3] = { 0, 0, 0 }, b[3] = { 1, 1, 1 };
    // One group more than the mesh allows must refuse the whole model and leave no vertices.
    for (int g = 0; g < CD3DSkinnedMesh::kMaxSubsetTextures + 1; ++g)
        CMS3DWriter::AddQuad(&many, "part", 0, 0, 1, 1, static_cast<float>(g), -1, -1);
    MeshHolder tooMany;
    EXPECT_EQ(Build(&tooMany.mesh, many), E_FAIL);
    EXPECT_TRUE(tooMany.mesh.m_SourceVertices.empty());

    MS3DFileData bad;
    CMS3DWriter::AddBox(&bad, "box", a, b, -1, -1);
    CD3DSkinnedMesh* mesh = new CD3DSkinnedMesh;
    CMS3DXModel* model = fixture::ModelFromFile(bad, kModelPath);
    // The box has only 12 triangles, so index 500 points past them.
    model->m_Groups[0].triangleIndices.push_back(500);
    EXPECT_EQ(mesh->CreateFromMS3DXFile(model, nullptr, -1, 0, 0), E_FAIL);
    // The mesh is owned by hand here, so it is released and then deleted.
    mesh->Release();
    delete mesh;

    CD3DSkinnedMesh empty;
    EXPECT_EQ(empty.CreateFromMS3DXFile(nullptr, nullptr, -1, 0, 0), E_INVALIDARG);
    std::string log = Log();
    EXPECT_NE(log.find("more than 128"), std::string::npos);
    EXPECT_NE(log.find("names triangle 500"), std::string::npos);
}

TEST_F(SkinnedMeshBuild, ModelWithoutGroupsHasNoVertices)
{
    CGraphicsTestDevice device;
    ASSERT_TRUE(device.Create(EGraphicsBackend::kRecording));
    MeshHolder h;
    // An empty model still builds: there is no vertex buffer, the height keeps its -99999 floor
    // and the radius stays at 1.
    ASSERT_EQ(Build(&h.mesh, MS3DFileData{}, -1, device.Device()), S_OK);
    EXPECT_EQ(h.mesh.m_pVertexBuffer, nullptr);
    EXPECT_EQ(h.mesh.GetMaxVertexHeight(), -99999.0f);
    EXPECT_EQ(h.mesh.m_fRadius, 1.0f);
    EXPECT_EQ(device.Journal()->Count("CreateVertexBuffer"), 0);
}

// The stem is the text after the last slash of either kind without its last five characters, so
// "Name.MS3D" gives "Name", and a name of five characters or fewer, such as "short" or the empty
// string, leaves an empty stem.
TEST(SkinnedMeshCache, PathComesFromTheModelFileName)
{
    struct Case { const char* model; const char* cache; };
    const Case kCases[] = {
        { "data\\models\\SoldierAnim_Idle.ms3d", "data\\cache\\SoldierAnim_Idle.vert" },
        { "any/folder/N.ms3d", "data\\cache\\N.vert" },
        { "mixed\\and/Name.MS3D", "data\\cache\\Name.vert" },
        { "short", "data\\cache\\.vert" },
        { "", "data\\cache\\.vert" },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(CSkinnedVertexCache::PathForModel(c.model), c.cache) << c.model;
}

TEST_F(SkinnedMeshBuild, QueriesOfBuiltAndReleasedMeshes)
{
    MeshHolder h;
    ASSERT_EQ(Build(&h.mesh, MakeCrate(), 2), S_OK);
    EXPECT_FLOAT_EQ(h.mesh.GetTotalFrames(), 48.0f);
    EXPECT_FLOAT_EQ(h.mesh.GetAnimationFPS(), 24.0f);
    // The collision box's top at y 9 counts here, although it stays out of the bounding box.
    EXPECT_FLOAT_EQ(h.mesh.GetMaxVertexHeight(), 9.0f);   // every group counts, the collision box too
    uint8_t glass = 7;
    // Corner 37 lies in subset 1's corners 36 to 41, so the window's colour texture id comes back
    // and the glass flag is set. Corner 84 is one past the last, so it gives -1 and leaves the
    // flag untouched.
    EXPECT_EQ(h.mesh.GetTriangleMaterial(37, &glass), h.mesh.m_TextureIds[1][0]);
    EXPECT_EQ(glass, 1);
    glass = 7;
    EXPECT_EQ(h.mesh.GetTriangleMaterial(84, &glass), -1);
    EXPECT_EQ(glass, 7);

    SkinnedVertex* vertex = nullptr;
    // An index past the 84 source vertices leaves the pointer as it was, while 83, the last one,
    // points into m_SourceVertices.
    h.mesh.GetSourceVertex(84, &vertex);
    EXPECT_EQ(vertex, nullptr);
    h.mesh.GetSourceVertex(83, &vertex);
    EXPECT_EQ(vertex, &h.mesh.m_SourceVertices[83]);

    // Release puts the defaults back: 0 frames, 30 fps, an animation time of -1 and no joints. The
    // holder's destructor then releases a second time.
    h.mesh.Release();
    EXPECT_EQ(h.mesh.GetTotalFrames(), 0.0f);
    EXPECT_EQ(h.mesh.GetAnimationFPS(), 30.0f);
    EXPECT_EQ(h.mesh.m_fAnimTime, -1.0f);
    EXPECT_TRUE(h.mesh.m_Joints.empty());
}
