// Saving surfaces and textures to files, and filling textures by function.
// A surface is read through LockRect (which reads back what the GPU drew);
// one LockRect refuses, a multisampled target, is resolved into a plain
// target of its size first.
#include "platform/d3d9/D3DXTexture.h"
#include "platform/d3d9/D3DXFormatMap.h"
#include "platform/d3d9/SurfaceSave.h"
#include "platform/system/Log.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    // Argument checks refuse any destFormat above this value; the file format values run from BMP
    // at 0 to DDS at 4, so DDS is the last one accepted.
    const D3DXIMAGE_FILEFORMAT kLastFileFormat = D3DXIFF_DDS;

    // Logs one error line and returns D3DERR_INVALIDCALL. A null path is logged as an empty name.
    // WriteImageFile calls it only for the log line and ignores the returned code.
    HRESULT SaveFailed(const char* path, const char* why)
    {
        sys::LogError("D3DX::[Unable to save '%s': %s]", path ? path : "", why);
        return D3DERR_INVALIDCALL;
    }

    // One surface's texels, tightly packed, in its own format.
    struct ReadSurface
    {
        D3DFORMAT            format = D3DFMT_UNKNOWN;
        // Holds the width, height and packed bytes. Rows are copied without the lock's pitch
        // padding.
        d3dx::DdsSurface     texels;
    };

    // Reads a lockable surface, or only the part inside rect, into out. It fails for a format with
    // no PixelFormat mapping, an empty or inverted rect, or a refused lock; in those cases out is
    // left untouched.
    bool CopyLocked(IDirect3DSurface9* surface, const RECT* rect, const D3DSURFACE_DESC& desc, ReadSurface* out)
    {
        d3dx::PixelFormat pixels = d3dx::PixelFormatOf(desc.Format);
        int width = rect ? rect->right - rect->left : static_cast<int>(desc.Width);
        int height = rect ? rect->bottom - rect->top : static_cast<int>(desc.Height);
        if (pixels == d3dx::PixelFormat::Unknown || width <= 0 || height <= 0)
            return false;
        D3DLOCKED_RECT locked;
        if (FAILED(surface->LockRect(&locked, rect, D3DLOCK_READONLY)))
            return false;
        size_t bytes = d3dx::SurfaceBytes(pixels, width, height);
        // Compressed formats store 4-row blocks, so rows counts block rows: a height of 10 gives
        // (10 + 3) / 4 = 3.
        size_t rows = d3dx::IsCompressed(pixels) ? size_t(height + 3) / 4 : size_t(height);
        // Dividing the packed size by the row count gives the bytes each row keeps. Each locked
        // row starts Pitch bytes after the previous one, so anything past rowBytes in a row is
        // padding and is skipped.
        size_t rowBytes = bytes / rows;
        out->format = desc.Format;
        out->texels.width = width;
        out->texels.height = height;
        out->texels.data.resize(bytes);
        for (size_t row = 0; row < rows; ++row)
            std::memcpy(out->texels.data.data() + row * rowBytes,
                        static_cast<const uint8_t*>(locked.pBits) + row * locked.Pitch, rowBytes);
        surface->UnlockRect();
        return true;
    }

    // A multisampled surface cannot be locked: resolve it into a plain target first.
    bool ReadResolved(IDirect3DSurface9* surface, const RECT* rect, const D3DSURFACE_DESC& desc, ReadSurface* out)
    {
        // GetDevice adds a reference, which is released before returning on every path after it
        // succeeds.
        IDirect3DDevice9* device = nullptr;
        if (FAILED(surface->GetDevice(&device)))
            return false;
        IDirect3DSurface9* plain = nullptr;
        // Creates a lockable render target of the full surface size with no multisampling.
        // StretchRect with null rects then resolves the whole surface into it. The caller's rect
        // is applied only later, when the plain target is locked.
        bool read = SUCCEEDED(device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE,
                                                         0, 1, &plain, nullptr)) &&
                    SUCCEEDED(device->StretchRect(surface, nullptr, plain, nullptr, D3DTEXF_NONE));
        if (read)
        {
            D3DSURFACE_DESC plainDesc;
            // CopyLocked gets the plain target's own description, not the multisampled one.
            plain->GetDesc(&plainDesc);
            read = CopyLocked(plain, rect, plainDesc, out);
        }
        // The plain target is released whether or not the copy succeeded; it is null if creation
        // failed.
        if (plain)
            plain->Release();
        device->Release();
        return read;
    }

    bool ReadSurfaceTexels(IDirect3DSurface9* surface, const RECT* rect, ReadSurface* out)
    {
        D3DSURFACE_DESC desc;
        if (FAILED(surface->GetDesc(&desc)))
            return false;
        if (desc.MultiSampleType != D3DMULTISAMPLE_NONE)
            return ReadResolved(surface, rect, desc, out);
        return CopyLocked(surface, rect, desc, out);
    }

    // Converts the surface to 8-bit BGRA and hands it to the image writer. The D3DXIFF value is
    // passed through unchanged as the SaveFileType.
    bool WriteImageFile(const char* path, D3DXIMAGE_FILEFORMAT type, const ReadSurface& surface)
    {
        d3dx::SurfaceTexels texels;
        std::vector<uint8_t> bgra;
        texels.width = surface.texels.width;
        texels.height = surface.texels.height;
        // Every texel is 4 bytes of BGRA, so rows are packed at width * 4.
        texels.pitch = surface.texels.width * 4;
        // Only X8R8G8B8 is written without alpha; every decoded format is marked as having alpha.
        texels.hasAlpha = surface.format != D3DFMT_X8R8G8B8;
        // These two formats are already BGRA in memory, so their packed bytes are used directly.
        // Any other format is decoded into bgra, which stays alive until the write below.
        if (surface.format == D3DFMT_A8R8G8B8 || surface.format == D3DFMT_X8R8G8B8)
            texels.bgra = surface.texels.data.data();
        else if (d3dx::DecodeSurfaceToBgra(d3dx::PixelFormatOf(surface.format), surface.texels, &bgra))
            texels.bgra = bgra.data();
        else
        {
            SaveFailed(path, "the surface's format has no image file form");
            return false;
        }
        return d3dx::SaveSurfaceToFile(path, static_cast<d3dx::SaveFileType>(type), texels);
    }

    // Appends the whole surface, with no rect, to image. A null surface, from a failed level or
    // face lookup, counts as a read failure.
    bool ReadLevel(IDirect3DSurface9* surface, d3dx::DdsImage* image)
    {
        ReadSurface read;
        if (!surface || !ReadSurfaceTexels(surface, nullptr, &read))
            return false;
        image->surfaces.push_back(std::move(read.texels));
        return true;
    }

    // Takes the format and top size from level 0. It then appends surfaces face by face, with
    // every level of one face before the next face, which is the order SaveDdsFile receives them
    // in. Any unreadable level ends the save before a file is written.
    HRESULT SaveTextureAsDds(const char* path, IDirect3DBaseTexture9* texture)
    {
        bool cube = texture->GetType() == D3DRTYPE_CUBETEXTURE;
        D3DSURFACE_DESC desc;
        // The casts depend on the GetType check above.
        HRESULT described = cube ? static_cast<IDirect3DCubeTexture9*>(texture)->GetLevelDesc(0, &desc)
                                 : static_cast<IDirect3DTexture9*>(texture)->GetLevelDesc(0, &desc);
        if (FAILED(described))
            return SaveFailed(path, "no texture levels");
        d3dx::DdsImage image;
        image.format = d3dx::PixelFormatOf(desc.Format);
        image.width = static_cast<int>(desc.Width);
        image.height = static_cast<int>(desc.Height);
        image.mipLevels = static_cast<int>(texture->GetLevelCount());
        image.isCube = cube;
        for (int face = 0; face < image.FaceCount(); ++face)
        {
            for (int level = 0; level < image.mipLevels; ++level)
            {
                IDirect3DSurface9* surface = nullptr;
                if (cube)
                    static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(
                        static_cast<D3DCUBEMAP_FACES>(face), uint32_t(level), &surface);
                else
                    static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(uint32_t(level), &surface);
                bool read = ReadLevel(surface, &image);
                if (surface)
                    surface->Release();
                if (!read)
                    return SaveFailed(path, "cannot read the texture's levels");
            }
        }
        // A failed write returns E_FAIL and is not logged here.
        return d3dx::SaveDdsFile(path, image) ? S_OK : E_FAIL;
    }
}

// The palette is ignored. With a rect, the file has the rect's size, not the surface's.
HRESULT D3DXSaveSurfaceToFileA(const char* pDestFile, D3DXIMAGE_FILEFORMAT destFormat,
                               IDirect3DSurface9* pSrcSurface, const PALETTEENTRY*, const RECT* pSrcRect)
{
    if (!pDestFile || !pSrcSurface || destFormat > kLastFileFormat)
        return SaveFailed(pDestFile, "bad arguments");
    ReadSurface surface;
    if (!ReadSurfaceTexels(pSrcSurface, pSrcRect, &surface))
        return SaveFailed(pDestFile, "cannot read the surface");
    // A DDS file keeps the surface's own format, with a single level.
    if (destFormat == D3DXIFF_DDS)
    {
        d3dx::DdsImage image;
        image.format = d3dx::PixelFormatOf(surface.format);
        image.width = surface.texels.width;
        image.height = surface.texels.height;
        image.mipLevels = 1;
        image.surfaces.push_back(std::move(surface.texels));
        return d3dx::SaveDdsFile(pDestFile, image) ? S_OK : E_FAIL;
    }
    return WriteImageFile(pDestFile, destFormat, surface) ? S_OK : E_FAIL;
}

HRESULT D3DXSaveTextureToFileA(const char* pDestFile, D3DXIMAGE_FILEFORMAT destFormat,
                               IDirect3DBaseTexture9* pSrcTexture, const PALETTEENTRY* pSrcPalette)
{
    if (!pDestFile || !pSrcTexture || destFormat > kLastFileFormat)
        return SaveFailed(pDestFile, "bad arguments");
    // DDS is tested before the type check, so a cube texture only reaches the DDS path.
    if (destFormat == D3DXIFF_DDS)
        return SaveTextureAsDds(pDestFile, pSrcTexture);
    if (pSrcTexture->GetType() != D3DRTYPE_TEXTURE)
        return SaveFailed(pDestFile, "a cube texture is saved only as DDS");
    IDirect3DSurface9* top = nullptr;
    // Only the top level is written, and the whole surface is used.
    if (FAILED(static_cast<IDirect3DTexture9*>(pSrcTexture)->GetSurfaceLevel(0, &top)))
        return SaveFailed(pDestFile, "no texture levels");
    HRESULT hr = D3DXSaveSurfaceToFileA(pDestFile, destFormat, top, pSrcPalette, nullptr);
    top->Release();
    return hr;
}

// ---------------------------------------------------------------- filling
namespace
{
    // Clamps to [0, 1], scales and rounds: 0.5 gives 127.5 + 0.5, truncated to 128; 1.2 gives 255;
    // -0.1 gives 0.
    uint8_t ToByte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

    // Stores one (r, g, b, a) texel in the format; false for a format it cannot store.
    bool StoreTexel(D3DFORMAT format, const D3DXVECTOR4& c, uint8_t* out)
    {
        switch (format)
        {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        {
            // A8R8G8B8 is stored as B, G, R, A in memory, so blue (z) goes first. X8R8G8B8 writes
            // 255 into the unused byte.
            const uint8_t bgra[4] = { ToByte(c.z), ToByte(c.y), ToByte(c.x),
                                      format == D3DFMT_X8R8G8B8 ? uint8_t(255) : ToByte(c.w) };
            std::memcpy(out, bgra, 4);
            return true;
        }
        // A8 takes the alpha (w) and L8 the red (x). The other channels are dropped.
        case D3DFMT_A8: out[0] = ToByte(c.w); return true;
        case D3DFMT_L8: out[0] = ToByte(c.x); return true;
        // The float formats copy x, then y, z and w, as consecutive floats straight from the
        // vector.
        case D3DFMT_R32F: std::memcpy(out, &c.x, 4); return true;
        case D3DFMT_G32R32F: std::memcpy(out, &c.x, 8); return true;
        case D3DFMT_A32B32G32R32F: std::memcpy(out, &c.x, 16); return true;
        case D3DFMT_R16F:
        case D3DFMT_G16R16F:
        case D3DFMT_A16B16G16R16F:
        {
            // Each half-float channel takes 2 bytes, in the order x, y, z, w.
            int channels = format == D3DFMT_R16F ? 1 : format == D3DFMT_G16R16F ? 2 : 4;
            const float values[4] = { c.x, c.y, c.z, c.w };
            for (int i = 0; i < channels; ++i)
            {
                uint16_t half = d3dx::FloatToHalf(values[i]);
                std::memcpy(out + i * 2, &half, 2);
            }
            return true;
        }
        default: return false;
        }
    }

    // Lists the same ten formats StoreTexel handles, and 0 marks every other format. Adding a
    // format to one function without the other would make FillLevel step with the wrong stride or
    // refuse the format.
    uint32_t TexelBytes(D3DFORMAT format)
    {
        switch (format)
        {
        case D3DFMT_A8:
        case D3DFMT_L8:            return 1;
        case D3DFMT_R16F:          return 2;
        case D3DFMT_G32R32F:
        case D3DFMT_A16B16G16R16F: return 8;
        case D3DFMT_A32B32G32R32F: return 16;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_G16R16F:
        case D3DFMT_R32F:          return 4;
        default:                   return 0;
        }
    }

    bool FillLevel(IDirect3DTexture9* texture, uint32_t level, LPD3DXFILL2D function, void* data)
    {
        D3DSURFACE_DESC desc;
        D3DLOCKED_RECT locked;
        texture->GetLevelDesc(level, &desc);
        uint32_t bytes = TexelBytes(desc.Format);
        // The format is checked before locking, so an unsupported format fails without ever
        // locking the level.
        if (bytes == 0 || FAILED(texture->LockRect(level, &locked, nullptr, 0)))
            return false;
        // Texel size in texture coordinates: a width of 4 gives 0.25.
        D3DXVECTOR2 size(1.0f / static_cast<float>(desc.Width), 1.0f / static_cast<float>(desc.Height));
        for (uint32_t y = 0; y < desc.Height; ++y)
        {
            // Rows are addressed by the lock's Pitch, which can exceed Width * bytes.
            uint8_t* row = static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
            for (uint32_t x = 0; x < desc.Width; ++x)
            {
                // Texel centres: with a width of 4, x = 0 gives 0.125 and x = 3 gives 0.875.
                D3DXVECTOR2 centre((static_cast<float>(x) + 0.5f) * size.x, (static_cast<float>(y) + 0.5f) * size.y);
                D3DXVECTOR4 value;
                function(&value, &centre, &size, data);
                StoreTexel(desc.Format, value, row + x * bytes);
            }
        }
        texture->UnlockRect(level);
        return true;
    }
}

HRESULT D3DXFillTexture(IDirect3DTexture9* pTexture, LPD3DXFILL2D pFunction, void* pData)
{
    if (!pTexture || !pFunction)
    {
        // When both arguments are null, the message names the texture.
        sys::LogError("D3DX::[D3DXFillTexture without a %s]", pTexture ? "function" : "texture");
        return D3DERR_INVALIDCALL;
    }
    // Levels are filled from the top down. The first level that fails stops the loop, and the
    // levels before it stay filled.
    for (uint32_t level = 0; level < pTexture->GetLevelCount(); ++level)
    {
        if (!FillLevel(pTexture, level, pFunction, pData))
        {
            D3DSURFACE_DESC desc;
            pTexture->GetLevelDesc(level, &desc);
            sys::LogError("D3DX::[D3DXFillTexture cannot fill a texture of format %u]", desc.Format);
            return D3DERR_INVALIDCALL;
        }
    }
    return S_OK;
}
