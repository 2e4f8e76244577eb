// editor/EditorTools.h
//
// The per-frame tool handlers of the world editor, acting at the world point
// under the cursor (the cursor pick) and on the entity under it:
//
// - the entity tool: ']' and '[' turn the heading of new entities by 30
//   degrees; Ctrl+C copies the hovered entity, INSERT places one of the spawn
//   type, DELETE removes the hovered one (INSERT and DELETE share one 150 ms
//   timer); F held turns the hovered entity towards the cursor, the left
//   button drags it on the ground (it lands at 1523.5). The entity being
//   moved or turned is checked every frame: when its slot was emptied (a
//   DELETE, a removal elsewhere) the move and turn end at once.
// - the terrain brush: the left button raises, the right lowers the height
//   samples within the radius (1..64 cells, '=' and '-' change it), then the
//   physics height field is refreshed and the entities in the brushed cells
//   put back on the ground. Raising covers rows and columns 0..2047 while
//   lowering reaches 2048, so the last row and column can only be lowered.
//   Every stroke marks the buildings changed, so that the GPU buildings put
//   their markers back onto the ground at their next refill.
// - the foliage brush (one stroke per 100 ms, below 65535 markers): each
//   stroke paints one foliage marker of the "Tree & Rock Tool" window's
//   coverage type within the placement radius (terrain/GPUFoliageBrush.h),
//   outside the teams' spawn squares;
// - the navigation test tool: start and end points, crowd agents (C) and
//   obstacles (O), each at most once per 100 ms.
//
// The spawn type steps through the 266 entity types, skipping 49 that are
// never placed by hand (and, with "Only Show Buildings", every type that is
// not a building); a whole cycle without an acceptable type keeps the type.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int    kSpawnTypeCount = 266;
const float  kPlacementHeadingStep = 30.0f;
const double kHeadingRepeatMs = 150.0;
const double kCopyRepeatMs = 500.0;
const double kInsertDeleteRepeatMs = 150.0;
const double kToolAfterGUIClickMs = 400.0;
const double kBrushRadiusRepeatMs = 30.0;
const double kFoliageStrokeMs = 100.0;
const double kNavToolRepeatMs = 100.0;
const float  kMinBrushRadius = 1.0f;
const float  kMaxBrushRadius = 64.0f;
const float  kBrushCellSize = 25.012207f;
const float  kBrushWorldOffset = 25600.0f;
const float  kMaxBrushHeight = 65534.0f;
const float  kMovedEntityHeight = 1523.5f;
const float  kNavPointUnset = -9999.0f;

struct EntityToolState
{
    int32_t     movingSlot;     // -1: none
    D3DXVECTOR3 moveStartPick;
    D3DXVECTOR3 moveStartPosition;
    int32_t     turningSlot;    // -1: none
    D3DXVECTOR3 turnStartPosition;
    double      lastHeading;
    double      lastCopy;
    double      lastInsertDelete;
    double      lastRadiusChange;
    double      lastFoliageStroke;
    double      lastAgentOrObstacle;
};
extern EntityToolState g_EntityTool;

struct NavigationTestState
{
    D3DXVECTOR3 start;   // y -9999: unset
    D3DXVECTOR3 end;
    bool        pathComputed;
};
extern NavigationTestState g_NavigationTest;

extern float   g_placementHeading;     // degrees
extern int32_t g_spawnEntityType;      // 0..265
extern float   g_terrainBrushRadius;   // cells, 1..64
extern float   g_foliagePlacementRadius;

void UpdateEditorEntityTool(bool fromToolWindow);
void UpdateTerrainBrush();
void UpdateFoliageBrush();
void UpdateNavigationTestTool();
void ReGroundEntitiesInCellRect(int rowMin, int colMin, int rowMax, int colMax);

void SelectNextSpawnModel();
void SelectPreviousSpawnModel();
bool IsSpawnTypeAccepted(int type);
bool IsEntityEditable(int slot);

// The height a brush at distance d (world units) from its centre adds or
// takes away, radius r in cells; 0 where not positive.
float TerrainBrushAmount(float radius, float distance);
// One stroke at p, raising or lowering; returns the brushed cell rectangle
// clamped to the map through the four outputs.
void BrushTerrain(const D3DXVECTOR3& p, bool raise, int* rowMin, int* colMin, int* rowMax, int* colMax);
// The cell index of a world x or z.
int TerrainBrushCell(float v);
