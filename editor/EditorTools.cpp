/*
 * Turns each frame's keyboard and mouse state into edits at the cursor pick: entities are placed,
 * copied, deleted, turned and dragged, terrain heights are changed, foliage markers are painted
 * and navigation test points, agents and obstacles are added. Repeatable actions are paced by
 * comparing the engine timer with the last-use stamps in g_EntityTool. INSERT and DELETE share one
 * stamp, as do agents and obstacles. Edits that move entities rebuild the cell-entity links, and
 * terrain strokes refresh the physics height field.
 */
#include "editor/EditorTools.h"

#include "city/WorldStart.h"
#include "editor/EditorViewports.h"
#include "editor/WorldEditor.h"
#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCombatServices.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "physics/Havok.h"
#include "physics/NavCrowdTool.h"
#include "physics/NavMesh.h"
#include "physics/NavPathTool.h"
#include "physics/TileNavMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "render/VisibilityCells.h"
#include "terrain/GPUBuildings.h"
#include "terrain/GPUFoliage.h"
#include "terrain/GPUFoliageBrush.h"
#include "terrain/TerrainTables.h"
#include "terrain/Water.h"
#include "ui/GUI.h"
#include "world/SavedWorldState.h"
#include "world/WorldPicking.h"

#include <cmath>

// Slots start at -1 and every repeat stamp at -1e9, so the first press of each key is not held
// back by its interval.
EntityToolState g_EntityTool = { -1, {}, {}, -1, {}, -1.0e9, -1.0e9, -1.0e9, -1.0e9, -1.0e9, -1.0e9 };
NavigationTestState g_NavigationTest = { D3DXVECTOR3(0.0f, kNavPointUnset, 0.0f),
                                         D3DXVECTOR3(0.0f, kNavPointUnset, 0.0f), false };
float   g_placementHeading = 0.0f;
int32_t g_spawnEntityType = 0;
float   g_terrainBrushRadius = 8.0f;
float   g_foliagePlacementRadius = 100.0f;

namespace
{
    const float kDegrees = 57.2957795f;
    const float kQuarterTurn = 1.57079637f;
    const float kAgentRadius = 2.625f;
    const float kAgentHeight = 9.9f;
    const float kAgentAcceleration = 48.0f;
    const float kAgentSpeed = 16.0f;
    const float kObstacleLowering = 0.5f;
    const float kObstacleSize = 5.0f;
    const int   kLastSample = kTerrainSamples - 1;   // 2048
    const int   kLockedTypeFirst = 16;
    const int   kLockedTypeLast = 35;

    // Types never placed by hand: 2, 3, 6, 16..35, 67, 68, 74, 76, 78, 82,
    // 84, 92, 107..110, 112..123, 136, 137 (49 types; 111 is placeable).
    bool IsExcludedSpawnType(int t)
    {
        return t == 2 || t == 3 || t == 6 || (t >= 16 && t <= 35) || t == 67 || t == 68 || t == 74 || t == 76 ||
               t == 78 || t == 82 || t == 84 || t == 92 || (t >= 107 && t <= 110) || (t >= 112 && t <= 123) ||
               t == 136 || t == 137;
    }

    int TypePhysics(int type)
    {
        if (type < 0 || static_cast<size_t>(type) >= g_EntityDescriptions.size())
            return -1;
        return g_EntityDescriptions[static_cast<size_t>(type)].PhysicsType;
    }

    // DirectInput sets the high bit, 0x80, of a key or button state while it is held.
    bool Key(int key) { return (g_Engine.m_DirectInput.m_KeyState[key] & 0x80) != 0; }
    bool Button(int button) { return (g_Engine.m_DirectInput.m_MouseState.buttons[button] & 0x80) != 0; }

    CBaseEntity* EntityAt(int slot)
    {
        return slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
    }

    // Returns the cursor pick's slot only when that slot holds an entity; otherwise -1, including
    // for a stale slot.
    int Hovered() { return EntityAt(g_CursorPick.m_Entity) ? g_CursorPick.m_Entity : -1; }

    bool PickValid() { return g_CursorPick.m_vPoint.y != kPickNoPoint; }

    // The ground the foliage brush plants on: the city's ground height.
    float FoliageGroundHeight(float, float)
    {
        D3DXVECTOR3 up;
        return InitUpVector(&up);
    }

    // The brush as the "Tree & Rock Tool" window set it: its radius, the
    // chosen coverage type, and the teams' spawn squares kept free.
    FoliageBrush CurrentFoliageBrush()
    {
        FoliageBrush brush;
        brush.radius = g_foliagePlacementRadius;
        brush.type = g_SavedWorldState.CoverageImposterTextureType;
        brush.groundHeight = &FoliageGroundHeight;
        for (const TeamSpawnSquare& spawn : g_TeamSpawnSquares)
            if (spawn.m_vPoint.x != kSpawnPointUnset && brush.excludedCount < kFoliageBrushExcludedMax)
                brush.excluded[brush.excludedCount++] = SpawnAreaOf(spawn.m_vPoint, spawn.m_Cells);
        return brush;
    }

    CD3DSkinnedMesh* ModelOf(int type)
    {
        return type >= 0 && type < kMaxEntityModels ? pEntityModels[type][0] : nullptr;
    }

    void RebuildCellLinks() { BuildCellEntityLinks(&g_Engine); }

    // ']' turns by -30 degrees and '[' by +30, with ']' winning when both are held. Holding
    // repeats every 150 ms, and the heading is never wrapped, so it can pass 360.
    void StepHeading(double now)
    {
        const bool right = Key(DIK_RBRACKET), left = Key(DIK_LBRACKET);
        if ((!right && !left) || now - g_EntityTool.lastHeading < kHeadingRepeatMs)
            return;
        g_placementHeading += right ? -kPlacementHeadingStep : kPlacementHeadingStep;
        g_EntityTool.lastHeading = now;
    }

    void CopyHovered(double now)
    {
        const int hovered = Hovered();
        if (!(Key(DIK_LCONTROL) || Key(DIK_RCONTROL)) || !Key(DIK_C) || hovered < 0 ||
            now - g_EntityTool.lastCopy < kCopyRepeatMs)
            return;
        g_EntityTool.lastCopy = now;
        const CBaseEntity* source = g_pEntities[hovered];
        const CD3DSkinnedMesh* model = ModelOf(source->m_Type);
        // The copy is offset by the source model's box minimum times 0.225: a box minimum y of -10
        // spawns it 2.25 above the source. Only the type and that position are passed.
        const D3DXVECTOR3 lift = model ? model->m_vBoxMin * 0.225f : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        g_Engine.m_XAudio.PlayCue("Editor_PlaceEntity");
        SpawnEntity(-1, source->m_Type, source->m_vPosition.x - lift.x, source->m_vPosition.y - lift.y,
                    source->m_vPosition.z - lift.z, true);
        RebuildCellLinks();
    }

    void PlaceNew(CBaseEntity* entity, const D3DXVECTOR3& at)
    {
        const bool snap = g_EditorSwitches.snapEntityToGround != 0;
        // Both branches snap to the ground when the switch is on. Humans always get heading 0;
        // other types take a random whole-degree heading or the placement heading, stored in
        // m_Heading as well.
        if (entity->GetPhysicsType() == kPhysicsHuman)
        {
            if (snap)
                entity->PlaceOnGround(0.0f, true, true);
            entity->SetHeading(0.0f);
        }
        else
        {
            if (snap)
                entity->PlaceOnGround(0.0f, true, true);
            const float heading = g_EditorSwitches.randomizeRotation ? static_cast<float>(sys::rand() % 360)
                                                                     : g_placementHeading;
            entity->SetHeading(heading);
            entity->m_Heading = heading;
        }
        entity->SetPosition(at.x, at.y, at.z);
    }

    void InsertSpawnType(double now)
    {
        const CD3DSkinnedMesh* model = ModelOf(g_spawnEntityType);
        // A spawn type without a model places nothing. The shared stamp is taken before spawning,
        // so a failed spawn still blocks INSERT and DELETE for 150 ms.
        if (!Key(DIK_INSERT) || model == nullptr || now - g_EntityTool.lastInsertDelete < kInsertDeleteRepeatMs)
            return;
        g_EntityTool.lastInsertDelete = now;
        D3DXVECTOR3 at = g_CursorPick.m_vPoint;
        // Non-building types are raised by 0.225 times the depth of the model's box below its
        // origin: a box minimum y of -4 adds 0.9.
        if (TypePhysics(g_spawnEntityType) != kPhysicsBuilding)
            at.y -= 0.225f * model->m_vBoxMin.y;
        g_Engine.m_XAudio.PlayCue("Editor_PlaceEntity");
        CBaseEntity* entity = SpawnEntity(-1, g_spawnEntityType, at.x, at.y, at.z, true);
        if (entity == nullptr)
            return;
        PlaceNew(entity, at);
        g_Console.Printf("WorldEditor::[Placed entity %d of type %d at %.1f %.1f %.1f]", entity->m_ID,
                         g_spawnEntityType, at.x, at.y, at.z);
        SetEditorViewCameras(false, at.x, at.y, at.z, 0.5f);
        RebuildCellLinks();
    }

    void DeleteHovered(double now)
    {
        const int hovered = Hovered();
        if (!Key(DIK_DELETE) || hovered < 0 || now - g_EntityTool.lastInsertDelete < kInsertDeleteRepeatMs)
            return;
        g_EntityTool.lastInsertDelete = now;
        g_Engine.m_XAudio.PlayCue("Editor_RemoveEntity");
        RemoveEntity(g_pEntities[hovered], true);
        RebuildCellLinks();
    }

    // An entity removed while it was moved or turned ends the move or turn.
    void ForgetRemovedEntities()
    {
        if (g_EntityTool.movingSlot >= 0 && EntityAt(g_EntityTool.movingSlot) == nullptr)
            g_EntityTool.movingSlot = -1;
        if (g_EntityTool.turningSlot >= 0 && EntityAt(g_EntityTool.turningSlot) == nullptr)
            g_EntityTool.turningSlot = -1;
    }

    void TurnTowardsCursor()
    {
        // Releasing F ends a turn, and no turn starts while a drag is under way. The first frame
        // with F held only records the hovered entity and its position; turning begins on the next
        // frame.
        if (!Key(DIK_F))
        {
            g_EntityTool.turningSlot = -1;
            return;
        }
        if (g_EntityTool.movingSlot >= 0)
            return;
        CBaseEntity* entity = EntityAt(g_EntityTool.turningSlot);
        if (entity == nullptr)
        {
            g_EntityTool.turningSlot = Hovered();
            if (g_EntityTool.turningSlot >= 0)
                g_EntityTool.turnStartPosition = g_pEntities[g_EntityTool.turningSlot]->m_vPosition;
            return;
        }
        if (!PickValid())
            return;
        const D3DXVECTOR3& p = g_CursorPick.m_vPoint;
        // The 0.001 on x keeps the direction non-zero when the pick lands exactly on the entity,
        // so normalising it has a length to divide by. Humans take the mirrored x.
        D3DXVECTOR3 direction(p.x + 0.001f - entity->m_vPosition.x, p.y - entity->m_vPosition.y,
                              p.z - entity->m_vPosition.z);
        D3DXVec3Normalize(&direction, &direction);
        if (entity->GetPhysicsType() == kPhysicsHuman)
            direction.x = -direction.x;
        entity->SetOrientationFromDirection(direction);
        // The orientation is then turned a further quarter turn about Y, and the heading is read
        // back from its third row: m[2][0] = 0 with m[2][2] = 1 gives atan2 = 90 degrees, so a
        // heading of 0.
        D3DXMATRIX turn;
        D3DXMatrixRotationY(&turn, kQuarterTurn);
        D3DXMatrixMultiply(&entity->m_matOrientation, &turn, &entity->m_matOrientation);
        RebuildCellLinks();
        entity->m_Heading = std::atan2(entity->m_matOrientation.m[2][2], entity->m_matOrientation.m[2][0]) * kDegrees - 90.0f;
    }

    void MoveWithButton()
    {
        // Releasing the left button ends a drag. The first frame with it held records the hovered
        // entity, the pick and the entity's position; the entity moves from the next frame.
        if (!Button(0))
        {
            g_EntityTool.movingSlot = -1;
            return;
        }
        CBaseEntity* entity = EntityAt(g_EntityTool.movingSlot);
        if (entity == nullptr)
        {
            g_EntityTool.movingSlot = Hovered();
            if (g_EntityTool.movingSlot >= 0)
            {
                g_EntityTool.moveStartPick = g_CursorPick.m_vPoint;
                g_EntityTool.moveStartPosition = g_pEntities[g_EntityTool.movingSlot]->m_vPosition;
            }
            return;
        }
        const D3DXVECTOR3& p = g_CursorPick.m_vPoint;
        const D3DXVECTOR3& s = g_EntityTool.moveStartPosition;
        // The entity follows the pick's change in x and z since the drag began, with y set to
        // kMovedEntityHeight. Example: start x 100, start pick 110 and current pick 130 give x
        // 120.
        entity->SetPosition(s.x + p.x - g_EntityTool.moveStartPick.x, kMovedEntityHeight,
                            s.z + p.z - g_EntityTool.moveStartPick.z);
        RebuildCellLinks();
        if (g_EditorSwitches.debugEntityPosition)
            g_Console.Printf("Entity Pos - %f %f %f", static_cast<double>(entity->m_vPosition.x),
                             static_cast<double>(entity->m_vPosition.y), static_cast<double>(entity->m_vPosition.z));
    }

    void StepBrushRadius(double now)
    {
        // '=' or numpad + widens by one cell and '-' or numpad - narrows, widening winning when
        // both are held; repeats every 30 ms, kept within 1..64.
        const bool wider = Key(DIK_EQUALS) || Key(DIK_ADD);
        const bool narrower = Key(DIK_MINUS) || Key(DIK_SUBTRACT);
        if ((!wider && !narrower) || now - g_EntityTool.lastRadiusChange < kBrushRadiusRepeatMs)
            return;
        g_EntityTool.lastRadiusChange = now;
        g_terrainBrushRadius += wider ? 1.0f : -1.0f;
        if (g_terrainBrushRadius > kMaxBrushRadius)
            g_terrainBrushRadius = kMaxBrushRadius;
        if (g_terrainBrushRadius < kMinBrushRadius)
            g_terrainBrushRadius = kMinBrushRadius;
    }

    int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

    void StepSpawnType(int direction)
    {
        int type = g_spawnEntityType;
        // Tries at most kSpawnTypeCount steps, wrapping both ways: one step back from 0 is 265.
        // The last step returns to the starting type, so that type is kept if it alone is
        // accepted.
        for (int step = 0; step < kSpawnTypeCount; ++step)
        {
            type = (type + direction + kSpawnTypeCount) % kSpawnTypeCount;
            if (IsSpawnTypeAccepted(type))
            {
                g_spawnEntityType = type;
                return;
            }
        }
        g_Console.Printf("WorldEditor::[No entity type can be placed with the current filter; the type stays %d]",
                         g_spawnEntityType);
    }
}

void UpdateEditorEntityTool(bool fromToolWindow)
{
    const double now = g_Engine.GetTimerTime();
    ForgetRemovedEntities();
    // Removed entities are forgotten first, then nothing more happens for 400 ms after a GUI
    // click. The heading keys still work from the tool window; the actions below do not.
    if (now - lastClickTime < kToolAfterGUIClickMs)
        return;
    StepHeading(now);
    if (fromToolWindow)
        return;
    CopyHovered(now);
    InsertSpawnType(now);
    DeleteHovered(now);
    // Run again after DELETE so that a slot emptied this frame clears movingSlot; a stale
    // movingSlot would stop TurnTowardsCursor from starting a turn.
    ForgetRemovedEntities();
    TurnTowardsCursor();
    MoveWithButton();
}

float TerrainBrushAmount(float radius, float distance)
{
    // The amount falls linearly with distance: radius 8 gives 8 × 1 × 0.5 − 1 = 3 at the centre
    // and 1 at 8 cells (200.1 units). It reaches 0 at 2 × cell size × (radius − 2), so radii of 2
    // or less give 0 everywhere.
    const float amount = radius * (1.0f - distance / (2.0f * radius * kBrushCellSize)) * 0.5f - 1.0f;
    return amount > 0.0f ? amount : 0.0f;
}

int TerrainBrushCell(float v)
{
    // Shifts by kBrushWorldOffset and divides by the cell size, truncating toward zero: world 0
    // gives 25600 / 25.012207 ≈ 1023.5, so cell 1023.
    return static_cast<int>((v + kBrushWorldOffset) / kBrushCellSize);
}

void BrushTerrain(const D3DXVECTOR3& p, bool raise, int* rowMin, int* colMin, int* rowMax, int* colMax)
{
    const int r = static_cast<int>(g_terrainBrushRadius);
    const int row = TerrainBrushCell(p.x), col = TerrainBrushCell(p.z);
    const int last = raise ? kLastSample - 1 : kLastSample;
    float* heights = g_Engine.m_TerrainHeights;
    // Visits rows row − r to row + r − 1 and the columns likewise, skipping cells off the map.
    // Each sample's distance is measured from its cell's world origin, index × cell size − offset.
    for (int i = row - r; i < row + r; ++i)
        for (int j = col - r; j < col + r; ++j)
        {
            if (i < 0 || j < 0 || i > last || j > last)
                continue;
            const float dx = p.x - (static_cast<float>(i) * kBrushCellSize - kBrushWorldOffset);
            const float dz = p.z - (static_cast<float>(j) * kBrushCellSize - kBrushWorldOffset);
            const float amount = TerrainBrushAmount(g_terrainBrushRadius, std::sqrt(dx * dx + dz * dz));
            // Samples are stored row by row, with x as the row and kTerrainSamples per row.
            // Raising caps at kMaxBrushHeight and lowering stops at 0.
            float& h = heights[i * kTerrainSamples + j];
            h = raise ? std::fmin(h + amount, kMaxBrushHeight) : std::fmax(h - amount, 0.0f);
        }
    *rowMin = Clamp(row - r, 0, kLastSample);
    *colMin = Clamp(col - r, 0, kLastSample);
    *rowMax = Clamp(row + r, 0, kLastSample);
    *colMax = Clamp(col + r, 0, kLastSample);
}

void UpdateTerrainBrush()
{
    const double now = g_Engine.GetTimerTime();
    const bool raise = Button(0), lower = Button(1);
    // Strokes only while no entity is hovered and the pick found a point; with both buttons held
    // the left wins and the terrain is raised.
    if ((raise || lower) && Hovered() < 0 && PickValid())
    {
        int rowMin = 0, colMin = 0, rowMax = 0, colMax = 0;
        BrushTerrain(g_CursorPick.m_vPoint, raise, &rowMin, &colMin, &rowMax, &colMax);
        g_BuildingsChanged = true;        // the buildings go back onto the ground at their next refill
        g_FoliageHeightsChanged = true;   // and so do the foliage markers
        CHavok::UpdateTerrainHeightField();
        ReGroundEntitiesInCellRect(rowMin, colMin, rowMax, colMax);
    }
    // Holding R refreshes the height field and rebuilds the water vertices every frame, with no
    // repeat interval.
    if (Key(DIK_R))
    {
        CHavok::UpdateTerrainHeightField();
        GenerateWaterVertexBuffer();
    }
    StepBrushRadius(now);
}

void ReGroundEntitiesInCellRect(int rowMin, int colMin, int rowMax, int colMax)
{
    for (CBaseEntity* entity : g_pEntities)
    {
        if (entity == nullptr)
            continue;
        const int row = TerrainBrushCell(entity->m_vPosition.x), col = TerrainBrushCell(entity->m_vPosition.z);
        // The comparisons are strict, so entities in the rectangle's border rows and columns are
        // not re-grounded: for rows 92..108 only rows 93..107 are.
        if (row > rowMin && row < rowMax && col > colMin && col < colMax)
            entity->PlaceOnGround(0.0f, true, true);
    }
}

void UpdateFoliageBrush()
{
    const double now = g_Engine.GetTimerTime();
    // Paints one stroke per 100 ms while the left button is held with the add tool, the pick is
    // valid and the marker count is below kMaxFoliageMarkers − 1.
    if (!Button(0) || editorTool != EDITOR_TOOL_FOLIAGE_ADD || g_FoliageMarkerCount >= kMaxFoliageMarkers - 1 ||
        !PickValid() || now - g_EntityTool.lastFoliageStroke < kFoliageStrokeMs)
        return;
    g_EntityTool.lastFoliageStroke = now;
    PaintFoliageMarkers(g_CursorPick.m_vPoint, CurrentFoliageBrush());
}

void UpdateNavigationTestTool()
{
    // Acts only while activeView is -1 and the pick found a point.
    if (g_EditorViews.activeView != -1 || !PickValid())
        return;
    const double now = g_Engine.GetTimerTime();
    const D3DXVECTOR3& p = g_CursorPick.m_vPoint;
    TileNavMesh* nav = g_pTileNavMesh;
    if (Button(0))
    {
        g_NavigationTest.start = p;
        g_NavigationTest.pathComputed = false;
    }
    if (Button(1))
    {
        g_NavigationTest.end = p;
        g_NavigationTest.pathComputed = false;
        if (nav && nav->m_pCrowdTool)
            nav->m_pCrowdTool->SetMoveTarget(&p.x);
    }
    if (!g_NavigationTest.pathComputed && g_NavigationTest.start.y != kNavPointUnset &&
        g_NavigationTest.end.y != kNavPointUnset && nav && nav->m_pNavMesh && nav->NavQuery)
    {
        // Marked as computed before the path tool runs, so without a path tool the attempt is not
        // repeated every frame.
        g_NavigationTest.pathComputed = true;
        if (nav->m_pPathTool)
        {
            nav->m_pPathTool->HandleClick(&g_NavigationTest.start.x, &g_NavigationTest.start.x, true);
            nav->m_pPathTool->HandleClick(&g_NavigationTest.end.x, &g_NavigationTest.end.x, false);
            nav->m_pPathTool->HandleStep();
        }
    }
    // Agents and obstacles share one 100 ms stamp, and C wins over O when both are held.
    if (now - g_EntityTool.lastAgentOrObstacle < kNavToolRepeatMs)
        return;
    if (Key(DIK_C) && nav && nav->m_pCrowdTool)
    {
        g_EntityTool.lastAgentOrObstacle = now;
        nav->m_pCrowdTool->AddAgent(kAgentAcceleration, kAgentSpeed, kAgentRadius, kAgentHeight, &p.x);
    }
    else if (Key(DIK_O) && nav)
    {
        g_EntityTool.lastAgentOrObstacle = now;
        const float at[3] = { p.x, p.y, p.z };
        nav->AddObstacle(at, kObstacleSize, kObstacleSize, kObstacleLowering);
    }
}

void SelectNextSpawnModel()
{
    StepSpawnType(1);
}

void SelectPreviousSpawnModel()
{
    StepSpawnType(-1);
}

bool IsSpawnTypeAccepted(int type)
{
    // A type passes when it is not in the excluded set and, with Only Show Buildings on, has
    // building physics. A type outside the description table has physics -1 and fails that filter.
    return (!g_EditorSwitches.onlyShowBuildings || TypePhysics(type) == kPhysicsBuilding) && !IsExcludedSpawnType(type);
}

bool IsEntityEditable(int slot)
{
    // An empty slot is never editable. When locked entities may be selected, or the world editor
    // is inactive, every entity is editable; otherwise types 16..35 are not.
    const CBaseEntity* entity = EntityAt(slot);
    if (entity == nullptr)
        return false;
    if (g_EditorSwitches.canSelectLockedEntities || !g_WorldEditorActive)
        return true;
    return entity->m_Type < kLockedTypeFirst || entity->m_Type > kLockedTypeLast;
}
