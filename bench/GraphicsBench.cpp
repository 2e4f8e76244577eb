// The graphics layer's cost against plain OpenGL, in one run, two workloads:
// - a fixed-function stream of 10,000 small textured quads with state changes
//   (texture, blending, world transform, texture factor);
// - an effect-heavy frame of the kind the HDR frame and the entity passes
//   make: 25 render-target switches, and on each target 12 effect draws with
//   parameter changes and commits, over three vertex declarations and two
//   techniques (300 effect draws).
// Each is drawn through the device on the gl backend and with hand-written
// GL calls in a context of their own. The hand-written side does the same
// work per draw as the layer is asked for: the same vertices, texture,
// blend switch, target and culling, the world matrix and the factor sent,
// and a fragment stage of texel colour times factor with the texel's alpha;
// so the ratio is the layer's own cost. Each iteration ends with glFinish, so
// both pay for the pixels too. Shaders are compiled and first drawn before
// timing starts, and each workload is drawn untimed until its time settles
// before every run of it. Each workload is timed twice: each side in a run
// of its own, and the two sides in turn, stream by stream, so that both meet
// the same load on a busy machine. Prints both times per workload and their
// ratio, for either way of timing.
//
// Runs headless (SDL's offscreen video driver) unless SDL_VIDEODRIVER says otherwise.
#include "bench/BenchDevice.h"
#include "platform/d3d9/D3DXEffect.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    // Builds four pieces once in main and times them through shared Timing totals. LayerScene and
    // PlainScene draw the textured-quad stream through the device and through GL. LayerFrame
    // borrows the layer scene's device and textures, PlainFrame borrows the plain scene's context
    // and textures, and both draw the effect frame. RunTimed and RunInTurn warm a workload up and
    // add each timed run into a Timing, and main prints per-stream times and ratios from those
    // totals. Creation order is fixed because the plain scene uses the layer's window and each
    // frame borrows from its scene, and release runs frames first, then scenes.
    const int kDraws = 10000;
    const int kSize = 128;          // back buffer edge
    const int kQuadsPerRow = 32;    // quads of 4 x 4 pixels on a 32 x 32 grid

    // 24 bytes: position at 0, colour at 12, uv at 16. The plain GL attribute offsets and kFVF's
    // element order rely on this layout.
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

    // Both sides call this, so they draw the same sequence. quad steps by 7 modulo 1024, and 7
    // shares no factor with 1024, so every 1024 steps visit each cell once. texture alternates on
    // each draw, and blending is off for four draws, then on for four. The factor is opaque, with
    // RGB from the low 24 bits of a product. Example i = 5: quad 35, texture 1, blending on.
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
        // m[12] and m[13] are the D3D row-vector translation, which glUniformMatrix4fv without
        // transpose also reads as the translation column. cell is 2 / 32 = 0.0625, so quad 33
        // (column 1, row 1) moves to x = -0.9375, y = 0.875, and the quad's corners from 0 to cell
        // fill that grid cell.
        float cell = 2.0f / kQuadsPerRow;
        m[12] = -1.0f + cell * static_cast<float>(quad % kQuadsPerRow);
        m[13] = 1.0f - cell * static_cast<float>(quad / kQuadsPerRow + 1);
    }

    // Total seconds and runs for one side; PerStream gives 0 when nothing ran, so an empty side
    // never divides by zero.
    struct Timing
    {
        double seconds = 0.0;
        int64_t streams = 0;
        double PerStream() const { return streams ? seconds / static_cast<double>(streams) : 0.0; }
    };
    // Totals of the separately timed stream runs; RunTimed adds to them.
    Timing g_Layer, g_Plain;

    // ---------------------------------------------------------------- the layer
    struct LayerScene
    {
        BenchDevice            bench;
        IDirect3DDevice9*      device = nullptr;
        IDirect3DVertexBuffer9* quad = nullptr;
        IDirect3DTexture9*     textures[2] = {};

        // Vertices go TL, TR, BL, BR, a strip whose first triangle is clockwise on screen; the
        // plain side uses the same order. Lock with offset and size 0 maps the whole buffer. Each
        // 8 x 8 texture holds one texel value repeated, the same two values the plain side
        // uploads.
        bool Create()
        {
            if (!bench.Create("GraphicsBench", kSize, false))
                return false;
            device = bench.device;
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
            // Lighting and depth testing are switched off once per stream, as the plain side has
            // neither.
            device->SetRenderState(D3DRS_LIGHTING, 0);
            device->SetRenderState(D3DRS_ZENABLE, 0);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            // Under D3D9's stage 0 defaults (COLOROP MODULATE, COLORARG1 TEXTURE, ALPHAOP
            // SELECTARG1 on the texture), this asks for texel times factor in colour and the
            // texel's alpha, the same result as the plain fragment shader.
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
            device->SetFVF(kFVF);
            device->SetStreamSource(0, quad, 0, sizeof(Vertex));
            D3DMATRIX world;
            // Texture, blend switch, factor and world matrix are all set again on every draw, even
            // when unchanged from the last one; the plain side does the same.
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

        // Unbinds the texture and stream before releasing them, so the device is left pointing at
        // neither, and releases the bench device last. The null checks let it run after a partial
        // Create.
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
            bench.Release();
            device = nullptr;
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
    // Together with kVertexSource, this uses attribute locations 0, 1 and 4 to match Create's
    // glVertexAttribPointer indices. a_Color is fed but unused, and u_Matrix is the world matrix
    // alone because view and projection are identity.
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

        // The plain context is a second GL context on the layer's SDL window. Create returns false
        // if there is no window, no context, or the program failed to link.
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
            // Size GL_BGRA with normalised unsigned bytes reads the D3DCOLOR bytes in the order
            // D3D does, as values in 0..1.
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
                // MAX_LEVEL 0 with NEAREST filters makes the single-level texture complete. Under
                // the default mipmapped min filter it would be incomplete and sample as black.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                // On a little-endian machine the bytes of each 32-bit texel are B, G, R, A,
                // matching GL_BGRA and the layer's A8R8G8B8 upload.
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
            }
            // The same kind of target as the layer's back buffer.
            glGenRenderbuffers(1, &target);
            glBindRenderbuffer(GL_RENDERBUFFER, target);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target);
            // The viewport, blend function, culling and framebuffer binding set here are state of
            // this context; Stream relies on them and does not set them again.
            glViewport(0, 0, kSize, kSize);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_CULL_FACE);
            // Culling with clockwise fronts mirrors D3D9's default of culling counter-clockwise
            // triangles, so the clockwise quad is drawn and both sides pay for the cull test.
            glFrontFace(GL_CW);
            return program != 0;
        }

        // Shaders are flagged for deletion after linking and are freed with the program; a failed
        // link returns 0.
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
            // Makes this context current on every stream, because the layer draws with its own
            // context on the same window.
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
                // Unpacks red, green and blue from bits 16-23, 8-15 and 0-7, so 0xFF336699 gives
                // (0.2, 0.4, 0.6). Alpha is sent as 1, but the shader takes alpha from the texel.
                glUniform4f(factorAt, static_cast<float>((step.factor >> 16) & 0xFF) / 255.0f,
                            static_cast<float>((step.factor >> 8) & 0xFF) / 255.0f,
                            static_cast<float>(step.factor & 0xFF) / 255.0f, 1.0f);
                glUniformMatrix4fv(matrixAt, 1, GL_FALSE, world);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
            glFinish();
        }

        // Returns early if Create never made a context. Otherwise it makes the context current, so
        // the names are deleted from the context that owns them, and then deletes the context.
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

    // ---------------------------------------------------------------- the effect-heavy frame
    const int kTargetSwitches = 25;
    // The 25 switches cycle over 6 targets, so target 0 is drawn to at switches 0, 6, 12, 18 and
    // 24; 25 x 12 gives the 300 effect draws.
    const int kDrawsPerTarget = 12;
    const int kTargets = 6;
    const int kTargetSize = 64;
    const int kLayouts = 3;

    // The three vertex layouts: position and uv; position, normal and uv; position, colour and uv.
    struct LayoutVertexA { float x, y, z, u, v; };
    struct LayoutVertexB { float x, y, z, nx, ny, nz, u, v; };
    struct LayoutVertexC { float x, y, z; D3DCOLOR color; float u, v; };
    // Strides are 20, 32 and 24 bytes, and each declaration and attribute offset below follows
    // these layouts.
    const uint32_t kLayoutStride[kLayouts] = { sizeof(LayoutVertexA), sizeof(LayoutVertexB), sizeof(LayoutVertexC) };

    // One draw of the frame: its layout (changing every fourth draw), technique, quad and values.
    struct EffectStep
    {
        int   layout;
        bool  blend;
        int   texture;
        float matrix[16];
        float tint[4];
        float params[8][4];
    };

    // i numbers the draws 0..299 across the frame. Each target starts at a multiple of 12, so it
    // draws layouts 0, 1 and 2, four draws each, and the switch to blending at draw 8 falls on a
    // layout change. Tint components map (i + c) % 3 to 0.25, 0.5 or 0.75. Example target 1, draw
    // 2: i = 14, layout 0, no blend, texture 0, quad 70, tint (0.75, 0.25, 0.5, 0.75).
    EffectStep EffectStepAt(int target, int draw)
    {
        EffectStep step{};
        int i = target * kDrawsPerTarget + draw;
        step.layout = (i / 4) % kLayouts;
        step.blend = draw >= 8;
        step.texture = i % 2;
        WorldOf((i * 5) % (kQuadsPerRow * kQuadsPerRow), step.matrix);
        for (int c = 0; c < 4; ++c)
            step.tint[c] = 0.25f + 0.5f * static_cast<float>((i + c) % 3) / 2.0f;
        for (int p = 0; p < 8; ++p)
            for (int c = 0; c < 4; ++c)
                step.params[p][c] = static_cast<float>((i * 13 + p * 7 + c) % 17) / 17.0f;
        return step;
    }

    // cell is 2 / 32 x 4 = 0.25 clip units, four stream cells wide. fill receives the four
    // vertices of the chosen layout and their byte size (80, 128 or 96), so one routine feeds both
    // the D3D buffers and glBufferData. Layouts B and C add a normal of (0, 0, 1) and a fixed
    // colour.
    template <class Fill> void QuadVertices(int layout, Fill fill)
    {
        float cell = 2.0f / kQuadsPerRow * 4.0f;
        const float corners[4][4] = { { 0, cell, 0, 0 }, { cell, cell, 1, 0 }, { 0, 0, 0, 1 }, { cell, 0, 1, 1 } };
        LayoutVertexA a[4];
        LayoutVertexB b[4];
        LayoutVertexC c[4];
        for (int k = 0; k < 4; ++k)
        {
            const float* q = corners[k];
            a[k] = LayoutVertexA{ q[0], q[1], 0.5f, q[2], q[3] };
            b[k] = LayoutVertexB{ q[0], q[1], 0.5f, 0, 0, 1, q[2], q[3] };
            c[k] = LayoutVertexC{ q[0], q[1], 0.5f, 0xFFFFFFFF, q[2], q[3] };
        }
        if (layout == 0)
            fill(a, sizeof a);
        else if (layout == 1)
            fill(b, sizeof b);
        else
            fill(c, sizeof c);
    }
    // Two triangles over the same four corners: TL-TR-BL and BL-TR-BR.
    const uint16_t kQuadIndices[6] = { 0, 1, 2, 2, 1, 3 };

    // Effect source in the layer's own effect dialect, with GLSL bodies; LayerFrame::Create looks
    // up its parameter names. int(u * 7) picks g_Params[0] at u = 0 and g_Params[7] at u = 1, so
    // uploaded parameters reach the output. The two techniques differ only in alpha blending.
    const char* kFrameEffect = R"(
float4x4 matWorldViewProj;
float4   g_Tint = { 1, 1, 1, 1 };
float4   g_Params[8];
texture  g_Diffuse;
sampler2D s_Diffuse = sampler_state { Texture = <g_Diffuse>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; };

vertex VS_Scene
{
    out vec2 v_Uv;
    out vec4 v_Extra;
    void main()
    {
        gl_Position = matWorldViewProj * vec4(a_Position.xyz, 1.0);
        v_Uv = a_TexCoord0.xy;
        v_Extra = g_Params[int(a_TexCoord0.x * 7.0)] + a_Normal * 0.125 + a_Color0 * 0.125;
    }
}

fragment PS_Scene
{
    in vec2 v_Uv;
    in vec4 v_Extra;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = texture(s_Diffuse, v_Uv) * g_Tint + v_Extra * 0.01;
    }
}

technique Scene { pass P0 { VertexShader = VS_Scene; PixelShader = PS_Scene; CullMode = None; ZEnable = false; } }
technique SceneBlend
{
    pass P0
    {
        VertexShader = VS_Scene; PixelShader = PS_Scene; CullMode = None; ZEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}
)";

    // Draws the effect frame through the device and the effect interface. textures borrows the
    // layer scene's pair and is not released here; every other member is made in Create and
    // released in Release.
    struct LayerFrame
    {
        IDirect3DDevice9*            device = nullptr;
        ID3DXEffect*                 effect = nullptr;
        IDirect3DTexture9*           targets[kTargets] = {};
        IDirect3DSurface9*           surfaces[kTargets] = {};
        IDirect3DVertexDeclaration9* declarations[kLayouts] = {};
        IDirect3DVertexBuffer9*      buffers[kLayouts] = {};
        IDirect3DIndexBuffer9*       indices = nullptr;
        IDirect3DTexture9**          textures = nullptr;     // the stream's two textures
        D3DXHANDLE                   matrix = nullptr, tint = nullptr, params = nullptr, diffuse = nullptr;

        bool Create(LayerScene& scene)
        {
            device = scene.device;
            textures = scene.textures;
            ID3DXBuffer* errors = nullptr;
            // On failure the effect's error text goes to stderr, or ? if no error buffer came
            // back.
            if (FAILED(D3DXCreateEffect(device, kFrameEffect, static_cast<uint32_t>(std::strlen(kFrameEffect)),
                                        nullptr, nullptr, 0, nullptr, &effect, &errors)))
            {
                std::fprintf(stderr, "GraphicsBench: effect: %s\n",
                             errors ? static_cast<const char*>(errors->GetBufferPointer()) : "?");
                return false;
            }
            matrix = effect->GetParameterByName(nullptr, "matWorldViewProj");
            tint = effect->GetParameterByName(nullptr, "g_Tint");
            params = effect->GetParameterByName(nullptr, "g_Params");
            diffuse = effect->GetParameterByName(nullptr, "g_Diffuse");
            for (int t = 0; t < kTargets; ++t)
            {
                // Target 0 is half-float and the rest are 8-bit, all in D3DPOOL_DEFAULT as D3D9
                // requires of render targets. Level 0's surface is kept for SetRenderTarget.
                D3DFORMAT format = t == 0 ? D3DFMT_A16B16G16R16F : D3DFMT_A8R8G8B8;
                if (FAILED(device->CreateTexture(kTargetSize, kTargetSize, 1, D3DUSAGE_RENDERTARGET, format,
                                                 D3DPOOL_DEFAULT, &targets[t], nullptr)))
                    return false;
                targets[t]->GetSurfaceLevel(0, &surfaces[t]);
            }
            const D3DVERTEXELEMENT9 layoutA[] = {
                { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
                { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 }, D3DDECL_END() };
            const D3DVERTEXELEMENT9 layoutB[] = {
                { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
                { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
                { 0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 }, D3DDECL_END() };
            const D3DVERTEXELEMENT9 layoutC[] = {
                { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
                { 0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0 },
                { 0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 }, D3DDECL_END() };
            const D3DVERTEXELEMENT9* layouts[kLayouts] = { layoutA, layoutB, layoutC };
            // Vertex buffers are created with FVF 0 because the declarations describe them; the
            // lambda receives the layout's vertices from QuadVertices.
            for (int l = 0; l < kLayouts; ++l)
            {
                if (FAILED(device->CreateVertexDeclaration(layouts[l], &declarations[l])))
                    return false;
                QuadVertices(l, [&](const void* data, size_t bytes) {
                    void* locked = nullptr;
                    device->CreateVertexBuffer(static_cast<uint32_t>(bytes), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                               &buffers[l], nullptr);
                    buffers[l]->Lock(0, 0, &locked, 0);
                    std::memcpy(locked, data, bytes);
                    buffers[l]->Unlock();
                });
            }
            void* locked = nullptr;
            device->CreateIndexBuffer(sizeof kQuadIndices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                      &indices, nullptr);
            indices->Lock(0, 0, &locked, 0);
            std::memcpy(locked, kQuadIndices, sizeof kQuadIndices);
            indices->Unlock();
            return true;
        }

        void Frame()
        {
            // GetRenderTarget adds a reference to the back buffer, which is released after the
            // back buffer is restored. D3D9's SetRenderTarget resets the viewport to the whole
            // target, so draws cover 64 x 64 and restoring the back buffer brings back 128 x 128;
            // the plain side sets these viewports by hand.
            IDirect3DSurface9* backBuffer = nullptr;
            device->GetRenderTarget(0, &backBuffer);
            device->BeginScene();
            device->SetIndices(indices);
            for (int t = 0; t < kTargetSwitches; ++t)
            {
                device->SetRenderTarget(0, surfaces[t % kTargets]);
                device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
                int layout = -1;
                // Group 0 draws 0-7 with Scene and group 1 draws 8-11 with SceneBlend, each inside
                // its own Begin and BeginPass. layout is reset per target, not per group.
                for (int group = 0; group < 2; ++group)
                {
                    uint32_t passes = 0;
                    effect->SetTechnique(group == 0 ? "Scene" : "SceneBlend");
                    effect->Begin(&passes, 0);
                    effect->BeginPass(0);
                    for (int d = group * 8; d < (group == 0 ? 8 : kDrawsPerTarget); ++d)
                    {
                        EffectStep step = EffectStepAt(t, d);
                        if (step.layout != layout)
                        {
                            layout = step.layout;
                            device->SetVertexDeclaration(declarations[layout]);
                            device->SetStreamSource(0, buffers[layout], 0, kLayoutStride[layout]);
                        }
                        effect->SetMatrix(matrix, reinterpret_cast<const D3DXMATRIX*>(step.matrix));
                        effect->SetVector(tint, reinterpret_cast<const D3DXVECTOR4*>(step.tint));
                        effect->SetValue(params, step.params, sizeof step.params);
                        effect->SetTexture(diffuse, textures[step.texture]);
                        // Inside an active pass, parameter changes reach the device only after
                        // CommitChanges, so each draw commits before it draws.
                        effect->CommitChanges();
                        // Four vertices from index 0, and two triangles from the six indices.
                        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
                    }
                    effect->EndPass();
                    effect->End();
                }
            }
            device->SetRenderTarget(0, backBuffer);
            backBuffer->Release();
            device->EndScene();
            glFinish();
        }

        // Unbinds from the device first, releases each surface before its texture, and skips any
        // member a partial Create left null.
        void Release()
        {
            if (device)
            {
                device->SetStreamSource(0, nullptr, 0, 0);
                device->SetIndices(nullptr);
                device->SetVertexDeclaration(nullptr);
                device->SetTexture(0, nullptr);
            }
            for (IDirect3DSurface9* s : surfaces)
                if (s)
                    s->Release();
            for (IDirect3DTexture9* t : targets)
                if (t)
                    t->Release();
            for (int l = 0; l < kLayouts; ++l)
            {
                if (declarations[l])
                    declarations[l]->Release();
                if (buffers[l])
                    buffers[l]->Release();
            }
            if (indices)
                indices->Release();
            if (effect)
                effect->Release();
        }
    };

    // Attributes are vec4, so every layout binds to the same program. Components or attributes a
    // layout does not supply read GL's defaults, so v_Extra stays defined for layouts A and B too;
    // locations 0, 1, 3 and 4 match Create.
    const char* kFrameVertexSource = R"(#version 330 core
uniform mat4 u_Matrix;
uniform vec4 u_Params[8];
layout(location = 0) in vec4 a_Position;
layout(location = 1) in vec4 a_Color0;
layout(location = 3) in vec4 a_Normal;
layout(location = 4) in vec4 a_TexCoord0;
out vec2 v_Uv;
out vec4 v_Extra;
void main()
{
    gl_Position = u_Matrix * vec4(a_Position.xyz, 1.0);
    v_Uv = a_TexCoord0.xy;
    v_Extra = u_Params[int(a_TexCoord0.x * 7.0)] + a_Normal * 0.125 + a_Color0 * 0.125;
}
)";
    const char* kFrameFragmentSource = R"(#version 330 core
uniform sampler2D u_Texture;
uniform vec4 u_Tint;
in vec2 v_Uv;
in vec4 v_Extra;
layout(location = 0) out vec4 o_Color;
void main()
{
    o_Color = texture(u_Texture, v_Uv) * u_Tint + v_Extra * 0.01;
}
)";

    // Runs in PlainScene's context and borrows its textures, framebuffer and VAO; everything else
    // here belongs to it and is freed in Release.
    struct PlainFrame
    {
        PlainScene* scene = nullptr;
        GLuint program = 0, vaos[kLayouts] = {}, buffers[kLayouts] = {}, indices = 0;
        GLuint targets[kTargets] = {}, framebuffers[kTargets] = {}, sampler = 0;
        GLint matrixAt = -1, tintAt = -1, paramsAt = -1;

        // Compiles the frame program the way Link does, but reports a failed link only through the
        // return value, after all other objects were made.
        bool Create(PlainScene& plain)
        {
            scene = &plain;
            SDL_GL_MakeCurrent(plain.window, plain.context);
            GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
            glShaderSource(vs, 1, &kFrameVertexSource, nullptr);
            glShaderSource(fs, 1, &kFrameFragmentSource, nullptr);
            glCompileShader(vs);
            glCompileShader(fs);
            program = glCreateProgram();
            glAttachShader(program, vs);
            glAttachShader(program, fs);
            glLinkProgram(program);
            glDeleteShader(vs);
            glDeleteShader(fs);
            GLint ok = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &ok);
            matrixAt = glGetUniformLocation(program, "u_Matrix");
            tintAt = glGetUniformLocation(program, "u_Tint");
            paramsAt = glGetUniformLocation(program, "u_Params");
            // The index buffer is bound inside each VAO because that binding is VAO state; its
            // data is uploaded into the same buffer once per VAO.
            glGenBuffers(1, &indices);
            glGenVertexArrays(kLayouts, vaos);
            glGenBuffers(kLayouts, buffers);
            for (int l = 0; l < kLayouts; ++l)
            {
                glBindVertexArray(vaos[l]);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kQuadIndices, kQuadIndices, GL_STATIC_DRAW);
                glBindBuffer(GL_ARRAY_BUFFER, buffers[l]);
                QuadVertices(l, [](const void* data, size_t bytes) {
                    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
                });
                GLsizei stride = static_cast<GLsizei>(kLayoutStride[l]);
                glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
                glEnableVertexAttribArray(0);
                // Attribute enables follow the D3D declarations: a normal on location 3 only for
                // layout B, a colour on location 1 only for layout C, and uv at offset 12, 24 or
                // 16.
                if (l == 1)
                {
                    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
                    glEnableVertexAttribArray(3);
                }
                if (l == 2)
                {
                    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(12));
                    glEnableVertexAttribArray(1);
                }
                glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(l == 0 ? 12 : l == 1 ? 24 : 16));
                glEnableVertexAttribArray(4);
            }
            glGenTextures(kTargets, targets);
            glGenFramebuffers(kTargets, framebuffers);
            for (int t = 0; t < kTargets; ++t)
            {
                // Target 0 is RGBA16F to match the layer's half-float target and the rest are
                // RGBA8; a null pointer allocates storage without data.
                glBindTexture(GL_TEXTURE_2D, targets[t]);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
                glTexImage2D(GL_TEXTURE_2D, 0, t == 0 ? GL_RGBA16F : GL_RGBA8, kTargetSize, kTargetSize, 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, nullptr);
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[t]);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets[t], 0);
            }
            // A sampler object carries the linear filtering the effect's sampler_state asks for.
            // It is bound to unit 0 only during Frame, where it overrides the stream textures'
            // NEAREST parameters.
            glGenSamplers(1, &sampler);
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            return ok != 0;
        }

        void Frame()
        {
            SDL_GL_MakeCurrent(scene->window, scene->context);
            glUseProgram(program);
            glBindSampler(0, sampler);
            // Culling off and no depth attachment mirror the techniques' CullMode = None and
            // ZEnable = false; the viewport matches the 64 x 64 targets.
            glDisable(GL_CULL_FACE);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glClearColor(0, 0, 0, 1);
            glViewport(0, 0, kTargetSize, kTargetSize);
            for (int t = 0; t < kTargetSwitches; ++t)
            {
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[t % kTargets]);
                glClear(GL_COLOR_BUFFER_BIT);
                int layout = -1;
                for (int d = 0; d < kDrawsPerTarget; ++d)
                {
                    EffectStep step = EffectStepAt(t, d);
                    // Blending goes off at draw 0 and on at draw 8 of each target, the same split
                    // the layer gets from its two techniques.
                    if (d == 0)
                        glDisable(GL_BLEND);
                    if (d == 8)
                        glEnable(GL_BLEND);
                    if (step.layout != layout)
                    {
                        layout = step.layout;
                        glBindVertexArray(vaos[layout]);
                    }
                    // The same per-draw uploads as the layer's SetMatrix, SetVector, SetValue and
                    // SetTexture: one matrix, one tint, eight vec4 parameters and a texture.
                    glUniformMatrix4fv(matrixAt, 1, GL_FALSE, step.matrix);
                    glUniform4fv(tintAt, 1, step.tint);
                    glUniform4fv(paramsAt, 8, &step.params[0][0]);
                    glBindTexture(GL_TEXTURE_2D, scene->textures[step.texture]);
                    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
                }
            }
            // Restores the plain scene's framebuffer, viewport, culling, VAO and sampler, so its
            // Stream finds its own state again in this shared context.
            glBindFramebuffer(GL_FRAMEBUFFER, scene->framebuffer);
            glViewport(0, 0, kSize, kSize);
            glEnable(GL_CULL_FACE);
            glBindVertexArray(scene->vao);
            glBindSampler(0, 0);
            glFinish();
        }

        void Release()
        {
            if (!scene || !scene->context)
                return;
            SDL_GL_MakeCurrent(scene->window, scene->context);
            glDeleteProgram(program);
            glDeleteVertexArrays(kLayouts, vaos);
            glDeleteBuffers(kLayouts, buffers);
            glDeleteBuffers(1, &indices);
            glDeleteFramebuffers(kTargets, framebuffers);
            glDeleteTextures(kTargets, targets);
            glDeleteSamplers(1, &sampler);
        }
    };

    // Constructed at static initialisation but created only in main; g_Ready says all four were
    // created.
    LayerScene g_LayerScene;
    PlainScene g_PlainScene;
    LayerFrame g_LayerFrame;
    PlainFrame g_PlainFrame;
    bool       g_Ready = false;
    Timing     g_LayerEffects, g_PlainEffects;

    // Steady-clock seconds for one call of work.
    template <class Work> double TimeOnce(Work work)
    {
        auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The software renderer rebuilds its shader variants for a context after
    // the other context drew (the first plain-GL streams after the layer's
    // took seconds, then tens of milliseconds): each workload runs untimed
    // until two runs in a row agree within a fifth, so both sides are
    // measured in their steady state.
    template <class Work> void WarmUp(Work work)
    {
        // At most 12 runs, and each run must be within 1.2 times the other. Example: 30 ms then 34
        // ms stops, since 34 <= 36 and 30 <= 40.8, while 30 then 40 goes on. If no pair agrees,
        // timing starts anyway after the twelfth run.
        const int kMaxWarmUps = 12;
        double previous = TimeOnce(work);
        for (int i = 1; i < kMaxWarmUps; ++i)
        {
            double now = TimeOnce(work);
            if (now <= previous * 1.2 && previous <= now * 1.2)
                return;
            previous = now;
        }
    }

    // Google Benchmark calls this several times with growing iteration counts, and each call warms
    // up again. timing adds up over every call, so PerStream averages all timed runs, not only the
    // final ones. It skips with an error when the device was never made.
    template <class Work>
    void RunTimed(benchmark::State& state, Work work, Timing& timing, int64_t itemsPerIteration)
    {
        if (!g_Ready)
        {
            state.SkipWithError("no gl device");
            return;
        }
        WarmUp(work);
        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            work();
            timing.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++timing.streams;
        }
        state.SetItemsProcessed(state.iterations() * itemsPerIteration);
    }

    // Both sides of a workload in turn, each timed on its own: a busy machine's
    // load then weighs on both alike, where runs one after the other may meet
    // different loads.
    template <class Layer, class Plain>
    void RunInTurn(benchmark::State& state, Layer layer, Plain plain, Timing& layerTiming, Timing& plainTiming,
                   int64_t itemsPerIteration)
    {
        // Warms the two sides up as a pair. Each iteration then times the layer first and the
        // plain side right after, and items count both sides, hence the factor 2.
        if (!g_Ready)
        {
            state.SkipWithError("no gl device");
            return;
        }
        WarmUp([&] {
            layer();
            plain();
        });
        for (auto _ : state)
        {
            layerTiming.seconds += TimeOnce(layer);
            plainTiming.seconds += TimeOnce(plain);
            ++layerTiming.streams;
            ++plainTiming.streams;
        }
        state.SetItemsProcessed(state.iterations() * 2 * itemsPerIteration);
    }

    // Totals of the in-turn runs, kept apart from the separate runs so main can print both ways of
    // timing.
    Timing g_LayerInTurn, g_PlainInTurn, g_LayerEffectsInTurn, g_PlainEffectsInTurn;

    const int64_t kEffectDraws = kTargetSwitches * kDrawsPerTarget;
    void BM_ThroughTheLayer(benchmark::State& state) { RunTimed(state, [] { g_LayerScene.Stream(); }, g_Layer, kDraws); }
    void BM_PlainGl(benchmark::State& state) { RunTimed(state, [] { g_PlainScene.Stream(); }, g_Plain, kDraws); }
    void BM_EffectFrameThroughTheLayer(benchmark::State& state)
    {
        RunTimed(state, [] { g_LayerFrame.Frame(); }, g_LayerEffects, kEffectDraws);
    }
    void BM_StreamsInTurn(benchmark::State& state)
    {
        RunInTurn(state, [] { g_LayerScene.Stream(); }, [] { g_PlainScene.Stream(); }, g_LayerInTurn, g_PlainInTurn,
                  kDraws);
    }
    void BM_EffectFramesInTurn(benchmark::State& state)
    {
        RunInTurn(state, [] { g_LayerFrame.Frame(); }, [] { g_PlainFrame.Frame(); }, g_LayerEffectsInTurn,
                  g_PlainEffectsInTurn, kEffectDraws);
    }
    void BM_EffectFramePlainGl(benchmark::State& state)
    {
        RunTimed(state, [] { g_PlainFrame.Frame(); }, g_PlainEffects, kEffectDraws);
    }
}

// Registered in this order, so the separate runs come before the in-turn ones.
BENCHMARK(BM_ThroughTheLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectFrameThroughTheLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectFramePlainGl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamsInTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectFramesInTurn)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Overwrite flag 0 keeps any SDL_VIDEODRIVER already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    // The plain scene needs the layer's window and each frame needs its scene, so the order is
    // fixed. && stops at the first failure, and every benchmark then skips.
    g_Ready = g_LayerScene.Create() && g_PlainScene.Create(g_LayerScene.bench.window) &&
              g_LayerFrame.Create(g_LayerScene) && g_PlainFrame.Create(g_PlainScene);
    if (!g_Ready)
        std::fprintf(stderr, "GraphicsBench: no gl device could be made\n");
    else
    {
        // Once each before timing: shaders compile (and the driver builds its
        // variants) at the first draw, which is not what is measured.
        g_LayerScene.Stream();
        g_PlainScene.Stream();
        g_LayerFrame.Frame();
        g_PlainFrame.Frame();
    }
    benchmark::RunSpecifiedBenchmarks();
    // Each line prints only when both of its sides ran. A ratio above 1 means the layer was
    // slower: 12 ms against 8 ms gives 1.50.
    if (g_Layer.streams && g_Plain.streams)
        std::printf("10,000 draws: layer %.3f ms, plain GL %.3f ms, ratio %.2f\n", g_Layer.PerStream() * 1e3,
                    g_Plain.PerStream() * 1e3, g_Layer.PerStream() / g_Plain.PerStream());
    if (g_LayerEffects.streams && g_PlainEffects.streams)
        std::printf("effect frame (%d effect draws, %d target switches): layer %.3f ms, plain GL %.3f ms, ratio %.2f\n",
                    static_cast<int>(kEffectDraws), kTargetSwitches, g_LayerEffects.PerStream() * 1e3,
                    g_PlainEffects.PerStream() * 1e3, g_LayerEffects.PerStream() / g_PlainEffects.PerStream());
    if (g_LayerInTurn.streams && g_PlainInTurn.streams)
        std::printf("10,000 draws, the two in turn: layer %.3f ms, plain GL %.3f ms, ratio %.2f\n",
                    g_LayerInTurn.PerStream() * 1e3, g_PlainInTurn.PerStream() * 1e3,
                    g_LayerInTurn.PerStream() / g_PlainInTurn.PerStream());
    if (g_LayerEffectsInTurn.streams && g_PlainEffectsInTurn.streams)
        std::printf("effect frame, the two in turn: layer %.3f ms, plain GL %.3f ms, ratio %.2f\n",
                    g_LayerEffectsInTurn.PerStream() * 1e3, g_PlainEffectsInTurn.PerStream() * 1e3,
                    g_LayerEffectsInTurn.PerStream() / g_PlainEffectsInTurn.PerStream());
    // Frames are released before scenes because they borrow from them. The plain context lives on
    // the layer's window, so it is deleted before the layer's bench is released.
    g_PlainFrame.Release();
    g_LayerFrame.Release();
    g_PlainScene.Release();
    g_LayerScene.Release();
    benchmark::Shutdown();
    return 0;
}
