// terrain/TerrainTextures.h
//
// The terrain's four textures and the height array they come with: made
// from the map file (terrain/TerrainMapFile.h) or imported by the world
// editor from "data\terrain\<prefix>_ColorHeight.bmp", "_NormalLight.bmp",
// "_Mask.bmp" and "_16bitHeightMap.png", each missing one replaced by its
// "EMPTY_" image. The import then recomputes the normals from the heights
// (SliceTerrainTexture) but leaves the CPU tables as they were
// until the next map load.
//
// The 16-bit height texture is kept as G16R16 with the height in red: the
// device layer has no 16-bit luminance format, and red of a G16R16 texture
// reads exactly as a 16-bit luminance would.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/ImageFile.h"

class CEngineCore;
struct Height16Image;

const D3DFORMAT kHeight16Format = D3DFMT_G16R16;

// Releases the colour/height, 16-bit height, mask and normals/lighting
// textures and zeroes the height array.
void ReleaseTerrainTextures();
bool HasTerrainTextures();

// The height field's normal at a sample; straight up on the border.
D3DXVECTOR3* GetTerrainNormal(int x, int z, D3DXVECTOR3* out, float normalStrength);

// Recomputes the normals/lighting texture from the heights (the engine's
// SliceTerrainTexture, the console's and the editor's import); the loading
// screen shows it when asked. Logs and stops without the textures.
void SliceTerrainTexture(CEngineCore* core, float normalStrength, bool showProgress);

// The editor's import of four image files; logs its failures.
void LoadSlicedTerrainTexture(const char* colorHeightPath, const char* height16Path, CEngineCore* engine,
                              const char* normalLightingPath, const char* maskPath);

// The editor's import action for a typed prefix: only a plain file-name token
// (letters, digits, '_', '-', '.', no "..") is taken; false when refused or
// when its colour/height image is missing.
bool ImportTerrainTextures(CEngineCore* engine, const char* prefix);

// Texture helpers of the map reader and writer and the tests: a texture
// from decoded levels (A8R8G8B8), the 16-bit height texture, and their
// level 0 read back.
HRESULT CreateTextureFromLevels(IDirect3DDevice9* device, const d3dx::DecodedImage& image, D3DPOOL pool,
                                IDirect3DTexture9** texture);
HRESULT CreateHeight16Texture(IDirect3DDevice9* device, const Height16Image& image, D3DPOOL pool,
                              IDirect3DTexture9** texture);
bool    ReadBgraTexture(IDirect3DTexture9* texture, d3dx::ImageLevel* level);
bool    ReadHeight16Texture(IDirect3DTexture9* texture, Height16Image* image);
// The first 2049 columns and rows of the image into the height array.
void    CopyHeight16ToHeights(const Height16Image& image);
