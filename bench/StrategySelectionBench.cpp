// The CPU cost of one frame of a rectangle selection in the strategy view
// over a full entity table: 1024 soldiers, half of the local team, spread
// over the screen, each read through the game's strategy services, tested
// and projected, and the ones inside the rectangle selected.
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3DXMath.h"
#include "ui/GUIFrame.h"
#include "ui/StrategyServices.h"
#include "ui/StrategyView.h"
#include "world/GameRules.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
    class CBenchSoldier : public CBaseEntity
    {
    public:
        int32_t GetPhysicsType() override { return 2; }
    };

    void BM_RectangleSelectionOver1024Entities(benchmark::State& state)
    {
        std::vector<std::unique_ptr<CBenchSoldier>> units;
        for (int32_t slot = 0; slot < kMaxEntities; ++slot)
        {
            units.emplace_back(new CBenchSoldier);
            CBenchSoldier& unit = *units.back();
            unit.m_ID = slot;
            unit.m_Type = 150;
            unit.m_Team = static_cast<uint8_t>(slot % 2);
            unit.m_Side = 0;
            unit.m_State = 0;
            unit.m_Seat = -1;
            unit.m_vPosition = D3DXVECTOR3(static_cast<float>(slot % 32) * 60.0f - 960.0f,
                                           static_cast<float>(slot / 32) * 60.0f - 960.0f, 0.0f);
            g_pEntities[slot] = &unit;
        }
        const int32_t savedTeam = g_LocalTeam;
        g_LocalTeam = 0;
        g_GUIViewport = D3DVIEWPORT9{ 0, 0, 1000, 1000, 0.0f, 1.0f };
        D3DXMatrixIdentity(&g_matView);
        D3DXMatrixScaling(&g_matProjection, 0.001f, 0.001f, 0.001f);
        const D3DXVECTOR2 from(250.0f, 250.0f), to(750.0f, 750.0f);
        int selected = 0;
        for (auto _ : state)
        {
            ClearSelection();
            selected = SelectInRectangle(from, to, 0);
            benchmark::DoNotOptimize(selected);
        }
        state.counters["selected"] = selected;
        for (int32_t slot = 0; slot < kMaxEntities; ++slot)
            g_pEntities[slot] = nullptr;
        g_LocalTeam = savedTeam;
    }
}

BENCHMARK(BM_RectangleSelectionOver1024Entities)->Unit(benchmark::kMicrosecond);
