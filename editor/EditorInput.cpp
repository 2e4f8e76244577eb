/*
 * Runs the world editor's input for one frame: reads the devices and the frame timing, handles
 * Escape, the console key and F5 screenshots, then the tools. UseEditorTools resolves the cursor
 * pick, dispatches the current tool when the cursor is free of the GUI, and drives the trigger-box
 * placement, a three-click state machine in g_TriggerBoxPlacement kept while B is held.
 * HandleEditorInput fixes the order: devices, keys, tools, GUI mouse input, then the orthographic
 * pick.
 */
#include "editor/EditorInput.h"

#include "editor/EditorTools.h"
#include "editor/EditorViewports.h"
#include "editor/WorldEditor.h"
#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "engine/EngineTimer.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"
#include "platform/system/Window.h"
#include "ui/GUI.h"
#include "ui/MenuActions.h"
#include "ui/ScreenMessages.h"
#include "world/WorldPicking.h"
#include "world/WorldTriggers.h"

#include <cmath>
#include <cstdio>

// Step -1 means no placement in progress; the last click starts far in the past, so the first
// click always passes the click spacing.
TriggerBoxPlacement g_TriggerBoxPlacement = { -1, D3DXVECTOR3(0.0f, 0.0f, 0.0f), OrientedBox(), -1.0e9 };

namespace
{
    // The editor's frame seconds are capped at 40 ms; the frame step counts units of 33.33 ms, so
    // 66.7 ms elapsed gives 2.0.
    const double kFrameCapMs = 40.0;
    const double kFrameUnitMs = 33.333332;
    const double kConsoleRepeatMs = 125.0;
    const DWORD  kScreenshotSleepMs = 100;
    const char   kScreenshotFormat[] = "data\\screenshots\\WorldEditor_Screenshot%d";
    const char*  kScreenshotExtensions[] = { "bmp", "png", "jpg" };

    // Time of the previous device read; at 0 the first frame's elapsed is the whole timer time.
    double g_LastInputMs = 0.0;
    double g_EditorFrameSeconds = 0.0;

    bool KeyHeld(const CGameEngine& engine, int key)
    {
        // A key is held when its DirectInput state byte has the high bit set.
        return (engine.m_DirectInput.m_KeyState[key] & 0x80) != 0;
    }

    void ReadDevices(CGameEngine& engine, double now)
    {
        const double elapsed = now - g_LastInputMs;
        g_EditorFrameSeconds = (elapsed < kFrameCapMs ? elapsed : kFrameCapMs) / 1000.0;
        engine.m_DirectInput.ReadKeyboard();
        engine.m_DirectInput.ReadMouse();
        engine.m_DirectInput.ReadJoystick();
        engine.m_DirectInput.UpdateCursorAndPads();
        // The frame step is not capped: 100 ms elapsed gives 0.04 s but a step of 3.0.
        g_FrameStep = elapsed / kFrameUnitMs;
        g_LastInputMs = now;
        engine.m_bCursorVisible = true;
    }

    // Only opens the console, never closes it. A request within 125 ms of the last toggle is
    // ignored, and the toggle time is stamped only when the console was hidden.
    void OpenConsole(CGameEngine& engine, double now)
    {
        if (now - engine.m_Console.m_ToggleTime < kConsoleRepeatMs)
            return;
        if (!engine.m_Console.m_Visible)
            engine.m_Console.m_ToggleTime = now;
        engine.m_Console.m_Visible = true;
    }

    void TakeScreenshot(CGameEngine& engine)
    {
        // Runs every frame F5 is held; each shot also blocks the main thread for 100 ms.
        const int number = NextEditorScreenshotNumber();
        if (number < 0)
        {
            g_Console.Printf("WorldEditor::[No free screenshot number below %d; no screenshot taken]",
                             kMaxScreenshotNumber);
            return;
        }
        char path[128];
        snprintf(path, sizeof(path), kScreenshotFormat, number);
        sys::CreateDirectories("data\\screenshots");
        engine.m_D3D.SaveScreenshot(path);
        Sleep(kScreenshotSleepMs);
    }

    bool OverWindow(const CGameEngine& engine, const POINT& cursor)
    {
        return !engine.m_GUI.IsPointOutsideWindows(static_cast<float>(cursor.x), static_cast<float>(cursor.y));
    }

    bool MayDispatchTool(const CGameEngine& engine, const POINT& cursor)
    {
        // The tool runs only when the cursor is off panel buttons and GUI windows, no GUI
        // selection or window drag is active, and the cursor is below the client area's top 18
        // rows.
        return !g_EditorViews.cursorOverPanelButton && !OverWindow(engine, cursor) && !engine.m_GUI.selecting &&
               cursor.y > 18 && !engine.m_GUI.draggingWindow;
    }

    void DispatchTool()
    {
        switch (editorTool)
        {
        case EDITOR_TOOL_NONE:
        // No tool behaves as the entity tool; tools not listed do nothing here.
        case EDITOR_TOOL_ENTITY: UpdateEditorEntityTool(false); break;
        case EDITOR_TOOL_TERRAIN: UpdateTerrainBrush(); break;
        case EDITOR_TOOL_FOLIAGE_ADD:
        case EDITOR_TOOL_FOLIAGE_REMOVE: UpdateFoliageBrush(); break;
        case EDITOR_TOOL_PATHFINDING: UpdateNavigationTestTool(); break;
        default: break;
        }
    }

    // The box between the first corner and p on the ground, whichever way
    // it was dragged, one unit beyond the corners on x and z.
    void SpanGround(TriggerBoxPlacement* t, const D3DXVECTOR3& p)
    {
        const D3DXVECTOR3& f = t->firstCorner;
        D3DXMatrixIdentity(&t->box.transform);
        t->box.transform.m[3][0] = f.x + (p.x - f.x) / 2.0f;
        t->box.transform.m[3][1] = f.y;
        t->box.transform.m[3][2] = f.z + (p.z - f.z) / 2.0f;
        // First corner (0, y, 0) and cursor (10, y, -4) give centre (5, y, -2) and half extents
        // (6, 1, 3).
        t->box.halfExtents = D3DXVECTOR3(std::fabs(p.x - f.x) / 2.0f + 1.0f, 1.0f, std::fabs(p.z - f.z) / 2.0f + 1.0f);
    }

    void SpanHeight(TriggerBoxPlacement* t, const D3DXVECTOR3& p)
    {
        const D3DXVECTOR3& f = t->firstCorner;
        // The mean of the three half differences: (10, 6, -4) gives (5 + 3 + 2) / 3 ≈ 3.33.
        t->box.halfExtents.y =
            (std::fabs(p.x - f.x) / 2.0f + std::fabs(p.y - f.y) / 2.0f + std::fabs(p.z - f.z) / 2.0f) / 3.0f;
    }

    // The first click places a unit box at the point and centres the editor cameras on it; the
    // second fixes the footprint; the third adds the trigger, named by the next count, resets to
    // step -1 and alone returns true.
    bool AcceptClick(TriggerBoxPlacement* t, const D3DXVECTOR3& p)
    {
        if (t->step == -1)
        {
            D3DXMatrixIdentity(&t->box.transform);
            t->box.transform.m[3][0] = p.x;
            t->box.transform.m[3][1] = p.y;
            t->box.transform.m[3][2] = p.z;
            t->box.halfExtents = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
            t->firstCorner = p;
            SetEditorViewCameras(true, p.x, p.y, p.z, 0.5f);
            t->step = 0;
            ShowScreenMessage("Place XZ Axis", kEditorMessageMs);
            return false;
        }
        if (t->step == 0)
        {
            t->step = 1;
            ShowScreenMessage("Place Y Axis", kEditorMessageMs);
            return false;
        }
        char name[32];
        snprintf(name, sizeof(name), "Trigger_%d", GetWorldTriggerCount() + 1);
        AddWorldTrigger(InitWorldTrigger(name, t->box.transform, t->box.halfExtents));
        char added[64];
        snprintf(added, sizeof(added), "Added gameplay trigger %d to world.", GetWorldTriggerCount());
        g_Console.Printf("%s", added);
        ShowScreenMessage(added, kEditorMessageMs);
        g_Engine.m_XAudio.PlayCue("Editor_PlaceEntity");
        t->step = -1;
        return true;
    }
}

// Releasing B cancels any placement; while held the tool becomes the trigger-box tool. The click
// flag is the button's held state, so kTriggerClickMs spacing keeps a held button from clicking
// every frame; between clicks the box follows the cursor.
bool UpdateTriggerBoxPlacement(bool held, bool click, const D3DXVECTOR3& p, double now)
{
    TriggerBoxPlacement* t = &g_TriggerBoxPlacement;
    if (!held)
    {
        t->step = -1;
        return false;
    }
    editorTool = EDITOR_TOOL_BOUNDING_BOX;
    if (click && now - t->lastClick >= kTriggerClickMs)
    {
        t->lastClick = now;
        return AcceptClick(t, p);
    }
    if (t->step == 0)
        SpanGround(t, p);
    else if (t->step >= 1)
        SpanHeight(t, p);
    return false;
}

// The lowest number with no screenshot in any of the three formats; -1 when every number below
// kMaxScreenshotNumber is taken.
int NextEditorScreenshotNumber()
{
    // The path resolver's listings may predate the last screenshot.
    sys::ForgetCachedListings();
    for (int n = 0; n < kMaxScreenshotNumber; ++n)
    {
        bool taken = false;
        for (const char* extension : kScreenshotExtensions)
        {
            char path[160];
            snprintf(path, sizeof(path), "data\\screenshots\\WorldEditor_Screenshot%d.%s", n, extension);
            taken = taken || sys::FileExists(path);
        }
        if (!taken)
            return n;
    }
    return -1;
}

void HandleEditorInput(CGameEngine& engine)
{
    const double now = GetTimerTime();
    ReadDevices(engine, now);
    POINT cursor = { 0, 0 };
    engine.GetCursorClientPos(&cursor);
    if (KeyHeld(engine, DIK_ESCAPE))
    {
        // Leaving the editor ends the frame's input here; the console, screenshot, tools and picks
        // are skipped.
        engine.m_GUI.PerformMenuAction(MENU_ACTION_LEAVE_WORLD_EDITOR, 0, 0);
        return;
    }
    if (KeyHeld(engine, DIK_GRAVE))
        OpenConsole(engine, now);
    if (KeyHeld(engine, DIK_F5))
        TakeScreenshot(engine);
    UseEditorTools(engine, cursor, now);
    engine.m_GUI.ProcessMouseInput();
    TakeEditorOrthographicPick(engine);
}

void UseEditorTools(CGameEngine& engine, const POINT& cursor, double now)
{
    // With no GUI window open the tool falls back to none every frame; the trigger-box placement
    // below sets its own tool while B is held.
    if (engine.m_GUI.openCount == 0)
        editorTool = EDITOR_TOOL_NONE;
    // The pick comes first so the dispatched tool and the trigger placement use this frame's
    // cursor point.
    PickUnderEditorCursor(engine, cursor);
    if (MayDispatchTool(engine, cursor))
        DispatchTool();
    if (!OverWindow(engine, cursor))
        UpdateTriggerBoxPlacement(KeyHeld(engine, DIK_B), (engine.m_DirectInput.m_MouseState.buttons[0] & 0x80) != 0,
                                  g_CursorPick.m_vPoint, now);
}
