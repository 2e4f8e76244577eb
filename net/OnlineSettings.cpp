#include "net/OnlineSettings.h"
#include "engine/Console.h"
#include "engine/DataFile.h"

#include <arpa/inet.h>
#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

OnlineSettings g_OnlineSettings = { "", "255.255.255.255", kDefaultQueryPort, "", "", "", "" };
const char     kOnlineSettingsFile[] = "Online.xml";

namespace
{
    bool IsDottedAddress(const char* text)
    {
        in_addr address;
        return strlen(text) < kOnlineAddressLength && inet_pton(AF_INET, text, &address) == 1;
    }

    void TakeAddress(char* setting, const char* key, const char* value, bool emptyAllowed)
    {
        if ((emptyAllowed && value[0] == '\0') || IsDottedAddress(value))
        {
            strcpy(setting, value);
            return;
        }
        g_Console.Printf("Online settings: '%s' is no IPv4 address for %s; keeping '%s'.", value, key, setting);
    }

    void TakePort(int* setting, const char* key, const char* value)
    {
        char* end = nullptr;
        long port = strtol(value, &end, 10);
        if (end != value && *end == '\0' && port >= 1 && port <= 65535)
        {
            *setting = int(port);
            return;
        }
        g_Console.Printf("Online settings: '%s' is no port for %s; keeping %d.", value, key, *setting);
    }

    // A text setting; a secret one is never repeated in the log.
    void TakeText(char* setting, size_t size, const char* key, const char* value, bool secret)
    {
        bool control = false;
        for (const char* c = value; *c; ++c)
            control = control || static_cast<unsigned char>(*c) < 0x20;
        if (strlen(value) < size && !control)
        {
            strcpy(setting, value);
            return;
        }
        g_Console.Printf("Online settings: the value of %s is too long or holds control characters; %s.", key,
                         secret ? "ignored" : "keeping the default");
    }

    void TakeEnvironment(char* setting, size_t size, const char* name)
    {
        const char* value = getenv(name);
        if (value != nullptr)
            TakeText(setting, size, name, value, true);
    }

    void SetDefaults()
    {
        g_OnlineSettings = OnlineSettings{ "", "255.255.255.255", kDefaultQueryPort, "", "", "", "" };
    }
}

static void ReadOnlineFile();

void ReadOnlineSettings()
{
    SetDefaults();
    ReadOnlineFile();
    TakeEnvironment(g_OnlineSettings.m_UploadUser, sizeof(g_OnlineSettings.m_UploadUser), "SKARNHOLD_UPLOAD_USER");
    TakeEnvironment(g_OnlineSettings.m_UploadPassword, sizeof(g_OnlineSettings.m_UploadPassword),
                    "SKARNHOLD_UPLOAD_PASSWORD");
}

static void ReadOnlineFile()
{
    TiXmlDocument document;
    DataFileStatus status = LoadXmlDataFile(kOnlineSettingsFile, &document);
    if (status == DATA_FILE_MISSING)
        return;
    if (status != DATA_FILE_OK)
    {
        g_Console.Printf("Online settings: '%s' cannot be read; using the defaults.", kOnlineSettingsFile);
        return;
    }
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr || strcmp(root->Value(), "Online") != 0)
    {
        g_Console.Printf("Online settings: '%s' has no root element 'Online'; using the defaults.", kOnlineSettingsFile);
        return;
    }
    for (const TiXmlAttribute* a = root->FirstAttribute(); a != nullptr; a = a->Next())
    {
        if (strcmp(a->Name(), "ServerAddress") == 0)
            TakeAddress(g_OnlineSettings.m_ServerAddress, "ServerAddress", a->Value(), true);
        else if (strcmp(a->Name(), "LanTarget") == 0)
            TakeAddress(g_OnlineSettings.m_LanTarget, "LanTarget", a->Value(), false);
        else if (strcmp(a->Name(), "QueryPort") == 0)
            TakePort(&g_OnlineSettings.m_QueryPort, "QueryPort", a->Value());
        else if (strcmp(a->Name(), "QueryAddress") == 0)
            TakeAddress(g_OnlineSettings.m_QueryAddress, "QueryAddress", a->Value(), true);
        else if (strcmp(a->Name(), "UploadAddress") == 0)
            TakeText(g_OnlineSettings.m_UploadAddress, kOnlineUrlLength, "UploadAddress", a->Value(), false);
        else if (strcmp(a->Name(), "UploadUser") == 0)
            TakeText(g_OnlineSettings.m_UploadUser, kOnlineAddressLength, "UploadUser", a->Value(), true);
        else if (strcmp(a->Name(), "UploadPassword") == 0)
            TakeText(g_OnlineSettings.m_UploadPassword, kOnlineAddressLength, "UploadPassword", a->Value(), true);
        else
            g_Console.Printf("Online settings: unknown setting '%s' ignored.", a->Name());
    }
}
