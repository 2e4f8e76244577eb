// The window slots: spawning with its centring, clamping and refusals,
// closing with its guard, the z-order list, controls and list items with
// their limits, the hit tests, and the texts stored without formatting.
#include "tests/ui/GUITestSupport.h"

#include "engine/Console.h"
#include "ui/ChatInput.h"

#include <cstdio>

namespace
{
    // Looks for a console line equal to the whole of text, by strcmp, so a line that only contains
    // the expected words does not count and every expected message below must match character for
    // character.
    bool Logged(const char* text)
    {
        for (const auto& line : g_Console.m_Lines)
            if (strcmp(line, text) == 0)
                return true;
        return false;
    }

    // Adds a cleared console to the shared GUI setup, so each Logged check sees only lines written
    // during the current test.
    class GUIWindows : public GUITest
    {
    protected:
        void SetUp() override
        {
            GUITest::SetUp();
            // Cleared after the base setup, so no line logged while that setup closes the windows
            // can satisfy a later Logged check.
            g_Console.Clear();
        }
    };
}

TEST_F(GUIWindows, SpawnCentresAndClampsToTheScreen)
{
    struct Case { int width, height; const char* title; float x, y; };
    // On 640 x 480: (640 − 200) / 2 = 220 and (480 − 100) / 2 = 190; (640 − 800) / 2 = −160; a
    // full-screen "Main Menu" is pushed 0.15 × 480 = 72 down and clamped back to 0; "Main Menu
    // Two" is not pushed, so the push needs the exact title.
    const Case kCases[] = {
        { 200, 100, "Options", 220.0f, 190.0f },         // centred on 640 x 480
        { 800, 100, "Wide", -160.0f, 190.0f },           // wider than the screen: right edge on the screen's
        { 640, 480, "Main Menu", 0.0f, 0.0f },           // pushed down by 0.15 H, then back up to fit
        { 100, 100, "Main Menu Two", 270.0f, 190.0f },
    };
    for (const Case& c : kCases)
    {
        const int slot = Gui().SpawnWindow(c.width, c.height, c.title, 1);
        ASSERT_GE(slot, 0) << c.title;
        EXPECT_EQ(Gui().windows[slot].x, c.x) << c.title;
        EXPECT_EQ(Gui().windows[slot].y, c.y) << c.title;
        // Each newly spawned window becomes the topmost one, whatever was opened before it.
        EXPECT_TRUE(Gui().IsTopmostWindow(slot));
    }
    // A half-size window titled "Main Menu" sits 0.15 H below the centre.
    Gui().CloseAllWindows();
    // After CloseAllWindows the slot is free again; the expected y is 190 + 72 = 262.
    const int menu = Gui().SpawnWindow(100, 100, "Main Menu", 3);
    EXPECT_EQ(Gui().windows[menu].y, 190.0f + 0.15f * 480.0f);
}

TEST_F(GUIWindows, DuplicateTitlesAreRefusedExceptMessages)
{
    const int options = Gui().SpawnWindow(100, 100, "Options", 1);
    const int other = Gui().SpawnWindow(100, 100, "Other", 1);
    EXPECT_TRUE(Gui().IsTopmostWindow(other));
    // The refused duplicate still brings the existing "Options" to the front and leaves openCount
    // at 2.
    EXPECT_EQ(Gui().SpawnWindow(100, 100, "Options", 1), -1);
    EXPECT_TRUE(Gui().IsTopmostWindow(options));
    EXPECT_EQ(Gui().openCount, 2);
    // "Message" is exempt from the duplicate check: three more copies bring openCount from 2 to 5.
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(Gui().SpawnWindow(100, 100, "Message", 1), 0);
    EXPECT_EQ(Gui().openCount, 5);
}

TEST_F(GUIWindows, ASixteenthWindowIsRefused)
{
    // Sixteen bytes are enough for "W" followed by any slot number the loop produces.
    char title[16];
    for (int i = 0; i < kMaxGUIWindows; ++i)
    {
        snprintf(title, sizeof(title), "W%d", i);
        // Slots are taken lowest first, so spawn i lands in slot i.
        ASSERT_EQ(Gui().SpawnWindow(50, 50, title, 1), i);
    }
    EXPECT_EQ(Gui().SpawnWindow(50, 50, "One too many", 1), -1);
    EXPECT_TRUE(Logged("CGUI::SpawnWindow() - Error! Unable to spawn window, no free indices!"));
    EXPECT_EQ(Gui().openCount, kMaxGUIWindows);
    // The refused spawn leaves the z-order alone, so the last window that did spawn stays on top.
    EXPECT_TRUE(Gui().IsTopmostWindow(kMaxGUIWindows - 1));
}

TEST_F(GUIWindows, CloseKeepsAWindowYoungerThan120msUnlessForced)
{
    const int slot = Gui().SpawnWindow(100, 100, "Young", 1);
    // 50 ms is inside the 120 ms guard, so the unforced close below is refused and the log reports
    // that age.
    m_Clock.m_Time += 50.0;
    Gui().CloseWindow(slot, false);
    EXPECT_EQ(Gui().windows[slot].openState, 1);
    EXPECT_TRUE(Logged("WARNING: Cannot close GUI window! (it was just spawned 50 milliseconds ago!)"));
    // A forced close ignores the age: the slot is freed, its title is reset to "empty", and with
    // no window left TopmostWindow answers −1.
    Gui().CloseWindow(slot, true);
    EXPECT_EQ(Gui().windows[slot].openState, 0);
    EXPECT_STREQ(Gui().windows[slot].title, "empty");
    EXPECT_EQ(Gui().openCount, 0);
    EXPECT_EQ(Gui().TopmostWindow(), -1);
}

TEST_F(GUIWindows, ClosingTheTopmostLeavesTheHighestRemainingSlotOnTop)
{
    const int a = Gui().SpawnWindow(100, 100, "A", 1);
    const int b = Gui().SpawnWindow(100, 100, "B", 1);
    const int c = Gui().SpawnWindow(100, 100, "C", 1);
    // Before the close, the fronting leaves the order B, A, C, with C on top.
    Gui().BringWindowToFront(a);
    Gui().BringWindowToFront(c);
    // 200 ms puts the window past the 120 ms guard, so the unforced close goes through.
    m_Clock.m_Time += 200.0;
    Gui().CloseWindow(c, false);
    EXPECT_EQ(Gui().openCount, 2);
    // The remaining windows are listed in slot order, with the last entry on top, so B (slot 1)
    // outranks A even though A was fronted later.
    EXPECT_EQ(Gui().zOrder[0], a);
    EXPECT_EQ(Gui().zOrder[1], b);
    EXPECT_TRUE(Gui().IsTopmostWindow(b));
    for (int position = 2; position < kMaxGUIWindows; ++position)
        EXPECT_TRUE(Gui().zOrder[position] == -1 || position == 2) << position;
}

TEST_F(GUIWindows, ControlsAndItemsBeyondTheirTablesAreRefused)
{
    const int slot = Gui().SpawnWindow(300, 300, "Controls", 1);
    for (int i = 0; i < kMaxWindowControls; ++i)
        ASSERT_TRUE(Gui().AddControl(slot, 0, "Button", 10, 10, 80, 0, 0, 0, 0));
    // This is the thirty-third control; the log names the window and the limit of 32.
    EXPECT_FALSE(Gui().AddControl(slot, 0, "Thirty-third", 10, 10, 80, 0, 0, 0, 0));
    EXPECT_EQ(Gui().windows[slot].controlCount, kMaxWindowControls);
    EXPECT_TRUE(Logged("CGUI::AddControl() - Error! Window 'Controls' already holds 32 controls!"));

    // List items go to the window's last control, index 31; adding item 19 leaves that control's
    // value at 19.
    EXPECT_TRUE(Gui().AddListItem(slot, 19, "Last"));
    EXPECT_EQ(Gui().windows[slot].controls[31].value, 19.0f);
    // Indices 20 and −1 are refused without touching the value, and the log gives the valid range
    // as 0..19.
    EXPECT_FALSE(Gui().AddListItem(slot, 20, "Past the end"));
    EXPECT_FALSE(Gui().AddListItem(slot, -1, "Before the start"));
    EXPECT_EQ(Gui().windows[slot].controls[31].value, 19.0f);
    EXPECT_TRUE(Logged("CGUI::AddListItem() - Error! Item 20 is outside 0..19!"));
}

TEST_F(GUIWindows, FindControlByNameAnswersMinusOneWhenNothingMatches)
{
    const int slot = Gui().SpawnWindow(300, 300, "Find", 1);
    Gui().AddControl(slot, 0, "First", 0, 0, 80, 0, 0, 0, 0);
    Gui().AddControl(slot, 0, "Second", 0, 0, 80, 0, 0, 0, 0);
    // The answer is the control's position in the order the controls were added, and the name must
    // match exactly.
    EXPECT_EQ(Gui().FindControlByName(slot, "Second"), 1);
    EXPECT_EQ(Gui().FindControlByName(slot, "First"), 0);
    EXPECT_EQ(Gui().FindControlByName(slot, "Third"), -1);
}

// Texts from outside reach the GUI as data: "%%" becomes "%", nothing else
// is interpreted, and a long text is cut to its buffer.
TEST_F(GUIWindows, TextsAreStoredWithoutFormatting)
{
    struct Case { const char* in; const char* stored; };
    // Each "%%" collapses to "%", and a lone "%" stays as it is: "%%%" becomes "%%", and "%s%n%d"
    // passes unchanged.
    const Case kCases[] = {
        { "100%% sure", "100% sure" },
        { "%s%n%d", "%s%n%d" },
        { "%%%", "%%" },
        { "", "" },
    };
    const int slot = Gui().SpawnWindow(300, 300, "Texts", 1);
    for (const Case& c : kCases)
    {
        // Each call adds a new control and AddListItem writes item 0 of that newest control, so
        // both texts are read from the same control.
        Gui().AddControl(slot, 0, c.in, 0, 0, 80, 3, 0, 0, 0);
        Gui().AddListItem(slot, 0, c.in);
        const CGUIControl& control = Gui().windows[slot].controls[Gui().windows[slot].controlCount - 1];
        EXPECT_STREQ(control.text, c.stored) << c.in;
        EXPECT_STREQ(control.items[0], c.stored) << c.in;
    }
    // 400 characters are cut to kGUITextLength − 1, which leaves room for the terminator.
    const std::string longText(400, 'x');
    Gui().AddControl(slot, 0, longText.c_str(), 0, 0, 80, 0, 0, 0, 0);
    EXPECT_EQ(strlen(Gui().windows[slot].controls[Gui().windows[slot].controlCount - 1].text),
              static_cast<size_t>(kGUITextLength - 1));
}

TEST_F(GUIWindows, HitTestsIncludeTheEdges)
{
    const int slot = Gui().SpawnWindow(200, 100, "Hit", 1);   // (220, 190) to (420, 290)
    ASSERT_GE(slot, 0);
    // Both corners count as inside: the bounds are inclusive.
    EXPECT_FALSE(Gui().IsPointOutsideWindows(420.0f, 290.0f));
    EXPECT_FALSE(Gui().IsPointOutsideWindows(220.0f, 190.0f));
    EXPECT_TRUE(Gui().IsPointOutsideWindows(420.5f, 200.0f));
    // A cursor on the right edge, at x 420, counts as over the window.
    TestMouse::cursor = POINT{ 420, 200 };
    EXPECT_TRUE(Gui().IsCursorOverWindow());
    Gui().CloseAllWindows();
    EXPECT_TRUE(Gui().IsPointOutsideWindows(300.0f, 200.0f));
}

TEST_F(GUIWindows, RecentreKeepsTheLobbiesAndPutsWhosOnlinePartlyOffScreen)
{
    const int plain = Gui().SpawnWindow(200, 100, "Plain", 1);
    const int lobby = Gui().SpawnWindow(200, 100, "Brimwold Sector Online Global Lobby", 1);
    const int who = Gui().SpawnWindow(140, 100, "Who's Online", 1);
    for (int slot : { plain, lobby, who })
        Gui().windows[slot].x = Gui().windows[slot].y = 5.0f;
    Gui().RecentreWindows();
    // The plain window is centred again at (640 − 200) / 2 and (480 − 100) / 2.
    EXPECT_EQ(Gui().windows[plain].x, 220.0f);
    EXPECT_EQ(Gui().windows[plain].y, 190.0f);
    // The lobby window keeps the x it was given.
    EXPECT_EQ(Gui().windows[lobby].x, 5.0f);
    EXPECT_EQ(Gui().windows[who].x, 540.0f);   // W - 100: 40 pixels past the right edge
    EXPECT_EQ(Gui().windows[who].y, 20.0f);
}

TEST_F(GUIWindows, SpawningClosesTheChatLine)
{
    // Any spawn closes the chat input line.
    chatInputOpen = 1;
    Gui().SpawnWindow(100, 100, "Any", 1);
    EXPECT_EQ(chatInputOpen, 0);
}

// After a reset every slot is free, the ticker shows blanks and the log ring
// holds five single blanks.
TEST_F(GUIWindows, ResetFreesEverySlotAndBlanksTheTexts)
{
    Gui().SpawnWindow(100, 100, "One", 1);
    Gui().SpawnWindow(100, 100, "Two", 1);
    Gui().menuScreen = 1;
    Gui().AddLogLine("something happened");
    Gui().Reset();
    // Reset clears every slot, the z-order list, menuScreen, the ticker and the log ring, and puts
    // tickerPos back to 40.
    EXPECT_EQ(Gui().openCount, 0);
    EXPECT_EQ(Gui().menuScreen, 0);
    for (int slot = 0; slot < kMaxGUIWindows; ++slot)
    {
        EXPECT_EQ(Gui().windows[slot].openState, 0);
        EXPECT_EQ(Gui().zOrder[slot], -1);
    }
    EXPECT_EQ(std::string(Gui().ticker), std::string(kGUITickerVisible, ' '));
    for (const auto& line : Gui().logLines)
        EXPECT_STREQ(line, " ");
    EXPECT_EQ(Gui().tickerPos, 40.0f);
    EXPECT_STREQ(Gui().floatingTexts[99].text, "None");
}
