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
// Detour's polygon references are 32 bits: salt, tile and polygon numbers,
// with 22 bits for the last two. Where the input's tiles (four layers per
// tile expected) would need more tile bits than leave 8 to the polygons, the
// settings raise the tile size to the smallest that fits, so that no tile is
// left out of the mesh.
//
// Threads: the tiles are rasterised on every core (m_BuildThreads), each
// into layers of its own with a build context of its own; the main thread
// then adds them to the cache in row order, logs what they reported and
// builds the mesh, so the cache and the set file are the same byte for byte
// whatever the thread count.
//
// Made by CreateNavMesh, destroyed by DeleteNavMesh. Main thread only.
#pragma once

#include "physics/NavMeshBuilder.h"

#include <string>

class CNavMeshProcess;
class CNavTileAllocator;
class CNavTileCompressor;
class dtTileCache;
class rcContext;
struct dtTileCacheParams;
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
    static constexpr int kMaxLayers = 32;    // per tile
    static constexpr int kMaxObstacles = 512;
    static constexpr int kMaxObstacleQueue = 64;    // requests the cache takes between updates
    static constexpr float kDefaultTileSize = 48.0f;
    static constexpr int kReferenceBits = 22;   // tile and polygon bits of a 32-bit reference
    static constexpr int kMaxTileBits = 14;   // leaves at least 256 polygons per tile
    static constexpr int kExpectedLayersPerTile = 4;
    static constexpr int kMaxTileSize = 255;  // cells; a tile-cache layer's side is a byte
    static constexpr int kScratchBytesPerCell = 24;   // of the tile cache's scratch, per cell of a tile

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
    int  CountObstacles() const;   // slots that are not empty

    void ComputeTileGrid(int tileSize, int* gridWidth, int* gridHeight, int* tilesX, int* tilesY) const;
    int  FittingTileSize(int tileSize) const;
    void FillConfig(rcConfig* config) const;
    void FillCacheParams(dtTileCacheParams* params) const;

    // One tile's compressed layers. With failure given, a failure's log line
    // is stored there instead of logged (a tile built on a worker thread).
    int rasterizeTileLayers(rcContext* context, CNavInputGeometry* geometry, int tx, int ty,
                            const rcConfig& config, NavTileCacheData* tiles, int maxTiles,
                            std::string* failure = nullptr);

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

    int  m_DroppedTiles;   // layers or tiles of the last build that are not in the mesh
    int  m_BuildThreads;   // threads that rasterise the tiles: 0 for every core; the set file is the same for any
    bool m_ClearPending;   // obstacle removals still to queue

private:
    bool InitCache(rcConfig* config);
    bool InitNavMesh();
    void BuildCachedTiles(const rcConfig& config);
    void BuildCachedRows(const rcConfig& config, int firstRow, int endRow, int tilesX);
    void AddCachedLayer(NavTileCacheData& tile, int tx, int ty, int tileSize);
    void BuildInitialMeshes(const rcConfig& config);
    void ReportBuild(const rcConfig& config);
    void QueueObstacleRemovals();
    static bool RayEntersBox(const float* start, const float* end, const float* boundsMin, const float* boundsMax,
                             float* t);
};
