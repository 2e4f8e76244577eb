#include "ui/GUI.h"

#include "engine/CallJournal.h"
#include "engine/Console.h"
#include "engine/D3DFont.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "render/Spectator.h"
#include "ui/ChatInput.h"
#include "ui/EditorActions.h"
#include "ui/GUIFrameServices.h"
#include "ui/GUIResources.h"
#include "ui/MenuActions.h"
#include "ui/MenuPanelState.h"
#include "ui/MenuWindows.h"
#include "ui/OnlinePanels.h"
#include "ui/Scoreboard.h"

#include <cstdio>
#include <cstring>

CGUIControl* activeControl = nullptr;

CGUI::CGUI()
    : textFont(nullptr), titleFont(nullptr), impactFont(nullptr), messageFont(nullptr),
      smallBoldFont(nullptr), verdana11Font(nullptr), italicFont(nullptr), hudFont(nullptr),
      labelFont(nullptr)
{
}

// The device is gone by now: only the fonts go, never the textures.
CGUI::~CGUI()
{
    DeleteGUIFonts(*this);
}

void CGUI::LoadResources()
{
    DeleteGUI();
    LoadGUIEnvironmentPictures(*this);
    CreateGUIFonts(*this);
    LoadGUITextures(*this);
}

void CGUI::DeleteGUI()
{
    g_Engine.WriteLogLine("CGUI::[Deleting GUI...]");
    for (int slot = 0; slot < kGUITextureSlots; ++slot)
    {
        if (slot >= kGUITextureFirstRenderTarget && slot < kGUITextureFirstRenderTarget + kGUIRenderTargetSlots)
            continue;
        if (textures[slot])
        {
            textures[slot]->Release();
            textures[slot] = nullptr;
        }
    }
    DeleteGUIFonts(*this);
}

void CGUI::Reset()
{
    tickerPos = static_cast<float>(kGUITickerVisible);
    lastTickerStep = GetTimerTime();
    logLineIndex = 0;
    logTextLength = 0;
    lineVertexCount = 0;
    if (g_GUIFrameServices.m_pfnResetRadialMenu)
        g_GUIFrameServices.m_pfnResetRadialMenu();
    chatInputOpen = 0;
    g_bShowScoreboard = 0;
    ClearFloatingTexts();
    memset(ticker, ' ', kGUITickerVisible);
    ticker[kGUITickerVisible] = '\0';
    for (int line = 0; line < kGUILogLines; ++line)
        snprintf(logLines[line], sizeof(logLines[line]), " ");
    CloseAllWindows();
}

void CGUI::CloseAllWindows()
{
    for (int slot = 0; slot < kMaxGUIWindows; ++slot)
    {
        CloseWindow(slot, true);
        zOrder[slot] = -1;
    }
    // Each close lists the closed slot after the open ones; with none open
    // every entry is empty.
    for (int& entry : zOrder)
        entry = -1;
    openCount = 0;
    menuScreen = 0;
}

namespace
{
    // The actions that only open a window, with their window.
    struct WindowAction
    {
        int action;
        int window;
    };

    const WindowAction kWindowActions[] = {
        { MENU_ACTION_OPEN_OPTIONS, MENU_WINDOW_OPTIONS },
        { MENU_ACTION_OPEN_PRACTICE_SCENARIO, MENU_WINDOW_PRACTICE_SCENARIO },
        { MENU_ACTION_OPEN_CREDITS, MENU_WINDOW_CREDITS },
        { MENU_ACTION_OPEN_LOAD_GAME, MENU_WINDOW_LOAD_GAME },
        { MENU_ACTION_OPEN_IN_GAME_MENU, MENU_WINDOW_IN_GAME_MENU },
        { MENU_ACTION_OPEN_VIDEO_SETTINGS, MENU_WINDOW_VIDEO_SETTINGS },
        { MENU_ACTION_OPEN_AUDIO_SETTINGS, MENU_WINDOW_AUDIO_SETTINGS },
        { MENU_ACTION_OPEN_GAMEPLAY_SETTINGS, MENU_WINDOW_GAMEPLAY_SETTINGS },
        { MENU_ACTION_OPEN_CONTROL_SETTINGS, MENU_WINDOW_CONTROL_SETTINGS },
        { MENU_ACTION_OPEN_ONLINE_SETTINGS, MENU_WINDOW_ONLINE_SETTINGS },
        { MENU_ACTION_OPTIONS_GAMEPLAY_SETTINGS, MENU_WINDOW_GAMEPLAY_SETTINGS },
        { MENU_ACTION_VIEW_GAME_CONTROLS, MENU_WINDOW_GAME_CONTROLS },
        { MENU_ACTION_OPEN_GAME_CONTROLS, MENU_WINDOW_GAME_CONTROLS },
        { MENU_ACTION_OPEN_BRIGHTNESS_CONTRAST, MENU_WINDOW_BRIGHTNESS_CONTRAST },
    };

    int WindowOfAction(int action)
    {
        for (const WindowAction& entry : kWindowActions)
            if (entry.action == action)
                return entry.window;
        return -1;
    }
}

// The window actions, closing the topmost window and spectator mode's two
// run; the game-flow transitions and the rest are recorded until built.
void CGUI::PerformMenuAction(int action, int value, int /*extra*/)
{
    if (const int window = WindowOfAction(action); window >= 0)
    {
        OpenMenuWindow(window, -1.0f, -1.0f);
        return;
    }
    if (PerformOnlineMenuAction(*this, action, value))
        return;
    if (PerformEditorMenuAction(*this, action, value))
        return;
    switch (action)
    {
    case MENU_ACTION_OPEN_OFFLINE_PRACTICE:
        practiceWindowTime = GetTimerTime();
        hoveredScenario = 0;
        OpenMenuWindow(MENU_WINDOW_OFFLINE_PRACTICE, -1.0f, -1.0f);
        return;
    case MENU_ACTION_START_CREDITS:
        creditsStartTime = GetTimerTime();
        OpenMenuWindow(MENU_WINDOW_CREDITS, -1.0f, -1.0f);
        return;
    case MENU_ACTION_CLOSE_TOP_WINDOW:
    case MENU_ACTION_CLOSE_EARLY_ACCESS_NOTICE:
        if (openCount > 0)
            CloseWindow(zOrder[openCount - 1], true);
        return;
    case MENU_ACTION_ENTER_SPECTATOR_MODE:
        EnterSpectatorMode(g_Engine);
        return;
    case MENU_ACTION_EXIT_SPECTATOR_MODE:
        ExitSpectatorMode(g_Engine);
        return;
    default:
        RecordCall("CGUI::PerformMenuAction");
        return;
    }
}
