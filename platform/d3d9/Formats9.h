// platform/d3d9/Formats9.h
//
// What the layer knows about each surface format: its size per texel (or per
// 4x4 block for the compressed formats) and whether it holds depth. Both
// backends size system-memory texels from here; the gl backend adds its own
// GL mapping. A format missing from the table is not supported.
#pragma once

#include "platform/d3d9/D3D9Types.h"

struct FormatInfo
{
    D3DFORMAT   format;
    uint32_t    bytes;        // per texel, or per 4x4 block when compressed
    bool        compressed;
    bool        depth;
    bool        stencil;
    const char* name;
};

const FormatInfo* FindFormat(D3DFORMAT format);    // null when unsupported
uint32_t          FormatPitch(const FormatInfo& info, uint32_t width);
uint32_t          FormatRows(const FormatInfo& info, uint32_t height);
