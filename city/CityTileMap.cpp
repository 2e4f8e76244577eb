#include "city/CityTileMap.h"
#include "engine/CallJournal.h"

float g_CityTileFade = 0.0f;

void UpdateCityTileVisibility()
{
    RecordCall("UpdateCityTileVisibility");
}
