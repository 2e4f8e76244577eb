// terrain/TerrainMapFile.h
//
// A world's map file "data\maps\%s.bin": the height array of the 2049 x 2049
// world grid, the four terrain images as PNG, and the navigation mesh.
// Reading it rebuilds the terrain's textures and the four CPU tables
// (terrain/TerrainTables.h) and writes a picture of the walkable ground to
// "data\cache\Cached_AI_Walkability.bmp".
//
// Layout, little-endian, field by field:
//   int32  height count, always 4198401 (2049 x 2049)
//   float  heights[count], 0..65535 each, in table order (x * 2049 + z)
//   4 x { int32 size; size bytes of PNG } for the 16-bit height, the
//          colour/height, the normals/lighting and the mask images, in that
//          order; size 0 means the image is absent
//   int32  navigation flag: 1 = a navigation-mesh set follows, 0 = none
// The reader stops after the mask image; it never reads the navigation part.
//
// How bad input is refused: before anything is flushed or cleared, the
// whole file is read, the height count must be exactly 4198401, every image
// size must be 0 or more and end inside the file, and every present image
// must decode into a texture of its own (a PNG whose chunks run past its
// end is refused before it is decoded). Only then are the old textures and
// tables replaced, so a refused file ("INVALID FORMAT", or a texture that
// cannot be made) leaves the terrain exactly as it was.
//
// The tables, from the images' first 2049 columns (x) and rows (z):
//   normals/lighting green g:  walkable = g < 218 ? 1 (not) : 0 (walkable)
//   mask alpha a:  road = a >= 200 ? 0 : 1, and a >= 200 also makes the
//                  ground unwalkable; foliage = a >= 1 ? 0x11 : 0
//   water: 1 everywhere after every load.
// A missing normals image leaves all ground unwalkable; a missing mask
// leaves no road and no foliage ground.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/ImageFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

const int32_t kMapHeightCount = 4198401;     // 2049 x 2049
const size_t  kMaxMapFileBytes = size_t(512) << 20;

enum MapImage : int32_t
{
    MAP_IMAGE_HEIGHT16         = 0,   // 16-bit greyscale heights
    MAP_IMAGE_COLOR_HEIGHT     = 1,   // RGB colour, alpha height
    MAP_IMAGE_NORMAL_LIGHTING  = 2,   // RGB normal as (n + 1) / 2, alpha lighting
    MAP_IMAGE_MASK             = 3,   // alpha: road and foliage mask
    MAP_IMAGE_COUNT            = 4,
};

// Where the parts of a map file lie in its bytes.
struct MapFileLayout
{
    size_t   heightsOffset = 0;
    size_t   imageOffset[MAP_IMAGE_COUNT] = {};
    uint32_t imageSize[MAP_IMAGE_COUNT] = {};   // 0: absent
};

// Checks the layout against the file's length; false for any count other
// than 4198401, a negative size or one that runs past the end.
bool ParseMapFileLayout(const uint8_t* data, size_t size, MapFileLayout* layout);

// A 16-bit greyscale image, rows top-down.
struct Height16Image
{
    int                   width = 0;
    int                   height = 0;
    std::vector<uint16_t> samples;
};

// PNG in memory, through the image library; false when it cannot be made.
bool EncodeHeight16Png(const Height16Image& image, std::vector<uint8_t>* png);
bool EncodeBgraPng(int width, int height, int pitch, const uint8_t* bgra, std::vector<uint8_t>* png);
// False for a PNG whose chunks run past its end (the image library would
// read on, a chunk's declared length at a time); true for anything else.
bool PngChunksFitInside(const uint8_t* data, size_t size);
// Decodes a PNG (of any channel layout) into 16-bit greyscale; the header is
// checked against the data's length and the image-size bounds first.
bool DecodeHeight16Png(const uint8_t* data, size_t size, Height16Image* image);

// The map file's bytes from its parts; an empty image is written as size 0.
void BuildMapFile(const float* heights, const std::vector<uint8_t> (&images)[MAP_IMAGE_COUNT],
                  const std::vector<uint8_t>* navigationSet, std::vector<uint8_t>* file);

// Table derivation from decoded images (BGRA, rows top-down).
void ResetTerrainTablesForLoad();                                   // road, walkable, water 1; foliage 0
void ApplyNormalImageToTables(const d3dx::ImageLevel& normals);
void ApplyMaskImageToTables(d3dx::ImageLevel* mask);                // also paints the walkability picture
