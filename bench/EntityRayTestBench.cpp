// The precise ray test of a soldier (bullets and picking call it for every
// candidate near a ray) on the demo human's posed triangles: a ray through
// the chest that hits, and rays past the body that the per-axis range test
// turns away before any plane is met.
#include "bench/BenchSoldierModel.h"

#include <benchmark/benchmark.h>

namespace
{
    struct SoldierScene
    {
        SoldierScene() { MakeBenchSoldier(soldier, D3DXVECTOR3(0.0f, 0.0f, 0.0f)); }
        CBaseEntity soldier;
    };

    SoldierScene& Scene()
    {
        static SoldierScene scene;
        return scene;
    }

    void RayTest(benchmark::State& state, const D3DXVECTOR3& from, const D3DXVECTOR3& to, bool hits)
    {
        CBaseEntity& soldier = Scene().soldier;
        D3DXVECTOR3 point, normal;
        float distance = 0.0f;
        int32_t bone = 0;
        if (soldier.MeshRayTest(from, to, -1, &point, &normal, &bone, &distance, nullptr, 0, 0, 0) != hits)
        {
            state.SkipWithError("the ray does not do what the benchmark expects");
            return;
        }
        for (auto _ : state)
            benchmark::DoNotOptimize(
                soldier.MeshRayTest(from, to, -1, &point, &normal, &bone, &distance, nullptr, 0, 0, 0));
        state.counters["triangles"] = static_cast<double>(BenchSoldierMesh().m_SourceVertices.size() / 3);
    }

    void BM_SoldierRayThroughTheChest(benchmark::State& state)
    {
        RayTest(state, D3DXVECTOR3(0.0f, 7.0f, -60.0f), D3DXVECTOR3(0.0f, 7.0f, 60.0f), true);
    }
    BENCHMARK(BM_SoldierRayThroughTheChest);

    void BM_SoldierRayPastTheBody(benchmark::State& state)
    {
        RayTest(state, D3DXVECTOR3(-60.0f, 7.0f, 20.0f), D3DXVECTOR3(60.0f, 7.0f, 20.0f), false);
    }
    BENCHMARK(BM_SoldierRayPastTheBody);
}
