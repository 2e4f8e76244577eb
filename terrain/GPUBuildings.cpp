/*
 * Draws the city's buildings as instanced meshes. Markers placed by AddBuildingMarker are grouped
 * by type. Each UpdateGPUBuildings call refreshes a tenth of their eye distances; once the refill
 * interval has passed, RefillType sorts each type's markers into low, high and shadow lists and
 * writes them to three instance pages. Each render pass culls a list against its frustum, rewrites
 * that page with the survivors, and draws the high or low mesh once per visible instance.
 * InitGPUBuildings must run after the device and entity models exist, since TypeModel reads
 * pEntityModels, and it releases any earlier setup first.
 */
#include "terrain/GPUBuildings.h"

#include "terrain/LandscapeRenderInputs.h"
#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainShadowMap.h"

#include "engine/Console.h"
#include "engine/EngineCore.h"
#include "models/D3DSkinnedMesh.h"
#include "models/TextureBank.h"
#include "platform/d3d9/D3DXEffect.h"

#include <algorithm>
#include <cmath>
#include <vector>

int32_t                      g_BuildingMarkerCount = 0;
bool                         g_BuildingsChanged = false;
BuildingTypeResources        g_BuildingTypes[kBuildingTypes];
ID3DXEffect*                 g_pBuildingEffect = nullptr;
IDirect3DVertexDeclaration9* g_pBuildingDeclaration = nullptr;

// The entity model for each building type. A 0 means the type has no building and is skipped;
// types 0 and 3 share model 188.
const int32_t kBuildingTypeModels[kBuildingTypes] = {
    188, 189, 193, 188, 190, 191, 197, 192, 236, 237, 194, 196, 195, 0, 0, 0,
};

namespace
{
    // Every marker sits at this height, which is also passed to the effect as the reflection
    // plane.
    const float   kGroundHeight = 1523.5f;
    const float   kWorldExtent = 25600.0f;
    const float   kLowAmbient = 0.2f;
    // Pi over 180.
    const float   kDegreesToRadians = 0.017453292f;
    // Each page has room for kMaxBuildingMarkers instances, the most any one list can hold.
    const uint32_t kPageBytes = kMaxBuildingMarkers * kBuildingInstanceBytes;

    // Stream 0 is the mesh vertex: position, uv, normal and colour, ending at byte 48. Stream 1 is
    // the instance: x, y, z and angle as TEXCOORD1, then the instance vector as TEXCOORD2, which
    // are the seven floats MakeInstance fills.
    const D3DVERTEXELEMENT9 kBuildingElements[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
        { 0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
        { 0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0 },
        { 1, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
        { 1, 16, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2 },
        D3DDECL_END(),
    };

    // Index of the first marker whose distance the next update refreshes.
    int    s_DistanceCursor = 0;
    // The eye passed to the last UpdateGPUBuildings call; distances use only its x and z.
    D3DXVECTOR3 s_Eye(0.0f, 0.0f, 0.0f);
    // Set far in the past so the first update after init refills at once.
    double s_LastRefill = -1.0e30;

    template <typename T>
    void ReleaseAndClear(T*& p)
    {
        if (p)
        {
            p->Release();
            p = nullptr;
        }
    }

    IDirect3DDevice9* Device()
    {
        return g_pEngineCore->m_D3D.m_pDevice;
    }

    const CD3DSkinnedMesh* TypeModel(int type, int lod)
    {
        const int model = kBuildingTypeModels[type];
        // A model id of 0 or one past the model table yields null, as does a mesh with no source
        // vertices.
        if (model <= 0 || model >= kMaxEntityModels)
            return nullptr;
        const CD3DSkinnedMesh* mesh = pEntityModels[model][lod];
        return mesh != nullptr && !mesh->m_SourceVertices.empty() ? mesh : nullptr;
    }

    BuildingInstance MakeInstance(const BuildingMarker& m)
    {
        BuildingInstance i = { m.x, m.y, m.z, m.angle,
                               { m.instanceVector.x, m.instanceVector.y, m.instanceVector.z } };
        return i;
    }

    // The count written, 0 when the page is missing or does not lock.
    int32_t WritePage(IDirect3DVertexBuffer9* page, const std::vector<BuildingInstance>& instances)
    {
        // A negative count means the page is missing or would not lock; it is logged and counted
        // as empty.
        const int32_t count = WriteInstancePage(page, instances);
        if (count >= 0)
            return count;
        g_Console.Printf("ERROR! Unable to lock a building instance page!");
        return 0;
    }

    void RefillType(int type)
    {
        BuildingTypeResources& r = g_BuildingTypes[type];
        const float high = GetBuildingHighDistance(type);
        // low holds the far markers, near holds the high-detail ones, and shadow holds every
        // marker of the type.
        std::vector<BuildingInstance> low, near, shadow;
        const int count = std::clamp(g_BuildingMarkerCount, 0, kMaxBuildingMarkers);
        for (int i = 0; i < count; ++i)
        {
            BuildingMarker& m = g_BuildingMarkers[i];
            if (m.type != type)
                continue;
            // Cleared first, so a marker left out of the high list this time no longer reads as
            // high.
            m.inHighSet = 0;
            shadow.push_back(MakeInstance(m));
            // The cut is per type: a marker 700 units away is low for most types but high for type
            // 12, whose cut is 1200.
            if (m.distance >= high)
                low.push_back(MakeInstance(m));
            else if (near.size() < static_cast<size_t>(kMaxHighBuildingInstances))
            {
                // Once the high list reaches kMaxHighBuildingInstances, further near markers join
                // neither the high nor the low list and appear only in the shadow list.
                near.push_back(MakeInstance(m));
                m.inHighSet = 1;
            }
        }
        // Pages are written before the swap, and the CPU lists are kept so each frame can cull
        // them and rewrite the pages.
        r.lowCount = WritePage(r.lowPage, low);
        r.highCount = WritePage(r.highPage, near);
        r.shadowCount = WritePage(r.shadowPage, shadow);
        r.lowInstances.swap(low);
        r.highInstances.swap(near);
        r.shadowInstances.swap(shadow);
    }

    int32_t WriteVisible(IDirect3DVertexBuffer9* page, const std::vector<BuildingInstance>& instances,
                         const InstancedModelMesh& mesh, const D3DXPLANE* frustum)
    {
        // A scratch list reused by every call so it is not reallocated; calls must not overlap.
        static std::vector<BuildingInstance> visible;
        const int32_t count = WriteVisibleInstances(page, instances, mesh, frustum, &visible);
        if (count >= 0)
            return count;
        g_Console.Printf("ERROR! Unable to lock a building instance page!");
        return 0;
    }

    bool CreatePages(IDirect3DDevice9* device, BuildingTypeResources* r)
    {
        const struct
        {
            IDirect3DVertexBuffer9** page;
            const char*              failure;
        } kPages[] = {
            { &r->lowPage, "Failed to create low building data buffer page." },
            { &r->highPage, "Failed to create high building data buffer page." },
            { &r->shadowPage, "Failed to create shadow building data buffer page." },
        };
        // Stops at the first failure and leaves the earlier pages created, for the caller to
        // release.
        for (const auto& p : kPages)
            if ((*p.page = CreateInstancePage(device, kPageBytes)) == nullptr)
            {
                g_Console.Printf("%s", p.failure);
                return false;
            }
        return true;
    }

    bool CreateMesh(IDirect3DDevice9* device, const CD3DSkinnedMesh& model, InstancedModelMesh* mesh,
                    const char* vertexFailure, const char* indexFailure)
    {
        std::vector<InstancedModelVertex> vertices;
        BuildInstancedModelVertices(model, kBuildingModelScale, &vertices);
        bool indices = false;
        // The flag tells whether the index buffer rather than the vertex buffer failed, and picks
        // the message.
        if (CreateInstancedModelMesh(device, vertices, mesh, &indices))
            return true;
        g_Console.Printf("%s", indices ? indexFailure : vertexFailure);
        return false;
    }

    void ReleaseType(BuildingTypeResources* r)
    {
        ReleaseAndClear(r->lowPage);
        ReleaseAndClear(r->highPage);
        ReleaseAndClear(r->shadowPage);
        ReleaseInstancedModelMesh(&r->high);
        ReleaseInstancedModelMesh(&r->low);
        // Counts and CPU lists are cleared too, so a released type draws nothing. Its null lowPage
        // also keeps updates and resets from refilling it.
        r->lowCount = r->highCount = r->shadowCount = 0;
        r->lowInstances.clear();
        r->highInstances.clear();
        r->shadowInstances.clear();
    }

    void InitType(IDirect3DDevice9* device, int type)
    {
        const CD3DSkinnedMesh* high = TypeModel(type, 0);
        const CD3DSkinnedMesh* low = TypeModel(type, 1);
        // Types with no model, such as the last three, are skipped without a message; a model
        // missing either LOD logs a warning below.
        if (kBuildingTypeModels[type] == 0)
            return;
        if (high == nullptr || low == nullptr)
            return g_Console.Printf("WARNING! Invalid building model! (type %d)", type);
        BuildingTypeResources& r = g_BuildingTypes[type];
        // Any failure releases everything the type had created, leaving its pages null.
        if (!CreatePages(device, &r) ||
            !CreateMesh(device, *high, &r.high, "Failed to create High building render vertex buffer.",
                        "Failed to create High building render index buffer.") ||
            !CreateMesh(device, *low, &r.low, "Failed to create Low building render vertex buffer.",
                        "Failed to create Low building render index buffer."))
            return ReleaseType(&r);
        // Fills the pages at once from the markers already placed.
        FillBuildingInstanceBuffers(type);
    }

    IDirect3DTexture9* ModelMap(int type, int lod, int map)
    {
        const CD3DSkinnedMesh* mesh = TypeModel(type, lod);
        // Map slots 0, 1 and 2 are the colour, normal and specular maps of the mesh's first
        // texture set; a negative id gives no texture.
        if (mesh == nullptr || mesh->m_TextureIds[0][map] < 0)
            return nullptr;
        return g_TextureBank.GetTexture(mesh->m_TextureIds[0][map], -1, false, 0);
    }

    // The view-projection a pass draws with: the light's for a shadow map,
    // else the current camera's.
    D3DXMATRIX PassViewProjection(const BuildingPass& pass)
    {
        if (pass.shadow)
            return pass.local == 0 ? g_GlobalLightViewProjection : g_NearLightViewProjection;
        return g_matView * g_matProjection;
    }

    void SetSharedParameters(ID3DXEffect* e, const BuildingPass& pass, bool high)
    {
        D3DXMATRIX viewProjection = PassViewProjection(pass), inverseView;
        D3DXMatrixInverse(&inverseView, nullptr, &g_matView);
        const SkyLighting& sky = g_Sky.m_Lighting;
        // The eye is the negated engine view position.
        const D3DXVECTOR3 eye = -g_pEngineCore->m_vViewPosition;
        const D3DXVECTOR4 camera(eye.x, eye.y, eye.z, 1.0f);
        const D3DXVECTOR4 fog(sky.fog.r, sky.fog.g, sky.fog.b, 1.0f);
        const D3DXVECTOR4 ambient(sky.ambient.r, sky.ambient.g, sky.ambient.b, 1.0f);
        const D3DXVECTOR4 windows(1.0f, 0.85f, 0.55f, 1.0f);
        const D3DXVECTOR4 sun = g_Terrain.m_LightDir;
        e->SetMatrix("g_mInverseViewMatrix", &inverseView);
        e->SetMatrix("g_mWorldViewProjection", &viewProjection);
        e->SetFloat("gFogCutoffInMeters", sky.fogDistance);
        e->SetVector("g_FogColor", &fog);
        e->SetVector("g_AmbientColor", &ambient);
        e->SetMatrix("g_mShadowWorldViewProj", &g_GlobalLightViewProjection);
        e->SetMatrix("g_mShadowWorldViewProj2", &g_NearLightViewProjection);
        e->SetVector("g_CameraPosition", &camera);
        e->SetFloat("gDaySkyFade", g_Sky.m_World.daySkyFade);
        e->SetFloat("reflectionPlaneYValue", kGroundHeight);
        e->SetFloat("g_GroundDebrisBlend", g_LandscapeRenderInputs.snowAmount);
        e->SetVector("gNightWindowColor", &windows);
        e->SetVector("g_SunVector", &sun);
        e->SetTexture("g_GlobalShadowMap", g_pSelfShadowMap);
        // The local shadow map is bound only for the high pass, using the same self-shadow map as
        // the global one.
        if (high)
            e->SetTexture("g_LocalShadowMap", g_pSelfShadowMap);
        e->SetTexture("ProjectedTexture", g_pEngineCore->m_pProjectedLightingTexture);
        e->SetTexture("cubeMapTexture", g_pEngineCore->m_pEnvironmentCubeMap);
    }

    void DrawType(IDirect3DDevice9* device, ID3DXEffect* e, int type, bool high, IDirect3DVertexBuffer9* page,
                  const std::vector<BuildingInstance>& placed, const D3DXPLANE* frustum)
    {
        const BuildingTypeResources& r = g_BuildingTypes[type];
        const InstancedModelMesh& mesh = high ? r.high : r.low;
        // Nothing is drawn for a missing page, an empty list, or a mesh with no vertex buffer or a
        // count below 3.
        if (page == nullptr || placed.empty() || mesh.vertices == nullptr || mesh.count < 3)
            return;
        // Culls the list against the frustum and rewrites the page with the survivors; if none are
        // visible, the texture binding and the draw are both skipped.
        const int32_t instances = WriteVisible(page, placed, mesh, frustum);
        if (instances < 1)
            return;
        const int lod = high ? 0 : 1;
        e->SetTexture("g_BuildingTexture", ModelMap(type, lod, 0));
        e->SetTexture("g_BuildingNormalMap", ModelMap(type, lod, 1));
        e->SetTexture("g_BuildingSpecularMap", ModelMap(type, lod, 2));
        e->SetFloat("g_fLowAmbient", kLowAmbient);
        // Effect parameters changed inside BeginPass reach the device only after CommitChanges.
        e->CommitChanges();
        if (!DrawInstancedMesh(device, mesh, page, kBuildingInstanceBytes, instances))
            g_Console.Printf("ERROR! Unable to draw the buildings of type %d!", type);
    }

    void RenderBuildings(const BuildingPass& pass, bool high)
    {
        IDirect3DDevice9* device = Device();
        ID3DXEffect* e = g_pBuildingEffect;
        if (device == nullptr || e == nullptr || g_pBuildingDeclaration == nullptr)
            return;
        SetSharedParameters(e, pass, high);
        D3DXPLANE frustum[kTerrainFrustumPlanes];
        // Culling uses the same view-projection as drawing, so shadow passes cull against the
        // light.
        ExtractFrustumPlanes(PassViewProjection(pass), frustum);
        const char* technique = GetBuildingTechnique(high, pass, g_LandscapeRenderInputs.night);
        // A missing technique ends the pass before Begin, so nothing of this LOD is drawn.
        if (FAILED(e->SetTechnique(technique)))
            return g_Console.Printf("ERROR! GPUBuildings::[No technique '%s']", technique);
        device->SetVertexDeclaration(g_pBuildingDeclaration);
        uint32_t passes = 0;
        e->Begin(&passes, 0);
        for (uint32_t p = 0; p < passes; ++p)
        {
            e->BeginPass(p);
            for (int type = 0; type < kBuildingTypes; ++type)
            {
                // High passes use the high list. Low shadow and height-texture passes use the
                // shadow list, which holds every marker of the type at any distance. Other low
                // passes use the far list.
                const BuildingTypeResources& r = g_BuildingTypes[type];
                if (high)
                    DrawType(device, e, type, true, r.highPage, r.highInstances, frustum);
                else if (pass.shadow || pass.heightTexture)
                    DrawType(device, e, type, false, r.shadowPage, r.shadowInstances, frustum);
                else
                    DrawType(device, e, type, false, r.lowPage, r.lowInstances, frustum);
            }
            e->EndPass();
        }
        e->End();
        ResetInstanceStreams(device);
    }
}

float GetBuildingHighDistance(int type)
{
    // Type 12 switches to low detail at 1200 units, every other type at 600.
    return type == 12 ? 1200.0f : 600.0f;
}

const char* GetBuildingTechnique(bool high, const BuildingPass& pass, bool night)
{
    // Flags are checked in this order, so a pass with both shadow and reflection set gets a shadow
    // technique. Reflection and height texture each use one technique for both levels, and night
    // changes only the high technique.
    if (pass.shadow)
        return high ? "RenderHighBuildingShadow" : "RenderLowBuildingShadow";
    if (pass.postProcess)
        return high ? "RenderHighBuildingPostProcess" : "RenderLowBuildingPostProcess";
    if (pass.cubeMap)
        return high ? "RenderHighBuildingCubeMap" : "RenderLowBuildingCubeMap";
    if (pass.reflection)
        return "RenderBuildingReflection";
    if (pass.heightTexture)
        return "RenderBuildingHeightTexture";
    if (high)
        return night ? "RenderHighBuildingNight" : "RenderHighBuilding";
    return "RenderLowBuilding";
}

void InitGPUBuildings()
{
    // Releases any earlier setup first, so a second init leaks nothing.
    ReleaseGPUBuildings();
    IDirect3DDevice9* device = Device();
    if (device == nullptr)
        return;
    g_Console.Printf("InitGPUBuildings::Setting up building system for %d types of buildings. %d MAX MARKERS. MEM "
                     "USAGE = (%0.1fKB VERTEX BUFFERS)(%0.1fKB MARKERS).",
                     kBuildingTypes, kMaxBuildingMarkers, 7168.0, 1920.0);
    g_pEngineCore->m_Package.LoadEffect("data\\shaders\\GPUBuildings.shader", &g_pBuildingEffect);
    // A missing effect is only logged: types are still built, and rendering returns early while
    // the effect is null.
    if (g_pBuildingEffect == nullptr)
        g_Console.Printf("ERROR! Unable to load the effect 'data\\shaders\\GPUBuildings.shader'; nothing of it is drawn");
    if (FAILED(device->CreateVertexDeclaration(kBuildingElements, &g_pBuildingDeclaration)))
        g_Console.Printf("ERROR! Failed to create the building vertex declaration!");
    for (int type = 0; type < kBuildingTypes; ++type)
        InitType(device, type);
    // Forces the next update to refill.
    s_LastRefill = -1.0e30;
}

void ReleaseGPUBuildings()
{
    ReleaseAndClear(g_pBuildingEffect);
    ReleaseAndClear(g_pBuildingDeclaration);
    for (BuildingTypeResources& r : g_BuildingTypes)
        ReleaseType(&r);
}

void AddBuildingMarker(float angleDegrees, int type, float x, float z)
{
    // Once kMaxBuildingMarkers markers exist, further markers are dropped silently.
    if (g_BuildingMarkerCount < 0 || g_BuildingMarkerCount >= kMaxBuildingMarkers)
        return;
    BuildingMarker& m = g_BuildingMarkers[g_BuildingMarkerCount++];
    m = BuildingMarker{};
    // x and z are clamped to ±25600, and y is fixed at ground height.
    m.x = std::clamp(x, -kWorldExtent, kWorldExtent);
    m.y = kGroundHeight;
    m.z = std::clamp(z, -kWorldExtent, kWorldExtent);
    // 90 degrees becomes about 1.5708 radians; the degree value is kept alongside.
    m.angle = angleDegrees * kDegreesToRadians;
    m.instanceVector = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    m.angleDegrees = angleDegrees;
    m.type = type;
    // Counts as high until the first refill sorts it.
    m.inHighSet = 1;
}

void FillBuildingInstanceBuffers(int type)
{
    if (type >= 0 && type < kBuildingTypes)
        RefillType(type);
}

void UpdateBuildingMarkerDistances(int first, int count)
{
    const D3DXVECTOR3& eye = s_Eye;
    // The range is clipped to [max(first, 0), min(first + count, kMaxBuildingMarkers)). Distance
    // is horizontal, from the eye's x and z only.
    const int end = std::min(first + count, kMaxBuildingMarkers);
    for (int i = std::max(first, 0); i < end; ++i)
    {
        BuildingMarker& m = g_BuildingMarkers[i];
        m.distance = sqrtf((m.x - eye.x) * (m.x - eye.x) + (m.z - eye.z) * (m.z - eye.z));
    }
}

void UpdateGPUBuildings(const D3DXVECTOR3& eye, double now)
{
    s_Eye = eye;
    const int count = std::clamp(g_BuildingMarkerCount, 0, kMaxBuildingMarkers);
    // A tenth of the markers per call, at least one. With 250 markers n is 25, the cursor steps 0,
    // 25, ... 225 and then wraps, so every distance is fresh after ten calls.
    const int n = std::max(1, count / 10);
    if (s_DistanceCursor >= count)
        s_DistanceCursor = 0;
    UpdateBuildingMarkerDistances(s_DistanceCursor, n);
    s_DistanceCursor += n;
    if (s_DistanceCursor >= count)
        s_DistanceCursor = 0;
    // Refills at most once per kBuildingRefillMs, while distances keep updating in between.
    if (now - s_LastRefill <= kBuildingRefillMs)
        return;
    // A pending change first resets every marker's height and instance vector.
    if (g_BuildingsChanged)
        ResetBuildingMarkers();
    // Only types whose pages were created are refilled.
    for (int type = 0; type < kBuildingTypes; ++type)
        if (g_BuildingTypes[type].lowPage != nullptr)
            RefillType(type);
    s_LastRefill = now;
}

void ResetBuildingMarkers()
{
    const int count = std::clamp(g_BuildingMarkerCount, 0, kMaxBuildingMarkers);
    for (int i = 0; i < count; ++i)
    {
        g_BuildingMarkers[i].instanceVector = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        g_BuildingMarkers[i].y = kGroundHeight;
    }
    for (int type = 0; type < kBuildingTypes; ++type)
        if (g_BuildingTypes[type].lowPage != nullptr)
            RefillType(type);
    // Cleared only after the markers are restored and the pages refilled.
    g_BuildingsChanged = false;
}

void RenderHighBuildings(const BuildingPass& pass)
{
    RenderBuildings(pass, true);
}

void RenderLowBuildings(const BuildingPass& pass)
{
    RenderBuildings(pass, false);
}

int GetBuildingCount()
{
    return g_BuildingMarkerCount;
}

BuildingMarker* GetBuilding(int index)
{
    // Returns the live marker, so edits made through it take effect at the next refill.
    return &g_BuildingMarkers[index];
}
