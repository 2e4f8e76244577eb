// The information panels and the settings panels' texts: the credits scroll
// from 440 pixels down at 25 a second with headings shown without their
// star in the heading font; the system rating's text from the video
// memory; the audio panel's device lines; the time control's speed; and
// the army statistics by class.
#include "tests/ui/GUITestSupport.h"

#include "engine/ConsoleVariables.h"
#include "ui/ArmyBuilderPanel.h"
#include "ui/Credits.h"
#include "ui/MenuActions.h"
#include "ui/MenuPanelState.h"
#include "ui/MenuWindows.h"
#include "ui/OptionsPanels.h"
#include "ui/TimeControlPanel.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
    class MenuInfoPanels : public GUITest
    {
    protected:
        void SetUp() override
        {
            GUITest::SetUp();
            m_SavedHud = Gui().hudFont;
            m_Heading.m_pFont = &m_HeadingFont;
            Gui().hudFont = &m_Heading;
        }

        void TearDown() override
        {
            Gui().CloseAllWindows();
            Gui().hudFont = m_SavedHud;
            m_Heading.m_pFont = nullptr;
            GUITest::TearDown();
        }

        // The texts a panel kind draws at (x, y) for the window in `slot`.
        void DrawTexts(int kind, int slot, float x, float y)
        {
            m_TextFont.m_Texts.clear();
            m_TitleFont.m_Texts.clear();
            m_HeadingFont.m_Texts.clear();
            const MenuPanel* panel = FindMenuPanel(kind);
            ASSERT_NE(panel, nullptr);
            ASSERT_NE(panel->texts, nullptr);
            panel->texts(Gui(), slot, 0, x, y);
        }

        int Open(int window)
        {
            Gui().OpenMenuWindow(window, -1.0f, -1.0f);
            m_Clock.m_Time += 1000.0;
            return Gui().TopmostWindow();
        }

        FixedMetricFont m_HeadingFont;
        CD3DFont        m_Heading{ "Arial", 7, kFontBold };
        CD3DFont*       m_SavedHud = nullptr;
    };

    // With two credit lines, a starred heading and a plain line, the checks trace one draw: 4000
    // ms at 25 pixels a second is 100 pixels, so the heading's top sits at 50 + 24 + 440 - 100 =
    // 414. Its x is the middle 200 + 180 less half of 7 * 11 (38 in integer division), plus 1,
    // giving 343. The globals are restored by hand at the end, so a failed ASSERT before that
    // leaves the test's lines in place.
    TEST_F(MenuInfoPanels, CreditsScrollUpAndShowHeadingsWithoutTheirStar)
    {
        char heading[] = "*Programming";
        char body[] = "Ada";
        char* const savedLines[2] = { g_CreditLines[0], g_CreditLines[1] };
        const int savedCount = g_CreditLineCount;
        g_CreditLines[0] = heading;
        g_CreditLines[1] = body;
        g_CreditLineCount = 2;

        Gui().PerformMenuAction(MENU_ACTION_START_CREDITS, 0, 0);
        const int slot = Gui().TopmostWindow();
        ASSERT_GE(slot, 0);
        m_Clock.m_Time += 4000.0;   // 100 pixels up
        DrawTexts(71, slot, 200.0f, 50.0f);

        // The heading font gets two texts, a dark translucent shadow first and then the white
        // heading, and the star is dropped from the shown text.
        ASSERT_EQ(m_HeadingFont.m_Texts.size(), 2u);   // shadow, then the heading
        EXPECT_EQ(m_HeadingFont.m_Texts[1].text, "Programming");
        EXPECT_EQ(m_HeadingFont.m_Texts[1].colour, 0xFFFFFFFFu);
        EXPECT_EQ(m_HeadingFont.m_Texts[0].colour, 0xC8000000u);
        EXPECT_EQ(m_HeadingFont.m_Texts[1].x, 200 + 180 - 7 * 11 / 2 + 1);
        EXPECT_EQ(m_HeadingFont.m_Texts[1].y, 50 + 24 + 440 - 100);
        ASSERT_EQ(m_TextFont.m_Texts.size(), 2u);   // shadow, then the line
        const FixedMetricFont::Text& line = m_TextFont.m_Texts[1];
        EXPECT_EQ(line.text, "Ada");
        EXPECT_EQ(line.colour, 0xDCFFFFFFu);
        // The body line follows one line height plus 5 pixels below the heading, in the ordinary
        // text font, and that font never receives the starred original.
        EXPECT_EQ(line.y, 50 + 24 + 440 - 100 + FixedMetricFont::kLine + 5);
        EXPECT_EQ(m_TextFont.Find("*Programming"), nullptr);

        g_CreditLines[0] = savedLines[0];
        g_CreditLines[1] = savedLines[1];
        g_CreditLineCount = savedCount;
    }

    // The rating string steps with the video memory: 200 MB gives 1.0, 2000 MB gives 5.0 and 8000
    // MB gives 10.0, while forcing low quality pins it at 1.0 whatever the memory. Each case
    // checks the second title text, which is centred on x = 100 + 256 using the fixed advance
    // times the string length.
    TEST_F(MenuInfoPanels, TheRatingTextFollowsTheVideoMemory)
    {
        const double savedMemory = g_TextureMemoryMB;
        const float savedLow = gv_force_low_quality;
        struct Case { double megabytes; float lowQuality; const char* text; };
        const Case cases[] = {
            { 200.0, 0.0f, "1.0 out of 10" },  { 8000.0, 0.0f, "10.0 out of 10" },
            { 2000.0, 0.0f, "5.0 out of 10" }, { 8000.0, 1.0f, "1.0 out of 10" },
        };
        for (const Case& c : cases)
        {
            g_TextureMemoryMB = c.megabytes;
            gv_force_low_quality = c.lowQuality;
            DrawTexts(58, 0, 100.0f, 100.0f);
            ASSERT_EQ(m_TitleFont.m_Texts.size(), 2u) << c.text;
            EXPECT_EQ(m_TitleFont.m_Texts[1].text, c.text);
            EXPECT_EQ(m_TitleFont.m_Texts[1].colour, 0xFFFFFFFFu);
            EXPECT_EQ(m_TitleFont.m_Texts[1].x,
                      100 + 256 - FixedMetricFont::kAdvance * static_cast<int>(strlen(c.text)) / 2);
        }
        g_TextureMemoryMB = savedMemory;
        gv_force_low_quality = savedLow;
    }

    // The device name and channel line appear in both states; only the status line switches
    // between the initialized and the fatal texts. The audio fields are saved and restored around
    // the loop because the draw reads the engine's shared audio object.
    TEST_F(MenuInfoPanels, TheAudioPanelNamesTheDeviceItsStateAndItsSpeakers)
    {
        CXAudio& audio = g_Engine.m_XAudio;
        const bool savedInitialized = audio.m_Initialized;
        const int savedChannels = audio.m_OutputChannels;
        char savedName[CXAudio::kDeviceNameLength];
        memcpy(savedName, audio.m_DeviceName, sizeof savedName);
        snprintf(audio.m_DeviceName, sizeof audio.m_DeviceName, "Null Output");
        audio.m_OutputChannels = 2;
        for (bool initialized : { true, false })
        {
            audio.m_Initialized = initialized;
            DrawTexts(53, 0, 0.0f, 0.0f);
            EXPECT_NE(m_TextFont.Find("Null Output"), nullptr);
            EXPECT_NE(m_TextFont.Find("2 Channel Stereo Sound"), nullptr);
            const FixedMetricFont::Text* state =
                m_TextFont.Find(initialized ? "Device is Initialized!" : "FATAL ERROR! Cannot Initialize Device!");
            ASSERT_NE(state, nullptr);
        }
        audio.m_Initialized = savedInitialized;
        audio.m_OutputChannels = savedChannels;
        memcpy(audio.m_DeviceName, savedName, sizeof savedName);

        // Channel counts 8, 7, 6 and 2 map to named layouts, and an unlisted count such as 4 gets
        // the unknown text.
        struct Layout { int channels; const char* text; };
        for (const Layout& l : { Layout{ 8, "7.1 Channel Surround Sound" }, Layout{ 7, "6.1 Channel Surround Sound" },
                                 Layout{ 6, "5.1 Channel Surround Sound" }, Layout{ 2, "2 Channel Stereo Sound" },
                                 Layout{ 4, "Unknown number of channels/speakers!" } })
            EXPECT_STREQ(SpeakerLayoutText(l.channels), l.text);
    }

    // A slider at 0.5 yields a game speed factor of 5.0, and the update also sets the world speed
    // variable back to 1.0 from the 3.0 set here, so both are restored afterwards for later tests.
    TEST_F(MenuInfoPanels, TheTimeControlSetsTheGameSpeed)
    {
        const float savedWorldSpeed = gv_worldspeed;
        gv_worldspeed = 3.0f;
        const int slot = Open(MENU_WINDOW_TIME_ADJUSTMENT);
        ASSERT_GE(slot, 0);
        Gui().windows[slot].controls[0].sliderPos = 0.5f;
        Gui().UpdateWindowControls(slot);
        EXPECT_DOUBLE_EQ(g_dGameSpeedFactor, 5.0);
        EXPECT_EQ(gv_worldspeed, 1.0f);
        gv_worldspeed = savedWorldSpeed;
        g_dGameSpeedFactor = 1.0;
    }

    // The army statistics sum unit counts by class; class 14 counts nowhere
    // and an unused entry is skipped.
    TEST(ArmyStatistics, CountsFollowTheClassesAndSkipClass14)
    {
        // Each entry's points are its third value times its fourth: 10*5 + 20*2 + 50*1 + 15*3 +
        // 80*1 + 90*1 + 1*4 = 359. The class 14 statue and the empty-named entry add to no total.
        ArmyEntry army[kArmyEntries] = {};
        const ArmyEntry entries[] = {
            { "Rifleman", 0, 10, 5 }, { "Cavalry", 1, 20, 2 }, { "Tank", 2, 50, 1 }, { "Truck", 3, 15, 3 },
            { "Frigate", 10, 80, 1 }, { "Zeppelin", 12, 90, 1 }, { "Crate", 13, 1, 4 }, { "Statue", 14, 99, 9 },
            { "", 0, 100, 100 },
        };
        std::copy(std::begin(entries), std::end(entries), army);
        const ArmyStatistics s = CountArmy(army);
        EXPECT_EQ(s.points, 50 + 40 + 50 + 45 + 80 + 90 + 4);
        EXPECT_EQ(s.units, 5 + 2 + 1 + 3 + 1 + 1 + 4);
        // Classes 0 and 1 both count as soldiers (5 + 2 = 7), class 1 also counts as horses, and
        // classes 2 and 3 sum to 4 vehicles.
        EXPECT_EQ(s.soldiers, 7);
        EXPECT_EQ(s.horses, 2);
        EXPECT_EQ(s.vehicles, 4);
        EXPECT_EQ(s.ships, 1);
        EXPECT_EQ(s.zeppelins, 1);
        EXPECT_EQ(s.misc, 4);
        char first[256], second[256];
        // The two buffers split the report, with unit counts in the first and ships, misc, battle
        // record and combat time in the second. Zero-valued categories such as airplanes still get
        // their line.
        FormatArmyStatistics(s, first, sizeof first, second, sizeof second);
        EXPECT_NE(strstr(first, "Total Number of Units: 17\nNumber of Soldiers: 7\n"), nullptr) << first;
        EXPECT_NE(strstr(first, "Number of Airplanes: 0"), nullptr);
        EXPECT_NE(strstr(second, "Number of Ships: 1\nNumber of Misc: 4\nBattle Record: 0 / 0"), nullptr) << second;
        EXPECT_NE(strstr(second, "Combat Time: 0.00hrs"), nullptr);
    }
}
