// The program's answers to what the GUI's frame, mouse and render passes ask
// of the game around them, and the city tiles and world units that the
// minimap helpers and the health bars read.
#include "ui/GUIFrameServices.h"

#include "city/CityObject.h"
#include "city/CityTileMap.h"
#include "city/CityTileSet.h"
#include "editor/EditorMenuBar.h"
#include "editor/EditorViewports.h"
#include "editor/WorldEditor.h"
#include "engine/GameEngine.h"
#include "net/Client.h"
#include "net/MasterClient.h"
#include "render/MemoryGraph.h"
#include "terrain/Sky.h"
#include "terrain/VirtualTexture.h"
#include "ui/ChatWindow.h"
#include "ui/GUI.h"
#include "entities/BaseEntity.h"
#include "ui/HealthBars.h"
#include "ui/MinimapCells.h"
#include "ui/NewsTicker.h"
#include "ui/NextGameScreen.h"
#include "ui/OnlinePanels.h"
#include "ui/ProjectedMarkers.h"
#include "ui/ServerFinder.h"
#include "ui/StrategyView.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/StrategyOrders.h"

namespace
{
    const uint8_t kButtonHeld = 0x80;

    void GetCursor(POINT* out) { g_Engine.GetCursorClientPos(out); }
    bool IsLeftButtonHeld() { return (g_Engine.m_DirectInput.m_MouseState.buttons[0] & kButtonHeld) != 0; }
    bool IsControllingEntity() { return g_pControlledEntity != nullptr; }
    bool IsGameOver() { return g_GameOverFlag != 0; }
    bool IsIndoorOrArenaLevel() { return g_Sky.m_IsIndoorLevel; }
    bool IsWorldEditorActive() { return g_WorldEditorActive != 0; }
    bool IsClientConnected() { return g_Client.IsConnected(); }
    double ConnectedMs() { return g_Engine.GetTimerTime() - g_Client.m_ConnectionStartTime; }
    bool IsLanSearch() { return g_LocalNetworkPlay != 0; }

    void ScrollChat(int step)
    {
        int scroll = g_Client.m_ChatScroll + step;
        g_Client.m_ChatScroll = scroll < 0 ? 0 : (scroll > kChatLineCount - 1 ? kChatLineCount - 1 : scroll);
    }

    // In the online lobby, logged in and not on a game server, the line goes
    // to the master server, which sends it to everyone in the lobby (the
    // sender too, under the account's name).
    void SendChat(const char* text)
    {
        if (!g_Client.IsConnected() && MasterLoginState == 1 && g_OnlineMenusOpen && !g_LocalNetworkPlay)
            g_Client.m_MasterClient.SendChatLine(text, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f), -1);
        else
            g_Client.SendChat(text);
    }
    void SendSpeak(const char* text)
    {
        if (g_pControlledEntity != nullptr)
            g_Client.SendSpeak(text, g_pControlledEntity->m_ID);
    }
    // The client's chat as the GUI's chat window shows it.
    void DrawChatWindow(float x, float y)
    {
        ChatWindowView view;
        view.lines = g_Client.m_ChatLines[0];
        view.lineCount = kChatLineCount;
        view.lineLength = kChatLineLength;
        view.scroll = g_Client.m_ChatScroll;
        view.inMatch = g_Client.m_ClientState == kClientStateInMatch;
        view.hidden = g_Client.m_ChatHidden != 0;
        view.controlling = g_pControlledEntity != nullptr;
        ::DrawChatWindow(view, x, y);
    }
    void ShiftClockByKey(int direction) { ShiftDeveloperClock(&g_GameWorld, direction); }
    void UpdateRTSSelection() { ::UpdateRTSSelection(g_Engine); }

    void MarkersPass() { RenderProjectedMarkers(&g_Engine.m_GUI); }

    // The scene renderer's targets that the overlays show are not built yet.
    IDirect3DTexture9* DebugTexture(int) { return nullptr; }
    IDirect3DTexture9* VirtualTextureAtlas(int index, int* across, int* down)
    {
        const VirtualTextureParameters p = GetVirtualTextureParameters();
        *across = p.width / p.tileSize;
        *down = p.height / p.tileSize;
        return GetVirtualTextureAtlas(index);
    }

    void DrawEditorMenuBar() { RenderEditorMenuBar(g_Engine.m_GUI); }
    void DrawEditorViewports() { RenderEditorViewports(g_Engine); }

    // The news: the master server's message of the day, while the online
    // scene and the server browser are up and the master has sent one.
    const char* NewsTickerText()
    {
        const char* news = g_Client.m_MasterClient.m_MessageOfTheDay;
        return g_OnlineMenusOpen && g_ServerBrowserFlag && news[0] != '\0' ? news : nullptr;
    }

    // The finder's hovered row, only while it is below the row count.
    bool GetHoveredServer(ServerTooltipRow* out)
    {
        static ServerListRow row;
        if (!g_ServerFinder.GetHoveredRow(&row))
            return false;
        *out = ServerTooltipRow{ row.address, row.port, row.name, row.version };
        return true;
    }

    int CityGridSize() { return GetCityMapSize(); }

    // A tile of the city's tile map: its type, the tile it belongs to (the
    // two reference bytes, 0xFF when none) and the flag of its type.
    bool GetCityCell(int column, int row, MinimapCell* out)
    {
        const int size = GetCityMapSize();
        if (column < 0 || row < 0 || column >= size || row >= size)
            return false;
        const CityMapCell& cell = g_City.m_TileMap[column + row * size];
        out->tileType = cell.tileType;
        out->parent[0] = static_cast<uint8_t>(cell.spare[0]);
        out->parent[1] = static_cast<uint8_t>(cell.spare[1]);
        out->flag = g_CityTileSet[cell.tileType].flag1;
        return true;
    }

    int CityTileCategory(int tileType)
    {
        return tileType >= 0 && tileType < kCityTileSetSize ? g_CityTileSet[tileType].category : 0;
    }

    // The world's 300 unit records (active and health-bar flags, visibility,
    // kind, health, position) are only read: nothing in the game says what
    // fills them, so no record exists and no unit has a bar.
    bool GetHealthBarUnit(int, HealthBarUnit*) { return false; }
    void StoreUnitScreenPoint(int, float, float) {}
}

constexpr GUIFrameServices kGameGUIFrameServices = {
    &GetCursor, &IsLeftButtonHeld, &IsControllingEntity, &IsGameOver, &IsIndoorOrArenaLevel, &IsWorldEditorActive, &IsClientConnected, &ConnectedMs,
    &IsLanSearch, &ScrollChat, &SendChat, &SendSpeak, &DrawChatWindow, &ShiftClockByKey, &ResetRadialMenu, &UpdateRTSSelection,
    &MarkersPass, &RenderNextGameScreen, &DrawEditorMenuBar, &DrawMemoryGraph, &DebugTexture, &VirtualTextureAtlas,
    &NewsTickerText, &GetHoveredServer, &DrawEditorViewports,
};
constinit GUIFrameServices g_GUIFrameServices = kGameGUIFrameServices;

constexpr MinimapCellServices kGameMinimapCellServices = { &CityGridSize, &GetCityCell, &CityTileCategory };
constinit MinimapCellServices g_MinimapCellServices = kGameMinimapCellServices;

constexpr HealthBarServices kGameHealthBarServices = { &GetHealthBarUnit, &StoreUnitScreenPoint };
constinit HealthBarServices g_HealthBarServices = kGameHealthBarServices;
