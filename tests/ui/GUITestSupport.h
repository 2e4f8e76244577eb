// tests/ui/GUITestSupport.h
//
// What the GUI tests share: a clock and a mouse the test moves by hand (the
// engine's timer and the GUI's frame services replaced, both put back
// afterwards), a font of fixed metrics that keeps what it draws (seven
// pixels a character, twelve a line), and a clean GUI: every window closed
// and the click guards at 0.
#pragma once

#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "engine/VX_Timer.h"
#include "platform/d3d9/D3DXFont.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

class ManualClock : public VX_Timer
{
public:
    void   Reset() override { m_Time = 0.0; }
    double GetTime() override { return m_Time; }
    void   Pause() override {}
    void   Resume() override {}
    double m_Time = 10000.0;
};

// Seven pixels a character, twelve a line; keeps each text drawn.
class FixedMetricFont : public ID3DXFont
{
public:
    struct Text
    {
        std::string text;
        int32_t     x, y;
        D3DCOLOR    colour;
    };
    static const int kAdvance = 7;
    static const int kLine = 12;

    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT  GetDevice(IDirect3DDevice9**) override { return D3DERR_INVALIDCALL; }
    HRESULT  GetDesc(D3DXFONT_DESC*) override { return D3DERR_INVALIDCALL; }
    int      GetLineHeight() override { return kLine; }
    int      DrawText(ID3DXSprite*, const char* text, int, RECT* rect, uint32_t format, D3DCOLOR colour) override
    {
        const std::string s = text ? text : "";
        if (format & DT_CALCRECT)
        {
            rect->right = rect->left + kAdvance * static_cast<int>(s.size());
            rect->bottom = rect->top + (s.empty() ? 0 : kLine);
            return s.empty() ? 0 : kLine;
        }
        m_Texts.push_back({ s, rect ? rect->left : 0, rect ? rect->top : 0, colour });
        return kLine;
    }
    HRESULT PreloadCharacters(uint32_t, uint32_t) override { return S_OK; }
    HRESULT PreloadGlyphs(uint32_t, uint32_t) override { return S_OK; }
    HRESULT PreloadText(const char*, int) override { return S_OK; }
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

    const Text* Find(const std::string& text) const
    {
        for (const Text& drawn : m_Texts)
            if (drawn.text == text)
                return &drawn;
        return nullptr;
    }

    std::vector<Text> m_Texts;
};

// The mouse the GUI reads while a test runs.
struct TestMouse
{
    static inline POINT cursor = { 0, 0 };
    static inline bool  held = false;
};

class GUITest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedTimer = g_Engine.m_pTimer;
        g_Engine.m_pTimer = &m_Clock;
        g_GUIFrameServices.m_pfnGetCursor = [](POINT* out) { *out = TestMouse::cursor; };
        g_GUIFrameServices.m_pfnIsLeftButtonHeld = [] { return TestMouse::held; };
        g_GUIFrameServices.m_pfnIsWorldEditorActive = [] { return false; };
        g_GUIFrameServices.m_pfnIsControllingEntity = [] { return false; };
        g_GUIFrameServices.m_pfnUpdateRTSSelection = [] {};
        g_GUIFrameServices.m_pfnIsGameOver = [] { return true; };   // no world picking
        TestMouse::cursor = POINT{ 0, 0 };
        TestMouse::held = false;
        m_SavedModeIndex = g_Engine.m_DisplayModeIndex;
        g_Engine.m_DisplayModeIndex = 0;
        m_SavedMode = g_DisplayModes[0];
        g_DisplayModes[0] = DisplayMode{ 640, 480 };
        Gui().CloseAllWindows();
        for (CGUIWindow& window : Gui().windows)
            window.controlCount = 0;
        Gui().draggingWindow = 0;
        Gui().selecting = 0;
        lastClickTime = lastListTime = lastPanelClickTime = 0.0;
        g_dMouseIgnoredUntilMs = 0.0;
        activeControl = nullptr;
        m_Text.m_pFont = &m_TextFont;
        m_Title.m_pFont = &m_TitleFont;
        m_SavedText = Gui().textFont;
        m_SavedTitle = Gui().titleFont;
        Gui().textFont = &m_Text;
        Gui().titleFont = &m_Title;
    }

    void TearDown() override
    {
        Gui().CloseAllWindows();
        Gui().textFont = m_SavedText;
        Gui().titleFont = m_SavedTitle;
        m_Text.m_pFont = nullptr;
        m_Title.m_pFont = nullptr;
        activeControl = nullptr;
        g_DisplayModes[0] = m_SavedMode;
        g_Engine.m_DisplayModeIndex = m_SavedModeIndex;
        g_GUIFrameServices = kGameGUIFrameServices;
        g_Engine.m_pTimer = m_SavedTimer;
    }

    static CGUI& Gui() { return g_Engine.m_GUI; }

    // One frame of the mouse at (x, y), the left button held or not.
    void Frame(int x, int y, bool held, double advanceMs = 20.0)
    {
        m_Clock.m_Time += advanceMs;
        TestMouse::cursor = POINT{ x, y };
        TestMouse::held = held;
        Gui().ProcessMouseInput();
    }

    ManualClock     m_Clock;
    FixedMetricFont m_TextFont, m_TitleFont;
    CD3DFont        m_Text{ "Verdana", 7, kFontBold };
    CD3DFont        m_Title{ "Arial", 7, 0 };

private:
    VX_Timer* m_SavedTimer = nullptr;
    CD3DFont* m_SavedText = nullptr;
    CD3DFont* m_SavedTitle = nullptr;
    int32_t   m_SavedModeIndex = 0;
    DisplayMode m_SavedMode = {};
};
