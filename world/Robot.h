// world/Robot.h
//
// The robot renderer. A robot is a model assembled from up to 16 parts taken
// from the table of part models, with its own transforms and a self-shadow
// map. Behind the main menu the game draws one robot, FirstPersonGunRobot,
// whose first part is part model 29, the lit and self-shadowed city model
// ("data\models\MainMenuCity_LOD0.ms3d"), with the robot effect
// (pRobotsEffect, "data\shaders\robots.shader"). The skinned meshes also draw
// the general entity models with the robot effect, and the character
// self-shadow pass renders into FirstPersonGunRobot's shadow map. Four further
// robots are members of the world object.
//
// InitRobots creates the effect, the robot vertex declaration and the
// self-shadow map when the game is entered and after a device reset;
// ReleaseRobots releases them, every part model and every robot's buffers on
// device loss and at shutdown. LoadRobotParts loads the city model into a
// part model on the first main-menu frame after a release
// (world/MainMenuScene.h draws it).
//
// Failures: a device resource that cannot be made, or a city model that
// cannot be loaded, is logged once and the game goes on without the
// main-menu scene: InitRobots and LoadRobotParts never let a failure escape.
// A failed LoadRobotParts is remembered (g_RobotPartsFailed) until the next
// device reset, so the loading screen does not come back every frame. A
// model with more materials than a part model holds keeps its first
// kRobotPartMaterials and says so.
//
// The device resources are made through g_RobotResourceServices, so a test
// can make one of them fail; kDeviceRobotResourceServices asks the device.
//
// Threads: main thread only. Lifetime: the robots and the part table are
// static objects that live for the whole run; their device resources come
// and go with the device.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CGameEngine;
class CModel;

// The robot's pair of owned arrays.
struct RobotBuffers
{
    float*   m_pFirst = nullptr;
    float*   m_pSecond = nullptr;
    ~RobotBuffers()
    {
        delete[] m_pFirst;
        delete[] m_pSecond;
    }
};

const int kRobotParts = 16;
const int kMaxRobotPartModels = 128;
const int kRobotPartMaterials = 24;
const int kMainMenuCityPart = 29;
const int kRobotShadowMapSize = 2048;
const int kRobotLODLevelsReleased = 5;
const int kRobotBoneMatrices = 36;
const char kRobotEffectFile[] = "data\\shaders\\robots.shader";
// The robot effect's 56-byte vertex (position, texture coordinate 0, normal,
// tangent, texture coordinate 1), which its sprites and the crosshair share.
extern const D3DVERTEXELEMENT9 kRobotVertexElements[6];
const char kMainMenuCityModelFile[] = "data\\models\\MainMenuCity_LOD0.ms3d";

// One vertex of a part model's buffers (56 bytes). The second texture
// coordinate marks the vertices bound to the joints named "barrel" (x = 1)
// and "turret" (y = 1).
struct RobotVertex
{
    D3DXVECTOR3 m_vPosition;
    D3DXVECTOR2 m_TexCoord0;
    D3DXVECTOR3 m_vNormal;
    D3DXVECTOR4 m_vTangent;     // w: handedness
    D3DXVECTOR2 m_TexCoord1;
};
static_assert(sizeof(RobotVertex) == 56, "the robot vertex declaration's stride");

// One part slot of a robot.
struct RobotPartSlot
{
    int32_t     m_PartModel;      // index into g_RobotPartModels, -1 empty
    int32_t     m_SecondIndex;    // -1
    float       m_Angle;          // 180 at construction
    D3DXVECTOR3 m_vScale;         // 1, 1, 1 at construction
    D3DXMATRIX  m_Transform;      // identity at construction
};

class CRobot
{
public:
    CRobot();
    ~CRobot();   // ReleaseBuffers, and the owned buffers freed
    CRobot(const CRobot&) = delete;
    CRobot& operator=(const CRobot&) = delete;

    // Empties every part slot and frees the owned buffers; both world
    // spawns call it on the world's robots.
    void ReleaseParts();
    // Transforms back to identity; the shadow map texture and surface
    // released (on device loss and at the end).
    void ReleaseBuffers();
    // Back to play: full health, the spawn values, and a place near its
    // side's base (side 0 near base0, any other near base1), each offset
    // from a fresh rand().
    void Reset(const D3DXVECTOR3& base0, const D3DXVECTOR3& base1);
    // Renders the robot's parts into its own shadow map from the light
    // direction (world/MainMenuScene.cpp); only for a robot that is drawn.
    void RenderSelfShadow(const D3DXVECTOR3& lightDirection);

    RobotPartSlot      m_Parts[kRobotParts];
    RobotBuffers*      m_pBuffers;        // a pair of owned arrays
    int32_t            m_Owner;           // player slot, -1 none
    float              m_CameraDistance;
    D3DXVECTOR3        m_vPosition;
    float              m_Health[2];       // current and maximum
    uint8_t            m_bRendered;       // drawn this frame; the self-shadow map has been rendered
    D3DXMATRIX         m_matWorld;
    D3DXMATRIX         m_matRotation;
    D3DXMATRIX         m_matLightTexture; // camera view inverse x light view x light projection
    D3DXMATRIX         m_matCameraView;   // the camera view of the last self-shadow pass
    IDirect3DTexture9* m_pShadowMap;      // 2048 x 2048 R32F render target
    IDirect3DSurface9* m_pShadowMapSurf;  // its top level
    int32_t            m_Side;            // team side, 0 or 1
    D3DXVECTOR3        m_vSpawnVelocity;  // (0, 0, 0) after a reset
    D3DXVECTOR3        m_vSpawnScale;     // (1, 1, 1) after a reset
    int32_t            m_RespawnCounter;  // 1000 after a reset
    uint8_t            m_bActive;         // 1 after a reset
    uint8_t            m_bVisible;        // 1 after a reset
};

// One texture set of a part model's material.
struct RobotPartMaterial
{
    IDirect3DTexture9* m_pTextures[2];
    int32_t            m_BankIds[3];      // colour, normal, specular bank entries; -1 none
};

// One entry of the part model table.
struct RobotPartModel
{
    CModel*                 m_pModel;
    CModel*                 m_pLODModel;
    IDirect3DVertexBuffer9* m_pVertexBuffer;
    IDirect3DVertexBuffer9* m_pLODVertexBuffer;
    IDirect3DTexture9*      m_pTexture;
    RobotPartMaterial       m_Materials[kRobotPartMaterials];
    int32_t                 m_LODLevels[2];   // 5 after a release
    int32_t                 m_NumMaterials;   // materials loaded, at most kRobotPartMaterials
    int32_t                 m_NumTriangles;
    int32_t                 m_MaterialFirstTriangle[kRobotPartMaterials];   // into the vertex buffer, by material
    int32_t                 m_MaterialTriangles[kRobotPartMaterials];
    uint8_t                 m_MaterialIsSky[kRobotPartMaterials];          // the name holds "MainMenuSky"
};

// How the robots make their device resources.
struct RobotResourceServices
{
    HRESULT (*m_pfnCreateVertexDeclaration)(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out);
    HRESULT (*m_pfnCreateTexture)(uint32_t width, uint32_t height, uint32_t usage, D3DFORMAT format,
                                  IDirect3DTexture9** out);
    HRESULT (*m_pfnCreateVertexBuffer)(uint32_t bytes, IDirect3DVertexBuffer9** out);
};
extern RobotResourceServices       g_RobotResourceServices;
extern const RobotResourceServices kDeviceRobotResourceServices;

extern CRobot                       FirstPersonGunRobot;
extern RobotPartModel               g_RobotPartModels[kMaxRobotPartModels];
extern IDirect3DVertexDeclaration9* g_pRobotVertexDeclaration;
extern uint8_t                      g_MainMenuVisualization;   // set while the main-menu city is drawn
extern ID3DXEffect*                 pRobotsEffect;             // models/D3DSkinnedMesh.h
extern IDirect3DTexture9*           g_pRobotShadowMap;         // 2048 x 2048 R32F, from InitRobots
extern IDirect3DSurface9*           g_pRobotShadowMapSurface;
extern uint8_t                      g_RobotView;               // the robot view mode (a menu action)
extern int32_t                      g_LocalRobotIndex;         // -1 none
extern double                       g_MainMenuFade;            // falls by 0.75 a second while not below 0
extern double                       g_RobotPartsLoadTimes[2];  // ms, the last city load
extern uint8_t                      g_RobotPartsFailed;        // the city could not be loaded; kept until a reset
extern uint8_t                      g_MenuRobotsVisible;       // the menu robots are shown (1 at start)
extern double                       g_MenuRobotAnimationStart[2];   // ms, their two animation clocks

// The menus' robot scene: entering the main menu shows the robots and
// restarts both animation clocks; starting a game or the editor hides them
// and leaves the clocks as they were.
void SetMenuRobotsShown(bool shown);

// The robot effect with its light constants, the vertex declaration and the
// self-shadow map; each failure prints its own error, and clears the
// remembered load failure.
void InitRobots(CGameEngine* engine);
void ReleaseRobots();
// Loads the main-menu city model into a part model, builds its vertex
// buffers and registers its textures in the texture bank. False, logged and
// with the part model left empty, on any failure.
bool LoadRobotParts(RobotPartModel* part);
// Frees a part model's models, buffers and textures; its LOD levels become 5.
void ReleaseRobotPartModel(RobotPartModel* part);
// Binds "colorMapTexture", "normalMapTexture" and "specularMapTexture" of a
// material from the texture bank.
void SetRobotPartTextures(RobotPartModel* part, int32_t material, ID3DXEffect* effect);
