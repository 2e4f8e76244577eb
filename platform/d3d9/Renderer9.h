// platform/d3d9/Renderer9.h
//
// The seam between the device, which keeps every state and resource the
// game sets, and the backend that carries the work out. The device calls the
// renderer, on its own thread, with the whole current state; the renderer keeps
// whatever mirror of it it needs (the gl backend compares with what it last
// set, so unchanged state costs nothing).
//
// The recording renderer draws nothing: it performs clears, fills and copies
// on the system-memory texels and answers queries with a fixed visible count.
#pragma once

#include "platform/d3d9/Resources9.h"

#include <string>
#include <vector>

// Sampler slots: the 16 pixel stages, then the four vertex texture stages
// (D3DVERTEXTEXTURESAMPLER0..3). A slot is also the GL texture unit.
const int kMaxPixelSamplers = 16;
const int kMaxVertexSamplers = 4;
const int kMaxSamplers = kMaxPixelSamplers + kMaxVertexSamplers;
inline int SamplerSlot(uint32_t stage)
{
    if (stage < static_cast<uint32_t>(kMaxPixelSamplers))
        return static_cast<int>(stage);
    if (stage >= D3DVERTEXTEXTURESAMPLER0 && stage <= D3DVERTEXTEXTURESAMPLER3)
        return kMaxPixelSamplers + static_cast<int>(stage - D3DVERTEXTEXTURESAMPLER0);
    return -1;
}
const int kMaxTextureStages = 8;
const int kMaxRenderTargets = 4;
const int kMaxStreams = 4;
const int kMaxTransforms = 24;    // world, view, projection and the texture transforms

struct StreamBinding
{
    CVertexBuffer9* buffer = nullptr;
    uint32_t        offset = 0;
    uint32_t        stride = 0;
    uint32_t        frequency = 1;
};

// One uniform of an effect program: where its committed value lives in the
// effect's value words and how GL reads it.
enum EEffectUniformKind : uint8_t
{
    kUniformFloat,      // columns floats per element
    kUniformInt,        // columns ints per element (bools too)
    kUniformMatrix      // a 4 x 4 matrix per element, the game's row-major words unchanged
};

struct EffectUniform
{
    std::string        name;          // as the GLSL source declares it
    EEffectUniformKind kind;
    uint32_t           columns;       // 1..4 for float and int
    uint32_t           count;         // array elements (1 for a single value)
    uint32_t           offset;        // first word in EffectValues::words
};

// The committed parameter values of one effect, shared by all its programs.
// `version` moves on at each commit that changed a value, and `changed`
// holds, per uniform, the version of its last change: a program uploads only
// the uniforms changed since it last drew.
struct EffectValues
{
    std::vector<uint32_t> words;
    std::vector<uint64_t> changed;    // per uniform
    uint64_t              version = 1;
};

// One pass of an effect as the renderer sees it: the GLSL of both stages, the
// uniforms it reads, the sampler units, and the renderer's own objects. A
// pass without a vertex stage of its own gets the built-in one, which
// transforms by the device's world, view and projection (or places
// pre-transformed positions) and hands colours and texture coordinates on.
class CEffectProgram9
{
public:
    std::string                name;             // "effect/technique/pass", for messages
    std::string                vertexSource;
    std::string                fragmentSource;
    bool                       builtinVertex = false;
    std::vector<EffectUniform> uniforms;
    std::vector<std::pair<std::string, int>> samplers;   // GLSL name, texture unit
    const EffectValues*        values = nullptr;

    // Kept by the gl renderer.
    uint32_t                   glProgram = 0;
    std::vector<int32_t>       glLocations;      // per uniform, -1 when the program does not read it
    uint64_t                   glVersion = 0;    // values->version last uploaded
    int32_t                    glViewportLocation = -1, glRemapLocation = -1;
    int32_t                    glTransformLocation = -1, glPretransformedLocation = -1;
    int32_t                    glPixelStateLocation = -1;
    int32_t                    sentPixelState[4] = { -1, -1, -1, -1 };
    float                      sentViewport[4] = {};
    float                      sentTransform[16] = {};
    int32_t                    sentPretransformed = -1;
};

struct DeviceState
{
    uint32_t             renderStates[kD3DRenderStateCount];
    uint32_t             samplerStates[kMaxSamplers][kD3DSamplerStateCount];
    uint32_t             stageStates[kMaxTextureStages][kD3DTextureStageStateCount];
    D3DMATRIX            transforms[kMaxTransforms];
    D3DVIEWPORT9         viewport;
    RECT                 scissor;
    D3DMATERIAL9         material;
    IDirect3DBaseTexture9* textures[kMaxSamplers];
    CSurface9*           renderTargets[kMaxRenderTargets];
    CSurface9*           depthStencil;
    CVertexDeclaration9* declaration;      // the FVF's own declaration when an FVF is set
    uint32_t             fvf;
    StreamBinding        streams[kMaxStreams];
    CIndexBuffer9*       indices;
    CEffectProgram9*     program;          // the active effect pass; null draws with the fixed function
};

// Transform slots: world, view, projection, then texture transforms 0..7.
int TransformSlot(D3DTRANSFORMSTATETYPE state);    // -1 when not kept
const int kWorldSlot = 0, kViewSlot = 1, kProjectionSlot = 2;

// One draw, already checked against the bound resources.
struct DrawCall
{
    D3DPRIMITIVETYPE type;
    uint32_t         primitiveCount;
    uint32_t         vertexCount;        // vertices (or indices) the primitives use
    bool             indexed;
    uint32_t         startVertex;        // DrawPrimitive
    int32_t          baseVertex;         // DrawIndexedPrimitive
    uint32_t         startIndex;
    uint32_t         instances;          // 1 without instancing
    // User-memory draws: the data travel with the call.
    const void*      userVertices;
    uint32_t         userStride;
    uint32_t         userVertexCount;
    const void*      userIndices;
    D3DFORMAT        userIndexFormat;
};

class CRenderer
{
public:
    virtual ~CRenderer() = default;

    virtual const char* Name() const = 0;
    virtual bool Start(const D3DPRESENT_PARAMETERS& params, CSurface9* backBuffer, CSurface9* depth) = 0;
    virtual bool Resize(const D3DPRESENT_PARAMETERS& params, CSurface9* backBuffer, CSurface9* depth) = 0;
    virtual void ForgetResource(CResourceCore* resource) = 0;    // frees its GPU objects (now or later)

    virtual void Clear(const DeviceState& state, uint32_t count, const D3DRECT* rects, uint32_t flags,
                       D3DCOLOR color, float z, uint32_t stencil) = 0;
    virtual void Draw(const DeviceState& state, const DrawCall& call) = 0;
    virtual bool StretchRect(CSurface9* source, const RECT& sourceRect, CSurface9* dest, const RECT& destRect,
                             D3DTEXTUREFILTERTYPE filter) = 0;
    virtual void ColorFill(CSurface9* surface, const RECT& rect, D3DCOLOR color) = 0;
    virtual void ReadBack(CSurface9* surface) = 0;              // GPU contents into the texels
    // Compiles and links an effect pass now; false with the compiler's text.
    virtual bool BuildProgram(CEffectProgram9* program, std::string* errors) = 0;
    virtual void ForgetProgram(CEffectProgram9* program) = 0;  // frees its GPU objects
    virtual bool Present() = 0;

    virtual void     BeginQuery(CQuery9* query) = 0;
    virtual void     EndQuery(CQuery9* query) = 0;
    virtual bool     QueryResult(CQuery9* query, bool flush, uint64_t* result) = 0;

    virtual void     FillCaps(D3DCAPS9* caps) const = 0;
    virtual bool     SupportsFormat(D3DFORMAT format, uint32_t usage, D3DRESOURCETYPE type) const = 0;
    virtual uint32_t MaxSamples() const = 0;
    virtual uint32_t TextureMemory() = 0;          // free bytes as the driver says; 0 when it does not
};

// Where a declaration element arrives in a vertex program: its attribute
// location, or -1 when the layer has none for that usage and index (the
// device refuses such declarations rather than drop the element).
int  VertexAttributeFor(uint8_t usage, uint8_t usageIndex);
bool VertexTypeSupported(uint8_t declType);

CRenderer* CreateRecordingRenderer();
CRenderer* CreateGlRenderer(HWND window);    // null when no GL context can be made (logged)

// System-memory helpers both renderers use.
void CpuFill(CSurface9* surface, const RECT& rect, D3DCOLOR color);
void CpuCopy(CSurface9* source, const RECT& sourceRect, CSurface9* dest, const RECT& destRect);
