// CGameEngine::RenderEntityToTexture: one entity model drawn with the robot
// effect into a texture of the caller's (or into the current target), with
// the device's view and projection. The target, depth surface and viewport
// it finds are put back however the draw ends, and a target that cannot be
// taken or set draws nothing.
#include "entities/EntityDrawing.h"
#include "entities/EntityDrawingShared.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"

#include <string>

namespace
{
    // The device's target, depth surface and viewport, taken at construction
    // and put back (the taken surfaces released) at destruction.
    class CSavedTarget
    {
    public:
        // Direct3D 9 getters add a reference to each surface they return; the destructor sets
        // these surfaces back and then drops those references, leaving the device holding its own.
        explicit CSavedTarget(IDirect3DDevice9* device) : m_pDevice(device)
        {
            device->GetViewport(&m_Viewport);
            device->GetRenderTarget(0, &m_pTarget);
            device->GetDepthStencilSurface(&m_pDepth);
        }
        ~CSavedTarget()
        {
            // The viewport is set last because setting render target 0 in Direct3D 9 resets the
            // viewport to that target's full size, which would overwrite the saved one.
            m_pDevice->SetRenderTarget(0, m_pTarget);
            m_pDevice->SetDepthStencilSurface(m_pDepth);
            m_pDevice->SetViewport(&m_Viewport);
            // A getter that failed leaves its pointer null, so only surfaces actually taken are
            // released.
            if (m_pTarget)
                m_pTarget->Release();
            if (m_pDepth)
                m_pDepth->Release();
        }
        // A copy would release the same two surfaces a second time, so copying is removed.
        CSavedTarget(const CSavedTarget&) = delete;
        CSavedTarget& operator=(const CSavedTarget&) = delete;

    private:
        IDirect3DDevice9*  m_pDevice;
        D3DVIEWPORT9       m_Viewport = {};
        IDirect3DSurface9* m_pTarget = nullptr;
        IDirect3DSurface9* m_pDepth = nullptr;
    };

    // Takes the texture's top level as the target, with the projected-shadow
    // depth surface and the record's viewport, and clears it. False, logged,
    // at the first step that fails.
    bool BindTarget(IDirect3DDevice9* device, const RenderToTextureRecord& record, IDirect3DSurface9* depth)
    {
        // The level-0 surface comes with its own reference. It is released right after
        // SetRenderTarget, whether or not that call succeeds, because the device keeps its own
        // reference while the surface is the target.
        IDirect3DSurface9* surface = nullptr;
        if (FAILED(record.m_pTarget->GetSurfaceLevel(0, &surface)) || !surface)
        {
            g_Console.Printf("CGameEngine::[RenderEntityToTexture ERROR: Failed to get texture surface!]");
            return false;
        }
        const HRESULT set = device->SetRenderTarget(0, surface);
        surface->Release();
        if (FAILED(set))
        {
            g_Console.Printf("Error - CGameEngine::[textureSurf FAILED GetRenderTarget() in RenderEntityToTexture()]");
            return false;
        }
        if (FAILED(device->SetDepthStencilSurface(depth)))
        {
            g_Console.Printf("Error - CGameEngine::[m_pProjectedZBuffer FAILED SetDepthStencilSurface() in "
                             "RenderEntityToTexture()]");
            return false;
        }
        // The rect becomes a viewport origin and size with depth 0 to 1. For example, {left 0, top
        // 0, right 256, bottom 128} gives X 0, Y 0, width 256 and height 128.
        const RECT& r = record.m_Viewport;
        D3DVIEWPORT9 viewport = { static_cast<DWORD>(r.left), static_cast<DWORD>(r.top),
                                  static_cast<DWORD>(r.right - r.left), static_cast<DWORD>(r.bottom - r.top), 0.0f,
                                  1.0f };
        // An empty or inverted rect is rejected before SetViewport. Its negative width or height
        // would otherwise wrap to a huge DWORD.
        if (r.right <= r.left || r.bottom <= r.top || FAILED(device->SetViewport(&viewport)))
        {
            g_Console.Printf("Error - CGameEngine::[entityViewport FAILED SetViewport() in RenderEntityToTexture()]");
            return false;
        }
        // Clears colour to transparent black (alpha 0) and depth to 1, so only the model's pixels
        // cover the texture.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
        return true;
    }

    // The first match wins: detailed, then a shadow source other than -1, then a cash pickup with
    // no entity slot, then the plain pass. For example, a cash pickup with m_ShadowSource 3 gets
    // the NightShadow technique, not the glow.
    const char* ToTextureTechnique(const RenderToTextureRecord& record)
    {
        if (record.m_bDetailed)
            return "GPUDropshipRenderToTextureDetailed";
        if (record.m_ShadowSource != -1)
            return record.m_bMirror ? "GPUDropshipRenderToTextureNightShadowMirror"
                                    : "GPUDropshipRenderToTextureNightShadow";
        if (record.m_ModelType == ENTITY_TYPE_CASH_PICKUP && record.m_EntitySlot == -1)
            return "GPUDropshipGlow";
        return record.m_bMirror ? "GPUDropshipRenderToTextureNoSelfShadowMirror"
                                : "GPUDropshipRenderToTextureNoSelfShadow";
    }

    // Slot -1 or any slot outside the table gives null. A null entity counts as neither human nor
    // treaded below.
    CBaseEntity* EntityOf(int32_t slot)
    {
        return slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
    }

    void SetToTextureValues(ID3DXEffect* fx, IDirect3DDevice9* device, const RenderToTextureRecord& record,
                            const EntityPassScene& scene)
    {
        // Only a human physics type gets kHumanScale. Every other type, and a record with no
        // entity, gets kModelScale.
        CBaseEntity* e = EntityOf(record.m_EntitySlot);
        const bool human = e && e->GetPhysicsType() == kPhysicsHuman;
        SetVector3(fx, "gGPUCharacterTranslation", record.m_vTranslation);
        fx->SetFloat("fCharacterPreTransformMultScale", 1.0f);
        fx->SetFloat("fGPUCharacterScale", human ? kHumanScale : kModelScale);
        // The glow colour is chosen by calling ToTextureTechnique again, so it is set exactly when
        // the glow technique will run. Otherwise it is black.
        SetVector3(fx, "gLuminosityColor", ToTextureTechnique(record) == std::string("GPUDropshipGlow")
                                               ? CashGlow(scene.hourOfDay) : D3DXVECTOR3(0, 0, 0));
        const bool vehicle = e && e->GetPhysicsType() == kPhysicsTreaded;
        // Treaded vehicles are tinted with their entity colour. Everything else uses white.
        SetVector3(fx, "gUnitMarkerColor", vehicle ? D3DXVECTOR3(e->m_Color.r, e->m_Color.g, e->m_Color.b)
                                                   : D3DXVECTOR3(1, 1, 1));
        fx->SetBool("doCivilianShirtColoring", 0);
        fx->SetFloat("gSnowBlendValue", 0.0f);
        SetVector3(fx, "light.dir", Normalised(record.m_vLightDirection));
        SetColour(fx, "globalAmbient", RaisedAmbient(scene.ambient, 0.001f));
        SetColour(fx, "material.ambient", D3DXCOLOR(1, 1, 1, 1));
        SetColour(fx, "material.diffuse", D3DXCOLOR(1, 1, 1, 1));
        SetColour(fx, "material.emissive", D3DXCOLOR(0, 0, 0, 1));
        SetColour(fx, "material.specular", D3DXCOLOR(1, 1, 1, 1));
        fx->SetFloat("material.shininess", 32.0f);
        fx->SetVector("light.specular", &scene.specularColour);
        fx->SetTexture("selfShadowMapTexture", scene.defaultTexture);
        // Only the detailed technique gets the cube map, ambient light and the terrain and near
        // shadow textures.
        if (record.m_bDetailed)
        {
            fx->SetTexture("cubeMapTexture", scene.cubeMap);
            SetColour(fx, "light.ambient", scene.ambient);
            fx->SetTexture("ambientApetureLightingTexture", scene.terrainShadow);
            fx->SetTexture("DynamicLightingTexture", scene.nearShadow);
        }
        // View and projection come from the device's current transforms, not from the record. The
        // world matrix is a pure translation, so the model is placed at m_vTranslation without
        // rotation; its size comes from fGPUCharacterScale.
        D3DXMATRIX view, projection, world;
        device->GetTransform(D3DTS_VIEW, &view);
        device->GetTransform(D3DTS_PROJECTION, &projection);
        D3DXMatrixTranslation(&world, record.m_vTranslation.x, record.m_vTranslation.y, record.m_vTranslation.z);
        SetWorldMatrices(fx, world, view * projection, view);
    }
}

void CGameEngine::RenderEntityToTexture(const RenderToTextureRecord& record)
{
    ID3DXEffect* fx = pRobotsEffect;
    IDirect3DDevice9* device = g_pD3DDevice;
    // These checks run before anything is saved, so a missing model, effect or device returns with
    // nothing to restore.
    if (!HasModel(record.m_ModelType, record.m_Lod) || !fx || !device)
        return;
    CD3DSkinnedMesh* mesh = pEntityModels[record.m_ModelType][record.m_Lod];
    // The state is saved before binding, so a bind that fails part way, such as a target set but a
    // depth surface rejected, is still undone at the return.
    CSavedTarget saved(device);
    // With no target texture, the draw goes into whatever target is current, with no clear and
    // without the record's viewport.
    if (record.m_pTarget && !BindTarget(device, record, m_pProjectedZBuffer))
        return;
    EntityPassScene scene;
    ReadEntityPassScene(&scene);
    CSavedVertexDeclaration declaration;
    // Joints are posed with an identity root transform before the effect values are set and the
    // mesh is drawn.
    mesh->AnimateJoints(1.0f, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, record.m_EntitySlot, IdentityMatrix());
    SetToTextureValues(fx, device, record, scene);
    // The main pass draws the whole mesh under the technique chosen for the record.
    RunEffectTechnique(fx, ToTextureTechnique(record), "Error! Unable to SetTechnique() in RenderEntityToTexture()!",
                       [&] { mesh->Draw(0, 0, 1, 0, record.m_EntitySlot, 2, 0); });
    // Detailed records get a second pass after the main one. It draws only the subsets flagged as
    // glass, with the glass technique.
    if (record.m_bDetailed)
        RunEffectTechnique(fx, "GPUDropshipRenderToTextureGlass",
                           "Error! Unable to SetTechnique() in RenderEntityToTexture()!", [&] {
                               for (int32_t s = 0; s < mesh->GetNumSubsets(); ++s)
                                   if (mesh->m_Subsets[s].m_Glass)
                                       mesh->DrawMeshBasic(s);
                           });
}
