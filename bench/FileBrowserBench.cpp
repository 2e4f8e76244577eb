// The file dialog's rescan of a folder of 510 entries (folders first, then
// the files matching the type's pattern), which runs whenever the type or
// the folder changes or the tree is walked.
#include "ui/FileBrowser.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

static void BM_RescanOf510Entries(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("skarnhold-bench-browser-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < 30; ++i)
        fs::create_directories(folder / ("folder" + std::to_string(i)));
    for (int i = 0; i < 480; ++i)
        std::ofstream(folder / ("Picture_" + std::to_string(i) + (i % 2 ? ".BMP" : ".bmp"))) << "x";
    CFileBrowser browser;
    for (auto _ : state)
    {
        browser.Rescan(folder.string(), "Bitmap Images (*.bmp)");
        benchmark::DoNotOptimize(browser.Entries().data());
    }
    state.counters["entries"] = double(browser.Entries().size());
    fs::remove_all(folder);
}
BENCHMARK(BM_RescanOf510Entries)->Unit(benchmark::kMicrosecond);
