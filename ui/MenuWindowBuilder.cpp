// The window builder: CGUI::OpenMenuWindow spawns the window of a number
// with its fixed title, size and frame style, appends its controls in their
// order, runs the window's extra steps and plays the opening cue. The menus'
// and settings windows are declared in one table below; the game's other
// windows, the online windows and the editor's tool windows in tables of
// their own.
#include "ui/GUI.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "ui/GameControlsPanel.h"
#include "ui/MenuActions.h"
#include "ui/MenuWindowDecl.h"
#include "ui/MenuWindows.h"
#include "ui/OnlinePanels.h"

#include <algorithm>
#include <cstdio>

namespace
{
    using namespace decl;

    // An item's index is the setting's value, since a drop-down's selected item is the setting
    // cast to int, so these texts must stay in the settings' order.
    const char* const kQualityItems[] = { "Low ( 25%% )", "Medium ( 50%% )", "High ( 100%% )" };
    const char* const kCrosshairItems[] = { "1 Dot", "Tight Cross", "Wide Cross", "5 Dots", "Wide X" };

    // Each getter turns a setting into a control's opening value: a slider position, a drop-down
    // index or a check box's 0 or 1.
    const CGameSettings& Settings() { return g_Engine.m_GameSettings; }
    float MusicVolume() { return static_cast<float>(Settings().m_MusicVolume); }
    float SFXVolume() { return static_cast<float>(Settings().m_SFXVolume); }
    float VoiceVolume() { return static_cast<float>(Settings().m_VoiceVolume); }
    float CursorType() { return static_cast<float>(Settings().m_CursorType); }
    float TextureQuality() { return static_cast<float>(Settings().m_TextureQuality); }
    float TerrainQuality() { return static_cast<float>(Settings().m_TerrainQuality); }
    float WaterQuality() { return static_cast<float>(Settings().m_WaterQuality); }
    float ShadowQuality() { return static_cast<float>(Settings().m_ShadowQuality); }
    // The slider shows the sensitivity in hundredths: a sensitivity of 0.005 opens the slider at
    // 0.5.
    float Sensitivity() { return static_cast<float>(g_MouseSensitivity / 0.01); }
    // Checked only when the factor is exactly -1; any other factor leaves the box clear.
    float InvertedY() { return g_MouseYFactor == -1.0f ? 1.0f : 0.0f; }
    float SmoothMouse() { return g_SmoothMouseInput ? 1.0f : 0.0f; }
    // Brightness, contrast and saturation open at half their value, so 1.0 sits at the slider's
    // middle, 0.5; film grain goes through unscaled.
    float HalfBrightness() { return gv_brightness * 0.5f; }
    float HalfContrast() { return gv_contrast * 0.5f; }
    float FilmGrain() { return gv_filmgrain; }
    float HalfSaturation() { return gv_saturation * 0.5f; }
    float Fullscreen() { return g_Engine.m_Windowed ? 0.0f : 1.0f; }
    float DisplayFPS() { return Settings().m_DisplayFPS != 0 ? 1.0f : 0.0f; }

    // Extra step of "Control Settings": each build starts the key help at scroll 0.
    void ResetKeyHelpScroll(CGUI&, int) { keyHelpScroll = 0; }

    // A list holds at most kMaxControlItems items, so "Screen Resolution"
    // offers the first modes only, and its selection stays inside them.
    int ResolutionItemCount()
    {
        // A negative mode count gives no items, and a count above the smaller of the two caps
        // gives that cap.
        return std::clamp(g_Engine.m_D3D.m_NumDisplayModes, 0, std::min(kMaxControlItems, kMaxDisplayModes));
    }

    float ResolutionIndex()
    {
        const int count = ResolutionItemCount();
        // With no modes the selection is 0; otherwise the current index is held to 0..count-1, so
        // an index of 12 with 8 items selects item 7.
        return static_cast<float>(count > 0 ? std::clamp(g_Engine.m_DisplayModeIndex, 0, count - 1) : 0);
    }

    void AddResolutionItems(CGUI& gui, int slot)
    {
        // Items are numbered by their mode index, so item n always describes g_DisplayModes[n].
        for (int mode = 0; mode < ResolutionItemCount(); ++mode)
        {
            char text[64];
            std::snprintf(text, sizeof text, "%d x %d x %d", g_DisplayModes[mode].width, g_DisplayModes[mode].height,
                          32);
            gui.AddListItem(slot, mode, text);
        }
    }

    // BuildDeclared appends the first controlCount entries of each declaration, so the count has
    // to match the controls listed; kinds above 4 (56, 15, 71, 35 and the like) are panels drawn
    // by the functions FindMenuPanel gives, and "Main Menu" takes the display mode's full width
    // and height.
    const WindowDecl kWindows[] = {
        { MENU_WINDOW_MAIN_MENU, "Main Menu", kScreenSized, kScreenSized, 3, 1,
          { { 56, "0 0 0 0", 0, 0, 100, 0, 0 } } },
        { MENU_WINDOW_OPTIONS, "Options", 240, 216, 1, 4,
          { { kButton, "Video Settings", 10, 33, 220, 0, MENU_ACTION_OPEN_VIDEO_SETTINGS },
            { kButton, "Audio Settings", 10, 78, 220, 0, MENU_ACTION_OPEN_AUDIO_SETTINGS },
            { kButton, "Control Settings", 10, 123, 220, 0, MENU_ACTION_OPEN_GAME_CONTROLS },
            { kButton, "Gameplay Settings", 10, 168, 220, 0, MENU_ACTION_OPTIONS_GAMEPLAY_SETTINGS } } },
        { MENU_WINDOW_PRACTICE_SCENARIO, "Offline Practice Scenario", 524, 542, 1, 2,
          { { kButton, "Start Game", 8, 322, 184, 0, MENU_ACTION_START_OFFLINE_PRACTICE },
            { 15, "-", 15, 20, 64, 0, 0 } } },
        { MENU_WINDOW_CREDITS, "Credits", 360, 440, 1, 1, { { 71, "Credits_dummy", 0, 0, 10, 0, 0 } } },
        { MENU_WINDOW_LOAD_GAME, "Load Game", 200, 350, 1, 0, {} },
        // Control 1 is "Spectate" or "Join Game" by the spectator flag (filled in when built).
        { MENU_WINDOW_IN_GAME_MENU, "Menu", 270, 140, 1, 6,
          { { kButton, "Resume", 20, 30, 100, 0, MENU_ACTION_CLOSE_TOP_WINDOW },
            { kButton, nullptr, 20, 65, 100, 0, 0 },
            { kButton, "Votekick", 20, 100, 100, kDisabled, 0 },
            { kButton, "Votemap", 150, 30, 100, kDisabled, MENU_ACTION_EXIT_SPECTATOR_MODE },
            { kButton, "Options", 150, 65, 100, 0, MENU_ACTION_OPEN_OPTIONS },
            { kButton, "Main Menu", 150, 100, 100, 0, MENU_ACTION_ENTER_MAIN_MENU } } },
        { MENU_WINDOW_VIDEO_SETTINGS, "Video Settings", 200, 330, 1, 9,
          { { kDropDown, "Screen Resolution", 20, 35, 160, 0, 0, ResolutionIndex, nullptr, 0, 5.0f, AddResolutionItems },
            { kDropDown, "Texture Quality", 20, 75, 160, 0, 0, TextureQuality, kQualityItems, 3, 3.0f },
            { kDropDown, "Terrain Quality", 20, 115, 160, 0, 0, TerrainQuality, kQualityItems, 3, 3.0f },
            { kDropDown, "Water Quality", 20, 155, 160, 0, 0, WaterQuality, kQualityItems, 3, 3.0f },
            { kDropDown, "Shadow Quality", 20, 195, 160, 0, 0, ShadowQuality, kQualityItems, 3, 3.0f },
            { kCheckBox, " Run in Fullscreen", 25, 235, 150, 0, 0, Fullscreen },
            { kCheckBox, " Display FPS Counter", 25, 263, 150, 0, 0, DisplayFPS },
            { kButton, "Apply & Save Settings", 15, 285, 170, 0, MENU_ACTION_APPLY_AND_SAVE_SETTINGS },
            { 35, "display settings dummy", 15, 303, 150, 0, 0 } } },
        { MENU_WINDOW_AUDIO_SETTINGS, "Audio Settings", 260, 240, 1, 4,
          { { kSlider, "LESS                  Music Volume                 MORE", 17, 120, 220, 0, 0, MusicVolume },
            { kSlider, "LESS                   SFX Volume                  MORE", 17, 160, 220, 0, 0, SFXVolume },
            { kSlider, "LESS                  Voice Volume                 MORE", 17, 200, 220, 0, 0, VoiceVolume },
            { 53, "Audio_Dummy", 0, 0, 0, 0, 0 } } },
        { MENU_WINDOW_GAMEPLAY_SETTINGS, "Gameplay Settings", 264, 176, 1, 4,
          { { 73, "Gameplay_Dummy", 0, 0, 0, 0, 0 },
            { kDropDown, "Crosshair Type", 100, 40, 150, 0, 0, CursorType, kCrosshairItems, 5, 2.0f },
            { kSlider, "LESS                   AI Difficulty                   MORE", 17, 120, 220, 0, 0, Half },
            { kSlider, "LESS               Dead Body Timeout               MORE", 17, 150, 220, 0, 0, Half } } },
        { MENU_WINDOW_CONTROL_SETTINGS, "Control Settings", 260, 400, 1, 0, {}, nullptr, &ResetKeyHelpScroll },
        { MENU_WINDOW_ONLINE_SETTINGS, "Online Settings", 260, 300, 1, 0, {} },
        { MENU_WINDOW_OFFLINE_PRACTICE, "OFFLINE PRACTICE", 596, 526, 1, 1,
          { { 32, "Dummy Map Select", 0, 0, 120, 0, 0 } } },
        { MENU_WINDOW_GAME_CONTROLS, "Game Controls", 350, 506, 1, 6,
          { { 52, "Controls_Dummy", 0, 0, 0, 0, 0 },
            { kButton, "Save Current Controls", 18, 355, 320, 0, MENU_ACTION_SAVE_CONTROLS },
            { kButton, "Restore Default Controls", 18, 385, 320, 0, MENU_ACTION_RESET_CONTROLS_TO_DEFAULTS },
            { kSlider, "Mouse Sensitivity", 18, 440, 320, 0, 0, Sensitivity },
            { kCheckBox, "Invert Mouse Y-Axis", 130, 453, 160, 0, 0, InvertedY },
            { kCheckBox, "Smooth Mouse Input Over Multiple Frames", 80, 475, 160, 0, 0, SmoothMouse } } },
        { MENU_WINDOW_BRIGHTNESS_CONTRAST, "Brightness / Contrast", 200, 230, 1, 6,
          { { 55, "BrightnessContrast Dummy", 18, 30, 0, 0, 0 },
            { kSlider, "Brightness", 18, 50, 160, 0, 0, HalfBrightness },
            { kSlider, "Contrast", 18, 90, 160, 0, 0, HalfContrast },
            { kSlider, "Film Grain", 18, 130, 160, 0, 0, FilmGrain },
            { kSlider, "Saturation", 18, 170, 160, 0, 0, HalfSaturation },
            { kButton, "Reset to Defaults", 18, 190, 160, kDisabled, MENU_ACTION_RESET_BRIGHTNESS_CONTRAST } } },
        { MENU_WINDOW_EARLY_ACCESS, "E a r l y   A c c e s s", 350, 382, 1, 2,
          { { 81, "Early_Access_Dummy", 0, 0, 1, 0, 0 },
            { kButton, "OK! I Understand.", 80, 346, 200, 0, MENU_ACTION_CLOSE_EARLY_ACCESS_NOTICE } } },
    };

    // These numbers, and every number outside 0..86 but the master login, build nothing, yet
    // OpenMenuWindow still plays the opening cue for them.
    const int kNoWindow[] = { 1, 7, 11, 14, 15, 21, 24, 25, 26, 27, 35, 36, 37, 38, 39, 40, 41, 60, 76 };

    const WindowDecl* FindDeclaration(int windowId)
    {
        // The search order is this table, the other windows, the online windows, then the
        // editor's; the first table holding the number wins.
        for (const WindowDecl& window : kWindows)
            if (window.id == windowId)
                return &window;
        if (const WindowDecl* other = FindOtherWindowDeclaration(windowId))
            return other;
        const WindowDecl* online = FindOnlineWindowDeclaration(windowId);
        return online ? online : FindEditorWindowDeclaration(windowId);
    }

    bool HasNoWindow(int windowId)
    {
        // Tested before the range check, which would otherwise count it as no window.
        if (windowId == MENU_WINDOW_MASTER_LOGIN)
            return false;   // ours, past the numbered windows (ui/OnlinePanels.h)
        if (windowId < 0 || windowId > MENU_WINDOW_EARLY_ACCESS)
            return true;
        for (int id : kNoWindow)
            if (id == windowId)
                return true;
        return false;
    }

    // The in-game menu's second button follows the spectator flag of this moment.
    ControlDecl Resolve(const WindowDecl& window, int index)
    {
        // Works on a copy so the const table keeps its null text: a spectator gets "Join Game"
        // with the exit action, anyone else "Spectate" with the enter action.
        ControlDecl control = window.controls[index];
        if (window.id == MENU_WINDOW_IN_GAME_MENU && index == 1)
        {
            control.text = g_Engine.m_bSpectating ? "Join Game" : "Spectate";
            control.action = g_Engine.m_bSpectating ? MENU_ACTION_EXIT_SPECTATOR_MODE : MENU_ACTION_ENTER_SPECTATOR_MODE;
        }
        return control;
    }

    // A slider takes its start position as the extra argument, a list its
    // selected item as the action argument, a check box its state.
    void AddDeclaredControl(CGUI& gui, int slot, const ControlDecl& c)
    {
        // A control without initial opens at 0, and a check box without it keeps its declared
        // state; "Texture Quality" with the setting 2 becomes action 2, selecting its third item,
        // while its extra stays 3.0f.
        const float initial = c.initial ? c.initial() : 0.0f;
        int state = c.state;
        int action = c.action;
        float extra = c.extra;
        if (c.kind == kSlider)
            extra = initial;
        else if (c.kind == kDropDown)
            action = static_cast<int>(initial);
        else if (c.kind == kCheckBox && c.initial)
            state = initial != 0.0f ? 1 : 0;
        // The control is added before its items, and the declared items take indices
        // 0..itemCount-1 ahead of any items addItems makes.
        gui.AddControl(slot, state, c.text, c.x, c.y, c.width, c.kind, 0.0f, extra, action);
        for (int item = 0; item < c.itemCount; ++item)
            gui.AddListItem(slot, item, c.items[item]);
        if (c.addItems)
            c.addItems(gui, slot);
    }

    int SizeOnScreen(int declared, int screen)
    {
        // On a 1024-wide mode kScreenSized gives 1024 and kDealershipWindow gives 0.666 × 1024 =
        // 681.98, truncated to 681; any other value is a plain pixel size.
        if (declared == kScreenSized)
            return screen;
        if (declared == kDealershipWindow)
            return static_cast<int>(0.666f * static_cast<float>(screen));
        return declared;
    }

    bool BuildDeclared(CGUI& gui, const WindowDecl& window)
    {
        const DisplayMode& mode = GetCurrentDisplayMode();
        const int width = SizeOnScreen(window.width, mode.width);
        const int height = SizeOnScreen(window.height, mode.height);
        // When titleOf is set its result replaces the fixed title, and that result is the title
        // SpawnWindow is given.
        const int slot = gui.SpawnWindow(width, height, window.titleOf ? window.titleOf() : window.title, window.frameStyle);
        if (slot < 0)
            return false;
        for (int index = 0; index < window.controlCount; ++index)
            AddDeclaredControl(gui, slot, Resolve(window, index));
        // The extra step runs only after every declared control is in place, so it works on the
        // finished control list.
        if (window.extraStep)
            window.extraStep(gui, slot);
        if (window.id == MENU_WINDOW_GAME_CONTROLS)
            g_PendingRemapAction = KEY_ACTION_NONE;   // no action waits for a key
        // Building "Main Menu" itself makes the GUI a menu screen and puts the view back at x 0,
        // whichever action opened it.
        if (window.id == MENU_WINDOW_MAIN_MENU)
        {
            gui.menuScreen = 1;
            g_Engine.m_vViewPosition.x = 0.0f;
        }
        return true;
    }
}

// x and y are ignored: placement belongs to SpawnWindow. A window already
// open under the same title, or no free slot, stops the build before any
// control and without the cue.
void CGUI::OpenMenuWindow(int windowId, float /*x*/, float /*y*/)
{
    if (!HasNoWindow(windowId))
    {
        const WindowDecl* window = FindDeclaration(windowId);
        // A number in range with no declaration in any table is logged and builds nothing, and no
        // cue plays.
        if (!window)
        {
            g_Console.Printf("CGUI::[No layout for window %d!]", windowId);
            return;
        }
        if (!BuildDeclared(*this, *window))
            return;
        // The log names the declared title, not the one titleOf may have produced.
        g_Console.Printf("CGUI::[Opened window %d: %s]", windowId, window->title);
    }
    // Reached after a successful build or for a number with no window.
    g_Engine.m_XAudio.PlayCue("Menu_Window_Open");
}
