// Drawing the basic controls, on the recording device with a font of fixed
// metrics (seven pixels a character): a masked text entry shows stars and
// its caret after the last one; a caret past the text and a selection past
// the items are drawn within them; an open drop-down of three items lies on
// a background 48 pixels high; a label holding "%s%n" shows those characters.
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/platform/d3d9/RecordingSprite.h"
#include "tests/ui/GUITestSupport.h"

namespace
{
    class ControlDrawing : public GUITest
    {
    protected:
        void SetUp() override
        {
            GUITest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording, 640, 480));
            m_SavedDevice = g_Engine.m_D3D.m_pDevice;
            m_SavedSprite = g_Engine.m_pSprite;
            m_SavedReference = g_pReferenceTexture;
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            g_Engine.m_pSprite = &m_Sprite;
            g_pReferenceTexture = reinterpret_cast<IDirect3DTexture9*>(&m_Fill);   // only compared
            m_Slot = Gui().SpawnWindow(300, 200, "Drawing", 1);   // at (170, 140)
            g_Engine.m_Clock1 = 0.0f;   // the caret blinks on every frame drawn
        }

        void TearDown() override
        {
            g_pReferenceTexture = m_SavedReference;
            g_Engine.m_pSprite = m_SavedSprite;
            g_Engine.m_D3D.m_pDevice = m_SavedDevice;
            GUITest::TearDown();
        }

        CGUIControl& Add(int kind, const char* text, int width)
        {
            Gui().AddControl(m_Slot, 0, text, 10, 40, width, kind, 0, 0, 0);
            return Gui().windows[m_Slot].controls[Gui().windows[m_Slot].controlCount - 1];
        }

        void Draw(const CGUIControl& control)
        {
            m_TextFont.m_Texts.clear();
            m_TitleFont.m_Texts.clear();
            m_Sprite.ClearSprites();
            Gui().RenderControl(control.width, control.kind, control.state, 245, control.value, m_Slot,
                                Gui().windows[m_Slot].controlCount - 1, 180.0f, 180.0f);
        }

        CGraphicsTestDevice m_Device;
        CRecordingSprite    m_Sprite{ nullptr };
        int                 m_Slot = -1;

    private:
        int                m_Fill = 0;
        IDirect3DDevice9*  m_SavedDevice = nullptr;
        ID3DXSprite*       m_SavedSprite = nullptr;
        IDirect3DTexture9* m_SavedReference = nullptr;
    };
}

TEST_F(ControlDrawing, AMaskedEntryShowsStarsAndItsCaretAfterTheLast)
{
    CGUIControl& entry = Add(2, "", 120);
    snprintf(entry.text, sizeof(entry.text), "abc");
    entry.value = 1.0f;
    entry.state = 1;
    entry.caret = 4;   // length + 1, as a click leaves it
    g_bCaretVisible = 0;
    Draw(entry);
    EXPECT_EQ(m_TextFont.Find("abc"), nullptr);
    ASSERT_NE(m_TextFont.Find("***"), nullptr);
    const FixedMetricFont::Text* caret = m_TextFont.Find("|");
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(caret->x, 180 + 7 + 3 * FixedMetricFont::kAdvance);
    EXPECT_EQ(caret->y, 186);
}

TEST_F(ControlDrawing, ACaretPastTheTextIsDrawnAtItsEnd)
{
    CGUIControl& entry = Add(2, "ab", 120);
    entry.state = 1;
    entry.caret = 99;
    g_bCaretVisible = 0;
    Draw(entry);
    const FixedMetricFont::Text* caret = m_TextFont.Find("|");
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(caret->x, 180 + 7 + 2 * FixedMetricFont::kAdvance);
}

TEST_F(ControlDrawing, AnOpenDropDownOfThreeItemsLiesOnABackground48High)
{
    CGUIControl& list = Add(3, "Resolution", 100);
    Gui().AddListItem(m_Slot, 0, "640 x 480");
    Gui().AddListItem(m_Slot, 1, "800 x 600");
    Gui().AddListItem(m_Slot, 2, "a much longer choice");
    list.state = 1;
    list.selection = 15.0f;   // past the items, as a damaged settings file may leave it
    Draw(list);
    const CRecordingSprite::QueuedSprite* background = nullptr;
    for (const auto& sprite : m_Sprite.Sprites())
        if (sprite.colour == 0xF0000000)
            background = &sprite;
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(background->transform.m[1][1], 48.0f);
    EXPECT_FLOAT_EQ(background->transform.m[0][0], 20.0f * FixedMetricFont::kAdvance + 8.0f);   // the widest item
    EXPECT_FLOAT_EQ(background->transform.m[3][1], 180.0f + 25.0f);
    // The chosen item is the last one there is, drawn in the box and bright in the list.
    int shown = 0;
    for (const auto& text : m_TextFont.m_Texts)
        shown += text.text == "a much longer choice" ? 1 : 0;
    EXPECT_EQ(shown, 3);
    const FixedMetricFont::Text* row = nullptr;
    for (const auto& text : m_TextFont.m_Texts)
        if (text.text == "a much longer choice" && text.y == 180 + 25 + 30)
            row = &text;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->colour, D3DCOLOR_ARGB(245, 225, 225, 225));
}

TEST_F(ControlDrawing, ALabelShowsPercentSignsAsTheyAre)
{
    CGUIControl& button = Add(0, "%s%n 100%%", 120);
    Draw(button);
    const FixedMetricFont::Text* label = m_TextFont.Find("%s%n 100%");
    ASSERT_NE(label, nullptr);
    // Centred: x + width / 2 - text width / 2.
    EXPECT_EQ(label->x, 180 + 60 - (9 * FixedMetricFont::kAdvance) / 2);
    EXPECT_EQ(label->colour, D3DCOLOR_ARGB(245, 235, 235, 235));
}
