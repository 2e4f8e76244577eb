// render/ProjectiveTextures.h
//
// Device-side services of the scene's lighting: the projective-texture set
// (light and fire textures, the projected-lighting and territory render
// targets, the shared 4096 x 4096 depth-stencil surface and the GUI's render
// targets), made by the engine's InitProjectiveTextures step when the game is
// entered and after every reset and released by ReleaseProjectiveTextures
// before; and the near shadow map, a 2048 x 2048 map of the casters around the
// eye that the terrain frame renders once per frame through
// HDRRenderNearShadowMap and that the effect passes bind as
// "localShadowTexture". The near shadow map is made on first use and kept
// until the device's memory is released (ReleasePostProcessResources).
//
// g_ShadowMapFilteringMode is the filtering mode of every shadow-map lookup,
// taken from gv_shadow_map_filtering when the game is entered and after every
// device reset.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <cstdint>

class CGameEngine;

// The light, fire and screen textures of the set, loaded from their files.
enum ProjectiveTexture : int32_t
{
    PROJECTIVE_TEXTURE_SPOTLIGHT          = 0,   // "data\textures\decals\spotlight.tga"
    PROJECTIVE_TEXTURE_VEHICLE_LIGHT      = 1,   // "DirectionalLightVehicle.tga"
    PROJECTIVE_TEXTURE_DIRECTIONAL_LIGHT  = 2,   // "DirectionalLight.tga"
    PROJECTIVE_TEXTURE_FIRE_COLOR         = 3,   // "Fire_Color.tga"
    PROJECTIVE_TEXTURE_FIRE_NOISE         = 4,   // "Fire_Noise.tga"
    PROJECTIVE_TEXTURE_VIGNETTE           = 5,   // "data\textures\GUI\Vignette.tga", final-pass slot 3
    PROJECTIVE_TEXTURE_SSAO_NOISE         = 6,   // "data\textures\GUI\SSAO_Random_Texture.tga"
    PROJECTIVE_TEXTURE_COUNT              = 7,
};
extern IDirect3DTexture9* g_pProjectiveTextures[PROJECTIVE_TEXTURE_COUNT];

// The GUI's three render targets (the GUI target of the display mode's
// size, the 512 x 512 minimap target and the 1024 x 1024 entity scratch
// target, cleared to 0), shared by the set's creation and the device reset:
// the old ones are released first. A failing GUI target is only logged; the
// others stop the creation there (false).
bool CreateGUIRenderTargets(IDirect3DDevice9* device);
void ReleaseGUIRenderTargets();

void ReleaseProjectiveTextures(CGameEngine* engine);

// The near shadow map sits below the landscape and the entities: its casters
// (entities, 3D foliage, fence walls, buildings and imposter sprites in their
// shadow form) are drawn through this table, which the program fills.
struct NearShadowServices
{
    void (*m_pfnDrawNearShadowCasters)();
};
extern NearShadowServices g_NearShadowServices;
extern IDirect3DTexture9* g_pNearShadowMap;   // 2048 x 2048 R32F, null until the first frame that renders it

// While set, HDRRenderNearShadowMap leaves the map as it was: a frame timed
// without the near shadow map (the scene smoke's measures). Clear otherwise.
extern bool g_bNearShadowMapSkipped;

void HDRRenderNearShadowMap();
void ReleaseNearShadowMap();

extern int32_t g_ShadowMapFilteringMode;
