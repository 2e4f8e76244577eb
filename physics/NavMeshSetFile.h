// physics/NavMeshSetFile.h
//
// The navigation-mesh set file: a finished navigation mesh on disk. A 40-byte
// header (magic "MSET", version 1, tile count, the mesh's parameters), then
// for every tile that holds data its reference, its size and its Detour data.
// All little-endian, written and read field by field. The game keeps its last
// computed mesh in "data\cache\NavMeshOutput.dat" and loads it instead of
// rebuilding when a world is placed; the terrain's map file embeds the same
// bytes. Only the navigation mesh is stored: no tile cache, no obstacles.
//
// Main thread only.
#pragma once

#include <DetourNavMesh.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// 'MSET' as a 32-bit value; on disk its bytes read "TESM".
const int32_t kNavMeshSetMagic   = ('M' << 24) | ('S' << 16) | ('E' << 8) | 'T';
const int32_t kNavMeshSetVersion = 1;
const int     kNavMeshSetHeaderSize  = 40;
const int     kNavMeshTileHeaderSize = 8;

inline constexpr const char* kNavMeshCacheFile = "data\\cache\\NavMeshOutput.dat";

static_assert(kNavMeshSetMagic == 0x4D534554, "the set file's magic");

struct NavMeshSetHeader
{
    int32_t         m_Magic;
    int32_t         m_Version;
    int32_t         m_NumTiles;
    dtNavMeshParams m_Params;   // origin, tile width and height, maximum tiles and polygons
};

struct NavMeshTileHeader
{
    uint32_t m_TileRef;    // salt, tile slot and polygon bits as the mesh packs them
    int32_t  m_DataSize;   // bytes of Detour tile data; never 0
};

// With a stream, writes at its position and leaves it open (the path is then
// ignored); without one, opens the path for writing and closes it.
void       SaveNavMeshSetFile(const char* path, const dtNavMesh* mesh, FILE* stream);
dtNavMesh* LoadNavMeshSetFile(const char* path);   // a new mesh, or null
dtNavMesh* LoadNavMeshSetFromMemory(const unsigned char* bytes, size_t size);

void ExportNavMesh(const char* path);   // needs a builder; saves its mesh when it has one
void ImportNavMesh(const char* path);   // replaces the builder and its mesh by the file's
