// city/CityWorldTable.h
//
// The city world table: 1050 entries that the world start and the world
// editor begin from empty. Entering the world editor, making a new world and
// clearing the current one reset it (ResetCityTable); nothing else in the
// game fills it yet, so an entry is only its used flag.
//
// Threads: main thread only. Lifetime: the whole run.
#pragma once

#include <cstdint>

const int kCityWorldEntries = 1050;

struct CityWorldEntry
{
    uint8_t m_bUsed;
};

extern CityWorldEntry g_CityWorldTable[kCityWorldEntries];

// Every entry back to unused.
void ResetCityTable();
