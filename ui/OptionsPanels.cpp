/*
 * Fills the options windows' panel table with input, sprite, text and close handlers. Each input
 * handler reads its window's controls every step and copies them into the engine settings or
 * console variables, writing the settings file only when a stored value changed. Video controls
 * are found by label, while the audio, brightness and gameplay handlers read fixed control
 * indexes. Audio saves wait while a slider is held and are flushed on release or when the window
 * closes, through a pending flag that AudioInput and SaveOnClose share.
 */
#include "ui/OptionsPanels.h"

#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/GameEngine.h"
#include "engine/GameSettings.h"
#include "models/TextureBank.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/HUDDrawing.h"

#include <algorithm>

namespace
{
    // The box states that count as ticked: plain and pressed.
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

    // An index past the window's control count reads as 0.
    float SliderOf(const CGUI& gui, int window, int index)
    {
        const CGUIWindow& w = gui.windows[window];
        return index < w.controlCount ? w.controls[index].sliderPos : 0.0f;
    }

    // A texture quality change also empties the texture bank, while terrain and the FPS box change
    // only their setting; one save covers every change made in the step.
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
            // The setting is written every step but counts as a change only when it differs, so an
            // unchanged box saves nothing.
            changed = changed || shown != Settings().m_DisplayFPS;
            Settings().m_DisplayFPS = shown;
        }
        if (changed)
            SaveSettings();
    }

    // A volume dragged with the button held is written once the button
    // is let go, or when its window closes before that.
    bool g_AudioSavePending = false;

    void AudioInput(CGUI& gui, int window, int, float, float)
    {
        // Sliders 0, 1 and 2 are music, effects and voice. Each is copied every step, and once any
        // of them differs the pending flag stays set until a save clears it.
        double* const volumes[] = { &Settings().m_MusicVolume, &Settings().m_SFXVolume, &Settings().m_VoiceVolume };
        for (int slider = 0; slider < 3; ++slider)
        {
            const double value = SliderOf(gui, window, slider);
            g_AudioSavePending = g_AudioSavePending || value != *volumes[slider];
            *volumes[slider] = value;
        }
        if (g_AudioSavePending && !g_GUIFrameServices.m_pfnIsLeftButtonHeld())
        {
            SaveSettings();
            g_AudioSavePending = false;
        }
    }

    // A change not yet written (the window closed with the slider still
    // held) is written as the window goes.
    void SaveOnClose(CGUI&, int, int)
    {
        if (!g_AudioSavePending)
            return;
        SaveSettings();
        g_AudioSavePending = false;
    }

    // A text centred on (x, line), drawn in black one pixel right and down first.
    void CentredText(CD3DFont* font, float x, float line, D3DCOLOR colour, const char* text)
    {
        if (!font)
            return;
        int width = 0, height = 0;
        font->GetTextExtent(text, &width, &height);
        // Halves use integer division before conversion: a text 101 px wide starts 50 px left of
        // x.
        const float left = x - static_cast<float>(width / 2);
        const float top = line - static_cast<float>(height / 2);
        font->DrawText(left + 1.0f, top + 1.0f, 0xFF000000, text);
        font->DrawText(left, top, colour, text);
    }

    void AudioTexts(CGUI& gui, int, int, float x, float y)
    {
        const CXAudio& audio = g_Engine.m_XAudio;
        CentredText(gui.textFont, x + 130.0f, y + 45.0f, 0xFFFFFFFF, audio.m_DeviceName);
        if (audio.m_Initialized)
            CentredText(gui.textFont, x + 130.0f, y + 60.0f, D3DCOLOR_ARGB(255, 50, 255, 50), "Device is Initialized!");
        else
            CentredText(gui.textFont, x + 130.0f, y + 60.0f, D3DCOLOR_ARGB(255, 255, 50, 50),
                        "FATAL ERROR! Cannot Initialize Device!");
        CentredText(gui.textFont, x + 130.0f, y + 77.0f, 0xFFFFFFFF, SpeakerLayoutText(audio.m_OutputChannels));
    }

    void BrightnessInput(CGUI& gui, int window, int, float, float)
    {
        // Slider 0 is not read. Sliders 1, 2 and 4 are doubled, so 0.5 gives 1.0, while film grain
        // takes slider 3 as it is.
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
        // The console variable follows the clamped selection every step, but the settings file is
        // written only when the stored type changes.
        const int crosshair = std::clamp(static_cast<int>(w.controls[1].selection), 0, kSettingsCrosshairTypes - 1);
        gv_cursor_type = static_cast<float>(crosshair);
        if (crosshair == Settings().m_CursorType)
            return;
        Settings().m_CursorType = crosshair;
        SaveSettings();
    }

    // The chosen crosshair on a dark square, with its shadow.
    void GameplaySprites(CGUI&, int, int, float x, float y)
    {
        static const char* const kCrosshairs[] = { "Crosshair1.tga", "Crosshair2.tga", "Crosshair3.tga",
                                                   "Crosshair4.tga", "Crosshair5.tga" };
        HUDBox(x + 9.0f, y + 25.0f, 67.0f, 67.0f, 0xFF323232);
        // Clamped because the console variable is read directly; the black shadow is drawn 2 px
        // right and down, before the white picture.
        const int type = std::clamp(static_cast<int>(gv_cursor_type), 0, kSettingsCrosshairTypes - 1);
        IDirect3DTexture9* picture = HUDGUIPicture(kCrosshairs[type]);
        HUDPicture(picture, x + 13.0f, y + 29.0f, 0.5f, 0.5f, 0xFF000000);
        HUDPicture(picture, x + 11.0f, y + 27.0f, 0.5f, 0.5f, 0xFFFFFFFF);
    }
}

// Counts other than 2, 6, 7 and 8 get the unknown text.
const char* SpeakerLayoutText(int channels)
{
    switch (channels)
    {
    case 8: return "7.1 Channel Surround Sound";
    case 7: return "6.1 Channel Surround Sound";
    case 6: return "5.1 Channel Surround Sound";
    case 2: return "2 Channel Stereo Sound";
    default: return "Unknown number of channels/speakers!";
    }
}

// Each row pairs a number with its handlers; only the audio row has a close handler, so only its
// deferred save runs when a window closes.
const MenuPanel kOptionsPanels[] = {
    { 35, &VideoInput, nullptr, nullptr },
    { 53, &AudioInput, nullptr, &AudioTexts, &SaveOnClose },
    { 55, &BrightnessInput, nullptr, nullptr },
    { 73, &GameplayInput, &GameplaySprites, nullptr },
};
const int kOptionsPanelCount = static_cast<int>(sizeof(kOptionsPanels) / sizeof(kOptionsPanels[0]));
