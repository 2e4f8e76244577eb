// One frame's cell update: 64 cells of 16 portals each follow their
// entities, test the eye and project themselves and their portals to the
// screen.
#include "engine/GameEngine.h"
#include "entities/GeometryTests.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/VisibilityCells.h"

#include <benchmark/benchmark.h>

namespace
{
    const int kCells = 64;

    // Places slot s on a grid 8 wide, spaced 200 apart, with z offset by 100; it fills the output
    // for any slot but returns true only for slots below 64.
    bool GetBenchEntity(int32_t slot, CellEntity* out)
    {
        out->isCellType = true;
        out->active = true;
        D3DXMatrixTranslation(&out->box.transform, float(slot % 8) * 200.0f, 0.0f, float(slot / 8) * 200.0f + 100.0f);
        out->box.halfExtents = D3DXVECTOR3(50.0f, 20.0f, 50.0f);
        D3DXMatrixIdentity(&out->orientation);
        return slot < kCells;
    }
    void SetBenchEntityCell(int32_t, int32_t) {}
    // Always reports outside the frustum.
    bool InsideFrustum(const D3DXVECTOR3&, const D3DXVECTOR3&) { return false; }

    void CellUpdate64(benchmark::State& state)
    {
        // Replaces the game's services with the benchmark's own; they are restored after the loop.
        g_VisibilityCellServices = { &GetBenchEntity, &SetBenchEntityCell, &IsPointInOrientedBox,
                                     &OrientedBoxesIntersect, &InsideFrustum };
        g_VisibilityCells.clear();
        for (int slot = 0; slot < kCells; ++slot)
        {
            VisibilityCell cell{};
            CellEntity entity;
            GetBenchEntity(slot, &entity);
            cell.box = entity.box;
            cell.entity = slot;
            cell.portalCount = kMaxCellPortals;
            for (int p = 0; p < kMaxCellPortals; ++p)
                cell.portals[p] = OrientedBox(entity.box.transform, D3DXVECTOR3(2.0f, 4.0f, 1.0f));
            g_VisibilityCells.push_back(cell);
        }
        // The back buffer size used for screen projection.
        g_Engine.m_D3D.m_BackBufferDesc.Width = 1280;
        g_Engine.m_D3D.m_BackBufferDesc.Height = 720;
        D3DXMatrixIdentity(&g_matView);
        D3DXMatrixPerspectiveFovLH(&g_matProjection, 1.0f, 1280.0f / 720.0f, 1.0f, 5000.0f);
        g_Engine.m_vViewPosition = D3DXVECTOR3(-10.0f, 0.0f, -100.0f);
        for (auto _ : state)
        {
            // The frame's update of every cell, run on an unchanging scene each iteration.
            UpdateCellVisibility(&g_Engine);
            benchmark::DoNotOptimize(g_ViewerCell);
        }
        g_VisibilityCells.clear();
        g_VisibilityCellServices = kGameVisibilityCellServices;
    }
}

BENCHMARK(CellUpdate64)->Unit(benchmark::kMicrosecond);
