/*
 * Clears the world table: every entry is value-initialised, so its used flag becomes 0.
 */
#include "city/CityWorldTable.h"

CityWorldEntry g_CityWorldTable[kCityWorldEntries];

void ResetCityTable()
{
    for (CityWorldEntry& entry : g_CityWorldTable)
        entry = CityWorldEntry{};
}
