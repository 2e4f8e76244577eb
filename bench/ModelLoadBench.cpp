// Loading a large MilkShape 3D model next to a plain read of the same file
// into memory, in one run: the basic model (CModel), the extended model
// (CMS3DXModel) and fread of the whole file. The model is generated once
// into a temporary data root: 340 sphere groups (about 40,000 vertices and
// 65,000 triangles) and 36 joints with 49 keys each, about 5.4 MB.
#include "bench/BenchFolder.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "models/VX_Model.h"
#include "platform/system/Paths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
    // The path is in the game's backslash form and relative to the data root that LargeModel sets,
    // so both loaders take it as it is, while fopen needs the native path that LargeModel returns.
    const char kModelPath[] = "data\\models\\large.ms3d";

    // Makes the model once; the native path of the file.
    const std::string& LargeModel()
    {
        // The lambda runs only on the first call from any benchmark, so the file is written once
        // per process and every later call returns the same string.
        static std::string native = [] {
            // The folder is static so that it outlives every benchmark that reads from it; without
            // it no benchmark can run, hence the abort.
            static BenchFolder temporary("/tmp/skarnhold-modelbench-XXXXXX");
            if (!temporary.made)
                abort();
            const char* folder = temporary.path;
            // The data root must be set before CreateDirectories and WriteFile, which take paths
            // relative to it.
            sys::SetDataRoot(folder);
            sys::CreateDirectories("data\\models");
            MS3DFileData file;
            const float grey[4] = { 0.5f, 0.5f, 0.5f, 1.0f };
            int material = CMS3DWriter::AddMaterial(&file, "grey", "grey_c.tga", grey);
            // The 36 joints form one chain, each the child of the one before it, and joint0 gets
            // an empty parent name.
            for (int j = 0; j < 36; ++j)
            {
                const float position[3] = { 0.0f, 1.0f, 0.0f };
                std::string name = "joint" + std::to_string(j);
                std::string parent = j ? "joint" + std::to_string(j - 1) : "";
                CMS3DWriter::AddJoint(&file, name.c_str(), parent.c_str(), position);
                for (int k = 0; k < 49; ++k)
                {
                    // Each joint gets 49 keys of each flag at times k / 24, from 0 to 2; only the
                    // keys with the flag true vary, by 0.01 per step.
                    CMS3DWriter::AddKey(&file.joints.back(), true, k / 24.0f, 0.01f * k, 0.0f, 0.0f);
                    CMS3DWriter::AddKey(&file.joints.back(), false, k / 24.0f, 0.0f, 0.0f, 0.0f);
                }
            }
            for (int g = 0; g < 340; ++g)
            {
                // The spheres sit on a grid 20 wide: sphere 47 is centred at (7, 2, 0), and the
                // 340 spheres fill 17 rows. Each sphere is tied to joint g % 36, so every joint
                // gets spheres.
                const float centre[3] = { static_cast<float>(g % 20), static_cast<float>(g / 20), 0.0f };
                CMS3DWriter::AddSphere(&file, ("part" + std::to_string(g)).c_str(), centre, 0.4f, 8, 12, false,
                                       material, g % 36);
            }
            file.animation = { 24.0f, 0.0f, 48 };
            if (!CMS3DWriter::WriteFile(kModelPath, file))
                abort();
            // This native path uses forward slashes under the temporary folder, for fopen in the
            // plain read and in the size measurements.
            return std::string(folder) + "/data/models/large.ms3d";
        }();
        return native;
    }

    void BM_PlainRead(benchmark::State& state)
    {
        const std::string& path = LargeModel();
        // The buffer is kept across iterations, so after the first pass resize no longer allocates
        // and only open, seek and read are timed.
        std::vector<uint8_t> bytes;
        for (auto _ : state)
        {
            FILE* file = fopen(path.c_str(), "rb");
            fseek(file, 0, SEEK_END);
            bytes.resize(static_cast<size_t>(ftell(file)));
            fseek(file, 0, SEEK_SET);
            size_t read = fread(bytes.data(), 1, bytes.size(), file);
            fclose(file);
            benchmark::DoNotOptimize(read);
        }
        // After the loop bytes holds the whole file, so all three benchmarks report throughput as
        // iterations times the file size.
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    }
    BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

    void BM_BasicModelLoad(benchmark::State& state)
    {
        LargeModel();
        int64_t size = 0;
        for (auto _ : state)
        {
            // Construction, Init, the load and Destroy all sit inside the loop, so allocation and
            // teardown are timed along with parsing.
            CModel model;
            model.Init();
            if (!model.LoadMS3DFile(kModelPath))
                state.SkipWithError("the model did not load");
            benchmark::DoNotOptimize(model.m_NumTriangles);
            model.Destroy();
        }
        // The file size is read after the loop, so it stays out of the timing.
        FILE* file = fopen(LargeModel().c_str(), "rb");
        fseek(file, 0, SEEK_END);
        size = ftell(file);
        fclose(file);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    }
    BENCHMARK(BM_BasicModelLoad)->Unit(benchmark::kMillisecond);

    void BM_ExtendedModelLoad(benchmark::State& state)
    {
        LargeModel();
        for (auto _ : state)
        {
            // The model leaves scope at the end of each iteration, so its teardown is timed as
            // well.
            CMS3DXModel model;
            if (!model.LoadFile(kModelPath))
                state.SkipWithError("the model did not load");
            benchmark::DoNotOptimize(model.m_Triangles.data());
        }
        FILE* file = fopen(LargeModel().c_str(), "rb");
        fseek(file, 0, SEEK_END);
        int64_t size = ftell(file);
        fclose(file);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    }
    BENCHMARK(BM_ExtendedModelLoad)->Unit(benchmark::kMillisecond);
}
