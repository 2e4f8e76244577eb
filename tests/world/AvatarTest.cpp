// The player avatar table: look-ups online and offline, the default picture,
// releases, and the local experience value.
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "ui/GUI.h"
#include "world/PlayerAvatars.h"

#include <gtest/gtest.h>

namespace
{
    struct AvatarWorld
    {
        bool    connected = false;
        int32_t localSlot = -1;
        bool    statistics = false;
    };
    AvatarWorld s_World;

    bool    Connected() { return s_World.connected; }
    int32_t LocalSlot() { return s_World.localSlot; }
    int32_t TableXP(int32_t slot) { return 1000 + slot; }
    bool    StatisticsXP(int32_t* xp)
    {
        *xp = 777;
        return s_World.statistics;
    }

    class AvatarTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
            s_World = AvatarWorld();
            g_AvatarServices = { &Connected, &LocalSlot, &TableXP, &StatisticsXP };
            m_pSavedDefault = g_Engine.m_GUI.textures[kDefaultAvatarTexture];
            ASSERT_EQ(MakeTexture(&m_pDefault), S_OK);
            g_Engine.m_GUI.textures[kDefaultAvatarTexture] = m_pDefault;
        }
        void TearDown() override
        {
            ReleasePlayerAvatars();
            g_Engine.m_GUI.textures[kDefaultAvatarTexture] = m_pSavedDefault;
            if (m_pDefault)
                m_pDefault->Release();
            g_AvatarServices = kGameAvatarServices;
        }

        HRESULT MakeTexture(IDirect3DTexture9** texture)
        {
            return m_Device.Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture, nullptr);
        }

        // A loaded row of the slot, 64 x 48.
        IDirect3DTexture9* Load(int32_t slot)
        {
            IDirect3DTexture9* texture = nullptr;
            EXPECT_EQ(MakeTexture(&texture), S_OK);
            g_PlayerAvatars[slot].m_pTexture = texture;
            g_PlayerAvatars[slot].m_bLoaded = 1;
            g_PlayerAvatars[slot].m_Size[0] = 64.0f;
            g_PlayerAvatars[slot].m_Size[1] = 48.0f;
            g_PlayerAvatars[slot].m_ImageHandle = 9;
            return texture;
        }

        CGraphicsTestDevice m_Device;
        IDirect3DTexture9*  m_pDefault = nullptr;
        IDirect3DTexture9*  m_pSavedDefault = nullptr;
    };
}

TEST_F(AvatarTest, OnlyALoadedRowOfAConnectedGameGivesItsPicture)
{
    IDirect3DTexture9* loaded = Load(5);
    struct Case { bool connected; int32_t slot; bool own; };
    const Case kCases[] = {
        { true, 5, true },     // connected, loaded row
        { false, 5, false },   // offline: the default even for a loaded row
        { true, 6, false },    // a row not loaded
        { true, 64, false },   // past the table
        { true, -1, false },
    };
    for (const Case& c : kCases)
    {
        s_World.connected = c.connected;
        D3DXVECTOR2 size(0, 0);
        IDirect3DTexture9* picture = GetPlayerAvatar(c.slot, &size);
        EXPECT_EQ(picture, c.own ? loaded : m_pDefault) << c.slot << " " << c.connected;
        EXPECT_EQ(size.x, c.own ? 64.0f : 32.0f);
        EXPECT_EQ(size.y, c.own ? 48.0f : 32.0f);
    }
    D3DXVECTOR2 size(0, 0);
    EXPECT_EQ(GetDefaultAvatar(&size), m_pDefault);
    EXPECT_EQ(size.x, 32.0f);
}

TEST_F(AvatarTest, ReleasingEmptiesEveryRowAndTwiceIsHarmless)
{
    Load(0);
    Load(63);
    IDirect3DTexture9* local = nullptr;
    ASSERT_EQ(MakeTexture(&local), S_OK);
    g_LocalAvatar.m_pTexture = local;
    g_LocalAvatar.m_bLoaded = 1;
    g_LocalAvatar.m_Size[0] = 32.0f;
    ReleasePlayerAvatars();
    ReleasePlayerAvatars();
    for (int32_t slot : { 0, 63 })
    {
        EXPECT_EQ(g_PlayerAvatars[slot].m_bLoaded, 0);
        EXPECT_EQ(g_PlayerAvatars[slot].m_pTexture, nullptr);
        EXPECT_EQ(g_PlayerAvatars[slot].m_ImageHandle, 0);
        EXPECT_EQ(g_PlayerAvatars[slot].m_Size[0], 0.0f);
    }
    EXPECT_EQ(g_LocalAvatar.m_bLoaded, 0);
    EXPECT_EQ(g_LocalAvatar.m_pTexture, nullptr);
    EXPECT_EQ(g_LocalAvatar.m_Size[0], 0.0f);
    s_World.connected = true;
    EXPECT_EQ(GetPlayerAvatar(0, nullptr), m_pDefault);
}

TEST_F(AvatarTest, ExperienceComesFromThePlayerTableOnlineAndTheStatisticsOffline)
{
    struct Case { bool connected; int32_t localSlot; bool statistics; int32_t xp; };
    const Case kCases[] = {
        { true, 3, false, 1003 }, { true, -1, true, 0 }, { true, 64, true, 0 },
        { false, 3, true, 777 },  { false, 3, false, 0 },
    };
    for (const Case& c : kCases)
    {
        s_World = { c.connected, c.localSlot, c.statistics };
        EXPECT_EQ(GetLocalPlayerXP(), c.xp) << c.connected << " " << c.localSlot << " " << c.statistics;
    }
}
