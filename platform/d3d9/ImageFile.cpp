/*
 * Reads the header of an image held in memory to learn its type, size and texel format, then
 * decodes it to BGRA levels and shapes them as the caller asks. ReadImageInfo sniffs the type from
 * the leading bytes and runs that format's header check against the buffer length and the side and
 * texel limits. DecodeImage relies on that check before it hands the bytes to the DDS decoder, the
 * bitmap reader or DevIL, then applies the colour key to every level, and only then resizes the
 * top level and trims or rebuilds the mip chain. The file-reading and Load functions wrap these
 * steps with logging. Every DevIL call happens inside DecodeWithDevil while sys::DevilMutex() is
 * held, and StartDevil runs first there.
 */
#include "platform/d3d9/ImageFile.h"
#include "platform/d3d9/BmpFile.h"
#include "platform/system/DevilLock.h"
#include "platform/system/Log.h"
#include "platform/system/Paths.h"
#include "platform/system/RegularFile.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    // The D3DX default markers for a requested side or level count; FromFile and MipLevelCount
    // treat them as the file's value or the full chain.
    const uint32_t kD3DXDefault = 0xFFFFFFFFu;
    const uint32_t kD3DXDefaultNonPow2 = 0xFFFFFFFEu;

    // Little-endian 16-bit read, which is how TGA headers store their fields; the Big forms read
    // the big-endian fields of PNG and JPEG.
    uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
    uint32_t BigU16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
    uint32_t BigU32(const uint8_t* p) { return (BigU16(p) << 16) | BigU16(p + 2); }

    // Takes 64-bit sides, so a PNG's 32-bit fields and any 16-bit field pass in without wrapping.
    // Zero or negative is Damaged; 16384 x 8192 passes the side limit but its product exceeds
    // kMaxImageTexels, so it is TooLarge.
    d3dx::ImageResult CheckSides(int64_t width, int64_t height)
    {
        if (width <= 0 || height <= 0)
            return d3dx::ImageResult::Damaged;
        if (width > d3dx::kMaxImageSide || height > d3dx::kMaxImageSide ||
            uint64_t(width) * uint64_t(height) > d3dx::kMaxImageTexels)
            return d3dx::ImageResult::TooLarge;
        return d3dx::ImageResult::Ok;
    }

    // ParseBmp does the bounds checking; the format is A8R8G8B8 when the layout has a nonzero
    // alpha mask, otherwise X8R8G8B8 for 32-bit files and R8G8B8 for the rest.
    d3dx::ImageResult ReadBmpInfo(const uint8_t* b, size_t size, d3dx::ImageInfo* info)
    {
        d3dx::BmpLayout layout;
        d3dx::ImageResult result = d3dx::ParseBmp(b, size, &layout);
        if (result != d3dx::ImageResult::Ok)
            return result;
        info->width = layout.width;
        info->height = layout.height;
        info->format = layout.masks[3] ? d3dx::PixelFormat::A8R8G8B8
                     : layout.bits == 32 ? d3dx::PixelFormat::X8R8G8B8
                                         : d3dx::PixelFormat::R8G8B8;
        return d3dx::ImageResult::Ok;
    }

    d3dx::ImageResult ReadTgaInfo(const uint8_t* b, size_t size, d3dx::ImageInfo* info)
    {
        if (size < 18)
            return d3dx::ImageResult::UnknownFormat;
        // Fields of the fixed 18-byte TGA header: image ID length, colour-map type, image type,
        // colour-map length and entry size; width, height, bits per texel and descriptor follow at
        // bytes 12 to 17.
        uint32_t idLength = b[0], mapType = b[1], type = b[2], mapLength = U16(b + 5), mapBits = b[7];
        uint32_t bits = b[16];
        // Types 1 and 9 are colour-mapped, 3 and 11 greyscale, 2 and 10 true-colour; the second of
        // each pair is run-length encoded, which is why type >= 9 selects the packet size check
        // below.
        bool mapped = type == 1 || type == 9, grey = type == 3 || type == 11;
        bool typeKnown = mapped || grey || type == 2 || type == 10;
        bool bitsKnown = mapped ? bits == 8 : grey ? (bits == 8 || bits == 16)
                                                    : (bits == 15 || bits == 16 || bits == 24 || bits == 32);
        // A colour map must be present exactly when the image type is mapped.
        bool mapKnown = mapType == 0 ? !mapped
                                     : mapType == 1 && (mapBits == 15 || mapBits == 16 || mapBits == 24 || mapBits == 32);
        // Without a magic number, a header that is not plausible is not a TGA at all.
        if (!typeKnown || !bitsKnown || !mapKnown)
            return d3dx::ImageResult::UnknownFormat;
        // DevIL's 15- and 16-bit paths hand back fewer texels than they
        // report; the game's files are 8, 24 and 32 bits.
        if (bits == 15 || bits == 16 || (mapType == 1 && mapBits < 24))
            return d3dx::ImageResult::Unsupported;
        // The 16-bit sides are at most 65535, so only a zero side or the limits can fail here.
        d3dx::ImageResult sides = CheckSides(U16(b + 12), U16(b + 14));
        if (sides != d3dx::ImageResult::Ok)
            return sides;
        // headerEnd skips the ID field and any colour map; a map of 256 entries of 24 bits adds
        // 768 bytes.
        uint64_t texels = uint64_t(U16(b + 12)) * U16(b + 14), texelBytes = (bits + 7) / 8;
        uint64_t headerEnd = 18 + idLength + (mapType ? uint64_t(mapLength) * ((mapBits + 7) / 8) : 0);
        if (headerEnd > size)
            return d3dx::ImageResult::Damaged;
        uint64_t rest = size - headerEnd;
        // A run-length packet is a count byte and one texel, and covers at most 128 texels.
        bool fits = type >= 9 ? texels <= rest / (1 + texelBytes) * 128 + 128 : texels * texelBytes <= rest;
        if (!fits)
            return d3dx::ImageResult::Damaged;
        info->width = int(U16(b + 12));
        info->height = int(U16(b + 14));
        // The low four descriptor bits count alpha bits per texel, so any nonzero value marks
        // alpha even on a 24-bit file.
        bool alpha = bits == 32 || (b[17] & 15) != 0 || (mapped && mapBits == 32);
        info->format = alpha ? d3dx::PixelFormat::A8R8G8B8 : grey ? d3dx::PixelFormat::L8 : d3dx::PixelFormat::R8G8B8;
        return d3dx::ImageResult::Ok;
    }

    d3dx::ImageResult ReadPngInfo(const uint8_t* b, size_t size, d3dx::ImageInfo* info)
    {
        // The IHDR chunk must follow the 8-byte signature directly with its length of 13; width
        // and height are its first two big-endian words, and the colour type is byte 25.
        if (size < 33 || BigU32(b + 8) != 13 || memcmp(b + 12, "IHDR", 4) != 0)
            return d3dx::ImageResult::Damaged;
        uint32_t width = BigU32(b + 16), height = BigU32(b + 20), colourType = b[25];
        d3dx::ImageResult sides = CheckSides(width, height);
        if (sides != d3dx::ImageResult::Ok)
            return sides;
        info->width = int(width);
        info->height = int(height);
        // Colour types 4 and 6 carry alpha and 0 is plain greyscale; palette and RGB types become
        // R8G8B8.
        info->format = colourType == 4 || colourType == 6 ? d3dx::PixelFormat::A8R8G8B8
                     : colourType == 0                    ? d3dx::PixelFormat::L8
                                                          : d3dx::PixelFormat::R8G8B8;
        return d3dx::ImageResult::Ok;
    }

    // Walks the markers up to the frame header, which holds the size.
    d3dx::ImageResult ReadJpegInfo(const uint8_t* b, size_t size, d3dx::ImageInfo* info)
    {
        // Starts after the two-byte start-of-image marker that SniffType already matched.
        size_t at = 2;
        while (at + 4 <= size)
        {
            if (b[at] != 0xFF)
                return d3dx::ImageResult::Damaged;
            uint8_t marker = b[at + 1];
            // Repeated 0xFF bytes are fill before a marker and are skipped one at a time.
            if (marker == 0xFF)
            {
                ++at;
                continue;
            }
            // These markers stand alone with no length field, so only their two bytes are skipped.
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            {
                at += 2;
                continue;
            }
            // Reaching end of image or start of scan before any frame header leaves no size to
            // read.
            if (marker == 0xD9 || marker == 0xDA)
                return d3dx::ImageResult::Damaged;
            size_t length = BigU16(b + at + 2);
            // Start-of-frame markers run from 0xC0 to 0xCF apart from these three, which the JPEG
            // standard assigns to other uses.
            bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            // A frame header needs its precision byte, height, width and component count, so at +
            // 10 bytes must lie inside the buffer.
            if (length < 2 || (frame && (length < 8 || at + 10 > size)))
                return d3dx::ImageResult::Damaged;
            if (frame)
            {
                // The frame stores height before width, at at + 5 and at + 7.
                d3dx::ImageResult sides = CheckSides(BigU16(b + at + 7), BigU16(b + at + 5));
                if (sides != d3dx::ImageResult::Ok)
                    return sides;
                info->width = int(BigU16(b + at + 7));
                info->height = int(BigU16(b + at + 5));
                // One component is greyscale; any other count is reported as R8G8B8.
                info->format = b[at + 9] == 1 ? d3dx::PixelFormat::L8 : d3dx::PixelFormat::R8G8B8;
                return d3dx::ImageResult::Ok;
            }
            // The length counts itself but not the marker, so the next marker begins 2 + length
            // bytes on.
            at += 2 + length;
        }
        return d3dx::ImageResult::Damaged;
    }

    // Maps the DDS reader's result onto ImageResult, reporting every other failure as Damaged; on
    // Ok the mip count and cube flag come from the file.
    d3dx::ImageResult ReadDdsInfo(const void* data, size_t size, d3dx::ImageInfo* info)
    {
        d3dx::DdsImage dds;
        d3dx::DdsResult result = d3dx::ParseDds(data, size, &dds);
        switch (result)
        {
        case d3dx::DdsResult::Ok:          break;
        case d3dx::DdsResult::TooLarge:    return d3dx::ImageResult::TooLarge;
        case d3dx::DdsResult::Unsupported: return d3dx::ImageResult::Unsupported;
        default:                           return d3dx::ImageResult::Damaged;
        }
        info->width = dds.width;
        info->height = dds.height;
        info->mipLevels = dds.mipLevels;
        info->isCube = dds.isCube;
        info->format = dds.format;
        return d3dx::ImageResult::Ok;
    }

    // DDS, PNG, JPEG and BMP have magic bytes and are tested in that order; anything else is
    // assumed to be TGA.
    d3dx::ImageFileType SniffType(const uint8_t* b, size_t size)
    {
        static const uint8_t kPngSignature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
        if (d3dx::LooksLikeDds(b, size))
            return d3dx::ImageFileType::Dds;
        if (size >= 8 && memcmp(b, kPngSignature, 8) == 0)
            return d3dx::ImageFileType::Png;
        if (size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
            return d3dx::ImageFileType::Jpeg;
        if (size >= 2 && b[0] == 'B' && b[1] == 'M')
            return d3dx::ImageFileType::Bmp;
        return d3dx::ImageFileType::Tga;   // confirmed or refused by its header check
    }

    // Copies DevIL's current image as BGRA rows, top row first.
    // DevIL's converters do not always produce what they report on damaged
    // input, so the result is checked before a byte of it is read.
    bool BoundImageIs(int width, int height, bool bgra)
    {
        // Called with bgra false before conversion, so a decode whose size disagrees with the
        // header is refused; with bgra true it also requires 4-byte BGRA texels and at least width
        // * height * 4 bytes of data.
        size_t bytes = size_t(width) * height * 4;
        return ilGetInteger(IL_IMAGE_WIDTH) == width && ilGetInteger(IL_IMAGE_HEIGHT) == height &&
               ilGetInteger(IL_IMAGE_DEPTH) == 1 &&
               (!bgra || (ilGetInteger(IL_IMAGE_FORMAT) == IL_BGRA && ilGetInteger(IL_IMAGE_TYPE) == IL_UNSIGNED_BYTE &&
                          ilGetInteger(IL_IMAGE_BPP) == 4 && ilGetInteger(IL_IMAGE_SIZE_OF_DATA) >= 0 &&
                          size_t(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) >= bytes));
    }

    bool CopyBoundImage(int width, int height, d3dx::ImageLevel* level)
    {
        if (!BoundImageIs(width, height, false) || !ilConvertImage(IL_BGRA, IL_UNSIGNED_BYTE) ||
            !BoundImageIs(width, height, true))
            return false;
        const uint8_t* data = ilGetData();
        if (!data)
            return false;
        size_t pitch = size_t(width) * 4;
        // DevIL may keep rows bottom-up; with height 4, destination row 0 then copies source row
        // 3.
        bool upsideDown = ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT;
        level->width = width;
        level->height = height;
        level->texels.resize(pitch * height);
        for (int y = 0; y < height; ++y)
        {
            int from = upsideDown ? height - 1 - y : y;
            memcpy(level->texels.data() + pitch * y, data + pitch * from, pitch);
        }
        return true;
    }

    ILenum DevilType(d3dx::ImageFileType type)
    {
        switch (type)
        {
        case d3dx::ImageFileType::Tga:  return IL_TGA;
        case d3dx::ImageFileType::Png:  return IL_PNG;
        case d3dx::ImageFileType::Jpeg: return IL_JPG;
        default:                        return IL_TYPE_UNKNOWN;
        }
    }

    bool DecodeWithDevil(const void* data, size_t size, const d3dx::ImageInfo& info, d3dx::ImageLevel* level)
    {
        // Holds the DevIL lock for the whole load, since DevIL's bound image and error stack are
        // shared state.
        std::lock_guard<std::mutex> lock(sys::DevilMutex());
        d3dx::StartDevil();
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        // Texels are copied only if DevIL accepted the bytes; the image is unbound and deleted
        // whichever way this goes.
        bool decoded = ilLoadL(DevilType(info.fileType), data, ILuint(size)) &&
                       CopyBoundImage(info.width, info.height, level);
        ilBindImage(0);
        ilDeleteImages(1, &image);
        // Drains DevIL's error stack so a later caller does not read this load's errors.
        while (ilGetError() != IL_NO_ERROR)
        {
        }
        return decoded;
    }

    // Bitmaps are ours; the other formats are the image library's.
    bool DecodeFlat(const void* data, size_t size, const d3dx::ImageInfo& info, d3dx::ImageLevel* level)
    {
        if (info.fileType != d3dx::ImageFileType::Bmp)
            return DecodeWithDevil(data, size, info, level);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        d3dx::BmpLayout layout;
        // ParseBmp runs again because ReadImageInfo keeps only the info, not the layout.
        return d3dx::ParseBmp(bytes, size, &layout) == d3dx::ImageResult::Ok &&
               d3dx::DecodeBmp(bytes, size, layout, level);
    }

    // The first face of a DDS, with every level the file holds.
    d3dx::ImageResult DecodeDds(const void* data, size_t size, std::vector<d3dx::ImageLevel>* levels)
    {
        d3dx::DdsImage dds;
        if (d3dx::ParseDds(data, size, &dds) != d3dx::DdsResult::Ok)
            return d3dx::ImageResult::Damaged;
        // Only face 0 is decoded; a level whose format cannot become BGRA makes the whole decode
        // Unsupported.
        for (int level = 0; level < dds.mipLevels; ++level)
        {
            const d3dx::DdsSurface& surface = dds.Surface(0, level);
            d3dx::ImageLevel decoded;
            decoded.width = surface.width;
            decoded.height = surface.height;
            if (!d3dx::DecodeSurfaceToBgra(dds.format, surface, &decoded.texels))
                return d3dx::ImageResult::Unsupported;
            levels->push_back(std::move(decoded));
        }
        return d3dx::ImageResult::Ok;
    }

    // 0, D3DX_DEFAULT and the non-power-of-two default all mean the file's side, with no rounding.
    bool FromFile(uint32_t side) { return side == 0 || side == kD3DXDefault || side == kD3DXDefaultNonPow2; }

    // The top level at the size asked for, then the chain below it.
    void ShapeLevels(const d3dx::DecodeOptions& options, std::vector<d3dx::ImageLevel>* levels)
    {
        // levels must be non-empty; DecodeImage calls this only after a successful decode.
        const d3dx::ImageLevel& top = levels->front();
        int width = FromFile(options.width) ? top.width : int(options.width);
        int height = FromFile(options.height) ? top.height : int(options.height);
        int fileLevels = int(levels->size());
        // kMipLevelsFromFile keeps what the file holds but no more than the full chain for the
        // chosen size; for a non-DDS file fileLevels is 1, so the count is 1.
        int count = options.mipLevels == d3dx::kMipLevelsFromFile
                        ? std::min(fileLevels, d3dx::FullMipChainLength(width, height))
                        : d3dx::MipLevelCount(width, height, options.mipLevels);
        // A DDS asked for at its own size with no more levels than it stores keeps those levels: 9
        // stored and a count of 5 keeps the first 5.
        bool keepFileLevels = width == top.width && height == top.height && count <= fileLevels;
        if (keepFileLevels)
        {
            levels->resize(size_t(count));
            return;
        }
        if (width != top.width || height != top.height)
        {
            d3dx::ImageLevel resized;
            d3dx::ResampleBox(top, width, height, &resized);
            levels->front() = std::move(resized);
        }
        // Stored levels below the top are dropped once the size changes or more levels are wanted
        // than stored, and the chain is rebuilt from the top by box filtering.
        levels->resize(1);
        d3dx::BuildMipChain(levels, count);
    }

    // Separable box filter weights: which source texels each target texel
    // covers, and by how much.
    struct Tap { int index; float weight; };

    std::vector<std::vector<Tap>> BoxTaps(int from, int to)
    {
        // Target texel i covers source span [i * scale, (i + 1) * scale); a tap's weight is its
        // covered length divided by scale, so each list sums to 1. From 3 to 2: scale 1.5, and
        // texel 0 takes source 0 at 0.667 and source 1 at 0.333.
        std::vector<std::vector<Tap>> taps(static_cast<size_t>(to));
        double scale = double(from) / double(to);
        for (int i = 0; i < to; ++i)
        {
            double start = i * scale, end = (i + 1) * scale;
            // The s < from bound keeps a rounding overshoot of end from reaching past the last
            // source texel.
            for (int s = int(std::floor(start)); s < from && s < end; ++s)
            {
                double covered = std::min(end, double(s + 1)) - std::max(start, double(s));
                if (covered > 0.0)
                    taps[i].push_back({ s, float(covered / scale) });
            }
        }
        return taps;
    }
}

const char* d3dx::ImageResultText(ImageResult result)
{
    switch (result)
    {
    case ImageResult::Ok:            return "no error";
    case ImageResult::CannotOpen:    return "cannot open the file";
    case ImageResult::UnknownFormat: return "unknown image format";
    case ImageResult::Damaged:       return "damaged image";
    case ImageResult::Unsupported:   return "unsupported image layout";
    case ImageResult::TooLarge:      return "image too large";
    case ImageResult::BadArgument:   return "requested size out of range";
    }
    // Reached only for a value outside the enumeration.
    return "unknown error";
}

d3dx::ImageResult d3dx::ReadImageInfo(const void* data, size_t size, ImageInfo* info)
{
    *info = ImageInfo();
    if (!data || size == 0)
        return ImageResult::UnknownFormat;
    // Checked before sniffing, so no header reader runs over a buffer larger than a file may be.
    if (size > kMaxImageFileBytes)
        return ImageResult::TooLarge;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    ImageInfo read;
    read.fileType = SniffType(bytes, size);
    ImageResult result = ImageResult::UnknownFormat;
    switch (read.fileType)
    {
    case ImageFileType::Dds:  result = ReadDdsInfo(data, size, &read); break;
    case ImageFileType::Png:  result = ReadPngInfo(bytes, size, &read); break;
    case ImageFileType::Jpeg: result = ReadJpegInfo(bytes, size, &read); break;
    case ImageFileType::Bmp:  result = ReadBmpInfo(bytes, size, &read); break;
    case ImageFileType::Tga:  result = ReadTgaInfo(bytes, size, &read); break;
    default:                  break;
    }
    if (result == ImageResult::Ok)
        *info = read;
    return result;
}

d3dx::ImageResult d3dx::GetImageInfoFromFile(const char* path, ImageInfo* info)
{
    *info = ImageInfo();
    std::vector<uint8_t> bytes;
    // A file that cannot be read is CannotOpen; either way one line is logged on failure.
    ImageResult result = ReadImageFileBytes(path, &bytes) ? ReadImageInfo(bytes.data(), bytes.size(), info)
                                                          : ImageResult::CannotOpen;
    if (result != ImageResult::Ok)
        sys::LogError("ImageFile::[Unable to read '%s': %s]", path, ImageResultText(result));
    return result;
}

bool d3dx::ReadImageFileBytes(const char* path, std::vector<uint8_t>* bytes)
{
    sys::RegularFile status = sys::ReadRegularFile(path, kMaxImageFileBytes, bytes);
    // A missing file is not logged here, since GetImageInfoFromFile and LoadImageFile log it as
    // CannotOpen; other refusals by ReadRegularFile are logged with their reason.
    if (status != sys::RegularFile::Ok && status != sys::RegularFile::Missing)
        sys::LogError("ImageFile::[Refusing '%s': %s]", path, sys::RegularFileRefusal(status));
    return status == sys::RegularFile::Ok;
}

d3dx::ImageResult d3dx::DecodeImage(const void* data, size_t size, const DecodeOptions& options, DecodedImage* image)
{
    *image = DecodedImage();
    // Only explicit sizes are limited; the values FromFile accepts mean the file's size and are
    // not checked.
    if ((!FromFile(options.width) && options.width > uint32_t(kMaxImageSide)) ||
        (!FromFile(options.height) && options.height > uint32_t(kMaxImageSide)))
        return ImageResult::BadArgument;
    ImageInfo info;
    ImageResult result = ReadImageInfo(data, size, &info);
    if (result != ImageResult::Ok)
        return result;
    DecodedImage decoded;
    decoded.source = info;
    if (info.fileType == ImageFileType::Dds)
        result = DecodeDds(data, size, &decoded.levels);
    else
    {
        decoded.levels.resize(1);
        result = DecodeFlat(data, size, info, &decoded.levels[0]) ? ImageResult::Ok : ImageResult::Damaged;
    }
    // On failure image stays the empty DecodedImage set above, and any partial levels in the local
    // decoded are discarded.
    if (result != ImageResult::Ok)
        return result;
    // The key is compared with the file's texels, before any filtering blends them.
    for (ImageLevel& level : decoded.levels)
        ApplyColourKey(&level, options.colourKey);
    // ShapeLevels may resample or rebuild the levels, so the image is moved out only once they are
    // final.
    ShapeLevels(options, &decoded.levels);
    *image = std::move(decoded);
    return ImageResult::Ok;
}

d3dx::ImageResult d3dx::LoadImageMemory(const void* data, size_t size, const char* name, const DecodeOptions& options,
                                        DecodedImage* image)
{
    ImageResult result = DecodeImage(data, size, options, image);
    if (result != ImageResult::Ok)
        sys::LogError("ImageFile::[Unable to load '%s': %s]", name ? name : "", ImageResultText(result));
    return result;
}

d3dx::ImageResult d3dx::LoadImageFile(const char* path, const DecodeOptions& options, DecodedImage* image)
{
    *image = DecodedImage();
    std::vector<uint8_t> bytes;
    if (!ReadImageFileBytes(path, &bytes))
    {
        sys::LogError("ImageFile::[Unable to load '%s': %s]", path, ImageResultText(ImageResult::CannotOpen));
        return ImageResult::CannotOpen;
    }
    // LoadImageMemory logs any decode failure under the path, so this function logs at most one
    // line.
    return LoadImageMemory(bytes.data(), bytes.size(), path, options, image);
}

void d3dx::ApplyColourKey(ImageLevel* level, uint32_t colourKey)
{
    if (colourKey == kColourKeyNone)
        return;
    // The key is split low byte first to match the BGRA byte order of the texels: 0xFFFF00FF
    // becomes FF 00 FF FF, that is blue, green, red, alpha.
    const uint8_t key[4] = { uint8_t(colourKey), uint8_t(colourKey >> 8), uint8_t(colourKey >> 16),
                             uint8_t(colourKey >> 24) };
    // Only whole 4-byte texels are compared; a trailing partial texel is left as it is.
    for (size_t i = 0; i + 4 <= level->texels.size(); i += 4)
        if (memcmp(&level->texels[i], key, 4) == 0)
            memset(&level->texels[i], 0, 4);
}

void d3dx::ResampleBox(const ImageLevel& from, int width, int height, ImageLevel* to)
{
    // Expects from.texels to hold from.width * from.height * 4 bytes, and width and height to be
    // positive.
    std::vector<std::vector<Tap>> across = BoxTaps(from.width, width), down = BoxTaps(from.height, height);
    // Across first, into floats of from.height rows; then down into bytes.
    std::vector<float> rows(size_t(width) * from.height * 4, 0.0f);
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < width; ++x)
            for (const Tap& tap : across[x])
                for (int c = 0; c < 4; ++c)
                    rows[(size_t(y) * width + x) * 4 + c] +=
                        tap.weight * from.texels[(size_t(y) * from.width + tap.index) * 4 + c];
    ImageLevel result;
    result.width = width;
    result.height = height;
    result.texels.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
            {
                float sum = 0.0f;
                for (const Tap& tap : down[y])
                    sum += tap.weight * rows[(size_t(tap.index) * width + x) * 4 + c];
                // Adding 0.5 before the truncating cast rounds to nearest; the clamp keeps float
                // error from leaving the byte range.
                result.texels[(size_t(y) * width + x) * 4 + c] = uint8_t(std::clamp(sum + 0.5f, 0.0f, 255.0f));
            }
    *to = std::move(result);
}

int d3dx::MipLevelCount(int width, int height, uint32_t requested)
{
    int full = FullMipChainLength(width, height);
    // 0, D3DX_DEFAULT and kMipLevelsFromFile all mean the full chain here; any other request is
    // capped at it, so asking 20 levels of a 64x64 image gives the full chain.
    if (requested == 0 || requested == kD3DXDefault || requested == kMipLevelsFromFile)
        return full;
    return int(std::min<uint32_t>(requested, uint32_t(full)));
}

void d3dx::BuildMipChain(std::vector<ImageLevel>* levels, int count)
{
    // Everything below the top level is discarded; an empty vector stays empty and the loop then
    // does nothing.
    levels->resize(std::min<size_t>(levels->size(), 1));
    while (!levels->empty() && int(levels->size()) < count)
    {
        const ImageLevel& above = levels->back();
        ImageLevel next;
        // Each level halves both sides rounding down, never below 1: 5x3 gives 2x1, then 1x1.
        ResampleBox(above, std::max(1, above.width / 2), std::max(1, above.height / 2), &next);
        levels->push_back(std::move(next));
    }
}

void d3dx::StartDevil()
{
    // The flag is not atomic; correctness rests on the caller holding sys::DevilMutex().
    static bool started = false;
    if (!started)
    {
        ilInit();
        started = true;
    }
}
