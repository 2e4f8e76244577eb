// The navigation build of one generated world (400 x 400 m of ground with
// 64 box buildings) through the game's builder (input geometry, chunky mesh,
// compressed tile-cache layers, Detour tiles from the cache) and through a
// direct build written from the libraries' documented tile-cache pipeline
// (heightfield to compressed layers to Detour tiles built from the cache)
// with the same settings and tile size, in the same run; their ratio; and point-to-point
// path queries per second on the built mesh.
#include "physics/NavInputGeometry.h"
#include "physics/NavMesh.h"
#include "physics/NavMeshBuilder.h"
#include "physics/TileNavMesh.h"
#include "physics/NavPathTool.h"
#include "physics/NavTileCache.h"
#include "entities/EntityPath.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    const float kHalf = 200.0f;

    void AddQuad(std::vector<float>* t, const float* a, const float* b, const float* c, const float* d)
    {
        for (const float* p : { a, b, c, a, c, d })
            t->insert(t->end(), p, p + 3);
    }

    void AddBox(std::vector<float>* t, const float* lo, const float* hi)
    {
        float v[8][3];
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 3; ++k)
                v[i][k] = (i >> k) & 1 ? hi[k] : lo[k];
        AddQuad(t, v[2], v[6], v[7], v[3]);
        AddQuad(t, v[0], v[2], v[3], v[1]);
        AddQuad(t, v[4], v[5], v[7], v[6]);
        AddQuad(t, v[0], v[4], v[6], v[2]);
        AddQuad(t, v[1], v[3], v[7], v[5]);
    }

    const std::vector<float>& World()
    {
        static std::vector<float> tris;
        if (!tris.empty())
            return tris;
        const float a[3] = { -kHalf, 0, -kHalf }, b[3] = { -kHalf, 0, kHalf }, c[3] = { kHalf, 0, kHalf },
                    d[3] = { kHalf, 0, -kHalf };
        AddQuad(&tris, a, b, c, d);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
            {
                const float lo[3] = { -180.0f + i * 45.0f, 0.0f, -180.0f + j * 45.0f };
                const float hi[3] = { lo[0] + 15.0f + (i % 3) * 5.0f, 6.0f + ((i + j) % 4) * 3.0f, lo[2] + 12.0f };
                AddBox(&tris, lo, hi);
            }
        return tris;
    }

    void LoadWorld()
    {
        const std::vector<float>& tris = World();
        const int count = static_cast<int>(tris.size() / 9);
        NavInputBuffers& b = g_NavInputBuffers;
        b.m_pVerts = static_cast<float*>(std::malloc(tris.size() * sizeof(float)));
        b.m_pTris = static_cast<int*>(std::malloc(static_cast<size_t>(count) * 3 * sizeof(int)));
        b.m_pNormals = static_cast<float*>(std::calloc(static_cast<size_t>(count) * 3, sizeof(float)));
        std::memcpy(b.m_pVerts, tris.data(), tris.size() * sizeof(float));
        for (int i = 0; i < count * 3; ++i)
            b.m_pTris[i] = i;
        b.m_VertCount = count * 3;
        b.m_TriCount = count;
        const float lo[3] = { -kHalf, -50.0f, -kHalf }, hi[3] = { kHalf, 50.0f, kHalf };
        g_pNavInputGeometry->LoadFromMemory(lo, hi);
    }

    // Our builder, from the loaded input to the finished mesh, its tiles
    // rasterised on that many threads (0: every core).
    double OurBuild(int threads = 0)
    {
        DeleteNavMesh();
        CreateNavMesh();
        g_pTileNavMesh->ResetCommonSettings();
        g_pTileNavMesh->m_BuildThreads = threads;
        LoadWorld();
        const auto start = std::chrono::steady_clock::now();
        BuildNavMeshFromInput();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The polygons of a built mesh.
    int CountPolygons(const dtNavMesh* mesh)
    {
        int polys = 0;
        for (int i = 0; mesh != nullptr && i < mesh->getMaxTiles(); ++i)
            if (mesh->getTile(i)->header != nullptr)
                polys += mesh->getTile(i)->header->polyCount;
        return polys;
    }

    // The walkable polygons get flag 1, as the game's areas do; nothing else
    // of the game's mesh process (its off-mesh links) is in this world.
    struct DirectMeshProcess : public dtTileCacheMeshProcess
    {
        void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override
        {
            for (int i = 0; i < params->polyCount; ++i)
                polyFlags[i] = polyAreas[i] == RC_WALKABLE_AREA ? 1 : 0;
        }
    };

    // The compact heightfield of one tile through Recast's documented
    // pipeline: the tile's box with its border, the triangles that touch it
    // rasterised, the walkable spans filtered and eroded. Null when the tile
    // holds nothing.
    rcCompactHeightfield* RasterizeDirectTile(rcContext* context, rcConfig& cfg, const std::vector<float>& verts,
                                              int tx, int ty)
    {
        const rcConfig base = cfg;
        const float tileWorld = cfg.tileSize * cfg.cs, border = cfg.borderSize * cfg.cs;
        cfg.bmin[0] = base.bmin[0] + tx * tileWorld - border;
        cfg.bmin[2] = base.bmin[2] + ty * tileWorld - border;
        cfg.bmax[0] = base.bmin[0] + (tx + 1) * tileWorld + border;
        cfg.bmax[2] = base.bmin[2] + (ty + 1) * tileWorld + border;

        // The triangles whose box meets the tile's.
        std::vector<int> tris;
        for (int t = 0; t < static_cast<int>(verts.size() / 9); ++t)
        {
            float lo[2] = { 1e30f, 1e30f }, hi[2] = { -1e30f, -1e30f };
            for (int k = 0; k < 3; ++k)
            {
                const float* v = &verts[static_cast<size_t>(t) * 9 + k * 3];
                lo[0] = std::min(lo[0], v[0]), hi[0] = std::max(hi[0], v[0]);
                lo[1] = std::min(lo[1], v[2]), hi[1] = std::max(hi[1], v[2]);
            }
            if (hi[0] >= cfg.bmin[0] && lo[0] <= cfg.bmax[0] && hi[1] >= cfg.bmin[2] && lo[1] <= cfg.bmax[2])
                tris.insert(tris.end(), { t * 3, t * 3 + 1, t * 3 + 2 });
        }
        if (tris.empty())
            return nullptr;
        const int nverts = static_cast<int>(verts.size() / 3), ntris = static_cast<int>(tris.size() / 3);
        std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
        rcHeightfield* solid = rcAllocHeightfield();
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        bool built = rcCreateHeightfield(context, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
        if (built)
        {
            rcMarkWalkableTriangles(context, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris,
                                    areas.data());
            built = rcRasterizeTriangles(context, verts.data(), nverts, tris.data(), areas.data(), ntris, *solid,
                                         cfg.walkableClimb);
        }
        if (built)
        {
            rcFilterLowHangingWalkableObstacles(context, cfg.walkableClimb, *solid);
            rcFilterLedgeSpans(context, cfg.walkableHeight, cfg.walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(context, cfg.walkableHeight, *solid);
            built = rcBuildCompactHeightfield(context, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) &&
                    rcErodeWalkableArea(context, cfg.walkableRadius, *chf);
        }
        rcFreeHeightField(solid);
        if (!built)
        {
            rcFreeCompactHeightfield(chf);
            return nullptr;
        }
        return chf;
    }

    // One tile's heightfield layers, each compressed and handed to the
    // cache, as the tile-cache pipeline stores them (no detail mesh).
    void AddDirectTileLayers(rcContext* context, const rcConfig& base, const std::vector<float>& verts, int tx,
                             int ty, dtTileCacheCompressor* compressor, dtTileCache* cache)
    {
        rcConfig cfg = base;
        rcCompactHeightfield* chf = RasterizeDirectTile(context, cfg, verts, tx, ty);
        if (chf == nullptr)
            return;
        rcHeightfieldLayerSet* set = rcAllocHeightfieldLayerSet();
        if (rcBuildHeightfieldLayers(context, *chf, cfg.borderSize, cfg.walkableHeight, *set))
            for (int i = 0; i < set->nlayers; ++i)
            {
                const rcHeightfieldLayer& layer = set->layers[i];
                dtTileCacheLayerHeader header = {};
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx, header.ty = ty, header.tlayer = i;
                rcVcopy(header.bmin, layer.bmin);
                rcVcopy(header.bmax, layer.bmax);
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx), header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny), header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin), header.hmax = static_cast<unsigned short>(layer.hmax);
                unsigned char* data = nullptr;
                int size = 0;
                if (dtStatusSucceed(dtBuildTileCacheLayer(compressor, &header, layer.heights, layer.areas, layer.cons,
                                                          &data, &size)) &&
                    dtStatusFailed(cache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
                    dtFree(data);
            }
        rcFreeHeightfieldLayerSet(set);
        rcFreeCompactHeightfield(chf);
    }

    // The whole world straight through Recast, the tile cache and Detour,
    // written from the libraries' documented tile-cache pipeline over the
    // same triangles and with the same settings as the game's builder
    // (compressed layers, polygons built from the cache, no detail mesh).
    // Only the LZ4 compressor is the game's: both sides store the same
    // layers. The polygons made are counted, as a check that both built the
    // same mesh.
    double DirectBuild(int* polys)
    {
        const std::vector<float>& verts = World();
        const NavBuildSettings build;
        const auto start = std::chrono::steady_clock::now();
        rcContext context(false);
        rcConfig cfg = {};
        cfg.cs = build.m_CellSize;
        cfg.ch = build.m_CellHeight;
        cfg.walkableSlopeAngle = kNavAgentMaxSlope;
        cfg.walkableHeight = static_cast<int>(std::ceil(build.m_AgentHeight / cfg.ch));
        cfg.walkableClimb = static_cast<int>(std::floor(kNavAgentMaxClimb / cfg.ch));
        cfg.walkableRadius = static_cast<int>(std::ceil(kNavAgentRadius / cfg.cs));
        cfg.maxEdgeLen = static_cast<int>(kNavEdgeMaxLength / cfg.cs);
        cfg.maxSimplificationError = build.m_EdgeMaxError;
        cfg.minRegionArea = static_cast<int>(kNavRegionMinSize * kNavRegionMinSize);
        cfg.mergeRegionArea = static_cast<int>(kNavRegionMergeSize * kNavRegionMergeSize);
        cfg.maxVertsPerPoly = static_cast<int>(kNavVertsPerPoly);
        cfg.tileSize = static_cast<int>(build.m_TileSize);
        cfg.borderSize = cfg.walkableRadius + 3;
        cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;
        rcCalcBounds(verts.data(), static_cast<int>(verts.size() / 3), cfg.bmin, cfg.bmax);
        int gw = 0, gh = 0;
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gw, &gh);
        const int tw = (gw + cfg.tileSize - 1) / cfg.tileSize, th = (gh + cfg.tileSize - 1) / cfg.tileSize;
        const int maxTiles = tw * th * TileNavMesh::kExpectedLayersPerTile;

        dtTileCacheParams cacheParams = {};
        rcVcopy(cacheParams.orig, cfg.bmin);
        cacheParams.cs = cfg.cs;
        cacheParams.ch = cfg.ch;
        cacheParams.width = cacheParams.height = cfg.tileSize;
        cacheParams.walkableHeight = build.m_AgentHeight;
        cacheParams.walkableRadius = kNavAgentRadius;
        cacheParams.walkableClimb = kNavAgentMaxClimb;
        cacheParams.maxSimplificationError = cfg.maxSimplificationError;
        cacheParams.maxTiles = maxTiles;
        cacheParams.maxObstacles = TileNavMesh::kMaxObstacles;
        dtTileCacheAlloc allocator;
        CNavTileCompressor compressor;
        DirectMeshProcess process;
        dtTileCache* cache = dtAllocTileCache();
        cache->init(&cacheParams, &allocator, &compressor, &process);

        int tileBits = 0;
        while ((1 << tileBits) < maxTiles)
            ++tileBits;
        tileBits = std::min(tileBits, 14);
        dtNavMeshParams params = {};
        rcVcopy(params.orig, cfg.bmin);
        params.tileWidth = params.tileHeight = cfg.tileSize * cfg.cs;
        params.maxTiles = 1 << tileBits;
        params.maxPolys = 1 << (22 - tileBits);
        dtNavMesh* mesh = dtAllocNavMesh();
        mesh->init(&params);
        for (int ty = 0; ty < th; ++ty)
            for (int tx = 0; tx < tw; ++tx)
                AddDirectTileLayers(&context, cfg, verts, tx, ty, &compressor, cache);
        for (int ty = 0; ty < th; ++ty)
            for (int tx = 0; tx < tw; ++tx)
                cache->buildNavMeshTilesAt(tx, ty, mesh);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        *polys = CountPolygons(mesh);
        dtFreeTileCache(cache);
        dtFreeNavMesh(mesh);
        return seconds;
    }

    int CountOurPolygons()
    {
        return CountPolygons(g_pTileNavMesh != nullptr ? g_pTileNavMesh->m_pNavMesh : nullptr);
    }

    // The argument is the thread count: 1, or 0 for every core.
    void BM_OurBuild(benchmark::State& state)
    {
        for (auto _ : state)
            state.SetIterationTime(OurBuild(static_cast<int>(state.range(0))));
    }

    void BM_DirectRecastBuild(benchmark::State& state)
    {
        int polys = 0;
        for (auto _ : state)
            state.SetIterationTime(DirectBuild(&polys));
        state.counters["polys"] = polys;
    }

    // Alternating builds, so both meet the same machine state; the argument
    // is our builder's thread count (1, or 0 for every core), the direct
    // build running on one.
    void BM_BuildRatio(benchmark::State& state)
    {
        double ours = 0.0, direct = 0.0;
        int ourPolys = 0, directPolys = 0;
        for (auto _ : state)
        {
            ours += OurBuild(static_cast<int>(state.range(0)));
            ourPolys = CountOurPolygons();
            direct += DirectBuild(&directPolys);
        }
        state.counters["ours_ms"] = ours * 1000.0 / static_cast<double>(state.iterations());
        state.counters["direct_ms"] = direct * 1000.0 / static_cast<double>(state.iterations());
        state.counters["ratio"] = ours / direct;
        state.counters["our_polys"] = ourPolys;
        state.counters["direct_polys"] = directPolys;
    }

    void BM_PathQueries(benchmark::State& state)
    {
        OurBuild();
        unsigned int seed = 7;
        auto next = [&seed]() { seed = seed * 1103515245u + 12345u; return static_cast<float>((seed >> 8) % 360) - 180.0f; };
        int64_t found = 0;
        for (auto _ : state)
        {
            EntityPath* path = nullptr;
            if (FindNavMeshPath(next(), 0.0f, next(), next(), 0.0f, next(), &path))
                ++found;
            DeletePath(path);
        }
        state.SetItemsProcessed(state.iterations());
        state.counters["found"] = static_cast<double>(found);
        DeleteNavMesh();
    }
}

BENCHMARK(BM_OurBuild)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DirectRecastBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BuildRatio)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PathQueries);
