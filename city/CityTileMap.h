// city/CityTileMap.h
//
// The tile city's visibility around the viewer. Every frame, while the render
// groups are reset, the tiles near the viewer position (stored by the view
// update) are marked visible; a tile fading in or out moves g_CityTileFade,
// and while that value lies strictly between 0 and 1 the render groups are
// rebuilt every frame. Main thread only.
#pragma once

extern float g_CityTileFade;

void UpdateCityTileVisibility();
