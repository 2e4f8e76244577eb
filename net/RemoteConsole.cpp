// The remote console, both ends: the game sends a server console line with
// its remote-console password (message 172), and the server runs it as a
// remote line only while it has a password of its own and the two match.
//
// The password is compared in time that does not depend on where the two
// differ; it is never written to a log on either side. A player who sends a
// wrong password kRemoteConsoleAttempts times is disconnected. The channel
// is not encrypted: the remote console is for servers on a network the
// operator trusts.
#include "engine/Console.h"
#include "engine/ServerLog.h"
#include "net/Client.h"
#include "net/GameMessages.h"
#include "net/Server.h"
#include "net/ServerFiles.h"
#include "platform/net/RakPeer.h"

#include <cstdio>
#include <cstring>

namespace
{
    // Both passwords as far as their terminators, zero-filled to the field.
    bool PasswordsMatch(const char* given, const char* kept)
    {
        char a[kPasswordFieldLength] = {};
        char b[kPasswordFieldLength] = {};
        memcpy(a, given, strnlen(given, kPasswordFieldLength - 1));
        memcpy(b, kept, strnlen(kept, kPasswordFieldLength - 1));
        unsigned difference = 0;
        for (int i = 0; i < kPasswordFieldLength; ++i)
            difference |= unsigned(uint8_t(a[i]) ^ uint8_t(b[i]));
        return difference == 0;
    }
}

void CClient::SendRemoteConsoleCommand(const char* command)
{
    if (command == nullptr || command[0] == '\0' || !IsConnected())
        return;
    RemoteConsoleMessage m{};
    memcpy(m.password, m_RemoteConsolePassword, strnlen(m_RemoteConsolePassword, kPasswordFieldLength - 1));
    CopyWireText(m.command, sizeof(m.command), command);   // cut at 127 characters
    uint8_t bytes[kRemoteConsoleSize];
    EncodeRemoteConsole(m, bytes);
    SendBytes(bytes, sizeof(bytes), MSG_REMOTE_CONSOLE);
    g_Console.Printf("Sending remote console command packet to server '%s' (%d Bytes)",
                     IsSecretConsoleLine(m.command) ? "rcon_password" : m.command, int(kRemoteConsoleSize));
}

void CServer::ProcessClientRemoteConsolePacket(Packet* packet)
{
    int slot = FindPlayerSlot(packet->systemAddress);
    if (slot == -1)
    {
        WriteGameServerLog("WARNING: Invalid player ID in CServer::ProcessClientRemoteConsolePacket...");
        return;
    }
    RemoteConsoleMessage m;
    if (!DecodeRemoteConsole(packet->data, packet->length, m))
    {
        WriteGameServerLog("WARNING: Short remote console message from player '%s' dropped.", m_PlayerNames[slot]);
        return;
    }
    m.command[sizeof(m.command) - 1] = '\0';
    StripControlCharacters(m.command);
    if (m_RemoteAdminPassword[0] == '\0')
    {
        WriteGameServerLog("Remote console command from player '%s' refused: the server has no remote console password.",
                           m_PlayerNames[slot]);
        return;
    }
    if (!PasswordsMatch(m.password, m_RemoteAdminPassword))
    {
        int failures = ++m_RemoteConsoleFailures[slot];
        WriteGameServerLog("Remote console command from player '%s' refused: wrong password (%d of %d).",
                           m_PlayerNames[slot], failures, kRemoteConsoleAttempts);
        if (failures >= kRemoteConsoleAttempts)
            SendKicked("Kicked from server: too many wrong remote console passwords!", m_PlayerAddresses[slot]);
        return;
    }
    m_RemoteConsoleFailures[slot] = 0;
    WriteGameServerLog("Remote console command from player '%s': %s", m_PlayerNames[slot],
                       IsSecretConsoleLine(m.command) ? "rcon_password" : m.command);
    char word[kServerFileWordLength];
    ReadServerLineWord(m.command, word);
    ExecuteConsoleCommand(m.command, word, true, false);
}
