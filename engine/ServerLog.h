// engine/ServerLog.h
//
// The game server's own log: "GameServerLog.txt" in the data root, plain
// text, one line "[ %0.2f Seconds ] %s\n" per report, stamped with the
// engine timer. It is opened for appending and closed again for every line,
// and never truncated, so it grows across runs. WriteGameServerLog also
// echoes the line to the developers' console as "[ %0.1f sec ] %s" (and so
// to the HTML log); WriteGameServerLogQuiet does not. When the file cannot be
// opened the line is dropped, echo included.
//
// Threads: main thread only (the server's handlers run there).
#pragma once

const int kServerLogMessageSize = 1024;   // a message is cut at 1023 characters

void WriteGameServerLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteGameServerLogQuiet(const char* format, ...) __attribute__((format(printf, 1, 2)));
