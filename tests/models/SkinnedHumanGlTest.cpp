// One skinned, animated human drawn on the gl backend, headless: the entity
// effect skins the generated soldier on the GPU, so the frame shows him
// (it differs from the empty frame) and shows his pose (two poses differ).
#include "models/CharacterRenderPass.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/models/SkinnedMeshDrawingFixture.h"
#include "tests/models/SkinnedMeshFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // Draws the fixture soldier through the RenderGPUCharacter technique on the gl backend and
    // compares read-back frames: an empty frame, the rest pose and frame 15. MakeWhiteTexture must
    // run first, because Frame binds the declaration it creates and the effect uses the reference
    // texture it sets. Frame uploads each joint's skinning matrix as worldAnimationMatrices, so
    // the pose AnimateJoints chose reaches the shader. The frame's width and height in pixels.
    const uint32_t kSize = 64;
    // Every frame is cleared to this colour, so the empty frame is uniform.
    const D3DCOLOR kBackground = 0xFF203040;

    // The 80-byte entity vertex as the shaders read it.
    const D3DVERTEXELEMENT9 kEntityVertex[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
        { 0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
        { 0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0 },
        { 0, 48, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
        { 0, 64, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2 },
        D3DDECL_END(),
    };
}

class SkinnedHumanGl : public SkinnedMeshDrawing
{
protected:
    // The backend is chosen in the constructor, before gtest calls SetUp.
    SkinnedHumanGl() { UseBackend(EGraphicsBackend::kGl); }

    void TearDown() override
    {
        // The global pointer is cleared before the texture is released, so it never points at a
        // released texture.
        g_CharacterPassScene.m_pReferenceTexture = nullptr;
        if (m_pWhite)
            m_pWhite->Release();
        if (m_pDeclaration)
            m_pDeclaration->Release();
        SkinnedMeshDrawing::TearDown();
    }

    void MakeWhiteTexture()
    {
        IDirect3DDevice9* device = m_Device.Device();
        // A 1×1 A8R8G8B8 texture in the managed pool.
        ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pWhite, nullptr), S_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(m_pWhite->LockRect(0, &locked, nullptr, 0), S_OK);
        const uint32_t white = 0xFFFFFFFF;
        // Only one 4-byte pixel is written, so the row pitch does not matter.
        memcpy(locked.pBits, &white, 4);
        m_pWhite->UnlockRect(0);
        g_CharacterPassScene.m_pReferenceTexture = m_pWhite;
        ASSERT_EQ(device->CreateVertexDeclaration(kEntityVertex, &m_pDeclaration), S_OK);
    }

    // Draws the human (or nothing) and reads the whole frame back.
    std::vector<uint32_t> Frame(CD3DSkinnedMesh* human)
    {
        IDirect3DDevice9* device = m_Device.Device();
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
        if (human)
        {
            D3DXMATRIX view, projection;
            // The eye is 30 units in front at height 9, looking level at the body.
            const D3DXVECTOR3 eye(0, 9, -30), at(0, 9, 0), up(0, 1, 0);
            D3DXMatrixLookAtLH(&view, &eye, &at, &up);
            // A field of view of 1 rad, an aspect of 1 to match the 64×64 target, a near plane of
            // 1 and a far plane of 100.
            D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.0f, 1.0f, 100.0f);
            const D3DXMATRIX viewProjection = view * projection;
            D3DXMATRIX joints[CD3DSkinnedMesh::kMaxShaderJoints];
            // Only the human's own joints are copied, and only that many matrices are uploaded.
            for (size_t j = 0; j < human->m_Joints.size(); ++j)
                joints[j] = human->m_Joints[j].m_Skinning;
            const D3DXVECTOR4 one(1, 1, 1, 1), origin(0, 0, 0, 1), light(0, 0.5f, -1, 0);
            device->SetVertexDeclaration(m_pDeclaration);
            m_pEffect->SetMatrixArray("worldAnimationMatrices", joints, static_cast<uint32_t>(human->m_Joints.size()));
            m_pEffect->SetMatrix("worldViewProjectionMatrix", &viewProjection);
            m_pEffect->SetMatrix("viewMatrix", &view);
            m_pEffect->SetVector("gGPUCharacterScale", &one);
            m_pEffect->SetVector("gGPUCharacterTranslation", &origin);
            m_pEffect->SetVector("gLightDir", &light);
            uint32_t passes = 0;
            EXPECT_EQ(m_pEffect->SetTechnique("RenderGPUCharacter"), S_OK);
            EXPECT_EQ(m_pEffect->Begin(&passes, 0), S_OK);
            // The human is drawn once for each pass the technique reports.
            for (uint32_t p = 0; p < passes; ++p)
            {
                m_pEffect->BeginPass(p);
                EXPECT_EQ(human->DrawHuman(0, 0, -1), S_OK);
                m_pEffect->EndPass();
            }
            m_pEffect->End();
        }
        device->EndScene();
        return ReadBack();
    }

    // The frame's colours without alpha, row by row.
    std::vector<uint32_t> ReadBack()
    {
        std::vector<uint32_t> pixels = m_Device.ReadColours();
        // 64 × 64 = 4096 pixels.
        EXPECT_EQ(pixels.size(), static_cast<size_t>(kSize) * kSize);
        return pixels;
    }

    IDirect3DTexture9*           m_pWhite = nullptr;
    IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
};

TEST_F(SkinnedHumanGl, AnimatedHumanIsDrawnInItsPose)
{
    MakeWhiteTexture();
    CD3DSkinnedMesh* human = Build(fixture::MakeHuman(), "Soldier");
    // A vertex buffer is needed for the GPU draw.
    ASSERT_NE(human->m_pVertexBuffer, nullptr);

    const std::vector<uint32_t> empty = Frame(nullptr);
    ASSERT_EQ(empty.size(), static_cast<size_t>(kSize * kSize));
    human->AnimateJoints(0.0f, 0, 0, 0, 0, 0, 0, 0, -1, IdentityMatrix());
    const std::vector<uint32_t> rest = Frame(human);
    human->AnimateJoints(15.0f, 0, 0, 0, 0, 0, 0, 0, -1, IdentityMatrix());
    const std::vector<uint32_t> striding = Frame(human);

    // Between 100 and 4096 pixels must differ, so the soldier shows without filling the whole
    // frame.
    const int shown = DifferingPixels(empty, rest);
    EXPECT_GT(shown, 100) << "the soldier covers part of the frame";
    EXPECT_LT(shown, static_cast<int>(kSize * kSize)) << "and not all of it";
    EXPECT_GT(DifferingPixels(rest, striding), 10) << "arms and legs swing between the poses";
}
