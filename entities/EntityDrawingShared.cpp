// The helpers shared by the entity passes.
#include "entities/EntityDrawingShared.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "entities/EntityModels.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"

#include <algorithm>
#include <cmath>

// A type outside the description table gets the ordinary model scale instead of indexing past the
// table; only a described type whose physics type is human gets the larger scale.
float TypeModelScale(int32_t type)
{
    const bool described = type >= 0 && type < static_cast<int32_t>(g_EntityDescriptions.size());
    return described && g_EntityDescriptions[type].PhysicsType == kPhysicsHuman ? kHumanScale : kModelScale;
}

bool HasModel(int32_t model, int32_t lod)
{
    // Both indices are checked against the table bounds before the slot is read, so negative or
    // oversized model and level-of-detail numbers give false instead of reading outside
    // pEntityModels.
    return model >= 0 && model < kMaxEntityModels && lod >= 0 && lod < kEntityModelLods &&
           pEntityModels[model][lod] != nullptr;
}

CD3DSkinnedMesh* ModelMesh(int32_t model, int32_t lod)
{
    if (HasModel(model, lod))
        return pEntityModels[model][lod];
    // A miss logs one console line on every call, so a model that is missing while being drawn
    // each frame repeats the line each frame.
    g_Console.Printf("Error! (pEntityModels[%d][%d]) == NULL", model, lod);
    return nullptr;
}

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero-length vector cannot be divided by its length, so it yields straight up, (0, 1, 0),
    // instead of NaNs.
    return length > 0.0f ? D3DXVECTOR3(v.x / length, v.y / length, v.z / length) : D3DXVECTOR3(0.0f, 1.0f, 0.0f);
}

D3DXCOLOR RaisedAmbient(const D3DXCOLOR& ambient, float least)
{
    // Each channel is raised to at least `least` but never lowered; (0.1, 0.5, 0.2) with least 0.3
    // gives (0.3, 0.5, 0.3).
    return D3DXCOLOR(std::max(ambient.r, least), std::max(ambient.g, least), std::max(ambient.b, least), 1.0f);
}

D3DXVECTOR3 CashGlow(float hourOfDay)
{
    // Only y is non-zero: at hour 20 it is (20 - 16) * 0.03125 * 0.5 = 0.0625, and any hour up to
    // 16 gives zero.
    return D3DXVECTOR3(0.0f, std::max(hourOfDay - 16.0f, 0.0f) * 0.03125f * 0.5f, 0.0f);
}

void SetVector3(ID3DXEffect* fx, const char* name, const D3DXVECTOR3& v)
{
    const D3DXVECTOR4 value(v.x, v.y, v.z, 1.0f);
    fx->SetVector(name, &value);
}

void SetColour(ID3DXEffect* fx, const char* name, const D3DXCOLOR& c)
{
    const D3DXVECTOR4 value(c.r, c.g, c.b, c.a);
    fx->SetVector(name, &value);
}

void SetWorldMatrices(ID3DXEffect* fx, const D3DXMATRIX& world, const D3DXMATRIX& viewProjection,
                      const D3DXMATRIX& view)
{
    D3DXMATRIX inverse, inverseTranspose;
    // A singular world matrix, such as one with a zero scale, has no inverse; identity is used so
    // the inverse-transpose stays defined.
    if (!D3DXMatrixInverse(&inverse, nullptr, &world))
        D3DXMatrixIdentity(&inverse);
    D3DXMatrixTranspose(&inverseTranspose, &inverse);
    const D3DXMATRIX worldViewProjection = world * viewProjection;
    fx->SetMatrix("worldMatrix", &world);
    fx->SetMatrix("worldInverseTransposeMatrix", &inverseTranspose);
    fx->SetMatrix("worldViewProjectionMatrix", &worldViewProjection);
    fx->SetMatrix("viewMatrix", &view);
}

void RunEffectTechnique(ID3DXEffect* fx, const char* technique, const char* failure,
                        const std::function<void()>& draw)
{
    if (FAILED(fx->SetTechnique(technique)))
    {
        g_Console.Printf("%s", failure);
        return;
    }
    uint32_t passes = 0;
    if (FAILED(fx->Begin(&passes, 0)))
    {
        g_Console.Printf("%s", failure);
        return;
    }
    for (uint32_t pass = 0; pass < passes; ++pass)
    {
        // A pass that cannot begin is skipped without EndPass; End is reached only after Begin
        // succeeded, because both failures above return first.
        if (FAILED(fx->BeginPass(pass)))
            continue;
        draw();
        fx->EndPass();
    }
    fx->End();
}

void ReadEntityPassScene(EntityPassScene* scene)
{
    // Without a registered reader the scene is left exactly as the caller filled it.
    if (g_EntityDrawingServices.m_pfnReadScene)
        g_EntityDrawingServices.m_pfnReadScene(scene);
}

// The device is captured once, so the destructor restores on the same device it read from; with no
// device, neither the constructor nor the destructor touches any state.
CSavedVertexDeclaration::CSavedVertexDeclaration() : m_pDevice(g_pD3DDevice)
{
    if (!m_pDevice)
        return;
    // GetVertexDeclaration adds a reference to the declaration it returns, and the destructor
    // releases that reference after putting the declaration back.
    m_pDevice->GetVertexDeclaration(&m_pSaved);
    m_pDevice->SetVertexDeclaration(g_pEntityVertexDeclaration);
}

CSavedVertexDeclaration::~CSavedVertexDeclaration()
{
    if (!m_pDevice)
        return;
    m_pDevice->SetVertexDeclaration(m_pSaved);
    if (m_pSaved)
        m_pSaved->Release();
}
