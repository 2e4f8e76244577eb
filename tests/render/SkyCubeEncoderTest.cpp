// The RGBE8 sky-cube encoder: texels decode back within 1% of their largest
// channel, an infinite texel is clamped instead of wrapping to black, and a
// whole fp16 cube keeps its sun brighter than its sky.
#include "render/SkyCubeEncoder.h"

#include "platform/d3d9/D3DXTexture.h"
#include "render/SkyCubeImage.h"
#include "tests/render/HDRTestFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // Each channel may be off by up to 1% of the texel's largest channel, not of its own value.
    // For { 65504, 0.5, 10 } the allowed error is about 655 for every channel, so the small
    // channels there are barely checked, while for { 0.2, 0.4, 0.9 } each must land within 0.009.
    void ExpectDecodesWithin1Percent(float r, float g, float b)
    {
        float rgb[3];
        DecodeTexelRGBE8(EncodeTexelRGBE8(r, g, b), rgb);
        float largest = std::max(r, std::max(g, b));
        EXPECT_NEAR(rgb[0], r, largest * 0.01f) << r << " " << g << " " << b;
        EXPECT_NEAR(rgb[1], g, largest * 0.01f) << r << " " << g << " " << b;
        EXPECT_NEAR(rgb[2], b, largest * 0.01f) << r << " " << g << " " << b;
    }
}

TEST(SkyCubeEncoder, TexelsDecodeBackWithinOnePercent)
{
    // The texels run from thousandths up to 65504, the largest finite fp16 value, and include one
    // with two zero channels.
    const float kTexels[][3] = {
        { 0.2f, 0.4f, 0.9f }, { 1.0f, 1.0f, 1.0f }, { 2000.0f, 1800.0f, 1500.0f },
        { 0.001f, 0.002f, 0.003f }, { 65504.0f, 0.5f, 10.0f }, { 3.0f, 0.0f, 0.0f },
    };
    for (const auto& t : kTexels)
        ExpectDecodesWithin1Percent(t[0], t[1], t[2]);
}

TEST(SkyCubeEncoder, InfiniteAndInvalidTexelsAreClamped)
{
    const float kInf = std::numeric_limits<float>::infinity();
    float rgb[3];
    // The other two channels are finite, so only the infinite red channel has to be clamped; the
    // decoded red must stay near the top of the fp16 range.
    DecodeTexelRGBE8(EncodeTexelRGBE8(kInf, 1.0f, 1.0f), rgb);
    EXPECT_GT(rgb[0], 60000.0f);        // not wrapped to black
    // Even an all-infinite texel must leave a nonzero top byte rather than collapsing to the
    // encoding of black.
    EXPECT_NE(EncodeTexelRGBE8(kInf, kInf, kInf) >> 24, 0u);
    // NaN and a negative channel both decode to zero, while the valid blue channel still comes
    // back within 0.02, which is 1% of 2.
    DecodeTexelRGBE8(EncodeTexelRGBE8(std::nanf(""), -4.0f, 2.0f), rgb);
    EXPECT_EQ(rgb[0], 0.0f);
    EXPECT_EQ(rgb[1], 0.0f);
    EXPECT_NEAR(rgb[2], 2.0f, 0.02f);
    // Zero only pins the three low bytes; the top byte is left unchecked.
    EXPECT_EQ(EncodeTexelRGBE8(0.0f, 0.0f, 0.0f) & 0x00FFFFFF, 0u);
}

TEST(SkyCubeEncoder, CubeKeepsItsSunAboveItsSky)
{
    CHDRTestFrame frame(EGraphicsBackend::kRecording);
    ASSERT_TRUE(frame.Ready()) << frame.Error();
    IDirect3DCubeTexture9* loaded = nullptr;
    // The cube is loaded at its file size with one level into fp16 in the scratch pool so the CPU
    // can lock it, and no filter is applied, so the texels compared below are the file's own.
    ASSERT_EQ(D3DXCreateCubeTextureFromFileExA(frame.Device(), "data\\textures\\blue_sky_clear.dds", D3DX_DEFAULT, 1,
                                               0, D3DFMT_A16B16G16R16F, D3DPOOL_SCRATCH, D3DX_FILTER_NONE,
                                               D3DX_FILTER_NONE, 0, nullptr, nullptr, &loaded),
              S_OK);
    IDirect3DCubeTexture9* encoded = nullptr;
    ASSERT_EQ(EncodeCubeTextureRGBE8(loaded, &encoded), S_OK);
    D3DSURFACE_DESC desc = {};
    encoded->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Width, 8u);
    float brightest = 0.0f, dimmest = 1.0e9f;
    for (int face = 0; face < 6; ++face)
    {
        D3DLOCKED_RECT from = {}, to = {};
        ASSERT_EQ(loaded->LockRect(face, 0, &from, nullptr, D3DLOCK_READONLY), S_OK);
        ASSERT_EQ(encoded->LockRect(face, 0, &to, nullptr, D3DLOCK_READONLY), S_OK);
        for (uint32_t y = 0; y < desc.Height; ++y)
            for (uint32_t x = 0; x < desc.Width; ++x)
            {
                // Pitch is in bytes, so the row start is found on a byte pointer; each fp16 texel
                // then spans four halves, with red, green and blue first in memory order.
                const D3DXFLOAT16* half = reinterpret_cast<const D3DXFLOAT16*>(
                    static_cast<const uint8_t*>(from.pBits) + y * from.Pitch) + x * 4;
                float source[4];
                D3DXFloat16To32Array(source, half, 4);
                uint32_t texel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(to.pBits) +
                                                                   y * to.Pitch)[x];
                float rgb[3];
                DecodeTexelRGBE8(texel, rgb);
                float largest = std::max(source[0], std::max(source[1], source[2]));
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(rgb[c], source[c], largest * 0.01f);
                brightest = std::max(brightest, largest);
                dimmest = std::min(dimmest, largest);
            }
        loaded->UnlockRect(face, 0);
        encoded->UnlockRect(face, 0);
    }
    // The brightest texel's largest channel must exceed three times the dimmest's.
    EXPECT_GT(brightest, dimmest * 3.0f);   // a gradient with a sun, not a flat colour
    encoded->Release();
    loaded->Release();
}
