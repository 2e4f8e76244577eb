// The Steam-shaped platform over its local store, on the real backend in a
// temporary data root: accounts, availability, callbacks only inside
// SteamAPI_RunCallbacks, statistics, damaged files, leaderboards, remote
// storage, the game server's statistics and the local-network list.
#include "platform/steam/SteamAPI.h"
#include "platform/system/Log.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    // Every line the sink receives, in order. SetUp clears it, so Logged only sees the current
    // test's lines.
    std::vector<std::string> g_Logged;

    void Capture(const char* line)
    {
        g_Logged.push_back(line);
    }

    // A substring search over the captured lines, so a test can match a phrase without the rest of
    // the message.
    bool Logged(const std::string& text)
    {
        for (const std::string& line : g_Logged)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    class SteamLocalStore : public testing::Test
    {
    protected:
        // The sink is installed before any platform call, so every report a test causes lands in
        // g_Logged. Each test starts with an enabled store and query port 0.
        void SetUp() override
        {
            g_Logged.clear();
            sys::SetLogSink(&Capture);
            Configure(true, 0);
        }
        void TearDown() override
        {
            // The game server is shut down before the user side, the reverse of the order the
            // tests start them. The sink is removed last, so anything logged during shutdown is
            // still captured.
            SteamGameServer_Shutdown();
            SteamAPI_Shutdown();
            sys::SetLogSink(nullptr);
        }

        // Each call replaces the whole store settings. The folder is given with a backslash, yet
        // the tests find its files under data/LocalStore in the temporary root. lanTarget points
        // the local-network list at this machine only.
        void Configure(bool enabled, int queryPort, SteamMasterListFn masterList = nullptr)
        {
            SteamLocalStoreSettings settings {};
            settings.folder = "data\\LocalStore";
            settings.enabled = enabled;
            snprintf(settings.lanTarget, sizeof(settings.lanTarget), "127.0.0.1");
            settings.queryPort = queryPort;
            settings.masterList = masterList;
            SteamAPI_SetLocalStore(settings);
        }

        // Reads a store file relative to the temporary root, to check what the platform wrote.
        std::string StoreFile(const std::string& name) const { return m_Root.ReadFile("data/LocalStore/" + name); }

        TempRoot m_Root;
    };

    // Registers for both user-statistics callbacks on construction and records each result code in
    // arrival order. An empty vector means the result has not been delivered yet.
    struct StatsListener
    {
        StatsListener() : received(this, &StatsListener::Received), stored(this, &StatsListener::Stored) {}
        void Received(UserStatsReceived_t* r) { receivedResults.push_back(r->m_eResult); }
        void Stored(UserStatsStored_t* r) { storedResults.push_back(r->m_eResult); }
        CCallback<StatsListener, UserStatsReceived_t> received;
        CCallback<StatsListener, UserStatsStored_t>   stored;
        std::vector<int> receivedResults, storedResults;
    };
}

TEST_F(SteamLocalStore, TheFirstStartMakesTheUsersAccountAndLaterStartsKeepIt)
{
    ASSERT_TRUE(SteamAPI_Init());
    // The id made on first start. The second start below must return the same one, read back from
    // Accounts.txt.
    const CSteamID id = SteamUser()->GetSteamID();
    EXPECT_TRUE(id.IsValid());
    EXPECT_EQ(id.GetEAccountType(), k_EAccountTypeIndividual);
    const passwd* entry = getpwuid(getuid());
    // The persona name is the running user's login name, or Player when the system has no entry
    // for the user id.
    EXPECT_STREQ(SteamFriends()->GetPersonaName(), entry ? entry->pw_name : "Player");
    SteamAPI_Shutdown();
    // Shutdown clears the interface pointers.
    EXPECT_EQ(SteamUser(), nullptr);
    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_EQ(SteamUser()->GetSteamID(), id);
    EXPECT_NE(StoreFile("Accounts.txt").find(std::to_string(id.ConvertToUint64())), std::string::npos);
}

TEST_F(SteamLocalStore, AStoreThatCannotBeOpenedLeavesThePlatformUnavailable)
{
    // A plain file where the store folder belongs makes opening the store fail.
    m_Root.WriteFile("data/LocalStore", "a file where the folder belongs");
    EXPECT_FALSE(SteamAPI_Init());
    EXPECT_EQ(SteamUser(), nullptr);
    EXPECT_EQ(SteamUserStats(), nullptr);
    EXPECT_TRUE(Logged("is not a folder"));
    std::filesystem::remove(m_Root.Native("data/LocalStore"));
    // With the store disabled, Init fails and creates no folder, even though the blocking file is
    // gone.
    Configure(false, 0);
    EXPECT_FALSE(SteamAPI_Init());
    EXPECT_FALSE(std::filesystem::exists(m_Root.Native("data/LocalStore")));
}

TEST_F(SteamLocalStore, ResultsArriveOnlyInsideRunCallbacksAndStatisticsSurviveARestart)
{
    ASSERT_TRUE(SteamAPI_Init());
    StatsListener listener;
    int32_t value = -1;
    EXPECT_FALSE(SteamUserStats()->SetStat("OfflineDeaths", 3));   // before the statistics arrived
    ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
    // RequestCurrentStats only queues the result; it arrives in the next SteamAPI_RunCallbacks.
    EXPECT_TRUE(listener.receivedResults.empty());
    SteamAPI_RunCallbacks();
    ASSERT_EQ(listener.receivedResults, std::vector<int>{ k_EResultOK });
    ASSERT_TRUE(SteamUserStats()->SetStat("OfflineDeaths", 3));
    ASSERT_TRUE(SteamUserStats()->StoreStats());
    EXPECT_TRUE(listener.storedResults.empty());
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.storedResults, std::vector<int>{ k_EResultOK });
    // No leftover .writing file after the store shows that no partial write was left beside the
    // statistics file.
    EXPECT_FALSE(std::filesystem::exists(m_Root.Native("data/LocalStore/Stats_" +
        std::to_string(SteamUser()->GetSteamID().ConvertToUint64()) + ".txt.writing")));
    SteamAPI_Shutdown();
    ASSERT_TRUE(SteamAPI_Init());
    // No callbacks run between this request and GetStat, so the request itself loads the file and
    // only the notification waits for the pump.
    SteamUserStats()->RequestCurrentStats();
    ASSERT_TRUE(SteamUserStats()->GetStat("OfflineDeaths", &value));
    EXPECT_EQ(value, 3);
}

TEST_F(SteamLocalStore, ADamagedFileIsSetAsideAndReportedAndTheRestOfTheStoreIsIntact)
{
    ASSERT_TRUE(SteamAPI_Init());
    const std::string id = std::to_string(SteamUser()->GetSteamID().ConvertToUint64());
    // A value that is not a number makes the whole file unreadable.
    const std::string damaged = "stat OfflineXP twelve\n";
    m_Root.WriteFile("data/LocalStore/Stats_" + id + ".txt", damaged);
    const std::string accounts = StoreFile("Accounts.txt");
    SteamUserStats()->RequestCurrentStats();
    int32_t value = -1;
    // The unreadable file yields empty statistics, so GetStat still succeeds and reads 0.
    ASSERT_TRUE(SteamUserStats()->GetStat("OfflineXP", &value));
    EXPECT_EQ(value, 0);
    // The unreadable bytes are kept, unchanged, under the .damaged suffix.
    EXPECT_EQ(StoreFile("Stats_" + id + ".txt.damaged"), damaged);
    EXPECT_TRUE(Logged("set aside as"));
    EXPECT_EQ(StoreFile("Accounts.txt"), accounts);
    // A second damaged copy takes the next free name.
    m_Root.WriteFile("data/LocalStore/Stats_" + id + ".txt", "\x01\x02");
    // These bytes are not text, so this copy is refused as well.
    SteamUserStats()->RequestCurrentStats();
    EXPECT_EQ(StoreFile("Stats_" + id + ".txt.damaged1"), "\x01\x02");
}

namespace
{
    // Keeps the result of each leaderboard call. found starts at -1, so an unanswered find can be
    // told from a not-found answer of 0.
    struct BoardListener
    {
        void Found(LeaderboardFindResult_t* r, bool) { board = r->m_hSteamLeaderboard; found = r->m_bLeaderboardFound; }
        void Uploaded(LeaderboardScoreUploaded_t* r, bool) { upload = *r; }
        void Downloaded(LeaderboardScoresDownloaded_t* r, bool) { download = *r; }
        SteamLeaderboard_t            board = 0;
        int                           found = -1;
        LeaderboardScoreUploaded_t    upload {};
        LeaderboardScoresDownloaded_t download {};
        CCallResult<BoardListener, LeaderboardFindResult_t>       findResult;
        CCallResult<BoardListener, LeaderboardScoreUploaded_t>    uploadResult;
        CCallResult<BoardListener, LeaderboardScoresDownloaded_t> downloadResult;
    };
}

TEST_F(SteamLocalStore, ABoardIsMadeOnItsFirstFindAndRanksTheStoresAccounts)
{
    ASSERT_TRUE(SteamAPI_Init());
    const uint64_t self = SteamUser()->GetSteamID().ConvertToUint64();
    // Two other accounts, with scores 500 and 50, are already on the board before its first find.
    m_Root.WriteFile("data/LocalStore/Leaderboard_OfflineXP.txt", "76561197960265730 500\n76561197960265731 50\n");
    BoardListener l;
    l.findResult.Set(SteamUserStats()->FindLeaderboard("OfflineXP"), &l, &BoardListener::Found);
    SteamAPI_RunCallbacks();
    ASSERT_EQ(l.found, 1);
    EXPECT_STREQ(SteamUserStats()->GetLeaderboardName(l.board), "OfflineXP");
    // A score of 100 falls between 500 and 50, so the new global rank is 2. The previous rank is 0
    // because this account had no entry.
    l.uploadResult.Set(SteamUserStats()->UploadLeaderboardScore(l.board, k_ELeaderboardUploadScoreMethodForceUpdate,
                                                                 100, nullptr, 0),
                       &l, &BoardListener::Uploaded);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(l.upload.m_bSuccess, 1);
    EXPECT_EQ(l.upload.m_bScoreChanged, 1);
    EXPECT_EQ(l.upload.m_nGlobalRankPrevious, 0);
    EXPECT_EQ(l.upload.m_nGlobalRankNew, 2);
    // Global ranks 2 to 3 are asked for: this account at rank 2 and the account with 50 at rank 3,
    // so two entries come back.
    l.downloadResult.Set(SteamUserStats()->DownloadLeaderboardEntries(l.board, k_ELeaderboardDataRequestGlobal, 2, 3),
                         &l, &BoardListener::Downloaded);
    SteamAPI_RunCallbacks();
    ASSERT_EQ(l.download.m_cEntryCount, 2);
    LeaderboardEntry_t entry {};
    ASSERT_TRUE(SteamUserStats()->GetDownloadedLeaderboardEntry(l.download.m_hSteamLeaderboardEntries, 0, &entry,
                                                                nullptr, 0));
    // Entry 0 is the first rank of the range, here this account.
    EXPECT_EQ(entry.m_steamIDUser.ConvertToUint64(), self);
    EXPECT_EQ(entry.m_nGlobalRank, 2);
    EXPECT_EQ(entry.m_nScore, 100);
    // A fresh name makes an empty board; a board the platform never gave has no call.
    l.findResult.Set(SteamUserStats()->FindLeaderboard("OnlineXP"), &l, &BoardListener::Found);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(l.found, 1);
    EXPECT_EQ(StoreFile("Leaderboard_OnlineXP.txt"), "");
    // Handle 999 never came from a find, so no call is made and the invalid call handle is
    // returned.
    EXPECT_EQ(SteamUserStats()->UploadLeaderboardScore(999, k_ELeaderboardUploadScoreMethodForceUpdate, 1, nullptr, 0),
              k_uAPICallInvalid);
}

TEST_F(SteamLocalStore, RemoteStorageKeepsToItsFolderAndQuotaAndSharesWithAHandle)
{
    ASSERT_TRUE(SteamAPI_Init());
    ISteamRemoteStorage* storage = SteamRemoteStorage();
    // Empty names, names that climb out of the folder and names with a slash are each refused.
    EXPECT_FALSE(storage->FileWrite("", "x", 1));
    EXPECT_FALSE(storage->FileWrite("..\\Accounts.txt", "x", 1));
    EXPECT_FALSE(storage->FileWrite("a/b", "x", 1));
    // One byte over the quota is refused.
    std::vector<char> tooLarge(kRemoteQuotaBytes + 1);
    EXPECT_FALSE(storage->FileWrite("Big.bin", tooLarge.data(), static_cast<int32_t>(tooLarge.size())));
    ASSERT_TRUE(storage->FileWrite("Temp.tmp", "world", 5));
    uint64_t total = 0, available = 0;
    ASSERT_TRUE(storage->GetQuota(&total, &available));
    EXPECT_EQ(total, kRemoteQuotaBytes);
    // Temp.tmp is the only stored file, so five bytes of the quota are used.
    EXPECT_EQ(available, kRemoteQuotaBytes - 5);
    EXPECT_EQ(storage->GetFileCount(), 1);
    struct Share
    {
        void Done(RemoteStorageFileShareResult_t* r, bool) { result = *r; }
        RemoteStorageFileShareResult_t result {};
        CCallResult<Share, RemoteStorageFileShareResult_t> call;
    } share;
    share.call.Set(storage->FileShare("Temp.tmp"), &share, &Share::Done);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(share.result.m_eResult, k_EResultOK);
    // A shared file gets a nonzero handle. A missing file is answered through the same call result
    // with FileNotFound.
    EXPECT_NE(share.result.m_hFile, 0u);
    share.call.Set(storage->FileShare("Missing.tmp"), &share, &Share::Done);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(share.result.m_eResult, k_EResultFileNotFound);
}

TEST_F(SteamLocalStore, TheGameServerKeepsStatisticsOnlyForAccountsOfItsStore)
{
    ASSERT_TRUE(SteamAPI_Init());
    const CSteamID player = SteamUser()->GetSteamID();
    // Built by hand, so the store has no account for it.
    const CSteamID stranger(12345, 1, k_EAccountTypeIndividual, k_EUniversePublic);
    ASSERT_TRUE(SteamGameServer_Init());
    EXPECT_TRUE(SteamGameServer()->GetSteamID().IsValid());
    // The server vouches only for accounts the store holds.
    EXPECT_TRUE(SteamGameServer()->VouchesForAccount(player));
    EXPECT_FALSE(SteamGameServer()->VouchesForAccount(stranger));
    struct Received
    {
        Received() : callback(this, &Received::On) {}
        void On(GSStatsReceived_t* r) { results.push_back(r->m_eResult); }
        // The third template argument makes this a game server callback. The test shows it is
        // delivered by SteamGameServer_RunCallbacks and not by the user's pump.
        CCallback<Received, GSStatsReceived_t, true> callback;
        std::vector<int> results;
    } received;
    SteamGameServerStats()->RequestUserStats(player);
    SteamGameServerStats()->RequestUserStats(stranger);
    SteamAPI_RunCallbacks();   // the user's pump does not deliver the server's results
    EXPECT_TRUE(received.results.empty());
    SteamGameServer_RunCallbacks();
    // Results come in request order: OK for the store's account, Fail for the stranger.
    EXPECT_EQ(received.results, (std::vector<int>{ k_EResultOK, k_EResultFail }));
    EXPECT_FALSE(SteamGameServerStats()->SetUserStat(stranger, "OnlineXP", 5));
    ASSERT_TRUE(SteamGameServerStats()->SetUserStat(player, "OnlineXP", 40));
    // No callbacks run before the file is read, so StoreUserStats writes the file at once.
    SteamGameServerStats()->StoreUserStats(player);
    EXPECT_NE(StoreFile("Stats_" + std::to_string(player.ConvertToUint64()) + ".txt").find("stat OnlineXP 40"),
              std::string::npos);
}

namespace
{
    // A query responder on 127.0.0.1 that asks for a challenge first.
    class FakeResponder
    {
    public:
        // Binds a UDP socket on loopback to a port the system picks, then reads back which port it
        // got. The socket is non-blocking, so Answer returns once nothing is waiting.
        FakeResponder()
        {
            m_Socket = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            socklen_t length = sizeof(address);
            getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
            m_Port = ntohs(address.sin_port);
            fcntl(m_Socket, F_SETFL, O_NONBLOCK);
        }
        ~FakeResponder() { close(m_Socket); }
        int Port() const { return m_Port; }

        // Answers what waits: a request without the challenge gets it, one
        // with it gets the description.
        void Answer()
        {
            uint8_t buffer[256];
            sockaddr_in from {};
            socklen_t length = sizeof(from);
            ssize_t got;
            // Drains every datagram waiting now. recvfrom returns -1 on an empty queue, which ends
            // the loop.
            while ((got = recvfrom(m_Socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length)) > 0)
            {
                std::string reply;
                // Requests are told apart by length alone. 25 bytes gets the challenge reply; 29
                // bytes whose last four match the challenge gets the description; any other
                // datagram gets no reply.
                if (got == 25)
                    reply = std::string("\xFF\xFF\xFF\xFF" "A" "\x01\x02\x03\x04", 9);
                else if (got == 29 && memcmp(buffer + 25, "\x01\x02\x03\x04", 4) == 0)
                    reply = std::string("\xFF\xFF\xFF\xFFI\x11", 6) + "Harbour Server" + '\0' + "City" + '\0' +
                            "skarnhold" + '\0' + "Skarnhold" + '\0' + std::string("\x39\x05\x03\x40\x00" "dl\x00\x00", 9) +
                            "ALPHA v1.00" + '\0';
                if (!reply.empty())
                    sendto(m_Socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
            }
        }

    private:
        int m_Socket = -1;
        int m_Port = 0;
    };

    // Collects the names of servers that answered and the final refresh result. response starts at
    // -1, so the wait loops can see when the list has finished.
    struct ListListener : ISteamMatchmakingServerListResponse
    {
        void ServerResponded(HServerListRequest request, int server) override
        {
            names.push_back(SteamMatchmakingServers()->GetServerDetails(request, server)->GetName());
        }
        void ServerFailedToRespond(HServerListRequest, int) override {}
        void RefreshComplete(HServerListRequest, EMatchMakingServerResponse r) override { response = r; }
        std::vector<std::string> names;
        int                      response = -1;
    };

    // A master-list function that returns -1, so the internet list gets no servers.
    int NoMasterList(SteamMasterServer*, int) { return -1; }

    struct PingListener : ISteamMatchmakingPingResponse
    {
        void ServerResponded(gameserveritem_t& server) override { ping = server.m_nPing; }
        void ServerFailedToRespond() override { failed = true; }
        int  ping = -1;
        bool failed = false;
    };
}

TEST_F(SteamLocalStore, TheLocalNetworkListAsksTheResponderWithItsChallenge)
{
    FakeResponder responder;
    // The query port points the local-network list at the responder.
    Configure(true, responder.Port());
    ASSERT_TRUE(SteamAPI_Init());
    ListListener listener;
    SteamMatchmakingServers()->RequestLANServerList(kSteamAppID, &listener);
    // Each turn runs callbacks, then answers what the list sent; the challenge takes two rounds.
    // 400 turns of 5 ms bound the wait at about two seconds plus work.
    for (int i = 0; i < 400 && listener.response < 0; ++i)
    {
        SteamAPI_RunCallbacks();
        responder.Answer();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(listener.response, eServerResponded);
    EXPECT_EQ(listener.names, std::vector<std::string>{ "Harbour Server" });
}

// The answer waits while the game is busy (a slow frame) before the
// callbacks run: the ping is the round trip up to its arrival.
TEST_F(SteamLocalStore, APingIsTheRoundTripToTheAnswersArrivalNotToTheNextCallbacks)
{
    FakeResponder responder;
    ASSERT_TRUE(SteamAPI_Init());
    PingListener listener;
    ASSERT_NE(SteamMatchmakingServers()->PingServer(0x7F000001u, uint16_t(responder.Port()), &listener),
              HSERVERQUERY_INVALID);
    for (int i = 0; i < 400 && listener.ping < 0 && !listener.failed; ++i)
    {
        responder.Answer();   // the challenge, then the description
        // The sleep sits between the answer and the callbacks. Since the ping must stay under 200
        // while this wait is 400 ms, the measured time cannot include it.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        SteamAPI_RunCallbacks();
    }
    ASSERT_FALSE(listener.failed);
    EXPECT_GE(listener.ping, 0);
    EXPECT_LT(listener.ping, 200);
}

TEST_F(SteamLocalStore, ListsWithoutServersEndWithTheirFailureAnswers)
{
    // Bound, so the query port is real, but Answer is never called, so no reply comes.
    FakeResponder silent;   // bound, never answers
    Configure(true, silent.Port(), &NoMasterList);
    ASSERT_TRUE(SteamAPI_Init());
    ListListener lan, internet;
    SteamMatchmakingServers()->RequestLANServerList(kSteamAppID, &lan);
    SteamMatchmakingServers()->RequestInternetServerList(kSteamAppID, nullptr, 0, &internet);
    for (int i = 0; i < 400 && lan.response < 0; ++i)
    {
        SteamAPI_RunCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The loop waits only on the local list, so the internet list must already have ended by then,
    // with the failure its master list gave.
    EXPECT_EQ(lan.response, eNoServersListedOnMasterServer);
    EXPECT_EQ(internet.response, eServerFailedToRespond);
    EXPECT_TRUE(lan.names.empty());
}
