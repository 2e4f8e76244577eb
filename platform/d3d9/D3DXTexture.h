// platform/d3d9/D3DXTexture.h
//
// Texture making, loading and saving: the device-side halves of the image
// readers and writers (ImageFile.h, DdsFile.h, SurfaceSave.h).
//
// D3DXCreateTexture makes a texture after filling in what the caller left to
// the defaults: a side of 0 or D3DX_DEFAULT is 256, mip levels 0 or
// D3DX_DEFAULT the full chain, format D3DFMT_UNKNOWN A8R8G8B8. Sizes are not
// rounded to powers of two (the device takes any size).
//
// Loading (CreateTextureFromFile..., CreateCubeTextureFromFile...): the file
// or memory image is checked and decoded before any texture exists; a failure
// makes no texture, returns D3DXERR_INVALIDDATA (D3DERR_NOTFOUND for a file
// that cannot be read, D3DERR_INVALIDCALL for impossible arguments) and logs
// one line. What a 2D load makes:
//   - BMP, TGA, PNG and JPEG, and DDS files asked for in A8R8G8B8 or
//     X8R8G8B8: an A8R8G8B8 (or X8R8G8B8) texture of the file's size (or the
//     size asked for, box-filtered), the colour key's texels transparent
//     black, and the mip levels asked for (0 or D3DX_DEFAULT the full chain,
//     D3DX_FROM_FILE the levels of the file) box-filtered from the top;
//   - DDS files with the format left to the file (D3DFMT_UNKNOWN) or asked in
//     the file's own format: the file's format and levels as stored (DXT
//     blocks stay compressed; a smaller mip count keeps the largest levels).
// Cube maps come from DDS cube files only, in the file's format or converted
// to A8R8G8B8, with the file's edge. Filters are always box filters; the
// filter arguments and the palette are accepted and not used. The image
// information record, when given, describes the file.
//
// Saving: D3DXSaveSurfaceToFile writes one surface (a render target or the
// back buffer is read back first; a multisampled one is resolved) as BMP,
// JPEG, PNG, TGA (8-bit colour channels) or DDS (its own format);
// D3DXSaveTextureToFile writes a 2D texture's top level the same way, or with
// D3DXIFF_DDS every level, and a cube texture only as DDS.
//
// D3DXFillTexture calls a function for every texel of every level with the
// texel's centre and size in texture coordinates, and stores the returned
// (r, g, b, a) in the texture's format (8-bit, 16- and 32-bit float, A8, L8).
//
// Threads: the loads from memory may run on the texture loader thread; they
// log only on the thread that started the program, elsewhere the failure is
// the returned code alone (the caller reports it on the main thread). Every
// DevIL call is made under sys::DevilMutex(); the device serialises texture
// creation and filling with its own lock.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <cstddef>

const HRESULT  D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);
const uint32_t D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
const uint32_t D3DX_FROM_FILE = 0xFFFFFFFDu;

const uint32_t D3DX_FILTER_NONE = 1;
const uint32_t D3DX_FILTER_POINT = 2;
const uint32_t D3DX_FILTER_LINEAR = 3;
const uint32_t D3DX_FILTER_TRIANGLE = 4;
const uint32_t D3DX_FILTER_BOX = 5;

typedef uint32_t D3DXIMAGE_FILEFORMAT;
const D3DXIMAGE_FILEFORMAT D3DXIFF_BMP = 0;
const D3DXIMAGE_FILEFORMAT D3DXIFF_JPG = 1;
const D3DXIMAGE_FILEFORMAT D3DXIFF_TGA = 2;
const D3DXIMAGE_FILEFORMAT D3DXIFF_PNG = 3;
const D3DXIMAGE_FILEFORMAT D3DXIFF_DDS = 4;

struct D3DXIMAGE_INFO
{
    uint32_t             Width;
    uint32_t             Height;
    uint32_t             Depth;
    uint32_t             MipLevels;
    D3DFORMAT            Format;
    D3DRESOURCETYPE      ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY
{
    uint8_t peRed, peGreen, peBlue, peFlags;
};

typedef void (*LPD3DXFILL2D)(D3DXVECTOR4* pOut, const D3DXVECTOR2* pTexCoord, const D3DXVECTOR2* pTexelSize,
                             void* pData);

HRESULT D3DXCreateTexture(IDirect3DDevice9* pDevice, uint32_t width, uint32_t height, uint32_t mipLevels,
                          uint32_t usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** ppTexture);

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* pDevice, const char* pSrcFile, uint32_t width,
                                     uint32_t height, uint32_t mipLevels, uint32_t usage, D3DFORMAT format,
                                     D3DPOOL pool, uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                     IDirect3DTexture9** ppTexture);
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* pDevice, const char* pSrcFile, IDirect3DTexture9** ppTexture);
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, const void* pSrcData, uint32_t srcDataSize,
                                            uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t usage,
                                            D3DFORMAT format, D3DPOOL pool, uint32_t filter, uint32_t mipFilter,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            IDirect3DTexture9** ppTexture);
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, uint32_t srcDataSize,
                                          IDirect3DTexture9** ppTexture);

HRESULT D3DXCreateCubeTextureFromFileExA(IDirect3DDevice9* pDevice, const char* pSrcFile, uint32_t size,
                                         uint32_t mipLevels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                         uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey,
                                         D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                         IDirect3DCubeTexture9** ppCubeTexture);
HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* pDevice, const char* pSrcFile,
                                       IDirect3DCubeTexture9** ppCubeTexture);
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, const void* pSrcData,
                                                uint32_t srcDataSize, uint32_t size, uint32_t mipLevels,
                                                uint32_t usage, D3DFORMAT format, D3DPOOL pool, uint32_t filter,
                                                uint32_t mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                PALETTEENTRY* pPalette, IDirect3DCubeTexture9** ppCubeTexture);
HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, uint32_t srcDataSize,
                                              IDirect3DCubeTexture9** ppCubeTexture);

HRESULT D3DXGetImageInfoFromFileA(const char* pSrcFile, D3DXIMAGE_INFO* pSrcInfo);
HRESULT D3DXGetImageInfoFromFileInMemory(const void* pSrcData, uint32_t srcDataSize, D3DXIMAGE_INFO* pSrcInfo);

HRESULT D3DXSaveSurfaceToFileA(const char* pDestFile, D3DXIMAGE_FILEFORMAT destFormat,
                               IDirect3DSurface9* pSrcSurface, const PALETTEENTRY* pSrcPalette,
                               const RECT* pSrcRect);
HRESULT D3DXSaveTextureToFileA(const char* pDestFile, D3DXIMAGE_FILEFORMAT destFormat,
                               IDirect3DBaseTexture9* pSrcTexture, const PALETTEENTRY* pSrcPalette);

HRESULT D3DXFillTexture(IDirect3DTexture9* pTexture, LPD3DXFILL2D pFunction, void* pData);

// Text is UTF-8 throughout, so the wide and narrow spellings are one entry.
inline HRESULT D3DXCreateTextureFromFileEx(IDirect3DDevice9* pDevice, const char* pSrcFile, uint32_t width,
                                           uint32_t height, uint32_t mipLevels, uint32_t usage, D3DFORMAT format,
                                           D3DPOOL pool, uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey,
                                           D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                           IDirect3DTexture9** ppTexture)
{
    return D3DXCreateTextureFromFileExA(pDevice, pSrcFile, width, height, mipLevels, usage, format, pool, filter,
                                        mipFilter, colorKey, pSrcInfo, pPalette, ppTexture);
}
inline HRESULT D3DXCreateTextureFromFile(IDirect3DDevice9* pDevice, const char* pSrcFile,
                                         IDirect3DTexture9** ppTexture)
{
    return D3DXCreateTextureFromFileA(pDevice, pSrcFile, ppTexture);
}
inline HRESULT D3DXCreateCubeTextureFromFileEx(IDirect3DDevice9* pDevice, const char* pSrcFile, uint32_t size,
                                               uint32_t mipLevels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                               uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey,
                                               D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                               IDirect3DCubeTexture9** ppCubeTexture)
{
    return D3DXCreateCubeTextureFromFileExA(pDevice, pSrcFile, size, mipLevels, usage, format, pool, filter,
                                            mipFilter, colorKey, pSrcInfo, pPalette, ppCubeTexture);
}
inline HRESULT D3DXCreateCubeTextureFromFile(IDirect3DDevice9* pDevice, const char* pSrcFile,
                                             IDirect3DCubeTexture9** ppCubeTexture)
{
    return D3DXCreateCubeTextureFromFileA(pDevice, pSrcFile, ppCubeTexture);
}
inline HRESULT D3DXCreateCubeTextureFromFileW(IDirect3DDevice9* pDevice, const char* pSrcFile,
                                              IDirect3DCubeTexture9** ppCubeTexture)
{
    return D3DXCreateCubeTextureFromFileA(pDevice, pSrcFile, ppCubeTexture);
}
inline HRESULT D3DXGetImageInfoFromFile(const char* pSrcFile, D3DXIMAGE_INFO* pSrcInfo)
{
    return D3DXGetImageInfoFromFileA(pSrcFile, pSrcInfo);
}
inline HRESULT D3DXSaveSurfaceToFile(const char* pDestFile, D3DXIMAGE_FILEFORMAT destFormat,
                                     IDirect3DSurface9* pSrcSurface, const PALETTEENTRY* pSrcPalette,
                                     const RECT* pSrcRect)
{
    return D3DXSaveSurfaceToFileA(pDestFile, destFormat, pSrcSurface, pSrcPalette, pSrcRect);
}
inline HRESULT D3DXSaveTextureToFile(const char* pDestFile, D3DXIMAGE_FILEFORMAT destFormat,
                                     IDirect3DBaseTexture9* pSrcTexture, const PALETTEENTRY* pSrcPalette)
{
    return D3DXSaveTextureToFileA(pDestFile, destFormat, pSrcTexture, pSrcPalette);
}
