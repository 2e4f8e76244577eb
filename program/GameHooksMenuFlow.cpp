// The program's answers to what the menus' game-flow transitions ask of the
// sound, the loading screen, the world, the client and the platform
// statistics, and the world's effect tables, city table and menu robots. An
// online menu action or an editor command that no owner ran is recorded.
#include "ui/MenuFlowServices.h"

#include "city/CityObject.h"
#include "city/CityWorldTable.h"
#include "editor/WorldEditor.h"
#include "engine/CallJournal.h"
#include "engine/GameEngine.h"
#include "entities/EntityGrid.h"
#include "entities/EntityTable.h"
#include "net/Client.h"
#include "net/MasterClient.h"
#include "net/Steamworks.h"
#include "models/TextureBank.h"
#include "render/DecalPool.h"
#include "render/ImposterSystem.h"
#include "render/ViewState.h"
#include "ui/EditorActions.h"
#include "ui/MenuActions.h"
#include "ui/OnlinePanels.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/Robot.h"
#include "world/WorldEffectTables.h"

namespace
{
    const int kMenuRobotParts = 2;

    void PlayMusic(int entry)
    {
        g_Engine.m_XAudio.StopMusic();
        g_Engine.m_XAudio.PlayMusicTrack(entry);
    }
    void UpdateSound() { g_Engine.m_XAudio.Update(); }
    void ShowLoading(const char* text, const char* detail) { CGameEngine::ShowLoadingScreen(text, &g_Engine, detail); }
    void ReleaseHighDetailTextures() { g_Engine.m_TextureBank.ReleaseAll(false); }
    void ReleaseMenuRobotParts()
    {
        for (int part = 0; part < kMenuRobotParts; ++part)
            ReleaseRobotPartModel(&g_RobotPartModels[part]);
    }
    void ReloadRenderGroupTextures() { g_Engine.ReloadRenderGroupTextures(); }
    void ResetImposters() { g_Engine.m_ImposterSystem.Reset(); }
    void ClearEffectTables() { ClearWorldEffectTables(); }
    void ClearCityTileMap() { g_GameWorld.ClearCityTileMap(); }
    void ResetCityWorldTable() { ResetCityTable(); }
    void SpawnWorld() { g_GameWorld.SpawnAll(); }
    void SpawnMainMenuDisplay() { g_GameWorld.SpawnMainMenuDisplay(); }
    void SetNextGame(int, int gameMode) { g_CurrentGameplayMode = gameMode; }

    void SetWorldEditor(bool active) { g_WorldEditorActive = active ? 1 : 0; }
    bool IsWorldEditor() { return g_WorldEditorActive != 0; }
    void SetGameScreen(bool shown) { g_GameOverFlag = shown ? 1 : 0; }
    bool IsGameScreen() { return g_GameOverFlag != 0; }
    void ResetEditorFlags() { ::ResetEditorViewFlags(); }
    // Away from the online menus the master link stops asking for servers.
    void LeaveOnlineScene()
    {
        g_OnlineMenusOpen = 0;
        g_LocalNetworkPlay = 0;
    }
    bool IsLanMode() { return false; }   // the LAN lobby is not built yet
    void SetMenuScene(bool shown) { SetMenuRobotsShown(shown); }

    // What exists of a fresh game's values: the army builder off, no
    // double-click armed, no unit under direct control.
    void ResetSceneState()
    {
        g_bArmyBuilderShown = 0;
        g_bDoubleClickArmed = 0;
        g_FirstClickEntity = -1;
        g_pControlledEntity = nullptr;
    }
    // While connected the server's player records name the local slot; a
    // map start must not overwrite it.
    void SetLocalPlayer(int index)
    {
        if (!g_Client.IsConnected())
            g_LocalPlayerSlot = index;
    }
    int  CurrentGameplay() { return g_CurrentGameplayMode; }

    bool IsClientConnected() { return g_Client.IsConnected(); }
    void DisconnectClient() { g_Client.Disconnect(); }
    void CountOfflineGameStarted(int mode) { CSteamworks::CountOfflineGameStarted(mode); }
    void RequestStats()
    {
        if (g_pSteamStats)
            CSteamworks::RequestStats();
    }

    // The lobby's actions that are not built yet are recorded.
    bool RunOnlineAction(int action, int value)
    {
        if (PerformOnlineMenuAction(g_Engine.m_GUI, action, value))
            return true;
        RecordCall("RunOnlineMenuAction");
        return false;
    }

    // The city tile map's actions (each also empties the city's session
    // lists and mark counters) and the broadphase log run here; the editor's
    // commands go to the editor's GUI.
    bool RunWorldAction(int action, int value)
    {
        switch (action)
        {
        case MENU_ACTION_REGENERATE_CITY_TILE_MAP:
            g_City.ResetSessionEffects();
            g_GameWorld.GenerateCityTileMap();
            return true;
        case MENU_ACTION_GENERATE_CITY_TILE_MAP:
            g_GameWorld.GenerateCityTileMap();
            g_City.ResetSessionEffects();
            return true;
        case MENU_ACTION_CLEAR_CITY_TILE_MAP:
            g_GameWorld.ClearCityTileMap();
            g_City.ResetSessionEffects();
            return true;
        case MENU_ACTION_RESET_CITY_TILE_MAP_EFFECTS: g_City.ResetSessionEffects(); return true;
        case MENU_ACTION_LOG_BROADPHASE_NODES: LogBroadphaseNodes(); return true;
        default:
            if (PerformEditorMenuAction(g_Engine.m_GUI, action, value))
                return true;
            RecordCall("RunEditorMenuAction");
            return false;
        }
    }

    void SetPhysicsEditor(bool shown) { g_physicsEditorActive = shown ? 1 : 0; }
}

constexpr MenuFlowServices kGameMenuFlowServices = {
    &PlayMusic, &UpdateSound, &ShowLoading,
    &ReleaseHighDetailTextures, &ReleaseMenuRobotParts, &ReloadRenderGroupTextures, &ResetImposters,
    &RemoveAllEntities, &ClearDecalPool, &ClearEffectTables, &ClearCityTileMap, &ResetCityWorldTable, &SpawnWorld,
    &SpawnMainMenuDisplay, &SetNextGame,
    &SetWorldEditor, &IsWorldEditor, &SetGameScreen, &IsGameScreen, &ResetEditorFlags, &LeaveOnlineScene, &IsLanMode,
    &SetMenuScene, &ResetSceneState, &SetLocalPlayer, &CurrentGameplay,
    &IsClientConnected, &DisconnectClient, &CountOfflineGameStarted, &RequestStats, &::ResetDefaultView,
    &RunOnlineAction, &RunWorldAction, &SetPhysicsEditor,
};
constinit MenuFlowServices g_MenuFlowServices = kGameMenuFlowServices;
