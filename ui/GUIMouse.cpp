// The GUI's mouse pass, once a frame from the engine's input step: the
// cursor and its movement, the window under the cursor, world picking at a
// limited rate, and on a held left button the minimized tabs, bringing a
// window to the front, its title bar (close box, minimize box, dragging) and
// the strategy view's selection box; then the controls of the topmost
// window. After a tab is restored or closed the mouse is ignored for a
// moment (190 and 10 ms) while the frames go on.
#include "ui/GUI.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "ui/ChatInput.h"
#include "ui/GUIFrameServices.h"
#include "world/WorldPicking.h"

#include <cstring>

// Time of the last world pick; the next one waits until more than gv_picking_data_update_rate ms
// have passed.
double g_dLastPickMs = 0.0;
// Until this time, ProcessMouseInput stops after picking, so no clicks or controls are handled.
double g_dMouseIgnoredUntilMs = 0.0;

namespace
{
    // Minimum gap, measured from lastClickTime, between clicks that close a window or take one.
    const double kCloseClickMs = 800.0;
    const double kRestorePauseMs = 190.0;
    const double kClosePauseMs = 10.0;
    // frameStyle value for a borderless window: it has no title bar, and a click does not raise
    // it.
    const int    kNoFrame = 3;
    const int    kFirstFileDialogWindow = 49;   // "Open Image...", "Open City...", "Open Entity File...", "Save Entity File..."
    const int    kLastFileDialogWindow = 52;

    bool InRect(float x, float y, float left, float top, float width, float height)
    {
        return x >= left && x <= left + width && y >= top && y <= top + height;
    }

    bool InWindow(const CGUIWindow& window, float x, float y)
    {
        return InRect(x, y, window.x, window.y, window.width, window.height);
    }

    bool IsFileDialogTitle(const char* title)
    {
        // The array size follows the window range above, one title per dialog.
        static const char* const kTitles[kLastFileDialogWindow - kFirstFileDialogWindow + 1] = {
            "Open Image...", "Open City...", "Open Entity File...", "Save Entity File..." };
        for (const char* dialog : kTitles)
            if (strcmp(title, dialog) == 0)
                return true;
        return false;
    }

    bool IsLobbyTitle(const char* title)
    {
        // True when the title is a non-empty part of either lobby name, so a shorter title that
        // appears inside one matches too. The non-empty check matters because strstr finds an
        // empty string in any text.
        return title[0] && (strstr("Brimwold Sector Local Network (LAN) Game Lobby", title) != nullptr ||
                            strstr("Brimwold Sector Online Global Lobby", title) != nullptr);
    }

    // Continue lets the pass go on to the selection box; ToControls runs the topmost window's
    // controls at once.
    enum class Outcome { Continue, ToControls, Done };

    // The minimized tabs; Done when one was restored or closed.
    bool HandleMinimizedTabs(CGUI& gui, float x, float y, double now)
    {
        const DisplayMode& mode = GetCurrentDisplayMode();
        const float W = static_cast<float>(mode.width);
        const float H = static_cast<float>(mode.height);
        // Tabs stack upward from the bottom-right corner in z-order, 30 px per minimized window.
        // For example, the third gets r 60, which puts its restore box from H - 126 to H - 116.
        int k = 0;
        for (int position = 0; position < gui.openCount && position < kMaxGUIWindows; ++position)
        {
            const int slot = gui.zOrder[position];
            if (slot < 0 || gui.windows[slot].openState != 2)
                continue;
            const float r = 30.0f * static_cast<float>(k++);
            if (InRect(x, y, W - 33, H - r - 66, 11, 10))
            {
                gui.windows[slot].openState = 1;
                gui.BringWindowToFront(slot);
                activeControl = nullptr;
                // Restoring a tab pauses the mouse for 190 ms; closing one pauses it for 10 ms.
                g_dMouseIgnoredUntilMs = now + kRestorePauseMs;
                return true;
            }
            if (InRect(x, y, W - 20, H - r - 67, 13, 12) && now - lastClickTime >= kCloseClickMs)
            {
                lastClickTime = now;
                gui.CloseWindow(slot, false);
                g_Engine.m_XAudio.PlayCue("Menu_Window_Close");
                g_dMouseIgnoredUntilMs = now + kClosePauseMs;
                return true;
            }
        }
        return false;
    }

    // The window the click lands on, brought to the front; -1 when none.
    int TakeClickedWindow(CGUI& gui, float x, float y, double now)
    {
        // No window takes a click while a window is being dragged or a selection box is drawn.
        if (gui.draggingWindow || gui.selecting || gui.openCount <= 0)
            return -1;
        const int topmost = gui.TopmostWindow();
        const bool dialogOnTop = topmost >= 0 && IsFileDialogTitle(gui.windows[topmost].title);
        // Walks from front to back, so the frontmost open window under the cursor takes the click.
        for (int position = gui.openCount - 1; position >= 0; --position)
        {
            const int slot = gui.zOrder[position];
            if (slot < 0 || gui.windows[slot].openState != 1 || !InWindow(gui.windows[slot], x, y) ||
                now - lastClickTime < kCloseClickMs)
                continue;
            // While a file dialog is topmost, clicks on every other window are ignored, which
            // makes the dialog modal.
            if (slot != topmost && dialogOnTop)
                continue;
            // Borderless windows keep their place in the z-order.
            if (slot != topmost && gui.windows[slot].frameStyle != kNoFrame)
                gui.BringWindowToFront(slot);
            activeControl = nullptr;
            return slot;
        }
        return -1;
    }

    // The clicked window's title bar. A borderless window has none.
    Outcome HandleTitleBar(CGUI& gui, int slot, float x, float y, double now, bool spectating)
    {
        CGUIWindow& window = gui.windows[slot];
        // The title bar is the window's top 23 pixels.
        if (window.frameStyle == kNoFrame || !InRect(x, y, window.x, window.y, window.width, 23))
            return Outcome::Continue;
        // When spectating or on a menu screen, title-bar clicks return Continue, and the later
        // steps of ProcessMouseInput decide what runs.
        const bool stayInPass = spectating || gui.menuScreen;
        // Frame style 2 has no close box, and only style 0 has the minimize box beside it.
        if (window.frameStyle != 2 && InRect(x, y, window.x + window.width - 23, window.y + 10, 11, 10))
        {
            if (now - lastClickTime >= kCloseClickMs)
            {
                lastClickTime = now;
                gui.CloseWindow(slot, false);
            }
            return stayInPass ? Outcome::Continue : Outcome::ToControls;
        }
        if (window.frameStyle == 0 && InRect(x, y, window.x + window.width - 36, window.y + 10, 11, 10))
        {
            // State 2 puts the window on the minimized tab stack drawn by HandleMinimizedTabs.
            window.openState = 2;
            activeControl = nullptr;
            return Outcome::Continue;
        }
        if (IsLobbyTitle(window.title))
            return Outcome::Continue;
        // Any other press on the bar starts a drag. MoveDraggedWindow in UpdateFrame moves the
        // window, and releasing the button ends the drag.
        gui.draggingWindow = 1;
        activeControl = nullptr;
        return stayInPass ? Outcome::Continue : Outcome::ToControls;
    }

    void StartSelection(CGUI& gui, float x, float y, bool windowClicked, bool spectating)
    {
        // A selection box starts only on a press that hit no window, with nothing focused, no
        // drag, no menu screen and no spectating; it records the start in screen and world space.
        if (!activeControl && !windowClicked && !gui.draggingWindow && !gui.selecting && !gui.menuScreen &&
            !spectating)
        {
            gui.selectStartScreen = D3DXVECTOR2(x, y);
            gui.selectStartWorld = gui.cursorWorld;
            gui.selecting = 1;
            gui.selectFlags = 0;
        }
        if (!activeControl && gui.selecting)
            gui.selectFlags = 0;
    }

    void UpdatePicking(CGUI& gui, const POINT& cursor, double now)
    {
        if (gui.menuScreen || gui.draggingWindow || g_GUIFrameServices.m_pfnIsGameOver())
            return;
        // Picking is rate-limited because PickWorldUnderCursor is called at most once per
        // interval.
        if (now - g_dLastPickMs <= static_cast<double>(gv_picking_data_update_rate))
            return;
        PickWorldUnderCursor(cursor.x, cursor.y);
        gui.pickPoint = g_CursorPick.m_vPoint;
        gui.pickPointAtClick = gui.cursorWorld;
        g_dLastPickMs = now;
    }

    void FindWindowUnderCursor(CGUI& gui, float x, float y)
    {
        gui.windowUnderCursor = -1;
        // Stores a z-order position rather than a slot, and -1 when no open window contains the
        // cursor.
        for (int position = gui.openCount - 1; position >= 0; --position)
        {
            const int slot = gui.zOrder[position];
            if (slot >= 0 && gui.windows[slot].openState == 1 && InWindow(gui.windows[slot], x, y))
                gui.windowUnderCursor = position;
        }
    }

    void RunControlsOfTopmost(CGUI& gui)
    {
        const int topmost = gui.TopmostWindow();
        if (topmost >= 0)
            gui.UpdateWindowControls(topmost);
    }
}

void CGUI::ProcessMouseInput()
{
    const bool spectating = g_Engine.m_bSpectating;
    if (!spectating && !g_GUIFrameServices.m_pfnIsControllingEntity())
        g_Engine.m_bCursorVisible = true;
    POINT cursor = { 0, 0 };
    g_GUIFrameServices.m_pfnGetCursor(&cursor);
    const float x = static_cast<float>(cursor.x);
    const float y = static_cast<float>(cursor.y);
    // These deltas drive slider drags and window drags.
    mouseDeltaX = x - lastMouseX;
    mouseDeltaY = y - lastMouseY;
    lastMouseX = x;
    lastMouseY = y;
    ScreenToWorldPoint(&cursorWorld, x, y);
    FindWindowUnderCursor(*this, x, y);
    const double now = GetTimerTime();
    UpdatePicking(*this, cursor, now);
    // Cursor tracking and picking still run while the mouse is paused.
    if (now < g_dMouseIgnoredUntilMs)
        return;

    // Releasing the button, or having a focused control, ends any drag or selection.
    if (activeControl || !g_GUIFrameServices.m_pfnIsLeftButtonHeld())
    {
        draggingWindow = 0;
        selecting = 0;
        selectingSpare = 0;
    }
    else
    {
        // Even after a tab is restored or closed, the topmost window's controls run this frame.
        if (HandleMinimizedTabs(*this, x, y, now))
            return RunControlsOfTopmost(*this);
        const int clicked = TakeClickedWindow(*this, x, y, now);
        if (clicked >= 0 && HandleTitleBar(*this, clicked, x, y, now, spectating) == Outcome::ToControls)
            return RunControlsOfTopmost(*this);
        StartSelection(*this, x, y, clicked >= 0, spectating);
    }
    // Menu screens skip the strategy-view selection but still run their controls.
    if (menuScreen)
        return RunControlsOfTopmost(*this);
    if (!activeControl)
    {
        g_GUIFrameServices.m_pfnUpdateRTSSelection();
        // With nothing focused and chat input open, the controls pass is skipped.
        if (chatInputOpen)
            return;
    }
    RunControlsOfTopmost(*this);
}
