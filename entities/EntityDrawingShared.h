// entities/EntityDrawingShared.h
//
// What the two entity passes and the render-to-texture draw share: the model
// scales, the mesh look-up with its error line, the effect value helpers, the
// technique runner and the vertex declaration they put back. Only the
// drawing files include it.
//
// Threads: main thread, inside the frame's render.
#pragma once

#include "entities/EntityDrawing.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <functional>

class CD3DSkinnedMesh;

const float kModelScale = 0.225f;    // every entity model
const float kHumanScale = 0.405f;    // types whose physics type is human
const float kShadowEpsilon = 0.0005f;

// 0.405 for a type described as human, else 0.225.
float TypeModelScale(int32_t type);
bool  HasModel(int32_t model, int32_t lod);
// The mesh, or null with "Error! (pEntityModels[%d][%d]) == NULL".
CD3DSkinnedMesh* ModelMesh(int32_t model, int32_t lod);

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v);
D3DXCOLOR   RaisedAmbient(const D3DXCOLOR& ambient, float least);   // alpha 1
// The cash pickup's glow: green that grows after hour 16.
D3DXVECTOR3 CashGlow(float hourOfDay);

void SetVector3(ID3DXEffect* fx, const char* name, const D3DXVECTOR3& v);   // w = 1
void SetColour(ID3DXEffect* fx, const char* name, const D3DXCOLOR& c);
// "worldMatrix", "worldInverseTransposeMatrix", "worldViewProjectionMatrix"
// (world x viewProjection) and "viewMatrix".
void SetWorldMatrices(ID3DXEffect* fx, const D3DXMATRIX& world, const D3DXMATRIX& viewProjection,
                      const D3DXMATRIX& view);

// Sets the technique and runs `draw` inside each of its passes; a technique
// that cannot be set logs `failure` and draws nothing.
void RunEffectTechnique(ID3DXEffect* fx, const char* technique, const char* failure,
                        const std::function<void()>& draw);

// The frame's state through the drawing services.
void ReadEntityPassScene(EntityPassScene* scene);

// Sets the entity vertex declaration for its lifetime and puts back the one
// it found.
class CSavedVertexDeclaration
{
public:
    CSavedVertexDeclaration();
    ~CSavedVertexDeclaration();
    CSavedVertexDeclaration(const CSavedVertexDeclaration&) = delete;
    CSavedVertexDeclaration& operator=(const CSavedVertexDeclaration&) = delete;

private:
    IDirect3DDevice9*            m_pDevice = nullptr;
    IDirect3DVertexDeclaration9* m_pSaved = nullptr;
};
