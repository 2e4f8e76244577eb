// The navigation build of one generated world (400 x 400 m of ground with
// 64 box buildings) through the game's builder (input geometry, chunky mesh,
// compressed tile-cache layers, Detour tiles from the cache) and through a
// direct build written from Recast's and Detour's documented tiled pipeline
// (heightfield to polygon mesh to Detour tile data, per tile) with the same
// settings and tile size, in the same run; their ratio; and point-to-point
// path queries per second on the built mesh.
#include "physics/NavInputGeometry.h"
#include "physics/NavMesh.h"
#include "physics/NavMeshBuilder.h"
#include "physics/TileNavMesh.h"
#include "physics/NavPathTool.h"
#include "entities/EntityPath.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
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

    // One tile through Recast's documented pipeline: the tile's box with its
    // border, the triangles that touch it rasterised, the walkable spans
    // filtered and eroded, watershed regions, contours, a polygon mesh with
    // its detail, and Detour's tile data. Null when the tile holds nothing.
    unsigned char* BuildDirectTile(rcContext* context, const rcConfig& base, const std::vector<float>& verts,
                                   int tx, int ty, int* dataSize, int* polys)
    {
        rcConfig cfg = base;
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
        rcContourSet* cset = rcAllocContourSet();
        rcPolyMesh* pmesh = rcAllocPolyMesh();
        rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
        unsigned char* data = nullptr;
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
                    rcErodeWalkableArea(context, cfg.walkableRadius, *chf) && rcBuildDistanceField(context, *chf) &&
                    rcBuildRegions(context, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea) &&
                    rcBuildContours(context, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) &&
                    rcBuildPolyMesh(context, *cset, cfg.maxVertsPerPoly, *pmesh) &&
                    rcBuildPolyMeshDetail(context, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                                          *dmesh);
        }
        if (built && pmesh->npolys > 0)
        {
            for (int i = 0; i < pmesh->npolys; ++i)
                pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
            dtNavMeshCreateParams params = {};
            params.verts = pmesh->verts;
            params.vertCount = pmesh->nverts;
            params.polys = pmesh->polys;
            params.polyAreas = pmesh->areas;
            params.polyFlags = pmesh->flags;
            params.polyCount = pmesh->npolys;
            params.nvp = pmesh->nvp;
            params.detailMeshes = dmesh->meshes;
            params.detailVerts = dmesh->verts;
            params.detailVertsCount = dmesh->nverts;
            params.detailTris = dmesh->tris;
            params.detailTriCount = dmesh->ntris;
            params.walkableHeight = cfg.walkableHeight * cfg.ch;
            params.walkableRadius = cfg.walkableRadius * cfg.cs;
            params.walkableClimb = cfg.walkableClimb * cfg.ch;
            params.tileX = tx;
            params.tileY = ty;
            rcVcopy(params.bmin, pmesh->bmin);
            rcVcopy(params.bmax, pmesh->bmax);
            params.cs = cfg.cs;
            params.ch = cfg.ch;
            params.buildBvTree = true;
            if (!dtCreateNavMeshData(&params, &data, dataSize))
                data = nullptr;
            *polys += pmesh->npolys;
        }
        rcFreePolyMeshDetail(dmesh);
        rcFreePolyMesh(pmesh);
        rcFreeContourSet(cset);
        rcFreeCompactHeightfield(chf);
        rcFreeHeightField(solid);
        return data;
    }

    // The whole world straight through Recast and Detour, written from the
    // libraries' documented tiled pipeline over the same triangles and with
    // the same settings as the game's builder; nothing of the builder is used.
    // The polygons made are counted, as a check that both built a mesh.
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
        cfg.detailSampleDist = cfg.cs * kNavDetailSampleDist;
        cfg.detailSampleMaxError = cfg.ch * kNavDetailSampleMaxError;
        rcCalcBounds(verts.data(), static_cast<int>(verts.size() / 3), cfg.bmin, cfg.bmax);
        int gw = 0, gh = 0;
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gw, &gh);
        const int tw = (gw + cfg.tileSize - 1) / cfg.tileSize, th = (gh + cfg.tileSize - 1) / cfg.tileSize;

        int tileBits = 0;
        while ((1 << tileBits) < tw * th)
            ++tileBits;
        tileBits = std::min(tileBits, 14);
        dtNavMeshParams params = {};
        rcVcopy(params.orig, cfg.bmin);
        params.tileWidth = params.tileHeight = cfg.tileSize * cfg.cs;
        params.maxTiles = 1 << tileBits;
        params.maxPolys = 1 << (22 - tileBits);
        dtNavMesh* mesh = dtAllocNavMesh();
        mesh->init(&params);
        *polys = 0;
        for (int ty = 0; ty < th; ++ty)
            for (int tx = 0; tx < tw; ++tx)
            {
                int dataSize = 0;
                unsigned char* data = BuildDirectTile(&context, cfg, verts, tx, ty, &dataSize, polys);
                if (data != nullptr && dtStatusFailed(mesh->addTile(data, dataSize, DT_TILE_FREE_DATA, 0, nullptr)))
                    dtFree(data);
            }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        dtFreeNavMesh(mesh);
        return seconds;
    }

    // The polygons of the game builder's mesh.
    int CountOurPolygons()
    {
        const dtNavMesh* mesh = g_pTileNavMesh != nullptr ? g_pTileNavMesh->m_pNavMesh : nullptr;
        int polys = 0;
        for (int i = 0; mesh != nullptr && i < mesh->getMaxTiles(); ++i)
            if (mesh->getTile(i)->header != nullptr)
                polys += mesh->getTile(i)->header->polyCount;
        return polys;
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

    // Alternating builds, so both meet the same machine state.
    void BM_BuildRatio(benchmark::State& state)
    {
        double ours = 0.0, direct = 0.0;
        int ourPolys = 0, directPolys = 0;
        for (auto _ : state)
        {
            ours += OurBuild();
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
BENCHMARK(BM_BuildRatio)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PathQueries);
