// The HUD's icons are cells of the icon sheet, drawn at their place and
// scale in their tint; without the sheet, tinted squares of the cell's size.
#include "engine/GameEngine.h"
#include "entities/EntityHud.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "tests/support/EngineDevice.h"
#include "tests/support/EngineSpriteSwap.h"

#include <gtest/gtest.h>

namespace
{
    // Fixture: a device with a recording sprite swapped in, a 512 x 64 sheet texture and a 1 x 1
    // reference texture; the sheet is not installed here, so each test chooses whether to use it.
    class HudIconSheet : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE(m_Device.Device(), nullptr);
            // One loop makes both textures, told apart by address: 512 x 64 for the sheet (eight
            // 64-texel cells across) and 1 x 1 for the reference.
            for (IDirect3DTexture9** texture : { &m_pSheet, &g_pReferenceTexture })
                ASSERT_EQ(m_Device.Device()->CreateTexture(texture == &m_pSheet ? 512 : 1, texture == &m_pSheet ? 64 : 1,
                                                           1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture, nullptr),
                          S_OK);
        }
        void TearDown() override
        {
            // Cleared before the sheet is released, so the global never points at a freed texture
            // going into the next test.
            g_pHudIconSheet = nullptr;
            ReleaseDeviceObject(m_pSheet);
            ReleaseDeviceObject(g_pReferenceTexture);
        }

        // Draws one icon at (30, 40) in tint 0xC8FFFFFF and returns the only queued sprite; the
        // reference stays valid until the next clear.
        const CRecordingSprite::QueuedSprite& DrawOne(int32_t cell, float scale, bool inset)
        {
            m_Sprite->ClearSprites();
            g_HudDrawingServices.m_pfnDrawIcon(cell, 30.0f, 40.0f, scale, 0xC8FFFFFF, inset);
            EXPECT_EQ(m_Sprite->Sprites().size(), 1u);
            return m_Sprite->Sprites().back();
        }

        CEngineDevice                     m_Device;
        // Built from m_Device's journal, so m_Device must stay declared above it.
        CEngineSpriteSwap                 m_Sprite{ m_Device.Journal() };
        IDirect3DTexture9*                m_pSheet = nullptr;
    };
}

TEST_F(HudIconSheet, EachIconIsItsCellOfTheSheetAtItsScaleAndTint)
{
    g_pHudIconSheet = m_pSheet;
    struct Case { int32_t cell; float scale; bool inset; RECT source; };
    // Cell n's source starts at n * 64, so cell 7 gives 448..512; the inset drops one texel on
    // each side, so cell 4's 256..320 by 0..64 becomes 257..319 by 1..63.
    const Case kCases[] = {
        { 7, 4.0f, false, { 448, 0, 512, 64 } },    // the radar's backdrop
        { 0, 0.33f, false, { 0, 0, 64, 64 } },      // a team's point
        { 4, 0.33f, true, { 257, 1, 319, 63 } },    // a biker, without the cell's outer texels
    };
    for (const Case& c : kCases)
    {
        const CRecordingSprite::QueuedSprite& drawn = DrawOne(c.cell, c.scale, c.inset);
        EXPECT_EQ(drawn.texture, m_pSheet) << c.cell;
        ASSERT_TRUE(drawn.hasSourceRect) << c.cell;
        EXPECT_EQ(drawn.sourceRect.left, c.source.left) << c.cell;
        EXPECT_EQ(drawn.sourceRect.top, c.source.top) << c.cell;
        EXPECT_EQ(drawn.sourceRect.right, c.source.right) << c.cell;
        EXPECT_EQ(drawn.sourceRect.bottom, c.source.bottom) << c.cell;
        EXPECT_FLOAT_EQ(drawn.transform.m[0][0], c.scale) << c.cell;
        EXPECT_FLOAT_EQ(drawn.transform.m[3][0], 30.0f) << c.cell;
        EXPECT_FLOAT_EQ(drawn.transform.m[3][1], 40.0f) << c.cell;
        EXPECT_EQ(drawn.colour, 0xC8FFFFFFu) << c.cell;
    }
}

TEST_F(HudIconSheet, WithoutTheSheetAnIconIsATintedSquareOfItsCellsSize)
{
    const CRecordingSprite::QueuedSprite& drawn = DrawOne(7, 4.0f, false);
    EXPECT_EQ(drawn.texture, g_pReferenceTexture);
    // 256 is the 64-texel cell times the scale 4, because the reference texture is one texel.
    EXPECT_FLOAT_EQ(drawn.transform.m[0][0], 256.0f);
    EXPECT_EQ(drawn.colour, 0xC8FFFFFFu);
}
