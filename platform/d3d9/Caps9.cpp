/*
 * Turns what an OpenGL driver reports into the Direct3D 9 caps and format answers.
 * ReadGlCapabilities queries whichever context is current. ProbeGl makes a hidden 1x1 window with
 * a 3.3 core context, reads it, destroys both and makes the caller's context current again, and
 * ProbedGlCapabilities runs that probe only on its first call. FillCapsFrom, FormatSupportedBy and
 * AvailableTextureMemory take a BackendCapabilities from either source and derive the answers the
 * game sees, clamping the side to 8192 and memory to 32 bits. The recording backend's answers live
 * in one file-scope record that tests set and reset.
 */
#include "platform/d3d9/Caps9.h"
#include "platform/d3d9/Formats9.h"
#include "platform/d3d9/GlFixedFunction.h"
#include "platform/d3d9/Renderer9.h"
#include "platform/system/Log.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace
{
    // Upper bound on any reported side: ReadGlCapabilities clamps the driver's value to it and
    // FillCapsFrom clamps again, so a recorded 16384 still reports 8192.
    const uint32_t kLargestSide = 8192;
    const uint32_t kSmallestPromisedSide = 1024;   // OpenGL 3.3's minimum for GL_MAX_TEXTURE_SIZE
    const GLenum   kFreeVideoMemoryNvx = 0x9049;   // GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, KiB
    const GLenum   kFreeTextureMemoryAti = 0x87FC; // GL_TEXTURE_FREE_MEMORY_ATI, KiB first

    BackendCapabilities s_Recording;

    // What the current context says of its free memory, when it says it.
    uint64_t FreeTextureMemory()
    {
        // Four ints because the ATI query writes four values; only the first, the free total in
        // KiB, is used. Zero-filled so that with neither extension the answer is 0.
        GLint kib[4] = {};
        if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info"))
            glGetIntegerv(kFreeVideoMemoryNvx, kib);
        else if (epoxy_has_gl_extension("GL_ATI_meminfo"))
            glGetIntegerv(kFreeTextureMemoryAti, kib);
        // A value that is not positive reads as "not told" (0); 2097152 KiB gives 2147483648
        // bytes.
        return kib[0] > 0 ? uint64_t(kib[0]) * 1024 : 0;
    }

    BackendCapabilities ProbeGl()
    {
        // Starts from the fall-back used when no context can be made; maxAnisotropy and
        // textureMemoryBytes keep their defaults, 1 and 0.
        BackendCapabilities caps;
        caps.maxTextureSide = kSmallestPromisedSide;
        caps.blockCompression = false;
        caps.maxSamples = 1;
        // Saved because creating a context makes it current; the caller's context is made current
        // again before returning.
        SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext previous = SDL_GL_GetCurrentContext();
        SDL_Window* window = SDL_CreateWindow("caps", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext context = nullptr;
        if (window)
        {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            context = SDL_GL_CreateContext(window);
        }
        BackendCapabilities read;
        if (!context)
            sys::LogError("Direct3D9::[Unable to ask the OpenGL driver what it supports: %s]", SDL_GetError());
        else if (ReadGlCapabilities(&read))
            caps = read;
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        if (previous)
            SDL_GL_MakeCurrent(previousWindow, previous);
        return caps;
    }
}

void FillCapsFrom(const BackendCapabilities& capabilities, D3DCAPS9* caps)
{
    // Zeroed first so every field not set below, AdapterOrdinal included, reads 0.
    std::memset(caps, 0, sizeof *caps);
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps->DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
    caps->PrimitiveMiscCaps = D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_INDEPENDENTWRITEMASKS;
    caps->TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_CUBEMAP;
    caps->MaxTextureWidth = std::min(capabilities.maxTextureSide, kLargestSide);
    caps->MaxTextureHeight = caps->MaxTextureWidth;
    // A limit of 0 is reported as 1.
    caps->MaxAnisotropy = std::max(1u, capabilities.maxAnisotropy);
    caps->MaxTextureBlendStages = kFixedStages;
    caps->MaxSimultaneousTextures = kFixedStages;
    caps->MaxPrimitiveCount = 0x7FFFFFFF;
    caps->MaxVertexIndex = 0x7FFFFFFF;
    caps->MaxStreams = kMaxStreams;
    caps->MaxStreamStride = 2048;
    caps->VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps->MaxVertexShaderConst = 256;
    caps->PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps->NumSimultaneousRTs = kMaxRenderTargets;
    caps->MaxPointSize = 64.0f;
    caps->MaxActiveLights = 0;
    caps->MaxVertexBlendMatrices = 0;
}

bool FormatSupportedBy(const BackendCapabilities& capabilities, D3DFORMAT format, uint32_t usage,
                       D3DRESOURCETYPE type)
{
    // Checks run in order and the first refusal wins: an unknown format fails at the lookup,
    // D3DFMT_L8 with D3DUSAGE_RENDERTARGET at the render-target test.
    const FormatInfo* info = FindFormat(format);
    if (!info)
        return false;
    if (info->compressed && !capabilities.blockCompression)
        return false;
    if ((usage & D3DUSAGE_DEPTHSTENCIL) && !info->depth)
        return false;
    if ((usage & D3DUSAGE_RENDERTARGET) && (info->depth || info->compressed || format == D3DFMT_L8 ||
                                            format == D3DFMT_A8L8 || format == D3DFMT_A8))
        return false;
    if (info->depth && type == D3DRTYPE_CUBETEXTURE)
        return false;
    // Every GL 3.3 vertex stage samples any texture; the game asks for the float ones.
    if ((usage & D3DUSAGE_QUERY_VERTEXTEXTURE) && (info->depth || info->compressed))
        return false;
    return true;
}

uint32_t AvailableTextureMemory(const BackendCapabilities& capabilities)
{
    // Clamped, not wrapped: 6 GiB reports 4294967295 rather than the 2 GiB a plain cast would
    // give.
    return static_cast<uint32_t>(std::min<uint64_t>(capabilities.textureMemoryBytes, 0xFFFFFFFFu));
}

const BackendCapabilities& gfx::RecordingCapabilities() { return s_Recording; }
void gfx::SetRecordingCapabilities(const BackendCapabilities& capabilities) { s_Recording = capabilities; }
// Back to the defaults: 8192 sides, block compression, 4 samples, unknown memory, anisotropy 1.
void gfx::ResetRecordingCapabilities() { s_Recording = BackendCapabilities(); }

bool ReadGlCapabilities(BackendCapabilities* capabilities)
{
    // epoxy_gl_version gives major times ten plus minor, so 4.6 is 46 and is logged as 4.6; on
    // failure *capabilities is left untouched.
    if (epoxy_gl_version() < 33)
    {
        sys::LogError("Direct3D9::[OpenGL %d.%d is older than 3.3]", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return false;
    }
    GLint side = 0, samples = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    capabilities->maxTextureSide = static_cast<uint32_t>(std::clamp<GLint>(side, 1, GLint(kLargestSide)));
    capabilities->blockCompression = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    // A driver reporting 16 samples is clamped to 8; 0 becomes 1.
    capabilities->maxSamples = static_cast<uint32_t>(std::clamp(samples, 1, 8));
    capabilities->textureMemoryBytes = FreeTextureMemory();
    return true;
}

const BackendCapabilities& ProbedGlCapabilities()
{
    // A function-local static: the probe runs on the first call only, and every later call returns
    // the same record even if the driver or the windows change afterwards.
    static const BackendCapabilities probed = ProbeGl();
    return probed;
}
