// The engine's map-file steps: saving the terrain and loading it with the
// tables derived from its images (terrain/TerrainMapFile.h).
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "terrain/TerrainMapFile.h"
#include "terrain/TerrainTables.h"
#include "terrain/TerrainTextures.h"
#include "terrain/VirtualTexture.h"

#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/EngineCore.h"
#include "physics/NavMesh.h"
#include "physics/NavMeshSetFile.h"
#include "physics/TileNavMesh.h"
#include "platform/d3d9/SurfaceSave.h"

#include <cstring>

namespace
{
    // Written by CommitMap only when the file has a mask image; the picture is the mask level
    // after ApplyMaskImageToTables has painted it.
    const char kWalkabilityPicture[] = "data\\cache\\Cached_AI_Walkability.bmp";

    // The three message tables are indexed by MapImage, so their rows must stay in the enum's
    // order: height16, colour/height, normals/lighting, mask.
    const char* const kLoadingLines[MAP_IMAGE_COUNT] = {
        "Loading 16-bit terrain height texture from binary world data...",
        "Loading Color/Height texture from binary world data...",
        "Loading Normals/Lighting texture from binary world data...",
        "Loading Mask texture from binary world data...",
    };
    const char* const kFailureLines[MAP_IMAGE_COUNT] = {
        "ERROR! Failed to load GPU terrain 16-bit precision height map from binary world data!",
        "ERROR! Failed to load GPU terrain color/height map from binary world data!",
        "ERROR! Failed to load GPU terrain normals/lighting map from binary world data!",
        "ERROR! Failed to load GPU terrain mask map from binary world data!",
    };
    const char* const kMissingLines[MAP_IMAGE_COUNT] = {
        "WARNING: No 16-bit terrain height texture found in binary world data!",
        "WARNING: No Color/Height terrain texture found in binary world data!",
        "WARNING: No Normals/Lighting terrain texture found in binary world data!",
        "WARNING: No Mask terrain texture found in binary world data!",
    };

    // Everything a map file holds, decoded, before any of it replaces the
    // terrain.
    struct DecodedMap
    {
        // Owned here until CommitMap moves each pointer into the terrain and nulls it. Whatever is
        // still set when the struct dies is released, which is every texture when a later image
        // fails, so a refused file leaves no texture behind.
        IDirect3DTexture9*  textures[MAP_IMAGE_COUNT] = {};
        // Read by CommitMap to choose between the missing-image warnings and the table passes;
        // without a device it can be true while the texture stays null.
        bool                present[MAP_IMAGE_COUNT] = {};   // decoded, with or without a texture
        Height16Image       heights16;
        d3dx::ImageLevel    normals;
        d3dx::ImageLevel    mask;

        ~DecodedMap()
        {
            for (IDirect3DTexture9* texture : textures)
                if (texture != nullptr)
                    texture->Release();
        }
    };

    // Without a device (the dedicated server) the image is decoded for the
    // tables and no texture is made.
    bool DecodeMapImage(IDirect3DDevice9* device, int image, const uint8_t* data, size_t size, DecodedMap* map)
    {
        g_Console.Printf("%s", kLoadingLines[image]);
        // A PNG whose chunks overrun its size is refused before the image library sees it; present
        // stays false and the caller abandons the whole load.
        if (!PngChunksFitInside(data, size))
            return false;
        map->present[image] = true;
        // The 16-bit image has its own decoder. present is overwritten with the combined result,
        // so it ends true only when the decode succeeds and, with a device, the texture is made
        // too.
        if (image == MAP_IMAGE_HEIGHT16)
            return map->present[image] = DecodeHeight16Png(data, size, &map->heights16) &&
                   (device == nullptr ||
                    SUCCEEDED(CreateHeight16Texture(device, map->heights16, D3DPOOL_DEFAULT, &map->textures[image])));
        d3dx::DecodeOptions options;
        options.colourKey = d3dx::kColourKeyBlack;
        d3dx::DecodedImage decoded;
        // Any of three failures refuses the image: the library's result is not Ok, it yields no
        // level, or a device exists and the texture cannot be built from the levels.
        if (d3dx::DecodeImage(data, size, options, &decoded) != d3dx::ImageResult::Ok || decoded.levels.empty() ||
            (device != nullptr && FAILED(CreateTextureFromLevels(device, decoded, D3DPOOL_DEFAULT, &map->textures[image]))))
            return false;
        map->present[image] = true;
        // Only the first level of the normals and mask images is kept on the CPU, for the table
        // passes; the colour image's decoded levels are dropped once its texture exists.
        if (image == MAP_IMAGE_NORMAL_LIGHTING)
            map->normals = std::move(decoded.levels[0]);
        else if (image == MAP_IMAGE_MASK)
            map->mask = std::move(decoded.levels[0]);
        return true;
    }

    // A table value of 0 counts as road, walkable or water, and a foliage cell counts when its
    // kFoliageAllowed bit is set; for example 4198401 cells print as 4198.40k total tiles.
    void LogTableCounts()
    {
        int roads = 0, walkable = 0, water = 0, foliage = 0;
        for (int i = 0; i < kTerrainSampleCount; ++i)
        {
            roads += g_RoadTable[i] == 0;
            walkable += g_WalkableTable[i] == 0;
            water += g_WaterTable[i] == 0;
            foliage += (g_FoliageTable[i] & kFoliageAllowed) != 0;
        }
        // Held as a double so each count divided by it gives a fractional percentage rather than
        // an integer quotient.
        const double total = kTerrainSampleCount;
        g_Console.Printf("Road data and A* Walkability tables generated for world!");
        g_Console.Printf("     %0.2fk total tiles", total / 1000.0);
        g_Console.Printf("     %0.2fk walkable road tiles (%0.2f%%)", roads / 1000.0, roads / total * 100.0);
        g_Console.Printf("     %0.2fk walkable terrain tiles (%0.2f%%)", walkable / 1000.0, walkable / total * 100.0);
        g_Console.Printf("     %0.2fk walkable water tiles (%0.2f%%)", water / 1000.0, water / total * 100.0);
        g_Console.Printf("     %0.2fk placable foliage tiles (%0.2f%%)", foliage / 1000.0, foliage / total * 100.0);
    }

    // Rows are packed four bytes per BGRA texel, so the pitch is width * 4; hasAlpha false saves
    // the picture without its alpha channel.
    void SaveWalkabilityPicture(const d3dx::ImageLevel& picture)
    {
        d3dx::SurfaceTexels texels;
        texels.width = picture.width;
        texels.height = picture.height;
        texels.pitch = picture.width * 4;
        texels.bgra = picture.texels.data();
        texels.hasAlpha = false;
        d3dx::SaveSurfaceToFile(kWalkabilityPicture, d3dx::SaveFileType::Bmp, texels);
    }

    // Replaces the terrain with a decoded map: the old textures go, the
    // tables are reset and rebuilt from the new images.
    void CommitMap(CEngineCore* engine, const uint8_t* heights, DecodedMap* map)
    {
        // Reached only after every image has decoded, so from here the old terrain is replaced:
        // virtual textures are flushed first, then the terrain textures are released and the
        // tables reset.
        FlushVirtualTextures();
        ReleaseTerrainTextures();
        g_Console.Printf("Clearing all AI walkability tables to UNWALKABLE ... ");
        ResetTerrainTablesForLoad();
        // Each height is assembled from four little-endian bytes and copied bit for bit into the
        // float, so the file buffer is read byte by byte whatever the host byte order or the
        // buffer's alignment; ParseMapFileLayout has already required the count to be exactly
        // 4198401.
        for (int32_t i = 0; i < kMapHeightCount; ++i)
        {
            const uint8_t* b = heights + size_t(i) * 4;
            const uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
            std::memcpy(&g_TerrainHeights[i], &bits, 4);
        }
        // Slot order matches MapImage, the order of textures in DecodedMap.
        IDirect3DTexture9** slots[MAP_IMAGE_COUNT] = { &g_Terrain.m_pHeightMap16, &g_Terrain.m_pColorHeightMap,
                                                       &g_Terrain.m_pNormalLightingMap, &g_Terrain.m_pMaskMap };
        for (int image = 0; image < MAP_IMAGE_COUNT; ++image)
        {
            // The bar reads 20, 40, 60 and 80 for the four images; LoadMapFile sets 100 after the
            // commit.
            engine->DrawLoadingBar("Loading map...", 20 * (image + 1));
            *slots[image] = map->textures[image];
            map->textures[image] = nullptr;
            if (!map->present[image])
                g_Console.Printf("%s", kMissingLines[image]);
            if (image == MAP_IMAGE_NORMAL_LIGHTING && !map->present[image])
                g_Console.Printf("WARNING: Limited A* Walkability data generated for the world!");
            // The normals pass runs inside the loop, before the mask pass below, so the mask's a
            // >= 200 unwalkable marking lands on top of the walkable values the normals pass
            // writes.
            if (image == MAP_IMAGE_NORMAL_LIGHTING && map->present[image])
            {
                g_Console.Printf("Copying normal data over to CPU array ... ");
                g_Console.Printf("Normal data source texture size: %d x %d pixels ... ", map->normals.height,
                                 map->normals.width);
                ApplyNormalImageToTables(map->normals);
            }
        }
        // Without a mask the road and foliage tables keep their reset values, and neither the
        // counts nor the walkability picture are produced.
        if (!map->present[MAP_IMAGE_MASK])
        {
            g_Console.Printf("WARNING: No Road data generated for the world!");
            g_Console.Printf("WARNING: Limited A* Walkability data generated for the world!");
            return;
        }
        g_Console.Printf("Copying road data over to CPU array ... ");
        g_Console.Printf("Road data source texture size: %d x %d pixels ... ", map->mask.height, map->mask.width);
        // Paints the walkability picture into the mask level as it fills the tables;
        // SaveWalkabilityPicture then writes that level out.
        ApplyMaskImageToTables(&map->mask);
        LogTableCounts();
        SaveWalkabilityPicture(map->mask);
    }

    // Cleared first so that a texture that cannot be read or encoded leaves an empty buffer, which
    // BuildMapFile writes as size 0, an absent image.
    bool SaveTextureToPng(int image, IDirect3DTexture9* texture, std::vector<uint8_t>* png)
    {
        png->clear();
        if (image == MAP_IMAGE_HEIGHT16)
        {
            Height16Image heights;
            return ReadHeight16Texture(texture, &heights) && EncodeHeight16Png(heights, png);
        }
        d3dx::ImageLevel level;
        return ReadBgraTexture(texture, &level) &&
               EncodeBgraPng(level.width, level.height, level.width * 4, level.texels.data(), png);
    }

    // Returns false, so no navigation part is written, when there is no tile nav mesh or its set
    // cannot be written. The set writer takes a FILE*, so the set goes through a temporary file
    // and is read back.
    bool NavigationSetBytes(std::vector<uint8_t>* bytes)
    {
        const dtNavMesh* mesh = g_pTileNavMesh != nullptr ? g_pTileNavMesh->GetNavMesh() : nullptr;
        if (mesh == nullptr)
            return false;
        FILE* stream = tmpfile();
        if (stream == nullptr)
            return false;
        SaveNavMeshSetFile("NULL", mesh, stream);
        // The position after writing is the set's length; an ftell error of -1, or a length of 0,
        // becomes an empty buffer and a false result.
        const long size = ftell(stream);
        bytes->resize(size > 0 ? size_t(size) : 0);
        rewind(stream);
        const bool ok = size > 0 && fread(bytes->data(), 1, bytes->size(), stream) == bytes->size();
        fclose(stream);
        return ok;
    }
}

// Saves the current heights, the four terrain textures as PNG and, when one exists, the navigation
// set, all in one whole-file write; a null texture is saved as an absent image.
bool SaveWorldStateBinary(CEngineCore* engine, const char* path)
{
    if (path == nullptr)
        return false;
    CEngineCore& core = *engine;
    core.DrawLoadingBar("Saving map...", 0);
    g_Console.Printf("Saving binary world state data -> '%s'...", path);
    IDirect3DTexture9* textures[MAP_IMAGE_COUNT] = { g_Terrain.m_pHeightMap16, g_Terrain.m_pColorHeightMap,
                                                     g_Terrain.m_pNormalLightingMap, g_Terrain.m_pMaskMap };
    std::vector<uint8_t> images[MAP_IMAGE_COUNT];
    for (int image = 0; image < MAP_IMAGE_COUNT; ++image)
    {
        core.DrawLoadingBar("Saving map...", 20 * (image + 1));
        if (textures[image] != nullptr)
            SaveTextureToPng(image, textures[image], &images[image]);
    }
    core.DrawLoadingBar("Saving map...", 100);
    std::vector<uint8_t> navigation;
    const bool hasNavigation = NavigationSetBytes(&navigation);
    std::vector<uint8_t> file;
    BuildMapFile(g_TerrainHeights, images, hasNavigation ? &navigation : nullptr, &file);
    if (WriteWholeDataFile(path, file.data(), file.size()) != DATA_FILE_WRITTEN)
    {
        g_Console.Printf("*ERROR FAILED TO WORLD STATE BINARY DATA '%s'...", path);
        return false;
    }
    g_Console.Printf("SAVED binary world data!");
    return true;
}

// Declared here because both public loaders below call it.
static bool LoadMapFile(CEngineCore* engine, IDirect3DDevice9* device, const char* path);

bool LoadWorldStateBinary(CEngineCore* engine, const char* path)
{
    if (path == nullptr)
        return false;
    // Without a device (the dedicated server) the heights and tables load
    // and no texture is made.
    IDirect3DDevice9* device = engine->m_D3D.m_pDevice;
    // Only logged; the load goes on with a null device.
    if (device == nullptr)
        g_Console.Printf("CGameEngine::[No Direct3D device: loading the heights and tables of '%s' without textures]",
                         path);
    return LoadMapFile(engine, device, path);
}

// Loads through the global engine with no device, so only the heights and tables change and every
// terrain texture slot is left null.
bool LoadWorldStateTables(const char* path)
{
    if (path == nullptr)
        return false;
    g_Console.Printf("Loading the heights and tables of the binary world state, without textures");
    return LoadMapFile(g_pEngineCore, nullptr, path);
}

static bool LoadMapFile(CEngineCore* engine, IDirect3DDevice9* device, const char* path)
{
    engine->DrawLoadingBar("Loading map...", 0);
    g_Console.Printf("Loading binary world state data -> '%s'...", path);
    std::vector<uint8_t> bytes;
    // Reads at most kMaxMapFileBytes (512 MiB); every status other than missing or ok is reported
    // as an invalid format.
    const DataFileStatus status = ReadDataFile(path, kMaxMapFileBytes, &bytes);
    if (status == DATA_FILE_MISSING)
    {
        g_Console.Printf("*ERROR FAILED TO LOAD WORLD STATE BINARY DATA '%s' (DOES NOT EXIST)...", path);
        return false;
    }
    MapFileLayout layout;
    if (status != DATA_FILE_OK || !ParseMapFileLayout(bytes.data(), bytes.size(), &layout))
    {
        g_Console.Printf("*ERROR FAILED TO LOAD WORLD STATE BINARY DATA '%s' (INVALID FORMAT)...", path);
        return false;
    }
    DecodedMap map;
    // Images are decoded in file order, and images of size 0 are skipped. The first failure
    // returns with that image's error line before CommitMap has touched anything, and the
    // DecodedMap destructor releases the textures made so far.
    for (int image = 0; image < MAP_IMAGE_COUNT; ++image)
        if (layout.imageSize[image] > 0 &&
            !DecodeMapImage(device, image, bytes.data() + layout.imageOffset[image], layout.imageSize[image], &map))
        {
            g_Console.Printf("%s", kFailureLines[image]);
            return false;
        }
    CommitMap(engine, bytes.data() + layout.heightsOffset, &map);
    engine->DrawLoadingBar("Loading map...", 100);
    return true;
}
