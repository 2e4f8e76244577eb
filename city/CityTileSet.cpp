#include "city/CityTileSet.h"

CityTileType g_CityTileSet[kCityTileSetSize];
