// Makes the demo tree's placeholder images: every texture that start-up and
// the render groups load, drawn from a few procedural patterns so that a
// player can tell them apart, with the five detail levels of the textures
// that live in the level folders, the environment cube map and the gang
// symbol.
//
// Usage: MakeTextures <source root> <game root>
#include "platform/d3d9/DdsFile.h"
#include "platform/system/Paths.h"
#include "tools/fixtures/ImageSave.h"
#include "tools/fixtures/LoadingPicture.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
    // Shade multiplies the name's tint into the colour only for Checker; every other pattern
    // overwrites r, g and b, so there the tint has no effect.
    enum class Pattern { Checker, Radial, Sky, Ramp, Normal, Caustic, Land, Reveal };

    using Picture = fixtures::RgbaPicture;

    // The path also feeds HashName, so the tint follows the file name. For level textures, size is
    // the LOD1 edge and each further level halves it.
    struct Texture
    {
        const char* path;
        Pattern     pattern;
        int         size;
    };

    // The textures loaded by name from fixed folders.
    const Texture kTextures[] = {
        { "data\\textures\\Reference.tga", Pattern::Checker, 64 },
        { "data\\textures\\reference_texture.tga", Pattern::Checker, 64 },
        { "data\\textures\\environment\\sky_Arena.tga", Pattern::Sky, 128 },
        { "data\\textures\\environment\\clouds_scrolling_sky.tga", Pattern::Caustic, 128 },
        { "data\\textures\\environment\\dustclouds.tga", Pattern::Radial, 64 },
        { "data\\textures\\environment\\WorldBorderTexture.tga", Pattern::Land, 128 },
        { "data\\textures\\environment\\lightning.tga", Pattern::Radial, 64 },
        { "data\\textures\\environment\\rainsheet.tga", Pattern::Caustic, 64 },
        { "data\\textures\\environment\\LensFlares.tga", Pattern::Radial, 128 },
        { "data\\textures\\environment\\rainparticle.tga", Pattern::Radial, 32 },
        { "data\\textures\\environment\\raindropsplat.tga", Pattern::Radial, 32 },
        { "data\\textures\\environment\\sun_rays.tga", Pattern::Radial, 64 },
        { "data\\textures\\environment\\Detail_Normal_Map_Skin.tga", Pattern::Normal, 64 },
        { "data\\textures\\environment\\Detail_Normal_Map_Concrete.tga", Pattern::Normal, 64 },
        { "data\\textures\\environment\\ProjectedLightTextures.tga", Pattern::Radial, 128 },
        { "data\\textures\\environment\\SunColor.tga", Pattern::Ramp, 256 },
        { "data\\textures\\environment\\CloudBrightness.tga", Pattern::Ramp, 256 },
        { "data\\textures\\gui\\OrderRadiusTexture.tga", Pattern::Radial, 64 },
        { "data\\textures\\decals\\dirtclump.tga", Pattern::Radial, 64 },
        { "data\\gangsymbols\\dollar.tga", Pattern::Radial, 64 },
        // The decal the fog of war and the territory texture draw: a white disc
        // whose edge fades out, clear in the corners.
        { "data\\textures\\decals\\spotlight.tga", Pattern::Reveal, 64 },
    };

    // The textures kept in the five level folders, LOD1 the largest.
    const Texture kLevelTextures[] = {
        { "sprites.tga", Pattern::Checker, 128 },
        { "particles.tga", Pattern::Radial, 128 },
        { "enterbuildingtexture.tga", Pattern::Checker, 128 },
        { "raingroundwater.tga", Pattern::Caustic, 128 },
        { "DefaultNormalMap.tga", Pattern::Normal, 64 },
        { "beam.tga", Pattern::Radial, 64 },
        { "beamarrow.tga", Pattern::Radial, 64 },
        { "tracer.tga", Pattern::Radial, 64 },
        { "tracercannonball.tga", Pattern::Radial, 64 },
        { "lasertracerW.tga", Pattern::Radial, 64 },
        { "MicroDetail.tga", Pattern::Caustic, 128 },
    };
    // Level textures go to LOD1..LOD5 with the edge halved per level and never below 4, so 128
    // gives 128, 64, 32, 16, 8 and 64 gives 64, 32, 16, 8, 4.
    const int kLevels = 5;
    // The caustic frames are caust0..caust31, with frame i drawn at phase i / 32.
    const int kCaustics = 32;
    const int kCubeEdge = 32;

    // FNV-1a over the name's bytes. Equal names give equal hashes, so every LOD of one texture
    // gets the same tint; an empty name returns the offset basis unchanged.
    uint32_t HashName(const char* name)
    {
        uint32_t hash = 2166136261u;
        for (const char* c = name; *c; ++c)
            hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
        return hash;
    }

    // Clamps each channel to 0..1 and truncates when scaling, so 1.0 gives 255 and 0.5 gives 127.
    // x and y must lie inside the picture, because the texel index is not checked.
    void Put(Picture& picture, int x, int y, float r, float g, float b, float a)
    {
        auto clamp = [](float v) { return static_cast<uint8_t>(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f); };
        uint8_t* texel = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
        texel[0] = clamp(r);
        texel[1] = clamp(g);
        texel[2] = clamp(b);
        texel[3] = clamp(a);
    }

    // One texel of a pattern at u, v in 0..1; `phase` tells variants apart.
    void Shade(Pattern pattern, float u, float v, float phase, const float tint[3], float out[4])
    {
        // Alpha defaults to opaque; only Radial, Reveal and Caustic lower it.
        float r = tint[0], g = tint[1], b = tint[2], a = 1.0f;
        // Twice the distance from the centre: 0 at the middle, 1 at the middle of each edge and
        // about 1.41 in the corners.
        const float radius = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        // Each sine lies in -1..1, so wave stays in 0..1. Adding phase to u shifts the ripples,
        // which tells caustic frames and cube faces apart.
        const float wave = 0.5f + 0.25f * (std::sin((u + phase) * 19.0f) + std::sin((v * 1.3f + u + phase) * 13.0f));
        switch (pattern)
        {
        case Pattern::Checker:
        {
            // An 8 by 8 board. For example, u 0.2 and v 0.05 give 1 + 0, which is odd, so that
            // square is darkened to 0.45.
            const bool dark = (static_cast<int>(u * 8.0f) + static_cast<int>(v * 8.0f)) % 2;
            const float shade = dark ? 0.45f : 1.0f;
            r *= shade; g *= shade; b *= shade;
            break;
        }
        // Alpha falls linearly from 1 at the centre to 0 at radius 1, leaving the corners clear.
        // Grey goes from 1.0 at the centre to 0.6 at the rim.
        case Pattern::Radial: a = std::fmax(0.0f, 1.0f - radius); r = g = b = 0.6f + 0.4f * a; break;
        case Pattern::Reveal:
        {
            // Smoothstep of the distance in from the rim: fully opaque inside radius 0.55, clear
            // from radius 1 outward. At radius 0.775, edge is 0.5 and alpha is 0.5.
            const float edge = std::fmin(std::fmax((1.0f - radius) / 0.45f, 0.0f), 1.0f);
            r = g = b = 1.0f;
            a = edge * edge * (3.0f - 2.0f * edge);
            break;
        }
        case Pattern::Sky: r = 0.35f + 0.3f * v; g = 0.55f + 0.3f * v; b = 0.95f; break;
        // Red peaks at 1.0 mid-ramp and is 0.2 at both ends, while blue rises from 0.3 to 0.9 left
        // to right.
        case Pattern::Ramp: r = 0.2f + 0.8f * std::sin(u * 3.14159f); g = r * 0.9f; b = 0.3f + 0.6f * u; break;
        // The flat normal (0, 0, 1) packed into 0..1, which Put writes as 127, 127, 255.
        case Pattern::Normal: r = 0.5f; g = 0.5f; b = 1.0f; break;
        // Alpha equals brightness, so the dark troughs of the ripple are transparent.
        case Pattern::Caustic: r = g = b = wave; a = wave; break;
        case Pattern::Land:
        {
            // Distant fields and woods: greens and browns in soft patches.
            const float patch = 0.5f + 0.25f * (std::sin(u * 23.0f + std::sin(v * 7.0f) * 2.0f) +
                                                std::sin(v * 17.0f + std::sin(u * 5.0f) * 3.0f));
            // More patch gives a browner, redder texel; less patch gives a greener one.
            r = 0.22f + 0.16f * patch;
            g = 0.30f + 0.10f * (1.0f - patch) + 0.04f * wave;
            b = 0.16f + 0.05f * patch;
            break;
        }
        }
        out[0] = r; out[1] = g; out[2] = b; out[3] = a;
    }

    // Texel centres are sampled, so u and v lie strictly inside 0..1 at every size.
    Picture Draw(Pattern pattern, int width, int height, const char* name, float phase)
    {
        // Each of the hash's low three bytes maps to 0.4 + byte / 425, giving a channel in
        // 0.4..1.0.
        const uint32_t hash = HashName(name);
        const float tint[3] = { 0.4f + (hash & 0xFF) / 425.0f, 0.4f + ((hash >> 8) & 0xFF) / 425.0f,
                                0.4f + ((hash >> 16) & 0xFF) / 425.0f };
        // Rows run top-down with four bytes per texel, and the buffer starts zeroed.
        Picture picture = { width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4) };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                float texel[4];
                Shade(pattern, (x + 0.5f) / width, (y + 0.5f) / height, phase, tint, texel);
                Put(picture, x, y, texel[0], texel[1], texel[2], texel[3]);
            }
        return picture;
    }

    // Tags every save with this tool's name and returns false when the write fails.
    bool Save(const std::string& path, const Picture& picture)
    {
        return fixtures::SaveRgbaPicture(path, picture, "MakeTextures");
    }

    // The ground layers: grass and rock face, each as colour, normal and
    // specular maps drawn from one tiling height field.
    enum class Layer { Grass, Rock };
    enum class LayerMap { Colour, Normal, Specular };

    // Wraps the cell into 0..period-1 first, so x = -1 with period 4 reads cell 3. This is what
    // makes the noise, and every layer built on it, tile seamlessly.
    float Lattice(int x, int y, int period, uint32_t seed)
    {
        x = ((x % period) + period) % period;
        y = ((y % period) + period) % period;
        uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        // The low 16 bits of the mixed hash are scaled to 0..1.
        return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    }

    // Smooth value noise that repeats every `period` lattice cells.
    float ValueNoise(float x, float y, int period, uint32_t seed)
    {
        // floor rather than truncation, so slightly negative coordinates (u minus one texel at the
        // left edge) land in cell -1 instead of cell 0.
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        const float fx = x - ix, fy = y - iy;
        // Smoothstep weights keep the slope continuous across cell borders.
        const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
        const float a = Lattice(ix, iy, period, seed), b = Lattice(ix + 1, iy, period, seed);
        const float c = Lattice(ix, iy + 1, period, seed), d = Lattice(ix + 1, iy + 1, period, seed);
        // Bilinear blend of the four corner values: first along x on both rows, then between the
        // rows along y.
        return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
    }

    float Fbm(float u, float v, int period, int octaves, uint32_t seed)
    {
        // Each octave doubles the cell count and halves the weight. Because period doubles with
        // it, every octave still repeats once over 0..1. Four octaves from period 4 use 4, 8, 16
        // and 32 cells and sum to at most 0.9375.
        float sum = 0.0f, amplitude = 0.5f;
        for (int o = 0; o < octaves; ++o, period *= 2, amplitude *= 0.5f)
            sum += amplitude * ValueNoise(u * period, v * period, period, seed + o);
        return sum;
    }

    // Grass: thin upright blades (noise stretched along v) over a patchy
    // base; rock: layered strata broken by dark cracks.
    float LayerHeight(Layer layer, float u, float v)
    {
        // 64 cells across u but only 12 along v stretch the noise into upright blades; the coarse
        // fbm adds patches.
        if (layer == Layer::Grass)
            return 0.65f * ValueNoise(u * 64.0f, v * 12.0f, 64, 11) + 0.35f * Fbm(u, v, 4, 4, 3);
        // Five sine bands down v form the strata, and fbm shifts them sideways so they bend.
        const float strata = 0.5f + 0.5f * std::sin((v + 0.15f * Fbm(u, v, 4, 3, 7)) * 6.2831853f * 5.0f);
        // crack is the distance of an fbm value from 0.5. It is scaled by 8 and capped at 1.
        const float crack = std::fabs(Fbm(u, v, 8, 3, 21) - 0.5f);
        return 0.45f * Fbm(u, v, 4, 5, 5) + 0.3f * strata + 0.25f * std::fmin(crack * 8.0f, 1.0f);
    }

    void ShadeLayer(Layer layer, LayerMap map, float u, float v, float texel, float out[4])
    {
        const float h = LayerHeight(layer, u, v);
        out[3] = 1.0f;
        if (map == LayerMap::Normal)
        {
            // Central differences one texel apart, scaled by 3 for relief. Lattice wraps the
            // samples that fall past the edges, so the normal map tiles too.
            const float dx = (LayerHeight(layer, u + texel, v) - LayerHeight(layer, u - texel, v)) * 3.0f;
            const float dy = (LayerHeight(layer, u, v + texel) - LayerHeight(layer, u, v - texel)) * 3.0f;
            const float length = std::sqrt(dx * dx + dy * dy + 1.0f);
            // The normal (-dx, -dy, 1) is normalised and mapped from -1..1 to 0..1; a flat spot
            // gives 0.5, 0.5, 1.
            out[0] = 0.5f - 0.5f * dx / length;
            out[1] = 0.5f - 0.5f * dy / length;
            out[2] = 0.5f + 0.5f / length;
            return;
        }
        if (map == LayerMap::Specular)
        {
            // Grass shine rises linearly with height; on rock it follows the square of the height,
            // so only the high spots shine.
            out[0] = out[1] = out[2] = layer == Layer::Grass ? 0.15f + 0.25f * h : 0.08f + 0.2f * h * h;
            return;
        }
        if (layer == Layer::Grass)
        {
            const float patch = Fbm(u, v, 2, 3, 9);
            out[0] = 0.12f + 0.16f * h + 0.10f * patch;
            out[1] = 0.30f + 0.32f * h + 0.06f * patch;
            out[2] = 0.06f + 0.08f * h;
            return;
        }
        const float grey = 0.30f + 0.42f * h;
        out[0] = grey * 1.02f;
        out[1] = grey * 0.95f;
        out[2] = grey * 0.86f;
    }

    Picture DrawLayer(Layer layer, LayerMap map, int size)
    {
        Picture picture = { size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4) };
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                float texel[4];
                // One texel in 0..1 units is passed as the step, so the normal slopes are measured
                // at the pixel scale of each size.
                ShadeLayer(layer, map, (x + 0.5f) / size, (y + 0.5f) / size, 1.0f / size, texel);
                Put(picture, x, y, texel[0], texel[1], texel[2], texel[3]);
            }
        return picture;
    }

    // The grass layer of the virtual texture in LOD1..LOD3, and the rock face
    // in the folders the rock loader asks for (lod0..lod3, by texture quality).
    bool SaveGroundLayers()
    {
        // Grass is written for levels 1 to 3 and rock for levels 0 to 3, each with the three maps.
        const struct { Layer layer; const char* name; int first; int last; int size; } kLayers[] = {
            { Layer::Grass, "Grass", 1, 3, 256 },
            { Layer::Rock, "terrain_RockFace_Tile", 0, 3, 256 },
        };
        const struct { LayerMap map; const char* suffix; } kMaps[] = {
            { LayerMap::Colour, "_c.tga" }, { LayerMap::Normal, "_n.tga" }, { LayerMap::Specular, "_s.tga" },
        };
        bool ok = true;
        for (const auto& l : kLayers)
            for (int level = l.first; level <= l.last; ++level)
                for (const auto& m : kMaps)
                {
                    // Levels 0 and 1 both get the full 256, level 2 gets 128 and level 3 gets 64;
                    // 32 is the floor.
                    const int size = std::max(l.size >> std::max(level - 1, 0), 32);
                    // For example, data\textures\LOD2\Grass_n.tga.
                    const std::string path = "data\\textures\\LOD" + std::to_string(level) + "\\" + l.name + m.suffix;
                    ok &= Save(path, DrawLayer(l.layer, m.map, size));
                }
        return ok;
    }

    // The city's street surfaces and fence walls. The road's map runs across
    // the built road (u 0..1 over its 110 units, the carriage the middle 92)
    // and along it in v: asphalt with a yellow double centre line and dashed
    // white lane lines, the kerb, then the pavement's slabs. The others tile
    // over the ground by world position: plain asphalt for the junctions, an
    // old patched surface for the alleys, large slabs for the plazas, small
    // ones for the corners and sidewalks, brick for the walls and a wire
    // diamond mesh, clear between the wires, for the chain-link fences.
    enum class Surface { Road, Asphalt, Alley, Plaza, Paving, Brick, ChainLink };

    float Asphalt(float u, float v, uint32_t seed)
    {
        // Dark base near 0.20, coarse fbm tone up to about 0.09, and a 512-cell grain that gives
        // each texel of a 512-wide map its own speck.
        return 0.20f + 0.10f * Fbm(u, v, 16, 4, seed) + 0.04f * Lattice(int(u * 512), int(v * 512), 512, seed + 5);
    }

    // Slabs of `count` to a side: a joint darkens their edges, each slab its
    // own tone.
    float Slabs(float u, float v, int count, uint32_t seed)
    {
        const float su = u * count, sv = v * count;
        // Position inside the current slab, in 0..1 on each axis.
        const float fu = su - std::floor(su), fv = sv - std::floor(sv);
        // Distance to the nearest slab edge; below 0.04 the texel counts as joint and is darkened
        // to 60% of its tone.
        const float joint = std::fmin(std::fmin(fu, 1.0f - fu), std::fmin(fv, 1.0f - fv));
        // Lattice with period count gives each slab one tone and repeats cleanly at the tile edge.
        const float tone = 0.62f + 0.12f * Lattice(int(su), int(sv), count, seed) + 0.06f * Fbm(u, v, 8, 3, seed + 3);
        return joint < 0.04f ? tone * 0.6f : tone;
    }

    void ShadeRoad(float u, float v, float out[4])
    {
        // Distance from the road's centre line in units, 0 to 55 across the half-width.
        const float x = std::fabs((u - 0.5f) * 110.0f);
        const float grey = Asphalt(u, v, 31);
        out[0] = out[1] = out[2] = grey;
        out[3] = 1.0f;
        // Four dashes per v tile, each painted for its first half.
        const bool dash = v * 4.0f - std::floor(v * 4.0f) < 0.5f;
        // Bands are tested from the outside in, so the first match wins. Beyond 47.5 is pavement,
        // 46 to 47.5 is kerb, and 0.3 to 0.9 on each side is the yellow double line. For example,
        // u 0.95 gives x 49.5, which is pavement, sampled at slab u 2 / 7.5.
        if (x > 47.5f)
            out[0] = out[1] = out[2] = Slabs((x - 47.5f) / 7.5f, v * 4.0f, 1, 33);
        else if (x > 46.0f)
            out[0] = out[1] = out[2] = 0.75f;   // the kerb stones
        else if (x >= 0.3f && x <= 0.9f)
        {
            // The same colour on both sides of the centre, so two yellow stripes appear with
            // asphalt between them.
            out[0] = 0.85f;
            out[1] = 0.68f;
            out[2] = 0.15f;
        }
        else if (dash && ((x >= 14.8f && x <= 15.8f) || (x >= 30.1f && x <= 31.1f)))
            out[0] = out[1] = out[2] = 0.88f;
        else if (std::fabs(x - 7.65f) < 2.0f || std::fabs(x - 22.95f) < 2.0f)
            out[0] = out[1] = out[2] = grey * 0.85f;   // worn darker where the wheels run
    }

    void ShadeSurface(Surface surface, float u, float v, float out[4])
    {
        out[3] = 1.0f;
        float grey = 0.0f;
        switch (surface)
        {
        case Surface::Road:
            return ShadeRoad(u, v, out);
        case Surface::Asphalt:
            grey = Asphalt(u, v, 37);
            break;
        case Surface::Alley:
        {
            // Thresholding fbm makes hard-edged lighter patches rather than a smooth blend.
            const float patch = Fbm(u, v, 2, 3, 41) > 0.55f ? 0.07f : 0.0f;
            // Only texels very close to the fbm's midpoint are darkened, which leaves thin dark
            // lines.
            const float crack = std::fabs(Fbm(u, v, 8, 3, 43) - 0.5f) < 0.012f ? -0.08f : 0.0f;
            grey = Asphalt(u, v, 39) + patch + crack;
            out[0] = grey * 1.04f;
            out[1] = grey;
            out[2] = grey * 0.94f;
            return;
        }
        case Surface::Plaza:
            grey = Slabs(u, v, 6, 45);
            out[0] = grey * 1.05f;
            out[1] = grey;
            out[2] = grey * 0.92f;
            return;
        case Surface::Paving:
            grey = Slabs(u, v, 16, 47) * 0.95f;
            break;
        case Surface::Brick:
        {
            // 16 brick rows and 8 columns, with odd rows shifted half a brick so the joints
            // stagger.
            const float row = v * 16.0f, shift = int(row) % 2 ? 0.5f : 0.0f, column = u * 8.0f + shift;
            const float fr = row - std::floor(row), fc = column - std::floor(column);
            // Mortar is the bottom tenth of each row and the first twentieth of each brick.
            const bool mortar = fr < 0.1f || fc < 0.05f;
            const float tone = 0.8f + 0.2f * Lattice(int(column), int(row), 16, 49);
            out[0] = mortar ? 0.70f : 0.55f * tone;
            out[1] = mortar ? 0.68f : 0.27f * tone;
            out[2] = mortar ? 0.62f : 0.20f * tone;
            return;
        }
        case Surface::ChainLink:
        {
            // a and b measure along the two diagonals, 12 wires each way per tile.
            const float a = u * 12.0f + v * 12.0f, b = u * 12.0f - v * 12.0f;
            const float da = std::fabs(a - std::floor(a) - 0.5f), db = std::fabs(b - std::floor(b) - 0.5f);
            // A wire is drawn within 0.08 of a whole diagonal step. Bands at the top and bottom 3%
            // of v form the rails, and everything else is fully transparent.
            const bool wire = da > 0.42f || db > 0.42f || v < 0.03f || v > 0.97f;
            out[0] = 0.55f;
            out[1] = 0.58f;
            out[2] = 0.60f;
            out[3] = wire ? 1.0f : 0.0f;
            return;
        }
        }
        out[0] = out[1] = out[2] = grey;
    }

    bool SaveStreetSurfaces()
    {
        // The road map is twice as wide as it is long because u spans the full 110-unit
        // cross-section.
        const struct { Surface surface; const char* path; int width; int height; } kSurfaces[] = {
            { Surface::Road, "data\\textures\\environment\\RoadSurface_Road.tga", 512, 256 },
            { Surface::Asphalt, "data\\textures\\environment\\RoadSurface_Asphalt.tga", 256, 256 },
            { Surface::Alley, "data\\textures\\environment\\RoadSurface_Alley.tga", 256, 256 },
            { Surface::Plaza, "data\\textures\\environment\\RoadSurface_Plaza.tga", 256, 256 },
            { Surface::Paving, "data\\textures\\environment\\RoadSurface_Paving.tga", 256, 256 },
            { Surface::Brick, "data\\textures\\environment\\FenceSurface_Wall.tga", 256, 256 },
            { Surface::ChainLink, "data\\textures\\environment\\FenceSurface_ChainLink.tga", 256, 256 },
        };
        bool ok = true;
        for (const auto& s : kSurfaces)
        {
            Picture picture = { s.width, s.height, std::vector<uint8_t>(size_t(s.width) * s.height * 4) };
            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x)
                {
                    float texel[4];
                    ShadeSurface(s.surface, (x + 0.5f) / s.width, (y + 0.5f) / s.height, texel);
                    Put(picture, x, y, texel[0], texel[1], texel[2], texel[3]);
                }
            ok &= Save(s.path, picture);
        }
        return ok;
    }

    // The loading picture, from 0xAARRGGBB texels to the RGBA the saver takes.
    Picture LoadingPicture()
    {
        // Texels arrive packed as 0xAARRGGBB.
        const std::vector<uint32_t> texels = fixtures::DrawLoadingPicture();
        Picture picture = { fixtures::kLoadingPictureWidth, fixtures::kLoadingPictureHeight, {} };
        picture.rgba.reserve(texels.size() * 4);
        for (uint32_t texel : texels)
            for (int shift : { 16, 8, 0, 24 })
                picture.rgba.push_back(static_cast<uint8_t>(texel >> shift));
        return picture;
    }

    // A small cube map: each face a tint of its own, as BGRA texels.
    bool SaveCubeMap(const char* path)
    {
        d3dx::DdsImage cube;
        cube.format = d3dx::PixelFormat::A8R8G8B8;
        cube.width = cube.height = kCubeEdge;
        cube.mipLevels = 1;
        cube.isCube = true;
        for (int face = 0; face < d3dx::kCubeFaces; ++face)
        {
            // The face index becomes the phase, with the name hash supplying the tint.
            const Picture picture = Draw(Pattern::Sky, kCubeEdge, kCubeEdge, path, face * 0.1f);
            d3dx::DdsSurface surface;
            surface.width = surface.height = kCubeEdge;
            surface.data = picture.rgba;
            // A8R8G8B8 is stored as B, G, R, A bytes in memory, so red and blue swap in each
            // texel.
            for (size_t i = 0; i < surface.data.size(); i += 4)
                std::swap(surface.data[i], surface.data[i + 2]);
            cube.surfaces.push_back(surface);
        }
        // The DDS writer takes a full path, so the data-relative path is resolved here.
        return d3dx::SaveDdsFile(sys::ResolvePath(path).c_str(), cube);
    }
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeTextures <source root> <game root>\n");
        return 2;
    }
    // Every relative data path from here on is taken under the game root.
    sys::SetDataRoot(argv[2]);
    // DevIL must be initialised before any save; overwrite lets a rerun replace the existing
    // files.
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);
    // Combined with &=, so a failed image does not stop the rest. The exit code is 1 if any save
    // failed and 2 on bad usage.
    bool ok = true;
    for (const Texture& texture : kTextures)
        ok &= Save(texture.path, Draw(texture.pattern, texture.size, texture.size, texture.path, 0.0f));
    for (const Texture& texture : kLevelTextures)
        for (int level = 1; level <= kLevels; ++level)
        {
            const int size = std::max(texture.size >> (level - 1), 4);
            const std::string path = "data\\textures\\LOD" + std::to_string(level) + "\\" + texture.path;
            ok &= Save(path, Draw(texture.pattern, size, size, texture.path, 0.0f));
        }
    for (int i = 0; i < kCaustics; ++i)
    {
        const std::string path = "data\\textures\\caustics\\caust" + std::to_string(i) + ".bmp";
        // All frames share one name and thus one tint, and differ only in phase.
        ok &= Save(path, Draw(Pattern::Caustic, 64, 64, "caustics", i / static_cast<float>(kCaustics)));
    }
    // Both loading screens receive the same picture.
    for (const char* screen : { "data\\textures\\gui\\loading_screen.bmp", "data\\textures\\gui\\loading_screen_oculus.bmp" })
        ok &= Save(screen, LoadingPicture());
    ok &= SaveGroundLayers();
    ok &= SaveStreetSurfaces();
    // The cube map is written only if the folder could be created, because && short-circuits.
    ok &= sys::CreateDirectories("data\\textures") && SaveCubeMap("data\\textures\\cubemap.dds");
    return ok ? 0 : 1;
}
