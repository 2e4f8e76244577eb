/*
 * Turns an HRESULT into text for log lines and message boxes. Direct3DErrorName walks a fixed
 * table of code and name pairs, and DescribeDirect3DError writes that name, or the code as eight
 * hexadecimal digits when no row matches, into the caller's buffer and returns that buffer. The
 * file keeps no state of its own.
 */
#include "engine/Direct3DErrors.h"

#include <cstdio>

namespace
{
    struct ErrorName
    {
        // Held unsigned so that failure codes, which are negative as an HRESULT, compare by bit
        // pattern with the unsigned literals in the table.
        uint32_t    code;
        const char* name;
    };

    // Each code has one row. A lookup walks the rows in order and stops at the first match, so a
    // code that is not listed falls through to the hexadecimal form.
    const ErrorName kErrorNames[] = {
        { 0x00000000u, "S_OK" },
        { 0x80004005u, "E_FAIL" },
        { 0x80070057u, "E_INVALIDARG" },
        { 0x8007000Eu, "E_OUTOFMEMORY" },
        { 0x80004001u, "E_NOTIMPL" },
        { 0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY" },
        { 0x88760818u, "D3DERR_WRONGTEXTUREFORMAT" },
        { 0x88760819u, "D3DERR_UNSUPPORTEDCOLOROPERATION" },
        { 0x8876081Au, "D3DERR_UNSUPPORTEDCOLORARG" },
        { 0x8876081Bu, "D3DERR_UNSUPPORTEDALPHAOPERATION" },
        { 0x8876081Cu, "D3DERR_UNSUPPORTEDALPHAARG" },
        { 0x8876081Du, "D3DERR_TOOMANYOPERATIONS" },
        { 0x8876081Eu, "D3DERR_CONFLICTINGTEXTUREFILTER" },
        { 0x8876081Fu, "D3DERR_UNSUPPORTEDFACTORVALUE" },
        { 0x88760821u, "D3DERR_CONFLICTINGRENDERSTATE" },
        { 0x88760822u, "D3DERR_UNSUPPORTEDTEXTUREFILTER" },
        { 0x88760826u, "D3DERR_CONFLICTINGTEXTUREPALETTE" },
        { 0x88760827u, "D3DERR_DRIVERINTERNALERROR" },
        { 0x88760866u, "D3DERR_NOTFOUND" },
        { 0x88760867u, "D3DERR_MOREDATA" },
        { 0x88760868u, "D3DERR_DEVICELOST" },
        { 0x88760869u, "D3DERR_DEVICENOTRESET" },
        { 0x8876086Au, "D3DERR_NOTAVAILABLE" },
        { 0x8876086Bu, "D3DERR_INVALIDDEVICE" },
        { 0x8876086Cu, "D3DERR_INVALIDCALL" },
        { 0x8876086Du, "D3DERR_DRIVERINVALIDCALL" },
        { 0x8876086Eu, "D3DERR_WASSTILLDRAWING" },
        { 0x88760B54u, "D3DXERR_CANNOTMODIFYINDEXBUFFER" },
        { 0x88760B55u, "D3DXERR_INVALIDMESH" },
        { 0x88760B56u, "D3DXERR_CANNOTATTRSORT" },
        { 0x88760B57u, "D3DXERR_SKINNINGNOTSUPPORTED" },
        { 0x88760B58u, "D3DXERR_TOOMANYINFLUENCES" },
        { 0x88760B59u, "D3DXERR_INVALIDDATA" },
        { 0x88760B5Au, "D3DXERR_LOADEDMESHASNODATA" },
        { 0x88760B5Bu, "D3DXERR_DUPLICATENAMEDFRAGMENT" },
        { 0x88760B5Cu, "D3DXERR_CANNOTREMOVELASTITEM" },
    };
}

const char* Direct3DErrorName(HRESULT result)
{
    // The cast lets a negative HRESULT match its unsigned row, so a failure code equal to the
    // D3DERR_DEVICELOST row's value returns that row's name.
    for (const ErrorName& entry : kErrorNames)
        if (entry.code == static_cast<uint32_t>(result))
            return entry.name;
    return nullptr;
}

const char* DescribeDirect3DError(HRESULT result, char* buffer, size_t size)
{
    const char* name = Direct3DErrorName(result);
    // snprintf cuts the text to size and ends it with a terminator whenever size is above zero.
    // With size 0 nothing is written, and the buffer is returned unchanged.
    if (name)
        snprintf(buffer, size, "%s", name);
    else
        snprintf(buffer, size, "0x%08X", static_cast<uint32_t>(result));
    return buffer;
}
