// The HDR targets' lifecycle on the recording backend with faked device
// capabilities: which multisampling and depth format a device gets, that a
// lost device frees every target, and that a second reset finds none left.
#include "tests/render/HDRTestFrame.h"

#include "engine/ConsoleVariables.h"
#include "render/HDRFormats.h"
#include "render/SkyDome.h"

#include <gtest/gtest.h>

namespace
{
    struct FakeCaps
    {
        // 0x1C, for example, sets bits 2, 3 and 4: two, three and four samples.
        uint32_t sampleCounts;   // bit n: n samples supported
        uint32_t qualityLevels;
        bool     d16, d32, d24x8;
    };
    FakeCaps s_Caps;

    HRESULT FakeFormat(IDirect3DDevice9*, uint32_t usage, D3DRESOURCETYPE, D3DFORMAT format)
    {
        // Only depth-stencil queries are checked, so any colour format is accepted.
        if (usage != D3DUSAGE_DEPTHSTENCIL)
            return S_OK;
        bool ok = (format == D3DFMT_D16 && s_Caps.d16) || (format == D3DFMT_D32 && s_Caps.d32) ||
                  (format == D3DFMT_D24X8 && s_Caps.d24x8);
        return ok ? S_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT FakeDepthMatch(IDirect3DDevice9*, D3DFORMAT, D3DFORMAT) { return S_OK; }
    // The multisample type is the sample count and picks its bit in sampleCounts; an unsupported
    // count reports 0 quality levels when asked.
    HRESULT FakeMultiSample(IDirect3DDevice9*, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE type, uint32_t* levels)
    {
        bool ok = (s_Caps.sampleCounts >> type) & 1u;
        if (levels)
            *levels = ok ? s_Caps.qualityLevels : 0;
        return ok ? S_OK : D3DERR_NOTAVAILABLE;
    }

    struct MultiSampleCase
    {
        const char*         name;
        FakeCaps            caps;
        float               msaaAmount;
        uint8_t             useMultiSample;
        D3DMULTISAMPLE_TYPE type;       // when used
        uint32_t            quality;    // when used
        D3DFORMAT           depthFormat;
    };
    // The cases expect the highest supported count up to the msaa amount (amount 2 with only three
    // samples gives 3), quality one below the reported levels but never under 0 (3 gives 2, 0
    // gives 0), and no multisampling at all without a depth format.
    const MultiSampleCase kCases[] = {
        { "four samples, highest wins", { 0x1C, 3, true, true, true }, 1.0f, 1, 4, 2, D3DFMT_D16 },
        { "msaa amount 0 keeps it off", { 0x1C, 3, true, true, true }, 0.0f, 0, 0, 0, D3DFMT_D16 },
        { "only two samples", { 0x04, 1, false, true, false }, 1.0f, 1, 2, 0, D3DFMT_D32 },
        { "no quality levels reported", { 0x08, 0, false, false, true }, 2.0f, 1, 3, 0, D3DFMT_D24X8 },
        { "no depth format, no multisampling", { 0x1C, 3, false, false, false }, 1.0f, 0, 0, 0, D3DFMT_UNKNOWN },
        { "no sample count supported", { 0x00, 0, true, false, false }, 1.0f, 0, 0, 0, D3DFMT_D16 },
    };

    class HDRFormatsTest : public ::testing::TestWithParam<MultiSampleCase>
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Frame.Ready()) << m_Frame.Error();
            m_SavedMsaa = gv_msaa_amount;
            // The fakes go in before CreateAndReset runs in each test, so the reset reads these
            // caps; gv_msaa_amount is global and restored in TearDown.
            s_Caps = GetParam().caps;
            g_HDRCapsQueries = { FakeFormat, FakeDepthMatch, FakeMultiSample };
            gv_msaa_amount = GetParam().msaaAmount;
        }
        void TearDown() override { gv_msaa_amount = m_SavedMsaa; }

        CHDRTestFrame m_Frame{ EGraphicsBackend::kRecording };
        float         m_SavedMsaa = 0.0f;
    };

    // Checks that every HDR target texture, each tone map texture and the three multisample
    // surfaces are null.
    void ExpectEveryTargetReleased()
    {
        IDirect3DTexture9* const textures[] = {
            g_pSceneTexture, g_pProjectileTexture, g_pOverlayTexture, g_pGPUParticleTexture, g_pLensFlareTexture,
            g_pBrightPassTexture, g_pBloomTexture, g_pBloomTempTexture, g_pAdaptedLumCur, g_pAdaptedLumLast,
        };
        for (IDirect3DTexture9* texture : textures)
            EXPECT_EQ(texture, nullptr);
        for (IDirect3DTexture9* texture : g_apToneMapTextures)
            EXPECT_EQ(texture, nullptr);
        EXPECT_EQ(g_pSceneMSAASurface, nullptr);
        EXPECT_EQ(g_pSceneMSAADepthSurface, nullptr);
        EXPECT_EQ(g_pProjectileMSAASurface, nullptr);
    }
}

TEST_P(HDRFormatsTest, ResetChoosesMultiSamplingAndDepthFromTheCaps)
{
    const MultiSampleCase& c = GetParam();
    ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
    EXPECT_EQ(g_bUseMultiSample, c.useMultiSample);
    EXPECT_EQ(g_HDRDepthFormat, c.depthFormat);
    if (c.useMultiSample)
    {
        EXPECT_EQ(g_MultiSampleType, c.type);
        EXPECT_EQ(g_MultiSampleQuality, c.quality);
        ASSERT_NE(g_pSceneMSAADepthSurface, nullptr);
        D3DSURFACE_DESC depth = {}, colour = {};
        g_pSceneMSAADepthSurface->GetDesc(&depth);
        g_pSceneMSAASurface->GetDesc(&colour);
        EXPECT_EQ(depth.Format, c.depthFormat);
        // The multisampled depth surface must take the colour surface's sample type, or the two
        // could not be bound together.
        EXPECT_EQ(depth.MultiSampleType, colour.MultiSampleType);
        EXPECT_NE(g_pProjectileMSAASurface, nullptr);
    }
    else
    {
        EXPECT_EQ(g_pSceneMSAASurface, nullptr);
        EXPECT_EQ(g_pSceneMSAADepthSurface, nullptr);
    }
}

TEST_P(HDRFormatsTest, LostDeviceFreesEveryTargetAndResetMakesThemAgain)
{
    ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
    // Losing the device frees every target; a reset makes them again, and losing then destroying
    // also drops the effect and the RGBE8 sky record's device.
    HDRFormatsOnLostDevice();
    ExpectEveryTargetReleased();
    ASSERT_EQ(HDRFormatsOnResetDevice(m_Frame.Device()), S_OK);
    EXPECT_NE(g_pSceneTexture, nullptr);
    EXPECT_NE(g_pAdaptedLumLast, nullptr);
    HDRFormatsOnLostDevice();
    HDRFormatsOnDestroyDevice();
    ExpectEveryTargetReleased();
    EXPECT_EQ(g_pHDREffect, nullptr);
    EXPECT_EQ(g_SkyRecords[HDR_MODE_RGBE8].m_pDevice, nullptr);
}

// One instance of each parameterised test per kCases row.
INSTANTIATE_TEST_SUITE_P(Caps, HDRFormatsTest, ::testing::ValuesIn(kCases));

TEST(HDRFormats, TargetSizesFollowTheScreen)
{
    CHDRTestFrame frame(EGraphicsBackend::kRecording);
    ASSERT_TRUE(frame.Ready()) << frame.Error();
    ASSERT_EQ(frame.CreateAndReset(), S_OK);
    struct Size { IDirect3DTexture9* texture; uint32_t width, height; D3DFORMAT format; };
    const uint32_t s = CHDRTestFrame::kSize;
    // The scene texture takes the full screen, the lens flare a quarter of each side, bright pass
    // and bloom an eighth; tone map texture 0 is 1 x 1 and 4 is 81 x 81; the adapted luminance is
    // one half-float texel.
    const Size kSizes[] = {
        { g_pSceneTexture, s, s, D3DFMT_A8R8G8B8 },        { g_pLensFlareTexture, s / 4, s / 4, D3DFMT_A8R8G8B8 },
        { g_pBrightPassTexture, s / 8, s / 8, D3DFMT_A8R8G8B8 }, { g_pBloomTexture, s / 8, s / 8, D3DFMT_A8R8G8B8 },
        { g_apToneMapTextures[0], 1, 1, D3DFMT_A8R8G8B8 }, { g_apToneMapTextures[4], 81, 81, D3DFMT_A8R8G8B8 },
        { g_pAdaptedLumCur, 1, 1, D3DFMT_A16B16G16R16F },
    };
    for (const Size& size : kSizes)
    {
        ASSERT_NE(size.texture, nullptr);
        D3DSURFACE_DESC desc = {};
        size.texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, size.width);
        EXPECT_EQ(desc.Height, size.height);
        EXPECT_EQ(desc.Format, size.format);
    }
    EXPECT_NE(g_pCurrentTechnique[HDR_TECHNIQUE_DOWNSCALE2X2_LUM], nullptr);
    EXPECT_NE(g_pCurrentTechnique[HDR_TECHNIQUE_DOWNSCALE3X3_BRIGHT], nullptr);
    // Only the current techniques are filled; the FP16 row of the table stays null.
    EXPECT_EQ(g_aHDRTechniques[HDR_MODE_FP16][HDR_TECHNIQUE_FINALPASS], nullptr);   // rows never written
}

TEST(HDRFormats, MissingSkyCubeFailsCreationButKeepsTheEffect)
{
    // Built with false as the second argument, creation fails, yet the effect stays loaded and the
    // RGBE8 sky record gets no device.
    CHDRTestFrame frame(EGraphicsBackend::kRecording, false);
    ASSERT_TRUE(frame.Ready()) << frame.Error();
    EXPECT_TRUE(FAILED(HDRFormatsOnCreateDevice(frame.Device())));
    EXPECT_NE(g_pHDREffect, nullptr);
    EXPECT_EQ(g_SkyRecords[HDR_MODE_RGBE8].m_pDevice, nullptr);
}

TEST(HDRFormats, DepthFormatOrder)
{
    struct Case { bool d16, d32, d24x8; D3DFORMAT expected; };
    // D16 comes first, then D32, then D24X8; with none supported the choice is D3DFMT_UNKNOWN.
    const Case kOrder[] = {
        { true, true, true, D3DFMT_D16 },   { false, true, true, D3DFMT_D32 },
        { false, false, true, D3DFMT_D24X8 }, { true, false, true, D3DFMT_D16 },
        { false, false, false, D3DFMT_UNKNOWN },
    };
    for (const Case& c : kOrder)
        EXPECT_EQ(ChooseHDRDepthFormat(c.d16, c.d32, c.d24x8), c.expected) << c.d16 << c.d32 << c.d24x8;
}
