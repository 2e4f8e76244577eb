// physics/NavTileCache.cpp
#include "physics/NavTileCache.h"

CNavTileAllocator::CNavTileAllocator(size_t capacity)
    : m_pBuffer(nullptr),
      m_Capacity(capacity),
      m_Top(0),
      m_High(0)
{
}

CNavTileAllocator::~CNavTileAllocator()
{
}

void CNavTileAllocator::reset()
{
}

void* CNavTileAllocator::alloc(const size_t /*size*/)
{
    return nullptr;
}

void CNavTileAllocator::free(void* /*pointer*/)
{
}

int CNavTileCompressor::maxCompressedSize(const int /*bufferSize*/)
{
    return 0;
}

dtStatus CNavTileCompressor::compress(const unsigned char* /*buffer*/, const int /*bufferSize*/,
                                      unsigned char* /*compressed*/, const int /*maxCompressedSize*/,
                                      int* /*compressedSize*/)
{
    return DT_FAILURE;
}

dtStatus CNavTileCompressor::decompress(const unsigned char* /*compressed*/, const int /*compressedSize*/,
                                        unsigned char* /*buffer*/, const int /*maxBufferSize*/,
                                        int* /*bufferSize*/)
{
    return DT_FAILURE;
}

CNavMeshProcess::CNavMeshProcess()
    : m_pGeometry(nullptr)
{
}

void CNavMeshProcess::Init(CNavInputGeometry* /*geometry*/)
{
}

void CNavMeshProcess::process(dtNavMeshCreateParams* /*params*/, unsigned char* /*polyAreas*/,
                              unsigned short* /*polyFlags*/)
{
}
