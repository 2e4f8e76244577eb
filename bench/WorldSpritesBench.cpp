// The world pass's CPU work for its sprites: the unit markers' 17 sweeps
// over 1024 entities (items: entities considered, all sweeps), and the video
// layer decoding the demo video's size (320 x 240 MPEG-1, made here with the
// same encoder as the demo tree's) and handing every frame to the main
// thread, unpaced (items: frames decoded and taken).
#include "bench/BenchFolder.h"
#include "platform/system/Paths.h"
#include "platform/system/RegularFile.h"
#include "platform/video/VideoDecoder.h"
#include "render/UnitMarkers.h"
#include "render/WorldSprites.h"
#include "tools/fixtures/VideoClip.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace
{
    // Clears the inputs, then fills every entity from index patterns, so each run sees the same
    // mix. Entity 0 is type 3, dead and not allied, while entity 23 is type 83. Positions form
    // rows of 32 entities, 40 apart, so entity 33 sits at (40, 0, 40).
    void FillMarkerEntities(UnitMarkerInputs& in)
    {
        in = UnitMarkerInputs();
        in.frame.localTeam = 1;
        in.eye = D3DXVECTOR3(0.0f, 100.0f, -500.0f);
        for (int i = 0; i < kUnitMarkerEntities; ++i)
        {
            UnitMarkerEntity& e = in.entities[i];
            e.present = true;
            e.physicsType = i % 5;
            e.entityType = (i % 17 == 0) ? 3 : (i % 23 == 0 ? 83 : 10);
            e.team = 1 + i % 3;
            e.dead = i % 11 == 0;
            e.ownerAllied = i % 7 != 0;
            // Distances run from 50 to 30049: entity 1000 gets 50 + 37000 % 30000 = 7050.
            e.cameraDistance = static_cast<float>(50 + (i * 37) % 30000);
            e.position = D3DXVECTOR3(static_cast<float>(i % 32) * 40.0f, 0.0f, static_cast<float>(i / 32) * 40.0f);
            e.bone7 = e.position + D3DXVECTOR3(0.0f, 30.0f, 0.0f);
        }
    }

    void BM_UnitMarkerSweeps(benchmark::State& state)
    {
        // Static storage is shared by every run of this benchmark; the fill on the next line
        // resets it each time.
        static UnitMarkerInputs in;
        FillMarkerEntities(in);
        static UnitMarker markers[kUnitMarkerEntities];
        int32_t vertices = 0;
        for (auto _ : state)
        {
            ChooseUnitMarkers(in, markers);
            for (int kind = 0; kind < kUnitMarkerKinds; ++kind)
                vertices += BuildUnitMarkerSweep(markers, kind, in.eye, g_MarkerVertices);
            // Keeps the running vertex sum live so the sweeps are not optimised away.
            benchmark::DoNotOptimize(vertices);
        }
        // Counts entities per iteration, so the rate reads as entities per second over all sweeps.
        state.SetItemsProcessed(state.iterations() * kUnitMarkerEntities);
    }
    BENCHMARK(BM_UnitMarkerSweeps)->Unit(benchmark::kMicrosecond);

    void BM_VideoDecodeAndHandOver(benchmark::State& state)
    {
        BenchFolder folder("/tmp/WorldSpritesBench-XXXXXX");
        sys::SetDataRoot(folder.path);
        const int kFrames = 50;
        // Fifty 320 x 240 frames: red is the column plus the frame index (wrapping at 256), green
        // is the row and blue is fixed. Byte 963 is column 1, row 1.
        const bool written = fixtures::WriteMpegClip("clip.mpeg", 320, 240, kFrames, 25, [](int i, std::vector<uint8_t>& rgb) {
            for (size_t p = 0; p + 2 < rgb.size(); p += 3)
                rgb[p] = static_cast<uint8_t>(p / 3 % 320 + i), rgb[p + 1] = static_cast<uint8_t>(p / 960), rgb[p + 2] = 90;
        });
        std::vector<uint8_t> bytes;
        // The clip is read back with a 64 MiB limit; a failed write or read skips the benchmark.
        if (!written || sys::ReadRegularFile("clip.mpeg", 64u << 20, &bytes) != sys::RegularFile::Ok)
        {
            state.SkipWithError("no clip");
            return;
        }
        uint64_t frames = 0;
        for (auto _ : state)
        {
            // A fresh decoder each iteration, so the time covers opening, starting and decoding
            // the whole clip.
            video::CVideoDecoder decoder;
            decoder.SetPaced(false);
            int w = 0, h = 0;
            if (!decoder.Open(bytes, &w, &h) || !decoder.Start())
            {
                state.SkipWithError("the clip does not open");
                return;
            }
            video::VideoFrame frame;
            // The main thread keeps taking the newest frame while the decoder runs, yielding
            // between takes.
            while (decoder.IsRunning())
            {
                decoder.Frames().TakeNewest(&frame);
                std::this_thread::yield();
            }
            // One more take collects the frame published last; the count comes from
            // FramesPublished, not from the takes.
            decoder.Frames().TakeNewest(&frame);
            frames += decoder.FramesPublished();
        }
        state.SetItemsProcessed(static_cast<int64_t>(frames));
    }
    // Real time is used because the decoding happens while the main thread only polls.
    BENCHMARK(BM_VideoDecodeAndHandOver)->Unit(benchmark::kMillisecond)->UseRealTime();
}
