// editor/WorldEditor.h
//
// The world editor is a mode of the running game: menu action 2 enters it and
// menu action 59 leaves it. While g_WorldEditorActive is set the GUI draws the
// editor's menu bar and tool windows straight to the back buffer, the HDR
// frame composes the scene into the editor's perspective view, the headset
// projection keeps the full aspect ratio, and music and the world ambience
// are silent.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

extern uint8_t g_WorldEditorActive;
