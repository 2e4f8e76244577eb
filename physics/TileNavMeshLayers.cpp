// physics/TileNavMeshLayers.cpp
//
// One tile of the tiled build: the input triangles near the tile are
// voxelised, filtered, eroded by the agent radius and split into heightfield
// layers, and every layer is compressed into a tile-cache layer.
#include "engine/Console.h"
#include "physics/TileNavMesh.h"

#include "physics/NavChunkyTriMesh.h"
#include "physics/NavInputGeometry.h"
#include "physics/NavTileCache.h"

#include <DetourAlloc.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
    // What one tile's rasterising holds; freed on every way out.
    struct TileRasterContext
    {
        // Each pointer starts null so the destructor can run on any early return, whatever step
        // allocation stopped at.
        rcHeightfield*          m_pSolid = nullptr;
        unsigned char*          m_pTriAreas = nullptr;
        rcCompactHeightfield*   m_pCompact = nullptr;
        rcHeightfieldLayerSet*  m_pLayers = nullptr;
        // Compressed layers of this tile, filled in order from index 0; m_TileCount says how many
        // are valid.
        NavTileCacheData        m_Tiles[TileNavMesh::kMaxLayers] = {};
        int                     m_TileCount = 0;

        // Runs on every return from rasterizeTileLayers, so no failing step has to free what
        // earlier steps built; layers handed to the caller were nulled first and are not freed
        // here.
        ~TileRasterContext()
        {
            rcFreeHeightField(m_pSolid);
            delete[] m_pTriAreas;
            rcFreeCompactHeightfield(m_pCompact);
            rcFreeHeightfieldLayerSet(m_pLayers);
            for (int i = 0; i < TileNavMesh::kMaxLayers; ++i)
                dtFree(m_Tiles[i].m_pData);
        }
    };

    // A tile rasterised on a worker thread keeps its failure line for the
    // main thread, which logs it when it adds the tile's layers.
    thread_local std::string* t_pFailure = nullptr;

    // The failure line goes to the string that rasterizeTileLayers set for this thread when there
    // is one, and to the console otherwise; it is cut to 191 characters.
    void Fail(const char* text)
    {
        char line[192];
        snprintf(line, sizeof(line), "TileNavMesh::[ERROR! rasterizeTileLayers: %s]", text);
        if (t_pFailure != nullptr)
            *t_pFailure = line;
        else
            g_Console.Printf("%s", line);
    }

    // Copies the whole config and widens only the x and z bounds to this tile plus its border.
    // With tileSize 48, cs 0.3 and borderSize 3, tileWorld is 14.4 and border 0.9, so tile tx 2
    // spans bmin[0]+27.9 to bmin[0]+44.1.
    void TileBounds(const rcConfig& config, int tx, int ty, rcConfig* tileConfig)
    {
        *tileConfig = config;
        const float tileWorld = config.tileSize * config.cs;
        const float border = config.borderSize * config.cs;
        tileConfig->bmin[0] = config.bmin[0] + tx * tileWorld - border;
        tileConfig->bmin[2] = config.bmin[2] + ty * tileWorld - border;
        tileConfig->bmax[0] = config.bmin[0] + (tx + 1) * tileWorld + border;
        tileConfig->bmax[2] = config.bmin[2] + (ty + 1) * tileWorld + border;
    }

    // Marks and rasterises the triangles of every chunk near the tile; false
    // when a chunk cannot be rasterised.
    bool RasterizeChunks(rcContext* context, const CNavInputGeometry* geometry, const rcConfig& config,
                         TileRasterContext& raster, int* chunkCount)
    {
        const CNavChunkyTriMesh* chunky = geometry->m_chunkyMesh;
        // The x/z rectangle of the tile including its border, so triangles just outside the tile
        // still reach the border cells.
        const float tileMin[2] = { config.bmin[0], config.bmin[2] };
        const float tileMax[2] = { config.bmax[0], config.bmax[2] };
        // At most kMaxChunkIds chunks are taken; chunkCount is left at the number found.
        int chunks[CNavChunkyTriMesh::kMaxChunkIds];
        *chunkCount = chunky->GetChunksOverlappingRect(tileMin, tileMax, chunks, CNavChunkyTriMesh::kMaxChunkIds);
        const float* verts = geometry->m_mesh->m_pVerts;
        const int vertCount = geometry->m_mesh->m_VertCount;
        for (int i = 0; i < *chunkCount; ++i)
        {
            const NavChunkyTriMeshNode& node = chunky->m_pNodes[chunks[i]];
            const int* tris = &chunky->m_pTris[node.m_Index * 3];
            // The area buffer is shared by every chunk, so it is zeroed first, leaving unwalkable
            // triangles at area 0 instead of the previous chunk's values.
            std::memset(raster.m_pTriAreas, 0, static_cast<size_t>(node.m_TriCount));
            rcMarkWalkableTriangles(context, config.walkableSlopeAngle, verts, vertCount, tris, node.m_TriCount,
                                    raster.m_pTriAreas);
            if (!rcRasterizeTriangles(context, verts, vertCount, tris, raster.m_pTriAreas, node.m_TriCount,
                                      *raster.m_pSolid, config.walkableClimb))
                return false;
        }
        return true;
    }

    // Filters the solid heightfield, compacts it, erodes walkable cells by the agent radius, then
    // stamps each convex volume's area on the eroded result.
    bool BuildCompact(rcContext* context, const CNavInputGeometry* geometry, const rcConfig& config,
                      TileRasterContext& raster)
    {
        // Three filters, in Recast's usual order, remove spans the agent cannot stand on before
        // compaction reads them.
        rcFilterLowHangingWalkableObstacles(context, config.walkableClimb, *raster.m_pSolid);
        rcFilterLedgeSpans(context, config.walkableHeight, config.walkableClimb, *raster.m_pSolid);
        rcFilterWalkableLowHeightSpans(context, config.walkableHeight, *raster.m_pSolid);

        raster.m_pCompact = rcAllocCompactHeightfield();
        if (raster.m_pCompact == nullptr)
        {
            Fail("Out of memory 'chf'.");
            return false;
        }
        if (!rcBuildCompactHeightfield(context, config.walkableHeight, config.walkableClimb, *raster.m_pSolid,
                                       *raster.m_pCompact))
        {
            Fail("Could not build compact data.");
            return false;
        }
        if (!rcErodeWalkableArea(context, config.walkableRadius, *raster.m_pCompact))
        {
            Fail("Could not erode.");
            return false;
        }
        // Every volume is applied to every tile; rcMarkConvexPolyArea itself limits it to cells
        // inside the volume and its height range.
        for (int i = 0; i < geometry->m_VolumeCount; ++i)
        {
            const NavConvexVolume& volume = geometry->m_Volumes[i];
            rcMarkConvexPolyArea(context, volume.m_Verts, volume.m_VertCount, volume.m_MinHeight, volume.m_MaxHeight,
                                 static_cast<unsigned char>(volume.m_Area), *raster.m_pCompact);
        }
        return true;
    }

    // Compresses up to kMaxLayers layers in order; on failure the layers already compressed stay
    // in raster and are freed by its destructor.
    bool CompressLayers(TileNavMesh* builder, int tx, int ty, TileRasterContext& raster)
    {
        const rcHeightfieldLayerSet& set = *raster.m_pLayers;
        raster.m_TileCount = 0;
        // Layers beyond kMaxLayers are not compressed and do not reach the cache.
        for (int i = 0; i < rcMin(set.nlayers, TileNavMesh::kMaxLayers); ++i)
        {
            const rcHeightfieldLayer& layer = set.layers[i];
            dtTileCacheLayerHeader header;
            std::memset(&header, 0, sizeof(header));
            header.magic = DT_TILECACHE_MAGIC;
            header.version = DT_TILECACHE_VERSION;
            header.tx = tx;
            header.ty = ty;
            // The layer index inside the tile; with tx and ty it tells the cache which tile and
            // layer this data is.
            header.tlayer = i;
            rcVcopy(header.bmin, layer.bmin);
            rcVcopy(header.bmax, layer.bmax);
            // Side and extent fields are bytes in the header, which kMaxTileSize keeps the tile
            // within.
            header.width = static_cast<unsigned char>(layer.width);
            header.height = static_cast<unsigned char>(layer.height);
            header.minx = static_cast<unsigned char>(layer.minx);
            header.maxx = static_cast<unsigned char>(layer.maxx);
            header.miny = static_cast<unsigned char>(layer.miny);
            header.maxy = static_cast<unsigned char>(layer.maxy);
            header.hmin = static_cast<unsigned short>(layer.hmin);
            header.hmax = static_cast<unsigned short>(layer.hmax);
            NavTileCacheData& tile = raster.m_Tiles[raster.m_TileCount];
            // Uses the builder's shared compressor; on success the new buffer is owned through
            // tile.m_pData.
            if (dtStatusFailed(dtBuildTileCacheLayer(builder->m_pTileCompressor, &header, layer.heights, layer.areas,
                                                     layer.cons, &tile.m_pData, &tile.m_DataSize)))
            {
                Fail("dtBuildTileCacheLayer() FAILED!");
                return false;
            }
            ++raster.m_TileCount;
        }
        return true;
    }
}

// Returns the number of compressed layers written to tiles, at most maxTiles, and 0 both for an
// empty tile and for a failure; the caller owns each returned m_pData.
int TileNavMesh::rasterizeTileLayers(rcContext* context, CNavInputGeometry* geometry, int tx, int ty,
                                     const rcConfig& config, NavTileCacheData* tiles, int maxTiles,
                                     std::string* failure)
{
    // Points this thread's failure slot at the caller's string for the whole call and resets it on
    // any return, so a later call without a string logs to the console again.
    struct KeepFailure
    {
        explicit KeepFailure(std::string* line) { t_pFailure = line; }
        ~KeepFailure() { t_pFailure = nullptr; }
    } keep(failure);
    if (geometry == nullptr || geometry->m_mesh == nullptr || geometry->m_chunkyMesh == nullptr)
    {
        Fail("Input mesh is not specified.");
        return 0;
    }
    // From here on tileConfig, not config, carries the tile's own bounds into every step.
    rcConfig tileConfig;
    TileBounds(config, tx, ty, &tileConfig);

    TileRasterContext raster;
    raster.m_pSolid = rcAllocHeightfield();
    if (raster.m_pSolid == nullptr)
    {
        Fail("Out of memory 'solid'.");
        return 0;
    }
    if (!rcCreateHeightfield(context, *raster.m_pSolid, tileConfig.width, tileConfig.height, tileConfig.bmin,
                             tileConfig.bmax, tileConfig.cs, tileConfig.ch))
    {
        Fail("Could not create solid heightfield.");
        return 0;
    }
    const int maxChunkTris = geometry->m_chunkyMesh->m_MaxTrisPerChunk;
    // One buffer sized for the largest chunk is reused for every chunk, with at least one byte
    // when that size is 0.
    raster.m_pTriAreas = new (std::nothrow) unsigned char[static_cast<size_t>(maxChunkTris > 0 ? maxChunkTris : 1)];
    if (raster.m_pTriAreas == nullptr)
    {
        char text[64];
        snprintf(text, sizeof(text), "Out of memory 'm_triareas' (%d).", maxChunkTris);
        Fail(text);
        return 0;
    }
    int chunkCount = 0;
    if (!RasterizeChunks(context, geometry, tileConfig, raster, &chunkCount))
    {
        Fail("Could not rasterize triangles.");
        return 0;
    }
    // No chunk under the tile means nothing to build: 0 is returned with no failure line.
    if (chunkCount == 0 || !BuildCompact(context, geometry, tileConfig, raster))
        return 0;

    raster.m_pLayers = rcAllocHeightfieldLayerSet();
    if (raster.m_pLayers == nullptr)
    {
        Fail("Out of memory 'lset'.");
        return 0;
    }
    // The border cells are passed so the layers are built without them.
    if (!rcBuildHeightfieldLayers(context, *raster.m_pCompact, tileConfig.borderSize, tileConfig.walkableHeight,
                                  *raster.m_pLayers))
    {
        Fail("Could not build heighfield layers.");
        return 0;
    }
    if (!CompressLayers(this, tx, ty, raster))
        return 0;

    // Any layers beyond maxTiles stay in raster and are freed with it.
    const int count = rcMin(raster.m_TileCount, maxTiles);
    for (int i = 0; i < count; ++i)
    {
        tiles[i] = raster.m_Tiles[i];
        raster.m_Tiles[i].m_pData = nullptr;   // the caller's now
    }
    return count;
}
