// models/D3DSkinnedMesh.h
//
// CD3DSkinnedMesh is one extended MilkShape model (CMS3DXModel) made ready
// for the GPU: a non-indexed triangle list of 80-byte skinned vertices, one
// per triangle corner with four bone weights; one draw subset per model group
// with its colour, normal and specular maps registered in the texture bank; a
// write-only vertex buffer; a material list; and the model's skeleton, whose
// joints are given a kind from their names and posed every frame from the
// animation keys and the owner's turret, barrel, wheel and aim values. Every
// entity model (pEntityModels, per type and level of detail), every character
// animation (pCharacterAnimations) and the particles model is one mesh.
//
// The finished vertex array is written to a vertex cache file per model
// ("data\cache\<model>.vert": a 32-bit count, then the 80-byte vertices) and
// read back on later runs instead of being rebuilt.
//
// The draw operations bind the vertex buffer, hand the skinning matrices and
// the subset's texture-bank textures to an effect by parameter name and draw
// the subsets; the caller owns the technique and its passes, except for the
// self-shadow map, which runs its own. Two effects serve them: pEntityEffect
// for characters, weapons and glass, pRobotsEffect for the general entity
// model draw.
//
// The vertex cache is only a shortcut: a cache that is missing, older than its
// model file, of the wrong size or unreadable is rebuilt from the model and
// written again, and a cache that cannot be written leaves the mesh complete.
//
// The shaders hold at most 36 joint matrices (32 part matrices for a weapon):
// a skeleton with more joints is posed whole, but only its first 36 joints
// reach the shader, with a warning when the mesh is built.
//
// Operations that can fail return S_OK, E_FAIL or E_INVALIDARG.
//
// Lifetime: a mesh is constructed empty, built once by CreateFromMS3DXFile
// (which owns the model from then on), animated and drawn every frame, and
// released by its owner with Release before it is deleted. Around a device
// reset only its vertex buffer is recreated, from the working copy.
// Threads: main thread only; meshes and the entity table have no lock.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

class CMS3DXModel;

// The element of the vertex buffer and the record of the vertex cache file.
struct SkinnedVertex
{
    float position[3];
    float texCoord[2];       // s, t
    float normal[3];
    float tangent[4];        // w is the handedness sign
    float weights[4];
    float boneIndices[4];    // joint indices stored as floats
};
static_assert(sizeof(SkinnedVertex) == 80, "the vertex stride the shaders expect");

// One per model group, in group order.
struct MeshSubset
{
    int32_t m_Material;      // the group's material index + 1; 0 = the default material
    int32_t m_Start;         // first vertex
    int32_t m_Count;         // vertices, three per triangle
    uint8_t m_Glass;         // 1 when the group's name holds "@glass_"
};

// One per model material, plus the default material in entry 0.
struct SkinnedMaterial
{
    D3DXCOLOR          m_Diffuse;   // alpha = the model's transparency
    D3DXCOLOR          m_Ambient;
    D3DXCOLOR          m_Specular;
    D3DXCOLOR          m_Emissive;
    float              m_Power;
    IDirect3DTexture9* m_pTexture;  // released by Release
    int32_t            m_SphereMap; // the model's material mode AND 0x80
    float              m_Transparency;
};

// Both keys hold the joint's whole transform relative to its parent.
struct RotationKey
{
    float          m_Time;          // frames
    D3DXQUATERNION m_Rotation;
};

struct PositionKey
{
    float       m_Time;             // frames
    D3DXVECTOR3 m_Position;
};

struct SkinnedJoint
{
    static const int kNameLength = 64;

    int32_t      m_Parent;          // -1 for a root
    D3DXMATRIX   m_LocalBind;       // rest, relative to the parent
    D3DXMATRIX   m_LocalPose;       // current, relative to the parent
    D3DXMATRIX   m_AbsoluteBind;    // rest, in model space
    D3DXMATRIX   m_InverseBind;
    D3DXMATRIX   m_Final;           // current, in model (or world) space
    D3DXMATRIX   m_Skinning;        // inverse bind x final: what the shader gets
    RotationKey* m_pRotationKeys;   // owned
    int32_t      m_NumRotationKeys;
    PositionKey* m_pPositionKeys;   // owned
    int32_t      m_NumPositionKeys; // always equal to the rotation key count
    int32_t      m_Kind;
    char         m_Name[kNameLength];
    D3DXVECTOR3  m_BoxMin;          // over the vertices bound to this joint first
    D3DXVECTOR3  m_BoxMax;
    D3DXVECTOR3  m_BoxCentre;
};

// A joint's kind comes from its name: the first rule that matches wins, and a
// name that matches none has kind 0. "Contains" is a case-sensitive substring
// test, "equals" a whole-name comparison. The kind numbers are also written
// into the server model cache.
struct JointKindRule
{
    bool        m_WholeName;        // equals rather than contains
    const char* m_Text;
    const char* m_OtherText;        // a second text that matches as well, or nullptr
    int32_t     m_Kind;
};

const int kNumJointKindRules = 29;
extern const JointKindRule kJointKindRules[kNumJointKindRules];

class CD3DSkinnedMesh
{
public:
    static constexpr int kMaxSubsetTextures = 128;   // rows of m_TextureIds; more groups are refused
    static constexpr int kSubsetMaps = 3;            // colour, normal, specular
    static constexpr int kMaxShaderJoints = 36;      // "worldAnimationMatrices" of the entity shaders
    static constexpr int kMaxWeaponParts = 32;       // part matrices of a weapon draw
    static constexpr int kMaxBlendJoint = 16;        // the upper body ends below this joint

    CD3DSkinnedMesh();
    virtual ~CD3DSkinnedMesh();

    // Building and releasing.
    HRESULT CreateFromMS3DXFile(CMS3DXModel* pModel, IDirect3DDevice9* pDevice,
                                int32_t textureLevel, uint8_t useMeshMender,
                                uint8_t smoothNormals);
    HRESULT Release();
    HRESULT UploadVertices();
    void    ComputeBoundingSphere(D3DXVECTOR3* pCentre, float* pRadius);

    // Queries.
    float   GetTotalFrames();
    float   GetAnimationFPS();
    int32_t GetNumSubsets();
    int32_t GetTriangleMaterial(int32_t vertexIndex, uint8_t* pGlass);   // colour-map entry, -1 none
    float   GetMaxVertexHeight();
    void    SetAllJointMatrices(D3DXMATRIX matrix);
    void    BindVertexBuffer();
    void    GetSourceVertex(int32_t index, SkinnedVertex** ppVertex);

    // Skeleton.
    void ClassifyJoints();
    void AnimateJoints(float time, uint8_t vehiclePhysics, uint8_t humanAim, float turretYaw,
                       float barrelPitch, float wheelSpin, float headPitch, float controlValue,
                       int32_t ownerSlot, D3DXMATRIX world);
    static void BlendAnimations(CD3DSkinnedMesh* pUpper, int32_t characterSet,
                                CD3DSkinnedMesh* pBody, CD3DSkinnedMesh* pLower,
                                CD3DSkinnedMesh* pUpperPrevious, float upperFactor,
                                CD3DSkinnedMesh* pLowerPrevious, float lowerFactor,
                                int32_t splitJoint);

    // Drawing.
    void    DrawSubset(int32_t subset, uint8_t wholeMesh);
    HRESULT DrawGlass(int32_t subset, bool lowOnly, int32_t ownerSlot);
    HRESULT DrawHuman(uint8_t perSubset, int32_t textureFlag, int32_t ownerSlot);
    HRESULT DrawWeapon(int32_t textureFlag, int32_t ownerSlot, int32_t weaponModel,
                       float reflectionBrightness, const D3DXMATRIX* pAttach);
    HRESULT Draw(uint8_t streamingOnly, uint8_t noTextures, uint8_t perSubset, int32_t lowOnly,
                 int32_t ownerSlot, uint8_t interiorMode, uint8_t glass);
    HRESULT GenSelfShadowMap(ID3DXEffect* pEffect, const D3DXVECTOR3& target,
                             const D3DXVECTOR3& direction, float scale, float size,
                             int32_t ownerSlot);
    HRESULT DrawMeshBasic(int32_t subset);
    void    SetSubsetMaterialFixedFunction(int32_t subset);

    // The device reset's release and rebuild of every skinned mesh's GPU side.
    static void DeleteAllCriticalGPUCharacterAssets();
    static void RefreshAllCriticalGPUCharacterAssets();

    CMS3DXModel*                 m_pModel;        // owned
    IDirect3DDevice9*            m_pDevice;
    std::vector<SkinnedVertex>   m_SourceVertices;
    std::vector<int32_t>         m_VertexBoneIds;
    std::vector<SkinnedVertex>   m_WorkVertices;  // the copy uploaded into the buffer
    std::vector<D3DXVECTOR3>     m_FaceNormals;
    IDirect3DVertexBuffer9*      m_pVertexBuffer;
    std::vector<MeshSubset>      m_Subsets;
    std::vector<SkinnedJoint>    m_Joints;
    std::vector<SkinnedMaterial> m_Materials;
    SkinnedMaterial              m_DefaultMaterial;
    int32_t                      m_TextureIds[kMaxSubsetTextures][kSubsetMaps];   // -1 = none
    int32_t                      m_bVerticesDirty;
    int32_t                      m_bUseDefaultMaterial;
    int32_t                      m_bCanBeInstanced;
    int32_t                      m_bCanBePortal;
    float                        m_fAnimTime;     // frames; -1 = bind pose
    float                        m_fStartFrame;
    float                        m_fTotalFrames;
    D3DXVECTOR3                  m_vCentre;
    float                        m_fRadius;
    D3DXVECTOR3                  m_vBoxMin;
    D3DXVECTOR3                  m_vBoxMax;

private:
    bool    ValidateModel();
    void    BuildVertices(int32_t textureLevel);
    void    RegisterSubsetTextures(int32_t group, const char* groupName, int32_t textureLevel);
    void    FinishTangents(uint8_t useMeshMender, uint8_t smoothNormals);
    void    SmoothCorners();
    void    MendCorners();
    void    ComputeBox();
    void    BuildMaterials();
    void    FreeJoints();
    void    PoseJointFromKeys(SkinnedJoint* joint, float time);
    void    ApplyJointKind(SkinnedJoint* joint, float wheelSpin, float turretYaw, float barrelPitch,
                           float controlValue, int32_t ownerSlot);
    void    ComputeSkinning(uint8_t vehiclePhysics, int32_t ownerSlot);
    HRESULT BindStream(const char* operation);
    void    SetSubsetMaps(ID3DXEffect* effect, int32_t subset, int32_t ownerSlot, bool lowOnly);
    HRESULT RenderSelfShadow(ID3DXEffect* pEffect, const D3DXVECTOR3& target,
                             const D3DXVECTOR3& direction, float scale, float size, int32_t ownerSlot);
    void    DrawHeldWeaponShadow(int32_t ownerSlot);
};

// RotationX(x) x RotationY(y) x RotationZ(z) with the translation in the fourth row.
D3DXMATRIX MakeJointMatrix(float x, float y, float z, float px, float py, float pz);

// Slerps the rotations and lerps the translations of two matrices by f.
D3DXMATRIX BlendJointMatrices(float f, const D3DXMATRIX& m1, const D3DXMATRIX& m2);

// The entity model table: per entity type, levels of detail 0 and 1.
const int kMaxEntityModels = 512;
const int kEntityModelLods = 2;

extern CD3DSkinnedMesh* pEntityModels[kMaxEntityModels][kEntityModelLods];
extern ID3DXEffect*     pEntityEffect;    // "data\shaders\entityrender.shader"
extern ID3DXEffect*     pRobotsEffect;    // "data\shaders\robots.shader"

// The entity vertex declaration: one stream of 80-byte vertices, the layout
// of SkinnedVertex, as the entity effect's shaders read it.
extern IDirect3DVertexDeclaration9* g_pEntityVertexDeclaration;
extern const D3DVERTEXELEMENT9      kEntityVertexElements[];

// Releases every mesh of the model table, the vertex declaration and the
// entity effect.
void ReleaseEntityModels();
// False, with the error "Failed to create GPU entity vertex declaration."
// reported, when the device cannot make it.
bool CreateEntityVertexDeclaration();

// The tread texture offset of the treaded vehicle being drawn, which the
// entity pass stores from its wheel spin before it draws the vehicle.
extern float g_TreadTextureOffset;

// The world matrix of the weapon in the hand of the character whose
// self-shadow map is drawn; the human pass stores it before the call.
extern D3DXMATRIX g_HeldWeaponMatrix;

// Milliseconds spent building meshes, reported by the entity model loader.
extern double g_TotalModelLoadTime;

// Where GenSelfShadowMap draws: the fields of the one self-shadow map of the
// game (the main-menu robot's, FirstPersonGunRobot of world/Robot.h). The
// pass makes the map and its top level on first use, sets the rendered flag
// and writes the light's texture matrix and the camera view it used.
struct SelfShadowTarget
{
    IDirect3DTexture9** m_ppShadowMap;       // 2048 x 2048 R32F render target
    IDirect3DSurface9** m_ppShadowMapSurf;   // its top level
    uint8_t*            m_pRendered;
    D3DXMATRIX*         m_pLightTexture;     // camera view inverse x light view x light projection
    D3DXMATRIX*         m_pCameraView;
};

// What the mesh draws ask of the world above them: the self-shadow map, and
// whether the main-menu city is being drawn (its light aims at a fixed
// point). The program fills the table (kGameSkinnedMeshServices); a test that
// wants other answers assigns a table of its own to g_SkinnedMeshServices and
// puts kGameSkinnedMeshServices back when it ends.
struct SkinnedMeshServices
{
    SelfShadowTarget (*m_pfnSelfShadowTarget)();
    bool             (*m_pfnIsMainMenuVisualization)();
};

extern SkinnedMeshServices       g_SkinnedMeshServices;
extern const SkinnedMeshServices kGameSkinnedMeshServices;
