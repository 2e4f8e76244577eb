// The world editor's tool windows, 66 to 85: their controls in append order
// and the values they open with; the file dialogs (49 to 52) are answered
// here too, from ui/FileDialog.cpp. A slider of a parameter tool shows
// (value - minimum) / (maximum - minimum) of its range, held to 0..1 so a
// setting outside its range still opens a slider that can be dragged. The
// window builder asks this table after its own and the online windows'.
#include "ui/MenuWindowDecl.h"

#include "city/RoadSystem.h"
#include "physics/NavMesh.h"
#include "ui/EditorActions.h"
#include "ui/EditorServices.h"
#include "ui/EditorToolPanels.h"
#include "ui/FileDialog.h"
#include "ui/GUI.h"
#include "ui/MenuActions.h"
#include "ui/MenuWindows.h"
#include "world/GameWorld.h"
#include "world/SavedWorldState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
    // Control kinds as they appear in each control's first field below; the first control of most
    // windows has a kind from 60 to 80 instead, which is none of these five.
    const int kButton = 0;
    const int kCheckBox = 1;
    const int kTextEntry = 2;
    const int kDropDown = 3;
    const int kSlider = 4;

    // Opening-value functions for a control: a box unchecked, a list's first or second entry, a
    // slider at its middle.
    float Unchecked() { return 0.0f; }
    float FirstItem() { return 0.0f; }
    float SecondItem() { return 1.0f; }
    float Half() { return 0.5f; }

    // For example, 24 in 1..64 gives 23 / 63, about 0.365; 200 in 0..100 gives 2, held to 1. An
    // equal minimum and maximum divide by zero, and the resulting infinity or NaN gives 0.
    float SliderPosition(float value, float minimum, float maximum)
    {
        const float position = (value - minimum) / (maximum - minimum);
        return std::isfinite(position) ? std::clamp(position, 0.0f, 1.0f) : 0.0f;
    }

    // The world's, the terrain's and the brush's settings as they stand.
    float Service(float (*read)()) { return read ? read() : 0.0f; }
    // Without the hook, or when it returns null, the radius counts as 100.
    float PlacementRadiusNow()
    {
        const float* radius = g_EditorServices.m_pfnPlacementRadius ? g_EditorServices.m_pfnPlacementRadius() : nullptr;
        return radius ? *radius : 100.0f;
    }

    // Each of these reads its setting when the window opens and maps it onto the slider's range; a
    // fog distance of 25000 sits at 0.5.
    float FogDistance() { return SliderPosition(Service(g_EditorServices.m_pfnGetFogDistance), 0.0f, 50000.0f); }
    // The skirt offset and both coverage Y values come from the saved world state, each over 0..1.
    float SkirtSize() { return SliderPosition(g_SavedWorldState.TerrainSkirtYOffset, 0.0f, 1.0f); }
    float MaxElevation() { return SliderPosition(Service(g_EditorServices.m_pfnGetTerrainMaxElevation), 0.0f, 200.0f); }
    float MinTerrainY() { return SliderPosition(g_SavedWorldState.CoverageMinYAngle, 0.0f, 1.0f); }
    float MaxTerrainY() { return SliderPosition(g_SavedWorldState.CoverageMaxYAngle, 0.0f, 1.0f); }
    // The radius is taken less 1: 100 gives 99 / 1000 = 0.099.
    float PlacementRadius() { return SliderPosition(PlacementRadiusNow() - 1.0f, 0.0f, 1000.0f); }

    // These ranges are the ones kPathfindingSliders uses in ui/EditorActions.cpp, so a reset and a
    // fresh open place the sliders alike.
    float TileSize() { return SliderPosition(g_NavBuildSettings.m_TileSize, 8.0f, 128.0f); }
    float CellSize() { return SliderPosition(g_NavBuildSettings.m_CellSize, 0.01f, 5.0f); }
    float CellHeight() { return SliderPosition(g_NavBuildSettings.m_CellHeight, 0.01f, 5.0f); }
    float TerrainDetail() { return SliderPosition(g_NavBuildSettings.m_TerrainSampleStep, 1.0f, 32.0f); }
    float EdgeError() { return SliderPosition(g_NavBuildSettings.m_EdgeMaxError, 0.1f, 25.0f); }
    float NearEntityBuffer()
    {
        // The buffer is an integer setting, converted before scaling: 24 gives about 0.365.
        return SliderPosition(static_cast<float>(g_NavigationToolSettings.nearEntityBuffer), 1.0f, 64.0f);
    }
    // Agent size and speed share 0.1..16, so a scale of 1 sits near 0.057; obstacles use 0.1..8,
    // where 1 sits near 0.114.
    float AgentSize() { return SliderPosition(g_NavigationToolSettings.agentSizeScale, 0.1f, 16.0f); }
    float AgentSpeed() { return SliderPosition(g_NavigationToolSettings.agentSpeedScale, 0.1f, 16.0f); }
    float ObstacleScale() { return SliderPosition(g_NavigationToolSettings.obstacleScale, 0.1f, 8.0f); }

    // The rock generator's settings as they stand (their start-up values
    // without a generator).
    RockToolValues Rock()
    {
        // Without the hook the default-constructed values are returned.
        RockToolValues values;
        if (g_EditorServices.m_pfnGetRockTool)
            g_EditorServices.m_pfnGetRockTool(&values);
        return values;
    }
    // Each slider calls Rock() anew, so the generator is asked once for every slider that reads
    // it.
    float RockScale() { return SliderPosition(Rock().rockScale, 5.0f, 100.0f); }
    // A height offset of 0 sits at the middle of -1..1.
    float SkeletonOffset() { return SliderPosition(Rock().heightOffset, -1.0f, 1.0f); }
    float SkeletonCube() { return SliderPosition(Rock().cubeSize, 0.01f, 0.5f); }
    float RaycastDistance() { return SliderPosition(Rock().raycastDistance, 0.01f, 1.0f); }
    // Iterations are an integer: 4 in 2..6 gives 0.5.
    float RockIterations() { return SliderPosition(static_cast<float>(Rock().iterations), 2.0f, 6.0f); }
    float NoiseScale() { return SliderPosition(Rock().noiseScale, 0.01f, 2.0f); }

    // The item count given with each list in the table below must match its array's length.
    const char* const kAtmospheres[] = { "Default", "Martian Planet", "Blue Sky", "Grey Sky", "Afternoon Sky", "Night Sky" };
    const char* const kTextureSets[] = { "Martian Planet", "Grassland", "Arctic" };
    const char* const kModelSets[] = { "Skarnhold" };
    const char* const kRoadStyles[] = { "Lines", "Spline Curve" };
    const char* const kMapViewModes[] = { "Render", "Color", "Normals", "Heights", "Lighting", "Mask", "Road", "Interior" };
    const char* const kCoverageBases[] = { "Default" };
    const char* const kCoverageTools[] = { "Add Markers", "Erase Markers" };
    const char* const kSavedPaths[] = { "NONE" };
    // Five sizes; the "Pathfinding Tool" list opens at the second.
    const char* const kPathfindingSizes[] = {
        "Small Arena: 800^2 Unit Area", "Large Arena: 4000^2 Unit Area", "Battlefield: 12800^2 Unit Area",
        "Battlefield: 25600^2 Unit Area", "Battlefield: 51200^2 Unit Area" };
    // Their order is the preset index that SpawnScenarioOfPreset in ui/EditorActions.cpp maps to a
    // spawn scenario.
    const char* const kWorldPresets[] = { "Empty Training Level", "Empty Indoor Arena", "Empty Outdoor Arena",
                                          "Empty Battlefield" };
    // Five entries, matching the count given with the Object Inspector's list.
    const char* const kObjectFunctions[] = { "None", "Portal", "Anti-Portal", "AI Navigation Zone", "Smoke Emission Zone" };

    // The viewer opens with a freshly drawn map texture; a second open is
    // refused by the builder before this step, so it does not redraw.
    void MapViewerExtraStep(CGUI& gui, int) { gui.PerformMenuAction(MENU_ACTION_REGENERATE_MAP_TEXTURE, 0, 0); }

    void SetEntryText(CGUI& gui, int slot, int control, const char* text)
    {
        // A control index past the window's count is ignored, and longer text is cut to fit
        // kGUITextLength.
        if (control < gui.windows[slot].controlCount)
            std::snprintf(gui.windows[slot].controls[control].text, kGUITextLength, "%s", text);
    }

    // The name entry holds the current world's name: saves and loads take it back.
    void FileOperationsExtraStep(CGUI& gui, int slot) { SetEntryText(gui, slot, 1, GetCurrentWorldName().c_str()); }
    // The entry shows the current gameplay file, which the Load button reads back.
    void GameplayToolExtraStep(CGUI& gui, int slot) { SetEntryText(gui, slot, 1, g_GameplayDescriptionFile); }

    // The window's panel copies its controls back into the settings while it
    // is on top, so every box, list and slider opens at what the setting is.
    void SetBox(CGUI& gui, int slot, int control, bool on)
    {
        // As with SetEntryText, a control past the window's count is skipped.
        if (control < gui.windows[slot].controlCount)
            gui.windows[slot].controls[control].state = on ? 1 : 0;
    }

    void BoxesFromSwitchesStep(CGUI& gui, int slot)
    {
        CGUIWindow& window = gui.windows[slot];
        // Each checkbox asks for the editor switch named by its label; without the hook no box
        // changes.
        for (int i = 0; i < window.controlCount; ++i)
            if (window.controls[i].kind == kCheckBox && g_EditorServices.m_pfnGetEditorSwitch)
                SetBox(gui, slot, i, g_EditorServices.m_pfnGetEditorSwitch(window.controls[i].text));
    }

    // The road plan's numbers as they stand, so that "Update Road
    // Coordinates" pressed without typing keeps them.
    void RoadSystemExtraStep(CGUI& gui, int slot)
    {
        BoxesFromSwitchesStep(gui, slot);
        // Written with "%f", so 800 becomes "800.000000"; entries 3, 4 and 5 are the ones
        // UpdateRoadCoordinates reads back.
        const float numbers[3] = { g_fRoadPlanOffsetX, g_fRoadPlanOffsetY, g_fRoadPlanScale };
        for (int i = 0; i < 3; ++i)
        {
            char text[32];
            std::snprintf(text, sizeof text, "%f", static_cast<double>(numbers[i]));
            SetEntryText(gui, slot, 3 + i, text);
        }
    }

    void EnvironmentExtraStep(CGUI& gui, int slot)
    {
        CGUIWindow& window = gui.windows[slot];
        // With fewer than 12 controls the indices below would not exist, so nothing is set.
        if (window.controlCount < 12)
            return;
        const SavedWorldState& world = g_SavedWorldState;
        // Held to 0..5, the six atmospheres of the list.
        window.controls[1].selection = static_cast<float>(std::clamp(world.EnvironmentSetting, 0, 5));
        // Water height over 0..3000: 1500 gives 0.5.
        window.controls[2].sliderPos = SliderPosition(world.WaterHeight, 0.0f, 3000.0f);
        SetBox(gui, slot, 4, world.IsIndoorLevel);
        SetBox(gui, slot, 5, world.IsArenaLevel);
        SetBox(gui, slot, 6, world.HasWaterPlane);
        SetBox(gui, slot, 7, g_EditorRealTimeLights != 0);
        // Minutes since midnight over a day: 14:30 is 870, about 0.604 of 1440.
        const float minutes = static_cast<float>(g_GameWorld.m_Hour * 60 + g_GameWorld.m_Minute);
        window.controls[9].sliderPos = SliderPosition(minutes, 0.0f, 1440.0f);
        SetBox(gui, slot, 10, g_DynamicTimeOfDay != 0);
        // The storm box is on only when the hook exists and returns a non-zero value.
        SetBox(gui, slot, 11, g_EditorServices.m_pfnGetStorm && g_EditorServices.m_pfnGetStorm() != 0.0f);
    }

    void TreeAndRockExtraStep(CGUI& gui, int slot)
    {
        CGUIWindow& window = gui.windows[slot];
        if (window.controlCount < 4)
            return;
        window.controls[1].selection = 0.0f;   // the one base type there is
        // Marker density over 0..62260, read from the saved world state.
        window.controls[3].sliderPos = SliderPosition(static_cast<float>(g_SavedWorldState.CoverageDensity), 0.0f, 62260.0f);
    }

    // Control 2 is "Display Procedural Skeleton Structure".
    void RockToolExtraStep(CGUI& gui, int slot) { SetBox(gui, slot, 2, Rock().skeletonView); }

    // Each window gives its id, title, width and height, two numbers, the second being its control
    // count, then its controls. Each control gives kind, label, x, y, width, a number and an
    // action, and optionally an opening-value function, list items and their count. Control
    // indices used by the extra steps and by ui/EditorActions.cpp are positions in these lists.
    // "Create New World" has no leading kind-60-to-80 control, so its preset list is control 0.
    const WindowDecl kEditorWindows[] = {
        { MENU_WINDOW_FILE_OPERATIONS, "File Operations", 224, 208, 1, 6,
          { { 60, "File_Dummy", 0, 0, 1, 0, 0 },
            { kTextEntry, "", 12, 43, 200, 0, 0 },
            { kButton, "Create New World", 12, 76, 200, 0, MENU_ACTION_OPEN_CREATE_NEW_WORLD },
            { kButton, "Load Existing World", 12, 109, 200, 0, MENU_ACTION_LOAD_EXISTING_WORLD },
            { kButton, "Save Current World", 12, 140, 200, 0, MENU_ACTION_SAVE_CURRENT_WORLD },
            { kButton, "Clear Current World", 12, 170, 200, 0, MENU_ACTION_CLEAR_CURRENT_WORLD } },
          nullptr, &FileOperationsExtraStep },
        { MENU_WINDOW_VIEW_ELEMENTS, "View Elements", 200, 390, 1, 15,
          { { 61, "View_Dummy", 0, 0, 1, 0, 0 },
            { kCheckBox, "Terrain Wireframe Mode", 18, 30, 160, 0, 0 },
            { kCheckBox, "Display Entity Center Axis", 18, 55, 160, 0, 0 },
            { kCheckBox, "Display Collision Nodes (SLOW!)", 18, 80, 160, 0, 0 },
            { kCheckBox, "Display Entity Selection Box", 18, 105, 160, 0, 0 },
            { kCheckBox, "Display Capture Point Spheres", 18, 130, 160, 0, 0 },
            { kCheckBox, "Display Respawn Zones", 18, 155, 160, 0, 0 },
            { kCheckBox, "Display Cells/Portals", 18, 180, 160, 0, 0 },
            { kCheckBox, "Display Entity AABBs", 18, 205, 160, 0, 0 },
            { kCheckBox, "Display Terrain In Top Viewport", 18, 230, 160, 0, 0 },
            { kCheckBox, "Display Lighting Debug Lines", 18, 255, 160, 0, 0 },
            { kCheckBox, "Display Gameplay Triggers", 18, 280, 160, 0, 0 },
            { kCheckBox, "Display Bounding Spheres", 18, 305, 160, 0, 0 },
            { kCheckBox, "Display Saved World Cameras", 18, 330, 160, 0, 0 },
            { kCheckBox, "Display Resource Clusters", 18, 355, 160, 0, 0 } },
          nullptr, &BoxesFromSwitchesStep },
        { MENU_WINDOW_ENVIRONMENT_PROPERTIES, "Environment Properties", 250, 370, 1, 12,
          { { 62, "Environment_Dummy", 0, 0, 1, 0, 0 },
            { kDropDown, "Atmospheric Setting", 12, 35, 225, 0, 0, FirstItem, kAtmospheres, 6 },
            { kSlider, "Water Plane Height", 12, 90, 220, 0, 0 },
            { kButton, "Generate Collision Nodes", 12, 105, 225, 0, MENU_ACTION_LOG_BROADPHASE_NODES },
            { kCheckBox, "Is Indoor Level", 12, 135, 225, 0, 0 },
            { kCheckBox, "Is Arena Level", 12, 160, 225, 0, 0 },
            { kCheckBox, "Has Ground Water Plane", 12, 185, 225, 0, 0 },
            { kCheckBox, "Update Lights In Real-time", 12, 210, 225, 0, 0 },
            { kSlider, "Fog Distance", 12, 305, 220, 0, 0, FogDistance },
            { kSlider, "Time Of Day", 12, 345, 220, 0, 0 },
            { kCheckBox, "Dynamic Time of Day", 12, 235, 225, 0, 0 },
            { kCheckBox, "Activate Storm", 12, 260, 225, 0, 0 } },
          nullptr, &EnvironmentExtraStep },
        { MENU_WINDOW_TERRAIN_TOOL, "Terrain Tool", 250, 304, 1, 9,
          { { 63, "Terrain_Dummy", 0, 0, 1, 0, 0 },
            { kDropDown, "Terrain Texture Set", 12, 35, 225, 0, 0, FirstItem, kTextureSets, 3 },
            { kSlider, "Terrain Skirt Size", 12, 85, 220, 0, 0, SkirtSize },
            { kSlider, "Max Terrain Elevation", 12, 125, 220, 0, 0, MaxElevation },
            { kButton, "Reset To Defaults", 12, 145, 225, 0, MENU_ACTION_RESET_TERRAIN_TO_DEFAULTS },
            { kButton, "Clear Terrain Textures", 12, 175, 225, 0, MENU_ACTION_CLEAR_TERRAIN_TEXTURES },
            { kTextEntry, "TerrainPrefix", 12, 205, 225, 0, 0 },
            { kButton, "Load New Terrain Data Maps", 12, 235, 225, 0, MENU_ACTION_LOAD_NEW_TERRAIN_DATA_MAPS },
            { kButton, "Terrain Map Viewer", 12, 265, 225, 0, MENU_ACTION_OPEN_MAP_TEXTURE_VIEWER } } },
        { MENU_WINDOW_ENTITY_TOOL, "Entity Tool", 450, 468, 1, 12,
          { { 64, "Entities_Dummy", 0, 5, 1, 0, 0 },
            { kSlider, "Entity To Spawn", 15, 230, 240, 0, 0, Half },
            { kButton, "PREVIOUS", 15, 245, 122, 0, MENU_ACTION_PREVIOUS_SPAWN_MODEL },
            { kButton, "NEXT", 135, 245, 122, 0, MENU_ACTION_NEXT_SPAWN_MODEL },
            { kCheckBox, "Only Show Buildings", 18, 285, 240, 0, 0 },
            { kCheckBox, "Debug Entity Position In Console", 18, 310, 240, 0, 0 },
            { kCheckBox, "Randomize Rotation", 18, 335, 240, 0, 0 },
            { kCheckBox, "Snap Entity To Ground", 18, 360, 240, 0, 0 },
            { kCheckBox, "Can Select Locked Entities", 18, 385, 240, 0, 0 },
            { kCheckBox, "Orient Entity To Ground", 18, 410, 240, 0, 0, Unchecked },
            { 76, "EntitiesBrowser_Dummy", 0, 0, 1, 0, 0 },
            { kCheckBox, "Zero Entity On Y-Axis", 18, 435, 240, 0, 0, Unchecked } },
          nullptr, &BoxesFromSwitchesStep },
        { MENU_WINDOW_WORLD_GRAPH, "World Graph", 360, 400, 1, 3,
          { { 65, "Model_Set_Dummy", 0, 0, 1, 0, 0 },
            { kDropDown, "Entity Model Set", 12, 35, 165, 0, 0, FirstItem, kModelSets, 1 },
            { kButton, "Load Selected Model Set", 177, 35, 175, 0, 0 } } },
        { MENU_WINDOW_SVG_ROAD_SYSTEM, "SVG Road System", 200, 250, 1, 9,
          { { 66, "Roads_Dummy", 0, 0, 1, 0, 0 },
            { kButton, "Update Road Coordinates", 12, 35, 176, 0, MENU_ACTION_UPDATE_ROAD_COORDINATES },
            { kDropDown, "Road Render Style", 12, 130, 176, 0, 0, SecondItem, kRoadStyles, 2 },
            { kTextEntry, "-16.872000", 12, 63, 85, 0, 0 },
            { kTextEntry, "-16.132200", 102, 63, 85, 0, 0 },
            { kTextEntry, "800.000000", 12, 88, 176, 0, 0 },
            { kCheckBox, "Render Road AABBs", 12, 165, 240, 0, 0 },
            { kCheckBox, "Render Spline AABBs", 12, 190, 240, 0, 0 },
            { kButton, "Re-Build 3D Road Geometry", 12, 210, 176, 0, MENU_ACTION_REBUILD_ROAD_GEOMETRY } },
          nullptr, &RoadSystemExtraStep },
        { MENU_WINDOW_MAP_TEXTURE_VIEWER, "Map Texture Viewer", 528, 570, 1, 3,
          { { 67, "MapViewerDummy", 0, 0, 1, 0, 0 },
            { kButton, "RE-GENERATE", 6, 22, 256, 0, MENU_ACTION_REGENERATE_MAP_TEXTURE },
            { kDropDown, "  ", 262, 22, 256, 0, 0, FirstItem, kMapViewModes, 8 } },
          nullptr, &MapViewerExtraStep },
        { MENU_WINDOW_TREE_AND_ROCK_TOOL, "Tree & Rock Tool", 200, 376, 1, 10,
          { { 68, "coverage_Dummy", 0, 0, 1, 0, 0 },
            { kDropDown, "Base Coverage Type", 12, 35, 176, 0, 0, FirstItem, kCoverageBases, 1 },
            { kButton, "Auto-Generate Coverage Markers", 12, 70, 176, 0, MENU_ACTION_AUTO_GENERATE_COVERAGE_MARKERS },
            { kSlider, "Marker Density", 12, 125, 176, 0, 0 },
            { kSlider, "Min Terrain Y Value", 12, 170, 176, 0, 0, MinTerrainY },
            { kSlider, "Max Terrain Y Value", 12, 195, 176, 0, 0, MaxTerrainY },
            { kDropDown, "Tool Type", 12, 225, 176, 0, 0, FirstItem, kCoverageTools, 2 },
            { kDropDown, "Coverage Type To Add", 12, 265, 176, 0, 0, FirstItem },
            { kSlider, "Placement Radius", 12, 325, 176, 0, 0, PlacementRadius },
            { kButton, "Procedural Rock Generator Tool", 12, 340, 176, 0, MENU_ACTION_OPEN_PROCEDURAL_ROCK_TOOL } },
          nullptr, &TreeAndRockExtraStep },
        { MENU_WINDOW_GAMEPLAY_TOOL, "Gameplay Tool", 200, 250, 1, 7,
          { { 69, "Gameplay_Dummy", 0, 0, 1, 0, 0 },
            { kTextEntry, "", 12, 32, 176, 0, 0 },
            { kButton, "Load Gameplay Description File", 12, 65, 176, 0, MENU_ACTION_LOAD_GAMEPLAY_DESCRIPTION_FILE },
            { kDropDown, "Saved Camera Paths", 12, 110, 176, 0, 0, FirstItem, kSavedPaths, 1 },
            { kButton, "View Saved Camera Path", 12, 145, 176, 0, MENU_ACTION_OPEN_VIEW_SAVED_CAMERA_PATH },
            { kButton, "Save Current Camera Path", 12, 180, 176, 0, MENU_ACTION_OPEN_SAVE_CURRENT_CAMERA_PATH },
            { kButton, "Clear Current Camera Path", 12, 215, 176, 0, MENU_ACTION_CLEAR_CURRENT_CAMERA_PATH } },
          nullptr, &GameplayToolExtraStep },
        // 600 high, not 604, so that it fits an 800 x 600 screen; its last
        // button ends at 590.
        { MENU_WINDOW_PATHFINDING_TOOL, "Pathfinding Tool", 226, 600, 1, 22,
          { { 77, "Pathfinding_Dummy", 0, 0, 1, 0, 0 },
            { kDropDown, "Pathfinding Size", 12, 65, 200, 0, 0, SecondItem, kPathfindingSizes, 5, 1.0f },
            { kButton, "RESET Pathfinding Defaults", 12, 28, 200, 0, MENU_ACTION_RESET_PATHFINDING_DEFAULTS },
            { kButton, "(Re)Build All Pathfinding Data", 12, 120, 200, 0, MENU_ACTION_BUILD_ALL_PATHFINDING_DATA },
            { kButton, "Delete Pathfinding Data", 12, 150, 200, 0, MENU_ACTION_DELETE_PATHFINDING_DATA },
            { kSlider, "Tile Size", 12, 200, 200, 0, 0, TileSize },
            { kSlider, "Rasterization Cell Size", 12, 230, 200, 0, 0, CellSize },
            { kSlider, "Rasterization Cell Height", 12, 260, 200, 0, 0, CellHeight },
            { kCheckBox, "Include Terrain Geometry In Build", 12, 360, 200, 0, 0 },
            { kCheckBox, "Visualize Bounds/Extents", 12, 420, 200, 0, 0 },
            { kCheckBox, "Visualize Input Geometry (SLOW!)", 12, 440, 200, 0, 0 },
            { kCheckBox, "Visualize TileCache Bounds", 12, 460, 200, 0, 0 },
            { kCheckBox, "Visualize Generated NavMesh", 12, 480, 200, 0, 0 },
            { kCheckBox, "Include Roads In Optimized Build", 12, 500, 200, 0, 0 },
            { kButton, "Export NavMesh To File", 12, 520, 200, 0, MENU_ACTION_EXPORT_NAVMESH },
            { kCheckBox, "Include Foliage Geometry In Build", 12, 400, 200, 0, 0 },
            { kSlider, "Input Terrain Detail", 12, 320, 200, 0, 0, TerrainDetail },
            { kSlider, "Max Edge Error", 12, 290, 200, 0, 0, EdgeError },
            { kSlider, "Terrain Near Entity Buffer", 12, 350, 200, 0, 0, NearEntityBuffer },
            { kButton, "Import NavMesh From File", 12, 545, 200, 0, MENU_ACTION_IMPORT_NAVMESH },
            { kCheckBox, "Optimize Input Geometry Before Build", 12, 380, 200, 0, 0 },
            { kButton, "Navigation & Crowd Tool", 12, 570, 200, 0, MENU_ACTION_OPEN_NAVIGATION_AND_CROWD_TOOL } },
          nullptr, &BoxesFromSwitchesStep },
        { MENU_WINDOW_CREATE_NEW_WORLD, "Create New World", 274, 126, 1, 2,
          { { kDropDown, "Select Preset World Type", 12, 37, 250, 0, 0, FirstItem, kWorldPresets, 4 },
            { kButton, "Create NEW World", 12, 77, 250, 0, MENU_ACTION_CREATE_NEW_WORLD } } },
        { MENU_WINDOW_LOAD_WORLD, "Load World", 224, 400, 1, 0, {} },
        { MENU_WINDOW_SAVE_CURRENT_CAMERA_PATH, "Save Current Camera Path", 240, 240, 1, 0, {} },
        { MENU_WINDOW_VIEW_SAVED_CAMERA_PATH, "View Saved Camera Path", 516, 516, 1, 1,
          { { 74, "View_World_Dummy", 0, 0, 1, 0, 0 } } },
        { MENU_WINDOW_OBJECT_INSPECTOR, "Object Inspector", 256, 256, 1, 5,
          { { 75, "Object_Inspector_Dummy", 0, 0, 1, 0, 0 },
            { kButton, "Center Camera On Object", 6, 190, 242, 0, MENU_ACTION_CENTER_CAMERA_ON_OBJECT },
            { kButton, "Remove Object From World", 6, 220, 242, 0, MENU_ACTION_REMOVE_OBJECT_FROM_WORLD },
            { kTextEntry, "NAME_GOES_HERE", 6, 160, 242, 0, 0 },
            { kDropDown, "Object Functionality", 6, 80, 242, 0, 0, FirstItem, kObjectFunctions, 5 } } },
        { MENU_WINDOW_NAVIGATION_AND_CROWD_TOOL, "Navigation & Crowd Tool", 300, 246, 1, 6,
          { { 78, "Crowd_and_Nav_Dummy", 0, 0, 1, 0, 0 },
            { kButton, "Clear all Crowd Agents", 12, 90, 274, 0, MENU_ACTION_CLEAR_ALL_CROWD_AGENTS },
            { kButton, "Clear all Dynamic Obstacles", 12, 115, 274, 0, MENU_ACTION_CLEAR_ALL_DYNAMIC_OBSTACLES },
            { kSlider, "Agent Size Scale To Spawn", 12, 166, 274, 0, 0, AgentSize },
            { kSlider, "Agent Speed Scale To Spawn", 12, 196, 274, 0, 0, AgentSpeed },
            { kSlider, "Obstacle Scale To Spawn", 12, 226, 274, 0, 0, ObstacleScale } } },
        { MENU_WINDOW_PROCEDURAL_ROCK_TOOL, "Procedural Rock Tool", 250, 420, 1, 14,
          { { 79, "Procedural_Rock_Tool_Dummy", 0, 0, 1, 0, 0 },
            { kButton, "Generate ALL Procedural Rock Data", 12, 26, 224, 0, MENU_ACTION_GENERATE_ALL_ROCK_DATA },
            { kCheckBox, "Display Procedural Skeleton Structure", 18, 150, 224, 0, 0 },
            { kButton, "Generate Evolutionary Rule Set ONLY", 12, 51, 224, 0, MENU_ACTION_GENERATE_ROCK_RULE_SET_ONLY },
            { kButton, "Generate Procedural Skeleton ONLY", 12, 76, 224, 0, MENU_ACTION_GENERATE_ROCK_SKELETON_ONLY },
            { kButton, "Generate Rule Set & Skeleton ONLY", 12, 101, 224, 0, MENU_ACTION_GENERATE_RULE_SET_AND_SKELETON },
            { kButton, "Generate Rock Geometry ONLY", 12, 126, 224, 0, MENU_ACTION_GENERATE_ROCK_GEOMETRY_ONLY },
            { kSlider, "Procedural Rock Scale", 12, 195, 224, 0, 0, RockScale },
            { kSlider, "Skeleton Height Offset", 12, 225, 224, 0, 0, SkeletonOffset },
            { kSlider, "Skeleton Cube Size", 12, 255, 224, 0, 0, SkeletonCube },
            { kSlider, "Max Raycast Distance", 12, 285, 224, 0, 0, RaycastDistance },
            { kSlider, "Num Procedural Iterations", 12, 315, 224, 0, 0, RockIterations },
            { kSlider, "Noise Scale Factor", 12, 345, 224, 0, 0, NoiseScale },
            { kButton, "Randomize Noise Value", 12, 370, 224, 0, MENU_ACTION_RANDOMIZE_ROCK_NOISE } },
          nullptr, &RockToolExtraStep },
        { MENU_WINDOW_PROCEDURAL_BUILDINGS, "Procedural Buildings", 226, 256, 1, 6,
          { { 80, "Procedural_City_Tool_Dummy", 0, 0, 1, 0, 0 },
            { kButton, "Generate City Buildings", 12, 25, 200, 0, MENU_ACTION_GENERATE_CITY_BUILDINGS },
            { kCheckBox, "Visualize City Lots", 12, 52, 200, 0, 0 },
            { kCheckBox, "Visualize Building Footprints", 12, 75, 200, 0, 0 },
            { kButton, "Save Buildings To File", 12, 100, 200, 0, MENU_ACTION_SAVE_BUILDINGS_TO_FILE },
            { kButton, "Load Buildings From File", 12, 125, 200, 0, MENU_ACTION_LOAD_BUILDINGS_FROM_FILE } },
          nullptr, &BoxesFromSwitchesStep },
    };
}

float EditorSliderPosition(float value, float minimum, float maximum)
{
    // Exported so ui/EditorActions.cpp resets sliders on the same scale the windows open with.
    return SliderPosition(value, minimum, maximum);
}

const WindowDecl* FindEditorWindowDeclaration(int windowId)
{
    // The editor's windows are searched first; any other id goes to the file dialogs' table.
    for (const WindowDecl& window : kEditorWindows)
        if (window.id == windowId)
            return &window;
    return FindFileDialogDeclaration(windowId);
}
