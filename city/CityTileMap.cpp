#include "city/CityTileMap.h"
#include "engine/CallJournal.h"

float        g_CityTileFade = 0.0f;
CityTileCell g_CityTileGrid[kCityTileGridSize][kCityTileGridSize];

void UpdateCityTileVisibility()
{
    RecordCall("UpdateCityTileVisibility");
}
