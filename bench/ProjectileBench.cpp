// The per-frame cost of the projectile hit tests: a full pool of 1200
// projectiles, each testing the 50 units it flew in one 33 ms step, over
// the fixture city with 917 entities standing about its streets and 4000
// street markers, once through the grids and once by scanning every entity
// and marker. Both searches must give the same hits; the setup checks it.
// The hitting frames make every entity a soldier of the demo human and aim
// every other shot through one's chest, so the mesh test and the impact are
// measured with the search; their shots do no damage, so nobody falls.
#include "bench/BenchSoldierModel.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "terrain/GPUFoliage.h"
#include "tools/fixtures/FixtureCity.h"
#include "world/ProjectileHits.h"
#include "world/ProjectilePool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
    const int kEntities = 917;            // every shared slot but the owner's
    const int kMarkers = 4000;
    const float kCityHalf = 1800.0f;
    const float kStep = 50.0f;            // 1500 units a second for 33 ms
    const float kShotHeight = 1600.0f;    // above the entities' boxes: the search is measured, not the meshes

    struct Segment
    {
        D3DXVECTOR3 from, to, direction;
    };

    // A fixed sequence, so that every run measures the same city.
    float Spread(unsigned& seed)
    {
        seed = seed * 1103515245u + 12345u;
        return (static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f * 2.0f - 1.0f) * kCityHalf;
    }

    OrientedBox BoxAt(const D3DXVECTOR3& centre)
    {
        return OrientedBox(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, centre.x, centre.y + 5.0f, centre.z, 1),
                           D3DXVECTOR3(3.0f, 5.0f, 3.0f));
    }

    struct ProjectileScene
    {
        explicit ProjectileScene(bool hits)
        {
            city.Build();
            unsigned seed = 7;
            for (int i = 0; i <= kEntities; ++i)
            {
                entities.push_back(std::make_unique<CBaseEntity>());
                CBaseEntity* e = entities.back().get();
                e->m_ID = i;
                e->m_Type = 50;
                e->m_vPosition = D3DXVECTOR3(Spread(seed), 1523.5f, Spread(seed));
                if (hits)
                    MakeBenchSoldier(*e, e->m_vPosition);
                e->m_Box = BoxAt(e->m_vPosition);
                g_pEntities[i] = e;
            }
            savedMarkerCount = g_FoliageMarkerCount;
            for (int i = 0; i < kMarkers; ++i)
                g_FoliageMarkers[i] = FoliageMarker{ Spread(seed), 1523.5f, Spread(seed), 0.0f, 0, {}, 0.0f,
                                                     0, 0, 0, 0, 0, 0, 0.0f };
            g_FoliageMarkerCount = kMarkers;
            InvalidateProjectileHitGrid();
            for (int i = 0; i < kMaxProjectiles; ++i)
            {
                const D3DXVECTOR3 from(Spread(seed), kShotHeight, Spread(seed));
                const float angle = Spread(seed);
                const D3DXVECTOR3 direction(std::cos(angle), 0.0f, std::sin(angle));
                segments.push_back({ from, from + direction * kStep, direction });
                if (hits && i % 2 == 0)
                    segments.back() = ThroughTheChest(*entities[static_cast<size_t>(1 + i / 2 % kEntities)]);
            }
        }

        // A shot along x that crosses the soldier's chest halfway.
        static Segment ThroughTheChest(const CBaseEntity& target)
        {
            const D3DXVECTOR3 chest = target.m_vPosition + D3DXVECTOR3(0.0f, 7.0f, 0.0f);
            const D3DXVECTOR3 direction(1.0f, 0.0f, 0.0f);
            return { chest - direction * (kStep / 2.0f), chest + direction * (kStep / 2.0f), direction };
        }

        // The shots that hit an entity in one frame.
        int EntityHits()
        {
            int hits = 0;
            BeginProjectileHitFrame();
            for (const Segment& s : segments)
            {
                const int32_t code = UpdateProjectileHits(s.from, s.to, 0, PROJECTILE_KIND_BULLET, s.direction, 0);
                hits += code > 0 && code <= kEntities ? 1 : 0;
            }
            EndProjectileHitFrame();
            return hits;
        }

        ~ProjectileScene()
        {
            for (int i = 0; i <= kEntities; ++i)
                g_pEntities[i] = nullptr;
            g_FoliageMarkerCount = savedMarkerCount;
            InvalidateProjectileHitGrid();
        }

        // One frame of hit tests; the sum of the hit codes, to compare.
        long Frame()
        {
            long codes = 0;
            BeginProjectileHitFrame();
            for (const Segment& s : segments)
                codes += UpdateProjectileHits(s.from, s.to, 0, PROJECTILE_KIND_BULLET, s.direction, 0);
            EndProjectileHitFrame();
            return codes;
        }

        CFixtureCity                              city;
        std::vector<std::unique_ptr<CBaseEntity>> entities;
        std::vector<Segment>                      segments;
        int32_t                                   savedMarkerCount = 0;
    };

    void HitTests(benchmark::State& state, HitSearch search, bool hits)
    {
        ProjectileScene scene(hits);
        SetProjectileHitSearch(HIT_SEARCH_SCAN);
        const long scanned = scene.Frame();
        SetProjectileHitSearch(HIT_SEARCH_GRID);
        if (scene.Frame() != scanned)
        {
            state.SkipWithError("the grid and the scan disagree");
            return;
        }
        const int entityHits = scene.EntityHits();
        if (hits && entityHits < kMaxProjectiles / 2)
        {
            state.SkipWithError("the aimed shots do not all hit");
            return;
        }
        SetProjectileHitSearch(search);
        for (auto _ : state)
            benchmark::DoNotOptimize(scene.Frame());
        SetProjectileHitSearch(HIT_SEARCH_GRID);
        state.counters["projectiles"] = kMaxProjectiles;
        state.counters["entity hits"] = entityHits;
    }

    void BM_ProjectileHitsFrameGrid(benchmark::State& state) { HitTests(state, HIT_SEARCH_GRID, false); }
    void BM_ProjectileHitsFrameScan(benchmark::State& state) { HitTests(state, HIT_SEARCH_SCAN, false); }
    void BM_ProjectileHitsFrameGridWithHits(benchmark::State& state) { HitTests(state, HIT_SEARCH_GRID, true); }
    void BM_ProjectileHitsFrameScanWithHits(benchmark::State& state) { HitTests(state, HIT_SEARCH_SCAN, true); }
    BENCHMARK(BM_ProjectileHitsFrameGrid)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_ProjectileHitsFrameScan)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_ProjectileHitsFrameGridWithHits)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_ProjectileHitsFrameScanWithHits)->Unit(benchmark::kMicrosecond);
}
