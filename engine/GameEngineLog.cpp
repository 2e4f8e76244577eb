#include "engine/GameEngine.h"

void CGameEngine::WriteLogLine(const char*, ...)
{
}

void CGameEngine::CreateLogFileName()
{
}

void CGameEngine::WriteLogBanner()
{
}
