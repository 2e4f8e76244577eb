/*
 * Manages the terrain's four GPU textures and the CPU height array g_TerrainHeights. The editor's
 * import checks a prefix, builds four file paths with fallbacks and loads them through
 * LoadSlicedTerrainTexture, which also copies the decoded 16-bit heights into the array. It then
 * calls the engine's SliceTerrainTexture, which rewrites the normals/lighting texture by averaging
 * GetTerrainNormal over each sample's 3 x 3 neighbourhood. The helpers build textures from decoded
 * levels or 16-bit samples and read level 0 back, copying row by row because a locked row's pitch
 * can be wider than its packed width. All state is shared through the global g_Terrain texture
 * pointers and the height array.
 */
#include "terrain/TerrainTextures.h"

#include "terrain/Terrain.h"
#include "terrain/TerrainMapFile.h"
#include "terrain/TerrainTables.h"

#include "engine/Console.h"
#include "engine/EngineCore.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/D3DXTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
    // Nulls the pointer after releasing it, so a second call on the same slot does nothing.
    void ReleaseTexture(IDirect3DTexture9*& texture)
    {
        if (texture != nullptr)
            texture->Release();
        texture = nullptr;
    }

    // Normalises a sample to 0..1 (65535 gives 1.0, 32768 about 0.5) using the table's x-major
    // index. Nothing is bounds-checked, so x and z must stay within 0..2048.
    float Height(int x, int z)
    {
        return g_TerrainHeights[x * kTerrainSamples + z] / 65535.0f;
    }

    // The colour and mask images load as the map file's do: the full chain,
    // opaque black keyed out.
    HRESULT LoadColourImage(IDirect3DDevice9* device, const char* path, IDirect3DTexture9** texture)
    {
        // The managed pool lets the runtime restore these textures after a device reset; A8R8G8B8
        // is the format ReadBgraTexture later requires.
        return D3DXCreateTextureFromFileEx(device, path, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                           D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                           d3dx::kColourKeyBlack, nullptr, nullptr, texture);
    }

    bool FileExists(const char* path)
    {
        d3dx::ImageInfo info;
        // Only CannotOpen counts as missing: a file that opens but cannot be parsed still counts
        // as present, and its later load fails instead.
        return d3dx::GetImageInfoFromFile(path, &info) != d3dx::ImageResult::CannotOpen;
    }

    bool IsPlainPrefix(const char* prefix)
    {
        // The 64-character cap keeps every built path short. "data\\terrain\\" (13) + 64 +
        // "_16bitHeightMap.png" (19) is 96 characters, well under the 256-byte buffers.
        if (prefix == nullptr || prefix[0] == '\0' || std::strlen(prefix) > 64 || std::strstr(prefix, "..") != nullptr)
            return false;
        for (const char* c = prefix; *c != '\0'; ++c)
            if (!(isalnum(static_cast<unsigned char>(*c)) || *c == '_' || *c == '-' || *c == '.'))
                return false;
        return true;
    }
}

void ReleaseTerrainTextures()
{
    ReleaseTexture(g_Terrain.m_pColorHeightMap);
    ReleaseTexture(g_Terrain.m_pHeightMap16);
    ReleaseTexture(g_Terrain.m_pMaskMap);
    ReleaseTexture(g_Terrain.m_pNormalLightingMap);
    // With every height zero, GetTerrainNormal's differences are all 0, so every normal it returns
    // points straight up.
    std::fill_n(g_TerrainHeights, kTerrainSampleCount, 0.0f);
}

bool HasTerrainTextures()
{
    // An import that stopped partway leaves at least one slot null, so this reports false.
    return g_Terrain.m_pColorHeightMap != nullptr && g_Terrain.m_pHeightMap16 != nullptr &&
           g_Terrain.m_pMaskMap != nullptr && g_Terrain.m_pNormalLightingMap != nullptr;
}

D3DXVECTOR3* GetTerrainNormal(int x, int z, D3DXVECTOR3* out, float normalStrength)
{
    // Samples 0 and 2048 lack a neighbour on one side. Returning up here also covers the
    // out-of-range neighbours that SliceTerrainTexture asks for at the edges.
    if (x < 1 || x > kTerrainSamples - 2 || z < 1 || z > kTerrainSamples - 2)
    {
        *out = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        return out;
    }
    // Central differences of the normalised heights, with the y term setting the steepness. With
    // strength 1 and TerrainMaxElevation 41.44, y is about 0.0241, so neighbours about 1581 sample
    // units apart give a 45-degree tilt. A larger normalStrength flattens the result.
    const D3DXVECTOR3 n(Height(x - 1, z) - Height(x + 1, z), normalStrength / TerrainMaxElevation,
                        Height(x, z - 1) - Height(x, z + 1));
    D3DXVec3Normalize(out, &n);
    return out;
}

// ---------------------------------------------------------------- texture helpers

HRESULT CreateTextureFromLevels(IDirect3DDevice9* device, const d3dx::DecodedImage& image, D3DPOOL pool,
                                IDirect3DTexture9** texture)
{
    *texture = nullptr;
    // On any failure *texture stays null, so callers never receive a partly built texture.
    if (device == nullptr || image.levels.empty())
        return E_FAIL;
    const d3dx::ImageLevel& top = image.levels[0];
    // The mip count equals the decoded level count. Each level's texels are taken as 4 bytes each,
    // packed width * 4 per row.
    if (FAILED(D3DXCreateTexture(device, top.width, top.height, static_cast<uint32_t>(image.levels.size()), 0,
                                 D3DFMT_A8R8G8B8, pool, texture)))
        return E_FAIL;
    for (size_t level = 0; level < image.levels.size(); ++level)
    {
        const d3dx::ImageLevel& from = image.levels[level];
        D3DLOCKED_RECT locked{};
        // A failed lock releases the whole texture, including levels that were already filled.
        if (FAILED((*texture)->LockRect(static_cast<uint32_t>(level), &locked, nullptr, 0)))
        {
            ReleaseTexture(*texture);
            return E_FAIL;
        }
        // Copies row by row because locked.Pitch may exceed width * 4.
        for (int y = 0; y < from.height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                        from.texels.data() + size_t(y) * from.width * 4, size_t(from.width) * 4);
        (*texture)->UnlockRect(static_cast<uint32_t>(level));
    }
    return S_OK;
}

HRESULT CreateHeight16Texture(IDirect3DDevice9* device, const Height16Image& image, D3DPOOL pool,
                              IDirect3DTexture9** texture)
{
    *texture = nullptr;
    // A single level with no mip chain; sizes below 1 are refused before anything is created.
    if (device == nullptr || image.width < 1 || image.height < 1 ||
        FAILED(D3DXCreateTexture(device, image.width, image.height, 1, 0, kHeight16Format, pool, texture)))
        return E_FAIL;
    D3DLOCKED_RECT locked{};
    if (FAILED((*texture)->LockRect(0, &locked, nullptr, 0)))
    {
        ReleaseTexture(*texture);
        return E_FAIL;
    }
    for (int y = 0; y < image.height; ++y)
    {
        uint16_t* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch);
        for (int x = 0; x < image.width; ++x)
        {
            // In G16R16 the first 16-bit half of each 32-bit texel is red, so texel x occupies
            // row[2x] (the height) and row[2x+1] (green, zeroed). For example, texel 3 is row[6]
            // and row[7].
            row[x * 2] = image.samples[size_t(y) * image.width + x];
            row[x * 2 + 1] = 0;
        }
    }
    (*texture)->UnlockRect(0);
    return S_OK;
}

bool ReadBgraTexture(IDirect3DTexture9* texture, d3dx::ImageLevel* level)
{
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    // Only level 0 of an A8R8G8B8 texture is read; any other format returns false without locking.
    if (texture == nullptr || FAILED(texture->GetLevelDesc(0, &desc)) || desc.Format != D3DFMT_A8R8G8B8 ||
        FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return false;
    level->width = static_cast<int>(desc.Width);
    level->height = static_cast<int>(desc.Height);
    // The output is tightly packed, width * height * 4 bytes, whatever the texture's pitch.
    level->texels.resize(size_t(desc.Width) * desc.Height * 4);
    for (uint32_t y = 0; y < desc.Height; ++y)
        std::memcpy(level->texels.data() + size_t(y) * desc.Width * 4,
                    static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch, size_t(desc.Width) * 4);
    texture->UnlockRect(0);
    return true;
}

bool ReadHeight16Texture(IDirect3DTexture9* texture, Height16Image* image)
{
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    // Mirrors ReadBgraTexture for kHeight16Format and keeps only the red half of each texel.
    if (texture == nullptr || FAILED(texture->GetLevelDesc(0, &desc)) || desc.Format != kHeight16Format ||
        FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return false;
    image->width = static_cast<int>(desc.Width);
    image->height = static_cast<int>(desc.Height);
    image->samples.resize(size_t(desc.Width) * desc.Height);
    for (uint32_t y = 0; y < desc.Height; ++y)
    {
        const uint16_t* row =
            reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch);
        for (uint32_t x = 0; x < desc.Width; ++x)
            image->samples[size_t(y) * desc.Width + x] = row[x * 2];
    }
    texture->UnlockRect(0);
    return true;
}

void CopyHeight16ToHeights(const Height16Image& image)
{
    // The image is row-major (y * width + x) while the array is x-major, so image row y becomes z.
    // A 1025 x 1025 image fills only x, z < 1025 and leaves every other sample as it was.
    const int width = std::min(image.width, kTerrainSamples);
    const int height = std::min(image.height, kTerrainSamples);
    for (int z = 0; z < height; ++z)
        for (int x = 0; x < width; ++x)
            g_TerrainHeights[x * kTerrainSamples + z] = image.samples[size_t(z) * image.width + x];
}

// ---------------------------------------------------------------- the editor's import

void LoadSlicedTerrainTexture(const char* colorHeightPath, const char* height16Path, CEngineCore* engine,
                              const char* normalLightingPath, const char* maskPath)
{
    // Each texture is released just before its own load. A failure at one step therefore leaves
    // the earlier textures newly loaded, the failing slot null and the later ones unchanged, and
    // the height array is copied only after every step succeeds.
    IDirect3DDevice9* device = engine->m_D3D.m_pDevice;
    Terrain& t = g_Terrain;
    // The spare texture is released here and is not reloaded.
    ReleaseTexture(t.m_pSpareTexture);
    ReleaseTexture(t.m_pColorHeightMap);
    g_Console.Printf("Loading Color/Height texture '%s'...", colorHeightPath);
    if (FAILED(LoadColourImage(device, colorHeightPath, &t.m_pColorHeightMap)))
        return g_Console.Printf("ERROR! Failed to load GPU terrain color/height map!");
    ReleaseTexture(t.m_pHeightMap16);
    g_Console.Printf("Loading 16-bit terrain height texture '%s'...", height16Path);
    std::vector<uint8_t> bytes;
    Height16Image heights;
    // The PNG is decoded into samples here rather than through D3DX. The same Height16Image is
    // copied into the height array at the end, so it has to stay alive until then.
    if (!d3dx::ReadImageFileBytes(height16Path, &bytes) || !DecodeHeight16Png(bytes.data(), bytes.size(), &heights) ||
        FAILED(CreateHeight16Texture(device, heights, D3DPOOL_MANAGED, &t.m_pHeightMap16)))
        return g_Console.Printf("ERROR! Failed to load GPU terrain 16-bit precision height map!");
    ReleaseTexture(t.m_pNormalLightingMap);
    g_Console.Printf("Loading Normals/Lighting texture '%s'...", normalLightingPath);
    if (FAILED(LoadColourImage(device, normalLightingPath, &t.m_pNormalLightingMap)))
        return g_Console.Printf("ERROR! Failed to load GPU terrain normals/lighting map!");
    ReleaseTexture(t.m_pMaskMap);
    g_Console.Printf("Loading Mask texture '%s'...", maskPath);
    if (FAILED(LoadColourImage(device, maskPath, &t.m_pMaskMap)))
        return g_Console.Printf("ERROR! Failed to load GPU terrain mask map!");
    // m_HeightfieldDesc comes from the colour map; SetBlockSize and the virtual-texture walk later
    // read its width and height.
    if (FAILED(t.m_pColorHeightMap->GetLevelDesc(0, &t.m_HeightfieldDesc)))
        return g_Console.Printf("ERROR! Failed to GetLevelDesc() in LoadSlicedTerrainTexture()!");
    if (FAILED(t.SetBlockSize()))
        return g_Console.Printf("ERROR! SetBlockSize() in LoadSlicedTerrainTexture() Failed!");
    g_Console.Printf("Caching 16-bit terrain heights...");
    // The height array holds 2049 x 2049 samples: a larger image gives only
    // its first columns and rows.
    CopyHeight16ToHeights(heights);
    g_Console.Printf("SUCCESS! Loaded terrain height/color/normal/lighting maps.  World size (%0.2fKMx%0.2fKM)",
                     8.533333672417534, 8.533333672417534);
}

bool ImportTerrainTextures(CEngineCore* engine, const char* prefix)
{
    g_Console.Printf("Loading new GPU terrain textures...");
    g_Console.Printf("Terrain data texture prefix: '%s'...", prefix != nullptr ? prefix : "");
    char colour[256], normals[256], mask[256], heights[256];
    // Checked before any snprintf, so a refused prefix never reaches a path.
    if (!IsPlainPrefix(prefix))
    {
        g_Console.Printf("'%s' is an invalid GPU data prefix! Files Not Found!", prefix != nullptr ? prefix : "");
        return false;
    }
    snprintf(colour, sizeof(colour), "data\\terrain\\%s_ColorHeight.bmp", prefix);
    // The colour/height image is the only file without a fallback.
    if (!FileExists(colour))
    {
        g_Console.Printf("'%s' is an invalid GPU data prefix! Files Not Found!", prefix);
        return false;
    }
    // The other three fall back to their EMPTY_ images. With prefix "Island", the mask is
    // "data\\terrain\\Island_Mask.bmp", or "data\\terrain\\EMPTY_Mask.bmp" when that file is
    // absent.
    const struct
    {
        char*       path;
        const char* suffix;
        const char* empty;
    } kFiles[] = {
        { normals, "NormalLight.bmp", "data\\terrain\\EMPTY_NormalLight.bmp" },
        { mask, "Mask.bmp", "data\\terrain\\EMPTY_Mask.bmp" },
        { heights, "16bitHeightMap.png", "data\\terrain\\EMPTY_16bitHeightMap.png" },
    };
    for (const auto& f : kFiles)
    {
        // 256 is the size of each target array above.
        snprintf(f.path, 256, "data\\terrain\\%s_%s", prefix, f.suffix);
        if (!FileExists(f.path))
            snprintf(f.path, 256, "%s", f.empty);
    }
    // LoadSlicedTerrainTexture only logs its failures, so true means just that the prefix was
    // accepted and the colour image was found.
    LoadSlicedTerrainTexture(colour, heights, engine, normals, mask);
    // Strength 1.0 and no loading screen.
    engine->SliceTerrainTexture(1.0f, false);
    return true;
}

void SliceTerrainTexture(CEngineCore* core, float normalStrength, bool showProgress)
{
    if (showProgress)
        core->ShowLoading("Generating terrain textures...", nullptr);
    g_Console.Printf("Generating terrain textures...");
    Terrain& t = g_Terrain;
    // Both textures must exist, although only the normals/lighting texture is rewritten below.
    if (t.m_pColorHeightMap == nullptr || t.m_pNormalLightingMap == nullptr)
        return g_Console.Printf("ERROR! CGameEngine::SliceTerrainTexture() invalid parm textures!");
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (FAILED(t.m_pNormalLightingMap->GetLevelDesc(0, &desc)) ||
        FAILED(t.m_pNormalLightingMap->LockRect(0, &locked, nullptr, 0)))
        return g_Console.Printf("ERROR! CGameEngine::SliceTerrainTexture() invalid parm textures!");
    // Maps a component in [-1, 1] to a byte: -1 gives 0, 0 gives 128 (lroundf of 127.5), 1 gives
    // 255. A flat normal (0, 1, 0) therefore becomes (128, 255, 128).
    auto channel = [](float c) { return static_cast<uint8_t>(std::clamp(lroundf(255.0f * (c + 1.0f) / 2.0f), 0L, 255L)); };
    // Texel (x, z) reads the height sample at the same indices. Texels beyond 2047 get neighbours
    // from GetTerrainNormal's border case, which returns straight up.
    for (uint32_t z = 0; z < desc.Height; ++z)
        for (uint32_t x = 0; x < desc.Width; ++x)
        {
            D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f), n;
            for (int dz = -1; dz <= 1; ++dz)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += *GetTerrainNormal(int(x) + dx, int(z) + dz, &n, normalStrength);
            // The average of nine unit vectors is not renormalised, so it is shorter than 1 where
            // the normals disagree.
            sum /= 9.0f;
            // Bytes are B, G, R, A: red holds x, green y, blue z, and alpha (the lighting) is left
            // untouched.
            uint8_t* texel = static_cast<uint8_t*>(locked.pBits) + size_t(z) * locked.Pitch + x * 4;
            texel[2] = channel(sum.x);
            texel[1] = channel(sum.y);
            texel[0] = channel(sum.z);
        }
    t.m_pNormalLightingMap->UnlockRect(0);
    // The colour map is left exactly as it was loaded.
    g_Console.Printf("Not using procedural virtual texture system - keeping original color map!");
}
