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
// first cell in build order wins where cells overlap. Every cell is marked
// visible every frame.
//
// The entities, their box tests and the view frustum belong to folders above
// this one: the program fills g_VisibilityCellServices with functions that
// ask them (kGameVisibilityCellServices, program/GameHooksEngine.cpp); a test
// that wants other answers assigns a table of its own and puts the game's
// back when it ends.
//
// Threads: main thread only.
#pragma once

#include "engine/OrientedBox.h"

#include <cstdint>
#include <vector>

class CGameEngine;
class CMS3DXModel;

const int   kMaxCellPortals = 16;
const float kCellBoxGrowth = 1.02f;        // the cell box's half extents each frame
const float kScreenEdgeBand = 10.0f;       // pixels; a rectangle wholly inside one edge's band is off screen
const float kOffScreenRect = -9999.0f;
const float kInactiveRect = -1.0f;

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

// An entity slot as the cells see it.
struct CellEntity
{
    bool         isCellType = false;   // its description carries the visibility-cell flag
    bool         active = false;
    OrientedBox  box;
    D3DXMATRIX   orientation;          // rows 0 to 2 the axes, no translation
    D3DXVECTOR3  position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float        modelScale = 1.0f;
    CMS3DXModel* model = nullptr;      // the level-0 model of its type, null when none is loaded
};

struct VisibilityCellServices
{
    // False for an empty slot and one whose type indexes no description.
    bool (*m_pfnGetCellEntity)(int32_t slot, CellEntity* entity);
    void (*m_pfnSetEntityCell)(int32_t slot, int32_t cell);
    bool (*m_pfnIsPointInBox)(const D3DXVECTOR3& point, const OrientedBox& box);
    bool (*m_pfnBoxesIntersect)(const OrientedBox& a, const OrientedBox& b);
    // The axis-aligned box from min to max lies wholly outside the view frustum.
    bool (*m_pfnIsBoxOutsideFrustum)(const D3DXVECTOR3& min, const D3DXVECTOR3& max);
};

extern VisibilityCellServices       g_VisibilityCellServices;
extern const VisibilityCellServices kGameVisibilityCellServices;

// Clears all cells, then makes a cell of every entity whose type is a cell
// type; every other described entity's cell index becomes -1.
void BuildCellEntityLinks(CGameEngine* engine);
// The new cell's index, or -1 when the slot holds no entity.
int  BuildVisibilityCells(CGameEngine* engine, int32_t slot, float value);
void UpdateCellVisibility(CGameEngine* engine);
void UpdateCellPortals(CGameEngine* engine, int cell);   // rebuilds the cell's portal list
// The first cell in build order that holds the point / meets the box, -1 none.
int  FindCellAtPoint(float x, float y, float z);
int  FindCellForBox(const OrientedBox& box);
// The cell's visible flag; true for a negative or out-of-range index and
// when no cells exist.
bool IsCellVisible(int cell);
// The screen rectangle (left, top, right, bottom) of a box given by its
// transform and half extents, in the full-resolution viewport of
// width x height, with the view and projection given; -9999 in all four
// when it is outside the frustum or wholly inside one edge's band.
void ProjectBoxToScreenRect(const D3DXMATRIX& transform, const D3DXVECTOR3& halfExtents, const D3DXMATRIX& view,
                            const D3DXMATRIX& projection, float width, float height, float* rect);

extern std::vector<VisibilityCell> g_VisibilityCells;
extern int32_t                     g_ViewerCell;   // the cell holding the eye, -1 none
