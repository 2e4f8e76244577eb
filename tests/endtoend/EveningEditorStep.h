// tests/endtoend/EveningEditorStep.h
//
// The evening's world-editor step, played from the moment "WORLD EDITOR" on
// the main menu has opened the editor: the menu bar's "Entities" opens the
// Entity Tool, INSERT places an entity in the "Top" view, "File" opens
// "File Operations", where a new world name is typed and "Save Current
// World" writes the world; "Clear Current World" empties it and "Load
// Existing World" reads it back, and Escape returns to the main menu. Each
// part is checked in the game's log, on disk (the saved world holds the
// placed entity at its place) and in the editor's own pictures (the menu
// bar; the entity at the middle of the "Top" view when placed, gone when
// cleared, back when loaded).
#pragma once

#include "tests/support/ScriptedGame.h"

#include <filesystem>
#include <functional>
#include <string>

struct EditorStepSettings
{
    int         width;               // the game's screen
    int         height;
    int         worldStartSeconds;   // the editor's world start may build the city again
    int         pictureAttempts;
    int         fadeAttempts;        // editor pictures while the entry's fade may still cover it
    std::filesystem::path pictures;  // where the step's pictures are kept
    const char* worldStartBegun;     // the world start's first and last log lines
    const char* worldStarted;
    // The main menu at its pixels, once the editor has been left.
    std::function<bool(const ScreenPicture&)> mainMenuShows;
};

// The name the step saves the world under: new in the demo tree.
extern const char kEveningWorldName[];

// The step from the editor's entry on; "" when it held, else what failed.
// `game` is the data root the program runs in; `begun` and `worlds` count
// the world start's first and last lines before the editor was chosen.
std::string PlayEditorStep(CScriptedGame& play, const std::string& game, const EditorStepSettings& settings, int begun,
                           int worlds);

// The entity the saved world file (its text) holds at (x, z), to within a
// unit: its position's text ("x y z"), or "" when it holds none there.
std::string SavedEntityNear(const std::string& worldFile, float x, float z);
