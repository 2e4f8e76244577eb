// platform/steam/SteamLocalStore.h
//
// The state behind the Steam-shaped layer, shared by its source files and by
// no one else: the store's folder and settings, the account, the loaded
// statistics, the queue of callbacks and call results waiting for
// SteamAPI_RunCallbacks, and the file helpers every part writes through
// (temporary file and rename; a damaged file set aside and reported).
#pragma once

#include "platform/steam/SteamAPI.h"
#include "platform/steam/SteamStoreFiles.h"

#include <set>
#include <string>
#include <vector>

namespace steamstore
{
    const uint64_t kMaxTextFileBytes = 1 << 20;
    const char     kWritingSuffix[] = ".writing";   // a file being written, renamed when whole

    struct QueuedResult
    {
        int                  id;
        bool                 gameServer;
        SteamAPICall_t       call;        // k_uAPICallInvalid for a plain callback
        bool                 ioFailure;
        std::vector<uint8_t> bytes;
    };

    struct Registration
    {
        CCallbackBase* callback;
        SteamAPICall_t call;   // for call results; 0 for callbacks
    };

    // One account's statistics as one side holds them: the values read and
    // the names this side changed since (only those are written back, so the
    // game and a game server sharing a store do not undo each other).
    struct LoadedStats
    {
        uint64_t              steamID = 0;
        bool                  loaded = false;
        StoreStats            values;
        std::set<std::string> changedStats;
        std::set<std::string> changedAchievements;
        std::set<std::string> unlockedSinceStore;
    };

    struct State
    {
        SteamLocalStoreSettings   settings {};
        std::string               folder;            // as handed over
        bool                      haveSettings = false;
        bool                      userReady = false;
        bool                      serverReady = false;
        bool                      serverLoggedOn = false;
        StoreAccount              account;
        uint64_t                  serverID = 0;
        SteamAPIWarningMessageHook_t warningHook = nullptr;
        LoadedStats               userStats;
        std::vector<LoadedStats>  serverStats;
        std::vector<QueuedResult> queue;
        std::vector<Registration> callbacks;
        std::vector<Registration> callResults;
        SteamAPICall_t            nextCall = 1;
        std::string               presenceFile;
    };

    State& TheState();

    // Makes sure the store's folder is there; false (reported) when it cannot be.
    bool OpenStoreFolder();

    // Paths inside the store.
    std::string StorePath(const std::string& name);

    // Reads a store file: true with its bytes; false when it is missing (or
    // not a regular file, reported). parse decides whether it is damaged.
    bool ReadFile(const std::string& name, uint64_t maxBytes, std::vector<uint8_t>* bytes);
    // Sets a file aside as "<name>.damaged[N]" and reports it.
    void SetAside(const std::string& name, const char* why);
    // Writes the whole file through "<name>.tmp" and a rename.
    bool WriteFile(const std::string& name, const void* data, size_t size);
    bool WriteText(const std::string& name, const std::string& text);

    template <class Parsed, class Parse>
    bool ReadParsed(const std::string& name, Parsed* parsed, Parse parse, uint64_t maxBytes = kMaxTextFileBytes)
    {
        std::vector<uint8_t> bytes;
        if (!ReadFile(name, maxBytes, &bytes))
            return false;
        if (parse(bytes.data(), bytes.size(), parsed))
            return true;
        SetAside(name, "its records cannot be read");
        *parsed = Parsed();
        return false;
    }

    std::vector<StoreAccount> ReadAccounts();
    bool                      FindAccount(uint64_t steamID, StoreAccount* account);
    std::string               StatsFileName(uint64_t steamID);
    bool                      LoadStats(uint64_t steamID, LoadedStats* stats);
    bool                      SaveStats(LoadedStats* stats);   // merges into the file as it is now
    uint64_t                  RandomBits64();

    SteamAPICall_t NewCall();
    void           Queue(int id, bool gameServer, SteamAPICall_t call, const void* record, size_t size,
                         bool ioFailure = false);
    template <class T>
    void QueueCallback(const T& record, bool gameServer = false)
    {
        Queue(T::k_iCallback, gameServer, k_uAPICallInvalid, &record, sizeof(T));
    }
    template <class T>
    SteamAPICall_t QueueCallResult(const T& record, bool gameServer = false)
    {
        SteamAPICall_t call = NewCall();
        Queue(T::k_iCallback, gameServer, call, &record, sizeof(T));
        return call;
    }

    void RunQueued(bool gameServer);
    void PollServerQueries();   // the server lists' and ping queries' sockets
    void ReleaseServerQueries();
    void ForgetLeaderboards();
    void ForgetImages();
}
