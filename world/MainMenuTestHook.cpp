/*
 * Drives a main-menu test from an environment variable through one file-static record that moves
 * from unread to off or running, then done. The first call reads the variable and, when it is
 * valid, opens the main menu and installs a scene pass if none exists. Each later call while
 * running counts one pass and whether the main-menu scene flag was set. Once the requested count
 * is reached, it logs the tally and sets the engine to exit.
 */
#include "world/MainMenuTestHook.h"

#include "engine/Console.h"
#include "engine/EngineState.h"
#include "engine/GameEngine.h"
#include "render/HDRFrameHooks.h"
#include "ui/GUI.h"
#include "ui/MenuActions.h"
#include "world/MainMenuScene.h"
#include "world/Robot.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    enum HookState { kHookUnread, kHookOff, kHookRunning, kHookDone };

    const int kMaxFrames = 10000;

    struct MainMenuTest
    {
        HookState state = kHookUnread;
        int       frames = 0;
        int       seen = 0;
        int       drawn = 0;
    };

    MainMenuTest s_Test;

    void MainMenuScenePass() { RenderRobots(&g_Engine); }

    void ReadVariable()
    {
        s_Test.state = kHookOff;
        const char* text = getenv(kTestMainMenuVariable);
        if (!text)
            return;
        int frames = 0;
        // The state is already off, so text that is not a number, zero, a negative value or
        // anything above kMaxFrames runs no test.
        if (sscanf(text, "%d", &frames) != 1 || frames < 1 || frames > kMaxFrames)
        {
            g_Console.Printf("CGameEngine::[Main-menu test: '%s' is not a number of frames (1 to %d); no test]", text,
                             kMaxFrames);
            return;
        }
        s_Test.frames = frames;
        s_Test.state = kHookRunning;
    }

    void OpenMainMenu()
    {
        g_Engine.m_GUI.PerformMenuAction(MENU_ACTION_ENTER_MAIN_MENU, 0, 0);
        if (!g_HDRFramePasses[HDR_PASS_MAIN_MENU_SCENE])
        {
            g_Console.Printf("CGameEngine::[Main-menu test: the frame has no main-menu scene pass; the test "
                             "installs RenderRobots there]");
            g_HDRFramePasses[HDR_PASS_MAIN_MENU_SCENE] = MainMenuScenePass;
        }
        g_Console.Printf("CGameEngine::[Main-menu test: main menu open for %d overlay passes]", s_Test.frames);
    }
}

void RunMainMenuTestHook()
{
    if (s_Test.state == kHookUnread)
    {
        ReadVariable();
        if (s_Test.state == kHookRunning)
            OpenMainMenu();
        // The opening call only sets the test up and is not counted. For a value of 3, the next
        // three calls are tallied and the third exits.
        return;
    }
    if (s_Test.state != kHookRunning)
        return;
    ++s_Test.seen;
    if (g_MainMenuVisualization)
        ++s_Test.drawn;
    if (s_Test.seen < s_Test.frames)
        return;
    g_Console.Printf("CGameEngine::[Main-menu test: the city was drawn in %d of %d overlay passes; exiting]", s_Test.drawn,
                     s_Test.seen);
    s_Test.state = kHookDone;
    g_Engine.SetEngineState(ENGINE_STATE_EXITING);
}
