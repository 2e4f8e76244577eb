// ui/MenuSmallPanels.h
//
// The small panels of the menus: the physics editor's (kind 49) keeps the
// editor's "PHYSICS EDITOR" banner up while its window is open and takes it
// down when the window closes; the debug panel (kind 12) raises the request
// for the world's debug overlay on each input pass; the commercial theatre
// (kind 50) shows the video its window started (ui/MenuOtherWindows.cpp),
// putting the newest frame into the video texture each time it draws; the
// windows panel (kind 9) and the message of the day (kind 51) show nothing
// of their own.
//
// Nothing reads the debug overlay request yet: the world overlay pass gives
// it no use.
//
// Threads: main thread only.
#pragma once

#include "ui/MenuPanelState.h"

#include <cstdint>

extern uint8_t g_bDebugOverlayRequested;

// Where the theatre's picture sits in its window.
const float kTheatrePictureX = 8.0f;
const float kTheatrePictureY = 25.0f;

extern const MenuPanel kMenuSmallPanels[];
extern const int       kMenuSmallPanelCount;
