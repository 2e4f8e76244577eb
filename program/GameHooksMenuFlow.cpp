// The program's answers to what the menus' game-flow transitions ask of the
// sound, the loading screen, the world, the client and the platform
// statistics, the world's effect tables, city table and menu robots, and the
// online and world menu actions that the GUI hands on to their owners.
#include "ui/MenuFlowServices.h"

#include "city/CityObject.h"
#include "city/CityTileMap.h"
#include "city/CityWorldTable.h"
#include "editor/WorldEditor.h"
#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "entities/EntityGrid.h"
#include "entities/EntityTable.h"
#include "net/Client.h"
#include "net/FileTransfer.h"
#include "net/MasterClient.h"
#include "net/OnlineSettings.h"
#include "net/Steamworks.h"
#include "net/WebPage.h"
#include "models/TextureBank.h"
#include "render/DecalPool.h"
#include "render/ImposterSystem.h"
#include "render/ViewState.h"
#include "ui/EditorActions.h"
#include "ui/GUI.h"
#include "ui/MenuActions.h"
#include "ui/OnlinePanels.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/Robot.h"
#include "world/WorldPicking.h"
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
    bool IsLanMode() { return g_LocalNetworkPlay == 1; }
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

    void OpenMakersWebSite()
    {
        if (g_OnlineSettings.m_WebSite[0] == '\0')
        {
            g_Console.Printf("No web site to open: '%s' sets no WebSite", kOnlineSettingsFile);
            return;
        }
        OpenWebPage(g_OnlineSettings.m_WebSite);
    }

    void ReportUnownedAction(const char* kind, int action)
    {
        g_Console.Printf("CGUI::[The %s menu action %d has no owner; nothing done]", kind, action);
    }

    // The online panels open their windows; the web site and the gang
    // symbol's conversion and upload belong to the network and image layers.
    bool RunOnlineAction(int action, int value)
    {
        if (PerformOnlineMenuAction(g_Engine.m_GUI, action, value))
            return true;
        switch (action)
        {
        case MENU_ACTION_OPEN_WEB_SITE:
        case MENU_ACTION_VISIT_WEB_SITE: OpenMakersWebSite(); return true;
        case MENU_ACTION_UPLOAD_GANG_SYMBOL: UploadGangSymbol(); return true;
        case MENU_ACTION_CONVERT_GANG_SYMBOL: g_Engine.m_DevilInterface.ConvertGangSymbol(); return true;
        default:
            ReportUnownedAction("online", action);
            return false;
        }
    }

    // The tile map's cell under the cursor's world point, as the city's
    // movers count it; false (said in the log) with no point under the
    // cursor or a cell beyond the named points' keys.
    bool CursorCell(int8_t* x, int8_t* z)
    {
        const D3DXVECTOR3& point = g_CursorPick.m_vPoint;
        const float half = static_cast<float>(GetCityMapSize() / 2);
        const float cellX = half + point.x / kCityTileSize + 0.5f;
        const float cellZ = half + point.z / kCityTileSize + 0.5f;
        const bool inKeys = cellX >= INT8_MIN && cellX < INT8_MAX + 1 && cellZ >= INT8_MIN && cellZ < INT8_MAX + 1;
        if (point.x == kPickNoPoint || !inKeys)
        {
            g_Console.Printf("Command point: no map cell under the cursor");
            return false;
        }
        *x = static_cast<int8_t>(cellX);
        *z = static_cast<int8_t>(cellZ);
        return true;
    }

    // The topmost window's first control names the point ("Command Point Name").
    void AddCommandPoint()
    {
        const CGUI& gui = g_Engine.m_GUI;
        const CGUIWindow* top = gui.openCount > 0 ? &gui.windows[gui.zOrder[gui.openCount - 1]] : nullptr;
        int8_t x = 0, z = 0;
        if (!top || top->controlCount < 1)
        {
            g_Console.Printf("Command point: no window holds its name");
            return;
        }
        if (CursorCell(&x, &z))
            SetNamedPoint(&g_City, top->controls[0].text, x, z);
    }

    void RemoveCommandPoint()
    {
        int8_t x = 0, z = 0;
        if (CursorCell(&x, &z))
            ClearNamedPoint(&g_City, x, z);
    }

    // The city tile map's actions (each also empties the city's session
    // lists and mark counters), its command points and the broadphase log
    // run here; the editor's commands go to the editor's GUI.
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
        case MENU_ACTION_ADD_COMMAND_POINT: AddCommandPoint(); return true;
        case MENU_ACTION_REMOVE_COMMAND_POINT: RemoveCommandPoint(); return true;
        default:
            if (PerformEditorMenuAction(g_Engine.m_GUI, action, value))
                return true;
            ReportUnownedAction("world", action);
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
