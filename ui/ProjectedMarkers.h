// ui/ProjectedMarkers.h
//
// The image pass of the in-game HUD, drawn before its text pass
// (ui/GameHUD.h): the backing of the chat lines while connected, the
// controlled robot's target icon and its armour and energy gauges (added,
// not blended), the world labels' frames and pictures (pass 0 of
// ui/WorldLabels.h), the GUI's windows, and in the main menu the game-pad
// hint, which fades out over about ten seconds of menu time once a pad is
// connected and does not come back.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

class CGUI;

extern float  g_fPadHintAlpha;      // 255 at start
extern double g_dPadHintFadeMs;     // the last fade step

void RenderProjectedMarkers(CGUI* gui);

// A gauge bar's colour for a value in per cent: alpha 160, red 255 - g,
// green g, blue 0, with g = value / 100 x 255 (each byte modulo 256).
D3DCOLOR GaugeBarColour(float value);
// The hint's fade after a menu frame `elapsedMs` after the last one: none
// after a pause of more than a second, else 25.5 a second for at most 250 ms.
float PadHintFade(double elapsedMs);
// The dashboard colour: opaque (124, 255, 255), or (255, 50, 50) while damaged.
D3DCOLOR RobotDashboardColour(bool damaged);
