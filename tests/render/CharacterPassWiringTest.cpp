// The frame's character pass takes its scene from the frame: the camera,
// the sun, the textures and the interior light table. The entity passes'
// scene carries the near shadow map and the sun's view it was drawn with,
// and the fog of war's texture, as does the crowd humans' scene.
#include "engine/GameEngine.h"
#include "entities/EntityDrawing.h"
#include "models/CharacterRenderPass.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DAnimatedModel.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/Lights.h"
#include "render/ProjectiveTextures.h"
#include "terrain/TerrainShadowMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(CharacterPassWiring, TheSceneComesFromTheFrameAndTheLightTable)
{
    ID3DXEffect* savedEffect = pEntityEffect;
    pEntityEffect = nullptr;   // the pass itself then draws nothing
    const LightRecord saved[2] = { g_LightRecords[0], g_LightRecords[1] };
    const int32_t savedCount = g_LightCount;
    const D3DXVECTOR3 savedViewer = g_ViewerPosition;
    g_LightRecords[0] = LightRecord();
    g_LightRecords[0].active = 1;
    g_LightRecords[0].entity = 7;
    g_LightRecords[0].position = D3DXVECTOR3(1, 2, 3);
    g_LightRecords[0].flareFlag = 1;
    g_LightRecords[1] = LightRecord();
    g_LightRecords[1].active = 1;   // beyond the table's count: not a light this frame
    g_LightCount = 1;
    g_ViewerPosition = D3DXVECTOR3(10, 20, 30);

    RenderCharacterPassForFrame();
    const CharacterPassScene& s = g_CharacterPassScene;
    EXPECT_EQ(s.m_vCameraPosition, D3DXVECTOR3(10, 20, 30));
    EXPECT_EQ(s.m_Lights[0].m_bActive, 1);
    EXPECT_EQ(s.m_Lights[0].m_Owner, 7);
    EXPECT_EQ(s.m_Lights[0].m_vPosition, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(s.m_Lights[0].m_bLightShaft, 1);
    EXPECT_EQ(s.m_Lights[1].m_bActive, 0);

    g_LightRecords[0] = saved[0];
    g_LightRecords[1] = saved[1];
    g_LightCount = savedCount;
    g_ViewerPosition = savedViewer;
    g_CharacterPassScene = CharacterPassScene();
    pEntityEffect = savedEffect;
}

TEST(CharacterPassWiring, TheEntityPassesReadTheNearShadowMapWithItsView)
{
    IDirect3DTexture9* const saved = g_pNearShadowMap;
    const D3DXMATRIX savedView = g_NearLightViewProjection;
    IDirect3DTexture9* const map = reinterpret_cast<IDirect3DTexture9*>(uintptr_t(0x1000));
    g_pNearShadowMap = map;
    D3DXMatrixScaling(&g_NearLightViewProjection, 0.5f, 0.25f, 0.125f);
    g_NearLightViewProjection.m[3][0] = 7.0f;

    EntityPassScene scene;
    kGameEntityDrawingServices.m_pfnReadScene(&scene);
    EXPECT_EQ(scene.nearShadow, map);
    EXPECT_EQ(std::memcmp(&scene.sunShadowViewProjection, &g_NearLightViewProjection, sizeof(D3DXMATRIX)), 0);

    ID3DXEffect* savedEffect = pEntityEffect;
    pEntityEffect = nullptr;
    RenderCharacterPassForFrame();
    EXPECT_EQ(g_CharacterPassScene.m_pNearShadowTexture, map);

    g_CharacterPassScene = CharacterPassScene();
    pEntityEffect = savedEffect;
    g_pNearShadowMap = saved;
    g_NearLightViewProjection = savedView;
}

// The entity and human passes dim what the fog of war hides by the frame's
// projected-lighting texture, the one the fog pass draws.
TEST(CharacterPassWiring, TheEntityPassesReadTheFogOfWarTexture)
{
    IDirect3DTexture9* const saved = g_Engine.m_pProjectedLightingTexture;
    IDirect3DTexture9* const fog = reinterpret_cast<IDirect3DTexture9*>(uintptr_t(0x2000));
    g_Engine.m_pProjectedLightingTexture = fog;
    EntityPassScene scene;
    kGameEntityDrawingServices.m_pfnReadScene(&scene);
    EXPECT_EQ(scene.fogOfWar, fog);
    AnimatedHumanScene crowd;
    kGameAnimatedHumanServices.m_pfnReadScene(&crowd);
    EXPECT_EQ(crowd.fogOfWar, fog) << "the crowd humans";
    g_Engine.m_pProjectedLightingTexture = saved;
}
