// The costs paid on every file open (the path lookup, once folder listings are
// cached) and many times a frame (reading the engine timer).
#include "engine/VX_Timer.h"
#include "platform/system/Paths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
    void BM_ResolveCachedPath(benchmark::State& state)
    {
        std::string root = (std::filesystem::temp_directory_path() / "skarnhold-bench-XXXXXX").string();
        if (!mkdtemp(root.data()))
        {
            state.SkipWithError("mkdtemp failed");
            return;
        }
        std::filesystem::create_directories(root + "/data/textures/lod1");
        std::ofstream(root + "/data/textures/lod1/Brick.png") << "x";
        sys::SetDataRoot(root);
        for (auto _ : state)
            benchmark::DoNotOptimize(sys::ResolvePath("Data\\Textures\\LOD1\\brick.PNG"));
        sys::SetDataRoot("");
        std::filesystem::remove_all(root);
    }
    BENCHMARK(BM_ResolveCachedPath);

    void BM_TimerGetTime(benchmark::State& state)
    {
        VX_Timer* timer = CreateWin32Timer();
        for (auto _ : state)
            benchmark::DoNotOptimize(timer->GetTime());
        delete timer;
    }
    BENCHMARK(BM_TimerGetTime);
}
