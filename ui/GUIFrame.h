// ui/GUIFrame.h
//
// The GUI's per-frame work. CGUI::UpdateFrame (while the game is not paused)
// captures the transforms that screen projection needs, ages the floating
// texts, scrolls the log ticker and moves a dragged window. The engine's GUI
// pass (CGameEngine::RenderGUI, after the 3D scene) draws every 2D screen
// into the screen-sized GUI render texture at most once per refresh
// interval and lays that texture over every frame; the world editor draws
// straight to the back buffer instead. Both paths end with the developers'
// console, so it is drawn over everything.
//
// Refresh interval: gv_gui_update_rate ms, a third of it while a menu
// screen or the army builder is up.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

class CGUI;

extern D3DVIEWPORT9 g_GUIViewport;
extern D3DXMATRIX   g_GUIProjection;
extern D3DXMATRIX   g_GUIView;
extern D3DXMATRIX   g_GUIWorld;
extern double       g_dLastGUIRenderMs;

double GUIRefreshIntervalMs(float updateRate, bool menuScreen, bool armyBuilder);

// The ticker's two steps of UpdateFrame: rebuilding the joined text once it
// has scrolled past its end, and one scroll step when 120 ms have passed.
void RebuildTickerText(CGUI& gui);
void StepTicker(CGUI& gui, double now);
