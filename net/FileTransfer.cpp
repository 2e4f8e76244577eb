/*
 * Moves files between the game and remote addresses through libcurl and hands web addresses to the
 * system opener. Uploads and downloads each build their own CCurlTransfer, and it lives only for
 * that one call. Uploads read the target address and credentials from g_OnlineSettings, and the
 * remote name from g_Client's SteamID or player name. Downloads pass DownloadInto and a
 * DownloadTarget to WriteDataFileThrough, which supplies the FILE that curl writes to. Each
 * refusal or failure is logged to g_Console and returns false.
 */
#include "net/FileTransfer.h"
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "net/Client.h"
#include "net/OnlineSettings.h"
#include "net/WebPage.h"

#include <SDL2/SDL.h>
#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

const char kGangSymbolFile[] = "data\\cache\\gangsymbols\\1.jpg";

namespace
{
    // 16 << 20 is 16,777,216 bytes. OpenDataFile is given this as the largest gang symbol it will
    // open.
    const uint64_t kMaxGangSymbolBytes = 16u << 20;

    bool OpenWithSystem(const char* address)
    {
        // SDL_OpenURL returns 0 on success and -1 on error, so any nonzero result counts as not
        // taken.
        return SDL_OpenURL(address) == 0;
    }

    bool HasScheme(const char* address, const char* const* schemes)
    {
        for (; *schemes != nullptr; ++schemes)
            if (strncasecmp(address, *schemes, strlen(*schemes)) == 0)
                return true;
        return false;
    }

    // Each list must end in nullptr, because HasScheme stops only there.
    const char* const kDownloadSchemes[] = { "http://", "https://", "ftp://", "ftps://", nullptr };
    const char* const kUploadSchemes[]   = { "ftp://", "ftps://", "file://", nullptr };
    const char* const kWebSchemes[]      = { "http://", "https://", nullptr };

    // libcurl for one transfer: its global state lives as long as the handle.
    class CCurlTransfer
    {
    public:
        // Global init and cleanup are paired per transfer. The handle may be null, so callers
        // check Handle() before setting options.
        CCurlTransfer()
        {
            curl_global_init(CURL_GLOBAL_ALL);
            m_pHandle = curl_easy_init();
        }
        ~CCurlTransfer()
        {
            if (m_pHandle != nullptr)
                curl_easy_cleanup(m_pHandle);
            curl_global_cleanup();
        }
        CURL* Handle() const { return m_pHandle; }

    private:
        CURL* m_pHandle;
    };

    // bytes stays 0 unless curl reports a positive received size. result carries curl's outcome
    // back to DownloadFile, which cannot see the callback's return value directly.
    struct DownloadTarget
    {
        const char* address;
        uint64_t    bytes;
        CURLcode    result;
    };

    // Returns the bytes written (items times size). A short fwrite makes this differ from what
    // curl offered, and curl then aborts the transfer with a write error.
    size_t WriteBlock(char* data, size_t size, size_t count, void* file)
    {
        return fwrite(data, size, count, static_cast<FILE*>(file)) * size;
    }

    size_t ReadBlock(char* data, size_t size, size_t count, void* file)
    {
        // fread returns 0 at end of file, which tells curl the upload body is complete.
        return fread(data, size, count, static_cast<FILE*>(file));
    }

    // Runs the download into the temporary file that the writer opened.
    bool DownloadInto(FILE* file, void* context)
    {
        DownloadTarget& target = *static_cast<DownloadTarget*>(context);
        CCurlTransfer transfer;
        CURL* curl = transfer.Handle();
        if (curl == nullptr)
        {
            // Sets the result so that DownloadFile reports a curl failure rather than a write
            // failure.
            target.result = CURLE_FAILED_INIT;
            return false;
        }
        curl_easy_setopt(curl, CURLOPT_URL, target.address);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp,ftps");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        // With this option, an HTTP status of 400 or above becomes a curl error instead of an
        // error page written into the file.
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBlock);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        target.result = curl_easy_perform(curl);
        curl_off_t received = 0;
        // An empty successful answer leaves bytes at 0.
        if (curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received) == CURLE_OK && received > 0)
            target.bytes = uint64_t(received);
        return target.result == CURLE_OK;
    }

    void SayTwice(const std::string& line)
    {
        g_Console.Printf("%s", line.c_str());
        printf("%s\n", line.c_str());
    }
}

bool (*g_pfnOpenUrl)(const char* address) = &OpenWithSystem;

// A nonzero steamId wins outright. Otherwise, "Bob Smith!" becomes "BobSmith.jpg", a null or
// all-symbol name becomes "player.jpg", and at most 31 characters are kept. snprintf truncates to
// size.
void GangSymbolRemoteName(uint64_t steamId, const char* playerName, char* out, int size)
{
    if (steamId != 0)
    {
        snprintf(out, size_t(size), "%llu.jpg", static_cast<unsigned long long>(steamId));
        return;
    }
    std::string name;
    for (const char* c = playerName != nullptr ? playerName : ""; *c && name.size() < 31; ++c)
        if (isalnum(static_cast<unsigned char>(*c)) || *c == '_' || *c == '-')
            name += *c;
    snprintf(out, size_t(size), "%s.jpg", name.empty() ? "player" : name.c_str());
}

bool UploadGangSymbol()
{
    // 64 bytes hold a 20-digit SteamID or a 31-character name, plus ".jpg" and the terminator.
    char account[64];
    GangSymbolRemoteName(g_Client.m_LocalSteamID, g_Client.m_PlayerName, account, sizeof(account));
    return UploadGangSymbolAs(kGangSymbolFile, account);
}

bool UploadGangSymbolAs(const char* localFile, const char* account)
{
    const char* destination = g_OnlineSettings.m_UploadAddress;
    // m_UploadAddress is read without a null check, so it must always point to a terminated
    // string.
    if (destination[0] == '\0')
    {
        g_Console.Printf("CGameEngine::[Gang symbol upload has nowhere to go: '%s' sets no UploadAddress]",
                         kOnlineSettingsFile);
        return false;
    }
    if (!HasScheme(destination, kUploadSchemes))
    {
        g_Console.Printf("CGameEngine::[Upload refused: '%s' is no ftp://, ftps:// or file:// address]", destination);
        return false;
    }
    std::string remote = destination;
    while (!remote.empty() && remote.back() == '/')
        remote.pop_back();
    remote += std::string("/gang_symbols/") + account;
    SayTwice("CGameEngine::[Uploading custom gang symbol '" + remote + "' '" + localFile + "' '" + account + "'...]");

    uint64_t size = 0;
    DataFileStatus status = DATA_FILE_OK;
    FILE* file = OpenDataFile(localFile, kMaxGangSymbolBytes, &status, &size);
    if (file == nullptr)
    {
        g_Console.Printf("CGameEngine::[Upload failed! The gang symbol '%s' cannot be read (%d)]", localFile, int(status));
        return false;
    }
    SayTwice("CGameEngine::[Gang symbol file size = " + std::to_string(size) + "]");

    CCurlTransfer transfer;
    CURL* curl = transfer.Handle();
    // Stays CURLE_FAILED_INIT when no handle was made, so that case is reported as a failed
    // upload.
    CURLcode result = CURLE_FAILED_INIT;
    if (curl != nullptr)
    {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_URL, remote.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps,file");
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));   // never the password in clear text
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadBlock);
        curl_easy_setopt(curl, CURLOPT_READDATA, file);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
        // Empty settings leave curl without credentials rather than setting an empty user or
        // password.
        if (g_OnlineSettings.m_UploadUser[0] != '\0')
            curl_easy_setopt(curl, CURLOPT_USERNAME, g_OnlineSettings.m_UploadUser);
        if (g_OnlineSettings.m_UploadPassword[0] != '\0')
            curl_easy_setopt(curl, CURLOPT_PASSWORD, g_OnlineSettings.m_UploadPassword);
        result = curl_easy_perform(curl);
    }
    // Closed on every path after a successful open, including when the curl handle was never
    // created.
    fclose(file);
    if (result != CURLE_OK)
    {
        g_Console.Printf("CGameEngine::[Upload failed! %d %s]", int(result), curl_easy_strerror(result));
        return false;
    }
    g_Console.Printf("CGameEngine::[Upload success!]");
    return true;
}

void UploadCustomCity()
{
    const char* destination = g_OnlineSettings.m_UploadAddress;
    g_Console.Printf("Uploading custom city '%s%suser_cities/%s'...", destination,
                     destination[0] != '\0' && destination[strlen(destination) - 1] != '/' ? "/" : "", "Test.cty");
}

bool DownloadFile(const char* address, const char* localFile)
{
    if (address == nullptr || localFile == nullptr)
        return false;
    g_Console.Printf("Attempting to Downloading file '%s' -> '%s'", address, localFile);
    if (!HasScheme(address, kDownloadSchemes))
    {
        g_Console.Printf("ERROR! - Refusing to download '%s': only http, https, ftp and ftps addresses are taken", address);
        return false;
    }
    DownloadTarget target = { address, 0, CURLE_OK };
    DataFileWriteStatus written = WriteDataFileThrough(localFile, &DownloadInto, &target);
    // Curl's result is checked first, so a failed transfer is reported as curl's error even if the
    // write status also failed. If DownloadInto never ran, result is still CURLE_OK, and the write
    // status decides.
    if (target.result != CURLE_OK)
    {
        g_Console.Printf("ERROR! - Curl told us %d (%s)", int(target.result), curl_easy_strerror(target.result));
        return false;
    }
    if (written != DATA_FILE_WRITTEN)
    {
        g_Console.Printf("ERROR! - The download of '%s' could not be written to '%s' (%d)", address, localFile, int(written));
        return false;
    }
    g_Console.Printf("File download success! %d Bytes", int(target.bytes));
    return true;
}

void OpenWebPage(const char* address)
{
    if (address == nullptr || !HasScheme(address, kWebSchemes))
    {
        // A null address is logged as an empty string.
        g_Console.Printf("Refusing to open '%s': only http:// and https:// addresses open in the browser",
                         address != nullptr ? address : "");
        return;
    }
    g_Console.Printf("Opening web browser to url '%s'...", address);
    // g_pfnOpenUrl must never be null; a test that replaces it must put an opener back.
    if (!g_pfnOpenUrl(address))
        g_Console.Printf("ERROR! The system could not open '%s'", address);
}
