// The GUI's device resources: the font sizes that follow the screen, loading
// into the texture slots (a missing picture leaves its slot empty, a present
// one fills it with the magenta keyed out), and deleting, which leaves the
// render targets' slots alone and is harmless twice.
#include "tests/support/EngineDevice.h"
#include "tests/ui/GUITestSupport.h"

#include "engine/ConsoleVariables.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "tools/fixtures/ImageSave.h"
#include "ui/GUIResources.h"

#include <IL/il.h>

#include <cmath>

TEST(GUIFontSizes, FollowTheScreenWidthWithinTheirLimits)
{
    struct Case { int width; bool headset; int impact, hud, label; };
    const Case kCases[] = {
        { 800, false, 18, 9, 8 },      // s = 0.4167: Impact raised to 18, label to 8
        { 1920, false, 24, 23, 15 },
        { 3840, false, 48, 46, 15 },   // label capped at 15
        { 1920, true, 18, 14, 9 },     // s = 0.65: Impact 15.6 raised to 18
    };
    for (const Case& c : kCases)
    {
        const GUIFontSizes sizes = ComputeGUIFontSizes(c.width, c.headset);
        EXPECT_EQ(sizes.impact, c.impact) << c.width;
        EXPECT_EQ(sizes.hud, c.hud) << c.width;
        EXPECT_EQ(sizes.label, c.label) << c.width;
    }
}

TEST(GUIResources, LoadingFillsTheSlotsItFindsAndDeletingLeavesTheRenderTargets)
{
    CEngineDevice device;
    ASSERT_NE(device.Device(), nullptr);
    CGUI& gui = g_Engine.m_GUI;
    // One picture in the tree: the window frame, opaque magenta on its left half.
    fixtures::RgbaPicture frame = { 8, 4, {} };
    for (int i = 0; i < 8 * 4; ++i)
        frame.rgba.insert(frame.rgba.end(), { uint8_t(i % 8 < 4 ? 255 : 10), 0, uint8_t(i % 8 < 4 ? 255 : 20), 255 });
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);
    ASSERT_TRUE(fixtures::SaveRgbaPicture("data\\textures\\gui\\windowreskin1.tga", frame, "test"));
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device.Device()->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                             &target, nullptr),
              S_OK);
    gui.textures[kGUITextureFirstRenderTarget] = target;

    gui.LoadResources();
    IDirect3DTexture9* atlas = gui.textures[kGUITextureWindowFrame];
    ASSERT_NE(atlas, nullptr);
    D3DSURFACE_DESC desc = {};
    atlas->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 8u);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(atlas->LockRect(0, &locked, nullptr, 0), S_OK);
    const D3DCOLOR* texels = static_cast<const D3DCOLOR*>(locked.pBits);
    EXPECT_EQ(texels[0] >> 24, 0u);      // magenta is clear
    EXPECT_EQ(texels[5] >> 24, 255u);
    atlas->UnlockRect(0);
    EXPECT_EQ(gui.textures[kGUITextureCursor], nullptr);   // not in the tree: the slot stays empty
    EXPECT_NE(gui.textFont, nullptr);
    EXPECT_NE(gui.labelFont, nullptr);
    EXPECT_NE(g_Engine.m_D3D.m_pFont, nullptr);

    for (int pass = 0; pass < 2; ++pass)
    {
        gui.DeleteGUI();
        for (int slot = 0; slot < kGUITextureSlots; ++slot)
            if (slot != kGUITextureFirstRenderTarget)
                ASSERT_EQ(gui.textures[slot], nullptr) << slot;
        EXPECT_EQ(gui.textures[kGUITextureFirstRenderTarget], target) << pass;
        EXPECT_EQ(gui.textFont, nullptr);
        EXPECT_EQ(gui.labelFont, nullptr);
    }
    gui.textures[kGUITextureFirstRenderTarget] = nullptr;
    target->Release();
}
