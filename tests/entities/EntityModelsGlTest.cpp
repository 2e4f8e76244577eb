// The generated soldier and tank drawn on the gl backend, headless, with the
// game's entity effect: the soldier in two poses stays one body (no gap opens
// at a joint, on the CPU and in the pixels along his limbs), and the tank's
// turret, barrel and wheels turn on their joints while its hull stays put.
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"
#include "tests/entities/EntityModelFixture.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ShippedFiles.h"
#include "tools/fixtures/HumanModel.h"
#include "tools/fixtures/VehicleModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
    // Width and height of the square render target. PixelAt maps clip space onto this grid, and
    // ReadBack expects kSize × kSize pixels, so the pixel-count thresholds in the tests are
    // measured against 16384 pixels.
    const uint32_t kSize = 128;
    // Clear colour without alpha. Frame clears to it with an opaque alpha added. Covered and
    // GapsAlong compare read-back pixels with it directly, which works because ReadBack returns
    // colours without alpha.
    const uint32_t kBackground = 0x203040;

    // Same six elements and offsets that EntityModelsTest expects of the game's entity
    // declaration. The last element starts at 64 and holds four floats, so each vertex spans 80
    // bytes, the size of SkinnedVertex.
    const D3DVERTEXELEMENT9 kEntityVertex[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
        { 0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
        { 0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0 },
        { 0, 48, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
        { 0, 64, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2 },
        D3DDECL_END(),
    };

    // ASSERTs in this void helper only return from the helper, not from SetUp. A failed copy
    // therefore shows up again when the effect is created from the missing file.
    void CopyShader(const char* name)
    {
        const std::string text = ShippedShader(name);
        ASSERT_TRUE(sys::CreateDirectories("data\\shaders"));
        FILE* out = sys::OpenFile((std::string("data\\shaders\\") + name).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);
    }

    // D3DX matrices use row vectors, so the final matrix's row 3 holds the joint's position. The
    // index must be a valid joint, such as one from FindJoint or the human joint constants.
    D3DXVECTOR3 JointPosition(const CD3DSkinnedMesh& mesh, int joint)
    {
        const D3DXMATRIX& m = mesh.m_Joints[static_cast<size_t>(joint)].m_Final;
        return D3DXVECTOR3(m(3, 0), m(3, 1), m(3, 2));
    }

    // Euclidean length of a - b, used by every movement and radius check below with tolerances of
    // 0.001 to 0.01 units.
    float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        const D3DXVECTOR3 d = a - b;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }

    // Counts pixels that are not the background colour: 0 for an empty frame, 16384 for a fully
    // covered one.
    int Covered(const std::vector<uint32_t>& frame)
    {
        int count = 0;
        for (uint32_t pixel : frame)
            count += pixel != kBackground;
        return count;
    }
}

// Each test gets a headless gl device, the game's entity effect compiled from the shipped shader
// text, the entity vertex layout and a 1×1 white texture. The white texture is bound as colour,
// normal and specular map, so no texture detail shows in the frames.
class EntityModelsGl : public LoggedRootTest
{
protected:
    void SetUp() override
    {
        LoggedRootTest::SetUp();
        ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kGl, kSize, kSize)) << m_Device.Error();
        CopyShader("Common.fxh");
        CopyShader("FogOfWar.fxh");
        CopyShader("entityrender.shader");
        IDirect3DDevice9* device = m_Device.Device();
        ID3DXBuffer* errors = nullptr;
        // The compiler's messages arrive in errors. They are copied into a string before the
        // buffer is released, so the ASSERT can still print them when hr is not S_OK.
        const HRESULT hr = D3DXCreateEffectFromFileA(device, "data\\shaders\\entityrender.shader", nullptr, nullptr, 0,
                                                     nullptr, &m_pEffect, &errors);
        const std::string text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        if (errors)
            errors->Release();
        ASSERT_EQ(hr, S_OK) << text;
        ASSERT_EQ(device->CreateVertexDeclaration(kEntityVertex, &m_pDeclaration), S_OK);
        // The white texel is written through LockRect and must be unlocked before Frame binds the
        // texture to the effect.
        ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pWhite, nullptr), S_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(m_pWhite->LockRect(0, &locked, nullptr, 0), S_OK);
        const uint32_t white = 0xFFFFFFFF;
        memcpy(locked.pBits, &white, 4);
        m_pWhite->UnlockRect(0);
    }

    // Resources are released in the reverse order of their creation, before the base class tears
    // down the root. Each pointer is checked first because a failed ASSERT in SetUp can leave the
    // later ones null.
    void TearDown() override
    {
        for (auto& mesh : m_Meshes)
            mesh->Release();
        m_Meshes.clear();
        if (m_pWhite)
            m_pWhite->Release();
        if (m_pDeclaration)
            m_pDeclaration->Release();
        if (m_pEffect)
            m_pEffect->Release();
        LoggedRootTest::TearDown();
    }

    // m_Meshes owns every mesh built, so TearDown can release it. The returned pointer stays valid
    // until TearDown; it is null when BuildMesh failed.
    CD3DSkinnedMesh* Build(const MS3DFileData& file, const char* name)
    {
        m_Meshes.push_back(entitymodels::BuildMesh(file, name, m_Device.Device()));
        return m_Meshes.back().get();
    }

    // Left-handed camera with square aspect and near plane 1. Frame and PixelAt read m_View and
    // m_ViewProjection, so Look must run before either of them.
    void Look(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, float fov, float farPlane)
    {
        D3DXMATRIX view, projection;
        const D3DXVECTOR3 up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, fov, 1.0f, 1.0f, farPlane);
        m_View = view;
        m_ViewProjection = view * projection;
    }

    // The mesh as posed, every drawn group in white, read back whole.
    std::vector<uint32_t> Frame(CD3DSkinnedMesh& mesh)
    {
        IDirect3DDevice9* device = m_Device.Device();
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kBackground, 1.0f, 0);
        D3DXMATRIX joints[CD3DSkinnedMesh::kMaxShaderJoints];
        // At most kMaxShaderJoints skinning matrices are sent to the shader; joints past that
        // limit are not uploaded.
        const size_t count = std::min<size_t>(mesh.m_Joints.size(), CD3DSkinnedMesh::kMaxShaderJoints);
        for (size_t j = 0; j < count; ++j)
            joints[j] = mesh.m_Joints[j].m_Skinning;
        const D3DXVECTOR4 one(1, 1, 1, 1), origin(0, 0, 0, 1), light(0.3f, 0.8f, 0.5f, 0);
        device->SetVertexDeclaration(m_pDeclaration);
        m_pEffect->SetMatrixArray("worldAnimationMatrices", joints, static_cast<uint32_t>(count));
        m_pEffect->SetMatrix("worldViewProjectionMatrix", &m_ViewProjection);
        m_pEffect->SetMatrix("viewMatrix", &m_View);
        m_pEffect->SetVector("gGPUCharacterScale", &one);
        m_pEffect->SetVector("gGPUCharacterTranslation", &origin);
        m_pEffect->SetVector("gLightDir", &light);
        m_pEffect->SetTexture("colorMapTexture", m_pWhite);
        m_pEffect->SetTexture("normalMapTexture", m_pWhite);
        m_pEffect->SetTexture("specularMapTexture", m_pWhite);
        uint32_t passes = 0;
        // Every pass draws every group except those whose name starts with '*', such as a
        // vehicle's chassis box. The subset index is used as the group index.
        EXPECT_EQ(m_pEffect->SetTechnique("RenderGPUCharacter"), S_OK);
        EXPECT_EQ(m_pEffect->Begin(&passes, 0), S_OK);
        for (uint32_t p = 0; p < passes; ++p)
        {
            m_pEffect->BeginPass(p);
            mesh.BindVertexBuffer();
            for (int32_t s = 0; s < mesh.GetNumSubsets(); ++s)
                if (mesh.m_pModel->m_Groups[static_cast<size_t>(s)].name[0] != '*')
                    mesh.DrawSubset(s, 0);
            m_pEffect->EndPass();
        }
        m_pEffect->End();
        device->EndScene();
        return ReadBack();
    }

    // The frame's colours without alpha, row by row.
    std::vector<uint32_t> ReadBack()
    {
        // A short read fails only this expectation. PixelAt indexes the frame by row and column,
        // so it relies on the full kSize × kSize size.
        std::vector<uint32_t> pixels = m_Device.ReadColours();
        EXPECT_EQ(pixels.size(), static_cast<size_t>(kSize) * kSize);
        return pixels;
    }

    // The pixel of a model-space point, or -1 off screen.
    int PixelAt(const std::vector<uint32_t>& frame, const D3DXVECTOR3& point)
    {
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &point, &m_ViewProjection);
        // Clip coordinates from -1 to 1 map onto columns, and onto rows with y flipped so row 0 is
        // the top. For example, clip (0, 0) gives pixel (64, 64), while clip x = 1 gives 128,
        // which is off screen. The cast truncates toward zero, so clip x = -1.01 still lands in
        // column 0.
        const int x = static_cast<int>((clip.x + 1.0f) * 0.5f * kSize);
        const int y = static_cast<int>((1.0f - clip.y) * 0.5f * kSize);
        if (x < 0 || y < 0 || x >= static_cast<int>(kSize) || y >= static_cast<int>(kSize))
            return -1;
        // Colours without alpha fit in 24 bits, so a returned pixel is never negative and -1
        // cannot be mistaken for a colour.
        return static_cast<int>(frame[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)]);
    }

    // Points along the bones from joint to joint that show the background:
    // a limb that came apart at a joint leaves a gap there.
    int GapsAlong(const std::vector<uint32_t>& frame, const CD3DSkinnedMesh& mesh, std::initializer_list<int> chain)
    {
        // Each bone is sampled at 17 points, steps 0 to 16 with both ends included. A joint shared
        // by two bones is therefore sampled twice, and a chain of three joints samples 34 points.
        // Points off screen also count as gaps.
        int gaps = 0;
        const int* joints = chain.begin();
        for (size_t i = 0; i + 1 < chain.size(); ++i)
        {
            const D3DXVECTOR3 from = JointPosition(mesh, joints[i]), to = JointPosition(mesh, joints[i + 1]);
            for (int step = 0; step <= 16; ++step)
            {
                const int pixel = PixelAt(frame, from + (to - from) * (step / 16.0f));
                gaps += pixel < 0 || static_cast<uint32_t>(pixel) == kBackground;
            }
        }
        return gaps;
    }

    CGraphicsTestDevice                           m_Device;
    ID3DXEffect*                                  m_pEffect = nullptr;
    IDirect3DVertexDeclaration9*                  m_pDeclaration = nullptr;
    IDirect3DTexture9*                            m_pWhite = nullptr;
    D3DXMATRIX                                    m_View;
    D3DXMATRIX                                    m_ViewProjection;
    std::vector<std::unique_ptr<CD3DSkinnedMesh>> m_Meshes;
};

TEST_F(EntityModelsGl, SoldierStaysOneBodyInTwoPoses)
{
    using namespace human;
    struct Pose { const char* action; float frame; };
    const Pose kPoses[] = { { "Walk", 6.0f }, { "Climb", 7.0f } };
    Look(D3DXVECTOR3(0, 16, 44), D3DXVECTOR3(0, 15, 0), 0.9f, 200.0f);

    // The rest mesh comes from MakeHuman and each pose from its own animation file. The rest frame
    // is the reference for how many pixels a pose changes.
    CD3DSkinnedMesh* rest = Build(MakeHuman(kSoldierLook), "soldier");
    ASSERT_NE(rest, nullptr);
    // Frame and SkinnedPositions read the joints' matrices, so every mesh is animated before it is
    // drawn or measured.
    rest->AnimateJoints(0.0f, 0, 0, 0, 0, 0, 0, 0, -1, IdentityMatrix());
    const std::vector<uint32_t> restFrame = Frame(*rest);
    EXPECT_GT(Covered(restFrame), 600) << "the soldier covers part of the frame";
    EXPECT_EQ(entitymodels::CountPieces(*rest, entitymodels::SkinnedPositions(*rest)), 1);

    for (const Pose& pose : kPoses)
    {
        MS3DFileData file;
        ASSERT_TRUE(MakeHumanAnimation(pose.action, &file)) << pose.action;
        CD3DSkinnedMesh* soldier = Build(file, pose.action);
        ASSERT_NE(soldier, nullptr);
        soldier->AnimateJoints(pose.frame, 0, 0, 0, 0, 0, 0, 0, -1, IdentityMatrix());
        const std::vector<D3DXVECTOR3> posed = entitymodels::SkinnedPositions(*soldier);
        EXPECT_EQ(entitymodels::CountPieces(*soldier, posed), 1) << pose.action << " tore the body apart";
        // A ratio below 1.6 means no triangle edge grew to 60% or more past the longest edge at
        // rest.
        EXPECT_LT(entitymodels::LongestEdgeStretch(*soldier, posed), 1.6f) << pose.action;

        const std::vector<uint32_t> frame = Frame(*soldier);
        EXPECT_GT(DifferingPixels(restFrame, frame), 300) << pose.action << " moves arms and legs";
        EXPECT_EQ(GapsAlong(frame, *soldier, { kLUpperArm, kLForearm, kLHand }), 0) << pose.action << ", left arm";
        EXPECT_EQ(GapsAlong(frame, *soldier, { kRUpperArm, kRForearm, kRHand }), 0) << pose.action << ", right arm";
        EXPECT_EQ(GapsAlong(frame, *soldier, { kLThigh, kLCalf, kLFoot }), 0) << pose.action << ", left leg";
        EXPECT_EQ(GapsAlong(frame, *soldier, { kRThigh, kRCalf, kRFoot }), 0) << pose.action << ", right leg";
        // The spine chain runs from pelvis to head, so a tear at the waist, neck or head also
        // shows as gaps.
        EXPECT_EQ(GapsAlong(frame, *soldier, { kPelvis, kSpine2, kNeck, kHead }), 0) << pose.action << ", spine";
    }
}

TEST_F(EntityModelsGl, TankTurnsItsTurretBarrelAndWheelsOnTheirJoints)
{
    CD3DSkinnedMesh* tank = Build(vehicles::MakeTank(), "tank");
    ASSERT_NE(tank, nullptr);
    Look(D3DXVECTOR3(300, 260, 300), D3DXVECTOR3(0, 40, 0), 0.8f, 2000.0f);
    // Frame 1: the vehicle passes' time, outside the span of the body's keys.
    tank->AnimateJoints(1.0f, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, -1, IdentityMatrix());
    const std::vector<D3DXVECTOR3> before = entitymodels::SkinnedPositions(*tank);
    const std::vector<uint32_t> frameBefore = Frame(*tank);
    // FindJoint returns -1 for a name that is absent, so the ASSERTs below stop the test before
    // JointPosition is given a bad index.
    const int turret = entitymodels::FindJoint(*tank, "TURRET");
    const int muzzle = entitymodels::FindJoint(*tank, "muzzle_flash");
    ASSERT_GE(turret, 0);
    ASSERT_GE(muzzle, 0);
    const D3DXVECTOR3 muzzleBefore = JointPosition(*tank, muzzle);

    // Only the fourth to sixth arguments change between the two poses, so every difference
    // measured below comes from those three values.
    tank->AnimateJoints(1.0f, 0, 0, 1.2f, -0.25f, 0.9f, 0, 0, -1, IdentityMatrix());
    const std::vector<D3DXVECTOR3> after = entitymodels::SkinnedPositions(*tank);
    const std::vector<uint32_t> frameAfter = Frame(*tank);
    EXPECT_GT(Covered(frameBefore), 1000) << "the tank covers part of the frame";
    EXPECT_GT(DifferingPixels(frameBefore, frameAfter), 150) << "turret and barrel are drawn turned";

    // The hull stays where it was.
    for (size_t v : entitymodels::VerticesOfJoint(*tank, 0))
        ASSERT_LT(Distance(before[v], after[v]), 0.001f) << "hull vertex " << v;
    // The turret turns about its vertical axis: its vertices move, their
    // distance from the axis and their height stay.
    const D3DXVECTOR3 pivot = JointPosition(*tank, turret);
    float turned = 0.0f;
    // The pivot is read after the turn. Radii are measured in the horizontal x-z plane, so a turn
    // about the vertical through the turret joint keeps both the radius and y.
    for (size_t v : entitymodels::VerticesOfJoint(*tank, turret))
    {
        const float r0 = std::hypot(before[v].x - pivot.x, before[v].z - pivot.z);
        const float r1 = std::hypot(after[v].x - pivot.x, after[v].z - pivot.z);
        ASSERT_NEAR(r0, r1, 0.01f) << "turret vertex " << v;
        ASSERT_NEAR(before[v].y, after[v].y, 0.01f) << "turret vertex " << v;
        turned = std::max(turned, Distance(before[v], after[v]));
    }
    // A corner must move more than 30 units, which rules out the tiny moves of a turret that
    // hardly turned.
    EXPECT_GT(turned, 30.0f) << "the turret's corners swing round";
    EXPECT_GT(Distance(muzzleBefore, JointPosition(*tank, muzzle)), 50.0f) << "the muzzle follows turret and barrel";
    // Each road wheel spins about its centre, which stays.
    int wheels = 0;
    for (size_t j = 0; j < tank->m_Joints.size(); ++j)
    {
        // Wheel joints are recognised by the WHEEL_ name prefix, the same test the load test and
        // the wheel-shape test use.
        if (strncmp(tank->m_Joints[j].m_Name, "WHEEL_", 6) != 0)
            continue;
        ++wheels;
        const D3DXVECTOR3 centre = JointPosition(*tank, static_cast<int>(j));
        float moved = 0.0f;
        for (size_t v : entitymodels::VerticesOfJoint(*tank, static_cast<int>(j)))
        {
            // The centre is the joint's position after the turn. The same distance from it before
            // and after means each tyre vertex spun about a centre that stayed put.
            ASSERT_NEAR(Distance(before[v], centre), Distance(after[v], centre), 0.01f) << tank->m_Joints[j].m_Name;
            moved = std::max(moved, Distance(before[v], after[v]));
        }
        EXPECT_GT(moved, 5.0f) << tank->m_Joints[j].m_Name << " turns";
    }
    // Matches the twelve wheels the entity-set test expects of the tank model.
    EXPECT_EQ(wheels, 12);
}
