// world/PlayerAvatars.h
//
// The player avatars: one picture per player slot of a network game (64
// rows), and the local player's own, shown by the scoreboard, the unit labels
// and the objectives panel, with the local player's experience value. The
// platform's services fill the rows (the textures become the table's); the
// table hands them out only while the game client's peer is active with a
// connection, and then only for a slot 0 to 63 whose row is loaded. In every
// other case the look-up gives the interface's default picture (texture 170
// of the GUI's list) at 32 x 32. The network client releases every avatar
// when it starts, connects, disconnects and shuts down; releasing twice is
// harmless.
//
// What the table asks of the network client and the platform's statistics
// goes through g_AvatarServices (the game's table is in
// program/GameHooksOverlay.cpp); a test assigns a table of its own and puts
// kGameAvatarServices back when it ends.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int32_t kMaxPlayerAvatars = 64;
const int32_t kDefaultAvatarTexture = 170;
const float   kDefaultAvatarSize = 32.0f;

struct PlayerAvatar
{
    uint8_t            m_bLoaded;
    IDirect3DTexture9* m_pTexture;       // owned by the table
    float              m_Size[2];        // pixels
    int32_t            m_RequestState;
    double             m_RequestTime;    // ms
    int32_t            m_ImageHandle;
};

struct LocalAvatar
{
    IDirect3DTexture9* m_pTexture;       // owned by the table
    uint8_t            m_bLoaded;
    double             m_RequestTime;    // ms
    int32_t            m_RequestValues[2];
    float              m_Size[2];
};

struct AvatarServices
{
    bool    (*m_pfnIsPeerConnected)();          // active, with at least one connection
    int32_t (*m_pfnGetLocalPlayerSlot)();       // the local player's slot online, -1 unknown
    int32_t (*m_pfnGetPlayerXP)(int32_t slot);  // the client's player table, slot 0 to 63
    bool    (*m_pfnGetStatisticsXP)(int32_t* xp);   // false without a statistics object
};
extern AvatarServices       g_AvatarServices;
extern const AvatarServices kGameAvatarServices;

extern PlayerAvatar g_PlayerAvatars[kMaxPlayerAvatars];
extern LocalAvatar  g_LocalAvatar;

IDirect3DTexture9* GetPlayerAvatar(int32_t slot, D3DXVECTOR2* size);
IDirect3DTexture9* GetDefaultAvatar(D3DXVECTOR2* size);
void               ReleasePlayerAvatars();
// Online the local player's slot's value in the client's player table,
// offline the local statistics' value, 0 without either.
int32_t            GetLocalPlayerXP();
