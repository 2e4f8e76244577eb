/*
 * Looks up the master server's address from a small web page. LookUpMasterAddressPage sets up
 * libcurl once per process, fetches the URL over http or https into a capped string, and passes
 * the body to ParseMasterAddressPage. That parser takes the first line, splits off an optional
 * ":port", and checks the host with IsMasterHostText. IsMasterHostText sends digits-and-dots text
 * to inet_pton and any other text to the host-name rules. The caller's port is an in/out value: it
 * is overwritten only when the whole line is accepted.
 */
#include "net/MasterAddressPage.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
    // Passed to CURLOPT_TIMEOUT, so it limits the whole transfer, and the caller blocks for up to
    // this many seconds.
    const long kPageTimeoutSeconds = 5;

    bool IsLabelCharacter(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    }

    // Labels of letters, digits and hyphens (not at either end), joined by
    // dots, with a letter somewhere so that no half address passes as a name.
    bool IsHostName(const char* text)
    {
        size_t length = strlen(text);
        if (length == 0 || length > 253)
            return false;
        bool   letter = false;
        size_t labelLength = 0;
        // The loop runs up to and including the terminator, so '\0' closes the last label just as
        // a dot does; "a.b." ends in an empty label and is refused.
        for (size_t i = 0; i <= length; ++i)
        {
            char c = text[i];
            if (c == '.' || c == '\0')
            {
                // The labelLength test comes first, so text[i - 1] is never read when i is 0.
                if (labelLength == 0 || labelLength > 63 || text[i - 1] == '-')
                    return false;
                labelLength = 0;
                continue;
            }
            if (!IsLabelCharacter(c) || (labelLength == 0 && c == '-'))
                return false;
            letter = letter || (c < '0' || c > '9');
            ++labelLength;
        }
        // A name made only of digit labels, such as "10.0.0", is refused here.
        return letter;
    }

    bool ParsePortText(const char* text, uint16_t* port)
    {
        size_t length = strlen(text);
        // Five digits at most means strtol cannot overflow, and the digit check rules out signs
        // and blanks; "00080" is accepted as 80.
        if (length == 0 || length > 5)
            return false;
        for (size_t i = 0; i < length; ++i)
            if (text[i] < '0' || text[i] > '9')
                return false;
        long value = strtol(text, nullptr, 10);
        if (value < 1 || value > 65535)
            return false;
        *port = static_cast<uint16_t>(value);
        return true;
    }

    // Keeps at most kMasterPageBodyLimit bytes but reports every byte as taken, so libcurl does
    // not abort the transfer as a write error when the page is longer.
    size_t CollectBody(char* data, size_t size, size_t count, void* user)
    {
        std::string* body = static_cast<std::string*>(user);
        size_t       bytes = size * count;
        // body never grows past the limit, so this subtraction cannot wrap.
        size_t       room = kMasterPageBodyLimit - body->size();
        body->append(data, bytes < room ? bytes : room);
        return bytes;
    }

    bool InitialiseCurl()
    {
        static std::once_flag once;
        static bool           ready = false;
        // call_once runs curl_global_init a single time even when threads race; a failed init
        // stays failed for the life of the process.
        std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK; });
        return ready;
    }
}

bool IsMasterHostText(const char* text)
{
    in_addr address;
    // Text of digits and dots alone must be a full four-part IPv4 address; "10.0.0" fails here and
    // is not then tried as a name.
    bool    dotted = text[0] != '\0' && strspn(text, "0123456789.") == strlen(text);
    if (dotted)
        return inet_pton(AF_INET, text, &address) == 1;
    return IsHostName(text);
}

bool ParseMasterAddressPage(const char* body, size_t length, char* host, size_t hostSize, uint16_t* port)
{
    // A body starting with '<' is taken as HTML and refused.
    if (body == nullptr || length == 0 || body[0] == '<')
        return false;
    char   line[kMasterAddressTextLength];
    size_t used = 0;
    while (used < length && used < sizeof(line) - 1 && body[used] != '\n' && body[used] != '\r' && body[used] != '\0')
    {
        line[used] = body[used];
        ++used;
    }
    // A line that fills the buffer with more still to come is refused rather than cut: 29 bytes
    // and then "\n" pass, 30 bytes do not.
    if (used < length && used == sizeof(line) - 1 && body[used] != '\n' && body[used] != '\r' && body[used] != '\0')
        return false;   // longer than an address text holds
    while (used > 0 && (line[used - 1] == ' ' || line[used - 1] == '\t'))
        --used;
    line[used] = '\0';
    // Starts from the caller's port, so a line without a colon keeps it.
    uint16_t pagePort = *port;
    char*    colon = strchr(line, ':');
    if (colon != nullptr)
    {
        *colon = '\0';
        if (!ParsePortText(colon + 1, &pagePort))
            return false;
    }
    // The size check lets strcpy fit the host and its terminator.
    if (!IsMasterHostText(line) || strlen(line) >= hostSize)
        return false;
    strcpy(host, line);
    *port = pagePort;
    return true;
}

MasterPageResult LookUpMasterAddressPage(const char* url, char* host, size_t hostSize, uint16_t* port)
{
    if (url == nullptr || url[0] == '\0')
        return MasterPageResult::kNoPage;
    if (!InitialiseCurl())
        return MasterPageResult::kUnreachable;
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        return MasterPageResult::kUnreachable;
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url);
    // Only http and https are allowed. FAILONERROR turns an HTTP error status into a failed
    // transfer whatever the body holds.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kPageTimeoutSeconds);
    // Keeps libcurl from using signals for its time-out, as it needs to in threaded programs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK)
        return MasterPageResult::kUnreachable;
    if (!ParseMasterAddressPage(body.data(), body.size(), host, hostSize, port))
        return MasterPageResult::kNotAnAddress;
    return MasterPageResult::kResolved;
}
