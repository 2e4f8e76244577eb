// render/SkyDome.h
//
// The sky dome, drawn first in the HDR frame with its own effect
// "data\shaders\skybox.shader". The dome's geometry lives in the engine's
// render groups, which the sky (terrain/Sky.h) fills every frame; this unit
// sets the effect's parameters and draws those groups with the technique of
// the hour: "NightSkydome" at night, "DaySkydomeDynamic" with the dynamic
// sky, "DaySkydome" otherwise, then the "BackgroundTexture" ring while an
// entity is controlled.
//
// One SkyRecord exists per HDR encoding mode; only the RGBE8 record (3) is
// ever initialised. A record owns its environment cube (the RGBE8 sky cube,
// kept for the effects that reflect the sky) and its effect; its device is
// not owned, and a record without one does nothing. A record whose effect
// failed to load counts as initialised but draws nothing.
//
// What the sky dome reads of the sky and the world each frame comes in
// g_SkyDomeInputs, filled by the program before the render step (this unit
// may not include the terrain headers).
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"

#include <cstdint>

struct SkyRecord
{
    IDirect3DCubeTexture9* m_pCubeTexture = nullptr;   // owned
    ID3DXEffect*           m_pEffect = nullptr;        // owned
    IDirect3DDevice9*      m_pDevice = nullptr;        // not owned; null: not initialised
};

const int kSkyRecordCount = 4;
extern SkyRecord g_SkyRecords[kSkyRecordCount];

// One render group the sky draws: its texture, vertex buffer and count.
struct SkyDomeGroup
{
    IDirect3DBaseTexture9*  texture = nullptr;
    IDirect3DVertexBuffer9* vertices = nullptr;
    int32_t                 vertexCount = 0;
};

struct SkyDomeInputs
{
    D3DXVECTOR4 skyColor = D3DXVECTOR4(0.4f, 0.6f, 0.9f, 1.0f);
    D3DXVECTOR4 fogColor = D3DXVECTOR4(0.7f, 0.75f, 0.8f, 1.0f);
    D3DXVECTOR4 cloudColor = D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f);
    D3DXVECTOR4 dynamicSkyColor = D3DXVECTOR4(0.4f, 0.6f, 0.9f, 1.0f);
    D3DXVECTOR3 sunPosition = D3DXVECTOR3(0.0f, -125.0f, 0.0f);
    float       daySkyFade = 1.0f;
    float       weatherOffset = 0.0f;
    float       lightningBlend = 0.0f;
    float       lightningRotation = 0.0f;
    float       rain = 0.0f, puddles = 0.0f, snow = 0.0f;   // the dynamic-weather factors
    int32_t     environment = 0;                             // 5 is night
    bool        dynamicSky = true;
    bool        controlledEntity = false;
    D3DXMATRIX  shadowLightMatrix;                           // the near shadow map's light matrix
    SkyDomeGroup dome;             // the sky-dome group: its texture is the cloud puffs
    SkyDomeGroup cloudScrolling;
    SkyDomeGroup rainScrolling;
    SkyDomeGroup background;
};
extern SkyDomeInputs g_SkyDomeInputs;

void InitSkyRecord(SkyRecord* record, IDirect3DCubeTexture9* cube, IDirect3DDevice9* device);   // takes the cube
void ResetSkyRecord(SkyRecord* record);
void LoseSkyRecord(SkyRecord* record);
void DestroySkyRecord(SkyRecord* record);
void SetSkyParameters(SkyRecord* record, const D3DXMATRIX& viewNoTranslationProjection);
void RenderSky(SkyRecord* record, const D3DXMATRIX& viewProjection);

// The technique of the hour.
const char* ChooseSkyTechnique(int32_t environment, bool dynamicSky);
