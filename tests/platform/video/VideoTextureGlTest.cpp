// The video played into a texture on the gl backend: a clip of four coloured
// quarters, decoded and put into the texture, then drawn over the whole
// screen, shows each quarter's colour at its place, the picture's top row at
// the top.
#include "platform/video/VideoTexture.h"

#include "platform/system/Paths.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/TempRoot.h"
#include "tools/fixtures/VideoClip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
    // The clip, the render target and the quad all use this side, so each decoded pixel covers
    // exactly one screen pixel; being a power of two, it needs no rounding up for the texture
    // either.
    const int kSide = 64;

    struct Quarter
    {
        // Each quarter is 32 x 32, so its centre at 16 or 48 lies 16 pixels from any colour edge,
        // out of reach of the blur that lossy MPEG coding leaves along the edges.
        int      x, y;        // the quarter's centre on the 64 x 64 screen
        uint8_t  r, g, b;
    };
    // Ordered by row and then by column: top-left, top-right, bottom-left, bottom-right. The four
    // colours differ enough that a picture drawn upside down or mirrored puts a wrong colour under
    // some centre.
    const Quarter kQuarters[] = {
        { 16, 16, 230, 40, 40 }, { 48, 16, 40, 220, 40 }, { 16, 48, 40, 40, 230 }, { 48, 48, 230, 220, 40 },
    };

    // Fills every frame with the same picture, ignoring the frame number. The buffer must hold
    // kSide * kSide pixels of three bytes each, in red, green, blue order.
    void PaintQuarters(int, std::vector<uint8_t>& rgb)
    {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                // The row half picks 0 or 2 and the column half adds 0 or 1; for x = 40, y = 10
                // that is 0 + 1, the top-right green quarter.
                const Quarter& q = kQuarters[(y < kSide / 2 ? 0 : 2) + (x < kSide / 2 ? 0 : 1)];
                uint8_t* p = rgb.data() + (static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 3;
                p[0] = q.r, p[1] = q.g, p[2] = q.b;
            }
    }

    // The fields follow the order the FVF set in DrawOverTheScreen requires: pre-transformed
    // position with rhw, diffuse colour, then one texture coordinate pair.
    struct ScreenVertex
    {
        float    x, y, z, rhw;
        D3DCOLOR colour;
        float    u, v;
    };

    void DrawOverTheScreen(IDirect3DDevice9* device, IDirect3DTexture9* texture)
    {
        // The -0.5 shift lines texel centres up with pixel centres under Direct3D 9's half-pixel
        // rule, so the quad from -0.5 to 63.5 covers pixels 0 to 63 exactly.
        const float e = static_cast<float>(kSide) - 0.5f;
        // Strip order is top-left, top-right, bottom-left, bottom-right; v is 0 at the top, so the
        // picture's first row has to land on the screen's top row.
        const ScreenVertex quad[4] = {
            { -0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f }, { e, -0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 1.0f, 0.0f },
            { -0.5f, e, 0.5f, 1.0f, 0xFFFFFFFF, 0.0f, 1.0f },     { e, e, 0.5f, 1.0f, 0xFFFFFFFF, 1.0f, 1.0f },
        };
        // With white vertex colour and lighting off, the texture's colour reaches the screen
        // unchanged.
        device->SetRenderState(D3DRS_LIGHTING, 0);
        device->SetTexture(0, texture);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
        // Unbinds the texture so the device holds no reference to it when ReleaseVideoTexture runs
        // at the end.
        device->SetTexture(0, nullptr);
    }
}

TEST(VideoTextureGl, TheDecodedPictureIsDrawnWithItsColoursAtTheirPlaces)
{
    CGraphicsTestDevice test;
    ASSERT_TRUE(test.Create(EGraphicsBackend::kGl, kSide, kSide)) << test.Error();
    TempRoot root;
    // The clip path below and the lookup made by InitVideoTexture both resolve under this fresh
    // temporary root.
    sys::SetDataRoot(root.Path());
    // Eight frames at 25 per second, each painted by PaintQuarters.
    ASSERT_TRUE(fixtures::WriteMpegClip("data\\videos\\testvid1.mpeg", kSide, kSide, 8, 25, &PaintQuarters));
    ASSERT_EQ(InitVideoTexture(test.Device()), S_OK);
    // Waits at most 500 * 10 ms = 5 s; a decoder still running after that is not a failure here,
    // the pixel checks decide.
    for (int i = 0; i < 500 && IsVideoDecoding(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Copies the newest decoded frame into the texture on this thread.
    UpdateVideoTexture();

    IDirect3DDevice9* device = test.Device();
    device->BeginScene();
    // Opaque black is far from all four quarter colours, so an undrawn pixel fails the check.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    DrawOverTheScreen(device, GetVideoTexture());
    device->EndScene();
    for (const Quarter& q : kQuarters)
    {
        const D3DCOLOR expected = D3DCOLOR_ARGB(0xFF, q.r, q.g, q.b);
        const D3DCOLOR pixel = test.ReadPixel(q.x, q.y);
        // Only the colour bits are compared; the tolerance of 16 absorbs the colour loss of MPEG
        // coding.
        EXPECT_TRUE(ColorNear(pixel & 0x00FFFFFFu, expected & 0x00FFFFFFu, 16))
            << std::hex << pixel << " at (" << std::dec << q.x << ", " << q.y << ")";
    }
    ReleaseVideoTexture();
}
