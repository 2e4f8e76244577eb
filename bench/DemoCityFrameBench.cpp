// A frame of the demo city at 1280 x 1024: the whole program on the demo
// data tree under a virtual X server, started into an offline round by the
// round hook, with the scene hook holding each of its cameras and timing the
// frames once with the step's slot of the frame emptied and once with it
// filled (world/SceneSmokeHook.h). The counters are the mean frame times in
// milliseconds and the ratio of the two: the terrain seen from 400 m over
// the city, the water over the coast, the buildings from the street. The
// pictures are copied into the working folder as DemoCityFrame_<step>_
// <with|without>.bmp to be looked at. One run takes minutes; it is skipped
// without Xvfb.
#include "tests/support/GameTree.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempRoot.h"
#include "tests/support/VirtualDisplay.h"
#include "world/SceneSmokeHook.h"
#include "world/TestRoundHook.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace
{
    const int kWidth = 1280;
    const int kHeight = 1024;

    void Rewrite(const fs::path& path, const char* pattern, const std::string& replacement)
    {
        const std::string text = std::regex_replace(ReadWhole(path), std::regex(pattern), replacement);
        std::ofstream(path, std::ios::binary) << text;
    }

    void SetWindowSize(const std::string& game)
    {
        const fs::path config = fs::path(game) / "Config.cfg", settings = fs::path(game) / "Settings.xml";
        Rewrite(config, "gv_screenwidth [0-9]+", "gv_screenwidth " + std::to_string(kWidth));
        Rewrite(config, "gv_screenheight [0-9]+", "gv_screenheight " + std::to_string(kHeight));
        Rewrite(settings, "ResolutionWidth=\"[0-9]+\"", "ResolutionWidth=\"" + std::to_string(kWidth) + "\"");
        Rewrite(settings, "ResolutionHeight=\"[0-9]+\"", "ResolutionHeight=\"" + std::to_string(kHeight) + "\"");
    }

    // The mean frame time the hook logged for the step's picture; 0 when
    // the line is missing.
    double FrameMs(const std::string& output, const char* step, const char* variant)
    {
        const std::string key = std::string("Scene smoke: ") + step + " " + variant + ": ";
        const size_t at = output.find(key);
        int frames = 0;
        double ms = 0.0;
        if (at == std::string::npos ||
            sscanf(output.c_str() + at + key.size(), "%d frames, %lf ms a frame", &frames, &ms) != 2)
            return 0.0;
        return ms;
    }

    void DemoCityFrame(benchmark::State& state)
    {
        VirtualDisplay display;
        if (display.Name().empty())
            return state.SkipWithError("no Xvfb on this machine");
        TempRoot root;
        std::string error;
        if (!LayOutGameTree(root.Path(), &error))
            return state.SkipWithError(error.c_str());
        SetWindowSize(root.Path());
        const std::vector<std::string> environment = {
            "SDL_VIDEODRIVER=x11",
            "SKARNHOLD_LOCK=" + root.Native("skarnhold.lock"),
            std::string(kTestRoundVariable) + "=0 600",
            std::string(kTestSceneVariable) + "=1200",
        };
        ProgramResult result{ -1, {} };
        for (auto _ : state)
            result = RunProgramOnDisplay(display, {}, root.Path(), environment, 1800);
        if (result.output.find("Scene smoke: done; exiting") == std::string::npos)
        {
            const std::string logs = ReadLogs(root.Path());
            const std::string why = "the scene hook did not finish (exit " + std::to_string(result.exitCode) +
                                    "):\n" + result.output + "\n" + logs.substr(logs.size() > 4000 ? logs.size() - 4000 : 0);
            return state.SkipWithError(why.c_str());
        }
        for (int s = 0; s < kSceneSmokeStepCount; ++s)
        {
            const char* step = kSceneSmokeSteps[s].name;
            const double without = FrameMs(result.output, step, "without"), with = FrameMs(result.output, step, "with");
            state.counters[std::string(step) + "_ms"] = with;
            state.counters[std::string(step) + "_emptied_ms"] = without;
            state.counters[std::string(step) + "_ratio"] = without > 0.0 ? with / without : 0.0;
            for (const char* variant : { "with", "without" })
            {
                const std::string name = std::string("SceneSmoke_") + step + "_" + variant + ".bmp";
                std::error_code ignored;
                fs::copy_file(fs::path(root.Path()) / "data" / "screenshots" / name,
                              std::string("DemoCityFrame_") + step + "_" + variant + ".bmp",
                              fs::copy_options::overwrite_existing, ignored);
            }
        }
    }
}

BENCHMARK(DemoCityFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
