// ui/ArmyBuilderPanel.h
//
// The army builder's panel (kind 59, window 65): the player's twelve army
// entries, each a unit type with its class, points and unit count, one row
// each, and under "Army Statistics" the totals. Entries of class 14 count
// in no total. The statistics group the classes as: soldiers 0, 1 and 4 to
// 8; horses 1 (the mounted soldiers, also counted as soldiers); vehicles 2
// and 3; ships 9 to 11; zeppelins 12; misc 13. Airplanes, the battle
// record, the XP points, the bullets fired, the orders completed and the
// combat time have no source in this game and show 0.
//
// Nothing in the game fills the entries yet and no menu opens window 65:
// the panel shows whatever the table holds (empty names are skipped).
//
// Threads: main thread only.
#pragma once

#include "ui/MenuPanelState.h"

#include <cstddef>
#include <cstdint>

const int kArmyEntries = 12;
const int kArmyNameLength = 32;
const int kArmyUncountedClass = 14;

struct ArmyEntry
{
    char    name[kArmyNameLength];   // empty: an unused entry
    int32_t unitClass;
    int32_t points;                  // per unit
    int32_t count;
};

struct ArmyStatistics
{
    int32_t points, units, soldiers, vehicles, zeppelins, horses, ships, misc;
};

extern ArmyEntry g_ArmyEntries[kArmyEntries];

ArmyStatistics CountArmy(const ArmyEntry (&entries)[kArmyEntries]);
// The two statistics blocks as the panel shows them.
void FormatArmyStatistics(const ArmyStatistics& s, char* first, size_t firstSize, char* second, size_t secondSize);

extern const MenuPanel kArmyBuilderPanels[];
extern const int       kArmyBuilderPanelCount;
