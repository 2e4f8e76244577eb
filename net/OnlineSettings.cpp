#include "net/OnlineSettings.h"
#include "engine/Console.h"
#include "engine/DataFile.h"

#include <arpa/inet.h>
#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

OnlineSettings g_OnlineSettings = { "", "255.255.255.255", kDefaultQueryPort, true };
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

    void TakePort(int* setting, const char* value)
    {
        char* end = nullptr;
        long port = strtol(value, &end, 10);
        if (value[0] != '\0' && *end == '\0' && port >= 1 && port <= 65535)
        {
            *setting = static_cast<int>(port);
            return;
        }
        g_Console.Printf("Online settings: '%s' is no port for QueryPort; keeping %d.", value, *setting);
    }

    void TakeSwitch(bool* setting, const char* key, const char* value)
    {
        if (strcmp(value, "on") == 0 || strcmp(value, "off") == 0)
        {
            *setting = strcmp(value, "on") == 0;
            return;
        }
        g_Console.Printf("Online settings: '%s' is neither on nor off for %s; keeping %s.", value, key,
                         *setting ? "on" : "off");
    }
}

void ReadOnlineSettings()
{
    strcpy(g_OnlineSettings.m_ServerAddress, "");
    strcpy(g_OnlineSettings.m_LanTarget, "255.255.255.255");
    g_OnlineSettings.m_QueryPort = kDefaultQueryPort;
    g_OnlineSettings.m_StoreEnabled = true;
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
            TakePort(&g_OnlineSettings.m_QueryPort, a->Value());
        else if (strcmp(a->Name(), "Store") == 0)
            TakeSwitch(&g_OnlineSettings.m_StoreEnabled, "Store", a->Value());
        else
            g_Console.Printf("Online settings: unknown setting '%s' ignored.", a->Name());
    }
}
