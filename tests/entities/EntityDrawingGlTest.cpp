// The entity and human techniques on the gl backend, read back: every
// technique compiles and draws; a joint matrix moves the vertices it
// weights; a shadow-map texel darkens the pixels it covers; a normal map
// changes the shading; and a vehicle and a soldier drawn by the passes show
// where they stand.
#include "tests/entities/EntityDrawingFixture.h"
#include "tests/support/RgbeColour.h"
#include "tests/support/ShippedFiles.h"

#include "engine/GameEngine.h"
#include "entities/EntityModels.h"
#include "entities/EntityTable.h"
#include "models/TextureBank.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"
#include "render/HDRFrameHooks.h"
#include "render/WorldCrosshair.h"
#include "world/Robot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    const D3DCOLOR kBackground = 0xFF203040;

    const char* const kEntityTechniques[] = {
        "GPUCharacterShadowFogOfWar", "GPUCharacterShadowFogOfWarReverseWinding", "GPUCharacterPostProcess",
        "GPUCharacterHeightTexture", "GPUDropshipReflection", "GPUDropshipReflectionUnderwater",
        "GPUDropshipUnderwater", "GPUDropshipCubeMap", "GPUDropshipInteriorTenLights",
        "GPUDropshipInteriorFourLights", "GPUDropshipNightLighting", "GPUDropshipNightLighting_2Lights",
        "GPUDropshipNoSelfShadow", "GPUDropshipNoSelfShadowProp", "GPUDropshipNoSelfShadowVehicle",
        "GPUDropshipNoSelfShadow_2Lights", "GPUDropshipNoSelfShadow_2LightsProp",
        "GPUDropshipNoSelfShadow_2LightsVehicle", "GPUDropshipGlow", "GPUDropshipRenderToTextureNoSelfShadow",
        "GPUDropshipRenderToTextureNoSelfShadowMirror", "GPUDropshipRenderToTextureNightShadow",
        "GPUDropshipRenderToTextureNightShadowMirror", "GPUDropshipRenderToTextureDetailed",
        "GPUDropshipRenderToTextureGlass",
    };
    const char* const kHumanTechniques[] = {
        "RenderHumanShadow", "RenderRagdollShadow", "RenderHumanPostProcess", "RenderRagdollPostProcess",
        "RenderHumanReflection", "RenderRagdollReflection", "RenderHumanReflectionUnderwater",
        "RenderRagdollReflectionUnderwater", "RenderHumanUnderwater", "RenderRagdollUnderwater",
        "RenderHumanCubeMap", "RenderRagdollCubeMap", "RenderRagdoll_SkinShader", "RenderHuman_SkinShader",
        "RenderHuman_SkinShader_SelfShadow", "RenderHuman_SkinShader2Lights",
        "RenderHuman_SkinShader2Lights_SelfShadow",
    };

    const char* const kRobotSceneTechniques[] = { "MainMenuVisualization", "MainMenuVisualizationReflection",
                                                   "SelfShadowMap", "WorldCrosshair" };

    // The shipped robot effect in place of the fixture's entity-only one.
    void CopyShippedRobotEffect()
    {
        const std::string text = ShippedShader("robots.shader");
        ASSERT_FALSE(text.empty());
        FILE* out = sys::OpenFile("data\\shaders\\robots.shader", "wb");
        ASSERT_NE(out, nullptr);
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);
    }

    // The entity techniques draw into the HDR scene target, in RGBE8.
    float Brightness(D3DCOLOR c) { return rgbe::DecodedBrightness(c); }
}

class EntityDrawingGl : public EntityDrawingTest
{
protected:
    EntityDrawingGl() { m_Backend = EGraphicsBackend::kGl; }

    void SetUp() override
    {
        EntityDrawingTest::SetUp();
        if (HasFatalFailure())
            return;
        m_pWhite = Texture(1, 1, { 0xFFFFFFFF });
        m_SavedDefault = g_Engine.m_TextureBank.m_pDefaultTexture;
        g_Engine.m_TextureBank.m_pDefaultTexture = m_pWhite;
        // An orthographic camera 50 units in front of the origin, 30 units
        // across: a box of 20 units from y 0 to 20 fills the middle.
        const D3DXVECTOR3 eye(0, 10, -50), at(0, 10, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&m_View, &eye, &at, &up);
        D3DXMatrixOrthoLH(&m_Projection, 30.0f, 30.0f, 1.0f, 100.0f);
        m_Eye = eye;
        BindSceneTarget();
    }

    // The entity passes draw into the frame's HDR scene target, whose alpha
    // holds the RGBE8 exponent; the test device's back buffer has no alpha,
    // so every draw here goes into a target of the scene's own format.
    void BindSceneTarget()
    {
        IDirect3DDevice9* device = m_Device.Device();
        ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                        &m_pSceneTarget, nullptr),
                  S_OK);
        ASSERT_EQ(m_pSceneTarget->GetSurfaceLevel(0, &m_pSceneSurface), S_OK);
        ASSERT_EQ(device->GetRenderTarget(0, &m_pBackBuffer), S_OK);
        ASSERT_EQ(device->SetRenderTarget(0, m_pSceneSurface), S_OK);
    }

    void TearDown() override
    {
        if (m_pBackBuffer)
        {
            m_Device.Device()->SetRenderTarget(0, m_pBackBuffer);
            m_pBackBuffer->Release();
        }
        if (m_pSceneSurface)
            m_pSceneSurface->Release();
        if (m_pSceneTarget)
            m_pSceneTarget->Release();
        g_Engine.m_TextureBank.m_pDefaultTexture = m_SavedDefault;
        for (IDirect3DTexture9* t : m_Textures)
            t->Release();
        EntityDrawingTest::TearDown();
    }

    IDirect3DTexture9* Texture(uint32_t w, uint32_t h, std::vector<uint32_t> texels)
    {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(m_Device.Device()->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), S_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), S_OK);
        for (uint32_t y = 0; y < h; ++y)
            memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * w], w * 4);
        t->UnlockRect(0);
        m_Textures.push_back(t);
        return t;
    }

    // The values of either effect for a plainly lit box facing the camera,
    // lit from the camera, with white maps.
    void SetPlainValues(ID3DXEffect* fx, const D3DXMATRIX* joint0 = nullptr)
    {
        D3DXMATRIX joints[CD3DSkinnedMesh::kMaxShaderJoints];
        for (D3DXMATRIX& j : joints)
            D3DXMatrixIdentity(&j);
        if (joint0)
            joints[0] = *joint0;
        fx->SetMatrixArray("worldAnimationMatrices", joints, CD3DSkinnedMesh::kMaxShaderJoints);
        const D3DXMATRIX world = IdentityMatrix(), viewProjection = m_View * m_Projection;
        fx->SetMatrix("worldMatrix", &world);
        fx->SetMatrix("worldInverseTransposeMatrix", &world);
        fx->SetMatrix("worldViewProjectionMatrix", &viewProjection);
        fx->SetMatrix("viewMatrix", &m_View);
        const D3DXVECTOR4 scale(1, 1, 1, 1), toCamera(0, 0, -1, 0), eye(m_Eye.x, m_Eye.y, m_Eye.z, 1);
        const D3DXVECTOR4 ambient(0.1f, 0.1f, 0.1f, 1), dark(0, 0, 0, 1);
        fx->SetVector("globalAmbient", &ambient);
        for (const char* map : { "colorMapTexture", "normalMapTexture", "specularMapTexture", "selfShadowMapTexture" })
            fx->SetTexture(map, m_pWhite);
        if (fx == m_pEntityEffect)
        {
            fx->SetVector("gGPUCharacterScale", &scale);
            fx->SetVector("gLightDir", &toCamera);
            fx->SetTexture("localShadowTexture", m_pWhite);
            fx->SetTexture("terrainShadowTexture", m_pWhite);
            return;
        }
        fx->SetFloat("fGPUCharacterScale", 1.0f);
        fx->SetVector("light.dir", &toCamera);
        fx->SetVector("cameraPos", &eye);
        fx->SetVector("light.specular", &dark);
        fx->SetFloat("reflectionScalar", 0.0f);
        fx->SetMatrix("gShadowMapMatrix", &viewProjection);
        fx->SetTexture("DynamicLightingTexture", m_pWhite);
    }

    // Clears, draws the mesh with the technique, reads the frame back.
    std::vector<D3DCOLOR> Draw(ID3DXEffect* fx, const char* technique, CD3DSkinnedMesh* mesh)
    {
        IDirect3DDevice9* device = m_Device.Device();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
        device->SetVertexDeclaration(g_pEntityVertexDeclaration);
        EXPECT_EQ(fx->SetTechnique(technique), S_OK) << technique;
        uint32_t passes = 0;
        EXPECT_EQ(fx->Begin(&passes, 0), S_OK) << technique;
        for (uint32_t p = 0; p < passes; ++p)
        {
            EXPECT_EQ(fx->BeginPass(p), S_OK) << technique;
            mesh->DrawMeshBasic(0);
            fx->EndPass();
        }
        fx->End();
        return m_Device.ReadPixels();
    }

    // A vehicle at x -15 (20 x 0.225 = 4.5 units, y 8 to 12.5) and a soldier
    // at x 15 (20 x 0.405 = 8.1 units, y 6 to 14.1), lit from behind the
    // camera, seen 60 units across: x -15 maps to pixel 16, x 15 to 48, the
    // row of y 10 is the middle.
    void PlaceVehicleAndSoldier()
    {
        InstallModel(3, 0);
        InstallModel(2, 0, 16);
        DescribeType(3, 3);
        DescribeType(2, 2);
        s_Scene.view = m_View;
        D3DXMatrixOrthoLH(&s_Scene.projection, 60.0f, 60.0f, 1.0f, 100.0f);
        s_Scene.cameraPosition = m_Eye;
        s_Scene.defaultTexture = m_pWhite;
        s_Scene.sunDirection = D3DXVECTOR3(0, 0, 1);
        s_Scene.shadowDrawDistance = 1000.0f;
        CDrawnEntity* truck = Place(10, 3, 3, D3DXVECTOR3(-15, 8, 0), 50);
        truck->m_Color = D3DXCOLOR(1, 1, 1, 1);
        CDrawnEntity* soldier = Place(11, 2, 2, D3DXVECTOR3(15, 6, 0), 50);
        soldier->m_Ragdoll = -1;
        soldier->m_Seat = -1;
        for (D3DXMATRIX& bone : soldier->m_BoneMatrices)
            D3DXMatrixIdentity(&bone);
    }
    static constexpr int kVehiclePixel = 32 * 64 + 17, kSoldierPixel = 32 * 64 + 49;

    // The entity pass and the human pass into the cleared scene target.
    std::vector<D3DCOLOR> DrawBothPasses()
    {
        m_Device.Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
        RenderAllGPUEntities(false, false, false, -1, false, false, false);
        RenderAllGPUHumans(false, false, false, -1, false, false);
        return m_Device.ReadPixels();
    }

    static int Drawn(const std::vector<D3DCOLOR>& frame)
    {
        int n = 0;
        for (D3DCOLOR c : frame)
            n += c != kBackground ? 1 : 0;
        return n;
    }

    IDirect3DTexture9*              m_pWhite = nullptr;
    IDirect3DTexture9*              m_pSceneTarget = nullptr;
    IDirect3DSurface9*              m_pSceneSurface = nullptr;
    IDirect3DSurface9*              m_pBackBuffer = nullptr;
    IDirect3DTexture9*              m_SavedDefault = nullptr;
    std::vector<IDirect3DTexture9*> m_Textures;
    D3DXMATRIX                      m_View, m_Projection;
    D3DXVECTOR3                     m_Eye;
};

TEST_F(EntityDrawingGl, EveryTechniqueCompilesAndDraws)
{
    CD3DSkinnedMesh* box = InstallModel(1, 0);
    for (const char* technique : kEntityTechniques)
    {
        SetPlainValues(m_pRobotsEffect);
        EXPECT_GT(Drawn(Draw(m_pRobotsEffect, technique, box)), 200) << technique;
    }
    for (const char* technique : kHumanTechniques)
    {
        SetPlainValues(m_pEntityEffect);
        EXPECT_GT(Drawn(Draw(m_pEntityEffect, technique, box)), 200) << technique;
    }
}

// The box's vertices are weighted to joint 0: moving the joint moves the box.
TEST_F(EntityDrawingGl, AJointMatrixMovesTheVerticesItWeights)
{
    CD3DSkinnedMesh* box = InstallModel(1, 0);
    SetPlainValues(m_pRobotsEffect);
    const std::vector<D3DCOLOR> still = Draw(m_pRobotsEffect, "GPUDropshipNoSelfShadow", box);
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 12.0f, 0.0f, 0.0f);
    SetPlainValues(m_pRobotsEffect, &moved);
    const std::vector<D3DCOLOR> shifted = Draw(m_pRobotsEffect, "GPUDropshipNoSelfShadow", box);
    // Pixel column 16 (x = -7.5) is inside the box at rest and outside once it moved right by 12.
    EXPECT_NE(still[32 * 64 + 16], kBackground);
    EXPECT_EQ(shifted[32 * 64 + 16], kBackground);
    EXPECT_NE(shifted[32 * 64 + 60], kBackground);   // x = 13: now covered
    EXPECT_EQ(still[32 * 64 + 60], kBackground);
}

// A 4 x 4 shadow map read through the camera's own matrix: texel (1, 1)
// covers pixels 16..31; filled with depth 0 it darkens them, and only them.
TEST_F(EntityDrawingGl, AShadowMapTexelDarkensThePixelItCovers)
{
    CD3DSkinnedMesh* box = InstallModel(1, 0);
    std::vector<uint32_t> far(16, 0xFFFFFFFF);
    IDirect3DTexture9* clear = Texture(4, 4, far);
    far[1 * 4 + 1] = 0xFF000000;
    IDirect3DTexture9* shadowed = Texture(4, 4, far);
    SetPlainValues(m_pRobotsEffect);
    m_pRobotsEffect->SetTexture("DynamicLightingTexture", clear);
    const std::vector<D3DCOLOR> lit = Draw(m_pRobotsEffect, "GPUDropshipNoSelfShadow", box);
    SetPlainValues(m_pRobotsEffect);
    m_pRobotsEffect->SetTexture("DynamicLightingTexture", shadowed);
    const std::vector<D3DCOLOR> dark = Draw(m_pRobotsEffect, "GPUDropshipNoSelfShadow", box);
    const int covered = 24 * 64 + 24, beside = 40 * 64 + 40;
    EXPECT_LT(Brightness(dark[covered]) * 10, Brightness(lit[covered]) * 6);
    EXPECT_EQ(dark[beside], lit[beside]);
}

// A spotlight 20 units in front of the box's face, shining at it: a narrow
// cone lights the middle of the face and not a point 7 units aside (19
// degrees off its axis); a wide cone lights both.
TEST_F(EntityDrawingGl, ASpotlightLightsTheFaceInsideItsConeOnly)
{
    CD3DSkinnedMesh* box = InstallModel(1, 0);
    auto lit = [&](float cone) {
        SetPlainValues(m_pRobotsEffect);
        const D3DXVECTOR4 none(0, 0, 0, 1);
        m_pRobotsEffect->SetVector("globalAmbient", &none);
        const D3DXVECTOR4 sphere(0, 10, -30, 100), direction(0, 0, 1, -1), extents(cone, 1, 100, 0);
        m_pRobotsEffect->SetVectorArray("interiorLights", &sphere, 1);
        m_pRobotsEffect->SetVectorArray("interiorLightDirections", &direction, 1);
        m_pRobotsEffect->SetVectorArray("interiorLightShadowMapExtents", &extents, 1);
        m_pRobotsEffect->SetInt("interiorLightCount", 1);
        return Draw(m_pRobotsEffect, "GPUDropshipInteriorFourLights", box);
    };
    const int middle = 32 * 64 + 32, aside = 32 * 64 + 47;   // x = 0 and x = 7 on the face
    const std::vector<D3DCOLOR> narrow = lit(10.0f), wide = lit(60.0f);
    EXPECT_GT(Brightness(narrow[middle]), Brightness(narrow[aside]) + 60) << std::hex << narrow[aside];
    EXPECT_GT(Brightness(wide[aside]), Brightness(narrow[aside]) + 60) << std::hex << wide[aside];
    EXPECT_NEAR(Brightness(wide[middle]), Brightness(narrow[middle]), 8);
}

// The box's front face, lit from the camera: a flat normal map leaves it
// fully lit, a map that tips the normal aside darkens it.
TEST_F(EntityDrawingGl, ANormalMapChangesTheShadingOfALitFace)
{
    CD3DSkinnedMesh* box = InstallModel(1, 0);
    IDirect3DTexture9* flat = Texture(1, 1, { 0xFF8080FF });
    IDirect3DTexture9* tipped = Texture(1, 1, { 0xFFFF8010 });
    SetPlainValues(m_pRobotsEffect);
    m_pRobotsEffect->SetTexture("normalMapTexture", flat);
    const D3DCOLOR straight = Draw(m_pRobotsEffect, "GPUDropshipNoSelfShadow", box)[32 * 64 + 32];
    SetPlainValues(m_pRobotsEffect);
    m_pRobotsEffect->SetTexture("normalMapTexture", tipped);
    const D3DCOLOR bent = Draw(m_pRobotsEffect, "GPUDropshipNoSelfShadow", box)[32 * 64 + 32];
    EXPECT_GT(Brightness(straight), Brightness(bent) + 60);
}

// A vehicle's front face lit straight on, with no ambient, no highlight and
// no lamps, shows its marker colour times the white colour map. The pixel
// holds that colour in RGBE8, red above 1 included, and not a near-white
// plain colour with an alpha the HDR frame would read as a huge exponent.
TEST_F(EntityDrawingGl, ALitEntityWritesItsLinearColourAsRgbe8)
{
    CD3DSkinnedMesh* box = InstallModel(1, 0);
    IDirect3DTexture9* flat = Texture(1, 1, { 0xFF8080FF });
    SetPlainValues(m_pRobotsEffect);
    const D3DXVECTOR4 none(0, 0, 0, 1), marker(2.0f, 0.5f, 0.25f, 1.0f);
    m_pRobotsEffect->SetTexture("normalMapTexture", flat);
    m_pRobotsEffect->SetVector("globalAmbient", &none);
    m_pRobotsEffect->SetVector("gUnitMarkerColor", &marker);
    m_pRobotsEffect->SetFloat("gVehicleHeadlightScaleFactor", 0.0f);
    m_pRobotsEffect->SetFloat("gVehicleBrakelightScaleFactor", 0.0f);
    const D3DCOLOR pixel = Draw(m_pRobotsEffect, "GPUDropshipNoSelfShadowVehicle", box)[32 * 64 + 32];
    const rgbe::LinearColour colour = rgbe::DecodeRgbe8(pixel);
    EXPECT_NEAR(colour.r, 2.0f, 0.03f) << std::hex << pixel;
    EXPECT_NEAR(colour.g, 0.5f, 0.03f) << std::hex << pixel;
    EXPECT_NEAR(colour.b, 0.25f, 0.03f) << std::hex << pixel;
}

// The passes themselves: a vehicle and a soldier, lit, show where they
// stand and nowhere else.
TEST_F(EntityDrawingGl, AVehicleAndASoldierShowWhereTheyStand)
{
    PlaceVehicleAndSoldier();
    const std::vector<D3DCOLOR> frame = DrawBothPasses();
    EXPECT_NE(frame[kVehiclePixel], kBackground) << "vehicle";
    EXPECT_NE(frame[kSoldierPixel], kBackground) << "soldier";
    EXPECT_EQ(frame[32 * 64 + 32], kBackground) << "between them";
    EXPECT_EQ(frame[4 * 64 + 32], kBackground) << "above them";
}

// In the strategy view the fog of war's texture holds 44 in its red where
// nothing of the player's reveals the ground: a vehicle and a soldier
// standing there keep that share of their light; where the texture holds
// 255 they are lit as without one.
TEST_F(EntityDrawingGl, TheFogOfWarDimsTheUnitsItHides)
{
    PlaceVehicleAndSoldier();
    const std::vector<D3DCOLOR> plain = DrawBothPasses();
    for (const uint32_t red : { 255u, 44u })
    {
        s_Scene.fogOfWar = Texture(4, 4, std::vector<uint32_t>(16, 0xFF00FF00u | red << 16));
        const std::vector<D3DCOLOR> seen = DrawBothPasses();
        s_Scene.fogOfWar = nullptr;
        for (const int pixel : { kVehiclePixel, kSoldierPixel })
        {
            const float lit = Brightness(plain[pixel]);
            ASSERT_GT(lit, 0.0f) << pixel;
            EXPECT_NEAR(Brightness(seen[pixel]), lit * red / 255.0f, lit * 0.06f) << red << " at " << pixel;
        }
    }
}

// The render-to-texture pictures (the HUD's and the editor's) are not in the
// world: the fog of war leaves them as they are.
TEST_F(EntityDrawingGl, TheFogOfWarLeavesTheRenderToTexturePicturesLit)
{
    CD3DSkinnedMesh* box = InstallModel(1, 0);
    SetPlainValues(m_pRobotsEffect);
    const D3DCOLOR plain = Draw(m_pRobotsEffect, "GPUDropshipRenderToTextureDetailed", box)[32 * 64 + 32];
    SetPlainValues(m_pRobotsEffect);
    m_pRobotsEffect->SetTexture("ProjectedTexture", Texture(4, 4, std::vector<uint32_t>(16, 0xFF2CFF00u)));
    const D3DCOLOR fogged = Draw(m_pRobotsEffect, "GPUDropshipRenderToTextureDetailed", box)[32 * 64 + 32];
    m_pRobotsEffect->SetTexture("ProjectedTexture", nullptr);
    ASSERT_NE(plain, kBackground);
    EXPECT_EQ(fogged, plain);
}

// The game's robot effect is the one the entity passes draw with: it holds
// every entity technique beside the robot scene's own, each shared
// parameter once, with the robot scene's defaults.
TEST_F(EntityDrawingGl, TheShippedRobotEffectHoldsTheEntityPassesBesideTheRobotScene)
{
    CopyShippedRobotEffect();
    ID3DXEffect* shipped = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffectFromFileA(m_Device.Device(), "data\\shaders\\robots.shader", nullptr, nullptr, 0,
                                                 nullptr, &shipped, &errors);
    ASSERT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    for (const char* technique : kRobotSceneTechniques)
        EXPECT_NE(shipped->GetTechniqueByName(technique), nullptr) << technique;
    CD3DSkinnedMesh* box = InstallModel(1, 0);
    for (const char* technique : kEntityTechniques)
    {
        SetPlainValues(shipped);
        EXPECT_GT(Drawn(Draw(shipped, technique, box)), 200) << technique;
    }
    D3DXVECTOR4 value;
    ASSERT_EQ(shipped->GetVector("material.diffuse", &value), S_OK);
    EXPECT_FLOAT_EQ(value.x, 0.8f);
    ASSERT_EQ(shipped->GetVector("light.ambient", &value), S_OK);
    EXPECT_FLOAT_EQ(value.x, 1.0f);
    shipped->Release();
}

// The shipped crosshair technique lays its picture on the picked point in
// front of the eye, and nowhere else.
TEST_F(EntityDrawingGl, TheShippedCrosshairShowsOnThePickedPoint)
{
    CopyShippedRobotEffect();
    ID3DXEffect* shipped = nullptr;
    ASSERT_EQ(D3DXCreateEffectFromFileA(m_Device.Device(), "data\\shaders\\robots.shader", nullptr, nullptr, 0, nullptr,
                                        &shipped, nullptr),
              S_OK);
    IDirect3DDevice9* device = m_Device.Device();
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(kRobotVertexElements, &declaration), S_OK);
    const HDRSpriteEffect savedEffect = g_HDRSpriteEffect;
    const HDRFrameInputs savedInputs = g_HDRFrameInputs;
    const D3DXMATRIX savedView = g_matView, savedProjection = g_matProjection;
    const D3DXVECTOR3 savedEye = g_Engine.m_vViewPosition;
    // The eye 20 units before the point: the square is 5 units, a quarter of
    // the 20-unit-wide view.
    const D3DXVECTOR3 eye(0, 0, -20), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&g_matView, &eye, &at, &up);
    D3DXMatrixOrthoLH(&g_matProjection, 20.0f, 20.0f, 1.0f, 100.0f);
    g_Engine.m_vViewPosition = -eye;
    g_HDRSpriteEffect = HDRSpriteEffect{ shipped, declaration };
    g_HDRFrameInputs.aiming = true;
    g_HDRFrameInputs.zoomed = false;
    g_HDRFrameInputs.roundOver = false;
    g_HDRFrameInputs.pickedPoint = at;
    g_HDRFrameInputs.crosshairTexture = m_pWhite;

    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    RenderWorldCrosshair();
    const std::vector<D3DCOLOR> frame = m_Device.ReadPixels();

    g_HDRSpriteEffect = savedEffect;
    g_HDRFrameInputs = savedInputs;
    g_matView = savedView;
    g_matProjection = savedProjection;
    g_Engine.m_vViewPosition = savedEye;
    declaration->Release();
    shipped->Release();
    EXPECT_NE(frame[32 * 64 + 32], kBackground) << "on the point";
    EXPECT_EQ(frame[32 * 64 + 4], kBackground) << "beside it";
    EXPECT_EQ(frame[4 * 64 + 32], kBackground) << "above it";
    EXPECT_NEAR(Drawn(frame), 16 * 16, 40);
}
