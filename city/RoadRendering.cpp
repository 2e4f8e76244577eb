/*
 * Draws each road and ground-surface buffer through the terrain's effect. A fixed table gives each
 * pass its buffer, technique triple, map source and cull mode. RenderBufferPass binds the buffer,
 * picks a technique from the weather and the cube-map byte, binds the maps (a street surface map
 * replaces the model's colour map once it loads) and draws in every effect pass.
 * SetRoadShaderParameters sets the shared matrices, shadow maps and rain values beforehand and
 * moves the rain-drop state on from the timer. Surface maps load on first use and stay until
 * ReleaseStreetSurfaceMaps resets them, after which the next draw loads them again.
 */
#include "city/RoadRendering.h"

#include "city/RoadMeshes.h"
#include "engine/Console.h"
#include "engine/EngineCore.h"
#include "engine/EngineTimer.h"
#include "engine/Package.h"
#include "models/D3DSkinnedMesh.h"
#include "models/TextureBank.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/system/Random.h"
#include "terrain/LandscapeRenderInputs.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainShadowMap.h"
#include "terrain/VirtualTexture.h"

// Kept for the whole run and moved on only from SetRoadShaderParameters, once per call.
RainDropState g_RoadRainDrops;

// Rows are in RoadPassId order, because RenderBufferPass indexes the table by pass id. Only the
// roads row's error line carries a %d. Only ROAD_PASS_ROADS prints its error through
// DrawRoadCalls, with the draw call's index; every other pass prints its line through "%s". The
// extras row is the only one whose ground-water technique follows the snow amount.
const RoadPassInfo kRoadPasses[ROAD_PASS_COUNT] = {
    { ROAD_MESH_ALLEY, "GPUTerrainRoadClip", "GPUTerrainRoadClipGroundWater", "GPUTerrainRoadClipCubeMap", false, 248,
      D3DCULL_CW, "ERROR! UNABLE TO RENDER 3D ROAD ALLEY GEOMETRY!" },
    { ROAD_MESH_GRASS, "GPUTerrainRoad", "GPUTerrainRoadGroundWater", "GPUTerrainRoadCubeMap", false, 0, D3DCULL_CW,
      "ERROR! UNABLE TO RENDER 3D GRASS GEOMETRY!" },
    { ROAD_MESH_PLAZA, "GPUTerrainRoadClip", "GPUTerrainRoadClipGroundWater", "GPUTerrainRoadClipCubeMap", false, 249,
      D3DCULL_CW, "ERROR! UNABLE TO RENDER 3D PLAZA GEOMETRY!" },
    { ROAD_MESH_PARKING, "GPUTerrainRoadClip", "GPUTerrainRoadClipGroundWater", "GPUTerrainRoadClipCubeMap", false,
      249, D3DCULL_CW, "ERROR! UNABLE TO RENDER 3D PARKING LOT GEOMETRY!" },
    { ROAD_MESH_3D_ROAD, "GPUTerrainRoad", "GPUTerrainRoadGroundWater", "GPUTerrainRoadCubeMap", false, 233,
      D3DCULL_CCW, "ERROR! UNABLE TO RENDER 3D ROAD GEOMETRY (ROAD %d)!" },
    { ROAD_MESH_INTERSECTION, "GPUTerrainRoad", "GPUTerrainRoadGroundWater", "GPUTerrainRoadCubeMap", false, 235,
      D3DCULL_CCW, "ERROR! UNABLE TO RENDER 3D ROAD INTERSECTION GEOMETRY!" },
    { ROAD_MESH_CORNERS, "GPUTerrainRoadClip", "GPUTerrainRoadClipGroundWater", "GPUTerrainRoadClipCubeMap", false,
      233, D3DCULL_CCW, "ERROR! UNABLE TO RENDER 3D ROAD CORNER GEOMETRY!" },
    { ROAD_MESH_EXTRAS, "GPUTerrainRoadClip", "GPUTerrainRoadClipGroundWater", "GPUTerrainRoadClipCubeMap", true, 246,
      D3DCULL_CCW, "ERROR! UNABLE TO RENDER 3D ROAD INTERSECTION GEOMETRY!" },
};

namespace
{
    // Milliseconds, compared against GetTimerTime's values: a new random offset every 100, a blend
    // step every 30.
    const double kRainOffsetMs = 100.0;
    const double kRainBlendMs = 30.0;
    // Multiplied by the rain amount, so a rain amount of 0.5 gives a distortion scale of 0.0125.
    const float  kRainDistortionPerAmount = 0.025f;

    // Snow must be strictly greater than rain, so equal amounts, including both zero, count as
    // rain.
    bool Snowing()
    {
        return g_LandscapeRenderInputs.snowAmount > g_LandscapeRenderInputs.rainAmount;
    }

    // Null for model 0, a model number out of range, a model with no first entry, or a negative
    // texture id. Because model 0 always gives null here, SetPassMaps handles model 0 (the grass)
    // separately.
    IDirect3DTexture9* ModelMap(int model, int map, bool lowOnly)
    {
        if (model <= 0 || model >= kMaxEntityModels || pEntityModels[model][0] == nullptr)
            return nullptr;
        const int32_t id = pEntityModels[model][0]->m_TextureIds[0][map];
        return id < 0 ? nullptr : g_TextureBank.GetTexture(id, -1, lowOnly, 0);
    }

    // The street surfaces' own colour maps. The demo's road, junction, kerb
    // and fence models are painted in flat colour groups, and a pass binds
    // one map for its whole buffer, so the markings, kerbs and pavements
    // would all take the first group's colour, and the alleys and plazas
    // have no model at all; a pass whose map the data tree holds draws with
    // it in place of its model's colour map. Loaded on first use, managed,
    // released with the road buffers.
    struct SurfaceMap
    {
        const char*        path;
        IDirect3DTexture9* texture;
        // Set before the load is tried, so a map that fails to load is not tried again each frame
        // and its warning prints once until the release.
        bool               tried;
    };
    // Entry order must match the SURFACE_ enum below, which indexes this array.
    SurfaceMap s_SurfaceMaps[] = {
        { "data\\textures\\environment\\RoadSurface_Alley.tga", nullptr, false },
        { "data\\textures\\environment\\RoadSurface_Plaza.tga", nullptr, false },
        { "data\\textures\\environment\\RoadSurface_Road.tga", nullptr, false },
        { "data\\textures\\environment\\RoadSurface_Asphalt.tga", nullptr, false },
        { "data\\textures\\environment\\RoadSurface_Paving.tga", nullptr, false },
        { "data\\textures\\environment\\FenceSurface_Wall.tga", nullptr, false },
        { "data\\textures\\environment\\FenceSurface_ChainLink.tga", nullptr, false },
    };
    enum { SURFACE_ALLEY, SURFACE_PLAZA, SURFACE_ROAD, SURFACE_ASPHALT, SURFACE_PAVING, SURFACE_WALL,
           SURFACE_CHAIN_LINK, SURFACE_NONE = -1 };
    // One entry per RoadPassId. The grass and the extras keep their models' maps. The parking lots
    // share the alley map.
    const int kPassSurfaces[ROAD_PASS_COUNT] = {
        SURFACE_ALLEY, SURFACE_NONE, SURFACE_PLAZA, SURFACE_ALLEY, SURFACE_ROAD, SURFACE_ASPHALT, SURFACE_PAVING,
        SURFACE_NONE,
    };
    // One entry per fence type: type 1 takes the chain-link map, and every other type takes the
    // wall map.
    const int kFenceSurfaces[kFenceTypes] = { SURFACE_WALL, SURFACE_CHAIN_LINK, SURFACE_WALL, SURFACE_WALL };

    // Null for SURFACE_NONE or a missing engine, and nothing is loaded then. Otherwise the first
    // call loads the map into the managed pool, and every call returns whatever that load left in
    // the entry.
    IDirect3DTexture9* SurfaceMapOf(CEngineCore* engine, int surface)
    {
        if (surface == SURFACE_NONE || engine == nullptr)
            return nullptr;
        SurfaceMap& map = s_SurfaceMaps[surface];
        if (!map.tried)
        {
            map.tried = true;
            if (!engine->m_Package.LoadTexture(map.path, &map.texture, D3DX_DEFAULT, D3DPOOL_MANAGED, 0))
                g_Console.Printf("WARNING! No street surface map '%s'; the pass draws with its model's maps", map.path);
        }
        return map.texture;
    }

    // The pass's three maps. The grass has no model of its own: it takes
    // the virtual texture's atlases (the splatted ground) and the grass
    // layer's specular map, and the shader colours it while no atlas exists.
    void SetPassMaps(ID3DXEffect* e, int model, bool lowOnly, IDirect3DTexture9* surface)
    {
        // Indexed by map number: 0 diffuse, 1 normal, 2 specular. The same numbers pick the
        // model's texture ids in ModelMap.
        const char* kNames[3] = { "VirtualTextureDiffuseMap", "VirtualTextureNormalMap", "VirtualTextureSpecularMap" };
        if (model == 0)
        {
            IDirect3DTexture9* maps[3] = { GetVirtualTextureAtlas(0), GetVirtualTextureAtlas(1),
                                           GetVirtualTextureLayer(VT_LAYER_GRASS, 2) };
            for (int map = 0; map < 3; ++map)
                e->SetTexture(kNames[map], maps[map]);
            // Only the diffuse atlas decides gRoadHasTexture. Without it the shader colours the
            // grass itself, even when the specular layer exists.
            e->SetFloat("gRoadHasTexture", maps[0] != nullptr ? 1.0f : 0.0f);
            return;
        }
        // The surface map stands in for the diffuse map only. The normal and specular maps still
        // come from the model, so they may be null.
        IDirect3DTexture9* diffuse = surface != nullptr ? surface : ModelMap(model, 0, lowOnly);
        e->SetTexture(kNames[0], diffuse);
        for (int map = 1; map < 3; ++map)
            e->SetTexture(kNames[map], ModelMap(model, map, lowOnly));
        e->SetFloat("gRoadHasTexture", diffuse != nullptr ? 1.0f : 0.0f);
    }

    // Binds stream 0 with the RoadVertex stride and clears the index buffer, because every draw
    // here is non-indexed. Fewer than three vertices cannot make a triangle, so the pass is
    // skipped.
    bool Prepare(IDirect3DDevice9* device, const RoadMeshBuffer& b, ID3DXEffect* e)
    {
        if (device == nullptr || b.count < 3 || b.buffer == nullptr || g_pRoadVertexDeclaration == nullptr ||
            e == nullptr)
            return false;
        device->SetStreamSource(0, b.buffer, 0, sizeof(RoadVertex));
        device->SetVertexDeclaration(g_pRoadVertexDeclaration);
        device->SetIndices(nullptr);
        return true;
    }

    void DrawRoadCalls(IDirect3DDevice9* device, const RoadPassInfo& info)
    {
        // Either the terrain's flag or the editor's turns on wireframe. The fill mode is put back
        // to solid afterwards so that later draws are unaffected.
        const bool wire = g_Terrain.m_bWireframe != 0 || g_LandscapeRenderInputs.editorWireframe;
        if (wire)
            device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
        for (size_t i = 0; i < g_RoadDrawCalls.size(); ++i)
        {
            const RoadDrawCall& call = g_RoadDrawCalls[i];
            // Calls with no triangles are skipped. The others draw non-indexed from their first
            // vertex in the shared roads buffer.
            if (call.triangleCount <= 0)
                continue;
            if (FAILED(device->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<uint32_t>(call.firstVertex),
                                             static_cast<uint32_t>(call.triangleCount))))
                g_Console.Printf(info.error, static_cast<int>(i));
        }
        if (wire)
            device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    }

    void RenderBufferPass(CEngineCore* engine, RoadPassId id, uint8_t cubeMap)
    {
        const RoadPassInfo& info = kRoadPasses[id];
        const RoadMeshBuffer& b = g_RoadMeshBuffers[info.buffer];
        IDirect3DDevice9* device = engine ? engine->m_D3D.m_pDevice : nullptr;
        ID3DXEffect* e = g_Terrain.m_pEffect;
        if (!Prepare(device, b, e))
            return;
        const LandscapeRenderInputs& in = g_LandscapeRenderInputs;
        // The cube-map pass ignores the weather. Otherwise the pass's selecting amount chooses
        // between the ground-water and plain techniques.
        const char* technique = ChooseRoadTechnique(info, cubeMap != 0, in.puddleStrength, in.snowAmount);
        if (FAILED(e->SetTechnique(technique)))
            return g_Console.Printf("ERROR! Terrain::[No technique '%s']", technique);
        SetPassMaps(e, info.textureModel, false, SurfaceMapOf(engine, kPassSurfaces[id]));
        uint32_t passes = 0;
        e->Begin(&passes, 0);
        for (uint32_t p = 0; p < passes; ++p)
        {
            e->BeginPass(p);
            // Set after BeginPass, so the table's cull mode is the one in force for the draw,
            // whatever the pass set.
            device->SetRenderState(D3DRS_CULLMODE, info.cull);
            if (id == ROAD_PASS_ROADS)
                DrawRoadCalls(device, info);
            else if (FAILED(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<uint32_t>(b.count / 3))))
                g_Console.Printf("%s", info.error);
            e->EndPass();
        }
        e->End();
        // Only the roads pass ends by switching stencil testing off.
        if (id == ROAD_PASS_ROADS)
            device->SetRenderState(D3DRS_STENCILENABLE, 0);
    }

    // The engine, device, buffer and declaration are not checked here. RenderFenceWalls tests
    // them, and skips empty buffers, before calling.
    void RenderFenceType(CEngineCore* engine, ID3DXEffect* e, int type, const char* technique, bool lowDetail)
    {
        IDirect3DDevice9* device = engine->m_D3D.m_pDevice;
        const RoadMeshBuffer& b = g_RoadMeshBuffers[ROAD_MESH_FENCE_0 + type];
        device->SetStreamSource(0, b.buffer, 0, sizeof(RoadVertex));
        device->SetVertexDeclaration(g_pRoadVertexDeclaration);
        device->SetIndices(nullptr);
        if (FAILED(e->SetTechnique(technique)))
            return g_Console.Printf("ERROR! Terrain::[No technique '%s']", technique);
        SetPassMaps(e, kFencePanelModels[type], lowDetail, SurfaceMapOf(engine, kFenceSurfaces[type]));
        uint32_t passes = 0;
        e->Begin(&passes, 0);
        for (uint32_t p = 0; p < passes; ++p)
        {
            e->BeginPass(p);
            if (FAILED(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<uint32_t>(b.count / 3))))
                g_Console.Printf("ERROR! UNABLE TO RENDER 3D FENCE GEOMETRY (%d)!", type);
            e->EndPass();
        }
        e->End();
    }
}

// A set cube-map byte wins over the weather. For example, with puddle strength 0.3 and snow 0, a
// non-snow pass gets its ground-water technique, but the extras pass gets its plain technique.
const char* ChooseRoadTechnique(const RoadPassInfo& pass, bool cubeMap, float puddleStrength, float snowAmount)
{
    if (cubeMap)
        return pass.cubeMap;
    const float selecting = pass.snowSelects ? snowAmount : puddleStrength;
    return selecting > 0.0f ? pass.groundWater : pass.plain;
}

// With shadow set, type 1 gives null only for the global map (localShadow 0). A local shadow gives
// the local technique for every type. Outside shadows, type 1 takes the clip variants.
const char* ChooseFenceWallTechnique(int type, bool shadow, bool postProcess, int localShadow)
{
    if (shadow)
    {
        if (type == 1 && localShadow == 0)
            return nullptr;
        return localShadow != 0 ? "GPUTerrainFenceWallShadowLocal" : "GPUTerrainFenceWallShadowGlobal";
    }
    if (postProcess)
        return type == 1 ? "GPUTerrainFenceWallPostProcessClip" : "GPUTerrainFenceWallPostProcess";
    return type == 1 ? "GPUTerrainFenceWallClip" : "GPUTerrainFenceWall";
}

// The two timers run independently. While paused, neither value nor time changes, so the first
// call after a pause longer than 100 ms changes both at once. A time earlier than the last change
// leaves everything as it is.
void AdvanceRainDrops(RainDropState* s, double now, bool paused)
{
    if (paused)
        return;
    if (now - s->lastOffsetTime >= kRainOffsetMs)
    {
        // rand() % 1000 / 100 gives offsets from 0.00 to 9.99 in steps of 0.01.
        s->offset[0] = static_cast<float>(sys::rand() % 1000) / 100.0f;
        s->offset[1] = static_cast<float>(sys::rand() % 1000) / 100.0f;
        s->lastOffsetTime = now;
    }
    if (now - s->lastBlendTime >= kRainBlendMs)
    {
        // Each step moves the values 20 % of the way toward (0, 1, 0). From zero, the middle value
        // goes 0.2, 0.36, 0.488, and so on.
        s->blend[0] = 0.8f * s->blend[0];
        s->blend[1] = 0.8f * s->blend[1] + 0.2f;
        s->blend[2] = 0.8f * s->blend[2];
        s->lastBlendTime = now;
    }
}

// Does nothing without the effect or the engine. Otherwise it sets the values every road pass
// shares, once per world pass.
void SetRoadShaderParameters(CEngineCore* engine)
{
    ID3DXEffect* e = g_Terrain.m_pEffect;
    if (e == nullptr || engine == nullptr)
        return;
    const LandscapeRenderInputs& in = g_LandscapeRenderInputs;
    // View times projection, in D3DX's row-vector order.
    const D3DXMATRIX viewProjection = g_matView * g_matProjection;
    e->SetMatrix("matViewProj", &viewProjection);
    e->SetMatrix("matShadowViewProj", &g_GlobalLightViewProjection);
    e->SetMatrix("matNearShadowViewProj", &g_NearLightViewProjection);
    e->SetTexture("FarShadowMap", g_pSelfShadowMap);
    e->SetTexture("ProjectedTexture", engine->m_pProjectedLightingTexture);
    const bool snowing = Snowing();
    e->SetFloat("gRainDoSnowParticle", snowing ? 1.0f : 0.0f);
    AdvanceRainDrops(&g_RoadRainDrops, GetTimerTime(), in.paused);
    e->SetValue("gRainDropBlendValues", g_RoadRainDrops.blend, sizeof(g_RoadRainDrops.blend));
    e->SetValue("gRainDropRandomOffset", g_RoadRainDrops.offset, sizeof(g_RoadRainDrops.offset));
    // Distortion is zero while snowing. Otherwise it grows linearly with the rain amount.
    e->SetFloat("gRainDropDistortionScale", snowing ? 0.0f : kRainDistortionPerAmount * in.rainAmount);
    e->SetFloat("gRainPuddleStrength", in.puddleStrength);
    e->SetFloat("gSnowAmount", in.snowAmount);
}

// Each wrapper is one RenderBufferPass call with its own pass id.
void RenderRoadAlleys(CEngineCore* engine, uint8_t cubeMap) { RenderBufferPass(engine, ROAD_PASS_ALLEYS, cubeMap); }
void RenderRoadGrass(CEngineCore* engine, uint8_t cubeMap) { RenderBufferPass(engine, ROAD_PASS_GRASS, cubeMap); }
void RenderPlazas(CEngineCore* engine, uint8_t cubeMap) { RenderBufferPass(engine, ROAD_PASS_PLAZAS, cubeMap); }
void RenderParkingLots(CEngineCore* engine, uint8_t cubeMap)
{
    RenderBufferPass(engine, ROAD_PASS_PARKING_LOTS, cubeMap);
}
void RenderRoads(CEngineCore* engine, uint8_t cubeMap) { RenderBufferPass(engine, ROAD_PASS_ROADS, cubeMap); }
void RenderRoadIntersections(CEngineCore* engine, uint8_t cubeMap)
{
    RenderBufferPass(engine, ROAD_PASS_INTERSECTIONS, cubeMap);
}
void RenderRoadCorners(CEngineCore* engine, uint8_t cubeMap) { RenderBufferPass(engine, ROAD_PASS_CORNERS, cubeMap); }
void RenderRoadExtras(CEngineCore* engine, uint8_t cubeMap) { RenderBufferPass(engine, ROAD_PASS_EXTRAS, cubeMap); }

// Sets the view-projection matrix itself before drawing any fence type. Types with an empty or
// missing buffer, or a null technique from ChooseFenceWallTechnique, are skipped.
void RenderFenceWalls(CEngineCore* engine, uint8_t shadow, uint8_t postProcess, int32_t localShadow, uint8_t lowDetail)
{
    IDirect3DDevice9* device = engine ? engine->m_D3D.m_pDevice : nullptr;
    ID3DXEffect* e = g_Terrain.m_pEffect;
    if (device == nullptr || e == nullptr || g_pRoadVertexDeclaration == nullptr)
        return;
    const D3DXMATRIX viewProjection = g_matView * g_matProjection;
    e->SetMatrix("matViewProj", &viewProjection);
    for (int type = 0; type < kFenceTypes; ++type)
    {
        const RoadMeshBuffer& b = g_RoadMeshBuffers[ROAD_MESH_FENCE_0 + type];
        const char* technique = ChooseFenceWallTechnique(type, shadow != 0, postProcess != 0, localShadow);
        if (b.count < 3 || b.buffer == nullptr || technique == nullptr)
            continue;
        RenderFenceType(engine, e, type, technique, lowDetail != 0);
    }
}

// Resets tried as well as the texture, so the next draw loads each map again and can warn again.
void ReleaseStreetSurfaceMaps()
{
    for (SurfaceMap& map : s_SurfaceMaps)
    {
        if (map.texture != nullptr)
            map.texture->Release();
        map.texture = nullptr;
        map.tried = false;
    }
}
