/*
 * Draws the army builder panel's rows and its statistics from the global entry table, and totals
 * that table by unit class. ArmyTexts is the panel's text callback, reached through
 * kArmyBuilderPanels. It draws each named entry as name, per-unit points and count at fixed
 * offsets. It then has CountArmy total the whole table and FormatArmyStatistics write two text
 * blocks, which it draws side by side under the heading. CountArmy and FormatArmyStatistics only
 * read their inputs and write their outputs, so they can be used apart from the drawing.
 */
#include "ui/ArmyBuilderPanel.h"

#include "engine/D3DFont.h"
#include "ui/GUI.h"

#include <cstdio>

ArmyEntry g_ArmyEntries[kArmyEntries] = {};

namespace
{
    const D3DCOLOR kShadow = 0xFF000000;
    const D3DCOLOR kRowColour = 0xFFDCDCDC;
    const D3DCOLOR kHeadingColour = 0xFFFFFFFF;
    const float    kRowHeight = 16.0f;

    bool InRange(int value, int low, int high) { return value >= low && value <= high; }

    // Draws the text twice: first black, one pixel down and right, then in the given colour on
    // top. A null font draws nothing.
    void Shadowed(CD3DFont* font, float x, float y, D3DCOLOR colour, const char* text)
    {
        if (!font)
            return;
        font->DrawText(x + 1.0f, y + 1.0f, kShadow, text);
        font->DrawText(x, y, colour, text);
    }

    // The two unnamed int parameters are never read. Rows start 40 below y and step 16, so with
    // all twelve entries named the last row sits at y + 216, above the heading at y + 300.
    void ArmyTexts(CGUI& gui, int, int, float x, float y)
    {
        float row = y + 40.0f;
        for (const ArmyEntry& entry : g_ArmyEntries)
        {
            if (!entry.name[0])
                continue;
            // Sixteen bytes hold any 32-bit int in decimal, with its sign and the terminator.
            char points[16], count[16];
            std::snprintf(points, sizeof points, "%d", entry.points);
            std::snprintf(count, sizeof count, "%d", entry.count);
            Shadowed(gui.textFont, x + 90.0f, row, kRowColour, entry.name);
            Shadowed(gui.textFont, x + 330.0f, row, kRowColour, points);
            Shadowed(gui.textFont, x + 400.0f, row, kRowColour, count);
            row += kRowHeight;
        }
        char first[256], second[256];
        FormatArmyStatistics(CountArmy(g_ArmyEntries), first, sizeof first, second, sizeof second);
        Shadowed(gui.titleFont, x + 90.0f, y + 300.0f, kHeadingColour, "Army Statistics");
        Shadowed(gui.textFont, x + 90.0f, y + 320.0f, kRowColour, first);
        Shadowed(gui.textFont, x + 290.0f, y + 320.0f, kRowColour, second);
    }
}

ArmyStatistics CountArmy(const ArmyEntry (&entries)[kArmyEntries])
{
    ArmyStatistics s = {};
    for (const ArmyEntry& e : entries)
    {
        // Unnamed entries and the uncounted class add nothing, not even to points or units.
        if (!e.name[0] || e.unitClass == kArmyUncountedClass)
            continue;
        // Points are per unit, so an entry worth 25 points with a count of 4 adds 100.
        s.points += e.points * e.count;
        s.units += e.count;
        const int c = e.unitClass;
        // Class 1 adds to both soldiers and horses: one entry of class 1 with count 3 gives
        // soldiers 3 and horses 3. A class such as 15 or -1 counts only in points and units.
        s.soldiers += c == 0 || c == 1 || InRange(c, 4, 8) ? e.count : 0;
        s.horses += c == 1 ? e.count : 0;
        s.vehicles += InRange(c, 2, 3) ? e.count : 0;
        s.ships += InRange(c, 9, 11) ? e.count : 0;
        s.zeppelins += c == 12 ? e.count : 0;
        s.misc += c == 13 ? e.count : 0;
    }
    return s;
}

void FormatArmyStatistics(const ArmyStatistics& s, char* first, size_t firstSize, char* second, size_t secondSize)
{
    // snprintf cuts each block to its buffer's size, which is 256 bytes in ArmyTexts.
    std::snprintf(first, firstSize,
                  "Total Points Used: %d\nTotal Number of Units: %d\nNumber of Soldiers: %d\nNumber of Vehicles: "
                  "%d\nNumber of Zeppelins: %d\nNumber of Horses: %d\nNumber of Airplanes: %d",
                  s.points, s.units, s.soldiers, s.vehicles, s.zeppelins, s.horses, 0);
    std::snprintf(second, secondSize,
                  "Number of Ships: %d\nNumber of Misc: %d\nBattle Record: %d / %d\nArmy XP Points: %d\nBullets "
                  "Fired: %d\nOrders Completed: %d\nCombat Time: %0.2fhrs",
                  s.ships, s.misc, 0, 0, 0, 0, 0, 0.0);
}

// The fourth member is the text callback. The count below is taken from the array's size, so
// adding panels keeps it right.
const MenuPanel kArmyBuilderPanels[] = {
    { 59, nullptr, nullptr, &ArmyTexts },
};
const int kArmyBuilderPanelCount = static_cast<int>(sizeof(kArmyBuilderPanels) / sizeof(kArmyBuilderPanels[0]));
