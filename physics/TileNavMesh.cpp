// physics/TileNavMesh.cpp
//
// The tiled build: settings, mesh change, the build of every tile through the
// tile cache, the tools, obstacles and the per-frame cache update. The
// drawing of the builder lives with the navigation debug drawing.
#include "physics/TileNavMesh.h"

TileNavMesh::TileNavMesh()
    : m_pTileAllocator(nullptr),
      m_pTileCompressor(nullptr),
      m_pMeshProcess(nullptr),
      m_pTileCache(nullptr),
      m_CacheBuildTimeMs(0.0f),
      m_CacheCompressedSize(0),
      m_CacheRawSize(0),
      m_CacheLayerCount(0),
      m_CacheBuildMemUsage(0),
      m_MaxTiles(0),
      m_MaxPolysPerTile(0),
      m_TileSize(kDefaultTileSize)
{
}

TileNavMesh::~TileNavMesh()
{
}

void TileNavMesh::HandleSettings()
{
}

void TileNavMesh::HandleTools()
{
}

void TileNavMesh::HandleMeshChanged(CNavInputGeometry* /*geometry*/)
{
}

bool TileNavMesh::BuildTiledNavigation()
{
    return false;
}

void TileNavMesh::HandleUpdate(float /*deltaTime*/)
{
}

void TileNavMesh::AddObstacle(const float* /*position*/, float /*height*/, float /*radius*/, float /*lowering*/)
{
}

void TileNavMesh::ClearAllObstacles()
{
}

void TileNavMesh::RemoveObstacleOnRay(const float* /*rayStart*/, const float* /*rayEnd*/)
{
}

int TileNavMesh::rasterizeTileLayers(rcContext* /*context*/, CNavInputGeometry* /*geometry*/, int /*tx*/,
                                     int /*ty*/, const rcConfig& /*config*/, NavTileCacheData* /*tiles*/,
                                     int /*maxTiles*/)
{
    return 0;
}
