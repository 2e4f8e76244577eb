// physics/NavMeshSetFile.cpp
//
// Writing and reading the set file. The reader takes nothing on trust: the
// header, the tile count and every tile's size are checked against the file
// and the mesh parameters, and every count and index inside a tile's Detour
// data against the tile's own header, before Detour sees any of it. A file
// that fails a check is refused as a whole.
#include "Common/ByteOrder.h"
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "physics/NavMeshSetFile.h"

#include "physics/NavMesh.h"
#include "physics/NavPathTool.h"
#include "physics/NavCrowdTool.h"
#include "physics/TileNavMesh.h"
#include "platform/system/Paths.h"

#include <DetourNavMeshQuery.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // 1u << 30 bytes is one gibibyte, the most ReadDataFile is allowed to read.
    const uint64_t kMaxSetFileBytes = 1u << 30;   // far beyond any mesh of the world
    const float kMaxCoordinate   = 1e7f;       // far beyond the world; squared distances stay finite
    // A query visits every tile its box touches: tiles narrower than a unit,
    // or a tile's box many tiles wide, would make one query run for hours.
    const float kMinTileSide     = 1.0f;
    const float kMaxTileSpan     = 4.0f;       // a tile's box, border included, in tile sides

    // Each refusal is logged with its reason, and the callers then return null or false.
    void Refuse(const char* reason)
    {
        g_Console.Printf("LoadNavMeshSetFile::[ERROR! Navigation mesh set refused: %s]", reason);
    }

    size_t Align4(size_t v)
    {
        // This rounds up to a multiple of four, matching how Detour aligns its tile sections. For
        // example, 13 becomes 16 and 16 stays 16.
        return (v + 3) & ~static_cast<size_t>(3);
    }

    // The bytes of every section Detour lays out behind the tile header.
    bool TileSectionsFit(const dtMeshHeader& h, size_t dataSize)
    {
        // Each count is capped at 2^24, so multiplying it by a record size cannot overflow size_t.
        // The cap also rejects negative counts, including offMeshBase.
        const int counts[] = { h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                               h.detailTriCount, h.bvNodeCount, h.offMeshConCount, h.offMeshBase };
        for (int count : counts)
            if (count < 0 || count > (1 << 24))
                return false;
        // The sum follows Detour's layout: header, vertices, polygons, links, detail meshes,
        // detail vertices, detail triangles, BV nodes and off-mesh connections. Bytes left over at
        // the end are allowed.
        size_t total = Align4(sizeof(dtMeshHeader));
        total += Align4(sizeof(float) * 3 * static_cast<size_t>(h.vertCount));
        total += Align4(sizeof(dtPoly) * static_cast<size_t>(h.polyCount));
        total += Align4(sizeof(dtLink) * static_cast<size_t>(h.maxLinkCount));
        total += Align4(sizeof(dtPolyDetail) * static_cast<size_t>(h.detailMeshCount));
        total += Align4(sizeof(float) * 3 * static_cast<size_t>(h.detailVertCount));
        total += Align4(sizeof(unsigned char) * 4 * static_cast<size_t>(h.detailTriCount));
        total += Align4(sizeof(dtBVNode) * static_cast<size_t>(h.bvNodeCount));
        total += Align4(sizeof(dtOffMeshConnection) * static_cast<size_t>(h.offMeshConCount));
        return total <= dataSize;
    }

    struct TileSections
    {
        const dtPoly*              m_pPolys;
        const dtPolyDetail*        m_pDetails;
        const unsigned char*       m_pDetailTris;
        const dtBVNode*            m_pBvNodes;
        const dtOffMeshConnection* m_pOffMeshCons;
    };

    // Copies of the sections, so that no unaligned record is read in place.
    template <typename T>
    std::vector<T> CopySection(const unsigned char* data, size_t* offset, int count)
    {
        // The caller must have passed TileSectionsFit first so that this memcpy stays inside the
        // data. The offset moves by the aligned size even when the count is zero, in which case it
        // adds nothing.
        std::vector<T> items(static_cast<size_t>(count));
        if (count > 0)
            std::memcpy(items.data(), data + *offset, sizeof(T) * static_cast<size_t>(count));
        *offset += Align4(sizeof(T) * static_cast<size_t>(count));
        return items;
    }

    bool PolysValid(const dtMeshHeader& h, const std::vector<dtPoly>& polys, const std::vector<dtPolyDetail>& details,
                    const std::vector<unsigned char>& detailTris)
    {
        for (int i = 0; i < h.polyCount; ++i)
        {
            const dtPoly& poly = polys[static_cast<size_t>(i)];
            const bool offMesh = poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
            // An off-mesh connection has its two ends, a ground polygon needs at least three
            // vertices, and neither may exceed DT_VERTS_PER_POLYGON.
            if (poly.vertCount > DT_VERTS_PER_POLYGON || poly.vertCount < (offMesh ? 2 : 3))
                return false;
            for (int j = 0; j < poly.vertCount; ++j)
            {
                const unsigned short nei = poly.neis[j];
                // A neighbour flagged DT_EXT_LINK points to another tile and is not checked. An
                // internal neighbour is a polygon index plus one, with 0 meaning none, so values
                // up to polyCount are valid.
                if (poly.verts[j] >= h.vertCount || ((nei & DT_EXT_LINK) == 0 && nei > h.polyCount))
                    return false;
            }
            if (offMesh)
                continue;
            // Every ground polygon needs its own detail mesh entry.
            if (i >= h.detailMeshCount)
                return false;
            const dtPolyDetail& detail = details[static_cast<size_t>(i)];
            if (detail.triCount == 0)
                return false;   // Detour's nearest-point search needs a triangle
            // The sums are done in size_t so that a large base plus a count cannot wrap around and
            // pass the check.
            if (static_cast<size_t>(detail.vertBase) + detail.vertCount > static_cast<size_t>(h.detailVertCount) ||
                static_cast<size_t>(detail.triBase) + detail.triCount > static_cast<size_t>(h.detailTriCount))
                return false;
            bool boundary = false;
            // Corners inside the polygon's vertices, and three distinct ones:
            // Detour's edge search finds no edge on a collapsed triangle.
            for (int t = 0; t < detail.triCount; ++t)
            {
                // Each detail triangle is four bytes: three corners and a flag byte. Corners
                // number the polygon's vertices first and then its detail vertices. For example, a
                // quad with 2 detail vertices allows corners 0 to 5.
                const unsigned char* corners = &detailTris[(detail.triBase + static_cast<size_t>(t)) * 4];
                for (int k = 0; k < 3; ++k)
                    if (corners[k] >= poly.vertCount + detail.vertCount)
                        return false;
                if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2])
                    return false;
                // The fourth byte holds the edge flags; at least one triangle edge must be marked
                // as lying on the boundary.
                for (int edge = 0; edge < 3; ++edge)
                    boundary = boundary || (dtGetDetailTriEdgeFlags(corners[3], edge) & DT_DETAIL_EDGE_BOUNDARY) != 0;
            }
            if (!boundary)
                return false;   // Detour's nearest point needs an edge on the polygon's rim
        }
        return true;
    }

    // Detour links every edge of a ground polygon to its neighbour, a portal
    // edge to the next tile both ways, and each off-mesh connection to the
    // ground at least once; it takes the links from the tile's own table and
    // trusts that the table has one at all.
    bool LinksSuffice(const dtMeshHeader& h, const std::vector<dtPoly>& polys)
    {
        // One link is needed per edge of each ground polygon, two more for each portal edge to
        // another tile, and one per off-mesh connection. For example, a triangle with one portal
        // edge needs 3 + 2 = 5.
        long needed = h.offMeshConCount;
        for (int i = 0; i < h.offMeshBase; ++i)
        {
            const dtPoly& poly = polys[static_cast<size_t>(i)];
            needed += poly.vertCount;
            for (int j = 0; j < poly.vertCount; ++j)
                needed += (poly.neis[j] & DT_EXT_LINK) != 0 ? 2 : 0;
        }
        // At least one link is required even when none are needed.
        return h.maxLinkCount >= 1 && h.maxLinkCount >= needed;
    }

    // Ground polygons first, then one polygon per off-mesh connection, each
    // connection naming its own: Detour finds a connection by the polygon's
    // index less the base.
    bool OffMeshLayoutValid(const dtMeshHeader& h, const std::vector<dtPoly>& polys,
                            const std::vector<dtOffMeshConnection>& cons)
    {
        // The off-mesh polygons must fill exactly the tail of the polygon list.
        if (h.offMeshBase < 0 || h.offMeshBase + h.offMeshConCount != h.polyCount)
            return false;
        // Each polygon's type must match its position: ground polygons before the base, off-mesh
        // connections from the base on.
        for (int i = 0; i < h.polyCount; ++i)
            if ((polys[static_cast<size_t>(i)].getType() == DT_POLYTYPE_OFFMESH_CONNECTION) != (i >= h.offMeshBase))
                return false;
        for (int i = 0; i < h.offMeshConCount; ++i)
        {
            const dtOffMeshConnection& con = cons[static_cast<size_t>(i)];
            // Each comparison is written as !(…) so that NaN, which fails every comparison, is
            // refused too.
            if (con.poly != h.offMeshBase + i || !(con.rad >= 0.0f && con.rad <= kMaxCoordinate))
                return false;
            for (float v : con.pos)
                if (!(std::fabs(v) <= kMaxCoordinate))
                    return false;
        }
        return true;
    }

    // The tile's box and the factor that turns a place in it into a 16-bit
    // bounding-volume coordinate.
    bool BoundsValid(const dtMeshHeader& h)
    {
        // The same NaN-refusing form is used for the tile's walkable figures and its quantisation
        // factor.
        const float floats[] = { h.walkableHeight, h.walkableRadius, h.walkableClimb, h.bvQuantFactor };
        for (float v : floats)
            if (!(std::fabs(v) <= kMaxCoordinate))
                return false;
        for (int axis = 0; axis < 3; ++axis)
        {
            if (!(std::fabs(h.bmin[axis]) <= kMaxCoordinate && std::fabs(h.bmax[axis]) <= kMaxCoordinate &&
                  h.bmin[axis] <= h.bmax[axis]))
                return false;
            // Quantised BV coordinates must fit in 16 bits. For example, a factor of about 1.22
            // over a span of 100 gives 122.
            if (h.bvNodeCount > 0 && !(h.bvQuantFactor >= 0.0f && h.bvQuantFactor * (h.bmax[axis] - h.bmin[axis]) <=
                                                                       65535.0f))
                return false;
        }
        return true;
    }

    bool TileSpanValid(const dtMeshHeader& h, const dtNavMeshParams& params)
    {
        // For example, with tileWidth 59 the tile's box may be up to 236 wide.
        return h.bmax[0] - h.bmin[0] <= kMaxTileSpan * params.tileWidth &&
               h.bmax[2] - h.bmin[2] <= kMaxTileSpan * params.tileHeight;
    }

    bool TileDataValid(const unsigned char* data, size_t dataSize, const dtNavMeshParams& params)
    {
        const int maxPolys = params.maxPolys;
        // The fixed header must fit before it is copied out.
        if (dataSize < sizeof(dtMeshHeader))
            return false;
        dtMeshHeader h;
        std::memcpy(&h, data, sizeof(h));
        if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION || !TileSectionsFit(h, dataSize))
            return false;
        // These bounds run before any section is copied; maxPolys comes from the set's own
        // parameters.
        if (h.polyCount < 1 || h.polyCount > maxPolys || h.vertCount < 1 || h.offMeshBase > h.polyCount ||
            h.offMeshConCount > h.polyCount || !BoundsValid(h) || !TileSpanValid(h, params))
            return false;

        // The offset walks the sections in the same order that TileSectionsFit summed them, so
        // every copy stays inside dataSize.
        size_t offset = Align4(sizeof(dtMeshHeader));
        const std::vector<float> verts = CopySection<float>(data, &offset, h.vertCount * 3);
        const std::vector<dtPoly> polys = CopySection<dtPoly>(data, &offset, h.polyCount);
        // The link table is stepped over without being read; only its size was checked.
        offset += Align4(sizeof(dtLink) * static_cast<size_t>(h.maxLinkCount));
        const std::vector<dtPolyDetail> details = CopySection<dtPolyDetail>(data, &offset, h.detailMeshCount);
        const std::vector<float> detailVerts = CopySection<float>(data, &offset, h.detailVertCount * 3);
        // All vertex and detail-vertex coordinates must be finite and within kMaxCoordinate.
        for (const std::vector<float>* list : { &verts, &detailVerts })
            for (float v : *list)
                if (!(std::fabs(v) <= kMaxCoordinate))
                    return false;
        const std::vector<unsigned char> detailTris = CopySection<unsigned char>(data, &offset, h.detailTriCount * 4);
        const std::vector<dtBVNode> nodes = CopySection<dtBVNode>(data, &offset, h.bvNodeCount);
        const std::vector<dtOffMeshConnection> cons = CopySection<dtOffMeshConnection>(data, &offset, h.offMeshConCount);

        // The layout check runs first, since it ties the polygon types to offMeshBase.
        // PolysValid's off-mesh skip and LinksSuffice's loop both rely on that.
        if (!OffMeshLayoutValid(h, polys, cons) || !PolysValid(h, polys, details, detailTris) ||
            !LinksSuffice(h, polys))
            return false;
        for (int i = 0; i < h.bvNodeCount; ++i)
        {
            const int index = nodes[static_cast<size_t>(i)].i;
            // A leaf node holds a polygon index below polyCount. A negative value is an escape
            // jump forward that must not pass the last node. For example, with 10 nodes, node 3
            // may hold values down to -7.
            if (index >= 0 ? index >= h.polyCount : index < -(h.bvNodeCount - i))
                return false;
        }
        return true;
    }

    bool ParamsValid(const dtNavMeshParams& params)
    {
        if (params.maxTiles <= 0 || params.maxTiles > (1 << TileNavMesh::kMaxTileBits) || params.maxPolys <= 0 ||
            params.maxPolys > (1 << TileNavMesh::kReferenceBits))
            return false;
        int tileBits = 0, polyBits = 0;
        // These loops compute the bits needed, rounding up. For example, maxTiles 1000 needs 10
        // bits and maxPolys 300 needs 9, and their sum must fit kReferenceBits.
        while ((1 << tileBits) < params.maxTiles)
            ++tileBits;
        while ((1 << polyBits) < params.maxPolys)
            ++polyBits;
        return tileBits + polyBits <= TileNavMesh::kReferenceBits && std::fabs(params.orig[0]) <= kMaxCoordinate &&
               std::fabs(params.orig[1]) <= kMaxCoordinate && std::fabs(params.orig[2]) <= kMaxCoordinate &&
               params.tileWidth >= kMinTileSide &&
               params.tileHeight >= kMinTileSide && params.tileWidth <= kMaxCoordinate &&
               params.tileHeight <= kMaxCoordinate;
    }

    bool ReadHeader(const unsigned char* bytes, size_t size, NavMeshSetHeader* header)
    {
        if (size < static_cast<size_t>(kNavMeshSetHeaderSize))
        {
            Refuse("the header is cut short");
            return false;
        }
        // The fields are read one by one at fixed offsets rather than by copying the struct, so
        // the file format does not depend on the struct's padding.
        header->m_Magic = GetI32(bytes);
        header->m_Version = GetI32(bytes + 4);
        header->m_NumTiles = GetI32(bytes + 8);
        for (int i = 0; i < 3; ++i)
            header->m_Params.orig[i] = GetFloat(bytes + 12 + 4 * i);
        header->m_Params.tileWidth = GetFloat(bytes + 24);
        header->m_Params.tileHeight = GetFloat(bytes + 28);
        header->m_Params.maxTiles = GetI32(bytes + 32);
        header->m_Params.maxPolys = GetI32(bytes + 36);
        if (header->m_Magic != kNavMeshSetMagic || header->m_Version != kNavMeshSetVersion)
        {
            Refuse("wrong magic or version");
            return false;
        }
        // A set may not claim more tiles than its own mesh can hold.
        if (!ParamsValid(header->m_Params) || header->m_NumTiles < 0 || header->m_NumTiles > header->m_Params.maxTiles)
        {
            Refuse("mesh parameters or tile count out of range");
            return false;
        }
        return true;
    }

    // Adds every tile record; false (the file refused) on the first bad one.
    bool ReadTiles(dtNavMesh* mesh, const NavMeshSetHeader& header, const unsigned char* bytes, size_t size)
    {
        // ReadHeader already ensured size is at least the header size, so size - offset cannot
        // wrap here. Each later step keeps offset no greater than size.
        size_t offset = kNavMeshSetHeaderSize;
        for (int i = 0; i < header.m_NumTiles; ++i)
        {
            if (size - offset < static_cast<size_t>(kNavMeshTileHeaderSize))
            {
                Refuse("a tile record is cut short");
                return false;
            }
            const uint32_t tileRef = GetU32(bytes + offset);
            const int32_t dataSize = GetI32(bytes + offset + 4);
            offset += kNavMeshTileHeaderSize;
            if (tileRef == 0 || dataSize == 0)
                break;   // the list ends early; the tiles read so far stay
            if (dataSize < 0 || static_cast<size_t>(dataSize) > size - offset)
            {
                Refuse("a tile's size goes past the end of the file");
                return false;
            }
            if (!TileDataValid(bytes + offset, static_cast<size_t>(dataSize), header.m_Params))
            {
                Refuse("a tile's data does not match its own counts");
                return false;
            }
            // With DT_TILE_FREE_DATA the mesh takes ownership of the copy when addTile succeeds;
            // on failure it is freed here.
            unsigned char* data = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(dataSize), DT_ALLOC_PERM));
            if (data == nullptr)
            {
                Refuse("out of memory");
                return false;
            }
            std::memcpy(data, bytes + offset, static_cast<size_t>(dataSize));
            offset += static_cast<size_t>(dataSize);
            // Passing the stored tileRef lets the imported tiles keep the references they had when
            // saved. A tile that Detour rejects is only logged, and reading goes on.
            if (dtStatusFailed(mesh->addTile(data, dataSize, DT_TILE_FREE_DATA, tileRef, nullptr)))
            {
                g_Console.Printf("LoadNavMeshSetFile::[WARNING! Tile record %d left out of the mesh]", i);
                dtFree(data);
            }
        }
        return true;
    }

    bool ReadWholeFile(const char* path, std::vector<unsigned char>* bytes)
    {
        // A pipe, a device or a folder in the file's place was named by the reader.
        const DataFileStatus status = ReadDataFile(path, kMaxSetFileBytes, bytes);
        // Any other failing status returns false without a message, so a missing cache just leads
        // to a fresh compute.
        if (status == DATA_FILE_UNREADABLE || status == DATA_FILE_TOO_LARGE)
            g_Console.Printf("LoadNavMeshSetFile::[ERROR! Unable to read '%s']", path);
        return status == DATA_FILE_OK;
    }

    void SerialiseSet(const dtNavMesh* mesh, std::vector<unsigned char>* out)
    {
        // The tile count is needed first because the header comes before the tile records.
        int count = 0;
        for (int i = 0; i < mesh->getMaxTiles(); ++i)
        {
            const dtMeshTile* tile = mesh->getTile(i);
            // This is the same condition used by the writing loop below, so the count always
            // equals the number of records written.
            if (tile != nullptr && tile->header != nullptr && tile->dataSize != 0)
                ++count;
        }
        const dtNavMeshParams* params = mesh->getParams();
        AppendU32(out, static_cast<uint32_t>(kNavMeshSetMagic));
        AppendU32(out, static_cast<uint32_t>(kNavMeshSetVersion));
        AppendU32(out, static_cast<uint32_t>(count));
        for (int i = 0; i < 3; ++i)
            AppendFloat(out, params->orig[i]);
        AppendFloat(out, params->tileWidth);
        AppendFloat(out, params->tileHeight);
        AppendU32(out, static_cast<uint32_t>(params->maxTiles));
        AppendU32(out, static_cast<uint32_t>(params->maxPolys));
        for (int i = 0; i < mesh->getMaxTiles(); ++i)
        {
            const dtMeshTile* tile = mesh->getTile(i);
            if (tile == nullptr || tile->header == nullptr || tile->dataSize == 0)
                continue;
            AppendU32(out, static_cast<uint32_t>(mesh->getTileRef(tile)));
            AppendU32(out, static_cast<uint32_t>(tile->dataSize));
            out->insert(out->end(), tile->data, tile->data + tile->dataSize);
        }
    }

    // The folder of the file, created when missing.
    void CreateFolderOf(const char* path)
    {
        std::string folder(path);
        // Both kinds of slash are accepted. A bare file name has no folder, so nothing is created.
        const size_t slash = folder.find_last_of("\\/");
        if (slash == std::string::npos)
            return;
        folder.resize(slash);
        if (!sys::CreateDirectories(folder.c_str()))
            g_Console.Printf("SaveNavMeshSetFile::[ERROR! Unable to create the folder '%s']", folder.c_str());
    }
}

// A file of our own is written whole to a temporary name and renamed over
// the old one, so a crash never leaves half a cache behind.
void SaveNavMeshSetFile(const char* path, const dtNavMesh* mesh, FILE* stream)
{
    // With no mesh, nothing is written and any existing file is kept.
    if (mesh == nullptr)
        return;
    std::vector<unsigned char> bytes;
    SerialiseSet(mesh, &bytes);
    // When a stream is given, the bytes go to it and the path is not used at all.
    if (stream != nullptr)
    {
        if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size())
            g_Console.Printf("SaveNavMeshSetFile::[ERROR! Unable to write the navigation mesh]");
        return;
    }
    CreateFolderOf(path);
    const DataFileWriteStatus status = WriteWholeDataFile(path, bytes.data(), bytes.size());
    if (status == DATA_FILE_NOT_CREATED)
        g_Console.Printf("SaveNavMeshSetFile::[ERROR! Unable to create '%s']", path);
    else if (status != DATA_FILE_WRITTEN)
        g_Console.Printf("SaveNavMeshSetFile::[ERROR! Unable to write '%s']", path);
}

dtNavMesh* LoadNavMeshSetFromMemory(const unsigned char* bytes, size_t size)
{
    NavMeshSetHeader header;
    // The header is fully checked before any mesh is allocated.
    if (!ReadHeader(bytes, size, &header))
        return nullptr;
    dtNavMesh* mesh = dtAllocNavMesh();
    if (mesh == nullptr || dtStatusFailed(mesh->init(&header.m_Params)))
    {
        Refuse("the mesh cannot be made");
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    // Any refusal frees the whole mesh, including the tiles already added to it.
    if (!ReadTiles(mesh, header, bytes, size))
    {
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    return mesh;
}

dtNavMesh* LoadNavMeshSetFile(const char* path)
{
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, &bytes))
        return nullptr;
    return LoadNavMeshSetFromMemory(bytes.data(), bytes.size());
}

void ExportNavMesh(const char* path)
{
    if (g_pTileNavMesh == nullptr || g_pTileNavMesh->m_pNavMesh == nullptr)
        return;
    g_Console.Printf("ExportNavMesh::[Exporting current pathfinding data to '%s' ... ]", path);
    SaveNavMeshSetFile(path, g_pTileNavMesh->m_pNavMesh, nullptr);
}

void ImportNavMesh(const char* path)
{
    // Import starts from a fresh builder and geometry; the geometry stays empty, since only the
    // mesh is loaded.
    DeleteNavMesh();
    CreateNavMesh();
    TileNavMesh* builder = g_pTileNavMesh;
    if (builder == nullptr)
        return;
    CConsole& console = g_Console;
    console.Printf("ImportNavMesh::[Importing pathfinding data from '%s' ... ]", path);
    dtFreeNavMesh(builder->m_pNavMesh);
    builder->m_pNavMesh = LoadNavMeshSetFile(path);
    if (builder->m_pNavMesh != nullptr)
        builder->NavQuery->init(builder->m_pNavMesh, kNavQueryMaxNodes);
    // The tools are set up even when loading failed.
    builder->HandleTools();
    if (builder->m_pNavMesh == nullptr)
    {
        console.Printf("ImportNavMesh::[    ERROR! Unable to import pathfinding data!]");
        return;
    }
    console.Printf("ImportNavMesh::[    SUCCESFULLY imported pathfinding data!]");
    int tiles = 0, verts = 0, polys = 0, bytes = 0;
    const dtNavMesh* mesh = builder->m_pNavMesh;
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
    {
        const dtMeshTile* tile = mesh->getTile(i);
        // Tiles are counted here whenever they have a header, without the nonzero dataSize check
        // that saving uses.
        if (tile == nullptr || tile->header == nullptr)
            continue;
        ++tiles;
        verts += tile->header->vertCount;
        polys += tile->header->polyCount;
        bytes += tile->dataSize;
    }
    g_NavStatistics.m_TileCount = tiles;
    g_NavStatistics.m_VertCount = verts;
    g_NavStatistics.m_PolyCount = polys;
    console.Printf("ImportNavMesh::[    NavMesh: ( %d tiles, %d verts, %d polys)]", tiles, verts, polys);
    // For example, tiles totalling 2048 bytes print as 2.000 kB.
    console.Printf("ImportNavMesh::[    NavMesh Memory Usage = %0.3f kB]", bytes / 1024.0f);
}
