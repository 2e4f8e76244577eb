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
//   QueryPort      the UDP port of the dedicated server's query responder
//                  (1..65535); default 2248.
//   QueryAddress   the responder's bind address (dotted IPv4); empty or
//                  missing: every address of the machine.
//   UploadAddress  where the gang symbol is uploaded: an ftp:// address
//                  (sent only over TLS) or a file:// folder; empty or missing:
//                  the upload has nowhere to go and says so.
//   UploadUser, UploadPassword
//                  the upload's account; empty by default. The environment's
//                  SKARNHOLD_UPLOAD_USER and SKARNHOLD_UPLOAD_PASSWORD, when
//                  set, take their place. Neither is ever logged.
//
// A missing file or value gives the default; a bad value, an unknown key or
// another root element is logged and the default kept.
//
// Threads: main thread only.
#pragma once

const int kOnlineAddressLength = 64;
const int kOnlineUrlLength     = 256;
const int kDefaultQueryPort    = 2248;

struct OnlineSettings
{
    char m_ServerAddress[kOnlineAddressLength];   // "" = any
    char m_LanTarget[kOnlineAddressLength];
    int  m_QueryPort;
    char m_QueryAddress[kOnlineAddressLength];    // "" = any
    char m_UploadAddress[kOnlineUrlLength];       // "" = nowhere
    char m_UploadUser[kOnlineAddressLength];
    char m_UploadPassword[kOnlineAddressLength];
};

extern OnlineSettings g_OnlineSettings;
extern const char     kOnlineSettingsFile[];    // "Online.xml"

// Sets the defaults, then reads the file over them.
void ReadOnlineSettings();
