// physics/NavTileCache.h
//
// The three hooks the Recast tile cache calls while the navigation mesh is
// built and rebuilt: a linear scratch allocator over a fixed buffer, the
// compressor of the tile-cache layers (LZ4), and the mesh process that turns
// polygon areas into flags and hands the input's off-mesh links to each tile.
// The builder (TileNavMesh) owns one of each. Main thread only.
#pragma once

#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstddef>

class CNavInputGeometry;

// Hands out the bytes of one buffer in order; a reset starts over and keeps
// the high-water mark, which the build reports as its memory use. A request
// that does not fit still raises the mark, so the build can see how much a
// tile needed. The builder sizes the buffer for its tile size (Resize).
class CNavTileAllocator : public dtTileCacheAlloc
{
public:
    static constexpr size_t kBufferSize = 32000;

    explicit CNavTileAllocator(size_t capacity);
    ~CNavTileAllocator() override;

    void  reset() override;
    void* alloc(const size_t size) override;   // null when the buffer is missing or full
    bool  Resize(size_t capacity);
    void  free(void* pointer) override;        // nothing: a reset frees all

    unsigned char* m_pBuffer;
    size_t         m_Capacity;
    size_t         m_Top;
    size_t         m_High;
};

// LZ4 behind the tile cache's compressor interface.
class CNavTileCompressor : public dtTileCacheCompressor
{
public:
    int      maxCompressedSize(const int bufferSize) override;
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override;
};

class CNavMeshProcess : public dtTileCacheMeshProcess
{
public:
    CNavMeshProcess();

    void Init(CNavInputGeometry* geometry);
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;

    CNavInputGeometry* m_pGeometry;   // not owned
};
