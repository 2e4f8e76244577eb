// models/VX_Model.h
//
// CModel is the engine's basic model: a MilkShape 3D file held as plain
// arrays of groups, materials, triangles, vertices and joints. The engine's
// fixed models (reference box and sphere, sky dome, background mesh, sprite),
// the robot parts, the city tile meshes and the GPU particle model are CModel
// objects; their owners read the arrays directly to build vertex buffers and
// collision data of their own. AddToRenderGroup copies one group of a model,
// moved, scaled, turned and coloured, into a render group's vertex buffer;
// the sky dome is put together that way.
//
// A model animates on the CPU by its joints' rotation keys against a timer of
// its own; translation keys are kept but do not move the joints. Matrices are
// D3DX matrices (row vectors, translation in the fourth row); a joint's pose
// is its own transform times its parent's.
//
// Loading goes through CMS3DReader, which refuses a damaged file whole; a
// model whose load fails is left empty (no groups, no joints), never half
// filled. An animation with no frame rate (0 or less) has no length.
// GetJointIndexByName answers -1 for a name no joint has, so a caller can
// tell "not found" from joint 0.
//
// Lifetime: an owner calls Init (there is no constructor), loads the model
// once through the asset archive, which evaluates it once, and calls Destroy
// when it is done; a destroyed model has no timer and needs Init again.
// Threads: main thread only; a model has no lock.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstddef>
#include <cstdint>

class VX_Timer;
struct MS3DFileData;

const int kModelNameLength = 32;

struct ModelGroup
{
    int32_t  m_MaterialIndex;        // -1 = none
    int32_t  m_NumTriangles;
    int32_t* m_pTriangleIndices;     // owned
    char     m_Name[kModelNameLength];
    float    m_Centre[3];
    float    m_MinX, m_MaxX;         // bounds over the group's triangles,
    float    m_MinY, m_MaxY;         // always holding the origin
    float    m_MinZ, m_MaxZ;
};

struct ModelMaterial
{
    float   m_Ambient[4];            // r, g, b, a
    float   m_Diffuse[4];
    float   m_Specular[4];
    float   m_Emissive[4];
    float   m_Shininess;
    char*   m_pTextureFilename;      // owned
    char*   m_pName;                 // owned
    int32_t m_Texture;               // -1 until an owner sets it
};

struct ModelTriangle
{
    float   m_VertexNormals[3][3];   // one normal per corner
    float   m_S[3];                  // texture u of the three corners
    float   m_T[3];                  // texture v of the three corners
    int32_t m_VertexIndices[3];
};

struct ModelVertex
{
    int8_t m_BoneId;                 // -1 = not bound to a joint
    float  m_Location[3];
};

struct ModelKeyframe
{
    int32_t m_JointIndex;
    float   m_Time;                  // milliseconds
    float   m_Parameter[3];          // Euler angles in radians, or a translation
};

struct ModelJoint
{
    ModelJoint();                    // the three matrices start as identities

    float          m_LocalRotation[3];      // rest rotation, Euler angles in radians
    float          m_LocalTranslation[3];   // rest position
    D3DXMATRIX     m_Absolute;              // rest pose in model space
    D3DXMATRIX     m_Relative;              // rest pose relative to the parent
    int32_t        m_NumRotationKeyframes;
    int32_t        m_NumTranslationKeyframes;
    ModelKeyframe* m_pTranslationKeyframes; // owned
    ModelKeyframe* m_pRotationKeyframes;    // owned
    int32_t        m_CurrentTranslationKeyframe;
    int32_t        m_CurrentRotationKeyframe;   // the key found by the last evaluation
    D3DXMATRIX     m_Final;                 // current pose in model space
    int32_t        m_Parent;                // -1 for a root
    char           m_Name[kModelNameLength];   // lower case
    float          m_Offset[3];
};

class CModel
{
public:
    void    Init();
    bool    LoadMS3DFile(const char* path);   // true when the model was filled
    // The same from a file's bytes (an archive entry); name is for the log.
    bool    LoadMS3DMemory(const uint8_t* data, size_t size, const char* name);
    void    SetupJoints();
    void    ResetAnimation();
    void    AdvanceAnimation();               // the pose at the timer's time
    void    Destroy();
    int32_t GetJointIndexByName(const char* name);   // exact match; -1 when none has it
    void    DumpJoints();

    static constexpr int32_t kJointNotFound = -1;

    int32_t        m_NumGroups = 0;
    ModelGroup*    m_pGroups = nullptr;
    int32_t        m_NumMaterials = 0;
    ModelMaterial* m_pMaterials = nullptr;
    int32_t        m_NumTriangles = 0;
    ModelTriangle* m_pTriangles = nullptr;
    int32_t        m_NumVertices = 0;
    ModelVertex*   m_pVertices = nullptr;
    int32_t        m_NumJoints = 0;
    ModelJoint*    m_pJoints = nullptr;
    VX_Timer*      m_pTimer = nullptr;        // owned
    double         m_TotalTime = 0.0;         // animation length, milliseconds
    bool           m_Looping = false;

private:
    bool FillFrom(const MS3DFileData& file);
    void FreeArrays();
    void MoveVerticesToJointSpace();
    void ComputeGroupBounds();
    void EvaluateJoint(int32_t index, double time);
};

// Appends one group of a model to a render group's vertex buffer. Only the
// upper-left 3x3 of the matrix is used; the model's z axis is mirrored.
void AddToRenderGroup(int32_t renderGroup, CModel* pModel, float x, float y, float z,
                      float scaleX, float scaleY, float scaleZ, int32_t group,
                      const D3DXMATRIX& matrix, const D3DXCOLOR& colour);

// Writes the upper-left 3x3 of the matrix with the rotation about x, then y,
// then z; the other seven elements stay as they were.
void SetMatrixRotationXYZ(D3DXMATRIX* pMatrix, float x, float y, float z);
