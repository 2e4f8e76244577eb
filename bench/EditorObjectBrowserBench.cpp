// One frame of the world editor's object browser over a full entity table:
// 1024 entities and 64 triggers laid out, the mouse taken and both passes
// walked (without a device, so this is the CPU side: the layout, the texts
// and the hit tests).
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "ui/EditorObjectBrowser.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/MenuWindows.h"
#include "world/WorldTriggers.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
    // Saves g_EntityDescriptions and restores it at the end. It fills 200 types, and slot % 200
    // cycles entities through types 0..199, so every entity's type has a description.
    void BM_ObjectBrowserFrameOver1024Entities(benchmark::State& state)
    {
        const std::vector<EntityDescription> savedDescriptions = g_EntityDescriptions;
        g_EntityDescriptions.resize(200);
        for (size_t type = 0; type < g_EntityDescriptions.size(); ++type)
            g_EntityDescriptions[type].Description = "Entity type " + std::to_string(type);
        std::vector<std::unique_ptr<CBaseEntity>> entities;
        for (int32_t slot = 0; slot < kMaxEntities; ++slot)
        {
            entities.emplace_back(new CBaseEntity);
            entities.back()->m_ID = slot;
            entities.back()->m_Type = static_cast<int16_t>(slot % 200);
            g_pEntities[slot] = entities.back().get();
        }
        // 64 triggers named "Gate", with a default transform and unit scale.
        for (int i = 0; i < 64; ++i)
            AddWorldTrigger(InitWorldTrigger("Gate", WorldTrigger().m_Transform, D3DXVECTOR3(1, 1, 1)));
        // The cursor is fixed at (200, 300) with the button never held, so hit tests run without
        // any click.
        g_GUIFrameServices.m_pfnGetCursor = [](POINT* out) { *out = POINT{ 200, 300 }; };
        g_GUIFrameServices.m_pfnIsLeftButtonHeld = [] { return false; };
        CGUI& gui = g_Engine.m_GUI;
        gui.OpenMenuWindow(MENU_WINDOW_WORLD_GRAPH, -1.0f, -1.0f);
        const int slot = gui.TopmostWindow();
        // When TopmostWindow returns a negative slot, the position falls back to (0, 0).
        const float x = slot >= 0 ? gui.windows[slot].x : 0.0f, y = slot >= 0 ? gui.windows[slot].y : 0.0f;
        for (auto _ : state)
        {
            // Both passes, false then true, run in every iteration.
            RenderEditorObjectBrowser(false, slot, x, y);
            RenderEditorObjectBrowser(true, slot, x, y);
            benchmark::DoNotOptimize(g_ObjectBrowser.contentHeight);
        }
        state.counters["content"] = g_ObjectBrowser.contentHeight;
        gui.CloseAllWindows();
        ClearWorldTriggers();
        for (int32_t i = 0; i < kMaxEntities; ++i)
            g_pEntities[i] = nullptr;
        // Puts back the game's services replaced above.
        g_GUIFrameServices = kGameGUIFrameServices;
        g_EntityDescriptions = savedDescriptions;
    }
}

BENCHMARK(BM_ObjectBrowserFrameOver1024Entities)->Unit(benchmark::kMicrosecond);
