// The terrain's cost on the gl backend: loading a whole 2049 x 2049 map file
// (heights, four PNG images, the tables and the walkability picture), and a
// frame of hilly terrain seen from the city (selection and the instanced
// draw) against the same frame with nothing drawn, at 1024 x 1024. The
// ratio of the two frame times is the terrain step's share of a frame.
// The virtual texture: tiles splatted per millisecond at the default set
// (2048 x 1024 atlases, tiles of 64), and the terrain frame with the tile
// request and update (8 due tiles a frame) against the same frame without.
#include "bench/BenchHDRFrame.h"

#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "terrain/TerrainMapFile.h"
#include "terrain/TerrainTables.h"
#include "terrain/TerrainTextures.h"
#include "terrain/VirtualTexture.h"

#include "engine/ConsoleVariables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
    // Samples per side of the map; the loops below index 0 to N-1, and the normal calculation also
    // asks Ground for indices -1 and N, which works because Ground is a formula rather than a
    // table lookup.
    const int N = kTerrainSamples;

    // Height at a sample index, as a pure function of the index so that neighbours outside the map
    // can be evaluated too.
    float Ground(int x, int z)
    {
        // Samples are 25 world units apart and the grid is centred on the origin: index 0 maps to
        // -25600 and index 1024 maps to 0.
        const float wx = x * 25.0f - 25600.0f, wz = z * 25.0f - 25600.0f;
        const float r = sqrtf(wx * wx + wz * wz);
        // The hill weight is 0 within a radius of 10000, rises linearly to 1 at 16000, and stays 1
        // beyond; for example, r = 13000 gives (13000 - 10000) / 6000 = 0.5.
        const float hills = std::clamp((r - 10000.0f) / 6000.0f, 0.0f, 1.0f);
        // The city floor is flat at 1522, and full hills add 100 to 700 on top of it, because the
        // sine-cosine product lies in [-1, 1].
        return 1522.0f + hills * (400.0f + 300.0f * sinf(wx * 0.0005f) * cosf(wz * 0.0004f));
    }

    // A whole map in memory: hills around a flat city, four images.
    std::vector<uint8_t> MakeMap()
    {
        Height16Image heights;
        heights.width = heights.height = N;
        std::vector<uint8_t> colour(size_t(N) * N * 4), normals(colour.size()), mask(colour.size());
        std::vector<float> table(size_t(N) * N);
        for (int z = 0; z < N; ++z)
            for (int x = 0; x < N; ++x)
            {
                const float y = Ground(x, z);
                // Stores the height as a 16-bit fraction of a range that starts at 1000 and spans
                // kTerrainHeightScale * 25; the cast truncates toward zero.
                const uint16_t sample = uint16_t((y - 1000.0f) / (kTerrainHeightScale * 25.0f) * 65535.0f);
                heights.samples.push_back(sample);
                // The float table is x-major (x * N + z), while the images below are laid out in
                // z-major rows.
                table[size_t(x) * N + z] = sample;
                // Central differences over two samples on each axis, which are 50 world units
                // apart.
                const float nx = (Ground(x - 1, z) - Ground(x + 1, z)) / 50.0f, nz = (Ground(x, z - 1) - Ground(x, z + 1)) / 50.0f;
                const float l = sqrtf(nx * nx + 1.0f + nz * nz);
                uint8_t* n = &normals[(size_t(z) * N + x) * 4];
                // Maps each unit normal component from [-1, 1] to a byte in BGRA order, so red
                // carries x and blue carries z; flat ground (nx = nz = 0, l = 1) encodes as 127,
                // 255, 127.
                n[0] = uint8_t((nz / l + 1) * 127.5f), n[1] = uint8_t((1 / l + 1) * 127.5f), n[2] = uint8_t((nx / l + 1) * 127.5f), n[3] = 255;
                uint8_t* c = &colour[(size_t(z) * N + x) * 4];
                // The colour is constant, and its alpha holds the top byte of the 16-bit height
                // sample.
                c[0] = 50, c[1] = 120, c[2] = 70, c[3] = uint8_t(sample >> 8);
                mask[(size_t(z) * N + x) * 4 + 3] = (x % 96 < 4 || z % 96 < 4) ? 255 : 100;
            }
        std::vector<uint8_t> images[MAP_IMAGE_COUNT];
        EncodeHeight16Png(heights, &images[MAP_IMAGE_HEIGHT16]);
        EncodeBgraPng(N, N, N * 4, colour.data(), &images[MAP_IMAGE_COLOR_HEIGHT]);
        EncodeBgraPng(N, N, N * 4, normals.data(), &images[MAP_IMAGE_NORMAL_LIGHTING]);
        EncodeBgraPng(N, N, N * 4, mask.data(), &images[MAP_IMAGE_MASK]);
        std::vector<uint8_t> file;
        BuildMapFile(table.data(), images, nullptr, &file);
        return file;
    }

    // A data root with the map and the terrain's effect files, a gl device and
    // the terrain loaded into it.
    struct TerrainScene
    {
        BenchGlScene gl{ "/tmp/skarnhold-terrain-bench-XXXXXX", "TerrainBench", 1024,
                         { "Common.fxh", "FogOfWar.fxh", "GPUTerrain.shader", "GPUProceduralVirtualTextures.shader" } };
        bool         ready = false;

        TerrainScene()
        {
            const std::vector<uint8_t> map = MakeMap();
            // Returning here leaves ready false, so every benchmark that uses the scene skips with
            // an error.
            if (!gl.made || !gl.folder.Write("data/maps/Bench.bin", std::string(map.begin(), map.end())))
                return;
            std::filesystem::create_directories(std::string(gl.folder.path) + "/data/cache");
            // The engine's device pointer is set before Initialize and Load, since the scene is
            // not ready without both.
            g_Engine.m_D3D.m_pDevice = gl.bench.device;
            // The && chain runs each step only if the previous one succeeded: the heightfield
            // description is read from the colour-height map that Load produced, and SetBlockSize
            // comes after that read.
            ready = SUCCEEDED(g_Terrain.Initialize(gl.bench.device)) && Load() &&
                    SUCCEEDED(g_Terrain.m_pColorHeightMap->GetLevelDesc(0, &g_Terrain.m_HeightfieldDesc)) &&
                    SUCCEEDED(g_Terrain.SetBlockSize());
            g_Terrain.m_fLODDistance = kWorldLODDistance;
            g_TerrainFrameInputs.robotEffect = g_Terrain.m_pEffect;
            g_TerrainFrameInputs.characterEffect = g_Terrain.m_pEffect;
            // The eye sits 178 above the flat city floor, looking along +z toward the hills that
            // begin at radius 10000.
            g_TerrainFrameInputs.eye = D3DXVECTOR3(0.0f, 1700.0f, -2000.0f);
            const D3DXVECTOR3 at(0.0f, 1600.0f, 6000.0f), up(0.0f, 1.0f, 0.0f);
            D3DXMatrixLookAtLH(&g_matView, &g_TerrainFrameInputs.eye, &at, &up);
            // A 60 degree vertical field of view with a square aspect ratio, matching the 1024 x
            // 1024 target, and a far plane at 60000.
            D3DXMatrixPerspectiveFovLH(&g_matProjection, 3.14159265f / 3.0f, 1.0f, 1.0f, 60000.0f);
            g_Sky.m_SunPosition = D3DXVECTOR3(0.5f, -1.0f, 0.3f);
        }

        // Runs at static destruction, after every benchmark has finished with the shared scene;
        // the device pointer is cleared only after the terrain objects and textures are released.
        ~TerrainScene()
        {
            g_Terrain.OnDestroyDevice();
            ReleaseTerrainTextures();
            g_Engine.m_D3D.m_pDevice = nullptr;
        }

        // Shared by the constructor and BM_MapLoad, so each timed iteration reloads the whole file
        // from the folder.
        bool Load() { return g_Engine.LoadWorldStateBinary("data\\maps\\Bench.bin"); }

        // With terrain false the frame still begins, clears, ends and presents, so the difference
        // between the two frame times is only the terrain update and draw.
        void Frame(bool terrain)
        {
            IDirect3DDevice9* d = gl.bench.device;
            d->BeginScene();
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF406080, 1.0f, 0);
            if (terrain)
            {
                UpdateGPUTerrain();
                DrawTerrainBlocks();
            }
            d->EndScene();
            d->Present(nullptr, nullptr, nullptr, nullptr);
        }
    };

    TerrainScene& Scene()
    {
        // A function-local static, built on first use and then shared by every benchmark, so its
        // construction and map build fall outside all timed loops.
        static TerrainScene scene;
        return scene;
    }

    void BM_MapLoad(benchmark::State& state)
    {
        TerrainScene& scene = Scene();
        if (!scene.ready)
            return state.SkipWithError("no gl device or map");
        for (auto _ : state)
            benchmark::DoNotOptimize(scene.Load());
    }
    // A fixed three iterations, because each one is a full map load.
    BENCHMARK(BM_MapLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

    void BM_FrameWithTerrain(benchmark::State& state)
    {
        TerrainScene& scene = Scene();
        if (!scene.ready)
            return state.SkipWithError("no gl device or map");
        for (auto _ : state)
            scene.Frame(true);
        // Reports the instance count held in the current buffer after the last timed frame.
        state.counters["blocks"] = g_Terrain.m_InstanceCount[0][g_Terrain.m_CurrentBuffer];
    }
    BENCHMARK(BM_FrameWithTerrain)->Unit(benchmark::kMillisecond);

    void BM_FrameWithoutTerrain(benchmark::State& state)
    {
        TerrainScene& scene = Scene();
        if (!scene.ready)
            return state.SkipWithError("no gl device or map");
        for (auto _ : state)
            scene.Frame(false);
    }
    BENCHMARK(BM_FrameWithoutTerrain)->Unit(benchmark::kMillisecond);

    // Every requested record due again, as after a flush ten seconds back.
    void MarkTilesDue()
    {
        // Setting the time so far in the past makes every tile compare as due, whatever the
        // current time is.
        for (VirtualTextureTile& r : g_VirtualTextureTiles)
            r.lastRenderTime = -1.0e30;
    }

    struct VirtualTextureScene
    {
        // Binding to the shared scene builds it if no earlier benchmark has done so.
        TerrainScene& scene = Scene();
        VirtualTextureScene()
        {
            gv_virtual_texture_detail_level = 0.0f;
            // The system is initialised only on a ready scene; the terrain update and tile request
            // that follow seed the tile list before the first timed update.
            if (scene.ready)
                InitializeVirtualTextureSystem(&g_Engine);
            UpdateGPUTerrain();
            RequestFrameVirtualTextureTiles();
        }
        ~VirtualTextureScene() { ReleaseVirtualTextureSystem(); }
        bool Ready() const { return scene.ready && GetVirtualTextureAtlas(0) != nullptr; }
    };

    void BM_VirtualTextureTilesSplatted(benchmark::State& state)
    {
        VirtualTextureScene vt;
        if (!vt.Ready())
            return state.SkipWithError("no gl device, map or atlas");
        // Raises the per-update limit so that one update splats every due tile; the limit is put
        // back to 8 after the loop.
        gv_virtual_texture_update_limit = 1024.0f;
        int64_t tiles = 0;
        for (auto _ : state)
        {
            RequestFrameVirtualTextureTiles();
            MarkTilesDue();
            tiles += UpdateVirtualTextureSystem(&g_Engine, true);
            vt.scene.gl.bench.device->Present(nullptr, nullptr, nullptr, nullptr);
        }
        gv_virtual_texture_update_limit = 8.0f;
        // kIsRate divides by elapsed seconds, so tiles / 1000 gives tiles per millisecond; for
        // example, 50000 tiles over 2 s gives 25. UseRealTime makes that elapsed time wall time.
        state.counters["tiles_per_ms"] = benchmark::Counter(static_cast<double>(tiles) / 1000.0, benchmark::Counter::kIsRate);
        // Average number of tiles splatted per call to UpdateVirtualTextureSystem.
        state.counters["tiles_per_update"] = static_cast<double>(tiles) / static_cast<double>(state.iterations());
    }
    BENCHMARK(BM_VirtualTextureTilesSplatted)->Unit(benchmark::kMillisecond)->UseRealTime();

    // Argument 1: the terrain frame with the tile request and update; 0: the
    // same frame with the virtual texture released (no walk, no update).
    void BM_FrameWithTileUpdate(benchmark::State& state)
    {
        VirtualTextureScene vt;
        if (!vt.Ready())
            return state.SkipWithError("no gl device, map or atlas");
        // With argument 0 the system is released before the loop, so the tile request and update
        // run with no atlas.
        if (state.range(0) == 0)
            ReleaseVirtualTextureSystem();
        for (auto _ : state)
        {
            // Marking the tiles due every frame keeps the update working at its limit rather than
            // finding nothing to do.
            MarkTilesDue();
            IDirect3DDevice9* d = vt.scene.gl.bench.device;
            d->BeginScene();
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF406080, 1.0f, 0);
            UpdateGPUTerrain();
            UpdateVirtualTextureSystem(&g_Engine, false);
            DrawTerrainBlocks();
            d->EndScene();
            d->Present(nullptr, nullptr, nullptr, nullptr);
        }
    }
    // Each case is registered twice, alternating 0 and 1, so both run early and late in the
    // session.
    BENCHMARK(BM_FrameWithTileUpdate)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(0)->Arg(1);
}
