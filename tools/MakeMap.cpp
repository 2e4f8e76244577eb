// Makes the demo world's map file "data\maps\City.bin" and the editor
// import's EMPTY_* images.
//
// The land: the city's ground lies flat just under the road height (1523.5)
// out past the ring road; beyond it hills rise in rolling ridges towards the
// edges of the world; along the south edge the land falls to a sea floor
// below the water height (1050), with a sand beach at the shore. The images:
//   - 16-bit heights (0..65535 over the terrain's height scale);
//   - colour by height and slope (sand at the shore, a dark sea floor under
//     the water, grass on the flat, rock on steep or high ground), alpha the
//     height's top byte;
//   - normals from the heights, (n + 1) / 2 per channel, alpha full light;
//   - the mask: 255 on the road plan's roads ("data\terrain\City_Vectors.svg"),
//     100 on grass where foliage may grow, 0 elsewhere.
// The navigation flag is 0: the game builds its navigation mesh itself.
//
// Usage: MakeMap <source root> <game root>
#include "terrain/Terrain.h"
#include "terrain/TerrainMapFile.h"
#include "terrain/TerrainTables.h"

#include "platform/system/Paths.h"
#include "tools/fixtures/ImageSave.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    const int   N = kTerrainSamples;
    const float kRange = kTerrainHeightScale * kTerrainUnitMetres;   // world metres from sample 0 to 65535
    const float kCityGround = 1522.0f;                                // just under the road height
    const float kSeaFloor = 1010.0f;                                  // below the water height of 1050
    const float kCellMetres = 51225.0f / (N - 1);

    float WorldX(int i) { return i * kCellMetres + kTerrainWorldOffset; }

    float Smooth(float edge0, float edge1, float x)
    {
        const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    }

    // World height at a world point.
    float Ground(float x, float z)
    {
        const float r = sqrtf(x * x + z * z);
        const float hills = Smooth(10500.0f, 17000.0f, r);
        const float ridges = 0.5f + 0.25f * sinf(x * 0.00047f + 1.3f) * cosf(z * 0.00039f) +
                             0.25f * sinf((x + z) * 0.0011f);
        float y = kCityGround + hills * (350.0f + 700.0f * ridges);
        const float sea = Smooth(-15500.0f, -19500.0f, z);               // the south edge
        return y + (kSeaFloor - y) * sea;
    }

    uint16_t Sample(float y)
    {
        return static_cast<uint16_t>(std::clamp((y - kTerrainWorldBase) / kRange * 65535.0f, 0.0f, 65535.0f));
    }

    // The road plan's centre lines, sampled, in world x and z.
    std::vector<std::pair<float, float>> RoadPoints(const std::string& svgPath)
    {
        std::ifstream in(svgPath);
        std::stringstream text;
        text << in.rdbuf();
        const std::string svg = text.str();
        std::vector<std::pair<float, float>> points;
        const std::regex path(" d=\"([^\"]*)\"");
        const std::regex number("-?[0-9]*\\.?[0-9]+");
        for (std::sregex_iterator p(svg.begin(), svg.end(), path), end; p != end; ++p)
        {
            const std::string d = (*p)[1];
            std::vector<float> v;
            for (std::sregex_iterator n(d.begin(), d.end(), number); n != end; ++n)
                v.push_back(std::stof(n->str()));
            auto world = [](float px, float py) { return std::make_pair((px - 16.872f) * 800.0f, -(py - 16.1322f) * 800.0f); };
            for (size_t at = 2; at + 6 <= v.size(); at += 6)
                for (int s = 0; s <= 400; ++s)
                {
                    const float t = s / 400.0f, u = 1.0f - t;
                    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
                    points.push_back(world(a * v[at - 2] + b * v[at] + c * v[at + 2] + e * v[at + 4],
                                           a * v[at - 1] + b * v[at + 1] + c * v[at + 3] + e * v[at + 5]));
                }
        }
        return points;
    }

    struct Map
    {
        std::vector<float>   world;       // world height per sample, [z * N + x]
        std::vector<uint8_t> colour, normals, mask;   // BGRA
        Height16Image        heights;
    };

    void MakeHeights(Map* map)
    {
        map->world.resize(size_t(N) * N);
        map->heights.width = map->heights.height = N;
        map->heights.samples.resize(size_t(N) * N);
        for (int z = 0; z < N; ++z)
            for (int x = 0; x < N; ++x)
            {
                const float y = Ground(WorldX(x), WorldX(z));
                map->heights.samples[size_t(z) * N + x] = Sample(y);
                map->world[size_t(z) * N + x] = kTerrainWorldBase + Sample(y) / 65535.0f * kRange;
            }
    }

    void Put(std::vector<uint8_t>* image, int x, int z, float r, float g, float b, uint8_t a)
    {
        uint8_t* t = &(*image)[(size_t(z) * N + x) * 4];
        t[0] = uint8_t(std::clamp(b, 0.0f, 255.0f));
        t[1] = uint8_t(std::clamp(g, 0.0f, 255.0f));
        t[2] = uint8_t(std::clamp(r, 0.0f, 255.0f));
        t[3] = a;
    }

    void MakeImages(Map* map, const std::vector<std::pair<float, float>>& roads)
    {
        std::vector<uint8_t> road(size_t(N) * N, 0);
        for (const auto& p : roads)
        {
            const int cx = int(lroundf((p.first - kTerrainWorldOffset) / kCellMetres));
            const int cz = int(lroundf((p.second - kTerrainWorldOffset) / kCellMetres));
            for (int dz = -3; dz <= 3; ++dz)
                for (int dx = -3; dx <= 3; ++dx)
                    if (dx * dx + dz * dz <= 7 && cx + dx >= 0 && cx + dx < N && cz + dz >= 0 && cz + dz < N)
                        road[size_t(cz + dz) * N + cx + dx] = 1;
        }
        for (auto* image : { &map->colour, &map->normals, &map->mask })
            image->assign(size_t(N) * N * 4, 0);
        auto at = [map](int x, int z) { return map->world[size_t(std::clamp(z, 0, N - 1)) * N + std::clamp(x, 0, N - 1)]; };
        for (int z = 0; z < N; ++z)
            for (int x = 0; x < N; ++x)
            {
                const float y = at(x, z);
                const float nx = -(at(x + 1, z) - at(x - 1, z)) / (2 * kCellMetres);
                const float nz = -(at(x, z + 1) - at(x, z - 1)) / (2 * kCellMetres);
                const float length = sqrtf(nx * nx + 1.0f + nz * nz);
                const float up = 1.0f / length;
                Put(&map->normals, x, z, (nx / length + 1) * 127.5f, (up + 1) * 127.5f, (nz / length + 1) * 127.5f, 255);
                const float rock = std::max(Smooth(0.86f, 0.72f, up), Smooth(2150.0f, 2350.0f, y));
                const float sand = Smooth(1095.0f, 1060.0f, y);
                const float deep = Smooth(1050.0f, 1015.0f, y);   // the sea floor under the water
                const float shade = 0.9f + 0.1f * sinf(x * 0.7f) * cosf(z * 0.9f);   // a little grain
                float r = 70, g = 118, b = 48;                                      // grass
                r += (128 - r) * rock, g += (120 - g) * rock, b += (112 - b) * rock;
                r += (214 - r) * sand, g += (196 - g) * sand, b += (150 - b) * sand;
                r += (40 - r) * deep, g += (92 - g) * deep, b += (112 - b) * deep;
                Put(&map->colour, x, z, r * shade, g * shade, b * shade, uint8_t(map->heights.samples[size_t(z) * N + x] >> 8));
                const uint8_t m = road[size_t(z) * N + x] ? 255 : (rock < 0.5f && sand < 0.5f ? 100 : 0);
                Put(&map->mask, x, z, m, m, m, m);
            }
    }

    bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        FILE* file = fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return fclose(file) == 0 && ok;
    }

    bool MakeEmptyImages(const std::string& game)
    {
        const int side = 513;
        fixtures::RgbaPicture normals{ side, side, {} }, mask{ side, side, {} };
        for (int i = 0; i < side * side; ++i)
        {
            normals.rgba.insert(normals.rgba.end(), { 128, 255, 128, 255 });   // straight up
            mask.rgba.insert(mask.rgba.end(), { 0, 0, 0, 0 });                 // no road, no foliage
        }
        Height16Image flat;
        flat.width = flat.height = side;
        flat.samples.assign(size_t(side) * side, Sample(kCityGround));
        std::vector<uint8_t> png;
        return fixtures::SaveRgbaPicture("data\\terrain\\EMPTY_NormalLight.bmp", normals, "MakeMap") &&
               fixtures::SaveRgbaPicture("data\\terrain\\EMPTY_Mask.bmp", mask, "MakeMap") &&
               EncodeHeight16Png(flat, &png) && WriteFileBytes(game + "/data/terrain/EMPTY_16bitHeightMap.png", png);
    }
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeMap <source root> <game root>\n");
        return 2;
    }
    const std::string source = argv[1], game = argv[2];
    sys::SetDataRoot(game.c_str());
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);
    if (!sys::CreateDirectories("data\\maps") || !sys::CreateDirectories("data\\terrain"))
        return fprintf(stderr, "MakeMap: cannot make the map folders\n"), 2;
    Map map;
    MakeHeights(&map);
    MakeImages(&map, RoadPoints(source + "/data/terrain/City_Vectors.svg"));
    std::vector<uint8_t> images[MAP_IMAGE_COUNT];
    if (!EncodeHeight16Png(map.heights, &images[MAP_IMAGE_HEIGHT16]) ||
        !EncodeBgraPng(N, N, N * 4, map.colour.data(), &images[MAP_IMAGE_COLOR_HEIGHT]) ||
        !EncodeBgraPng(N, N, N * 4, map.normals.data(), &images[MAP_IMAGE_NORMAL_LIGHTING]) ||
        !EncodeBgraPng(N, N, N * 4, map.mask.data(), &images[MAP_IMAGE_MASK]))
        return fprintf(stderr, "MakeMap: cannot encode the terrain images\n"), 2;
    // The height array in table order (x * 2049 + z), 0..65535 each.
    std::vector<float> heights(size_t(N) * N);
    for (int x = 0; x < N; ++x)
        for (int z = 0; z < N; ++z)
            heights[size_t(x) * N + z] = map.heights.samples[size_t(z) * N + x];
    std::vector<uint8_t> file;
    BuildMapFile(heights.data(), images, nullptr, &file);
    if (!WriteFileBytes(game + "/data/maps/City.bin", file) || !MakeEmptyImages(game))
        return fprintf(stderr, "MakeMap: cannot write the map\n"), 2;
    printf("MakeMap: data/maps/City.bin (%zu bytes) and the EMPTY_* images\n", file.size());
    return 0;
}
