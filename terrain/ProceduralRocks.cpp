/*
 * Grows a rock from random subdivision rules, shapes a source mesh into its surface, and draws it
 * with the terrain effect. PopulateLSystemGenePool fills the rules and must run before
 * GenerateProceduralRock, which subdivides one cube into g_RockCubes and bumps the generation that
 * gates the debug boxes. ShrinkWrapRockMesh casts each source vertex toward the centre onto those
 * cubes, displaces the hit with Perlin noise and appends flat triangles to g_RockMesh.
 * UploadProceduralRockMesh copies the list to the device, and RenderProceduralRocks draws once the
 * declaration and maps from InitProceduralRocks exist.
 */
#include "terrain/ProceduralRocks.h"

#include "terrain/LandscapeRenderInputs.h"
#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainShadowMap.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineCore.h"
#include "engine/EngineTimer.h"
#include "engine/GeometryHelpers.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/system/Random.h"

#include <noise.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

int32_t           g_RockGenePool[kRockGenePoolSize];
// A rule's children are indexed 4i + 2j + k by EvolveRockCell's octant offsets.
int32_t           g_RockRules[kRockRules][kRockRuleChildren];
D3DXMATRIX        g_RockTransform;
RockMesh          g_RockMesh;
// Every service starts null and is checked before each call, so without them no debug boxes appear
// and the level counts as not an arena.
RockWorldServices g_RockWorldServices = {};

namespace
{
    // The starting nearest distance, so a hit 99999 or more along the segment is not reported.
    const float kNoRayHit = 99999.0f;
    // %d is the level of detail; colour, normal and specular fill textures[0..2] in the order
    // SetRockParameters binds them.
    const char* const kRockFiles[3] = { "data\\textures\\lod%d\\terrain_RockFace_Tile_c.tga",
                                        "data\\textures\\lod%d\\terrain_RockFace_Tile_n.tga",
                                        "data\\textures\\lod%d\\terrain_RockFace_Tile_s.tga" };

    // Offsets 0, 12, 20 and 32 plus a 16-byte tangent make 48 bytes, and they must match
    // RockVertex's position, texCoord, normal and tangent fields.
    const D3DVERTEXELEMENT9 kRockElements[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
        { 0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
        { 0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0 },
        D3DDECL_END(),
    };

    int32_t          s_Generation = 0;
    // -1 lets the first request build boxes; a value equal to s_Generation means the boxes already
    // show the current cubes.
    int32_t          s_DebugGeneration = -1;
    std::vector<int> s_DebugSlots;

    template <typename T>
    void ReleaseAndClear(T*& p)
    {
        if (p)
        {
            p->Release();
            p = nullptr;
        }
    }

    void ReleaseRockTextures()
    {
        for (IDirect3DTexture9*& t : g_RockMesh.textures)
            ReleaseAndClear(t);
    }

    int CountEmpty(const int32_t* children)
    {
        return static_cast<int>(std::count(children, children + kRockRuleChildren, 0));
    }

    D3DXVECTOR3 LiftedCentre(const RockCube& c)
    {
        // Raycasts and debug boxes share this lift, so they agree: cubeLift 0.5 with rockSize 100
        // raises each cube by 50.
        return D3DXVECTOR3(c.x, c.y + g_RockSettings.cubeLift * g_RockSettings.rockSize, c.z);
    }

    // The segment's entry into the box, as a fraction of the segment; false
    // when the segment misses it.
    bool SegmentHitsBox(const D3DXVECTOR3& from, const D3DXVECTOR3& delta, const D3DXVECTOR3& centre, float half,
                        float* fraction)
    {
        // Slab test: each axis narrows [enter, leave]. For a segment from (0,0,0) with delta
        // (10,0,0) against a box at (5,0,0) with half 1, x gives 0.4..0.6, y and z pass because 0
        // lies in -1..1, and the fraction is 0.4; a start inside the box gives 0.
        float enter = 0.0f, leave = 1.0f;
        const float origin[3] = { from.x, from.y, from.z }, step[3] = { delta.x, delta.y, delta.z };
        const float mid[3] = { centre.x, centre.y, centre.z };
        for (int axis = 0; axis < 3; ++axis)
        {
            const float lo = mid[axis] - half, hi = mid[axis] + half;
            // An axis the segment does not move along cannot be divided by; it passes only if the
            // start lies within that slab.
            if (fabsf(step[axis]) < 1.0e-12f)
            {
                if (origin[axis] < lo || origin[axis] > hi)
                    return false;
                continue;
            }
            float t0 = (lo - origin[axis]) / step[axis], t1 = (hi - origin[axis]) / step[axis];
            if (t0 > t1)
                std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
            if (enter > leave)
                return false;
        }
        *fraction = enter;
        return true;
    }

    void RemoveDebugEntities()
    {
        if (g_RockWorldServices.m_pfnRemoveDebugBox != nullptr)
            for (int slot : s_DebugSlots)
                g_RockWorldServices.m_pfnRemoveDebugBox(slot);
        s_DebugSlots.clear();
    }

    // Flat normals and tangents of one triangle, written to its corners.
    void FinishTriangle(RockVertex* corners)
    {
        D3DXVECTOR3 p[3];
        D3DXVECTOR2 t[3];
        for (int i = 0; i < 3; ++i)
        {
            p[i] = D3DXVECTOR3(corners[i].position[0], corners[i].position[1], corners[i].position[2]);
            t[i] = D3DXVECTOR2(corners[i].texCoord[0], corners[i].texCoord[1]);
        }
        D3DXVECTOR3 normal;
        // All three corners get the same normal and tangent, so each triangle shades flat.
        ComputeTriangleNormal(&normal, p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z);
        D3DXVECTOR4 tangent;
        ComputeTangentBasis(p[0], p[1], p[2], t[0], t[1], t[2], normal, &tangent);
        for (int i = 0; i < 3; ++i)
        {
            memcpy(corners[i].normal, &normal, sizeof corners[i].normal);
            memcpy(corners[i].tangent, &tangent, sizeof corners[i].tangent);
        }
    }

    void SetRockParameters(ID3DXEffect* e, CEngineCore* engine, bool shadow)
    {
        if (shadow)
        {
            e->SetTechnique("GPUTerrainProceduralRocksShadow");
            e->SetMatrix("matNearShadowWorldViewProj", &g_NearLightViewProjection);
            return;
        }
        const D3DXMATRIX viewProjection = g_matView * g_matProjection;
        e->SetTechnique("GPUTerrainProceduralRocks");
        e->SetMatrix("matWorldViewProj", &viewProjection);
        e->SetMatrix("matShadowWorldViewProj", &g_GlobalLightViewProjection);
        e->SetMatrix("matNearShadowWorldViewProj", &g_NearLightViewProjection);
        e->SetTexture("VirtualTextureDiffuseMap", g_RockMesh.textures[0]);
        e->SetTexture("VirtualTextureNormalMap", g_RockMesh.textures[1]);
        e->SetTexture("VirtualTextureSpecularMap", g_RockMesh.textures[2]);
        e->SetTexture("DetailCausticTexture", engine->m_pCausticsTextures[0]);
    }

    bool RockDrawable(IDirect3DDevice9* device)
    {
        const RockMesh& m = g_RockMesh;
        if (device == nullptr || g_Terrain.m_pEffect == nullptr || m.buffer == nullptr || m.declaration == nullptr ||
            m.vertexCount <= 0 || m.triangleCount <= 0)
            return false;
        for (IDirect3DTexture9* t : m.textures)
            if (t == nullptr)
                return false;
        const bool arena = g_RockWorldServices.m_pfnIsArenaLevel != nullptr && g_RockWorldServices.m_pfnIsArenaLevel();
        return !arena && !g_Sky.m_IsIndoorLevel && !g_LandscapeRenderInputs.indoorLevel;
    }
}

void PopulateLSystemGenePool()
{
    D3DXMatrixIdentity(&g_RockTransform);
    g_Console.Printf("Populating L-System Gene Pool...");
    for (int i = 0; i < kRockGenePoolSize; ++i)
        g_RockGenePool[i] = i <= 25 ? 1 : i <= 50 ? 2 : i <= 75 ? 3 : i <= 100 ? 4 : 0;
    g_Console.Printf("Generating L-System Random Rules...");
    for (int rule = 0; rule < kRockRules;)
    {
        for (int32_t& child : g_RockRules[rule])
            child = g_RockGenePool[sys::rand() % kRockGenePoolSize];
        // A rule with more than kMaxEmptyChildren empty children sends the loop back to rule 0, so
        // the loop ends only after one full pass in which every rule is acceptable.
        rule = CountEmpty(g_RockRules[rule]) > kMaxEmptyChildren ? 0 : rule + 1;
    }
}

void EvolveRockCell(int rule, float size, float x, float y, float z, int depth, int maximum)
{
    // Rules outside 1..kRockRules-1, the empty child 0 included, add nothing.
    if (rule <= 0 || rule >= kRockRules)
        return g_Console.Printf("%d ... EMPTY", depth);
    // Only cells at the maximum depth become cubes, so one rock holds at most 8^maximum cubes.
    if (depth >= maximum)
    {
        g_Console.Printf("%d RENDERING [ cube size %f ]", depth, size);
        g_RockCubes.push_back({ rule, x, y, z, size });
        return;
    }
    const float half = size / 2.0f, quarter = half / 2.0f;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
            {
                const int child = g_RockRules[rule][4 * i + 2 * j + k];
                g_Console.Printf("%d Evolving [x%d,y%d,z%d] [ rule %d ]", depth, i, j, k, child);
                // A child's centre sits a quarter of the parent's size from the parent's centre:
                // size 8 at x 0 gives children of size 4 at x 2 (i 0) and x -2 (i 1).
                EvolveRockCell(child, half, x - half * i + quarter, y - half * j + quarter, z - half * k + quarter,
                               depth + 1, maximum);
            }
}

void GenerateProceduralRock()
{
    g_RockCubes.clear();
    g_Console.Printf("Starting Evolution ... ");
    const RockSettings& s = g_RockSettings;
    // The start rule is 1..4, centred at kRockCentreHeight.
    EvolveRockCell(sys::rand() % 4 + 1, s.rockSize, s.centerX, kRockCentreHeight, s.centerZ, 0, s.evolutionDepth);
    g_Console.Printf("Rock Generation Finished (%d renderable cubes)!", static_cast<int>(g_RockCubes.size()));
    ++s_Generation;
    CreateRockDebugEntities(false);
}

void RegenerateProceduralRock()
{
    PopulateLSystemGenePool();
    GenerateProceduralRock();
}

void InitProceduralRocks(CEngineCore* engine)
{
    // Releasing first keeps a repeated call from leaking; with no device everything stays
    // released.
    ReleaseProceduralRocks();
    IDirect3DDevice9* device = engine != nullptr ? engine->m_D3D.m_pDevice : nullptr;
    if (device == nullptr)
        return;
    g_Console.Printf("Initializing Procedural Rocks...");
    // The failure is only logged and the textures still load, but RockDrawable then refuses to
    // draw.
    if (FAILED(device->CreateVertexDeclaration(kRockElements, &g_RockMesh.declaration)))
        g_Console.Printf("ERROR! Unable to create the procedural rock vertex declaration!");
    LoadRockTextures(engine, engine->m_GameSettings.m_TextureQuality);
}

void ReleaseProceduralRocks()
{
    g_RockCubes.clear();
    RockMesh& m = g_RockMesh;
    m.vertices.clear();
    // The CPU vertices and counts are cleared too, so a later ShrinkWrapRockMesh starts a fresh
    // mesh.
    m.vertexCount = m.indexCount = m.triangleCount = 0;
    ReleaseAndClear(m.declaration);
    ReleaseAndClear(m.buffer);
    ReleaseRockTextures();
}

void LoadRockTextures(CEngineCore* engine, int lod)
{
    ReleaseRockTextures();
    for (int kind = 0; kind < 3; ++kind)
    {
        char path[128];
        snprintf(path, sizeof path, kRockFiles[kind], lod);
        engine->m_Package.LoadTexture(path, &g_RockMesh.textures[kind], D3DX_DEFAULT, D3DPOOL_MANAGED, 0);
    }
}

void RenderProceduralRocks(CEngineCore* engine, bool shadow)
{
    IDirect3DDevice9* device = engine != nullptr ? engine->m_D3D.m_pDevice : nullptr;
    if (!RockDrawable(device))
        return;
    ID3DXEffect* e = g_Terrain.m_pEffect;
    D3DXMATRIX savedNearShadow;
    // SetRockParameters overwrites this matrix on the shared terrain effect; it is restored at the
    // end so later terrain passes keep their own.
    e->GetMatrix("matNearShadowWorldViewProj", &savedNearShadow);
    SetRockParameters(e, engine, shadow);
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexBuffer9* stream = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    uint32_t offset = 0, stride = 0;
    // Each Get call adds a reference, which the ReleaseAndClear calls drop after the state is put
    // back.
    device->GetVertexDeclaration(&declaration);
    device->GetStreamSource(0, &stream, &offset, &stride);
    device->GetIndices(&indices);
    const bool wire = g_Terrain.m_bWireframe != 0 || g_LandscapeRenderInputs.editorWireframe;
    uint32_t passes = 0;
    e->Begin(&passes, 0);
    for (uint32_t p = 0; p < passes; ++p)
    {
        e->BeginPass(p);
        // The fill mode is set after BeginPass has applied the effect's states, and it is reset to
        // solid after the draw.
        device->SetRenderState(D3DRS_FILLMODE, wire ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
        device->SetVertexDeclaration(g_RockMesh.declaration);
        device->SetStreamSource(0, g_RockMesh.buffer, 0, sizeof(RockVertex));
        // The rock is drawn unindexed, three stored vertices per triangle.
        device->SetIndices(nullptr);
        if (FAILED(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<uint32_t>(g_RockMesh.triangleCount))))
            g_Console.Printf("ERROR! Unable to draw the procedural rock!");
        device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        e->EndPass();
    }
    e->End();
    device->SetIndices(indices);
    device->SetVertexDeclaration(declaration);
    device->SetStreamSource(0, stream, offset, stride);
    ReleaseAndClear(indices);
    ReleaseAndClear(declaration);
    ReleaseAndClear(stream);
    e->SetMatrix("matNearShadowWorldViewProj", &savedNearShadow);
}

bool RaycastRockCubes(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DXVECTOR3* out)
{
    const D3DXVECTOR3 delta = to - from;
    const float length = D3DXVec3Length(&delta);
    float nearest = kNoRayHit;
    bool hit = false;
    for (const RockCube& c : g_RockCubes)
    {
        const D3DXVECTOR3 centre = LiftedCentre(c);
        float fraction = 0.0f;
        // Cubes whose lifted centre is not above kRockCentreHeight are ignored.
        if (centre.y <= kRockCentreHeight || !SegmentHitsBox(from, delta, centre, c.size / 2.0f, &fraction))
            continue;
        // fraction times the segment's length is the distance along it; only a nearer hit rewrites
        // out.
        const float distance = fraction * length;
        if (distance < nearest)
        {
            nearest = distance;
            *out = from + delta * fraction;
            hit = true;
        }
    }
    return hit;
}

void CreateRockDebugEntities(bool editorAsks)
{
    // Runs only when the console variable is at least 1 or the editor asks, and then once per
    // generation.
    if (!(gv_debug_procedural_rock_system >= 1.0f || editorAsks) || s_DebugGeneration == s_Generation)
        return;
    RemoveDebugEntities();
    // The generation is stamped even without a spawn service, so no retry happens until the next
    // rock.
    s_DebugGeneration = s_Generation;
    if (g_RockWorldServices.m_pfnSpawnDebugBox == nullptr)
        return;
    for (const RockCube& c : g_RockCubes)
    {
        const int slot = g_RockWorldServices.m_pfnSpawnDebugBox(kRockDebugEntityType, LiftedCentre(c),
                                                                g_RockSettings.debugEntitySize * c.size);
        if (slot >= 0)
            s_DebugSlots.push_back(slot);
    }
}

int GetRockDebugEntityCount()
{
    return static_cast<int>(s_DebugSlots.size());
}

void ShrinkWrapRockMesh(const std::vector<RockVertex>& source, const D3DXVECTOR3& position, float scale)
{
    const RockSettings& s = g_RockSettings;
    const D3DXVECTOR3 centre(s.centerX, kRockCentreHeight + s.cubeLift * s.rockSize, s.centerZ);
    noise::module::Perlin perlin;
    perlin.SetFrequency(1.0);
    perlin.SetLacunarity(2.0);
    perlin.SetOctaveCount(6);
    perlin.SetPersistence(0.5);
    perlin.SetSeed(0);
    perlin.SetNoiseQuality(noise::QUALITY_STD);
    const double start = GetTimerTime();
    int hits = 0, misses = 0;
    // Only whole triangles are kept: 100 source vertices give 99.
    std::vector<RockVertex> wrapped(source.begin(), source.begin() + (source.size() / 3) * 3);
    for (RockVertex& v : wrapped)
    {
        // The vertex is scaled, moved by position and raised by kRockCentreHeight before the ray
        // is cast toward the centre, so the nearest hit lies on the rock's outer face.
        D3DXVECTOR3 p(v.position[0] * scale + position.x, v.position[1] * scale + position.y + kRockCentreHeight,
                      v.position[2] * scale + position.z);
        D3DXVECTOR3 hit;
        if (RaycastRockCubes(p, centre, &hit))
        {
            ++hits;
            D3DXVECTOR3 direction = hit - centre;
            D3DXVec3Normalize(&direction, &direction);
            const double noise =
                perlin.GetValue(hit.x + s.noiseOffset[0], hit.y + s.noiseOffset[1], hit.z + s.noiseOffset[2]);
            const float n = std::clamp(static_cast<float>(noise), -1.0f, 1.0f);
            // The hit moves along the centre-to-hit direction by up to noiseDisplacement x
            // rockSize either way; a missed vertex keeps its placed position.
            p = hit + direction * (n * s.noiseDisplacement * s.rockSize);
        }
        else
            ++misses;
        memcpy(v.position, &p, sizeof v.position);
    }
    // Clamped to at least 1 so that an empty source does not divide by zero; the counts print in
    // whole thousands.
    const int total = std::max(hits + misses, 1);
    g_Console.Printf("Shrink-Wrap raycast process took %0.2f ms [ %dk hits | %dk misses ] [ Hit%% = %%%0.2f ]",
                     GetTimerTime() - start, hits / 1000, misses / 1000, 100.0 * hits / total);
    for (size_t i = 0; i < wrapped.size(); i += 3)
        FinishTriangle(&wrapped[i]);
    RockMesh& m = g_RockMesh;
    // Appends, so repeated calls add to one rock until ReleaseProceduralRocks; indexCount tracks
    // vertexCount.
    m.vertices.insert(m.vertices.end(), wrapped.begin(), wrapped.end());
    m.vertexCount += static_cast<int32_t>(wrapped.size());
    m.indexCount += static_cast<int32_t>(wrapped.size());
    m.triangleCount += static_cast<int32_t>(wrapped.size() / 3);
}

bool UploadProceduralRockMesh(IDirect3DDevice9* device)
{
    RockMesh& m = g_RockMesh;
    // On any failure the mesh is left with no buffer, and RockDrawable then refuses to draw.
    ReleaseAndClear(m.buffer);
    if (device == nullptr || m.vertices.empty())
        return false;
    // Upload again after each ShrinkWrapRockMesh, because RenderProceduralRocks draws
    // triangleCount triangles from this buffer.
    const uint32_t bytes = static_cast<uint32_t>(m.vertices.size() * sizeof(RockVertex));
    void* data = nullptr;
    if (FAILED(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &m.buffer, nullptr)) ||
        FAILED(m.buffer->Lock(0, 0, &data, 0)) || data == nullptr)
    {
        ReleaseAndClear(m.buffer);
        g_Console.Printf("ERROR! Unable to create the procedural rock vertex buffer!");
        return false;
    }
    memcpy(data, m.vertices.data(), bytes);
    m.buffer->Unlock();
    return true;
}
