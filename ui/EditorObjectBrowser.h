// ui/EditorObjectBrowser.h
//
// In the world editor one GUI control lists what the world holds (placed
// entities, triggers, camera paths, spawn points, the loaded campaign) and
// lets a campaign's gameplay event be dragged onto a trigger. The name of the
// event being dragged is its selection text: "NONE" while nothing is dragged.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>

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
