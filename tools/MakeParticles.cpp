// Makes the demo tree's particle assets: the particle shapes
// "data\models\Particle_Deferred.ms3d" (eight groups: droplets and sparks, a
// flash, smoke puffs, debris, a ring, a spare puff, a flame, a shell casing;
// then sixteen muzzle flashes for the weapons' and guns' flash groups)
// and "data\models\Particle_GPU.ms3d" (one quad); the particle pictures in
// "data\particles" (grey smoke puffs, a spark-and-debris atlas, muzzle
// flashes, three shell casings, rain streaks and snow flakes); the impact
// decal atlas "data\textures\decals\Parallax_Decals.tga" (eight columns:
// bullet hole, blood, blood spray, scorch, cracked glass, dent, glowing hole,
// dirt) and the tire-track tread "TireTracks.tga".
//
// Usage: MakeParticles <source root> <game root>
#include "models/MS3DWriter.h"
#include "platform/system/Paths.h"
#include "tools/fixtures/ImageSave.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace
{
    using Picture = fixtures::RgbaPicture;

    // Repeatable value noise of our own: 0..1.
    float Hash(int x, int y, int seed)
    {
        // Each coordinate and the seed is multiplied by its own constant and the three are XORed,
        // so neighbouring lattice points and seeds give unrelated values. The arithmetic is
        // unsigned and wraps on overflow, so the same inputs always give the same value.
        uint32_t n = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                     static_cast<uint32_t>(seed) * 83492791u;
        n = (n << 13) ^ n;
        n = n * (n * n * 15731u + 789221u) + 1376312589u;
        // Only the low 16 bits are kept and divided by 65535, so the result covers 0 to 1
        // inclusive.
        return static_cast<float>(n & 0xffffu) / 65535.0f;
    }

    float Noise(float x, float y, int seed)
    {
        // floor rather than truncation keeps negative inputs in the right cell: x = -0.3 falls in
        // cell -1 with fraction 0.7, not in cell 0.
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        const float fx = x - ix, fy = y - iy;
        // The smoothstep 3f² - 2f³ flattens the blend at lattice points so cell edges don't show;
        // at fx = 0.5 it gives sx = 0.5.
        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
        const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
        // Bilinear blend of the four corner hashes; it is a weighted average, so the result stays
        // within 0..1.
        return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
    }

    float Clouds(float x, float y, int seed)
    {
        // Three octaves whose weights 0.5 + 0.3 + 0.2 add to 1, so the sum stays within 0..1. Each
        // octave has its own seed so the layers are not copies of one another.
        return 0.5f * Noise(x * 4, y * 4, seed) + 0.3f * Noise(x * 8, y * 8, seed + 1) +
               0.2f * Noise(x * 16, y * 16, seed + 2);
    }

    // Clamps, then rounds half up: 0.5 gives 128, and 1.3 clamps to 255. Shades slightly above 1,
    // such as shade * 1.02, therefore saturate instead of wrapping.
    uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

    struct Texel { float r, g, b, a; };
    // A cell's texel from its coordinates -1..1 (x right, y down).
    using CellPainter = std::function<Texel(float x, float y)>;

    Picture Blank(int width, int height)
    {
        // Every byte starts at zero, so texels no painter touches stay transparent black. The size
        // is widened to size_t before multiplying.
        return Picture{ width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0) };
    }

    void PaintCell(Picture* p, int column, int columns, const CellPainter& paint)
    {
        // Cells are width / columns by integer division (256 / 4 = 64), and each cell spans the
        // full height; texels left over from the division stay blank.
        const int cell = p->width / columns;
        for (int y = 0; y < p->height; ++y)
            for (int x = 0; x < cell; ++x)
            {
                // Texel centres map onto -1..1. In a 64-wide cell, x = 0 gives -0.984 and x = 63
                // gives 0.984, so a painter never sees exactly ±1.
                const float cx = (x + 0.5f) / cell * 2 - 1, cy = (y + 0.5f) / p->height * 2 - 1;
                const Texel t = paint(cx, cy);
                // Row-major RGBA. The column * cell offset moves the write into this column's
                // strip of the shared row.
                uint8_t* o = &p->rgba[(static_cast<size_t>(y) * p->width + column * cell + x) * 4];
                o[0] = Byte(t.r); o[1] = Byte(t.g); o[2] = Byte(t.b); o[3] = Byte(t.a);
            }
    }

    float Radius(float x, float y) { return std::sqrt(x * x + y * y); }
    // SoftDisc is 1 up to inner, 0 beyond outer, and linear in between: with inner 0.2, outer 0.95
    // and r = 0.575 it gives 0.5. Every caller passes outer > inner.
    float SoftDisc(float r, float inner, float outer) { return 1.0f - std::clamp((r - inner) / (outer - inner), 0.0f, 1.0f); }

    // A billowing grey puff: thick in the middle, ragged at its edge.
    Texel Puff(float x, float y, int seed)
    {
        // Maps the cell's -1..1 onto 0..1 before sampling, so the puff spans four to sixteen noise
        // cells across.
        const float n = Clouds(x * 0.5f + 0.5f, y * 0.5f + 0.5f, seed);
        // Noise pushes the radius by up to ±0.25, which makes the edge ragged instead of a clean
        // circle.
        const float edge = SoftDisc(Radius(x, y) + (n - 0.5f) * 0.5f, 0.2f, 0.95f);
        // y grows downward, so the bottom of the puff is up to 0.15 darker than its middle.
        const float shade = 0.65f + 0.35f * n - 0.15f * y;
        return Texel{ shade, shade, shade * 1.02f, edge * (0.55f + 0.45f * n) };
    }

    Texel Spark(float x, float y)
    {
        // Scaling y by 0.35 stretches the spark along y. The point (0, 1) has r = 0.35 and alpha
        // about 0.45, while (1, 0) has r = 1 and is transparent.
        const float r = Radius(x, y * 0.35f);
        const float core = SoftDisc(r, 0.05f, 0.6f);
        return Texel{ 1.0f, 0.85f + 0.15f * core, 0.4f + 0.6f * core, core };
    }

    Texel Debris(float x, float y)
    {
        const float angle = std::atan2(y, x);
        // The outline radius swings between 0.25 and 0.85 with a five-lobe and a nine-lobe wave.
        // Alpha is a hard 0 or 1.
        const float jag = 0.55f + 0.2f * std::sin(angle * 5) + 0.1f * std::cos(angle * 9);
        const float inside = Radius(x, y) < jag ? 1.0f : 0.0f;
        // The offset and seed only vary the brown tint; they have no effect on the shape.
        const float n = Noise(x * 6 + 9, y * 6, 3);
        return Texel{ 0.45f + 0.3f * n, 0.35f + 0.25f * n, 0.25f + 0.2f * n, inside };
    }

    Texel Droplet(float x, float y)
    {
        // Opaque out to 0.55 and fading to nothing by 0.8. The colour is white, which leaves the
        // tint to the renderer.
        const float a = SoftDisc(Radius(x, y), 0.55f, 0.8f);
        return Texel{ 1.0f, 1.0f, 1.0f, a };
    }

    Texel Flash(float x, float y, int frame)
    {
        // Each frame is turned by a further 0.4 radians, so the four atlas flashes differ.
        const float angle = std::atan2(y, x) + frame * 0.4f;
        // |cos(2.5θ)|^6 has five sharp peaks around the circle, so the star's radius runs from
        // 0.35 between points to 0.9 at the tips.
        const float star = 0.35f + 0.55f * std::pow(std::fabs(std::cos(angle * 2.5f)), 6.0f);
        const float r = Radius(x, y);
        const float a = SoftDisc(r, 0.0f, star) * (r < star ? 1.0f : 0.0f);
        // A hotter, whiter core within radius 0.45 sits on the orange star.
        const float heat = SoftDisc(r, 0.0f, 0.45f);
        return Texel{ 1.0f, 0.75f + 0.25f * heat, 0.25f + 0.75f * heat, a };
    }

    Picture ShellCasing(float r, float g, float b, float length)
    {
        // A 32×16 picture with one cell, so the -1..1 range covers twice as many texels across as
        // down.
        Picture p = Blank(32, 16);
        PaintCell(&p, 0, 1, [&](float x, float y) {
            const bool body = std::fabs(x) < length && std::fabs(y) < 0.55f;
            // A band slightly wider than the body at its left end. For length 0.8 it spans x from
            // -0.85 to -0.65 and |y| < 0.7.
            const bool rim = x < -length + 0.15f && x > -length - 0.05f && std::fabs(y) < 0.7f;
            // Shine peaks at y = -0.25, so the highlight sits above the middle. Channel factors
            // run from 0.6 to 1.1, and Byte clamps anything above 1.
            const float shine = 1.0f - std::fabs(y + 0.25f);
            return Texel{ r * (0.6f + 0.5f * shine), g * (0.6f + 0.5f * shine), b * (0.6f + 0.5f * shine),
                          body || rim ? 1.0f : 0.0f };
        });
        return p;
    }

    // The decal atlas: colours multiply the surface under them, alpha is how much.
    Texel DecalTexel(int kind, float x, float y)
    {
        const float r = Radius(x, y);
        // Offsetting by kind and seeding with kind gives each decal column its own noise pattern.
        const float n = Noise(x * 5 + kind * 7, y * 5, kind);
        switch (kind)
        {
        // Bullet hole: a near-black opaque core inside 0.12. It is surrounded by a lighter ring
        // whose alpha is capped at 0.8 and whose outer edge wavers between 0.5 and 0.6.
        case 0: { const float hole = SoftDisc(r, 0.12f, 0.2f), ring = SoftDisc(r, 0.2f, 0.5f + 0.1f * n);
                  const float shade = 0.05f + 0.5f * (1 - hole);
                  return Texel{ shade, shade, shade, std::max(hole, ring * 0.8f) }; }
        case 1: { const float a = SoftDisc(r + (n - 0.5f) * 0.4f, 0.35f, 0.7f);
                  return Texel{ 0.45f, 0.03f, 0.03f, a * 0.9f }; }
        // Droplets appear only where the noise tops 0.62 and only between radius 0.3 and 0.95.
        // Around them sits a solid centre inside 0.1.
        case 2: { const float drops = Noise(x * 9, y * 9, 11) > 0.62f ? 1.0f : 0.0f;
                  const float a = std::max(SoftDisc(r, 0.1f, 0.3f), drops * SoftDisc(r, 0.3f, 0.95f));
                  return Texel{ 0.5f, 0.04f, 0.04f, a * 0.85f }; }
        case 3: { const float a = SoftDisc(r + (n - 0.5f) * 0.5f, 0.1f, 0.95f);
                  return Texel{ 0.08f, 0.07f, 0.06f, a * 0.9f }; }
        case 4: { const float angle = std::atan2(y, x);
                  // |cos(4θ)|^40 leaves eight hair-thin spokes; the noise bends them and they fade
                  // toward radius 0.9.
                  const float crack = std::pow(std::fabs(std::cos(angle * 4 + n)), 40.0f) * SoftDisc(r, 0.0f, 0.9f);
                  const float centre = SoftDisc(r, 0.05f, 0.15f);
                  return Texel{ 0.35f, 0.4f, 0.45f, std::max(crack, centre) }; }
        case 5: { const float a = SoftDisc(r, 0.2f, 0.6f);
                  return Texel{ 0.4f, 0.4f, 0.42f, a * (0.5f + 0.3f * n) }; }
        case 6: { const float hot = SoftDisc(r, 0.05f, 0.35f);
                  return Texel{ 1.0f, 0.45f + 0.4f * hot, 0.1f + 0.5f * hot, hot }; }
        // Kind 7, dirt, along with any other kind number.
        default: { const float a = SoftDisc(r + (n - 0.5f) * 0.6f, 0.2f, 0.9f);
                   return Texel{ 0.35f, 0.28f, 0.2f, a * 0.7f }; }
        }
    }

    Picture TireTread()
    {
        Picture p = Blank(64, 64);
        PaintCell(&p, 0, 1, [](float x, float y) {
            // The 0.15 margin at each side stays transparent, so tracks have clean edges.
            const float rib = std::fabs(x) < 0.85f ? 1.0f : 0.0f;
            // Adding 8 keeps fmod's argument positive. y * 4 repeats the pattern every quarter of
            // the height, and |x| * 1.5 bends each stripe into a chevron. Tread blocks get alpha 1
            // and grooves 0.6 before the 0.8 scale.
            const float chevron = std::fmod(std::fabs(y * 4 + std::fabs(x) * 1.5f) + 8.0f, 1.0f) < 0.45f ? 1.0f : 0.6f;
            return Texel{ 0.25f, 0.23f, 0.2f, rib * chevron * 0.8f };
        });
        return p;
    }

    bool Save(const std::string& path, const Picture& picture)
    {
        return fixtures::SaveRgbaPicture(path, picture, "MakeParticles");
    }

    // One quad group of the particle shapes, its u narrowed to one atlas column
    // (column -1: the whole picture).
    void AddShape(MS3DFileData* file, const char* name, float halfWidth, float halfHeight, int column, int columns,
                  int material)
    {
        const int group = CMS3DWriter::AddQuad(file, name, -halfWidth, -halfHeight, halfWidth, halfHeight, 0.0f,
                                               material, -1);
        // Column -1 keeps the quad's own u range, so the shape shows the whole picture.
        if (column < 0)
            return;
        // Squeezes each triangle's u into its column. With 4 columns and column 3, a u of 0
        // becomes 0.75 and a u of 1 becomes 1.
        for (uint16_t t : file->groups[group].triangleIndices)
            for (float& u : file->triangles[t].u)
                u = (column + u) / columns;
    }

    // The muzzle flashes from group 8 on. A handheld weapon's row names its
    // flash group, which the game places in the weapon model's own space, so
    // those groups stand at the demo weapons' muzzles (0, 2.2, barrel length);
    // the others are turned by a gun's bone and stand at its origin.
    const int   kFirstFlashGroup = 8;
    // Sixteen flash groups, numbered 8 through 23. Each is a quad 5 units on a side.
    const int   kFlashGroups = 16;
    const float kFlashHalfSize = 2.5f;

    float FlashMuzzleLength(int group)
    {
        switch (group)
        {
            case 10: return 7.25f;                 // the P22 and the Colt 45
            case 20: return 7.0f;                  // the USP
            case 21: return 9.0f;                  // the TEC-9
            case 8: case 18: case 19: return 14.0f; // the G36C, M4 and AUG
            case 22: return 15.0f;                 // the AK-47
            case 23: return 17.0f;                 // the G3
            // The negative length tells AddMuzzleFlashShapes to leave the quad at the origin.
            default: return -1.0f;                 // a gun's bone: at its origin
        }
    }

    void AddMuzzleFlashShapes(MS3DFileData* file, int material)
    {
        for (int group = kFirstFlashGroup; group < kFirstFlashGroup + kFlashGroups; ++group)
        {
            const float length = FlashMuzzleLength(group);
            // A weapon's flash is raised 2.2 and pushed out to its muzzle. Group 22, for example,
            // spans y from -0.3 to 4.7 at z = 15. Any other group sits centred on the origin.
            const float y = length < 0.0f ? 0.0f : 2.2f, z = std::max(length, 0.0f);
            char name[32];
            std::snprintf(name, sizeof name, "muzzle_flash_%d", group);
            const int added = CMS3DWriter::AddQuad(file, name, -kFlashHalfSize, y - kFlashHalfSize, kFlashHalfSize,
                                                   y + kFlashHalfSize, z, material, -1);
            // Group 8 uses column 0 and group 23 uses column 3, cycling through the four flashes
            // of the muzzle-flash atlas.
            const int column = group % 4;   // one of the atlas's four flashes
            for (uint16_t t : file->groups[added].triangleIndices)
                for (float& u : file->triangles[t].u)
                    u = (column + u) / 4.0f;
        }
    }

    bool WriteModels()
    {
        const float white[4] = { 1, 1, 1, 1 };
        MS3DFileData shapes;
        // One untextured white material, shared by every group of the shapes file.
        const int m = CMS3DWriter::AddMaterial(&shapes, "particle", "", white);
        // The eight shapes are added in this order so the flashes appended afterwards begin at
        // kFirstFlashGroup, 8. Inserting or removing a shape here would shift every flash group
        // number. Columns follow the deferred atlas: 0 puff, 2 debris, 3 droplet.
        AddShape(&shapes, "droplet", 1.0f, 1.0f, 3, 4, m);
        AddShape(&shapes, "flash", 5.0f, 5.0f, -1, 1, m);
        AddShape(&shapes, "puff", 5.0f, 5.0f, 0, 4, m);
        AddShape(&shapes, "debris", 2.0f, 2.0f, 2, 4, m);
        AddShape(&shapes, "ring", 5.0f, 5.0f, 0, 4, m);
        AddShape(&shapes, "spare", 5.0f, 5.0f, 0, 4, m);
        AddShape(&shapes, "flame", 5.0f, 5.0f, -1, 1, m);
        AddShape(&shapes, "casing", 1.5f, 0.75f, -1, 1, m);
        AddMuzzleFlashShapes(&shapes, m);
        MS3DFileData quad;
        const int q = CMS3DWriter::AddMaterial(&quad, "particle", "", white);
        CMS3DWriter::AddQuad(&quad, "quad", -0.5f, -0.5f, 0.5f, 0.5f, 0.0f, q, -1);
        // && stops at the first failure. Without the folder nothing is written, and if the
        // deferred file fails the GPU file is not attempted.
        return sys::CreateDirectories("data\\models") &&
               CMS3DWriter::WriteFile("data\\models\\Particle_Deferred.ms3d", shapes) &&
               CMS3DWriter::WriteFile("data\\models\\Particle_GPU.ms3d", quad);
    }

    bool WriteParticlePictures()
    {
        // &= lets the remaining pictures still be written after one of them fails; the result is
        // still false.
        bool ok = true;
        Picture smoke = Blank(128, 64);
        for (int c = 0; c < 2; ++c)
            PaintCell(&smoke, c, 2, [c](float x, float y) { return Puff(x, y, 20 + c); });
        ok &= Save("data\\particles\\SmokeParticle.tga", smoke);

        Picture atlas = Blank(256, 64);
        // The columns here must match the ones WriteModels hands to AddShape.
        PaintCell(&atlas, 0, 4, [](float x, float y) { return Puff(x, y, 5); });
        PaintCell(&atlas, 1, 4, Spark);
        PaintCell(&atlas, 2, 4, Debris);
        PaintCell(&atlas, 3, 4, Droplet);
        ok &= Save("data\\particles\\DeferredParticle_Atlas.tga", atlas);

        Picture flashes = Blank(256, 64);
        for (int f = 0; f < 4; ++f)
            PaintCell(&flashes, f, 4, [f](float x, float y) { return Flash(x, y, f); });
        ok &= Save("data\\particles\\MuzzleFlash_Atlas.tga", flashes);

        ok &= Save("data\\particles\\Rifle_Shell_Casing.tga", ShellCasing(0.85f, 0.65f, 0.25f, 0.8f));
        ok &= Save("data\\particles\\Shotgun_Shell_Casing.tga", ShellCasing(0.75f, 0.12f, 0.1f, 0.85f));
        ok &= Save("data\\particles\\Pistol_Shell_Casing.tga", ShellCasing(0.85f, 0.7f, 0.3f, 0.5f));

        Picture test = Blank(32, 32);
        PaintCell(&test, 0, 1, [](float x, float y) { return Texel{ 1, 1, 1, SoftDisc(Radius(x, y), 0.3f, 1.0f) }; });
        ok &= Save("data\\particles\\TestParticle.tga", test);
        Picture rain = Blank(16, 64);
        PaintCell(&rain, 0, 1, [](float x, float y) {
            // A thin streak down the middle whose alpha runs from 0.3 at the ends to 0.8 at the
            // centre.
            return Texel{ 0.75f, 0.8f, 0.9f, SoftDisc(std::fabs(x), 0.1f, 0.5f) * (0.3f + 0.5f * (1 - std::fabs(y))) };
        });
        ok &= Save("data\\particles\\RainParticle.tga", rain);
        Picture snow = Blank(32, 32);
        PaintCell(&snow, 0, 1, [](float x, float y) {
            // |cos 3θ|^8 gives six arms, reaching radius 1.0 against 0.6 between them.
            const float arms = 0.6f + 0.4f * std::pow(std::fabs(std::cos(std::atan2(y, x) * 3)), 8.0f);
            return Texel{ 1, 1, 1, SoftDisc(Radius(x, y), 0.1f, arms) };
        });
        ok &= Save("data\\particles\\SnowParticle.tga", snow);
        return ok;
    }

    bool WriteDecalPictures()
    {
        // 512 / 8 gives eight 64×64 decal cells.
        Picture decals = Blank(512, 64);
        for (int kind = 0; kind < 8; ++kind)
            PaintCell(&decals, kind, 8, [kind](float x, float y) { return DecalTexel(kind, x, y); });
        // If the decal atlas fails to save, the tire tread is not written.
        return Save("data\\textures\\decals\\Parallax_Decals.tga", decals) &&
               Save("data\\textures\\decals\\TireTracks.tga", TireTread());
    }
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeParticles <source root> <game root>\n");
        // Exit code 2 marks a wrong argument count, while 1 marks a failed write.
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    ilInit();
    // DevIL refuses to overwrite existing files by default; enabling overwrite lets reruns replace
    // the earlier output.
    ilEnable(IL_FILE_OVERWRITE);
    // The stages run in order and stop at the first failure: if the models fail, no pictures are
    // written.
    const bool ok = WriteModels() && WriteParticlePictures() && WriteDecalPictures();
    if (!ok)
        fprintf(stderr, "MakeParticles: the particle assets were not all written\n");
    return ok ? 0 : 1;
}
