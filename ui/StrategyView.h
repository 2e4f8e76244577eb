// ui/StrategyView.h
//
// The strategy view's input: the overhead view in which the player controls
// no unit but steers the shared camera and selects the units of the team.
// UpdateRTSSelection runs once a frame from the GUI's mouse pass. While a
// unit is controlled it only hands that unit (or the vehicle it sits in) the
// frame's input. Otherwise it moves the camera (speed from its height above
// the base level, turning with the middle button or while flying, the wheel
// in DirectInput units of 120 a notch, the zoom keys, pitch from height,
// clamps), runs the developers' keys offline with gv_dev_mode, and selects
// units by a click or by dragging a rectangle, with the add-to-selection key
// toggling instead of replacing and a cue when the selected count changes.
//
// The selection lives in the entities (their selected flag); the drag, the
// zoom, the carried entity and the order mode live here. The four order-mode
// helpers at the end belong with the view; nothing calls them yet.
//
// Threads: main thread only. Times are engine milliseconds.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CGameEngine;
struct StrategyUnit;

const float  kStrategyBaseLevel = 1523.5f;        // the camera's height is measured above it
const float  kStrategyLowestView = -7000.0f;      // the view position's y (the camera negated)
const float  kStrategyHighestView = -1524.75f;
const float  kStrategyViewBound = 24320.0f;       // x and z
const double kSelectionToggleMs = 250.0;
const double kDeveloperKeyMs = 250.0;
const int32_t kNoOrderMode = 13;

extern uint8_t     g_bSelectionDrag;
extern D3DXVECTOR2 g_vSelectionStart;        // screen pixels
extern uint8_t     g_bCameraTurning;
extern float       g_fStrategyZoom;          // 1, or 3.5 after the equals key
extern int32_t     g_iHeldEntity;            // slot, -1 none
extern uint8_t     g_bHoldingEntity;
extern int32_t     g_iOrderMode;
extern int32_t     g_iOwnedBySlotZero;

void UpdateRTSSelection(CGameEngine& engine);

// The camera's move speed for a frame of dt seconds at the view's y.
float StrategyCameraSpeed(float viewY, double dt, bool fast);
// The view position kept inside the strategy view's box.
void ClampStrategyView(D3DXVECTOR3* view);
// The pitch the view takes at the view's y: -0.004 h squared, at least -40.
float StrategyPitch(float viewY);
// True for a unit a rectangle may select for the local team.
bool IsRectangleCandidate(const StrategyUnit& unit, int localTeam);
// Selects every candidate whose projected position lies in the rectangle
// between the two corners (edges included); the number selected.
int SelectInRectangle(const D3DXVECTOR2& a, const D3DXVECTOR2& b, int localTeam);
int CountSelectedUnits();
void ClearSelection();

// The order-mode helpers.
bool IsEditorFlagClear();
bool IsTargetedRadialCommand(int32_t command);
int32_t CountOwnedBySlotZero();
void SetOrderModeFromCommand(int32_t command);
