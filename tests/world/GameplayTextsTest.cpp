/*
 * Tests three things: the gameplay text strings read from GameplayTextStrings.dat, the single
 * on-screen text that ShowGameplayText sets with an end time, and RenderGameplayTexts. The drawing
 * goes through a services table, swapped here for lambdas that record each text and rectangle. The
 * recording services report a 1920 pixel wide screen and measure text at 10 pixels a character by
 * 20. They treat points with z below zero as behind the camera. TearDown frees the table and
 * clears the on-screen text and end time; the drawing fixture also restores the game's draw
 * services, the debug trigger variable, the indoor flag and the trigger list.
 */
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "world/GameplayEventTriggers.h"
#include "world/GameplayTexts.h"
#include "world/SavedWorldState.h"

#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    class GameplayTextsTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            FreeGameplayTextStrings();
            g_GameplayTextOnScreen[0] = '\0';
            g_GameplayTextEndTime = 0.0;
        }
        // LoadGameplayTextStrings reads the file that a test writes into this root.
        TempRoot m_Root;
    };
}

TEST_F(GameplayTextsTest, ReadsIdentifiersTheirTextsAndSkipsComments)
{
    m_Root.WriteFile("GameplayTextStrings.dat", "// a comment\n"
                                                "#DOOR_HINT\n"
                                                "Press E\\nto open\n"
                                                "stray line\n"
                                                "#BANK\r\n"
                                                "Rob the bank\r\n"
                                                "#LAST\n");
    LoadGameplayTextStrings();
    // The identifier is found anywhere inside the given string. A backslash followed by n in the
    // file comes out as a space and a newline, so "Press E\nto open" in the file becomes "Press E
    // \nto open".
    EXPECT_STREQ(FindGameplayTextByKeyword("xx#DOOR_HINTyy"), "Press E \nto open");
    // The CRLF line ends are dropped from both the identifier and its text.
    EXPECT_STREQ(FindGameplayTextByKeyword("#BANK"), "Rob the bank");
    // #LAST is the last line and has no text after it, so nothing is stored for it; with the stray
    // line skipped, 2 strings are loaded.
    EXPECT_EQ(FindGameplayTextByKeyword("#LAST"), nullptr);
    EXPECT_EQ(FindGameplayTextByKeyword("nothing"), nullptr);
    EXPECT_EQ(FindGameplayTextByKeyword(nullptr), nullptr);
    EXPECT_TRUE(ConsoleHas("ERROR! Unable to read text string after identifier (line 4)"));
    EXPECT_TRUE(ConsoleHas("Loaded 2 gameplay text strings in 'GameplayTextStrings.dat'."));
}

TEST_F(GameplayTextsTest, MissingFileLeavesTheTableEmpty)
{
    // No file was written in this root, so loading fails, logs an error and leaves every lookup
    // returning null.
    LoadGameplayTextStrings();
    EXPECT_TRUE(ConsoleHas("*ERROR! Failed to load gameplay text string data file!"));
    EXPECT_EQ(FindGameplayTextByKeyword("#DOOR_HINT"), nullptr);
}

// The caller's length is checked against the text: a claimed length longer
// than the text must not read past it.
TEST_F(GameplayTextsTest, ShowCopiesTheTextByItsOwnLength)
{
    CHarnessClock clock(1000.0);
    const char* shortText = "Hi";
    ShowGameplayText(500.0, 2000, shortText);
    EXPECT_STREQ(g_GameplayTextOnScreen, "Hi");
    // Worked: the clock reads 1000 and the text is shown for 500, so the end time is 1500.
    EXPECT_DOUBLE_EQ(g_GameplayTextEndTime, 1500.0);

    // A claimed length equal to kGameplayTextScreenLength is refused, and so is a text that long
    // whatever length is claimed; each refusal keeps "Hi" on screen.
    ShowGameplayText(500.0, kGameplayTextScreenLength, "Refused");
    EXPECT_STREQ(g_GameplayTextOnScreen, "Hi");
    const std::string tooLong(kGameplayTextScreenLength, 'x');
    ShowGameplayText(500.0, 10, tooLong.c_str());
    EXPECT_STREQ(g_GameplayTextOnScreen, "Hi");
}

namespace
{
    // What the drawing asked for: texts with their place and colour, and
    // rectangles. Every text measures 10 pixels a character by 20; points
    // with a negative z lie behind the camera, the others project to their
    // x and y.
    struct DrawCall
    {
        bool        text;
        float       x, y, width, height;
        D3DCOLOR    colour;
        std::string content;
    };
    std::vector<DrawCall> g_Draws;
    bool g_Hidden = false;

    const GameplayTextDrawServices kRecordingDraw = {
        [] { return g_Hidden; },
        [] { return int32_t(1920); },
        [](const char* text, int32_t* width, int32_t* height) {
            *width = static_cast<int32_t>(std::strlen(text)) * 10;
            *height = 20;
            return true;
        },
        [](float x, float y, D3DCOLOR colour, const char* text) { g_Draws.push_back({ true, x, y, 0, 0, colour, text }); },
        [](float x, float y, float w, float h, D3DCOLOR colour) { g_Draws.push_back({ false, x, y, w, h, colour, "" }); },
        [](const D3DXVECTOR3& point, D3DXVECTOR2* screen) {
            *screen = D3DXVECTOR2(point.x, point.y);
            return point.z >= 0.0f;
        },
    };

    class GameplayTextDrawingTest : public GameplayTextsTest
    {
    protected:
        void SetUp() override
        {
            g_Draws.clear();
            g_Hidden = false;
            g_GameplayTextDrawServices = kRecordingDraw;
            m_SavedDebug = gv_debug_triggers;
        }
        void TearDown() override
        {
            g_GameplayTextDrawServices = kGameGameplayTextDrawServices;
            gv_debug_triggers = m_SavedDebug;
            g_SavedWorldState.IsIndoorLevel = false;
            ClearGameplayEventTriggers();
            GameplayTextsTest::TearDown();
        }
        static void AddTrigger(const char* text, float x, float y, float z)
        {
            GameplayEventTrigger trigger;
            std::snprintf(trigger.m_Text, sizeof(trigger.m_Text), "%s", text);
            trigger.m_Box.transform(3, 0) = x;
            trigger.m_Box.transform(3, 1) = y;
            trigger.m_Box.transform(3, 2) = z;
            g_GameplayEventTriggers.m_Triggers.push_back(trigger);
        }
        // Every drawing test runs at time 1000, so a text shown for 500 expires at 1500.
        CHarnessClock m_Clock{ 1000.0 };
        float         m_SavedDebug = 0.0f;
    };
}

TEST_F(GameplayTextDrawingTest, TextIsCentredAtTheTopWithItsShadowInTheTextPass)
{
    // Worked: 4 characters at 10 pixels give a width of 40, so the text starts at 960 - 20 = 940.
    ShowGameplayText(500.0, 4, "Open");   // 40 pixels wide
    struct Case { bool indoor; float y; };
    // Indoors the text sits at y 14; outdoors it sits 55 pixels lower, at 69.
    for (const Case& c : { Case{ true, 14.0f }, Case{ false, 14.0f + 55.0f } })
    {
        g_Draws.clear();
        g_SavedWorldState.IsIndoorLevel = c.indoor;
        RenderGameplayTexts(nullptr, kGameplayTextPass);
        ASSERT_EQ(g_Draws.size(), 2u);
        EXPECT_EQ(g_Draws[0].colour, 0x80000000u);   // the shadow first, 2 pixels off
        EXPECT_FLOAT_EQ(g_Draws[0].x, 960.0f - 20.0f + 2.0f);
        EXPECT_FLOAT_EQ(g_Draws[0].y, c.y + 2.0f);
        EXPECT_EQ(g_Draws[1].colour, 0xFFC8C8C8u);
        EXPECT_FLOAT_EQ(g_Draws[1].x, 940.0f);
        EXPECT_FLOAT_EQ(g_Draws[1].y, c.y);
        EXPECT_EQ(g_Draws[1].content, "Open");
    }
}

TEST_F(GameplayTextDrawingTest, OtherPassesDrawTheFramedBoxBehindIt)
{
    g_SavedWorldState.IsIndoorLevel = true;
    ShowGameplayText(500.0, 4, "Open");
    // Any pass other than kGameplayTextPass draws only rectangles. First comes a dark box padded 8
    // pixels around the 40 by 20 text, giving 932, 6, 56 by 36, then four light frame bars each 2
    // pixels thick.
    RenderGameplayTexts(nullptr, 0);
    ASSERT_EQ(g_Draws.size(), 5u);
    EXPECT_FALSE(g_Draws[0].text);
    EXPECT_EQ(g_Draws[0].colour, 0x96282828u);
    EXPECT_FLOAT_EQ(g_Draws[0].x, 940.0f - 8.0f);
    EXPECT_FLOAT_EQ(g_Draws[0].y, 14.0f - 8.0f);
    EXPECT_FLOAT_EQ(g_Draws[0].width, 40.0f + 16.0f);
    EXPECT_FLOAT_EQ(g_Draws[0].height, 20.0f + 16.0f);
    for (size_t i = 1; i < 5; ++i)
    {
        EXPECT_FALSE(g_Draws[i].text);
        EXPECT_EQ(g_Draws[i].colour, 0xB4FFFFFFu);
        EXPECT_FLOAT_EQ(std::min(g_Draws[i].width, g_Draws[i].height), 2.0f);
    }
}

TEST_F(GameplayTextDrawingTest, NothingIsDrawnWhenHiddenOrAfterItsTime)
{
    ShowGameplayText(500.0, 4, "Open");
    g_Hidden = true;
    RenderGameplayTexts(nullptr, kGameplayTextPass);
    EXPECT_TRUE(g_Draws.empty());

    g_Hidden = false;
    // At exactly the end time nothing is drawn in either pass, so the end time is exclusive.
    m_Clock.m_Now = 1500.0;
    RenderGameplayTexts(nullptr, kGameplayTextPass);
    RenderGameplayTexts(nullptr, 0);
    EXPECT_TRUE(g_Draws.empty());
}

TEST_F(GameplayTextDrawingTest, DebugLabelsNameTheTriggersInFrontOfTheCamera)
{
    AddTrigger("front", 300.0f, 200.0f, 50.0f);
    AddTrigger("behind", 300.0f, 200.0f, -50.0f);
    RenderGameplayTexts(nullptr, kGameplayTextPass);
    EXPECT_TRUE(g_Draws.empty());   // the labels are off by default

    gv_debug_triggers = 1.0f;
    RenderGameplayTexts(nullptr, 0);
    EXPECT_TRUE(g_Draws.empty());   // and drawn in the text pass only
    RenderGameplayTexts(nullptr, kGameplayTextPass);
    ASSERT_EQ(g_Draws.size(), 2u);
    EXPECT_EQ(g_Draws[0].colour, 0xC8000000u);
    // Worked: "front" is 5 characters, 50 pixels wide, so it is centred at 300 - 25 = 275 and
    // raised by half its 20 pixel height to 190, with its shadow 1 pixel to the right. The trigger
    // at z -50 projects behind the camera and gets no label.
    EXPECT_FLOAT_EQ(g_Draws[0].x, 300.0f - 25.0f + 1.0f);
    EXPECT_EQ(g_Draws[1].colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(g_Draws[1].x, 300.0f - 25.0f);
    EXPECT_FLOAT_EQ(g_Draws[1].y, 200.0f - 10.0f);
    EXPECT_EQ(g_Draws[1].content, "front");
}
