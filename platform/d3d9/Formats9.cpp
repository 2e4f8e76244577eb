/*
 * Looks up a surface format in a fixed table and sizes its memory from it. FindFormat walks the
 * table in order and returns a pointer into static storage, so the pointer stays valid for the
 * life of the program. FormatPitch and FormatRows turn a width and height into bytes per row and
 * number of rows. For the compressed formats they count 4x4 blocks instead of texels, so pitch
 * times rows gives the surface's size in either case.
 */
#include "platform/d3d9/Formats9.h"

namespace
{
    // Fields in order: format, bytes, compressed, depth, stencil, name. Only the DXT rows are
    // compressed, with DXT1 at 8 bytes per block and the others at 16. Only D24S8 has stencil.
    const FormatInfo kFormats[] = {
        { D3DFMT_A8R8G8B8, 4, false, false, false, "A8R8G8B8" },
        { D3DFMT_X8R8G8B8, 4, false, false, false, "X8R8G8B8" },
        { D3DFMT_A8B8G8R8, 4, false, false, false, "A8B8G8R8" },
        { D3DFMT_X8B8G8R8, 4, false, false, false, "X8B8G8R8" },
        { D3DFMT_R5G6B5, 2, false, false, false, "R5G6B5" },
        { D3DFMT_X1R5G5B5, 2, false, false, false, "X1R5G5B5" },
        { D3DFMT_A1R5G5B5, 2, false, false, false, "A1R5G5B5" },
        { D3DFMT_A4R4G4B4, 2, false, false, false, "A4R4G4B4" },
        { D3DFMT_A8, 1, false, false, false, "A8" },
        { D3DFMT_L8, 1, false, false, false, "L8" },
        { D3DFMT_A8L8, 2, false, false, false, "A8L8" },
        { D3DFMT_G16R16, 4, false, false, false, "G16R16" },
        { D3DFMT_A16B16G16R16, 8, false, false, false, "A16B16G16R16" },
        { D3DFMT_R16F, 2, false, false, false, "R16F" },
        { D3DFMT_G16R16F, 4, false, false, false, "G16R16F" },
        { D3DFMT_A16B16G16R16F, 8, false, false, false, "A16B16G16R16F" },
        { D3DFMT_R32F, 4, false, false, false, "R32F" },
        { D3DFMT_G32R32F, 8, false, false, false, "G32R32F" },
        { D3DFMT_A32B32G32R32F, 16, false, false, false, "A32B32G32R32F" },
        { D3DFMT_DXT1, 8, true, false, false, "DXT1" },
        { D3DFMT_DXT2, 16, true, false, false, "DXT2" },
        { D3DFMT_DXT3, 16, true, false, false, "DXT3" },
        { D3DFMT_DXT4, 16, true, false, false, "DXT4" },
        { D3DFMT_DXT5, 16, true, false, false, "DXT5" },
        { D3DFMT_D16, 2, false, true, false, "D16" },
        { D3DFMT_D16_LOCKABLE, 2, false, true, false, "D16_LOCKABLE" },
        { D3DFMT_D24X8, 4, false, true, false, "D24X8" },
        { D3DFMT_D24S8, 4, false, true, true, "D24S8" },
        { D3DFMT_D32, 4, false, true, false, "D32" },
        { D3DFMT_D32F_LOCKABLE, 4, false, true, false, "D32F_LOCKABLE" },
    };
}

const FormatInfo* FindFormat(D3DFORMAT format)
{
    for (const FormatInfo& info : kFormats)
        if (info.format == format)
            return &info;
    return nullptr;
}

// Rounds the width up to whole 4-texel blocks when compressed. DXT5 at width 10 gives (10+3)/4 = 3
// blocks of 16 bytes, so 48 bytes. A8R8G8B8 at width 10 gives 40 bytes.
uint32_t FormatPitch(const FormatInfo& info, uint32_t width)
{
    if (info.compressed)
        return ((width + 3) / 4) * info.bytes;
    return width * info.bytes;
}

// Rounds the height up the same way, so a compressed height of 10 gives 3 block rows and a height
// of 1 still gives 1.
uint32_t FormatRows(const FormatInfo& info, uint32_t height)
{
    return info.compressed ? (height + 3) / 4 : height;
}
