// Texture entries: loading images and DDS files into textures (texels read
// back through LockRect on the recording backend, drawn on the gl backend),
// their failures, saving and filling.
#include "platform/d3d9/DdsFile.h"
#include "platform/d3d9/ImageFile.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/platform/d3d9/ImageFixtures.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

using namespace fixtures;

namespace
{
    const uint32_t kFourCCDxt1 = 0x31545844u;   // "DXT1"
    const uint32_t kFourCCHalf4 = 113;          // A16B16G16R16F
    // One DXT1 block: both end colours pure red in 5:6:5, every index 0.
    const uint8_t kRedBlock[8] = { 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0 };
    // Indexed in D3DCUBEMAP_FACES order; the cube tests compare face i with entry i.
    const D3DCOLOR kFaceColours[d3dx::kCubeFaces] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                                      0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF };

    // Writes the DDS header, then ceil(s/4)^2 red blocks for each level, halving s down to a floor
    // of 1. For side 8 and 2 mips: 4 blocks at level 0, then 1 block for the 4 x 4 level, 40 bytes
    // of block data in all.
    Bytes MakeDxt1(int side, int mips)
    {
        Bytes file = MakeDdsHeader(side, side, mips, kFourCCDxt1, false, false);
        for (int level = 0, s = side; level < mips; ++level, s = std::max(1, s / 2))
            for (int block = 0; block < ((s + 3) / 4) * ((s + 3) / 4); ++block)
                file.insert(file.end(), kRedBlock, kRedBlock + 8);
        return file;
    }

    // A 4 x 4 cube whose faces are flat colours, their top row white, as half floats.
    Bytes MakeHalfCube()
    {
        // Each texel is four half floats, 8 bytes, so 6 faces * 16 texels make 768 bytes of data
        // after the header.
        Bytes file = MakeDdsHeader(4, 4, 1, kFourCCHalf4, true, true);
        for (D3DCOLOR colour : kFaceColours)
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    D3DCOLOR c = y == 0 ? 0xFFFFFFFF : colour;
                    // Shifts 16, 8, 0, 24 write red, green, blue, then alpha, the memory order of
                    // A16B16G16R16F. A channel of 255 becomes 1.0 and 0 becomes 0.0, both exact in
                    // half precision.
                    for (int shift : { 16, 8, 0, 24 })
                        Put16(&file, d3dx::FloatToHalf(float((c >> shift) & 0xFF) / 255.0f));
                }
        return file;
    }

    // Reads the 4-byte texel at (x,y) of a level through its Pitch. If the lock fails it returns
    // 0xDEADBEEF, which no expected texel matches.
    D3DCOLOR TexelOf(IDirect3DTexture9* texture, uint32_t level, int x, int y)
    {
        D3DLOCKED_RECT locked;
        D3DCOLOR texel = 0xDEADBEEF;
        if (SUCCEEDED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)))
        {
            std::memcpy(&texel, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
            texture->UnlockRect(level);
        }
        return texel;
    }

    class TextureFixture : public ::testing::Test
    {
    protected:
        void Start(EGraphicsBackend backend)
        {
            ASSERT_TRUE(m_Test.Create(backend)) << m_Test.Error();
            m_Device = m_Test.Device();
        }
        // Loads at the file's own size (D3DX_DEFAULT width and height) into the managed pool with
        // default filters. It checks the result against expected and returns the texture, null on
        // failure, for the caller to Release.
        IDirect3DTexture9* Load(const Bytes& file, uint32_t mips, D3DFORMAT format, D3DCOLOR key,
                                D3DXIMAGE_INFO* info = nullptr, HRESULT expected = S_OK)
        {
            IDirect3DTexture9* texture = nullptr;
            EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_Device, file.data(), uint32_t(file.size()), D3DX_DEFAULT,
                                                          D3DX_DEFAULT, mips, 0, format, D3DPOOL_MANAGED,
                                                          D3DX_DEFAULT, D3DX_DEFAULT, key, info, nullptr, &texture),
                      expected);
            return texture;
        }

        // Test files are written under this root through WriteFile.
        TempRoot            m_Root;
        CGraphicsTestDevice m_Test;
        IDirect3DDevice9*   m_Device = nullptr;
    };

    class RecordingTextureTest : public TextureFixture
    {
    protected:
        void SetUp() override { Start(EGraphicsBackend::kRecording); }
    };

    class GlTextureTest : public TextureFixture
    {
    protected:
        void SetUp() override
        {
            Start(EGraphicsBackend::kGl);
            // Clears to 0x202020 rather than black, so a transparent texel (clear colour shows)
            // can be told apart from a black one.
            m_Device->BeginScene();
            m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
        }
        void TearDown() override
        {
            if (m_Device)
                m_Device->EndScene();
        }
        // The texture drawn one to one at (x, y) through a sprite.
        void Draw(IDirect3DTexture9* texture, float x, float y)
        {
            // Uses a fresh sprite with ALPHABLEND, so texels with zero alpha leave the clear
            // colour showing.
            ID3DXSprite* sprite = nullptr;
            ASSERT_EQ(D3DXCreateSprite(m_Device, &sprite), S_OK);
            D3DXVECTOR3 at(x, y, 0);
            sprite->Begin(D3DXSPRITE_ALPHABLEND);
            sprite->Draw(texture, nullptr, nullptr, &at, 0xFFFFFFFF);
            sprite->End();
            sprite->Release();
        }
        D3DCOLOR Pixel(int x, int y) { return m_Test.ReadPixel(x, y) & 0x00FFFFFF; }
    };
}

// A 3 x 2 TGA keeps its own size and level count. The magenta key turns texel (1,0) fully zero,
// both its alpha and its colour.
TEST_F(RecordingTextureTest, ImagesBecomeColourKeyedTexturesOfTheirOwnSize)
{
    const Texels texels = { 0xFFFF0000u, 0xFFFF00FFu, 0xFF808080u, 0xFF0000FFu, 0xFF00FF00u, 0xFF102030u };
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* texture = Load(MakeTga(3, 2, texels, false), 1, D3DFMT_A8R8G8B8, 0xFFFF00FFu, &info);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 3u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    EXPECT_EQ(TexelOf(texture, 0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(TexelOf(texture, 0, 1, 0), 0x00000000u);     // the colour key
    EXPECT_EQ(TexelOf(texture, 0, 2, 1), 0xFF102030u);
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_TGA);
    texture->Release();

    // The default mip count is the full chain, filtered from the top.
    const Texels grey(16, 0xFF808080u);
    // Default mips on a 4 x 4 image give levels of 4, 2 and 1, so 3 in all. Filtering a flat grey
    // image keeps level 2 grey.
    texture = Load(MakeBmp(4, 4, grey, 32), D3DX_DEFAULT, D3DFMT_UNKNOWN, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    EXPECT_EQ(TexelOf(texture, 2, 0, 0), 0xFF808080u);
    texture->Release();
}

// The info entry and the load agree on bitmaps the first round read
// wrongly: a top-down file (negative height) and a version 5 file with an
// alpha mask are described and loaded, with their own size and alpha.
TEST_F(RecordingTextureTest, BitmapsTheInfoCallDescribesAlsoLoad)
{
    // The second and last texels carry alpha 0x80 and 0x20. The 40-byte, 24-bit top-down file has
    // no alpha, so texel (1,0) reads back opaque. The 124-byte, 32-bit files keep 0x80.
    const Texels texels = { 0xFFFF0000u, 0x80FF00FFu, 0xFF808080u, 0xFF0000FFu, 0xFF00FF00u, 0x20102030u };
    struct Case { const char* name; BmpShape shape; D3DCOLOR second; };
    const Case kCases[] = {
        { "top-down", { 40, 24, true, false, false }, 0xFFFF00FFu },
        { "version 5 with alpha", { 124, 32, false, true, false }, 0x80FF00FFu },
        { "version 5 with alpha, top-down", { 124, 32, true, true, false }, 0x80FF00FFu },
    };
    for (const Case& c : kCases)
    {
        Bytes file = MakeBmpShaped(3, 2, texels, c.shape);
        D3DXIMAGE_INFO described{};
        ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), uint32_t(file.size()), &described), S_OK) << c.name;
        EXPECT_EQ(described.Width, 3u) << c.name;
        EXPECT_EQ(described.Height, 2u) << c.name;
        D3DXIMAGE_INFO loaded{};
        IDirect3DTexture9* texture = Load(file, 1, D3DFMT_A8R8G8B8, 0, &loaded);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(loaded.Width, described.Width) << c.name;
        EXPECT_EQ(loaded.Height, described.Height) << c.name;
        EXPECT_EQ(TexelOf(texture, 0, 0, 0), 0xFFFF0000u) << c.name;
        EXPECT_EQ(TexelOf(texture, 0, 1, 0), c.second) << c.name;
        // Texel (0,1) must be blue; reading the rows in the wrong order would put green there.
        EXPECT_EQ(TexelOf(texture, 0, 0, 1), 0xFF0000FFu) << c.name;
        texture->Release();
    }
}

TEST_F(RecordingTextureTest, DdsFilesKeepTheirFormatUnlessAnotherIsAskedFor)
{
    // Default mips keep the file's 2 levels, not a full chain. The 4 x 4 level is a single block
    // and must come back byte for byte as kRedBlock.
    Bytes dxt = MakeDxt1(8, 2);
    IDirect3DTexture9* texture = Load(dxt, D3DX_DEFAULT, D3DFMT_UNKNOWN, 0);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_DXT1);
    EXPECT_EQ(texture->GetLevelCount(), 2u);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(1, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    EXPECT_EQ(std::memcmp(locked.pBits, kRedBlock, 8), 0);
    texture->UnlockRect(1);
    texture->Release();

    // Asking for A8R8G8B8 decompresses the blocks, so texel (5,5) in the second block is opaque
    // red.
    texture = Load(dxt, 1, D3DFMT_A8R8G8B8, 0);
    ASSERT_NE(texture, nullptr);
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(TexelOf(texture, 0, 5, 5), 0xFFFF0000u);
    texture->Release();
}

TEST_F(RecordingTextureTest, CubeMapsComeFromDdsCubeFilesFaceByFace)
{
    // The file is written in lower case and opened with mixed case and backslashes, so the test
    // expects the lookup to accept both. MakeHalfCube is called twice because its result is a
    // temporary.
    m_Root.WriteFile("data/textures/cubemap.dds", std::string(reinterpret_cast<const char*>(MakeHalfCube().data()),
                                                              MakeHalfCube().size()));
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileW(m_Device, "Data\\Textures\\CubeMap.dds", &cube), S_OK);
    D3DSURFACE_DESC desc;
    cube->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A16B16G16R16F);
    EXPECT_EQ(desc.Width, 4u);
    cube->Release();

    Bytes file = MakeHalfCube();
    // Converted to A8R8G8B8, each face must read white on its top row and its own colour on row 2.
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(m_Device, file.data(), uint32_t(file.size()), D3DX_DEFAULT, 1,
                                                      0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                      0, nullptr, nullptr, &cube), S_OK);
    for (int face = 0; face < d3dx::kCubeFaces; ++face)
    {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
        D3DCOLOR top, below;
        std::memcpy(&top, locked.pBits, 4);
        std::memcpy(&below, static_cast<uint8_t*>(locked.pBits) + 2 * locked.Pitch, 4);
        cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
        EXPECT_EQ(top, 0xFFFFFFFFu) << "face " << face;
        EXPECT_EQ(below, kFaceColours[face]) << "face " << face;
    }
    cube->Release();
}

TEST_F(RecordingTextureTest, BadFilesMakeNoTextureAndLogOneLine)
{
    // truncated loses the last 3 bytes of its only block, and flat is a 2D DDS file. Each case
    // must fail with its listed result and leave exactly one log line.
    Bytes truncated = MakeDxt1(8, 1);
    truncated.resize(truncated.size() - 3);
    Bytes flat = MakeDxt1(4, 1);
    Bytes bmp = MakeBmp(2, 2, Texels(4, 0xFF000000u), 24);
    Bytes garbage = { 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e' };
    struct Case { const char* what; const Bytes* file; bool cube; D3DFORMAT format; HRESULT result; };
    const Case kCases[] = {
        { "garbage", &garbage, false, D3DFMT_UNKNOWN, D3DXERR_INVALIDDATA },
        { "truncated dds", &truncated, false, D3DFMT_UNKNOWN, D3DXERR_INVALIDDATA },
        { "2D dds as a cube", &flat, true, D3DFMT_UNKNOWN, D3DXERR_INVALIDDATA },
        { "image as a cube", &bmp, true, D3DFMT_UNKNOWN, D3DXERR_INVALIDDATA },
        { "image to a float format", &bmp, false, D3DFMT_R32F, D3DERR_INVALIDCALL },
    };
    for (const Case& c : kCases)
    {
        LogCapture log;
        if (c.cube)
        {
            // Preset to non-null so the check sees the failed call write null.
            IDirect3DCubeTexture9* cube = reinterpret_cast<IDirect3DCubeTexture9*>(1);
            EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemory(m_Device, c.file->data(), uint32_t(c.file->size()),
                                                            &cube), c.result) << c.what;
            EXPECT_EQ(cube, nullptr) << c.what;
        }
        else
            EXPECT_EQ(Load(*c.file, 1, c.format, 0, nullptr, c.result), nullptr) << c.what;
        EXPECT_EQ(log.Count(), 1u) << c.what;
    }
    LogCapture log;
    IDirect3DTexture9* texture = nullptr;
    // A missing file reports D3DERR_NOTFOUND and also logs a single line.
    EXPECT_EQ(D3DXCreateTextureFromFile(m_Device, "data\\textures\\missing.tga", &texture), D3DERR_NOTFOUND);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(log.Count(), 1u);
}

// The loader thread only decodes (the device belongs to the main thread):
// a good file decodes and a bad one fails without a log line from that
// thread; the main thread then makes the texture.
TEST_F(RecordingTextureTest, TheLoaderThreadLoadsQuietly)
{
    Bytes good = MakeBmp(2, 2, Texels(4, 0xFF00FF00u), 24);
    // Only a BMP signature followed by too few bytes, so decoding it must fail.
    Bytes bad = { 'B', 'M', 1, 2, 3 };
    LogCapture log;
    d3dx::ImageResult goodResult = d3dx::ImageResult::Ok, badResult = d3dx::ImageResult::Ok;
    d3dx::DecodedImage decoded;
    // Only decoding runs on the thread; the count of 0 taken after join shows neither decode
    // logged anything.
    std::thread loader([&] {
        d3dx::DecodeOptions options;
        options.width = options.height = options.mipLevels = D3DX_DEFAULT;
        goodResult = d3dx::DecodeImage(good.data(), good.size(), options, &decoded);
        d3dx::DecodedImage none;
        badResult = d3dx::DecodeImage(bad.data(), bad.size(), options, &none);
    });
    loader.join();
    EXPECT_EQ(goodResult, d3dx::ImageResult::Ok);
    EXPECT_NE(badResult, d3dx::ImageResult::Ok);
    EXPECT_EQ(log.Count(), 0u);
    ASSERT_FALSE(decoded.levels.empty());
    IDirect3DTexture9* texture = nullptr;
    // The main thread then creates the texture from the same bytes in D3DPOOL_DEFAULT, still with
    // no log line.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_Device, good.data(), uint32_t(good.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              S_OK);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(TexelOf(texture, 0, 1, 1), 0xFF00FF00u);
    EXPECT_EQ(log.Count(), 0u);
    texture->Release();
}

TEST_F(RecordingTextureTest, SavedSurfacesAndTexturesLoadBackAsTheyWere)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(m_Device, 4, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    // The callback gets each texel's centre. For texel (0,0) of a 4 x 2 texture that is (1/8,
    // 1/4), which gives 31.875 and 63.75, rounding to 0x20 and 0x40. For texel (3,1) it is (7/8,
    // 3/4), giving 0xDF and 0xBF.
    D3DXFillTexture(texture, [](D3DXVECTOR4* out, const D3DXVECTOR2* uv, const D3DXVECTOR2*, void*) {
        *out = D3DXVECTOR4(uv->x, uv->y, 0.0f, 1.0f);
    }, nullptr);
    EXPECT_EQ(TexelOf(texture, 0, 0, 0), 0xFF204000u);   // centre (1/8, 1/4)
    EXPECT_EQ(TexelOf(texture, 0, 3, 1), 0xFFDFBF00u);   // centre (7/8, 3/4)
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    // All three types share one file name without a telling extension, so reloading must recognise
    // the format from the contents. Each must give back texel (3,1) unchanged.
    for (D3DXIMAGE_FILEFORMAT type : { D3DXIFF_PNG, D3DXIFF_BMP, D3DXIFF_DDS })
    {
        const char* path = "Shot.img";
        ASSERT_EQ(D3DXSaveSurfaceToFile(path, type, surface, nullptr, nullptr), S_OK) << type;
        IDirect3DTexture9* loaded = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileExA(m_Device, path, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                               D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                               &loaded), S_OK) << type;
        EXPECT_EQ(TexelOf(loaded, 0, 3, 1), 0xFFDFBF00u) << type;
        loaded->Release();
    }
    surface->Release();
    texture->Release();

    // A cube texture goes to DDS with every face; other file types refuse it.
    Bytes file = MakeHalfCube();
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(m_Device, file.data(), uint32_t(file.size()), &cube), S_OK);
    // Saved as DDS, the cube keeps its cube flag and half-float format. PNG refuses it with one
    // log line.
    ASSERT_EQ(D3DXSaveTextureToFile("Cube.dds", D3DXIFF_DDS, cube, nullptr), S_OK);
    d3dx::DdsImage saved;
    ASSERT_EQ(d3dx::LoadDdsFile("Cube.dds", &saved), d3dx::DdsResult::Ok);
    EXPECT_TRUE(saved.isCube);
    EXPECT_EQ(saved.format, d3dx::PixelFormat::A16B16G16R16F);
    LogCapture log;
    EXPECT_EQ(D3DXSaveTextureToFile("Cube.png", D3DXIFF_PNG, cube, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(log.Count(), 1u);
    cube->Release();
}

TEST_F(RecordingTextureTest, CreateTextureFillsInTheDefaults)
{
    IDirect3DTexture9* texture = nullptr;
    // D3DX_DEFAULT and 0 sizes both become 256. D3DX_DEFAULT levels give the full chain 256..1,
    // which is 9 levels, and D3DFMT_UNKNOWN becomes A8R8G8B8.
    ASSERT_EQ(D3DXCreateTexture(m_Device, D3DX_DEFAULT, 0, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                &texture), S_OK);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Height, 256u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(texture->GetLevelCount(), 9u);
    texture->Release();
    // The fill writes values[1] into the R16F channel. 2.0 is exact in half precision, so the
    // first texel must read back as exactly 2.0.
    ASSERT_EQ(D3DXCreateTexture(m_Device, 48, 20, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R16F, D3DPOOL_DEFAULT, &texture),
              S_OK);
    float values[2] = { 0.25f, 2.0f };
    EXPECT_EQ(D3DXFillTexture(texture, [](D3DXVECTOR4* out, const D3DXVECTOR2*, const D3DXVECTOR2*, void* data) {
        out->x = static_cast<float*>(data)[1];
    }, values), S_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    uint16_t half;
    std::memcpy(&half, locked.pBits, 2);
    texture->UnlockRect(0);
    EXPECT_EQ(d3dx::HalfToFloat(half), 2.0f);
    texture->Release();
}

// The magenta texel (1,0) is keyed to zero alpha, so with alpha blending the clear colour 0x202020
// shows there.
TEST_F(GlTextureTest, AColourKeyedImageDrawsWithItsKeyedTexelTransparent)
{
    const Texels texels = { 0xFFFF0000u, 0xFFFF00FFu, 0xFF00FF00u, 0xFF0000FFu };
    IDirect3DTexture9* texture = Load(MakeBmp(2, 2, texels, 24), 1, D3DFMT_A8R8G8B8, 0xFFFF00FFu);
    ASSERT_NE(texture, nullptr);
    Draw(texture, 10, 10);
    EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(Pixel(11, 10), 0x202020u);
    EXPECT_EQ(Pixel(10, 11), 0x00FF00u);
    EXPECT_EQ(Pixel(11, 11), 0x0000FFu);
    texture->Release();
}

// The 8 x 8 DXT1 texture drawn at (20,20) covers 20..27, so (28,28) keeps the clear colour.
TEST_F(GlTextureTest, ADxtFileDrawsFromItsCompressedBlocks)
{
    IDirect3DTexture9* texture = Load(MakeDxt1(8, 1), 1, D3DFMT_UNKNOWN, 0);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_DXT1);
    Draw(texture, 20, 20);
    EXPECT_EQ(Pixel(20, 20), 0xFF0000u);
    EXPECT_EQ(Pixel(27, 27), 0xFF0000u);
    EXPECT_EQ(Pixel(28, 28), 0x202020u);
    texture->Release();
}

TEST_F(GlTextureTest, ACubeFaceReadsBackTheRightWayUp)
{
    Bytes file = MakeHalfCube();
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(m_Device, file.data(), uint32_t(file.size()), D3DX_DEFAULT, 1,
                                                      0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                      0, nullptr, nullptr, &cube), S_OK);
    IDirect3DSurface9* back = nullptr;
    m_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // Faces 2 and 5 are stretched from 4 x 4 to 16 x 16. Pixel row 1 comes from source row 0,
    // which is white, and row 12 from source row 3, the face colour. A face read upside down would
    // swap them.
    for (int face : { 2, 5 })
    {
        IDirect3DSurface9* surface = nullptr;
        cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, &surface);
        RECT dest{ 0, 0, 16, 16 };
        ASSERT_EQ(m_Device->StretchRect(surface, nullptr, back, &dest, D3DTEXF_POINT), S_OK);   // the GPU's copy
        EXPECT_EQ(Pixel(8, 1), 0xFFFFFFu) << "face " << face;
        EXPECT_EQ(Pixel(8, 12), kFaceColours[face] & 0x00FFFFFF) << "face " << face;
        surface->Release();
    }
    back->Release();
    cube->Release();
}
