// The window slots: spawning, controls and list items, closing, the z-order
// list, the hit tests and re-centring. Drawing is in ui/GUIWindowDrawing.cpp.
#include "ui/GUI.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/EngineState.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/Oculus.h"
#include "ui/ChatInput.h"
#include "ui/GUIFrameServices.h"
#include "ui/MenuPanelState.h"

#include <cstdio>
#include <cstring>

double  lastClickTime = 0.0;
// SpawnWindow zeroes lastListTime each time it runs; no other timestamp here is touched in this
// file.
double  lastListTime = 0.0;
double  lastPanelClickTime = 0.0;
uint8_t g_bCaretVisible = 0;

namespace
{
    // For this many milliseconds after a window spawns, CloseWindow refuses to close it unless
    // forced.
    const double kCloseGuardMs = 120.0;
    // This title is written into a slot when its window is closed.
    const char*  kFreeTitle = "empty";
    const char*  kOnlineLobbyTitle = "Brimwold Sector Online Global Lobby";
    const char*  kLanLobbyTitle = "Brimwold Sector Local Network (LAN) Game Lobby";

    // Titles that may be open in several windows at once; any other title is spawned only once.
    bool MayRepeatTitle(const char* title)
    {
        return strcmp(title, "Message") == 0 || strcmp(title, "Urgent Message") == 0;
    }

    // The screen the windows are laid out on: the display mode, or one eye
    // of the headset while it is in use.
    void ScreenSize(float* width, float* height)
    {
        const DisplayMode& mode = GetCurrentDisplayMode();
        *width = static_cast<float>(mode.width);
        *height = static_cast<float>(mode.height);
        // In VR, each eye gets half the viewport's width, halved as an integer before the
        // conversion.
        if (IsVRActive())
        {
            int32_t w = 0, h = 0;
            GetViewportSize(&w, &h);
            *width = static_cast<float>(w / 2);
            *height = static_cast<float>(h);
        }
    }

    bool Inside(float x, float y, const CGUIWindow& window)
    {
        // Edges count as inside on all four sides.
        return x >= window.x && x <= window.x + window.width && y >= window.y && y <= window.y + window.height;
    }

    void PlaySwitchCue()
    {
        // Stays silent while the world editor is active, while the engine is exiting, or when
        // gv_disable_sounds is above 0.
        if (g_GUIFrameServices.m_pfnIsWorldEditorActive && g_GUIFrameServices.m_pfnIsWorldEditorActive())
            return;
        if (g_Engine.m_EngineState == ENGINE_STATE_EXITING || gv_disable_sounds > 0.0f)
            return;
        g_Engine.m_XAudio.PlayCue("Menu_Window_Switch");
    }
}

// Copies at most size-1 characters and always ends with a terminator; a null text gives an empty
// string. A doubled percent sign is copied once, so "50%%" becomes "50%".
void CopyGUIText(char* out, size_t size, const char* text)
{
    if (!out || size == 0)
        return;
    size_t length = 0;
    for (const char* c = text ? text : ""; *c && length + 1 < size; ++c)
    {
        out[length++] = *c;
        if (c[0] == '%' && c[1] == '%')
            ++c;
    }
    out[length] = '\0';
}

// A repeated title (other than the two message titles) does not open a second window: the existing
// window is brought to the front and -1 is returned, as it also is when every slot is taken.
// Otherwise the lowest free slot is centred on ScreenSize and then clamped onto the screen; on a
// 1920 by 1080 screen, a 400 by 300 window lands at 760, 390. "Main Menu" is pushed down by 15
// percent of the display height before clamping.
int CGUI::SpawnWindow(int width, int height, const char* title, int frameStyle)
{
    lastListTime = 0.0;
    chatInputOpen = 0;
    const char* name = title ? title : "";
    if (!MayRepeatTitle(name))
        for (int slot = 0; slot < kMaxGUIWindows; ++slot)
            if (windows[slot].openState != 0 && strcmp(windows[slot].title, name) == 0)
            {
                BringWindowToFront(slot);
                return -1;
            }
    int slot = 0;
    while (slot < kMaxGUIWindows && windows[slot].openState != 0)
        ++slot;
    if (slot == kMaxGUIWindows)
    {
        g_Console.Printf("CGUI::SpawnWindow() - Error! Unable to spawn window, no free indices!");
        return -1;
    }
    CGUIWindow& window = windows[slot];
    snprintf(window.title, sizeof(window.title), "%s", name);
    window.spawnTime = GetTimerTime();
    float screenWidth = 0.0f, screenHeight = 0.0f;
    ScreenSize(&screenWidth, &screenHeight);
    window.x = screenWidth * 0.5f - static_cast<float>(width) * 0.5f;
    window.y = screenHeight * 0.5f - static_cast<float>(height) * 0.5f;
    if (strcmp(name, "Main Menu") == 0)
        window.y += 0.15f * static_cast<float>(GetCurrentDisplayMode().height);
    window.width = static_cast<float>(width);
    window.height = static_cast<float>(height);
    window.openState = 1;
    window.frameStyle = frameStyle;
    // openCount rises before BringWindowToFront, so the new slot lands at position openCount-1,
    // the last position that readers walk.
    ++openCount;
    BringWindowToFront(slot);
    if (window.x <= 0.0f)
        window.x = 0.0f;
    if (window.x >= screenWidth - window.width)
        window.x = screenWidth - window.width;
    if (window.y <= 0.0f)
        window.y = 0.0f;
    if (window.y >= screenHeight - window.height)
        window.y = screenHeight - window.height;
    window.controlCount = 0;
    return slot;
}

// Fills the window's next control slot, returning false for a bad window index or a full window.
// actionId is stored both as an int and, as a float, in selection. extra becomes sliderPos only
// for kind 4.
bool CGUI::AddControl(int window, int initialState, const char* text, float x, float y, int width, int kind,
                      float value, float extra, int actionId)
{
    if (window < 0 || window >= kMaxGUIWindows)
        return false;
    CGUIWindow& target = windows[window];
    if (target.controlCount >= kMaxWindowControls)
    {
        g_Console.Printf("CGUI::AddControl() - Error! Window '%s' already holds %d controls!", target.title,
                         kMaxWindowControls);
        return false;
    }
    CGUIControl& control = target.controls[target.controlCount++];
    control.x = x;
    control.y = y;
    control.kind = kind;
    CopyGUIText(control.text, sizeof(control.text), text);
    control.width = width;
    control.state = initialState;
    control.value = value;
    control.selection = static_cast<float>(actionId);
    control.actionId = actionId;
    control.sliderPos = kind == 4 ? extra : 0.0f;
    control.entered = 0;
    control.caret = 0;
    control.scroll = 0;
    return true;
}

// Writes into the item list of the window's most recently added control, so it must follow that
// control's AddControl call. Each call sets the control's value to the item's index, which leaves
// value at the last item added.
bool CGUI::AddListItem(int window, int item, const char* text)
{
    if (window < 0 || window >= kMaxGUIWindows || windows[window].controlCount == 0)
        return false;
    if (item < 0 || item >= kMaxControlItems)
    {
        g_Console.Printf("CGUI::AddListItem() - Error! Item %d is outside 0..%d!", item, kMaxControlItems - 1);
        return false;
    }
    CGUIControl& control = windows[window].controls[windows[window].controlCount - 1];
    CopyGUIText(control.items[item], sizeof(control.items[item]), text);
    control.value = static_cast<float>(item);
    return true;
}

// Checks every control slot up to kMaxWindowControls by exact text and returns the first match's
// index, or -1.
int CGUI::FindControlByName(int window, const char* text) const
{
    if (window < 0 || window >= kMaxGUIWindows || !text)
        return -1;
    for (int control = 0; control < kMaxWindowControls; ++control)
        if (strcmp(windows[window].controls[control].text, text) == 0)
            return control;
    return -1;
}

// Closing within kCloseGuardMs of spawning is refused with a warning unless force is set.
// Otherwise the slot gets openState 0 and the free title, and its zOrder entries are cleared. The
// list is then rebuilt, and the closed slot's own index ends up at position openCount, just past
// the range that readers walk.
void CGUI::CloseWindow(int slot, bool force)
{
    if (slot < 0 || slot >= kMaxGUIWindows || windows[slot].openState == 0)
        return;
    CGUIWindow& window = windows[slot];
    const double elapsed = GetTimerTime() - window.spawnTime;
    if (elapsed <= kCloseGuardMs && !force)
    {
        g_Console.Printf("WARNING: Cannot close GUI window! (it was just spawned %d milliseconds ago!)",
                         static_cast<int>(elapsed));
        return;
    }
    activeControl = nullptr;
    CloseMenuPanels(*this, slot);
    window.openState = 0;
    snprintf(window.title, sizeof(window.title), "%s", kFreeTitle);
    for (int position = 0; position < kMaxGUIWindows; ++position)
        if (zOrder[position] == slot)
            zOrder[position] = -1;
    --openCount;
    BringWindowToFront(slot);
}

// Rebuilds zOrder from scratch: every other open window in slot-number order, then slot last, at
// the front. The earlier stacking among the other windows is not kept; with slots 0, 2 and 5 open
// and 0 brought forward, the order becomes 2, 5, 0. An out-of-range slot leaves only the others,
// and every call plays the switch cue.
void CGUI::BringWindowToFront(int slot)
{
    int count = 0;
    for (int position = 0; position < kMaxGUIWindows; ++position)
        zOrder[position] = -1;
    for (int other = 0; other < kMaxGUIWindows; ++other)
        if (other != slot && windows[other].openState != 0)
            zOrder[count++] = other;
    if (slot >= 0 && slot < kMaxGUIWindows && count < kMaxGUIWindows)
        zOrder[count] = slot;
    PlaySwitchCue();
}

bool CGUI::IsTopmostWindow(int slot) const
{
    // True only when slot sits at the last used zOrder position.
    return openCount > 0 && zOrder[openCount - 1] == slot;
}

int CGUI::TopmostWindow() const
{
    // Returns -1 when no window is open.
    return openCount > 0 && openCount <= kMaxGUIWindows ? zOrder[openCount - 1] : -1;
}

bool CGUI::IsCursorOverWindow()
{
    POINT cursor = { 0, 0 };
    g_GUIFrameServices.m_pfnGetCursor(&cursor);
    return !IsPointOutsideWindows(static_cast<float>(cursor.x), static_cast<float>(cursor.y));
}

// Only positions below openCount are tested, and empty entries are skipped.
bool CGUI::IsPointOutsideWindows(float x, float y) const
{
    for (int position = 0; position < openCount && position < kMaxGUIWindows; ++position)
        if (zOrder[position] >= 0 && Inside(x, y, windows[zOrder[position]]))
            return false;
    return true;
}

bool CGUI::IsWindowTitleUsed(const char* title) const
{
    // Checks every slot, open or closed, so the free title held by closed slots also counts as
    // used.
    for (const CGUIWindow& window : windows)
        if (title && strcmp(window.title, title) == 0)
            return true;
    return false;
}

// Uses the display mode's integer halves and does no clamping. The two lobby windows keep their
// place. "Who's Online" goes 100 pixels left of the right edge and 20 from the top. "Main Menu" is
// centred, then lowered by 15 percent of the height.
void CGUI::RecentreWindows()
{
    const DisplayMode& mode = GetCurrentDisplayMode();
    for (int position = 0; position < openCount && position < kMaxGUIWindows; ++position)
    {
        if (zOrder[position] < 0)
            continue;
        CGUIWindow& window = windows[zOrder[position]];
        if (strcmp(window.title, kOnlineLobbyTitle) != 0 && strcmp(window.title, kLanLobbyTitle) != 0)
        {
            window.x = static_cast<float>(mode.width / 2) - window.width * 0.5f;
            window.y = static_cast<float>(mode.height / 2) - window.height * 0.5f;
        }
        if (strcmp(window.title, "Who's Online") == 0)
        {
            window.x = static_cast<float>(mode.width - 100);
            window.y = 20.0f;
        }
        if (strcmp(window.title, "Main Menu") == 0)
            window.y += 0.15f * static_cast<float>(mode.height);
    }
}
