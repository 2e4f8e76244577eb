/*
 * Creates, empties, reloads and releases the engine's fixed set of render groups, each pairing a
 * texture with a vertex buffer of fixed vertex capacity. CreateRenderGroups first releases every
 * group, which resets the count to zero, then creates the groups in table order, so each table
 * position becomes the group's index and is stored in m_NamedRenderGroups where a slot is given.
 * ResetRenderGroups decides whether the static groups are rebuilt and empties groups without
 * freeing them. ReloadRenderGroupTextures swaps the textures of the later groups for the LOD4 set.
 */
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "engine/TextHelpers.h"
#include "city/CityTileMap.h"

#include <cstring>
#include <strings.h>

namespace
{
    const D3DCOLOR kColourKey = 0xFFFF00FF;

    // One table entry: capacity counts vertices, and the creation log reports capacity / 3 as the
    // triangle limit. asNamed picks full mip levels when the texture is loaded, while namedSlot
    // alone decides whether the index is recorded, so the two can differ.
    struct FixedGroup
    {
        const char* name;
        int         capacity;     // vertices
        bool        dynamic;
        bool        asNamed;
        int         namedSlot;    // where the engine keeps the index, -1 when it does not
    };

    // The order here is the order of the group indices, and the index constants below count into
    // it. Repeated file names are allowed, and each entry makes its own group.
    const FixedGroup kFixedGroups[] = {
        { "data\\textures\\Reference.tga",                     1,     true,  false, -1 },
        { "data\\textures\\Reference.bmp",                     600,   true,  false, -1 },
        { "sprites.tga",                                       2000,  true,  false, -1 },
        { "particles.tga",                                     2000,  true,  false, -1 },
        { "data\\textures\\Reference.bmp",                     1,     true,  false, -1 },
        { "enterbuildingtexture.tga",                          1000,  true,  false, kGroupEnterBuilding },
        { "data\\textures\\environment\\sky.tga",              20000, true,  true,  kGroupSky },
        { "data\\textures\\environment\\clouds.tga",           5000,  true,  true,  -1 },
        { "data\\textures\\Reference.bmp",                     2000,  false, true,  kGroupStaticReference2000 },
        { "data\\textures\\Reference.bmp",                     50000, false, true,  kGroupWater },
        { "data\\textures\\Reference.bmp",                     1000,  false, true,  kGroupStaticReference1000 },
        { "data\\textures\\environment\\WorldBorderTexture.tga", 1600, true, true,  kGroupWorldBorder },
        { "raingroundwater.tga",                               3000,  true,  true,  kGroupRainOnGround },
        { "data\\textures\\environment\\lightning.tga",        2000,  true,  true,  kGroupLightning },
        { "data\\textures\\environment\\rainsheet.tga",        2000,  true,  true,  kGroupRainSheet },
        { "data\\textures\\Reference.bmp",                     1000,  true,  true,  kGroupDynamicReference1000 },
        { "data\\textures\\environment\\clouds_scrolling_sky.tga", 5200, true, true, kGroupScrollingClouds },
        { "data\\textures\\environment\\clouds.tga",           5000,  true,  true,  kGroupClouds },
        { "data\\textures\\environment\\dustclouds.tga",       1000,  true,  true,  kGroupDustClouds },
        { "data\\textures\\environment\\sky_Arena.tga",        6000,  true,  true,  kGroupArenaSky },
        { "data\\textures\\Reference.bmp",                     50,    true,  true,  kGroupReference50 },
        { "data\\textures\\environment\\Night_Clouds.tga",     2000,  true,  true,  kGroupNightClouds },
        { "data\\textures\\environment\\LensFlares.tga",       1000,  true,  true,  kGroupLensFlares },
        { "data\\textures\\Reference.bmp",                     100,   false, true,  kGroupStaticReference100 },
    };
    const int kFixedGroupCount = sizeof(kFixedGroups) / sizeof(kFixedGroups[0]);
    // Position 9 is the 50000-vertex water entry; the loading screen is drawn once more just
    // before it.
    const int kWaterGroupIndex = 9;
    // Position 8 is the static 2000-vertex Reference entry; groups 0 to 7 keep their first
    // textures when the textures are reloaded.
    const int kFirstReloadedGroup = 8;
    // Position 23 is the last entry, the static 100-vertex Reference group, whose stored path is
    // kept on reload.
    const int kStaticReference100Index = 23;

    // Textures whose path is taken as given rather than from a detail folder.
    // The tests are case-sensitive on purpose: folder case is the resolver's job.
    bool IsSharedTexturePath(const char* path)
    {
        return strstr(path, "environment") || strstr(path, "gui") || strstr(path, "Reference") ||
               strstr(path, "reference");
    }

    // Each pointer is nulled after its release, so calling this twice on the same group releases
    // nothing twice.
    void ReleaseGroup(RenderGroup& group)
    {
        if (group.m_pTexture)
            group.m_pTexture->Release();
        group.m_pTexture = nullptr;
        for (IDirect3DVertexBuffer9*& buffer : group.m_pVertexBuffers)
        {
            if (buffer)
                buffer->Release();
            buffer = nullptr;
        }
    }

    // Only the counts are reset; the texture and the vertex buffers stay, so the group is refilled
    // without being created again.
    void EmptyGroup(RenderGroup& group)
    {
        group.m_NumVertices = 0;
        group.m_CityTileValue = 0;
        group.m_SubmittedVertices = 0;
    }
}

int CGameEngine::CreateRenderGroup(const char* name, int capacity, bool dynamic, bool asNamed)
{
    // A full table returns -1, and CreateRenderGroups then stores that -1 in the group's named
    // slot.
    if (m_RenderGroupCount < 0 || m_RenderGroupCount >= kMaxRenderGroups)
    {
        m_Console.Printf("CGameEngine::[ERROR - no free render group for '%s']", name);
        return -1;
    }
    const int index = m_RenderGroupCount;
    RenderGroup& group = m_RenderGroups[index];
    snprintf(group.m_Name, sizeof(group.m_Name), "%s", name);
    group.m_AsNamed = asNamed ? 1 : 0;
    // Any texture and buffers already in this slot are given back before new ones are loaded.
    ReleaseGroup(group);

    // For example, "sprites.tga" contains none of the tested words, so it is loaded from
    // data\textures\LOD1\sprites.tga, while the sky entry keeps its own path.
    if (IsSharedTexturePath(name))
        snprintf(group.m_TexturePath, sizeof(group.m_TexturePath), "%s", name);
    else
        snprintf(group.m_TexturePath, sizeof(group.m_TexturePath), "data\\textures\\%s\\%s", "LOD1", name);

    group.m_TextureLevel = 1;
    // Named groups get D3DX_DEFAULT mip levels; the others get a single level.
    m_Package.LoadTexture(group.m_TexturePath, &group.m_pTexture, asNamed ? D3DX_DEFAULT : 1, D3DPOOL_MANAGED,
                          kColourKey);
    EmptyGroup(group);
    group.m_Dynamic = dynamic ? 1 : 0;
    group.m_MaxVertices = capacity;
    // The buffer holds capacity times the vertex stride in bytes and is made only in the first
    // buffer slot.
    CreateVertexBuffer(static_cast<uint32_t>(capacity) * kRenderGroupVertexStride, D3DUSAGE_WRITEONLY,
                       kRenderGroupFVF, D3DPOOL_DEFAULT, &group.m_pVertexBuffers[0]);
    WriteLogLine(dynamic ? "CGameEngine::[Creating dynamic render group (%d) bound to '%s' (%ld tri limit)]"
                         : "CGameEngine::[Creating static render group (%d) bound to '%s' (%ld tri limit)]",
                 index, group.m_TexturePath, static_cast<long>(capacity / 3));
    // The returned index is the count before this increment, so groups are numbered in the order
    // they are created.
    ++m_RenderGroupCount;
    return index;
}

void CGameEngine::CreateRenderGroups()
{
    // Releasing first sets the count to zero, so the table's positions become the group indices.
    ReleaseRenderGroups();
    ShowLoadingScreen("Creating Render Groups...", this, nullptr);
    for (int i = 0; i < kFixedGroupCount; ++i)
    {
        const FixedGroup& fixed = kFixedGroups[i];
        if (i == kWaterGroupIndex)
            ShowLoadingScreen("Creating Render Groups...", this, nullptr);
        const int index = CreateRenderGroup(fixed.name, fixed.capacity, fixed.dynamic, fixed.asNamed);
        // enterbuildingtexture.tga has a slot but no asNamed flag, so it is recorded with a
        // one-level texture.
        if (fixed.namedSlot >= 0)
            m_NamedRenderGroups[fixed.namedSlot] = index;
    }
    ShowLoadingScreen("Finished Creating Render Groups...", this, nullptr);
}

void CGameEngine::ResetRenderGroups()
{
    const RenderGroupView last = { g_RenderGroupLastViewPosition, g_RenderGroupLastViewYaw,
                                   g_RenderGroupLastRebuildTime };
    const RenderGroupView now = { m_vViewPosition, m_vViewAngles.y, GetTimerTime() };
    // The stored view, yaw and time are moved only when a rebuild is chosen, so they always
    // describe the last rebuild.
    m_RebuildRenderGroups = NeedsRenderGroupRebuild(last, now, g_ForceRenderGroupRebuild != 0);
    if (m_RebuildRenderGroups)
    {
        g_RenderGroupLastViewPosition = now.position;
        g_RenderGroupLastViewYaw = now.yaw;
        g_RenderGroupLastRebuildTime = now.time;
    }
    // A tile fading in or out changes the static groups every frame until it settles.
    g_ForceRenderGroupRebuild = (g_CityTileFade > 0.0f && g_CityTileFade < 1.0f) ? 1 : 0;

    for (int i = 0; i < m_RenderGroupCount; ++i)
    {
        RenderGroup& group = m_RenderGroups[i];
        if (!group.m_Dynamic)
        {
            // Static groups are emptied only on a rebuild, and the water group never is, so water
            // keeps its vertices across rebuilds. Dynamic groups are emptied every frame except
            // the city tile group.
            if (m_RebuildRenderGroups && i != m_NamedRenderGroups[kGroupWater])
                EmptyGroup(group);
        }
        else if (i != g_CityTileRenderGroup)
            EmptyGroup(group);
    }
    g_RenderGroupBufferSlot = 0;
    UpdateCityTileVisibility(g_ViewerPosition);
    // Only the first half of the screen sprite slots is freed here.
    for (int i = 0; i < kScreenSpriteSlots / 2; ++i)
        m_ScreenSprites[i].used = false;
}

void CGameEngine::ReleaseRenderGroups()
{
    // Every slot in the array is released, not just the first m_RenderGroupCount.
    for (RenderGroup& group : m_RenderGroups)
        ReleaseGroup(group);
    m_TriangleCounters[0] = 0;
    m_TriangleCounters[1] = 0;
    m_TriangleTotal = 0;
    // A zero count makes the next CreateRenderGroup start again at index 0.
    m_RenderGroupCount = 0;
}

void CGameEngine::ReloadRenderGroupTextures()
{
    for (int i = kFirstReloadedGroup; i < m_RenderGroupCount; ++i)
    {
        RenderGroup& group = m_RenderGroups[i];
        if (group.m_pTexture)
            group.m_pTexture->Release();
        group.m_pTexture = nullptr;
        char path[2 * kRenderGroupNameLength];
        // Other paths become data\textures\LOD4\<name>; for example, group 12,
        // raingroundwater.tga, loads data\textures\LOD4\raingroundwater.tga. Every reloaded
        // texture gets one mip level, named or not.
        if (IsSharedTexturePath(group.m_TexturePath) || i == kStaticReference100Index)
            snprintf(path, sizeof(path), "%s", group.m_TexturePath);
        else
            snprintf(path, sizeof(path), "data\\textures\\%s\\%s", "LOD4", group.m_Name);
        m_Package.LoadTexture(path, &group.m_pTexture, 1, D3DPOOL_MANAGED, kColourKey);
        group.m_TextureLevel = 4;
    }
}

bool CGameEngine::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t format, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer)
{
    *buffer = nullptr;
    if (!g_pD3DDevice)
    {
        m_Console.Printf("ERROR! Attempting to created vertex buffer with NULL device!");
        return false;
    }
    // A call that reports success but leaves a null buffer is treated as a failure too.
    if (FAILED(g_pD3DDevice->CreateVertexBuffer(length, usage, format, pool, buffer, nullptr)) || !*buffer)
    {
        *buffer = nullptr;
        m_Console.Printf("ERROR! Failed to created vertex buffer!");
        return false;
    }
    // The buffer's address is printed cut down to an unsigned int.
    m_Console.Printf("Created Vertex Buffer! %x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(*buffer)));
    return true;
}
