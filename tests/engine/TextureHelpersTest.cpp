// Texture clears on a device of the recording backend (whose fills act on
// the texels) and the TGA reader on files the test writes.
#include "engine/GameEngine.h"
#include "engine/TextureHelpers.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    class TextureHelpers : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            // The recording backend acts on fills, so texel values can be read back afterwards;
            // the 16 x 16 size is the device's own and not the texture's.
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording, 16, 16)) << m_Device.Error();
            m_pDevice = m_Device.Device();
            // The engine's device is saved here and pointed at the test device, so the helpers
            // under test reach it; TearDown puts the saved one back.
            m_SavedDevice = g_Engine.m_D3D.m_pDevice;
            g_Engine.m_D3D.m_pDevice = m_pDevice;
        }

        void TearDown() override
        {
            g_Engine.m_D3D.m_pDevice = m_SavedDevice;
            // The base class is torn down after the engine's device is restored, which reverses
            // the order of SetUp.
            LoggedRootTest::TearDown();
        }

        // Under Direct3D 9 a default-pool render target cannot be locked, so level 0 is copied
        // into a system-memory surface of the same size and format and read from there. The offset
        // x * 4 assumes 4 bytes per texel, as in the A8R8G8B8 textures used here.
        D3DCOLOR TexelOf(IDirect3DTexture9* texture, int x, int y)
        {
            IDirect3DSurface9* level = nullptr;
            IDirect3DSurface9* copy = nullptr;
            texture->GetSurfaceLevel(0, &level);
            D3DSURFACE_DESC desc;
            level->GetDesc(&desc);
            m_pDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                   nullptr);
            m_pDevice->GetRenderTargetData(level, copy);
            D3DLOCKED_RECT locked;
            copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
            D3DCOLOR texel;
            std::memcpy(&texel, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
            copy->UnlockRect();
            copy->Release();
            level->Release();
            return texel;
        }

        // A TGA header (18 bytes) and the pixel bytes.
        static std::string Tga(uint8_t type, uint16_t width, uint16_t height, uint8_t bits, const std::string& pixels)
        {
            // The fields follow the TGA header layout: byte 2 is the image type, bytes 12 to 15
            // are width and height as little-endian 16-bit values, byte 16 is bits per pixel and
            // byte 17 is the descriptor byte.
            std::string file(18, '\0');
            file[2] = static_cast<char>(type);
            file[12] = static_cast<char>(width & 0xFF);
            file[13] = static_cast<char>(width >> 8);
            file[14] = static_cast<char>(height & 0xFF);
            file[15] = static_cast<char>(height >> 8);
            file[16] = static_cast<char>(bits);
            file[17] = 0x28;
            return file + pixels;
        }

        CGraphicsTestDevice m_Device;
        IDirect3DDevice9*   m_pDevice = nullptr;
        IDirect3DDevice9*   m_SavedDevice = nullptr;
    };
}

TEST_F(TextureHelpers, ANullTextureIsNoErrorAndTouchesNoDevice)
{
    // The journal is emptied so that any device call made by the helpers would show up in Size.
    m_pDevice->GetJournal()->Clear();
    // With a null texture the helpers return 1, not S_OK, and never reach the device.
    EXPECT_EQ(ClearTextureToColor(nullptr, 0xFF00FF00), 1);
    EXPECT_EQ(ClearTextureToBlack(nullptr), 1);
    EXPECT_EQ(m_pDevice->GetJournal()->Size(), 0u);
}

TEST_F(TextureHelpers, ARenderTextureIsFilledOverItsTopLevel)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                       nullptr),
              S_OK);
    EXPECT_EQ(ClearTextureToColor(texture, 0xFF336699), S_OK);
    // Opposite corners are read to show the whole 4 x 4 top level was filled, not just one texel.
    EXPECT_EQ(TexelOf(texture, 0, 0), 0xFF336699u);
    EXPECT_EQ(TexelOf(texture, 3, 3), 0xFF336699u);
    EXPECT_EQ(ClearTextureToBlack(texture), S_OK);
    // Black is expected with the alpha byte set to 0xFF.
    EXPECT_EQ(TexelOf(texture, 2, 1), 0xFF000000u);
    texture->Release();
}

TEST_F(TextureHelpers, TgaPixelsTurnRedGreenBlueAndKeepAlphaInPlace)
{
    struct Case
    {
        uint8_t     bits;
        std::string pixels;     // 2 x 1 picture as stored
        std::string expected;
    };
    // For 32-bit pixels the first and third bytes of each texel swap and the fourth stays, e.g. 01
    // 02 03 04 becomes 03 02 01 04. For 24-bit pixels each 3-byte group swaps its outer bytes.
    // 16-bit and 8-bit pixel bytes are copied as stored.
    const Case kCases[] = {
        { 32, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8), std::string("\x03\x02\x01\x04\x07\x06\x05\x08", 8) },
        { 24, std::string("\x01\x02\x03\x04\x05\x06", 6), std::string("\x03\x02\x01\x06\x05\x04", 6) },
        { 16, std::string("\x01\x02\x03\x04", 4), std::string("\x01\x02\x03\x04", 4) },
        { 8, std::string("\x01\x02", 2), std::string("\x01\x02", 2) },
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.bits);
        // TGA type 3 (uncompressed greyscale) is used for 8-bit pixels and type 2 (uncompressed
        // true colour) for the rest.
        m_Root.WriteFile("pic.tga", Tga(c.bits == 8 ? 3 : 2, 2, 1, c.bits, c.pixels));
        TgaImage* image = LoadTGAFile("pic.tga");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->height, 1);
        // The loader packs the bits-per-pixel byte into the low 8 bits of bitsAndDescriptor and
        // the header's descriptor byte into the bits above them.
        EXPECT_EQ(image->bitsAndDescriptor & 0xFF, c.bits);
        EXPECT_EQ(image->bitsAndDescriptor >> 8, 0x28);
        ASSERT_NE(image->pixels, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(image->pixels), c.expected.size()), c.expected);
        // Both the record and its pixel block are freed by the caller with free.
        std::free(image->pixels);
        std::free(image);
    }
    // Only the first case has a depth of 32; the loader logs name, size and depth for each file it
    // reads.
    EXPECT_NE(Log().find("(pic.tga), Width: 2, Height: 1, Depth: 32"), std::string::npos) << Log();
}

TEST_F(TextureHelpers, AMissingDamagedOrShortTgaGivesAnEmptyRecordAndALogLine)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    // Type 10 is run-length encoded, which is refused. A 0xFFFF x 0xFFFF picture is also refused
    // by the type check. A 4 x 4 32-bit picture needs 64 pixel bytes but has 10. A 10-byte file is
    // shorter than the 18-byte header.
    const Case kCases[] = {
        { "missing.tga", "", "Error: problem opening TGA file (missing.tga)" },
        { "rle.tga", Tga(10, 2, 1, 32, std::string(8, 'x')), "is not an uncompressed true-colour picture" },
        { "huge.tga", Tga(2, 0xFFFF, 0xFFFF, 32, std::string(8, 'x')), "is not an uncompressed true-colour picture" },
        { "short.tga", Tga(2, 4, 4, 32, std::string(10, 'x')), "is shorter than its picture" },
        { "header.tga", std::string(10, '\0'), "is not an uncompressed true-colour picture" },
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The missing case writes no file, so the open itself fails.
        if (!c.bytes.empty())
            m_Root.WriteFile(c.name, c.bytes);
        TgaImage* image = LoadTGAFile(c.name);
        // Even on failure a record is returned, with null pixels and zero width, and the caller
        // still frees it.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixels, nullptr);
        EXPECT_EQ(image->width, 0);
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        std::free(image);
    }
}
