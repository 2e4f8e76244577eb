// The texture bank: registration and its merge rules, lookups (including
// indices out of range and low-only use), the per-frame rules under a fake
// clock (one high-detail start per frame, the retry delay, dropping unused
// high textures, the level chosen from the settings), a loader that cannot
// start, and the real loader thread with a reset arriving during a load.
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GUIServices.h"
#include "engine/EngineCore.h"
#include "models/TextureBank.h"
#include "platform/system/Clock.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace
{
    int64_t g_FakeNs = 0;
    int64_t FakeCounter() { return g_FakeNs; }
    void    AdvanceMs(double ms) { g_FakeNs += static_cast<int64_t>(ms * 1e6); }

    // An uncompressed 24-bit TGA of side x side texels, rows top-down.
    std::string Tga(int side)
    {
        std::string bytes(18, '\0');
        bytes[2] = 2;
        bytes[12] = static_cast<char>(side);
        bytes[14] = static_cast<char>(side);
        bytes[16] = 24;
        bytes[17] = 0x20;
        bytes.append(static_cast<size_t>(side * side * 3), '\x40');
        return bytes;
    }

    // Folder n holds a texture of 64 >> n texels a side, so the level a
    // texture came from shows in its width.
    float SideOfLevel(int level) { return static_cast<float>(64 >> level); }

    float WidthOf(IDirect3DTexture9* texture)
    {
        float width = 0, height = 0;
        int32_t bytes = 0;
        CTextureBank::GetTextureSize(texture, &width, &height, &bytes);
        return width;
    }

    // Runs the loader's body at once on the calling thread, so a frame's
    // start is collected by the next frame's update.
    bool StartInline(TextureLoadRequest* request)
    {
        TextureLoaderThreadProc(request);
        return true;
    }

    // Whether the menu screen is up, as the bank asks the GUI.
    bool s_MenuScreen = false;

    bool IsMenuScreen() { return s_MenuScreen; }

    class TextureBankTest : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
            g_pD3DDevice = m_Device.Device();
            g_FakeNs = std::max(g_FakeNs, sys::ReadCounter()) + 100'000'000'000;
            sys::SetCounterSource(FakeCounter);
            ASSERT_NE(g_pEngineCore->m_pTimer, nullptr);
            m_Saved[0] = gv_multithreaded_texture_cache;
            m_Saved[1] = gv_texture_cache_delay;
            m_Saved[2] = gv_texture_cache_removal_time;
            gv_multithreaded_texture_cache = 1.0f;
            g_StartTextureLoader = StartInline;
            gv_texture_cache_delay = 250.0f;
            gv_texture_cache_removal_time = 2000.0f;
            g_pEngineCore->m_GameSettings.m_TextureQuality = 2;
            s_MenuScreen = false;
            g_GUIServices.m_pfnIsMenuScreen = &IsMenuScreen;
            for (int level = 1; level <= 5; ++level)
            {
                for (const char* name : { "Tank_c.tga", "Crate_c.tga" })
                    m_Root.WriteFile("data/textures/LOD" + std::to_string(level) + "/" + name, Tga(64 >> level));
            }
            Bank().Reset();
            Bank().WaitForLoader();
            g_TextureLoaderIdle.store(1);
        }

        void TearDown() override
        {
            Bank().WaitForLoader();
            Bank().Reset();
            g_StartTextureLoader = m_SavedStarter;
            g_GUIServices = m_SavedGUIServices;
            gv_multithreaded_texture_cache = m_Saved[0];
            gv_texture_cache_delay = m_Saved[1];
            gv_texture_cache_removal_time = m_Saved[2];
            sys::SetCounterSource(nullptr);
            g_pD3DDevice = nullptr;
            LoggedRootTest::TearDown();
        }

        static CTextureBank& Bank() { return g_TextureBank; }
        static TextureBankEntry& Entry(int index) { return Bank().m_Entries[index]; }

        // Frames 16 ms apart.
        static void Frames(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                AdvanceMs(16.0);
                Bank().Update();
            }
        }

        CGraphicsTestDevice  m_Device;
        float                m_Saved[3] = {};
        TextureLoaderStarter m_SavedStarter = g_StartTextureLoader;
        GUIServices          m_SavedGUIServices = g_GUIServices;
    };
}

TEST_F(TextureBankTest, RegistrationMergesLevelsAndKeepsNamesApartByCase)
{
    int first = g_TextureBank.AddEntry("Tank_c.tga", 3, 4, 4.0f, 0.5f);
    ASSERT_EQ(first, 0);
    size_t logged = Log().size();
    EXPECT_EQ(g_TextureBank.AddEntry("Tank_c.tga", 1, 5, 4.0f, 0.5f), first);
    EXPECT_EQ(Log().size(), logged);   // a merge logs nothing
    EXPECT_EQ(Entry(first).m_HighLevel, 1);
    EXPECT_EQ(Entry(first).m_LowLevel, 5);
    EXPECT_EQ(g_TextureBank.AddEntry("tank_c.tga", 3, 4, 4.0f, 0.5f), 1);
    EXPECT_EQ(Bank().FindEntry("TANK_C.TGA"), -1);
    int sign = g_TextureBank.AddEntry("Lobby_ExitSign.tga", 3, 4, 4.0f, 0.5f);
    EXPECT_FALSE(Bank().IsStreamingEnabled(sign));
    EXPECT_TRUE(Bank().IsStreamingEnabled(first));
    EXPECT_EQ(g_TextureBank.AddEntry(nullptr, 3, 4, 4.0f, 0.5f), -1);
    EXPECT_EQ(g_TextureBank.AddEntry(std::string(128, 'a').c_str(), 3, 4, 4.0f, 0.5f), -1);
    EXPECT_NE(Log().find("Adding NEW texture bank entry 0 - 'Tank_c.tga' (4 LOD_LOW) (3 LOD_HIGH)"),
              std::string::npos);
    EXPECT_NE(Log().find("NULL Filename Parm"), std::string::npos);
}

TEST_F(TextureBankTest, AFullBankRefusesTheNextNameAndOverwritesNothing)
{
    for (int i = 0; i < kMaxTextureBankEntries; ++i)
        ASSERT_EQ(g_TextureBank.AddEntry(("t" + std::to_string(i)).c_str(), 3, 4, 4.0f, 0.5f), i);
    EXPECT_EQ(g_TextureBank.AddEntry("one_too_many.tga", 3, 4, 4.0f, 0.5f), -1);
    EXPECT_STREQ(Entry(kMaxTextureBankEntries - 1).m_Name, "t4095");
    EXPECT_NE(Log().find("FAILURE 'one_too_many.tga'"), std::string::npos);
}

TEST_F(TextureBankTest, LookupsOutsideTheBankGiveTheDefaultTexture)
{
    IDirect3DTexture9* fallback = nullptr;
    ASSERT_EQ(g_pD3DDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &fallback, nullptr), S_OK);
    Bank().m_pDefaultTexture = fallback;
    EXPECT_EQ(Bank().GetTexture(4096, -1, false, 77), fallback);
    EXPECT_EQ(Bank().GetTexture(-1, -1, false, 78), fallback);
    EXPECT_NE(Log().find("Out of bounds texture bank index! 4096 (77)"), std::string::npos);
    EXPECT_NE(Log().find("Out of bounds texture bank index! -1 (78)"), std::string::npos);
    EXPECT_FALSE(Bank().IsInterior(-1));
    Bank().ReleaseDefaultTexture();
}

TEST_F(TextureBankTest, LowOnlyUseNeverAsksForTheHighTexture)
{
    int index = g_TextureBank.AddEntry("Tank_c.tga", 1, 4, 4.0f, 0.5f);
    for (int i = 0; i < 40; ++i)
    {
        Bank().GetTexture(index, -1, true, 0);
        Frames(1);
    }
    EXPECT_EQ(Entry(index).m_LastUseTime, 0.0);
    EXPECT_FALSE(Entry(index).m_Requested);
    EXPECT_EQ(Entry(index).m_pHighTexture, nullptr);
    EXPECT_EQ(Entry(index).m_LastHighTry, 0.0);
    EXPECT_GT(Entry(index).m_LastLowTry, 0.0);   // the low level was tried
}

TEST_F(TextureBankTest, OneHighStartPerFrameThenDropAfterDisuseAndReloadAfterTheDelay)
{
    int a = g_TextureBank.AddEntry("Tank_c.tga", 1, 4, 4.0f, 0.5f);
    int b = g_TextureBank.AddEntry("Crate_c.tga", 1, 4, 4.0f, 0.5f);
    AdvanceMs(300.0);
    Bank().GetTexture(a, -1, false, 0);
    Bank().GetTexture(b, -1, false, 0);
    Bank().Update();
    EXPECT_GT(Entry(a).m_LastHighTry, 0.0);   // the lower index starts first
    EXPECT_EQ(Entry(b).m_LastHighTry, 0.0);
    Frames(1);                                // a is collected, b starts
    EXPECT_GT(Entry(b).m_LastHighTry, 0.0);
    Frames(1);
    EXPECT_NE(Entry(b).m_pHighTexture, nullptr);
    EXPECT_EQ(WidthOf(Bank().GetTexture(a, -1, false, 0)), SideOfLevel(1));   // quality 2: the finest folder
    const double started = Entry(a).m_LastHighTry;

    // Only b stays in use: a drops its high texture after 2000 ms.
    for (int i = 0; i < 130; ++i)
    {
        Bank().GetTexture(b, -1, false, 0);
        Frames(1);
    }
    EXPECT_EQ(Entry(a).m_pHighTexture, nullptr);
    EXPECT_EQ(Entry(a).m_LoadedLevel, kNoLoadedLevel);
    EXPECT_NE(Entry(b).m_pHighTexture, nullptr);

    // Asked for again: reloaded, no sooner than the delay after the last start.
    Bank().GetTexture(a, -1, false, 0);
    Frames(2);
    EXPECT_NE(Entry(a).m_pHighTexture, nullptr);
    EXPECT_GE(Entry(a).m_LastHighTry - started, 250.0);
}

TEST_F(TextureBankTest, TheHighLevelFollowsQualityAndTheMenu)
{
    struct Case { int quality; bool menu; int level; };
    const Case cases[] = { { 0, false, 3 }, { 1, false, 2 }, { 2, false, 1 }, { 7, false, 4 }, { 0, true, 1 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.quality);
        Bank().Reset();
        g_pEngineCore->m_GameSettings.m_TextureQuality = c.quality;
        s_MenuScreen = c.menu;
        int index = g_TextureBank.AddEntry("Tank_c.tga", 4, 5, 4.0f, 0.5f);
        AdvanceMs(300.0);
        Bank().GetTexture(index, -1, false, 0);
        Bank().Update();
        EXPECT_EQ(Entry(index).m_LoadedLevel, c.level);
        if (c.menu)
            continue;   // with the menu up the load is synchronous, through the archive
        Frames(1);
        EXPECT_EQ(WidthOf(Entry(index).m_pHighTexture), SideOfLevel(c.level));
    }
    s_MenuScreen = false;
}

TEST_F(TextureBankTest, ALoaderThatCannotStartIsTriedAgainLater)
{
    static int s_Starts = 0;
    s_Starts = 0;
    g_StartTextureLoader = [](TextureLoadRequest*) { ++s_Starts; return false; };
    int index = g_TextureBank.AddEntry("Tank_c.tga", 1, 4, 4.0f, 0.5f);
    AdvanceMs(300.0);
    Bank().GetTexture(index, -1, false, 0);
    Bank().Update();
    EXPECT_EQ(s_Starts, 1);
    EXPECT_EQ(g_TextureLoaderIdle.load(), 1);
    EXPECT_NE(Log().find("ERORR STARTING THREAD 0!!!"), std::string::npos);
    for (int i = 0; i < 20; ++i)
    {
        Bank().GetTexture(index, -1, false, 0);
        Frames(1);
    }
    EXPECT_EQ(s_Starts, 2);   // once more after the 250 ms delay
}

namespace
{
    // A real loader thread that waits at a gate before it reads the file, so
    // the test can act while the load is in flight.
    std::mutex              g_GateMutex;
    std::condition_variable g_GateSignal;
    bool                    g_GateOpen = false;

    bool StartGatedLoader(TextureLoadRequest* request)
    {
        g_TextureBank.m_LoaderThread = std::thread([request] {
            std::unique_lock<std::mutex> lock(g_GateMutex);
            g_GateSignal.wait_for(lock, std::chrono::seconds(5), [] { return g_GateOpen; });
            lock.unlock();
            TextureLoaderThreadProc(request);
        });
        return true;
    }

    void OpenGate(bool open)
    {
        std::lock_guard<std::mutex> lock(g_GateMutex);
        g_GateOpen = open;
        g_GateSignal.notify_all();
    }

    bool WaitForIdle()
    {
        for (int i = 0; i < 500 && g_TextureLoaderIdle.load(std::memory_order_acquire) != 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return g_TextureLoaderIdle.load(std::memory_order_acquire) == 1;
    }
}

TEST_F(TextureBankTest, TheLoaderThreadDeliversAndAResetDuringALoadDropsItsResult)
{
    g_StartTextureLoader = StartGatedLoader;

    // A load that completes is collected by the next update.
    OpenGate(true);
    int index = g_TextureBank.AddEntry("Tank_c.tga", 1, 4, 4.0f, 0.5f);
    AdvanceMs(300.0);
    Bank().GetTexture(index, -1, false, 0);
    Bank().Update();
    ASSERT_TRUE(WaitForIdle());
    Frames(1);
    ASSERT_NE(Entry(index).m_pHighTexture, nullptr);
    EXPECT_EQ(WidthOf(Entry(index).m_pHighTexture), SideOfLevel(1));

    // A reset while the next load runs: its result never reaches the new entry.
    OpenGate(false);
    Bank().Reset();
    index = g_TextureBank.AddEntry("Tank_c.tga", 1, 4, 4.0f, 0.5f);
    AdvanceMs(300.0);
    Bank().GetTexture(index, -1, false, 0);
    Bank().Update();
    ASSERT_EQ(g_TextureLoaderIdle.load(), 0);
    Bank().Reset();
    index = g_TextureBank.AddEntry("Tank_c.tga", 1, 4, 4.0f, 0.5f);
    Bank().GetTexture(index, -1, false, 0);
    Entry(index).m_LoadedLevel = 1;   // the same entry and level as the stale load
    Entry(index).m_LastHighTry = 1e18;   // no new start gets in the way
    OpenGate(true);
    ASSERT_TRUE(WaitForIdle());
    Bank().Update();
    EXPECT_EQ(Entry(index).m_pHighTexture, nullptr);
    EXPECT_FALSE(Bank().m_LoadRequest.m_HasResult);
}
