// physics/TileNavMesh.h
//
// The tiled navigation builder, the one builder of the game (g_pTileNavMesh).
// From the input geometry it rasterises every tile into compressed
// heightfield layers held by a Recast tile cache, and builds the Detour
// navigation mesh from that cache. Cylinder obstacles added to the cache
// cut holes in the tiles they touch; the cache rebuilds those tiles over the
// following per-frame updates. A mesh imported from a file has no tile cache,
// so it takes no obstacles.
//
// Made by CreateNavMesh, destroyed by DeleteNavMesh. Main thread only.
#pragma once

#include "physics/NavMeshBuilder.h"

class CNavMeshProcess;
class CNavTileAllocator;
class CNavTileCompressor;
class dtTileCache;
class rcContext;
struct rcConfig;

// One compressed tile-cache layer, as the rasteriser hands it over.
struct NavTileCacheData
{
    unsigned char* m_pData;
    int            m_DataSize;
};

class TileNavMesh : public NavMeshBuilder
{
public:
    static const int kMaxLayers        = 32;    // per tile
    static const int kMaxObstacles     = 512;
    static const int kMaxObstacleQueue = 64;    // requests the cache takes between updates
    static constexpr float kDefaultTileSize = 48.0f;

    TileNavMesh();
    ~TileNavMesh() override;

    void HandleSettings() override;
    void HandleTools() override;
    void Render() override;
    void HandleMeshChanged(CNavInputGeometry* geometry) override;
    bool BuildTiledNavigation() override;
    void HandleUpdate(float deltaTime) override;

    void AddObstacle(const float* position, float height, float radius, float lowering);
    void ClearAllObstacles();
    void RemoveObstacleOnRay(const float* rayStart, const float* rayEnd);   // no caller

    int rasterizeTileLayers(rcContext* context, CNavInputGeometry* geometry, int tx, int ty,
                            const rcConfig& config, NavTileCacheData* tiles, int maxTiles);

    CNavTileAllocator*  m_pTileAllocator;
    CNavTileCompressor* m_pTileCompressor;
    CNavMeshProcess*    m_pMeshProcess;
    dtTileCache*        m_pTileCache;   // null until built

    // Statistics of the last build.
    float m_CacheBuildTimeMs;
    int   m_CacheCompressedSize;
    int   m_CacheRawSize;
    int   m_CacheLayerCount;
    int   m_CacheBuildMemUsage;

    int   m_MaxTiles;
    int   m_MaxPolysPerTile;
    float m_TileSize;   // cells; the editable tile size before every build
};
