/*
 * Builds the world's water from the terrain and the building models. It locks the water render
 * group's vertex buffer and writes two triangles for each ocean block that holds a terrain sample
 * at or below the water height. It then adds the placed "*water" triangles of the models and
 * rebuilds WaterPhysicsTriangles, which IsPointUnderWater scans. Settings and model groups arrive
 * only through the g_WaterServices callbacks. After filling, WaterSurfaceHeight becomes the mean
 * height of the written vertices and WaterDepthScale is chosen from the arena flag.
 */
#include "terrain/Water.h"

#include "terrain/TerrainTables.h"

#include "engine/Console.h"
#include "engine/EngineCore.h"
#include "engine/GeometryHelpers.h"
#include "engine/RenderGroup.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>
#include <cstring>

IDirect3DTexture9* g_WaterTextures[kWaterTextureSlots];
bool               g_bWaterDrawSkipped = false;
// Starts at the default WaterWorldSettings height and is overwritten by each
// GenerateWaterVertexBuffer.
float              WaterSurfaceHeight = 1050.0f;
float              WaterDepthScale = 0.15f;
float              g_CoastlineWaterSize = 14.0f;
// Zero-initialised, so both callbacks are null: generation then reads default settings (no plane)
// and finds no model water until the program fills them.
WaterServices      g_WaterServices = {};

namespace
{
    const int    kBlockSamples = 32;                 // a block of the ocean is 32 x 32 height samples
    // 64 blocks of 32 samples give 2048 samples a side; block a covers samples a*32 to a*32+31.
    const int    kBlocksPerSide = 64;
    const float  kBlockMetres = 800.390625f;
    // Block a starts at a*kBlockMetres + kBlockOrigin, so block 0 starts at -25625.0061 and block
    // 63 ends at -25625.0061 + 64*800.390625 = 25599.9939.
    const float  kBlockOrigin = -25612.5f - 12.5061035f;
    // The physics quad spans -25600 to 25600 in x and z as one piece, whichever blocks got render
    // quads.
    const float  kPhysicsQuadHalf = 25600.0f;
    const float  kModelScale = 0.225f;
    const float  kOceanTexture = 0.01625f;
    const float  kModelTexture = 0.021f;
    const float  kArenaLevelDepthScale = 0.15f;
    // Replaces the arena scale only when the level is not an arena and at least one vertex was
    // written.
    const float  kOpenWaterDepthScale = 0.001f;
    // Fixed; it does not follow WaterSurfaceHeight or the world's water height.
    const float  kWaterShaderHeight = 1523.5f;

    WaterWorldSettings ReadWorldSettings()
    {
        // With no callback the defaults apply: height 1050, no water plane, not an arena.
        return g_WaterServices.m_pfnWorldSettings != nullptr ? g_WaterServices.m_pfnWorldSettings()
                                                             : WaterWorldSettings{};
    }

    float WorldHeightOfSample(int x, int z)
    {
        // Out-of-grid coordinates clamp to the last allowed sample, so x*kTerrainSamples+z stays
        // inside the height table.
        x = std::clamp(x, 0, kTerrainSamples - 2);
        z = std::clamp(z, 0, kTerrainSamples - 2);
        // Heights are stored x-major; a raw 0 gives 1000.0 and a raw 65535 gives
        // TerrainMaxElevation*25 + 1000.
        return g_TerrainHeights[x * kTerrainSamples + z] / 65535.0f * TerrainMaxElevation * 25.0f + 1000.0f;
    }

    bool BlockHasWater(int a, int b, float waterHeight)
    {
        // Stops at the first sample at or below the water height; a dry block checks all 1024
        // samples.
        for (int j = 0; j < kBlockSamples; ++j)
            for (int k = 0; k < kBlockSamples; ++k)
                if (waterHeight >= WorldHeightOfSample(a * kBlockSamples + j, b * kBlockSamples + k))
                    return true;
        return false;
    }

    // The vertex buffer being filled, with its capacity.
    struct WaterFill
    {
        WaterVertex* vertices = nullptr;
        int32_t      capacity = 0;
        int32_t      count = 0;
        double       heightSum = 0.0;
    };

    // Writes without a bounds check; each caller tests the capacity first. Both texture
    // coordinates get the same constant, and heightSum collects y for the mean height.
    void Append(WaterFill& fill, const D3DXVECTOR3& position, float texture)
    {
        WaterVertex& v = fill.vertices[fill.count++];
        v = WaterVertex();
        v.position = position;
        v.normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        v.colour = 0xFFFFFFFFu;
        v.texture[0] = D3DXVECTOR2(texture, texture);
        fill.heightSum += position.y;
    }

    void AppendOcean(WaterFill& fill, float waterHeight)
    {
        for (int a = 0; a < kBlocksPerSide; ++a)
            for (int b = 0; b < kBlocksPerSide; ++b)
            {
                // A full buffer skips further blocks instead of stopping. With capacity 12, the
                // first wet block is written (0+6 < 12), and the next is skipped (6+6 >= 12).
                if (!BlockHasWater(a, b, waterHeight) || fill.count + 6 >= fill.capacity)
                    continue;
                const float x0 = a * kBlockMetres + kBlockOrigin, z0 = b * kBlockMetres + kBlockOrigin;
                const float x1 = x0 + kBlockMetres, z1 = z0 + kBlockMetres;
                // Two triangles, (x0,z0)(x1,z0)(x1,z1) and (x0,z0)(x1,z1)(x0,z1), all at the water
                // height.
                const D3DXVECTOR3 corners[6] = { { x0, waterHeight, z0 }, { x1, waterHeight, z0 },
                                                 { x1, waterHeight, z1 }, { x0, waterHeight, z0 },
                                                 { x1, waterHeight, z1 }, { x0, waterHeight, z1 } };
                for (const D3DXVECTOR3& corner : corners)
                    Append(fill, corner, kOceanTexture);
            }
        g_Console.Printf("      Ocean Water Vertices = %d, Triangles = %d", fill.count, fill.count / 3);
    }

    D3DXVECTOR3 PlaceModelCorner(const ModelWaterGroup& group, const D3DXVECTOR3& corner)
    {
        D3DXVECTOR3 placed;
        D3DXVec3TransformCoord(&placed, &corner, &group.orientation);
        // Rotates by the entity's orientation, scales by 0.225 and moves by its position, then
        // shifts back one terrain cell in x and z; RebuildPhysicsTriangles adds that cell back.
        return placed * kModelScale + group.position - D3DXVECTOR3(kTerrainCellSize, 0.0f, kTerrainCellSize);
    }

    // Every "*water" triangle of the buildings, placed in the world; those
    // that fit go to the buffer, all of them to *triangles (corners 0, 2, 1).
    void AppendModelWater(WaterFill& fill, std::vector<D3DXVECTOR3>* triangles)
    {
        if (g_WaterServices.m_pfnGatherModelWaterGroups == nullptr)
            return;
        std::vector<ModelWaterGroup> groups;
        g_WaterServices.m_pfnGatherModelWaterGroups(&groups);
        for (const ModelWaterGroup& group : groups)
        {
            const size_t count = group.corners.size() / 3;
            g_Console.Printf("            Found %d water triangles in (entity %d) (group %d)!", static_cast<int>(count),
                             group.slot, group.group);
            for (size_t t = 0; t < count; ++t)
            {
                // Corners are taken in the order 0, 2, 1, reversing each triangle's winding.
                const D3DXVECTOR3 corners[3] = { PlaceModelCorner(group, group.corners[t * 3]),
                                                 PlaceModelCorner(group, group.corners[t * 3 + 2]),
                                                 PlaceModelCorner(group, group.corners[t * 3 + 1]) };
                // Every triangle reaches the physics list, including those the full buffer then
                // drops.
                triangles->insert(triangles->end(), corners, corners + 3);
                // The buffer's capacity holds for the models' triangles as
                // for the ocean's quads.
                if (fill.count + 3 > fill.capacity)
                    continue;
                for (const D3DXVECTOR3& corner : corners)
                    Append(fill, corner, kModelTexture);
            }
        }
    }

    void RebuildPhysicsTriangles(bool ocean, float waterHeight, const std::vector<D3DXVECTOR3>& model)
    {
        // Cleared on each generation so triangles from earlier calls do not pile up.
        WaterPhysicsTriangles.clear();
        if (ocean)
        {
            const float h = kPhysicsQuadHalf;
            // With ocean false the list holds only the model triangles.
            WaterPhysicsTriangles = { { -h, waterHeight, -h }, { h, waterHeight, -h }, { h, waterHeight, h },
                                      { -h, waterHeight, -h }, { h, waterHeight, h },  { -h, waterHeight, h } };
        }
        for (const D3DXVECTOR3& corner : model)
            WaterPhysicsTriangles.push_back(corner + D3DXVECTOR3(kTerrainCellSize, 0.0f, kTerrainCellSize));
        g_Console.Printf("      %d Water physics triangles allocated", static_cast<int>(WaterPhysicsTriangles.size() / 3));
    }

    RenderGroup* WaterGroup()
    {
        // An unset or out-of-range group index yields null, and the caller logs the error.
        const int32_t index = g_pEngineCore->m_NamedRenderGroups[kGroupWater];
        if (index < 0 || index >= kMaxRenderGroups)
            return nullptr;
        return &g_pEngineCore->m_RenderGroups[index];
    }
}

void GenerateWaterVertexBuffer()
{
    RenderGroup* group = WaterGroup();
    // Only the group's first vertex buffer is filled.
    IDirect3DVertexBuffer9* buffer = group != nullptr ? group->m_pVertexBuffers[0] : nullptr;
    if (buffer == nullptr)
        return g_Console.Printf("ERROR! Unable to generate water vertex buffer! VB == NULL!");
    g_Console.Printf("Generating water vertex buffer...");
    WaterFill fill;
    // An offset and size of 0 lock the whole buffer; on failure nothing is locked, so there is
    // nothing to unlock.
    if (FAILED(buffer->Lock(0, 0, reinterpret_cast<void**>(&fill.vertices), 0)) || fill.vertices == nullptr)
        return g_Console.Printf("ERROR! Unable to generate water vertex buffer! VB == NULL!");
    fill.capacity = group->m_MaxVertices;
    const WaterWorldSettings world = ReadWorldSettings();
    const float waterHeight = static_cast<float>(world.waterHeight);
    g_Console.Printf("      Starting WATER HIEGHT CONSTANT = %d", world.waterHeight);
    g_Console.Printf("      MAX Water Vertices = %d", fill.capacity);
    if (world.hasWaterPlane)
        AppendOcean(fill, waterHeight);
    // True only if AppendOcean wrote a vertex, so a plane over ground with no sample below the
    // water height gets no physics quad.
    const bool ocean = fill.count > 0;
    std::vector<D3DXVECTOR3> model;
    AppendModelWater(fill, &model);
    RebuildPhysicsTriangles(ocean, waterHeight, model);
    WaterSurfaceHeight = waterHeight;
    WaterDepthScale = kArenaLevelDepthScale;
    if (fill.count > 0)
    {
        if (!world.arenaLevel)
            WaterDepthScale = kOpenWaterDepthScale;
        g_Console.Printf("      %0.2f Water depth scale", WaterDepthScale);
        // Ocean vertices alone give exactly the water height; model water mixes into a
        // vertex-weighted mean.
        WaterSurfaceHeight = static_cast<float>(fill.heightSum / fill.count);
    }
    g_Console.Printf("      Water height calculated @ %0.3f, %d vertices used in calculation", WaterSurfaceHeight,
                     fill.count);
    // The render group's draw count is set from the vertices actually written.
    group->m_NumVertices = fill.count;
    buffer->Unlock();
    g_Console.Printf("FINISHED generating water vertex buffer, %d vertices, %d triangles", fill.count, fill.count / 3);
}

bool IsPointUnderWater(float x, float y, float z, float* height)
{
    // A linear scan where the first matching triangle wins; the ocean quad, when present, comes
    // first.
    const size_t count = WaterPhysicsTriangles.size() / 3;
    for (size_t t = 0; t < count; ++t)
    {
        const D3DXVECTOR3* c = &WaterPhysicsTriangles[t * 3];
        // Strictly below all three corners: a point exactly at a corner's height is not under
        // water.
        if (!(c[0].y > y && c[1].y > y && c[2].y > y))
            continue;
        const D3DXVECTOR2 outline[3] = { { c[0].x, c[0].z }, { c[1].x, c[1].z }, { c[2].x, c[2].z } };
        if (!IsPointInPolygon(3, outline, x, z))
            continue;
        if (height != nullptr)
            *height = (c[0].y + c[1].y + c[2].y) / 3.0f;
        return true;
    }
    return false;
}

float GetWaterShaderHeight()
{
    return kWaterShaderHeight;
}

D3DXMATRIX SetCubeMapFaceView(int face, float x, float y, float z)
{
    struct Face { D3DXVECTOR3 direction, up; };
    // The order follows D3DCUBEMAP_FACES. The ±y faces use a z axis as up, since an up vector
    // parallel to the view direction leaves LookAt undefined.
    static const Face kFaces[6] = {
        { { 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f } },  { { -1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f } },
        { { 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, -1.0f } }, { { 0.0f, -1.0f, 0.0f }, { 0.0f, 0.0f, 1.0f } },
        { { 0.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f } },  { { 0.0f, 0.0f, -1.0f }, { 0.0f, 1.0f, 0.0f } },
    };
    // Faces outside 0 to 5 clamp to the nearest face.
    const Face& f = kFaces[std::clamp(face, 0, 5)];
    // The target lies one unit along the face direction; only that direction matters to LookAt.
    const D3DXVECTOR3 eye(x, y, z), at = eye + f.direction;
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &f.up);
    return view;
}
