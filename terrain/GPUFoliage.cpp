/*
 * Draws foliage markers as instanced meshes, one set of GPU pages per foliage type: an imposter
 * page drawn with the low mesh, a 3D page drawn with the high mesh, and a shadow page.
 * InitGPUFoliage fills the type table from the fixed rows, then builds each type's pages and
 * meshes and fills them once. RenderFoliageLow first runs RefreshFrame, which measures a slice of
 * marker distances to the camera and, at a set rate, sorts markers into each type's pages by
 * distance band. Each pass then rewrites a page with only the frustum-visible instances and draws
 * them. Physics bodies follow the markers near the camera, added one per call.
 */
#include "terrain/GPUFoliage.h"

#include "terrain/LandscapeRenderInputs.h"
#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainShadowMap.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineCore.h"
#include "engine/EngineTimer.h"
#include "models/D3DSkinnedMesh.h"
#include "models/TextureBank.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXEffect.h"

#include <algorithm>
#include <cmath>
#include <vector>

FoliageMarker                g_FoliageMarkers[kMaxFoliageMarkers];
int32_t                      g_FoliageMarkerCount = 0;
FoliageType                  g_FoliageTypes[kFoliageTypes];
// While set, UpdateFoliageInstances snaps every marker back to the ground height once
// kFoliageHeightResetIntervalMs has passed since the last reset.
bool                         g_FoliageHeightsChanged = false;
// So far in the past that the first reset is never held back by the interval.
double                       g_LastFoliageHeightReset = -1.0e30;
ID3DXEffect*                 g_pFoliageEffect = nullptr;
IDirect3DVertexDeclaration9* g_pFoliageDeclaration = nullptr;

namespace
{
    // The grass model gets its own techniques, no physics body, and no shadow, reflection or
    // cube-map 3D pass.
    const int kGrassModel = 2;
    const float kSwayReach = 0.014f;   // 0.012 x the length of (1, 0.6)
    // This model is drawn with depth writes off, never in shadow, post-process or reflection
    // passes, and gets no physics body.
    const int kNoDepthModel = 261;

    // A marker of the type at a distance below nearDistance goes to the 3D page, and one at or
    // beyond nearDistance but below farDistance goes to the imposter page. For example, with {
    // 256, 350, 1500 }, a marker at 200 is drawn in 3D, one at 800 as an imposter, and one at 1500
    // not at all.
    struct FoliageTypeRow
    {
        int     model;
        float   nearDistance;
        float   farDistance;
        uint8_t shadow;
        uint8_t cull;
    };
    // The row's position is the type index. Type 10 (model 261) lands in the imposter page only
    // for distances in [2000, 2001).
    const FoliageTypeRow kFoliageTypeRows[kFoliageTypes] = {
        { 238, 1000, 15000, 1, 1 }, { 239, 1000, 15000, 1, 1 }, { 243, 1000, 15000, 1, 1 },
        { 256, 350, 1500, 1, 1 },   { 257, 500, 1500, 1, 1 },   { 258, 500, 1500, 1, 1 },
        { 259, 500, 1500, 1, 1 },   { 241, 1500, 10000, 1, 1 }, { 242, 1500, 10000, 1, 1 },
        { 260, 500, 3000, 1, 1 },   { 261, 2000, 2001, 0, 1 },  { 262, 500, 1000, 1, 1 },
        { 240, 1500, 3000, 1, 1 },  { 2, 200, 1000, 0, 0 },
    };

    // Stream 0 is the 48-byte model vertex. Stream 1 is the instance: a float4 at offset 0 and a
    // float1 at 16, matching the five floats MakeInstance writes.
    const D3DVERTEXELEMENT9 kFoliageElements[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
        { 0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
        { 0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0 },
        { 1, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
        { 1, 16, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2 },
        D3DDECL_END(),
    };

    // Indexed like g_FoliageMarkers. A non-null slot pairs with a bodyHandle of index + 1.
    btRigidBody* s_Bodies[kMaxFoliageMarkers];
    // Where the next distance slice starts. It wraps to 0 once it reaches the marker count.
    int          s_DistanceCursor = 0;

    // Nulls the pointer after Release, so releasing twice (for example, DeleteGPUFoliage after
    // ReleaseType) releases once.
    template <typename T>
    void ReleaseAndClear(T*& p)
    {
        if (p)
        {
            p->Release();
            p = nullptr;
        }
    }

    // Only the low 16 bits of entityModel name the entity model.
    int ModelOf(int type)
    {
        return g_FoliageTypes[type].entityModel & 0xFFFF;
    }

    // Null for a model index outside 1..kMaxEntityModels-1 or a mesh with no source vertices.
    // Level 0 is the high mesh, level 1 the low.
    const CD3DSkinnedMesh* Model(int model, int lod)
    {
        if (model <= 0 || model >= kMaxEntityModels)
            return nullptr;
        const CD3DSkinnedMesh* mesh = pEntityModels[model][lod];
        return mesh != nullptr && !mesh->m_SourceVertices.empty() ? mesh : nullptr;
    }

    // Clamped so a bad count never walks past the marker array.
    int MarkerCount()
    {
        return std::clamp(g_FoliageMarkerCount, 0, kMaxFoliageMarkers);
    }

    FoliageInstance MakeInstance(const FoliageMarker& m)
    {
        return FoliageInstance{ m.x, m.y, m.z, m.typeValue, m.angle };
    }

    // A negative result means the page could not be locked. The count becomes 0, so nothing is
    // drawn from that page until the next successful write.
    int32_t WritePage(IDirect3DVertexBuffer9* page, const std::vector<FoliageInstance>& instances)
    {
        const int32_t count = WriteInstancePage(page, instances);
        if (count >= 0)
            return count;
        g_Console.Printf("ERROR! Unable to lock a foliage instance page!");
        return 0;
    }

    // Each page holds its instance limit times the instance size. It stops at the first failure,
    // and the pages already made are freed by InitType through ReleaseType.
    bool CreatePages(IDirect3DDevice9* device, FoliageType* t)
    {
        const struct
        {
            IDirect3DVertexBuffer9** page;
            uint32_t                 instances;
            const char*              failure;
        } kPages[] = {
            { &t->imposterPage, kMaxFoliageMarkers, "Failed to create imposter foliage data buffer page." },
            { &t->page3D, kMaxFoliage3DInstances, "Failed to create 3D foliage data buffer page." },
            { &t->shadowPage, kMaxFoliageShadowInstances, "Failed to create shadow foliage data buffer page." },
        };
        for (const auto& p : kPages)
            if ((*p.page = CreateInstancePage(device, p.instances * sizeof(FoliageInstance))) == nullptr)
            {
                g_Console.Printf("%s", p.failure);
                return false;
            }
        return true;
    }

    // Scales the model's vertices by kFoliageScale. The indices flag reports whether the index
    // buffer, rather than the vertex buffer, failed.
    bool CreateMesh(IDirect3DDevice9* device, const CD3DSkinnedMesh& model, InstancedModelMesh* mesh, bool high)
    {
        std::vector<InstancedModelVertex> vertices;
        BuildInstancedModelVertices(model, kFoliageScale, &vertices);
        bool indices = false;
        if (CreateInstancedModelMesh(device, vertices, mesh, &indices))
        {
            // The trees bend in the wind by up to 1.2 % of a point's height
            // along x and 0.6 of that along z (the shader's sway): their
            // reach for the passes' culling takes the bend in.
            mesh->radius += kSwayReach * std::max(mesh->top, 0.0f);
            return true;
        }
        if (high)
            g_Console.Printf(indices ? "Failed to create high 3D foliage render 3D index buffer."
                                     : "Failed to create high 3D foliage render 3D vertex buffer.");
        else
            g_Console.Printf(indices ? "Failed to create low 3D foliage render 3D index buffer."
                                     : "Failed to create low 3D foliage render 3D vertex buffer.");
        return false;
    }

    // Empties a type's pages, meshes, counts and instance lists. Its enabled flag and table values
    // stay as they are.
    void ReleaseType(FoliageType* t)
    {
        ReleaseAndClear(t->imposterPage);
        ReleaseAndClear(t->page3D);
        ReleaseAndClear(t->shadowPage);
        ReleaseInstancedModelMesh(&t->model);
        ReleaseInstancedModelMesh(&t->imposter);
        t->imposterCount = t->count3D = t->shadowCount = 0;
        t->imposterInstances.clear();
        t->instances3D.clear();
        t->shadowInstances.clear();
    }

    // Both levels of the model are needed. Any failure frees whatever was built, so enabled keeps
    // the 0 that FillFoliageTypeTable gave it and the passes skip the type.
    void InitType(IDirect3DDevice9* device, int type)
    {
        FoliageType& t = g_FoliageTypes[type];
        const CD3DSkinnedMesh* high = Model(ModelOf(type), 0);
        const CD3DSkinnedMesh* low = Model(ModelOf(type), 1);
        if (high == nullptr || low == nullptr)
            return g_Console.Printf("Error! Invalid foliage model! (type %d)", type);
        // The imposter scale comes from the high mesh's radius times the foliage scale.
        t.imposterScale = high->m_fRadius * kFoliageScale;
        if (!CreatePages(device, &t) || !CreateMesh(device, *high, &t.model, true) ||
            !CreateMesh(device, *low, &t.imposter, false))
            return ReleaseType(&t);
        t.enabled = 1;
        FillFoliageInstanceBuffer(type);
    }

    // Map slots 0, 1 and 2 feed the colour, normal and specular textures in DrawInstances. A
    // negative texture id gives a null texture.
    IDirect3DTexture9* ModelMap(int type, int lod, int map)
    {
        const CD3DSkinnedMesh* mesh = Model(ModelOf(type), lod);
        if (mesh == nullptr || mesh->m_TextureIds[0][map] < 0)
            return nullptr;
        return g_TextureBank.GetTexture(mesh->m_TextureIds[0][map], -1, false, 0);
    }

    // Constants shared by every type in a pass. The eye is the negated engine view position, and
    // both shadow-map slots receive the same self-shadow map.
    void SetSharedParameters(ID3DXEffect* e, const D3DXMATRIX& viewProjection)
    {
        D3DXMATRIX inverseView;
        D3DXMatrixInverse(&inverseView, nullptr, &g_matView);
        const SkyLighting& sky = g_Sky.m_Lighting;
        const D3DXVECTOR3 eye = -g_pEngineCore->m_vViewPosition;
        const D3DXVECTOR4 camera(eye.x, eye.y, eye.z, 1.0f);
        const D3DXVECTOR4 fog(sky.fog.r, sky.fog.g, sky.fog.b, 1.0f);
        const D3DXVECTOR4 ambient(sky.ambient.r, sky.ambient.g, sky.ambient.b, 1.0f);
        const D3DXVECTOR4 windows(1.0f, 0.85f, 0.55f, 1.0f);
        e->SetMatrix("g_mInverseViewMatrix", &inverseView);
        e->SetMatrix("g_mWorldViewProjection", &viewProjection);
        e->SetVector("g_FogColor", &fog);
        e->SetVector("g_AmbientColor", &ambient);
        e->SetMatrix("g_mShadowWorldViewProj", &g_GlobalLightViewProjection);
        e->SetMatrix("g_mShadowWorldViewProj2", &g_NearLightViewProjection);
        e->SetVector("g_CameraPosition", &camera);
        e->SetFloat("g_FogCutoffDistance", sky.fogDistance);
        e->SetFloat("g_FoliageScale", kFoliageScale);
        e->SetFloat("gWaterHeight", kFoliageGroundHeight);
        // Seconds scaled by world speed. For example, 5000 ms at speed 2 gives 10.
        e->SetFloat("gTime", static_cast<float>(GetTimerTime() * 0.001 * g_LandscapeRenderInputs.worldSpeed));
        e->SetFloat("gSnowBlendValue", g_LandscapeRenderInputs.snowAmount);
        e->SetVector("gNightWindowColor", &windows);
        e->SetVector("g_SunVector", &g_Terrain.m_LightDir);
        e->SetTexture("g_GlobalShadowMap", g_pSelfShadowMap);
        e->SetTexture("g_LocalShadowMap", g_pSelfShadowMap);
        e->SetTexture("g_ProjectedTexture", g_pEngineCore->m_pProjectedLightingTexture);
        e->SetTexture("g_CubeMapTexture", g_pEngineCore->m_pEnvironmentCubeMap);
    }

    // The page rewritten with the placed instances inside the frustum of the
    // pass's view-projection; their count.
    int32_t WriteVisible(IDirect3DVertexBuffer9* page, const std::vector<FoliageInstance>& placed,
                         const InstancedModelMesh& mesh, const D3DXMATRIX& viewProjection)
    {
        // Kept across calls so its storage is reused rather than reallocated each pass.
        static std::vector<FoliageInstance> visible;
        D3DXPLANE frustum[kTerrainFrustumPlanes];
        ExtractFrustumPlanes(viewProjection, frustum);
        const int32_t count = WriteVisibleInstances(page, placed, mesh, frustum, &visible);
        if (count >= 0)
            return count;
        g_Console.Printf("ERROR! Unable to lock a foliage instance page!");
        return 0;
    }

    // Stream 0 repeats the mesh once per instance through the indexed-data frequency, while stream
    // 1 advances one instance per repetition. ResetInstanceStreams restores the streams afterwards
    // so later plain draws are not instanced.
    void DrawInstances(IDirect3DDevice9* device, ID3DXEffect* e, const char* technique, int type, int lod,
                       const InstancedModelMesh& mesh, IDirect3DVertexBuffer9* page, int32_t instances, uint32_t cull)
    {
        // No visible instance means no technique, textures or streams are touched.
        if (instances < 1)
            return;
        if (FAILED(e->SetTechnique(technique)))
            return g_Console.Printf("ERROR! GPUFoliage::[No technique '%s']", technique);
        e->SetTexture("g_FoliageTexture", ModelMap(type, lod, 0));
        e->SetTexture("g_FoliageNormalMap", ModelMap(type, lod, 1));
        e->SetTexture("g_FoliageSpecularMap", ModelMap(type, lod, 2));
        e->SetFloat("g_FoliageImposterScale", g_FoliageTypes[type].imposterScale);
        device->SetVertexDeclaration(g_pFoliageDeclaration);
        device->SetStreamSource(0, mesh.vertices, 0, sizeof(InstancedModelVertex));
        device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | static_cast<uint32_t>(instances));
        device->SetStreamSource(1, page, 0, sizeof(FoliageInstance));
        device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1u);
        device->SetIndices(mesh.indices);
        const bool noDepth = ModelOf(type) == kNoDepthModel;
        uint32_t passes = 0;
        e->Begin(&passes, 0);
        for (uint32_t p = 0; p < passes; ++p)
        {
            e->BeginPass(p);
            // Set inside each pass, after BeginPass, so the type's cull mode is the one in force
            // even if the pass sets its own.
            device->SetRenderState(D3DRS_CULLMODE, cull);
            if (noDepth)
                device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
            // Drawn as mesh.count / 3 triangles. For example, 900 indices draw 300 triangles.
            if (FAILED(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<uint32_t>(mesh.count), 0,
                                                    static_cast<uint32_t>(mesh.count / 3))))
                g_Console.Printf("ERROR! Unable to draw the foliage of type %d!", type);
            // Depth writes are turned back on within the same pass, so later draws write depth
            // again.
            if (noDepth)
                device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
            e->EndPass();
        }
        e->End();
        ResetInstanceStreams(device);
    }

    // Measures a share of the markers each frame, at least one. For example, 200 markers at 0.1
    // measure 20 per frame, covering all of them every 10 frames. Each enabled type is refreshed
    // once its last refresh is more than the update rate old.
    void RefreshFrame(double now)
    {
        const D3DXVECTOR3 eye = -g_pEngineCore->m_vViewPosition;
        const int n = std::max(1, static_cast<int>(static_cast<float>(MarkerCount()) *
                                                   gv_foliage_percent_update_per_frame));
        UpdateFoliageMarkerDistances(n, eye);
        for (int type = 0; type < kFoliageTypes; ++type)
        {
            FoliageType& t = g_FoliageTypes[type];
            // The comparison is strict, so a gap exactly equal to the rate waits another frame.
            if (!t.enabled || now - t.lastRefreshTime <= gv_foliage_vb_update_rate_ms)
                continue;
            UpdateFoliageInstances(type);
            if (t.page3D)
                FillFoliage3DInstances(type);
            if (t.shadowPage)
                FillFoliageShadowInstances(type);
            t.lastRefreshTime = now;
        }
    }

    // The rotation passed is built from the sine and cosine of half the negated marker angle, and
    // the body is scaled by kFoliageScale on each axis.
    btRigidBody* AddPhysicsBody(const FoliageMarker& m, int model)
    {
        const float half = -m.angle * 0.5f;
        return CHavok::AddPropBody(1, model, -1, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, true, kFoliageScale, kFoliageScale,
                                   kFoliageScale, 0.05f, -1, m.x, m.y, m.z, 1.0f, 0.0f, sinf(half), 0.0f, cosf(half));
    }

    // With no physics world nothing is removed, though the caller still clears its slot.
    void RemovePhysicsBody(btRigidBody* body)
    {
        if (CHavok::m_pWorld != nullptr)
            CHavok::RemoveBody(body);
    }
}

// The default routes bodies to the physics world. Code that wants other behaviour can replace
// g_FoliageBodyServices.
const FoliageBodyServices kPhysicsFoliageBodyServices = { &AddPhysicsBody, &RemovePhysicsBody };
FoliageBodyServices       g_FoliageBodyServices = kPhysicsFoliageBodyServices;

// Frees each type's GPU resources before resetting it to its table row. The very old
// lastRefreshTime makes the first RefreshFrame refresh every enabled type.
void FillFoliageTypeTable()
{
    for (int type = 0; type < kFoliageTypes; ++type)
    {
        FoliageType& t = g_FoliageTypes[type];
        ReleaseType(&t);
        t = FoliageType{};
        const FoliageTypeRow& row = kFoliageTypeRows[type];
        t.entityModel = row.model;
        t.nearDistance = row.nearDistance;
        t.farDistance = row.farDistance;
        t.shadow = row.shadow;
        t.cull = row.cull;
        t.imposterScale = 1.0f;
        t.lastRefreshTime = -1.0e30;
    }
}

// Deletes first so a repeated init does not leak. The table is filled even without a device. When
// the effect or declaration fails, the types are still built, but the render passes return early.
void InitGPUFoliage()
{
    DeleteGPUFoliage();
    g_Console.Printf("InitGPUFoliage::Setting up foliage system for %d types of foliage. %d MAX MARKERS. MEM USAGE = "
                     "(%0.1fKB VERTEX BUFFERS)(%0.1fKB MARKERS).",
                     kFoliageTypes, kMaxFoliageMarkers, 17920.0, 2560.0);
    FillFoliageTypeTable();
    IDirect3DDevice9* device = g_pEngineCore->m_D3D.m_pDevice;
    if (device == nullptr)
        return;
    g_pEngineCore->m_Package.LoadEffect("data\\shaders\\GPUFoliage.shader", &g_pFoliageEffect);
    if (g_pFoliageEffect == nullptr)
        g_Console.Printf("ERROR! Unable to load the effect 'data\\shaders\\GPUFoliage.shader'; nothing of it is drawn");
    if (FAILED(device->CreateVertexDeclaration(kFoliageElements, &g_pFoliageDeclaration)))
        g_Console.Printf("ERROR! Failed to create the foliage vertex declaration!");
    for (int type = 0; type < kFoliageTypes; ++type)
        InitType(device, type);
}

// Leaves the table values in place, so only resources and the enabled flags are cleared.
void DeleteGPUFoliage()
{
    g_Console.Printf("Deleting GPU Foliage.");
    ReleaseAndClear(g_pFoliageEffect);
    ReleaseAndClear(g_pFoliageDeclaration);
    for (FoliageType& t : g_FoliageTypes)
    {
        ReleaseType(&t);
        t.enabled = 0;
    }
}

// The first filling takes every counted marker in index order, whatever its type or distance. The
// 3D and shadow lists are the first markers up to their limits, and the refresh steps later
// replace all three lists. A type outside the table is ignored.
void FillFoliageInstanceBuffer(int type)
{
    if (type < 0 || type >= kFoliageTypes)
        return;
    FoliageType& t = g_FoliageTypes[type];
    const int count = MarkerCount();
    std::vector<FoliageInstance> all;
    for (int i = 0; i < count; ++i)
        all.push_back(MakeInstance(g_FoliageMarkers[i]));
    // Copies the first min(n, size) instances.
    auto first = [&all](size_t n) { return std::vector<FoliageInstance>(all.begin(), all.begin() + std::min(n, all.size())); };
    t.instances3D = first(kMaxFoliage3DInstances);
    t.shadowInstances = first(kMaxFoliageShadowInstances);
    t.imposterCount = WritePage(t.imposterPage, all);
    t.count3D = WritePage(t.page3D, t.instances3D);
    t.shadowCount = WritePage(t.shadowPage, t.shadowInstances);
    // Swapped in last, so the full list moves into imposterInstances without a copy.
    t.imposterInstances.swap(all);
}

void UpdateFoliageMarkerDistances(int count, const D3DXVECTOR3& eye)
{
    UpdateFoliageMarkerDistancesFrom(count, &eye, 1);
}

// Gives each marker in the slice its flat x-z distance to the nearest of the points. With no
// points it keeps kFoliageNoDistance. A count covering every marker restarts at 0. The slice end
// is bounded by the array, not the count: with 10 markers and a count of 4, the cursor goes 0, 4,
// 8, and the slice from 8 also measures slots 10 and 11 before wrapping to 0.
void UpdateFoliageMarkerDistancesFrom(int count, const D3DXVECTOR3* points, int pointCount)
{
    const int markers = MarkerCount();
    if (markers == 0)
        return;
    if (s_DistanceCursor >= markers || count >= markers)
        s_DistanceCursor = 0;
    const int end = std::min(s_DistanceCursor + count, kMaxFoliageMarkers);
    for (int i = s_DistanceCursor; i < end; ++i)
    {
        FoliageMarker& m = g_FoliageMarkers[i];
        float nearest = kFoliageNoDistance;
        for (int p = 0; p < pointCount; ++p)
        {
            const float dx = m.x - points[p].x, dz = m.z - points[p].z;
            nearest = std::min(nearest, sqrtf(dx * dx + dz * dz));
        }
        m.distance = nearest;
    }
    s_DistanceCursor += count;
    if (s_DistanceCursor >= markers)
        s_DistanceCursor = 0;
}

// Puts markers of the type whose distance lies in [nearDistance, farDistance) into the imposter
// page. Any pending height reset is applied first.
void UpdateFoliageInstances(int type)
{
    FoliageType& t = g_FoliageTypes[type];
    if (t.disabled || t.imposterPage == nullptr)
        return;
    if (g_FoliageHeightsChanged && GetTimerTime() - g_LastFoliageHeightReset >= kFoliageHeightResetIntervalMs)
        ResetFoliageMarkerHeights();
    std::vector<FoliageInstance> out;
    for (int i = 0, n = MarkerCount(); i < n; ++i)
    {
        const FoliageMarker& m = g_FoliageMarkers[i];
        if (m.type == type && m.distance >= t.nearDistance && m.distance < t.farDistance)
            out.push_back(MakeInstance(m));
    }
    t.imposterCount = WritePage(t.imposterPage, out);
    t.imposterInstances.swap(out);
}

// Every marker of the type has in3DPage cleared, then set only for those taken. Markers past the
// 3D limit keep 0 even when they are near.
void FillFoliage3DInstances(int type)
{
    FoliageType& t = g_FoliageTypes[type];
    if (t.disabled)
        return;
    std::vector<FoliageInstance> out;
    for (int i = 0, n = MarkerCount(); i < n; ++i)
    {
        FoliageMarker& m = g_FoliageMarkers[i];
        if (m.type != type)
            continue;
        m.in3DPage = 0;
        if (m.distance < t.nearDistance && !m.removed && out.size() < static_cast<size_t>(kMaxFoliage3DInstances))
        {
            out.push_back(MakeInstance(m));
            m.in3DPage = 1;
        }
    }
    t.count3D = WritePage(t.page3D, out);
    t.instances3D.swap(out);
}

// Only types whose shadow flag is set are filled. The first markers in index order within the
// shadow distance fill the page, not the nearest ones.
void FillFoliageShadowInstances(int type)
{
    FoliageType& t = g_FoliageTypes[type];
    if (t.disabled || !t.shadow)
        return;
    std::vector<FoliageInstance> out;
    for (int i = 0, n = MarkerCount(); i < n && out.size() < static_cast<size_t>(kMaxFoliageShadowInstances); ++i)
    {
        const FoliageMarker& m = g_FoliageMarkers[i];
        if (m.type == type && m.distance < kFoliageShadowDistance && !m.removed)
            out.push_back(MakeInstance(m));
    }
    t.shadowCount = WritePage(t.shadowPage, out);
    t.shadowInstances.swap(out);
}

// Resets every slot, including those past the count, then clears the flag and stamps the time the
// interval counts from.
void ResetFoliageMarkerHeights()
{
    for (FoliageMarker& m : g_FoliageMarkers)
        m.y = kFoliageGroundHeight;
    g_FoliageHeightsChanged = false;
    g_LastFoliageHeightReset = GetTimerTime();
}

bool GetFoliageMarkerRemoved(int index)
{
    return index >= 0 && index < kMaxFoliageMarkers && g_FoliageMarkers[index].removed != 0;
}

// Logs an out-of-range index. SetFoliageMarkerRemovedChecked ignores it silently.
void SetFoliageMarkerRemoved(int index)
{
    if (index < 0 || index >= kMaxFoliageMarkers)
        return g_Console.Printf("GPUFoliage::[Marker %d is not a foliage marker; nothing removed]", index);
    g_FoliageMarkers[index].removed = 1;
}

void SetFoliageMarkerRemovedChecked(int index)
{
    if (index >= 0 && index < kMaxFoliageMarkers)
        g_FoliageMarkers[index].removed = 1;
}

btRigidBody* GetFoliageMarkerBody(int index)
{
    return index >= 0 && index < kMaxFoliageMarkers ? s_Bodies[index] : nullptr;
}

// Clears the slot and the marker's bodyHandle only after the body service is handed the body.
void RemoveFoliageMarkerBody(int index)
{
    if (index < 0 || index >= kMaxFoliageMarkers || s_Bodies[index] == nullptr)
        return;
    g_FoliageBodyServices.m_pfnRemoveBody(s_Bodies[index]);
    s_Bodies[index] = nullptr;
    g_FoliageMarkers[index].bodyHandle = 0;
}

// The no-depth model is refused first, then grass gets only its high or post-process technique.
// For everything else the flags are tried in the order shadow, post-process, cube map, reflection.
// For example, shadow with cubeMap set on model 238 gives "Render3DFoliageShadow".
const char* GetFoliage3DTechnique(int model, bool shadow, bool postProcess, bool cubeMap, bool reflection)
{
    if (model == kNoDepthModel && (shadow || postProcess || reflection))
        return nullptr;
    if (model == kGrassModel)
    {
        if (shadow || reflection || cubeMap)
            return nullptr;
        return postProcess ? "RenderGrassPostProcess" : "RenderGrassHigh";
    }
    if (shadow)
        return "Render3DFoliageShadow";
    if (postProcess)
        return "RenderFoliagePostProcess";
    if (cubeMap)
        return "Render3DFoliageCubeMap";
    return reflection ? "Render3DFoliageReflection" : "Render3DFoliage";
}

// Refreshes the pages, then draws the imposter page of each type with the low mesh and level-1
// maps. When no world is loaded or the level is indoors, the refresh is skipped as well.
void RenderFoliageLow(CEngineCore* engine)
{
    const LandscapeRenderInputs& in = g_LandscapeRenderInputs;
    IDirect3DDevice9* device = engine ? engine->m_D3D.m_pDevice : nullptr;
    if (!in.worldLoaded || in.indoorLevel || g_pFoliageEffect == nullptr || device == nullptr)
        return;
    RefreshFrame(GetTimerTime());
    ID3DXEffect* e = g_pFoliageEffect;
    const D3DXMATRIX viewProjection = g_matView * g_matProjection;
    SetSharedParameters(e, viewProjection);
    for (int type = 0; type < kFoliageTypes; ++type)
    {
        const FoliageType& t = g_FoliageTypes[type];
        if (!t.enabled || t.imposterCount < 1 || t.imposter.vertices == nullptr)
            continue;
        const char* technique = ModelOf(type) == kGrassModel ? "RenderGrassLow" : "RenderFoliage";
        const int32_t count = WriteVisible(t.imposterPage, t.imposterInstances, t.imposter, viewProjection);
        DrawInstances(device, e, technique, type, 1, t.imposter, t.imposterPage, count,
                      t.cull ? D3DCULL_CCW : D3DCULL_NONE);
    }
}

// The shadow pass uses the near light's view-projection for both the shader constants and the
// culling. A reflection pass culls clockwise whatever the table says.
void RenderFoliage3D(CEngineCore* engine, uint8_t shadow, uint8_t postProcess, uint8_t cubeMap, uint8_t reflection)
{
    IDirect3DDevice9* device = engine ? engine->m_D3D.m_pDevice : nullptr;
    ID3DXEffect* e = g_pFoliageEffect;
    if (device == nullptr || e == nullptr || g_pFoliageDeclaration == nullptr)
        return;
    const D3DXMATRIX viewProjection = shadow ? g_NearLightViewProjection : g_matView * g_matProjection;
    SetSharedParameters(e, viewProjection);
    for (int type = 0; type < kFoliageTypes; ++type)
    {
        const FoliageType& t = g_FoliageTypes[type];
        const char* technique = GetFoliage3DTechnique(ModelOf(type), shadow, postProcess, cubeMap, reflection);
        if (!t.enabled || technique == nullptr)
            continue;
        IDirect3DVertexBuffer9* page = shadow ? t.shadowPage : t.page3D;
        const int32_t count = shadow ? t.shadowCount : t.count3D;
        if (page == nullptr || count < 1 || t.model.vertices == nullptr)
            continue;
        const uint32_t cull = reflection ? D3DCULL_CW : t.cull ? D3DCULL_CCW : D3DCULL_NONE;
        const int32_t visible = WriteVisible(page, shadow ? t.shadowInstances : t.instances3D, t.model, viewProjection);
        DrawInstances(device, e, technique, type, 0, t.model, page, visible, cull);
    }
}

// Creates at most one body per call, which spreads the cost over frames. Slots past the count or
// at or beyond the cutoff distance lose their bodies.
void SyncFoliagePhysicsBodies()
{
    bool created = false;
    const int count = MarkerCount();
    for (int i = 0; i < kMaxFoliageMarkers; ++i)
    {
        FoliageMarker& m = g_FoliageMarkers[i];
        const bool near = i < count && m.distance < gv_foliage_physics_cutoff_dist;
        m.nearCamera = near ? 1 : 0;
        if (!near)
        {
            RemoveFoliageMarkerBody(i);
            continue;
        }
        // A type outside the table gives model 0, which gets no body.
        const int model = m.type < kFoliageTypes ? ModelOf(m.type) : 0;
        if (s_Bodies[i] != nullptr || created || model == kGrassModel || model == kNoDepthModel || model <= 0)
            continue;
        s_Bodies[i] = g_FoliageBodyServices.m_pfnAddBody(m, model);
        // The handle is index + 1, so 0 always means no body.
        m.bodyHandle = s_Bodies[i] != nullptr ? static_cast<uint32_t>(i + 1) : 0;
        created = true;
    }
}

// Removes every slot's body, counted or not.
void RemoveFoliagePhysicsBodies()
{
    for (int i = 0; i < kMaxFoliageMarkers; ++i)
        RemoveFoliageMarkerBody(i);
}
