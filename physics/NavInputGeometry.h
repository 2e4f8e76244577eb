// physics/NavInputGeometry.h
//
// The input of the navigation build (g_pNavInputGeometry): one triangle mesh
// with its chunky mesh and bounds, plus the off-mesh links and convex volumes
// that the build hands to Recast. The game fills it from the world
// (LoadFromMemory, after the input gathering); it can also be filled from
// files: a geometry-set text file that names an OBJ mesh file and lists links
// and volumes, written back unchanged by SaveGeometrySet. A segment ray cast
// against the triangles and the editing of links and volumes complete it.
// The game's own gathering adds neither links nor volumes.
//
// Made by CreateNavMesh, destroyed by DeleteNavMesh. Main thread only.
#pragma once

#include <cstddef>
#include <string>

class CNavChunkyTriMesh;

const int kNavMaxOffMeshLinks      = 256;
const int kNavMaxConvexVolumes     = 256;
const int kNavMaxConvexVolumePoints = 12;
const int kNavMeshNameLength       = 260;
const int kNavOffMeshLinkIdBase    = 1000;   // a link's user id is this plus its index
const int kNavMaxLineLength        = 511;    // characters of one line of either file
const int kNavMaxFaceVertices      = 32;
const float kNavHalfExtent         = 3500.0f;   // x and z of the box the game's input fills around the centre

// The input the game gathers from its world, as plain triangles: three fresh
// vertices per triangle, each triangle's normal. The gathering fills the
// arrays (malloc'd at the counted sizes); LoadFromMemory takes them over.
struct NavInputBuffers
{
    float* m_pVerts;     // 3 floats per vertex
    int*   m_pTris;      // 3 vertex indices per triangle
    float* m_pNormals;   // 3 floats per triangle
    int    m_VertCount;
    int    m_TriCount;
    float  m_BoundsMin[3];
    float  m_BoundsMax[3];
};

extern NavInputBuffers g_NavInputBuffers;

// The triangle mesh of the input: three fresh floats per vertex, three
// vertex indices and one unit normal per triangle. Read from an OBJ file
// (vertices and faces; the arrays grow by doubling from 8 entries) or taken
// over from memory.
class CNavTriangleMesh
{
public:
    CNavTriangleMesh();
    ~CNavTriangleMesh();

    bool Load(const char* path);   // the OBJ subset: "v x y z" and "f i j k ..."
    bool AddVertex(float x, float y, float z);
    bool AddTriangle(int a, int b, int c);
    bool AddFace(const char* line);

    char   m_Name[kNavMeshNameLength];
    float  m_Scale = 1.0f;
    float* m_pVerts;
    int*   m_pTris;
    float* m_pNormals;
    int    m_VertCount;
    int    m_TriCount;
    int    m_VertCapacity;
    int    m_TriCapacity;
};

struct NavConvexVolume
{
    float m_Verts[kNavMaxConvexVolumePoints * 3];
    float m_MinHeight;
    float m_MaxHeight;
    int   m_VertCount;
    int   m_Area;
};

class CNavInputGeometry
{
public:
    CNavInputGeometry();
    ~CNavInputGeometry();

    bool LoadFromMemory(const float* boundsMin, const float* boundsMax);   // takes over NavInputBuffers
    bool LoadGeometrySet(const char* path);
    bool SaveGeometrySet(const char* path);
    bool loadMesh(const char* path);

    // True with the fraction along the segment of its first front-facing hit.
    bool RaycastMesh(const float* start, const float* end, float* fraction);

    void AddOffMeshLink(const float* start, const float* end, float radius, unsigned char direction,
                        unsigned char area, unsigned short flags);
    void DeleteOffMeshLink(int index);
    void AddConvexVolume(const float* points, int pointCount, float minHeight, float maxHeight,
                         unsigned char area);
    void DeleteConvexVolume(int index);

    void   ComputeMeshBounds();
    void   ClearMesh();
    void   ReadOffMeshLink(const char* line);
    size_t ReadVolume(const std::string& text, size_t position, const char* header);

    CNavChunkyTriMesh* m_chunkyMesh;   // owned
    CNavTriangleMesh*  m_mesh;         // owned
    float              m_MeshBoundsMin[3];
    float              m_MeshBoundsMax[3];

    float          m_OffMeshLinkVerts[kNavMaxOffMeshLinks * 6];   // both ends
    float          m_OffMeshLinkRadii[kNavMaxOffMeshLinks];
    unsigned char  m_OffMeshLinkDirections[kNavMaxOffMeshLinks];   // 1 = both ways
    unsigned char  m_OffMeshLinkAreas[kNavMaxOffMeshLinks];
    unsigned short m_OffMeshLinkFlags[kNavMaxOffMeshLinks];
    unsigned int   m_OffMeshLinkIds[kNavMaxOffMeshLinks];
    int            m_OffMeshLinkCount;

    NavConvexVolume m_Volumes[kNavMaxConvexVolumes];
    int             m_VolumeCount;
};
