// The overlay primitive and its small stores: DrawSprite on the recording
// device through a sprite batch that keeps what it is given (the transform,
// the states at the draw), the overlay sprite slots with their overflow and
// their 4 x 4 atlas animation, and the colour helper.
#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/system/Clock.h"
#include "tests/support/EngineDevice.h"
#include "tests/support/EngineSpriteSwap.h"
#include "ui/SpriteDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    int64_t g_FakeNs = 0;
    int64_t FakeCounter() { return g_FakeNs; }

    D3DXVECTOR2 Apply(const D3DXMATRIX& m, float x, float y)
    {
        return D3DXVECTOR2(x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1]);
    }

    // The value of a render state as the journal leaves it just before
    // `index`; -1 when it was not set.
    int64_t StateBefore(const CGraphicsJournal& journal, size_t index, uint32_t state)
    {
        int64_t value = -1;
        for (size_t i = 0; i < index && i < journal.Size(); ++i)
        {
            const GraphicsCall& call = journal.At(i);
            if (call.name == "SetRenderState" && call.args.size() >= 2 && call.args[0] == state)
                value = call.args[1];
        }
        return value;
    }

    // The engine's device with the recording sprite batch in the engine's
    // sprite slot, and a 4 x 2 texture to draw.
    class SpriteDrawing : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE(m_Device.Device(), nullptr);
            ASSERT_EQ(m_Device.Device()->CreateTexture(4, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pTexture,
                                                       nullptr),
                      S_OK);
            m_Device.Journal()->Clear();
        }
        void TearDown() override
        {
            g_bAdditiveSprites = 0;
            ReleaseDeviceObject(m_pTexture);
        }

        CEngineDevice                     m_Device;
        CEngineSpriteSwap                 m_Sprite{ m_Device.Journal() };
        IDirect3DTexture9*                m_pTexture = nullptr;
    };

    // The overlay slots on a clock the test holds, with the engine logging.
    class OverlaySprites : public testing::Test
    {
    protected:
        void SetUp() override
        {
            g_FakeNs = std::max(g_FakeNs, sys::ReadCounter()) + 100'000'000'000;
            sys::SetCounterSource(FakeCounter);
            m_SavedLogging = g_Engine.m_LoggingOn;
            g_Engine.m_LoggingOn = true;
            ClearOverlaySprites(0, kOverlaySpriteSlots);
            g_Console.Clear();
        }
        void TearDown() override
        {
            ClearOverlaySprites(0, kOverlaySpriteSlots);
            g_Engine.m_LoggingOn = m_SavedLogging;
            sys::SetCounterSource(nullptr);
        }
        static void Advance(double ms) { g_FakeNs += static_cast<int64_t>(ms * 1'000'000.0); }
        static OverlaySpriteRequest Request(int32_t frames, bool loop, int32_t slot = -1)
        {
            OverlaySpriteRequest request = {};
            request.image[0] = 7;
            request.width = request.height = 32.0f;
            request.frameTimeMs = 100;
            request.frameCount = frames;
            request.loop = loop;
            request.slot = slot;
            request.red = request.green = request.blue = request.alpha = 1.0f;
            return request;
        }
        static int Warnings()
        {
            int count = 0;
            for (const auto& line : g_Console.m_Lines)
                count += strcmp(line, "WARNING: Sprite overflow!") == 0;
            return count;
        }

        bool m_SavedLogging = false;
    };
}

// All pointers null: the whole texture at (0, 0), unscaled, tinted; one
// batch begun, flushed and ended by the call itself.
TEST_F(SpriteDrawing, NullArgumentsDrawTheWholeTextureAtTheOrigin)
{
    g_Engine.DrawSprite(nullptr, m_pTexture, nullptr, nullptr, 0.0f, nullptr, 0x80FF4020u);
    ASSERT_EQ(m_Sprite->Sprites().size(), 1u);
    const auto& sprite = m_Sprite->Sprites()[0];
    EXPECT_EQ(sprite.texture, m_pTexture);
    EXPECT_FALSE(sprite.hasSourceRect);
    EXPECT_EQ(sprite.colour, 0x80FF4020u);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(sprite.transform.m[row][column], row == column ? 1.0f : 0.0f, 1e-6f) << row << column;
    CGraphicsJournal* journal = m_Device.Journal();
    int begin = journal->Find("Sprite.Begin", { 0 }), draw = journal->Find("Sprite.Draw");
    int flush = journal->Find("Sprite.Flush"), end = journal->Find("Sprite.End");
    EXPECT_TRUE(begin >= 0 && begin < draw && draw < flush && flush < end) << journal->Dump();
    EXPECT_EQ(m_Sprite->Depth(), 0);
    EXPECT_EQ(StateBefore(*journal, size_t(draw), D3DRS_ALPHAREF), 0);
    EXPECT_EQ(StateBefore(*journal, size_t(draw), D3DRS_COLORWRITEENABLE), 7);   // no alpha written by the draw call
    EXPECT_EQ(StateBefore(*journal, journal->Size(), D3DRS_COLORWRITEENABLE), 15);

    // No texture: nothing is queued.
    m_Sprite->ClearSprites();
    g_Engine.DrawSprite(nullptr, nullptr, nullptr, nullptr, 0.0f, nullptr, 0xFFFFFFFFu);
    EXPECT_TRUE(m_Sprite->Sprites().empty());
}

// The sprite is scaled about its corner, turned about the rotation centre
// (in scaled pixels; (1, 1) when none is given) and then moved.
TEST_F(SpriteDrawing, TurnsAboutTheRotationCentreInScaledPixels)
{
    const float quarter = 1.5707963f;
    const D3DXVECTOR2 scale(2.0f, 3.0f), centre(4.0f, 6.0f), position(10.0f, 20.0f);
    struct Case
    {
        const char*        what;
        const D3DXVECTOR2* scale;
        const D3DXVECTOR2* centre;
        float              rotation;
        const D3DXVECTOR2* position;
        D3DXVECTOR2        from, to;
    };
    const Case kCases[] = {
        { "no centre: turns about (1, 1)", nullptr, nullptr, quarter, nullptr, { 1, 1 }, { 1, 1 } },
        { "no centre, a point beside it", nullptr, nullptr, quarter, nullptr, { 2, 1 }, { 1, 2 } },
        { "the centre stays where it is, then moves", &scale, &centre, 0.7f, &position, { 2, 2 }, { 14, 26 } },
        { "unturned: the corner goes to the position", &scale, &centre, 0.0f, &position, { 0, 0 }, { 10, 20 } },
        { "unturned: scaled about the corner", &scale, &centre, 0.0f, &position, { 1, 1 }, { 12, 23 } },
    };
    for (const Case& c : kCases)
    {
        m_Sprite->ClearSprites();
        g_Engine.DrawSprite(c.scale, m_pTexture, nullptr, c.centre, c.rotation, c.position, 0xFFFFFFFFu);
        ASSERT_EQ(m_Sprite->Sprites().size(), 1u) << c.what;
        D3DXVECTOR2 at = Apply(m_Sprite->Sprites()[0].transform, c.from.x, c.from.y);
        EXPECT_NEAR(at.x, c.to.x, 1e-4f) << c.what;
        EXPECT_NEAR(at.y, c.to.y, 1e-4f) << c.what;
    }
    // A source rectangle is handed on as it is.
    m_Sprite->ClearSprites();
    RECT part = { 1, 0, 3, 2 };
    g_Engine.DrawSprite(nullptr, m_pTexture, &part, nullptr, 0.0f, nullptr, 0xFFFFFFFFu);
    ASSERT_EQ(m_Sprite->Sprites().size(), 1u);
    EXPECT_TRUE(m_Sprite->Sprites()[0].hasSourceRect);
    EXPECT_EQ(m_Sprite->Sprites()[0].sourceRect.left, 1);
    EXPECT_EQ(m_Sprite->Sprites()[0].sourceRect.right, 3);
}

// While g_bAdditiveSprites is set the sprite is drawn (at its flush) with
// one/one, and source alpha / inverse source alpha are left after; without
// it the blend factors are not touched.
TEST_F(SpriteDrawing, AdditiveSpritesAddAtTheirFlushAndLeaveAlphaBlendingAfter)
{
    CGraphicsJournal* journal = m_Device.Journal();
    m_Device.Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);   // whatever was set before
    m_Device.Device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    journal->Clear();
    g_bAdditiveSprites = 1;
    g_Engine.DrawSprite(nullptr, m_pTexture, nullptr, nullptr, 0.0f, nullptr, 0xFFFFFFFFu);
    int flush = journal->Find("Sprite.Flush");
    ASSERT_GE(flush, 0);
    EXPECT_EQ(StateBefore(*journal, size_t(flush), D3DRS_SRCBLEND), D3DBLEND_ONE) << journal->Dump();
    EXPECT_EQ(StateBefore(*journal, size_t(flush), D3DRS_DESTBLEND), D3DBLEND_ONE) << journal->Dump();
    EXPECT_EQ(StateBefore(*journal, journal->Size(), D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(StateBefore(*journal, journal->Size(), D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);

    g_bAdditiveSprites = 0;
    journal->Clear();
    g_Engine.DrawSprite(nullptr, m_pTexture, nullptr, nullptr, 0.0f, nullptr, 0xFFFFFFFFu);
    EXPECT_EQ(journal->Count("SetRenderState", { D3DRS_SRCBLEND }), 0);
    EXPECT_EQ(journal->Count("SetRenderState", { D3DRS_DESTBLEND }), 0);
}

// New sprites take slots 10 to 19; with all ten in use, or a slot outside
// the table, the add warns once and changes nothing; before the engine
// logs, nothing is added and nothing said.
TEST_F(OverlaySprites, OverflowWarnsOnceAndChangesNoSlot)
{
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(AddOverlaySprite(Request(1, false)), kFirstFreeOverlaySlot + i);
    ScreenSpriteSlot before[kOverlaySpriteSlots];
    memcpy(before, g_Engine.m_ScreenSprites, sizeof before);
    struct Case { int32_t slot; int result; };
    const Case kCases[] = { { -1, -1 }, { 20, -1 }, { -2, -1 } };
    int warnings = 0;
    for (const Case& c : kCases)
    {
        EXPECT_EQ(AddOverlaySprite(Request(1, false, c.slot)), c.result) << c.slot;
        EXPECT_EQ(Warnings(), ++warnings) << c.slot;
        EXPECT_EQ(memcmp(before, g_Engine.m_ScreenSprites, sizeof before), 0) << c.slot;
    }
    EXPECT_EQ(AddOverlaySprite(Request(1, false, 3)), 3);   // a slot asked for by number
    EXPECT_EQ(g_Engine.m_ScreenSprites[3].requestedSlot, 3);

    g_Engine.m_LoggingOn = false;
    ClearOverlaySprites(0, kOverlaySpriteSlots);
    EXPECT_EQ(AddOverlaySprite(Request(1, false)), -1);
    EXPECT_FALSE(g_Engine.m_ScreenSprites[kFirstFreeOverlaySlot].used);
    EXPECT_EQ(Warnings(), warnings);
}

// An animation steps through the 4 x 4 atlas a frame time at a time, row by
// row; without the loop flag its slot is freed after the last frame, with
// it the animation goes on.
TEST_F(OverlaySprites, AtlasAnimationStepsThroughTheFourByFourCells)
{
    int once = AddOverlaySprite(Request(6, false));
    int looping = AddOverlaySprite(Request(6, true));
    ASSERT_EQ(once, kFirstFreeOverlaySlot);
    ASSERT_EQ(looping, kFirstFreeOverlaySlot + 1);
    const ScreenSpriteSlot& sprite = g_Engine.m_ScreenSprites[once];
    Advance(99.0);
    UpdateOverlaySprites();
    EXPECT_EQ(sprite.currentFrame, 0);   // not a whole frame time yet
    const float kCells[][2] = { { 0, 0 }, { 0.25f, 0 }, { 0.5f, 0 }, { 0.75f, 0 },
                                { 0, 0.25f }, { 0.25f, 0.25f }, { 0.5f, 0.25f } };
    for (const auto& cell : kCells)
    {
        Advance(100.0);
        ASSERT_TRUE(sprite.used);
        UpdateOverlaySprites();
        EXPECT_FLOAT_EQ(sprite.u, cell[0]);
        EXPECT_FLOAT_EQ(sprite.v, cell[1]);
    }
    EXPECT_FALSE(sprite.used);
    EXPECT_TRUE(g_Engine.m_ScreenSprites[looping].used);
    Advance(100.0);
    UpdateOverlaySprites();
    EXPECT_FLOAT_EQ(g_Engine.m_ScreenSprites[looping].u, 0.25f);   // round again
    EXPECT_FLOAT_EQ(g_Engine.m_ScreenSprites[looping].v, 0.0f);
}

// A fading sprite loses 10/255 of alpha and drifts down up to 4 pixels an
// update, and is freed once its alpha is gone.
TEST_F(OverlaySprites, FadingSpritesDriftDownUntilTheyAreGone)
{
    OverlaySpriteRequest request = Request(1, false);
    request.mode = kOverlayFadeDown;
    request.alpha = 0.1f;
    request.y = 50.0f;
    int slot = AddOverlaySprite(request);
    ASSERT_GE(slot, 0);
    const ScreenSpriteSlot& sprite = g_Engine.m_ScreenSprites[slot];
    int updates = 0;
    float y = sprite.y;
    while (sprite.used && updates < 10)
    {
        float alpha = sprite.alpha;
        int active = g_ActiveOverlaySprites;
        UpdateOverlaySprites();
        ++updates;
        EXPECT_EQ(g_ActiveOverlaySprites, active + 1);
        EXPECT_NEAR(sprite.alpha, alpha - 10.0f / 255.0f, 1e-6f);
        EXPECT_GE(sprite.y, y);
        EXPECT_LE(sprite.y, y + 4.0f);
        y = sprite.y;
    }
    EXPECT_EQ(updates, 3);   // 0.1 lasts two steps of 0.039 and ends in the third
    EXPECT_FALSE(sprite.used);
}

TEST(OverlayColours, FourFloatsBecomeOneColourChannelByChannel)
{
    struct Case { float r, g, b, a; D3DCOLOR colour; };
    const Case kCases[] = {
        { 1.0f, 0.0f, 0.5f, 1.0f, 0xFFFF0080u },
        { 2.0f, -1.0f, 0.999f, 0.0f, 0x00FF00FFu },
        { 0.2f, 0.4f, 0.6f, 0.8f, 0xCC336699u },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ColourFromFloats(c.r, c.g, c.b, c.a), c.colour) << c.r << " " << c.g << " " << c.b << " " << c.a;
}
