/*
 * Reads, writes and interprets the map file. The file holds a little-endian int32 height count,
 * that many float heights, then MAP_IMAGE_COUNT images, each preceded by its int32 byte size;
 * BuildMapFile also appends an int32 navigation flag and the optional navigation set. PNG encoding
 * and decoding run through DevIL while holding the shared DevilMutex, each with a fresh image that
 * is deleted afterwards. The table functions turn decoded normal and mask images into the
 * per-sample road, walkable, water and foliage tables, indexed x * kTerrainSamples + z. The mask
 * pass reads walkable values already in the table, so it builds on the reset and normal passes.
 */
#include "terrain/TerrainMapFile.h"

#include "terrain/TerrainTables.h"

#include "platform/system/DevilLock.h"

#include <IL/il.h>

#include <algorithm>
#include <cstring>

namespace
{
    const uint8_t kWalkableGreen = 218;   // a normal this steep or flatter is walkable ground
    const uint8_t kRoadAlpha     = 200;

    // Checking at <= size first keeps size - at from wrapping. Fewer than four remaining bytes
    // fail and leave at unchanged.
    bool ReadInt32(const uint8_t* data, size_t size, size_t* at, int32_t* value)
    {
        if (*at > size || size - *at < 4)
            return false;
        uint32_t v = uint32_t(data[*at]) | uint32_t(data[*at + 1]) << 8 | uint32_t(data[*at + 2]) << 16 |
                     uint32_t(data[*at + 3]) << 24;
        *value = static_cast<int32_t>(v);
        *at += 4;
        return true;
    }

    // Writes the value least significant byte first, the same order that ReadInt32 reads.
    void AppendInt32(std::vector<uint8_t>* out, int32_t value)
    {
        const uint32_t v = static_cast<uint32_t>(value);
        const uint8_t bytes[4] = { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) };
        out->insert(out->end(), bytes, bytes + 4);
    }

    // Binds a fresh image of the library; the caller holds its lock.
    ILuint BindNewImage()
    {
        d3dx::StartDevil();
        ILuint name = 0;
        ilGenImages(1, &name);
        ilBindImage(name);
        return name;
    }

    bool SaveBoundPng(std::vector<uint8_t>* png)
    {
        ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
        // The first call with no buffer gives the size needed, and the second call writes the
        // image. The vector is then cut to the bytes actually written, and zero written is
        // failure.
        const ILuint needed = ilSaveL(IL_PNG, nullptr, 0);
        if (needed == 0)
            return false;
        png->resize(needed);
        const ILuint written = ilSaveL(IL_PNG, png->data(), needed);
        png->resize(written);
        return written > 0;
    }
}

// Records offsets and sizes only and copies no data. The count must equal kMapHeightCount exactly.
// Bytes after the last image, such as the navigation flag, are not examined.
bool ParseMapFileLayout(const uint8_t* data, size_t size, MapFileLayout* layout)
{
    size_t at = 0;
    int32_t count = 0;
    if (!ReadInt32(data, size, &at, &count) || count != kMapHeightCount)
        return false;
    const size_t heightBytes = size_t(kMapHeightCount) * 4;
    // A successful ReadInt32 leaves at <= size, so this subtraction cannot wrap.
    if (size - at < heightBytes)
        return false;
    layout->heightsOffset = at;
    at += heightBytes;
    for (int i = 0; i < MAP_IMAGE_COUNT; ++i)
    {
        int32_t imageSize = 0;
        // Negative sizes and sizes that overrun the data are rejected. Earlier images' offsets
        // stay written in layout on failure.
        if (!ReadInt32(data, size, &at, &imageSize) || imageSize < 0 || size - at < size_t(imageSize))
            return false;
        layout->imageOffset[i] = at;
        layout->imageSize[i] = static_cast<uint32_t>(imageSize);
        at += size_t(imageSize);
    }
    return true;
}

bool EncodeHeight16Png(const Height16Image& image, std::vector<uint8_t>* png)
{
    png->clear();
    // The sample count must match width times height exactly: a 4 x 3 image needs 12 samples.
    if (image.width < 1 || image.height < 1 || image.samples.size() != size_t(image.width) * image.height)
        return false;
    std::lock_guard<std::mutex> lock(sys::DevilMutex());
    const ILuint name = BindNewImage();
    bool ok = ilTexImage(image.width, image.height, 1, 1, IL_LUMINANCE, IL_UNSIGNED_SHORT,
                         const_cast<uint16_t*>(image.samples.data())) &&
              SaveBoundPng(png);
    ilDeleteImages(1, &name);
    return ok;
}

bool EncodeBgraPng(int width, int height, int pitch, const uint8_t* bgra, std::vector<uint8_t>* png)
{
    png->clear();
    if (width < 1 || height < 1 || pitch < width * 4 || bgra == nullptr)
        return false;
    // Copies rows into a tightly packed buffer, dropping pitch padding. For example, width 3 with
    // pitch 16 keeps 12 bytes of each row and skips 4.
    std::vector<uint8_t> packed(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(packed.data() + size_t(y) * width * 4, bgra + size_t(y) * pitch, size_t(width) * 4);
    std::lock_guard<std::mutex> lock(sys::DevilMutex());
    const ILuint name = BindNewImage();
    bool ok = ilTexImage(width, height, 1, 4, IL_BGRA, IL_UNSIGNED_BYTE, packed.data()) && SaveBoundPng(png);
    ilDeleteImages(1, &name);
    return ok;
}

// Walks the chunks, each 12 + length bytes (length, type, data, CRC), without checking CRCs. Data
// that is not PNG passes through to the decoder. A PNG passes only if an IEND chunk is reached
// with every declared length fitting in the data.
bool PngChunksFitInside(const uint8_t* data, size_t size)
{
    static const uint8_t kSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0)
        return true;   // not a PNG: the decoder judges it
    size_t at = 8;
    while (size - at >= 12)
    {
        const uint32_t length = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
                                uint32_t(data[at + 2]) << 8 | uint32_t(data[at + 3]);
        // Written as a comparison against size - at - 12 so that adding a large length cannot
        // overflow.
        if (length > size - at - 12)
            return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + size_t(length);
    }
    return false;
}

bool DecodeHeight16Png(const uint8_t* data, size_t size, Height16Image* image)
{
    d3dx::ImageInfo info;
    if (!PngChunksFitInside(data, size) || d3dx::ReadImageInfo(data, size, &info) != d3dx::ImageResult::Ok || info.fileType != d3dx::ImageFileType::Png ||
        info.width < 1 || info.height < 1)
        return false;
    std::lock_guard<std::mutex> lock(sys::DevilMutex());
    const ILuint name = BindNewImage();
    // The decoded image must match the dimensions read from the header and have depth 1; otherwise
    // nothing is returned.
    bool ok = ilLoadL(IL_PNG, data, static_cast<ILuint>(size)) && ilGetInteger(IL_IMAGE_WIDTH) == info.width &&
              ilGetInteger(IL_IMAGE_HEIGHT) == info.height && ilGetInteger(IL_IMAGE_DEPTH) == 1;
    if (ok)
    {
        image->width = info.width;
        image->height = info.height;
        image->samples.assign(size_t(info.width) * info.height, 0);
        ok = ilCopyPixels(0, 0, 0, info.width, info.height, 1, IL_LUMINANCE, IL_UNSIGNED_SHORT,
                          image->samples.data()) != 0;
    }
    // Flips rows so that row 0 is the top row. With height 5, rows 0 and 4 swap, then 1 and 3, and
    // row 2 stays.
    if (ok && ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT)
        for (int y = 0; y < info.height / 2; ++y)
            std::swap_ranges(image->samples.begin() + size_t(y) * info.width,
                             image->samples.begin() + size_t(y + 1) * info.width,
                             image->samples.begin() + size_t(info.height - 1 - y) * info.width);
    ilDeleteImages(1, &name);
    return ok;
}

// Writes the layout that ParseMapFileLayout reads. heights must hold kMapHeightCount floats.
void BuildMapFile(const float* heights, const std::vector<uint8_t> (&images)[MAP_IMAGE_COUNT],
                  const std::vector<uint8_t>* navigationSet, std::vector<uint8_t>* file)
{
    file->clear();
    file->reserve(size_t(kMapHeightCount) * 4 + 64);
    AppendInt32(file, kMapHeightCount);
    for (int32_t i = 0; i < kMapHeightCount; ++i)
    {
        uint32_t bits = 0;
        // memcpy moves the float's raw bits into an integer without a type-punning cast.
        std::memcpy(&bits, &heights[i], 4);
        AppendInt32(file, static_cast<int32_t>(bits));
    }
    for (const std::vector<uint8_t>& image : images)
    {
        AppendInt32(file, static_cast<int32_t>(image.size()));
        file->insert(file->end(), image.begin(), image.end());
    }
    AppendInt32(file, navigationSet != nullptr ? 1 : 0);
    if (navigationSet != nullptr)
        file->insert(file->end(), navigationSet->begin(), navigationSet->end());
}

// Sets road, walkable and water to 1 and foliage to 0 for every sample, so cells that a smaller
// image does not cover keep these values.
void ResetTerrainTablesForLoad()
{
    std::fill_n(g_RoadTable, kTerrainSampleCount, uint8_t(1));
    std::fill_n(g_WalkableTable, kTerrainSampleCount, uint8_t(1));
    std::fill_n(g_WaterTable, kTerrainSampleCount, uint8_t(1));
    std::fill_n(g_FoliageTable, kTerrainSampleCount, uint8_t(0));
}

void ApplyNormalImageToTables(const d3dx::ImageLevel& normals)
{
    // Only the overlap of the image and the table is written; a larger image is cropped.
    const int width = std::min(normals.width, kTerrainSamples);
    const int height = std::min(normals.height, kTerrainSamples);
    for (int z = 0; z < height; ++z)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t green = normals.texels[(size_t(z) * normals.width + x) * 4 + 1];
            // Image row z and column x go to table cell x * kTerrainSamples + z, so the image is
            // transposed. Green 200 gives 1, and green 218 gives 0.
            g_WalkableTable[x * kTerrainSamples + z] = green < kWalkableGreen ? 1 : 0;
        }
}

// Alpha 200 or more sets road and walkable to 0. Any nonzero alpha sets both foliage flags. For
// example, alpha 0 gives road 1, leaves walkable unchanged and gives foliage 0.
void ApplyMaskImageToTables(d3dx::ImageLevel* mask)
{
    const int width = std::min(mask->width, kTerrainSamples);
    const int height = std::min(mask->height, kTerrainSamples);
    for (int z = 0; z < height; ++z)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* texel = &mask->texels[(size_t(z) * mask->width + x) * 4];
            const uint8_t alpha = texel[3];
            const int cell = x * kTerrainSamples + z;
            g_RoadTable[cell] = alpha >= kRoadAlpha ? 0 : 1;
            if (alpha >= kRoadAlpha)
                g_WalkableTable[cell] = 0;
            g_WaterTable[cell] = 1;
            g_FoliageTable[cell] = alpha >= 1 ? (kFoliageAllowed | kFoliageAllowedForNav) : 0;
            // The mask image is overwritten in place with an opaque grey texel: 255 where walkable
            // is 0, otherwise 0.
            const uint8_t shade = g_WalkableTable[cell] == 0 ? 255 : 0;
            texel[0] = texel[1] = texel[2] = shade;
            texel[3] = 255;
        }
}
