// The hot geometry helpers next to their plain equivalents, in one run:
// distances and the table square root against std::sqrt, the two-sided
// ray-triangle test against a straightforward plane-then-inside loop over a
// 100,000-triangle soup, and MD5 over a 64 MiB buffer.
#include "engine/GeometryHelpers.h"
#include "engine/Hash.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
    const int kValues = 4096;
    const int kTriangles = 100000;
    const size_t kMd5Bytes = 64u << 20;

    std::vector<float> Values()
    {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> range(0.001f, 1e6f);
        std::vector<float> values(kValues);
        for (float& v : values)
            v = range(random);
        return values;
    }

    struct Triangle { D3DXVECTOR3 v0, v1, v2; };

    const std::vector<Triangle>& Soup()
    {
        static std::vector<Triangle> soup = [] {
            std::mt19937 random(2);
            std::uniform_real_distribution<float> place(-500.0f, 500.0f), size(-5.0f, 5.0f);
            std::vector<Triangle> triangles(kTriangles);
            for (Triangle& t : triangles)
            {
                const D3DXVECTOR3 base(place(random), place(random), place(random));
                t = {base, base + D3DXVECTOR3(size(random), size(random), size(random)),
                     base + D3DXVECTOR3(size(random), size(random), size(random))};
            }
            return triangles;
        }();
        return soup;
    }

    D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }

    float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }

    // The textbook way: meet the triangle's plane, then test the point
    // against each edge.
    bool PlainRayTriangle(const Triangle& t, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float* distance)
    {
        const D3DXVECTOR3 normal = Cross(t.v1 - t.v0, t.v2 - t.v0);
        const float facing = Dot(normal, direction);
        if (std::fabs(facing) < 1e-8f)
            return false;
        const float along = Dot(normal, t.v0 - origin) / facing;
        const D3DXVECTOR3 p = origin + direction * along;
        if (Dot(normal, Cross(t.v1 - t.v0, p - t.v0)) < 0 || Dot(normal, Cross(t.v2 - t.v1, p - t.v1)) < 0 ||
            Dot(normal, Cross(t.v0 - t.v2, p - t.v2)) < 0)
            return false;
        *distance = along;
        return true;
    }

    const D3DXVECTOR3 kRayOrigin(0, 0, -600);
    const D3DXVECTOR3 kRayDirection(0.001f, 0.002f, 1.0f);
}

static void BM_FastSqrt(benchmark::State& state)
{
    BuildFastSqrtTable();
    const std::vector<float> values = Values();
    for (auto _ : state)
        for (float v : values)
            benchmark::DoNotOptimize(FastSqrt(v));
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_FastSqrt);

static void BM_StdSqrt(benchmark::State& state)
{
    const std::vector<float> values = Values();
    for (auto _ : state)
        for (float v : values)
            benchmark::DoNotOptimize(std::sqrt(v));
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_StdSqrt);

static void BM_GetDistance3DFast(benchmark::State& state)
{
    const std::vector<float> values = Values();
    for (auto _ : state)
        for (int i = 0; i + 5 < kValues; i += 6)
            benchmark::DoNotOptimize(GetDistance3DFast(values[i], values[i + 1], values[i + 2], values[i + 3],
                                                       values[i + 4], values[i + 5]));
    state.SetItemsProcessed(state.iterations() * (kValues / 6));
}
BENCHMARK(BM_GetDistance3DFast);

static void BM_GetDistance3D(benchmark::State& state)
{
    const std::vector<float> values = Values();
    for (auto _ : state)
        for (int i = 0; i + 5 < kValues; i += 6)
            benchmark::DoNotOptimize(GetDistance3D(values[i], values[i + 1], values[i + 2], values[i + 3],
                                                   values[i + 4], values[i + 5]));
    state.SetItemsProcessed(state.iterations() * (kValues / 6));
}
BENCHMARK(BM_GetDistance3D);

static void BM_IntersectRayTriangleSoup(benchmark::State& state)
{
    const std::vector<Triangle>& soup = Soup();
    for (auto _ : state)
    {
        int hits = 0;
        float t, u, v;
        for (const Triangle& tri : soup)
            hits += IntersectRayTriangle(tri.v0, tri.v1, tri.v2, kRayOrigin, kRayDirection, &t, &u, &v) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_IntersectRayTriangleSoup);

static void BM_PlainRayTriangleSoup(benchmark::State& state)
{
    const std::vector<Triangle>& soup = Soup();
    for (auto _ : state)
    {
        int hits = 0;
        float t;
        for (const Triangle& tri : soup)
            hits += PlainRayTriangle(tri, kRayOrigin, kRayDirection, &t) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_PlainRayTriangleSoup);

// The same 64 MiB file hashed by our MD5 (read in 1 MiB pieces, as the file
// digests read) and by the system's md5sum, in one run. The file is removed
// when the benchmark program ends.
namespace
{
    struct Md5File
    {
        std::string path;

        Md5File()
        {
            char name[] = "/tmp/skarnhold-md5-XXXXXX";
            const int descriptor = mkstemp(name);
            path = name;
            std::vector<uint8_t> buffer(kMd5Bytes);
            for (size_t i = 0; i < buffer.size(); ++i)
                buffer[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
            FILE* file = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
            if (file == nullptr || fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size())
                fprintf(stderr, "Could not write the MD5 test file %s\n", name);
            if (file != nullptr)
                fclose(file);
        }

        ~Md5File() { remove(path.c_str()); }
    };

    const Md5File& TheMd5File()
    {
        static Md5File file;
        return file;
    }
}

static void BM_Md5Of64MiBFile(benchmark::State& state)
{
    const std::string& path = TheMd5File().path;
    std::vector<uint8_t> piece(1u << 20);
    for (auto _ : state)
    {
        FILE* file = fopen(path.c_str(), "rb");
        Md5Context context;
        MD5Init(&context);
        size_t got;
        while (file != nullptr && (got = fread(piece.data(), 1, piece.size(), file)) > 0)
            MD5Update(&context, piece.data(), static_cast<uint32_t>(got));
        MD5Final(&context);
        if (file != nullptr)
            fclose(file);
        benchmark::DoNotOptimize(context.digest[0]);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMd5Bytes));
}
BENCHMARK(BM_Md5Of64MiBFile)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Md5sumOf64MiBFile(benchmark::State& state)
{
    const std::string command = "md5sum " + TheMd5File().path + " >/dev/null";
    for (auto _ : state)
    {
        if (std::system(command.c_str()) != 0)
        {
            state.SkipWithError("md5sum failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMd5Bytes));
}
BENCHMARK(BM_Md5sumOf64MiBFile)->Unit(benchmark::kMillisecond)->UseRealTime();
