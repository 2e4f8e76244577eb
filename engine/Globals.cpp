// The program's global objects, in their order of construction: the engine
// first, so that it is destroyed last. Keeping them in this one file fixes
// that order, which C++ leaves open across files.
#include "engine/GameEngine.h"
#include "net/Client.h"

CGameEngine g_Engine;
CClient     g_Client;
