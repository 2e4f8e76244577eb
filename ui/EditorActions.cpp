// The editor's actions behind the tool windows' buttons. World saves keep
// the saved pair whole: both files are written through a temporary and a
// rename, and when the XML cannot be written the binary file is put back as
// it was, so the old pair stays one world.
#include "ui/EditorActions.h"

#include "city/RoadSystem.h"
#include "city/WorldStart.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/DataFile.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "physics/NavMesh.h"
#include "ui/EditorObjectBrowser.h"
#include "ui/EditorServices.h"
#include "ui/EditorToolPanels.h"
#include "ui/FileDialog.h"
#include "ui/MenuActions.h"
#include "ui/MenuWindowDecl.h"
#include "ui/MenuWindows.h"
#include "ui/ScreenMessages.h"
#include "world/Campaign.h"
#include "world/GameWorld.h"
#include "world/SavedWorldState.h"
#include "world/WorldTriggers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Set from the "Gameplay Tool" entry and passed to CaptureWorldState, so the next world save names
// it.
char g_GameplayDescriptionFile[kGUITextLength] = "";

namespace
{
    const double kWorldMessageMs = 3000.0;

    struct WindowAction
    {
        int action;
        int window;
    };

    // OpenEditorWindow walks this table; an action listed here only opens its window, and any
    // other action falls through to the other handlers.
    const WindowAction kEditorWindowActions[] = {
        { MENU_ACTION_OPEN_CREATE_NEW_WORLD, MENU_WINDOW_CREATE_NEW_WORLD },
        { MENU_ACTION_OPEN_VIEW_SAVED_CAMERA_PATH, MENU_WINDOW_VIEW_SAVED_CAMERA_PATH },
        { MENU_ACTION_OPEN_SAVE_CURRENT_CAMERA_PATH, MENU_WINDOW_SAVE_CURRENT_CAMERA_PATH },
        { MENU_ACTION_OPEN_MAP_TEXTURE_VIEWER, MENU_WINDOW_MAP_TEXTURE_VIEWER },
        { MENU_ACTION_OPEN_NAVIGATION_AND_CROWD_TOOL, MENU_WINDOW_NAVIGATION_AND_CROWD_TOOL },
        { MENU_ACTION_OPEN_PROCEDURAL_ROCK_TOOL, MENU_WINDOW_PROCEDURAL_ROCK_TOOL },
    };

    CGUIWindow* TopWindow(CGUI& gui)
    {
        // The last open entry of zOrder is the topmost window; with none open the answer is null,
        // which every caller checks.
        return gui.openCount > 0 ? &gui.windows[gui.zOrder[gui.openCount - 1]] : nullptr;
    }

    CGUIWindow* OpenWindowTitled(CGUI& gui, const char* title)
    {
        // Only open windows are searched, from the bottom of the stacking order up, and the first
        // matching title wins.
        for (int order = 0; order < gui.openCount; ++order)
        {
            CGUIWindow& window = gui.windows[gui.zOrder[order]];
            if (std::strcmp(window.title, title) == 0)
                return &window;
        }
        return nullptr;
    }

    void ShowWorldMessage(const char* format, const std::string& name)
    {
        char text[kGUITextLength];
        // The format must carry exactly one %s for the name; the message stays on screen for three
        // seconds.
        std::snprintf(text, sizeof text, format, name.c_str());
        ShowScreenMessage(text, kWorldMessageMs);
    }

    // The name typed into "File Operations" becomes the current world's.
    void TakeWorldNameFromWindow(CGUI& gui)
    {
        const CGUIWindow* window = OpenWindowTitled(gui, "File Operations");
        // An empty entry, or a window without its name entry, leaves the current world name as it
        // is.
        if (window && window->controlCount > 1 && window->controls[1].text[0] != '\0')
            SetCurrentWorldName(window->controls[1].text);
    }

    // The XML could not be written after the binary file was: the binary
    // file goes back to what the old XML describes.
    void RestoreBinaryWorldFile(const char* path, const std::vector<uint8_t>& previous, bool hadPrevious)
    {
        // With no earlier binary file there is nothing to put back.
        if (!hadPrevious)
            return;
        if (WriteWholeDataFile(path, previous.data(), previous.size()) != DATA_FILE_WRITTEN)
            g_Console.Printf("*ERROR could not restore the previous binary world file '%s'", path);
    }

    void SaveCurrentWorld(CGUI& gui)
    {
        // The order matters. The name is taken first so the capture uses it, and the old binary
        // file is read before it is overwritten. The XML is written only after the binary
        // succeeds, so a failed XML write can roll the binary back.
        TakeWorldNameFromWindow(gui);
        const std::string name = GetCurrentWorldName();
        SavedWorldState state;
        CaptureWorldState(name.c_str(), g_GameplayDescriptionFile, &state, static_cast<float>(GetTimerTime()));
        const std::string binary = state.BinaryWorldFile.FileName;
        std::vector<uint8_t> previous;
        // Any read result other than DATA_FILE_OK, a missing file included, counts as no previous
        // file.
        const bool hadPrevious = ReadDataFile(binary.c_str(), kMaxDataFileBytes, &previous) == DATA_FILE_OK;
        bool saved = g_Engine.SaveWorldStateBinary(binary.c_str());
        if (saved && !SaveWorldState(&g_Engine, &state))
        {
            saved = false;
            RestoreBinaryWorldFile(binary.c_str(), previous, hadPrevious);
        }
        ShowWorldMessage(saved ? "Saved map '%s' ..." : "ERROR! Unable to save map '%s' ...", name);
        // The captured entities are released whether or not the save worked.
        ClearWorldStateEntities(&state);
    }

    void LoadExistingWorld(CGUI& gui)
    {
        TakeWorldNameFromWindow(gui);
        const std::string name = GetCurrentWorldName();
        SavedWorldState state;
        // The XML is read first because it names the binary file. That name must pass the
        // maps-folder check before the binary is loaded, and the state is applied only when both
        // loads succeed.
        bool loaded = LoadWorldState(&g_Engine, &state);
        // This pointer lives inside state's string and stays valid while state is in scope.
        const char* binary = state.BinaryWorldFile.FileName.c_str();
        if (loaded && !IsBinaryWorldNameInMapsFolder(binary))
        {
            g_Console.Printf("*ERROR the binary world file '%s' is outside data\\maps; not loaded", binary);
            loaded = false;
        }
        loaded = loaded && g_Engine.LoadWorldStateBinary(binary);
        ShowWorldMessage(loaded ? "Loaded map '%s' ..." : "ERROR! Unable to load map '%s' ...", name);
        if (loaded)
            ApplyWorldState(&g_Engine, state);
        ClearWorldStateEntities(&state);
    }

    // "Empty Outdoor Arena" spawns by scenario 1, "Empty Battlefield" by 3,
    // the training level and the indoor arena by 2.
    int SpawnScenarioOfPreset(int preset) { return preset == 2 ? 1 : preset == 3 ? 3 : 2; }

    // The button sits in "Create New World": its first control is the preset list.
    void CreateNewWorld(CGUI& gui)
    {
        const CGUIWindow* window = TopWindow(gui);
        // The preset is the list's selection: 0 training level, 1 indoor arena, 2 outdoor arena, 3
        // battlefield; with no window open, preset 0 gives spawn scenario 2.
        const int preset = window && window->controlCount > 0 ? static_cast<int>(window->controls[0].selection) : 0;
        g_Console.Printf("WORLD EDITOR - Creating new world...");
        const int scenario = SpawnScenarioOfPreset(preset);
        // The scenario goes into the console variable before the world is emptied.
        gv_spawn_scenario = static_cast<float>(scenario);
        g_Console.Printf("     FINAL SPAWN SCENARIO: %d", scenario);
        RemoveAllEntities();
        g_GameWorld.ClearCityTileMap();
        gui.CloseAllWindows();
        g_WorldStartBlock[0] = 0;
        gui.CloseAllWindows();
    }

    // The inspector's object goes, and the inspector with it; an index
    // outside the trigger list or the entity table (0..1023), or an empty
    // slot, changes nothing.
    void RemoveSelectedObject(CGUI& gui)
    {
        const EditorObjectSelection selection = g_EditorObjectSelection;
        if (selection.kind == kSelectedTrigger)
        {
            // Trigger indices are checked against the live trigger count, and entity indices
            // against the table and its occupancy; a bad index returns before any window closes.
            if (selection.index < 0 || selection.index >= GetWorldTriggerCount())
                return;
            EraseWorldTrigger(selection.index);
        }
        else
        {
            if (selection.index < 0 || selection.index >= kMaxEntities || g_pEntities[selection.index] == nullptr)
                return;
            RemoveEntity(g_pEntities[selection.index], true);
        }
        if (CGUIWindow* top = TopWindow(gui))
            gui.CloseWindow(static_cast<int>(top - gui.windows), true);
    }

    // The name typed into "Gameplay Tool" becomes the world's campaign file.
    void LoadGameplayDescriptionFile(CGUI& gui)
    {
        const CGUIWindow* window = OpenWindowTitled(gui, "Gameplay Tool");
        // The entry's text is copied even when it is empty, so the file name can be cleared.
        if (window && window->controlCount > 1)
            std::snprintf(g_GameplayDescriptionFile, sizeof g_GameplayDescriptionFile, "%s", window->controls[1].text);
        // The campaign is reset before the load, so a failed load leaves the reset campaign.
        ResetCampaign(&g_Campaign);
        if (!LoadCampaignFile(g_GameplayDescriptionFile))
            ShowWorldMessage("ERROR! Unable to load gameplay file '%s' ...", g_GameplayDescriptionFile);
    }

    // A whole decimal number, finite; false for anything else.
    bool ParseFiniteNumber(const char* text, float* value)
    {
        char* end = nullptr;
        const double parsed = std::strtod(text, &end);
        // Empty text, trailing characters such as a space, infinities, NaN and magnitudes past
        // 3.0e38 are refused, the last so the value fits a float; "12.5" passes and "12.5 " does
        // not.
        if (end == text || *end != '\0' || !std::isfinite(parsed) || std::fabs(parsed) > 3.0e38)
            return false;
        *value = static_cast<float>(parsed);
        return true;
    }

    // The button sits in "SVG Road System": its entries 3, 4 and 5.
    void UpdateRoadCoordinates(CGUI& gui)
    {
        const CGUIWindow* window = TopWindow(gui);
        float x = 0.0f, z = 0.0f, scale = 0.0f;
        // Entries 3 and 4 hold the X and Z offsets and entry 5 the scale; evaluation stops at the
        // first failure, and the scale must be above 0.
        const bool valid = window && window->controlCount > 5 && ParseFiniteNumber(window->controls[3].text, &x) &&
                           ParseFiniteNumber(window->controls[4].text, &z) &&
                           ParseFiniteNumber(window->controls[5].text, &scale) && scale > 0.0f;
        if (!valid)
        {
            g_Console.Printf("Road coordinates not updated: the offsets must be numbers and the scale above 0");
            ShowScreenMessage("Road offsets must be numbers and the scale above 0!", kWorldMessageMs);
            return;
        }
        g_fRoadPlanOffsetX = x;
        // The Z entry becomes the plan's Y offset.
        g_fRoadPlanOffsetY = z;
        g_fRoadPlanScale = scale;
    }

    // One slider of "Pathfinding Tool": its control index, the setting it shows, and the range
    // that maps onto the slider's 0..1.
    struct PathfindingSlider
    {
        int    control;
        float  NavBuildSettings::*value;
        float  minimum, maximum;
    };

    // These ranges match the ones the window opens with, so a reset slider lands where a freshly
    // opened one would.
    const PathfindingSlider kPathfindingSliders[] = {
        { 5, &NavBuildSettings::m_TileSize, 8.0f, 128.0f },
        { 6, &NavBuildSettings::m_CellSize, 0.01f, 5.0f },
        { 7, &NavBuildSettings::m_CellHeight, 0.01f, 5.0f },
        { 16, &NavBuildSettings::m_TerrainSampleStep, 1.0f, 32.0f },
        { 17, &NavBuildSettings::m_EdgeMaxError, 0.1f, 25.0f },
    };

    void ResetPathfindingSliders(CGUI& gui, const NavBuildSettings& defaults)
    {
        CGUIWindow* window = OpenWindowTitled(gui, "Pathfinding Tool");
        if (!window)
            return;
        // A control index past the window's control count is skipped.
        for (const PathfindingSlider& slider : kPathfindingSliders)
            if (slider.control < window->controlCount)
                window->controls[slider.control].sliderPos =
                    EditorSliderPosition(defaults.*slider.value, slider.minimum, slider.maximum);
        // Control 18 is "Terrain Near Entity Buffer": 24 in 1..64 gives (24 - 1) / 63, about
        // 0.365.
        if (window->controlCount > 18)
            window->controls[18].sliderPos = EditorSliderPosition(24.0f, 1.0f, 64.0f);
    }

    void ResetPathfindingDefaults(CGUI& gui)
    {
        g_Console.Printf("Restoring pathfinding defaults...");
        // Default-constructed settings carry the default values.
        const NavBuildSettings defaults;
        for (const PathfindingSlider& slider : kPathfindingSliders)
            g_NavBuildSettings.*slider.value = defaults.*slider.value;
        const NavigationToolSettings tools;
        // Only the near-entity buffer is reset before the sliders move. The agent size, agent
        // speed and obstacle scales follow, and the navigation test and tools are reset last.
        g_NavigationToolSettings.nearEntityBuffer = tools.nearEntityBuffer;
        ResetPathfindingSliders(gui, defaults);
        g_NavigationToolSettings.agentSizeScale = tools.agentSizeScale;
        g_NavigationToolSettings.agentSpeedScale = tools.agentSpeedScale;
        g_NavigationToolSettings.obstacleScale = tools.obstacleScale;
        // The test reset is an optional hook and is skipped when unset.
        if (g_EditorServices.m_pfnResetNavigationTest)
            g_EditorServices.m_pfnResetNavigationTest();
        ResetNavigationTools();
    }

    // "Open" and "Save" of the entity file dialogs act in their own window
    // (the topmost: a click acts there) on the folder and name it shows. A
    // path that cannot be built keeps the dialog open.
    void RunEntityFileDialog(CGUI& gui, bool save)
    {
        const int slot = gui.TopmostWindow();
        std::string path;
        // With no open window, or a folder and name that do not form a path, the call returns and
        // the dialog stays open.
        if (slot < 0 || !FileDialogChosenPath(gui, slot, &path))
            return;
        // The dialog closes before the file work, so an error message shows without it.
        gui.CloseWindow(slot, true);
        g_Console.Printf(save ? "Saving entity file ... %s" : "Opening entity file ... %s", path.c_str());
        const bool done = save ? g_Engine.SaveEntityList(path.c_str()) : g_Engine.LoadEntityList(path.c_str());
        if (!done)
            ShowWorldMessage(save ? "ERROR! Unable to save entity file '%s' ..." : "ERROR! Unable to open entity file '%s' ...",
                             path);
    }

    bool OpenEditorWindow(CGUI& gui, int action)
    {
        for (const WindowAction& entry : kEditorWindowActions)
            if (entry.action == action)
            {
                // Every table window opens through OpenMenuWindow with -1 for both coordinates.
                gui.OpenMenuWindow(entry.window, -1.0f, -1.0f);
                return true;
            }
        return false;
    }
}

bool IsBinaryWorldNameInMapsFolder(const char* name)
{
    if (name == nullptr)
        return false;
    // "data\maps\x.bin" and "data/maps/sub/x.bin" pass; "data\maps\", "data\maps\..\x",
    // "data\maps\a\\b" and "data\maps\c:x" fail.
    const std::string text(name);
    const size_t prefix = 10;   // "data\maps\"
    // The first ten characters must be "data", a separator, "maps" and a separator, and something
    // must follow them.
    if (text.size() <= prefix || text.compare(0, 4, "data") != 0 || text.compare(5, 4, "maps") != 0)
        return false;
    if ((text[4] != '\\' && text[4] != '/') || (text[9] != '\\' && text[9] != '/'))
        return false;
    size_t start = prefix;
    // Running until start passes the size makes a trailing separator give one empty final part,
    // which is refused; a part containing ':' is refused too.
    while (start <= text.size())
    {
        size_t end = text.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos)
            return false;
        start = end + 1;
    }
    return true;
}

bool PerformEditorMenuAction(CGUI& gui, int action, int /*value*/)
{
    // Window openers are tried first, then the terrain and world commands, then this switch; the
    // value is not used.
    if (OpenEditorWindow(gui, action) || PerformEditorWorldAction(gui, action))
        return true;
    switch (action)
    {
    case MENU_ACTION_OPEN_ENTITY_FILE: RunEntityFileDialog(gui, false); return true;
    case MENU_ACTION_SAVE_ENTITY_FILE: RunEntityFileDialog(gui, true); return true;
    case MENU_ACTION_SAVE_CURRENT_WORLD: SaveCurrentWorld(gui); return true;
    case MENU_ACTION_LOAD_EXISTING_WORLD: LoadExistingWorld(gui); return true;
    case MENU_ACTION_REMOVE_OBJECT_FROM_WORLD: RemoveSelectedObject(gui); return true;
    case MENU_ACTION_CREATE_NEW_WORLD: CreateNewWorld(gui); return true;
    case MENU_ACTION_LOAD_GAMEPLAY_DESCRIPTION_FILE: LoadGameplayDescriptionFile(gui); return true;
    case MENU_ACTION_UPDATE_ROAD_COORDINATES: UpdateRoadCoordinates(gui); return true;
    case MENU_ACTION_RESET_PATHFINDING_DEFAULTS: ResetPathfindingDefaults(gui); return true;
    // This action only prints two console lines.
    case MENU_ACTION_LOAD_DEFAULT_TERRAIN:
        g_Console.Printf("Loading default terrain!");
        g_Console.Printf("Reset control file names on this window");
        return true;
    default: return false;
    }
}
