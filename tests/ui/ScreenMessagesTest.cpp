// The screen message's fade, the pop-up state, the log ring and its ticker,
// the floating texts, the notice, the debug line list, the refresh interval
// of the GUI texture, the online clock and the memory figure of the status
// text.
#include "tests/ui/GUITestSupport.h"

#include "ui/GUIFrame.h"
#include "ui/ScreenMessages.h"
#include "ui/StatusText.h"

#include <cmath>

namespace
{
    class ScreenTexts : public GUITest
    {
    };
}

TEST(ScreenMessageAlpha, FadesInAndOutOver250ms)
{
    struct Case { double t, duration; int alpha; };
    const Case kCases[] = {
        { 0, 2000, 0 }, { 125, 2000, 127 }, { 250, 2000, 255 }, { 1000, 2000, 255 }, { 1750, 2000, 255 },
        { 1875, 2000, 127 }, { 2000, 2000, 0 }, { 2001, 2000, -1 },
        { 0, 0, 0 }, { 1, 0, -1 },          // a message of no duration is gone after its first frame
        { 200, 400, 204 },                  // shorter than 500 ms: never fully opaque
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ScreenMessageAlpha(c.t, c.duration), c.alpha) << c.t << " of " << c.duration;
}

TEST_F(ScreenTexts, MessagesAndPopupsKeepTheirTextsAsData)
{
    ShowScreenMessage("Saved 100%% of %s", 1500.0);
    EXPECT_STREQ(g_szScreenMessage, "Saved 100% of %s");
    EXPECT_EQ(g_dScreenMessageStartMs, m_Clock.m_Time);
    EXPECT_EQ(g_dScreenMessageDurationMs, 1500.0);

    const std::string longText(3000, 'y');
    ShowPopupMessage(1, longText.c_str(), 25, 4000.0);
    EXPECT_EQ(strlen(g_szPopupText), static_cast<size_t>(kScreenMessageLength - 1));
    EXPECT_EQ(g_iPopupKind, 1);
    EXPECT_EQ(g_iPopupValue, 25);
    EXPECT_EQ(g_fPopupAlpha, 1.0f);
    EXPECT_EQ(g_dPopupDurationMs, 4000.0);
}

TEST_F(ScreenTexts, TheLogRingOverwritesItsOldestLine)
{
    Gui().Reset();
    for (int i = 0; i < 6; ++i)
        Gui().AddLogLine(("line " + std::to_string(i)).c_str());
    EXPECT_STREQ(Gui().logLines[0], "line 5");
    EXPECT_STREQ(Gui().logLines[1], "line 1");
    EXPECT_EQ(Gui().logLineIndex, 1);
}

TEST_F(ScreenTexts, TheTickerRebuildsAfterScrollingPastItsText)
{
    Gui().Reset();
    // All lines blank: the text is one blank, run past after one step.
    RebuildTickerText(Gui());
    EXPECT_EQ(Gui().logTextLength, 0);
    EXPECT_EQ(Gui().logText[0], ' ');
    StepTicker(Gui(), Gui().lastTickerStep + 120.0);
    EXPECT_EQ(Gui().tickerPos, 1.0f);
    EXPECT_EQ(std::string(Gui().ticker), std::string(kGUITickerVisible, ' '));

    Gui().AddLogLine("Hello");
    RebuildTickerText(Gui());
    EXPECT_STREQ(Gui().logText, "Hello ...  ");   // the terminator became a blank
    EXPECT_EQ(Gui().logTextLength, 10);
    StepTicker(Gui(), Gui().lastTickerStep + 119.0);   // too soon
    EXPECT_EQ(Gui().tickerPos, 0.0f);
    StepTicker(Gui(), Gui().lastTickerStep + 120.0);
    EXPECT_EQ(Gui().ticker[kGUITickerVisible - 1], 'H');
    EXPECT_EQ(Gui().ticker[kGUITickerVisible], '\0');
}

// Five full log lines join to more than the buffer holds: the text is cut
// with its terminator kept, and stepping over its end reads no further.
TEST_F(ScreenTexts, TheTickerTextIsCappedWithItsTerminator)
{
    Gui().Reset();
    const std::string full(kGUILogLineLength - 1, 'z');
    for (int i = 0; i < kGUILogLines; ++i)
        Gui().AddLogLine(full.c_str());
    Gui().tickerPos = 1.0e9f;
    RebuildTickerText(Gui());
    EXPECT_EQ(Gui().logTextLength, kGUILogTextLength - 2);
    EXPECT_EQ(Gui().logText[kGUILogTextLength - 1], '\0');
    Gui().tickerPos = static_cast<float>(kGUILogTextLength + 40);
    StepTicker(Gui(), Gui().lastTickerStep + 500.0);
    EXPECT_EQ(Gui().ticker[kGUITickerVisible], '\0');
}

TEST_F(ScreenTexts, FloatingTextsAgeAndTheHundredAndFirstIsDropped)
{
    Gui().ClearFloatingTexts();
    for (int i = 0; i < kGUIFloatingTexts; ++i)
        Gui().AddFloatingText("+10", 1, 2, 3, 1, 1, 1, 0.015f);
    Gui().AddFloatingText("dropped", 0, 0, 0, 1, 1, 1, 1);
    for (const FloatingText& record : Gui().floatingTexts)
        EXPECT_STREQ(record.text, "+10");
    g_FrameStep = 1.0;
    Gui().UpdateFloatingTexts();
    EXPECT_EQ(Gui().floatingTexts[0].rise, -2.0f);
    EXPECT_EQ(Gui().floatingTexts[0].active, 1);
    Gui().UpdateFloatingTexts();
    EXPECT_EQ(Gui().floatingTexts[0].active, 0);
}

TEST_F(ScreenTexts, TheNoticeFadesOverFortyFrames)
{
    Gui().SetNotice("Notice", 1, 2, 3, 4);
    for (int frame = 0; frame < 39; ++frame)
        Gui().UpdateFloatingTexts();
    EXPECT_GT(Gui().noticeFade, 0.0f);
    Gui().UpdateFloatingTexts();
    Gui().UpdateFloatingTexts();
    EXPECT_EQ(Gui().noticeFade, 0.0f);
}

TEST_F(ScreenTexts, DebugLinesStoreClampedColourBytesAndStopWhenFull)
{
    Gui().lineVertexCount = 0;
    Gui().AddDebugLine(0, 0, 0, 1, 1, 1, 1.5f, -0.2f, 0.5f, 1.0f);
    EXPECT_EQ(Gui().lineVertexCount, 2);
    EXPECT_EQ(Gui().lineVertices[0].diffuse, 0xFFFF0080u);
    EXPECT_EQ(Gui().lineVertices[1].position, D3DXVECTOR3(1, 1, 1));
    for (int i = 0; i < 100; ++i)
        Gui().AddDebugLine(0, 0, 0, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(Gui().lineVertexCount, 174);   // 87 segments
}

TEST(GUIRefreshInterval, IsAThirdWhileAMenuScreenIsUp)
{
    EXPECT_EQ(GUIRefreshIntervalMs(300.0f, true, false), 100.0);
    EXPECT_EQ(GUIRefreshIntervalMs(300.0f, false, true), 100.0);
    EXPECT_EQ(GUIRefreshIntervalMs(300.0f, false, false), 300.0);
}

TEST(StatusText, OnlineClock)
{
    struct Case { int seconds; const char* text; };
    const Case kCases[] = {
        { 9, "ONLINE [0:09]" }, { 10, "ONLINE [0:10]" }, { 59, "ONLINE [0:59]" }, { 60, "ONLINE [1:00]" },
        { 605, "ONLINE [10:05]" }, { 671, "ONLINE [11:11]" },
    };
    for (const Case& c : kCases)
    {
        char text[32];
        FormatOnlineTime(c.seconds, text, sizeof(text));
        EXPECT_STREQ(text, c.text) << c.seconds;
    }
}

// The working set is kept as an unsigned figure in a signed field: 3 GB
// reads as 3072 MB, not as a negative number.
TEST_F(ScreenTexts, TheFrameRateLineReadsTheMemoryAsUnsigned)
{
    const int32_t savedMemory = g_Engine.m_ProcessMemory;
    const uint8_t savedDisplay = g_Engine.m_GameSettings.m_DisplayFPS;
    g_Engine.m_GameSettings.m_DisplayFPS = 1;
    struct Case { uint32_t bytes; const char* figure; };
    for (const Case& c : { Case{ 3u << 30, "[ 3072.00 MB RAM Used ]" }, Case{ 512u << 20, "[ 512.00 MB RAM Used ]" } })
    {
        m_TitleFont.m_Texts.clear();
        g_Engine.m_ProcessMemory = static_cast<int32_t>(c.bytes);
        RenderStatusText(g_Engine);
        bool found = false;
        for (const FixedMetricFont::Text& text : m_TitleFont.m_Texts)
            found = found || text.text.find(c.figure) != std::string::npos;
        EXPECT_TRUE(found) << c.figure;
    }
    g_Engine.m_ProcessMemory = savedMemory;
    g_Engine.m_GameSettings.m_DisplayFPS = savedDisplay;
}
