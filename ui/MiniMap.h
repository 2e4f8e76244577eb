// ui/MiniMap.h
//
// The GUI's minimap: CGUI::GenerateMiniMapTexture draws the terrain from
// above into the GUI's 512 x 512 minimap texture (g_pMiniMapRenderTexture,
// made with the projective textures) and, when asked, saves it as
// "data\cache\Cached_Minimap.bmp". The picture starts opaque white; outside
// indoor levels, and once the terrain effect exists, the terrain is drawn
// over it with the technique of the render type (terrain/MiniMapTerrain.h).
// Only red, green and blue are written, so the alpha stays opaque.
//
// It runs on request only: after each world start (the terrain frame serves
// the request) and from the editor. The terrain lives beside the GUI, not
// below it, so the GUI reaches it through g_MiniMapServices, which the
// program fills; an empty entry counts as "no" (no terrain drawn).
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3DXMath.h"

struct MiniMapServices
{
    bool (*m_pfnIsIndoorLevel)();
    bool (*m_pfnHasTerrainEffect)();
    void (*m_pfnRenderTerrain)(const D3DXMATRIX* view, const D3DXMATRIX* projection, int renderType,
                               const D3DXMATRIX* world);
};

extern MiniMapServices g_MiniMapServices;
// The game's table, filled by the program; tests put it back with this.
extern const MiniMapServices kGameMiniMapServices;

const int  kMiniMapSize = 512;
extern const char kCachedMiniMapFile[];   // "data\cache\Cached_Minimap.bmp"
