// The units' health bars on the recording device, with identity transforms
// over a 640 x 480 viewport (a unit at (x, y - 1.4, z) shows at
// (320 + 320 x, 240 - 240 y)): the green bar's width is health clamped to
// 0..100 percent of 15 pixels; units of kind 3, inactive, behind the camera,
// barely seen, with their bar off or under a window get none; every bar
// drawn empties the debug line list, and the alpha reference ends at 136.
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/platform/d3d9/RecordingSprite.h"
#include "tests/ui/GUITestSupport.h"

#include "platform/d3d9/D3DXMath.h"
#include "ui/GUIFrame.h"
#include "ui/HealthBars.h"

#include <cmath>
#include <map>

namespace
{
    // Units the fake GetUnit hook hands out, by index; an index missing from the map makes the
    // hook return false.
    std::map<int, HealthBarUnit> g_Units;
    // Where the fake StoreScreenPoint hook was told each unit's bar point lies, by unit index.
    std::map<int, D3DXVECTOR2>   g_ScreenPoints;

    // A unit whose bar point shows at (sx, sy), depth 0.5.
    HealthBarUnit UnitAt(float sx, float sy, float health)
    {
        // Zeroed first, so every field not set below, kind included, is 0.
        HealthBarUnit unit = {};
        unit.active = 1;
        unit.showHealthBar = 1;
        // 5 is one above the visibility 4 that the no-bar cases show to be too little.
        unit.visibility = 5;
        unit.healthPercent = health;
        // The inverse of the fixture's mapping, less the raise the bar adds: sx = 100 gives x =
        // -0.6875, and 320 + 320 x = 100.
        unit.position = D3DXVECTOR3(sx / 320.0f - 1.0f, 1.0f - sy / 240.0f - kHealthBarRaise, 0.5f);
        return unit;
    }

    class HealthBars : public GUITest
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
            // Identity projection, view and world leave only the viewport's scaling between a
            // position and its screen pixel.
            D3DXMatrixIdentity(&g_GUIProjection);
            D3DXMatrixIdentity(&g_GUIView);
            D3DXMatrixIdentity(&g_GUIWorld);
            g_GUIViewport = D3DVIEWPORT9{ 0, 0, 640, 480, 0.0f, 1.0f };
            g_Units.clear();
            g_ScreenPoints.clear();
            g_HealthBarServices.m_pfnGetUnit = [](int index, HealthBarUnit* out) {
                auto found = g_Units.find(index);
                if (found == g_Units.end())
                    return false;
                *out = found->second;
                return true;
            };
            g_HealthBarServices.m_pfnStoreScreenPoint = [](int index, float x, float y) {
                g_ScreenPoints[index] = D3DXVECTOR2(x, y);
            };
        }

        void TearDown() override
        {
            // Restored in reverse of SetUp, services first, so no later test calls these lambdas
            // or draws on this device.
            g_HealthBarServices = kGameHealthBarServices;
            g_pReferenceTexture = m_SavedReference;
            g_Engine.m_pSprite = m_SavedSprite;
            g_Engine.m_D3D.m_pDevice = m_SavedDevice;
            GUITest::TearDown();
        }

        // The green bars drawn, by their left edge.
        std::map<int, const CRecordingSprite::QueuedSprite*> GreenBars() const
        {
            std::map<int, const CRecordingSprite::QueuedSprite*> bars;
            for (const auto& sprite : m_Sprite.Sprites())
                if (sprite.colour == 0xFF00FF00)
                    bars[static_cast<int>(std::lround(sprite.transform.m[3][0]))] = &sprite;
            return bars;
        }

        CGraphicsTestDevice m_Device;
        CRecordingSprite    m_Sprite{ nullptr };

    private:
        int                m_Fill = 0;
        IDirect3DDevice9*  m_SavedDevice = nullptr;
        ID3DXSprite*       m_SavedSprite = nullptr;
        IDirect3DTexture9* m_SavedReference = nullptr;
    };
}

TEST(HealthBarWidth, IsHealthClampedToAHundredPercentOf15Pixels)
{
    struct Case { float health, width; };
    // Width is health / 100 x 15 held to 0..15: 50 gives 7.5, 150 gives 15, -20 gives 0, and NaN
    // also gives 0.
    const Case kCases[] = { { 100, 15 }, { 50, 7.5f }, { 0, 0 }, { 150, 15 }, { -20, 0 }, { std::nanf(""), 0 } };
    for (const Case& c : kCases)
        EXPECT_FLOAT_EQ(HealthBarWidth(c.health), c.width) << c.health;
}

TEST_F(HealthBars, EachShownUnitGetsABlackBarAndAGreenBarOfItsHealth)
{
    g_Units[0] = UnitAt(100, 100, 50);
    g_Units[7] = UnitAt(200, 100, 250);   // more than full: the bar stops at its frame
    Gui().RenderHealthBars(false);
    const auto bars = GreenBars();
    ASSERT_EQ(bars.size(), 2u);
    // The green bar starts 7 pixels left of its unit's screen x: unit 0 at x 100 keys as 93.
    const auto* half = bars.at(100 - 7);
    EXPECT_FLOAT_EQ(half->transform.m[0][0], 7.5f);
    EXPECT_FLOAT_EQ(half->transform.m[1][1], 1.0f);
    // The bar's top sits 15 pixels above the unit's screen y.
    EXPECT_NEAR(half->transform.m[3][1], 100.0f - 15.0f, 1e-3);
    EXPECT_FLOAT_EQ(bars.at(200 - 7)->transform.m[0][0], 15.0f);
    // The translucent black frames, 17 x 3, are one pixel wider than the 15 x 1 green bar on each
    // side, one per shown unit.
    int frames = 0;
    for (const auto& sprite : m_Sprite.Sprites())
        if (sprite.colour == 0xBE000000)
        {
            ++frames;
            EXPECT_FLOAT_EQ(sprite.transform.m[0][0], 17.0f);
            EXPECT_FLOAT_EQ(sprite.transform.m[1][1], 3.0f);
        }
    EXPECT_EQ(frames, 2);
    // The point stored is the unit's own screen point (100, 100), not the bar's shifted corner.
    ASSERT_EQ(g_ScreenPoints.count(0), 1u);
    EXPECT_NEAR(g_ScreenPoints[0].x, 100.0f, 1e-3);
    EXPECT_NEAR(g_ScreenPoints[0].y, 100.0f, 1e-3);
}

TEST_F(HealthBars, UnitsThatShowNoBar)
{
    // pointStored tells whether the unit got as far as its screen point being stored before it was
    // turned away.
    struct Case { const char* what; void (*change)(HealthBarUnit&); bool pointStored; };
    const Case kCases[] = {
        { "inactive", [](HealthBarUnit& u) { u.active = 0; }, false },
        { "kind 3", [](HealthBarUnit& u) { u.kind = kHealthBarHiddenKind; }, false },
        { "behind the camera", [](HealthBarUnit& u) { u.position.z = -0.5f; }, false },
        { "barely seen", [](HealthBarUnit& u) { u.visibility = 4; }, true },
        { "bar switched off", [](HealthBarUnit& u) { u.showHealthBar = 0; }, true },
        { "under a window", [](HealthBarUnit& u) { u = UnitAt(320, 240, 80); }, true },
    };
    Gui().SpawnWindow(100, 100, "Over the middle", 1);   // 270..370 x 190..290
    for (const Case& c : kCases)
    {
        g_Units.clear();
        g_ScreenPoints.clear();
        m_Sprite.ClearSprites();
        // The base unit at (40, 40) lies outside the window and would show a bar, so each change
        // alone must hide it.
        HealthBarUnit unit = UnitAt(40, 40, 80);
        c.change(unit);
        g_Units[3] = unit;
        Gui().RenderHealthBars(false);
        EXPECT_TRUE(m_Sprite.Sprites().empty()) << c.what;
        EXPECT_EQ(g_ScreenPoints.count(3), c.pointStored ? 1u : 0u) << c.what;
    }
}

TEST_F(HealthBars, EmptyTheDebugLinesAndLeaveTheAlphaReferenceAt136EvenWhenSkipped)
{
    g_Units[0] = UnitAt(100, 100, 50);
    // Both a drawn pass and a skipped pass must empty the lines and set the alpha reference.
    for (bool skip : { false, true })
    {
        Gui().lineVertexCount = 0;
        // One line queued so the emptying can be seen.
        Gui().AddDebugLine(0, 0, 0, 1, 1, 1, 1, 1, 1, 1);
        m_Sprite.ClearSprites();
        Gui().RenderHealthBars(skip);
        EXPECT_EQ(Gui().lineVertexCount, 0) << skip;
        EXPECT_EQ(GreenBars().size(), skip ? 0u : 1u);
        CGraphicsJournal* journal = m_Device.Journal();
        // The last alpha reference set is the one left on the device after the pass.
        const int last = journal->FindLast("SetRenderState", { D3DRS_ALPHAREF });
        ASSERT_GE(last, 0);
        EXPECT_EQ(journal->At(last).args[1], 136);
    }
}
