// The top-down passes on the gl backend: one fog-of-war update with 1024
// revealing units spread over the world (the 2049 x 2049 clear, the
// visibility grid and 1025 decals), and one territory texture with every one
// of 1000 lots owned (two triangles each) and 64 police cars pulsing. Each
// iteration waits for the device to finish (an event query), so the time is
// the pass's whole cost, CPU and drawing.
#include "bench/BenchDevice.h"
#include "bench/BenchFolder.h"

#include "engine/GameEngine.h"
#include "engine/Shaders.h"
#include "render/FogOfWar.h"
#include "render/ProjectedDecals.h"
#include "render/ProjectiveTextures.h"
#include "render/TerritoryTexture.h"
#include "terrain/Terrain.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
    // Reads a file under SKARNHOLD_SOURCE_ROOT whole and byte for byte; the scene uses it to copy
    // the real shader sources into the temporary data folder.
    std::string SourceFile(const std::string& relative)
    {
        std::ifstream in(std::string(SKARNHOLD_SOURCE_ROOT) + relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Lots on a 40 x 25 grid of 400 m squares around the origin.
    uint8_t OwnerOf(int32_t lot) { return static_cast<uint8_t>(lot % 3); }
    // Every lot reports two triangles, so the 1000 lots hand the territory pass 2000 triangles.
    int32_t TwoTriangles(int32_t) { return 2; }
    // Writes three x, z corner pairs for one half of a lot's square; for example, lot 41 has x = 1
    // * 400 - 8000 = -7600 and z = 1 * 400 - 5000 = -4600, and triangle 0 is (-7600, -4600),
    // (-7220, -4600), (-7600, -4220).
    void    Square(int32_t lot, int32_t triangle, float corners[6])
    {
        // The squares are 380 wide on a 400 pitch, leaving 20 between lots; columns 0 to 39 span x
        // from -8000 to 7980, and rows 0 to 24 span z from -5000 to 4980.
        const float x = (lot % 40) * 400.0f - 8000.0f, z = (lot / 40) * 400.0f - 5000.0f;
        const float a[6] = { x, z, x + 380.0f, z, x, z + 380.0f };
        const float b[6] = { x + 380.0f, z, x + 380.0f, z + 380.0f, x, z + 380.0f };
        for (int i = 0; i < 6; ++i)
            corners[i] = triangle == 0 ? a[i] : b[i];
    }

    // Owns the device, the temporary folder and the buffers and unit arrays that the global pass
    // inputs point into, so it must outlive every pass; ready stays false unless setup reaches its
    // end.
    struct Scene
    {
        BenchFolder                folder{ "/tmp/skarnhold-projected-bench-XXXXXX" };
        BenchDevice                gl;
        IDirect3DQuery9*           done = nullptr;
        std::vector<uint8_t>       grid, foliage;
        std::vector<ProjectedUnit> units, police;
        bool                       ready = false;

        Scene()
        {
            // An early return leaves ready false, and both benchmarks then skip with an error
            // instead of drawing.
            if (!folder.made || !gl.Create("ProjectedTexturesBench", 64, false))
                return;
            // The data root moves to the temporary folder, and the shader files are copied under
            // it before the terrain is initialized.
            sys::SetDataRoot(folder.path);
            std::filesystem::create_directories(std::string(folder.path) + "/data/shaders");
            for (const char* name : { "Common.fxh", "FogOfWar.fxh", "GPUTerrain.shader",
                                      "GPUProceduralVirtualTextures.shader" })
                std::ofstream(std::string(folder.path) + "/data/shaders/" + name)
                    << SourceFile(std::string("data/shaders/") + name);
            IDirect3DDevice9* d = gl.device;
            // The engine's device is set before terrain initialization and the texture creation
            // that follow.
            g_Engine.m_D3D.m_pDevice = d;
            if (FAILED(g_Terrain.Initialize(d)))
                return;
            CreateVertexDeclarations(g_Engine);
            d->CreateTexture(2049, 2049, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                             &g_Engine.m_pProjectedLightingTexture, nullptr);
            d->CreateTexture(1024, 1024, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                             &g_Engine.m_pTerritoryLightingTexture, nullptr);
            d->CreateDepthStencilSurface(2049, 2049, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, true,
                                         &g_Engine.m_pProjectedZBuffer, nullptr);
            d->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                             &g_pProjectiveTextures[PROJECTIVE_TEXTURE_SPOTLIGHT], nullptr);
            // The event query is what Finish waits on.
            d->CreateQuery(D3DQUERYTYPE_EVENT, &done);
            grid.resize(size_t(kVisibilityGridSize) * kVisibilityGridSize);
            foliage.resize(size_t(kProjectedFoliageStride) * kProjectedFoliageStride);
            // These point into grid and foliage, so neither vector may be resized after this line.
            g_ProjectedDecalTargets = { grid.data(), foliage.data() };
            g_pFillFogOfWarInputs = nullptr;
            g_pFillTerritoryInputs = nullptr;
            for (int i = 0; i < 1024; ++i)
            {
                ProjectedUnit unit = {};
                // 32 x 32 units, 1200 apart: i = 1023 sits at x = 31 * 1200 - 18000 = 19200, z =
                // 19200.
                unit.position = D3DXVECTOR3((i % 32) * 1200.0f - 18000.0f, 1523.5f, (i / 32) * 1200.0f - 18000.0f);
                unit.type = 10, unit.physicsType = i % 16 == 0 ? 3 : 2, unit.health = 100, unit.localTeam = true;
                units.push_back(unit);
                // The first 64 units are copied as police cars, with pulse +0.6 for odd i and -0.6
                // for even i.
                if (i < 64)
                {
                    unit.type = kPoliceCarType, unit.enabled = true, unit.pulse = (i % 2 ? 0.6f : -0.6f);
                    police.push_back(unit);
                }
            }
            FogOfWarInputs& fog = g_FogOfWarInputs;
            fog.terrainEffect = g_Terrain.m_pEffect;
            fog.projectedDeclaration = g_Terrain.m_pProjectedDecl;
            fog.standardDeclaration = g_Terrain.m_pStandardDecl;
            fog.robotEffect = fog.strategyView = true;
            // Raw pointers into units and police, valid while the static scene lives.
            fog.units = units.data();
            fog.unitCount = static_cast<int32_t>(units.size());
            TerritoryInputs& territory = g_TerritoryInputs;
            territory.terrainEffect = g_Terrain.m_pEffect;
            territory.gangWar = true;
            territory.units = police.data();
            territory.unitCount = static_cast<int32_t>(police.size());
            territory.lotCount = 1000;
            territory.lotOwner = OwnerOf;
            territory.lotTriangleCount = TwoTriangles;
            territory.lotTriangle = Square;
            // Only the two render targets and the query are checked here.
            ready = g_Engine.m_pProjectedLightingTexture && g_Engine.m_pTerritoryLightingTexture && done;
        }

        // Blocks until the device has run everything issued so far; D3DGETDATA_FLUSH sends the
        // queued commands, and any result other than S_FALSE, including an error, ends the loop.
        void Finish()
        {
            done->Issue(D3DISSUE_END);
            while (done->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
            {
            }
        }
    };

    Scene& TheScene()
    {
        // Built on first use and shared by both benchmarks, so the device and textures are made
        // once per process.
        static Scene scene;
        return scene;
    }

    void BM_FogOfWarUpdate1024Units(benchmark::State& state)
    {
        Scene& s = TheScene();
        if (!s.ready)
            return state.SkipWithError("no gl device");
        for (auto _ : state)
        {
            // Reset before every call, so each iteration starts from the same last-update time.
            g_LastProjectiveTexturesTime = -1.0e9;
            RenderProjectiveTextures(&g_Engine, true);
            s.Finish();
        }
    }
    BENCHMARK(BM_FogOfWarUpdate1024Units)->Unit(benchmark::kMillisecond);

    void BM_TerritoryTextureEveryLotOwned(benchmark::State& state)
    {
        Scene& s = TheScene();
        if (!s.ready)
            return state.SkipWithError("no gl device");
        for (auto _ : state)
        {
            // Unlike the fog pass above, the territory pass is drawn here between BeginScene and
            // EndScene.
            s.gl.device->BeginScene();
            g_Engine.RenderProjectedTerritoryTexture();
            s.gl.device->EndScene();
            s.Finish();
        }
        // The counter comes from the last iteration's pass, read after timing ends.
        int32_t vertices = 0;
        GetTerritoryVertices(&vertices);
        state.counters["vertices"] = vertices;
    }
    BENCHMARK(BM_TerritoryTextureEveryLotOwned)->Unit(benchmark::kMillisecond);
}
