// The chat window on the recording device with a font of ten pixels a
// character and twelve a line: lines wrap at the last blank before 310
// pixels or are cut inside a word without blanks, the newest line sits at the
// bottom of the clipped area and older ones above it, and under the area the
// input line or the hints are drawn.
#include "ui/ChatWindow.h"

#include "engine/Console.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3DXFont.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Ten pixels a character and twelve a line; a text measures as its
    // widest line and all its lines. Keeps each text drawn.
    class TenPixelFont : public ID3DXFont
    {
    public:
        struct Text
        {
            std::string text;
            int32_t     x, y;
            D3DCOLOR    colour;
        };

        uint32_t AddRef() override { return 1; }
        uint32_t Release() override { return 1; }
        HRESULT  GetDevice(IDirect3DDevice9**) override { return D3DERR_INVALIDCALL; }
        HRESULT  GetDesc(D3DXFONT_DESC*) override { return D3DERR_INVALIDCALL; }
        int      GetLineHeight() override { return 12; }
        int      DrawText(ID3DXSprite*, const char* text, int, RECT* rect, uint32_t format, D3DCOLOR colour) override
        {
            const std::string s = text ? text : "";
            if (format & DT_CALCRECT)
            {
                int widest = 0, lines = s.empty() ? 0 : 1;
                size_t start = 0;
                for (size_t at = 0; at <= s.size(); ++at)
                    if (at == s.size() || s[at] == '\n')
                    {
                        widest = std::max(widest, 10 * static_cast<int>(at - start));
                        lines += at < s.size() ? 1 : 0;
                        start = at + 1;
                    }
                rect->right = rect->left + widest;
                rect->bottom = rect->top + 12 * lines;
                return 12 * lines;
            }
            m_Texts.push_back({ s, rect->left, rect->top, colour });
            return 12;
        }
        HRESULT PreloadCharacters(uint32_t, uint32_t) override { return S_OK; }
        HRESULT PreloadGlyphs(uint32_t, uint32_t) override { return S_OK; }
        HRESULT PreloadText(const char*, int) override { return S_OK; }
        HRESULT OnLostDevice() override { return S_OK; }
        HRESULT OnResetDevice() override { return S_OK; }

        std::vector<Text> Drawn(const std::string& text) const
        {
            std::vector<Text> found;
            for (const Text& t : m_Texts)
                if (t.text == text)
                    found.push_back(t);
            return found;
        }

        std::vector<Text> m_Texts;
    };

    const int kLines = 64;
    const int kLineLength = 192;

    class ChatWindow : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording, 640, 480));
            m_SavedDevice = g_Engine.m_D3D.m_pDevice;
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            m_Font.m_pFont = &m_Recorder;
            m_SavedFont = g_Engine.m_GUI.textFont;
            g_Engine.m_GUI.textFont = &m_Font;
            m_SavedConsole = g_Console.m_Visible;
            g_Console.m_Visible = false;
            chatInputOpen = 0;
            chatSpeakMode = 0;
            chatInput[0] = 0;
            memset(m_Lines, 0, sizeof(m_Lines));
            m_View.lines = m_Lines[0];
            m_View.lineCount = kLines;
            m_View.lineLength = kLineLength;
        }

        void TearDown() override
        {
            chatInputOpen = 0;
            g_Console.m_Visible = m_SavedConsole;
            g_Engine.m_GUI.textFont = m_SavedFont;
            m_Font.m_pFont = nullptr;   // not the font's to release
            g_Engine.m_D3D.m_pDevice = m_SavedDevice;
        }

        std::string Wrap(const std::string& line)
        {
            char out[kChatWrappedLength];
            WrapChatLine(m_Font, line.c_str(), out, sizeof(out));
            return out;
        }

        CGraphicsTestDevice m_Device;
        TenPixelFont        m_Recorder;
        CD3DFont            m_Font{ "Verdana", 7, kFontBold };
        char                m_Lines[kLines][kLineLength];
        ChatWindowView      m_View;

    private:
        IDirect3DDevice9* m_SavedDevice = nullptr;
        CD3DFont*         m_SavedFont = nullptr;
        bool              m_SavedConsole = false;
    };
}

TEST_F(ChatWindow, LinesBreakAtTheLastBlankBefore310PixelsOrInsideAWordWithoutOne)
{
    const std::string x40(40, 'x');
    struct Case { std::string line, wrapped; };
    const Case cases[] = {
        { "short line", "short line" },
        { std::string(31, 'a'), std::string(31, 'a') },                                  // 310 pixels fit
        { "aaaa bbbb cccc dddd eeee ffff gggg hhhh", "aaaa bbbb cccc dddd eeee ffff\ngggg hhhh" },
        { x40, std::string(31, 'x') + "\n" + std::string(9, 'x') },                      // cut inside the word
        { "ab " + x40, "ab\n" + std::string(31, 'x') + "\n" + std::string(9, 'x') },     // a blank only before the last break
        { std::string(30, 'c') + " " + std::string(5, 'd'), std::string(30, 'c') + "\n" + std::string(5, 'd') },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Wrap(c.line), c.wrapped) << c.line;
}

TEST_F(ChatWindow, TheNewestLineSitsAtTheBottomOfTheClippedAreaAndOlderOnesAbove)
{
    strcpy(m_Lines[0], "newest");
    strcpy(m_Lines[1], (std::string(31, 'w') + " two rows").c_str());
    strcpy(m_Lines[2], "oldest shown");
    m_View.inMatch = true;
    D3DVIEWPORT9 before = { 0, 0, 640, 480, 0.0f, 1.0f };
    m_Device.Device()->SetViewport(&before);

    DrawChatWindow(m_View, 320.0f, 16.0f);

    // The area is 5 pixels lower in a match, 311 by 88, and the viewport is put back.
    EXPECT_GE(m_Device.Journal()->Find("SetViewport", { 320, 21, 311, 88 }), 0);
    D3DVIEWPORT9 after = {};
    m_Device.Device()->GetViewport(&after);
    EXPECT_EQ(after.X, 0u);
    EXPECT_EQ(after.Width, 640u);
    // Each line five times in white, the newest ending 2 pixels above 86.
    const auto newest = m_Recorder.Drawn("newest");
    ASSERT_EQ(newest.size(), 5u);
    for (const auto& t : newest)
    {
        EXPECT_EQ(t.x, 320);
        EXPECT_EQ(t.y, 21 + 86 - 12 - 2);
        EXPECT_EQ(t.colour, 0xFFFFFFFFu);
    }
    const auto twoRows = m_Recorder.Drawn(std::string(31, 'w') + "\ntwo rows");
    ASSERT_EQ(twoRows.size(), 5u);
    EXPECT_EQ(twoRows[0].y, 93 - 24 - 2);
    const auto oldest = m_Recorder.Drawn("oldest shown");
    ASSERT_EQ(oldest.size(), 5u);
    EXPECT_EQ(oldest[0].y, 67 - 12 - 2);
}

TEST_F(ChatWindow, SevenLinesFromTheScrollPositionAndNonePastTheLast)
{
    for (int line = 0; line < kLines; ++line)
        snprintf(m_Lines[line], kLineLength, "line %d", line);
    struct Case { int scroll; int first, last; };
    for (const Case& c : { Case{ 0, 0, 6 }, Case{ 10, 10, 16 }, Case{ 60, 60, 63 } })
    {
        m_Recorder.m_Texts.clear();
        m_View.scroll = c.scroll;
        DrawChatWindow(m_View, 320.0f, 16.0f);
        for (int line = 0; line < kLines; ++line)
        {
            const bool shown = line >= c.first && line <= c.last;
            EXPECT_EQ(m_Recorder.Drawn("line " + std::to_string(line)).size(), shown ? 5u : 0u)
                << "scroll " << c.scroll << " line " << line;
        }
    }
}

TEST_F(ChatWindow, TheInputLineOrTheHintsAreDrawnUnderTheLines)
{
    // No input: the hints at 95 and 107 pixels below the top, white at alpha 160.
    DrawChatWindow(m_View, 320.0f, 16.0f);
    auto hint = m_Recorder.Drawn("Press 'Y' for Global Chat");
    ASSERT_EQ(hint.size(), 1u);
    EXPECT_EQ(hint[0].y, 16 + 95);
    EXPECT_EQ(hint[0].colour, 0xA0FFFFFFu);
    auto scroll = m_Recorder.Drawn("Press 'Page UP' & 'Page DOWN' to scroll text");
    ASSERT_EQ(scroll.size(), 1u);
    EXPECT_EQ(scroll[0].y, 16 + 95 + 12);

    // With an entity under control world speech is offered too.
    m_Recorder.m_Texts.clear();
    m_View.controlling = true;
    DrawChatWindow(m_View, 320.0f, 16.0f);
    EXPECT_EQ(m_Recorder.Drawn("Press 'Y' for Global Chat | Press 'U' for World Speak").size(), 1u);

    // The console open: no hints.
    m_Recorder.m_Texts.clear();
    g_Console.m_Visible = true;
    DrawChatWindow(m_View, 320.0f, 16.0f);
    EXPECT_TRUE(m_Recorder.Drawn("Press 'Y' for Global Chat | Press 'U' for World Speak").empty());

    // The input open in speak mode: black, then white one pixel up and left.
    m_Recorder.m_Texts.clear();
    g_Console.m_Visible = false;
    chatInputOpen = 1;
    chatSpeakMode = 1;
    strcpy(chatInput, "over here");
    DrawChatWindow(m_View, 320.0f, 16.0f);
    const auto input = m_Recorder.Drawn("<Speak>: over here");
    ASSERT_EQ(input.size(), 2u);
    EXPECT_EQ(input[0].colour, 0xFF000000u);
    EXPECT_EQ(input[0].x, 320);
    EXPECT_EQ(input[0].y, 111);
    EXPECT_EQ(input[1].colour, 0xFFFFFFFFu);
    EXPECT_EQ(input[1].x, 319);
    EXPECT_EQ(input[1].y, 110);
    EXPECT_TRUE(m_Recorder.Drawn("Press 'Page UP' & 'Page DOWN' to scroll text").empty());
}

TEST_F(ChatWindow, NothingIsDrawnWhileTheChatIsHidden)
{
    strcpy(m_Lines[0], "newest");
    m_View.hidden = true;
    DrawChatWindow(m_View, 320.0f, 16.0f);
    EXPECT_TRUE(m_Recorder.m_Texts.empty());
    EXPECT_LT(m_Device.Journal()->Find("SetViewport", { 320, 16, 311, 88 }), 0);
}
