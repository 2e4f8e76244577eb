// What each backend says it supports: the Direct3D object's caps and format
// checks (read before any device exists) and the device's agree with each
// other and with what the backend really does; the recording backend says
// what the test set.
#include "platform/d3d9/Caps9.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"

#include <gtest/gtest.h>

namespace
{
    struct RecordingCaps : public testing::Test
    {
        void TearDown() override { gfx::ResetRecordingCapabilities(); }
    };

    bool DeviceMakes(IDirect3DDevice9* device, D3DFORMAT format)
    {
        IDirect3DTexture9* texture = nullptr;
        HRESULT hr = device->CreateTexture(8, 8, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr);
        if (texture)
            texture->Release();
        return SUCCEEDED(hr);
    }
}

// The layer's own limits, the same whatever the driver: four fixed-function
// stages, no fixed-function lights or blending, no anisotropic filtering.
TEST_F(RecordingCaps, FixedFunctionLimitsAreTheLayersOwn)
{
    CGraphicsTestDevice test;
    ASSERT_TRUE(test.Create(EGraphicsBackend::kRecording)) << test.Error();
    D3DCAPS9 object = {}, device = {};
    ASSERT_EQ(test.Direct3D()->GetDeviceCaps(0, D3DDEVTYPE_HAL, &object), S_OK);
    ASSERT_EQ(test.Device()->GetDeviceCaps(&device), S_OK);
    for (const D3DCAPS9* caps : { &object, &device })
    {
        EXPECT_EQ(caps->MaxAnisotropy, 1u);
        EXPECT_EQ(caps->MaxTextureBlendStages, 4u);
        EXPECT_EQ(caps->MaxSimultaneousTextures, 4u);
        EXPECT_EQ(caps->MaxActiveLights, 0u);
        EXPECT_EQ(caps->MaxVertexBlendMatrices, 0u);
    }
}

// What a test sets is what the object, the device and the device's
// creation answer: block compression, the largest side, the free memory
// (at most what 32 bits hold).
TEST_F(RecordingCaps, AnswersWhatTheDriverSaysEverywhere)
{
    struct Case { bool blocks; uint32_t side; uint64_t memory; uint32_t reported; };
    const Case kCases[] = {
        { true, 8192, 0, 0 },
        { false, 2048, uint64_t(256) << 20, 256u << 20 },
        { true, 4096, uint64_t(6) << 30, 0xFFFFFFFFu },
    };
    for (const Case& c : kCases)
    {
        BackendCapabilities set;
        set.blockCompression = c.blocks;
        set.maxTextureSide = c.side;
        set.textureMemoryBytes = c.memory;
        gfx::SetRecordingCapabilities(set);
        CGraphicsTestDevice test;
        ASSERT_TRUE(test.Create(EGraphicsBackend::kRecording)) << test.Error();
        D3DCAPS9 object = {}, device = {};
        test.Direct3D()->GetDeviceCaps(0, D3DDEVTYPE_HAL, &object);
        test.Device()->GetDeviceCaps(&device);
        EXPECT_EQ(object.MaxTextureWidth, c.side);
        EXPECT_EQ(device.MaxTextureHeight, c.side);
        HRESULT check = test.Direct3D()->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                                           D3DFMT_DXT1);
        EXPECT_EQ(check == S_OK, c.blocks) << c.side;
        EXPECT_EQ(DeviceMakes(test.Device(), D3DFMT_DXT5), c.blocks) << c.side;
        EXPECT_TRUE(DeviceMakes(test.Device(), D3DFMT_A8R8G8B8));
        EXPECT_EQ(test.Device()->GetAvailableTextureMem(), c.reported) << c.side;
    }
}

// On the gl backend the object asks a context of its own before any device
// exists: what it says must be what the device then does.
TEST(GlCaps, TheObjectAndTheDeviceAgree)
{
    CGraphicsTestDevice test;
    ASSERT_TRUE(test.Create(EGraphicsBackend::kGl)) << test.Error();
    D3DCAPS9 object = {}, device = {};
    ASSERT_EQ(test.Direct3D()->GetDeviceCaps(0, D3DDEVTYPE_HAL, &object), S_OK);
    ASSERT_EQ(test.Device()->GetDeviceCaps(&device), S_OK);
    EXPECT_EQ(object.MaxTextureWidth, device.MaxTextureWidth);
    EXPECT_GE(object.MaxTextureWidth, 1024u);
    EXPECT_EQ(object.MaxAnisotropy, 1u);
    for (D3DFORMAT format : { D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5, D3DFMT_A8R8G8B8, D3DFMT_A16B16G16R16F })
    {
        HRESULT check = test.Direct3D()->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                                           format);
        EXPECT_EQ(check == S_OK, DeviceMakes(test.Device(), format)) << format;
    }
}
