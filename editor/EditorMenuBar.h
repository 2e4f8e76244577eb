// editor/EditorMenuBar.h
//
// The editor's chrome, drawn under the GUI windows in the editor mode: a bar
// along the top edge with thirteen menus, each opening one of the editor's
// tool windows (or, for "Exit", leaving the editor), the title at the top
// right, the "PHYSICS EDITOR" banner while the physics editor's panel is on
// top, and the status line along the bottom edge: the current tool's name
// and tip, the world point under the cursor and the frame rate.
//
// A menu is hovered when the cursor lies within its box, edges included
// (x .. x + tw + 39, y 0 .. 18), unless a window is being dragged; hovered
// with the left button down, its action runs that frame, every frame while
// the button is held (the window builder brings an open window to the front
// rather than building it twice). The bar keeps no state between frames.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CGUI;

const int kEditorMenuCount = 13;
const int kEditorMenuNameLength = 32;
const int kEditorMenuBarHeight = 18;   // the last row of the bar the menus take clicks on
const int kEditorTitleMinX = 900;

struct EditorMenu
{
    char    name[kEditorMenuNameLength];
    int32_t window;   // the window it opens, -1 for an action
    int32_t action;   // the menu action it runs, -1 for a window
};
extern const EditorMenu kEditorMenus[kEditorMenuCount];

// The status line's texts of a tool number; "None" and its tip for any
// number not in the table.
const char* EditorToolName(int tool);
const char* EditorToolTip(int tool);

// Where the title's left edge goes on a screen `screenWidth` wide.
int EditorTitleX(int screenWidth, int titleWidth);

// Whether the menu whose box starts at x (its name tw wide) is hovered.
bool IsEditorMenuHovered(int x, int nameWidth, POINT cursor, bool draggingWindow);

// A grey level 0..1 as the byte the box colour carries (rounded, clamped).
uint8_t EditorColourByte(float level);

// The chrome of one frame, and the clicks on the menus.
void RenderEditorMenuBar(CGUI& gui);
