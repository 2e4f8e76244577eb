#include "ui/OptionsPanels.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "engine/GameSettings.h"
#include "models/TextureBank.h"
#include "ui/GUI.h"

#include <algorithm>

namespace
{
    const int kCheckBoxChecked = 1;
    const int kCheckBoxCheckedPressed = 3;

    CGameSettings& Settings() { return g_Engine.m_GameSettings; }
    void SaveSettings() { SaveGameSettings(&Settings(), &g_Engine, kSettingsFile); }

    // The control of a window by its label, or null when the window has none.
    CGUIControl* Labelled(CGUI& gui, int window, const char* label)
    {
        const int index = gui.FindControlByName(window, label);
        return index >= 0 ? &gui.windows[window].controls[index] : nullptr;
    }

    float SliderOf(const CGUI& gui, int window, int index)
    {
        const CGUIWindow& w = gui.windows[window];
        return index < w.controlCount ? w.controls[index].sliderPos : 0.0f;
    }

    void VideoInput(CGUI& gui, int window, int, float, float)
    {
        bool changed = false;
        if (CGUIControl* texture = Labelled(gui, window, "Texture Quality"))
            if (static_cast<int>(texture->selection) != Settings().m_TextureQuality)
            {
                Settings().m_TextureQuality = static_cast<int>(texture->selection);
                g_Engine.m_TextureBank.ReleaseAll(false);
                changed = true;
            }
        if (CGUIControl* terrain = Labelled(gui, window, "Terrain Quality"))
            if (static_cast<int>(terrain->selection) != Settings().m_TerrainQuality)
            {
                Settings().m_TerrainQuality = static_cast<int>(terrain->selection);
                changed = true;
            }
        if (CGUIControl* fps = Labelled(gui, window, " Display FPS Counter"))
        {
            const uint8_t shown = fps->state == kCheckBoxChecked || fps->state == kCheckBoxCheckedPressed ? 1 : 0;
            changed = changed || shown != Settings().m_DisplayFPS;
            Settings().m_DisplayFPS = shown;
        }
        if (changed)
            SaveSettings();
    }

    void AudioInput(CGUI& gui, int window, int, float, float)
    {
        double* const volumes[] = { &Settings().m_MusicVolume, &Settings().m_SFXVolume, &Settings().m_VoiceVolume };
        bool changed = false;
        for (int slider = 0; slider < 3; ++slider)
        {
            const double value = SliderOf(gui, window, slider);
            changed = changed || value != *volumes[slider];
            *volumes[slider] = value;
        }
        if (changed)
            SaveSettings();
    }

    void BrightnessInput(CGUI& gui, int window, int, float, float)
    {
        gv_brightness = 2.0f * SliderOf(gui, window, 1);
        gv_contrast = 2.0f * SliderOf(gui, window, 2);
        gv_filmgrain = SliderOf(gui, window, 3);
        gv_saturation = 2.0f * SliderOf(gui, window, 4);
    }

    void GameplayInput(CGUI& gui, int window, int, float, float)
    {
        const CGUIWindow& w = gui.windows[window];
        if (w.controlCount < 2)
            return;
        const int crosshair = std::clamp(static_cast<int>(w.controls[1].selection), 0, kSettingsCrosshairTypes - 1);
        gv_cursor_type = static_cast<float>(crosshair);
        if (crosshair == Settings().m_CursorType)
            return;
        Settings().m_CursorType = crosshair;
        SaveSettings();
    }
}

const MenuPanel kOptionsPanels[] = {
    { 35, &VideoInput, nullptr, nullptr },
    { 53, &AudioInput, nullptr, nullptr },
    { 55, &BrightnessInput, nullptr, nullptr },
    { 73, &GameplayInput, nullptr, nullptr },
};
const int kOptionsPanelCount = static_cast<int>(sizeof(kOptionsPanels) / sizeof(kOptionsPanels[0]));
