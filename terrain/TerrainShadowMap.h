// terrain/TerrainShadowMap.h
//
// The sun's shadow state that the terrain frame leaves for the shadow-map
// passes and the effects: the terrain self-shadow map (2048 x 2048, one R32F
// level, made on first use and kept for the whole run; the interior-light
// shadow pass draws into the same texture through CreateSelfShadowMap), the
// global and near light matrices and half the near shadow's radius.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"

const int kSelfShadowMapSize = 2048;

extern IDirect3DTexture9* g_pSelfShadowMap;
extern IDirect3DSurface9* g_pSelfShadowMapSurface;
extern D3DXMATRIX         g_GlobalLightViewProjection;
extern D3DXMATRIX         g_GlobalLightView;
extern D3DXMATRIX         g_NearLightViewProjection;
extern D3DXMATRIX         g_TerrainWorldViewProjection;
extern float              g_NearShadowHalfRadius;

// Makes the self-shadow map and its surface once; false (logged) when they
// cannot be made.
bool CreateSelfShadowMap(IDirect3DDevice9* device);
