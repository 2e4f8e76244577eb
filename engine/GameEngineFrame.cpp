#include "engine/GameEngine.h"

void CGameEngine::Frame()
{
}
