// net/ClientServices.h
//
// What the game client asks of the interface and the view around it: screen
// messages, menu actions (9 the main menu, 33 the multiplayer map), sound
// cues, the screen fade while the player's soldier is not there yet, the
// strategy camera's start pose, the player avatars, and closing every
// window at the end of a game. The program's answers are
// kGameClientServices (program/GameHooksClient.cpp); tests assign a table
// of their own and put kGameClientServices back.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

struct ClientServices
{
    void (*m_pfnShowScreenMessage)(const char* text, double durationMs);
    void (*m_pfnPerformMenuAction)(int32_t action, int32_t value);
    void (*m_pfnPlayCue)(const char* name);
    void (*m_pfnSetScreenFade)(float value);              // 1 = fully dark
    void (*m_pfnPlaceStartCamera)(int32_t gameplayMode);   // the strategy camera's start pose, applied
    void (*m_pfnResetPlayerAvatars)();
    void (*m_pfnCloseAllWindows)();
};

extern ClientServices       g_ClientServices;
extern const ClientServices kGameClientServices;
