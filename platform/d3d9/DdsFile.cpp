/*
 * Reads, checks, writes and decodes DDS texture files held as a DdsImage. On load, ReadHeader
 * checks the 128-byte header and, through ReadPixelFormat, maps the pixel format onto a
 * PixelFormat. ParseDds then cuts the surfaces out face by face and level by level, checking each
 * length against the bytes left. LoadDdsFile reads the file with ReadWholeFile and hands it to
 * LoadDdsMemory, which adds the log line. EncodeDds does the reverse once SurfacesMatch has
 * confirmed that every field agrees with the surfaces, and SaveDdsFile writes the result.
 * DecodeSurfaceToBgra expands block and float surfaces into BGRA bytes with the block decoders and
 * HalfToFloat.
 */
#include "platform/d3d9/DdsFile.h"
#include "platform/system/Log.h"
#include "platform/system/Paths.h"
#include "platform/system/RegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    // The file is the magic, a 124-byte header and the surfaces back to back.
    const size_t kHeaderBytes = 128;
    // Both sizes must match exactly when reading and are written unchanged by EncodeDds, so any
    // other value is reported as Damaged.
    const uint32_t kHeaderSize = 124;
    const uint32_t kPixelFormatSize = 32;
    // Upper bound handed to sys::ReadRegularFile, so a file over one gibibyte is refused before it
    // is parsed.
    const size_t kMaxFileBytes = size_t(1) << 30;

    // Header field offsets from the start of the file.
    const size_t kOffsetSize = 4, kOffsetFlags = 8, kOffsetHeight = 12, kOffsetWidth = 16;
    const size_t kOffsetPitch = 20, kOffsetDepth = 24, kOffsetMipCount = 28;
    // The pixel-format block runs from 76 up to 108, which is the 32 bytes of kPixelFormatSize,
    // and the caps words follow straight after it.
    const size_t kOffsetPfSize = 76, kOffsetPfFlags = 80, kOffsetFourCC = 84, kOffsetBitCount = 88;
    const size_t kOffsetRedMask = 92, kOffsetGreenMask = 96, kOffsetBlueMask = 100, kOffsetAlphaMask = 104;
    const size_t kOffsetCaps = 108, kOffsetCaps2 = 112;

    // On reading, kFlagDepth is the only header flag consulted; EncodeDds writes the rest.
    const uint32_t kFlagCaps = 0x1, kFlagHeight = 0x2, kFlagWidth = 0x4, kFlagPitch = 0x8;
    const uint32_t kFlagPixelFormat = 0x1000, kFlagMipCount = 0x20000, kFlagLinearSize = 0x80000;
    const uint32_t kFlagDepth = 0x800000;
    const uint32_t kPfAlphaPixels = 0x1, kPfFourCC = 0x4, kPfRgb = 0x40;
    const uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;
    // kCaps2AllFaces is six bits, 10 through 15, one per cube face; a cube is read only when all
    // six are set.
    const uint32_t kCaps2Cube = 0x200, kCaps2AllFaces = 0xFC00, kCaps2Volume = 0x200000;

    // Packs the characters little-endian, so the first character is the low byte, which is how
    // ReadU32 sees the four bytes in file order.
    constexpr uint32_t FourCC(char a, char b, char c, char d)
    {
        return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
               (uint32_t(uint8_t(d)) << 24);
    }

    // Float formats are named in the file by their numeric format code.
    struct FourCCFormat { uint32_t code; d3dx::PixelFormat format; };
    // Searched in both directions: ReadPixelFormat looks up by code and WritePixelFormat looks up
    // by format, and in each case the first match wins.
    const FourCCFormat kFourCCFormats[] = {
        { FourCC('D', 'X', 'T', '1'), d3dx::PixelFormat::Dxt1 },
        { FourCC('D', 'X', 'T', '3'), d3dx::PixelFormat::Dxt3 },
        { FourCC('D', 'X', 'T', '5'), d3dx::PixelFormat::Dxt5 },
        { 111, d3dx::PixelFormat::R16F },
        { 112, d3dx::PixelFormat::G16R16F },
        { 113, d3dx::PixelFormat::A16B16G16R16F },
        { 114, d3dx::PixelFormat::R32F },
        { 115, d3dx::PixelFormat::G32R32F },
        { 116, d3dx::PixelFormat::A32B32G32R32F },
    };

    // Little-endian and unchecked: the caller must ensure offset + 4 is within the buffer, which
    // ReadHeader does by requiring 128 bytes before it reads any field.
    uint32_t ReadU32(const uint8_t* bytes, size_t offset)
    {
        return uint32_t(bytes[offset]) | (uint32_t(bytes[offset + 1]) << 8) |
               (uint32_t(bytes[offset + 2]) << 16) | (uint32_t(bytes[offset + 3]) << 24);
    }

    // Overwrites bytes that must already exist; EncodeDds allocates the whole zeroed header before
    // any call.
    void WriteU32(std::vector<uint8_t>* bytes, size_t offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            (*bytes)[offset + i] = uint8_t(value >> (8 * i));
    }

    // Side of a mip level, never below 1: side 100 gives 12 at level 3, and at level 7 the shift
    // gives 0, which is clamped to 1.
    int LevelSide(int side, int level) { return std::max(1, side >> level); }

    // Accepts only a FourCC found in kFourCCFormats, or uncompressed 32-bit BGRA with the exact
    // masks; anything else is Unsupported.
    d3dx::DdsResult ReadPixelFormat(const uint8_t* bytes, d3dx::PixelFormat* format)
    {
        uint32_t flags = ReadU32(bytes, kOffsetPfFlags);
        if (flags & kPfFourCC)
        {
            uint32_t code = ReadU32(bytes, kOffsetFourCC);
            for (const FourCCFormat& entry : kFourCCFormats)
                if (entry.code == code)
                {
                    *format = entry.format;
                    return d3dx::DdsResult::Ok;
                }
            return d3dx::DdsResult::Unsupported;
        }
        // For example, 24-bit RGB or 32-bit data with the red and blue masks swapped fails this
        // test.
        bool bgra = (flags & kPfRgb) && ReadU32(bytes, kOffsetBitCount) == 32 &&
                    ReadU32(bytes, kOffsetRedMask) == 0x00FF0000u && ReadU32(bytes, kOffsetGreenMask) == 0x0000FF00u &&
                    ReadU32(bytes, kOffsetBlueMask) == 0x000000FFu;
        if (!bgra)
            return d3dx::DdsResult::Unsupported;
        // Both the flag and the exact mask are needed for A8R8G8B8; a mask without the flag still
        // gives X8R8G8B8.
        bool alpha = (flags & kPfAlphaPixels) && ReadU32(bytes, kOffsetAlphaMask) == 0xFF000000u;
        *format = alpha ? d3dx::PixelFormat::A8R8G8B8 : d3dx::PixelFormat::X8R8G8B8;
        return d3dx::DdsResult::Ok;
    }

    // Checks the header and fills the image's description, without surfaces.
    d3dx::DdsResult ReadHeader(const uint8_t* bytes, size_t size, d3dx::DdsImage* image)
    {
        // Wrong or missing magic is NotDds; a file that has the magic but is shorter than the
        // header is Damaged.
        if (size < 4 || memcmp(bytes, "DDS ", 4) != 0)
            return d3dx::DdsResult::NotDds;
        if (size < kHeaderBytes || ReadU32(bytes, kOffsetSize) != kHeaderSize ||
            ReadU32(bytes, kOffsetPfSize) != kPixelFormatSize)
            return d3dx::DdsResult::Damaged;
        uint32_t width = ReadU32(bytes, kOffsetWidth);
        uint32_t height = ReadU32(bytes, kOffsetHeight);
        if (width == 0 || height == 0)
            return d3dx::DdsResult::Damaged;
        // Sides are checked against kMaxDdsSide before the int conversions below, so those
        // conversions never overflow.
        if (width > uint32_t(d3dx::kMaxDdsSide) || height > uint32_t(d3dx::kMaxDdsSide))
            return d3dx::DdsResult::TooLarge;
        uint32_t caps2 = ReadU32(bytes, kOffsetCaps2);
        // Depth counts only when its flag is set and the depth is over 1; a depth of 1 is read as
        // a plain 2D texture.
        bool deep = (ReadU32(bytes, kOffsetFlags) & kFlagDepth) && ReadU32(bytes, kOffsetDepth) > 1;
        if ((caps2 & kCaps2Volume) || deep)
            return d3dx::DdsResult::Unsupported;
        bool cube = (caps2 & kCaps2Cube) != 0;
        // A cube with any face bit missing is refused, so a cube image always holds kCubeFaces
        // faces.
        if (cube && (caps2 & kCaps2AllFaces) != kCaps2AllFaces)
            return d3dx::DdsResult::Unsupported;
        if (cube && width != height)
            return d3dx::DdsResult::Damaged;
        // A stored count of 0 is read as 1. The limit is the full chain, so 256x64 accepts up to 9
        // levels and 10 is Damaged.
        uint32_t mipCount = std::max<uint32_t>(1, ReadU32(bytes, kOffsetMipCount));
        if (mipCount > uint32_t(d3dx::FullMipChainLength(int(width), int(height))))
            return d3dx::DdsResult::Damaged;
        // The pixel format is checked last, so a file with both bad geometry and a bad format
        // reports the geometry.
        d3dx::DdsResult result = ReadPixelFormat(bytes, &image->format);
        if (result != d3dx::DdsResult::Ok)
            return result;
        image->width = int(width);
        image->height = int(height);
        image->mipLevels = int(mipCount);
        image->isCube = cube;
        return d3dx::DdsResult::Ok;
    }

    // Widens by repeating the top bits in the low bits, so 0 stays 0 and the maxima reach 255: r =
    // 31 gives 248 | 7 and g = 63 gives 252 | 3.
    void ExpandColour565(uint32_t colour, int rgb[3])
    {
        int r = (colour >> 11) & 31, g = (colour >> 5) & 63, b = colour & 31;
        rgb[0] = (r << 3) | (r >> 2);
        rgb[1] = (g << 2) | (g >> 4);
        rgb[2] = (b << 3) | (b >> 2);
    }

    // One 4x4 colour block into 16 BGRA texels. DXT1 blocks whose first
    // colour is not above the second have three colours and transparent black.
    void DecodeColourBlock(const uint8_t* block, bool dxt1, uint8_t texels[16][4])
    {
        // The mode test below compares these raw 16-bit values, not the expanded colours.
        uint32_t c0 = block[0] | (block[1] << 8), c1 = block[2] | (block[3] << 8);
        int palette[4][4];
        ExpandColour565(c0, palette[0]);
        ExpandColour565(c1, palette[1]);
        palette[0][3] = palette[1][3] = 255;
        // DXT3 and DXT5 colour blocks always use four colours, whichever endpoint is larger.
        bool fourColours = !dxt1 || c0 > c1;
        for (int c = 0; c < 3; ++c)
        {
            if (fourColours)
            {
                // With endpoint channels 255 and 0, the two in-between entries are 170 and 85.
                palette[2][c] = (2 * palette[0][c] + palette[1][c]) / 3;
                palette[3][c] = (palette[0][c] + 2 * palette[1][c]) / 3;
            }
            else
            {
                // Three-colour mode uses the midpoint, and index 3 becomes transparent black
                // through the alpha set below.
                palette[2][c] = (palette[0][c] + palette[1][c]) / 2;
                palette[3][c] = 0;
            }
        }
        palette[2][3] = 255;
        palette[3][3] = fourColours ? 255 : 0;
        // Two bits per texel, texel 0 in the lowest bits, row by row: DecodeBlocks places texel i
        // at column i & 3 and row i / 4.
        uint32_t indices = ReadU32(block, 4);
        for (int i = 0; i < 16; ++i)
        {
            const int* colour = palette[(indices >> (2 * i)) & 3];
            // The palette holds R, G, B, A, and the output order is B, G, R, A.
            texels[i][0] = uint8_t(colour[2]);
            texels[i][1] = uint8_t(colour[1]);
            texels[i][2] = uint8_t(colour[0]);
            texels[i][3] = uint8_t(colour[3]);
        }
    }

    void DecodeExplicitAlpha(const uint8_t* block, uint8_t texels[16][4])
    {
        for (int i = 0; i < 16; ++i)
        {
            // Two texels per byte, the even texel in the low nibble; multiplying by 17 spreads
            // 0..15 over 0..255, so 8 becomes 136 and 15 becomes 255.
            int nibble = (block[i / 2] >> ((i & 1) * 4)) & 15;
            texels[i][3] = uint8_t(nibble * 17);
        }
    }

    void DecodeInterpolatedAlpha(const uint8_t* block, uint8_t texels[16][4])
    {
        int a0 = block[0], a1 = block[1];
        int alphas[8] = { a0, a1 };
        // When a0 > a1 there are six interpolated steps, e.g. alphas[2] = (6 * a0 + a1) / 7.
        // Otherwise there are four steps plus fixed 0 and 255.
        if (a0 > a1)
            for (int k = 2; k < 8; ++k)
                alphas[k] = ((8 - k) * a0 + (k - 1) * a1) / 7;
        else
        {
            for (int k = 2; k < 6; ++k)
                alphas[k] = ((6 - k) * a0 + (k - 1) * a1) / 5;
            alphas[6] = 0;
            alphas[7] = 255;
        }
        // The six index bytes form 48 bits of 3-bit indices, texel 0 lowest.
        uint64_t bits = 0;
        for (int i = 0; i < 6; ++i)
            bits |= uint64_t(block[2 + i]) << (8 * i);
        for (int i = 0; i < 16; ++i)
            texels[i][3] = uint8_t(alphas[(bits >> (3 * i)) & 7]);
    }

    void DecodeBlocks(d3dx::PixelFormat format, const d3dx::DdsSurface& surface, uint8_t* out)
    {
        // A DXT1 block is 8 colour bytes. DXT3 and DXT5 blocks are 16: 8 alpha bytes first, then 8
        // colour bytes.
        int blockBytes = format == d3dx::PixelFormat::Dxt1 ? 8 : 16;
        // Partial blocks round up: width 6 needs 2 blocks, and the texels past the edge are
        // dropped by the bounds test below.
        int blocksWide = (surface.width + 3) / 4, blocksHigh = (surface.height + 3) / 4;
        const uint8_t* block = surface.data.data();
        for (int by = 0; by < blocksHigh; ++by)
            for (int bx = 0; bx < blocksWide; ++bx, block += blockBytes)
            {
                uint8_t texels[16][4];
                if (format == d3dx::PixelFormat::Dxt1)
                    DecodeColourBlock(block, true, texels);
                else
                {
                    // The colour pass writes opaque alpha, and the alpha pass that follows
                    // replaces it, so the order of these calls matters.
                    DecodeColourBlock(block + 8, false, texels);
                    if (format == d3dx::PixelFormat::Dxt3)
                        DecodeExplicitAlpha(block, texels);
                    else
                        DecodeInterpolatedAlpha(block, texels);
                }
                for (int i = 0; i < 16; ++i)
                {
                    int x = bx * 4 + (i & 3), y = by * 4 + i / 4;
                    if (x < surface.width && y < surface.height)
                        memcpy(out + (size_t(y) * surface.width + x) * 4, texels[i], 4);
                }
            }
    }

    // Clamps to 0..1 and rounds to nearest: 0.5 gives 127.5 + 0.5, which is 128.
    uint8_t UnitToByte(float value)
    {
        if (!(value > 0.0f))   // also NaN
            return 0;
        if (value >= 1.0f)
            return 255;
        return uint8_t(value * 255.0f + 0.5f);
    }

    // Reads channel c of one texel as a little-endian half (2 bytes each) or float (4 bytes each).
    float ReadChannel(const uint8_t* texel, int channel, bool half)
    {
        if (half)
            return d3dx::HalfToFloat(uint16_t(texel[channel * 2] | (texel[channel * 2 + 1] << 8)));
        uint32_t bits = ReadU32(texel, size_t(channel) * 4);
        float value;
        memcpy(&value, &bits, sizeof(value));
        return value;
    }

    // Float texels keep R, G, B, A in that order; channels a format lacks read as 1.
    void DecodeFloats(d3dx::PixelFormat format, const d3dx::DdsSurface& surface, uint8_t* out)
    {
        // The channel count comes from the stride: G16R16F is 4 / 2 = 2 and A32B32G32R32F is 16 /
        // 4 = 4.
        bool half = format == d3dx::PixelFormat::R16F || format == d3dx::PixelFormat::G16R16F ||
                    format == d3dx::PixelFormat::A16B16G16R16F;
        int stride = d3dx::BytesPerTexel(format);
        int channels = stride / (half ? 2 : 4);
        size_t count = size_t(surface.width) * surface.height;
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* texel = surface.data.data() + i * stride;
            // An R16F texel of 0.25 therefore becomes B, G, R, A = 255, 255, 64, 255.
            float rgba[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
            for (int c = 0; c < channels; ++c)
                rgba[c] = ReadChannel(texel, c, half);
            out[i * 4 + 0] = UnitToByte(rgba[2]);
            out[i * 4 + 1] = UnitToByte(rgba[1]);
            out[i * 4 + 2] = UnitToByte(rgba[0]);
            out[i * 4 + 3] = UnitToByte(rgba[3]);
        }
    }

    // Applies the same limits as ReadHeader and the same layout as ParseDds, so only images that
    // describe their surfaces are encoded.
    bool SurfacesMatch(const d3dx::DdsImage& image)
    {
        // The surface count is checked before the loop, so every Surface(face, level) index below
        // is in range.
        if (image.width <= 0 || image.height <= 0 || image.width > d3dx::kMaxDdsSide ||
            image.height > d3dx::kMaxDdsSide || image.mipLevels < 1 ||
            image.mipLevels > d3dx::FullMipChainLength(image.width, image.height) ||
            (image.isCube && image.width != image.height) ||
            image.surfaces.size() != size_t(image.FaceCount()) * image.mipLevels)
            return false;
        for (int face = 0; face < image.FaceCount(); ++face)
            for (int level = 0; level < image.mipLevels; ++level)
            {
                const d3dx::DdsSurface& surface = image.Surface(face, level);
                if (surface.width != LevelSide(image.width, level) || surface.height != LevelSide(image.height, level) ||
                    surface.data.size() != d3dx::SurfaceBytes(image.format, surface.width, surface.height))
                    return false;
            }
        return true;
    }

    // Formats in kFourCCFormats are written as their code; any other format gets the 32-bit BGRA
    // masks, and EncodeDds lets only A8R8G8B8 and X8R8G8B8 reach that path.
    void WritePixelFormat(d3dx::PixelFormat format, std::vector<uint8_t>* bytes)
    {
        WriteU32(bytes, kOffsetPfSize, kPixelFormatSize);
        for (const FourCCFormat& entry : kFourCCFormats)
            if (entry.format == format)
            {
                WriteU32(bytes, kOffsetPfFlags, kPfFourCC);
                WriteU32(bytes, kOffsetFourCC, entry.code);
                return;
            }
        bool alpha = format == d3dx::PixelFormat::A8R8G8B8;
        WriteU32(bytes, kOffsetPfFlags, kPfRgb | (alpha ? kPfAlphaPixels : 0));
        WriteU32(bytes, kOffsetBitCount, 32);
        WriteU32(bytes, kOffsetRedMask, 0x00FF0000u);
        WriteU32(bytes, kOffsetGreenMask, 0x0000FF00u);
        WriteU32(bytes, kOffsetBlueMask, 0x000000FFu);
        WriteU32(bytes, kOffsetAlphaMask, alpha ? 0xFF000000u : 0);
    }

    // A missing file fails without logging here; any other refusal logs its reason, and
    // LoadDdsFile then logs its own line either way.
    bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes)
    {
        sys::RegularFile status = sys::ReadRegularFile(path, kMaxFileBytes, bytes);
        if (status != sys::RegularFile::Ok && status != sys::RegularFile::Missing)
            sys::LogError("DdsFile::[Refusing '%s': %s]", path, sys::RegularFileRefusal(status));
        return status == sys::RegularFile::Ok;
    }
}

// Returns static strings; a value outside the enum gives "unknown error".
const char* d3dx::DdsResultText(DdsResult result)
{
    switch (result)
    {
    case DdsResult::Ok:          return "no error";
    case DdsResult::CannotOpen:  return "cannot open the file";
    case DdsResult::NotDds:      return "not a DDS file";
    case DdsResult::Damaged:     return "damaged header or data";
    case DdsResult::Unsupported: return "unsupported format or layout";
    case DdsResult::TooLarge:    return "image too large";
    }
    return "unknown error";
}

const char* d3dx::PixelFormatName(PixelFormat format)
{
    switch (format)
    {
    case PixelFormat::Unknown:       return "Unknown";
    case PixelFormat::A8R8G8B8:      return "A8R8G8B8";
    case PixelFormat::X8R8G8B8:      return "X8R8G8B8";
    case PixelFormat::R8G8B8:        return "R8G8B8";
    case PixelFormat::L8:            return "L8";
    case PixelFormat::Dxt1:          return "DXT1";
    case PixelFormat::Dxt3:          return "DXT3";
    case PixelFormat::Dxt5:          return "DXT5";
    case PixelFormat::R16F:          return "R16F";
    case PixelFormat::G16R16F:       return "G16R16F";
    case PixelFormat::A16B16G16R16F: return "A16B16G16R16F";
    case PixelFormat::R32F:          return "R32F";
    case PixelFormat::G32R32F:       return "G32R32F";
    case PixelFormat::A32B32G32R32F: return "A32B32G32R32F";
    }
    return "Unknown";
}

bool d3dx::IsCompressed(PixelFormat format)
{
    return format == PixelFormat::Dxt1 || format == PixelFormat::Dxt3 || format == PixelFormat::Dxt5;
}

// Block formats and Unknown give 0, which DecodeSurfaceToBgra uses to refuse formats it does not
// know.
int d3dx::BytesPerTexel(PixelFormat format)
{
    switch (format)
    {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
    case PixelFormat::G16R16F:
    case PixelFormat::R32F:          return 4;
    case PixelFormat::R8G8B8:        return 3;
    case PixelFormat::L8:            return 1;
    case PixelFormat::R16F:          return 2;
    case PixelFormat::A16B16G16R16F:
    case PixelFormat::G32R32F:       return 8;
    case PixelFormat::A32B32G32R32F: return 16;
    default:                         return 0;
    }
}

// Block formats round each side up to whole 4x4 blocks, so a 5x3 DXT1 level is 2 x 1 x 8 = 16
// bytes; a 4x2 A16B16G16R16F level is 4 x 2 x 8 = 64.
size_t d3dx::SurfaceBytes(PixelFormat format, int width, int height)
{
    if (IsCompressed(format))
    {
        size_t blocks = size_t(std::max(1, (width + 3) / 4)) * size_t(std::max(1, (height + 3) / 4));
        return blocks * (format == PixelFormat::Dxt1 ? 8 : 16);
    }
    return size_t(width) * size_t(height) * size_t(BytesPerTexel(format));
}

// Counts halvings of the larger side down to 1: 256x64 gives 9, and 1x1 gives 1.
int d3dx::FullMipChainLength(int width, int height)
{
    int side = std::max(width, height), levels = 1;
    while (side > 1)
    {
        side >>= 1;
        ++levels;
    }
    return levels;
}

bool d3dx::LooksLikeDds(const void* data, size_t size)
{
    return data && size >= 4 && memcmp(data, "DDS ", 4) == 0;
}

// The output is cleared first and is filled only by the final move, so on any failure the caller
// is left with an empty image.
d3dx::DdsResult d3dx::ParseDds(const void* data, size_t size, DdsImage* image)
{
    *image = DdsImage();
    if (!data)
        return DdsResult::NotDds;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    DdsImage parsed;
    DdsResult result = ReadHeader(bytes, size, &parsed);
    if (result != DdsResult::Ok)
        return result;
    // Every surface is checked against what is left of the file before it is copied.
    size_t offset = kHeaderBytes;
    // Surfaces are stored face-major, matching the Surface(face, level) index and the order of the
    // data in the file.
    parsed.surfaces.resize(size_t(parsed.FaceCount()) * parsed.mipLevels);
    for (int face = 0; face < parsed.FaceCount(); ++face)
        for (int level = 0; level < parsed.mipLevels; ++level)
        {
            DdsSurface& surface = parsed.Surface(face, level);
            surface.width = LevelSide(parsed.width, level);
            surface.height = LevelSide(parsed.height, level);
            size_t length = SurfaceBytes(parsed.format, surface.width, surface.height);
            // offset never exceeds size, because it starts at 128 (already checked) and grows only
            // by lengths that fit, so the subtraction cannot wrap. Bytes after the last surface
            // are ignored.
            if (length > size - offset)
                return DdsResult::Damaged;
            surface.data.assign(bytes + offset, bytes + offset + length);
            offset += length;
        }
    *image = std::move(parsed);
    return DdsResult::Ok;
}

// A null name is logged as an empty string.
d3dx::DdsResult d3dx::LoadDdsMemory(const void* data, size_t size, const char* name, DdsImage* image)
{
    DdsResult result = ParseDds(data, size, image);
    if (result != DdsResult::Ok)
        sys::LogError("DdsFile::[Unable to load '%s': %s]", name ? name : "", DdsResultText(result));
    return result;
}

// The image is cleared here too, so a caller that gets CannotOpen also sees an empty image.
d3dx::DdsResult d3dx::LoadDdsFile(const char* path, DdsImage* image)
{
    *image = DdsImage();
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes))
    {
        sys::LogError("DdsFile::[Unable to load '%s': %s]", path, DdsResultText(DdsResult::CannotOpen));
        return DdsResult::CannotOpen;
    }
    return LoadDdsMemory(bytes.data(), bytes.size(), path, image);
}

bool d3dx::EncodeDds(const DdsImage& image, std::vector<uint8_t>* bytes)
{
    // The formats that can be encoded are the ones ReadPixelFormat can read back; R8G8B8, L8 and
    // Unknown are refused.
    bool encodable = IsCompressed(image.format) || image.format == PixelFormat::A8R8G8B8 ||
                     image.format == PixelFormat::X8R8G8B8 || image.format == PixelFormat::R16F ||
                     image.format == PixelFormat::G16R16F || image.format == PixelFormat::A16B16G16R16F ||
                     image.format == PixelFormat::R32F || image.format == PixelFormat::G32R32F ||
                     image.format == PixelFormat::A32B32G32R32F;
    if (!encodable || !SurfacesMatch(image))
        return false;
    // The header starts zeroed, so any field not written below, such as depth, is 0.
    std::vector<uint8_t> out(kHeaderBytes, 0);
    memcpy(out.data(), "DDS ", 4);
    bool compressed = IsCompressed(image.format);
    uint32_t flags = kFlagCaps | kFlagHeight | kFlagWidth | kFlagPixelFormat |
                     (compressed ? kFlagLinearSize : kFlagPitch) | (image.mipLevels > 1 ? kFlagMipCount : 0);
    WriteU32(&out, kOffsetSize, kHeaderSize);
    WriteU32(&out, kOffsetFlags, flags);
    WriteU32(&out, kOffsetHeight, uint32_t(image.height));
    WriteU32(&out, kOffsetWidth, uint32_t(image.width));
    // Compressed files store the size of the top level, e.g. 256x256 DXT1 is 64 x 64 x 8 = 32768.
    // Other formats store the row size, e.g. 256 A8R8G8B8 texels make 1024.
    WriteU32(&out, kOffsetPitch, compressed ? uint32_t(SurfaceBytes(image.format, image.width, image.height))
                                            : uint32_t(image.width * BytesPerTexel(image.format)));
    WriteU32(&out, kOffsetMipCount, uint32_t(image.mipLevels));
    WritePixelFormat(image.format, &out);
    bool complex = image.mipLevels > 1 || image.isCube;
    WriteU32(&out, kOffsetCaps, kCapsTexture | (complex ? kCapsComplex : 0) | (image.mipLevels > 1 ? kCapsMipMap : 0));
    WriteU32(&out, kOffsetCaps2, image.isCube ? kCaps2Cube | kCaps2AllFaces : 0);
    // Surfaces are appended in vector order, which is the face-major layout that SurfacesMatch
    // checked.
    for (const DdsSurface& surface : image.surfaces)
        out.insert(out.end(), surface.data.begin(), surface.data.end());
    *bytes = std::move(out);
    return true;
}

bool d3dx::SaveDdsFile(const char* path, const DdsImage& image)
{
    std::vector<uint8_t> bytes;
    // EncodeDds fails only on an unencodable format or fields that do not match the surfaces, so
    // that is what the message reports.
    if (!EncodeDds(image, &bytes))
    {
        sys::LogError("DdsFile::[Unable to save '%s': the image does not describe its surfaces]", path);
        return false;
    }
    FILE* file = sys::OpenFile(path, "wb");
    if (!file)
    {
        sys::LogError("DdsFile::[Unable to save '%s': cannot create the file]", path);
        return false;
    }
    // fclose runs even after a short write, and its result also counts, because buffered data can
    // fail to write when the file is closed.
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = fclose(file) == 0 && written;
    if (!written)
        sys::LogError("DdsFile::[Unable to save '%s': write failed]", path);
    return written;
}

bool d3dx::DecodeSurfaceToBgra(PixelFormat format, const DdsSurface& surface, std::vector<uint8_t>* bgra)
{
    // Accepts block formats and every format with a texel size except R8G8B8 and L8; Unknown fails
    // through its texel size of 0.
    bool known = IsCompressed(format) || (BytesPerTexel(format) > 0 && format != PixelFormat::R8G8B8 &&
                                          format != PixelFormat::L8);
    // The exact-size check is what keeps the decoders below inside surface.data.
    if (!known || surface.width <= 0 || surface.height <= 0 || surface.width > kMaxDdsSide ||
        surface.height > kMaxDdsSide || surface.data.size() != SurfaceBytes(format, surface.width, surface.height))
        return false;
    bgra->assign(size_t(surface.width) * surface.height * 4, 0);
    if (IsCompressed(format))
        DecodeBlocks(format, surface, bgra->data());
    else if (format == PixelFormat::A8R8G8B8 || format == PixelFormat::X8R8G8B8)
    {
        // A8R8G8B8 data already has the BGRA byte order, so it is copied as is; X8R8G8B8 then has
        // its unused byte forced to 255.
        memcpy(bgra->data(), surface.data.data(), bgra->size());
        if (format == PixelFormat::X8R8G8B8)
            for (size_t i = 3; i < bgra->size(); i += 4)
                (*bgra)[i] = 255;
    }
    else
        DecodeFloats(format, surface, bgra->data());
    return true;
}

float d3dx::HalfToFloat(uint16_t half)
{
    uint32_t sign = uint32_t(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    // Exponent 0 covers zero and subnormals, valued at mantissa x 2^-24, so mantissa 1 gives
    // 2^-24; the sign test keeps negative zero.
    if (exponent == 0)
    {
        float value = std::ldexp(float(mantissa), -24);
        return sign ? -value : value;
    }
    // Exponent 31 maps to the float infinity or NaN. Otherwise the exponent is rebiased by 112
    // (127 - 15), so 0x3C00 has exponent 15, becomes 127, and reads as 1.0.
    uint32_t bits = exponent == 31 ? (sign | 0x7F800000u | (mantissa << 13))
                                   : (sign | ((exponent + 112) << 23) | (mantissa << 13));
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

uint16_t d3dx::FloatToHalf(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    uint16_t sign = uint16_t((bits >> 16) & 0x8000u);
    int exponent = int((bits >> 23) & 0xFF);
    uint32_t mantissa = bits & 0x7FFFFFu;
    // A nonzero float mantissa sets a half mantissa bit, so NaN stays NaN instead of turning into
    // infinity.
    if (exponent == 255)
        return uint16_t(sign | 0x7C00u | (mantissa ? 0x200u : 0));
    int halfExponent = exponent - 127 + 15;
    // Values too large for a half become signed infinity; for example 65536.0f gives halfExponent
    // 31.
    if (halfExponent >= 31)
        return uint16_t(sign | 0x7C00u);
    if (halfExponent <= 0)
    {
        // Values below half the smallest subnormal become signed zero.
        if (halfExponent < -10)
            return sign;
        // Too small for a normal half: shift in the hidden bit and round to nearest even.
        mantissa |= 0x800000u;
        // The shift puts the value on the subnormal grid: 2^-15 has halfExponent 0, shift 14, and
        // 0x800000 >> 14 = 0x200, which is 512 x 2^-24.
        int shift = 14 - halfExponent;
        uint32_t result = mantissa >> shift;
        uint32_t rest = mantissa & ((1u << shift) - 1), halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (result & 1)))
            ++result;
        return uint16_t(sign | result);
    }
    uint32_t result = mantissa >> 13, rest = mantissa & 0x1FFFu;
    // Rounds half to even on the 13 dropped bits. A carry into bit 10 moves to the next exponent:
    // 65520.0f rounds 0x3FF up to 0x400 at exponent 30, which overflows to infinity.
    if (rest > 0x1000u || (rest == 0x1000u && (result & 1)))
    {
        ++result;
        if (result == 0x400u)
        {
            result = 0;
            if (++halfExponent >= 31)
                return uint16_t(sign | 0x7C00u);
        }
    }
    return uint16_t(sign | (uint32_t(halfExponent) << 10) | result);
}
