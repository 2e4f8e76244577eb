#include "world/TestRoundHook.h"

#include "engine/Console.h"
#include "engine/EngineState.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

namespace
{
    enum HookState { kHookUnread, kHookOff, kHookStarting, kHookPlaying, kHookDone };

    const float kGround = 1523.5f;
    const int32_t kBikerType = 139;

    struct TestRound
    {
        HookState state = kHookUnread;
        int32_t   mode = 0;
        double    seconds = 0.0;
        double    startTime = 0.0;
        int32_t   player = -1;
    };

    TestRound s_Round;

    void ReadVariable()
    {
        const char* text = getenv(kTestRoundVariable);
        s_Round.state = kHookOff;
        if (!text)
            return;
        int mode = 0;
        double seconds = 0.0;
        if (sscanf(text, "%d %lf", &mode, &seconds) != 2 || mode < 0 || seconds <= 0.0 || seconds > 600.0)
        {
            g_Console.Printf("CGameWorld::[Test round: '%s' is not \"<mode> <seconds>\"; no round]", text);
            return;
        }
        s_Round.mode = mode;
        s_Round.seconds = seconds;
        s_Round.state = kHookStarting;
    }

    void PushForwardKey(bool down)
    {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_SCANCODE_W;
        if (SDL_PushEvent(&event) != 1)
            g_Console.Printf("CGameWorld::[Test round: the synthetic key was refused: %s]", SDL_GetError());
    }

    void LogPlayer(const char* when)
    {
        const CBaseEntity* player = s_Round.player >= 0 ? g_pEntities[s_Round.player] : nullptr;
        if (!player)
        {
            g_Console.Printf("CGameWorld::[Test round: %s, the controlled soldier is gone]", when);
            return;
        }
        g_Console.Printf("CGameWorld::[Test round: %s, controlled soldier %d at (%.2f, %.2f, %.2f)]", when,
                         player->m_ID, player->m_vPosition.x, player->m_vPosition.y, player->m_vPosition.z);
    }

    void StartRound()
    {
        g_CurrentGameplayMode = s_Round.mode;
        g_GameWorld.SpawnAll();
        CBaseEntity* player = SpawnTeamEntity(-1, kVigilanteType, 0.0f, kGround, -530.0f, 0, false);
        CBaseEntity* bikers[] = { SpawnTeamEntity(-1, kBikerType, 200.0f, kGround, -530.0f, 1, false),
                                  SpawnTeamEntity(-1, kBikerType, 230.0f, kGround, -530.0f, 1, false) };
        if (!player || !bikers[0] || !bikers[1])
        {
            g_Console.Printf("CGameWorld::[Test round: the round's units could not be spawned; exiting]");
            s_Round.state = kHookDone;
            g_Engine.SetEngineState(ENGINE_STATE_EXITING);
            return;
        }
        g_bWorldStarted = 1;
        g_LocalTeam = 0;
        g_GameOverFlag = 0;
        g_RoundStartTime = GetTimerTime();
        g_Console.Printf("CGameWorld::[Test round: offline round of mode %d started]", s_Round.mode);
        s_Round.player = player->m_ID;
        RequestEntityControl(player->m_ID);
        LogPlayer("start");
        PushForwardKey(true);
        s_Round.startTime = GetTimerTime();
        s_Round.state = kHookPlaying;
    }

    void EndRound()
    {
        PushForwardKey(false);
        LogPlayer("end");
        g_Console.Printf("CGameWorld::[Test round: done; exiting]");
        s_Round.state = kHookDone;
        g_Engine.SetEngineState(ENGINE_STATE_EXITING);
    }
}

void RunTestRoundHook()
{
    if (s_Round.state == kHookUnread)
        ReadVariable();
    if (s_Round.state == kHookStarting)
        StartRound();
    else if (s_Round.state == kHookPlaying && GetTimerTime() - s_Round.startTime >= s_Round.seconds * 1000.0)
        EndRound();
}
