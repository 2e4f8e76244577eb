// Image files are outside input: any bytes must be refused or decoded (with
// the colour key and a full mip chain, as textures are loaded) without
// reading or writing past a buffer.
#include "platform/d3d9/ImageFile.h"

#include <cstddef>
#include <cstdint>

// DevIL's PNG reader leaks a few bytes of its own on some damaged files; the
// leak is inside the system library, not in our code.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libIL.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    d3dx::DecodeOptions options;
    options.colourKey = d3dx::kColourKeyMagenta;
    d3dx::DecodedImage image;
    if (d3dx::DecodeImage(data, size, options, &image) != d3dx::ImageResult::Ok)
        return 0;
    if (image.levels.empty() || image.levels[0].width != image.source.width ||
        image.levels[0].texels.size() != size_t(image.levels[0].width) * image.levels[0].height * 4)
        __builtin_trap();
    return 0;
}
