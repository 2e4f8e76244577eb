// net/OnlineSettings.h
//
// The online settings that are addresses, which the console's table of
// numbers cannot hold. They live in "Online.xml" at the game folder's root,
// which the game reads (through the checked reader) and never writes:
//
//   <Online ServerAddress="127.0.0.1" LanTarget="127.0.0.1"/>
//
//   ServerAddress  the dedicated server's bind address (dotted IPv4); empty
//                  or missing: every address of the machine.
//   LanTarget      where the local-network search sends its pings (dotted
//                  IPv4); default 255.255.255.255, the local network's
//                  broadcast.
//   MasterPage     the http or https address of the page that names the
//                  master server (net/MasterAddressPage.h); default none,
//                  so no page is fetched.
//   MasterPort     the master server's port, 1 to 65535; default 5390.
//   MasterFallback the game's master server when the page cannot tell
//                  (host name or dotted IPv4); default 127.0.0.1. The game
//                  server has no fallback: it waits for the page.
//   QueryPort      the UDP port of the dedicated servers' query responder,
//                  which the platform's local-network list asks (1 to 65535;
//                  2248).
//   Store          "off" switches the platform's local store off (the
//                  platform is then not available); "on", the default.
//   QueryAddress   the responder's bind address (dotted IPv4); empty or
//                  missing: every address of the machine.
//   UploadAddress  where the gang symbol is uploaded: an ftp:// address
//                  (sent only over TLS) or a file:// folder; empty or missing:
//                  the upload has nowhere to go and says so.
//   UploadUser, UploadPassword
//                  the upload's account; empty by default. The environment's
//                  SKARNHOLD_UPLOAD_USER and SKARNHOLD_UPLOAD_PASSWORD, when
//                  set, take their place. Neither is ever logged.
//   WebSite        the maker's web site, which two buttons of the online
//                  menus open in the browser (http or https); empty or
//                  missing: the buttons say there is none.
//
// A missing file or value gives the default; a bad value, an unknown key or
// another root element is logged and the default kept.
//
// Threads: main thread only.
#pragma once

const int kOnlineAddressLength = 64;
const int kOnlinePageLength    = 256;
const int kOnlineUrlLength     = 256;

struct OnlineSettings
{
    char m_ServerAddress[kOnlineAddressLength];   // "" = any
    char m_LanTarget[kOnlineAddressLength];
    // The master server.
    char m_MasterPage[kOnlinePageLength];         // "" = none
    int  m_MasterPort;
    char m_MasterFallback[kOnlineAddressLength];
    int  m_QueryPort;
    bool m_StoreEnabled;
    char m_QueryAddress[kOnlineAddressLength];    // "" = any
    char m_UploadAddress[kOnlineUrlLength];       // "" = nowhere
    char m_UploadUser[kOnlineAddressLength];
    char m_UploadPassword[kOnlineAddressLength];
    char m_WebSite[kOnlineUrlLength];             // "" = none
};

const int kDefaultQueryPort = 2248;

extern OnlineSettings g_OnlineSettings;
extern const char     kOnlineSettingsFile[];    // "Online.xml"

// Sets the defaults, then reads the file over them.
void ReadOnlineSettings();
