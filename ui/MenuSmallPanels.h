// ui/MenuSmallPanels.h
//
// The small panels of the menus: the physics editor's (kind 49) keeps the
// editor's "PHYSICS EDITOR" banner up while its window is open and takes it
// down when the window closes; the windows panel (kind 9), the message of
// the day (kind 51) and the commercial theatre (kind 50) show nothing of
// their own.
//
// Threads: main thread only.
#pragma once

#include "ui/MenuPanelState.h"

extern const MenuPanel kMenuSmallPanels[];
extern const int       kMenuSmallPanelCount;
