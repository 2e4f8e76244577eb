// ui/EditorObjectBrowser.h
//
// In the world editor one GUI control lists what the world holds (placed
// entities, triggers, camera paths, spawn points, the loaded campaign) and
// lets a campaign's gameplay event be dragged onto a trigger. The name of the
// event being dragged is its selection text: "NONE" while nothing is dragged.
//
// Threads: main thread only.
#pragma once

#include <string>

extern std::string g_EditorSelectionText;
