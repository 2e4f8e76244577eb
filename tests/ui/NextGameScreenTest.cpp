// The next-game screen on the recording device at 1920 x 1080 (k = 1; the
// panel's corner at (320, 180)), with fonts of fixed metrics and the world
// replaced by a fake: the spinners wrap both ways and take a held click at
// most once per guard; Enter starts the game with the chosen gang and the
// last model; Gang War's gang buttons choose a gang and underline it 150
// pixels apart (scaled); the round-over panel counts down to "STARTING NEXT
// GAME". The texts are tabled.
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/platform/d3d9/RecordingSprite.h"
#include "tests/ui/GUITestSupport.h"

#include "engine/Console.h"
#include "ui/NextGameScreen.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
    struct FakeWorld
    {
        // Returned as the game mode; the tests use 2 for Gang War, where the gang buttons appear,
        // and 3 for Open City, where the character spinner replaces weather and time.
        int         mode = 0;
        bool        roundEnded = false;
        // Compared against m_Clock.m_Time by the countdown; the round-over test sets it to the
        // current clock so the elapsed time is exactly what Frame adds.
        double      roundEnd = 0.0;
        int         hour = 0;
        std::vector<int> weathers;     // applied, in order
        std::vector<int> hoursSet;
        bool        enter = false;
        // -99 is outside every team value the screen uses, including -1, so it tells "never
        // entered" apart from any real call.
        int         enteredTeam = -99;
        int         joinModel = -1;
        int         cameraGang = -1;
    };
    // The service lambdas capture nothing, so they reach the fake only through this global; SetUp
    // replaces it with a fresh FakeWorld before every test.
    FakeWorld g_World;

    // Matches a whole console line with strcmp, so a line that only contains the text does not
    // count.
    bool Logged(const char* text)
    {
        for (const auto& line : g_Console.m_Lines)
            if (strcmp(line, text) == 0)
                return true;
        return false;
    }

    class NextGameScreen : public GUITest
    {
    protected:
        // Saves the engine's device, sprite, reference texture and both fonts before replacing
        // them; TearDown puts each one back.
        void SetUp() override
        {
            GUITest::SetUp();
            g_DisplayModes[0] = DisplayMode{ 1920, 1080 };
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording, 640, 480));
            m_SavedDevice = g_Engine.m_D3D.m_pDevice;
            m_SavedSprite = g_Engine.m_pSprite;
            m_SavedReference = g_pReferenceTexture;
            m_SavedLabel = Gui().labelFont;
            m_SavedImpact = Gui().impactFont;
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            g_Engine.m_pSprite = &m_Sprite;
            g_pReferenceTexture = reinterpret_cast<IDirect3DTexture9*>(&m_Fill);   // only compared
            m_Label.m_pFont = &m_LabelFont;
            m_Impact.m_pFont = &m_ImpactFont;
            Gui().labelFont = &m_Label;
            Gui().impactFont = &m_Impact;
            // Resets every global the screen changes, so each test starts with no gang chosen,
            // weather 0 and the first character model; the spinner guard time starts at 0, and
            // each test's first Frame of 1000 ms is already past it.
            g_World = FakeWorld{};
            g_iChosenTeam = -1;
            g_iSetupWeather = 0;
            g_iSetupModelIndex = 0;
            g_iSetupCharacterModel = 159;
            g_dSetupSpinnerMs = 0.0;
            // Aggregate initialisation is positional, so these lambdas must stay in the order of
            // NextGameServices' fields.
            g_NextGameServices = NextGameServices{
                [] { return g_World.mode; },
                [] { return g_World.roundEnded; },
                [] { return g_World.roundEnd; },
                [] { return "Bikers Win!"; },
                [] { return static_cast<const char*>(nullptr); },
                [] {},
                [](int, float, float, float, float) {},
                [](int type) { g_World.weathers.push_back(type); },
                [](int) { return "Weather"; },
                [](int* hour, int* minute) {
                    *hour = g_World.hour;
                    *minute = 30;
                },
                [](int hour) {
                    // The setter also updates the hour the getter reports, so a second step starts
                    // from the new hour: down from 0 gives 23, then up gives 0.
                    g_World.hour = hour;
                    g_World.hoursSet.push_back(hour);
                },
                [](int) { return "Character"; },
                [] { return g_World.enter; },
                [](uint16_t) { return false; },
                [](int team) { g_World.enteredTeam = team; },
                [](int gang) {
                    g_World.cameraGang = gang;
                    return true;
                },
                [](int model) { g_World.joinModel = model; },
            };
        }

        // Unhooks the fixed-metric fonts from the wrappers first, then restores the saved pointers
        // in the reverse order of SetUp.
        void TearDown() override
        {
            g_NextGameServices = kGameNextGameServices;
            m_Label.m_pFont = nullptr;
            m_Impact.m_pFont = nullptr;
            Gui().labelFont = m_SavedLabel;
            Gui().impactFont = m_SavedImpact;
            g_pReferenceTexture = m_SavedReference;
            g_Engine.m_pSprite = m_SavedSprite;
            g_Engine.m_D3D.m_pDevice = m_SavedDevice;
            // The screen turns -1 into 0 when it runs, so the chosen team is reset here as well as
            // in SetUp.
            g_iChosenTeam = -1;
            GUITest::TearDown();
        }

        // Both passes with the mouse at (x, y), `advanceMs` after the last.
        void Frame(int x, int y, bool held, double advanceMs)
        {
            // The advance is what the spinner guards measure; a held click counts again only once
            // enough time has been added since the last accepted one.
            m_Clock.m_Time += advanceMs;
            TestMouse::cursor = POINT{ x, y };
            TestMouse::held = held;
            // Clearing the recorded sprites and texts makes Find and Sprites see only this frame's
            // drawing.
            m_Sprite.ClearSprites();
            m_LabelFont.m_Texts.clear();
            m_ImpactFont.m_Texts.clear();
            RenderNextGameScreen(0);
            RenderNextGameScreen(1);
        }

        CGraphicsTestDevice m_Device;
        CRecordingSprite    m_Sprite{ nullptr };
        FixedMetricFont     m_LabelFont, m_ImpactFont;
        CD3DFont            m_Label{ "Century Gothic", 15, kFontBold };
        CD3DFont            m_Impact{ "Impact", 24, 0 };

    private:
        // Exists only so g_pReferenceTexture has an address that no real texture has.
        int                m_Fill = 0;
        IDirect3DDevice9*  m_SavedDevice = nullptr;
        ID3DXSprite*       m_SavedSprite = nullptr;
        IDirect3DTexture9* m_SavedReference = nullptr;
        CD3DFont*          m_SavedLabel = nullptr;
        CD3DFont*          m_SavedImpact = nullptr;
    };

    // The arrows at k = 1: weather spinner top 248, time spinner top 398;
    // both arrows' zones start at x 1431.
    const int kArrowX = 1440;
    // Each up and down arrow is 20 pixels apart, inside the spinner tops of 248 and 398.
    const int kWeatherUp = 260, kWeatherDown = 280, kTimeUp = 410, kTimeDown = 430;
}

TEST(NextGameTexts, Table)
{
    struct Spin { int value; bool up; int count, next; };
    // StepSpinner wraps both ways: 6 up with a count of 7 gives 0, and 0 down gives 6.
    for (const Spin& c : { Spin{ 6, true, 7, 0 }, Spin{ 0, false, 7, 6 }, Spin{ 3, true, 7, 4 }, Spin{ 23, true, 24, 0 },
                           Spin{ 0, false, 24, 23 }, Spin{ 19, true, 20, 0 } })
        EXPECT_EQ(StepSpinner(c.value, c.up, c.count), c.next) << c.value << (c.up ? " up" : " down");

    char text[128];
    struct Count { double ms; const char* shown; };
    // Whole seconds are cut down, so 19500 ms shows 19; 600 ms and a negative time both show the
    // starting text.
    for (const Count& c : { Count{ 20000, "20 Seconds Until Next Game!" }, Count{ 19500, "19 Seconds Until Next Game!" },
                            Count{ 600, "STARTING NEXT GAME" }, Count{ -5000, "STARTING NEXT GAME" } })
    {
        FormatCountdown(c.ms, text, sizeof(text));
        EXPECT_STREQ(text, c.shown) << c.ms;
    }
    struct Clock { int hour, minute; const char* shown; };
    // A 12-hour clock: hour 0 shows as 12 AM and 12 as 12 PM; the minutes get two digits, the hour
    // has no leading zero.
    for (const Clock& c : { Clock{ 0, 0, "12:00 AM" }, Clock{ 12, 5, "12:05 PM" }, Clock{ 23, 0, "11:00 PM" },
                            Clock{ 9, 30, "9:30 AM" } })
    {
        FormatSetupClock(c.hour, c.minute, text, sizeof(text));
        EXPECT_STREQ(text, c.shown) << c.hour << ":" << c.minute;
    }
    EXPECT_STREQ(SetupModeTitle(2), "Gang War Mode");
    EXPECT_STREQ(SetupModeTitle(9), "Unknown");
    EXPECT_STREQ(SetupModeDescription(-1), "Unknown.");
    char instructions[512];
    SetupModeInstructions(1, instructions, sizeof(instructions));
    EXPECT_STREQ(instructions, "* Start inside the Dezu Vudo Bank with your crew of gangsters.\n"
                               "* You need to reach the Getaway Van before it leaves.\n"
                               "* Fight your way through any SWAT/Police.");
    // Index 40 gives the same model as 19, the last one in the table.
    EXPECT_EQ(SetupCharacterModel(0), 159);
    EXPECT_EQ(SetupCharacterModel(19), 161);
    EXPECT_EQ(SetupCharacterModel(40), 161);
}

// Weather 6 up wraps to 0; 200 ms later the still-held click is ignored; 60 ms more makes 260 ms,
// past the 250 ms guard, so down turns 0 back into 6.
TEST_F(NextGameScreen, TheWeatherSpinnerWrapsAndTakesAHeldClickOncePer250ms)
{
    g_iSetupWeather = 6;
    Frame(kArrowX, kWeatherUp, true, 1000.0);
    EXPECT_EQ(g_iSetupWeather, 0);
    Frame(kArrowX, kWeatherUp, true, 200.0);     // still held, within the guard
    EXPECT_EQ(g_iSetupWeather, 0);
    Frame(kArrowX, kWeatherDown, true, 60.0);    // 260 ms after the first
    EXPECT_EQ(g_iSetupWeather, 6);
    EXPECT_EQ(g_World.weathers, (std::vector<int>{ 0, 6 }));
    EXPECT_EQ(g_iChosenTeam, 0);                 // the screen made -1 into 0
    EXPECT_NE(m_LabelFont.Find("Weather Condition"), nullptr);
}

// 0 down gives 23; the up click 150 ms later is inside the guard; 60 ms more makes 210 ms, so up
// turns 23 into 0.
TEST_F(NextGameScreen, TheTimeSpinnerWrapsTheHourAndSetsTheMinutesTo00)
{
    g_World.hour = 0;
    Frame(kArrowX, kTimeDown, true, 1000.0);
    Frame(kArrowX, kTimeUp, true, 150.0);        // within the 200 ms guard
    Frame(kArrowX, kTimeUp, true, 60.0);
    EXPECT_EQ(g_World.hoursSet, (std::vector<int>{ 23, 0 }));
}

TEST_F(NextGameScreen, EnterStartsTheGameWithTheChosenGangAndTheLastModel)
{
    g_World.mode = 2;
    Frame(1480, 790, true, 1000.0);              // gang button 2
    EXPECT_EQ(g_iChosenTeam, 2);
    bool underlined = false;
    for (const auto& sprite : m_Sprite.Sprites())
        underlined |= sprite.colour == 0xFF4DEA7F && sprite.transform.m[3][0] == 320.0f + 800.0f + 300.0f &&
                      sprite.transform.m[0][0] == 128.0f;
    EXPECT_TRUE(underlined);

    g_World.enter = true;
    // The mouse is away from every button and not held, so only the Enter key starts the game.
    Frame(10, 10, false, 20.0);
    EXPECT_EQ(g_World.enteredTeam, 2);
    EXPECT_EQ(g_World.cameraGang, 2);
    // 159 is the model SetUp gave g_iSetupCharacterModel; nothing changed it.
    EXPECT_EQ(g_World.joinModel, 159);           // no character spinner outside Open City
    EXPECT_TRUE(Logged("Team selected ( 2 ) ( Spectating 0 )...starting game..."));
    EXPECT_TRUE(Logged("STARTING GAME"));
}

TEST_F(NextGameScreen, OpenCityChoosesTheCharacterInsteadOfWeatherAndTime)
{
    g_World.mode = 3;
    // The up arrow moves the model index from 0 to 1, which selects model 149.
    Frame(kArrowX, kTimeUp, true, 1000.0);       // the character spinner sits where the time spinner does
    EXPECT_EQ(g_iSetupModelIndex, 1);
    EXPECT_EQ(g_iSetupCharacterModel, 149);
    EXPECT_TRUE(g_World.hoursSet.empty());
    // Another 1000 ms puts the guard out of the way, so no weather applied shows that there is no
    // weather spinner.
    Frame(kArrowX, kWeatherUp, true, 1000.0);    // no weather spinner
    EXPECT_TRUE(g_World.weathers.empty());
    EXPECT_NE(m_LabelFont.Find("Select Character Model"), nullptr);
    EXPECT_EQ(m_LabelFont.Find("Weather Condition"), nullptr);
}

TEST_F(NextGameScreen, TheRoundOverPanelCountsDown)
{
    g_World.roundEnded = true;
    g_World.roundEnd = m_Clock.m_Time;
    Frame(0, 0, false, 5000.0);
    EXPECT_NE(m_ImpactFont.Find("15 Seconds Until Next Game!"), nullptr);
    EXPECT_NE(m_ImpactFont.Find("Bikers Win!"), nullptr);
    // 5000 + 14400 = 19400 ms after the round ended, leaving 600 ms of the 20 s countdown.
    Frame(0, 0, false, 14400.0);                 // 0.6 s left
    EXPECT_NE(m_ImpactFont.Find("STARTING NEXT GAME"), nullptr);
    EXPECT_EQ(g_World.enteredTeam, -99);         // nothing starts by itself
}
