#include "entities/PlayerView.h"

uint8_t         g_ZoomFlag;
float           g_VehicleCameraPitch;
PlayerViewState g_PlayerView;

void ResetPlayerView()
{
    g_PlayerView = PlayerViewState();
    g_ZoomFlag = 0;
}
