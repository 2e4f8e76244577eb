// The navigation build of one generated world (400 x 400 m of ground with
// 64 box buildings) through the game's builder and through a direct Recast
// and Detour tile-cache build with the same settings, compressor and tile
// size, in the same run; their ratio; and point-to-point path queries per
// second on the built mesh.
#include "physics/NavInputGeometry.h"
#include "physics/NavChunkyTriMesh.h"
#include "physics/NavInputGathering.h"
#include "physics/NavMesh.h"
#include "physics/NavMeshBuilder.h"
#include "physics/NavTileCache.h"
#include "physics/TileNavMesh.h"
#include "physics/NavPathTool.h"
#include "entities/EntityPath.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>
#include <benchmark/benchmark.h>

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

    // Our builder, from the loaded input to the finished mesh.
    double OurBuild()
    {
        DeleteNavMesh();
        CreateNavMesh();
        g_pTileNavMesh->ResetCommonSettings();
        LoadWorld();
        const auto start = std::chrono::steady_clock::now();
        BuildNavMeshFromInput();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    struct MallocAllocator : dtTileCacheAlloc
    {
        void* alloc(const size_t size) override { return std::malloc(size); }
        void  free(void* p) override { std::free(p); }
    };

    // The same steps written straight on Recast and Detour, over the input
    // geometry our loader made (so both read the same chunks).
    double DirectBuild()
    {
        const CNavInputGeometry* geometry = g_pNavInputGeometry;
        const TileNavMesh* settings = g_pTileNavMesh;
        const auto start = std::chrono::steady_clock::now();
        rcContext context(false);
        rcConfig cfg;
        settings->FillConfig(&cfg);
        dtTileCacheParams tcParams;
        settings->FillCacheParams(&tcParams);
        MallocAllocator allocator;
        CNavTileCompressor compressor;
        CNavMeshProcess process;
        process.Init(const_cast<CNavInputGeometry*>(geometry));
        dtTileCache* cache = dtAllocTileCache();
        cache->init(&tcParams, &allocator, &compressor, &process);
        dtNavMesh* mesh = dtAllocNavMesh();
        dtNavMeshParams params = {};
        rcVcopy(params.orig, geometry->m_MeshBoundsMin);
        params.tileWidth = params.tileHeight = cfg.tileSize * cfg.cs;
        params.maxTiles = settings->m_MaxTiles;
        params.maxPolys = settings->m_MaxPolysPerTile;
        mesh->init(&params);

        const int gw = static_cast<int>((cfg.bmax[0] - cfg.bmin[0]) / cfg.cs + 0.5f);
        const int gh = static_cast<int>((cfg.bmax[2] - cfg.bmin[2]) / cfg.cs + 0.5f);
        const int tw = (gw + cfg.tileSize - 1) / cfg.tileSize, th = (gh + cfg.tileSize - 1) / cfg.tileSize;
        const CNavChunkyTriMesh* chunky = geometry->m_chunkyMesh;
        std::vector<unsigned char> areas(static_cast<size_t>(chunky->m_MaxTrisPerChunk));
        for (int ty = 0; ty < th; ++ty)
            for (int tx = 0; tx < tw; ++tx)
            {
                rcConfig t = cfg;
                const float size = cfg.tileSize * cfg.cs, border = cfg.borderSize * cfg.cs;
                t.bmin[0] = cfg.bmin[0] + tx * size - border;
                t.bmin[2] = cfg.bmin[2] + ty * size - border;
                t.bmax[0] = cfg.bmin[0] + (tx + 1) * size + border;
                t.bmax[2] = cfg.bmin[2] + (ty + 1) * size + border;
                rcHeightfield* solid = rcAllocHeightfield();
                rcCreateHeightfield(&context, *solid, t.width, t.height, t.bmin, t.bmax, t.cs, t.ch);
                int ids[512];
                const float rmin[2] = { t.bmin[0], t.bmin[2] }, rmax[2] = { t.bmax[0], t.bmax[2] };
                const int n = chunky->GetChunksOverlappingRect(rmin, rmax, ids, 512);
                for (int i = 0; i < n; ++i)
                {
                    const NavChunkyTriMeshNode& node = chunky->m_pNodes[ids[i]];
                    const int* tris = &chunky->m_pTris[node.m_Index * 3];
                    std::memset(areas.data(), 0, areas.size());
                    rcMarkWalkableTriangles(&context, t.walkableSlopeAngle, geometry->m_mesh->m_pVerts,
                                            geometry->m_mesh->m_VertCount, tris, node.m_TriCount, areas.data());
                    rcRasterizeTriangles(&context, geometry->m_mesh->m_pVerts, geometry->m_mesh->m_VertCount, tris,
                                         areas.data(), node.m_TriCount, *solid, t.walkableClimb);
                }
                rcFilterLowHangingWalkableObstacles(&context, t.walkableClimb, *solid);
                rcFilterLedgeSpans(&context, t.walkableHeight, t.walkableClimb, *solid);
                rcFilterWalkableLowHeightSpans(&context, t.walkableHeight, *solid);
                rcCompactHeightfield* chf = rcAllocCompactHeightfield();
                rcBuildCompactHeightfield(&context, t.walkableHeight, t.walkableClimb, *solid, *chf);
                rcErodeWalkableArea(&context, t.walkableRadius, *chf);
                rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
                rcBuildHeightfieldLayers(&context, *chf, t.borderSize, t.walkableHeight, *lset);
                for (int i = 0; i < lset->nlayers; ++i)
                {
                    const rcHeightfieldLayer& layer = lset->layers[i];
                    dtTileCacheLayerHeader header = {};
                    header.magic = DT_TILECACHE_MAGIC;
                    header.version = DT_TILECACHE_VERSION;
                    header.tx = tx;
                    header.ty = ty;
                    header.tlayer = i;
                    rcVcopy(header.bmin, layer.bmin);
                    rcVcopy(header.bmax, layer.bmax);
                    header.width = static_cast<unsigned char>(layer.width);
                    header.height = static_cast<unsigned char>(layer.height);
                    header.minx = static_cast<unsigned char>(layer.minx);
                    header.maxx = static_cast<unsigned char>(layer.maxx);
                    header.miny = static_cast<unsigned char>(layer.miny);
                    header.maxy = static_cast<unsigned char>(layer.maxy);
                    header.hmin = static_cast<unsigned short>(layer.hmin);
                    header.hmax = static_cast<unsigned short>(layer.hmax);
                    unsigned char* data = nullptr;
                    int dataSize = 0;
                    dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas, layer.cons, &data,
                                          &dataSize);
                    if (dtStatusFailed(cache->addTile(data, dataSize, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
                        dtFree(data);
                }
                rcFreeHeightfieldLayerSet(lset);
                rcFreeCompactHeightfield(chf);
                rcFreeHeightField(solid);
            }
        for (int ty = 0; ty < th; ++ty)
            for (int tx = 0; tx < tw; ++tx)
                cache->buildNavMeshTilesAt(tx, ty, mesh);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        dtFreeTileCache(cache);
        dtFreeNavMesh(mesh);
        return seconds;
    }

    void BM_OurBuild(benchmark::State& state)
    {
        for (auto _ : state)
            state.SetIterationTime(OurBuild());
    }

    void BM_DirectRecastBuild(benchmark::State& state)
    {
        OurBuild();   // the same input and settings
        for (auto _ : state)
            state.SetIterationTime(DirectBuild());
    }

    // Alternating builds, so both meet the same machine state.
    void BM_BuildRatio(benchmark::State& state)
    {
        double ours = 0.0, direct = 0.0;
        for (auto _ : state)
        {
            ours += OurBuild();
            direct += DirectBuild();
        }
        state.counters["ours_ms"] = ours * 1000.0 / static_cast<double>(state.iterations());
        state.counters["direct_ms"] = direct * 1000.0 / static_cast<double>(state.iterations());
        state.counters["ratio"] = ours / direct;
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

BENCHMARK(BM_OurBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DirectRecastBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BuildRatio)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PathQueries);
