// physics/NavChunkyTriMesh.cpp
#include "physics/NavChunkyTriMesh.h"

CNavChunkyTriMesh::CNavChunkyTriMesh()
    : m_pNodes(nullptr),
      m_NodeCount(0),
      m_pTris(nullptr),
      m_TriCount(0),
      m_MaxTrisPerChunk(0)
{
}

CNavChunkyTriMesh::~CNavChunkyTriMesh()
{
}

bool CNavChunkyTriMesh::Build(const float* /*verts*/, const int* /*tris*/, int /*triCount*/, int /*trisPerChunk*/)
{
    return false;
}

int CNavChunkyTriMesh::GetChunksOverlappingRect(const float* /*boundsMin*/, const float* /*boundsMax*/,
                                                int* /*ids*/, int /*maxIds*/) const
{
    return 0;
}

int CNavChunkyTriMesh::GetChunksOverlappingSegment(const float* /*p*/, const float* /*q*/, int* /*ids*/,
                                                   int /*maxIds*/) const
{
    return 0;
}
