/*
 * Loads g_OnlineSettings in three layers: defaults, then the root attributes of the settings file,
 * then two environment variables for the upload account. Each later layer overrides the earlier.
 * Every attribute passes through a Take helper that checks its form and length, copies it only
 * when it passes, and otherwise logs and keeps the current value. A static object also sets the
 * defaults during static initialisation.
 */
#include "net/OnlineSettings.h"
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "net/MasterAddressPage.h"

#include <arpa/inet.h>
#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

OnlineSettings g_OnlineSettings;
const char     kOnlineSettingsFile[] = "Online.xml";

namespace
{
    // The length test comes first, so text too long for an address field is refused before
    // parsing. inet_pton with AF_INET accepts only dotted decimal IPv4.
    bool IsDottedAddress(const char* text)
    {
        in_addr address;
        return strlen(text) < kOnlineAddressLength && inet_pton(AF_INET, text, &address) == 1;
    }

    // Empty text is taken only where emptyAllowed means "any address". LanTarget passes false, so
    // an empty value keeps its broadcast default.
    void TakeAddress(char* setting, const char* key, const char* value, bool emptyAllowed)
    {
        if ((emptyAllowed && value[0] == '\0') || IsDottedAddress(value))
        {
            strcpy(setting, value);
            return;
        }
        g_Console.Printf("Online settings: '%s' is no IPv4 address for %s; keeping '%s'.", value, key, setting);
    }

    // A port is digits only, 1 to 65535.
    void TakePort(int* setting, const char* key, const char* value)
    {
        char* end = nullptr;
        long port = strtol(value, &end, 10);
        // The leading-digit test and *end == '\0' refuse what strtol alone would accept, such as
        // leading spaces, a sign or trailing text. For example, "080" gives 80, while " 80", "80x"
        // and "0" are refused. Too-large values fail the 65535 bound.
        if (value[0] >= '0' && value[0] <= '9' && *end == '\0' && port >= 1 && port <= 65535)
        {
            *setting = static_cast<int>(port);
            return;
        }
        g_Console.Printf("Online settings: '%s' is no port for %s; keeping %d.", value, key, *setting);
    }

    // The master server's keys, kept together.
    bool TakeMasterSetting(const char* key, const char* value)
    {
        // Returns true for any of its three keys even when the value is refused, so only a truly
        // unknown key reaches the caller's log.
        OnlineSettings& s = g_OnlineSettings;
        if (strcmp(key, "MasterPage") == 0)
        {
            bool web = strncmp(value, "http://", 7) == 0 || strncmp(value, "https://", 8) == 0;
            if (value[0] == '\0' || (web && strlen(value) < sizeof(s.m_MasterPage)))
                strcpy(s.m_MasterPage, value);
            else
                g_Console.Printf("Online settings: '%s' is no http or https address for MasterPage; keeping '%s'.", value, s.m_MasterPage);
        }
        else if (strcmp(key, "MasterPort") == 0)
            TakePort(&s.m_MasterPort, "MasterPort", value);
        else if (strcmp(key, "MasterFallback") == 0)
        {
            // The host text must fit the field and pass IsMasterHostText.
            if (strlen(value) < kMasterAddressTextLength && IsMasterHostText(value))
                strcpy(s.m_MasterFallback, value);
            else
                g_Console.Printf("Online settings: '%s' is no host for MasterFallback; keeping '%s'.", value, s.m_MasterFallback);
        }
        else
            return false;
        return true;
    }

    void TakeSwitch(bool* setting, const char* key, const char* value)
    {
        // Only exact lowercase "on" and "off" are taken; "On" or "1" keep the current value.
        if (strcmp(value, "on") == 0 || strcmp(value, "off") == 0)
        {
            *setting = strcmp(value, "on") == 0;
            return;
        }
        g_Console.Printf("Online settings: '%s' is neither on nor off for %s; keeping %s.", value, key,
                         *setting ? "on" : "off");
    }

    // A text setting; a secret one is never repeated in the log.
    void TakeText(char* setting, size_t size, const char* key, const char* value, bool secret)
    {
        // Any byte below 0x20 marks the value as bad; bytes at 0x80 and above pass.
        bool control = false;
        for (const char* c = value; *c; ++c)
            control = control || static_cast<unsigned char>(*c) < 0x20;
        if (strlen(value) < size && !control)
        {
            strcpy(setting, value);
            return;
        }
        // The value itself is never printed, for secret and plain keys alike; the secret flag only
        // changes the closing words.
        g_Console.Printf("Online settings: the value of %s is too long or holds control characters; %s.", key,
                         secret ? "ignored" : "keeping the default");
    }

    void TakeEnvironment(char* setting, size_t size, const char* name)
    {
        // An unset variable keeps what the file gave, while a set but empty one replaces it with
        // empty text.
        const char* value = getenv(name);
        if (value != nullptr)
            TakeText(setting, size, name, value, true);
    }

    void SetDefaults()
    {
        // Value-initialising empties every text field and zeroes every number before the non-empty
        // defaults are set.
        g_OnlineSettings = OnlineSettings{};
        strcpy(g_OnlineSettings.m_LanTarget, "255.255.255.255");
        g_OnlineSettings.m_MasterPort = kDefaultMasterPort;
        strcpy(g_OnlineSettings.m_MasterFallback, "127.0.0.1");
        g_OnlineSettings.m_QueryPort = kDefaultQueryPort;
        g_OnlineSettings.m_StoreEnabled = true;
    }

    struct DefaultsAtStart
    {
        // Runs SetDefaults during static initialisation, so reads of the settings after that and
        // before ReadOnlineSettings see the defaults rather than zeros.
        DefaultsAtStart() { SetDefaults(); }
    } s_DefaultsAtStart;
}

static void ReadOnlineFile();

void ReadOnlineSettings()
{
    // The defaults are restored first, so a repeated read does not keep a value whose key has
    // since been removed from the file.
    SetDefaults();
    ReadOnlineFile();
    // The environment is read after the file, so a set variable overrides the file's UploadUser or
    // UploadPassword.
    TakeEnvironment(g_OnlineSettings.m_UploadUser, sizeof(g_OnlineSettings.m_UploadUser), "SKARNHOLD_UPLOAD_USER");
    TakeEnvironment(g_OnlineSettings.m_UploadPassword, sizeof(g_OnlineSettings.m_UploadPassword),
                    "SKARNHOLD_UPLOAD_PASSWORD");
}

static void ReadOnlineFile()
{
    TiXmlDocument document;
    DataFileStatus status = LoadXmlDataFile(kOnlineSettingsFile, &document);
    // A missing file is silent and leaves the defaults; only a file that exists but cannot be
    // loaded is logged.
    if (status == DATA_FILE_MISSING)
        return;
    if (status != DATA_FILE_OK)
    {
        g_Console.Printf("Online settings: '%s' cannot be read; using the defaults.", kOnlineSettingsFile);
        return;
    }
    const TiXmlElement* root = document.RootElement();
    // The root must be named exactly Online; any other root leaves every default in place.
    if (root == nullptr || strcmp(root->Value(), "Online") != 0)
    {
        g_Console.Printf("Online settings: '%s' has no root element 'Online'; using the defaults.", kOnlineSettingsFile);
        return;
    }
    // Only the root's attributes are read; child elements are never looked at.
    for (const TiXmlAttribute* a = root->FirstAttribute(); a != nullptr; a = a->Next())
    {
        // Names match case-sensitively. A name that neither this chain nor TakeMasterSetting knows
        // is logged and skipped.
        if (strcmp(a->Name(), "ServerAddress") == 0)
            TakeAddress(g_OnlineSettings.m_ServerAddress, "ServerAddress", a->Value(), true);
        else if (strcmp(a->Name(), "LanTarget") == 0)
            TakeAddress(g_OnlineSettings.m_LanTarget, "LanTarget", a->Value(), false);
        else if (strcmp(a->Name(), "QueryPort") == 0)
            TakePort(&g_OnlineSettings.m_QueryPort, "QueryPort", a->Value());
        else if (strcmp(a->Name(), "Store") == 0)
            TakeSwitch(&g_OnlineSettings.m_StoreEnabled, "Store", a->Value());
        else if (strcmp(a->Name(), "QueryAddress") == 0)
            TakeAddress(g_OnlineSettings.m_QueryAddress, "QueryAddress", a->Value(), true);
        else if (strcmp(a->Name(), "UploadAddress") == 0)
            TakeText(g_OnlineSettings.m_UploadAddress, kOnlineUrlLength, "UploadAddress", a->Value(), false);
        else if (strcmp(a->Name(), "UploadUser") == 0)
            TakeText(g_OnlineSettings.m_UploadUser, kOnlineAddressLength, "UploadUser", a->Value(), true);
        else if (strcmp(a->Name(), "UploadPassword") == 0)
            TakeText(g_OnlineSettings.m_UploadPassword, kOnlineAddressLength, "UploadPassword", a->Value(), true);
        else if (strcmp(a->Name(), "WebSite") == 0)
            TakeText(g_OnlineSettings.m_WebSite, kOnlineUrlLength, "WebSite", a->Value(), false);
        else if (!TakeMasterSetting(a->Name(), a->Value()))
            g_Console.Printf("Online settings: unknown setting '%s' ignored.", a->Name());
    }
}
