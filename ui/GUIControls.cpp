// The five basic controls: the input pass of the topmost window
// (UpdateWindowControls) and the drawing of one control (RenderControl).
// Panel kinds (every kind above 4) are handled by the panels' own code
// (FindMenuPanel); a kind without a panel does nothing in either pass.
#include "ui/GUI.h"

#include "engine/D3DFont.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXSprite.h"
#include "ui/GUIFrameServices.h"
#include "ui/OnlinePanels.h"
#include "ui/MenuPanelState.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
    // The whole controls pass is skipped for this long after lastClickTime, so the click that
    // opened or closed a window does not also land on a control under it.
    const double kClickGuardMs = 450.0;
    // Each control is skipped while no more than this has passed since lastPanelClickTime.
    const double kPanelGuardMs = 400.0;
    // Buttons ignore presses until this long after the last drop-down open or row pick
    // (lastListTime), so a click on a list row does not also press a button beneath it.
    const double kButtonGuardMs = 500.0;
    // A closed drop-down will not reopen within this long of the last list event.
    const double kListReopenMs = 300.0;

    // Kinds above KIND_SLIDER reach the default branch of UpdateWindowControls.
    enum BasicKind { KIND_BUTTON = 0, KIND_CHECK_BOX = 1, KIND_TEXT_ENTRY = 2, KIND_DROP_DOWN = 3, KIND_SLIDER = 4 };

    // Edges count as inside, so a point at left + width still hits.
    bool InRect(float px, float py, float left, float top, float width, float height)
    {
        return px >= left && px <= left + width && py >= top && py <= top + height;
    }

    // One cursor reading per pass, so every control sees the same position, button and time.
    struct Pointer
    {
        float x, y;
        bool  held;
        double now;
    };

    // The action fires on release. While the button is held over the 20-pixel-high box, state is
    // 1, and the click cue plays only on the change from 0. Dragging off while held resets state
    // to 0, so releasing there does nothing. A button in state 2 never becomes pressed.
    void UpdateButton(CGUI& gui, CGUIControl& control, float x, float y, const Pointer& p)
    {
        if (p.held && control.state != 2 && p.now - lastListTime >= kButtonGuardMs)
        {
            if (InRect(p.x, p.y, x, y, static_cast<float>(control.width), 20))
            {
                if (control.state == 0)
                    g_Engine.m_XAudio.PlayCue("Menu_Button_Click");
                control.state = 1;
            }
            else
                control.state = 0;
            return;
        }
        // Releasing with state 1 clears it first, then passes actionId and the value truncated to
        // int.
        if (control.state == 1)
        {
            control.state = 0;
            gui.PerformMenuAction(control.actionId, static_cast<int>(control.value), 0);
        }
    }

    // States are 0 off, 1 on, 2 pressed while off and 3 pressed while on. A press in the 12×12 box
    // moves 0 to 2 or 1 to 3, and release settles 2 to 1 or 3 to 0, so one click toggles once
    // however long it is held.
    void UpdateCheckBox(CGUIControl& control, float x, float y, const Pointer& p)
    {
        if (p.held)
        {
            if (InRect(p.x, p.y, x, y, 12, 12))
                control.state = control.state == 0 ? 2 : (control.state == 1 ? 3 : control.state);
            return;
        }
        // During a LAN-only search, the box with this exact label is forced on every released
        // frame, overriding a pending toggle.
        if (g_GUIFrameServices.m_pfnIsLanSearch && g_GUIFrameServices.m_pfnIsLanSearch() &&
            strcmp(control.text, "Search Only For LAN Games") == 0)
        {
            control.state = 1;
            return;
        }
        if (control.state == 2)
        {
            g_Engine.m_XAudio.PlayCue("Menu_Check_On");
            control.state = 1;
        }
        else if (control.state == 3)
        {
            g_Engine.m_XAudio.PlayCue("Menu_Check_Off");
            control.state = 0;
        }
    }

    void UpdateTextEntry(CGUIControl& control, float x, float y, const Pointer& p)
    {
        if (p.held)
        {
            // A press inside focuses the entry and puts the caret one past the text, e.g. "abc"
            // gives 4; a press elsewhere unfocuses it.
            if (InRect(p.x, p.y, x, y, static_cast<float>(control.width), 20))
            {
                control.state = 1;
                control.caret = static_cast<int>(strlen(control.text)) + 1;
            }
            else
                control.state = 0;
        }
        if (control.state == 1)
        {
            // activeControl is cleared at the start of each pass, so the entry keeps keyboard
            // focus only while it stays in state 1.
            activeControl = &control;
            if (strcmp(control.text, "Type chat here") == 0)
                control.text[0] = '\0';
        }
    }

    // False when the whole pass ends here.
    bool UpdateDropDown(CGUIWindow& window, CGUIControl& control, float x, float y, const Pointer& p)
    {
        // The arrow is a 16×18 box near the right end, e.g. x 100 and width 200 put it from 280 to
        // 296.
        if (p.held && InRect(p.x, p.y, x + static_cast<float>(control.width) - 20, y + 5, 16, 18))
        {
            if (control.state != 1)
            {
                // Returning false ends the whole pass, so no later control sees this click.
                if (p.now - lastListTime <= kListReopenMs)
                    return false;
                g_Engine.m_XAudio.PlayCue("Menu_ComboBox_Click");
            }
            control.state = 1;
            lastListTime = p.now;
            // Opening one list resets every other control except check boxes, closing other lists
            // and dropping focus from entries.
            for (int other = 0; other < window.controlCount; ++other)
                if (&window.controls[other] != &control && window.controls[other].kind != KIND_CHECK_BOX)
                    window.controls[other].state = 0;
            return false;
        }
        // A press anywhere else closes the open list, and the pass goes on.
        if (p.held && control.state == 1)
        {
            control.state = 0;
            return true;
        }
        if (control.state == 1 && !p.held)
        {
            // value is the index of the last row, clamped to the item array. For example, value 4
            // gives five 15-pixel rows starting at y + 28, y + 43 and so on.
            const int last = std::clamp(static_cast<int>(control.value), 0, kMaxControlItems - 1);
            for (int row = 0; row <= last; ++row)
                if (InRect(p.x, p.y, x + 5, y + 28 + 15.0f * static_cast<float>(row),
                           static_cast<float>(control.width), 15))
                {
                    // With the button up, the selection follows the row under the cursor; updating
                    // lastListTime also holds off buttons.
                    lastListTime = p.now;
                    control.selection = static_cast<float>(row);
                }
        }
        return true;
    }

    void UpdateSlider(const CGUI& gui, CGUIControl& control, float x, float y, const Pointer& p)
    {
        if (!p.held)
        {
            control.state = 0;
            return;
        }
        if (control.state == 1)
        {
            // The knob moves by the mouse's x movement as a fraction of the width, e.g. 20 px on a
            // 200 px slider adds 0.1. The width check avoids a division by zero.
            if (control.width > 0)
                control.sliderPos += gui.mouseDeltaX / static_cast<float>(control.width);
            control.sliderPos = std::clamp(control.sliderPos, 0.0f, 1.0f);
            activeControl = &control;
        }
        // The grab test comes after the move, so the knob moves only from the frame after it is
        // grabbed.
        if (InRect(p.x, p.y, x + static_cast<float>(control.width) * control.sliderPos - 5, y - 5, 9, 18))
            control.state = 1;
    }
}

void CGUI::UpdateWindowControls(int window)
{
    if (window < 0 || window >= kMaxGUIWindows)
        return;
    POINT cursor = { 0, 0 };
    g_GUIFrameServices.m_pfnGetCursor(&cursor);
    const Pointer p = { static_cast<float>(cursor.x), static_cast<float>(cursor.y),
                        g_GUIFrameServices.m_pfnIsLeftButtonHeld(), GetTimerTime() };
    CGUIWindow& target = windows[window];
    // Only an open (state 1) window is handled, and not while a window drag or selection box is in
    // progress.
    if (target.openState != 1 || draggingWindow || selecting || p.now - lastClickTime < kClickGuardMs)
        return;
    // activeControl is rebuilt each pass by a focused entry or a grabbed slider.
    activeControl = nullptr;
    for (int index = 0; index < target.controlCount && index < kMaxWindowControls; ++index)
    {
        if (p.now - lastPanelClickTime <= kPanelGuardMs)
            continue;
        CGUIControl& control = target.controls[index];
        // Control positions are relative to the window's corner.
        const float x = target.x + control.x;
        const float y = target.y + control.y;
        switch (control.kind)
        {
        case KIND_BUTTON: UpdateButton(*this, control, x, y, p); break;
        case KIND_CHECK_BOX: UpdateCheckBox(control, x, y, p); break;
        case KIND_TEXT_ENTRY: UpdateTextEntry(control, x, y, p); break;
        case KIND_DROP_DOWN:
            if (!UpdateDropDown(target, control, x, y, p))
                return;
            break;
        case KIND_SLIDER: UpdateSlider(*this, control, x, y, p); break;
        default:
            if (IsOnlinePanelKind(control.kind))
                UpdateOnlinePanel(*this, window, index);
            else if (const MenuPanel* panel = FindMenuPanel(control.kind); panel && panel->input)
                panel->input(*this, window, index, x, y);
            break;
        }
        if (target.openState != 1)
            return;   // the action closed the window
    }
}
