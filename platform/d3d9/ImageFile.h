// platform/d3d9/ImageFile.h
//
// Image files decoded into the texels of an A8R8G8B8 texture: the CPU half of
// D3DXCreateTextureFromFileEx, D3DXCreateTextureFromFileInMemoryEx and
// D3DXGetImageInfoFromFile. The device core asks for a decoded image and
// uploads its levels; nothing here touches a device.
//
// Formats: TGA, PNG and JPEG go through DevIL (every DevIL call under
// sys::DevilMutex()); BMP goes through our own reader (BmpFile.h); DDS goes
// through our own reader (DdsFile.h), whose first face is decoded to texels
// here. A texture that
// must stay block-compressed, or a cube map, is read with DdsFile.h directly.
// Before a decoder sees a file, its header is checked here against the
// file's length and against kMaxImageSide / kMaxImageTexels, and a file is
// described as readable only in a layout its decoder reads, so the info
// calls and the loads agree and a damaged or hostile file is refused before
// a decoder allocates for it. 15- and 16-bit TGA texels are refused as
// unsupported: DevIL's reader for them returns fewer texels than it reports.
//
// What a decode does, in order, as the texture loader does it:
//   1. texels become BGRA bytes (D3DCOLOR order), rows top-down, pitch
//      width * 4; images without alpha get alpha 255;
//   2. the colour key: a texel equal to the key (0xAARRGGBB, alpha included;
//      0 = no key) becomes transparent black 0x00000000;
//   3. the top level is resampled with a box filter when the caller asks for
//      a size other than the file's (0 or D3DX_DEFAULT keep the file's size,
//      with no rounding to powers of two);
//   4. the mip chain is built level by level with the same box filter:
//      0 or D3DX_DEFAULT ask for the full chain down to 1x1, n for at most n
//      levels, kMipLevelsFromFile for the levels a DDS file holds (1 for
//      other files).
//
// Threads: DecodeImage and ReadImageInfo never log and touch nothing but
// their arguments and DevIL (under its lock), so the texture loader thread
// may call them; it reads the file with ReadImageFileBytes. The Load...
// functions are for the main thread: on failure they log exactly one line
// through sys::LogError and return the same code.
#pragma once

#include "platform/d3d9/DdsFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3dx
{
    const uint32_t kColourKeyNone = 0;
    const uint32_t kColourKeyMagenta = 0xFFFF00FFu;
    const uint32_t kColourKeyBlack = 0xFF000000u;
    const uint32_t kMipLevelsFromFile = 0xFFFFFFFDu;
    const int      kMaxImageSide = 16384;
    const size_t   kMaxImageTexels = size_t(8192) * 8192;
    const size_t   kMaxImageFileBytes = size_t(512) << 20;

    enum class ImageFileType { Unknown, Bmp, Tga, Png, Jpeg, Dds };

    enum class ImageResult
    {
        Ok,
        CannotOpen,       // missing or unreadable file
        UnknownFormat,    // none of the formats we read
        Damaged,          // the header contradicts itself or the file's length, or decoding failed
        Unsupported,      // a valid file in a layout we do not read
        TooLarge,         // beyond kMaxImageSide, kMaxImageTexels or kMaxImageFileBytes
        BadArgument,      // a requested size beyond kMaxImageSide
    };

    struct ImageInfo
    {
        int           width = 0;
        int           height = 0;
        int           mipLevels = 1;              // levels stored in the file
        bool          isCube = false;
        PixelFormat   format = PixelFormat::Unknown;   // the file's own texel format
        ImageFileType fileType = ImageFileType::Unknown;
    };

    struct ImageLevel
    {
        int                  width = 0;
        int                  height = 0;
        std::vector<uint8_t> texels;              // BGRA, width * height * 4 bytes
    };

    struct DecodeOptions
    {
        uint32_t width = 0;                       // 0 or D3DX_DEFAULT: the file's width
        uint32_t height = 0;
        uint32_t mipLevels = 0;                   // 0 or D3DX_DEFAULT: the full chain
        uint32_t colourKey = kColourKeyNone;
    };

    struct DecodedImage
    {
        ImageInfo               source;           // what the file held
        std::vector<ImageLevel> levels;           // largest first
    };

    const char* ImageResultText(ImageResult result);

    ImageResult ReadImageInfo(const void* data, size_t size, ImageInfo* info);
    ImageResult GetImageInfoFromFile(const char* path, ImageInfo* info);

    bool        ReadImageFileBytes(const char* path, std::vector<uint8_t>* bytes);
    ImageResult DecodeImage(const void* data, size_t size, const DecodeOptions& options, DecodedImage* image);
    ImageResult LoadImageMemory(const void* data, size_t size, const char* name, const DecodeOptions& options,
                                DecodedImage* image);
    ImageResult LoadImageFile(const char* path, const DecodeOptions& options, DecodedImage* image);

    // The steps of a decode, for the device core's own texels (for example
    // texture filling and render-target read-back).
    void ApplyColourKey(ImageLevel* level, uint32_t colourKey);
    void ResampleBox(const ImageLevel& from, int width, int height, ImageLevel* to);
    int  MipLevelCount(int width, int height, uint32_t requested);
    void BuildMipChain(std::vector<ImageLevel>* levels, int count);   // levels[0] given

    // Initialises DevIL on first use; the caller holds sys::DevilMutex().
    void StartDevil();
}
