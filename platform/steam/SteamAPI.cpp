#include "platform/steam/SteamLocalStore.h"

#include "platform/system/Log.h"
#include "platform/system/Paths.h"
#include "platform/system/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace steamstore
{
    // Never destroyed: binders in static objects unregister themselves
    // during the program's static destruction, in any order.
    State& TheState()
    {
        static State* state = new State;
        return *state;
    }

    std::string StorePath(const std::string& name)
    {
        return TheState().folder + "\\" + name;
    }

    bool ReadFile(const std::string& name, uint64_t maxBytes, std::vector<uint8_t>* bytes)
    {
        const std::string path = StorePath(name);
        sys::RegularFile status = sys::ReadRegularFile(path.c_str(), maxBytes, bytes);
        if (status == sys::RegularFile::Ok)
            return true;
        if (status == sys::RegularFile::Missing)
            return false;
        if (status == sys::RegularFile::TooLarge || status == sys::RegularFile::Unreadable)
        {
            SetAside(name, sys::RegularFileRefusal(status));
            return false;
        }
        sys::LogError("Local store: '%s' is %s; left alone and not used.", path.c_str(),
                      sys::RegularFileRefusal(status));
        return false;
    }

    void SetAside(const std::string& name, const char* why)
    {
        const std::string path = StorePath(name);
        for (int n = 0; n < 1000; ++n)
        {
            std::string aside = path + ".damaged" + (n == 0 ? std::string() : std::to_string(n));
            if (sys::FileExists(aside.c_str()))
                continue;
            if (sys::RenameFile(path.c_str(), aside.c_str()))
                sys::LogError("Local store: '%s' cannot be read (%s); set aside as '%s'.", path.c_str(), why,
                              aside.c_str());
            else
                sys::LogError("Local store: '%s' cannot be read (%s) nor set aside.", path.c_str(), why);
            return;
        }
        sys::LogError("Local store: '%s' cannot be read (%s); no free name to set it aside.", path.c_str(), why);
    }

    bool WriteFile(const std::string& name, const void* data, size_t size)
    {
        const std::string path = StorePath(name);
        const std::string temporary = path + kWritingSuffix;
        FILE* file = sys::OpenFile(temporary.c_str(), "wb");
        if (file == nullptr)
        {
            sys::LogError("Local store: cannot write '%s' (%s).", temporary.c_str(), strerror(errno));
            return false;
        }
        bool written = size == 0 || fwrite(data, 1, size, file) == size;
        written = fflush(file) == 0 && written;
        written = fsync(fileno(file)) == 0 && written;
        written = fclose(file) == 0 && written;
        if (!written || !sys::RenameFile(temporary.c_str(), path.c_str()))
        {
            sys::LogError("Local store: writing '%s' failed; the old file is kept.", path.c_str());
            sys::RemoveFile(temporary.c_str());
            return false;
        }
        return true;
    }

    bool WriteText(const std::string& name, const std::string& text)
    {
        return WriteFile(name, text.data(), text.size());
    }

    std::vector<StoreAccount> ReadAccounts()
    {
        std::vector<StoreAccount> accounts;
        ReadParsed("Accounts.txt", &accounts, ParseStoreAccounts);
        return accounts;
    }

    bool FindAccount(uint64_t steamID, StoreAccount* account)
    {
        for (const StoreAccount& a : ReadAccounts())
            if (a.steamID == steamID)
            {
                if (account)
                    *account = a;
                return true;
            }
        return false;
    }

    uint64_t RandomBits64()
    {
        static std::random_device device;
        return (uint64_t(device()) << 32) | device();
    }

    SteamAPICall_t NewCall()
    {
        return TheState().nextCall++;
    }

    void Queue(int id, bool gameServer, SteamAPICall_t call, const void* record, size_t size, bool ioFailure)
    {
        QueuedResult queued;
        queued.id = id;
        queued.gameServer = gameServer;
        queued.call = call;
        queued.ioFailure = ioFailure;
        queued.bytes.assign(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + size);
        TheState().queue.push_back(std::move(queued));
    }

    namespace
    {
        bool StillRegistered(const std::vector<Registration>& list, CCallbackBase* callback, SteamAPICall_t call)
        {
            for (const Registration& r : list)
                if (r.callback == callback && r.call == call)
                    return true;
            return false;
        }

        void Deliver(QueuedResult& item)
        {
            State& state = TheState();
            const bool gameServer = item.gameServer;
            if (item.call != k_uAPICallInvalid)
            {
                std::vector<Registration> bound;
                for (const Registration& r : state.callResults)
                    if (r.call == item.call)
                        bound.push_back(r);
                for (const Registration& r : bound)
                    if (StillRegistered(state.callResults, r.callback, r.call))
                        r.callback->Run(item.bytes.data(), item.ioFailure, item.call);
            }
            std::vector<Registration> listeners;
            for (const Registration& r : state.callbacks)
                if (r.callback->m_iCallback == item.id &&
                    ((r.callback->m_nCallbackFlags & CCallbackBase::k_ECallbackFlagsGameServer) != 0) == gameServer)
                    listeners.push_back(r);
            for (const Registration& r : listeners)
                if (StillRegistered(state.callbacks, r.callback, 0))
                    r.callback->Run(item.bytes.data());
        }
    }

    void RunQueued(bool gameServer)
    {
        State& state = TheState();
        std::vector<QueuedResult> ready;
        std::vector<QueuedResult> later;
        for (QueuedResult& item : state.queue)
            (item.gameServer == gameServer ? ready : later).push_back(std::move(item));
        state.queue = std::move(later);
        for (QueuedResult& item : ready)
            Deliver(item);
    }
}

using namespace steamstore;

void SteamAPI_RegisterCallback(CCallbackBase* callback, int id)
{
    State& state = TheState();
    callback->m_iCallback = id;
    callback->m_nCallbackFlags |= CCallbackBase::k_ECallbackFlagsRegistered;
    state.callbacks.push_back({ callback, 0 });
}

void SteamAPI_UnregisterCallback(CCallbackBase* callback)
{
    State& state = TheState();
    callback->m_nCallbackFlags &= ~CCallbackBase::k_ECallbackFlagsRegistered;
    std::erase_if(state.callbacks, [callback](const Registration& r) { return r.callback == callback; });
}

void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    TheState().callResults.push_back({ callback, call });
}

void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    std::erase_if(TheState().callResults,
                  [callback, call](const Registration& r) { return r.callback == callback && r.call == call; });
}

namespace
{
    std::string SystemUserName()
    {
        std::string name;
        if (const passwd* entry = getpwuid(getuid()))
            name = entry->pw_name ? entry->pw_name : "";
        std::string clean;
        for (char c : name)
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
                clean.push_back(c);
        if (clean.size() > kStoreNameLength)
            clean.resize(kStoreNameLength);
        return clean.empty() ? "Player" : clean;
    }

}

namespace steamstore
{
    bool OpenStoreFolder()
    {
        State& state = TheState();
        if (!state.haveSettings || !state.settings.enabled || state.folder.empty())
        {
            sys::LogError("Local store: switched off; the platform is not available.");
            return false;
        }
        const std::string resolved = sys::ResolvePath(state.folder.c_str());
        struct stat info;
        if (stat(resolved.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        {
            sys::LogError("Local store: '%s' is not a folder; the platform is not available.", resolved.c_str());
            return false;
        }
        if (!sys::CreateDirectories(state.folder.c_str()) || !sys::CreateDirectories(StorePath("Online").c_str()))
        {
            sys::LogError("Local store: cannot make the folder '%s'; the platform is not available.",
                          resolved.c_str());
            return false;
        }
        return true;
    }
}

namespace
{
    // The system user's account, made on the first start.
    bool OpenAccount(StoreAccount* account)
    {
        std::vector<StoreAccount> accounts = ReadAccounts();
        const std::string user = SystemUserName();
        for (const StoreAccount& a : accounts)
            if (a.user == user)
            {
                *account = a;
                return true;
            }
        uint64_t id = 0;
        while (id == 0 || FindAccount(id, nullptr))
        {
            const uint32_t number = uint32_t(RandomBits64()) & 0x7FFFFFFF;
            if (number != 0)
                id = CSteamID(number, 1, k_EAccountTypeIndividual, k_EUniversePublic).ConvertToUint64();
        }
        account->steamID = id;
        account->user = user;
        account->persona = user;
        accounts.push_back(*account);
        if (!WriteText("Accounts.txt", FormatStoreAccounts(accounts)))
            return false;
        sys::LogInfo("Local store: made the account %llu for '%s'.", static_cast<unsigned long long>(id),
                     user.c_str());
        return true;
    }

    void MarkPresent()
    {
        State& state = TheState();
        state.presenceFile = "Online\\" + std::to_string(state.account.steamID) + "-" + std::to_string(getpid());
        WriteText(state.presenceFile, "");
    }
}

void SteamAPI_SetLocalStore(const SteamLocalStoreSettings& settings)
{
    State& state = TheState();
    state.settings = settings;
    state.settings.lanTarget[sizeof(state.settings.lanTarget) - 1] = '\0';
    state.folder = settings.folder ? settings.folder : "";
    state.settings.folder = nullptr;
    state.haveSettings = true;
}

bool SteamAPI_Init()
{
    State& state = TheState();
    if (state.userReady)
        return true;
    if (!OpenStoreFolder() || !OpenAccount(&state.account))
        return false;
    state.userStats = LoadedStats();
    state.userReady = true;
    MarkPresent();
    QueueCallback(SteamServersConnected_t());
    return true;
}

void SteamAPI_Shutdown()
{
    State& state = TheState();
    if (!state.userReady)
        return;
    if (!state.presenceFile.empty())
        sys::RemoveFile(StorePath(state.presenceFile).c_str());
    state.presenceFile.clear();
    state.userReady = false;
    state.userStats = LoadedStats();
    std::erase_if(state.queue, [](const QueuedResult& q) { return !q.gameServer; });
    ReleaseServerQueries();
    ForgetLeaderboards();
    ForgetImages();
}

void SteamAPI_RunCallbacks()
{
    if (!TheState().userReady)
        return;
    PollServerQueries();
    RunQueued(false);
}

namespace
{
    ISteamUser               g_User;
    ISteamFriends            g_Friends;
    ISteamUtils              g_Utils;
    ISteamUserStats          g_UserStats;
    ISteamRemoteStorage      g_RemoteStorage;
    ISteamMatchmakingServers g_Matchmaking;
}

ISteamUser* SteamUser() { return TheState().userReady ? &g_User : nullptr; }
ISteamFriends* SteamFriends() { return TheState().userReady ? &g_Friends : nullptr; }
ISteamUtils* SteamUtils() { return TheState().userReady ? &g_Utils : nullptr; }
ISteamUserStats* SteamUserStats() { return TheState().userReady ? &g_UserStats : nullptr; }
ISteamRemoteStorage* SteamRemoteStorage() { return TheState().userReady ? &g_RemoteStorage : nullptr; }
ISteamMatchmakingServers* SteamMatchmakingServers() { return TheState().userReady ? &g_Matchmaking : nullptr; }

CSteamID ISteamUser::GetSteamID()
{
    return CSteamID(TheState().account.steamID);
}

bool ISteamUser::BLoggedOn()
{
    return TheState().userReady;
}

const char* ISteamFriends::GetPersonaName()
{
    return TheState().account.persona.c_str();
}

const char* ISteamFriends::GetFriendPersonaName(CSteamID user)
{
    static std::string name;
    StoreAccount account;
    name = FindAccount(user.ConvertToUint64(), &account) ? account.persona : "";
    return name.c_str();
}

AppId_t ISteamUtils::GetAppID()
{
    return kSteamAppID;
}

void ISteamUtils::SetOverlayNotificationPosition(int)
{
    // No overlay is drawn by the local store; the position has nothing to place.
}

void ISteamUtils::SetWarningMessageHook(SteamAPIWarningMessageHook_t hook)
{
    TheState().warningHook = hook;
}
