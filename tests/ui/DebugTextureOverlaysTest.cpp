// The debug texture overlays: which render target each console variable
// lays over the screen, where and at what scale; the free look hides the
// water reflection; an atlas without tiles is skipped.
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/platform/d3d9/RecordingSprite.h"
#include "tests/ui/GUITestSupport.h"

#include "engine/ConsoleVariables.h"
#include "ui/DebugTextureOverlays.h"

#include <cstring>

namespace
{
    // Stand-ins for the render targets: only their addresses are compared.
    uint8_t g_Targets[8];
    uint8_t g_Atlases[2];
    // Tile count the atlas callback reports both across and down; a global so the capture-free
    // lambda can read it and each test can pick zero or a real grid.
    int     g_AtlasTiles = 0;

    // Hands out an address inside g_Targets per kind, so Draw can turn a drawn texture back into
    // its kind by pointer difference.
    IDirect3DTexture9* Target(int kind) { return reinterpret_cast<IDirect3DTexture9*>(&g_Targets[kind]); }

    struct Drawn
    {
        int   kind;        // index into g_Targets, 100 + atlas
        float x, y, scale;
    };

    class DebugOverlays : public GUITest
    {
    protected:
        void SetUp() override
        {
            GUITest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording));
            // Every console variable is copied so TearDown can put them all back after the cases
            // write the globals.
            memcpy(m_SavedValues, g_ConsoleVariableValues, sizeof(m_SavedValues));
            m_SavedDevice = g_Engine.m_D3D.m_pDevice;
            m_SavedSprite = g_Engine.m_pSprite;
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            g_Engine.m_pSprite = &m_Sprite;
            // Both callbacks are plain lambdas without captures and reach the test's data only
            // through the globals above.
            g_GUIFrameServices.m_pfnDebugTexture = [](int kind) { return Target(kind); };
            // The atlas index picks an address inside g_Atlases, which Draw reports as 100 plus
            // that index.
            g_GUIFrameServices.m_pfnVirtualTextureAtlas = [](int index, int* across, int* down) {
                *across = g_AtlasTiles;
                *down = g_AtlasTiles;
                return reinterpret_cast<IDirect3DTexture9*>(&g_Atlases[index]);
            };
            // All overlay switches start off, so each case sees only the targets of the one it
            // turns on.
            for (float* variable : { &gv_debug_reflection_refraction, &gv_dof, &gv_ssao, &gv_debug_lighting,
                                     &gv_debug_shadow_maps, &gv_debug_virtual_texturing, &gv_render_debuglines })
                *variable = 0.0f;
            // Free look is off by default because it hides the water reflection overlay.
            gv_freelook = 0.0f;
        }

        void TearDown() override
        {
            // Restores the sprite and device pointers before the console values, undoing SetUp's
            // steps in reverse.
            g_Engine.m_pSprite = m_SavedSprite;
            g_Engine.m_D3D.m_pDevice = m_SavedDevice;
            memcpy(g_ConsoleVariableValues, m_SavedValues, sizeof(m_SavedValues));
            GUITest::TearDown();
        }

        std::vector<Drawn> Draw()
        {
            // Cleared first so the returned list holds only the sprites queued by this one call.
            m_Sprite.ClearSprites();
            RenderDebugTextureOverlays(g_Engine);
            std::vector<Drawn> drawn;
            for (const CRecordingSprite::QueuedSprite& sprite : m_Sprite.Sprites())
            {
                const uint8_t* address = reinterpret_cast<const uint8_t*>(sprite.texture);
                // An address inside g_Atlases becomes 100 + its index (the second atlas gives
                // 101); any other address is read as an offset into g_Targets.
                const int kind = address >= g_Atlases && address < g_Atlases + 2 ? 100 + int(address - g_Atlases)
                                                                                 : int(address - g_Targets);
                // Position comes from the transform's translation row (m[3][0], m[3][1]) and scale
                // from m[0][0], the x scale; the y scale is not checked.
                drawn.push_back({ kind, sprite.transform.m[3][0], sprite.transform.m[3][1], sprite.transform.m[0][0] });
            }
            return drawn;
        }

        CGraphicsTestDevice m_Device;
        // Built without a device; SetUp points the engine's sprite at it so every overlay draw is
        // recorded here.
        CRecordingSprite    m_Sprite{ nullptr };

    private:
        float             m_SavedValues[kNumConsoleVariables];
        IDirect3DDevice9* m_SavedDevice = nullptr;
        ID3DXSprite*      m_SavedSprite = nullptr;
    };

    void ExpectDrawn(const std::vector<Drawn>& drawn, const std::vector<Drawn>& expected, const char* what)
    {
        // A size mismatch ends this helper before the loop, so expected is never indexed past its
        // end; the caller's loop goes on to the next case.
        ASSERT_EQ(drawn.size(), expected.size()) << what;
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            EXPECT_EQ(drawn[i].kind, expected[i].kind) << what << " #" << i;
            EXPECT_FLOAT_EQ(drawn[i].x, expected[i].x) << what << " #" << i;
            EXPECT_FLOAT_EQ(drawn[i].y, expected[i].y) << what << " #" << i;
            EXPECT_FLOAT_EQ(drawn[i].scale, expected[i].scale) << what << " #" << i;
        }
    }
}

TEST_F(DebugOverlays, EachSwitchShowsItsTargets)
{
    struct Case { const char* what; float* variable; float value; std::vector<Drawn> expected; };
    // The same switch draws different targets by value: ssao 1 draws nothing, 2 both SSAO targets
    // side by side at half scale, 3 only the blurred one at full scale.
    const Case kCases[] = {
        { "ssao 1", &gv_ssao, 1.0f, {} },
        { "ssao 2", &gv_ssao, 2.0f, { { GUI_DEBUG_SSAO, 0, 0, 0.5f }, { GUI_DEBUG_SSAO_BLURRED, 160, 0, 0.5f } } },
        { "ssao 3", &gv_ssao, 3.0f, { { GUI_DEBUG_SSAO_BLURRED, 0, 0, 1.0f } } },
        { "dof 2", &gv_dof, 2.0f, { { GUI_DEBUG_POST_PROCESSING, 0, 0, 0.25f } } },
        { "lighting 3", &gv_debug_lighting, 3.0f, { { GUI_DEBUG_SHADOW_MAP_1, 0, 256, 0.2f } } },
        { "shadow maps", &gv_debug_shadow_maps, 1.0f,
          { { GUI_DEBUG_SHADOW_MAP_1, 0, 15, 0.2f }, { GUI_DEBUG_SHADOW_MAP_2, 0, 409, 0.2f } } },
        { "debug lines 4", &gv_render_debuglines, 4.0f,
          { { GUI_DEBUG_ENGINE_TARGET_1, 10, 0, 0.5f }, { GUI_DEBUG_ENGINE_TARGET_2, 522, 0, 0.5f } } },
        { "reflection 0.5", &gv_debug_reflection_refraction, 0.5f, { { GUI_DEBUG_WATER_REFLECTION, 0, 0, 0.5f } } },
    };
    // Each case resets its switch to 0 after drawing so the next case starts from everything off.
    for (const Case& c : kCases)
    {
        *c.variable = c.value;
        ExpectDrawn(Draw(), c.expected, c.what);
        *c.variable = 0.0f;
    }
}

TEST_F(DebugOverlays, TheFreeLookHidesTheReflection)
{
    gv_debug_reflection_refraction = 0.5f;
    // Reflection at 0.5 alone draws the water reflection (see the cases above); free look on must
    // suppress it.
    gv_freelook = 1.0f;
    EXPECT_TRUE(Draw().empty());
}

TEST_F(DebugOverlays, AtlasesWithoutTilesAreSkipped)
{
    gv_debug_virtual_texturing = 2.0f;
    // With no tiles the atlases are skipped even though the switch is on.
    g_AtlasTiles = 0;
    EXPECT_TRUE(Draw().empty());
    g_AtlasTiles = 8;   // d = 2048 / 8 x 0.25 = 64; the second below the first's 8 tiles and 4 pixels
    ExpectDrawn(Draw(), { { 100, 10, 310, 64 }, { 101, 10, 310 + 64 * 8 + 4, 64 } }, "atlases");
    // A nonzero menu screen hides the atlases even when they have tiles; reset afterwards so later
    // draws are unaffected.
    Gui().menuScreen = 1;
    EXPECT_TRUE(Draw().empty());
    Gui().menuScreen = 0;
}
