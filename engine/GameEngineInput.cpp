/*
 * The engine's input step, which Frame calls before its state check.
 */
#include "engine/GameEngine.h"

void CGameEngine::ProcessInput()
{
}
