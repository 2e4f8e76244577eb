#include "engine/GameEngine.h"

#include <cstdlib>

void CGameEngine::Initialize()
{
    if (!CreateGameWindow(800, 600))
    {
        ReportError("Unable to create the game window");
        exit(kExitFatal);
    }
    SetEngineState(1);
}
