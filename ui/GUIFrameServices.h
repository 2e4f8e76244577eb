// ui/GUIFrameServices.h
//
// What the GUI's frame, mouse and render passes ask of the rest of the game:
// the cursor and the left mouse button, the network client (connected, its
// chat window, chat scrolling), the game flow's flags, and the screens that
// other subsystems draw inside the GUI pass (markers, the start-game screen,
// the editor's menu bar, the memory graph). The GUI sits beside those
// subsystems, not above them, so it reaches them through this table; the
// program fills it at start-up (program/GameHooksGUI.cpp) and a test
// assigns a table of its own, putting the game's back when it ends.
//
// Threads: main thread only.
#pragma once

#include "platform/system/Win32Types.h"

#include <cstdint>

struct IDirect3DTexture9;
struct ServerTooltipRow;

// The render targets that the debug texture overlays show.
enum GUIDebugTexture : int32_t
{
    GUI_DEBUG_WATER_REFLECTION = 0,
    GUI_DEBUG_POST_PROCESSING  = 1,
    GUI_DEBUG_SSAO             = 2,
    GUI_DEBUG_SSAO_BLURRED     = 3,
    GUI_DEBUG_SHADOW_MAP_1     = 4,
    GUI_DEBUG_SHADOW_MAP_2     = 5,
    GUI_DEBUG_ENGINE_TARGET_1  = 6,
    GUI_DEBUG_ENGINE_TARGET_2  = 7,
};

struct GUIFrameServices
{
    // Input.
    void (*m_pfnGetCursor)(POINT* out);           // client pixels
    bool (*m_pfnIsLeftButtonHeld)();              // held in this frame's reading
    // The game flow and the client.
    bool (*m_pfnIsControllingEntity)();
    bool (*m_pfnIsGameOver)();
    bool (*m_pfnIsIndoorOrArenaLevel)();
    bool (*m_pfnIsWorldEditorActive)();
    bool (*m_pfnIsClientConnected)();
    double (*m_pfnConnectedMs)();                 // time since the connection was made
    bool (*m_pfnIsLanSearch)();                   // the client searches LAN games only
    void (*m_pfnScrollChat)(int step);            // +1 Page Up, -1 Page Down
    void (*m_pfnSendChat)(const char* text);      // global chat
    void (*m_pfnSendSpeak)(const char* text);     // world speech of the controlled entity, when there is one
    void (*m_pfnDrawChatWindow)(float x, float y);
    // The developers' clock shift of Page Up (+1) and Page Down (-1): three
    // minutes of the time of day, when the world's clock runs and the game
    // allows it.
    void (*m_pfnShiftDeveloperClock)(int direction);
    void (*m_pfnResetRadialMenu)();
    void (*m_pfnUpdateRTSSelection)();
    // Screens drawn inside the GUI pass. The markers pass also draws the
    // windows (CGUI::RenderWindows).
    void (*m_pfnRenderProjectedMarkers)();
    void (*m_pfnRenderNextGameScreen)(int pass);
    void (*m_pfnRenderEditorMenuBar)();
    void (*m_pfnDrawMemoryGraph)(float x, float y);
    // Debug overlays: a render target by kind (null when there is none), and
    // virtual-texture atlas 0 or 1 with its tiles across and down.
    IDirect3DTexture9* (*m_pfnDebugTexture)(int kind);
    IDirect3DTexture9* (*m_pfnVirtualTextureAtlas)(int index, int* tilesAcross, int* tilesDown);
    // The online services' texts: the news, while the online scene and the
    // server browser are up (null otherwise), and the server-finder row under
    // the cursor, checked against the rows the finder holds (false with none).
    const char* (*m_pfnNewsTickerText)();
    bool (*m_pfnGetHoveredServer)(ServerTooltipRow* out);
    // The editor's four-view panel, drawn under its menu bar.
    void (*m_pfnRenderEditorViewports)();
};

extern GUIFrameServices g_GUIFrameServices;

// The game's table, filled by the program; null entries do nothing.
extern const GUIFrameServices kGameGUIFrameServices;
