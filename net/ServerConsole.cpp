/*
 * Interprets server operator command lines. ExecuteConsoleCommand splits a line into a ServerLine
 * holding the lower-cased command word, the next word as the argument, and that argument's number.
 * RunServerCommand compares the word with each command in turn, and RunSettingCommand handles what
 * it leaves. Handlers change server fields, end the round through EndGame, or write text into the
 * ServerLine's result buffer. The ServerCommandResult they return tells ExecuteConsoleCommand
 * whether to log that text, stay silent, or send the whole line to the players as server chat. The
 * noRestart flag suppresses round restarts, remote bars the password command, and
 * m_ConfigNestingDepth bounds exec_cfg recursion.
 */
#include "engine/Console.h"
#include "net/ServerConsole.h"
#include "engine/ServerLog.h"
#include "engine/TextHelpers.h"
#include "net/GameMessages.h"
#include "platform/net/RakPeer.h"
#include "net/Server.h"
#include "world/GameRules.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    // Size of the command word buffer; the argument buffer is four times this, 128 chars, so
    // longer words are cut by ReadWord.
    const int  kCommandWordLength = 32;
    const int  kResultLength      = 512;
    const int  kNotifyKind        = 49;
    // Indexed by gameplay mode; SelectGameplayMode maps any number outside 0..2 to 0 before
    // indexing, so the index stays inside these three names.
    const char* kGameplayModeNames[] = { "Vigilante", "Bank Heist", "Gang War" };

    enum ServerCommandResult
    {
        kNoMatch,     // the line becomes chat
        kSilent,      // matched, nothing more is written
        kResultText,  // matched, the result text goes to the server log
    };

    // The line's parts the commands read: the lower-cased first word, the
    // second word and its number.
    struct ServerLine
    {
        // The whole unparsed line, kept so "name" and "notify" can take free text with spaces
        // through TextAfter instead of the single argument word.
        const char* line;
        char        word[kCommandWordLength];
        char        argument[kCommandWordLength * 4];
        // The argument converted by ParseClampedInt; commands that take a count or mode read this,
        // others ignore it.
        int32_t     number;
        bool        remote;
        bool        noRestart;
        // Written only by handlers that return kResultText; ExecuteConsoleCommand zero-initializes
        // the struct before any handler runs.
        char        result[kResultLength];
    };

    // The text after the first `skip` characters, empty when the line is shorter.
    const char* TextAfter(const char* line, size_t skip)
    {
        // Skips a fixed count from the line start, so TextAfter("name Alpha Base", 5) gives "Alpha
        // Base" and TextAfter("name", 5) gives "".
        return strlen(line) > skip ? line + skip : "";
    }

    int32_t Clamp(int32_t value, int32_t low, int32_t high)
    {
        // Clamp(5, 0, 2) gives 2 and Clamp(-1, 0, 2) gives 0; set_unit_limit and
        // set_name_display_mode rely on it to keep stored values in range.
        return value < low ? low : (value > high ? high : value);
    }
}

// Refuses null and empty names, a leading slash or backslash (absolute path), any colon (drive or
// stream name), and any component that is exactly "..".
bool IsServerConfigName(const char* name)
{
    if (!name || !name[0] || name[0] == '\\' || name[0] == '/' || strchr(name, ':'))
        return false;
    // No component may be "..".
    const char* component = name;
    while (*component)
    {
        // Measures the component up to the next slash of either kind, so "cfg\\..\\x.cfg" and
        // "cfg/../x.cfg" are both refused while "cfg/..x.cfg" passes because its component is
        // three characters long.
        size_t length = strcspn(component, "\\/");
        if (length == 2 && component[0] == '.' && component[1] == '.')
            return false;
        component += length;
        // Steps over the separator only when one is there, so the loop ends on the terminating
        // zero; doubled separators make empty components, which pass.
        if (*component)
            ++component;
    }
    return true;
}

namespace
{
    // A change that needs a new round: restarts it unless the line is from a
    // configuration file.
    void RestartForChange(CServer& server, const ServerLine& parsed, const char* text)
    {
        // Lines from configuration files only store the new value; the change takes effect
        // whenever the round next restarts.
        if (parsed.noRestart)
            return;
        if (g_ServerRoundOver)
            g_Console.Printf("WARNING: Game currently over!");
        else
            server.EndGame(text, -1, 0);
    }

    // The round-ending commands, only outside configuration files.
    ServerCommandResult EndRound(CServer& server, ServerLine& parsed, const char* text, uint8_t nextMap,
                                 const char* result)
    {
        // From a configuration file the command does nothing, so running a config cannot end the
        // round it is setting up.
        if (parsed.noRestart)
            return kResultText;
        if (g_ServerRoundOver)
            g_Console.Printf("WARNING: Round already over!");
        else
            server.EndGame(text, -1, nextMap);
        // The result is written after EndGame so the log entry follows the round change; nextMap 1
        // comes from next_map and 0 from end_game.
        snprintf(parsed.result, sizeof(parsed.result), "%s", result);
        return kResultText;
    }

    ServerCommandResult ExecuteConfig(CServer& server, const ServerLine& parsed)
    {
        // Refused between rounds because a successful run ends with EndGame, which cannot start
        // while the round is already over.
        if (g_ServerRoundOver)
        {
            g_Console.Printf("WARNING! Cannot execute a config file in-between rounds!");
            return kSilent;
        }
        // The name must stay inside the server's folder before it reaches ExecuteConfigFile; see
        // IsServerConfigName.
        if (!IsServerConfigName(parsed.argument))
        {
            g_Console.Printf("ERROR! Config file '%s' is not a file of the server's folder!", parsed.argument);
            return kSilent;
        }
        // ExecuteConfigFile runs each line back through ExecuteConsoleCommand, so a config that
        // runs itself through exec_cfg would recurse without this limit; with a limit of 8, a
        // request made at depth 8 is refused.
        if (server.m_ConfigNestingDepth >= kMaxServerConfigNesting)
        {
            g_Console.Printf("ERROR! Config files nested more than %d deep, not running '%s'!",
                                      kMaxServerConfigNesting, parsed.argument);
            return kSilent;
        }
        // The depth rises only for the duration of the call and falls on both success and failure,
        // so a failed nested file does not leave the count raised.
        ++server.m_ConfigNestingDepth;
        bool executed = CServer::ExecuteConfigFile(&server, parsed.argument);
        --server.m_ConfigNestingDepth;
        // A successful run restarts the round so settings loaded with noRestart take effect
        // together.
        if (!executed)
            g_Console.Printf("ERROR! Unable to run config file '%s'!", parsed.argument);
        else
            server.EndGame("Executed config file, restarting server!", -1, 0);
        return kSilent;
    }

    // Shared by kick, kill and warn, which differ only in the CServer member passed as action;
    // each receives the raw name fragment.
    ServerCommandResult ActOnPlayer(CServer& server, const ServerLine& parsed, bool (CServer::*action)(const char*))
    {
        // An empty fragment would match every player.
        if (!parsed.argument[0])
        {
            g_Console.Printf("CServer::['%s' needs a player name]", parsed.word);
            return kSilent;
        }
        (server.*action)(parsed.argument);
        return kSilent;
    }

    ServerCommandResult SelectMap(CServer& server, ServerLine& parsed)
    {
        if (g_ServerRoundOver)
        {
            g_Console.Printf("WARNING: Waiting for map restart...");
            return kResultText;
        }
        // Only 0 to 3 are accepted; any other number, e.g. 7 or -1, selects 0.
        server.m_ServerNumber = parsed.number >= 0 && parsed.number <= 3 ? parsed.number : 0;
        // The result text is built first because it also serves as the EndGame message when a
        // restart is allowed.
        snprintf(parsed.result, sizeof(parsed.result), "Starting new map (%s)...", "Map Name");
        if (!parsed.noRestart)
            server.EndGame(parsed.result, -1, 0);
        return kResultText;
    }

    ServerCommandResult SelectGameplayMode(CServer& server, ServerLine& parsed)
    {
        if (g_ServerRoundOver)
        {
            g_Console.Printf("WARNING: Waiting for map restart...");
            return kResultText;
        }
        // "gameplay_mode 2" gives "Gang War"; "gameplay_mode 9" falls back to 0, "Vigilante".
        int32_t mode = parsed.number >= 0 && parsed.number <= 2 ? parsed.number : 0;
        server.m_GameplayMode = static_cast<uint8_t>(mode);
        // Both the server's byte and the global current mode are set so either reader sees the
        // same mode before the restart.
        g_CurrentGameplayMode = mode;
        snprintf(parsed.result, sizeof(parsed.result), "Starting %s mode", kGameplayModeNames[mode]);
        if (!parsed.noRestart)
            server.EndGame(parsed.result, -1, 0);
        return kResultText;
    }

    // Keeps the password from a configuration file; never printed, and never
    // changed from the remote console.
    ServerCommandResult KeepRemotePassword(CServer& server, const ServerLine& parsed)
    {
        // Refused whenever the line comes from the remote console; the password can come only from
        // a local or configuration source.
        if (parsed.remote)
        {
            g_Console.Printf("CServer::[The remote console may not change its password]");
            return kSilent;
        }
        // Zero-filling the whole buffer first and copying at most size - 1 bytes keeps the stored
        // password terminated; a longer argument is cut to fit.
        memset(server.m_RemoteAdminPassword, 0, sizeof(server.m_RemoteAdminPassword));
        memcpy(server.m_RemoteAdminPassword, parsed.argument,
               strnlen(parsed.argument, sizeof(server.m_RemoteAdminPassword) - 1));
        return kSilent;
    }

    // Fallback for words RunServerCommand does not know; kNoMatch from here makes the caller treat
    // the line as chat.
    ServerCommandResult RunSettingCommand(CServer& server, ServerLine& parsed)
    {
        const char* word = parsed.word;
        if (strcmp(word, "name") == 0)
        {
            snprintf(server.m_ServerName, sizeof(server.m_ServerName), "%s", TextAfter(parsed.line, 5));
            snprintf(parsed.result, sizeof(parsed.result), "Server name changed to: '%s'", server.m_ServerName);
        }
        else if (strcmp(word, "set_victory_score") == 0)
        {
            // Both fields take the same value, the second being the source the score is later
            // reset from.
            server.m_VictoryScore = parsed.number;
            server.m_VictoryScoreResetSource = parsed.number;
            snprintf(parsed.result, sizeof(parsed.result), "Victory score changed to: '%d'", parsed.number);
        }
        else if (strcmp(word, "set_ai") == 0)
        {
            // Any nonzero number turns the AI on, so "set_ai 5" logs "ON".
            server.m_ArtificialIntelligence = parsed.number != 0 ? 1 : 0;
            snprintf(parsed.result, sizeof(parsed.result), "Artificial intelligence state changed to: %s",
                     server.m_ArtificialIntelligence ? "ON" : "OFF");
        }
        else if (strcmp(word, "set_unit_limit") == 0)
        {
            server.m_UnitLimit = static_cast<uint8_t>(Clamp(parsed.number, 0, 2));
            // Returns kSilent, so the clamped value is stored without a result line; the restart
            // itself carries the message.
            RestartForChange(server, parsed, "Unit limit change requires map restart!");
            return kSilent;
        }
        else if (strcmp(word, "set_name_display_mode") == 0)
        {
            server.SetNameDisplayMode(Clamp(parsed.number, 0, 1));
            RestartForChange(server, parsed, "Name display mode change requires map restart!");
            return kSilent;
        }
        else
        {
            return kNoMatch;
        }
        return kResultText;
    }

    // Server actions are matched here first; every word not listed falls through to
    // RunSettingCommand, whose kNoMatch reaches the caller unchanged.
    ServerCommandResult RunServerCommand(CServer& server, ServerLine& parsed)
    {
        const char* word = parsed.word;
        if (strcmp(word, "notify") == 0)
            server.BroadcastNotification(TextAfter(parsed.line, 7), kNotifyKind, 1.0f, 1.0f, 1.0f, 1.0f);
        else if (strcmp(word, "playerlist") == 0)
            server.PrintPlayerList();
        else if (strcmp(word, "clear") == 0)
            g_Console.Clear();
        else if (strcmp(word, "listservers") == 0)
        {
            // Without a known master address the command does nothing and writes nothing.
            if (server.m_MasterAddressKnown)
            {
                server.m_MasterClient.ClearServerList();
                server.m_MasterClient.RequestServerList();
            }
        }
        else if (strcmp(word, "kick") == 0)
            return ActOnPlayer(server, parsed, &CServer::KickPlayer);
        else if (strcmp(word, "kill") == 0)
            return ActOnPlayer(server, parsed, &CServer::KillPlayer);
        else if (strcmp(word, "warn") == 0)
            return ActOnPlayer(server, parsed, &CServer::WarnPlayer);
        else if (strcmp(word, "exec_cfg") == 0)
            return ExecuteConfig(server, parsed);
        else if (strcmp(word, "end_game") == 0)
            return EndRound(server, parsed, "Server host ended game...", 0, "Ending game...");
        else if (strcmp(word, "next_map") == 0)
            return EndRound(server, parsed, "Switching to next map...", 1, "Starting next map...");
        else if (strcmp(word, "map") == 0)
            return SelectMap(server, parsed);
        else if (strcmp(word, "gameplay_mode") == 0)
            return SelectGameplayMode(server, parsed);
        else if (strcmp(word, "rcon_password") == 0)
            return KeepRemotePassword(server, parsed);
        else
            return RunSettingCommand(server, parsed);
        return kResultText;
    }
}

void CServer::ExecuteConsoleCommand(const char* line, const char* firstWord, bool remote, bool noRestart)
{
    // Empty lines, bare newlines and single characters followed by a newline are ignored before
    // the password check, so they never produce chat.
    if (!line || line[0] == '\0' || line[0] == '\n' || line[1] == '\n')
        return;
    // Without a password set, a remote line is refused before any parsing, so no command and no
    // chat comes from it.
    if (remote && !m_RemoteAdminPassword[0])
    {
        g_Console.Printf("CServer::[Remote console refused: the server has no remote console password]");
        return;
    }

    ServerLine parsed = {};
    parsed.line = line;
    parsed.remote = remote;
    parsed.noRestart = noRestart;
    // The caller hands the first word; the second is the one after the line's first.
    char lineWord[kCommandWordLength];
    // The argument is always read after the line's own first word, even when the caller supplies
    // firstWord separately.
    const char* afterWord = ReadWord(line, lineWord, sizeof(lineWord));
    ReadWord(firstWord ? firstWord : lineWord, parsed.word, sizeof(parsed.word));
    // Lower-casing lets "KICK" and "Kick" match "kick"; the argument keeps its case for name
    // fragments and passwords.
    for (char* c = parsed.word; *c; ++c)
        *c = static_cast<char>(tolower(static_cast<unsigned char>(*c)));
    ReadWord(afterWord, parsed.argument, sizeof(parsed.argument));
    // Parsed once here so every handler that needs a number reads the same value from
    // parsed.number.
    parsed.number = ParseClampedInt(parsed.argument);

    switch (RunServerCommand(*this, parsed))
    {
    case kSilent:
        break;
    case kResultText:
        WriteGameServerLog("%s", parsed.result);
        break;
    case kNoMatch:
        // An unknown word is not an error: the full original line, first word included, goes to
        // the players and the log.
        SendServerChat(line);
        WriteGameServerLog("@SERVER: %s", line);
        break;
    }
}

// Does nothing until a network peer exists; otherwise sends the line as chat from
// kServerChatSender.
void CServer::SendServerChat(const char* line)
{
    if (m_pPeer == nullptr)
        return;
    ChatMessage m{};
    snprintf(m.text, sizeof(m.text), "<Server> %s", line);
    // Stripped after the "<Server> " prefix is added, so control characters anywhere in the
    // operator's text are removed.
    StripControlCharacters(m.text);
    m.slot = kServerChatSender;
    uint8_t bytes[kChatMessageSize];
    EncodeChat(m, bytes);
    // Broadcast with the unassigned address, so no player is excluded, unlike player chat, which
    // leaves out its sender.
    m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(sizeof(bytes)), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                  UNASSIGNED_SYSTEM_ADDRESS, true);
}
