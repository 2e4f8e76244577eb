/*
 * Draws and drives the key-binding help list and the mouse options of one menu panel, whose three
 * callbacks are listed in the table at the end. The sprite pass and the text pass each walk the
 * same four row tables through DrawSections, advancing a shared layout cursor by the same amounts,
 * so backgrounds and texts line up. Only the sprite pass reads the pointer: it moves the scroll
 * thumb, lights the hovered row and counts clicks. The file-scope globals keep the scroll, drag
 * and click state from one frame to the next.
 */
#include "ui/GameControlsPanel.h"

#include "engine/D3DFont.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "engine/KeyBindings.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/HUDDrawing.h"

#include <algorithm>
#include <cstdio>

// Scroll position in thumb pixels; DrawSections multiplies it by kKeyHelpScrollStep to get the
// list's offset.
int32_t keyHelpScroll = 0;
uint8_t keyHelpDragging = 0;
int32_t keyHelpDragY = 0;
// Time of the last press on any remappable row, compared against the next press to detect a double
// click.
double  keyRowClickTime = 0.0;
int32_t keyRowClicked = -1;

namespace
{
    // Equal to KEY_ACTION_NONE, so every check against g_PendingRemapAction also tests index !=
    // kFixed; otherwise a fixed row would look pending whenever no action is.
    const int      kFixed = KEY_ACTION_NONE;   // a row that cannot be rebound
    const float    kListWidth = 300.0f;
    // Width and height of the list's visible window; the background box and the clip start 5
    // pixels above and left of the list origin.
    const float    kClipSize = 310.0f;
    // A second press counts as a double click only when the gap is strictly between these two
    // bounds, in the timer's milliseconds.
    const double   kDoubleClickMinMs = 75.0;
    const double   kDoubleClickMaxMs = 200.0;
    // Positions of the sensitivity slider and the invert box in the window's control array.
    const int      kSensitivitySlider = 3;
    const int      kInvertBox = 4;
    const D3DCOLOR kWhite = 0xFFFFFFFF;
    const D3DCOLOR kBlack = 0xFF000000;

    // The index is the action number passed to GetBoundKey and stored in g_PendingRemapAction.
    struct KeyRow
    {
        const char* action;
        const char* key;   // the fixed rows' key; null for a remappable row
        int         index;
    };

    struct KeySection
    {
        const char*   heading;
        const KeyRow* rows;
        int           count;
    };

    const KeyRow kCommonRows[] = {
        { "Leave unit / Open in-game menu", "ESCAPE", kFixed }, { "Developers' Console", "TILDE (~)", kFixed },
        { "View Scoreboard", nullptr, 0 },  { "Zoom Camera In", nullptr, 1 },  { "Zoom Camera Out", nullptr, 2 },
        { "Previous Help Item", nullptr, 3 }, { "Next Help Item", nullptr, 4 },
    };
    const KeyRow kStrategyRows[] = {
        { "Select a unit (SINGLE CLICK)", "LEFT MOUSE BUTTON", kFixed },
        { "Control a Unit (DOUBLE CLICK)", "LEFT MOUSE BUTTON", kFixed },
        { "Group select units (HOLD + DRAG)", "LEFT MOUSE BUTTON", kFixed },
        { "Issue order to Selected Units", "RIGHT MOUSE BUTTON", kFixed },
        { "Zoom Camera", "MIDDLE MOUSE WHEEL", kFixed },
        { "Move Camera Forward", nullptr, 5 }, { "Move Camera Backward", nullptr, 6 },
        { "Move Camera Left", nullptr, 7 }, { "Move Camera Right", nullptr, 8 },
        { "Freelook Camera Modifier (HOLD)", nullptr, 9 }, { "Camera 2X Speed Modifier (HOLD)", nullptr, 11 },
        { "Add units to selection (HOLD)", nullptr, 12 },
    };
    const KeyRow kHumanRows[] = {
        { "Use Current Item", "LEFT MOUSE BUTTON", kFixed }, { "Aim Current Item", "RIGHT MOUSE BUTTON", kFixed },
        { "Zoom Camera", "MIDDLE MOUSE WHEEL", kFixed },
        { "Move Forward", nullptr, 13 }, { "Move Backward", nullptr, 14 }, { "Strafe Left", nullptr, 15 },
        { "Strafe Right", nullptr, 16 }, { "Orbit Camera (HOLD)", nullptr, 17 }, { "Sprint (HOLD)", nullptr, 23 },
        { "Crouch (HOLD)", nullptr, 18 }, { "Jump", nullptr, 24 }, { "Interact", nullptr, 20 },
        { "Reload", nullptr, 21 }, { "Spawn Menu", nullptr, 22 }, { "Drop Current Item", nullptr, 25 },
        { "View Inventory", nullptr, 26 }, { "Cycle Camera Views", nullptr, 27 },
    };
    const KeyRow kVehicleRows[] = {
        { "Use Weapon", "LEFT MOUSE BUTTON", kFixed }, { "Aim Weapon", "RIGHT MOUSE BUTTON", kFixed },
        { "Accelerate", nullptr, 28 }, { "Brake", nullptr, 29 }, { "Turn Left", nullptr, 30 },
        { "Turn Right", nullptr, 31 }, { "Turbo Boost", nullptr, 32 }, { "Hand Brake", nullptr, 33 },
        { "Open / Close Doors", nullptr, 34 }, { "Cycle Camera Views", nullptr, 35 },
    };

    // Takes the row count from the array's size, so a row added to a table needs no separate
    // count.
    template <size_t N>
    KeySection Section(const char* heading, const KeyRow (&rows)[N])
    {
        return KeySection{ heading, rows, static_cast<int>(N) };
    }

    // The layout cursor while the list is drawn.
    struct KeyHelpCursor
    {
        float x, y;
        float boxTop, boxHeight;
        float clipX, clipY;   // the visible part of the list, 310 x 310
    };

    // The pointer as this sprite pass sees it; a press is a frame held after
    // one not held.
    struct KeyHelpPointer
    {
        float  x, y;
        bool   held, pressed;
        double now;
    };

    // Must run exactly once per sprite pass, because s_WasHeld is updated on every call; a second
    // call in the same frame would see the button already held and lose the press.
    KeyHelpPointer ReadPointer()
    {
        static bool s_WasHeld = false;
        POINT cursor = { 0, 0 };
        g_GUIFrameServices.m_pfnGetCursor(&cursor);
        const bool held = g_GUIFrameServices.m_pfnIsLeftButtonHeld();
        const KeyHelpPointer p = { static_cast<float>(cursor.x), static_cast<float>(cursor.y), held,
                                   held && !s_WasHeld, GetTimerTime() };
        s_WasHeld = held;
        return p;
    }

    // Once a drag starts, it continues while the button stays held, even after the cursor leaves
    // the 5 x 50 thumb. Each frame adds the cursor's vertical movement since the last frame. For
    // example, scroll 100, last y 200 and cursor y 230 give 130, clamped to 0..256.
    void DragThumb(float x, float y, const KeyHelpPointer& p)
    {
        const bool onThumb = p.x >= x + 310.0f && p.x <= x + 315.0f && p.y >= y + static_cast<float>(keyHelpScroll) &&
                             p.y <= y + static_cast<float>(keyHelpScroll) + 50.0f;
        if (p.held && (onThumb || keyHelpDragging))
        {
            keyHelpDragging = 1;
            keyHelpScroll = std::clamp(keyHelpScroll + static_cast<int>(p.y) - keyHelpDragY, 0, kKeyHelpScrollMax);
        }
        else
            keyHelpDragging = 0;
        // Updated even when not dragging, so the first dragged frame adds no jump.
        keyHelpDragY = static_cast<int>(p.y);
    }

    // A press on a remappable row; the second of two 75..200 ms apart on
    // the same row starts its rebinding.
    void ClickRow(int index, const KeyHelpPointer& p)
    {
        const double gap = p.now - keyRowClickTime;
        if (keyRowClicked == index && gap > kDoubleClickMinMs && gap < kDoubleClickMaxMs)
        {
            g_PendingRemapAction = index;
            g_Engine.m_XAudio.PlayCue("Menu_Button_Click");
        }
        // Every press is recorded, including the second press of a double click, so a third quick
        // press on the same row triggers the rebind again. A press on another row starts a new
        // pair.
        keyRowClickTime = p.now;
        keyRowClicked = index;
    }

    void RowSprite(KeyHelpCursor& c, int index, float height, const KeyHelpPointer& p)
    {
        // Grey 42 marks a fixed row, 60 a remappable row, and 90 a remappable row under the
        // cursor.
        int grey = index == kFixed ? 42 : 60;
        // A row scrolled out of the list is hidden and takes no click: the
        // buttons below the list would otherwise rebind it.
        const bool visible = IsPointInRect(p.x, p.y, c.clipX, c.clipY, kClipSize, kClipSize);
        // The hover highlight and clicks are turned off while the thumb is dragged, so releasing a
        // drag over a row does not count as a press.
        if (index != kFixed && !keyHelpDragging && visible &&
            IsPointInRect(p.x, p.y, c.x, c.y + 2.0f, kListWidth, height - 1.0f))
        {
            grey = 90;
            if (p.pressed)
                ClickRow(index, p);
        }
        D3DCOLOR colour = D3DCOLOR_ARGB(255, grey, grey, grey);
        // The pending row's red grows with g_Engine.m_Clock1 on top of grey + 30, capped at 255.
        // For example, a hovered row (90) with clock 50 gives red 170.
        if (index != kFixed && index == g_PendingRemapAction)
            colour = D3DCOLOR_ARGB(255, std::min(255, grey + 30 + static_cast<int>(g_Engine.m_Clock1)), 30, 30);
        HUDBox(c.x, c.y + 2.0f, kListWidth, height - 1.0f, colour);
    }

    // Both passes measure the action text and move the cursor by its height + 4, so the rows land
    // at the same y in each pass.
    void DrawRow(CGUI& gui, KeyHelpCursor& c, const KeyRow& row, bool textPass, const KeyHelpPointer& p)
    {
        // Remappable rows show the name of the currently bound key, looked up each frame.
        const char* key = row.key ? row.key : GetKeyName(GetBoundKey(row.index));
        if (row.index != kFixed && row.index == g_PendingRemapAction)
            key = kPressKeyText;
        int width = 0, height = 0;
        HUDMeasure(gui.textFont, row.action, &width, &height);
        if (textPass)
        {
            int keyWidth = 0, keyHeight = 0;
            HUDMeasure(gui.textFont, key, &keyWidth, &keyHeight);
            HUDText(gui.textFont, c.x + 3.0f, c.y + 2.0f, kWhite, row.action);
            // Right-aligns the key text so it ends 3 pixels inside the 300-pixel row.
            HUDText(gui.textFont, c.x + 297.0f - static_cast<float>(keyWidth), c.y + 2.0f, kWhite, key);
        }
        else
            RowSprite(c, row.index, static_cast<float>(height), p);
        c.y += static_cast<float>(height + 4);
        c.boxHeight += static_cast<float>(height + 4);
    }

    // Starts a new section: the frame drawn by DrawFrame begins 15 pixels below the heading.
    void DrawHeading(CGUI& gui, KeyHelpCursor& c, const char* heading, bool textPass)
    {
        if (textPass)
        {
            int width = 0, height = 0;
            HUDMeasure(gui.textFont, heading, &width, &height);
            // A black copy one pixel right and down, under the white text, gives it a shadow.
            HUDText(gui.textFont, c.x + 151.0f - static_cast<float>(width / 2), c.y + 1.0f, kBlack, heading);
            HUDText(gui.textFont, c.x + 150.0f - static_cast<float>(width / 2), c.y, kWhite, heading);
        }
        c.y += 15.0f;
        c.boxTop = c.y;
        c.boxHeight = 0.0f;
    }

    // Outlines the rows added since DrawHeading; the right edge is one pixel taller to close the
    // bottom-right corner. It then leaves 15 pixels before the next heading.
    void DrawFrame(KeyHelpCursor& c, bool textPass)
    {
        if (!textPass)
        {
            HUDBox(c.x, c.boxTop, kListWidth, 1.0f, kWhite);
            HUDBox(c.x, c.boxTop + c.boxHeight, kListWidth, 1.0f, kWhite);
            HUDBox(c.x, c.boxTop, 1.0f, c.boxHeight, kWhite);
            HUDBox(c.x + kListWidth, c.boxTop, 1.0f, c.boxHeight + 1.0f, kWhite);
        }
        c.y += 15.0f;
    }

    void DrawSections(CGUI& gui, int x, int y, bool textPass, const KeyHelpPointer& p)
    {
        const KeySection sections[] = {
            Section("Common Controls", kCommonRows), Section("RTS Controls / Spectator Controls", kStrategyRows),
            Section("Human Controls", kHumanRows), Section("Vehicle Controls", kVehicleRows),
        };
        // The list moves up by scroll × 2.11. At the maximum scroll of 256, it moves up 540.16
        // pixels. The clip origin stays fixed at (x − 5, y − 5).
        KeyHelpCursor c = { static_cast<float>(x), static_cast<float>(y) - keyHelpScroll * kKeyHelpScrollStep, 0.0f,
                            0.0f, static_cast<float>(x - 5), static_cast<float>(y - 5) };
        for (const KeySection& section : sections)
        {
            DrawHeading(gui, c, section.heading, textPass);
            for (int row = 0; row < section.count; ++row)
                DrawRow(gui, c, section.rows[row], textPass, p);
            DrawFrame(c, textPass);
        }
    }

    // Only the states 1 and 3 count as ticked.
    bool IsChecked(int state) { return state == 1 || state == 3; }

    // Each step checks controlCount first, so a window with fewer controls is left alone. For
    // example, slider position 50 gives a sensitivity of 0.5 and the label "Mouse Sensitivity
    // (0.50000)".
    void ControlsInput(CGUI& gui, int window, int, float, float)
    {
        CGUIWindow& w = gui.windows[window];
        if (w.controlCount > kSensitivitySlider)
        {
            CGUIControl& slider = w.controls[kSensitivitySlider];
            g_MouseSensitivity = 0.01 * static_cast<double>(slider.sliderPos);
            std::snprintf(slider.text, sizeof slider.text, "Mouse Sensitivity (%0.5f)", g_MouseSensitivity);
        }
        if (w.controlCount > kInvertBox)
            g_MouseYFactor = IsChecked(w.controls[kInvertBox].state) ? -1.0f : 1.0f;
    }

    // The list sits 25 pixels right of and 40 below the panel origin, the same in both passes.
    void ControlsSprites(CGUI& gui, int, int, float x, float y)
    {
        DrawKeyBindingHelp(gui, static_cast<int>(x) + 25, static_cast<int>(y) + 40, false);
    }

    void ControlsTexts(CGUI& gui, int, int, float x, float y)
    {
        DrawKeyBindingHelp(gui, static_cast<int>(x) + 25, static_cast<int>(y) + 40, true);
    }
}

// In the text pass the pointer stays zeroed and no input is read. Every x, y, held and pressed
// value is false or 0, so the text pass neither drags nor clicks.
void DrawKeyBindingHelp(CGUI& gui, int x, int y, bool textPass)
{
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    KeyHelpPointer p = {};
    if (!textPass)
    {
        p = ReadPointer();
        HUDBox(fx - 5.0f, fy - 5.0f, 310.0f, 315.0f, 0xFF1B1B1B);
        // The thumb is drawn at the current scroll before DragThumb updates it, so it shows last
        // frame's position during a drag.
        HUDBox(fx + 310.0f, fy + static_cast<float>(keyHelpScroll), 5.0f, 50.0f, 0xFFC8C8C8);
        DragThumb(fx, fy, p);
        if (g_PendingRemapAction != KEY_ACTION_NONE)
            SetRemappableKey();
    }
    // The clip object lives until the function returns, so it covers all of DrawSections.
    const CPanelClip clip(fx - 5.0f, fy - 5.0f, static_cast<int>(kClipSize), static_cast<int>(kClipSize));
    DrawSections(gui, x, y, textPass, p);
}

const MenuPanel kGameControlsPanels[] = {
    { 52, &ControlsInput, &ControlsSprites, &ControlsTexts },
};
// Computed from the array, so adding a panel entry updates the count.
const int kGameControlsPanelCount = static_cast<int>(sizeof(kGameControlsPanels) / sizeof(kGameControlsPanels[0]));
