// The "Game Controls" panel: the mouse options follow the window's slider
// and box; the key table's thumb stops at 256 (the list then 540 pixels
// up); a double click on a remappable row starts its rebinding only when
// the second press comes 75 to 200 ms after the first, never on a fixed
// row and never by holding the button; a waiting row reads "PRESS KEY TO
// SET..." until a key is taken or Escape cancels.
#include "tests/ui/GUITestSupport.h"

#include "engine/DirectInput.h"
#include "engine/KeyBindings.h"
#include "ui/GameControlsPanel.h"
#include "ui/MenuPanelState.h"
#include "ui/MenuWindows.h"

#include <algorithm>
#include <cstring>

namespace
{
    const int kListX = 100;
    const int kListY = 60;

    class MenuGameControls : public GUITest
    {
    protected:
        void SetUp() override
        {
            GUITest::SetUp();
            std::copy(g_KeyBindings, g_KeyBindings + kKeyBindingCount, m_SavedBindings);
            m_SavedSensitivity = g_MouseSensitivity;
            m_SavedFactor = g_MouseYFactor;
            keyHelpScroll = 0;
            keyHelpDragging = 0;
            keyRowClicked = -1;
            keyRowClickTime = 0.0;
            g_PendingRemapAction = KEY_ACTION_NONE;
            std::fill(std::begin(g_Engine.m_DirectInput.m_KeyState), std::end(g_Engine.m_DirectInput.m_KeyState), 0);
            Sprites(0, 0, false);   // the button starts up
        }

        void TearDown() override
        {
            std::fill(std::begin(g_Engine.m_DirectInput.m_KeyState), std::end(g_Engine.m_DirectInput.m_KeyState), 0);
            std::copy(m_SavedBindings, m_SavedBindings + kKeyBindingCount, g_KeyBindings);
            g_MouseSensitivity = m_SavedSensitivity;
            g_MouseYFactor = m_SavedFactor;
            g_PendingRemapAction = KEY_ACTION_NONE;
            keyHelpScroll = 0;
            GUITest::TearDown();
        }

        // One sprite pass of the list with the mouse at (x, y), `advanceMs` later.
        void Sprites(int x, int y, bool held, double advanceMs = 20.0)
        {
            m_Clock.m_Time += advanceMs;
            TestMouse::cursor = POINT{ x, y };
            TestMouse::held = held;
            DrawKeyBindingHelp(Gui(), kListX, kListY, false);
        }

        // The texts of one text pass.
        const FixedMetricFont& Texts()
        {
            m_TextFont.m_Texts.clear();
            DrawKeyBindingHelp(Gui(), kListX, kListY, true);
            return m_TextFont;
        }

        // The screen y of a row's middle, from where its action text stands.
        int RowMiddle(const char* action)
        {
            const FixedMetricFont::Text* text = Texts().Find(action);
            EXPECT_NE(text, nullptr) << action;
            return text ? text->y + FixedMetricFont::kLine / 2 : -1000;
        }

        uint8_t m_SavedBindings[kKeyBindingCount] = {};
        double  m_SavedSensitivity = 0.0;
        float   m_SavedFactor = 1.0f;
    };

    TEST_F(MenuGameControls, TheSliderAndBoxSetTheMouseOptions)
    {
        Gui().OpenMenuWindow(MENU_WINDOW_GAME_CONTROLS, -1.0f, -1.0f);
        const int slot = Gui().TopmostWindow();
        ASSERT_GE(slot, 0);
        CGUIWindow& window = Gui().windows[slot];
        window.controls[3].sliderPos = 0.35f;
        window.controls[4].state = 1;
        m_Clock.m_Time += 1000.0;
        Gui().UpdateWindowControls(slot);
        EXPECT_NEAR(g_MouseSensitivity, 0.0035, 1e-7);
        EXPECT_STREQ(window.controls[3].text, "Mouse Sensitivity (0.00350)");
        EXPECT_EQ(g_MouseYFactor, -1.0f);
        window.controls[4].state = 0;
        m_Clock.m_Time += 500.0;
        Gui().UpdateWindowControls(slot);
        EXPECT_EQ(g_MouseYFactor, 1.0f);
    }

    TEST_F(MenuGameControls, DraggingTheThumbStopsAt256AndMovesTheList540Up)
    {
        const int headingTop = Texts().Find("Common Controls")->y;
        const int thumbX = kListX + 312;
        Sprites(thumbX, kListY + 10, false);
        Sprites(thumbX, kListY + 10, true);
        Sprites(thumbX, kListY + 200, true);
        EXPECT_EQ(keyHelpScroll, 190);
        Sprites(thumbX + 200, kListY + 900, true);   // off the thumb, still dragging
        EXPECT_EQ(keyHelpScroll, 256);
        EXPECT_NEAR(headingTop - Texts().Find("Common Controls")->y, 540, 1);
        Sprites(thumbX, kListY - 2000, true);
        EXPECT_EQ(keyHelpScroll, 0);
        Sprites(thumbX, kListY + 300, false);   // let go: the thumb stays
        Sprites(thumbX + 50, kListY + 400, true);
        EXPECT_EQ(keyHelpScroll, 0);
    }

    struct ClickCase
    {
        const char* name;
        const char* row;
        int         scroll;
        double      gapMs;
        bool        releasedBetween;
        int         waiting;   // the action left waiting for a key
    };

    TEST_F(MenuGameControls, OnlyADoubleClickOnARemappableRowStartsRebinding)
    {
        const ClickCase cases[] = {
            { "120 ms apart", "View Scoreboard", 0, 120.0, true, KEY_ACTION_VIEW_SCOREBOARD },
            { "300 ms apart", "View Scoreboard", 0, 300.0, true, KEY_ACTION_NONE },
            { "50 ms apart", "View Scoreboard", 0, 50.0, true, KEY_ACTION_NONE },
            { "fixed row", "Developers' Console", 0, 120.0, true, KEY_ACTION_NONE },
            { "held, not clicked twice", "View Scoreboard", 0, 120.0, false, KEY_ACTION_NONE },
            { "another section", "Jump", 150, 150.0, true, KEY_ACTION_JUMP },
            { "scrolled out of the list", "Jump", 0, 120.0, true, KEY_ACTION_NONE },
        };
        for (const ClickCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            g_PendingRemapAction = KEY_ACTION_NONE;
            keyRowClicked = -1;
            keyHelpScroll = c.scroll;   // "Jump" lies below the visible part at 0
            const int y = RowMiddle(c.row);
            Sprites(kListX + 150, y, false, 1000.0);
            Sprites(kListX + 150, y, true, 10.0);
            if (c.releasedBetween)
                Sprites(kListX + 150, y, false, c.gapMs / 2);
            Sprites(kListX + 150, y, true, c.releasedBetween ? c.gapMs / 2 : c.gapMs);
            EXPECT_EQ(g_PendingRemapAction, c.waiting);
            Sprites(kListX + 150, y, false);
        }
    }

    TEST_F(MenuGameControls, AWaitingRowAsksForAKeyAndEscapeCancels)
    {
        SetBoundKey(KEY_ACTION_JUMP, DIK_SPACE);
        g_PendingRemapAction = KEY_ACTION_JUMP;
        const FixedMetricFont& texts = Texts();
        const FixedMetricFont::Text* asking = texts.Find(kPressKeyText);
        ASSERT_NE(asking, nullptr);
        EXPECT_EQ(asking->x + FixedMetricFont::kAdvance * static_cast<int>(strlen(kPressKeyText)), kListX + 297);
        EXPECT_EQ(texts.Find(GetKeyName(DIK_SPACE)), nullptr);
        EXPECT_NE(texts.Find("ESCAPE"), nullptr);   // the fixed rows keep their texts

        Sprites(0, 0, false);   // no key down: still waiting
        EXPECT_EQ(g_PendingRemapAction, KEY_ACTION_JUMP);
        g_Engine.m_DirectInput.m_KeyState[DIK_ESCAPE] = 0x80;
        Sprites(0, 0, false);
        EXPECT_EQ(g_PendingRemapAction, KEY_ACTION_NONE);
        EXPECT_EQ(GetBoundKey(KEY_ACTION_JUMP), DIK_SPACE);
        EXPECT_EQ(Texts().Find(kPressKeyText), nullptr);

        g_Engine.m_DirectInput.m_KeyState[DIK_ESCAPE] = 0;
        g_PendingRemapAction = KEY_ACTION_JUMP;
        g_Engine.m_DirectInput.m_KeyState[DIK_J] = 0x80;
        Sprites(0, 0, false);
        EXPECT_EQ(g_PendingRemapAction, KEY_ACTION_NONE);
        EXPECT_EQ(GetBoundKey(KEY_ACTION_JUMP), DIK_J);
        EXPECT_NE(Texts().Find(GetKeyName(DIK_J)), nullptr);
    }

    TEST_F(MenuGameControls, OpeningTheWindowsResetsTheWaitAndControlSettingsTheScroll)
    {
        keyHelpScroll = 120;
        g_PendingRemapAction = KEY_ACTION_JUMP;
        Gui().OpenMenuWindow(MENU_WINDOW_GAME_CONTROLS, -1.0f, -1.0f);
        EXPECT_EQ(g_PendingRemapAction, KEY_ACTION_NONE);
        Gui().CloseAllWindows();
        Gui().OpenMenuWindow(MENU_WINDOW_GAME_CONTROLS, -1.0f, -1.0f);
        EXPECT_EQ(keyHelpScroll, 120);   // the scroll survives closing and reopening
        Gui().OpenMenuWindow(MENU_WINDOW_CONTROL_SETTINGS, -1.0f, -1.0f);
        EXPECT_EQ(keyHelpScroll, 0);
    }
}
