// The settings windows' panels: the audio and gameplay panels write
// "Settings.xml" only on a pass that changed a value (a dragged volume once
// let go, or when its window closes first); the video applier
// skips a control it cannot find by its label instead of reading another;
// the brightness sliders set their console variables.
#include "tests/support/TempRoot.h"
#include "tests/ui/GUITestSupport.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameSettings.h"
#include "ui/MenuWindows.h"

#include <cstring>
#include <unistd.h>

namespace
{
    class MenuOptions : public GUITest
    {
    protected:
        void SetUp() override
        {
            GUITest::SetUp();
            m_SavedSettings = g_Engine.m_GameSettings;
            // Working from the temporary root keeps the written "Settings.xml" out of the real
            // folder. Clearing the console lets Saves count only this test's writes.
            ASSERT_NE(getcwd(m_SavedFolder, sizeof m_SavedFolder), nullptr);
            ASSERT_EQ(chdir(m_Root.Path().c_str()), 0);
            g_Console.Clear();
        }

        void TearDown() override
        {
            EXPECT_EQ(chdir(m_SavedFolder), 0);
            g_Engine.m_GameSettings = m_SavedSettings;
            GUITest::TearDown();
        }

        // Opens a window and answers its slot, clear of the click guards.
        int Open(int window)
        {
            Gui().OpenMenuWindow(window, -1.0f, -1.0f);
            m_Clock.m_Time += 1000.0;
            return Gui().TopmostWindow();
        }

        // Each pass moves the clock 500 ms so that successive updates are not held back by timing
        // guards.
        void Pass(int slot)
        {
            m_Clock.m_Time += 500.0;
            Gui().UpdateWindowControls(slot);
        }

        // Writes are counted by their console message, so two saves in one pass would count twice.
        static int Saves()
        {
            int saves = 0;
            for (const auto& line : g_Console.m_Lines)
                saves += strstr(line, "Saved XML settings file 'Settings.xml'!") ? 1 : 0;
            return saves;
        }

        TempRoot      m_Root;
        char          m_SavedFolder[1024] = {};
        CGameSettings m_SavedSettings = {};
    };

    // Two passes with unchanged volumes write nothing. Moving the music slider then writes once
    // across the next two passes, because the second pass sees no further change.
    TEST_F(MenuOptions, TheAudioPanelWritesTheSettingsOnlyWhenAVolumeChanged)
    {
        g_Engine.m_GameSettings.m_MusicVolume = 0.5;
        g_Engine.m_GameSettings.m_SFXVolume = 0.25;
        g_Engine.m_GameSettings.m_VoiceVolume = 0.75;
        const int slot = Open(MENU_WINDOW_AUDIO_SETTINGS);
        Pass(slot);
        Pass(slot);
        EXPECT_EQ(Saves(), 0);
        Gui().windows[slot].controls[0].sliderPos = 0.125f;
        Pass(slot);
        Pass(slot);
        EXPECT_EQ(Saves(), 1);
        EXPECT_EQ(g_Engine.m_GameSettings.m_MusicVolume, 0.125);
    }

    // Opening with crosshair type 1 copies it to the console variable without a save. A selection
    // of 9 is then kept within the list at its last entry, and that one change is written once.
    TEST_F(MenuOptions, TheGameplayPanelWritesOnlyANewCrosshairAndKeepsItInTheList)
    {
        g_Engine.m_GameSettings.m_CursorType = 1;
        const int slot = Open(MENU_WINDOW_GAMEPLAY_SETTINGS);
        Pass(slot);
        EXPECT_EQ(Saves(), 0);
        EXPECT_EQ(gv_cursor_type, 1.0f);
        Gui().windows[slot].controls[1].selection = 9.0f;
        Pass(slot);
        Pass(slot);
        EXPECT_EQ(Saves(), 1);
        EXPECT_EQ(g_Engine.m_GameSettings.m_CursorType, kSettingsCrosshairTypes - 1);
    }

    // Control 1 is relabelled so the applier cannot find it by its label. Changing only the
    // resolution list then leaves texture quality at 0 and writes nothing. The terrain selection
    // and the FPS box, found by their own labels, are applied and saved together in one write.
    TEST_F(MenuOptions, TheVideoApplierSkipsAControlItCannotFind)
    {
        g_Engine.m_GameSettings.m_TextureQuality = 0;
        g_Engine.m_GameSettings.m_TerrainQuality = 0;
        g_Engine.m_GameSettings.m_DisplayFPS = 0;
        const int slot = Open(MENU_WINDOW_VIDEO_SETTINGS);
        CGUIWindow& window = Gui().windows[slot];
        snprintf(window.controls[1].text, sizeof window.controls[1].text, "Texture Detail");
        window.controls[0].selection = 2.0f;   // the resolution list
        Pass(slot);
        EXPECT_EQ(g_Engine.m_GameSettings.m_TextureQuality, 0);
        EXPECT_EQ(Saves(), 0);
        window.controls[2].selection = 2.0f;   // "Terrain Quality"
        window.controls[6].state = 1;          // " Display FPS Counter" checked
        Pass(slot);
        EXPECT_EQ(g_Engine.m_GameSettings.m_TerrainQuality, 2);
        EXPECT_EQ(g_Engine.m_GameSettings.m_DisplayFPS, 1);
        EXPECT_EQ(Saves(), 1);
    }

    // Each slider maps to its variable: 0.5 gives brightness 1.0, 0.25 gives contrast 0.5, 0.75
    // gives film grain 0.75 and 1.0 gives saturation 2.0.
    TEST_F(MenuOptions, TheBrightnessSlidersSetTheirVariables)
    {
        const float saved[] = { gv_brightness, gv_contrast, gv_filmgrain, gv_saturation };
        const int slot = Open(MENU_WINDOW_BRIGHTNESS_CONTRAST);
        CGUIWindow& window = Gui().windows[slot];
        window.controls[1].sliderPos = 0.5f;
        window.controls[2].sliderPos = 0.25f;
        window.controls[3].sliderPos = 0.75f;
        window.controls[4].sliderPos = 1.0f;
        Pass(slot);
        EXPECT_FLOAT_EQ(gv_brightness, 1.0f);
        EXPECT_FLOAT_EQ(gv_contrast, 0.5f);
        EXPECT_FLOAT_EQ(gv_filmgrain, 0.75f);
        EXPECT_FLOAT_EQ(gv_saturation, 2.0f);
        gv_brightness = saved[0];
        gv_contrast = saved[1];
        gv_filmgrain = saved[2];
        gv_saturation = saved[3];
    }

    // While the button is held, each pass copies the slider into the settings, so music volume
    // ends at the float 0.2 widened to double, but nothing is written. Releasing the button writes
    // once, and closing afterwards finds nothing pending.
    TEST_F(MenuOptions, ADraggedVolumeIsWrittenWhenLetGoOrWhenItsWindowCloses)
    {
        g_Engine.m_GameSettings.m_MusicVolume = 0.5;
        int slot = Open(MENU_WINDOW_AUDIO_SETTINGS);
        TestMouse::held = true;
        for (float volume : { 0.4f, 0.3f, 0.2f })
        {
            Gui().windows[slot].controls[0].sliderPos = volume;
            m_Clock.m_Time += 500.0;
            Gui().UpdateWindowControls(slot);
        }
        EXPECT_EQ(Saves(), 0);
        EXPECT_DOUBLE_EQ(g_Engine.m_GameSettings.m_MusicVolume, 0.2f);
        TestMouse::held = false;
        m_Clock.m_Time += 500.0;
        Gui().UpdateWindowControls(slot);
        EXPECT_EQ(Saves(), 1);
        Gui().CloseWindow(slot, false);
        EXPECT_EQ(Saves(), 1);   // nothing left to write

        // Here the button is still down when the window closes, so the close itself writes the
        // pending SFX volume.
        slot = Open(MENU_WINDOW_AUDIO_SETTINGS);
        TestMouse::held = true;
        Gui().windows[slot].controls[1].sliderPos = 0.9f;
        Gui().UpdateWindowControls(slot);
        EXPECT_EQ(Saves(), 1);
        Gui().CloseWindow(slot, false);   // closed while still dragging
        EXPECT_EQ(Saves(), 2);
        EXPECT_DOUBLE_EQ(g_Engine.m_GameSettings.m_SFXVolume, 0.9f);
        TestMouse::held = false;

        // Opening and closing either window without a change adds no write.
        Gui().CloseWindow(Open(MENU_WINDOW_GAMEPLAY_SETTINGS), false);
        Gui().CloseWindow(Open(MENU_WINDOW_AUDIO_SETTINGS), false);
        EXPECT_EQ(Saves(), 2);
    }
}
