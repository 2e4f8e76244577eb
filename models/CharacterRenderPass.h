// models/CharacterRenderPass.h
//
// The character render pass (RenderGPUCharacters) draws, once per rendered
// frame inside the scene's particle pass, the translucent geometry of the
// skinned entity models over the scene with the entity effect: the light
// shafts of the interior lights (each inside the light's occlusion query),
// the glass subsets of every visible non-human entity near the camera, and
// the effect volumes of the entity render records (gravitational fields,
// team base shields, objective outlines).
//
// The pass reads the scene's state for the frame from g_CharacterPassScene,
// which the scene renderer fills before it calls the pass: the camera, the
// flags of where the eye is, the sun, the shadow maps, the reference texture
// and the interior light list. The pass writes nothing back but the
// position and scale of outline records it draws.
//
// Device state: the pass saves the FVF and restores it, and leaves colour
// writes on all four channels, as it found them in a frame.
//
// Threads: main thread, between BeginScene and EndScene.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int kMaxInteriorLights = 128;

// One interior light as the pass reads it.
struct CharacterPassLight
{
    uint8_t          m_bActive = 0;
    uint8_t          m_bMirror = 0;
    int32_t          m_Owner = -1;          // entity slot, -1 none
    D3DXVECTOR3      m_vPosition;
    D3DXMATRIX       m_Orientation;
    uint8_t          m_bLightShaft = 0;
    IDirect3DQuery9* m_pQuery = nullptr;    // occlusion query, may be null
};

struct CharacterPassScene
{
    uint8_t                m_bUnderWater = 0;
    uint8_t                m_bInsideBuilding = 0;
    uint8_t                m_bWarRoom = 0;
    uint8_t                m_bInteriorRendering = 0;
    D3DXMATRIX             m_View;
    D3DXMATRIX             m_Projection;
    D3DXVECTOR3            m_vCameraPosition;
    D3DXVECTOR3            m_vSunDirection;     // towards the ground
    float                  m_fSunFactor = 0.0f; // 0 to 1
    IDirect3DTexture9*     m_pReferenceTexture = nullptr;
    IDirect3DTexture9*     m_pTerrainShadowTexture = nullptr;
    IDirect3DTexture9*     m_pNearShadowTexture = nullptr;
    IDirect3DCubeTexture9* m_pCubeMap = nullptr;
    CharacterPassLight     m_Lights[kMaxInteriorLights];
};

extern CharacterPassScene g_CharacterPassScene;

// What the pass asks of the layers above it: whether an interior cell is
// visible this frame (true for a negative or unknown cell), and the pose of
// a human it outlines, named by its owner slot (the human's own animation
// channels, clothing, position and joint matrices put on the effect; false
// when it could not be posed, and the pass then poses the body model
// itself). What the pass reads of the objects it draws comes through
// g_ModelOwnerServices (models/ModelOwner.h). The program fills the table
// (kGameCharacterRenderServices); a test that wants other answers assigns a
// table of its own to g_CharacterRenderServices and puts
// kGameCharacterRenderServices back when it ends.
struct CharacterRenderServices
{
    bool (*m_pfnIsCellVisible)(int cell);
    bool (*m_pfnPoseHuman)(int32_t humanSlot, ID3DXEffect* effect);
};

// The body model every human is drawn with, how often the pass poses it, and
// how many of its joint matrices reach the effect.
const int   kHumanBodyModel = 6;
const float kCharacterPassPoseRate = 60.0f;
const int   kMaxCharacterJoints = 36;

extern CharacterRenderServices       g_CharacterRenderServices;
extern const CharacterRenderServices kGameCharacterRenderServices;

void RenderGPUCharacters();
