// ui/MenuFlowServices.h
//
// What the game-flow menu actions (entering the main menu, offline practice,
// a multiplayer map, the world editor; leaving a finished game) ask of the
// subsystems beside and above the GUI: the music and the loading screen,
// the world's clean-up and spawn, the flags other folders own, the client
// and the platform statistics. The program fills the table
// (program/GameHooksMenuFlow.cpp); a test replaces it with fakes and puts
// the game's back (kGameMenuFlowServices).
//
// The transitions themselves write the engine's own values directly (pause,
// spectating, round over, screen fade, loading progress, view position) and
// the GUI's windows and menuScreen flag.
//
// Threads: main thread only.
#pragma once

struct MenuFlowServices
{
    // Sound and screens.
    void (*m_pfnPlayMusic)(int entry);                  // stops the music, then plays the playlist entry
    void (*m_pfnUpdateSound)();                         // the sound engine's update, once
    void (*m_pfnShowLoadingScreen)(const char* text, const char* detail);

    // The world's clean-up, step by step, and its spawns.
    void (*m_pfnReleaseHighDetailTextures)();
    void (*m_pfnReleaseRobotPartModels)();              // the two menu robots' part models
    void (*m_pfnReloadRenderGroupTextures)();
    void (*m_pfnResetImposters)();
    void (*m_pfnRemoveAllEntities)();
    void (*m_pfnClearDecalPool)();
    void (*m_pfnClearEffectTables)();                   // the two world effect tables' in-use bytes
    void (*m_pfnClearCityTileMap)();
    void (*m_pfnResetCityTable)();
    void (*m_pfnSpawnWorld)();
    void (*m_pfnSpawnMainMenuDisplay)();
    void (*m_pfnSetNextGame)(int mapNumber, int gameMode);

    // Flags and values other folders own.
    void (*m_pfnSetWorldEditor)(bool active);
    bool (*m_pfnIsWorldEditor)();
    void (*m_pfnSetGameScreen)(bool shown);             // the start-game or round-over screen
    bool (*m_pfnIsGameScreen)();
    void (*m_pfnResetEditorFlags)();                    // wireframe and view flags off, snapping on
    void (*m_pfnLeaveOnlineScene)();                    // LAN mode, online scene, browser, login result cleared
    bool (*m_pfnIsLanMode)();
    void (*m_pfnSetMenuScene)(bool shown);              // the menu robots and their animation clocks
    // Storm, war room, army builder, physics editor, selection, voices,
    // markers, the sky blend and the city tile range back to a fresh game's values.
    void (*m_pfnResetSceneState)();
    void (*m_pfnSetLocalPlayer)(int index);             // 0 offline
    int (*m_pfnCurrentGameplay)();                      // the gameplay the client's map start set

    // The client, the platform statistics and the camera.
    bool (*m_pfnIsClientConnected)();
    void (*m_pfnDisconnectClient)();
    void (*m_pfnCountOfflineGameStarted)(int gameMode);
    void (*m_pfnRequestStats)();
    void (*m_pfnResetDefaultView)();

    // The actions other folders build: the online menus' (30, 31, 65 to 68,
    // 73, 75 to 78) and the world's and the world editor's commands (the
    // city tile map, named points, the broadphase log, the editor's files,
    // terrain, objects, roads, navigation and rocks). Each answers false
    // when nothing ran the action.
    bool (*m_pfnRunOnlineAction)(int action, int value);
    bool (*m_pfnRunWorldAction)(int action, int value);

    // The editor's "PHYSICS EDITOR" banner, up while the physics editor's
    // window is open.
    void (*m_pfnSetPhysicsEditor)(bool shown);
};

extern MenuFlowServices g_MenuFlowServices;
extern const MenuFlowServices kGameMenuFlowServices;
