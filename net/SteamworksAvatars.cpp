// The avatar cache: the local player's avatar and those of the players of
// the current match, turned once into A8R8G8B8 textures. A missing image is
// asked for again every 2500 ms; a texture that cannot be made marks the
// avatar with handle -1 and it is not asked for again until the cache is
// reset (the client resets it when it connects or disconnects).
#include "net/Steamworks.h"

#include "engine/ConsoleVariables.h"
#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "net/Client.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "world/PlayerAvatars.h"

#include <vector>

namespace
{
    const double kAvatarRetryMs = 2500.0;

    bool DebugAvatars()
    {
        return gv_debug_steamavatar_creation >= 1.0f;
    }

    // The log lines differ for the local player (slot -1) and a player slot.
    void LogAvatar(int slot, const char* local, const char* player, uint32_t width, uint32_t height)
    {
        if (!DebugAvatars())
            return;
        const int bytes = static_cast<int>(width * height * 4);
        if (slot < 0)
            g_Console.Printf(local, static_cast<int>(width), static_cast<int>(height), bytes);
        else
            g_Console.Printf(player, slot, static_cast<int>(width), static_cast<int>(height), bytes);
    }

    void LogAvatarFailure(int slot, const char* local, const char* player)
    {
        if (!DebugAvatars())
            return;
        if (slot < 0)
            g_Console.Printf("%s", local);
        else
            g_Console.Printf(player, slot);
    }

    // Writes each red, green, blue, alpha pixel as alpha << 24 | red << 16 |
    // green << 8 | blue, row by row at the texture's pitch.
    void WriteArgb(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, const D3DLOCKED_RECT& locked)
    {
        for (uint32_t y = 0; y < height; ++y)
        {
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (uint32_t x = 0; x < width; ++x)
            {
                const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                row[x] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
        }
    }

    // The image into a new texture; null (logged) when any step fails.
    IDirect3DTexture9* MakeAvatarTexture(int slot, int image, uint32_t width, uint32_t height)
    {
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        LogAvatar(slot, "     Creating Client SteamAvatar Image (Size = %d x %d) (%d Bytes)",
                  "     Creating SteamAvatar Image (Size = %d x %d) (%d Bytes)", width, height);
        IDirect3DTexture9* texture = nullptr;
        if (!SteamUtils()->GetImageRGBA(image, rgba.data(), static_cast<int>(rgba.size())) ||
            FAILED(g_pD3DDevice->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                               nullptr)))
        {
            LogAvatarFailure(slot, "     ERROR! Failed to create SteamAvatar texture for client!",
                             "     ERROR! Failed to create SteamAvatar texture for client %d!");
            return nullptr;
        }
        D3DLOCKED_RECT locked {};
        if (FAILED(texture->LockRect(0, &locked, nullptr, 0)))
        {
            LogAvatarFailure(slot, "     Lock() SteamAvatar texture failed for client!",
                             "     Lock() SteamAvatar texture failed for client %d!");
            texture->Release();
            return nullptr;
        }
        WriteArgb(rgba, width, height, locked);
        if (FAILED(texture->UnlockRect(0)))
        {
            LogAvatarFailure(slot, "     UnlockRect() SteamAvatar texture failed for client!",
                             "     UnlockRect() SteamAvatar texture failed for client %d!");
            texture->Release();
            return nullptr;
        }
        LogAvatar(slot, "     Sucessfully created SteamAvatar for client ... (Size = %d x %d) (%d Bytes)",
                  "     Sucessfully created SteamAvatar for client %d ... (Size = %d x %d) (%d Bytes)", width, height);
        return texture;
    }

    // One avatar's request: true when its texture was made. *handle becomes
    // -1 when making the texture failed.
    bool RequestAvatar(int slot, uint64_t steamID, int32_t* handle, IDirect3DTexture9** texture, float* size)
    {
        *handle = SteamFriends()->GetLargeFriendAvatar(CSteamID(steamID));
        if (DebugAvatars())
        {
            if (slot < 0)
                g_Console.Printf("Requesting SteamAvatar for Client (%llu) = %d",
                                 static_cast<unsigned long long>(steamID), *handle);
            else
                g_Console.Printf("Requesting SteamAvatar for Client %d (%llu) = %d", slot,
                                 static_cast<unsigned long long>(steamID), *handle);
        }
        uint32_t width = 0, height = 0;
        SteamUtils()->GetImageSize(*handle, &width, &height);
        if (width == 0 || height == 0)
            return false;
        *texture = MakeAvatarTexture(slot, *handle, width, height);
        if (*texture == nullptr)
        {
            *handle = -1;
            return false;
        }
        size[0] = static_cast<float>(width);
        size[1] = static_cast<float>(height);
        return true;
    }
}

void CSteamworks::UpdateAvatar()
{
    if (!g_SteamAvailable || g_pD3DDevice == nullptr)
        return;
    const double now = GetTimerTime();
    LocalAvatar& local = g_LocalAvatar;
    int32_t& localHandle = local.m_RequestValues[0];
    if (g_SteamLocalID != 0 && !local.m_bLoaded && localHandle != -1 && now - local.m_RequestTime > kAvatarRetryMs)
    {
        local.m_RequestTime = now;
        local.m_bLoaded = RequestAvatar(-1, g_SteamLocalID, &localHandle, &local.m_pTexture, local.m_Size);
    }
    if (!g_Client.IsConnected())
        return;
    for (int slot = 0; slot < kMaxPlayerAvatars; ++slot)
    {
        PlayerAvatar& avatar = g_PlayerAvatars[slot];
        const uint64_t id = g_Client.m_PlayerSteamID[slot];
        if (!g_Client.m_PlayerInUse[slot] || id == 0 || avatar.m_bLoaded || avatar.m_ImageHandle == -1 ||
            now - avatar.m_RequestTime <= kAvatarRetryMs)
            continue;
        avatar.m_RequestTime = now;
        avatar.m_bLoaded = RequestAvatar(slot, id, &avatar.m_ImageHandle, &avatar.m_pTexture, avatar.m_Size);
    }
}
