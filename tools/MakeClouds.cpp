// Makes the demo tree's cloud particle files "data\clouds\cloud0.dat" to
// "cloud10.dat": each a puffy cumulus of a few overlapping round lobes on a
// flat base, for a cloud of radius 150, its particles white on top and grey
// underneath, thinner towards the edges. The layout is the one the cloud
// reader takes (terrain/VolumetricClouds.h): the count, the positions, a
// value per particle (its lobe), the colours, little-endian.
//
// Usage: MakeClouds <source root> <game root>
#include "engine/DataFile.h"
#include "platform/system/Paths.h"
#include "terrain/VolumetricClouds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
    // A small generator of our own, so that the files are the same on every
    // build whatever the program's random sequence is doing.
    struct Dice
    {
        uint32_t state;
        float Next()   // 0..1
        {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(state >> 8) / 16777216.0f;
        }
        float Between(float low, float high) { return low + (high - low) * Next(); }
    };

    struct Particle
    {
        float    position[3];
        uint32_t lobe;
        float    colour[4];
    };

    void Put(std::vector<uint8_t>* bytes, const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size);   // the machine is little-endian, as the file
    }

    std::vector<Particle> Cumulus(int number)
    {
        Dice dice = { 0x9E3779B9u * static_cast<uint32_t>(number + 1) };
        const int lobes = 3 + number % 4;
        std::vector<Particle> particles;
        for (int lobe = 0; lobe < lobes; ++lobe)
        {
            // Lobes along a line through the centre, the middle ones the tallest.
            const float along = lobes == 1 ? 0.0f : -80.0f + 160.0f * lobe / (lobes - 1);
            const float middle = 1.0f - fabsf(along) / 110.0f;
            const float size = 35.0f + 25.0f * middle + dice.Between(-5.0f, 5.0f);
            const float cx = along + dice.Between(-10.0f, 10.0f);
            const float cz = dice.Between(-25.0f, 25.0f);
            const float cy = size * 0.4f;
            const int count = 30 + static_cast<int>(size);
            for (int i = 0; i < count; ++i)
            {
                // A point in the lobe's ball, more of them near its middle.
                float x, y, z;
                do
                {
                    x = dice.Between(-1.0f, 1.0f), y = dice.Between(-1.0f, 1.0f), z = dice.Between(-1.0f, 1.0f);
                } while (x * x + y * y + z * z > 1.0f);
                Particle p = {};
                p.position[0] = cx + x * size;
                p.position[1] = std::max(cy + y * size, 0.0f);   // the flat base
                p.position[2] = cz + z * size * 0.8f;
                p.lobe = static_cast<uint32_t>(lobe);
                const float height = std::clamp(p.position[1] / 90.0f, 0.0f, 1.0f);
                const float shade = 0.62f + 0.38f * height;      // grey underneath, white on top
                const float edge = sqrtf(x * x + y * y + z * z);
                p.colour[0] = shade;
                p.colour[1] = shade;
                p.colour[2] = std::min(shade * 1.04f, 1.0f);
                p.colour[3] = 0.55f * (1.0f - 0.7f * edge);
                particles.push_back(p);
            }
        }
        return particles;
    }

    bool WriteCloud(int number)
    {
        const std::vector<Particle> particles = Cumulus(number);
        std::vector<uint8_t> bytes;
        const int32_t count = static_cast<int32_t>(particles.size());
        Put(&bytes, &count, 4);
        for (const Particle& p : particles)
            Put(&bytes, p.position, 12);
        for (const Particle& p : particles)
            Put(&bytes, &p.lobe, 4);
        for (const Particle& p : particles)
            Put(&bytes, p.colour, 16);
        char path[64];
        snprintf(path, sizeof(path), "data\\clouds\\cloud%d.dat", number);
        if (WriteWholeDataFile(path, bytes.data(), bytes.size()) != DATA_FILE_WRITTEN)
        {
            fprintf(stderr, "MakeClouds: cannot write %s\n", path);
            return false;
        }
        return true;
    }
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeClouds <source root> <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    if (!sys::CreateDirectories("data\\clouds"))
    {
        fprintf(stderr, "MakeClouds: cannot make data/clouds\n");
        return 2;
    }
    bool ok = true;
    for (int number = 0; number < kCloudFileCount; ++number)
        ok &= WriteCloud(number);
    printf("MakeClouds: %d cloud files\n", kCloudFileCount);
    return ok ? 0 : 2;
}
