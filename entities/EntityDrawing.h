// entities/EntityDrawing.h
//
// The entity drawing passes. Two routines walk the entity table once per
// call and draw the entity models on the GPU: RenderAllGPUHumans draws the
// skinned humans (physics type 2) with their held weapon, using the entity
// effect; RenderAllGPUEntities draws everything else, using the robot
// effect. The HDR frame calls both, with the flags of each pass that needs
// entities: the near shadow map, the early depth pass, the world pass, the
// interior-light pass, the water reflection and the environment cube map;
// the GPU particles also call RenderAllGPUEntities for their height texture.
// All flags clear and no interior light (-1) is the main pass.
//
// The engine's RenderEntityToTexture draws one entity model into a texture
// (imposters, item views, projected textures) from one RenderToTextureRecord.
//
// Threads: main thread, inside the frame's render.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/system/Win32Types.h"

#include <cstdint>

void RenderAllGPUHumans(bool shadow, bool earlyDepth, bool reflection, int32_t interiorLight,
                        bool interiorPass, bool cubeMap);
void RenderAllGPUEntities(bool shadow, bool earlyDepth, bool reflection, int32_t interiorLight,
                          bool interiorPass, bool cubeMap, bool heightTexture);

// What CGameEngine::RenderEntityToTexture draws, and where.
struct RenderToTextureRecord
{
    IDirect3DTexture9* m_pTarget;           // null: the current render target
    int32_t            m_ModelType;
    int32_t            m_Lod;
    D3DXVECTOR3        m_vTranslation;
    D3DXVECTOR3        m_vLightDirection;
    RECT               m_Viewport;
    bool               m_bMirror;
    int32_t            m_EntitySlot;        // -1 none
    int32_t            m_ShadowSource;      // -1 none
    bool               m_bDetailed;
};
