// The sky pass of the HDR frame: on the recording backend, which technique
// draws the dome and whether the background ring follows, and the scenes
// that skip the sky; on the gl backend, that a dome filling the view reaches
// the screen as sky, not black.
#include "tests/render/HDRTestFrame.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "render/HDRFormats.h"
#include "render/HDRFrame.h"
#include "render/SkyDome.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // The position and the normal are three floats each, the colour is one DWORD, and the three
    // two-float texture sets make 12 + 12 + 4 + 24 = 52 bytes per vertex.
    const uint32_t kGroupFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX3;
    const uint32_t kGroupStride = 52;

    // One triangle of render-group vertices at depth `depth` that covers the
    // whole screen under an identity view and either an identity projection
    // (depth 0.5) or one with a field of view of 90 degrees.
    IDirect3DVertexBuffer9* MakeScreenTriangle(IDirect3DDevice9* device, float depth = 0.5f)
    {
        IDirect3DVertexBuffer9* buffer = nullptr;
        if (FAILED(device->CreateVertexBuffer(3 * kGroupStride, 0, kGroupFVF, D3DPOOL_MANAGED, &buffer, nullptr)))
            return nullptr;
        // The default depth keeps x and y at ±1 for the identity projection. Any other depth
        // scales x and y by the depth. Under the 90-degree, aspect-1 projection the divide by z
        // then brings the corners back: at depth 1000, x = 3000 lands at 3.
        const float d = depth == 0.5f ? 1.0f : depth;
        // The corners (-1,-1), (3,-1) and (-1,3) cover the square from -1 to 1, because the long
        // edge x + y = 2 passes through (1,1).
        const float corners[3][3] = { { -d, -d, depth }, { 3.0f * d, -d, depth }, { -d, 3.0f * d, depth } };
        uint8_t* data = nullptr;
        buffer->Lock(0, 0, reinterpret_cast<void**>(&data), 0);
        // Zeroing first leaves the normal and all texture coordinates at zero.
        memset(data, 0, 3 * kGroupStride);
        for (int i = 0; i < 3; ++i)
        {
            memcpy(data + i * kGroupStride, corners[i], sizeof(corners[i]));
            const uint32_t white = 0xFFFFFFFF;
            // The diffuse colour sits at byte 24, after the 12-byte position and the 12-byte
            // normal.
            memcpy(data + i * kGroupStride + 24, &white, sizeof(white));
        }
        buffer->Unlock();
        return buffer;
    }

    // The frame is built on the backend given as the parameter. The dome and the background ring
    // both draw the same screen triangle, with depth of field off and identity view and
    // projection.
    class SkyPass : public ::testing::TestWithParam<EGraphicsBackend>
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Frame.Ready()) << m_Frame.Error();
            m_SavedDof = gv_dof;
            gv_dof = 0.0f;
            D3DXMatrixIdentity(&g_matView);
            D3DXMatrixIdentity(&g_matProjection);
            ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
            m_pTriangle = MakeScreenTriangle(m_Frame.Device());
            ASSERT_NE(m_pTriangle, nullptr);
            g_SkyDomeInputs.dome.vertices = m_pTriangle;
            g_SkyDomeInputs.dome.vertexCount = 3;
            g_SkyDomeInputs.background.vertices = m_pTriangle;
            g_SkyDomeInputs.background.vertexCount = 3;
        }
        void TearDown() override
        {
            // The sky inputs are reset before the triangle is released, so the global never points
            // at a released buffer.
            g_SkyDomeInputs = SkyDomeInputs();
            if (m_pTriangle)
                m_pTriangle->Release();
            gv_dof = m_SavedDof;
        }
        int Count(const char* call) const { return m_Frame.Journal()->Count(call); }

        CHDRTestFrame           m_Frame{ GetParam() };
        IDirect3DVertexBuffer9* m_pTriangle = nullptr;
        float                   m_SavedDof = 0.0f;
    };

    // The two empty subclasses let each instantiation below run only its own tests, on its own
    // backend.
    class SkyPassRecording : public SkyPass {};
    class SkyPassGl : public SkyPass {};
}

TEST_P(SkyPassRecording, TheDomeIsDrawnWithTheTechniqueOfTheHour)
{
    struct Case { int environment; bool dynamic, controlled; const char* technique; bool background; };
    const Case kCases[] = {
        { 5, true, false, "NightSkydome", false },   { 0, true, false, "DaySkydomeDynamic", false },
        { 0, false, false, "DaySkydome", false },     { 0, true, true, "DaySkydomeDynamic", true },
    };
    for (const Case& c : kCases)
    {
        g_SkyDomeInputs.environment = c.environment;
        g_SkyDomeInputs.dynamicSky = c.dynamic;
        g_SkyDomeInputs.controlledEntity = c.controlled;
        m_Frame.Journal()->Clear();
        m_Frame.RunFrame();
        CGraphicsJournal* journal = m_Frame.Journal();
        // The three finds chain in order: the technique's pass, then a one-triangle list draw
        // after it, then the luminance downscale, which must follow the dome.
        int dome = journal->Find((std::string("EffectBeginPass:") + c.technique).c_str());
        int draw = journal->Find("DrawPrimitive", { D3DPT_TRIANGLELIST, 0, 1 }, dome);
        int luminance = journal->Find("EffectSetTechnique:DownScale2x2_Lum_RGBE8");
        ASSERT_GE(dome, 0) << c.technique << journal->Dump();
        EXPECT_TRUE(CGraphicsTestDevice::InOrder({ dome, draw, luminance })) << journal->Dump();
        // The background ring appears only in the case with a controlled entity.
        EXPECT_EQ(Count("EffectBeginPass:BackgroundTexture") > 0, c.background) << c.technique;
    }
}

TEST_P(SkyPassRecording, SceneWithoutSkySkipsBothSkyOperations)
{
    struct Case { bool mainMenu, indoor, warRoom, skySwitch; };
    const Case kCases[] = { { true, false, false, true }, { false, true, false, true },
                            { false, false, true, true }, { false, false, false, false } };
    for (const Case& c : kCases)
    {
        // Each case starts from default inputs, so a flag set by the previous case does not carry
        // over.
        g_HDRFrameInputs = HDRFrameInputs();
        g_HDRFrameInputs.mainMenu = c.mainMenu;
        g_HDRFrameInputs.indoorLevel = c.indoor;
        g_HDRFrameInputs.warRoom = c.warRoom;
        g_HDRFrameInputs.skySwitch = c.skySwitch;
        m_Frame.Journal()->Clear();
        m_Frame.RunFrame();
        // With no inverse world-view-projection set and no dynamic dome pass begun, both sky
        // operations count as skipped. The last case relies on skySwitch being false with no other
        // flag set.
        EXPECT_EQ(Count("EffectSet:g_mInvWorldViewProjection"), 0) << c.mainMenu << c.indoor << c.warRoom;
        EXPECT_EQ(Count("EffectBeginPass:DaySkydomeDynamic"), 0) << c.mainMenu << c.indoor << c.warRoom;
    }
    g_HDRFrameInputs = HDRFrameInputs();
}

TEST_P(SkyPassGl, ADomeFillingTheViewShowsAsSky)
{
    g_SkyDomeInputs.skyColor = D3DXVECTOR4(0.3f, 0.5f, 0.9f, 1.0f);
    g_SkyDomeInputs.dynamicSkyColor = g_SkyDomeInputs.skyColor;
    for (int frame = 0; frame < 8; ++frame)
        m_Frame.RunFrame();
    D3DCOLOR pixel = m_Frame.Test().ReadPixel(CHDRTestFrame::kSize / 2, CHDRTestFrame::kSize / 2);
    // A D3DCOLOR is laid out as ARGB, so red is bits 16–23, green 8–15 and blue 0–7.
    int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    // The sky colour set above has blue largest and green second, so the centre must be clearly
    // blue rather than black.
    EXPECT_GT(blue, 40) << std::hex << pixel;
    EXPECT_GT(blue, red) << std::hex << pixel;
    EXPECT_GT(green, 10) << std::hex << pixel;
}

TEST_P(SkyPassGl, ADomeBeyondTheFarPlaneStillShows)
{
    // With a 90-degree field of view, aspect 1 and a far plane at 100, a dome at depth 1000 lies
    // ten times beyond the far plane.
    D3DXMatrixPerspectiveFovLH(&g_matProjection, 3.14159265f / 2.0f, 1.0f, 0.5f, 100.0f);
    IDirect3DVertexBuffer9* far = MakeScreenTriangle(m_Frame.Device(), 1000.0f);
    ASSERT_NE(far, nullptr);
    g_SkyDomeInputs.dome.vertices = far;
    for (int frame = 0; frame < 8; ++frame)
        m_Frame.RunFrame();
    // The dome goes back to the fixture's triangle before the far one is released, so TearDown
    // never sees a released buffer.
    g_SkyDomeInputs.dome.vertices = m_pTriangle;
    far->Release();
    D3DCOLOR pixel = m_Frame.Test().ReadPixel(CHDRTestFrame::kSize / 2, CHDRTestFrame::kSize / 2);
    EXPECT_GT(pixel & 0xFF, 40u) << std::hex << pixel;
}

INSTANTIATE_TEST_SUITE_P(Recording, SkyPassRecording, ::testing::Values(EGraphicsBackend::kRecording));
INSTANTIATE_TEST_SUITE_P(Gl, SkyPassGl, ::testing::Values(EGraphicsBackend::kGl));
