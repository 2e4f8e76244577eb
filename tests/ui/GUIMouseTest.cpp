// The GUI's mouse pass, one frame at a time: the close box with its 800 ms
// guard, frame styles with and without close and minimize boxes, the
// borderless main menu, dragging by the title bar, the lobby windows that do
// not move, an open file dialog that keeps other windows back, minimized
// tabs, and no window at all.
#include "tests/ui/GUITestSupport.h"

#include "ui/GUIFrame.h"

namespace
{
    class GUIMouse : public GUITest
    {
    protected:
        // Spawned at a time the close guard has passed.
        int Spawn(const char* title, int frameStyle, int width = 200, int height = 100)
        {
            const int slot = Gui().SpawnWindow(width, height, title, frameStyle);
            m_Clock.m_Time += 1000.0;
            return slot;
        }

        // A click: one frame held, one released.
        void Click(int x, int y, double gapMs = 20.0)
        {
            Frame(x, y, true, gapMs);
            Frame(x, y, false);
        }
    };
}

// A 200 x 100 window spawned alone sits at (220, 190): its close box is at
// (220 + 200 - 23, 200), 11 x 10.
TEST_F(GUIMouse, CloseClicksCloseOneWindowPer800ms)
{
    const int a = Spawn("A", 1);
    const int b = Spawn("B", 1);
    Click(400, 205);
    EXPECT_EQ(Gui().windows[b].openState, 0);
    EXPECT_EQ(Gui().windows[a].openState, 1);
    Click(400, 205, 480.0);   // 500 ms after the first
    EXPECT_EQ(Gui().windows[a].openState, 1);
    Click(400, 205, 280.0);   // 800 ms after the first
    EXPECT_EQ(Gui().windows[a].openState, 0);
}

TEST_F(GUIMouse, FrameStylesDecideTheTitleBarBoxes)
{
    struct Case { int frameStyle; int x; bool closes; bool minimizes; };
    const Case kCases[] = {
        { 1, 400, true, false },    // close box
        { 1, 387, false, false },   // no minimize box with style 1: the click starts a drag
        { 2, 400, false, false },   // plain end cap: no close box
        { 0, 387, false, true },    // minimize box only with style 0
        { 3, 400, false, false },   // the borderless main menu has no title bar at all
    };
    for (const Case& c : kCases)
    {
        Gui().CloseAllWindows();
        const int slot = Spawn("Styled", c.frameStyle);
        Gui().windows[slot].x = 220.0f;
        Gui().windows[slot].y = 190.0f;
        Frame(c.x, 205, true);
        EXPECT_EQ(Gui().windows[slot].openState == 0, c.closes) << c.frameStyle << " at " << c.x;
        EXPECT_EQ(Gui().windows[slot].openState == 2, c.minimizes) << c.frameStyle << " at " << c.x;
        EXPECT_EQ(Gui().draggingWindow == 1, c.frameStyle != 3 && !c.closes && !c.minimizes)
            << c.frameStyle << " at " << c.x;
        Frame(c.x, 205, false);
    }
}

TEST_F(GUIMouse, ATitleBarDragMovesTheWindowAndStopsAtTheEdge)
{
    const int slot = Spawn("Dragged", 1);
    Frame(300, 200, true);
    EXPECT_EQ(Gui().draggingWindow, 1);
    Frame(100, 150, true);
    Gui().UpdateFrame();
    EXPECT_EQ(Gui().windows[slot].x, 20.0f);
    EXPECT_EQ(Gui().windows[slot].y, 140.0f);
    Frame(-300, 150, true);
    Gui().UpdateFrame();
    EXPECT_EQ(Gui().windows[slot].x, 0.0f);
    Frame(-300, 150, false);
    EXPECT_EQ(Gui().draggingWindow, 0);
}

TEST_F(GUIMouse, LobbyWindowsAreNotDragged)
{
    Spawn("Brimwold Sector Online Global Lobby", 1);
    Frame(300, 200, true);
    EXPECT_EQ(Gui().draggingWindow, 0);
}

// With "Open City..." on top another window is neither raised nor dragged;
// a window whose title only contains "Save" does not hold the others back.
TEST_F(GUIMouse, AnOpenFileDialogKeepsOtherWindowsBack)
{
    struct Case { const char* dialog; bool othersTaken; };
    const Case kCases[] = { { "Open City...", false }, { "Save Current Camera Path", true } };
    for (const Case& c : kCases)
    {
        Gui().CloseAllWindows();
        const int back = Spawn("Behind", 1, 400, 300);
        const int dialog = Spawn(c.dialog, 1, 100, 50);
        Frame(130, 100, true);   // on the window behind, outside the dialog
        EXPECT_EQ(Gui().IsTopmostWindow(back), c.othersTaken) << c.dialog;
        EXPECT_EQ(Gui().IsTopmostWindow(dialog), !c.othersTaken) << c.dialog;
        Frame(130, 100, false);
    }
}

// Three minimized windows stack their boxes 30 pixels apart upwards from H - 66.
TEST_F(GUIMouse, MinimizedTabsStackUpwards)
{
    int slots[3];
    for (int i = 0; i < 3; ++i)
    {
        slots[i] = Spawn(i == 0 ? "T0" : (i == 1 ? "T1" : "T2"), 0);
        Gui().windows[slots[i]].openState = 2;
    }
    // Restore boxes at (W - 33, H - r - 66) with r = 0, 30, 60: the third window's tab.
    Frame(640 - 30, 480 - 60 - 66 + 5, true);
    EXPECT_EQ(Gui().windows[slots[2]].openState, 1);
    EXPECT_TRUE(Gui().IsTopmostWindow(slots[2]));
    // The mouse is ignored for a moment after a restore, while the frames go on.
    Frame(640 - 30, 480 - 30 - 66 + 5, true, 100.0);
    EXPECT_EQ(Gui().windows[slots[1]].openState, 2);
    Frame(640 - 30, 480 - 30 - 66 + 5, true, 100.0);
    EXPECT_EQ(Gui().windows[slots[1]].openState, 1);
}

TEST_F(GUIMouse, NoWindowOpenIsAQuietFrame)
{
    Gui().menuScreen = 1;
    Frame(10, 10, true);
    Frame(10, 10, false);
    Gui().menuScreen = 0;
    Frame(10, 10, true);
    EXPECT_EQ(Gui().windowUnderCursor, -1);
    EXPECT_EQ(Gui().selecting, 1);   // the strategy view's selection box starts on the open world
    Frame(10, 10, false);
    EXPECT_EQ(Gui().selecting, 0);
}

TEST_F(GUIMouse, TheWindowUnderTheCursorIsTheLowestThatContainsIt)
{
    const int lower = Spawn("Lower", 1, 400, 300);
    Spawn("Upper", 1, 100, 50);
    Frame(320, 240, false);
    EXPECT_EQ(Gui().windowUnderCursor, 0);
    EXPECT_EQ(Gui().zOrder[0], lower);
    Frame(630, 10, false);
    EXPECT_EQ(Gui().windowUnderCursor, -1);
    EXPECT_EQ(Gui().mouseDeltaX, 310.0f);
}
