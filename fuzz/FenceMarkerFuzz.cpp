// A fence marker file is outside input: any bytes must be refused whole (the
// markers untouched) or read into exactly 64 records of fence types 0 and 1
// with a count of 0..64, without reading past the buffer.
#include "terrain/GPUFences.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FenceMarker markers[kMaxFenceMarkers];
    memset(markers, 0xAB, sizeof markers);
    int32_t count = -7;
    if (!ParseFenceMarkers(data, size, markers, &count))
    {
        for (const FenceMarker& m : markers)
            for (size_t i = 0; i < sizeof m; ++i)
                if (reinterpret_cast<const uint8_t*>(&m)[i] != 0xAB)
                    __builtin_trap();
        if (count != -7)
            __builtin_trap();
        return 0;
    }
    if (count < 0 || count > kMaxFenceMarkers)
        __builtin_trap();
    for (const FenceMarker& m : markers)
        if (m.type != 0 && m.type != 1)
            __builtin_trap();
    return 0;
}
