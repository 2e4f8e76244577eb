#include "city/CityLots.h"

int32_t              LargestLotIndex = -1;
uint8_t              CityBlockTeamIds[kCityBlockTeamIds];
