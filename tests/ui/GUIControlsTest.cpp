// The input pass of the five basic controls, one frame of the mouse at a
// time: a button fires on release only when it was held on the button in
// the frame before; check boxes; drop-down lists with their reopen guard and
// hover choice; sliders that keep dragging off the knob; the 450 ms guard
// after a GUI click. Then typing into a text entry and the key handler.
#include "tests/ui/GUITestSupport.h"

#include "engine/Console.h"
#include "render/Camera.h"
#include "render/CameraServices.h"
#include "ui/MenuActions.h"

namespace
{
    enum Kind { BUTTON = 0, CHECK_BOX = 1, TEXT_ENTRY = 2, DROP_DOWN = 3, SLIDER = 4 };

    // A window at (220, 190), 200 x 100, with one control at (10, 30) in it:
    // on screen at (230, 220).
    class GUIControls : public GUITest
    {
    protected:
        void SetUp() override
        {
            GUITest::SetUp();
            g_CameraServices = kGameCameraServices;
            g_Engine.m_bSpectating = false;
            m_Slot = Gui().SpawnWindow(200, 100, "Controls", 1);
            m_Clock.m_Time += 1000.0;
        }
        void TearDown() override
        {
            g_GlobalCamera = m_SavedCamera;
            g_Engine.m_bSpectating = m_SavedSpectating;
            GUITest::TearDown();
        }

        CGUIControl& Add(int kind, int state = 0, int width = 80, float value = 0, float extra = 0, int action = 0)
        {
            Gui().AddControl(m_Slot, state, "Label", 10, 30, width, kind, value, extra, action);
            return Gui().windows[m_Slot].controls[Gui().windows[m_Slot].controlCount - 1];
        }

        // One input pass of the window's controls.
        void Pass(int x, int y, bool held, double advanceMs = 20.0)
        {
            m_Clock.m_Time += advanceMs;
            TestMouse::cursor = POINT{ x, y };
            TestMouse::held = held;
            Gui().UpdateWindowControls(m_Slot);
        }

        int m_Slot = -1;

    private:
        CCamera m_SavedCamera = g_GlobalCamera;
        bool    m_SavedSpectating = g_Engine.m_bSpectating;
    };

    struct Step { int x, y; bool held; };
    const Step kOn = { 240, 225, true };
    const Step kOff = { 400, 280, true };
    const Step kUpOn = { 240, 225, false };
    const Step kUpOff = { 400, 280, false };
}

// The button runs "Spectate", whose effect (spectator mode) shows whether it fired.
TEST_F(GUIControls, ButtonFiresOnlyAfterAHeldFrameOnIt)
{
    struct Case { const char* name; int initialState; std::vector<Step> steps; bool fires; };
    const Case kCases[] = {
        { "press and release in one frame", 0, { kUpOn }, false },
        { "held then released on it", 0, { kOn, kUpOn }, true },
        { "held then released off it", 0, { kOn, kUpOff }, true },
        { "held, dragged off, released", 0, { kOn, kOff, kUpOff }, false },
        { "held, dragged off and back", 0, { kOn, kOff, kOn, kUpOn }, true },
        { "disabled", 2, { kOn, kUpOn }, false },
    };
    for (const Case& c : kCases)
    {
        Gui().CloseAllWindows();
        m_Slot = Gui().SpawnWindow(200, 100, "Controls", 1);
        g_Engine.m_bSpectating = false;
        CGUIControl& button = Add(BUTTON, c.initialState, 80, 0, 0, MENU_ACTION_ENTER_SPECTATOR_MODE);
        for (const Step& step : c.steps)
            Pass(step.x, step.y, step.held);
        EXPECT_EQ(g_Engine.m_bSpectating, c.fires) << c.name;
        if (c.initialState == 2)
            EXPECT_EQ(button.state, 2) << c.name;
    }
}

TEST_F(GUIControls, NothingReactsWithin450msOfAGUIClick)
{
    CGUIControl& box = Add(CHECK_BOX);
    lastClickTime = m_Clock.m_Time;
    Pass(232, 222, true, 200.0);
    Pass(232, 222, false, 200.0);
    EXPECT_EQ(box.state, 0);
    Pass(232, 222, true, 100.0);    // 500 ms after the click
    Pass(232, 222, false, 20.0);
    EXPECT_EQ(box.state, 1);
}

TEST_F(GUIControls, CheckBoxTogglesOnRelease)
{
    CGUIControl& box = Add(CHECK_BOX);
    Pass(232, 222, true);
    EXPECT_EQ(box.state, 2);
    Pass(232, 222, false);
    EXPECT_EQ(box.state, 1);
    Pass(232, 222, true);
    EXPECT_EQ(box.state, 3);
    Pass(500, 400, false);
    EXPECT_EQ(box.state, 0);
}

TEST_F(GUIControls, DropDownOpensChoosesByHoverAndGuardsAReopen)
{
    CGUIControl& list = Add(DROP_DOWN, 0, 100);
    for (int item = 0; item < 3; ++item)
        Gui().AddListItem(m_Slot, item, "Item");
    const int arrowX = 230 + 100 - 15, arrowY = 230;
    Pass(arrowX, arrowY, true);
    EXPECT_EQ(list.state, 1);
    // Hovering row 2 (x + 5, y + 28 + 30) chooses it; the press that follows closes the list.
    Pass(240, 220 + 28 + 30 + 5, false);
    EXPECT_EQ(list.selection, 2.0f);
    Pass(240, 300, true);
    EXPECT_EQ(list.state, 0);
    EXPECT_EQ(list.selection, 2.0f);
    // Within 300 ms of the last choice the arrow does not open it again.
    Pass(arrowX, arrowY, false, 10.0);
    Pass(arrowX, arrowY, true, 10.0);
    EXPECT_EQ(list.state, 0);
    Pass(arrowX, arrowY, true, 400.0);
    EXPECT_EQ(list.state, 1);
}

TEST_F(GUIControls, SliderDragsPastTheKnobAndStopsAtOne)
{
    CGUIControl& slider = Add(SLIDER, 0, 100, 0, 0.9f);
    const int knobX = 230 + 90;
    Gui().mouseDeltaX = 0.0f;
    Pass(knobX, 222, true);
    EXPECT_EQ(slider.state, 1);
    Gui().mouseDeltaX = 50.0f;   // the cursor runs far past the knob
    Pass(knobX + 50, 222, true);
    EXPECT_EQ(slider.sliderPos, 1.0f);
    EXPECT_EQ(activeControl, &slider);
    Gui().mouseDeltaX = 30.0f;
    Pass(knobX + 80, 222, true);
    EXPECT_EQ(slider.sliderPos, 1.0f);
    EXPECT_EQ(slider.state, 1);
    Pass(knobX + 80, 222, false);
    EXPECT_EQ(slider.state, 0);
}

TEST_F(GUIControls, TextEntryTakesTheFocusAndTypedCharacters)
{
    CGUIControl& entry = Add(TEXT_ENTRY, 0, 120);
    snprintf(entry.text, sizeof(entry.text), "Type chat here");
    Pass(240, 225, true);
    EXPECT_EQ(activeControl, &entry);
    EXPECT_STREQ(entry.text, "");
    for (char c : std::string("ab%sc"))
        Gui().HandleTextEntryChar(c);
    EXPECT_STREQ(entry.text, "ab%sc");
    Gui().HandleKeyDown(VK_LEFT);
    Gui().HandleKeyDown(VK_LEFT);
    EXPECT_EQ(entry.caret, 3);
    Gui().HandleTextEntryChar('d');   // typed characters still go to the end
    EXPECT_STREQ(entry.text, "ab%scd");
    Gui().HandleTextEntryChar(8);
    EXPECT_STREQ(entry.text, "ab%sc");
    Gui().HandleTextEntryChar(13);
    EXPECT_EQ(entry.entered, 1);
    EXPECT_EQ(entry.caret, 6);
    Gui().HandleKeyDown(VK_RIGHT);
    EXPECT_EQ(entry.entered, 0);
    EXPECT_EQ(entry.caret, 6);   // length + 1 at most
}

TEST_F(GUIControls, TextEntryKeepsAt190Characters)
{
    CGUIControl& entry = Add(TEXT_ENTRY, 1, 120);
    activeControl = &entry;
    for (int i = 0; i < 200; ++i)
        Gui().HandleTextEntryChar('x');
    EXPECT_EQ(strlen(entry.text), 190u);
    Gui().HandleTextEntryChar(8);
    EXPECT_EQ(strlen(entry.text), 189u);
    Gui().HandleTextEntryChar('\t');
    Gui().HandleTextEntryChar(27);
    EXPECT_EQ(strlen(entry.text), 189u);
}
