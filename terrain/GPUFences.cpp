/*
 * Keeps the fence and wall markers in a fixed table, turns them into per-type GPU instance pages,
 * and draws them with an instanced effect at two levels of detail and into the near shadow map.
 * Markers come from GenerateFenceMarkerPositions, AddFenceMarker or a marker file read by
 * ReadFenceMarkers, and WriteFenceMarkers saves the whole table back. RenderLowFences drives the
 * shared state: it sets s_Eye, updates a slice of marker distances on each call and, once more
 * than kFenceRefreshMs has passed, refills each created type's low, high and shadow pages, which
 * RenderHighFences also draws. InitGPUFences must run before any draw, and a type whose pages or
 * meshes fail to create is released and left undrawn. Removed markers keep their slot and count
 * but are left out of every page.
 */
#include "terrain/GPUFences.h"

#include "terrain/LandscapeRenderInputs.h"
#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainShadowMap.h"
#include "terrain/TerrainTables.h"

#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/EngineCore.h"
#include "engine/EngineTimer.h"
#include "models/D3DSkinnedMesh.h"
#include "models/TextureBank.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/system/Paths.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

FenceMarker                  g_FenceMarkers[kMaxFenceMarkers];
// Starts at 16 before any generation or file read; wherever the table is indexed, MarkerCount
// clamps this into the table's range.
int32_t                      g_FenceMarkerCount = 16;
bool                         g_FencesChanged = false;
FenceTypeResources           g_FenceTypes[kFenceTypes];
ID3DXEffect*                 g_pFenceEffect = nullptr;
IDirect3DVertexDeclaration9* g_pFenceDeclaration = nullptr;
IDirect3DVertexDeclaration9* g_pFenceInstanceDeclaration = nullptr;
FenceWorldServices           g_FenceWorldServices = {};

// Entity model index of each fence type, looked up in pEntityModels at level of detail 0 (high) or
// 1 (low).
const int32_t kFenceTypeModels[kFenceTypes] = { 251, 252 };

namespace
{
    // Generated marker coordinates are clamped to plus or minus this.
    const float kWorldExtent = 25600.0f;
    // AddFenceMarker accepts a point only when both |x| and |z| are strictly below this.
    const float kAddLimit = 25549.9755859375f;
    const float kWaterLevel = 1050.0f;
    // Spawn-area side is floor(cells * kSpawnCellSize + kSpawnMargin); see InsideSpawnArea.
    const float kSpawnCellSize = 25.012207f;
    const float kSpawnMargin = 50.0244140625f;
    const float kLowAmbient = 0.32f;
    const float kFenceModelScale = 1.0f;
    // Marker files always hold every slot of the table, counted or not, so their record part is
    // exactly this many bytes.
    const int   kRecordsBytes = kMaxFenceMarkers * kFenceMarkerBytes;
    const int   kMaxCountDigits = 10;

    // Stream 0 is a 48-byte model vertex (position, texture coordinate, normal, colour); stream 1
    // is the 28-byte FenceInstance, with x, y, z and facing in TEXCOORD1 and the instance vector
    // in TEXCOORD2.
    const D3DVERTEXELEMENT9 kFenceElements[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
        { 0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
        { 0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0 },
        { 1, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
        { 1, 16, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2 },
        D3DDECL_END(),
    };
    // Only the instance stream, with the same stream-1 layout as above.
    const D3DVERTEXELEMENT9 kFenceInstanceElements[] = {
        { 1, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
        { 1, 16, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2 },
        D3DDECL_END(),
    };

    // Next marker whose distance RefreshFencePages updates; it walks the table in slices and wraps
    // back to 0.
    int         s_DistanceCursor = 0;
    // Set far in the past so the first RefreshFencePages call refills the pages at once;
    // InitGPUFences sets it back to this value.
    double      s_LastRefresh = -1.0e30;
    // Camera position used for marker distances; only its x and z are read.
    D3DXVECTOR3 s_Eye(0.0f, 0.0f, 0.0f);

    template <typename T>
    void ReleaseAndClear(T*& p)
    {
        if (p)
        {
            p->Release();
            p = nullptr;
        }
    }

    int MarkerCount()
    {
        return std::clamp(g_FenceMarkerCount, 0, kMaxFenceMarkers);
    }

    void SetUpright(FenceMarker* m)
    {
        m->instanceVector[0] = 0.0f;
        m->instanceVector[1] = 1.0f;
        m->instanceVector[2] = 0.0f;
    }

    // True when (x, z) lies in the team's square spawn area, edges included, and false when the
    // world services give no callback or the callback fails. Example: cells 4 gives side floor(4 *
    // 25.012207 + 50.024414) = 150 and h = 75, so x from sx - 75 to sx + 75 passes.
    bool InsideSpawnArea(int team, float x, float z)
    {
        float sx = 0.0f, sz = 0.0f, cells = 0.0f;
        if (g_FenceWorldServices.m_pfnGetTeamSpawnArea == nullptr ||
            !g_FenceWorldServices.m_pfnGetTeamSpawnArea(team, &sx, &sz, &cells))
            return false;
        const float side = floorf(cells * kSpawnCellSize + kSpawnMargin);
        const float h = floorf(side / 2.0f);
        return x >= sx - h && x <= sx - h + side && z >= sz - h && z <= sz - h + side;
    }

    // Little-endian field by field, so the file is the same on any host.
    void PutBytes(std::vector<uint8_t>* out, const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out->insert(out->end(), b, b + n);
    }

    // Writes 40 bytes per record: seven floats (x, y, z, facing, instance vector) in 28 bytes,
    // then type, distance and four flag bytes. GetMarker reads the same offsets back.
    void PutMarker(std::vector<uint8_t>* out, const FenceMarker& m)
    {
        const float floats[8] = { m.x, m.y, m.z, m.facing, m.instanceVector[0], m.instanceVector[1],
                                  m.instanceVector[2], 0.0f };
        PutBytes(out, floats, 28);
        PutBytes(out, &m.type, 4);
        PutBytes(out, &m.distance, 4);
        const uint8_t tail[4] = { m.inHighSet, m.removed, m.reserved[0], m.reserved[1] };
        PutBytes(out, tail, 4);
    }

    // Reads one record at the offsets PutMarker writes; the byte-wise copies need no alignment of
    // p.
    FenceMarker GetMarker(const uint8_t* p)
    {
        FenceMarker m;
        memcpy(&m.x, p, 4);
        memcpy(&m.y, p + 4, 4);
        memcpy(&m.z, p + 8, 4);
        memcpy(&m.facing, p + 12, 4);
        memcpy(m.instanceVector, p + 16, 12);
        memcpy(&m.type, p + 28, 4);
        memcpy(&m.distance, p + 32, 4);
        m.inHighSet = p[36];
        m.removed = p[37];
        m.reserved[0] = p[38];
        m.reserved[1] = p[39];
        return m;
    }

    bool IsDigit(uint8_t c)
    {
        return c >= '0' && c <= '9';
    }

    // The count written, 0 when the page is missing or does not lock.
    int32_t WritePage(IDirect3DVertexBuffer9* page, const std::vector<FenceInstance>& instances)
    {
        // Any negative count from WriteInstancePage is treated as failure, and the 0 returned
        // makes DrawType skip this page.
        const int32_t count = WriteInstancePage(page, instances);
        if (count >= 0)
            return count;
        g_Console.Printf("ERROR! Unable to lock a fence instance page!");
        return 0;
    }

    // Copies the marker into the 28-byte stream-1 layout; facing goes into the fourth float
    // unchanged.
    FenceInstance MakeInstance(const FenceMarker& m)
    {
        return { m.x, m.y, m.z, m.facing, { m.instanceVector[0], m.instanceVector[1], m.instanceVector[2] } };
    }

    bool ValidType(int type)
    {
        return type >= 0 && type < kFenceTypes;
    }

    IDirect3DDevice9* Device()
    {
        return g_pEngineCore->m_D3D.m_pDevice;
    }

    // Returns null when the model isn't loaded or has no source vertices, so CreateMesh and
    // ModelMap fail in the same way.
    const CD3DSkinnedMesh* TypeModel(int type, int lod)
    {
        const int model = kFenceTypeModels[type];
        const CD3DSkinnedMesh* mesh = pEntityModels[model][lod];
        return mesh != nullptr && !mesh->m_SourceVertices.empty() ? mesh : nullptr;
    }

    // Slot map of the model's first texture set (DrawType binds 0 as the colour map and 1 as the
    // normal map); a negative id or a missing model gives null.
    IDirect3DTexture9* ModelMap(int type, int lod, int map)
    {
        const CD3DSkinnedMesh* mesh = TypeModel(type, lod);
        if (mesh == nullptr || mesh->m_TextureIds[0][map] < 0)
            return nullptr;
        return g_TextureBank.GetTexture(mesh->m_TextureIds[0][map], -1, false, 0);
    }

    // Also the failure path of InitType; the zeroed counts and null pages make DrawType and
    // RefreshFencePages skip the type.
    void ReleaseType(FenceTypeResources* r)
    {
        ReleaseAndClear(r->lowPage);
        ReleaseAndClear(r->highPage);
        ReleaseAndClear(r->shadowPage);
        ReleaseInstancedModelMesh(&r->high);
        ReleaseInstancedModelMesh(&r->low);
        r->lowCount = r->highCount = r->shadowCount = 0;
    }

    // Builds the instanced vertices at kFenceModelScale and uploads them; the indices flag from
    // CreateInstancedModelMesh picks which buffer the log message names.
    bool CreateMesh(IDirect3DDevice9* device, int type, int lod, InstancedModelMesh* mesh)
    {
        const CD3DSkinnedMesh* model = TypeModel(type, lod);
        if (model == nullptr)
        {
            g_Console.Printf("WARNING! Invalid fence model %d (type %d)!", kFenceTypeModels[type], type);
            return false;
        }
        std::vector<InstancedModelVertex> vertices;
        BuildInstancedModelVertices(*model, kFenceModelScale, &vertices);
        bool indices = false;
        if (CreateInstancedModelMesh(device, vertices, mesh, &indices))
            return true;
        g_Console.Printf(indices ? "Failed to create fence render index buffer (type %d)."
                                 : "Failed to create fence render vertex buffer (type %d).",
                         type);
        return false;
    }

    // All or nothing per type: if any of the three pages or either mesh fails, everything created
    // for the type is released. On success the pages are filled at once from the markers' current
    // distances.
    void InitType(IDirect3DDevice9* device, int type)
    {
        FenceTypeResources& r = g_FenceTypes[type];
        r.lowPage = CreateInstancePage(device, kMaxLowFenceInstances * kFenceInstanceBytes);
        r.highPage = CreateInstancePage(device, kMaxHighFenceInstances * kFenceInstanceBytes);
        r.shadowPage = CreateInstancePage(device, kMaxShadowFenceInstances * kFenceInstanceBytes);
        if (r.lowPage == nullptr || r.highPage == nullptr || r.shadowPage == nullptr)
        {
            g_Console.Printf("Failed to create fence data buffer pages (type %d).", type);
            return ReleaseType(&r);
        }
        // Level of detail 0 feeds the high mesh, 1 the low one.
        if (!CreateMesh(device, type, 0, &r.high) || !CreateMesh(device, type, 1, &r.low))
            return ReleaseType(&r);
        FillFenceInstanceBuffers(type);
    }

    // Four quarter turns about Y: i = 1 gives angle 1.5707963, a 90-degree rotation, and direction
    // (sin, 0, cos) = (1, 0, 0) up to rounding.
    void DirectionMatrices(D3DXMATRIX matrices[4], D3DXVECTOR4 directions[4])
    {
        for (int i = 0; i < 4; ++i)
        {
            const float angle = static_cast<float>(i) * 1.5707963f;
            D3DXMatrixRotationY(&matrices[i], angle);
            directions[i] = D3DXVECTOR4(sinf(angle), 0.0f, cosf(angle), 0.0f);
        }
    }

    void SetDirections(ID3DXEffect* e)
    {
        D3DXMATRIX matrices[4];
        D3DXVECTOR4 directions[4];
        DirectionMatrices(matrices, directions);
        e->SetVectorArray("g_DirArray", directions, 4);
        e->SetMatrixArray("g_DirMatrices", matrices, 4);
    }

    // Low detail gets the full lighting set plus both light view-projections; a shadow draw uses
    // the near light's view-projection as its own.
    void SetLowParameters(ID3DXEffect* e, bool shadow)
    {
        D3DXMATRIX viewProjection = shadow ? g_NearLightViewProjection : g_matView * g_matProjection, inverseView;
        D3DXMatrixInverse(&inverseView, nullptr, &g_matView);
        const SkyLighting& sky = g_Sky.m_Lighting;
        // m_vViewPosition is negated, here and in RenderLowFences, to give the eye position.
        const D3DXVECTOR3 eye = -g_pEngineCore->m_vViewPosition;
        const D3DXVECTOR4 camera(eye.x, eye.y, eye.z, 1.0f);
        const D3DXVECTOR4 fog(sky.fog.r, sky.fog.g, sky.fog.b, 1.0f);
        const D3DXVECTOR4 ambient(sky.ambient.r, sky.ambient.g, sky.ambient.b, 1.0f);
        SetDirections(e);
        e->SetMatrix("g_mInverseViewMatrix", &inverseView);
        e->SetMatrix("g_mWorldViewProjection", &viewProjection);
        e->SetVector("g_FogColor", &fog);
        e->SetVector("g_AmbientColor", &ambient);
        e->SetMatrix("g_mShadowWorldViewProj", &g_GlobalLightViewProjection);
        e->SetMatrix("g_mShadowWorldViewProj2", &g_NearLightViewProjection);
        e->SetVector("g_CameraPosition", &camera);
        e->SetFloat("g_FogCutoffDistance", sky.fogDistance);
        e->SetFloat("terrainYScale", TerrainMaxElevation * kTerrainUnitMetres);
        e->SetFloat("terrainYOffset", kTerrainWorldBase);
        e->SetVector("g_SunVector", &g_Terrain.m_LightDir);
    }

    // High detail gets only the directions, the terrain scale and the view-projection.
    void SetHighParameters(ID3DXEffect* e, bool shadow)
    {
        const D3DXMATRIX viewProjection = shadow ? g_NearLightViewProjection : g_matView * g_matProjection;
        SetDirections(e);
        e->SetFloat("terrainYScale", TerrainMaxElevation * kTerrainUnitMetres);
        e->SetFloat("terrainYOffset", kTerrainWorldBase);
        e->SetMatrix("g_mWorldViewProjection", &viewProjection);
    }

    // Skips the type when its page or mesh is missing, the page is empty, or the mesh has fewer
    // than 3 vertices, so no triangle.
    void DrawType(IDirect3DDevice9* device, ID3DXEffect* e, int type, bool high, IDirect3DVertexBuffer9* page,
                  int32_t instances, CEngineCore* engine)
    {
        const FenceTypeResources& r = g_FenceTypes[type];
        const InstancedModelMesh& mesh = high ? r.high : r.low;
        if (page == nullptr || instances < 1 || mesh.vertices == nullptr || mesh.count < 3)
            return;
        const int lod = high ? 0 : 1;
        // Textures come from the model of the chosen level, so the high and low meshes can use
        // different maps.
        e->SetTexture("g_FenceTexture", ModelMap(type, lod, 0));
        e->SetTexture("g_FenceNormalMap", ModelMap(type, lod, 1));
        e->SetTexture("g_SelfShadowMap", g_pSelfShadowMap);
        e->SetTexture("ProjectedTexture", engine->m_pProjectedLightingTexture);
        if (high)
            e->SetTexture("g_EntitySelfShadowMap", g_pSelfShadowMap);
        else
        {
            e->SetTexture("HeightMap", g_Terrain.m_pHeightMap16);
            e->SetFloat("g_fLowAmbient", kLowAmbient);
        }
        // Parameters changed inside BeginPass must be committed before the draw, or the draw would
        // use the previous type's textures.
        e->CommitChanges();
        if (!DrawInstancedMesh(device, mesh, page, kFenceInstanceBytes, instances))
            g_Console.Printf("ERROR! Unable to draw the fences of type %d!", type);
    }

    // Draws every type inside one effect pass loop. The high draw uses the high page in both
    // modes; the low draw uses the shadow page in a shadow pass and the low page otherwise.
    void DrawPass(CEngineCore* engine, bool high, bool shadow)
    {
        // A null engine, effect or declaration draws nothing.
        IDirect3DDevice9* device = engine ? engine->m_D3D.m_pDevice : nullptr;
        ID3DXEffect* e = g_pFenceEffect;
        if (device == nullptr || e == nullptr || g_pFenceDeclaration == nullptr)
            return;
        if (high)
            SetHighParameters(e, shadow);
        else
            SetLowParameters(e, shadow);
        const char* technique = high ? (shadow ? "RenderHighFenceShadow" : "RenderHighFence")
                                     : (shadow ? "RenderLowFenceShadow" : "RenderLowFence");
        if (FAILED(e->SetTechnique(technique)))
            return g_Console.Printf("ERROR! GPUFences::[No technique '%s']", technique);
        device->SetVertexDeclaration(g_pFenceDeclaration);
        uint32_t passes = 0;
        e->Begin(&passes, 0);
        for (uint32_t p = 0; p < passes; ++p)
        {
            e->BeginPass(p);
            for (int type = 0; type < kFenceTypes; ++type)
            {
                const FenceTypeResources& r = g_FenceTypes[type];
                if (high)
                    DrawType(device, e, type, true, r.highPage, r.highCount, engine);
                else if (shadow)
                    DrawType(device, e, type, false, r.shadowPage, r.shadowCount, engine);
                else
                    DrawType(device, e, type, false, r.lowPage, r.lowCount, engine);
            }
            e->EndPass();
        }
        e->End();
        ResetInstanceStreams(device);
    }
}

// Markers nearer than this go to the high page and the rest, up to kFenceLowCutoff, to the low
// page: 375 for type 1, 300 for every other type.
float GetFenceHighDistance(int type)
{
    return type == 1 ? 375.0f : 300.0f;
}

// Lays markers out in columns of 1024 along z, 24.75 apart, starting at x = -5, with each new
// column 50 further along x: index 1025 lands at x = 45, z = 24.75. Facing is 0 to 3 and type is 0
// or 1, both from sys::rand; afterwards the distances are computed from s_Eye.
void GenerateFenceMarkerPositions()
{
    g_FenceMarkerCount = 1;
    g_Console.Printf("Generating %d fence/wall positions...", g_FenceMarkerCount);
    float x = -5.0f;
    int b = 0;
    for (int i = 0; i < g_FenceMarkerCount; ++i)
    {
        FenceMarker& m = g_FenceMarkers[i];
        m = FenceMarker{};
        m.x = std::clamp(x, -kWorldExtent, kWorldExtent);
        m.z = std::clamp(24.75f * static_cast<float>(b), -kWorldExtent, kWorldExtent);
        m.y = kFenceGroundHeight;
        m.facing = static_cast<float>(sys::rand() % 4);
        SetUpright(&m);
        m.type = sys::rand() % 2;
        m.inHighSet = 1;
        if (++b == 1024)
        {
            b = 0;
            x += 50.0f;
        }
    }
    UpdateFenceMarkerDistances(0, g_FenceMarkerCount);
    g_Console.Printf("DONE GenerateFenceMarkerPositions()");
}

// Appends one marker after the counted range. Returns false when the table is full, when the point
// is outside kAddLimit (NaN included, through the negated test), when the ground is within 10 of
// the water level, or when the point lies in either team's spawn area. The distance stays 0 until
// the rolling refresh reaches the marker, so until then a fill treats it as near.
bool AddFenceMarker(float x, float z, int facing, int type)
{
    const int count = MarkerCount();
    if (count >= kMaxFenceMarkers)
        return false;
    FenceMarker m = {};
    m.x = x;
    m.y = 2000.0f;
    m.z = z;
    m.facing = static_cast<float>(facing);
    SetUpright(&m);
    m.type = type;
    m.inHighSet = 1;
    const float ground = kFenceGroundHeight;
    if (!(fabsf(x) < kAddLimit && fabsf(z) < kAddLimit) || ground <= kWaterLevel + 10.0f ||
        InsideSpawnArea(0, x, z) || InsideSpawnArea(1, x, z))
        return false;
    m.y = ground;
    g_FenceMarkers[count] = m;
    g_FenceMarkerCount = count + 1;
    return true;
}

// Gives the axis-aligned direction from the point (x, z) toward the marker and its angle in
// degrees: any non-zero facing uses z, facing 0 uses x. Example: facing 2, marker z 10 and point z
// 0 give (0, 0, 1) and 180. The index is checked against the table size, not the count; on false
// the outputs are untouched.
bool GetFenceFacing(int index, float x, float z, D3DXVECTOR3* direction, float* angle)
{
    if (index < 0 || index >= kMaxFenceMarkers || g_FenceMarkers[index].removed)
        return false;
    const FenceMarker& m = g_FenceMarkers[index];
    if (m.facing != 0.0f)
    {
        const bool beyond = m.z > z;
        *direction = D3DXVECTOR3(0.0f, 0.0f, beyond ? 1.0f : -1.0f);
        *angle = beyond ? 180.0f : 0.0f;
    }
    else
    {
        const bool beyond = m.x > x;
        *direction = D3DXVECTOR3(beyond ? 1.0f : -1.0f, 0.0f, 0.0f);
        *angle = beyond ? 270.0f : 90.0f;
    }
    return true;
}

bool GetFenceMarkerRemoved(int index)
{
    return index >= 0 && index < kMaxFenceMarkers && g_FenceMarkers[index].removed != 0;
}

// Only sets the flag: the marker keeps its slot and the count, and the next fill leaves it out of
// every page.
void SetFenceMarkerRemoved(int index)
{
    if (index >= 0 && index < kMaxFenceMarkers)
        g_FenceMarkers[index].removed = 1;
}

// Forwards the call; the range check is in SetFenceMarkerRemoved.
void SetFenceMarkerRemovedChecked(int index)
{
    SetFenceMarkerRemoved(index);
}

// Walks all kMaxFenceMarkers slots, counted or not. Pages aren't refilled here; the next refill
// picks up the new heights.
void ResetFenceMarkers()
{
    for (FenceMarker& m : g_FenceMarkers)
    {
        SetUpright(&m);
        m.y = kFenceGroundHeight;
    }
    g_FencesChanged = false;
}

void SetFenceCamera(const D3DXVECTOR3& eye)
{
    s_Eye = eye;
}

// Flat distance in x and z from s_Eye, for indices clamped to [max(first, 0), min(first + count,
// kMaxFenceMarkers)). Example: eye (0, y, 0) and marker (30, y, 40) give 50.
void UpdateFenceMarkerDistances(int first, int count)
{
    const int end = std::min(first + count, kMaxFenceMarkers);
    for (int i = std::max(first, 0); i < end; ++i)
    {
        FenceMarker& m = g_FenceMarkers[i];
        m.distance = sqrtf((m.x - s_Eye.x) * (m.x - s_Eye.x) + (m.z - s_Eye.z) * (m.z - s_Eye.z));
    }
}

// Accepts a decimal count of 1 to 10 digits, then either a newline or nothing, then exactly
// kMaxFenceMarkers records. Example: "300\n" followed by the records gives digits 3 and start 4.
// Records are decoded into a local table and every type is checked, including slots past the
// count, so on any failure out and count are left as they were.
bool ParseFenceMarkers(const uint8_t* data, size_t size, FenceMarker* out, int32_t* count)
{
    size_t digits = 0;
    // The loop can count an 11th digit, so an over-long count is seen and rejected.
    while (digits < size && digits <= kMaxCountDigits && IsDigit(data[digits]))
        ++digits;
    if (digits == 0 || digits > kMaxCountDigits)
        return false;
    // Ten digits fit in int64_t, so the value can't overflow before the range check.
    int64_t value = 0;
    for (size_t i = 0; i < digits; ++i)
        value = value * 10 + (data[i] - '0');
    const size_t rest = size - digits;
    size_t start = 0;
    if (rest == static_cast<size_t>(kRecordsBytes) + 1 && data[digits] == '\n')
        start = digits + 1;                  // the count's line break
    else if (rest == static_cast<size_t>(kRecordsBytes) && !IsDigit(data[digits]))
        start = digits;                      // records straight after the digits
    else
        return false;
    // A count of 0 is accepted; counts above the table size are rejected.
    if (value > kMaxFenceMarkers)
        return false;
    FenceMarker read[kMaxFenceMarkers];
    for (int i = 0; i < kMaxFenceMarkers; ++i)
    {
        read[i] = GetMarker(data + start + static_cast<size_t>(i) * kFenceMarkerBytes);
        if (!ValidType(read[i].type))
            return false;
    }
    // Every slot is copied, not just the counted ones.
    std::copy(read, read + kMaxFenceMarkers, out);
    *count = static_cast<int32_t>(value);
    return true;
}

// On success the table and count come from the file, distances included; the pages are refilled
// only at the next refresh.
bool ReadFenceMarkers(const char* path)
{
    std::vector<uint8_t> bytes;
    const DataFileStatus status = ReadDataFile(path, kMaxDataFileBytes, &bytes);
    if (status != DATA_FILE_OK)
    {
        g_Console.Printf("ERROR! Unable to read fence marker file '%s'!", path);
        return false;
    }
    int32_t count = 0;
    if (!ParseFenceMarkers(bytes.data(), bytes.size(), g_FenceMarkers, &count))
    {
        g_Console.Printf("ERROR! Fence marker file '%s' is damaged (%d bytes); fence markers kept as they were!",
                         path, static_cast<int>(bytes.size()));
        return false;
    }
    g_FenceMarkerCount = count;
    g_Console.Printf("Read %d fence markers ( MAX: %d )...", count, kMaxFenceMarkers);
    return true;
}

// Writes the clamped count as text with a newline, then every slot of the table, so the file size
// matches the newline case that ParseFenceMarkers accepts.
bool WriteFenceMarkers(const char* path)
{
    const int count = MarkerCount();
    char text[16];
    snprintf(text, sizeof text, "%d\n", count);
    std::vector<uint8_t> bytes(text, text + strlen(text));
    for (const FenceMarker& m : g_FenceMarkers)
        PutMarker(&bytes, m);
    // The folder is the path before its last backslash, e.g. maps\a\fences.dat gives maps\a; a
    // path with no backslash is written with no folder created.
    const std::string folder(path, strrchr(path, '\\') != nullptr ? strrchr(path, '\\') - path : 0);
    if ((!folder.empty() && !sys::CreateDirectories(folder.c_str())) ||
        WriteWholeDataFile(path, bytes.data(), bytes.size()) != DATA_FILE_WRITTEN)
    {
        g_Console.Printf("ERROR! Unable to write fence marker file '%s'!", path);
        return false;
    }
    g_Console.Printf("Wrote %d fence markers ( MAX: %d )...", count, kMaxFenceMarkers);
    return true;
}

// Only reports the marker count, to the console and to standard output.
void GenerateFenceCollisionNodes()
{
    g_Console.Printf("Generating %d fence collision nodes!", g_FenceMarkerCount);
    printf("Generating %d fence collision nodes!\n", g_FenceMarkerCount);
}

// Same order as RefreshFencePages; FillHighFenceInstances also rewrites inHighSet.
void FillFenceInstanceBuffers(int type)
{
    FillLowFenceInstances(type);
    FillHighFenceInstances(type);
    FillShadowFenceInstances(type);
}

// Scans from index 0 and stops at kMaxShadowFenceInstances, so when there are too many candidates
// the lowest indices win. Removed markers and those at or beyond kFenceShadowCutoff are left out.
void FillShadowFenceInstances(int type)
{
    if (!ValidType(type))
        return;
    std::vector<FenceInstance> page;
    for (int i = 0; i < MarkerCount() && page.size() < static_cast<size_t>(kMaxShadowFenceInstances); ++i)
    {
        const FenceMarker& m = g_FenceMarkers[i];
        if (m.type == type && !m.removed && m.distance < kFenceShadowCutoff)
            page.push_back(MakeInstance(m));
    }
    g_FenceTypes[type].shadowCount = WritePage(g_FenceTypes[type].shadowPage, page);
}

// Runs over the whole table with no early stop, because every marker of the type has inHighSet
// cleared and set again only if it lands in the page. A near marker past kMaxHighFenceInstances
// ends with inHighSet 0 and, being below the high distance, also fails the low page's test, so it
// is drawn at neither level.
void FillHighFenceInstances(int type)
{
    if (!ValidType(type))
        return;
    const float high = GetFenceHighDistance(type);
    std::vector<FenceInstance> page;
    for (int i = 0; i < MarkerCount(); ++i)
    {
        FenceMarker& m = g_FenceMarkers[i];
        if (m.type != type)
            continue;
        m.inHighSet = 0;
        if (!m.removed && m.distance < high && page.size() < static_cast<size_t>(kMaxHighFenceInstances))
        {
            page.push_back(MakeInstance(m));
            m.inHighSet = 1;
        }
    }
    g_FenceTypes[type].highCount = WritePage(g_FenceTypes[type].highPage, page);
}

// Takes markers from the high distance up to, but excluding, kFenceLowCutoff. Example for type 1:
// distance 380 goes here, 370 goes to the high page.
void FillLowFenceInstances(int type)
{
    if (!ValidType(type))
        return;
    const float high = GetFenceHighDistance(type);
    std::vector<FenceInstance> page;
    for (int i = 0; i < MarkerCount() && page.size() < static_cast<size_t>(kMaxLowFenceInstances); ++i)
    {
        const FenceMarker& m = g_FenceMarkers[i];
        if (m.type == type && !m.removed && m.distance >= high && m.distance < kFenceLowCutoff)
            page.push_back(MakeInstance(m));
    }
    g_FenceTypes[type].lowCount = WritePage(g_FenceTypes[type].lowPage, page);
}

// Each call updates max(1, count / 50) distances: with 1000 markers that is 20 per call, a full
// sweep every 50 calls. Refills happen only once more than kFenceRefreshMs has passed since the
// last one, and only for types whose pages exist.
void RefreshFencePages(double now)
{
    const int count = MarkerCount();
    const int n = std::max(1, count / 50);
    // Wraps the cursor when the count has shrunk below it since the last call.
    if (s_DistanceCursor >= count)
        s_DistanceCursor = 0;
    UpdateFenceMarkerDistances(s_DistanceCursor, n);
    s_DistanceCursor += n;
    if (s_DistanceCursor >= count)
        s_DistanceCursor = 0;
    if (now - s_LastRefresh <= kFenceRefreshMs)
        return;
    for (int type = 0; type < kFenceTypes; ++type)
        if (g_FenceTypes[type].lowPage != nullptr)
        {
            FillLowFenceInstances(type);
            FillHighFenceInstances(type);
            FillShadowFenceInstances(type);
        }
    s_LastRefresh = now;
}

// Releases first, so a repeated call replaces the old objects; with no device nothing is created.
// A missing effect or declaration is logged and the types are still created, but DrawPass then
// draws nothing.
void InitGPUFences()
{
    ReleaseGPUFences();
    IDirect3DDevice9* device = Device();
    if (device == nullptr)
        return;
    g_pEngineCore->m_Package.LoadEffect("data\\shaders\\GPUFences.shader", &g_pFenceEffect);
    if (g_pFenceEffect == nullptr)
        g_Console.Printf("ERROR! Unable to load the effect 'data\\shaders\\GPUFences.shader'; no fence is drawn");
    if (FAILED(device->CreateVertexDeclaration(kFenceElements, &g_pFenceDeclaration)) ||
        FAILED(device->CreateVertexDeclaration(kFenceInstanceElements, &g_pFenceInstanceDeclaration)))
        g_Console.Printf("ERROR! Failed to create the fence vertex declarations!");
    for (int type = 0; type < kFenceTypes; ++type)
        InitType(device, type);
    // Makes the next RefreshFencePages call refill at once.
    s_LastRefresh = -1.0e30;
}

void ReleaseGPUFences()
{
    ReleaseAndClear(g_pFenceEffect);
    ReleaseAndClear(g_pFenceDeclaration);
    ReleaseAndClear(g_pFenceInstanceDeclaration);
    for (FenceTypeResources& r : g_FenceTypes)
        ReleaseType(&r);
}

// The refresh runs only here, on every low call including shadow ones, and only with a loaded
// world and an effect; the high pages that RenderHighFences draws come from these refills.
void RenderLowFences(CEngineCore* engine, bool shadow)
{
    if (g_LandscapeRenderInputs.worldLoaded && g_pFenceEffect != nullptr)
    {
        SetFenceCamera(-g_pEngineCore->m_vViewPosition);
        RefreshFencePages(GetTimerTime());
    }
    DrawPass(engine, false, shadow);
}

// Draws only; it relies on RenderLowFences for distances and page refills.
void RenderHighFences(CEngineCore* engine, bool shadow)
{
    DrawPass(engine, true, shadow);
}
