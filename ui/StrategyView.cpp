/*
 * Drives the strategy view each frame. UpdateRTSSelection stops for game screens, menus, a
 * controlled unit, spectating and chat; otherwise it turns and lowers the shared camera, runs the
 * developer keys, places the camera with a pitch that depends on height, clamps the view and
 * updates the selection. All world access goes through g_StrategyServices: the selection is read
 * back per slot with m_pfnGetUnit and written with m_pfnSetSelected. File-scope state keeps the
 * drag start, the zoom, the carried entity and the throttling timestamps from frame to frame.
 */
#include "ui/StrategyView.h"

#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "platform/d3d9/D3DXMath.h"
#include "ui/BuyMenu.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"
#include "ui/GUIFrame.h"
#include "ui/GUIFrameServices.h"
#include "ui/GameHUDServices.h"
#include "ui/HUDDrawing.h"
#include "ui/StrategyServices.h"
#include "ui/WorldLabels.h"
#include "world/WorldPicking.h"

#include <algorithm>
#include <cmath>

uint8_t     g_bSelectionDrag = 0;
D3DXVECTOR2 g_vSelectionStart(0.0f, 0.0f);
uint8_t     g_bCameraTurning = 0;
float       g_fStrategyZoom = 1.0f;
int32_t     g_iHeldEntity = -1;
uint8_t     g_bHoldingEntity = 0;
int32_t     g_iOrderMode = kNoOrderMode;
int32_t     g_iOwnedBySlotZero = 0;

namespace
{
    // The high bit of a DirectInput key or button byte, set while it is pressed.
    const uint8_t  kHeld = 0x80;
    // Bounds on a frame step in seconds. The first call, made while g_dPreviousCallMs is zero, and
    // any long gap both clamp to 0.1 s, so the camera does not jump.
    const double   kMaxStep = 0.1;
    const double   kMinStep = 0.0000001;
    const double   kRadialQuietMs = 250.0;
    const double   kOrderFailGapMs = 300.0;
    const float    kTurnRate = 0.35f;
    const float    kWheelRate = 0.025f;
    const uint16_t kPadA = 0x1000;
    const int32_t  kControlPointType = 3;
    const int32_t  kStateDead = 6;

    double  g_dPreviousCallMs = 0.0;
    // These start far in the past, so the first toggle and the first developer key pass their 250
    // ms gaps at once.
    double  g_dLastToggleMs = -1.0e9;
    double  g_dLastDeveloperKeyMs = -1.0e9;
    // m_pfnCarryEntity compares this id each frame to notice a slot that now holds another entity.
    int32_t g_iHeldUniqueId = -1;

    bool KeyHeld(const CGameEngine& engine, uint8_t key) { return (engine.m_DirectInput.m_KeyState[key] & kHeld) != 0; }
    bool ButtonHeld(const CGameEngine& engine, int button)
    {
        return (engine.m_DirectInput.m_MouseState.buttons[button] & kHeld) != 0;
    }

    POINT Cursor()
    {
        POINT cursor = { 0, 0 };
        g_GUIFrameServices.m_pfnGetCursor(&cursor);
        return cursor;
    }

    bool StopsBeforeInput(CGameEngine& engine)
    {
        return g_GameHUDServices.m_pfnIsGameScreen() || engine.m_GUI.menuScreen || gv_freelook > 0.0f ||
               engine.m_Console.m_Visible;
    }

    // The cursor is recentred on every turning frame so that mouse deltas keep arriving; an lX of
    // 10 turns the yaw by -3.5 degrees.
    void TurnCamera(CGameEngine& engine)
    {
        if (g_StrategyServices.m_pfnIsCameraFlying() || ButtonHeld(engine, 2))
        {
            g_bCameraTurning = 1;
            engine.RecenterCursor();
            const MouseState& mouse = engine.m_DirectInput.m_MouseState;
            g_StrategyServices.m_pfnTurnCamera(-static_cast<float>(mouse.lX) * kTurnRate,
                                               -static_cast<float>(mouse.lY) * kTurnRate);
        }
        else
            g_bCameraTurning = 0;
    }

    void ZoomCamera(CGameEngine& engine, float speed, bool editor)
    {
        if (KeyHeld(engine, DIK_MINUS))
            g_fStrategyZoom = 1.0f;
        if (KeyHeld(engine, DIK_EQUALS))
            g_fStrategyZoom = 3.5f;
        // One wheel notch reports 120, which moves the camera by speed * 0.025 * 120 = speed * 3
        // units.
        const int32_t wheel = engine.m_DirectInput.m_MouseState.lZ;
        if (wheel == 0)
            return;
        // In the editor the wheel acts only while the cursor is in the top-left quarter, for
        // example below 960 by 540 on a 1920 by 1080 screen.
        if (editor)
        {
            const POINT cursor = Cursor();
            const HUDScreen screen = GetHUDScreen();
            if (cursor.x >= screen.W / 2 || cursor.y >= screen.H / 2)
                return;
        }
        // The view's y grows, so the camera (its negation) comes down.
        g_StrategyServices.m_pfnLowerCamera(speed * kWheelRate * static_cast<float>(wheel));
    }

    void DropHeldEntity()
    {
        g_iHeldEntity = -1;
        g_iHeldUniqueId = -1;
        g_bHoldingEntity = 0;
    }

    // B held carries the entity under the cursor; the slot is checked every
    // frame, because the entity may be removed and its slot given to another.
    void CarryWithB(CGameEngine& engine, const D3DXVECTOR3& point)
    {
        if (!KeyHeld(engine, DIK_B))
            return DropHeldEntity();
        // On the first frame with B held, the entity under the cursor is taken and its unique id
        // stored. If nothing is under the cursor, the next frame tries again.
        if (!g_bHoldingEntity)
        {
            StrategyUnit unit = {};
            const int32_t slot = g_CursorPick.m_Entity;
            if (slot < 0 || !g_StrategyServices.m_pfnGetUnit(slot, &unit))
                return;
            g_iHeldEntity = slot;
            g_iHeldUniqueId = unit.uniqueId;
            g_bHoldingEntity = 1;
        }
        // A failed carry, from an empty or reused slot, clears the hold, so the next frame with B
        // still held picks a new entity.
        if (!g_StrategyServices.m_pfnCarryEntity(g_iHeldEntity, g_iHeldUniqueId, point))
            DropHeldEntity();
    }

    bool DeveloperKeysAllowed(CGameEngine& engine)
    {
        return !g_GameHUDServices.m_pfnIsConnected() && !engine.m_Paused && g_GameHUDServices.m_pfnLocalTeam() != -1 &&
               !g_GameHUDServices.m_pfnIsGameScreen() && g_CursorPick.m_vPoint.y != kPickNoPoint &&
               gv_dev_mode >= 1.0f;
    }

    int SpawnKeyHeld(const CGameEngine& engine)
    {
        static const uint8_t kKeys[] = { DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6 };
        for (int i = 0; i < 6; ++i)
            if (KeyHeld(engine, kKeys[i]))
                return i + 1;
        return 0;
    }

    void RunDeveloperKeys(CGameEngine& engine, bool editor, double now)
    {
        if (!DeveloperKeysAllowed(engine))
            return DropHeldEntity();
        const D3DXVECTOR3 point = g_CursorPick.m_vPoint;
        // Carrying runs on every allowed frame; only the one-shot keys below wait for the 250 ms
        // throttle.
        CarryWithB(engine, point);
        if (now - g_dLastDeveloperKeyMs <= kDeveloperKeyMs)
            return;
        const int spawnKey = SpawnKeyHeld(engine);
        // E takes priority over Delete, and Delete over the spawn keys, so one action runs per
        // throttle window.
        if (KeyHeld(engine, DIK_E))
        {
            // There is no scorch in the editor, and none below 5 units above the water: with water
            // at 100 the point needs a y of 105 or more.
            const bool scorch =
                !editor && point.y >= static_cast<float>(g_StrategyServices.m_pfnWaterLevel()) + 5.0f;
            g_StrategyServices.m_pfnScorchAndExplode(point, scorch);
        }
        else if (KeyHeld(engine, DIK_DELETE))
        {
            const int32_t building = g_GameHUDServices.m_pfnBuildingUnderCursor();
            if (building >= 0)
                g_StrategyServices.m_pfnRemoveEntity(building);
        }
        else if (spawnKey != 0)
            g_StrategyServices.m_pfnSpawnTestUnit(spawnKey, point);
        else
            return;
        // The stamp moves only when an action ran, so frames with no key held leave the next press
        // unthrottled.
        g_dLastDeveloperKeyMs = now;
    }

    bool SelectionButtonHeld(CGameEngine& engine, double now)
    {
        // The radial menu being open, and the 250 ms after its last command, block selection, so
        // the click that chose a command does not also select.
        const bool pressed = ButtonHeld(engine, 0) || engine.m_DirectInput.IsPadButtonDown(kPadA);
        return pressed && !g_GameHUDServices.m_pfnIsRadialMenuOpen() &&
               now - g_StrategyServices.m_pfnRadialLastCommandMs() > kRadialQuietMs;
    }

    bool MayTakeUnit(const StrategyUnit& unit, int localTeam)
    {
        return static_cast<int>(unit.team) == localTeam && unit.state != kStateDead && IsAlliedTeam(unit.ownerSlot);
    }

    void TakeUnitUnderCursor(int localTeam, bool additive, double now)
    {
        const int32_t slot = g_CursorPick.m_Unit;
        StrategyUnit unit = {};
        if (slot < 0 || !g_StrategyServices.m_pfnGetUnit(slot, &unit) || !MayTakeUnit(unit, localTeam))
            return;
        if (!additive)
            return g_StrategyServices.m_pfnSetSelected(slot, true);
        // Additive clicks toggle at most once per 250 ms, so a held button does not flip the unit
        // every frame.
        if (now - g_dLastToggleMs <= kSelectionToggleMs)
            return;
        g_dLastToggleMs = now;
        g_StrategyServices.m_pfnSetSelected(slot, !unit.selected);
    }

    void UpdateSelection(CGameEngine& engine, double now)
    {
        if (!SelectionButtonHeld(engine, now))
        {
            g_bSelectionDrag = 0;
            return;
        }
        const bool additive = IsActionKeyDown(KEY_ACTION_ADD_TO_SELECTION);
        const int localTeam = g_GameHUDServices.m_pfnLocalTeam();
        const int before = CountSelectedUnits();
        const POINT cursor = Cursor();
        const D3DXVECTOR2 at(static_cast<float>(cursor.x), static_cast<float>(cursor.y));
        // A press on empty ground without the add key starts a drag and clears the selection; with
        // the add key held it does nothing.
        if (!g_bSelectionDrag && g_CursorPick.m_Unit < 0)
        {
            if (!additive)
            {
                g_bSelectionDrag = 1;
                g_vSelectionStart = at;
                ClearSelection();
            }
        }
        else
        {
            // During a drag the rectangle is rebuilt each frame, so shrinking it deselects units.
            // With the add key held the rectangle adds to the existing selection instead.
            if (!additive)
                ClearSelection();
            if (g_bSelectionDrag)
                SelectInRectangle(g_vSelectionStart, at, localTeam);
            else
                TakeUnitUnderCursor(localTeam, additive, now);
        }
        // The counts before and after choose the cue; a rebuilt rectangle with an unchanged count
        // prints nothing and plays nothing.
        const int after = CountSelectedUnits();
        if (after != before)
            engine.m_Console.Printf("CGUI::[Selected units: %d]", after);
        if (after > before)
            g_GameHUDServices.m_pfnPlayCue("RTS_Select_Unit");
        else if (after < before)
            g_GameHUDServices.m_pfnPlayCue("RTS_Unselect_Unit");
    }

    bool InRectangle(const D3DXVECTOR2& a, const D3DXVECTOR2& b, float x, float y)
    {
        return x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
               y <= std::max(a.y, b.y);
    }
}

float StrategyCameraSpeed(float viewY, double dt, bool fast)
{
    // At viewY -2523.5, h is 1000, so the speed is 252 * dt * gv_camera_move_speed * 100. At dt
    // 0.016 and speed 1 that is 403.2, or 806.4 when fast, before the cap.
    const float h = std::fabs(viewY) - kStrategyBaseLevel;
    float speed = (h * 0.25f + 2.0f) * static_cast<float>(dt) * gv_camera_move_speed * 100.0f;
    if (fast)
        speed *= 2.0f;
    return std::min(speed, gv_max_camera_move_speed);
}

float StrategyPitch(float viewY)
{
    const float h = std::fabs(viewY) - kStrategyBaseLevel;
    // At h 50 the pitch is -10 degrees; from h 100 upward it stays at -40.
    return std::max(-0.004f * h * h, -40.0f);
}

void ClampStrategyView(D3DXVECTOR3* view)
{
    // The camera stays between 1.25 and 5476.5 units above the base level.
    view->y = std::clamp(view->y, kStrategyLowestView, kStrategyHighestView);
    view->x = std::clamp(view->x, -kStrategyViewBound, kStrategyViewBound);
    view->z = std::clamp(view->z, -kStrategyViewBound, kStrategyViewBound);
}

bool IsRectangleCandidate(const StrategyUnit& unit, int localTeam)
{
    return static_cast<int>(unit.team) == localTeam && unit.type != kControlPointType && unit.physics != 0 &&
           unit.physics != 1 && unit.state != kStateDead && IsAlliedTeam(unit.ownerSlot) && !unit.seated;
}

int SelectInRectangle(const D3DXVECTOR2& a, const D3DXVECTOR2& b, int localTeam)
{
    const D3DXMATRIX identity = IdentityMatrix();
    const bool headset = gv_use_oculus_vr >= 1.0f;
    int selected = 0;
    // Walks all 1024 slots and projects each candidate with the GUI viewport and the current
    // projection and view, using an identity world matrix.
    for (int32_t slot = 0; slot < kStrategySlots; ++slot)
    {
        StrategyUnit unit;
        if (!g_StrategyServices.m_pfnGetUnit(slot, &unit) || !IsRectangleCandidate(unit, localTeam))
            continue;
        D3DXVECTOR3 screen;
        D3DXVec3Project(&screen, &unit.position, &g_GUIViewport, &g_matProjection, &g_matView, &identity);
        // With gv_use_oculus_vr set, the projected x is halved before the rectangle test.
        if (headset)
            screen.x *= 0.5f;
        // A unit behind the eye projects mirrored into the screen, where it
        // is not seen: its depth lies outside the viewport's range.
        if (screen.z < g_GUIViewport.MinZ || screen.z > g_GUIViewport.MaxZ)
            continue;
        if (!InRectangle(a, b, screen.x, screen.y))
            continue;
        // Units that are already selected are set again and counted; nothing is deselected here.
        g_StrategyServices.m_pfnSetSelected(slot, true);
        ++selected;
    }
    return selected;
}

int CountSelectedUnits()
{
    int count = 0;
    for (int32_t slot = 0; slot < kStrategySlots; ++slot)
    {
        StrategyUnit unit;
        if (g_StrategyServices.m_pfnGetUnit(slot, &unit) && unit.selected)
            ++count;
    }
    return count;
}

void ClearSelection()
{
    for (int32_t slot = 0; slot < kStrategySlots; ++slot)
    {
        StrategyUnit unit;
        if (g_StrategyServices.m_pfnGetUnit(slot, &unit) && unit.selected)
            g_StrategyServices.m_pfnSetSelected(slot, false);
    }
}

void UpdateRTSSelection(CGameEngine& engine)
{
    if (StopsBeforeInput(engine))
        return;
    const double now = GetTimerTime();
    // A 16 ms gap gives a dt of 0.016. The time is stored only after the first gate, so the first
    // frame after a menu clamps its step to 0.1.
    const double dt = std::clamp((now - g_dPreviousCallMs) / 1000.0, kMinStep, kMaxStep);
    g_dPreviousCallMs = now;
    const bool editor = g_GUIFrameServices.m_pfnIsWorldEditorActive();
    // Outside the editor any open GUI window stops the view; in the editor open windows do not.
    if (!editor && engine.m_GUI.openCount > 0)
        return;
    // A true return means the controlled unit took this frame's input, so the camera and selection
    // stay still.
    if (g_StrategyServices.m_pfnForwardControlledInput())
        return;

    g_StrategyServices.m_pfnClearFiringRecoil();
    g_bBuyMenuOpen = 0;
    if (g_GameHUDServices.m_pfnIsSpectating() || chatInputOpen)
        return;
    g_iOrderMode = kNoOrderMode;
    const float speed =
        StrategyCameraSpeed(engine.m_vViewPosition.y, dt, IsActionKeyDown(KEY_ACTION_CAMERA_FAST_MODIFIER));
    TurnCamera(engine);
    ZoomCamera(engine, speed, editor);
    RunDeveloperKeys(engine, editor, now);

    // The camera is placed with the pitch for the current height, and the clamp then keeps the
    // view position inside the box.
    g_StrategyServices.m_pfnPlaceCamera(StrategyPitch(engine.m_vViewPosition.y));
    ClampStrategyView(&engine.m_vViewPosition);

    // Selection runs only outside the editor and only while the game is unpaused.
    if (!editor && !engine.m_Paused)
        UpdateSelection(engine, now);
}

bool IsEditorFlagClear()
{
    return !g_GUIFrameServices.m_pfnIsWorldEditorActive();
}

bool IsTargetedRadialCommand(int32_t command)
{
    static const int32_t kTargeted[] = { 13, 11, 10, 12, 4, 5, 9 };
    return std::find(std::begin(kTargeted), std::end(kTargeted), command) != std::end(kTargeted);
}

int32_t CountOwnedBySlotZero()
{
    int32_t count = 0;
    for (int32_t slot = 0; slot < kStrategySlots; ++slot)
    {
        StrategyUnit unit;
        if (g_StrategyServices.m_pfnGetUnit(slot, &unit) && unit.ownerSlot == 0)
            ++count;
    }
    g_iOwnedBySlotZero = count;
    return count;
}

void SetOrderModeFromCommand(int32_t command)
{
    // The order mode changes only while the world editor is active.
    if (IsEditorFlagClear())
        return;
    if (command == 0 || command == 1 || command == 4 || command == 8)
    {
        g_iOrderMode = command;
        return;
    }
    // Commands 3 and 9 to 12 take the failure path; any other number leaves the mode as it was.
    if (command != 3 && (command < 9 || command > 12))
        return;
    const double now = GetTimerTime();
    double* stamp = g_StrategyServices.m_pfnOrderFailStamp();
    // The stamp is shared with the radial menu's orders, so the fail cue plays at most once per
    // 300 ms across both. The mode resets either way.
    if (now - *stamp > kOrderFailGapMs)
    {
        *stamp = now;
        g_GameHUDServices.m_pfnPlayCue("RTS_Order_Fail");
    }
    g_iOrderMode = kNoOrderMode;
}
