/*
 * Keeps a cache of terrain tiles in two render-target atlases, one diffuse and one normal, which
 * the splatting effect fills on the GPU. Each frame, RequestFrameVirtualTextureTiles walks a
 * quadtree over the terrain's UV square, splitting squares near the eye, and turns the deepest
 * leaves into records in g_VirtualTextureTiles. UpdateVirtualTextureSystem then ages the records,
 * writes the due ones into one of two alternating instance buffers and draws one quad per record
 * into both atlases in a single instanced call. InitializeVirtualTextureSystem must run first: the
 * frame request and the update do nothing while the atlases are missing.
 * ReleaseVirtualTextureSystem frees every device object and resets the records, and all state
 * lives in the file-static s_VT and the global tile vector.
 */
#include "terrain/VirtualTexture.h"

#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "terrain/TerrainTables.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/EngineCore.h"
#include "engine/EngineTimer.h"
#include "engine/TextureHelpers.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    // 9 floats per vertex, matching stream 0 of kInstancedElements: a float4 at 0, a float3 at 16
    // and a float2 at 28, 36 bytes in all.
    const int      kQuadVertexBytes = 36;
    // Each update buffer holds one instance per possible request, so WriteDueTiles' clamped limit
    // cannot overrun it.
    const uint32_t kUpdateBytes = kMaxVirtualTextureRequests * sizeof(VirtualTextureInstance);
    const int      kMaxWalkLevel = 5;
    // Maps a walk level (0..6) to a request set. Since the walk never passes level 5, kFrameSet 3
    // keeps only level-5 leaves, which are squares of side 1/32 of the UV range.
    const int      kLevelToSet[7] = { 0, 0, 1, 1, 2, 3, 3 };
    const int      kFrameSet = 3;          // the walk's deepest leaves: the ground round the eye
    // (128, 128, 255) encodes the vector (0, 0, 1) using the same (c + 1) / 2 * 255 byte mapping.
    const D3DCOLOR kFlatNormal = D3DCOLOR_ARGB(255, 128, 128, 255);
    const D3DCOLOR kNeutralLayer = D3DCOLOR_ARGB(255, 128, 128, 128);
    // %s is replaced by the quality folder from GrassFolder.
    const char*    kGrassFiles[kVirtualTextureKinds] = { "data\\textures\\%s\\Grass_c.tga",
                                                         "data\\textures\\%s\\Grass_n.tga",
                                                         "data\\textures\\%s\\Grass_s.tga" };

    // Stream 1 carries one VirtualTextureInstance per quad: a float3 at 0 and a float2 at 12.
    // These are the five floats tileX, tileY, tileSize, atlasX and atlasY written by
    // WriteDueTiles.
    const D3DVERTEXELEMENT9 kInstancedElements[] = {
        { 0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        { 0, 16, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
        { 0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
        { 1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2 },
        { 1, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3 },
        D3DDECL_END(),
    };
    const D3DVERTEXELEMENT9 kPlainElements[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        D3DDECL_END(),
    };

    struct VirtualTextureSystem
    {
        // Fields are set, width, height and tileSize, as printed during initialisation; these
        // defaults match ChooseVirtualTextureParameters' default case.
        VirtualTextureParameters     parameters = { 0, 2048, 1024, 64 };
        // Index 0 is the diffuse atlas and index 1 the normal atlas, bound as render targets 0 and
        // 1.
        IDirect3DTexture9*           atlas[2] = {};
        // Indexed [layer][kind]. Only the grass layer is loaded in this file; empty slots fall
        // back to neutral.
        IDirect3DTexture9*           layers[kVirtualTextureLayers][kVirtualTextureKinds] = {};
        IDirect3DTexture9*           neutral = nullptr;
        IDirect3DVertexDeclaration9* instanced = nullptr;
        IDirect3DVertexDeclaration9* plain = nullptr;
        IDirect3DVertexBuffer9*      quad = nullptr;
        IDirect3DIndexBuffer9*       quadIndices = nullptr;
        IDirect3DVertexBuffer9*      updates[kTerrainBufferSlots] = {};
        // Toggled between 0 and 1 on each fill, so only the first two update buffers are ever
        // written.
        int32_t                      slot = 0;
        int32_t                      requestCounts[kVirtualTextureSets] = {};
        // Leaves of kFrameSet from the current walk; requestCounts[kFrameSet] says how many are
        // valid.
        VirtualTextureRequest        frameRequests[kMaxVirtualTextureRequests];
    };
    VirtualTextureSystem s_VT;

    template <typename T>
    void ReleaseAndClear(T*& p)
    {
        if (p)
        {
            p->Release();
            p = nullptr;
        }
    }

    void ReleaseLayers()
    {
        for (auto& layer : s_VT.layers)
            for (IDirect3DTexture9*& texture : layer)
                ReleaseAndClear(texture);
        ReleaseAndClear(s_VT.neutral);
    }

    void ResetTiles()
    {
        const VirtualTextureParameters& p = s_VT.parameters;
        // One record per atlas cell. For 2048 x 1024 with 64-texel tiles that is 32 across by 16
        // down, 512 records, and every preset gives the same 512.
        g_VirtualTextureTiles.assign(static_cast<size_t>((p.height / p.tileSize) * (p.width / p.tileSize)),
                                     VirtualTextureTile{});
    }

    const char* GrassFolder(int quality)
    {
        // Quality 0 gives LOD3, 1 gives LOD2, and any other value gives LOD1.
        return quality == 0 ? "LOD3" : quality == 1 ? "LOD2" : "LOD1";
    }

    void LoadGrassLayer(CEngineCore* engine)
    {
        // This also releases the neutral texture, which is why initialisation calls
        // CreateNeutralLayer after this function.
        ReleaseLayers();
        const char* folder = GrassFolder(engine->m_GameSettings.m_TextureQuality);
        for (int kind = 0; kind < kVirtualTextureKinds; ++kind)
        {
            char path[128];
            snprintf(path, sizeof path, kGrassFiles[kind], folder);
            // Load results are not checked; a slot left null reads the neutral texture through
            // LayerOrNeutral.
            engine->m_Package.LoadTexture(path, &s_VT.layers[VT_LAYER_GRASS][kind], D3DX_DEFAULT, D3DPOOL_MANAGED, 0);
        }
    }

    // The layers no file is loaded for read this one grey texel.
    void CreateNeutralLayer(IDirect3DDevice9* device)
    {
        // A 4 x 4 texture with one level, filled with kNeutralLayer below.
        if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &s_VT.neutral, nullptr)))
            return g_Console.Printf("ERROR! Unable to create the neutral virtual texture layer!");
        ClearTextureToColor(s_VT.neutral, kNeutralLayer);
    }

    bool CreateAtlases(IDirect3DDevice9* device)
    {
        const VirtualTextureParameters& p = s_VT.parameters;
        const char* failures[2] = {
            "Error! FAILED D3DXCreateTexture() DiffuseMap in CGameEngine::InitializeVirtualTextureSystem()",
            "Error! FAILED D3DXCreateTexture() NormalMap in CGameEngine::InitializeVirtualTextureSystem()",
        };
        // Both atlases are default-pool render targets. If either fails, both are released, so the
        // pair is never half made.
        for (int i = 0; i < 2; ++i)
            if (FAILED(D3DXCreateTexture(device, static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height), 1,
                                         D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &s_VT.atlas[i])))
            {
                g_Console.Printf("%s", failures[i]);
                ReleaseAndClear(s_VT.atlas[0]);
                ReleaseAndClear(s_VT.atlas[1]);
                return false;
            }
        return true;
    }

    bool FillQuad()
    {
        const VirtualTextureParameters& p = s_VT.parameters;
        // In clip space the quad spans x from -1 to right and y from 1 down to bottom, covering
        // the atlas's top-left kVirtualTextureQuadPixels square. For a width of 2048, N pixels
        // span 2N / 2048 clip units.
        const float right = -1.0f + 2.0f * kVirtualTextureQuadPixels / static_cast<float>(p.width);
        const float bottom = 1.0f - 2.0f * kVirtualTextureQuadPixels / static_cast<float>(p.height);
        // Corner order suits a triangle strip: indices 0..3 form two triangles.
        const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
        float vertices[4][9];
        for (int i = 0; i < 4; ++i)
        {
            const float u = corners[i][0], v = corners[i][1];
            // Each vertex is a position (x, y, 0.5, 1), then texcoord0 (u, v, 0), then texcoord1
            // (u, v).
            const float vertex[9] = { u > 0 ? right : -1.0f, v > 0 ? bottom : 1.0f, 0.5f, 1.0f, u, v, 0.0f, u, v };
            memcpy(vertices[i], vertex, sizeof vertex);
        }
        const uint16_t indices[4] = { 0, 1, 2, 3 };
        void* data = nullptr;
        if (FAILED(s_VT.quad->Lock(0, 0, &data, 0)) || data == nullptr)
            return false;
        memcpy(data, vertices, sizeof vertices);
        s_VT.quad->Unlock();
        if (FAILED(s_VT.quadIndices->Lock(0, 0, &data, 0)) || data == nullptr)
            return false;
        memcpy(data, indices, sizeof indices);
        s_VT.quadIndices->Unlock();
        return true;
    }

    bool CreateBuffers(IDirect3DDevice9* device)
    {
        // Each failure logs and returns false, and InitializeVirtualTextureSystem then releases
        // everything created so far.
        if (FAILED(device->CreateVertexDeclaration(kInstancedElements, &s_VT.instanced)))
            return g_Console.Printf("ERROR! CGameEngine::InitializeVirtualTextureSystem() Verted Declaration creation "
                                    "failed!"), false;
        if (FAILED(device->CreateVertexDeclaration(kPlainElements, &s_VT.plain)))
            return g_Console.Printf("ERROR! CGameEngine::InitializeVirtualTextureSystem() Verted Declaration "
                                    "no-instancing creation failed!"), false;
        if (FAILED(device->CreateVertexBuffer(4 * kQuadVertexBytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &s_VT.quad,
                                              nullptr)))
            return g_Console.Printf("Error! FAILED CreateVertexBuffer() Instanced VB in "
                                    "CGameEngine::InitializeVirtualTextureSystem()"), false;
        if (FAILED(device->CreateIndexBuffer(4 * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                             D3DPOOL_DEFAULT, &s_VT.quadIndices, nullptr)))
            return g_Console.Printf("Error! FAILED CreateIndexBuffer() Instanced IB in "
                                    "CGameEngine::InitializeVirtualTextureSystem()"), false;
        // Dynamic and write-only, so FillUpdateData can lock them with D3DLOCK_DISCARD.
        for (int i = 0; i < kTerrainBufferSlots; ++i)
            if (FAILED(device->CreateVertexBuffer(kUpdateBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                                  D3DPOOL_DEFAULT, &s_VT.updates[i], nullptr)))
                return g_Console.Printf("Error! FAILED CreateVertexBuffer() #%d "
                                        "CGameEngine::InitializeVirtualTextureSystem()", i), false;
        return FillQuad();
    }

    IDirect3DTexture9* LayerOrNeutral(int layer, int kind)
    {
        IDirect3DTexture9* t = s_VT.layers[layer][kind];
        return t != nullptr ? t : s_VT.neutral;
    }

    void SetLayerTextures(ID3DXEffect* e)
    {
        // Only kinds 0 and 1 are bound; kind 2 of each layer is never set on the effect.
        static const char* const kNames[kVirtualTextureLayers][2] = {
            { "RoadColorTexture", "RoadNormalTexture" },
            { "CrackedGroundColorTexture", "CrackedGroundNormalTexture" },
            { "GroundPebblesColorTexture", "GroundPebblesNormalTexture" },
            { "SheerRockFaceColorTexture", "SheerRockFaceNormalTexture" },
            { "RockWallColorTexture", "RockWallNormalTexture" },
            { "CoverageBlendColorTexture", "CoverageBlendNormalTexture" },
        };
        for (int layer = 0; layer < kVirtualTextureLayers; ++layer)
            for (int kind = 0; kind < 2; ++kind)
                e->SetTexture(kNames[layer][kind], LayerOrNeutral(layer, kind));
        e->SetFloat("fWaterClipHeight", g_TerrainFrameInputs.waterClipHeight);
    }

    // The terrain maps and scales shared by the update and the block pass;
    // false (logged by the caller's name) when a map cannot be set.
    bool SetTerrainMaps(ID3DXEffect* e, const char* caller, bool projected)
    {
        Terrain& t = g_Terrain;
        // The shader's height scale and offset come from TerrainMaxElevation, so a change to that
        // global takes effect the next time the maps are set.
        e->SetFloat("terrainYScale", TerrainMaxElevation * kTerrainUnitMetres);
        e->SetFloat("terrainYOffset", kTerrainWorldBase);
        // A failure to set the colour map is not checked, unlike the maps below.
        e->SetTexture("ColorRGB_HeightA_Map", t.m_pColorHeightMap);
        if (FAILED(e->SetTexture("NormalRGB_LightingA_Map", t.m_pNormalLightingMap)))
            return g_Console.Printf("ERROR! Unable to set NormalRGB_LightingA_Map in %s()", caller), false;
        if (FAILED(e->SetTexture("MaskRGBA_Map", t.m_pMaskMap)))
            return g_Console.Printf("ERROR! Unable to set MaskRGBA_Map in %s()", caller), false;
        // The projected lighting map is set only when filling the atlas, never for the block pass.
        if (projected && FAILED(e->SetTexture("ProjectedRGBA_Map", g_pEngineCore->m_pProjectedLightingTexture)))
            return g_Console.Printf("ERROR! Unable to set ProjectedRGBA_Map in %s()", caller), false;
        SetLayerTextures(e);
        return true;
    }

    // Writes the due records' instances into the locked buffer; the count.
    int WriteDueTiles(VirtualTextureInstance* out, double now)
    {
        // The console limit is clamped to 0..kMaxVirtualTextureRequests; a limit of 0 writes
        // nothing.
        const int limit = std::clamp(static_cast<int>(gv_virtual_texture_update_limit), 0, kMaxVirtualTextureRequests);
        int written = 0;
        for (VirtualTextureTile& r : g_VirtualTextureTiles)
        {
            if (written >= limit)
                break;
            // Only in-use records (state 1) older than the redraw interval are due. Records past
            // the limit wait for a later call, so records earlier in the vector are served first.
            if (r.state != 1 || now - r.lastRenderTime <= kVirtualTextureRedrawMs)
                continue;
            out[written++] = { r.tileX, r.tileY, r.tileSize, static_cast<float>(r.atlasX),
                               static_cast<float>(r.atlasY) };
            // Stamped as soon as the record is written, so it is not written again until the
            // interval passes.
            r.lastRenderTime = now;
        }
        return written;
    }

    int FillUpdateData()
    {
        // Alternates buffers so that this frame's buffer is not the one the previous frame drew
        // from.
        s_VT.slot = s_VT.slot == 0 ? 1 : 0;
        IDirect3DVertexBuffer9* buffer = s_VT.updates[s_VT.slot];
        if (buffer == nullptr)
            return g_Console.Printf("ERROR! gpVirtualTextureUpdateDataVBs[%d] == NULL!", s_VT.slot), -1;
        void* data = nullptr;
        if (FAILED(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) || data == nullptr)
            return g_Console.Printf("ERROR! Unable to Lock() virtual texture update data VB %d in "
                                    "UpdateVirtualTextureSystem()!", s_VT.slot), -1;
        const int written = WriteDueTiles(static_cast<VirtualTextureInstance*>(data), GetTimerTime());
        buffer->Unlock();
        return written;
    }

    struct SavedTargets
    {
        IDirect3DSurface9*      target = nullptr;
        IDirect3DSurface9*      depth = nullptr;
        IDirect3DVertexBuffer9* stream = nullptr;
        uint32_t                offset = 0;
        uint32_t                stride = 0;
        D3DVIEWPORT9            viewport = {};
    };

    void SaveTargets(IDirect3DDevice9* d, SavedTargets* s)
    {
        // These Get calls add references, which RestoreTargets drops after putting the state back.
        d->GetRenderTarget(0, &s->target);
        d->GetDepthStencilSurface(&s->depth);
        d->GetViewport(&s->viewport);
        d->GetStreamSource(0, &s->stream, &s->offset, &s->stride);
    }

    void RestoreTargets(IDirect3DDevice9* d, SavedTargets* s)
    {
        d->SetViewport(&s->viewport);
        d->SetRenderTarget(0, s->target);
        // The atlas pass binds render target 1, which the caller's state did not include.
        d->SetRenderTarget(1, nullptr);
        d->SetDepthStencilSurface(s->depth);
        d->SetStreamSource(0, s->stream, s->offset, s->stride);
        // A frequency of 1 turns instancing off on both streams.
        d->SetStreamSourceFreq(0, 1);
        d->SetStreamSourceFreq(1, 1);
        ReleaseAndClear(s->target);
        ReleaseAndClear(s->depth);
        ReleaseAndClear(s->stream);
    }

    // The two atlases are bound as render targets 0 and 1 so that one draw writes diffuse and
    // normal together. The local surface references are released once bound, and there is no depth
    // surface during the pass.
    bool BindAtlases(IDirect3DDevice9* d)
    {
        IDirect3DSurface9* surfaces[2] = {};
        bool ok = true;
        if (FAILED(s_VT.atlas[0]->GetSurfaceLevel(0, &surfaces[0])))
            ok = (g_Console.Printf("Error - CGameEngine::FAILED Diffuse GetSurfaceLevel() in UpdateVirtualTextureSystem()"), false);
        else if (FAILED(s_VT.atlas[1]->GetSurfaceLevel(0, &surfaces[1])))
            ok = (g_Console.Printf("Error - CGameEngine::FAILED Normal GetSurfaceLevel() in UpdateVirtualTextureSystem()"), false);
        else if (FAILED(d->SetRenderTarget(0, surfaces[0])))
            ok = (g_Console.Printf("Error - CGameEngine::FAILED SetRenderTarget(0) in UpdateVirtualTextureSystem()"), false);
        else if (FAILED(d->SetRenderTarget(1, surfaces[1])))
            ok = (g_Console.Printf("Error - CGameEngine::FAILED SetRenderTarget(1) in UpdateVirtualTextureSystem()"), false);
        else if (FAILED(d->SetDepthStencilSurface(nullptr)))
            ok = (g_Console.Printf("Error! FAILED SetDepthStencilSurface() in CGameEngine::UpdateVirtualTextureSystem()"), false);
        ReleaseAndClear(surfaces[0]);
        ReleaseAndClear(surfaces[1]);
        if (!ok)
            return false;
        const VirtualTextureParameters& p = s_VT.parameters;
        // The viewport covers the whole atlas; the quad's position and the instance's atlas
        // coordinates pick the cell.
        const D3DVIEWPORT9 whole = { 0, 0, static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height), 0.0f, 1.0f };
        d->SetViewport(&whole);
        return true;
    }

    bool SetSplattingParameters(ID3DXEffect* e)
    {
        const VirtualTextureParameters& p = s_VT.parameters;
        const float width = static_cast<float>(p.width), height = static_cast<float>(p.height);
        const D3DXVECTOR4 atlasSize(width, height, static_cast<float>(p.tileSize), 0.0f);
        // These are reset to identity because GenerateProcedurallySplattedTexture sets its own
        // values on the same effect.
        e->SetFloat("fBiasU", 0.0f);
        e->SetFloat("fBiasV", 0.0f);
        e->SetFloat("fScale", 1.0f);
        // The tile size less two texels, in atlas UV: (64 - 2) / 2048 is about 0.0303 across and
        // (64 - 2) / 1024 about 0.0605 down.
        e->SetFloat("virtualTextureTileSizeX", static_cast<float>(p.tileSize - 2) / width);
        e->SetFloat("virtualTextureTileSizeY", static_cast<float>(p.tileSize - 2) / height);
        e->SetVector("virtualTextureAtlasSize", &atlasSize);
        return SetTerrainMaps(e, "UpdateVirtualTextureSystem", true);
    }

    void DrawTiles(IDirect3DDevice9* d, ID3DXEffect* e, int instances)
    {
        d->SetStreamSource(0, s_VT.quad, 0, kQuadVertexBytes);
        // Stream 0's four vertices repeat once per instance, while stream 1 advances one record
        // per instance. For example, 12 due tiles draw 12 quads of 2 triangles each.
        d->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | static_cast<uint32_t>(instances));
        d->SetStreamSource(1, s_VT.updates[s_VT.slot], 0, sizeof(VirtualTextureInstance));
        d->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1u);
        d->SetVertexDeclaration(s_VT.instanced);
        d->SetIndices(s_VT.quadIndices);
        if (!SetSplattingParameters(e) || FAILED(e->SetTechnique("GPUProceduralTextureSplatting")))
            return;
        uint32_t passes = 0;
        e->Begin(&passes, 0);
        for (uint32_t p = 0; p < passes; ++p)
        {
            e->BeginPass(p);
            if (FAILED(d->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 4, 0, 2)))
                g_Console.Printf("ERROR! UNABLE TO UPDATE INSTANCED VIRTUAL TEXTURE TILES!");
            e->EndPass();
        }
        e->End();
        // Unbinds the instance buffer once the pass is done.
        d->SetStreamSource(1, nullptr, 0, 0);
    }
}

VirtualTextureParameters ChooseVirtualTextureParameters(float detailLevel)
{
    // The level is truncated. 1 gives 4096 x 2048 with 128-texel tiles, 2 gives 8192 x 4096 with
    // 256, 3 gives 512 x 256 with 16, and anything else gives 2048 x 1024 with 64, with set
    // holding the level as passed.
    switch (static_cast<int>(detailLevel))
    {
    case 1: return { 1, 4096, 2048, 128 };
    case 2: return { 2, 8192, 4096, 256 };
    case 3: return { 3, 512, 256, 16 };
    default: return { static_cast<int32_t>(detailLevel), 2048, 1024, 64 };
    }
}

D3DXCOLOR VirtualTextureClearColour(const D3DXCOLOR& ambient)
{
    // Each colour channel is raised to at least 0.001 and alpha is forced to 1. For example,
    // ambient (0, 0.2, 0.5) becomes (0.001, 0.2, 0.5, 1).
    return D3DXCOLOR(std::max(ambient.r, 0.001f), std::max(ambient.g, 0.001f), std::max(ambient.b, 0.001f), 1.0f);
}

void InitializeVirtualTextureSystem(CEngineCore* engine)
{
    // Releasing first lets this be called again, for example after the detail level changes,
    // without leaking the previous objects.
    ReleaseVirtualTextureSystem();
    IDirect3DDevice9* device = engine != nullptr ? engine->m_D3D.m_pDevice : nullptr;
    if (device == nullptr)
        return;
    engine->ShowLoading("Initializing Terrain Virtual Texturing System...", nullptr);
    VirtualTextureParameters& p = s_VT.parameters;
    // Chosen before ResetTiles, because the record count depends on the atlas and tile sizes.
    p = ChooseVirtualTextureParameters(gv_virtual_texture_detail_level);
    g_Console.Printf("     *Setting Virtual Texture Parms (%d)*", p.set);
    g_Console.Printf("     Virtual Texture System Texture Dimensions: %d x %d", p.width, p.height);
    g_Console.Printf("     Virtual Texture System Tile Size: %d x %d", p.tileSize, p.tileSize);
    LoadGrassLayer(engine);
    CreateNeutralLayer(device);
    ResetTiles();
    if (!CreateAtlases(device))
        return ReleaseVirtualTextureSystem();
    if (!CreateBuffers(device))
        return ReleaseVirtualTextureSystem();
    const D3DXCOLOR clear = VirtualTextureClearColour(g_Sky.m_Lighting.ambient);
    // Cells not yet drawn read the ambient colour and a flat normal.
    ClearTextureToColor(s_VT.atlas[0], static_cast<D3DCOLOR>(clear));
    ClearTextureToColor(s_VT.atlas[1], kFlatNormal);
}

void ReleaseVirtualTextureSystem()
{
    ReleaseAndClear(s_VT.atlas[0]);
    ReleaseAndClear(s_VT.atlas[1]);
    ReleaseLayers();
    ReleaseAndClear(s_VT.instanced);
    ReleaseAndClear(s_VT.plain);
    ReleaseAndClear(s_VT.quad);
    ReleaseAndClear(s_VT.quadIndices);
    for (IDirect3DVertexBuffer9*& b : s_VT.updates)
        ReleaseAndClear(b);
    // Resizes the records for the current parameters and resets each one to its default value.
    ResetTiles();
}

void FlushVirtualTextures()
{
    // Setting lastRenderTime to 0 makes every in-use record due again once the timer passes the
    // redraw interval; free records are not affected.
    g_Console.Printf("Flushing all virtual textures...");
    for (VirtualTextureTile& r : g_VirtualTextureTiles)
        r.lastRenderTime = 0.0;
}

int CountDirtyVirtualTextureTiles()
{
    return static_cast<int>(std::count_if(g_VirtualTextureTiles.begin(), g_VirtualTextureTiles.end(),
                                          [](const VirtualTextureTile& r) { return r.state == 1; }));
}

int FindVirtualTextureTile(float x, float y, float size)
{
    // Uses exact float comparison. This works because each frame's walk repeats the same halving
    // arithmetic, so a square's coordinates come out identical every time. Returns the first
    // match, or -1 if there is none.
    for (size_t i = 0; i < g_VirtualTextureTiles.size(); ++i)
    {
        const VirtualTextureTile& r = g_VirtualTextureTiles[i];
        if (r.tileX == x && r.tileY == y && r.tileSize == size && r.flag == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int FindFreeVirtualTextureTile()
{
    // Starts at 1, so record 0 and atlas cell (0, 0) are never handed out;
    // RequestVirtualTextureTile's index > 0 test relies on this.
    for (size_t i = 1; i < g_VirtualTextureTiles.size(); ++i)
        if (g_VirtualTextureTiles[i].state == 0)
            return static_cast<int>(i);
    return -1;
}

void ClearVirtualTextureTile(int index)
{
    // Out-of-range indices are ignored.
    if (index >= 0 && static_cast<size_t>(index) < g_VirtualTextureTiles.size())
        g_VirtualTextureTiles[static_cast<size_t>(index)] = VirtualTextureTile{};
}

void AgeVirtualTextureTiles()
{
    // A record at age 0 survives one call and reaches age 1; at age 1 it is cleared. To stay
    // cached it must be requested again between two calls, which resets its age to 0.
    for (size_t i = 0; i < g_VirtualTextureTiles.size(); ++i)
    {
        VirtualTextureTile& r = g_VirtualTextureTiles[i];
        if (r.state != 1)
            continue;
        if (r.age < 1)
            ++r.age;
        else
            ClearVirtualTextureTile(static_cast<int>(i));
    }
}

int RequestVirtualTextureTile(float u, float v, float size)
{
    int index = FindVirtualTextureTile(u, v, size);
    // An existing in-use record is refreshed. Any other match is ignored and a free record is
    // taken instead.
    if (index > 0 && g_VirtualTextureTiles[static_cast<size_t>(index)].state == 1)
    {
        g_VirtualTextureTiles[static_cast<size_t>(index)].age = 0;
        return index;
    }
    // -1 when every record is in use; the request is then dropped.
    if ((index = FindFreeVirtualTextureTile()) < 0)
        return -1;
    const VirtualTextureParameters& p = s_VT.parameters;
    const int across = std::max(1, p.width / p.tileSize);
    VirtualTextureTile& r = g_VirtualTextureTiles[static_cast<size_t>(index)];
    r = VirtualTextureTile{};
    r.state = 1;
    r.lastRenderTime = -1.0e30;          // due at once
    // The atlas cell comes from the index. With 32 cells across and 64-texel tiles, index 37 gives
    // atlasX (37 % 32) * 64 = 320 and atlasY (37 / 32) * 64 = 64.
    r.atlasX = (index % across) * p.tileSize;
    r.atlasY = (index / across) * p.tileSize;
    r.tileX = u;
    r.tileY = v;
    r.tileSize = size;
    return index;
}

namespace
{
    void WriteLeaf(float minU, float minV, float size, float level, int32_t set, VirtualTextureRequest* out)
    {
        // Clamped so the index stays inside kLevelToSet.
        const int clamped = std::clamp(static_cast<int>(level), 0, 6);
        if (kLevelToSet[clamped] != set || set < 0 || set >= kVirtualTextureSets)
            return;
        int32_t& count = s_VT.requestCounts[set];
        if (count >= kMaxVirtualTextureRequests)
            return;                       // the output is full: further leaves are dropped
        out[count++] = { minU, minV, size };
        // Each accepted leaf is also counted on the terrain's current buffer.
        ++g_Terrain.m_VirtualTileCount[g_Terrain.m_CurrentBuffer];
    }
}

// The distance runs from the eye to the square's centre in world XZ, and s is the square's side in
// heightfield texels. A square splits while distance / s is at most the cutoff and level is below
// 5. For example, with width 2048, a level-4 square has s = 128, so it splits only if its centre
// is within 128 * cutoff.
void RequestVirtualTextureTiles(float minU, float minV, float maxU, float maxV, float size, float level,
                                int32_t set, VirtualTextureRequest* out)
{
    const Terrain& t = g_Terrain;
    const float width = static_cast<float>(t.m_HeightfieldDesc.Width);
    const float height = static_cast<float>(t.m_HeightfieldDesc.Height);
    for (;;)
    {
        const float midU = (minU + maxU) / 2.0f, midV = (minV + maxV) / 2.0f;
        const float dx = width * midU * kTerrainUnitMetres + kTerrainWorldOffset - t.m_EyePosition.x;
        const float dz = height * midV * kTerrainUnitMetres + kTerrainWorldOffset - t.m_EyePosition.z;
        const float distance = sqrtf(dx * dx + dz * dz);
        const float s = width * (maxU - minU);
        if (!(gv_virtual_texture_tessellation_cutoff >= distance / s && level < kMaxWalkLevel))
            return WriteLeaf(minU, minV, size, level, set, out);
        // size stays equal to maxU - minU down each path, starting from 1.0.
        size /= 2.0f;
        level += 1.0f;
        RequestVirtualTextureTiles(minU, minV, midU, midV, size, level, set, out);
        RequestVirtualTextureTiles(midU, minV, maxU, midV, size, level, set, out);
        RequestVirtualTextureTiles(minU, midV, midU, maxV, size, level, set, out);
        // The fourth, max-corner child is handled by the next pass of the loop rather than another
        // recursive call.
        minU = midU;
        minV = midV;
    }
}

int GetVirtualTextureRequestCount(int set)
{
    // Out-of-range sets report 0.
    return set >= 0 && set < kVirtualTextureSets ? s_VT.requestCounts[set] : 0;
}

void ResetVirtualTextureRequestCounts()
{
    std::fill(std::begin(s_VT.requestCounts), std::end(s_VT.requestCounts), 0);
}

void RequestFrameVirtualTextureTiles()
{
    // The walk needs the atlases and a real heightfield width; with a width of 0, every square's s
    // would be 0.
    if (s_VT.atlas[0] == nullptr || g_Terrain.m_HeightfieldDesc.Width == 0)
        return;
    ResetVirtualTextureRequestCounts();
    // Starts from the whole UV square (size 1, level 0) and keeps only kFrameSet leaves.
    RequestVirtualTextureTiles(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, kFrameSet, s_VT.frameRequests);
    for (int i = 0; i < s_VT.requestCounts[kFrameSet]; ++i)
    {
        const VirtualTextureRequest& r = s_VT.frameRequests[i];
        // The result is ignored: when the cache is full, the leaf simply goes unrequested this
        // frame.
        RequestVirtualTextureTile(r.u, r.v, r.size);
    }
}

int UpdateVirtualTextureSystem(CEngineCore* engine, bool beginScene)
{
    IDirect3DDevice9* d = engine != nullptr ? engine->m_D3D.m_pDevice : nullptr;
    ID3DXEffect* e = g_Terrain.m_pSplattingEffect;
    // Nothing is aged or drawn while the device is lost or the atlases are missing.
    if (d == nullptr || g_DeviceLost != 0 || s_VT.atlas[0] == nullptr || s_VT.atlas[1] == nullptr)
        return 0;
    // Ageing runs before the fill, so records cleared here are not drawn.
    AgeVirtualTextureTiles();
    const int written = FillUpdateData();
    if (written <= 0 || e == nullptr)
        return 0;
    // beginScene lets a caller outside a scene have this function open and close its own scene.
    if (beginScene)
        d->BeginScene();
    if (!BindTerrainBlockStreams())
        g_Console.Printf("ERROR! Unable to bind the terrain block streams in UpdateVirtualTextureSystem()!");
    SavedTargets saved;
    // Saved and restored around the pass, so the caller's render target, depth surface, viewport
    // and stream 0 come back afterwards.
    SaveTargets(d, &saved);
    if (BindAtlases(d))
        DrawTiles(d, e, written);
    RestoreTargets(d, &saved);
    if (beginScene)
        d->EndScene();
    // The number of instances written, even if the draw itself failed.
    return written;
}

void GenerateProcedurallySplattedTexture(const D3DXMATRIX& matrix, float biasU, float biasV, float scale)
{
    Terrain& t = g_Terrain;
    ID3DXEffect* e = t.m_pSplattingEffect;
    // Draws into whatever target is currently bound, without the projected lighting map.
    if (e == nullptr || t.device == nullptr || !BindTerrainBlockStreams())
        return;
    e->SetFloat("fBiasU", biasU);
    e->SetFloat("fBiasV", biasV);
    e->SetFloat("fScale", scale);
    if (!SetTerrainMaps(e, "GenerateProcedurallySplattedTexture", false))
        return;
    e->SetMatrix("matWorldViewProj", &matrix);
    if (FAILED(e->SetTechnique("GPUProceduralTextureSplatting")))
        return;
    // Uses block 0's vertex and index counts. A strip of n indices draws n - 2 triangles (10 give
    // 8), and counts under 2 draw none.
    const TerrainBlockMesh& vertices = *t.m_pBlockVertices[0];
    const TerrainBlockMesh& indices = *t.m_pBlockIndices[0];
    uint32_t passes = 0;
    e->Begin(&passes, 0);
    for (uint32_t p = 0; p < passes; ++p)
    {
        e->BeginPass(p);
        if (FAILED(t.device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, static_cast<uint32_t>(vertices.count), 0,
                                                  static_cast<uint32_t>(std::max(indices.count - 2, 0)))))
            g_Console.Printf("ERROR! UNABLE TO RENDER PROCEDURAL SPLATTED TERRAIN CHUNK!");
        e->EndPass();
    }
    e->End();
}

IDirect3DTexture9* GetVirtualTextureAtlas(int index)
{
    // Only 0 (diffuse) and 1 (normal) are valid; anything else gives null.
    return index == 0 || index == 1 ? s_VT.atlas[index] : nullptr;
}

int GetVirtualTextureAreaTimes8()
{
    // For the default 2048 x 1024 atlas this is 16,777,216.
    return s_VT.parameters.width * s_VT.parameters.height * 8;
}

int GetVirtualTextureTileSize()
{
    return s_VT.parameters.tileSize;
}

int GetVirtualTextureTileCountTimes8()
{
    // With the usual 512 records this is 4096.
    return static_cast<int>(g_VirtualTextureTiles.size()) * 8;
}

VirtualTextureParameters GetVirtualTextureParameters()
{
    return s_VT.parameters;
}

IDirect3DTexture9* GetVirtualTextureLayer(int layer, int kind)
{
    if (layer < 0 || layer >= kVirtualTextureLayers || kind < 0 || kind >= kVirtualTextureKinds)
        return nullptr;
    // Falls back to the neutral texture, which is itself null if it could not be created.
    return LayerOrNeutral(layer, kind);
}
