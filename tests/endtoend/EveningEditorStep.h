// tests/endtoend/EveningEditorStep.h
//
// The evening's world-editor step, played from the main menu: "WORLD
// EDITOR" opens the editor, the menu bar's "Entities" opens the Entity Tool,
// INSERT places an entity in the "Top" view, "File" opens "File
// Operations", where a new world name is typed and "Save Current World"
// writes the world, and Escape returns to the main menu. The game is then
// ended and started again, the editor opened afresh, and "Load Existing
// World" reads the saved world back; Escape returns to the main menu. Each
// part is checked in the game's log (the load finds the saved entities,
// the placed one's type among them), on disk (the saved world holds the
// placed entity at its place) and in the editor's own pictures (the menu
// bar; the entity at the middle of the "Top" view when placed; after the
// restart, the entity come with the load at the pixel of its place).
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
    // "WORLD EDITOR" chosen on the main menu: true once the editor is entered.
    std::function<bool()> openEditor;
    // The game ended as a player ends it and started again on the same tree
    // and display, up to its main menu: "" when it was, else what failed.
    std::function<std::string()> restartGame;
};

// The name the step saves the world under: new in the demo tree.
extern const char kEveningWorldName[];

// The step from the main menu on; "" when it held, else what failed.
// `game` is the data root the program runs in.
std::string PlayEditorStep(CScriptedGame& play, const std::string& game, const EditorStepSettings& settings);

// The entity the saved world file (its text) holds at (x, z), to within a
// unit: its position's text ("x y z"), or "" when it holds none there.
std::string SavedEntityNear(const std::string& worldFile, float x, float z);
