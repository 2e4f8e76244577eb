// models/MS3DXModel.h
//
// CMS3DXModel holds a version-4 MilkShape 3D file exactly as it was read:
// every record with every field, the comments and the per-vertex bone
// weights. It is the source from which a skinned mesh (CD3DSkinnedMesh) is
// built, and it stays attached to that mesh for the mesh's life: the mesh owns
// it, empties it with Clear and deletes it on Release. Physics, the navigation
// input, entity ray tests, gameplay triggers, water, portals and the
// environment loader read the groups, triangles and vertices of entity models
// through the accessors below.
//
// Key times stay in seconds as in the file, and a joint knows its parent only
// by name. Loading goes through CMS3DReader (version 4 only, every count,
// index and name checked); a refused file leaves the model as it was, and a
// path that does not fit the 1024-character path field is refused.
//
// Lifetime: constructed empty, filled once by LoadFile, handed to its mesh.
// Threads: main thread only.
#pragma once

#include "models/MS3DFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The file's vertex record, then the vertex extras; extras the file lacks stay 0.
struct MS3DXVertex : MS3DVertex
{
    int8_t   boneIndices[3];   // three further joints
    uint8_t  weights[3];       // percent
    uint32_t extra;
    float    unused[3];        // always 0
};

using MS3DXTriangle = MS3DTriangle;

struct MS3DXGroup
{
    uint8_t               flags;
    char                  name[kMS3DNameLength];
    uint16_t              numTriangles;
    std::vector<uint16_t> triangleIndices;
    int8_t                materialIndex;   // -1 = no material
    std::vector<char>     comment;         // no terminator
};

// The alpha of the four colours is replaced by the transparency when read.
struct MS3DXMaterial : MS3DMaterial
{
    std::vector<char> comment;
};

struct MS3DXJoint : MS3DJointHeader
{
    std::vector<MS3DKeyframe> rotationKeys;   // times in seconds, angles in radians
    std::vector<MS3DKeyframe> positionKeys;   // times in seconds, x, y, z
    std::vector<char>         comment;
};

class CMS3DXModel
{
public:
    CMS3DXModel();
    virtual ~CMS3DXModel();

    bool LoadFile(const char* path);   // true when the model was filled
    // The same from a file's bytes (an archive entry); name is kept as the path.
    bool LoadMemory(const uint8_t* data, size_t size, const char* name);
    void Clear();                      // empties every array; fps, time, frames and path stay

    int32_t GetNumGroups();
    int32_t GetNumMaterials();
    int32_t GetNumTriangles();
    int32_t GetNumVertices();
    int32_t GetNumJoints();

    // Each sets the pointer to the element when the index is inside the array
    // and leaves it as the caller set it otherwise.
    void GetVertex(int32_t index, MS3DXVertex** ppVertex);
    void GetTriangle(int32_t index, MS3DXTriangle** ppTriangle);
    void GetGroup(int32_t index, MS3DXGroup** ppGroup);
    void GetMaterial(int32_t index, MS3DXMaterial** ppMaterial);
    void GetJoint(int32_t index, MS3DXJoint** ppJoint);

    float   GetAnimationFPS();
    float   GetCurrentTime();
    int32_t GetTotalFrames();

    int32_t FindJoint(const char* name);   // exact match; -1 when none has it

    static const int kMaxPathLength = 1024;

    std::vector<MS3DXVertex>   m_Vertices;
    std::vector<MS3DXTriangle> m_Triangles;
    std::vector<MS3DXGroup>    m_Groups;
    std::vector<MS3DXMaterial> m_Materials;
    float                      m_AnimationFPS = 24.0f;
    float                      m_CurrentTime = 0.0f;
    int32_t                    m_TotalFrames = 0;
    std::vector<MS3DXJoint>    m_Joints;
    std::vector<char>          m_Comment;   // the model comment, no terminator
    char                       m_Path[kMaxPathLength] = {};

private:
    void TakeFrom(const MS3DFileData& file);
};
