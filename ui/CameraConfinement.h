// ui/CameraConfinement.h
//
// Two flags that the main-menu screens set to keep the free-look camera near
// the scene they show: the confined flag holds it within 68 units of the world
// origin (set while the menu robot is shown), the scenario flag within the
// spawn scenario's area. The camera code reads them.
#pragma once

#include <cstdint>

extern uint8_t g_ConfinedCameraFlag;
extern uint8_t g_ScenarioCameraFlag;
