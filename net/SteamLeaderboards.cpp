/*
 * Keeps leaderboard state in the single g_SteamLeaderboards object and drives it from
 * UpdateLeaderboards. Every 100 ms it asks the platform to find each board whose handle is still
 * 0. Outside dedicated servers it uploads each offline counter at most once a minute per board,
 * one upload in flight at a time. Each platform call returns through a CCallResult in the state
 * object, whose handler forwards to the matching CSteamworks method. That method clears the
 * pending flag and records handles, the upload outcome or the downloaded rows.
 */
#include "net/SteamLeaderboards.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "net/Client.h"
#include "net/Server.h"
#include "net/SteamStats.h"
#include "net/Steamworks.h"

#include <cstring>

// Order matters: index i names the board that receives m_Counters[i], and OnLeaderboardFound
// matches these exact strings against the names the platform returns. The last entry is found but
// lies outside the offline upload loop.
const char* const kSteamLeaderboardNames[kSteamLeaderboards] = {
    "OfflineXP", "OfflineShotsFired", "OfflineDeaths", "OfflineCiviliansKilled", "OfflineEnemiesKilled",
    "OfflinePoliceKilled", "OfflineSWATKilled", "OfflineVigilanteGamesStarted", "OfflineVigilanteGamesWon",
    "OfflineVigilanteGamesLost", "OfflineHeistGamesStarted", "OfflineHeistGamesWon", "OfflineHeistGamesLost",
    "OfflineGangWarGamesStarted", "OfflineGangWarGamesWon", "OfflineGangWarGamesLost", "OnlineXP",
};

namespace
{
    const double kFindRoundMs = 100.0;
    // Minimum time between two uploads to the same board; a board uploaded at 0 ms is next
    // eligible at 60000 ms.
    const double kUploadIntervalMs = 60000.0;

    bool LogLeaderboards()
    {
        return gv_log_steam_leaderboard >= 1.0f;
    }
}

SteamLeaderboardState::SteamLeaderboardState()
{
    // The static object clears itself on construction, so every handle starts at 0, meaning not
    // found.
    InitSteamLeaderboards();
}

SteamLeaderboardState::~SteamLeaderboardState()
{
    ShutdownSteamLeaderboards();
}

void SteamLeaderboardState::OnFound(LeaderboardFindResult_t* r, bool io) { CSteamworks::OnLeaderboardFound(r, io); }
void SteamLeaderboardState::OnUploaded(LeaderboardScoreUploaded_t* r, bool io)
{
    CSteamworks::OnLeaderboardScoreUploaded(r, io);
}
void SteamLeaderboardState::OnDownloaded(LeaderboardScoresDownloaded_t* r, bool io)
{
    CSteamworks::OnLeaderboardScoresDownloaded(r, io);
}

void InitSteamLeaderboards()
{
    SteamLeaderboardState& s = g_SteamLeaderboards;
    // With all timers at 0, the first UpdateLeaderboards at 100 ms or later starts finding boards
    // and may upload at once.
    memset(s.handles, 0, sizeof(s.handles));
    s.findPending = s.downloadPending = s.uploadPending = false;
    s.downloadRequestKind = 0;
    s.entryCount = 0;
    memset(s.entries, 0, sizeof(s.entries));
    s.lastFindTime = 0.0;
    for (double& t : s.lastUploadTimes)
        t = 0.0;
}

void ShutdownSteamLeaderboards()
{
    // Pending calls are cancelled before the state is cleared, so no later result is delivered
    // into it.
    g_SteamLeaderboards.findResult.Cancel();
    g_SteamLeaderboards.uploadResult.Cancel();
    g_SteamLeaderboards.downloadResult.Cancel();
    InitSteamLeaderboards();
}

void CSteamworks::FindLeaderboard(int32_t board)
{
    if (board < 0 || board >= kSteamLeaderboards)
    {
        g_Console.Printf("Unknown leaderboard type '%d' in FindLeaderboard()!", board);
        return;
    }
    ISteamUserStats* userStats = g_SteamAvailable ? SteamUserStats() : nullptr;
    if (userStats == nullptr)
        return;
    SteamLeaderboardState& s = g_SteamLeaderboards;
    s.findPending = true;
    s.findResult.Set(userStats->FindLeaderboard(kSteamLeaderboardNames[board]), &s, &SteamLeaderboardState::OnFound);
}

void CSteamworks::UploadLeaderboardScore(int32_t board, int32_t score)
{
    SteamLeaderboardState& s = g_SteamLeaderboards;
    // Skipped while connected to a server, for unknown boards and for boards not yet found.
    // ForceUpdate makes the platform keep the uploaded score even when it is lower.
    if (g_pSteamStats == nullptr || g_pSteamStats->m_pSteamUserStats == nullptr || g_Client.IsConnected() ||
        board < 0 || board >= kSteamLeaderboards || s.handles[board] == 0)
        return;
    if (LogLeaderboards())
        g_Console.Printf("Uploading OFFLINE leaderboard ( %d ) to Steam Servers... ", board);
    s.uploadPending = true;
    SteamAPICall_t call = g_pSteamStats->m_pSteamUserStats->UploadLeaderboardScore(
        s.handles[board], k_ELeaderboardUploadScoreMethodForceUpdate, score, nullptr, 0);
    if (call == k_uAPICallInvalid)
    {
        // No result will come for a call that was never made.
        s.uploadPending = false;
        g_Console.Printf("ERROR! Failure uploading SteamWorks scoreboard entry! (%s)", kSteamLeaderboardNames[board]);
        return;
    }
    s.uploadResult.Set(call, &s, &SteamLeaderboardState::OnUploaded);
}

void CSteamworks::DownloadLeaderboardEntries(int32_t found, int32_t failure, int32_t requestKind, int32_t startRank)
{
    SteamLeaderboardState& s = g_SteamLeaderboards;
    s.downloadPending = true;
    s.downloadRequestKind = requestKind;
    ISteamUserStats* userStats = g_SteamAvailable ? SteamUserStats() : nullptr;
    if (found != 1 || failure != 0 || userStats == nullptr || requestKind < 0 || requestKind >= kSteamLeaderboards)
        return;
    // Asks for global ranks from startRank to startRank + kSteamDownloadedEntries;
    // OnLeaderboardScoresDownloaded keeps at most the first kSteamDownloadedEntries rows.
    s.downloadResult.Set(userStats->DownloadLeaderboardEntries(s.handles[requestKind], k_ELeaderboardDataRequestGlobal,
                                                               startRank, startRank + kSteamDownloadedEntries),
                         &s, &SteamLeaderboardState::OnDownloaded);
}

void CSteamworks::UpdateLeaderboards()
{
    if (!g_SteamAvailable)
        return;
    SteamLeaderboardState& s = g_SteamLeaderboards;
    const double now = GetTimerTime();
    // Finding is retried each round for every board still lacking a handle, on dedicated servers
    // too; the uploads below are client-only.
    if (now - s.lastFindTime >= kFindRoundMs)
    {
        for (int board = 0; board < kSteamLeaderboards; ++board)
            if (s.handles[board] == 0)
                FindLeaderboard(board);
        s.lastFindTime = now;
    }
    if (g_bDedicatedServer || g_pSteamStats == nullptr)
        return;
    for (int board = 0; board < kSteamOfflineLeaderboards; ++board)
    {
        // uploadPending keeps one upload in flight: once a board starts uploading, the rest of the
        // pass skip until OnLeaderboardScoreUploaded. The board's time is stamped even if
        // UploadLeaderboardScore returned early, so that board then waits a full minute.
        if (s.handles[board] == 0 || now - s.lastUploadTimes[board] < kUploadIntervalMs || s.uploadPending)
            continue;
        UploadLeaderboardScore(board, g_pSteamStats->m_Counters[board]);
        s.lastUploadTimes[board] = now;
    }
}

void CSteamworks::OnLeaderboardFound(LeaderboardFindResult_t* r, bool ioFailure)
{
    SteamLeaderboardState& s = g_SteamLeaderboards;
    s.findPending = false;
    if (!r->m_bLeaderboardFound || ioFailure)
    {
        g_Console.Printf("ERROR! Failure to find SteamWorks leaderboard!");
        return;
    }
    // Without the user stats interface the name is empty, matches no board, and no handle is
    // stored.
    const char* name = SteamUserStats() ? SteamUserStats()->GetLeaderboardName(r->m_hSteamLeaderboard) : "";
    if (LogLeaderboards())
        g_Console.Printf("SteamWorks - Found leaderboard: '%s'", name);
    for (int board = 0; board < kSteamLeaderboards; ++board)
        if (strcmp(kSteamLeaderboardNames[board], name) == 0)
            s.handles[board] = r->m_hSteamLeaderboard;
}

void CSteamworks::OnLeaderboardScoreUploaded(LeaderboardScoreUploaded_t* r, bool ioFailure)
{
    // Cleared on every result, success or failure, so UpdateLeaderboards can start the next
    // upload.
    g_SteamLeaderboards.uploadPending = false;
    const char* name = SteamUserStats() ? SteamUserStats()->GetLeaderboardName(r->m_hSteamLeaderboard) : "";
    if (!r->m_bSuccess || ioFailure)
    {
        g_Console.Printf("ERROR! Failure uploading SteamWorks scoreboard entry! (%s)", name);
        return;
    }
    if (!LogLeaderboards())
        return;
    if (r->m_bScoreChanged)
        g_Console.Printf("SteamWorks - Uploaded new leaderboard entry sucessfully (%s) ( replaced old score with %d ) "
                         "(new rank %d, old rank %d)!",
                         name, r->m_nScore, r->m_nGlobalRankNew, r->m_nGlobalRankPrevious);
    else
        g_Console.Printf("SteamWorks - Uploaded new leaderboard entry (%s) - score not changed!", name);
}

void CSteamworks::OnLeaderboardScoresDownloaded(LeaderboardScoresDownloaded_t* r, bool ioFailure)
{
    SteamLeaderboardState& s = g_SteamLeaderboards;
    if (ioFailure)
    {
        g_Console.Printf("ERROR! Steam leaderboard download FAILED!");
        return;
    }
    // entryCount is reset before copying, so the table holds only this page.
    s.downloadPending = false;
    g_Console.Printf("SteamWorks - Leaderboard entries downloaded.");
    s.entryCount = 0;
    ISteamUserStats* userStats = SteamUserStats();
    ISteamFriends* friends = SteamFriends();
    // Copying stops at the platform's count, at the table size or at the first unreadable entry,
    // and is skipped if either interface is missing. Persona names longer than the field are
    // truncated.
    for (int i = 0; i < r->m_cEntryCount && i < kSteamDownloadedEntries && userStats && friends; ++i)
    {
        LeaderboardEntry_t entry {};
        if (!userStats->GetDownloadedLeaderboardEntry(r->m_hSteamLeaderboardEntries, i, &entry, nullptr, 0))
            break;
        SteamLeaderboardEntry& row = s.entries[s.entryCount++];
        row.globalRank = entry.m_nGlobalRank;
        row.score = entry.m_nScore;
        snprintf(row.personaName, sizeof(row.personaName), "%s", friends->GetFriendPersonaName(entry.m_steamIDUser));
    }
}
