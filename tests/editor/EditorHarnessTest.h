// tests/editor/EditorHarnessTest.h
//
// The fixture the editor's tests share: a world harness without physics or
// city, with the rules description list, the editor's views, switches and
// entity tool as the editor starts them, each put back when the test ends.
#pragma once

#include "editor/EditorTools.h"
#include "editor/EditorViewports.h"
#include "editor/WorldEditor.h"
#include "engine/GameEngine.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

class EditorHarnessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WorldHarnessSettings settings;
        settings.m_bPhysics = false;
        m_pHarness = std::make_unique<CWorldHarness>(settings);
        ASSERT_TRUE(m_pHarness->Ready());
        m_pHarness->MakeRulesDescriptionList();
        m_SavedViews = g_EditorViews;
        m_SavedSwitches = g_EditorSwitches;
        g_EditorSwitches = EditorSwitches{};
        g_EntityTool = { -1, {}, {}, -1, {}, -1.0e9, -1.0e9, -1.0e9, -1.0e9, -1.0e9, -1.0e9 };
        g_EditorViews.activeView = -1;
        editorTool = EDITOR_TOOL_NONE;
    }
    void TearDown() override
    {
        g_EntityTool.movingSlot = g_EntityTool.turningSlot = -1;
        g_EditorViews = m_SavedViews;
        g_EditorSwitches = m_SavedSwitches;
        editorTool = EDITOR_TOOL_NONE;
        m_pHarness.reset();
    }

    // The engine's keyboard and mouse buttons as the tools read them.
    static void ReleaseKeys()
    {
        memset(g_Engine.m_DirectInput.m_KeyState, 0, sizeof(g_Engine.m_DirectInput.m_KeyState));
        memset(g_Engine.m_DirectInput.m_MouseState.buttons, 0, sizeof(g_Engine.m_DirectInput.m_MouseState.buttons));
    }
    static void Hold(int key, bool held) { g_Engine.m_DirectInput.m_KeyState[key] = held ? 0x80 : 0; }

    std::unique_ptr<CWorldHarness> m_pHarness;
    EditorViewState                m_SavedViews{};
    EditorSwitches                 m_SavedSwitches{};
};
