/*
 * Fills the top level of a texture with one colour through the engine's device, and reads
 * uncompressed TGA files into a C-allocated record. LoadTGAFile opens the file under the data-file
 * size limit. ReadTga checks the 18-byte header, reads exactly width x height x bytes-per-pixel
 * bytes and swaps the first and third byte of each 3- or 4-byte pixel.
 */
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/EngineLog.h"
#include "engine/TextureHelpers.h"

#include "engine/EngineCore.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/system/Paths.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    const int kTgaHeaderBytes = 18;
    const uint8_t kTgaTrueColour = 2;
    const uint8_t kTgaGrey = 3;

    // Reads a little-endian 16-bit field, the order TGA stores them in.
    uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

    // Only an uncompressed true-colour or grey picture, with no ID field and
    // no colour map, has its pixels right after the header.
    bool HeaderIsPlain(const uint8_t* header)
    {
        uint8_t bits = header[16];
        // Byte 0 is the ID length, byte 1 the colour-map type, byte 2 the image type, and bytes 12
        // to 15 the width and height; the 0x7FFF limit keeps both within int16_t.
        return header[0] == 0 && header[1] == 0 && (header[2] == kTgaTrueColour || header[2] == kTgaGrey) &&
               Word(header + 12) > 0 && Word(header + 12) <= 0x7FFF && Word(header + 14) > 0 &&
               Word(header + 14) <= 0x7FFF && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    }

    void SwapRedAndBlue(TgaImage* image, size_t pixelBytes, size_t size)
    {
        // Only whole pixels are visited, and the caller sends only 3- and 4-byte pixels here.
        for (size_t i = 0; i + pixelBytes <= size; i += pixelBytes)
        {
            uint8_t blue = image->pixels[i];
            image->pixels[i] = image->pixels[i + 2];
            image->pixels[i + 2] = blue;
        }
    }

    // Reads header and pixels into the record; false (logged) on any fault.
    bool ReadTga(FILE* file, const char* path, TgaImage* image)
    {
        uint8_t header[kTgaHeaderBytes];
        if (std::fread(header, 1, sizeof header, file) != sizeof header || !HeaderIsPlain(header))
        {
            g_Console.Printf("Error: TGA file (%s) is not an uncompressed true-colour picture", path);
            return false;
        }
        image->width = static_cast<int16_t>(Word(header + 12));
        image->height = static_cast<int16_t>(Word(header + 14));
        image->bitsAndDescriptor = Word(header + 16);
        // The descriptor byte sits in the high byte and is masked off here.
        size_t pixelBytes = (image->bitsAndDescriptor & 0xFF) / 8;
        // For example, 256 x 128 at 32 bits gives 256 x 128 x 4 = 131072 bytes. With sides of at
        // most 32767, even the largest product fits a 32-bit size_t.
        size_t size = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * pixelBytes;
        image->pixels = static_cast<uint8_t*>(std::malloc(size));
        if (!image->pixels || std::fread(image->pixels, 1, size, file) != size)
        {
            g_Console.Printf("Error: TGA file (%s) is shorter than its picture", path);
            // The record is reset, so a failed read looks the same as one that never ran.
            std::free(image->pixels);
            image->pixels = nullptr;
            image->width = image->height = 0;
            return false;
        }
        if (pixelBytes >= 3)
            SwapRedAndBlue(image, pixelBytes, size);
        return true;
    }
}

HRESULT ClearTextureToColor(IDirect3DTexture9* pTexture, D3DCOLOR color)
{
    // A null texture gives result 1 without touching the device.
    if (!pTexture)
        return 1;
    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = pTexture->GetSurfaceLevel(0, &surface);
    if (FAILED(hr))
        return hr;
    // The fill's own result is not checked; the surface fetch's result is what comes back.
    if (IDirect3DDevice9* device = g_pEngineCore->m_D3D.m_pDevice)
        device->ColorFill(surface, nullptr, color);
    else
        WriteLogLine("CGameEngine::[ERROR: no device to clear a texture on]");
    // The surface is released after every successful fetch, whether or not a device was found.
    surface->Release();
    return hr;
}

HRESULT ClearTextureToBlack(IDirect3DTexture9* pTexture)
{
    return ClearTextureToColor(pTexture, 0xFF000000);
}

// Every failure leaves an empty record (no pixels, zero size) rather than
// fields never set, so a caller that looks anyway reads nothing.
TgaImage* LoadTGAFile(const char* path)
{
    // calloc zeroes the record, so every early return leaves no pixels and zero sizes.
    TgaImage* image = static_cast<TgaImage*>(std::calloc(1, sizeof(TgaImage)));
    if (!image)
        return nullptr;
    FILE* file = OpenDataFile(path, kMaxDataFileBytes);
    if (!file)
    {
        g_Console.Printf("Error: problem opening TGA file (%s)", path);
        // An open failure returns the empty record, not null; null comes back only when the record
        // cannot be allocated.
        return image;
    }
    bool ok = ReadTga(file, path, image);
    std::fclose(file);
    if (ok)
        g_Console.Printf("Loaded TGA texture -> (%s), Width: %d, Height: %d, Depth: %d", path, image->width,
                                  image->height, image->bitsAndDescriptor & 0xFF);
    return image;
}
