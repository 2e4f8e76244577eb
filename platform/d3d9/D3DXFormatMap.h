// platform/d3d9/D3DXFormatMap.h
//
// The device's format codes for the texel formats of the image readers and
// writers, both ways. Formats with no counterpart map to D3DFMT_UNKNOWN and
// PixelFormat::Unknown.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/DdsFile.h"

namespace d3dx
{
    // One row of the table: a device format code and the image format code for the same texel
    // layout.
    struct FormatPair
    {
        D3DFORMAT   device;
        PixelFormat pixels;
    };

    // Both lookups search this table from the top, so an entry that appears twice in either column
    // resolves to its first row.
    const FormatPair kFormatPairs[] = {
        { D3DFMT_A8R8G8B8, PixelFormat::A8R8G8B8 },
        { D3DFMT_X8R8G8B8, PixelFormat::X8R8G8B8 },
        { D3DFMT_R8G8B8, PixelFormat::R8G8B8 },
        { D3DFMT_L8, PixelFormat::L8 },
        { D3DFMT_DXT1, PixelFormat::Dxt1 },
        { D3DFMT_DXT3, PixelFormat::Dxt3 },
        { D3DFMT_DXT5, PixelFormat::Dxt5 },
        { D3DFMT_R16F, PixelFormat::R16F },
        { D3DFMT_G16R16F, PixelFormat::G16R16F },
        { D3DFMT_A16B16G16R16F, PixelFormat::A16B16G16R16F },
        { D3DFMT_R32F, PixelFormat::R32F },
        { D3DFMT_G32R32F, PixelFormat::G32R32F },
        { D3DFMT_A32B32G32R32F, PixelFormat::A32B32G32R32F },
    };

    // Returns the device code of the first row whose image format matches. If no row matches, it
    // returns D3DFMT_UNKNOWN.
    inline D3DFORMAT DeviceFormatOf(PixelFormat format)
    {
        for (const FormatPair& pair : kFormatPairs)
            if (pair.pixels == format)
                return pair.device;
        return D3DFMT_UNKNOWN;
    }

    // Does the reverse of DeviceFormatOf: returns the image format of the first row whose device
    // code matches, or PixelFormat::Unknown.
    inline PixelFormat PixelFormatOf(D3DFORMAT format)
    {
        for (const FormatPair& pair : kFormatPairs)
            if (pair.device == format)
                return pair.pixels;
        return PixelFormat::Unknown;
    }
}
