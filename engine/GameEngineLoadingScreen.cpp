/*
 * Loading-screen, progress and fade drawing; ShowLoadingScreen passes its qualified name to
 * RecordCall.
 */
#include "engine/GameEngine.h"
#include "engine/CallJournal.h"

void CGameEngine::ShowLoadingScreen(const char*, CGameEngine*, const char*)
{
    RecordCall("CGameEngine::ShowLoadingScreen");
}

void CGameEngine::DrawLoadingProgress(CGameEngine*, const char*, int)
{
}

void CGameEngine::DrawFadeOverlay()
{
}
