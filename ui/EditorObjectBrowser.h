// ui/EditorObjectBrowser.h
//
// In the world editor one GUI control lists what the world holds (placed
// entities, triggers, camera paths, spawn points, the loaded campaign) and
// lets a campaign's gameplay event be dragged onto a trigger. The name of the
// event being dragged is its selection text: "NONE" while nothing is dragged.
// A second control, the "Object Inspector"'s header, names the object the
// browser chose.
//
// The browser is drawn twice a frame (sprite pass, then text pass) by the
// "World Graph" window's panel; the mouse is read once a frame, in the
// sprite pass, so a press and a drop are each taken once.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>

class CGUI;
struct MenuPanel;

extern std::string g_EditorSelectionText;

// The object the browser chose for the "Object Inspector": kind 0 an entity
// (index into the entity table), kind 1 a trigger (index into the world's
// trigger list). Nothing is chosen at start (an entity index of -1).
const int32_t kSelectedEntity = 0;
const int32_t kSelectedTrigger = 1;
struct EditorObjectSelection
{
    int32_t kind = kSelectedEntity;
    int32_t index = -1;
};
extern EditorObjectSelection g_EditorObjectSelection;

const int   kObjectBrowserSections = 5;
const float kObjectBrowserWidth = 332.0f;
const float kObjectBrowserHeight = 326.0f;

// The browser's own state, kept between frames.
struct ObjectBrowserState
{
    double  scrollOffset = 0.0;          // <= 0
    double  scrollDirection = 0.0;       // +1 up, -1 down, 0
    int32_t contentHeight = 0;           // of the last frame
    uint8_t expanded[kObjectBrowserSections] = { 1, 1, 1, 1, 1 };
    double  lastToggle = 0.0, lastPress = 0.0, lastDrop = 0.0;
    uint8_t wasHeld = 0;
    uint8_t dragging = 0;
};
extern ObjectBrowserState g_ObjectBrowser;

// Draws the browser of the window at `window` with its corner at (x, y);
// the sprite pass also takes the mouse.
void RenderEditorObjectBrowser(bool textPass, int window, float x, float y);
// Draws the inspector's header: the chosen entity's or trigger's name.
void DrawObjectInspectorHeader(bool textPass, float x, float y);
// The header's line for the current choice; empty with none.
std::string ObjectInspectorHeaderText();

extern const MenuPanel kObjectBrowserPanels[];
extern const int kObjectBrowserPanelCount;
