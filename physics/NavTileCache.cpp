// physics/NavTileCache.cpp
#include "engine/Console.h"
#include "physics/NavTileCache.h"

#include "physics/NavInputGeometry.h"
#include "physics/NavMesh.h"

#include <DetourNavMeshBuilder.h>
#include <lz4.h>

#include <algorithm>
#include <cstdlib>

CNavTileAllocator::CNavTileAllocator(size_t capacity)
    : m_pBuffer(nullptr),
      m_Capacity(0),
      m_Top(0),
      m_High(0)
{
    // The fields are zeroed first so Resize's free of the old buffer sees null.
    Resize(capacity);
}

CNavTileAllocator::~CNavTileAllocator()
{
    std::free(m_pBuffer);
}

// A new buffer of the capacity; the bytes handed out so far are forgotten.
bool CNavTileAllocator::Resize(size_t capacity)
{
    // Every pointer from alloc becomes invalid; m_High is kept across resizes.
    std::free(m_pBuffer);
    m_pBuffer = static_cast<unsigned char*>(std::malloc(capacity));
    // On failure the capacity is 0, so every later alloc fails.
    m_Capacity = m_pBuffer != nullptr ? capacity : 0;
    m_Top = 0;
    if (m_pBuffer == nullptr)
        g_Console.Printf("CNavTileAllocator::[ERROR! Out of memory for %u bytes of tile scratch]",
                                  static_cast<unsigned>(capacity));
    return m_pBuffer != nullptr;
}

void CNavTileAllocator::reset()
{
    // Records the high-water mark, then rewinds; all earlier blocks may be handed out again.
    m_High = std::max(m_High, m_Top);
    m_Top = 0;
}

void* CNavTileAllocator::alloc(const size_t size)
{
    // Keep every block aligned for the floats and shorts the cache stores.
    const size_t aligned = (size + 15) & ~static_cast<size_t>(15);
    // aligned < size catches a size so close to the maximum that rounding wraps; a refused request
    // still raises m_High to what it would have needed.
    if (m_pBuffer == nullptr || aligned < size || m_Top + aligned > m_Capacity)
    {
        m_High = std::max(m_High, m_Top + aligned);
        return nullptr;
    }
    void* memory = m_pBuffer + m_Top;
    m_Top += aligned;
    return memory;
}

// Blocks are only given back all at once by reset.
void CNavTileAllocator::free(void* /*pointer*/)
{
}

// LZ4's own bound: a layer that does not shrink still fits.
int CNavTileCompressor::maxCompressedSize(const int bufferSize)
{
    // Example: 1000 bytes give max(1050, 1000 + 1000/255 + 16 = 1019) = 1050.
    return std::max(static_cast<int>(bufferSize * 1.05f), LZ4_compressBound(bufferSize));
}

dtStatus CNavTileCompressor::compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                                      const int maxCompressedSize, int* compressedSize)
{
    const int written = LZ4_compress_default(reinterpret_cast<const char*>(buffer),
                                             reinterpret_cast<char*>(compressed), bufferSize, maxCompressedSize);
    // LZ4 returns 0 when the output does not fit in maxCompressedSize.
    if (written <= 0)
    {
        *compressedSize = 0;
        return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    }
    *compressedSize = written;
    return DT_SUCCESS;
}

dtStatus CNavTileCompressor::decompress(const unsigned char* compressed, const int compressedSize,
                                        unsigned char* buffer, const int maxBufferSize, int* bufferSize)
{
    // A negative result means malformed input or too small a buffer; the size is then reported as
    // 0.
    const int read = LZ4_decompress_safe(reinterpret_cast<const char*>(compressed),
                                         reinterpret_cast<char*>(buffer), compressedSize, maxBufferSize);
    *bufferSize = read < 0 ? 0 : read;
    return read < 0 ? DT_FAILURE : DT_SUCCESS;
}

CNavMeshProcess::CNavMeshProcess()
    : m_pGeometry(nullptr)
{
}

void CNavMeshProcess::Init(CNavInputGeometry* geometry)
{
    m_pGeometry = geometry;
}

// Areas become flags: ground, road and grass walk, water swims, doors walk
// and open.
void CNavMeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags)
{
    for (int i = 0; i < params->polyCount; ++i)
    {
        // Walkable is turned into ground first, so the mapping below gives it the walk flag; areas
        // not named there keep the flags they came with.
        if (polyAreas[i] == kNavAreaWalkable)
            polyAreas[i] = kNavAreaGround;
        if (polyAreas[i] == kNavAreaGround || polyAreas[i] == kNavAreaRoad || polyAreas[i] == kNavAreaGrass)
            polyFlags[i] = kNavFlagWalk;
        else if (polyAreas[i] == kNavAreaWater)
            polyFlags[i] = kNavFlagSwim;
        else if (polyAreas[i] == kNavAreaDoor)
            polyFlags[i] = kNavFlagWalk | kNavFlagDoor;
    }
    if (m_pGeometry == nullptr)
        return;
    // The parameters point at the geometry's arrays rather than copies, so the geometry must
    // outlive the tile build; without geometry the off-mesh fields stay as given.
    params->offMeshConVerts = m_pGeometry->m_OffMeshLinkVerts;
    params->offMeshConRad = m_pGeometry->m_OffMeshLinkRadii;
    params->offMeshConDir = m_pGeometry->m_OffMeshLinkDirections;
    params->offMeshConAreas = m_pGeometry->m_OffMeshLinkAreas;
    params->offMeshConFlags = m_pGeometry->m_OffMeshLinkFlags;
    params->offMeshConUserID = m_pGeometry->m_OffMeshLinkIds;
    params->offMeshConCount = m_pGeometry->m_OffMeshLinkCount;
}
