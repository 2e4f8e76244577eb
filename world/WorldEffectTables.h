// world/WorldEffectTables.h
//
// The world's two effect tables, of 6 and 60 records, each record beginning
// with its in-use byte. Every change of game flow (the main menu, leaving a
// finished game) clears those bytes, so that no effect of the last game
// carries over; nothing else in the game fills the tables yet.
//
// Threads: main thread only. Lifetime: the whole run.
#pragma once

#include <cstdint>

const int kWorldEffectsFirst = 6;
const int kWorldEffectsSecond = 60;

struct WorldEffectRecord
{
    uint8_t m_bInUse;
};

struct WorldEffectTables
{
    WorldEffectRecord m_First[kWorldEffectsFirst];
    WorldEffectRecord m_Second[kWorldEffectsSecond];
};

extern WorldEffectTables g_WorldEffectTables;

// Clears the in-use byte of every record of both tables.
void ClearWorldEffectTables();
