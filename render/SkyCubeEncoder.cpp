/*
 * Packs an fp16 cube map into RGBE8. EncodeCubeTextureRGBE8 checks the source format, creates a
 * managed one-level A8R8G8B8 cube with the same edge, and has EncodeFace lock each face pair.
 * EncodeFace passes every texel through EncodeTexelRGBE8, which searches the shared exponent
 * table. DecodeTexelRGBE8 reverses the packing.
 */
#include "render/SkyCubeEncoder.h"

#include "engine/Console.h"
#include "platform/d3d9/D3DXMath.h"

#include <algorithm>
#include <cmath>

double g_RGBE8ExponentTable[kRGBE8ExponentCount] = {};

namespace
{
    const float kLargestHalf = 65504.0f;   // the largest finite fp16 value

    float ClampChannel(float value)
    {
        if (std::isnan(value) || value < 0.0f)
            return 0.0f;
        // Because 65504 is below 2^16, the search never passes table entry 144. That keeps it far
        // from 256, whose low byte would be 0.
        return std::min(value, kLargestHalf);
    }

    uint32_t ToByte(double value)
    {
        double clamped = std::clamp(value, 0.0, 1.0);
        return static_cast<uint32_t>(std::lround(clamped * 255.0));
    }

    bool EncodeFace(IDirect3DCubeTexture9* source, IDirect3DCubeTexture9* target, D3DCUBEMAP_FACES face,
                    uint32_t edge)
    {
        D3DLOCKED_RECT from = {}, to = {};
        if (FAILED(source->LockRect(face, 0, &from, nullptr, D3DLOCK_READONLY)))
        {
            g_Console.Printf("EncodeCubeTextureRGBE8() - ERROR! Unable to lock source face %d", static_cast<int>(face));
            return false;
        }
        if (FAILED(target->LockRect(face, 0, &to, nullptr, 0)))
        {
            // The source face is already locked, so it is unlocked before giving up.
            source->UnlockRect(face, 0);
            g_Console.Printf("EncodeCubeTextureRGBE8() - ERROR! Unable to lock target face %d", static_cast<int>(face));
            return false;
        }
        for (uint32_t y = 0; y < edge; ++y)
        {
            // Rows step by each lock's Pitch, which may exceed the packed row size. Each source
            // texel is four halves, and its alpha is dropped.
            const D3DXFLOAT16* in = reinterpret_cast<const D3DXFLOAT16*>(static_cast<const uint8_t*>(from.pBits) +
                                                                         static_cast<size_t>(y) * from.Pitch);
            uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to.pBits) +
                                                        static_cast<size_t>(y) * to.Pitch);
            for (uint32_t x = 0; x < edge; ++x)
            {
                float rgba[4];
                D3DXFloat16To32Array(rgba, in + x * 4, 4);
                out[x] = EncodeTexelRGBE8(rgba[0], rgba[1], rgba[2]);
            }
        }
        target->UnlockRect(face, 0);
        source->UnlockRect(face, 0);
        return true;
    }
}

void FillRGBE8ExponentTable()
{
    for (int i = 0; i < kRGBE8ExponentCount; ++i)
        g_RGBE8ExponentTable[i] = std::ldexp(1.0, i - 128);
}

uint32_t EncodeTexelRGBE8(float r, float g, float b)
{
    // The table starts zeroed, so entry 128 reads 0 until it is filled, and the first encode fills
    // it.
    if (g_RGBE8ExponentTable[128] != 1.0)
        FillRGBE8ExponentTable();
    r = ClampChannel(r);
    g = ClampChannel(g);
    b = ClampChannel(b);
    double largest = std::max(r, std::max(g, b));
    int lo = 0, hi = kRGBE8ExponentCount - 1;
    // The loop ends with hi as the smallest index above 0 whose power is not below the largest
    // channel. For 3.0, entry 129 (2) is too small and 130 (4) is taken, so 3.0 becomes round(0.75
    // x 255) = 191 with alpha 130. A black texel gets hi = 1.
    while (hi - lo > 1)
    {
        int mid = (lo + hi) / 2;
        if (g_RGBE8ExponentTable[mid] < largest)
            lo = mid;
        else
            hi = mid;
    }
    double scale = g_RGBE8ExponentTable[hi];
    return (static_cast<uint32_t>(hi & 0xFF) << 24) | (ToByte(r / scale) << 16) | (ToByte(g / scale) << 8) |
           ToByte(b / scale);
}

void DecodeTexelRGBE8(uint32_t texel, float* rgb)
{
    int exponent = static_cast<int>(texel >> 24);
    // Exponent byte 0 decodes to black. Otherwise byte x 2^(e - 128) / 255 undoes the encoder's
    // scaling: 191 with exponent 130 gives about 2.996.
    double scale = exponent == 0 ? 0.0 : std::ldexp(1.0, exponent - 128) / 255.0;
    rgb[0] = static_cast<float>(((texel >> 16) & 0xFF) * scale);
    rgb[1] = static_cast<float>(((texel >> 8) & 0xFF) * scale);
    rgb[2] = static_cast<float>((texel & 0xFF) * scale);
}

HRESULT EncodeCubeTextureRGBE8(IDirect3DCubeTexture9* source, IDirect3DCubeTexture9** outCube)
{
    // Past this check *outCube is set to null first, so every later failure leaves the caller with
    // null.
    if (!source || !outCube)
        return E_INVALIDARG;
    *outCube = nullptr;
    D3DSURFACE_DESC desc = {};
    HRESULT hr = source->GetLevelDesc(0, &desc);
    if (FAILED(hr) || desc.Format != D3DFMT_A16B16G16R16F)
    {
        g_Console.Printf("EncodeCubeTextureRGBE8() - ERROR! The source cube is not A16B16G16R16F");
        return FAILED(hr) ? hr : E_INVALIDARG;
    }
    IDirect3DDevice9* device = nullptr;
    if (FAILED(hr = source->GetDevice(&device)))
        return hr;
    IDirect3DCubeTexture9* target = nullptr;
    hr = device->CreateCubeTexture(desc.Width, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &target, nullptr);
    // GetDevice added a reference, which is dropped as soon as the cube has been created.
    device->Release();
    if (FAILED(hr))
    {
        g_Console.Printf("EncodeCubeTextureRGBE8() - ERROR! CreateCubeTexture() Failed");
        return hr;
    }
    for (int face = 0; face < 6; ++face)
    {
        if (!EncodeFace(source, target, static_cast<D3DCUBEMAP_FACES>(face), desc.Width))
        {
            target->Release();
            return E_FAIL;
        }
    }
    *outCube = target;
    return S_OK;
}
