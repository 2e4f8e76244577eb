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
// device loss and at shutdown.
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
};

extern CRobot                       FirstPersonGunRobot;
extern RobotPartModel               g_RobotPartModels[kMaxRobotPartModels];
extern IDirect3DVertexDeclaration9* g_pRobotVertexDeclaration;
extern uint8_t                      g_MainMenuVisualization;   // set while the main-menu city is drawn

// The robot effect with its light constants, the vertex declaration and the
// self-shadow map; each failure prints its own error.
void InitRobots(CGameEngine* engine);
void ReleaseRobots();
// Loads the main-menu city model into a part model and registers its
// textures in the texture bank.
void LoadRobotParts(RobotPartModel* part);
// Binds "colorMapTexture", "normalMapTexture" and "specularMapTexture" of a
// material from the texture bank.
void SetRobotPartTextures(RobotPartModel* part, int32_t material, ID3DXEffect* effect);
