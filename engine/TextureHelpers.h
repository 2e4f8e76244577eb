// engine/TextureHelpers.h
//
// Two small services around images.
//
// ClearTextureToColor and ClearTextureToBlack fill the top level of a freshly
// created render texture with one colour, so that render targets, projected
// textures, the virtual texture cache and the GPU particle textures never show
// uninitialised memory on their first frame or after a device reset. A null
// texture is no error (result 1, the device is not touched); a failing surface
// fetch is passed back unchanged; a failing fill is ignored.
//
// LoadTGAFile reads an uncompressed true-colour TGA picture into memory and
// turns its blue-green-red pixels into red-green-blue. Nothing in the game
// calls it: textures come through the asset archive.
//
// Threads: main thread only (the fill uses the engine's device).
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// A TGA picture in memory. The record and its pixels come from the C
// allocator; no release function exists for them.
struct TgaImage
{
    uint16_t bitsAndDescriptor;   // header bytes 16 and 17; the low byte is bits per pixel
    int16_t  width;
    int16_t  height;
    uint8_t* pixels;              // width x height x (bits per pixel / 8) bytes, rows in file order
};

HRESULT ClearTextureToColor(IDirect3DTexture9* pTexture, D3DCOLOR color);
HRESULT ClearTextureToBlack(IDirect3DTexture9* pTexture);   // opaque black, 0xFF000000

TgaImage* LoadTGAFile(const char* path);
