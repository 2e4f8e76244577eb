// terrain/VirtualTexture.h
//
// The terrain's virtual texturing: the ground layers are splatted into a
// diffuse and a normal atlas, one tile at a time, from the terrain's colour,
// normals, mask and projected textures. The system owns the atlases, the list
// of tile records, the tile quad and its buffers, and the layer textures; the
// road, ground and rock renderers sample them.
//
// Initialised at every world load, flushed by map loading and the editor,
// released on device reset and teardown. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct VirtualTextureTile
{
    uint8_t state;            // 1 requested (dirty), 0 free
    double  lastRenderTime;   // milliseconds
    int64_t spare;
    int32_t age;
    int32_t atlasX;
    int32_t atlasY;
    float   tileX;            // terrain unit space
    float   tileY;
    float   tileSize;
    int32_t flag;             // only records with 0 are found
};

extern std::vector<VirtualTextureTile> g_VirtualTextureTiles;

// Releases the atlases, layer textures, declarations and buffers and clears
// every tile record.
void ReleaseVirtualTextureSystem();
