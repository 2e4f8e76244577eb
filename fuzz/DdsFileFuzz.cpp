// A DDS file is outside input: any bytes must be refused or read without
// reading past the buffer, every surface read must decode, and what was read
// must write back out.
#include "platform/d3d9/DdsFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    d3dx::DdsImage image;
    if (d3dx::ParseDds(data, size, &image) != d3dx::DdsResult::Ok)
        return 0;
    std::vector<uint8_t> bgra;
    for (const d3dx::DdsSurface& surface : image.surfaces)
        if (!d3dx::DecodeSurfaceToBgra(image.format, surface, &bgra))
            __builtin_trap();
    std::vector<uint8_t> bytes;
    if (!d3dx::EncodeDds(image, &bytes))
        __builtin_trap();
    return 0;
}
