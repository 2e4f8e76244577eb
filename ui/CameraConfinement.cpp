/*
 * Defines the two camera confinement flags, each starting at zero.
 */
#include "ui/CameraConfinement.h"

uint8_t g_ConfinedCameraFlag = 0;
uint8_t g_ScenarioCameraFlag = 0;
