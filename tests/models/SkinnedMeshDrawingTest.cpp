// The draws of a skinned mesh on the recording backend: which subsets each
// draw mode draws, the glass rules, the textures and matrices it hands to the
// effect, and the self-shadow map with the device state put back.
#include "engine/EngineCore.h"
#include "models/CharacterRenderPass.h"
#include "models/MS3DWriter.h"
#include "models/TextureBank.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/models/FakeModelOwners.h"
#include "tests/models/SkinnedMeshDrawingFixture.h"
#include "tests/models/SkinnedMeshFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // Bank entries of the three subsets: glass, hull, cabin (interior).
    const int32_t kGlassEntry = 4000, kHullEntry = 4001, kCabinEntry = 4002;

    // Points all three map slots of each subset at that subset's own bank entry and resets those
    // entries. Subset 0 is then flagged as glass, and only the cabin entry is marked used and
    // interior.
    void GiveMaps(CD3DSkinnedMesh* mesh)
    {
        const int32_t entries[3] = { kGlassEntry, kHullEntry, kCabinEntry };
        for (int s = 0; s < 3; ++s)
            for (int m = 0; m < 3; ++m)
                mesh->m_TextureIds[s][m] = entries[s];
        // g_TextureBank is global, so whatever is written here outlives the test unless ClearBank
        // resets it.
        TextureBankEntry* bank = g_TextureBank.m_Entries;
        for (int32_t e : entries)
            bank[e] = TextureBankEntry();
        mesh->m_Subsets[0].m_Glass = 1;   // a glass group of a model built with textures
        bank[kCabinEntry].m_Used = true;
        bank[kCabinEntry].m_Interior = true;
    }

    void ClearBank()
    {
        for (int32_t e : { kGlassEntry, kHullEntry, kCabinEntry })
            g_TextureBank.m_Entries[e] = TextureBankEntry();
    }
}

class SkinnedMeshDraws : public SkinnedMeshDrawing
{
protected:
    void TearDown() override
    {
        // The shared bank entries are reset before the base TearDown releases the meshes and puts
        // the globals back.
        ClearBank();
        SkinnedMeshDrawing::TearDown();
    }

    // Start vertices of the subset draws since the journal was cleared.
    std::vector<int64_t> DrawnStarts()
    {
        std::vector<int64_t> starts;
        for (size_t i = 0; i < Journal()->Size(); ++i)
            if (Journal()->At(i).name == "DrawPrimitive")
                starts.push_back(Journal()->At(i).args[1]);
        return starts;
    }
};

TEST_F(SkinnedMeshDraws, DrawChoosesSubsetsByInteriorGlassAndStreaming)
{
    CD3DSkinnedMesh* mesh = Build(MakeThreeSubsetModel(), "Three");
    GiveMaps(mesh);
    // These are the start vertices of the subsets in group order. The glass quad uses 6 vertices,
    // so the hull starts at 6. The hull box uses 36, so the cabin starts at 6 + 36 = 42.
    const int64_t glass = 0, hull = 6, cabin = 42;
    // As the expected lists show, interior chooses the side (0 exterior, 1 interior, 2 both) and
    // glassFlag 1 adds the glass subset.
    struct Case { const char* what; uint8_t streaming; uint8_t interior; uint8_t glassFlag; std::vector<int64_t> drawn; };
    const Case kCases[] = {
        { "exterior", 0, 0, 0, { hull } },
        { "interior", 0, 1, 0, { cabin } },
        { "all", 0, 2, 0, { hull, cabin } },
        { "all with glass", 0, 2, 1, { glass, hull, cabin } },
    };
    for (const Case& c : kCases)
    {
        // Each case clears the journal first, so DrawnStarts sees only that case's draws.
        Journal()->Clear();
        EXPECT_EQ(mesh->Draw(c.streaming, 0, 1, 0, -1, c.interior, c.glassFlag), S_OK);
        EXPECT_EQ(DrawnStarts(), c.drawn) << c.what;
    }
    // An exit sign does not stream: the streaming-only draw leaves it out.
    g_TextureBank.m_Entries[kHullEntry].m_Streaming = false;
    Journal()->Clear();
    // Streaming 1 with both sides requested draws only entries that stream. The hull no longer
    // streams and drops out, while the cabin stays.
    mesh->Draw(1, 0, 1, 0, -1, 2, 0);
    EXPECT_EQ(DrawnStarts(), std::vector<int64_t>{ cabin });
    // The mesh's own vertex buffer is bound exactly once for this draw, on stream 0 at offset 0.
    EXPECT_EQ(Journal()->Count("SetStreamSource", { 0, JournalObject(mesh->m_pVertexBuffer), 0, 80 }), 1);
}

TEST_F(SkinnedMeshDraws, GlassIsDrawnOnlyWhenAskedFor)
{
    CD3DSkinnedMesh* mesh = Build(MakeThreeSubsetModel(), "Three");
    GiveMaps(mesh);
    Journal()->Clear();
    // DrawHuman sets the colour map and the reflection brightness once for each subset it draws.
    // That gives two of each, one for the hull and one for the cabin.
    mesh->DrawHuman(1, 0, -1);
    EXPECT_EQ(DrawnStarts(), (std::vector<int64_t>{ 6, 42 }));   // never the glass
    EXPECT_EQ(Count("EffectSet:colorMapTexture"), 2);
    EXPECT_EQ(Count("EffectSet:fReflectionScaleBrightness"), 2);

    Journal()->Clear();
    EXPECT_EQ(mesh->DrawGlass(0, false, -1), S_OK);
    EXPECT_EQ(DrawnStarts(), std::vector<int64_t>{ 0 });
    EXPECT_EQ(Count("EffectSet:normalMapTexture"), 0);   // glass sets the colour map only

    // The caller's textures stay when the texture flag is -1.
    Journal()->Clear();
    // With the texture flag at -1 no colour map is set, and all three subsets are drawn, the glass
    // among them.
    mesh->DrawHuman(1, -1, -1);
    EXPECT_EQ(Count("EffectSet:colorMapTexture"), 0);
    EXPECT_EQ(DrawnStarts().size(), 3u);

    // Without maps a glass draw fails; a mesh without a buffer draws nothing.
    mesh->m_TextureIds[0][1] = -1;
    // Clearing map slot 1 of the glass subset is enough to make DrawGlass fail.
    EXPECT_EQ(mesh->DrawGlass(0, false, -1), E_FAIL);
    CD3DSkinnedMesh empty;
    EXPECT_EQ(empty.DrawGlass(0, false, -1), S_OK);
    EXPECT_EQ(empty.DrawHuman(1, 0, -1), E_FAIL);
}

TEST_F(SkinnedMeshDraws, WholeMeshDrawsEveryTriangleInOneCall)
{
    CD3DSkinnedMesh* mesh = Build(fixture::MakeHuman(), "Human");
    Journal()->Clear();
    mesh->DrawHuman(0, 0, -1);
    // Eleven limb boxes of 12 triangles each give 132 triangles, drawn from vertex 0 in a single
    // call.
    EXPECT_EQ(Journal()->Count("DrawPrimitive", { D3DPT_TRIANGLELIST, 0, 132 }), 1);
    Journal()->Clear();
    // -1 and GetNumSubsets() lie just outside the valid subset range at either end, and neither
    // one draws.
    mesh->DrawSubset(-1, 0);
    mesh->DrawSubset(mesh->GetNumSubsets(), 0);
    EXPECT_EQ(Journal()->Count("DrawPrimitive"), 0);
}

TEST_F(SkinnedMeshDraws, WeaponPartsShowOrCollapse)
{
    CD3DSkinnedMesh* weapon = Build(MakeThreeSubsetModel(), "Rifle");
    GiveMaps(weapon);
    const int slot = kMaxModelOwners - 2;
    auto owners = std::make_unique<CFakeModelOwners>();
    // The owner placed in this slot supplies the weapon part flags that DrawWeapon reads.
    CFakeModelOwners::Owner& owner = owners->Place(slot, 0);
    owner.m_WeaponPartFlags[0] = 1;   // of the current slot: part 0 shown, part 1 hidden
    D3DXMATRIX attach;
    D3DXMatrixTranslation(&attach, 7, 8, 9);

    Journal()->Clear();
    EXPECT_EQ(weapon->DrawWeapon(0, slot, 5, 0.5f, &attach), S_OK);
    std::vector<int64_t> first = LastSet("worldAnimationMatrices");
    ASSERT_EQ(first.size(), 16u);
    // With the part shown, the joint matrix carries the attach matrix. Word 12, the x translation
    // of a row-major D3DX matrix, is 7 and word 0 stays 1. The brightness of 0.5 is passed on
    // unchanged.
    EXPECT_EQ(first[12], JournalFloat(7.0f));
    EXPECT_EQ(first[0], JournalFloat(1.0f));
    EXPECT_EQ(LastSet("fReflectionScaleBrightness"), std::vector<int64_t>{ JournalFloat(0.5f) });

    // With the flag cleared, the part collapses: every word of the joint matrix sent to the effect
    // is zero.
    owner.m_WeaponPartFlags[0] = 0;
    Journal()->Clear();
    weapon->DrawWeapon(0, slot, 5, 1.0f, &attach);
    first = LastSet("worldAnimationMatrices");
    ASSERT_EQ(first.size(), 16u);
    for (int64_t word : first)
        EXPECT_EQ(word, JournalFloat(0.0f));

    // Model 88, or no owner, leaves the joint matrices alone.
    Journal()->Clear();
    weapon->DrawWeapon(0, slot, 88, 1.0f, &attach);
    weapon->DrawWeapon(0, -1, 5, 1.0f, &attach);
    EXPECT_EQ(Count("EffectSet:worldAnimationMatrices"), 0);
    // The owners are removed here. The texture check below passes slot -1, so it needs no owner.
    owners.reset();

    // Setting map slot 2 of the glass subset to -1 makes DrawWeapon return E_FAIL and log its
    // warning.
    weapon->m_TextureIds[0][2] = -1;
    EXPECT_EQ(weapon->DrawWeapon(0, -1, 5, 1.0f, &attach), E_FAIL);
    EXPECT_NE(Log().find("CD3DSkinnedMesh::DrawWeapon() Warning -1 texture index!"), std::string::npos);
}

TEST_F(SkinnedMeshDraws, JointMatricesReachTheShaderUpToThirtySix)
{
    MS3DFileData file = fixture::MakeHuman();
    const float origin[3] = { 0, 0, 0 };
    // Adds joints 11 to 39 under Bip01, 29 more in all. That makes 40 joints, four more than the
    // 36 the effect takes.
    for (int j = fixture::kHumanJoints; j < 40; ++j)
        CMS3DWriter::AddJoint(&file, ("extra" + std::to_string(j)).c_str(), "Bip01", origin);
    CD3DSkinnedMesh* mesh = Build(file, "Big");
    GiveMaps(mesh);
    Journal()->Clear();
    mesh->Draw(0, 0, 0, 0, -1, 2, 0);
    ASSERT_EQ(Count("EffectSet:worldAnimationMatrices"), 1);   // the effect took 36, not 40
    EXPECT_NE(Log().find("has 40 joints; only the first 36 reach the shaders"), std::string::npos);
}

// The one self-shadow map of the game, as the test keeps it: the fields the
// mesh draws into, handed over through the skinned mesh services.
struct TestShadowMap
{
    IDirect3DTexture9* m_pShadowMap = nullptr;
    IDirect3DSurface9* m_pShadowMapSurf = nullptr;
    // The mesh sets this to 1 once a shadow pass has drawn, which lets the tests tell creation
    // apart from rendering.
    uint8_t            m_bRendered = 0;
    D3DXMATRIX         m_matLightTexture;
    D3DXMATRIX         m_matCameraView;
};

class SelfShadowMap : public SkinnedMeshDraws
{
protected:
    void SetUp() override
    {
        SkinnedMeshDraws::SetUp();
        // s_Shadow is reset first, so each test starts with no texture and no surface, and the
        // first GenSelfShadowMap call must create them.
        s_Shadow = TestShadowMap();
        m_SavedServices = g_SkinnedMeshServices;
        // The first service hands out pointers into s_Shadow's fields. The second always returns
        // false.
        g_SkinnedMeshServices = { [] {
                                     return SelfShadowTarget{ &s_Shadow.m_pShadowMap, &s_Shadow.m_pShadowMapSurf,
                                                              &s_Shadow.m_bRendered, &s_Shadow.m_matLightTexture,
                                                              &s_Shadow.m_matCameraView };
                                 },
                                  [] { return false; } };
    }

    void TearDown() override
    {
        g_SkinnedMeshServices = m_SavedServices;
        // The surface is released before the texture, and then s_Shadow is cleared for the next
        // test.
        if (s_Shadow.m_pShadowMapSurf)
            s_Shadow.m_pShadowMapSurf->Release();
        if (s_Shadow.m_pShadowMap)
            s_Shadow.m_pShadowMap->Release();
        s_Shadow = TestShadowMap();
        SkinnedMeshDraws::TearDown();
    }

    // It is static so the capture-free service lambdas can reach it. All tests share it, so it is
    // reset in both SetUp and TearDown.
    static TestShadowMap s_Shadow;
    SkinnedMeshServices  m_SavedServices = {};
};

TestShadowMap SelfShadowMap::s_Shadow;

TEST_F(SelfShadowMap, FirstCallCreatesSecondRendersAndStateComesBack)
{
    CD3DSkinnedMesh* mesh = Build(fixture::MakeHuman(), "Human");
    GiveMaps(mesh);
    IDirect3DDevice9* device = m_Device.Device();
    D3DVIEWPORT9 before = {};
    device->GetViewport(&before);
    IDirect3DSurface9* targetBefore = nullptr;
    // GetRenderTarget adds a reference, which is released at the end of the test.
    device->GetRenderTarget(0, &targetBefore);
    const D3DXVECTOR3 target(0, 0, 0), direction(0, -1, 0);

    Journal()->Clear();
    // First call: it creates the 2048 x 2048 single-channel float render target and returns
    // without drawing, leaving m_bRendered at 0.
    EXPECT_EQ(mesh->GenSelfShadowMap(m_pEffect, target, direction, 0.405f, 30.0f, -1), S_OK);
    EXPECT_EQ(Journal()->Count("CreateTexture", { 2048, 2048, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F }), 1);
    EXPECT_EQ(Journal()->Count("DrawPrimitive"), 0);
    EXPECT_EQ(s_Shadow.m_bRendered, 0);   // nothing rendered yet

    Journal()->Clear();
    // Second call: the map already exists, so the mesh switches to it, clears it, draws the whole
    // human once with the self-shadow technique, and switches back.
    EXPECT_EQ(mesh->GenSelfShadowMap(m_pEffect, target, direction, 0.405f, 30.0f, -1), S_OK);
    EXPECT_EQ(Count("EffectSetTechnique:SelfShadowMapGPUCharacter"), 1);
    EXPECT_EQ(Journal()->Count("DrawPrimitive", { D3DPT_TRIANGLELIST, 0, 132 }), 1);
    EXPECT_EQ(Journal()->Count("Clear", { 0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000FF }), 1);
    EXPECT_EQ(s_Shadow.m_bRendered, 1);
    // Find gets the first switch to the shadow surface and FindLast the last switch back, so
    // InOrder checks that the draw falls between them.
    int into = Journal()->Find("SetRenderTarget", { 0, JournalObject(s_Shadow.m_pShadowMapSurf) });
    int back = Journal()->FindLast("SetRenderTarget", { 0, JournalObject(targetBefore) });
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ into, Journal()->Find("DrawPrimitive"), back }));
    // The mesh's own vertices are bound for the draw, not the previous draw's.
    int bound = Journal()->Find("SetStreamSource", { 0, JournalObject(mesh->m_pVertexBuffer) });
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ into, bound, Journal()->Find("DrawPrimitive") }));

    // The viewport and render target read after the pass must match the ones read before it.
    D3DVIEWPORT9 after = {};
    device->GetViewport(&after);
    EXPECT_EQ(after.Width, before.Width);
    EXPECT_EQ(after.Height, before.Height);
    IDirect3DSurface9* targetAfter = nullptr;
    device->GetRenderTarget(0, &targetAfter);
    EXPECT_EQ(targetAfter, targetBefore);
    if (targetAfter)
        targetAfter->Release();
    if (targetBefore)
        targetBefore->Release();
}

TEST_F(SelfShadowMap, HalfMadeShadowMapIsReportedAndNotDrawn)
{
    CD3DSkinnedMesh* mesh = Build(fixture::MakeHuman(), "Human");
    GiveMaps(mesh);
    // This makes a texture with no surface. The mesh must neither switch targets nor draw with it,
    // and it logs the null check instead.
    ASSERT_EQ(m_Device.Device()->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT,
                                               &s_Shadow.m_pShadowMap, nullptr),
              S_OK);
    Journal()->Clear();
    mesh->GenSelfShadowMap(m_pEffect, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, -1, 0), 0.405f, 30.0f, -1);
    EXPECT_EQ(Journal()->Count("DrawPrimitive"), 0);
    EXPECT_EQ(Journal()->Count("SetRenderTarget"), 0);
    EXPECT_EQ(s_Shadow.m_bRendered, 0);
    EXPECT_NE(Log().find("FirstPersonGunRobot.m_pShadowMap == NULL || FirstPersonGunRobot.m_pShadowMapSurf == NULL"),
              std::string::npos);
}
