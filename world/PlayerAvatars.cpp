/*
 * Hands out avatar textures and sizes by player slot, and falls back to the GUI's default texture
 * whenever a slot's picture cannot be used. ReleasePlayerAvatars clears every row and the local
 * avatar. GetLocalPlayerXP reads experience from the network client while connected, or from local
 * statistics otherwise.
 */
#include "world/PlayerAvatars.h"

#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "ui/GUI.h"

PlayerAvatar g_PlayerAvatars[kMaxPlayerAvatars];
LocalAvatar  g_LocalAvatar;

IDirect3DTexture9* GetDefaultAvatar(D3DXVECTOR2* size)
{
    // The size pointer may be null; the texture is returned either way.
    if (size)
        *size = D3DXVECTOR2(kDefaultAvatarSize, kDefaultAvatarSize);
    return g_Engine.m_GUI.textures[kDefaultAvatarTexture];
}

IDirect3DTexture9* GetPlayerAvatar(int32_t slot, D3DXVECTOR2* size)
{
    // Any of these gives the default: no connected peer, a slot outside 0..63, or an unloaded row.
    if (!g_AvatarServices.m_pfnIsPeerConnected() || slot < 0 || slot >= kMaxPlayerAvatars ||
        !g_PlayerAvatars[slot].m_bLoaded)
        return GetDefaultAvatar(size);
    const PlayerAvatar& row = g_PlayerAvatars[slot];
    if (size)
        *size = D3DXVECTOR2(row.m_Size[0], row.m_Size[1]);
    return row.m_pTexture;
}

void ReleasePlayerAvatars()
{
    for (PlayerAvatar& row : g_PlayerAvatars)
    {
        row.m_bLoaded = 0;
        // Released once and then nulled, so a second release call finds nothing left to release.
        if (row.m_pTexture)
            row.m_pTexture->Release();
        row.m_pTexture = nullptr;
        row.m_RequestState = 0;
        row.m_RequestTime = 0.0;
        row.m_ImageHandle = 0;
        row.m_Size[0] = row.m_Size[1] = 0.0f;
    }
    g_LocalAvatar.m_bLoaded = 0;
    if (g_LocalAvatar.m_pTexture)
        g_LocalAvatar.m_pTexture->Release();
    g_LocalAvatar.m_pTexture = nullptr;
    g_LocalAvatar.m_RequestTime = 0.0;
    g_LocalAvatar.m_RequestValues[0] = g_LocalAvatar.m_RequestValues[1] = 0;
    g_LocalAvatar.m_Size[0] = g_LocalAvatar.m_Size[1] = 0.0f;
}

int32_t GetLocalPlayerXP()
{
    if (g_AvatarServices.m_pfnIsPeerConnected())
    {
        const int32_t slot = g_AvatarServices.m_pfnGetLocalPlayerSlot();
        return slot >= 0 && slot < kMaxPlayerAvatars ? g_AvatarServices.m_pfnGetPlayerXP(slot) : 0;
    }
    int32_t xp = 0;
    // Without statistics xp keeps its starting 0.
    return g_AvatarServices.m_pfnGetStatisticsXP(&xp) ? xp : 0;
}
