// The game's Steam services over the real local store in the harness's data
// root: start-up and the unavailable store, the offline counters and their
// statistics, leaderboards, avatars, the server browser, the cloud upload
// and the game server's online statistics.
#include "net/Client.h"
#include "net/ClientServices.h"
#include "net/Server.h"
#include "net/SteamLeaderboards.h"
#include "net/SteamServerBrowser.h"
#include "net/SteamStats.h"
#include "net/Steamworks.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "tests/net/NetTestWorld.h"
#include "tests/net/RawPeer.h"
#include "tests/net/TextureRefusingDevice.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempRoot.h"
#include "world/PlayerAvatars.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <signal.h>
#include <cstring>
#include <filesystem>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
    // Collects every text that the recording services' first callback receives. SetUp clears it,
    // so each test sees only its own screen messages.
    std::vector<std::string> g_ScreenMessages;

    // Swapped in by SetUp for the game's own services. The first callback records screen text, one
    // releases the player avatars, and the rest do nothing, so tests can check messages without a
    // real client screen.
    const ClientServices kRecordingClientServices = {
        [](const char* text, double) { g_ScreenMessages.push_back(text); },
        [](int32_t, int32_t) {},
        [](const char*) {},
        [](float) {},
        [](int32_t) {},
        [] { ReleasePlayerAvatars(); },
        [] {},
    };

    std::string SystemUser()
    {
        // getpwuid can return null, or an entry with a null or empty name. Each of these cases
        // falls back to "Player".
        const passwd* entry = getpwuid(getuid());
        return entry && entry->pw_name && entry->pw_name[0] ? entry->pw_name : "Player";
    }

    // The account every test that writes a store account logs in as: account number 4242,
    // individual, public universe, packed into the 64-bit form that g_SteamLocalID and the store's
    // file names use.
    const uint64_t kKnownID = CSteamID(4242, 1, k_EAccountTypeIndividual, k_EUniversePublic).ConvertToUint64();

    // A 2x2 avatar image in the store's format: "RGBA", width, height, pixels.
    const uint8_t kAvatarPixels[16] = { 0x10, 0x20, 0x30, 0x40, 0xFF, 0x00, 0x00, 0xFF,
                                        0x00, 0xFF, 0x00, 0x80, 0x01, 0x02, 0x03, 0x04 };
    std::string AvatarFile()
    {
        // The width and height bytes go in through an explicit length of 8, because they contain
        // zero bytes that would end a C string early.
        return std::string("RGBA") + std::string("\x02\x00\x00\x00\x02\x00\x00\x00", 8) +
               std::string(reinterpret_cast<const char*>(kAvatarPixels), sizeof(kAvatarPixels));
    }

    // Each test gets a fresh world harness, with its temporary root as the data root, and a silent
    // UDP socket whose port becomes the query port in Online.xml. TearDown undoes every global
    // that the Steam layer or the fixture changes.
    class Steamworks : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_pHarness = MakeNetTestWorld("<Entities/>\n");
            ASSERT_NE(m_pHarness, nullptr);
            // A bound socket that never answers: the local-network list
            // finds nobody there.
            m_Silent = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bind(m_Silent, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            socklen_t length = sizeof(address);
            getsockname(m_Silent, reinterpret_cast<sockaddr*>(&address), &length);
            WriteOnline("");
            // Screen messages go to g_ScreenMessages from here on. TearDown puts
            // kGameClientServices back.
            g_ClientServices = kRecordingClientServices;
            g_ScreenMessages.clear();
            // Update only works on every third call, so the counter starts at zero. This way each
            // Pump's three calls include exactly one working update.
            g_SteamFrameCounter = 0;
            m_SilentPort = ntohs(address.sin_port);
            WriteOnline("");
        }

        void TearDown() override
        {
            // Shutdown runs first, while the persona, ID and avatars are still set. The remaining
            // lines then clear what a next Initialize would otherwise find left over.
            CSteamworks::Shutdown();
            g_SteamPersonaName[0] = '\0';
            g_SteamLocalID = 0;
            ReleasePlayerAvatars();
            g_ClientServices = kGameClientServices;
            close(m_Silent);
            m_pHarness.reset();
        }

        void WriteOnline(const char* more)
        {
            Root().WriteFile("Online.xml", "<Online LanTarget=\"127.0.0.1\" QueryPort=\"" +
                                               std::to_string(m_SilentPort) + "\" " + more + "/>\n");
        }

        // The user's own account in the store before the first start.
        void WriteAccount(const std::string& persona)
        {
            // The line holds the ID, the login name from SystemUser and the persona, in that
            // order. The persona is last, so it may contain spaces, as the 40-character one in the
            // first test does.
            Root().WriteFile("data/LocalStore/Accounts.txt",
                             std::to_string(kKnownID) + " " + SystemUser() + " " + persona + "\n");
        }

        void Start()
        {
            // Clearing the console first means ConsoleHas only sees lines from this start onward.
            ClearConsole();
            CSteamworks::Initialize();
        }

        // One update that does its work (every third call does).
        void Pump(int rounds = 1)
        {
            // rounds=2 makes six calls, which gives two working updates.
            for (int i = 0; i < 3 * rounds; ++i)
                CSteamworks::Update();
        }

        std::string StatsFile() const
        {
            // The file name comes from g_SteamLocalID, so this only points at the right file after
            // Start has set the ID.
            return Root().ReadFile("data/LocalStore/Stats_" + std::to_string(g_SteamLocalID) + ".txt");
        }

        const TempRoot& Root() const { return m_pHarness->Root(); }

        std::unique_ptr<CWorldHarness> m_pHarness;
        int                            m_Silent = -1;
        // Holds the kernel-chosen port once SetUp has run getsockname.
        int                            m_SilentPort = 9;
    };
}

TEST_F(Steamworks, StartUpNamesThePlayerAfterTheStoresPersonaCutTo31Characters)
{
    const std::string persona = "Captain Longname of the Harbour Watch 40";
    // Guards the premise: the persona must really be longer than the 31 characters kept for the
    // player name.
    ASSERT_EQ(persona.size(), 40u);
    WriteAccount(persona);
    Start();
    EXPECT_TRUE(ConsoleHas("Steam Initialized - Name: " + persona + ", SteamID: " + std::to_string(kKnownID)));
    EXPECT_EQ(g_SteamLocalID, kKnownID);
    // Only the first 31 characters of the 40 reach m_PlayerName. The console line above still
    // shows the whole persona.
    EXPECT_EQ(std::string(g_Client.m_PlayerName), persona.substr(0, 31));
    EXPECT_TRUE(ConsoleHas("Steam Cloud: 100MB Quota / 100MB Available ( 0 files uploaded )"));
    Pump(2);   // the statistics are asked for, then arrive
    EXPECT_TRUE(ConsoleHas("Connected to Steam."));
    EXPECT_TRUE(ConsoleHas("SteamWorks - Received stats and achievements from Steam!"));
}

TEST_F(Steamworks, AStoreThatIsSwitchedOffFailsTheStartAndNothingCallsThePlatform)
{
    WriteOnline("Store=\"off\"");
    Start();
    EXPECT_TRUE(ConsoleHas("ERROR! SteamAPI_Init() failed!"));
    EXPECT_FALSE(ConsoleHas("Steam Initialized"));
    EXPECT_FALSE(g_SteamAvailable);
    EXPECT_EQ(g_SteamLocalID, 0u);
    EXPECT_STREQ(g_SteamPersonaName, "");
    // The statistics object exists even when the start fails. It just has no user-statistics
    // interface, so later counting calls have nothing to reach.
    ASSERT_NE(g_pSteamStats, nullptr);
    EXPECT_EQ(g_pSteamStats->m_pSteamUserStats, nullptr);
    Pump();
    EXPECT_TRUE(ConsoleHas("ERROR! Steam not loaded, unable to request stats!"));
    // Type 150 counts as an enemy kill in the next test, yet here it leaves the counter at 0
    // because the store is off.
    CSteamworks::CountOfflineKill(150);
    CSteamworks::PrintStats();
    EXPECT_EQ(g_pSteamStats->m_Counters[STEAM_OFFLINE_ENEMY_KILLS], 0);
    // A failed start creates no local store directory, so nothing was written to disk.
    EXPECT_FALSE(std::filesystem::exists(Root().Native("data/LocalStore")));
}

TEST_F(Steamworks, KillsCountByTheVictimsTypeAndNotWhileConnected)
{
    Start();
    Pump(2);   // the statistics are asked for, then arrive
    ASSERT_TRUE(g_pSteamStats->m_bStatsValid);
    // Sweeps the types around the counted range. 137, 138, 169 and 170 fall outside every band, so
    // expected stays -1 and no counter may change.
    for (int type = 137; type <= 170; ++type)
    {
        SCOPED_TRACE(type);
        int expected = -1;
        if (type >= 165 && type <= 168)
            expected = STEAM_OFFLINE_CIVILIAN_KILLS;
        else if (type >= 139 && type <= 159)
            expected = STEAM_OFFLINE_ENEMY_KILLS;
        else if (type == 160 || type == 161)
            expected = STEAM_OFFLINE_POLICE_KILLS;
        else if (type >= 162 && type <= 164)
            expected = STEAM_OFFLINE_SWAT_KILLS;
        // The whole counter array is snapshotted, so the check proves that one kill moves at most
        // one counter, by exactly 1.
        int32_t before[kSteamOfflineCounters];
        memcpy(before, g_pSteamStats->m_Counters, sizeof(before));
        CSteamworks::CountOfflineKill(type);
        for (int c = 0; c < kSteamOfflineCounters; ++c)
            EXPECT_EQ(g_pSteamStats->m_Counters[c], before[c] + (c == expected ? 1 : 0)) << "counter " << c;
    }
    // Types 139 to 159 give 21 enemy kills and 162 to 164 give 3 SWAT kills. The stats file is
    // rewritten as each kill is counted.
    EXPECT_NE(StatsFile().find("stat OfflineEnemyKills 21\n"), std::string::npos);
    EXPECT_NE(StatsFile().find("stat OfflineSWATKills 3\n"), std::string::npos);

    CRawPeer server(8, 8);
    g_Client.Initialize();
    g_Client.Connect("127.0.0.1", server.Port());
    // PumpUntil drives the raw peer and the client until the client reports that it is connected.
    ASSERT_TRUE(PumpUntil({ &server }, [] { g_Client.Update(); }, [] { return g_Client.IsConnected(); }));
    CSteamworks::CountOfflineKill(150);
    CSteamworks::CountOfflineDeath();
    CSteamworks::AddOfflineXP(10);
    g_Client.Disconnect();
    g_Client.Destroy();
    // The enemy count stays at the 21 from the sweep. While connected, kills, deaths and XP are
    // all dropped rather than counted.
    EXPECT_EQ(g_pSteamStats->m_Counters[STEAM_OFFLINE_ENEMY_KILLS], 21);
    EXPECT_EQ(g_pSteamStats->m_Counters[STEAM_OFFLINE_DEATHS], 0);
    EXPECT_EQ(g_pSteamStats->m_Counters[STEAM_OFFLINE_XP], 0);
}

TEST_F(Steamworks, CountsBeforeTheStatisticsArriveAreAddedToTheStoredValues)
{
    WriteAccount("Ann");
    Root().WriteFile("data/LocalStore/Stats_" + std::to_string(kKnownID) + ".txt",
                     "stat OfflineDeaths 5\nstat OfflineXP 100\n");
    Start();
    CSteamworks::CountOfflineDeath();
    CSteamworks::CountOfflineDeath();
    CSteamworks::AddOfflineXP(15);
    // The game-won count is also held back until the statistics have arrived.
    CSteamworks::CountOfflineGameWon(2);   // stores nothing yet either
    // Before Pump, the stored file is untouched. The counts made so far wait in memory.
    EXPECT_EQ(StatsFile(), "stat OfflineDeaths 5\nstat OfflineXP 100\n");
    Pump(2);
    // The stored 5 deaths plus the 2 counted early make 7. Likewise 100 XP plus 15 makes 115.
    EXPECT_EQ(g_pSteamStats->m_Counters[STEAM_OFFLINE_DEATHS], 7);
    EXPECT_NE(StatsFile().find("stat OfflineDeaths 7\n"), std::string::npos);
    EXPECT_NE(StatsFile().find("stat OfflineXP 115\n"), std::string::npos);
    // A second start keeps them.
    CSteamworks::Shutdown();
    // Restarting reads the file back, so the 7 comes from disk, not from memory.
    Start();
    Pump(2);
    EXPECT_EQ(g_pSteamStats->m_Counters[STEAM_OFFLINE_DEATHS], 7);
    EXPECT_EQ(g_SteamLocalID, kKnownID);
}

TEST_F(Steamworks, BoardsAreFoundOneARoundHighestFirstAndUploadedOneAtATime)
{
    Start();
    // Leaderboard work is timed by the harness clock, so each SetNow below starts or continues a
    // round.
    m_pHarness->SetNow(1000.0);
    Pump();   // the first round asks for all seventeen; only the last call stands
    for (int board = 0; board < kSteamLeaderboards; ++board)
        EXPECT_EQ(g_SteamLeaderboards.handles[board], 0u) << board;
    m_pHarness->SetNow(1100.0);
    Pump();
    // Board 16, the highest index, is found first, in the round at 1100. Board 15 is not found
    // yet.
    EXPECT_NE(g_SteamLeaderboards.handles[16], 0u);
    EXPECT_EQ(g_SteamLeaderboards.handles[15], 0u);
    // At 1150, board 15's find from the 1100 round is answered, and no new find starts within the
    // round. At 1180, board 14 is still missing.
    m_pHarness->SetNow(1150.0);   // the round's answer arrives; within the round no new find
    Pump();
    EXPECT_NE(g_SteamLeaderboards.handles[15], 0u);
    m_pHarness->SetNow(1180.0);
    Pump();
    EXPECT_EQ(g_SteamLeaderboards.handles[14], 0u);
    m_pHarness->SetNow(1200.0);
    Pump();
    m_pHarness->SetNow(1250.0);
    // The round at 1200 asks for board 14, and its answer at 1250 fills it. Board 13 is left for a
    // later round.
    Pump();
    EXPECT_NE(g_SteamLeaderboards.handles[14], 0u);
    EXPECT_EQ(g_SteamLeaderboards.handles[13], 0u);
    // Boards 13 down to 0 still need one round each. The sixteen rounds at 1300, 1400 and so on
    // leave room for all fourteen.
    for (int round = 0; round < 16; ++round)
    {
        m_pHarness->SetNow(1300.0 + 100.0 * round);
        Pump();
    }
    for (int board = 0; board < kSteamLeaderboards; ++board)
        EXPECT_NE(g_SteamLeaderboards.handles[board], 0u) << board;

    // Adding 30 XP gives the OfflineXP board a score to upload.
    CSteamworks::AddOfflineXP(30);
    m_pHarness->SetNow(61000.0);
    Pump();
    EXPECT_TRUE(g_SteamLeaderboards.uploadPending);
    EXPECT_EQ(g_SteamLeaderboards.lastUploadTimes[0], 61000.0);
    // Board 0 is uploaded at 61000 and stays pending. Board 1 waits, because only one upload runs
    // at a time.
    EXPECT_EQ(g_SteamLeaderboards.lastUploadTimes[1], 0.0);   // waits for the upload in flight
    m_pHarness->SetNow(61100.0);
    Pump();
    EXPECT_EQ(g_SteamLeaderboards.lastUploadTimes[0], 61000.0);   // once a minute
    EXPECT_EQ(g_SteamLeaderboards.lastUploadTimes[1], 61100.0);
    // The local store's board file holds one line: the player's ID and the score of 30.
    EXPECT_EQ(Root().ReadFile("data/LocalStore/Leaderboard_OfflineXP.txt"),
              std::to_string(g_SteamLocalID) + " 30\n");

    // A board the platform never gave: no call is made, nothing stays pending.
    g_SteamLeaderboards.uploadPending = false;
    // 999 is a handle the platform never issued. The upload fails at once with an error naming
    // board 3, and no upload is left pending.
    g_SteamLeaderboards.handles[3] = 999;
    CSteamworks::UploadLeaderboardScore(3, 1);
    EXPECT_FALSE(g_SteamLeaderboards.uploadPending);
    EXPECT_TRUE(ConsoleHas("ERROR! Failure uploading SteamWorks scoreboard entry! (OfflineCiviliansKilled)"));
}

TEST_F(Steamworks, TheAvatarBecomesAnArgbTextureAndAMissingOneIsAskedForAgain)
{
    WriteAccount("Ann");
    Start();
    m_pHarness->SetNow(3000.0);
    Pump();
    // At 3000 the avatar is requested but the store has no image, so nothing loads and the request
    // time is recorded.
    EXPECT_FALSE(g_LocalAvatar.m_bLoaded);   // no image yet
    EXPECT_EQ(g_LocalAvatar.m_RequestTime, 3000.0);
    Root().WriteFile("data/LocalStore/Avatar_" + std::to_string(kKnownID) + ".rgba", AvatarFile());
    m_pHarness->SetNow(4000.0);
    Pump();
    // 4000 is only 1000 after the last request, under the 2500 wait, so no new request is made. At
    // 5600 the gap is 2600, so the image now on disk is fetched.
    EXPECT_EQ(g_LocalAvatar.m_RequestTime, 3000.0);   // not before 2500 ms
    m_pHarness->SetNow(5600.0);
    Pump();
    ASSERT_TRUE(g_LocalAvatar.m_bLoaded);
    ASSERT_NE(g_LocalAvatar.m_pTexture, nullptr);
    EXPECT_EQ(g_LocalAvatar.m_Size[0], 2.0f);
    D3DLOCKED_RECT locked {};
    ASSERT_EQ(g_LocalAvatar.m_pTexture->LockRect(0, &locked, nullptr, 0), S_OK);
    // Each source pixel is read as R, G, B, A and stored as a 32-bit ARGB texel with alpha on top.
    // For example, the first pixel's bytes 10 20 30 40 become 0x40102030.
    const uint32_t expected[4] = { 0x40102030u, 0xFFFF0000u, 0x8000FF00u, 0x04010203u };
    for (int i = 0; i < 4; ++i)
    {
        // Rows are found through Pitch, because a locked row may be wider than 2 texels. Within a
        // row, i%2 picks the column at 4 bytes per texel. memcpy reads the texel without assuming
        // alignment.
        const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + (i / 2) * locked.Pitch;
        uint32_t texel;
        memcpy(&texel, row + (i % 2) * 4, 4);
        EXPECT_EQ(texel, expected[i]) << i;
    }
    g_LocalAvatar.m_pTexture->UnlockRect(0);
}

// A texture the device refuses marks the avatar -1: neither the local
// player's nor a player slot's is asked for again, however long the game
// waits, until the cache is reset (as connecting and leaving reset it).
TEST_F(Steamworks, AnAvatarWhoseTextureFailsIsNotAskedForAgainUntilTheCacheResets)
{
    WriteAccount("Ann");
    Root().WriteFile("data/LocalStore/Avatar_" + std::to_string(kKnownID) + ".rgba", AvatarFile());
    Start();
    CRawPeer server(8, 8);
    g_Client.Initialize();
    g_Client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(PumpUntil({ &server }, [] { g_Client.Update(); }, [] { return g_Client.IsConnected(); }));
    const int slot = 3;
    // Slot 3 is made a live player with the local account's ID, so the slot's avatar is fetched
    // from the same image file.
    g_Client.m_PlayerInUse[slot] = 1;
    g_Client.m_PlayerSteamID[slot] = kKnownID;

    // The real device is kept, so it can be put back in place of the refusing one before the test
    // ends.
    IDirect3DDevice9* const working = g_pD3DDevice;
    ASSERT_NE(working, nullptr);
    CTextureRefusingDevice refusing;
    g_pD3DDevice = &refusing;
    m_pHarness->SetNow(3000.0);
    Pump();
    // Both avatars are marked -1 once their textures are refused.
    EXPECT_EQ(refusing.m_Refused, 2);   // the local player's and the slot's
    EXPECT_EQ(g_LocalAvatar.m_RequestValues[0], -1);
    EXPECT_EQ(g_PlayerAvatars[slot].m_ImageHandle, -1);
    for (double now : { 6000.0, 9000.0, 60000.0 })
    {
        m_pHarness->SetNow(now);
        Pump();
    }
    // Even at 60000, long past any retry wait, the refused count stays at 2, so neither avatar was
    // requested again.
    EXPECT_EQ(refusing.m_Refused, 2);
    g_pD3DDevice = working;   // a working device does not bring the retry back either
    m_pHarness->SetNow(70000.0);
    Pump();
    EXPECT_FALSE(g_LocalAvatar.m_bLoaded);
    EXPECT_FALSE(g_PlayerAvatars[slot].m_bLoaded);
    EXPECT_EQ(g_LocalAvatar.m_RequestTime, 3000.0);
    EXPECT_EQ(g_PlayerAvatars[slot].m_RequestTime, 3000.0);

    // Resetting the cache clears the -1 marks. The next working update loads both avatars through
    // the real device.
    ReleasePlayerAvatars();
    m_pHarness->SetNow(80000.0);
    Pump();
    EXPECT_TRUE(g_LocalAvatar.m_bLoaded);
    EXPECT_NE(g_LocalAvatar.m_pTexture, nullptr);
    EXPECT_TRUE(g_PlayerAvatars[slot].m_bLoaded);
    EXPECT_NE(g_PlayerAvatars[slot].m_pTexture, nullptr);
    g_Client.Disconnect();
    g_Client.Destroy();
}

TEST_F(Steamworks, ARefreshWhileOneRunsIsIgnoredAndNoServersLeavesAnEmptyList)
{
    Start();
    ASSERT_NE(g_pSteamServerBrowser, nullptr);
    g_pSteamServerBrowser->RefreshLANServers();
    // The second LAN refresh and the internet refresh both arrive while the first refresh runs.
    // The console counts below show that both were ignored.
    g_pSteamServerBrowser->RefreshLANServers();
    g_pSteamServerBrowser->RefreshInternetServers();
    EXPECT_EQ(CountConsoleLines("Steam Refreshing LAN Servers."), 1);
    EXPECT_EQ(CountConsoleLines("Steam Refreshing Internet Servers."), 0);
    // Polls for up to 400 pumps with 10 ms sleeps, about four seconds, for the refresh against the
    // silent port to end.
    for (int i = 0; i < 400 && g_pSteamServerBrowser->m_bRefreshing; ++i)
    {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(g_pSteamServerBrowser->m_bRefreshing);
    EXPECT_TRUE(ConsoleHas("Steam Master Server Refresh Complete, NO SERVERS FOUND! (2)"));
    EXPECT_EQ(g_pSteamServerBrowser->m_ServerCount, 0);
    // A fresh refresh is allowed once the first has ended.
    g_pSteamServerBrowser->RefreshInternetServers();   // the master list has none to give
    Pump();
    EXPECT_TRUE(ConsoleHas("Steam Master Server Failed To Respond! (1)"));
}

TEST(SteamServerRecord, TheDisplayTextStaysWithinItsFieldAndANamelessServerIsItsAddress)
{
    gameserveritem_t details {};
    // Every field is set to its extreme: the highest address and ports, a 63-character name and
    // the most negative counts. This forces the longest display text, which must be cut to
    // kSteamServerTextLength - 1 characters.
    details.m_NetAdr = { 0xFFFFFFFFu, 65535, 65535 };
    memset(details.m_szServerName, 'N', 63);
    details.m_nPlayers = -2147483647;
    details.m_nMaxPlayers = -2147483647;
    details.m_nPing = -2147483647;
    SteamServerRecord record;
    MakeSteamServerRecord(details, &record);
    EXPECT_EQ(strlen(record.name), 63u);
    EXPECT_EQ(strlen(record.displayText), static_cast<size_t>(kSteamServerTextLength - 1));
    details = {};
    // 0x7F000001 is 127.0.0.1. With the name empty, the record's name becomes the address and the
    // first port, 5420. The second port does not appear in the text.
    details.m_NetAdr = { 0x7F000001u, 5420, 2248 };
    details.m_nPlayers = 3;
    details.m_nMaxPlayers = 64;
    details.m_nPing = 12;
    MakeSteamServerRecord(details, &record);
    EXPECT_STREQ(record.name, "127.0.0.1:5420");
    // The display text has the form "name (players/max) at address ping(ms)", here 3 of 64 players
    // at 12.
    EXPECT_STREQ(record.displayText, "127.0.0.1:5420 (3/64) at 127.0.0.1:5420 ping(12)");
}

TEST_F(Steamworks, AWorldIsSavedToTheCloudUnderItsRemoteNameAndShared)
{
    Start();
    CSteamworks::PublishWorkshopMap();
    // With no temporary file present, publishing stops with exactly one screen message.
    EXPECT_EQ(g_ScreenMessages, std::vector<std::string>{ "ERROR! Failed to load temp Steamworks file!" });
    Root().WriteFile("Data/SteamWorkshop/Temp.tmp", "a saved world");
    CSteamworks::PublishWorkshopMap();
    // The file holds 13 bytes. The log reports the same count as both size and bytes read.
    EXPECT_TRUE(ConsoleHas("Loaded temp SteamWorks map 'Data\\SteamWorkshop\\Temp.tmp' into memory (13 bytes, 13 bytes read)."));
    EXPECT_TRUE(ConsoleHas("Map saved to Steam Cloud 'Temp.tmp'."));
    // The cloud copy goes under Remote/<local ID>/, with the same name as the temporary file.
    EXPECT_EQ(Root().ReadFile("data/LocalStore/Remote/" + std::to_string(g_SteamLocalID) + "/Temp.tmp"),
              "a saved world");
    Pump();
    EXPECT_TRUE(ConsoleHas("Remote storage result received '"));
    EXPECT_FALSE(ConsoleHas("Remote storage result received FAILURE!"));
    // After the pump, a result arrives that is neither a failure nor a share handle of 0.
    EXPECT_FALSE(ConsoleHas("Remote storage result received '0'!"));   // the share's handle
}

TEST_F(Steamworks, TheGameServerWritesAVouchedPlayersStatisticsEveryFiveSecondsOfAMatch)
{
    WriteAccount("Ann");
    Root().WriteFile("data/LocalStore/Stats_" + std::to_string(kKnownID) + ".txt",
                     "stat OnlineDeaths 2\nstat OnlineKills 3\nstat OnlineXP 7\n");
    Start();
    auto owned = std::make_unique<CServer>();   // too large for the stack
    CServer& server = *owned;
    server.StartSteam();
    // The first update completes the connection, which the next line shows through
    // m_SteamConnected.
    server.UpdateSteam(0.0);
    EXPECT_EQ(server.m_SteamConnected, 1);
    EXPECT_NE(server.GetGameServerSteamID(), 0u);
    const uint64_t stranger = CSteamID(777, 1, k_EAccountTypeIndividual, k_EUniversePublic).ConvertToUint64();
    // An account the server has not vouched for maps to 0. The known account maps to its own ID on
    // the next lines.
    EXPECT_EQ(server.VouchedSteamID(stranger), 0u);
    server.m_PlayerInUse[0] = 1;
    server.m_PlayerStatsSteamID[0] = server.VouchedSteamID(kKnownID);
    ASSERT_EQ(server.m_PlayerStatsSteamID[0], kKnownID);
    // State 0 is outside a match, so no statistics are written, even after loading.
    server.m_ServerState = 0;
    server.RequestPlayerOnlineStats(0);
    // The request is answered by this update, which loads the stored values 7 XP and 3 kills.
    server.UpdateSteam(1000.0);
    ASSERT_TRUE(server.m_PlayerSteamStats[0].loaded);
    EXPECT_EQ(server.m_PlayerSteamStats[0].onlineXP, 7);
    EXPECT_EQ(server.m_PlayerSteamStats[0].onlineKills, 3);
    server.m_PlayerSteamStats[0].onlineXP = 50;
    // The XP changed to 50, but the file keeps 7 while the server is outside a match.
    server.UpdateSteam(10000.0);   // not in a match
    EXPECT_NE(StatsFile().find("stat OnlineXP 7\n"), std::string::npos);
    server.m_ServerState = 3;
    // In state 3 the first update writes at once. The file then holds 50 and keeps the other
    // stored values.
    server.UpdateSteam(10000.0);
    EXPECT_EQ(StatsFile(), "stat OnlineDeaths 2\nstat OnlineKills 3\nstat OnlineXP 50\n");
    server.m_PlayerSteamStats[0].onlineXP = 60;
    // 14000 is 4000 after the write at 10000, under five seconds, so 60 is held back. 15001 is
    // 5001 after it, so 60 is written.
    server.UpdateSteam(14000.0);   // within 5 s of the last write
    EXPECT_NE(StatsFile().find("stat OnlineXP 50\n"), std::string::npos);
    server.UpdateSteam(15001.0);
    EXPECT_NE(StatsFile().find("stat OnlineXP 60\n"), std::string::npos);
    server.ShutdownSteam();
    EXPECT_EQ(server.m_SteamConnected, 0);
}

// The local-network list against the query responder of a real dedicated
// server on 127.0.0.1: the server is found with the name its configuration
// gives it, its players and its game port.
TEST_F(Steamworks, TheLanListFindsARealDedicatedServersResponder)
{
    // With SIGPIPE ignored, a write to the child's closed pipe returns an error instead of ending
    // the test process.
    signal(SIGPIPE, SIG_IGN);
    TempRoot serverRoot;
    // The dedicated server gets empty description files, enough for it to start with no entities
    // or vehicles.
    serverRoot.WriteFile("data/EntityDescriptions.xml", "<EntityDescriptions></EntityDescriptions>\n");
    serverRoot.WriteFile("data/VehicleDescriptions.xml", "<VehicleDescriptions></VehicleDescriptions>\n");
    serverRoot.WriteFile("data/ModEntityDescriptions.xml", "<EntityDescriptions></EntityDescriptions>\n");
    // The silent socket is closed so the server can bind its port. m_Silent is set to -1 so
    // TearDown's close does not touch a reused descriptor.
    const uint16_t queryPort = m_SilentPort;   // the test's silent socket gives its port up to the server
    close(m_Silent);
    m_Silent = -1;
    // The newest temporary root is the test's data root as well: the
    // platform layer started below reads the same settings.
    serverRoot.WriteFile("Online.xml", "<Online ServerAddress=\"127.0.0.1\" LanTarget=\"127.0.0.1\" QueryAddress=\"127.0.0.1\" "
                                       "QueryPort=\"" + std::to_string(queryPort) + "\"/>\n");
    serverRoot.WriteFile("server.cfg", "name LAN Test Server\n");
    // The temporary peer reports its port and is destroyed at the end of the statement, which
    // leaves that port free for the server's game port.
    const uint16_t gamePort = CRawPeer().Port();
    ProgramRun run = StartProgram({ "dedicated", std::to_string(gamePort), "server.cfg" }, serverRoot.Path());
    bool listening = false;
    // Waits up to 900 × 100 ms for the server's log to show its query responder listening. The
    // wait stops early if the program exits.
    for (int i = 0; i < 900 && !listening && !ProgramEnded(run); ++i)
    {
        listening = serverRoot.ReadFile("GameServerLog.txt").find("A2S Server listening") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(listening) << serverRoot.ReadFile("GameServerLog.txt");

    Start();
    ASSERT_NE(g_pSteamServerBrowser, nullptr);
    g_pSteamServerBrowser->RefreshLANServers();
    // Allows up to 1000 pumps with 10 ms sleeps for the refresh to end.
    for (int i = 0; i < 1000 && g_pSteamServerBrowser->m_bRefreshing; ++i)
    {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(g_pSteamServerBrowser->m_bRefreshing);
    ASSERT_EQ(g_pSteamServerBrowser->m_ServerCount, 1);
    const SteamServerRecord& found = g_pSteamServerBrowser->m_Servers[0];
    EXPECT_STREQ(found.name, "LAN Test Server");
    EXPECT_EQ(found.players, 0);
    EXPECT_GT(found.maxPlayers, 0);
    EXPECT_EQ(found.address, 0x7F000001u);
    EXPECT_NE(std::string(found.displayText).find("LAN Test Server (0/"), std::string::npos) << found.displayText;

    // The test expects SIGTERM to end the server with exit code 0. The output is printed if it
    // does not.
    kill(run.pid, SIGTERM);
    const ProgramResult result = FinishProgram(run, 30);
    EXPECT_EQ(result.exitCode, 0) << result.output;
}
