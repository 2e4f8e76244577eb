/*
 * Gives the server's console command handler an empty body, so every call does nothing.
 */
#include "engine/ServerConsole.h"

void CServer::ExecuteConsoleCommand(const char*, const char*, bool, bool)
{
}
