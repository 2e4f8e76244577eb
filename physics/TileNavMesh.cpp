// physics/TileNavMesh.cpp
//
// The tiled build: settings, mesh change, the build of every tile through the
// tile cache, the tools, obstacles and the per-frame cache update. The
// drawing of the builder lives with the navigation debug drawing.
#include "engine/Console.h"
#include "physics/TileNavMesh.h"

#include "engine/EngineCore.h"
#include "physics/NavBuildContext.h"
#include "physics/NavChunkyTriMesh.h"
#include "physics/NavCrowdTool.h"
#include "physics/NavInputGeometry.h"
#include "physics/NavMesh.h"
#include "physics/NavPathTool.h"
#include "physics/NavTileCache.h"
#include "platform/system/Termination.h"
#include "platform/system/WorkerPool.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{
    // Each batch of rows gives every worker thread about this many tiles. For example, with 8
    // threads and 10 tiles per row, BuildCachedTiles takes (32 + 9) / 10 = 4 rows, which is 40
    // tiles, per batch.
    const int kTilesPerThreadInBatch = 4;

    // Returns the smallest power of two that is not below v, found by doubling from 1. For
    // example, 5 gives 8, 8 gives 8, and both 0 and 1 give 1.
    int NextPowerOfTwo(unsigned int v)
    {
        unsigned int p = 1;
        while (p < v)
            p <<= 1;
        return static_cast<int>(p);
    }

    // Returns the floor of log2(v) by raising the bit count while the next power still fits. For
    // example, 8 gives 3 and 12 gives 3; any v of 1 or less gives 0.
    int Log2(int v)
    {
        int bits = 0;
        while ((1 << (bits + 1)) <= v)
            ++bits;
        return bits;
    }

    // Counts the bits the tile part of a polygon reference needs for every tile times the expected
    // layers, rounded up to a power of two. For example, a product of 300 rounds to 512 and needs
    // 9 bits.
    int TileBitsFor(int tilesX, int tilesY)
    {
        return Log2(NextPowerOfTwo(static_cast<unsigned int>(tilesX * tilesY * TileNavMesh::kExpectedLayersPerTile)));
    }

    // The slot of an obstacle is its index in the cache's table.
    dtObstacleRef ObstacleRef(const dtTileCache* cache, int slot)
    {
        // Turns a table index into the reference that Detour encodes for the obstacle now held in
        // that slot, which removeObstacle expects.
        return cache->getObstacleRef(cache->getObstacle(slot));
    }
}

// Only the three tile-cache hooks are created here. The cache itself, and its limits, wait for
// HandleSettings and InitCache.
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
      m_TileSize(kDefaultTileSize),
      m_DroppedTiles(0),
      m_BuildThreads(0),
      m_ClearPending(false)
{
    // Starts at the default scratch size; InitCache and BuildInitialMeshes enlarge the buffer for
    // the real tile size.
    m_pTileAllocator = new CNavTileAllocator(CNavTileAllocator::kBufferSize);
    m_pTileCompressor = new CNavTileCompressor();
    m_pMeshProcess = new CNavMeshProcess();
}

// The cache is freed before the allocator, compressor and mesh process it was initialised with,
// since it holds pointers to them.
TileNavMesh::~TileNavMesh()
{
    dtFreeTileCache(m_pTileCache);
    delete m_pMeshProcess;
    delete m_pTileCompressor;
    delete m_pTileAllocator;
}

// Grid and tile counts of the input at the builder's cell and tile size.
void TileNavMesh::ComputeTileGrid(int tileSize, int* gridWidth, int* gridHeight, int* tilesX, int* tilesY) const
{
    // The voxel grid is rounded to the nearest cell, and the tile counts are rounded up so partial
    // tiles at the edge are covered. For example, bounds 1000 units wide with a cell size of 0.3
    // give 3334 cells; at 48 cells per tile that is (3334 + 47) / 48 = 70 tiles. Callers must have
    // checked that geometry is loaded.
    const float* boundsMin = m_pInputGeometry->m_MeshBoundsMin;
    const float* boundsMax = m_pInputGeometry->m_MeshBoundsMax;
    *gridWidth = static_cast<int>((boundsMax[0] - boundsMin[0]) / m_CellSize + 0.5f);
    *gridHeight = static_cast<int>((boundsMax[2] - boundsMin[2]) / m_CellSize + 0.5f);
    *tilesX = (*gridWidth + tileSize - 1) / tileSize;
    *tilesY = (*gridHeight + tileSize - 1) / tileSize;
}

// Detour's 32-bit polygon references leave 22 bits to the tile and polygon
// numbers. When the tiles of the input (at the expected layers per tile) need
// more tile bits than leave kMinPolyBits to the polygons, the tiles grow to
// the smallest size that fits; otherwise tiles past the limit would be
// dropped from the mesh.
int TileNavMesh::FittingTileSize(int tileSize) const
{
    // Larger tiles mean fewer tiles and fewer tile bits, so the first size from the request upward
    // that fits is the smallest one. A size of zero or less starts the search at 1. If no size up
    // to kMaxTileSize fits, that maximum is returned, and HandleSettings then caps the bits.
    int gw = 0, gh = 0, tw = 0, th = 0;
    for (int size = std::max(tileSize, 1); size <= kMaxTileSize; ++size)
    {
        ComputeTileGrid(size, &gw, &gh, &tw, &th);
        if (TileBitsFor(tw, th) <= kMaxTileBits)
            return size;
    }
    return kMaxTileSize;
}

void TileNavMesh::HandleSettings()
{
    // The setting is read again on each call, so a size raised by an earlier call is replaced by
    // the setting before it is checked again.
    m_TileSize = g_NavBuildSettings.m_TileSize;
    // Both limits are zeroed so that BuildTiledNavigation, which sees m_MaxTiles <= 0, calls this
    // again once geometry exists.
    if (m_pInputGeometry == nullptr || m_pInputGeometry->m_mesh == nullptr)
    {
        g_Console.Printf("TileNavMesh::[ERROR! No Geom loaded!]");
        m_MaxTiles = 0;
        m_MaxPolysPerTile = 0;
        return;
    }
    const int requested = static_cast<int>(m_TileSize);
    const int fitting = FittingTileSize(requested);
    if (fitting != requested)
    {
        g_Console.Printf("TileNavMesh::[Tile size raised from %d to %d cells so that every tile gets a "
                                  "polygon reference]", requested, fitting);
        // The fitted size is stored back, so FillConfig, FillCacheParams and InitNavMesh all use
        // the same tile size.
        m_TileSize = static_cast<float>(fitting);
    }
    int gw = 0, gh = 0, tw = 0, th = 0;
    ComputeTileGrid(fitting, &gw, &gh, &tw, &th);
    // The cap holds when even kMaxTileSize did not fit. For example, with 22 reference bits and 14
    // tile bits, m_MaxTiles is 16384 and m_MaxPolysPerTile is 2^8 = 256.
    const int tileBits = std::min(TileBitsFor(tw, th), kMaxTileBits);
    const int polyBits = kReferenceBits - tileBits;
    m_MaxTiles = 1 << tileBits;
    m_MaxPolysPerTile = 1 << polyBits;
}

// The old tools are dropped and new ones are bound to this builder.
void TileNavMesh::HandleTools()
{
    delete m_pPathTool;
    m_pPathTool = new CNavPathTool();
    m_pPathTool->Init(this);
    delete m_pCrowdTool;
    m_pCrowdTool = new CNavCrowdTool();
    m_pCrowdTool->Init(this);
}

void TileNavMesh::HandleMeshChanged(CNavInputGeometry* geometry)
{
    NavMeshBuilder::HandleMeshChanged(geometry);
    // The cache and mesh are freed and set to null, so HandleUpdate and the obstacle calls do
    // nothing until the next build.
    dtFreeTileCache(m_pTileCache);
    m_pTileCache = nullptr;
    dtFreeNavMesh(m_pNavMesh);
    m_pNavMesh = nullptr;
    if (m_pPathTool != nullptr)
    {
        m_pPathTool->Reset();
        m_pPathTool->Init(this);
        // The mesh process is re-pointed here only when a path tool exists. BuildTiledNavigation
        // initialises it with the geometry again in any case.
        m_pMeshProcess->Init(geometry);
    }
    if (m_pCrowdTool != nullptr)
    {
        m_pCrowdTool->Reset();
        m_pCrowdTool->Init(this);
    }
}

// Converts world units to voxels. Height and radius are rounded up and climb is rounded down, so
// the agent is never given more room than it has. For example, with a height of 2.0, ch 0.2, climb
// 0.9, radius 0.6 and cs 0.3, the values are 10, 4 and 2. The border is radius + 3 = 5 cells, so
// each rasterised side is tileSize + 10. A detail sample distance below 0.9 turns detail sampling
// off.
void TileNavMesh::FillConfig(rcConfig* config) const
{
    std::memset(config, 0, sizeof(*config));
    config->cs = m_CellSize;
    config->ch = m_CellHeight;
    config->walkableSlopeAngle = m_AgentMaxSlope;
    config->walkableHeight = static_cast<int>(std::ceil(m_AgentHeight / config->ch));
    config->walkableClimb = static_cast<int>(std::floor(m_AgentMaxClimb / config->ch));
    config->walkableRadius = static_cast<int>(std::ceil(m_AgentRadius / config->cs));
    config->maxEdgeLen = static_cast<int>(m_EdgeMaxLength / m_CellSize);
    config->maxSimplificationError = m_EdgeMaxError;
    config->minRegionArea = static_cast<int>(rcSqr(m_RegionMinSize));
    config->mergeRegionArea = static_cast<int>(rcSqr(m_RegionMergeSize));
    config->maxVertsPerPoly = static_cast<int>(m_VertsPerPoly);
    config->tileSize = static_cast<int>(m_TileSize);
    config->borderSize = config->walkableRadius + 3;
    config->width = config->tileSize + config->borderSize * 2;
    config->height = config->tileSize + config->borderSize * 2;
    config->detailSampleDist = m_DetailSampleDist < 0.9f ? 0 : m_CellSize * m_DetailSampleDist;
    config->detailSampleMaxError = m_CellHeight * m_DetailSampleMaxError;
    rcVcopy(config->bmin, m_pInputGeometry->m_MeshBoundsMin);
    rcVcopy(config->bmax, m_pInputGeometry->m_MeshBoundsMax);
}

// Unlike rcConfig, the cache takes the agent sizes in world units, and a tile's width in cells
// without the border. The zeroing leaves every field not set here at 0.
void TileNavMesh::FillCacheParams(dtTileCacheParams* params) const
{
    std::memset(params, 0, sizeof(*params));
    rcVcopy(params->orig, m_pInputGeometry->m_MeshBoundsMin);
    params->cs = m_CellSize;
    params->ch = m_CellHeight;
    params->width = static_cast<int>(m_TileSize);
    params->height = static_cast<int>(m_TileSize);
    params->walkableHeight = m_AgentHeight;
    params->walkableRadius = m_AgentRadius;
    params->walkableClimb = m_AgentMaxClimb;
    params->maxSimplificationError = m_EdgeMaxError;
    params->maxTiles = m_MaxTiles;
    params->maxObstacles = kMaxObstacles;
}

// The order matters: settings, the mesh process's geometry, the cache and the mesh with its query,
// the compressed layers of every tile, the mesh tiles built from them, the report, and then the
// tools bound to the new mesh. Dropped tiles are logged but still return true.
bool TileNavMesh::BuildTiledNavigation()
{
    g_pEngineCore->DrawLoadingBar("Building Pathfinding...", 0);
    if (m_pInputGeometry == nullptr || m_pInputGeometry->m_mesh == nullptr || m_pInputGeometry->m_chunkyMesh == nullptr)
    {
        g_Console.Printf("TileNavMesh::[ERROR! BuildTiledNavigation: No vertices or triangles.]");
        return false;
    }
    // A value of zero or less means the settings were never handled, or were handled without
    // geometry.
    if (m_MaxTiles <= 0)
        HandleSettings();
    g_Console.Printf("TileNavMesh::[BuildTiledNavigation: Init() Geometry]");
    m_pMeshProcess->Init(m_pInputGeometry);

    rcConfig config;
    if (!InitCache(&config) || !InitNavMesh())
        return false;
    BuildCachedTiles(config);
    BuildInitialMeshes(config);
    ReportBuild(config);

    if (m_pPathTool != nullptr)
        m_pPathTool->Init(this);
    if (m_pCrowdTool != nullptr)
        m_pCrowdTool->Init(this);
    return true;
}

bool TileNavMesh::InitCache(rcConfig* config)
{
    const float* boundsMin = m_pInputGeometry->m_MeshBoundsMin;
    const float* boundsMax = m_pInputGeometry->m_MeshBoundsMax;
    int gw = 0, gh = 0, tw = 0, th = 0;
    ComputeTileGrid(static_cast<int>(m_TileSize), &gw, &gh, &tw, &th);
    CConsole& console = g_Console;
    console.Printf("TileNavMesh::[BuildTiledNavigation: Init Cache]");
    console.Printf("TileNavMesh::[      Mesh Min: %f, %f, %f]", boundsMin[0], boundsMin[1], boundsMin[2]);
    console.Printf("TileNavMesh::[      Mesh Max: %f, %f, %f]", boundsMax[0], boundsMax[1], boundsMax[2]);
    console.Printf("TileNavMesh::[      Voxels: %d x %d]", gw, gh);
    console.Printf("TileNavMesh::[      Tile Grid: %d x %d]", tw, th);
    console.Printf("TileNavMesh::[      Cell Size: %f]", m_CellSize);
    console.Printf("TileNavMesh::[      Cell Height: %f]", m_CellHeight);
    console.Printf("TileNavMesh::[      Tile Size: %d ( %f )]", static_cast<int>(m_TileSize), m_TileSize);

    console.Printf("TileNavMesh::[BuildTiledNavigation: Generation Parms]");
    FillConfig(config);
    // This only warns: the build goes on with the bad values.
    if (config->walkableClimb >= config->walkableHeight)
        console.Printf("TileNavMesh::[ WARNING! Climb *must* be less than height or you will get a broken compact "
                       "heightfield!]");
    console.Printf("TileNavMesh::[      Walkable Slope Angle: %f ]", config->walkableSlopeAngle);
    console.Printf("TileNavMesh::[      Walkable Height: %d voxels]", config->walkableHeight);
    console.Printf("TileNavMesh::[      Walkable Climb: %d voxels]", config->walkableClimb);
    console.Printf("TileNavMesh::[      Walkable Radius: %d voxels]", config->walkableRadius);

    console.Printf("TileNavMesh::[BuildTiledNavigation: Tile Cache Parms]");
    dtTileCacheParams params;
    FillCacheParams(&params);
    console.Printf("TileNavMesh::[      Max Dynamic Obstacles: %d]", params.maxObstacles);
    console.Printf("TileNavMesh::[      Max Tiles: %d ( expected %d )]", params.maxTiles,
                   tw * th * kExpectedLayersPerTile);

    // The scratch the cache needs grows with the tile's area.
    const size_t tileCells = static_cast<size_t>(config->width) * static_cast<size_t>(config->height);
    // The scratch is never made smaller than the default. For example, a 58 by 58 cell tile with
    // its border asks for 3364 cells times kScratchBytesPerCell.
    m_pTileAllocator->Resize(std::max<size_t>(CNavTileAllocator::kBufferSize, tileCells * kScratchBytesPerCell));

    // Any earlier cache is freed first, together with its layers and obstacles.
    dtFreeTileCache(m_pTileCache);
    m_pTileCache = dtAllocTileCache();
    if (m_pTileCache == nullptr)
    {
        console.Printf("TileNavMesh::[ERROR! BuildTiledNavigation: Could not allocate tile cache.]");
        return false;
    }
    if (dtStatusFailed(m_pTileCache->init(&params, m_pTileAllocator, m_pTileCompressor, m_pMeshProcess)))
    {
        console.Printf("TileNavMesh::[ERROR! BuildTiledNavigation: Could not init tile cache.]");
        return false;
    }
    return true;
}

bool TileNavMesh::InitNavMesh()
{
    CConsole& console = g_Console;
    dtFreeNavMesh(m_pNavMesh);
    m_pNavMesh = dtAllocNavMesh();
    if (m_pNavMesh == nullptr)
    {
        console.Printf("TileNavMesh::[ERROR! BuildTiledNavigation: Could not allocate navmesh.]");
        return false;
    }
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    rcVcopy(params.orig, m_pInputGeometry->m_MeshBoundsMin);
    // The tile's side in world units is cells times cell size, for example 48 × 0.3 = 14.4.
    // maxTiles and maxPolys share the bit split that HandleSettings worked out.
    params.tileWidth = m_TileSize * m_CellSize;
    params.tileHeight = m_TileSize * m_CellSize;
    params.maxTiles = m_MaxTiles;
    params.maxPolys = m_MaxPolysPerTile;
    console.Printf("TileNavMesh::[      Tile Dimensions: %0.2f x %0.2f]", params.tileWidth, params.tileHeight);
    console.Printf("TileNavMesh::[      Max PolysPerTile: %d]", params.maxPolys);
    console.Printf("TileNavMesh::[BuildTiledNavigation: Init() Nav mesh]");
    if (dtStatusFailed(m_pNavMesh->init(&params)))
    {
        console.Printf("TileNavMesh::[ERROR! BuildTiledNavigation: Could not init navmesh.]");
        return false;
    }
    console.Printf("TileNavMesh::[BuildTiledNavigation: Init() Detour Navmesh Query.]");
    // The query is bound to the new mesh, so it never points at the mesh freed above.
    if (dtStatusFailed(NavQuery->init(m_pNavMesh, kNavQueryMaxNodes)))
    {
        console.Printf("TileNavMesh::[ERROR! BuildTiledNavigation: Could not init Detour navmesh query]");
        return false;
    }
    return true;
}

void TileNavMesh::BuildCachedTiles(const rcConfig& config)
{
    g_Console.Printf("TileNavMesh::[BuildTiledNavigation: Pre-process tiles]");
    if (m_pBuildContext != nullptr && m_pBuildContext->TimersEnabled())
        m_pBuildContext->resetTimers();
    // The statistics and the dropped count start again with each build.
    m_CacheLayerCount = 0;
    m_CacheCompressedSize = 0;
    m_CacheRawSize = 0;
    m_DroppedTiles = 0;

    int gw = 0, gh = 0, tw = 0, th = 0;
    ComputeTileGrid(config.tileSize, &gw, &gh, &tw, &th);
    // Rows in batches that give every thread several tiles, and the loading
    // screen its progress between batches.
    const int threads = m_BuildThreads > 0 ? m_BuildThreads : sys::CountWorkerThreads();
    // The rows per batch are ceil(kTilesPerThreadInBatch × threads / tiles per row), and never
    // fewer than one.
    const int rowsPerBatch = std::max(1, (kTilesPerThreadInBatch * threads + tw - 1) / std::max(tw, 1));
    for (int ty = 0; ty < th; ty += rowsPerBatch)
    {
        // A termination request leaves the rows not yet built out: the mesh
        // is then not whole, and so is not cached.
        if (sys::TerminationRequested())
        {
            g_Console.Printf("TileNavMesh::[Termination requested; tiles from row %d of %d not built]", ty, th);
            // Every tile of the rows not reached counts as dropped. BuildTiledNavigation still
            // goes on to build meshes from the rows that were cached.
            m_DroppedTiles += (th - ty) * tw;
            return;
        }
        // The progress is the share of tiles already batched. For example, row 20 of 70 shows 28%.
        g_pEngineCore->DrawLoadingBar("Building NavMesh Cached Tiles [%d%%]...",
                                         static_cast<int>(ty * tw * 100.0f / (tw * th)));
        BuildCachedRows(config, ty, std::min(th, ty + rowsPerBatch), tw);
    }
}

// The rows' tiles are rasterised in parallel, each with a context of its own
// (Recast's contexts are not shared between threads), then added in row
// order with their log lines and timers handed to the build's context.
void TileNavMesh::BuildCachedRows(const rcConfig& config, int firstRow, int endRow, int tilesX)
{
    // Each tile has its own result: up to kMaxLayers compressed layers, their count, any failure
    // text and a private context. Each worker writes only its own job, so the jobs need no
    // locking.
    struct RasterJob
    {
        NavTileCacheData tiles[kMaxLayers];
        int              count = 0;
        std::string      failure;
        CNavBuildContext context;
    };
    const int jobCount = (endRow - firstRow) * tilesX;
    std::vector<std::unique_ptr<RasterJob>> jobs(static_cast<size_t>(jobCount));
    const bool timed = m_pBuildContext != nullptr && m_pBuildContext->TimersEnabled();
    for (std::unique_ptr<RasterJob>& job : jobs)
    {
        job = std::make_unique<RasterJob>();
        // Unused layer entries stay zeroed, with null data.
        std::memset(job->tiles, 0, sizeof(job->tiles));
        job->context.enableTimer(timed);
    }
    sys::RunJobs(jobCount, m_BuildThreads, [&](int index) {
        RasterJob& job = *jobs[static_cast<size_t>(index)];
        // The job index maps row by row onto tiles. For example, with 70 tiles per row, index 145
        // is tile x 5 in row firstRow + 2.
        job.count = rasterizeTileLayers(&job.context, m_pInputGeometry, index % tilesX, firstRow + index / tilesX,
                                        config, job.tiles, kMaxLayers, &job.failure);
    });
    // Merging starts only after every job has finished. It runs on the calling thread in index
    // order, so the cache receives tiles in row order however the threads were scheduled.
    CNavBuildContext* context = m_pBuildContext != nullptr ? m_pBuildContext : &g_NavBuildContext;
    for (int index = 0; index < jobCount; ++index)
    {
        RasterJob& job = *jobs[static_cast<size_t>(index)];
        context->TakeFrom(job.context);
        if (!job.failure.empty())
            g_Console.Printf("%s", job.failure.c_str());
        for (int i = 0; i < job.count; ++i)
            AddCachedLayer(job.tiles[i], index % tilesX, firstRow + index / tilesX, config.tileSize);
    }
}

void TileNavMesh::AddCachedLayer(NavTileCacheData& tile, int tx, int ty, int tileSize)
{
    // On success the cache owns the data and frees it; on failure it stays with this method.
    const dtStatus status = m_pTileCache->addTile(tile.m_pData, tile.m_DataSize, DT_COMPRESSEDTILE_FREE_DATA, nullptr);
    if (dtStatusFailed(status))
    {
        g_Console.Printf("TileNavMesh::[ERROR! tileCache->addTile @(%d %d) FAILED!]", tx, ty);
        dtFree(tile.m_pData);
        tile.m_pData = nullptr;
        ++m_DroppedTiles;
        return;
    }
    ++m_CacheLayerCount;
    m_CacheCompressedSize += tile.m_DataSize;
    // The raw size is an estimate of four bytes per cell plus the layer header. For example, a
    // 48-cell tile counts 9216 bytes plus the header.
    m_CacheRawSize += tileSize * tileSize * 4 + static_cast<int>(sizeof(dtTileCacheLayerHeader));
}

// A tile whose scratch ran out is built again with a larger buffer, so the
// mesh never loses a tile to the scratch size.
void TileNavMesh::BuildInitialMeshes(const rcConfig& config)
{
    g_Console.Printf("TileNavMesh::[BuildTiledNavigation: Building initial tiled meshes]");
    int gw = 0, gh = 0, tw = 0, th = 0;
    ComputeTileGrid(config.tileSize, &gw, &gh, &tw, &th);
    for (int ty = 0; ty < th; ++ty)
        for (int tx = 0; tx < tw; ++tx)
        {
            dtStatus status = m_pTileCache->buildNavMeshTilesAt(tx, ty, m_pNavMesh);
            // A retry happens only when the failure is out of memory and the allocator's high mark
            // has passed its capacity, which shows that the scratch was what ran short. There are
            // at most four retries.
            for (int retry = 0; dtStatusFailed(status) && dtStatusDetail(status, DT_OUT_OF_MEMORY) &&
                                m_pTileAllocator->m_High > m_pTileAllocator->m_Capacity && retry < 4;
                 ++retry)
            {
                // The new size doubles the high mark. For example, a capacity of 32000 with a high
                // mark of 40000 becomes 80000.
                m_pTileAllocator->Resize(m_pTileAllocator->m_High * 2);
                status = m_pTileCache->buildNavMeshTilesAt(tx, ty, m_pNavMesh);
            }
            if (dtStatusFailed(status))
            {
                g_Console.Printf("TileNavMesh::[FAILED TO BUILD NAV MESH @ (%d %d)]", tx, ty);
                // A tile that still fails is left out of the mesh, and the loop goes on to the
                // next tile.
                ++m_DroppedTiles;
            }
        }
}

void TileNavMesh::ReportBuild(const rcConfig& config)
{
    const bool timed = m_pBuildContext != nullptr && m_pBuildContext->TimersEnabled();
    // Without timers the time is reported as -0.001.
    m_CacheBuildTimeMs = timed ? m_pBuildContext->getAccumulatedTime(RC_TIMER_TOTAL) / 1000.0f : -1.0f / 1000.0f;
    // A request that did not fit raised the high mark past the buffer, so the usage is capped at
    // the capacity.
    m_CacheBuildMemUsage = static_cast<int>(std::min(m_pTileAllocator->m_High, m_pTileAllocator->m_Capacity));

    CConsole& console = g_Console;
    console.Printf("TileNavMesh::[BuildTiledNavigation: Finalize NavMeshTiles...]");
    int tiles = 0, verts = 0, polys = 0, bytes = 0;
    const dtNavMesh* mesh = m_pNavMesh;
    // Every tile slot is walked, and slots without a tile are skipped.
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
    {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile == nullptr || tile->header == nullptr)
            continue;
        ++tiles;
        verts += tile->header->vertCount;
        polys += tile->header->polyCount;
        bytes += tile->dataSize;
        if (tile->header->polyCount > m_MaxPolysPerTile)
        {
            console.Printf("TileNavMesh::[ERROR! Tile @ (%d %d) holds %d polygons, more than %d]", tile->header->x,
                           tile->header->y, tile->header->polyCount, m_MaxPolysPerTile);
            // Such a tile stays in the mesh but is counted among the dropped tiles and logged.
            ++m_DroppedTiles;
        }
    }
    g_NavStatistics.m_TileCount = tiles;
    g_NavStatistics.m_VertCount = verts;
    g_NavStatistics.m_PolyCount = polys;

    int gw = 0, gh = 0, tw = 0, th = 0;
    ComputeTileGrid(config.tileSize, &gw, &gh, &tw, &th);
    console.Printf("TileNavMesh::[     Finished Processing NavMeshTiles ( %d tiles, %d verts, %d polys)]", tiles, verts,
                   polys);
    console.Printf("TileNavMesh::[     NavMeshTiles Memory Usage = %0.3f kB]", bytes / 1024.0f);
    console.Printf("TileNavMesh::[Tile Cache ( %d x %d ) (%d Max Tiles)]", tw, th, mesh->getMaxTiles());
    console.Printf("TileNavMesh::[Tile Cache Layer Count = %d]", m_CacheLayerCount);
    console.Printf("TileNavMesh::[Tile Cache Build Memory Usage = %0.2f kB]", m_CacheBuildMemUsage / 1024.0f);
    console.Printf("TileNavMesh::[Tile Cache Raw Size = %0.2f mB]", m_CacheRawSize / 1048576.0f);
    console.Printf("TileNavMesh::[Tile Cache Compressed Size = %0.3f mB]", m_CacheCompressedSize / 1048576.0f);
    console.Printf("TileNavMesh::[Tile Compression Ratio = %0.4f%%]",
                   static_cast<float>(m_CacheCompressedSize) / (m_CacheRawSize + 1.0f));
    if (m_DroppedTiles > 0)
        console.Printf("TileNavMesh::[ERROR! %d tiles left out of the navigation mesh]", m_DroppedTiles);
}

void TileNavMesh::HandleUpdate(float deltaTime)
{
    if (m_pTileCache == nullptr || m_pNavMesh == nullptr)
        return;
    // The update first works through the queued obstacle requests and rebuilds the tiles they
    // touch. Only after that does a pending clear queue more removals, into the room the update
    // freed.
    m_pTileCache->update(deltaTime, m_pNavMesh);
    if (m_ClearPending)
        QueueObstacleRemovals();
}

void TileNavMesh::AddObstacle(const float* position, float height, float radius, float lowering)
{
    if (m_pTileCache == nullptr)
        return;
    // The obstacle's base is lowered under the given point. For example, y 10 with a lowering of
    // 0.5 puts the base at 9.5, and the cylinder rises height from there.
    const float base[3] = { position[0], position[1] - lowering, position[2] };
    // The reference is only logged; it is not kept.
    dtObstacleRef ref = 0;
    if (dtStatusFailed(m_pTileCache->addObstacle(base, radius, height, &ref)))
    {
        g_Console.Printf("TileNavMesh::[ERROR! Unable to add dynamic obstacle @ (%0.2f,%0.2f,%0.2f)]",
                                  position[0], position[1], position[2]);
        return;
    }
    g_Console.Printf("TileNavMesh::[  Added dynamic obstacle #%u @ (%0.2f,%0.2f,%0.2f) radius = %0.3f, "
                              "height = %0.3f]", ref, position[0], position[1], position[2], radius, height);
}

// The cache takes a limited number of requests between updates; what does
// not fit is queued again by the following updates until none is left.
void TileNavMesh::ClearAllObstacles()
{
    if (m_pTileCache == nullptr)
        return;
    // The flag stays set so that HandleUpdate keeps calling QueueObstacleRemovals.
    m_ClearPending = true;
    QueueObstacleRemovals();
}

void TileNavMesh::QueueObstacleRemovals()
{
    // Obstacles that are empty or already being removed count as handled. A pass that finds none
    // left clears the flag, one update after the last request was queued.
    bool left = false;
    for (int i = 0; i < m_pTileCache->getObstacleCount(); ++i)
    {
        const dtTileCacheObstacle* obstacle = m_pTileCache->getObstacle(i);
        if (obstacle->state == DT_OBSTACLE_EMPTY || obstacle->state == DT_OBSTACLE_REMOVING)
            continue;
        // This is set before the request, so a full queue returns with the flag still set.
        left = true;
        if (dtStatusFailed(m_pTileCache->removeObstacle(ObstacleRef(m_pTileCache, i))))
            return;   // the queue is full; the next update goes on
    }
    m_ClearPending = left;
}

// Every slot that is not empty is counted, including obstacles still being added or removed.
int TileNavMesh::CountObstacles() const
{
    if (m_pTileCache == nullptr)
        return 0;
    int count = 0;
    for (int i = 0; i < m_pTileCache->getObstacleCount(); ++i)
        if (m_pTileCache->getObstacle(i)->state != DT_OBSTACLE_EMPTY)
            ++count;
    return count;
}

// The first obstacle box the ray from the start through the end enters.
void TileNavMesh::RemoveObstacleOnRay(const float* rayStart, const float* rayEnd)
{
    if (m_pTileCache == nullptr)
        return;
    // The obstacle with the smallest entry fraction wins; on a tie, the lower index stays.
    int best = -1;
    float bestT = 0.0f;
    for (int i = 0; i < m_pTileCache->getObstacleCount(); ++i)
    {
        const dtTileCacheObstacle* obstacle = m_pTileCache->getObstacle(i);
        if (obstacle->state == DT_OBSTACLE_EMPTY)
            continue;
        float boundsMin[3], boundsMax[3];
        m_pTileCache->getObstacleBounds(obstacle, boundsMin, boundsMax);
        float t = 0.0f;
        // Obstacles already being removed are still candidates.
        if (RayEntersBox(rayStart, rayEnd, boundsMin, boundsMax, &t) && (best < 0 || t < bestT))
        {
            best = i;
            bestT = t;
        }
    }
    if (best >= 0)
        m_pTileCache->removeObstacle(ObstacleRef(m_pTileCache, best));
}

bool TileNavMesh::RayEntersBox(const float* start, const float* end, const float* boundsMin, const float* boundsMax,
                               float* t)
{
    // The slab test clips the parameter range against each axis in turn. The result t is the
    // fraction along start to end where the box is entered, and it is 0 when the start lies inside
    // the box.
    const float kEpsilon = 1e-6f;
    float tMin = 0.0f;
    // With no upper limit, the segment is treated as a ray, so boxes beyond the end still count.
    float tMax = 3.402823e38f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = end[axis] - start[axis];
        // On an axis where the ray does not move, it can only meet the box if its start already
        // lies within the box's range on that axis.
        if (std::fabs(d) < kEpsilon)
        {
            if (start[axis] < boundsMin[axis] || start[axis] > boundsMax[axis])
                return false;
            continue;
        }
        // For example, with start x 0, end x 10 and a box from x 2 to 4, the values are t1 0.2 and
        // t2 0.4.
        float t1 = (boundsMin[axis] - start[axis]) / d;
        float t2 = (boundsMax[axis] - start[axis]) / d;
        if (t1 > t2)
            std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        // Once the entry passes the exit, the ranges on the axes no longer overlap and the ray
        // misses the box.
        if (tMin > tMax)
            return false;
    }
    *t = tMin;
    return true;
}
