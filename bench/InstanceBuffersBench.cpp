// The device memory of the foliage's and the buildings' instanced draws, as
// allocated: the gl device's own sizes (GetDesc) of every instance page and
// every model mesh's vertex and index buffers that InitGPUFoliage and
// InitGPUBuildings make with the demo tree's models (the same generators
// that write them), and the marker tables beside them. The time is one
// set-up of both with those models; the figures are the counters, in KB.
// The effects are left out: the buffers do not depend on them, and the
// benchmark's data root has no package to load them from, so each set-up
// logs that it could not load them.
#include "bench/BenchHDRFrame.h"

#include "engine/GameEngine.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "terrain/GPUBuildings.h"
#include "terrain/GPUFoliage.h"
#include "tools/fixtures/CityBuildingModels.h"
#include "tools/fixtures/EntitySet.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
    // The demo tree's model of an entity type at a level of detail: the
    // city's buildings at their two levels, everything else one model at both.
    CD3DSkinnedMesh* MakeDemoModel(int type, int lod)
    {
        const std::string stem = GetEntitySetRow(type).model;
        MS3DFileData file;
        if (!citybuildings::Make(stem, lod, &file) && !MakeEntitySetModel(stem, &file))
            return nullptr;
        std::vector<uint8_t> bytes;
        CMS3DWriter::WriteMemory(file, &bytes);
        CMS3DXModel* model = new CMS3DXModel;
        model->LoadMemory(bytes.data(), bytes.size(), "");
        CD3DSkinnedMesh* mesh = new CD3DSkinnedMesh;
        mesh->CreateFromMS3DXFile(model, nullptr, -1, 0, 0);
        return mesh;
    }

    void LoadDemoModels()
    {
        for (int type = 0; type < kBuildingTypes; ++type)
            for (int lod = 0; lod < 2; ++lod)
                if (kBuildingTypeModels[type] > 0 && pEntityModels[kBuildingTypeModels[type]][lod] == nullptr)
                    pEntityModels[kBuildingTypeModels[type]][lod] = MakeDemoModel(kBuildingTypeModels[type], lod);
        FillFoliageTypeTable();
        for (int type = 0; type < kFoliageTypes; ++type)
        {
            const int model = g_FoliageTypes[type].entityModel & 0xFFFF;
            for (int lod = 0; lod < 2; ++lod)
                if (pEntityModels[model][lod] == nullptr)
                    pEntityModels[model][lod] = MakeDemoModel(model, lod);
        }
    }

    uint64_t Bytes(IDirect3DVertexBuffer9* buffer)
    {
        D3DVERTEXBUFFER_DESC desc = {};
        return buffer && SUCCEEDED(buffer->GetDesc(&desc)) ? desc.Size : 0;
    }

    uint64_t Bytes(const InstancedModelMesh& mesh)
    {
        D3DINDEXBUFFER_DESC desc = {};
        const uint64_t indices = mesh.indices && SUCCEEDED(mesh.indices->GetDesc(&desc)) ? desc.Size : 0;
        return Bytes(mesh.vertices) + indices;
    }

    struct Memory
    {
        uint64_t pages = 0, meshes = 0;
        int      types = 0;   // types with their buffers made
    };

    void Add(Memory* m, std::initializer_list<IDirect3DVertexBuffer9*> pages, const InstancedModelMesh& high,
             const InstancedModelMesh& low, bool made)
    {
        for (IDirect3DVertexBuffer9* page : pages)
            m->pages += Bytes(page);
        m->meshes += Bytes(high) + Bytes(low);
        m->types += made ? 1 : 0;
    }

    Memory FoliageMemory()
    {
        Memory m;
        for (const FoliageType& t : g_FoliageTypes)
            Add(&m, { t.imposterPage, t.page3D, t.shadowPage }, t.model, t.imposter, t.enabled != 0);
        return m;
    }

    Memory BuildingMemory()
    {
        Memory m;
        for (const BuildingTypeResources& r : g_BuildingTypes)
            Add(&m, { r.lowPage, r.highPage, r.shadowPage }, r.high, r.low, r.highPage != nullptr);
        return m;
    }

    void Report(benchmark::State& state, const char* name, const Memory& m, uint64_t markers)
    {
        const std::string n(name);
        state.counters[n + "_types"] = m.types;
        state.counters[n + "_pages_KB"] = static_cast<double>(m.pages) / 1024.0;
        state.counters[n + "_meshes_KB"] = static_cast<double>(m.meshes) / 1024.0;
        state.counters[n + "_markers_KB"] = static_cast<double>(markers) / 1024.0;
    }

    void BM_FoliageAndBuildingBuffers(benchmark::State& state)
    {
        BenchGlScene scene("/tmp/skarnhold-instances-bench-XXXXXX", "InstanceBuffersBench", 256, {});
        if (!scene.made)
            return state.SkipWithError("no gl device");
        g_Engine.m_D3D.m_pDevice = scene.bench.device;
        LoadDemoModels();
        for (auto _ : state)
        {
            InitGPUFoliage();
            InitGPUBuildings();
        }
        const Memory foliage = FoliageMemory(), buildings = BuildingMemory();
        Report(state, "foliage", foliage, sizeof(g_FoliageMarkers));
        Report(state, "buildings", buildings, sizeof(g_BuildingMarkers));
        if (foliage.types == 0 || buildings.types == 0)
            state.SkipWithError("no foliage or building type was set up");
        DeleteGPUFoliage();
        ReleaseGPUBuildings();
        g_Engine.m_D3D.m_pDevice = nullptr;
    }
}

BENCHMARK(BM_FoliageAndBuildingBuffers)->Unit(benchmark::kMillisecond);
