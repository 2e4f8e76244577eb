// The CPU cost of the window builder: every window number 0 to 90 opened
// once and closed again (the numbers without a window build nothing), on a
// 1024 x 768 display mode, without a device.
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "ui/GUI.h"

#include <benchmark/benchmark.h>

namespace
{
    const int kLastWindowNumber = 90;

    void OpenAndCloseEveryWindow(benchmark::State& state)
    {
        CGUI& gui = g_Engine.m_GUI;
        g_Engine.m_DisplayModeIndex = 0;
        g_DisplayModes[0] = DisplayMode{ 1024, 768 };
        gui.CloseAllWindows();
        for (auto _ : state)
        {
            for (int window = 0; window <= kLastWindowNumber; ++window)
            {
                gui.OpenMenuWindow(window, -1.0f, -1.0f);
                gui.CloseAllWindows();
            }
            benchmark::DoNotOptimize(gui.openCount);
        }
        state.SetItemsProcessed(state.iterations() * (kLastWindowNumber + 1));
    }
    BENCHMARK(OpenAndCloseEveryWindow)->Unit(benchmark::kMicrosecond);
}
