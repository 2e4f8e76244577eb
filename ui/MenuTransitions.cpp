// The game-flow transitions of the menu actions: entering the main menu,
// offline practice, a multiplayer map and the world editor, leaving a
// finished game, the editor and the army builder. Each runs to completion
// inside its action; what lies beside the GUI is reached through
// g_MenuFlowServices.
#include "ui/MenuTransitions.h"

#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "ui/GUI.h"
#include "ui/MenuFlowServices.h"
#include "ui/MenuPanelState.h"
#include "ui/MenuWindows.h"

namespace
{
    // Music numbers handed to m_pfnPlayMusic: kMenuMusic on each way back to the menus, kGameMusic
    // once a game's world is up; kMenuViewZ is the view height PutViewAtMenu restores.
    const int   kMenuMusic = 0;
    const int   kGameMusic = 4;
    const float kMenuViewZ = 66.0f;

    // Every transition calls the services through here without a null test, so each m_pfn member
    // used below has to be set before the first action runs.
    MenuFlowServices& Flow() { return g_MenuFlowServices; }

    // Shared opening of EnterMainMenu, StartOfflinePractice, StartMultiplayerMap and
    // LeaveFinishedGame; EnterWorldEditor stamps the time and zeroes the progress by hand and
    // skips the sound update.
    void BeginTransition()
    {
        g_dFlowChangeTime = GetTimerTime();
        Flow().m_pfnUpdateSound();
        g_LoadingProgress = 0;
    }

    // The clean-up every return to the menus shares.
    void ResetWorld()
    {
        // Only EnterMainMenu runs this whole list; LeaveFinishedGame repeats part of it but keeps
        // the high-detail textures, robot part models and render group textures.
        Flow().m_pfnReleaseHighDetailTextures();
        Flow().m_pfnReleaseRobotPartModels();
        Flow().m_pfnReloadRenderGroupTextures();
        Flow().m_pfnResetImposters();
        Flow().m_pfnRemoveAllEntities();
        Flow().m_pfnClearDecalPool();
        Flow().m_pfnClearEffectTables();
        Flow().m_pfnClearCityTileMap();
    }

    void PutViewAtMenu()
    {
        g_Engine.m_vViewPosition.z = kMenuViewZ;
        g_Engine.m_vViewPosition.x = 0.0f;
    }

    // The game's first screen after a spawn: the start-game screen over the
    // default view, with the game's music.
    void ShowStartGameScreen()
    {
        g_Engine.m_bSpectating = false;
        Flow().m_pfnSetGameScreen(true);
        Flow().m_pfnResetDefaultView();
        Flow().m_pfnPlayMusic(kGameMusic);
    }

    // Spawns the world of a game: the windows go and the GUI starts afresh.
    void SpawnGameWorld(CGUI& gui)
    {
        // The tile map is cleared and the render group textures reloaded before the spawn, and the
        // GUI is reset only after every window has gone.
        Flow().m_pfnClearCityTileMap();
        Flow().m_pfnReloadRenderGroupTextures();
        Flow().m_pfnSpawnWorld();
        gui.menuScreen = 0;
        g_Engine.m_RoundOver = false;
        gui.CloseAllWindows();
        gui.Reset();
    }

    void StartFreshGame()
    {
        g_Engine.m_RoundOver = false;
        Flow().m_pfnSetLocalPlayer(0);
        Flow().m_pfnResetSceneState();
        Flow().m_pfnReleaseRobotPartModels();
        g_FadeAlpha = 1.0f;
        Flow().m_pfnResetEditorFlags();
    }
}

void EnterMainMenu(CGUI& gui)
{
    BeginTransition();
    g_Console.Printf("Entering Main Menu...");
    Flow().m_pfnDisconnectClient();
    Flow().m_pfnPlayMusic(kMenuMusic);
    Flow().m_pfnLeaveOnlineScene();
    Flow().m_pfnResetSceneState();
    Flow().m_pfnSetMenuScene(true);
    g_FadeAlpha = 1.0f;
    Flow().m_pfnResetEditorFlags();
    ResetWorld();
    gui.CloseAllWindows();
    gui.OpenMenuWindow(MENU_WINDOW_MAIN_MENU, -1.0f, -1.0f);
    gui.menuScreen = 1;
    // The flag is raised only after the notice opens and is never lowered here, so only the first
    // EnterMainMenu of a run shows it.
    if (!g_bEarlyAccessShown)
    {
        gui.OpenMenuWindow(MENU_WINDOW_EARLY_ACCESS, -1.0f, -1.0f);
        g_bEarlyAccessShown = 1;
    }
    PutViewAtMenu();
    g_Engine.m_Paused = false;
    g_Engine.m_bSpectating = false;
    g_Engine.m_RoundOver = false;
    Flow().m_pfnSetGameScreen(false);
    // -1 means no hovered card, which the next StartOfflinePractice turns into scenario 0.
    hoveredScenario = -1;
    g_Console.Printf("Finished entering Main Menu...");
}

void StartOfflinePractice(CGUI& gui)
{
    BeginTransition();
    g_dLoadStartTime = GetTimerTime();
    g_Console.Printf("Starting offline practice...");
    Flow().m_pfnShowLoadingScreen("Starting offline practice...", "LOADING");
    Flow().m_pfnReleaseHighDetailTextures();
    Flow().m_pfnCountOfflineGameStarted(practiceGameMode);
    StartFreshGame();
    Flow().m_pfnSetMenuScene(false);
    // A practice started with no card hovered plays scenario 0: hoveredScenario -1 with
    // practiceGameMode 2 gives SetNextGame(0, 2).
    Flow().m_pfnSetNextGame(hoveredScenario < 0 ? 0 : hoveredScenario, practiceGameMode);
    SpawnGameWorld(gui);
    g_Console.Printf("Finished starting offline practice...");
    ShowStartGameScreen();
}

void StartHoveredScenario(CGUI& gui)
{
    g_FadeAlpha = 1.0f;
    // Closes the topmost window, the last entry of zOrder, before the start; with no window open
    // it goes straight on.
    if (gui.openCount > 0)
        gui.CloseWindow(gui.zOrder[gui.openCount - 1], true);
    StartOfflinePractice(gui);
}

void StartMultiplayerMap(CGUI& gui, int mapNumber, int gameMode)
{
    g_FadeAlpha = 1.0f;
    BeginTransition();
    g_dLoadStartTime = GetTimerTime();
    Flow().m_pfnReleaseHighDetailTextures();
    StartFreshGame();
    Flow().m_pfnLeaveOnlineScene();
    Flow().m_pfnSetMenuScene(false);
    g_Console.Printf(" ");
    g_Console.Printf("----- Starting map #%d '%s', Gameplay %d. -----", mapNumber, "Map Name", gameMode);
    g_Console.Printf(" ");
    SpawnGameWorld(gui);
    g_Console.Printf("Finished starting MULTIPLAYER game...");
    ShowStartGameScreen();
}

void EnterWorldEditor(CGUI& gui)
{
    // BeginTransition's steps are done by hand here, without the sound update.
    g_LoadingProgress = 0;
    Flow().m_pfnShowLoadingScreen("Entering World Editor", "Loading...");
    g_Console.Printf("Entering World Editor...");
    g_FadeAlpha = 1.0f;
    Flow().m_pfnSetGameScreen(false);
    g_dFlowChangeTime = GetTimerTime();
    Flow().m_pfnReleaseHighDetailTextures();
    StartFreshGame();
    Flow().m_pfnSetMenuScene(false);
    Flow().m_pfnResetCityTable();
    Flow().m_pfnClearCityTileMap();
    Flow().m_pfnResetImposters();
    Flow().m_pfnRemoveAllEntities();
    // The editor's world is spawned with the fixed pair 0 and 1 rather than the hovered scenario
    // and the practice mode.
    Flow().m_pfnSetNextGame(0, 1);
    Flow().m_pfnReloadRenderGroupTextures();
    Flow().m_pfnSpawnWorld();
    gui.menuScreen = 0;
    // The editor flag is raised after the spawn and before the windows close and the GUI resets.
    Flow().m_pfnSetWorldEditor(true);
    gui.CloseAllWindows();
    gui.Reset();
    g_Console.Printf("Finished Entering World Editor...");
}

void LeaveWorldEditor(CGUI& gui)
{
    g_FadeAlpha = 1.0f;
    Flow().m_pfnSetWorldEditor(false);
    EnterMainMenu(gui);
}

void LeaveFinishedGame(CGUI& gui)
{
    // Stamped before the connection test, so the disconnected path stamps twice: once here and
    // again inside EnterMainMenu.
    BeginTransition();
    if (!Flow().m_pfnIsClientConnected())
    {
        EnterMainMenu(gui);
        return;
    }
    // While connected the client stays up: stats are asked for, the menu display is spawned and
    // menuScreen set to 1, but no "Main Menu" window opens and the GUI is not reset.
    Flow().m_pfnRequestStats();
    Flow().m_pfnPlayMusic(kMenuMusic);
    Flow().m_pfnResetImposters();
    Flow().m_pfnRemoveAllEntities();
    Flow().m_pfnClearEffectTables();
    Flow().m_pfnClearCityTileMap();
    Flow().m_pfnClearDecalPool();
    Flow().m_pfnSpawnMainMenuDisplay();
    gui.CloseAllWindows();
    gui.menuScreen = 1;
    Flow().m_pfnResetSceneState();
    Flow().m_pfnResetEditorFlags();
    PutViewAtMenu();
    g_Engine.m_Paused = false;
    g_Engine.m_bSpectating = false;
    g_Engine.m_RoundOver = false;
    hoveredScenario = -1;
}

void ShowStartGameScreenAgain(CGUI& gui)
{
    // Only the screen flag, spectating and the windows change; no world is spawned and the GUI is
    // not reset.
    Flow().m_pfnSetGameScreen(true);
    g_Engine.m_bSpectating = false;
    gui.CloseAllWindows();
}
