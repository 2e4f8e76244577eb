// bench/BenchHDRFrame.h
//
// The scaffolding of a benchmark that draws on the gl backend: a temporary
// data root with the shipped effect files it names, and a gl device of the
// given size (BenchGlScene); and on top of it the game's HDR frame at
// 1280 x 1024 (BenchHDRFrame): the HDR chain made for the device, the sky
// cube the sky pass reads, and the 2048 x 2048 depth surface the shadow
// passes draw with. A benchmark fills the frame's slots and services itself,
// draws whole frames with Frame() and times them with RunFrames, which draws
// one frame first so that the first timed one finds everything made.
//
// A benchmark releases its own resources of the device before these go;
// the frame then releases the post-process resources, the depth surface, the
// HDR chain and the device, in that order.
#pragma once

#include "bench/BenchDevice.h"
#include "bench/BenchFolder.h"

#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/DdsFile.h"
#include "platform/system/Paths.h"
#include "render/HDRFormats.h"
#include "render/HDRFrame.h"
#include "render/ScreenSpacePasses.h"
#include "render/SkyCubeEncoder.h"
#include "render/SkyCubeImage.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct BenchGlScene
{
    BenchFolder folder;
    BenchDevice bench;
    bool        made = false;   // the folder, its effect files and the device

    // pattern: the folder's mkdtemp pattern; shaders: files of data/shaders/
    // copied from the source tree.
    BenchGlScene(const char* pattern, const char* name, uint32_t size, std::initializer_list<const char*> shaders)
        : folder(pattern)
    {
        if (!folder.made)
            return;
        for (const char* shader : shaders)
            if (!folder.CopyFromSource(std::string("data/shaders/") + shader))
                return;
        sys::SetDataRoot(folder.path);
        made = bench.Create(name, size, true);
    }

    ~BenchGlScene() { bench.Release(); }
};

struct BenchHDRFrame : BenchGlScene
{
    static const uint32_t kWidth = 1280, kHeight = 1024;

    IDirect3DSurface9* depth = nullptr;   // made: the scene, the HDR chain and this surface

    // shaders: the benchmark's own effect files beside the HDR frame's.
    BenchHDRFrame(const char* pattern, const char* name, std::initializer_list<const char*> shaders = {})
        : BenchGlScene(pattern, name, kWidth, { "HDR.shader", "skybox.shader", "Common.fxh" })
    {
        made = made && CopyShaders(shaders) && WriteSkyCube();
        if (!made)
            return;
        g_pD3DDevice = g_Engine.m_D3D.m_pDevice = bench.device;
        g_Engine.m_DisplayModeIndex = 0;
        g_DisplayModes[0].width = kWidth;
        g_DisplayModes[0].height = kHeight;
        InitWorldRenderDefaults();
        made = SUCCEEDED(HDRFormatsOnCreateDevice(bench.device)) && SUCCEEDED(HDRFormatsOnResetDevice(bench.device));
        if (!made)
            return;
        bench.device->CreateDepthStencilSurface(2048, 2048, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, true, &depth,
                                                nullptr);
        g_Engine.m_pProjectedZBuffer = depth;
        made = depth != nullptr;
    }

    ~BenchHDRFrame()
    {
        ReleasePostProcessResources();
        g_Engine.m_pProjectedZBuffer = nullptr;
        if (depth)
            depth->Release();
        HDRFormatsOnLostDevice();
        HDRFormatsOnDestroyDevice();
        g_pD3DDevice = g_Engine.m_D3D.m_pDevice = nullptr;
    }

    bool CopyShaders(std::initializer_list<const char*> shaders) const
    {
        for (const char* shader : shaders)
            if (!folder.CopyFromSource(std::string("data/shaders/") + shader))
                return false;
        return true;
    }

    bool WriteSkyCube() const
    {
        d3dx::DdsImage       image;
        std::vector<uint8_t> bytes;
        return MakeSkyCubeImage(8, &image) && d3dx::EncodeDds(image, &bytes) &&
               folder.Write("data/textures/blue_sky_clear.dds", std::string(bytes.begin(), bytes.end()));
    }

    void Frame()
    {
        bench.device->BeginScene();
        UpdateHDRFrameParams();
        RenderHDRFrame(bench.device, -1);
        bench.device->EndScene();
        bench.device->Present(nullptr, nullptr, nullptr, nullptr);
    }
};

// One frame to settle, then one frame an iteration.
template <typename Scene>
void RunFrames(benchmark::State& state, Scene& scene)
{
    scene.Frame();
    for (auto _ : state)
        scene.Frame();
}
