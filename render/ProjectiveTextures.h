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
// "localShadowTexture". The near shadow map is made on first use and kept for
// the whole run.
//
// g_ShadowMapFilteringMode is the filtering mode of every shadow-map lookup,
// taken from gv_shadow_map_filtering when the game is entered and after every
// device reset.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

class CGameEngine;

void ReleaseProjectiveTextures(CGameEngine* engine);
void HDRRenderNearShadowMap();

extern int32_t g_ShadowMapFilteringMode;
