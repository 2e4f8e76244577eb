// Direct3D and D3DX result codes are reported by name.
#include "engine/Direct3DErrors.h"

#include <gtest/gtest.h>

#include <string>

TEST(Direct3DErrors, CodesAreNamed)
{
    struct Case { uint32_t code; const char* described; };
    const Case kCases[] = {
        { 0x88760B59u, "D3DXERR_INVALIDDATA" },      // printed as -2005529767 before
        { 0x8876086Cu, "D3DERR_INVALIDCALL" },
        { 0x88760868u, "D3DERR_DEVICELOST" },
        { 0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY" },
        { 0x8007000Eu, "E_OUTOFMEMORY" },
        { 0x88761234u, "0x88761234" },               // no name: the code in hexadecimal
    };
    for (const Case& c : kCases)
    {
        char buffer[64];
        EXPECT_STREQ(DescribeDirect3DError(static_cast<HRESULT>(c.code), buffer, sizeof(buffer)), c.described);
    }
    EXPECT_EQ(Direct3DErrorName(static_cast<HRESULT>(0x88761234u)), nullptr);
}
