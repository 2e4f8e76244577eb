// platform/d3d9/BmpFile.h
//
// Windows bitmaps read by our own code, the image library not at all: the
// header check behind every entry point that describes or loads an image
// (the image-info calls, the texture loaders), and the decoder of every
// layout that check accepts, so that what the check accepts a load gives.
//
// Accepted: the 12-byte core header and the 40- to 124-byte headers (the
// version 4 and 5 headers included); 1, 4 and 8 bits through a palette, also
// run-length coded (RLE4, RLE8); 16, 24 and 32 bits; channel masks for 16
// and 32 bits (BI_BITFIELDS with the masks after a 40-byte header or inside a
// longer one, BI_ALPHABITFIELDS); rows stored bottom-up, or top-down when the
// height is negative (not run-length data, which the format keeps bottom-up).
// A 32-bit file is opaque unless it has an alpha mask, as Windows draws it;
// 16 bits without masks are 5-5-5.
//
// Every field is checked against the file's length before a byte of texels
// is read: a palette index past the palette reads black, run-length data
// that runs past the image or the file is dropped, a mask that is not one run
// of bits is refused.
//
// Threads: no state; any thread.
#pragma once

#include "platform/d3d9/ImageFile.h"

#include <cstddef>
#include <cstdint>

namespace d3dx
{
    struct BmpLayout
    {
        int      width = 0;
        int      height = 0;             // always positive; see topDown
        bool     topDown = false;        // the file stored its first row at the top
        int      bits = 0;               // 1, 4, 8, 16, 24 or 32
        uint32_t compression = 0;        // BI_RGB 0, RLE8 1, RLE4 2, BI_BITFIELDS 3, BI_ALPHABITFIELDS 6
        bool     runLength = false;      // RLE8 or RLE4
        size_t   dataOffset = 0;         // first texel row in the file
        size_t   paletteOffset = 0;
        int      paletteEntries = 0;     // 0 above 8 bits
        int      paletteEntryBytes = 4;  // 3 in a core header
        uint32_t masks[4] = {};          // red, green, blue, alpha; alpha 0: opaque
    };

    // Damaged, Unsupported or TooLarge as ImageFile.h describes them.
    ImageResult ParseBmp(const uint8_t* bytes, size_t size, BmpLayout* layout);
    // Texels of a parsed file as BGRA rows, top row first.
    bool        DecodeBmp(const uint8_t* bytes, size_t size, const BmpLayout& layout, ImageLevel* level);
}
