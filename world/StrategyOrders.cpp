/*
 * Drives a radial command menu kept in the single global g_RadialMenu. OpenRadialMenu resets the
 * state and fills the command list from what was clicked, how many orderable units are selected,
 * the terrain cell tables and whether the game is connected. UpdateRadialMenu runs each frame: it
 * detects a click from the mouse press edge, lays the labels out on a ring that grows over the
 * opening time, and either issues the command under the mouse or closes the menu.
 * IssueRadialCommand recounts the selection, carries the command out, closes the menu and answers
 * with throttled sound cues whose timestamps survive every reset.
 */
#include "world/StrategyOrders.h"

#include "engine/Console.h"
#include "engine/D3DFont.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "terrain/TerrainTables.h"
#include "ui/GUI.h"
#include "world/GameRules.h"
#include "world/SavedWorldState.h"
#include "world/WorldRulesServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// A type's position in this table is its index into m_SelectedPerType and sets the order in which
// MoveFormation lays out the formation blocks.
const int32_t kOrderableTypeTable[kOrderableTypes] = { 13, 11, 10, 12, 4, 5, 9 };

// The values follow the field order: closed, the point at its closed sentinel, no target, no
// highlight, and both sound times far in the past so the first cue is never throttled.
RadialMenuState g_RadialMenu = { 0, 0.0, D3DXVECTOR3(-9999.0f, -9999.0f, -9999.0f), -1, {}, 0, -1, -1,
                                 0.0, -1.0e9, -1.0e9, {}, 0 };

namespace
{
    // Shifts world coordinates so that -kWorldHalfSize falls in grid cell 0.
    const float  kWorldHalfSize = 25600.0f;
    const float  kHumanScale = 0.405f;
    const float  kModelScale = 0.225f;
    const float  kRowGap = 20.0f;
    // Minimum time between two fail cues, and below, between two place cues.
    const double kFailSoundGapMs = 300.0;
    const double kPlaceSoundGapMs = 200.0;
    const float  kLabelMargin = 3.0f;
    const float  kMarkerSize = 12.0f;
    const float  kPi = 3.14159265358979f;

    // Indexed by RadialCommand value, so the order must match the enum.
    const char* const kCommandNames[] = {
        "Close Menu", "Set Waypoint Here", "Debug Teleport", "Move Here", "Move Here Using Roads", "Attack Here",
        "Spawn Rebel Dropship", "Spawn Legion Dropship", "Take Direct Control", "Destroy (Suicide)",
        "Spawn Rebel Hummer", "Spawn Legion Hummer",
    };

    // Linear search; -1 means the type cannot take orders.
    int32_t OrderableIndex(int32_t type)
    {
        for (int32_t i = 0; i < kOrderableTypes; ++i)
            if (kOrderableTypeTable[i] == type)
                return i;
        return -1;
    }

    bool IsOrderable(const CBaseEntity* entity)
    {
        return entity && entity->m_bSelected && OrderableIndex(entity->m_Type) >= 0;
    }

    // Also rewrites m_SelectedPerType as a side effect, which MoveFormation reads, so it must run
    // before any move.
    int32_t CountSelected()
    {
        int32_t total = 0;
        std::fill(std::begin(g_RadialMenu.m_SelectedPerType), std::end(g_RadialMenu.m_SelectedPerType), 0);
        for (CBaseEntity* entity : g_pEntities)
            if (IsOrderable(entity))
            {
                ++g_RadialMenu.m_SelectedPerType[OrderableIndex(entity->m_Type)];
                ++total;
            }
        return total;
    }

    int32_t GridCell(float coordinate)
    {
        const int32_t cell = static_cast<int32_t>((coordinate + kWorldHalfSize) / kTerrainCellSize);
        // Coordinates off the world's edge clamp to the first or last cell instead of indexing out
        // of the tables.
        return std::clamp(cell, 0, kTerrainSamples - 1);
    }

    bool IsOffline()
    {
        return !g_WorldRulesServices.m_pfnIsConnected();
    }

    int32_t PathMethod()
    {
        // Indoor and arena levels use path method 0 and every other level uses 1; the value is
        // passed straight to SetPath.
        return g_SavedWorldState.IsIndoorLevel || g_SavedWorldState.IsArenaLevel ? 0 : 1;
    }

    void Teleport(CBaseEntity& unit, const D3DXVECTOR3& target)
    {
        unit.SetPosition(target.x, target.y, target.z);
        // The path and order from before the jump are dropped, so the unit keeps nothing queued
        // from its old position.
        unit.FreePath();
        unit.m_LastInputTime = GetTimerTime();
        unit.ClearOrder();
    }

    // One unit to its place: a teleport always arrives, a path only when
    // one was found.
    bool SendUnit(CBaseEntity& unit, int32_t command, const D3DXVECTOR3& target, const D3DXVECTOR3& pathGoal)
    {
        if (command == RADIAL_DEBUG_TELEPORT)
        {
            Teleport(unit, target);
            return true;
        }
        // A teleport goes to target, while a path goes to pathGoal. In a formation, teleports
        // therefore land on their own slots, but paths all aim at the menu point.
        const uint8_t roads = command == RADIAL_MOVE_USING_ROADS ? 1 : 0;
        // SetPath returns -1 when no path was found, which counts as a failed move.
        return unit.SetPath(pathGoal, roads, PathMethod()) != -1;
    }

    int32_t MoveSingle(int32_t command)
    {
        const D3DXVECTOR3 point = g_RadialMenu.m_vPoint;
        bool moved = false;
        for (CBaseEntity* entity : g_pEntities)
            if (IsOrderable(entity) && SendUnit(*entity, command, point, point))
                moved = true;
        g_Console.Printf("    %d unit(s) moved", moved ? 1 : 0);
        return moved ? 1 : 0;
    }

    float SpacingOf(CBaseEntity& unit)
    {
        const float scale = unit.GetPhysicsType() == kPhysicsHuman ? kHumanScale : kModelScale;
        // The spacing is twice the scaled size; for example, a human of size 10 gives 0.405 × 10 ×
        // 2 = 8.1.
        return scale * unit.m_Size * 2.0f;
    }

    // Type by type, in rows of trunc(sqrt(count)) + 1 units.
    int32_t MoveFormation(int32_t command, int32_t total)
    {
        const D3DXVECTOR3 point = g_RadialMenu.m_vPoint;
        float offset = 0.0f;
        float depth = 0.0f;
        int32_t moved = 0;
        for (int32_t t = 0; t < kOrderableTypes; ++t)
        {
            const int32_t count = g_RadialMenu.m_SelectedPerType[t];
            // The row length is floor(sqrt(count)) + 1, with a count of 0 treated as 1. For
            // example, 4 units give rows of 3, and 1 unit gives 2.
            const float rowLength = std::floor(std::sqrt(static_cast<float>(std::max(count, 1)))) + 1.0f;
            float spacing = 0.0f;
            bool typeMoved = false;
            for (CBaseEntity* entity : g_pEntities)
            {
                if (!IsOrderable(entity) || entity->m_Type != kOrderableTypeTable[t])
                    continue;
                spacing = SpacingOf(*entity);
                // The offset grows before the target is computed, so the first unit stands one
                // spacing right of the point. The target is taken before the wrap test, so the
                // unit that fills a row still stands in it. With spacing 10 and 4 units, the
                // offsets are 10, 20 and 30; then the row wraps and the fourth unit stands at 10,
                // one row deeper.
                offset += spacing;
                // The height is always kGroundHeight, not the clicked point's height.
                const D3DXVECTOR3 target(point.x + offset, kGroundHeight, point.z + depth);
                if (offset >= rowLength * spacing)
                {
                    offset = 0.0f;
                    depth += spacing;
                }
                if (SendUnit(*entity, command, target, point))
                {
                    ++moved;
                    typeMoved = true;
                }
            }
            // Each type that moved at least one unit starts a new block, deeper by its last
            // spacing plus kRowGap. Otherwise the offset and depth carry into the next type.
            if (typeMoved)
            {
                offset = 0.0f;
                depth += spacing + kRowGap;
            }
        }
        g_Console.Printf("    %d unit(s) moved (%d succesful)", total, moved);
        return moved;
    }

    float LowestModelPoint(int32_t type)
    {
        // Falls back to 0 when the type has no loaded first model.
        if (type < 0 || type >= kMaxEntityModels || !pEntityModels[type][0])
            return 0.0f;
        return pEntityModels[type][0]->m_vBoxMin.y;
    }

    void SpawnVehicle(int32_t type, uint8_t team)
    {
        const D3DXVECTOR3 point = g_RadialMenu.m_vPoint;
        // Raises the spawn so the scaled bottom of the model's box meets the ground; a box bottom
        // of -20 gives 1523.5 + 4.5 = 1528.
        const float height = kGroundHeight - kModelScale * LowestModelPoint(type);
        CBaseEntity* entity = SpawnTeamEntity(-1, type, point.x, height, point.z, team, true);
        if (!entity)
        {
            g_Console.Printf("IssueRadialCommand::[No entity of type %d could be spawned]", type);
            return;
        }
        // Whole degrees from 0 to 359, kept in degrees in m_Heading and in radians in the
        // orientation matrix.
        const float heading = static_cast<float>(sys::rand() % 360);
        D3DXMatrixRotationY(&entity->m_matOrientation, heading * kPi / 180.0f);
        entity->m_Heading = heading;
        if (type == kDropshipType)
            entity->m_bOpen = true;
    }

    bool IsOfflineOnly(int32_t command)
    {
        switch (command)
        {
        case RADIAL_DEBUG_TELEPORT:
        case RADIAL_SPAWN_REBEL_DROPSHIP:
        case RADIAL_SPAWN_LEGION_DROPSHIP:
        case RADIAL_SPAWN_REBEL_HUMMER:
        case RADIAL_SPAWN_LEGION_HUMMER:
            return true;
        default:
            return false;
        }
    }

    // Carries out the command; true when it is an order to answer.
    bool CarryOut(int32_t command, int32_t total, int32_t* moved)
    {
        // Waypoint and attack return true but leave moved at 0, so AnswerOrder takes its fail
        // branch for them.
        switch (command)
        {
        case RADIAL_SET_WAYPOINT:
        case RADIAL_ATTACK_HERE:
            return true;
        case RADIAL_DEBUG_TELEPORT:
        case RADIAL_MOVE_HERE:
        case RADIAL_MOVE_USING_ROADS:
            *moved = total <= 1 ? MoveSingle(command) : MoveFormation(command, total);
            return true;
        case RADIAL_SPAWN_REBEL_DROPSHIP:
        case RADIAL_SPAWN_LEGION_DROPSHIP:
            // Rebel spawns get team 1 and Legion spawns get team 0; the same holds for hummers
            // below.
            SpawnVehicle(kDropshipType, command == RADIAL_SPAWN_REBEL_DROPSHIP ? 1 : 0);
            return false;
        case RADIAL_SPAWN_REBEL_HUMMER:
        case RADIAL_SPAWN_LEGION_HUMMER:
            SpawnVehicle(kHummerType, command == RADIAL_SPAWN_REBEL_HUMMER ? 1 : 0);
            return false;
        default:
            return false;
        }
    }

    void AnswerOrder(int32_t moved, double now)
    {
        // The two cues are throttled independently, and the voice-over plays only alongside a
        // place cue.
        if (moved == 0)
        {
            if (now - g_RadialMenu.m_LastFailSound >= kFailSoundGapMs)
            {
                g_WorldRulesServices.m_pfnPlayCue("RTS_Order_Fail");
                g_RadialMenu.m_LastFailSound = now;
            }
            return;
        }
        if (now - g_RadialMenu.m_LastPlaceSound >= kPlaceSoundGapMs)
        {
            g_WorldRulesServices.m_pfnPlayCue("RTS_Order_Place");
            g_RadialMenu.m_LastPlaceSound = now;
            g_WorldRulesServices.m_pfnPlayVoiceOver(g_LocalTeam);
        }
    }

    // The menu's point on the screen; false when it lies behind the camera.
    bool ProjectPoint(D3DXVECTOR3* screen)
    {
        IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
        if (!device)
            return false;
        D3DVIEWPORT9 viewport;
        if (FAILED(device->GetViewport(&viewport)))
            return false;
        D3DXMATRIX world = IdentityMatrix();
        D3DXVec3Project(screen, &g_RadialMenu.m_vPoint, &viewport, &g_matProjection, &g_matView, &world);
        // Depth outside 0 to 1 means the point is behind the camera or beyond the far plane.
        return screen->z >= 0.0f && screen->z <= 1.0f;
    }

    D3DCOLOR LabelColour(bool highlighted)
    {
        // Team 1 is drawn in reds and every other team in blues; a highlighted label takes the
        // lighter shade.
        const bool red = g_LocalTeam == 1;
        if (highlighted)
            return red ? D3DCOLOR_ARGB(255, 255, 220, 160) : D3DCOLOR_ARGB(255, 160, 220, 255);
        return red ? D3DCOLOR_ARGB(255, 220, 60, 40) : D3DCOLOR_ARGB(255, 40, 120, 220);
    }

    // Draws the labels and takes the click; true when a command was issued.
    bool UpdateLabels(const D3DXVECTOR3& centre, float t, bool drawOnly, bool click)
    {
        CD3DFont* font = g_Engine.m_GUI.labelFont;
        const float mouseX = g_Engine.m_GUI.lastMouseX;
        const float mouseY = g_Engine.m_GUI.lastMouseY;
        const int32_t count = g_RadialMenu.m_CommandCount;
        for (int32_t k = 0; k < count; ++k)
        {
            char label[96];
            snprintf(label, sizeof(label), "[ %d ] %s", k + 1, GetRadialCommandName(g_RadialMenu.m_Commands[k]));
            // Without a font, the size falls back to 7 pixels per character by 14 pixels.
            int width = static_cast<int>(strlen(label)) * 7;
            int height = 14;
            if (font)
                font->GetTextExtent(label, &width, &height);
            // Labels spread evenly around an ellipse, and label 0, always Close Menu, sits to the
            // right of the centre. The radius scales with t from 0 to full. With 4 labels, label 1
            // at angle π/2 sits below the centre, at a larger screen y.
            const float angle = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(count);
            const float x = centre.x + std::cos(angle) * width * 1.25f * t - width / 2.0f;
            const float y = centre.y + std::sin(angle) * height * 2.5f * t - height / 2.0f;
            // The hit box reaches kLabelMargin pixels beyond the label on every side.
            const bool inside = mouseX >= x - kLabelMargin && mouseX <= x + width + kLabelMargin &&
                                mouseY >= y - kLabelMargin && mouseY <= y + height + kLabelMargin;
            if (font)
                font->DrawText(x, y, LabelColour(g_RadialMenu.m_Highlighted == k), label);
            if (!inside || drawOnly)
                continue;
            g_RadialMenu.m_Highlighted = k;
            // The highlight cue plays only when the highlight moves to a new label and the menu is
            // fully open.
            if (k != g_RadialMenu.m_PreviousHighlighted && t >= 1.0f)
                g_WorldRulesServices.m_pfnPlayCue("Radial_Menu_Highlight");
            if (click)
            {
                g_WorldRulesServices.m_pfnPlayCue("Radial_Menu_Select_Close");
                // IssueRadialCommand resets the menu, so the loop returns at once instead of
                // reading the cleared list.
                IssueRadialCommand(g_RadialMenu.m_Commands[k]);
                return true;
            }
        }
        if (font)
            font->DrawText(centre.x - kMarkerSize / 2.0f, centre.y - kMarkerSize / 2.0f, LabelColour(true), "+");
        return false;
    }
}

const char* GetRadialCommandName(int32_t command)
{
    // Any number outside the 12 names, negative ones included, gets the generic text.
    if (command < 0 || command >= static_cast<int32_t>(sizeof(kCommandNames) / sizeof(kCommandNames[0])))
        return "Radial Command";
    return kCommandNames[command];
}

bool AddRadialCommand(int32_t command)
{
    if (g_RadialMenu.m_CommandCount >= kMaxRadialCommands)
    {
        g_Console.Printf("AddRadialCommand::[The menu is full; command %d left out]", command);
        return false;
    }
    g_RadialMenu.m_Commands[g_RadialMenu.m_CommandCount++] = command;
    return true;
}

void ResetRadialMenu()
{
    // The three timestamps are saved so the sound throttles and the last command time survive the
    // reset.
    const double lastCommand = g_RadialMenu.m_LastCommandTime;
    const double lastFail = g_RadialMenu.m_LastFailSound;
    const double lastPlace = g_RadialMenu.m_LastPlaceSound;
    g_RadialMenu = RadialMenuState{};
    g_RadialMenu.m_vPoint = D3DXVECTOR3(-9999.0f, -9999.0f, -9999.0f);
    g_RadialMenu.m_Target = -1;
    g_RadialMenu.m_Highlighted = -1;
    g_RadialMenu.m_PreviousHighlighted = -1;
    g_RadialMenu.m_LastCommandTime = lastCommand;
    g_RadialMenu.m_LastFailSound = lastFail;
    g_RadialMenu.m_LastPlaceSound = lastPlace;
    g_RadialMenu.m_bMouseWasDown = 1;   // a press still held from before needs a release first
}

void OpenRadialMenu(float x, float y, float z, int32_t target)
{
    // Resetting first leaves RADIAL_CLOSE_MENU as the first entry, so it always sits at angle 0.
    ResetRadialMenu();
    g_WorldRulesServices.m_pfnPlayCue("Radial_Menu_Open");
    g_RadialMenu.m_bOpen = 1;
    g_RadialMenu.m_OpenTime = GetTimerTime();
    g_RadialMenu.m_vPoint = D3DXVECTOR3(x, y, z);
    g_RadialMenu.m_Target = target;
    AddRadialCommand(RADIAL_CLOSE_MENU);
    const int32_t total = CountSelected();
    // Cells are indexed row by row, with x choosing the row; the same index reads both terrain
    // tables.
    const int32_t cell = GridCell(x) * kTerrainSamples + GridCell(z);
    const bool offline = IsOffline();
    // A clicked unit takes precedence over the selection. With nothing selected while connected,
    // only Close Menu is offered.
    if (target >= 0)
    {
        AddRadialCommand(RADIAL_TAKE_DIRECT_CONTROL);
        AddRadialCommand(RADIAL_DESTROY);
    }
    else if (total >= 1)
    {
        AddRadialCommand(RADIAL_SET_WAYPOINT);
        if (offline)
            AddRadialCommand(RADIAL_DEBUG_TELEPORT);
        // A 0 in a table means the cell is free for that kind of move.
        if (g_WalkableTable[cell] == 0)
            AddRadialCommand(RADIAL_MOVE_HERE);
        if (g_RoadTable[cell] == 0)
            AddRadialCommand(RADIAL_MOVE_USING_ROADS);
    }
    else if (offline)
    {
        AddRadialCommand(RADIAL_SPAWN_REBEL_DROPSHIP);
        AddRadialCommand(RADIAL_SPAWN_LEGION_DROPSHIP);
        AddRadialCommand(RADIAL_SPAWN_REBEL_HUMMER);
        AddRadialCommand(RADIAL_SPAWN_LEGION_HUMMER);
    }
}

void UpdateRadialMenu(bool drawOnly)
{
    if (!g_RadialMenu.m_bOpen)
        return;
    const double now = GetTimerTime();
    // t runs from 0 to 1 over the opening; for example, 125 ms after opening it is 0.5.
    const float t = static_cast<float>(std::clamp((now - g_RadialMenu.m_OpenTime) / kRadialOpeningMs, 0.0, 1.0));
    // DirectInput sets the high bit of a button byte while it is held.
    const bool down = (g_Engine.m_DirectInput.m_MouseState.buttons[0] & 0x80) != 0;
    // A click is only the frame the press begins, and only once the menu is fully open.
    const bool click = down && !g_RadialMenu.m_bMouseWasDown && t >= 1.0f;
    g_RadialMenu.m_bMouseWasDown = down ? 1 : 0;
    const int32_t target = g_RadialMenu.m_Target;
    // With a target, the menu's point follows the entity each frame for as long as its slot is
    // filled.
    if (target >= 0 && target < kMaxEntities && g_pEntities[target])
        g_RadialMenu.m_vPoint = g_pEntities[target]->m_vPosition;
    if (!drawOnly)
    {
        // Passes with drawOnly set leave the highlight state untouched.
        g_RadialMenu.m_PreviousHighlighted = g_RadialMenu.m_Highlighted;
        g_RadialMenu.m_Highlighted = -1;
    }
    D3DXVECTOR3 centre;
    // When the point is off screen, no labels are drawn, and a click then falls through and closes
    // the menu.
    if (ProjectPoint(&centre) && UpdateLabels(centre, t, drawOnly, click))
        return;
    if (click && !drawOnly)
    {
        ResetRadialMenu();
        g_RadialMenu.m_LastCommandTime = now;
    }
}

void IssueRadialCommand(int32_t command)
{
    const double now = GetTimerTime();
    const int32_t total = CountSelected();
    int32_t moved = 0;
    bool acknowledged = false;
    // A command refused while connected still closes the menu but plays no cue.
    if (IsOfflineOnly(command) && !IsOffline())
        g_Console.Printf("IssueRadialCommand::['%s' is not available while connected]", GetRadialCommandName(command));
    else
        acknowledged = CarryOut(command, total, &moved);
    // The reset keeps the sound timestamps, which AnswerOrder reads and updates afterwards.
    ResetRadialMenu();
    g_RadialMenu.m_LastCommandTime = now;
    if (acknowledged)
        AnswerOrder(moved, now);
}
