// The map file is outside input. Every input here is a valid height block
// followed by the fuzzed bytes, so the fuzzer works on what comes after the
// heights: the four image sizes and images. Any bytes must be refused or
// decoded (the 16-bit heights, the colour images as the reader decodes them)
// without reading or writing past a buffer.
#include "terrain/TerrainMapFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// DevIL's PNG reader leaks a few bytes of its own on some damaged files; the
// leak is inside the system library, not in our code.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libIL.so\n";
}

static const size_t kMaxFuzzedTexels = 256 * 256;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<uint8_t> file;
    const size_t heights = 4 + size_t(kMapHeightCount) * 4;
    if (file.empty())
    {
        file.assign(heights, 0);
        const int32_t count = kMapHeightCount;
        std::memcpy(file.data(), &count, 4);
    }
    file.resize(heights);
    file.insert(file.end(), data, data + size);
    MapFileLayout layout;
    if (!ParseMapFileLayout(file.data(), file.size(), &layout))
        return 0;
    for (int image = 0; image < MAP_IMAGE_COUNT; ++image)
    {
        if (layout.imageOffset[image] + layout.imageSize[image] > file.size())
            __builtin_trap();
        const uint8_t* bytes = file.data() + layout.imageOffset[image];
        // The image decoder has a target of its own; here a picture the
        // header makes large would only spend the run on decoding texels.
        d3dx::ImageInfo info;
        if (!PngChunksFitInside(bytes, layout.imageSize[image]))
            continue;
        if (d3dx::ReadImageInfo(bytes, layout.imageSize[image], &info) == d3dx::ImageResult::Ok &&
            size_t(info.width) * size_t(info.height) > kMaxFuzzedTexels)
            continue;
        if (image == MAP_IMAGE_HEIGHT16)
        {
            Height16Image decoded;
            if (DecodeHeight16Png(bytes, layout.imageSize[image], &decoded) &&
                decoded.samples.size() != size_t(decoded.width) * decoded.height)
                __builtin_trap();
            continue;
        }
        d3dx::DecodeOptions options;
        options.colourKey = d3dx::kColourKeyBlack;
        d3dx::DecodedImage decoded;
        d3dx::DecodeImage(bytes, layout.imageSize[image], options, &decoded);
    }
    return 0;
}
