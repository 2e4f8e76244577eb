// ui/EditorActions.h
//
// The menu actions of the world editor's tool windows: the windows they
// open, saving and loading the current world through "File Operations", the
// campaign file of "Gameplay Tool", the road plan's numbers of "SVG Road
// System" and the pathfinding defaults.
// CGUI::PerformMenuAction hands every action to PerformEditorMenuAction
// first. Main thread only.
#pragma once

#include "ui/GUI.h"

// The gameplay description file a saved world names; empty at start.
extern char g_GameplayDescriptionFile[kGUITextLength];

// Runs an editor action; false for an action that is not the editor's.
bool PerformEditorMenuAction(CGUI& gui, int action, int value);
// The commands on the terrain, the markers, the roads, the navigation mesh,
// the rocks and the city (ui/EditorWorldActions.cpp); false for any other.
bool PerformEditorWorldAction(CGUI& gui, int action);
// Clears the navigation mesh's obstacles, test path and crowd, when it exists.
void ResetNavigationTools();

// A saved world names its binary file itself, and saved worlds are shared:
// only a relative name inside "data\maps\" (either separator, no "." or ".."
// part, no empty part) may be opened.
bool IsBinaryWorldNameInMapsFolder(const char* name);
