// The graphics layer's cost per draw against plain OpenGL, in one run: a
// fixed stream of 10,000 small textured quads with state changes (texture,
// blending, world transform, texture factor) drawn through the device on the
// gl backend, and the same stream drawn with hand-written GL calls in a
// context of its own. Each iteration ends with glFinish, so both pay for the
// pixels too. Prints both times per stream and their ratio.
//
// Runs headless (SDL's offscreen video driver) unless SDL_VIDEODRIVER says otherwise.
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/system/Window.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    const int kDraws = 10000;
    const int kSize = 128;          // back buffer edge
    const int kQuadsPerRow = 32;    // quads of 4 x 4 pixels on a 32 x 32 grid

    struct Vertex
    {
        float    x, y, z;
        D3DCOLOR color;
        float    u, v;
    };
    const uint32_t kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    // One draw of the stream: which quad, which texture, blending on or off, the factor.
    struct Step
    {
        int      quad;
        int      texture;
        bool     blend;
        D3DCOLOR factor;
    };

    Step StepAt(int i)
    {
        return Step{ (i * 7) % (kQuadsPerRow * kQuadsPerRow), i % 2, (i / 4) % 2 == 1,
                     0xFF000000u | static_cast<D3DCOLOR>((i * 2654435761u) & 0x00FFFFFFu) };
    }

    // The world transform of a quad: a translation in clip units (identity view and projection).
    void WorldOf(int quad, float* m)
    {
        std::memset(m, 0, 16 * sizeof(float));
        m[0] = m[5] = m[10] = m[15] = 1.0f;
        float cell = 2.0f / kQuadsPerRow;
        m[12] = -1.0f + cell * static_cast<float>(quad % kQuadsPerRow);
        m[13] = 1.0f - cell * static_cast<float>(quad / kQuadsPerRow + 1);
    }

    struct Timing
    {
        double seconds = 0.0;
        int64_t streams = 0;
        double PerStream() const { return streams ? seconds / static_cast<double>(streams) : 0.0; }
    };
    Timing g_Layer, g_Plain;

    // ---------------------------------------------------------------- the layer
    struct LayerScene
    {
        HWND                   window = nullptr;
        IDirect3D9*            d3d = nullptr;
        IDirect3DDevice9*      device = nullptr;
        IDirect3DVertexBuffer9* quad = nullptr;
        IDirect3DTexture9*     textures[2] = {};

        bool Create()
        {
            WNDCLASSEX windowClass = {};
            windowClass.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                return DefWindowProc(w, m, wp, lp);
            };
            windowClass.lpszClassName = "GraphicsBench";
            RegisterClassEx(&windowClass);
            sys::SetWindowsUseOpenGL(true);
            window = CreateWindowEx(0, "GraphicsBench", "bench", WS_POPUP, 0, 0, kSize, kSize, nullptr, nullptr,
                                    nullptr, nullptr);
            d3d = window ? Direct3DCreate9On(EGraphicsBackend::kGl) : nullptr;
            if (!d3d)
                return false;
            D3DPRESENT_PARAMETERS params = {};
            params.BackBufferWidth = params.BackBufferHeight = kSize;
            params.BackBufferFormat = D3DFMT_X8R8G8B8;
            params.SwapEffect = D3DSWAPEFFECT_DISCARD;
            params.hDeviceWindow = window;
            params.Windowed = 1;
            params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
            if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                         &device)))
                return false;
            float cell = 2.0f / kQuadsPerRow;
            Vertex vertices[4] = { { 0, cell, 0.5f, 0xFFFFFFFF, 0, 0 }, { cell, cell, 0.5f, 0xFFFFFFFF, 1, 0 },
                                   { 0, 0, 0.5f, 0xFFFFFFFF, 0, 1 },    { cell, 0, 0.5f, 0xFFFFFFFF, 1, 1 } };
            void* data = nullptr;
            device->CreateVertexBuffer(sizeof vertices, D3DUSAGE_WRITEONLY, kFVF, D3DPOOL_MANAGED, &quad, nullptr);
            quad->Lock(0, 0, &data, 0);
            std::memcpy(data, vertices, sizeof vertices);
            quad->Unlock();
            for (int t = 0; t < 2; ++t)
            {
                device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[t], nullptr);
                D3DLOCKED_RECT locked;
                textures[t]->LockRect(0, &locked, nullptr, 0);
                for (int i = 0; i < 64; ++i)
                    static_cast<D3DCOLOR*>(locked.pBits)[i] = t == 0 ? 0x80FF8040u : 0xC04080FFu;
                textures[t]->UnlockRect(0);
            }
            return true;
        }

        void Stream()
        {
            device->BeginScene();
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
            device->SetRenderState(D3DRS_LIGHTING, 0);
            device->SetRenderState(D3DRS_ZENABLE, 0);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
            device->SetFVF(kFVF);
            device->SetStreamSource(0, quad, 0, sizeof(Vertex));
            D3DMATRIX world;
            for (int i = 0; i < kDraws; ++i)
            {
                Step step = StepAt(i);
                WorldOf(step.quad, &world.m[0][0]);
                device->SetTexture(0, textures[step.texture]);
                device->SetRenderState(D3DRS_ALPHABLENDENABLE, step.blend);
                device->SetRenderState(D3DRS_TEXTUREFACTOR, step.factor);
                device->SetTransform(D3DTS_WORLD, &world);
                device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
            }
            device->EndScene();
            glFinish();
        }

        void Release()
        {
            if (device)
            {
                device->SetTexture(0, nullptr);
                device->SetStreamSource(0, nullptr, 0, 0);
            }
            for (IDirect3DTexture9* t : textures)
                if (t)
                    t->Release();
            if (quad)
                quad->Release();
            if (device)
                device->Release();
            if (d3d)
                d3d->Release();
            if (window)
                DestroyWindow(window);
        }
    };

    // ---------------------------------------------------------------- plain GL
    const char* kVertexSource = R"(#version 330 core
uniform mat4 u_Matrix;
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec4 a_Color;
layout(location = 4) in vec2 a_TexCoord;
out vec2 v_TexCoord;
void main()
{
    gl_Position = u_Matrix * vec4(a_Position, 1.0);
    v_TexCoord = a_TexCoord;
}
)";
    const char* kFragmentSource = R"(#version 330 core
uniform sampler2D u_Texture;
uniform vec4 u_Factor;
in vec2 v_TexCoord;
out vec4 o_Color;
void main()
{
    vec4 texel = texture(u_Texture, v_TexCoord);
    o_Color = vec4(texel.rgb * u_Factor.rgb, texel.a);
}
)";

    struct PlainScene
    {
        SDL_Window*   window = nullptr;
        SDL_GLContext context = nullptr;
        GLuint program = 0, vao = 0, buffer = 0, framebuffer = 0, target = 0, textures[2] = {};
        GLint matrixAt = -1, factorAt = -1;

        bool Create(HWND layerWindow)
        {
            window = sys::GetSdlWindow(layerWindow);
            context = window ? SDL_GL_CreateContext(window) : nullptr;
            if (!context)
                return false;
            program = Link();
            matrixAt = glGetUniformLocation(program, "u_Matrix");
            factorAt = glGetUniformLocation(program, "u_Factor");
            float cell = 2.0f / kQuadsPerRow;
            Vertex vertices[4] = { { 0, cell, 0.5f, 0xFFFFFFFF, 0, 0 }, { cell, cell, 0.5f, 0xFFFFFFFF, 1, 0 },
                                   { 0, 0, 0.5f, 0xFFFFFFFF, 0, 1 },    { cell, 0, 0.5f, 0xFFFFFFFF, 1, 1 } };
            glGenVertexArrays(1, &vao);
            glBindVertexArray(vao);
            glGenBuffers(1, &buffer);
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
            glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
            glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
            glEnableVertexAttribArray(0);
            glEnableVertexAttribArray(1);
            glEnableVertexAttribArray(4);
            glGenTextures(2, textures);
            for (int t = 0; t < 2; ++t)
            {
                uint32_t texels[64];
                for (uint32_t& texel : texels)
                    texel = t == 0 ? 0x80FF8040u : 0xC04080FFu;
                glBindTexture(GL_TEXTURE_2D, textures[t]);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
            }
            // The same kind of target as the layer's back buffer.
            glGenRenderbuffers(1, &target);
            glBindRenderbuffer(GL_RENDERBUFFER, target);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target);
            glViewport(0, 0, kSize, kSize);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CW);
            return program != 0;
        }

        GLuint Link()
        {
            GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
            glShaderSource(vs, 1, &kVertexSource, nullptr);
            glShaderSource(fs, 1, &kFragmentSource, nullptr);
            glCompileShader(vs);
            glCompileShader(fs);
            GLuint p = glCreateProgram();
            glAttachShader(p, vs);
            glAttachShader(p, fs);
            glLinkProgram(p);
            glDeleteShader(vs);
            glDeleteShader(fs);
            GLint ok = 0;
            glGetProgramiv(p, GL_LINK_STATUS, &ok);
            return ok ? p : 0;
        }

        void Stream()
        {
            SDL_GL_MakeCurrent(window, context);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glUseProgram(program);
            float world[16];
            for (int i = 0; i < kDraws; ++i)
            {
                Step step = StepAt(i);
                WorldOf(step.quad, world);
                glBindTexture(GL_TEXTURE_2D, textures[step.texture]);
                if (step.blend)
                    glEnable(GL_BLEND);
                else
                    glDisable(GL_BLEND);
                glUniform4f(factorAt, static_cast<float>((step.factor >> 16) & 0xFF) / 255.0f,
                            static_cast<float>((step.factor >> 8) & 0xFF) / 255.0f,
                            static_cast<float>(step.factor & 0xFF) / 255.0f, 1.0f);
                glUniformMatrix4fv(matrixAt, 1, GL_FALSE, world);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
            glFinish();
        }

        void Release()
        {
            if (!context)
                return;
            SDL_GL_MakeCurrent(window, context);
            glDeleteProgram(program);
            glDeleteBuffers(1, &buffer);
            glDeleteTextures(2, textures);
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteRenderbuffers(1, &target);
            glDeleteVertexArrays(1, &vao);
            SDL_GL_DeleteContext(context);
        }
    };

    LayerScene g_LayerScene;
    PlainScene g_PlainScene;
    bool       g_Ready = false;

    template <class Scene>
    void RunStream(benchmark::State& state, Scene& scene, Timing& timing)
    {
        if (!g_Ready)
        {
            state.SkipWithError("no gl device");
            return;
        }
        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            scene.Stream();
            timing.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++timing.streams;
        }
        state.SetItemsProcessed(state.iterations() * kDraws);
    }

    void BM_ThroughTheLayer(benchmark::State& state) { RunStream(state, g_LayerScene, g_Layer); }
    void BM_PlainGl(benchmark::State& state) { RunStream(state, g_PlainScene, g_Plain); }
}

BENCHMARK(BM_ThroughTheLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGl)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    g_Ready = g_LayerScene.Create() && g_PlainScene.Create(g_LayerScene.window);
    if (!g_Ready)
        std::fprintf(stderr, "GraphicsBench: no gl device could be made\n");
    benchmark::RunSpecifiedBenchmarks();
    if (g_Layer.streams && g_Plain.streams)
        std::printf("10,000 draws: layer %.3f ms, plain GL %.3f ms, ratio %.2f\n", g_Layer.PerStream() * 1e3,
                    g_Plain.PerStream() * 1e3, g_Layer.PerStream() / g_Plain.PerStream());
    g_PlainScene.Release();
    g_LayerScene.Release();
    benchmark::Shutdown();
    return 0;
}
