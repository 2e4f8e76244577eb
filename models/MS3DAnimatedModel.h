// models/MS3DAnimatedModel.h
//
// Crowds of simple animated humans drawn with hardware instancing. A
// CMS3DAnimatedModel is a MilkShape 3D model animated and skinned on the CPU:
// position keys follow cubic Hermite curves, rotation keys are slerped as
// quaternions, and a vertex is skinned by up to four joints. Every frame of
// its animation is baked into one vertex buffer of a human slot; per-instance
// buffers carry the position and heading of each human, and one draw shows a
// chosen frame for every instance. Key times are in frames.
//
// The game keeps one model on its own and a table of 16 human slots. A slot
// is filled by LoadAnimatedHuman: the model is read, bound to the entity type
// whose humans it draws, and every frame of its animation is baked into the
// slot's animation buffer (48-byte vertices, one run of triangle corners a
// frame; the index buffer counts them through, so a frame is drawn from its
// start index). Each frame UpdateInstancedAnimationBuffer advances the
// slot's clock and writes one 32-byte instance for every crowd-human entity
// render record (kind kCrowdHumanRecordKind) whose owner is a live entity of
// the slot's type (instance set 1: records with a team; set 0: the rest); RenderInstancedAnimatedHumans draws
// them all in one instanced draw with the entity effect, and
// RenderAnimatedHumans draws each human on its own. The slot's Direct3D
// resources are released (ReleaseAnimatedHumanResources) when the device
// goes. A buffer that cannot be created or locked leaves the slot empty and
// says so in the log; the game goes on.
//
// Lifetime: constructed before the game starts, destroyed at exit in reverse
// order. Threads: main thread only.
#pragma once

#include "models/MS3DXModel.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

class CMS3DAnimatedModel
{
public:
    // The file's vertex record with its extras.
    using Vertex = MS3DXVertex;

    struct Triangle
    {
        uint16_t flags;
        uint16_t vertexIndices[3];
        float    normals[3][3];
        float    u[3];
        float    v[3];
        float    extra[3];
        uint8_t  smoothingGroup;
        uint8_t  groupIndex;
    };

    using Group = MS3DXGroup;
    using Material = MS3DXMaterial;

    struct KeyTangent
    {
        float tangentIn[3];
        float tangentOut[3];
    };

    struct Joint : MS3DJointHeader
    {
        std::vector<MS3DKeyframe> rotationKeys;     // times in frames
        std::vector<MS3DKeyframe> positionKeys;     // times in frames
        std::vector<KeyTangent>   positionTangents; // one per position key
        std::vector<char>         comment;
        int32_t                   parentIndex;
        float                     colour[3];
        float                     restLocal[3][4];    // rest, relative to the parent
        float                     restGlobal[3][4];   // rest, in model space
        float                     currentLocal[3][4]; // current, relative to the parent
        float                     currentGlobal[3][4];// current, in model space
    };

    CMS3DAnimatedModel();
    virtual ~CMS3DAnimatedModel();

    void        Clear();                       // empty; 24 fps, 30 frames, time 1
    bool        LoadFile(const char* path);    // version 4 only
    void        EvaluateFrame(int32_t joint, float time);   // time in frames
    D3DXVECTOR3 TransformVertex(const Vertex* pVertex);
    D3DXVECTOR3 TransformNormal(const Vertex* pVertex, const D3DXVECTOR3& normal);

    std::vector<Vertex>   m_Vertices;
    std::vector<Triangle> m_Triangles;
    std::vector<Group>    m_Groups;
    std::vector<Material> m_Materials;
    float                 m_AnimationFPS = 24.0f;
    float                 m_CurrentTime = 1.0f;
    int32_t               m_TotalFrames = 30;
    std::vector<Joint>    m_Joints;
    std::vector<char>     m_Comment;
    float                 m_JointSize = 0.0f;
    int32_t               m_TransparencyMode = 0;
    float                 m_AlphaReference = 0.0f;

private:
    void        TakeRecords(const MS3DFileData& file);
    void        SetUpJoints();
    D3DXVECTOR3 Skin(const Vertex* pVertex, const D3DXVECTOR3& value, bool isPoint);
};

// One instance in vertex stream 1: the position (y lifted by 0.2) and the
// heading's 2x2 rotation.
struct HumanInstance
{
    float position[4];       // x, y + 0.2, z, 0
    float rotation[4];       // cos a, sin a, -sin a, cos a
};
static_assert(sizeof(HumanInstance) == 32, "instance stride");

// One vertex of a baked animation frame, vertex stream 0.
struct HumanAnimationVertex
{
    float position[3];
    float texCoord[2];
    float normal[3];
    float tangent[4];
};
static_assert(sizeof(HumanAnimationVertex) == 48, "animation vertex stride");

// A human slot: the model and its instance data. An entity's render record
// chooses which of the two instance sets it joins.
struct AnimatedHumanSlot
{
    static const int kInstanceSets = 2;
    static const int kMaxInstances = 255;          // one per entity render record

    CMS3DAnimatedModel      m_Model;
    int32_t                 m_InstanceCount[kInstanceSets] = {};
    float                   m_AnimationTime = 0.0f;
    int32_t                 m_NumFrames = 0;
    IDirect3DVertexBuffer9* m_pInstanceBuffer[kInstanceSets] = {};
    IDirect3DVertexBuffer9* m_pAnimationBuffer = nullptr;
    IDirect3DIndexBuffer9*  m_pIndexBuffer = nullptr;
    int32_t                 m_EntityType = -1;       // the humans this slot draws, -1 none
    int32_t                 m_VerticesPerFrame = 0;  // triangle corners of one baked frame
    D3DXVECTOR3             m_vBakeOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);   // added before the bake's scale
    HumanInstance           m_Instances[kInstanceSets][kMaxInstances] = {};  // last written, per set
};

const int   kMaxAnimatedHumans = 16;
const int32_t kCrowdHumanRecordKind = 6;        // an entity render record that places a crowd human
const int   kMaxAnimatedHumanFrames = 512;      // frames a slot bakes at most
const float kAnimatedHumanBakeScale = 0.1475f;  // model units to world units
const float kAnimatedHumanClockRate = 1.175f;   // frames advanced per unit of frame time
const int   kAnimatedHumanHeldSlot = 3;         // a slot whose clock stands at one frame
const float kAnimatedHumanHeldFrame = 40.0f;
const float kHumanShotAudibleDistance = 150.0f;

extern CMS3DAnimatedModel g_AnimatedHumanModel;
extern AnimatedHumanSlot  g_AnimatedHumans[kMaxAnimatedHumans];

// What the instanced humans read of the frame, and the effects a shot asks
// of the layers above (sound, particles, lights). The program fills the
// table (kGameAnimatedHumanServices, program/GameHooksDrawing.cpp); a test
// assigns its own and puts the game's back when it ends. A null shot-light
// entry means the scene has no transient lights.
struct AnimatedHumanScene
{
    D3DXMATRIX         view;
    D3DXMATRIX         projection;
    D3DXMATRIX         shadowViewProjection;   // the shadow pass's light matrix
    D3DXVECTOR3        cameraPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    IDirect3DTexture9* colourMap = nullptr;      // the humans' skin
    IDirect3DTexture9* fogOfWar = nullptr;       // the projected-lighting texture (red: light left); none dims nothing
    bool               lowShaderQuality = false; // gv_o_shader_quality 0
    bool               humansEnabled = true;     // gv_o_humans not 0

    AnimatedHumanScene();
};

struct AnimatedHumanServices
{
    void (*m_pfnReadScene)(AnimatedHumanScene* scene);
    void (*m_pfnPlay3DCue)(const char* cue, const D3DXVECTOR3& position);
    void (*m_pfnAddShotParticle)(const D3DXVECTOR3& position);
    void (*m_pfnAddShotLight)(const D3DXVECTOR3& position);
};

extern AnimatedHumanServices       g_AnimatedHumanServices;
extern const AnimatedHumanServices kGameAnimatedHumanServices;

// Reads the model into the slot, binds it to the entity type and bakes its
// frames; false (logged) when the file or a buffer fails, the slot then
// empty.
bool LoadAnimatedHuman(int32_t slot, const char* path, int32_t entityType);
// Bakes every frame of the slot's model into its animation and index
// buffers; false (logged) on a buffer failure.
bool BakeAnimatedHumanFrames(int32_t slot);

// Empties the slot's model and releases its four Direct3D resources.
void ReleaseAnimatedHumanResources(int32_t slot);

void UpdateInstancedAnimationBuffer(int32_t slot, int32_t set, float frameTime);
void RenderInstancedAnimatedHumans(int32_t slot, int32_t set, bool shadowPass);
void RenderAnimatedHumans(bool shadowPass);
void FireHumanLaserShot(const D3DXVECTOR3& position);
