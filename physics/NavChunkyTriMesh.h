// physics/NavChunkyTriMesh.h
//
// The chunky triangle mesh splits the navigation input's triangles into
// chunks of at most 256 under an x/z bounding-box tree, so that the tile
// rasteriser and the input ray cast touch only the triangles near a tile or a
// segment. The tree is one array of nodes in depth-first order: a leaf holds
// a run of the reordered triangles, an inner node the (negative) distance to
// the node after its subtree, so a query walks the array once. Owned by the
// input geometry; built once per input, read-only afterwards.
#pragma once

struct NavChunkyTriMeshNode
{
    float m_BoundsMin[2];   // x, z
    float m_BoundsMax[2];
    int   m_Index;          // leaf: first triangle of its run; inner node: negative escape distance
    int   m_TriCount;       // leaves only
};

class CNavChunkyTriMesh
{
public:
    static const int kTrianglesPerChunk = 256;
    static const int kMaxChunkIds       = 512;   // most chunks one query returns
    static const int kNodesPerChunk     = 4;     // node capacity: ceil(triangles / 256) x 4

    CNavChunkyTriMesh();
    ~CNavChunkyTriMesh();

    bool Build(const float* verts, const int* tris, int triCount, int trisPerChunk);   // false when out of memory
    int  GetChunksOverlappingRect(const float* boundsMin, const float* boundsMax, int* ids, int maxIds) const;
    int  GetChunksOverlappingSegment(const float* p, const float* q, int* ids, int maxIds) const;

    NavChunkyTriMeshNode* m_pNodes;
    int                   m_NodeCount;
    int*                  m_pTris;             // 3 vertex indices each, leaves' runs contiguous
    int                   m_TriCount;
    int                   m_MaxTrisPerChunk;   // largest leaf, to size per-chunk buffers
};
