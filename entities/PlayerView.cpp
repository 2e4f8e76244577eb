#include "entities/PlayerView.h"

uint8_t g_ZoomFlag;
float   g_VehicleCameraPitch;
