// net/ServerConsole.h
//
// The game server's console language, for its operator. Server configuration
// files are executed line by line (CServer::ExecuteConfigFile) through
// CServer::ExecuteConsoleCommand(line, firstWord, remote, noRestart), which
// knows 18 command words: notify, playerlist, clear, listservers, name,
// set_victory_score, set_ai, kick, kill, warn, set_unit_limit,
// set_name_display_mode, exec_cfg, end_game, next_map, map, gameplay_mode and
// rcon_password. The first word is compared in lower case; the rest of the
// line keeps its letters. A line that names no command is not an error: it
// goes to every player as chat from the server ("<Server> " in front) and to
// the server log as "@SERVER: %s".
//
// It is apart from the developers' console: it works on the server object,
// its results go to "GameServerLog.txt" (engine/ServerLog.h), and it changes
// the server's settings and round. The remote flag refuses rcon_password; the
// no-restart flag, set for configuration files, suppresses every round
// restart and the round-ending commands.
//
// Safety: the remote console is refused while the server has no password
// (rcon_password in its configuration keeps one; it is never logged);
// exec_cfg takes only names inside the server's folder (the data root: no
// absolute path, no drive, no "..") and nests at most kMaxServerConfigNesting
// files deep; kick, kill and warn need a name fragment.
//
// The operation is a member of the server, declared with it in net/Server.h.
//
// Threads: main thread only.
#pragma once

const int kMaxServerConfigNesting = 8;

// True for a configuration file name that stays inside the server's folder.
bool IsServerConfigName(const char* name);

#include "net/Server.h"
