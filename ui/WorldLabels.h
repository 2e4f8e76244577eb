// ui/WorldLabels.h
//
// The labels that the HUD hangs on things in the world, and the hand-off of
// the rest of the in-game HUD to its owners. RenderWorldLabels runs in the
// two passes of every overlay (pass 0 frames, fills and pictures from the
// marker pass; pass 1 texts from the HUD's text pass) and draws, in order:
// - the label of the capture building under the cursor (a control point's
//   or pillbox's owner share, a warehouse), placed at its projected point;
// - the strategy view's radial menu;
// - while spectating, the spectator HUD and nothing more;
// - with a controlled unit, that unit's own HUD pass (its class draws it:
//   the soldier's status panel, a vehicle's gauges), the player's XP and
//   rank line, the shop and gang overlays and the scoreboard;
// - the strategy view's drag rectangle;
// - the label of the unit under the cursor: whose it is, its name and AI
//   state, hit points, weapon and ammunition, or its respawn countdown;
// - last, the scoreboard and clock (ui/Scoreboard.h).
// Nothing is drawn while a window is open, a menu screen or the start/end
// screen is up, in the war-room view, or in a controlled unit's cinematic
// view.
//
// Names of units and players are outside input: they are copied into their
// fields (cut to fit) and drawn as data, never used as format text.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstddef>
#include <cstdint>

class CGameEngine;
struct UnitLabelSource;

const double kUnitRespawnLabelMs = 15000.0;
const int    kUnitLabelLength = 512;

enum UnitLabelKind : int32_t
{
    UNIT_LABEL_OWN     = 0,   // the local player's team
    UNIT_LABEL_UNOWNED = 1,   // team 255
    UNIT_LABEL_ENEMY   = 2,
};

struct UnitLabel
{
    char     text[kUnitLabelLength];
    D3DCOLOR colour;
    int32_t  kind;
};

void RenderWorldLabels(CGameEngine* engine, int pass);

// True offline, for the local player's own slot, and in Bank Heist and
// Gang War, where every side fights together; false otherwise.
bool IsAlliedTeam(int team);

// The label of a unit `nowMs` into the game.
void BuildUnitLabel(const UnitLabelSource& unit, double nowMs, UnitLabel* out);
// "Control Point: 25.0% Rebel", "Pillbox: Neutral", "Warehouse: Contains
// Resource X"; false for a building type without a label.
bool BuildBuildingLabel(int32_t type, float share, char* out, size_t size);
