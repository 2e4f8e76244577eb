// world/StrategyOrders.h
//
// The strategy view's radial command menu: a ring of numbered commands drawn
// around a point of the world. What it offers depends on what was clicked
// and what is selected: for a unit, taking direct control and its
// destruction; with units selected, a waypoint, a move (over open ground,
// when the point's walkability cell is free), a move along the roads (when
// its road cell is free) and, offline, a teleport for testing; with nothing
// selected, offline, vehicles spawned for either side. Choosing a command
// issues it to the selected units of the orderable types and answers with a
// sound ("RTS_Order_Place" when units moved, "RTS_Order_Fail" when none did).
//
// Teleports and spawns act on the shared entities directly, so while
// connected to a server they are neither offered nor carried out: the
// server owns those entities.
//
// The menu opens over 250 ms; a click in that time is not taken. A click
// outside every label closes it. The user interface's reset closes it too.
//
// Threads: main thread only. Lifetime: the whole run.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

enum RadialCommand : int32_t
{
    RADIAL_CLOSE_MENU          = 0,
    RADIAL_SET_WAYPOINT        = 1,
    RADIAL_DEBUG_TELEPORT      = 2,
    RADIAL_MOVE_HERE           = 3,
    RADIAL_MOVE_USING_ROADS    = 4,
    RADIAL_ATTACK_HERE         = 5,   // never offered
    RADIAL_SPAWN_REBEL_DROPSHIP  = 6,
    RADIAL_SPAWN_LEGION_DROPSHIP = 7,
    RADIAL_TAKE_DIRECT_CONTROL = 8,
    RADIAL_DESTROY             = 9,
    RADIAL_SPAWN_REBEL_HUMMER  = 10,
    RADIAL_SPAWN_LEGION_HUMMER = 11,
};

const int     kMaxRadialCommands = 16;
const int     kOrderableTypes = 7;
extern const int32_t kOrderableTypeTable[kOrderableTypes];   // 13, 11, 10, 12, 4, 5, 9
const int32_t kDropshipType = 9;
const int32_t kHummerType = 11;
const double  kRadialOpeningMs = 250.0;
const float   kGroundHeight = 1523.5f;

struct RadialMenuState
{
    uint8_t     m_bOpen;
    double      m_OpenTime;                      // ms
    D3DXVECTOR3 m_vPoint;                        // (-9999, -9999, -9999) while closed
    int32_t     m_Target;                        // entity slot, -1 for a map point
    int32_t     m_Commands[kMaxRadialCommands];
    int32_t     m_CommandCount;
    int32_t     m_Highlighted;                   // list position, -1 none
    int32_t     m_PreviousHighlighted;
    double      m_LastCommandTime;               // ms
    double      m_LastFailSound;                 // ms
    double      m_LastPlaceSound;                // ms
    int32_t     m_SelectedPerType[kOrderableTypes];
    uint8_t     m_bMouseWasDown;                 // a click is a press after a frame without one
};

extern RadialMenuState g_RadialMenu;

// The command's text; "Radial Command" for any other number.
const char* GetRadialCommandName(int32_t command);

void OpenRadialMenu(float x, float y, float z, int32_t target);
// Per frame from the strategy labels pass: input (unless drawOnly) and drawing.
void UpdateRadialMenu(bool drawOnly);
void IssueRadialCommand(int32_t command);
void ResetRadialMenu();
// False, with a line, when the list is full.
bool AddRadialCommand(int32_t command);
