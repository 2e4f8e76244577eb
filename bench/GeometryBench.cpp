// The hot geometry helpers next to their plain equivalents, in one run:
// distances and the table square root against std::sqrt, the two-sided
// ray-triangle test against a straightforward plane-then-inside loop over a
// 100,000-triangle soup, and our MD5 against OpenSSL's over one 64 MiB
// buffer.
#include "engine/GeometryHelpers.h"
#include "engine/Hash.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
    // Pairs each engine geometry or hashing helper with a reference version and times both on
    // identical inputs. Values gives every arithmetic benchmark the same 4096 seeded floats. Soup
    // builds one seeded triangle list shared by both ray tests, and TheMd5Buffer fills one 64 MiB
    // buffer on first use for all three MD5 benchmarks. Each loop feeds its results to
    // DoNotOptimize and reports items or bytes per iteration, so rates compare directly.
    const int kValues = 4096;
    const int kTriangles = 100000;
    // 64 << 20 is 67,108,864 bytes.
    const size_t kMd5Bytes = 64u << 20;

    // Seed 1 makes the sequence the same on every call and run. Values lie in [0.001, 1e6), so
    // none is zero or negative.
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

    // Built once, on the first call, through a static initialiser; seed 2 fixes the list. Each
    // triangle has a base in [-500, 500) per axis and two corners within 5 units of it per axis.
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
        // The normal comes from the triangle's own winding. An inside point therefore gives
        // non-negative dots on all three edges for either winding and from either side, which
        // makes the test two-sided.
        const D3DXVECTOR3 normal = Cross(t.v1 - t.v0, t.v2 - t.v0);
        const float facing = Dot(normal, direction);
        // A ray parallel to the plane, or a degenerate triangle with a zero normal, gives facing
        // near zero and no hit.
        if (std::fabs(facing) < 1e-8f)
            return false;
        // along is the ray parameter at which origin + direction * along meets the plane through
        // v0.
        const float along = Dot(normal, t.v0 - origin) / facing;
        const D3DXVECTOR3 p = origin + direction * along;
        if (Dot(normal, Cross(t.v1 - t.v0, p - t.v0)) < 0 || Dot(normal, Cross(t.v2 - t.v1, p - t.v1)) < 0 ||
            Dot(normal, Cross(t.v0 - t.v2, p - t.v2)) < 0)
            return false;
        *distance = along;
        return true;
    }

    // The ray starts 100 units before the lowest base plane, z = -500, and runs almost along +z,
    // so it crosses the soup's whole depth.
    const D3DXVECTOR3 kRayOrigin(0, 0, -600);
    const D3DXVECTOR3 kRayDirection(0.001f, 0.002f, 1.0f);
}

static void BM_FastSqrt(benchmark::State& state)
{
    // Builds the square-root table outside the timed loop, so its cost is not counted.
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

// The same 64 MiB buffer hashed in one process by our MD5 and by OpenSSL's,
// each fed in 1 MiB pieces as the file digests read; the pair alternates in
// one benchmark so that both meet the same machine state, and the ratio is
// ours over OpenSSL's.
namespace
{
    // Filled on the first call only. Each byte is bits 24 to 31 of i times a fixed multiplier, so
    // the content varies without a random generator.
    const std::vector<uint8_t>& TheMd5Buffer()
    {
        static std::vector<uint8_t> buffer;
        if (buffer.empty())
        {
            buffer.resize(kMd5Bytes);
            for (size_t i = 0; i < buffer.size(); ++i)
                buffer[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
        }
        return buffer;
    }

    const size_t kMd5Piece = 1u << 20;

    // Feeds the buffer in 1 MiB pieces, 64 of them for 64 MiB, with the last piece cut to what
    // remains. Returning the first digest byte gives DoNotOptimize a value that depends on the
    // whole hash.
    uint8_t OurMd5(const std::vector<uint8_t>& buffer)
    {
        Md5Context context;
        MD5Init(&context);
        for (size_t at = 0; at < buffer.size(); at += kMd5Piece)
            MD5Update(&context, buffer.data() + at, static_cast<uint32_t>(std::min(kMd5Piece, buffer.size() - at)));
        MD5Final(&context);
        return context.digest[0];
    }

    uint8_t OpenSslMd5(const std::vector<uint8_t>& buffer)
    {
        unsigned char digest[EVP_MAX_MD_SIZE] = {};
        unsigned int  length = 0;
        // The context is allocated and freed on each call, so that cost is inside each timed hash.
        EVP_MD_CTX*   context = EVP_MD_CTX_new();
        EVP_DigestInit_ex(context, EVP_md5(), nullptr);
        for (size_t at = 0; at < buffer.size(); at += kMd5Piece)
            EVP_DigestUpdate(context, buffer.data() + at, std::min(kMd5Piece, buffer.size() - at));
        EVP_DigestFinal_ex(context, digest, &length);
        EVP_MD_CTX_free(context);
        return digest[0];
    }

    // Wall time of one digest call on the steady clock.
    double SecondsOf(uint8_t (*digest)(const std::vector<uint8_t>&), const std::vector<uint8_t>& buffer)
    {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(digest(buffer));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

// Google Benchmark picks the iteration count; SetBytesProcessed counts kMd5Bytes per iteration for
// the throughput column.
static void BM_Md5Of64MiB(benchmark::State& state)
{
    const std::vector<uint8_t>& buffer = TheMd5Buffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(OurMd5(buffer));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMd5Bytes));
}
BENCHMARK(BM_Md5Of64MiB)->Unit(benchmark::kMillisecond);

static void BM_OpenSslMd5Of64MiB(benchmark::State& state)
{
    const std::vector<uint8_t>& buffer = TheMd5Buffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenSslMd5(buffer));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMd5Bytes));
}
BENCHMARK(BM_OpenSslMd5Of64MiB)->Unit(benchmark::kMillisecond);

// Fixed at ten iterations, each hashing the buffer once per side. The counters are mean
// milliseconds per hash: 200 ms of ours against 100 ms gives a ratio of 2.0, and the ratio reads 0
// if the OpenSSL time summed to zero.
static void BM_Md5RatioToOpenSsl(benchmark::State& state)
{
    const std::vector<uint8_t>& buffer = TheMd5Buffer();
    double ours = 0.0, theirs = 0.0;
    for (auto _ : state)
    {
        ours += SecondsOf(OurMd5, buffer);
        theirs += SecondsOf(OpenSslMd5, buffer);
    }
    state.counters["ours_ms"] = ours * 1000.0 / static_cast<double>(state.iterations());
    state.counters["openssl_ms"] = theirs * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ratio"] = theirs > 0.0 ? ours / theirs : 0.0;
}
BENCHMARK(BM_Md5RatioToOpenSsl)->Unit(benchmark::kMillisecond)->Iterations(10);
