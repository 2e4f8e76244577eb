// render/VisibilityCells.h
//
// Interior spaces are visibility cells: when a world is placed, every entity
// whose type is marked as a cell becomes one (the cell is the entity's
// oriented box), and every group of its model named with "*portal" becomes a
// portal box of that cell, at most 16 per cell. Every frame, right before
// rendering, UpdateCellVisibility lets the cells follow their entities, finds
// the cell that holds the eye and projects cells and portals to screen
// rectangles for the debug overlays. The world pass clears the screen by the
// viewer's cell on indoor levels; the entity and imposter renderers ask
// IsCellVisible.
//
// The cells form one growable array of the program, in build order; the
// first cell in build order wins where cells overlap.
//
// Threads: main thread only.
#pragma once

#include "engine/OrientedBox.h"

#include <cstdint>
#include <vector>

class CGameEngine;

const int kMaxCellPortals = 16;

struct VisibilityCell
{
    OrientedBox box;
    float       screenRect[4];                       // left, top, right, bottom; -1 inactive, -9999 off screen
    int32_t     entity;                              // slot of the defining entity, -1 none
    uint8_t     cameraInside;
    uint8_t     visible;
    float       buildValue;                          // the second build argument
    int32_t     portalCount;                         // 0..kMaxCellPortals
    OrientedBox portals[kMaxCellPortals];            // identity and zero extents while empty
    float       portalScreenRects[kMaxCellPortals][4];
};

void UpdateCellVisibility(CGameEngine* engine);
void UpdateCellPortals(CGameEngine* engine, int cell);   // rebuilds the cell's portal list
// The cell's visible flag; true for a negative or out-of-range index and
// when no cells exist.
bool IsCellVisible(int cell);

extern std::vector<VisibilityCell> g_VisibilityCells;
extern int32_t                     g_ViewerCell;   // the cell holding the eye, -1 none
