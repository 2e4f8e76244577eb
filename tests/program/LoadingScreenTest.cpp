// The loading screen and the fade, drawn on the recording device through a
// sprite batch that keeps what it was given: the frame's pieces and their
// places, the progress bar's limit, the choice of background, nothing at all
// inside an open scene, and the fade's pace.
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "engine/Oculus.h"
#include "entities/EntityDescription.h"
#include "entities/EntityModels.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/headset/Headset.h"
#include "platform/system/Clock.h"
#include "render/Camera.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/platform/d3d9/ImageFixtures.h"
#include "tests/support/EngineDevice.h"
#include "tests/support/EngineSpriteSwap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    const D3DCOLOR kBarColour = 0xFF00FF00;
    const D3DCOLOR kBarBackground = 0xFF323232;

    int64_t g_FakeNs = 0;
    int64_t FakeCounter() { return g_FakeNs; }

    std::string Bitmap(int width, int height)
    {
        fixtures::Bytes bmp = fixtures::MakeBmp(width, height, fixtures::Texels(size_t(width) * height, 0xFF336699u), 24);
        return std::string(bmp.begin(), bmp.end());
    }

    // The engine's device, its sprite replaced by the recording one, the
    // logging flag on (the screen draws only while the engine is starting or
    // running), a reference texture and the two background pictures of
    // different widths so that the one loaded can be told.
    class LoadingScreen : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE(m_Device.Device(), nullptr);
            m_SavedLogging = g_Engine.m_LoggingOn;
            g_Engine.m_LoggingOn = true;
            m_SavedProgress = g_LoadingProgress;
            m_SavedFade = g_FadeAlpha;
            g_bInScene = 0;
            ASSERT_EQ(m_Device.Device()->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                       &g_pReferenceTexture, nullptr),
                      S_OK);
            m_Device.Root().WriteFile("data/textures/gui/loading_screen.bmp", Bitmap(32, 16));
            m_Device.Root().WriteFile("data/textures/gui/loading_screen_oculus.bmp", Bitmap(16, 16));
        }
        void TearDown() override
        {
            ReleaseDeviceObject(g_pLoadingTextures[0]);
            ReleaseDeviceObject(g_pLoadingTextures[1]);
            ReleaseDeviceObject(g_pReferenceTexture);
            g_Engine.m_LoggingOn = m_SavedLogging;
            g_LoadingProgress = m_SavedProgress;
            g_FadeAlpha = m_SavedFade;
            g_bInScene = 0;
        }

        // The sprite drawn in the given colour; null when none was.
        const CRecordingSprite::QueuedSprite* Drawn(D3DCOLOR colour) const
        {
            for (const auto& sprite : m_Sprite->Sprites())
                if (sprite.colour == colour)
                    return &sprite;
            return nullptr;
        }

        int LoadedWidth() const
        {
            D3DSURFACE_DESC desc = {};
            if (!g_pLoadingTextures[0] || FAILED(g_pLoadingTextures[0]->GetLevelDesc(0, &desc)))
                return 0;
            return static_cast<int>(desc.Width);
        }

        CEngineDevice                     m_Device;
        CEngineSpriteSwap                 m_Sprite{ m_Device.Journal() };
        bool                              m_SavedLogging = false;
        int32_t                           m_SavedProgress = 0;
        float                             m_SavedFade = 1.0f;
    };

    class FadeOverlay : public LoadingScreen
    {
    protected:
        void SetUp() override
        {
            LoadingScreen::SetUp();
            g_FakeNs = std::max(g_FakeNs, sys::ReadCounter()) + 100'000'000'000;
            sys::SetCounterSource(FakeCounter);
        }
        void TearDown() override
        {
            sys::SetCounterSource(nullptr);
            LoadingScreen::TearDown();
        }
        // One frame's fade after `ms`; the alpha it leaves.
        float Frame(double ms)
        {
            g_FakeNs += static_cast<int64_t>(ms * 1'000'000.0);
            g_Engine.DrawFadeOverlay();
            return g_FadeAlpha;
        }
    };
}

// One whole frame: cleared, the picture's two parts scaled to the back
// buffer's width, the bar over its background, inside one scene and one
// sprite batch, then presented.
TEST_F(LoadingScreen, DrawsAWholeFrameOfPictureBarAndTexts)
{
    CGraphicsJournal* journal = m_Device.Journal();
    journal->Clear();
    g_LoadingProgress = 40;
    CGameEngine::ShowLoadingScreen("Loading textures...", &g_Engine, "detail");
    EXPECT_STREQ(g_LoadingStatus, "Loading textures...");
    int clear = journal->Find("Clear"), begin = journal->Find("BeginScene"), sprite = journal->Find("Sprite.Begin");
    int spriteEnd = journal->Find("Sprite.End"), end = journal->Find("EndScene"), present = journal->Find("Present");
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ clear, begin, sprite, spriteEnd, end, present })) << journal->Dump();
    EXPECT_GE(journal->Find("SetRenderState", { D3DRS_FOGENABLE, 0 }, begin), 0);

    const float width = static_cast<float>(g_Engine.m_D3D.m_BackBufferDesc.Width);
    const float modeHeight = static_cast<float>(GetCurrentDisplayMode().height);
    const float s = width / 1024.0f;
    const auto& sprites = m_Sprite->Sprites();
    ASSERT_GE(sprites.size(), 4u);
    const CRecordingSprite::QueuedSprite& picture = sprites[0];
    const CRecordingSprite::QueuedSprite& strip = sprites[1];
    EXPECT_EQ(picture.texture, g_pLoadingTextures[0]);
    ASSERT_TRUE(picture.hasSourceRect);
    EXPECT_EQ(picture.sourceRect.bottom, 489);
    EXPECT_FLOAT_EQ(picture.transform.m[0][0], s);
    EXPECT_FLOAT_EQ(picture.transform.m[3][0], width / 2 - 512 * s);
    ASSERT_TRUE(strip.hasSourceRect);
    EXPECT_EQ(strip.sourceRect.top, 490);
    EXPECT_EQ(strip.sourceRect.bottom, 590);
    EXPECT_FLOAT_EQ(strip.transform.m[3][1], modeHeight - 20 - 100 * s);
    const CRecordingSprite::QueuedSprite* background = Drawn(kBarBackground);
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(background->transform.m[0][0], 204.0f);
    EXPECT_FLOAT_EQ(background->transform.m[1][1], 6.0f);
    EXPECT_FLOAT_EQ(background->transform.m[3][0], width / 2 - 102);
    EXPECT_FLOAT_EQ(background->transform.m[3][1], modeHeight - 36);
    EXPECT_EQ(m_Sprite->Depth(), 0);
}

// The bar is twice the progress, at most 200 pixels; no progress, no bar.
TEST_F(LoadingScreen, ProgressBarStopsAtTwoHundredPixels)
{
    struct Case { int32_t progress; float width; };
    const Case kCases[] = { { 0, 0.0f }, { 40, 80.0f }, { 100, 200.0f }, { 150, 200.0f } };
    for (const Case& c : kCases)
    {
        m_Sprite->ClearSprites();
        g_LoadingProgress = c.progress;
        CGameEngine::ShowLoadingScreen("", &g_Engine, nullptr);
        const CRecordingSprite::QueuedSprite* bar = Drawn(kBarColour);
        if (c.width == 0.0f)
        {
            EXPECT_EQ(bar, nullptr);
            continue;
        }
        ASSERT_NE(bar, nullptr) << c.progress;
        EXPECT_FLOAT_EQ(bar->transform.m[0][0], c.width) << c.progress;
        EXPECT_FLOAT_EQ(bar->transform.m[1][1], 2.0f) << c.progress;
        EXPECT_FLOAT_EQ(bar->transform.m[3][0], static_cast<float>(g_Engine.m_D3D.m_BackBufferDesc.Width) / 2 - 100);
    }
}

// The headset's picture while a headset is on, unless the text speaks of
// multiplayer; an empty text keeps the last one.
TEST_F(LoadingScreen, ChoosesTheBackgroundByHeadsetAndText)
{
    CGameEngine::ShowLoadingScreen("Loading world...", &g_Engine, nullptr);
    EXPECT_EQ(LoadedWidth(), 32);

    const float savedDk2 = gv_use_oculus_vr_dk2, savedFov = gv_fov;
    const uint8_t savedFirstPerson = g_bFirstPersonCamera, savedWindowed = g_bWindowed;
    const bool savedEngineWindowed = g_Engine.m_Windowed;
    hmd::CFakeHeadset headset;
    hmd::SetBackend(&headset);
    gv_use_oculus_vr_dk2 = 1.0f;
    DetectOculusHeadset();
    ASSERT_TRUE(IsVRActive());
    struct Case { const char* text; int width; };
    const Case kCases[] = {
        { "Loading world...", 16 },
        { "Joining multiplayer game...", 32 },
        { "", 32 },                       // the multiplayer text stands
        { "Loading robots...", 16 },
    };
    for (const Case& c : kCases)
    {
        CGameEngine::ShowLoadingScreen(c.text, &g_Engine, nullptr);
        EXPECT_EQ(LoadedWidth(), c.width) << c.text;
    }
    ShutdownOculus();
    hmd::SetBackend(nullptr);
    gv_use_oculus_vr_dk2 = savedDk2;
    gv_fov = savedFov;
    g_bFirstPersonCamera = savedFirstPerson;
    g_bWindowed = savedWindowed;
    g_Engine.m_Windowed = savedEngineWindowed;
}

// Called inside a frame's scene, or before the engine logs, it does nothing.
TEST_F(LoadingScreen, DoesNothingInsideAnOpenScene)
{
    snprintf(g_LoadingStatus, sizeof g_LoadingStatus, "%s", "before");
    CGraphicsJournal* journal = m_Device.Journal();
    struct Case { const char* what; uint8_t inScene; bool logging; };
    const Case kCases[] = { { "scene open", 1, true }, { "engine not started", 0, false } };
    for (const Case& c : kCases)
    {
        journal->Clear();
        g_bInScene = c.inScene;
        g_Engine.m_LoggingOn = c.logging;
        CGameEngine::ShowLoadingScreen("after", &g_Engine, nullptr);
        EXPECT_EQ(journal->Size(), 0u) << c.what << journal->Dump();
        EXPECT_TRUE(m_Sprite->Sprites().empty()) << c.what;
        EXPECT_STREQ(g_LoadingStatus, "before") << c.what;
        EXPECT_EQ(g_pLoadingTextures[0], nullptr) << c.what;
    }
}

// From black the overlay fades out in two seconds of normal frames, drawn
// over the whole mode with the alpha in the colour, and not at all below
// 0.05.
TEST_F(FadeOverlay, FadesFromBlackInTwoSecondsOfNormalFrames)
{
    Frame(16.0);
    g_FadeAlpha = 1.0f;
    m_Sprite->ClearSprites();
    float alpha = Frame(100.0);
    EXPECT_NEAR(alpha, 0.95f, 1e-4f);
    ASSERT_EQ(m_Sprite->Sprites().size(), 1u);
    const auto& overlay = m_Sprite->Sprites()[0];
    EXPECT_EQ(overlay.colour, D3DCOLOR(static_cast<int>(0.95f * 255.0f)) << 24);
    EXPECT_FLOAT_EQ(overlay.transform.m[0][0], static_cast<float>(GetCurrentDisplayMode().width));
    EXPECT_FLOAT_EQ(overlay.transform.m[1][1], static_cast<float>(GetCurrentDisplayMode().height));
    EXPECT_EQ(overlay.texture, g_pReferenceTexture);

    for (int frame = 0; frame < 19; ++frame)
        alpha = Frame(100.0);
    EXPECT_NEAR(alpha, 0.0f, 1e-4f);
    m_Sprite->ClearSprites();
    g_FadeAlpha = 0.049f;
    Frame(1.0);
    EXPECT_TRUE(m_Sprite->Sprites().empty());
    g_FadeAlpha = -3.0f;
    EXPECT_EQ(Frame(1.0), 0.0f);   // kept within 0 to 1
}

// A long frame (a load, a stall) does not fade; after six of them in a row
// the fade goes on by the longest normal step, so it always ends.
TEST_F(FadeOverlay, LongFramesWaitThenCatchUpAQuarterSecondAtATime)
{
    Frame(16.0);
    Frame(16.0);   // a normal frame: no long frames counted
    g_FadeAlpha = 1.0f;
    for (int frame = 0; frame < 6; ++frame)
        EXPECT_EQ(Frame(600.0), 1.0f) << frame;
    EXPECT_NEAR(Frame(600.0), 0.875f, 1e-4f);   // 0.25 s at 0.5 a second
    EXPECT_EQ(Frame(600.0), 0.875f);            // the count starts again
    EXPECT_NEAR(Frame(250.0), 0.75f, 1e-4f);    // a quarter second is still a normal frame
    g_FakeNs -= 1'000'000;                      // a clock that steps back counts as no time
    EXPECT_NEAR(Frame(0.0), 0.75f, 1e-4f);
}

// The long builds' progress call draws the whole loading screen again, the
// value on the bar, at most every quarter second, and leaves the loading
// code's own progress value as it was.
TEST_F(FadeOverlay, ProgressRedrawsTheScreenAtMostFourTimesASecond)
{
    CGraphicsJournal* journal = m_Device.Journal();
    g_LoadingProgress = 10;
    auto presentsAfter = [&](double ms, int value) {
        g_FakeNs += static_cast<int64_t>(ms * 1'000'000.0);
        journal->Clear();
        m_Sprite->ClearSprites();
        CGameEngine::DrawLoadingProgress(&g_Engine, "Building NavMesh Cached Tiles [%d%%]...", value);
        return journal->Count("Present");
    };
    EXPECT_EQ(presentsAfter(1000.0, 40), 1);
    const CRecordingSprite::QueuedSprite* bar = Drawn(kBarColour);
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->transform.m[0][0], 80.0f);
    EXPECT_EQ(g_LoadingProgress, 10);
    EXPECT_EQ(presentsAfter(100.0, 50), 0);
    EXPECT_EQ(presentsAfter(100.0, 60), 0);
    EXPECT_EQ(presentsAfter(60.0, 70), 1);
    EXPECT_EQ(presentsAfter(249.0, 80), 0);
    EXPECT_EQ(presentsAfter(1.0, 250), 1);
    bar = Drawn(kBarColour);
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->transform.m[0][0], 200.0f);   // a value above 100 fills the bar
}

// Building every entity model takes seconds on the main thread; the loading
// screen is drawn again between the types, so its timer runs on.
TEST_F(FadeOverlay, LoadingTheEntityModelsRedrawsTheScreen)
{
    std::vector<EntityDescription> saved;
    saved.swap(g_EntityDescriptions);
    for (int type = 0; type < 3; ++type)
    {
        EntityDescription description;
        description.ModelPath = "data\\models\\missing" + std::to_string(type);
        g_EntityDescriptions.push_back(description);
    }
    g_FakeNs += 1'000'000'000;
    m_Device.Journal()->Clear();
    LoadEntityTypeModels();
    EXPECT_EQ(m_Device.Journal()->Count("Present"), 1);
    EXPECT_EQ(g_LoadingProgress, 100);
    g_EntityDescriptions.swap(saved);
}
