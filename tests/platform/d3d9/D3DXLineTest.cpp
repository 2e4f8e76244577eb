// Lines on the gl backend (which pixels a width covers, transformed strips
// cut at the near plane) and on the recording backend (states kept and put back).
#include "platform/d3d9/D3DXMath.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/platform/d3d9/ImageFixtures.h"

#include <gtest/gtest.h>

namespace
{
    // Masks off alpha, because the clear colour leaves alpha at 0xFF under every pixel.
    const D3DCOLOR kRgb = 0x00FFFFFF;

    // Start creates the device and the line and opens a cleared scene; TearDown closes the scene
    // only if m_Device was set.
    class LineFixture : public ::testing::Test
    {
    protected:
        void Start(EGraphicsBackend backend)
        {
            ASSERT_TRUE(m_Test.Create(backend)) << m_Test.Error();
            m_Device = m_Test.Device();
            ASSERT_EQ(D3DXCreateLine(m_Device, &m_Line), S_OK);
            m_Device->BeginScene();
            m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        }
        void TearDown() override
        {
            if (m_Device)
                m_Device->EndScene();
            if (m_Line)
                m_Line->Release();
        }
        uint32_t RenderState(D3DRENDERSTATETYPE state)
        {
            // 0xDEAD stays if GetRenderState does not write value.
            uint32_t value = 0xDEAD;
            m_Device->GetRenderState(state, &value);
            return value;
        }
        D3DCOLOR Pixel(int x, int y) { return m_Test.ReadPixel(x, y) & kRgb; }

        CGraphicsTestDevice m_Test;
        IDirect3DDevice9*   m_Device = nullptr;
        ID3DXLine*          m_Line = nullptr;
    };

    class GlLineTest : public LineFixture
    {
    protected:
        void SetUp() override { Start(EGraphicsBackend::kGl); }
    };

    class RecordingLineTest : public LineFixture
    {
    protected:
        void SetUp() override { Start(EGraphicsBackend::kRecording); }
    };
}

TEST_F(GlLineTest, AWidthCoversThatManyRowsAboutTheLine)
{
    const D3DXVECTOR2 thin[2] = { D3DXVECTOR2(4, 10), D3DXVECTOR2(60, 10) };
    const D3DXVECTOR2 wide[3] = { D3DXVECTOR2(4, 30), D3DXVECTOR2(40, 30), D3DXVECTOR2(40, 60) };
    ASSERT_EQ(m_Line->Begin(), S_OK);
    // Drawn at the default width of 1, so only row 10 is lit.
    ASSERT_EQ(m_Line->Draw(thin, 2, 0xFFFF0000), S_OK);
    // The new width applies to later Draw calls inside the same Begin.
    m_Line->SetWidth(5);
    ASSERT_EQ(m_Line->Draw(wide, 3, 0xFF00FF00), S_OK);
    ASSERT_EQ(m_Line->End(), S_OK);

    EXPECT_EQ(Pixel(30, 10), 0xFF0000u);
    EXPECT_EQ(Pixel(30, 9), 0u);
    EXPECT_EQ(Pixel(30, 11), 0u);
    // Width 5 centred on row 30 covers rows 28 through 32.
    for (int y = 28; y <= 32; ++y)
        EXPECT_EQ(Pixel(20, y), 0x00FF00u) << "row " << y;
    EXPECT_EQ(Pixel(20, 27), 0u);
    EXPECT_EQ(Pixel(20, 33), 0u);
    EXPECT_EQ(Pixel(40, 50), 0x00FF00u);     // the strip's second segment, downwards
    // The vertical segment at x = 40 is 5 wide, so x = 43 lies outside it.
    EXPECT_EQ(Pixel(43, 50), 0u);
}

TEST_F(GlLineTest, ATransformedStripIsCutWhereItPassesBehindTheEye)
{
    // Clip space as given: x -1..1 spans the target, y -0.5 is row 48; the
    // segment's far end lies behind the eye (z < 0) from its middle on.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // z runs from 0.5 to -0.5 and crosses 0 at x = 0, which is pixel 32; pixel 28 is lit and pixel
    // 40 is not.
    const D3DXVECTOR3 strip[2] = { D3DXVECTOR3(-1, -0.5f, 0.5f), D3DXVECTOR3(1, -0.5f, -0.5f) };
    ASSERT_EQ(m_Line->DrawTransform(strip, 2, &identity, 0xFFFFFF00), S_OK);   // no Begin: the line opens its own
    EXPECT_EQ(Pixel(10, 48), 0xFFFF00u);
    EXPECT_EQ(Pixel(28, 48), 0xFFFF00u);
    EXPECT_EQ(Pixel(40, 48), 0u);
    // Width 1 leaves the row two above unlit.
    EXPECT_EQ(Pixel(10, 46), 0u);
}

TEST_F(RecordingLineTest, BeginPreparesTheDeviceAndEndPutsItBack)
{
    // These are set opposite to the states Begin wants, so both the change and the restore show.
    m_Device->SetRenderState(D3DRS_ZENABLE, 1);
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    ASSERT_EQ(m_Line->Begin(), S_OK);
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), 0u);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 1u);
    const D3DXVECTOR2 points[2] = { D3DXVECTOR2(0, 0), D3DXVECTOR2(10, 0) };
    m_Line->Draw(points, 2, 0xFFFFFFFF);
    ASSERT_EQ(m_Line->End(), S_OK);
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    CGraphicsJournal* journal = m_Test.Journal();
    // A two-point line is drawn as a triangle list of 2 triangles.
    int draw = journal->Find("DrawPrimitiveUP", { D3DPT_TRIANGLELIST, 2 });
    // Z is turned off before the draw, and the last write to it puts it back afterwards.
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ journal->Find("SetRenderState", { D3DRS_ZENABLE, 0 }), draw,
                                               journal->FindLast("SetRenderState", { D3DRS_ZENABLE, 1 }) }));
}

TEST_F(RecordingLineTest, RefusesWhatCannotBeDrawnWithOneLogLineEach)
{
    fixtures::LogCapture log;
    const D3DXVECTOR2 one[1] = { D3DXVECTOR2(1, 1) };
    // One point makes no segment.
    EXPECT_EQ(m_Line->Draw(one, 1, 0xFFFFFFFF), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Line->Draw(nullptr, 2, 0xFFFFFFFF), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Line->SetWidth(0.0f), D3DERR_INVALIDCALL);
    // End without a matching Begin is refused.
    EXPECT_EQ(m_Line->End(), D3DERR_INVALIDCALL);
    m_Line->Begin();
    // A second Begin while one is open is refused; together with the four calls above, that makes
    // 5 log lines.
    EXPECT_EQ(m_Line->Begin(), D3DERR_INVALIDCALL);
    EXPECT_EQ(log.Count(), 5u);
    // The refused SetWidth(0) left the width at 1.
    EXPECT_EQ(m_Line->GetWidth(), 1.0f);
    EXPECT_EQ(m_Line->OnLostDevice(), S_OK);          // closes the open Begin
    // ZENABLE reads 1 again after the lost device closed the Begin.
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(m_Line->OnResetDevice(), S_OK);
    EXPECT_EQ(m_Line->Begin(), S_OK);
    EXPECT_EQ(m_Line->End(), S_OK);
}
