// The basic model: files made by the writer load back with their groups,
// materials and joints; bound vertices move into joint space; group boxes
// hold the origin; rotation keys interpolate against the model's own timer
// (driven here by a fake counter); missing joint names are "not found"; a
// refused file leaves the model empty; render-group appends check every index.
#include "engine/Direct3D.h"
#include "engine/EngineCore.h"
#include "models/MS3DWriter.h"
#include "models/VX_Model.h"
#include "platform/system/Clock.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "platform/system/Paths.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // Checks the basic model against files built by the MS3D writer. MakeFixture describes a small
    // skeleton and two boxes, Load writes them to disk and reads them back through LoadMS3DFile,
    // and each test inspects the loaded arrays or the poses left in m_Final. Animation time comes
    // from a fake nanosecond counter that SetUp installs in place of the system one, so AdvanceMs
    // moves the model's timer by an exact amount before AdvanceAnimation runs. A derived fixture
    // adds a recording graphics device and a vertex buffer for render group 200 so that
    // AddToRenderGroup output can be checked byte by byte. The opaque white colour passed to
    // AddMaterial.
    const float kWhite[4] = { 1.0f, 1.0f, 1.0f, 1.0f };

    // The fake counter value in nanoseconds. It lives at file scope, so it keeps rising across
    // tests instead of starting again at zero.
    int64_t g_FakeNs = 0;
    int64_t FakeCounter() { return g_FakeNs; }
    // Converts milliseconds to nanoseconds: AdvanceMs(250) adds 250,000,000.
    void    AdvanceMs(double ms) { g_FakeNs += static_cast<int64_t>(ms * 1e6); }

    // A root joint "Root" at the origin with rotation keys at 0 and 1000 ms,
    // a child "Arm" at (0, 2, 0), a translation-only joint "Slide", a box
    // between x 5 and 7 bound to nothing and a box bound to the arm.
    MS3DFileData MakeFixture()
    {
        MS3DFileData file;
        // AddMaterial returns the new material's index, 0 here, and the first box uses that index.
        int material = CMS3DWriter::AddMaterial(&file, "Paint", "paint_c.tga", kWhite);
        const float origin[3] = { 0, 0, 0 }, up[3] = { 0, 2, 0 };
        CMS3DWriter::AddJoint(&file, "Root", "", origin);
        // The parent is given as "root" although the joint was added as "Root". The loaded arm
        // still gets parent 0, so the parent lookup does not depend on case.
        CMS3DWriter::AddJoint(&file, "Arm", "root", up);
        CMS3DWriter::AddJoint(&file, "Slide", "Root", up);
        // Rotation keys on the root at 0 s and 1 s. The loader stores key times in milliseconds,
        // so the second key ends up at 1000.
        CMS3DWriter::AddKey(&file.joints[0], true, 0.0f, 0.0f, 0.0f, 0.0f);
        CMS3DWriter::AddKey(&file.joints[0], true, 1.0f, 0.4f, 0.8f, 1.2f);
        // The false flag makes this a translation key, the only key Slide has, at 0.5 s.
        CMS3DWriter::AddKey(&file.joints[2], false, 0.5f, 3.0f, 0.0f, 0.0f);
        const float a[3] = { 5, 1, 1 }, b[3] = { 7, 2, 2 };
        // The last argument of -1 leaves this box unbound. It becomes group 0, with vertices 0 to
        // 23 and triangles 0 to 11.
        CMS3DWriter::AddBox(&file, "side", a, b, material, -1);
        const float c[3] = { 1, 3, 0 }, d[3] = { 2, 4, 1 };
        // This box is bound to joint 1 (Arm) and has no material. Its vertices start at index 24,
        // which the rest-space test reads.
        CMS3DWriter::AddBox(&file, "_hidden", c, d, -1, 1);
        // One frame per second over 2 frames gives the 2000 ms length.
        file.animation = { 1.0f, 0.0f, 2 };   // 2000 ms
        return file;
    }

    class ModelTest : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            // Moves the fake clock at least 100 s past both its own last value and the real
            // counter. After the swap, time never runs backwards for anything that read the real
            // counter earlier.
            g_FakeNs = std::max(g_FakeNs, sys::ReadCounter()) + 100'000'000'000;
            // From here on every counter read returns g_FakeNs. Init runs after this line, so the
            // model starts on the fake clock.
            sys::SetCounterSource(FakeCounter);
            m_Model.Init();
        }

        void TearDown() override
        {
            // The model is destroyed while the fake counter is still installed. Only then is the
            // counter source cleared and the base teardown run.
            m_Model.Destroy();
            sys::SetCounterSource(nullptr);
            LoggedRootTest::TearDown();
        }

        bool Load(const MS3DFileData& file, const char* name = "data\\models\\fixture.ms3d")
        {
            // The writer needs the directory to exist. A failure is recorded but loading still
            // goes ahead, so its own result is reported too.
            EXPECT_TRUE(sys::CreateDirectories("data\\models"));
            EXPECT_TRUE(CMS3DWriter::WriteFile(name, file));
            // Returns the loader's result so that callers can ASSERT on it.
            return m_Model.LoadMS3DFile(name);
        }

        CModel m_Model;
    };

    D3DXMATRIX RotationXYZ(float x, float y, float z)
    {
        D3DXMATRIX m;
        for (int i = 0; i < 4; ++i)
            m.m[i][i] = 1.0f;
        // RotationXYZ(0, 0, 0) gives the identity that the render-group tests pass in.
        SetMatrixRotationXYZ(&m, x, y, z);
        return m;
    }

    void ExpectNear(const D3DXMATRIX& a, const D3DXMATRIX& b)
    {
        // Compares element by element with an absolute tolerance of 1e-5, and names the row and
        // column of each mismatch.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << "element " << r << "," << c;
    }
}

TEST_F(ModelTest, LoadsWhatTheWriterWrote)
{
    MS3DFileData file = MakeFixture();
    ASSERT_TRUE(Load(file));
    ASSERT_EQ(m_Model.m_NumGroups, 2);
    // Each box is 12 triangles over 24 vertices, so the two boxes give 24 triangles and 48
    // vertices.
    ASSERT_EQ(m_Model.m_NumTriangles, 24);
    ASSERT_EQ(m_Model.m_NumVertices, 48);
    ASSERT_EQ(m_Model.m_NumMaterials, 1);
    ASSERT_EQ(m_Model.m_NumJoints, 3);
    EXPECT_STREQ(m_Model.m_pGroups[0].m_Name, "side");
    EXPECT_EQ(m_Model.m_pGroups[0].m_MaterialIndex, 0);
    EXPECT_EQ(m_Model.m_pGroups[1].m_MaterialIndex, -1);
    EXPECT_EQ(m_Model.m_pGroups[0].m_NumTriangles, 12);
    EXPECT_STREQ(m_Model.m_pMaterials[0].m_pName, "Paint");
    EXPECT_STREQ(m_Model.m_pMaterials[0].m_pTextureFilename, "paint_c.tga");
    EXPECT_EQ(m_Model.m_pMaterials[0].m_Texture, -1);
    EXPECT_STREQ(m_Model.m_pJoints[1].m_Name, "arm");   // names are kept in lower case
    EXPECT_EQ(m_Model.m_pJoints[1].m_Parent, 0);
    EXPECT_EQ(m_Model.m_pJoints[0].m_Parent, -1);
    ASSERT_EQ(m_Model.m_pJoints[0].m_NumRotationKeyframes, 2);
    // The key written at 1 s is stored as 1000 ms.
    EXPECT_FLOAT_EQ(m_Model.m_pJoints[0].m_pRotationKeyframes[1].m_Time, 1000.0f);
    EXPECT_EQ(m_Model.m_pJoints[2].m_NumTranslationKeyframes, 1);
    // m_TotalTime is in milliseconds, the same unit as the key times.
    EXPECT_DOUBLE_EQ(m_Model.m_TotalTime, 2000.0);
}

TEST_F(ModelTest, BoundVerticesMoveIntoTheirJointsRestSpaceAndBoxesHoldTheOrigin)
{
    ASSERT_TRUE(Load(MakeFixture()));
    // The arm joint rests at (0, 2, 0): a vertex at (1, 3, 0) becomes (1, 1, 0).
    const ModelVertex& bound = m_Model.m_pVertices[24];
    // Vertex 24 is the first vertex of the box bound to joint 1.
    EXPECT_EQ(bound.m_BoneId, 1);
    EXPECT_FLOAT_EQ(bound.m_Location[0], 1.0f);
    EXPECT_FLOAT_EQ(bound.m_Location[1], 1.0f);
    // The group box is widened to take in the origin. The box spans x 5 to 7 and y 1 to 2, yet the
    // minimum x and y are both 0.
    const ModelGroup& side = m_Model.m_pGroups[0];
    EXPECT_FLOAT_EQ(side.m_MinX, 0.0f);
    EXPECT_FLOAT_EQ(side.m_MaxX, 7.0f);
    EXPECT_FLOAT_EQ(side.m_MinY, 0.0f);
    EXPECT_FLOAT_EQ(side.m_MaxY, 2.0f);
    // The centre is the middle of the widened box, (0 + 7) / 2 = 3.5, not the middle of the box
    // itself, which would be 6.
    EXPECT_FLOAT_EQ(side.m_Centre[0], 3.5f);
}

TEST_F(ModelTest, RotationKeysInterpolateAgainstTheModelsTimer)
{
    ASSERT_TRUE(Load(MakeFixture()));
    struct Case { double atMs; float fraction; };
    const Case cases[] = {
        { 0.0, 0.0f },
        { 250.0, 0.25f },     // a quarter of the way
        { 1000.0, 1.0f },
        { 1500.0, 1.0f },     // past the last key, within the length: the last key holds
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.atMs);
        // Each case resets the timer first, so the advance that follows is the whole elapsed time.
        m_Model.ResetAnimation();
        AdvanceMs(c.atMs);
        m_Model.AdvanceAnimation();
        // At 250 ms the root is a quarter of the way from (0, 0, 0) to (0.4, 0.8, 1.2), that is
        // (0.1, 0.2, 0.3).
        ExpectNear(m_Model.m_pJoints[0].m_Final, RotationXYZ(0.4f * c.fraction, 0.8f * c.fraction, 1.2f * c.fraction));
        // A joint with translation keys only keeps its rest pose relative to
        // its parent, so it follows the turning root.
        D3DXMATRIX turned = RotationXYZ(0.4f * c.fraction, 0.8f * c.fraction, 1.2f * c.fraction);
        // Slide rests at (0, 2, 0) from its parent. With row vectors, that offset times the root's
        // rotation is twice row 1, which is where Slide's translation must land.
        const float* row = turned.m[1];
        EXPECT_NEAR(m_Model.m_pJoints[2].m_Final.m[3][0], 2.0f * row[0], 1e-5f);
        EXPECT_NEAR(m_Model.m_pJoints[2].m_Final.m[3][1], 2.0f * row[1], 1e-5f);
        // A joint without any key stays at its rest pose in model space.
        EXPECT_FLOAT_EQ(m_Model.m_pJoints[1].m_Final.m[3][1], 2.0f);
    }
}

TEST_F(ModelTest, EqualKeyTimesTakeTheLaterKey)
{
    MS3DFileData file = MakeFixture();
    MS3DJointRecord& root = file.joints[0];
    root.rotationKeys.clear();
    CMS3DWriter::AddKey(&root, true, 0.0f, 0.0f, 0.0f, 0.0f);
    CMS3DWriter::AddKey(&root, true, 0.5f, 1.0f, 0.0f, 0.0f);
    CMS3DWriter::AddKey(&root, true, 0.5f, 2.0f, 0.0f, 0.0f);
    CMS3DWriter::AddKey(&root, true, 1.0f, 3.0f, 0.0f, 0.0f);
    ASSERT_TRUE(Load(file));
    // There is no ResetAnimation here, so the 750 ms counts from the load.
    AdvanceMs(750.0);
    m_Model.AdvanceAnimation();
    // Halfway from the later of the two keys at 500 ms (2.0) to the last (3.0).
    ExpectNear(m_Model.m_pJoints[0].m_Final, RotationXYZ(2.5f, 0.0f, 0.0f));
    // The two keys at 500 ms span zero time. Interpolating between them must not divide by zero,
    // so the matrix has to stay finite.
    for (float value : { m_Model.m_pJoints[0].m_Final.m[1][1], m_Model.m_pJoints[0].m_Final.m[2][2] })
        EXPECT_TRUE(std::isfinite(value));
}

TEST_F(ModelTest, LoopingRestartsAndAHeldAnimationStopsAtItsEnd)
{
    ASSERT_TRUE(Load(MakeFixture()));
    // 2500 ms is past the 2000 ms length.
    AdvanceMs(2500.0);
    m_Model.AdvanceAnimation();   // looping: evaluated at 0, timer restarted
    ExpectNear(m_Model.m_pJoints[0].m_Final, RotationXYZ(0.0f, 0.0f, 0.0f));
    AdvanceMs(250.0);
    m_Model.AdvanceAnimation();
    // 250 ms after the restart the root is a quarter of the way: 0.25 × (0.4, 0.8, 1.2).
    ExpectNear(m_Model.m_pJoints[0].m_Final, RotationXYZ(0.1f, 0.2f, 0.3f));

    // With looping off, 5000 ms past the restart is beyond the length, so the pose holds the last
    // key.
    m_Model.m_Looping = false;
    AdvanceMs(5000.0);
    m_Model.AdvanceAnimation();
    ExpectNear(m_Model.m_pJoints[0].m_Final, RotationXYZ(0.4f, 0.8f, 1.2f));
}

TEST_F(ModelTest, NoFrameRateMeansNoAnimationLength)
{
    // Tests a zero and a negative frame rate, reloading into the same model each time.
    for (float fps : { 0.0f, -24.0f })
    {
        MS3DFileData file = MakeFixture();
        // Even 48 frames give no length when the rate is not positive.
        file.animation = { fps, 0.0f, 48 };
        ASSERT_TRUE(Load(file));
        EXPECT_EQ(m_Model.m_TotalTime, 0.0);
        AdvanceMs(300.0);
        m_Model.AdvanceAnimation();
        // With no length the root stays unrotated, even 300 ms later.
        ExpectNear(m_Model.m_pJoints[0].m_Final, RotationXYZ(0.0f, 0.0f, 0.0f));
    }
}

TEST_F(ModelTest, JointNamesAreFoundExactlyOrNotAtAll)
{
    ASSERT_TRUE(Load(MakeFixture()));
    EXPECT_EQ(m_Model.GetJointIndexByName("arm"), 1);
    EXPECT_EQ(m_Model.GetJointIndexByName("root"), 0);
    EXPECT_EQ(m_Model.GetJointIndexByName("Arm"), CModel::kJointNotFound);    // stored in lower case
    EXPECT_EQ(m_Model.GetJointIndexByName("barrel"), CModel::kJointNotFound);
    // A null name gives kJointNotFound.
    EXPECT_EQ(m_Model.GetJointIndexByName(nullptr), CModel::kJointNotFound);
}

TEST_F(ModelTest, ARefusedFileLeavesTheModelEmpty)
{
    // A good load comes first, so the test shows that a later failed load clears the model rather
    // than keeping the old one.
    ASSERT_TRUE(Load(MakeFixture()));
    // m_Root writes the raw bytes directly, bypassing the MS3D writer.
    m_Root.WriteFile("data/models/broken.ms3d", "MS3D000000\x04\0\0\0\x05\0");   // five vertices promised
    EXPECT_FALSE(m_Model.LoadMS3DFile("data\\models\\broken.ms3d"));
    EXPECT_EQ(m_Model.m_NumGroups, 0);
    EXPECT_EQ(m_Model.m_NumJoints, 0);
    EXPECT_EQ(m_Model.m_pVertices, nullptr);
    // The failure is logged with the path exactly as it was passed.
    EXPECT_NE(Log().find("ERROR Loading model data for 'data\\models\\broken.ms3d'"), std::string::npos);
    // A file that does not exist also returns false.
    EXPECT_FALSE(m_Model.LoadMS3DFile("data\\models\\missing.ms3d"));
    m_Model.AdvanceAnimation();   // an empty model evaluates without harm
}

TEST_F(ModelTest, LoadsFromMemoryAsFromAFile)
{
    std::vector<uint8_t> bytes;
    // These are the same bytes the file tests write, held in memory instead.
    CMS3DWriter::WriteMemory(MakeFixture(), &bytes);
    ASSERT_TRUE(m_Model.LoadMS3DMemory(bytes.data(), bytes.size(), "entry.ms3d"));
    EXPECT_EQ(m_Model.m_NumGroups, 2);
    EXPECT_EQ(m_Model.m_NumJoints, 3);
    // Only the first 20 bytes are passed. Loading fails and clears the model that was just loaded.
    EXPECT_FALSE(m_Model.LoadMS3DMemory(bytes.data(), 20, "entry.ms3d"));
    EXPECT_EQ(m_Model.m_NumGroups, 0);
}

// ---------------------------------------------------------------------------

namespace
{
    // Adds a recording graphics device and render group 200, with a buffer of 100 vertices, on top
    // of the loaded fixture.
    class AddToRenderGroupTest : public ModelTest
    {
    protected:
        void SetUp() override
        {
            ModelTest::SetUp();
            // The recording backend keeps a journal of device calls, which the underscore test
            // searches.
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
            // AddToRenderGroup reaches the device through this global, so it is set here and
            // cleared in TearDown.
            g_pD3DDevice = m_Device.Device();
            ASSERT_TRUE(Load(MakeFixture()));
            RenderGroup& group = g_pEngineCore->m_RenderGroups[kGroup];
            // Wipes whatever an earlier test left in slot 200, then caps the group at the buffer's
            // 100 vertices.
            memset(&group, 0, sizeof(group));
            group.m_MaxVertices = 100;
            // Usage 0, no FVF, default pool, sized for 100 vertices of kRenderGroupVertexStride
            // bytes each.
            ASSERT_EQ(g_pD3DDevice->CreateVertexBuffer(100 * kRenderGroupVertexStride, 0, 0, D3DPOOL_DEFAULT,
                                                       &group.m_pVertexBuffers[0], nullptr),
                      S_OK);
        }

        void TearDown() override
        {
            RenderGroup& group = g_pEngineCore->m_RenderGroups[kGroup];
            // Releases the buffer only if it was created, because SetUp may have stopped at a
            // failed ASSERT.
            if (group.m_pVertexBuffers[0])
                group.m_pVertexBuffers[0]->Release();
            memset(&group, 0, sizeof(group));
            // Cleared before the base teardown so that nothing else sees the released device.
            g_pD3DDevice = nullptr;
            ModelTest::TearDown();
        }

        static const int kGroup = 200;
        CGraphicsTestDevice m_Device;
    };
}

TEST_F(AddToRenderGroupTest, RefusesEveryIndexOutsideItsTable)
{
    D3DXMATRIX identity = RotationXYZ(0, 0, 0);
    // Render group indices -1 and 256 are both refused.
    for (int renderGroup : { -1, 256 })
        AddToRenderGroup(renderGroup, &m_Model, 0, 0, 0, 1, 1, 1, 0, identity, D3DXCOLOR(1, 1, 1, 1));
    // Model group indices below zero, and at or past the model's two groups, are refused.
    for (int group : { -1, 2, 1000 })
        AddToRenderGroup(kGroup, &m_Model, 0, 0, 0, 1, 1, 1, group, identity, D3DXCOLOR(1, 1, 1, 1));
    EXPECT_EQ(g_pEngineCore->m_RenderGroups[kGroup].m_NumVertices, 0);
    EXPECT_EQ(g_pEngineCore->m_RenderGroups[kGroup].m_SubmittedVertices, 0);
    EXPECT_NE(Log().find("ERROR - Render group out of bounds..."), std::string::npos);
}

TEST_F(AddToRenderGroupTest, WritesTheGroupMovedScaledMirroredAndColoured)
{
    D3DXMATRIX identity = RotationXYZ(0, 0, 0);
    // Moves by (10, 20, 30), scales by 2 on every axis and writes model group 0 with an alpha of
    // 2.
    AddToRenderGroup(kGroup, &m_Model, 10, 20, 30, 2, 2, 2, 0, identity, D3DXCOLOR(1.0f, 0.5f, 0.0f, 2.0f));
    RenderGroup& group = g_pEngineCore->m_RenderGroups[kGroup];
    // Group 0 has 12 triangles, times 3 vertices, giving 36.
    ASSERT_EQ(group.m_NumVertices, 36);
    // 24 triangles times 3 gives 72, counted for the whole model even though only group 0 was
    // written.
    EXPECT_EQ(group.m_SubmittedVertices, 72);   // every triangle of the model is counted
    void* data = nullptr;
    ASSERT_EQ(group.m_pVertexBuffers[0]->Lock(0, 0, &data, D3DLOCK_READONLY), S_OK);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const ModelTriangle& triangle = m_Model.m_pTriangles[m_Model.m_pGroups[0].m_pTriangleIndices[0]];
    const float* p = m_Model.m_pVertices[triangle.m_VertexIndices[0]].m_Location;
    float position[3];
    uint32_t colour;
    float uv[6];
    // The layout read here: position at byte 0, colour at byte 24 and six floats of texture
    // coordinates at byte 28.
    memcpy(position, bytes, sizeof(position));
    memcpy(&colour, bytes + 24, sizeof(colour));
    memcpy(uv, bytes + 28, sizeof(uv));
    EXPECT_FLOAT_EQ(position[0], p[0] * 2 + 10);
    EXPECT_FLOAT_EQ(position[1], p[1] * 2 + 20);
    // z is mirrored. For example, a point at z 1 with scale 2 lands at -2 + 30 = 28.
    EXPECT_FLOAT_EQ(position[2], -(p[2] * 2) + 30);
    // Alpha 2.0 saturates to 0xFF, red 1.0 gives 0xFF, green 0.5 gives 0x80 and blue gives 0.
    EXPECT_EQ(colour, 0xFFFF8000u);
    EXPECT_EQ(uv[0], uv[2]);
    EXPECT_EQ(uv[1], uv[5]);
    group.m_pVertexBuffers[0]->Unlock();
}

TEST_F(AddToRenderGroupTest, AnUnderscoreGroupWritesNothingAndAFullBufferIsRefused)
{
    D3DXMATRIX identity = RotationXYZ(0, 0, 0);
    // Group 1 is "_hidden". It adds no vertices, yet the journal shows that the buffer was still
    // unlocked.
    AddToRenderGroup(kGroup, &m_Model, 0, 0, 0, 1, 1, 1, 1, identity, D3DXCOLOR(1, 1, 1, 1));
    EXPECT_EQ(g_pEngineCore->m_RenderGroups[kGroup].m_NumVertices, 0);
    EXPECT_GE(m_Device.Journal()->Find("VertexBuffer::Unlock"), 0);
    g_pEngineCore->m_RenderGroups[kGroup].m_NumVertices = 60;   // 60 + 36 + 10 is not below 100
    // Group 0 would add 36 more vertices, so the whole call is refused and the count stays at 60.
    AddToRenderGroup(kGroup, &m_Model, 0, 0, 0, 1, 1, 1, 0, identity, D3DXCOLOR(1, 1, 1, 1));
    EXPECT_EQ(g_pEngineCore->m_RenderGroups[kGroup].m_NumVertices, 60);
    EXPECT_NE(Log().find("Not enough space in the VB!"), std::string::npos);
}
