// Texture creation and loading: images are decoded (or DDS files parsed) in
// full first, then a texture is made and its levels written through LockRect.
#include "platform/d3d9/D3DXTexture.h"
#include "platform/d3d9/D3DXFormatMap.h"
#include "platform/d3d9/ImageFile.h"
#include "platform/system/Log.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
    // Static initialisation runs on the thread that starts the program: the one thread that may log.
    const std::thread::id kStartThread = std::this_thread::get_id();
    // Side used by D3DXCreateTexture when a width or height is left to the file, since that call
    // has no file to take it from.
    const uint32_t        kDefaultSide = 256;
    // Name shown in error messages for loads from memory.
    const char* const     kMemoryName = "<memory>";

    // Logging is allowed only on the start thread; a load on any other thread fails silently, with
    // just its HRESULT.
    bool MayLog() { return std::this_thread::get_id() == kStartThread; }

    // Zero and the three sentinels all mean "take it from the source", so an explicit size must be
    // non-zero and none of these values.
    bool SizeLeftToFile(uint32_t value)
    {
        return value == 0 || value == D3DX_DEFAULT || value == D3DX_DEFAULT_NONPOW2 || value == D3DX_FROM_FILE;
    }

    bool FormatLeftToFile(D3DFORMAT format)
    {
        return format == D3DFMT_UNKNOWN || format == D3DX_DEFAULT || format == D3DX_FROM_FILE;
    }

    // The only target formats for decoded images, since the decoded texels are written as four
    // bytes per pixel.
    bool IsBgraFormat(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

    // The parameters of the Ex entry points gathered in one place. name serves only for messages,
    // and info may be null.
    struct LoadRequest
    {
        const char*     name;
        uint32_t        width, height, mipLevels, usage;
        D3DFORMAT       format;
        D3DPOOL         pool;
        D3DCOLOR        colorKey;
        D3DXIMAGE_INFO* info;
    };

    // Returns hr unchanged, so that callers can write return Fail(...) on one line.
    HRESULT Fail(const char* name, const char* why, HRESULT hr)
    {
        if (MayLog())
            sys::LogError("D3DX::[Unable to load texture '%s': %s]", name, why);
        return hr;
    }

    // Any image result other than the three named here counts as invalid data.
    HRESULT CodeOf(d3dx::ImageResult result)
    {
        switch (result)
        {
        case d3dx::ImageResult::Ok:          return S_OK;
        case d3dx::ImageResult::CannotOpen:  return D3DERR_NOTFOUND;
        case d3dx::ImageResult::BadArgument: return D3DERR_INVALIDCALL;
        default:                             return D3DXERR_INVALIDDATA;
        }
    }

    // A DDS result is either not found or invalid data; there is no invalid-call case.
    HRESULT CodeOf(d3dx::DdsResult result)
    {
        if (result == d3dx::DdsResult::Ok)
            return S_OK;
        return result == d3dx::DdsResult::CannotOpen ? D3DERR_NOTFOUND : D3DXERR_INVALIDDATA;
    }

    // File types without a case are reported as BMP.
    D3DXIMAGE_FILEFORMAT FileFormatOf(d3dx::ImageFileType type)
    {
        switch (type)
        {
        case d3dx::ImageFileType::Jpeg: return D3DXIFF_JPG;
        case d3dx::ImageFileType::Tga:  return D3DXIFF_TGA;
        case d3dx::ImageFileType::Png:  return D3DXIFF_PNG;
        case d3dx::ImageFileType::Dds:  return D3DXIFF_DDS;
        default:                        return D3DXIFF_BMP;
        }
    }

    // Describes the source image, not the texture that was created; a null info is skipped.
    void FillInfo(D3DXIMAGE_INFO* info, const d3dx::ImageInfo& image)
    {
        if (!info)
            return;
        info->Width = static_cast<uint32_t>(image.width);
        info->Height = static_cast<uint32_t>(image.height);
        info->Depth = 1;
        info->MipLevels = static_cast<uint32_t>(image.mipLevels);
        info->Format = d3dx::DeviceFormatOf(image.format);
        info->ResourceType = image.isCube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
        info->ImageFileFormat = FileFormatOf(image.fileType);
    }

    // Depth is left to FillInfo, which always reports 1.
    d3dx::ImageInfo InfoOf(const d3dx::DdsImage& dds)
    {
        d3dx::ImageInfo info;
        info.width = dds.width;
        info.height = dds.height;
        info.mipLevels = dds.mipLevels;
        info.isCube = dds.isCube;
        info.format = dds.format;
        info.fileType = d3dx::ImageFileType::Dds;
        return info;
    }

    // Rows of `rowBytes` bytes, tightly packed, into a surface (block rows for compressed formats).
    bool WriteSurface(IDirect3DSurface9* surface, const uint8_t* data, size_t rowBytes, size_t rows)
    {
        // Copies min(rowBytes, Pitch) bytes per row, because the locked pitch may be wider than
        // the data. For example, a 10-texel BGRA row of 40 bytes under a pitch of 64 copies 40
        // bytes and leaves 24 untouched. A null surface, such as after a failed GetSurfaceLevel,
        // counts as a failed write.
        D3DLOCKED_RECT locked;
        if (!surface || FAILED(surface->LockRect(&locked, nullptr, 0)))
            return false;
        size_t copy = std::min(rowBytes, static_cast<size_t>(locked.Pitch));
        for (size_t row = 0; row < rows; ++row)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch, data + row * rowBytes, copy);
        surface->UnlockRect();
        return true;
    }

    bool WriteDdsSurface(IDirect3DSurface9* surface, d3dx::PixelFormat format, const d3dx::DdsSurface& level)
    {
        // Compressed formats store rows of 4x4 blocks: a height of 10 gives 3 block rows, and a
        // height of 1 gives 1. The bytes per row are then taken as the level's data size divided
        // by rows.
        size_t rows = d3dx::IsCompressed(format) ? size_t(level.height + 3) / 4 : size_t(level.height);
        // Rows are zero only for a zero height, and the check keeps the division below from
        // dividing by zero.
        if (rows == 0)
            return false;
        return WriteSurface(surface, level.data.data(), level.data.size() / rows, rows);
    }

    // If the request is left to the file, the file's level count is kept; otherwise the smaller
    // count is. For example, a request of 3 with 9 levels stored keeps 3, and a request of 12 with
    // 5 stored keeps 5.
    uint32_t LevelsToKeep(uint32_t requested, int inFile)
    {
        uint32_t stored = static_cast<uint32_t>(inFile);
        return SizeLeftToFile(requested) ? stored : std::min(requested, stored);
    }

    // ------------------------------------------------------------ 2D textures
    HRESULT CreateFromDds(IDirect3DDevice9* device, const d3dx::DdsImage& dds, const LoadRequest& request,
                          IDirect3DTexture9** ppTexture)
    {
        IDirect3DTexture9* texture = nullptr;
        uint32_t levels = LevelsToKeep(request.mipLevels, dds.mipLevels);
        if (FAILED(device->CreateTexture(static_cast<uint32_t>(dds.width), static_cast<uint32_t>(dds.height), levels,
                                         request.usage, d3dx::DeviceFormatOf(dds.format), request.pool, &texture,
                                         nullptr)))
            return Fail(request.name, "the device refused the texture", D3DERR_INVALIDCALL);
        // Loops over the levels the device actually made, and reads each level from face 0 of the
        // DDS.
        for (uint32_t level = 0; level < texture->GetLevelCount(); ++level)
        {
            IDirect3DSurface9* surface = nullptr;
            texture->GetSurfaceLevel(level, &surface);
            bool written = WriteDdsSurface(surface, dds.format, dds.Surface(0, static_cast<int>(level)));
            if (surface)
                surface->Release();
            // On a failed write the texture is released, and the caller's result stays null as
            // LoadTexture set it.
            if (!written)
            {
                texture->Release();
                return Fail(request.name, "cannot write the texture", D3DERR_INVALIDCALL);
            }
        }
        FillInfo(request.info, InfoOf(dds));
        *ppTexture = texture;
        return S_OK;
    }

    HRESULT CreateFromDecoded(IDirect3DDevice9* device, const d3dx::DecodedImage& image, const LoadRequest& request,
                              IDirect3DTexture9** ppTexture)
    {
        // A format left to the file becomes A8R8G8B8. X8R8G8B8 receives the same four-byte texels.
        D3DFORMAT format = FormatLeftToFile(request.format) ? D3DFMT_A8R8G8B8 : request.format;
        IDirect3DTexture9* texture = nullptr;
        const d3dx::ImageLevel& top = image.levels[0];
        if (FAILED(device->CreateTexture(static_cast<uint32_t>(top.width), static_cast<uint32_t>(top.height),
                                         static_cast<uint32_t>(image.levels.size()), request.usage, format,
                                         request.pool, &texture, nullptr)))
            return Fail(request.name, "the device refused the texture", D3DERR_INVALIDCALL);
        // The device may make fewer levels than the decoder produced, so only the levels both have
        // are written.
        uint32_t levels = std::min(texture->GetLevelCount(), static_cast<uint32_t>(image.levels.size()));
        for (uint32_t level = 0; level < levels; ++level)
        {
            const d3dx::ImageLevel& from = image.levels[level];
            IDirect3DSurface9* surface = nullptr;
            texture->GetSurfaceLevel(level, &surface);
            // Decoded levels are tightly packed, four bytes per texel.
            bool written = WriteSurface(surface, from.texels.data(), size_t(from.width) * 4, size_t(from.height));
            if (surface)
                surface->Release();
            if (!written)
            {
                texture->Release();
                return Fail(request.name, "cannot write the texture", D3DERR_INVALIDCALL);
            }
        }
        FillInfo(request.info, image.source);
        *ppTexture = texture;
        return S_OK;
    }

    // A DDS is used as stored only if it is 2D, its format has a device format, and the requested
    // format and size either match it or are left to the file. Otherwise LoadTexture hands the
    // same bytes to the general decoder.
    bool WantsFileLayout(const d3dx::DdsImage& dds, const LoadRequest& request)
    {
        D3DFORMAT own = d3dx::DeviceFormatOf(dds.format);
        bool sameFormat = FormatLeftToFile(request.format) || request.format == own;
        bool sameSize = (SizeLeftToFile(request.width) || request.width == uint32_t(dds.width)) &&
                        (SizeLeftToFile(request.height) || request.height == uint32_t(dds.height));
        return !dds.isCube && own != D3DFMT_UNKNOWN && sameFormat && sameSize;
    }

    HRESULT LoadTexture(IDirect3DDevice9* device, const void* data, size_t size, const LoadRequest& request,
                        IDirect3DTexture9** ppTexture)
    {
        // The result pointer is checked first and then cleared, so it is null after any later
        // failure.
        if (!ppTexture)
            return D3DERR_INVALIDCALL;
        *ppTexture = nullptr;
        if (!device || !data)
            return Fail(request.name, device ? "no data" : "no device", D3DERR_INVALIDCALL);
        // A DDS that fails WantsFileLayout falls through to the decode path below, for example a
        // 512x512 file requested at 256 wide.
        if (d3dx::LooksLikeDds(data, size))
        {
            d3dx::DdsImage dds;
            d3dx::DdsResult parsed = d3dx::ParseDds(data, size, &dds);
            if (parsed != d3dx::DdsResult::Ok)
                return Fail(request.name, d3dx::DdsResultText(parsed), CodeOf(parsed));
            if (WantsFileLayout(dds, request))
                return CreateFromDds(device, dds, request, ppTexture);
        }
        // On the decode path only the two BGRA targets are possible, so requesting any other
        // format fails here, including a DDS requested in another compressed format.
        if (!FormatLeftToFile(request.format) && !IsBgraFormat(request.format))
            return Fail(request.name, "an image converts only to A8R8G8B8 or X8R8G8B8", D3DERR_INVALIDCALL);
        d3dx::DecodeOptions options;
        // Sentinel sizes are collapsed to 0 before they reach the decoder.
        options.width = SizeLeftToFile(request.width) ? 0 : request.width;
        options.height = SizeLeftToFile(request.height) ? 0 : request.height;
        // D3DX_FROM_FILE becomes kMipLevelsFromFile, while the other left-to-file values become 0,
        // so the two are passed to the decoder differently.
        options.mipLevels = request.mipLevels == D3DX_FROM_FILE ? d3dx::kMipLevelsFromFile
                            : SizeLeftToFile(request.mipLevels) ? 0 : request.mipLevels;
        options.colourKey = request.colorKey;
        d3dx::DecodedImage image;
        d3dx::ImageResult decoded = d3dx::DecodeImage(data, size, options, &image);
        if (decoded != d3dx::ImageResult::Ok || image.levels.empty())
            return Fail(request.name, d3dx::ImageResultText(decoded), CodeOf(decoded));
        return CreateFromDecoded(device, image, request, ppTexture);
    }

    // ------------------------------------------------------------ cube textures
    bool WriteConvertedFace(IDirect3DSurface9* surface, const d3dx::DdsImage& dds, int face, int level,
                            D3DCOLOR colorKey)
    {
        // Decodes one face level of the DDS to BGRA and applies the colour key before writing. The
        // colour key is applied only on this converted path, not when the cube keeps its file
        // format.
        d3dx::ImageLevel texels;
        const d3dx::DdsSurface& from = dds.Surface(face, level);
        texels.width = from.width;
        texels.height = from.height;
        if (!d3dx::DecodeSurfaceToBgra(dds.format, from, &texels.texels))
            return false;
        d3dx::ApplyColourKey(&texels, colorKey);
        return WriteSurface(surface, texels.texels.data(), size_t(texels.width) * 4, size_t(texels.height));
    }

    // Cube maps come only from DDS cube files. The edge must be left to the file or equal the
    // file's width. The file's own format is kept when it is requested or left open; otherwise
    // only a BGRA target is accepted.
    HRESULT LoadCubeTexture(IDirect3DDevice9* device, const void* data, size_t size, uint32_t edge,
                            const LoadRequest& request, IDirect3DCubeTexture9** ppCube)
    {
        if (!ppCube)
            return D3DERR_INVALIDCALL;
        *ppCube = nullptr;
        if (!device || !data)
            return Fail(request.name, device ? "no data" : "no device", D3DERR_INVALIDCALL);
        if (!d3dx::LooksLikeDds(data, size))
            return Fail(request.name, "cube maps are read from DDS files only", D3DXERR_INVALIDDATA);
        d3dx::DdsImage dds;
        d3dx::DdsResult parsed = d3dx::ParseDds(data, size, &dds);
        if (parsed != d3dx::DdsResult::Ok)
            return Fail(request.name, d3dx::DdsResultText(parsed), CodeOf(parsed));
        if (!dds.isCube)
            return Fail(request.name, "not a cube map", D3DXERR_INVALIDDATA);
        if (!SizeLeftToFile(edge) && edge != uint32_t(dds.width))
            return Fail(request.name, "a cube map keeps its file's edge", D3DERR_INVALIDCALL);
        D3DFORMAT own = d3dx::DeviceFormatOf(dds.format);
        bool native = FormatLeftToFile(request.format) || request.format == own;
        if (!native && !IsBgraFormat(request.format))
            return Fail(request.name, "a cube map converts only to A8R8G8B8 or X8R8G8B8", D3DERR_INVALIDCALL);
        IDirect3DCubeTexture9* cube = nullptr;
        if (FAILED(device->CreateCubeTexture(uint32_t(dds.width), LevelsToKeep(request.mipLevels, dds.mipLevels),
                                             request.usage, native ? own : request.format, request.pool, &cube,
                                             nullptr)))
            return Fail(request.name, "the device refused the cube texture", D3DERR_INVALIDCALL);
        // Face index i picks both the DDS surface and D3DCUBEMAP_FACES value i. Levels run inside
        // faces, and the cube is released at the first failed write.
        for (int face = 0; face < d3dx::kCubeFaces; ++face)
        {
            for (uint32_t level = 0; level < cube->GetLevelCount(); ++level)
            {
                IDirect3DSurface9* surface = nullptr;
                cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, &surface);
                bool written = native ? WriteDdsSurface(surface, dds.format, dds.Surface(face, int(level)))
                                      : WriteConvertedFace(surface, dds, face, int(level), request.colorKey);
                if (surface)
                    surface->Release();
                if (!written)
                {
                    cube->Release();
                    return Fail(request.name, "cannot write the cube texture", D3DERR_INVALIDCALL);
                }
            }
        }
        FillInfo(request.info, InfoOf(dds));
        *ppCube = cube;
        return S_OK;
    }

    // Reports failure through hr and returns false, so each caller can return hr directly. A null
    // path is logged with an empty name.
    bool ReadFile(const char* path, std::vector<uint8_t>* bytes, HRESULT* hr)
    {
        if (!path)
        {
            *hr = Fail("", "no file name", D3DERR_INVALIDCALL);
            return false;
        }
        if (!d3dx::ReadImageFileBytes(path, bytes))
        {
            *hr = Fail(path, d3dx::ImageResultText(d3dx::ImageResult::CannotOpen), D3DERR_NOTFOUND);
            return false;
        }
        return true;
    }
}

// Without a file, the left-to-file values become fixed ones: sides of 256, format A8R8G8B8 and 0
// levels, which D3D9's CreateTexture takes as a full mip chain. For example, D3DX_DEFAULT sides
// give a 256x256 texture with 9 levels.
HRESULT D3DXCreateTexture(IDirect3DDevice9* pDevice, uint32_t width, uint32_t height, uint32_t mipLevels,
                          uint32_t usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** ppTexture)
{
    if (!pDevice || !ppTexture)
    {
        sys::LogError("D3DX::[D3DXCreateTexture without a %s]", pDevice ? "result pointer" : "device");
        return D3DERR_INVALIDCALL;
    }
    width = SizeLeftToFile(width) ? kDefaultSide : width;
    height = SizeLeftToFile(height) ? kDefaultSide : height;
    mipLevels = SizeLeftToFile(mipLevels) ? 0 : mipLevels;
    format = FormatLeftToFile(format) ? D3DFMT_A8R8G8B8 : format;
    return pDevice->CreateTexture(width, height, mipLevels, usage, format, pool, ppTexture, nullptr);
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* pDevice, const char* pSrcFile, uint32_t width,
                                     uint32_t height, uint32_t mipLevels, uint32_t usage, D3DFORMAT format,
                                     D3DPOOL pool, uint32_t, uint32_t, D3DCOLOR colorKey, D3DXIMAGE_INFO* pSrcInfo,
                                     PALETTEENTRY*, IDirect3DTexture9** ppTexture)
{
    // The result is cleared before the file is read, so a missing file leaves it null.
    if (ppTexture)
        *ppTexture = nullptr;
    std::vector<uint8_t> bytes;
    HRESULT hr = S_OK;
    if (!ReadFile(pSrcFile, &bytes, &hr))
        return hr;
    // The filter, mip-filter and palette arguments are not used.
    LoadRequest request{ pSrcFile, width, height, mipLevels, usage, format, pool, colorKey, pSrcInfo };
    return LoadTexture(pDevice, bytes.data(), bytes.size(), request, ppTexture);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* pDevice, const char* pSrcFile, IDirect3DTexture9** ppTexture)
{
    // Defaults: every size and level count is left to the file, the format is unknown (also left
    // to the file), with no usage, the managed pool and no colour key.
    return D3DXCreateTextureFromFileExA(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                        nullptr, ppTexture);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, const void* pSrcData, uint32_t srcDataSize,
                                            uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t usage,
                                            D3DFORMAT format, D3DPOOL pool, uint32_t, uint32_t, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY*, IDirect3DTexture9** ppTexture)
{
    // Loads from memory go through the same LoadTexture, under the name used for memory in
    // messages.
    LoadRequest request{ kMemoryName, width, height, mipLevels, usage, format, pool, colorKey, pSrcInfo };
    return LoadTexture(pDevice, pSrcData, srcDataSize, request, ppTexture);
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, uint32_t srcDataSize,
                                          IDirect3DTexture9** ppTexture)
{
    return D3DXCreateTextureFromFileInMemoryEx(pDevice, pSrcData, srcDataSize, D3DX_DEFAULT, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

HRESULT D3DXCreateCubeTextureFromFileExA(IDirect3DDevice9* pDevice, const char* pSrcFile, uint32_t size,
                                         uint32_t mipLevels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                         uint32_t, uint32_t, D3DCOLOR colorKey, D3DXIMAGE_INFO* pSrcInfo,
                                         PALETTEENTRY*, IDirect3DCubeTexture9** ppCubeTexture)
{
    if (ppCubeTexture)
        *ppCubeTexture = nullptr;
    std::vector<uint8_t> bytes;
    HRESULT hr = S_OK;
    if (!ReadFile(pSrcFile, &bytes, &hr))
        return hr;
    // One size serves as width and height in the request, and is also passed on as the edge that
    // LoadCubeTexture checks.
    LoadRequest request{ pSrcFile, size, size, mipLevels, usage, format, pool, colorKey, pSrcInfo };
    return LoadCubeTexture(pDevice, bytes.data(), bytes.size(), size, request, ppCubeTexture);
}

HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* pDevice, const char* pSrcFile,
                                       IDirect3DCubeTexture9** ppCubeTexture)
{
    return D3DXCreateCubeTextureFromFileExA(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                            ppCubeTexture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, const void* pSrcData,
                                                uint32_t srcDataSize, uint32_t size, uint32_t mipLevels,
                                                uint32_t usage, D3DFORMAT format, D3DPOOL pool, uint32_t, uint32_t,
                                                D3DCOLOR colorKey, D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY*,
                                                IDirect3DCubeTexture9** ppCubeTexture)
{
    LoadRequest request{ kMemoryName, size, size, mipLevels, usage, format, pool, colorKey, pSrcInfo };
    return LoadCubeTexture(pDevice, pSrcData, srcDataSize, size, request, ppCubeTexture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, uint32_t srcDataSize,
                                              IDirect3DCubeTexture9** ppCubeTexture)
{
    // Same defaults as the file variant, with the edge and levels left to the data.
    return D3DXCreateCubeTextureFromFileInMemoryEx(pDevice, pSrcData, srcDataSize, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                   D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                   nullptr, nullptr, ppCubeTexture);
}

// Fills info from the data without creating a texture, so no device is needed.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* pSrcData, uint32_t srcDataSize, D3DXIMAGE_INFO* pSrcInfo)
{
    if (!pSrcData || !pSrcInfo)
        return D3DERR_INVALIDCALL;
    d3dx::ImageInfo info;
    d3dx::ImageResult result = d3dx::ReadImageInfo(pSrcData, srcDataSize, &info);
    if (result != d3dx::ImageResult::Ok)
        return Fail(kMemoryName, d3dx::ImageResultText(result), CodeOf(result));
    FillInfo(pSrcInfo, info);
    return S_OK;
}

HRESULT D3DXGetImageInfoFromFileA(const char* pSrcFile, D3DXIMAGE_INFO* pSrcInfo)
{
    if (!pSrcInfo)
        return D3DERR_INVALIDCALL;
    std::vector<uint8_t> bytes;
    HRESULT hr = S_OK;
    // Reads the whole file, then takes the same path as the memory variant.
    if (!ReadFile(pSrcFile, &bytes, &hr))
        return hr;
    d3dx::ImageInfo info;
    d3dx::ImageResult result = d3dx::ReadImageInfo(bytes.data(), bytes.size(), &info);
    if (result != d3dx::ImageResult::Ok)
        return Fail(pSrcFile, d3dx::ImageResultText(result), CodeOf(result));
    FillInfo(pSrcInfo, info);
    return S_OK;
}
