// platform/d3d9/GlRenderer.h
//
// The gl backend's renderer: OpenGL 3.3 core through an SDL2 context, the
// functions loaded by libepoxy. It carries out what the device asks with the
// whole device state in hand, and keeps a mirror of what it last set so an
// unchanged state costs one comparison.
//
// Conventions it hides from the game:
// - Every colour target, the back buffer included, is stored top row first
//   (row 0 of GL's storage is the top of the picture). The vertex programs
//   negate clip-space y, so render-to-texture and uploaded textures agree and
//   no per-case flip exists; Present blits the back buffer to the window
//   upside down, which is the right way up there. Viewports and scissor rects
//   keep the game's numbers. Flipping y turns the winding, so GL's front face
//   is counter-clockwise and D3DCULL_CCW culls GL's back faces.
// - The half-pixel rule: transformed positions move by half a pixel (one
//   pixel's width in clip units, times w); pre-transformed XYZRHW positions
//   gain 0.5 in screen space.
// - Clip depth 0..1 through glClipControl (or remapped in the program when the
//   driver lacks it).
// - D3DCOLOR vertex colours are read as BGRA normalised bytes; A8R8G8B8
//   texels upload as BGRA bytes; X formats read alpha as one.
//
// Objects are made lazily, at the first draw that needs them, on the thread
// that owns the context (the device's thread). Should an object be released
// on another thread all the same, its GL names are freed at the next call on
// the context's thread.
//
// Vertex attribute locations (shared with the effect programs): see kAttrib*.
#pragma once

#include "platform/d3d9/Caps9.h"
#include "platform/d3d9/Renderer9.h"

#include <epoxy/gl.h>

#include <thread>
#include <vector>

struct SDL_Window;
typedef void* SDL_GLContext;

// Where each declaration usage arrives in a vertex program.
enum EGlAttribute
{
    kAttribPosition = 0,
    kAttribColor0 = 1,
    kAttribColor1 = 2,
    kAttribNormal = 3,
    kAttribTexCoord0 = 4,     // texture coordinates 0..7 at 4..11
    kAttribBlendWeight = 12,
    kAttribBlendIndices = 13,
    kAttribTangent = 14,
    kAttribBinormal = 15,
    kAttribCount = 16
};

// What the renderer created for a resource, so it can free it without
// knowing the resource's class (it may already be half destroyed).
enum EGlObjectKind : uint8_t
{
    kGlNothing = 0,
    kGlTexture,
    kGlRenderbuffer,
    kGlBuffer,
    kGlQuery,
    kGlProgram
};

// A GL texture format for one surface format.
struct GlFormat
{
    D3DFORMAT format;
    GLenum    internalFormat;
    GLenum    layout;        // pixel layout of the texels in memory
    GLenum    type;
    GLint     swizzle[4];
};
const GlFormat* FindGlFormat(D3DFORMAT format);    // null when the backend cannot hold it

class CGlFixedFunction;

class CGlRenderer : public CRenderer
{
public:
    CGlRenderer(SDL_Window* window, SDL_GLContext context);
    ~CGlRenderer() override;
    bool Initialise();

    const char* Name() const override { return "gl"; }
    bool Start(const D3DPRESENT_PARAMETERS& params, CSurface9* backBuffer, CSurface9* depth) override;
    bool Resize(const D3DPRESENT_PARAMETERS& params, CSurface9* backBuffer, CSurface9* depth) override;
    void ForgetResource(CResourceCore* resource) override;

    void Clear(const DeviceState& state, uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color,
               float z, uint32_t stencil) override;
    void Draw(const DeviceState& state, const DrawCall& call) override;
    bool StretchRect(CSurface9* source, const RECT& sourceRect, CSurface9* dest, const RECT& destRect,
                     D3DTEXTUREFILTERTYPE filter) override;
    void ColorFill(CSurface9* surface, const RECT& rect, D3DCOLOR color) override;
    void ReadBack(CSurface9* surface) override;
    bool Present() override;
    bool BuildProgram(CEffectProgram9* program, std::string* errors) override;
    void ForgetProgram(CEffectProgram9* program) override;

    void BeginQuery(CQuery9* query) override;
    void EndQuery(CQuery9* query) override;
    bool QueryResult(CQuery9* query, bool flush, uint64_t* result) override;

    void     FillCaps(D3DCAPS9* caps) const override;
    bool     SupportsFormat(D3DFORMAT format, uint32_t usage, D3DRESOURCETYPE type) const override;
    uint32_t MaxSamples() const override { return m_Caps.maxSamples; }
    uint32_t TextureMemory() override;

private:
    // Target identity for the framebuffer cache: GL names of what is attached.
    struct Attachment
    {
        GLuint name = 0;
        bool   renderbuffer = false;
        GLenum target = 0;         // texture target (2D or a cube face)
        GLint  level = 0;
        bool   operator==(const Attachment& other) const
        {
            return name == other.name && renderbuffer == other.renderbuffer && target == other.target &&
                   level == other.level;
        }
    };
    struct FramebufferKey
    {
        Attachment colors[kMaxRenderTargets];
        Attachment depth;
        bool operator==(const FramebufferKey& other) const;
    };
    struct Framebuffer
    {
        FramebufferKey key;
        GLuint         name;
        uint64_t       lastUse;      // m_FramebufferClock at its last binding
    };
    // Occlusion queries: GL counts into one query at a time, Direct3D lets
    // several be open. Each stretch of drawing between two query events (or
    // a change to a target of another sample count) is one segment with a GL
    // query of its own; a query's result is the sum of the segments drawn
    // while it was open, each in pixels of that segment's own target.
    struct QuerySegment
    {
        GLuint   name = 0;
        uint32_t refs = 0;       // queries that count this segment
        GLint    samples = 0;    // samples per pixel of the target drawn to; 0 before the first draw
    };
    struct OpenQuery
    {
        const CResourceCore* query;
        std::vector<int>     segments;
    };
    struct PendingDelete
    {
        EGlObjectKind kind;
        GLuint        name;
    };
    // The HDR frame alone binds about 25 target sets a frame; the least
    // recently bound framebuffer goes when the cache is full.
    static const int kMaxFramebuffers = 64;
    static const GLsizeiptr kStreamBytes = 4 * 1024 * 1024;

    // Context and deferred frees (GlRenderer.cpp).
    bool MakeCurrent();
    void DeleteNow(EGlObjectKind kind, GLuint name);
    void FlushDeletes();
    void DeleteObjects();   // every object the renderer made; the context is current
    void ForgetFramebuffersWith(GLuint name);
    bool ResolveSource(CSurface9* source);

    // Objects (GlRendererObjects.cpp).
    Attachment AttachmentOf(CSurface9* surface);
    bool       EnsureSurface(CSurface9* surface);
    bool       EnsureTexture(CTextureStore* store);
    void       UploadLevel(CTextureStore* store, CSurface9* level);
    GLuint     EnsureBuffer(CResourceCore* core, CBufferStore& store, GLenum target, bool dynamic);
    void       UploadRange(GLenum target, CBufferStore& store, bool dynamic);
    GLuint     FramebufferFor(const FramebufferKey& key);
    GLenum     StorageFormat(const CTextureStore* store, const GlFormat* format) const;
    bool       DecodesSrgb(const CTextureStore* store) const;    // D3DSAMP_SRGBTEXTURE can decode its texels
    // Queries (GlRenderer.cpp).
    OpenQuery* QueryRecord(const CResourceCore* query, bool make);
    void       DropQuery(const CResourceCore* query);
    void       OpenSegment();
    void       CloseSegment();
    void       TrackQuerySamples();
    void       AttachTo(GLenum framebufferTarget, GLuint framebuffer, GLenum point, const Attachment& attachment);
    bool       BindSingleTarget(GLenum framebufferTarget, GLuint framebuffer, CSurface9* surface);
    void       MarkTargetsWritten(const DeviceState& state);
    void       NoteWritten(CSurface9* surface);    // its contents are newer on the GPU (and its mips stale)

    // Draw state (GlRendererDraw.cpp).
    bool BindTargets(const DeviceState& state);
    void ApplyViewport(const DeviceState& state);
    void ApplyRenderStates(const DeviceState& state);
    void ApplyBlendFunction(const uint32_t* rs);
    void ApplyColorWrite(const uint32_t* rs);
    void ApplyDepthStencil(const uint32_t* rs, bool hasDepth);
    void ApplyRasterState(const uint32_t* rs);
    void ApplySamplers(const DeviceState& state);
    void ApplyTextures(const DeviceState& state);
    void NoteUndecodedSrgb(const CTextureStore* store);
    bool ApplyVertexInput(const DeviceState& state, const DrawCall& call, GLint* firstVertex);
    void ForceRenderStates();
    void PrepareEffect(const DeviceState& state);
    void UploadEffectValues(CEffectProgram9* program);
    GLintptr StreamUpload(GLuint buffer, GLintptr* head, const void* data, size_t size, size_t align);

    SDL_Window*       m_pWindow;
    SDL_GLContext     m_Context;
    std::thread::id   m_Thread;
    CGlFixedFunction* m_pFixed = nullptr;
    GLuint            m_BoundProgram = 0;     // the context's current program
    bool              m_ClipControl = false;
    float             m_MaxAnisotropy = 1.0f;  // 1 without the anisotropic-filter extension
    bool              m_SrgbDecode = false;    // sRGB storage with a per-sampler decode switch
    bool              m_SrgbCompressed = false;  // block-compressed sRGB storage too
    bool              m_SrgbRefusalLogged = false;
    BackendCapabilities m_Caps;          // what this context said at start
    D3DPRESENT_PARAMETERS m_Params{};
    CSurface9*        m_pBackBuffer = nullptr;

    std::vector<Framebuffer>   m_Framebuffers;
    uint64_t                   m_FramebufferClock = 0;
    std::vector<PendingDelete> m_PendingDeletes;
    GLuint            m_BlitRead = 0, m_BlitDraw = 0;   // framebuffers for copies and read-back
    GLuint            m_ResolveBuffer = 0;              // a plain renderbuffer to resolve through
    GLsizei           m_ResolveWidth = 0, m_ResolveHeight = 0;
    D3DFORMAT         m_ResolveFormat = 0;
    GLuint            m_Vao = 0;
    GLuint            m_StreamVertices = 0, m_StreamIndices = 0;
    GLintptr          m_StreamVertexHead = 0, m_StreamIndexHead = 0;
    GLuint            m_Samplers[kMaxSamplers] = {};

    // The mirror of what GL holds now.
    FramebufferKey    m_BoundKey{};
    GLuint            m_BoundFramebuffer = ~0u;
    GLenum            m_DrawBuffersCount = 0;
    D3DVIEWPORT9      m_Viewport{};
    bool              m_ViewportValid = false;
    uint32_t          m_Applied[kD3DRenderStateCount];
    bool              m_AppliedValid = false;
    bool              m_AppliedHasDepth = false;
    uint32_t          m_AppliedSamplers[kMaxSamplers][kD3DSamplerStateCount];
    bool              m_SamplersValid[kMaxSamplers] = {};
    GLuint            m_BoundTextures[kMaxSamplers] = {};
    GLenum            m_BoundTargets[kMaxSamplers] = {};
    RECT              m_AppliedScissor{};
    // Vertex input mirror: re-specified when any of it changes.
    const CVertexDeclaration9* m_InputDeclaration = nullptr;
    StreamBinding     m_InputStreams[kMaxStreams] = {};
    GLuint            m_InputBuffers[kMaxStreams] = {};
    bool              m_InputFromStream = false;
    uint32_t          m_InputEnabled = 0;         // attribute bits
    GLuint            m_BoundIndexBuffer = 0;
    std::vector<QuerySegment> m_Segments;
    std::vector<OpenQuery>    m_Queries;        // every query with segments, open or ended
    std::vector<const CResourceCore*> m_OpenQueries;
    int               m_OpenSegment = -1;
    GLint             m_BoundSamples = -1;      // of the bound draw framebuffer; -1 unknown
};
