// physics/NavInputGeometry.cpp
#include "physics/NavInputGeometry.h"

CNavTriangleMesh::CNavTriangleMesh()
    : m_Name(),
      m_pVerts(nullptr),
      m_pTris(nullptr),
      m_pNormals(nullptr),
      m_VertCount(0),
      m_TriCount(0),
      m_VertCapacity(0),
      m_TriCapacity(0)
{
}

CNavTriangleMesh::~CNavTriangleMesh()
{
}

bool CNavTriangleMesh::Load(const char* /*path*/)
{
    return false;
}

CNavInputGeometry::CNavInputGeometry()
    : m_chunkyMesh(nullptr),
      m_mesh(nullptr),
      m_MeshBoundsMin(),
      m_MeshBoundsMax(),
      m_OffMeshLinkVerts(),
      m_OffMeshLinkRadii(),
      m_OffMeshLinkDirections(),
      m_OffMeshLinkAreas(),
      m_OffMeshLinkFlags(),
      m_OffMeshLinkIds(),
      m_OffMeshLinkCount(0),
      m_Volumes(),
      m_VolumeCount(0)
{
}

CNavInputGeometry::~CNavInputGeometry()
{
}

bool CNavInputGeometry::LoadFromMemory(const float* /*boundsMin*/, const float* /*boundsMax*/)
{
    return false;
}

bool CNavInputGeometry::LoadGeometrySet(const char* /*path*/)
{
    return false;
}

bool CNavInputGeometry::SaveGeometrySet(const char* /*path*/)
{
    return false;
}

bool CNavInputGeometry::loadMesh(const char* /*path*/)
{
    return false;
}

bool CNavInputGeometry::RaycastMesh(const float* /*start*/, const float* /*end*/, float* /*fraction*/)
{
    return false;
}

void CNavInputGeometry::AddOffMeshLink(const float* /*start*/, const float* /*end*/, float /*radius*/,
                                       unsigned char /*direction*/, unsigned char /*area*/,
                                       unsigned short /*flags*/)
{
}

void CNavInputGeometry::DeleteOffMeshLink(int /*index*/)
{
}

void CNavInputGeometry::AddConvexVolume(const float* /*points*/, int /*pointCount*/, float /*minHeight*/,
                                        float /*maxHeight*/, unsigned char /*area*/)
{
}

void CNavInputGeometry::DeleteConvexVolume(int /*index*/)
{
}
