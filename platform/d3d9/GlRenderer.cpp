// The gl backend's renderer: the context, presentation, clears, copies,
// read-back, queries, caps and the freeing of objects.
#include "platform/d3d9/GlRenderer.h"
#include "platform/d3d9/Caps9.h"
#include "platform/d3d9/Direct3D9Object.h"
#include "platform/d3d9/Formats9.h"
#include "platform/d3d9/GlFixedFunction.h"
#include "platform/system/Log.h"
#include "platform/system/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>

// The window must have been made with SDL_WINDOW_OPENGL. The attributes request a double-buffered
// 3.3 core context, matching the generated "#version 330 core". They must be set before
// SDL_GL_CreateContext reads them. If Initialise fails, deleting the renderer also deletes the
// context it was given.
CRenderer* CreateGlRenderer(HWND window)
{
    SDL_Window* sdlWindow = sys::GetSdlWindow(window);
    if (!sdlWindow || !(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL))
    {
        sys::LogError("Direct3D9::[The device window was not made for OpenGL]");
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context)
    {
        sys::LogError("Direct3D9::[No OpenGL 3.3 context: %s]", SDL_GetError());
        return nullptr;
    }
    CGlRenderer* renderer = new CGlRenderer(sdlWindow, context);
    if (!renderer->Initialise())
    {
        delete renderer;
        return nullptr;
    }
    return renderer;
}

#ifndef NDEBUG
namespace
{
    // The driver's own messages (errors, undefined behaviour, performance
    // warnings), into the log; notifications are left out.
    void GLAPIENTRY DriverMessage(GLenum, GLenum type, GLuint id, GLenum severity, GLsizei, const GLchar* message,
                                  const void*)
    {
        // This exists only in builds without NDEBUG.
        if (severity == GL_DEBUG_SEVERITY_NOTIFICATION)
            return;
        sys::LogError("Direct3D9::[OpenGL says (type 0x%x, id %u): %s]", type, id, message);
    }
}
#endif

CGlRenderer::CGlRenderer(SDL_Window* window, SDL_GLContext context)
    : m_pWindow(window), m_Context(context), m_Thread(std::this_thread::get_id())
{
}

// The context is made current first, so every call below goes to it.
bool CGlRenderer::Initialise()
{
    MakeCurrent();
    if (!ReadGlCapabilities(&m_Caps))
        return false;
    sys::LogInfo("Direct3D9::[OpenGL %s, renderer %s, vendor %s]", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                 reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
#ifndef NDEBUG
    if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug"))
    {
        // Synchronous output delivers each message during the call that caused it.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(DriverMessage, nullptr);
    }
#endif
    // Clip control gives a lower-left origin and 0..1 depth, matching the pipeline's depth range.
    // Whether it is on is passed to Build, and the source header states that depth is remapped
    // where the driver cannot change its convention.
    m_ClipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    if (m_ClipControl)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_MaxAnisotropy);
    // Without either anisotropy extension, m_MaxAnisotropy keeps its initial value, and the cap is
    // never reported below 1.
    m_Caps.maxAnisotropy = static_cast<uint32_t>(std::max(1.0f, m_MaxAnisotropy));
    m_SrgbDecode = epoxy_has_gl_extension("GL_EXT_texture_sRGB_decode");
    m_SrgbCompressed = m_SrgbDecode && m_Caps.blockCompression &&
                       (epoxy_has_gl_extension("GL_EXT_texture_sRGB") ||
                        epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc_srgb"));
    if (!m_SrgbDecode)
        sys::LogInfo("Direct3D9::[No sRGB decode switch in this driver: sRGB texture reads return texels as stored]");
    // The fixed-function program is built before the other objects, so a driver that rejects the
    // generated GLSL fails Initialise. CreateGlRenderer then deletes the renderer.
    m_pFixed = new CGlFixedFunction();
    if (!m_pFixed->Build(m_ClipControl, &m_BoundProgram))
        return false;
    // One vertex array object stays bound for the renderer's life.
    glGenVertexArrays(1, &m_Vao);
    glBindVertexArray(m_Vao);
    glGenFramebuffers(1, &m_BlitRead);
    glGenFramebuffers(1, &m_BlitDraw);
    glGenBuffers(1, &m_StreamVertices);
    glGenBuffers(1, &m_StreamIndices);
    glBindBuffer(GL_ARRAY_BUFFER, m_StreamVertices);
    // Both stream buffers get kStreamBytes of storage with no initial data.
    glBufferData(GL_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_StreamIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
    // The element array binding belongs to the bound vertex array object; unbinding it leaves that
    // object with no index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Each unit gets a sampler of its own, bound once here.
    glGenSamplers(kMaxSamplers, m_Samplers);
    for (int unit = 0; unit < kMaxSamplers; ++unit)
        glBindSampler(static_cast<GLuint>(unit), m_Samplers[unit]);
    // An alignment of 1 keeps rows tight for any width; for example, a row of three 1-byte pixels
    // is 3 bytes, not 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glFrontFace(GL_CCW);
    // glGetError catches a failure in any setup call above. The comma expression logs the failure
    // and then yields false.
    return glGetError() == GL_NO_ERROR || (sys::LogError("Direct3D9::[OpenGL set-up failed]"), false);
}

CGlRenderer::~CGlRenderer()
{
    // When the context is unreachable, Abandon makes the fixed-function object forget its programs
    // instead of deleting them. m_pFixed is deleted only after that choice, and before the context
    // is released and deleted.
    if (MakeCurrent())
        DeleteObjects();
    else if (m_pFixed)
    {
        // The window went first and another context is current: ours cannot
        // be reached, and its objects go with it when it is deleted.
        sys::LogError("Direct3D9::[The device's window is gone: its OpenGL objects go with its context]");
        m_pFixed->Abandon();
    }
    delete m_pFixed;
    SDL_GL_MakeCurrent(m_pWindow, nullptr);
    SDL_GL_DeleteContext(m_Context);
}

// Pending deletes are flushed first because they name objects of this context. glDelete* ignores
// zero names, so a resolve buffer that was never made is harmless here.
void CGlRenderer::DeleteObjects()
{
    FlushDeletes();
    for (const Framebuffer& fb : m_Framebuffers)
        glDeleteFramebuffers(1, &fb.name);
    for (const QuerySegment& segment : m_Segments)
        glDeleteQueries(1, &segment.name);
    GLuint framebuffers[] = { m_BlitRead, m_BlitDraw };
    glDeleteFramebuffers(2, framebuffers);
    GLuint buffers[] = { m_StreamVertices, m_StreamIndices };
    glDeleteBuffers(2, buffers);
    glDeleteRenderbuffers(1, &m_ResolveBuffer);
    glDeleteSamplers(kMaxSamplers, m_Samplers);
    glDeleteVertexArrays(1, &m_Vao);
}

// Checking the current context first saves a call to SDL_GL_MakeCurrent on every entry.
bool CGlRenderer::MakeCurrent()
{
    if (SDL_GL_GetCurrentContext() == m_Context)
        return true;
    if (SDL_GL_MakeCurrent(m_pWindow, m_Context) != 0)
    {
        sys::LogError("Direct3D9::[Unable to make the OpenGL context current: %s]", SDL_GetError());
        return false;
    }
    return true;
}

bool CGlRenderer::Start(const D3DPRESENT_PARAMETERS& params, CSurface9* backBuffer, CSurface9* depth)
{
    return Resize(params, backBuffer, depth);
}

// Only IMMEDIATE turns off vsync; every other interval swaps once per refresh. The viewport and
// applied-state caches are invalidated, so the next draw sends them again.
bool CGlRenderer::Resize(const D3DPRESENT_PARAMETERS& params, CSurface9* backBuffer, CSurface9* depth)
{
    if (!MakeCurrent())
        return false;
    m_Params = params;
    m_pBackBuffer = backBuffer;
    SDL_GL_SetSwapInterval(params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    bool ok = EnsureSurface(backBuffer) && (!depth || EnsureSurface(depth));
    m_ViewportValid = false;
    m_AppliedValid = false;
    return ok;
}

// ---------------------------------------------------------------- freeing objects
void CGlRenderer::ForgetResource(CResourceCore* resource)
{
    // A query that is among those counting is closed out of the shared segment and dropped. If
    // other queries remain open, a new segment starts so they keep counting.
    if (QueryRecord(resource, false))
    {
        if (std::find(m_OpenQueries.begin(), m_OpenQueries.end(), resource) != m_OpenQueries.end())
            CloseSegment();
        DropQuery(resource);
        if (!m_OpenQueries.empty() && m_OpenSegment < 0 && MakeCurrent())
            OpenSegment();
    }
    if (resource == m_pBackBuffer)
        m_pBackBuffer = nullptr;
    if (m_InputDeclaration && static_cast<const CResourceCore*>(m_InputDeclaration) == resource)
        m_InputDeclaration = nullptr;
    // The second name is always a renderbuffer. Names are taken and zeroed on the resource before
    // deletion, so the resource never holds a freed name.
    EGlObjectKind kinds[2] = { static_cast<EGlObjectKind>(resource->m_GlKind),
                               resource->m_GlName2 ? kGlRenderbuffer : kGlNothing };
    GLuint names[2] = { resource->m_GlName, resource->m_GlName2 };
    resource->m_GlName = resource->m_GlName2 = 0;
    resource->m_GlKind = kGlNothing;
    for (int i = 0; i < 2; ++i)
    {
        if (!names[i] || kinds[i] == kGlNothing)
            continue;
        // Deletion happens now only on the context's thread with the context current. Otherwise it
        // is queued until FlushDeletes runs in Clear, Present or DeleteObjects.
        if (std::this_thread::get_id() == m_Thread && MakeCurrent())
            DeleteNow(kinds[i], names[i]);
        else
            m_PendingDeletes.push_back(PendingDelete{ kinds[i], names[i] });
    }
}

// GL may give a deleted name to a new object, so every mirror holding the name is cleared first.
// Otherwise a new texture or buffer with that name would be taken for already bound. ~0u matches
// no name, so it forces the next bind.
void CGlRenderer::DeleteNow(EGlObjectKind kind, GLuint name)
{
    switch (kind)
    {
    case kGlTexture:
        ForgetFramebuffersWith(name);
        for (int unit = 0; unit < kMaxSamplers; ++unit)
            if (m_BoundTextures[unit] == name)
                m_BoundTextures[unit] = 0;
        glDeleteTextures(1, &name);
        break;
    case kGlRenderbuffer:
        ForgetFramebuffersWith(name);
        glDeleteRenderbuffers(1, &name);
        break;
    case kGlBuffer:
        for (int stream = 0; stream < kMaxStreams; ++stream)
            if (m_InputBuffers[stream] == name)
                m_InputDeclaration = nullptr;
        if (m_BoundIndexBuffer == name)
            m_BoundIndexBuffer = ~0u;
        glDeleteBuffers(1, &name);
        break;
    case kGlQuery:
        glDeleteQueries(1, &name);
        break;
    case kGlProgram:
        // A new program may be given this name; the mirror must not take it for bound.
        if (m_BoundProgram == name)
        {
            glUseProgram(0);
            m_BoundProgram = 0;
        }
        glDeleteProgram(name);
        break;
    default:
        break;
    }
}

// This runs on the context's thread with the context current, which is where its callers call it.
void CGlRenderer::FlushDeletes()
{
    for (const PendingDelete& pending : m_PendingDeletes)
        DeleteNow(pending.kind, pending.name);
    m_PendingDeletes.clear();
}

// A framebuffer keeps a deleted texture or renderbuffer alive; drop every one that names it.
void CGlRenderer::ForgetFramebuffersWith(GLuint name)
{
    // An erased entry's index is not advanced, because the next framebuffer moves into it. If the
    // bound framebuffer is erased, its mirror becomes ~0u.
    auto names = [name](const FramebufferKey& key) {
        if (key.depth.name == name)
            return true;
        for (const Attachment& color : key.colors)
            if (color.name == name)
                return true;
        return false;
    };
    for (size_t i = 0; i < m_Framebuffers.size();)
    {
        if (names(m_Framebuffers[i].key))
        {
            if (m_BoundFramebuffer == m_Framebuffers[i].name)
                m_BoundFramebuffer = ~0u;
            glDeleteFramebuffers(1, &m_Framebuffers[i].name);
            m_Framebuffers.erase(m_Framebuffers.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
}

// ---------------------------------------------------------------- clears and fills
void CGlRenderer::Clear(const DeviceState& state, uint32_t count, const D3DRECT* rects, uint32_t flags,
                        D3DCOLOR color, float z, uint32_t stencil)
{
    // Pending deletes go before the targets are bound, so no framebuffer naming a freed object is
    // used.
    if (!MakeCurrent())
        return;
    FlushDeletes();
    if (!BindTargets(state))
        return;
    // A clear ignores the write masks but keeps to the viewport (and the scissor rect when it is on).
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // The scissor confines each glClear to its rectangle: the viewport, cut to the scissor rect
    // when the scissor test is on.
    glEnable(GL_SCISSOR_TEST);
    const D3DVIEWPORT9& vp = state.viewport;
    RECT area{ static_cast<int32_t>(vp.X), static_cast<int32_t>(vp.Y), static_cast<int32_t>(vp.X + vp.Width),
               static_cast<int32_t>(vp.Y + vp.Height) };
    if (state.renderStates[D3DRS_SCISSORTESTENABLE])
        area = RECT{ std::max(area.left, state.scissor.left), std::max(area.top, state.scissor.top),
                     std::min(area.right, state.scissor.right), std::min(area.bottom, state.scissor.bottom) };
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
    {
        // D3DCOLOR is ARGB: for example, 0x80FF0000 gives r 1, g 0, b 0 and a 128/255.
        glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    // Depth and stencil are cleared only when a depth-stencil surface is set, and stencil uses its
    // low 8 bits.
    if ((flags & D3DCLEAR_ZBUFFER) && state.depthStencil)
    {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_STENCIL) && state.depthStencil)
    {
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // A count of 0 clears the whole area once. Each given rectangle is cut to the area, and an
    // empty result is skipped.
    uint32_t pieces = count == 0 ? 1 : count;
    for (uint32_t i = 0; i < pieces; ++i)
    {
        RECT r = area;
        if (count > 0)
            r = RECT{ std::max(area.left, rects[i].x1), std::max(area.top, rects[i].y1),
                      std::min(area.right, rects[i].x2), std::min(area.bottom, rects[i].y2) };
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(mask);
    }
    // The write masks and scissor were changed above, so the cached render states are sent again
    // at the next draw.
    ForceRenderStates();
    MarkTargetsWritten(state);
}

void CGlRenderer::ColorFill(CSurface9* surface, const RECT& rect, D3DCOLOR color)
{
    // Offscreen plain surfaces are filled in CPU memory and marked dirty.
    if (surface->m_Kind == CSurface9::kOffscreenPlain)
    {
        CpuFill(surface, rect, color);
        surface->m_CpuDirty = true;
        return;
    }
    if (!MakeCurrent() || !BindSingleTarget(GL_DRAW_FRAMEBUFFER, m_BlitDraw, surface))
        return;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ForceRenderStates();
    // m_BlitDraw is now the bound framebuffer, so the mirror is reset to force the next draw to
    // rebind its targets.
    m_BoundFramebuffer = ~0u;
    NoteWritten(surface);
}

// ---------------------------------------------------------------- copies
bool CGlRenderer::StretchRect(CSurface9* source, const RECT& sourceRect, CSurface9* dest, const RECT& destRect,
                              D3DTEXTUREFILTERTYPE filter)
{
    // When both surfaces are offscreen plain, the copy stays in CPU memory.
    if (source->m_Kind == CSurface9::kOffscreenPlain && dest->m_Kind == CSurface9::kOffscreenPlain)
    {
        CpuCopy(source, sourceRect, dest, destRect);
        dest->m_CpuDirty = true;
        return true;
    }
    if (!MakeCurrent())
        return false;
    const FormatInfo* info = FindFormat(source->m_Format);
    // The blit mask follows the source format: depth, with stencil when the format has it, or
    // colour. GL allows only GL_NEAREST for depth blits.
    GLbitfield mask = info->depth ? GL_DEPTH_BUFFER_BIT | (info->stencil ? GL_STENCIL_BUFFER_BIT : 0)
                                  : GL_COLOR_BUFFER_BIT;
    GLenum glFilter = filter == D3DTEXF_NONE || filter == D3DTEXF_POINT || info->depth ? GL_NEAREST : GL_LINEAR;
    int32_t sw = sourceRect.right - sourceRect.left, sh = sourceRect.bottom - sourceRect.top;
    int32_t dw = destRect.right - destRect.left, dh = destRect.bottom - destRect.top;
    // GL resolves only between equal rectangles of one format; anything else goes through a resolve buffer.
    bool resolveFirst = source->m_Samples != D3DMULTISAMPLE_NONE &&
                        (sw != dw || sh != dh || sourceRect.left != destRect.left || sourceRect.top != destRect.top ||
                         source->m_Format != dest->m_Format);
    if (!BindSingleTarget(GL_READ_FRAMEBUFFER, m_BlitRead, source) ||
        !BindSingleTarget(GL_DRAW_FRAMEBUFFER, m_BlitDraw, dest))
        return false;
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    if (resolveFirst)
    {
        if (!ResolveSource(source))
            return false;
        // ResolveSource left the resolve buffer on m_BlitDraw, so the destination is attached
        // again.
        BindSingleTarget(GL_DRAW_FRAMEBUFFER, m_BlitDraw, dest);
    }
    const RECT& from = sourceRect;
    glBlitFramebuffer(from.left, from.top, from.right, from.bottom, destRect.left, destRect.top, destRect.right,
                      destRect.bottom, mask, glFilter);
    ForceRenderStates();
    m_BoundFramebuffer = ~0u;
    NoteWritten(dest);
    // GL errors from the blit, such as formats GL will not blit between, make this return false
    // after the state has been restored.
    GLenum error = glGetError();
    if (error != GL_NO_ERROR)
    {
        sys::LogError("Direct3D9::[StretchRect failed with GL error 0x%x]", error);
        return false;
    }
    return true;
}

// A multisampled source resolves at its own size into the resolve buffer,
// which is left attached for reading.
bool CGlRenderer::ResolveSource(CSurface9* source)
{
    // The resolve buffer is reallocated only when its size or format changes, so repeated resolves
    // of one 800×600 surface reuse it.
    const GlFormat* format = FindGlFormat(source->m_Format);
    if (!format || !BindSingleTarget(GL_READ_FRAMEBUFFER, m_BlitRead, source))
        return false;
    GLsizei w = static_cast<GLsizei>(source->m_Width), h = static_cast<GLsizei>(source->m_Height);
    if (!m_ResolveBuffer || m_ResolveWidth != w || m_ResolveHeight != h || m_ResolveFormat != source->m_Format)
    {
        if (!m_ResolveBuffer)
            glGenRenderbuffers(1, &m_ResolveBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_ResolveBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, format->internalFormat, w, h);
        m_ResolveWidth = w;
        m_ResolveHeight = h;
        m_ResolveFormat = source->m_Format;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_BlitDraw);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_ResolveBuffer);
    // The depth-stencil attachment is removed so the draw framebuffer holds only the resolve
    // buffer.
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Reattaching the colour attachment makes the caller's next blit read the resolved samples.
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_ResolveBuffer);
    return true;
}

void CGlRenderer::ReadBack(CSurface9* surface)
{
    const GlFormat* format = FindGlFormat(surface->m_Format);
    const FormatInfo* info = FindFormat(surface->m_Format);
    // Compressed formats are not read back, and nothing is read while the context cannot be made
    // current.
    if (!format || !info || info->compressed || !MakeCurrent())
        return;
    CTextureStore* store = surface->m_pContainer;
    if ((store && !store->m_pCore->m_GlName) || (!store && !surface->m_GlName))
        return;    // never reached the GPU: the texels are current
    if (!BindSingleTarget(GL_READ_FRAMEBUFFER, m_BlitRead, surface))
        return;
    // The whole surface is read in the format's layout; with a pack alignment of 1, the rows come
    // out tight.
    glReadPixels(0, 0, static_cast<GLsizei>(surface->m_Width), static_cast<GLsizei>(surface->m_Height), format->layout,
                 format->type, surface->Bits());
    // The X formats have no alpha to read: it reads as one.
    if (surface->m_Format == D3DFMT_X8R8G8B8 || surface->m_Format == D3DFMT_X8B8G8R8)
    {
        // In each 4-byte pixel, byte 3 is the X byte; it is set to 0xFF.
        uint8_t* bits = surface->Bits();
        for (size_t i = 3; i < surface->ByteSize(); i += 4)
            bits[i] = 0xFF;
    }
}

// ---------------------------------------------------------------- presentation
bool CGlRenderer::Present()
{
    // Pending deletes are flushed, and the buffers are swapped even when no back buffer is set.
    if (!MakeCurrent())
        return false;
    FlushDeletes();
    if (m_pBackBuffer)
    {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(m_pWindow, &width, &height);
        int32_t w = static_cast<int32_t>(m_pBackBuffer->m_Width), h = static_cast<int32_t>(m_pBackBuffer->m_Height);
        CSurface9* source = m_pBackBuffer;
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // For a multisampled back buffer, ResolveSource leaves the resolved colour on the read
        // framebuffer, so both branches end with the back buffer ready to read.
        if (source->m_Samples != D3DMULTISAMPLE_NONE)
        {
            // Resolve first: a multisampled blit cannot flip.
            if (!ResolveSource(source))
                return false;
        }
        else if (!BindSingleTarget(GL_READ_FRAMEBUFFER, m_BlitRead, source))
            return false;
        // Framebuffer 0 is the window. The destination's y runs from height to 0, so the blit
        // flips the image vertically and scales it to the drawable size; for example, 640×480
        // becomes 1280×960 with linear filtering.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        m_BoundFramebuffer = ~0u;
        ForceRenderStates();
    }
    SDL_GL_SwapWindow(m_pWindow);
    return true;
}

// ---------------------------------------------------------------- queries
CGlRenderer::OpenQuery* CGlRenderer::QueryRecord(const CResourceCore* query, bool make)
{
    // Records live in a vector, so a pointer returned here lasts only until the next record is
    // added.
    for (OpenQuery& record : m_Queries)
        if (record.query == query)
            return &record;
    if (!make)
        return nullptr;
    m_Queries.push_back(OpenQuery{ query, {} });
    return &m_Queries.back();
}

// The query's segments go back to the pool; it is open no more.
void CGlRenderer::DropQuery(const CResourceCore* query)
{
    // Each segment the query used loses one reference. A segment with no references can be reused
    // by OpenSegment.
    m_OpenQueries.erase(std::remove(m_OpenQueries.begin(), m_OpenQueries.end(), query), m_OpenQueries.end());
    for (size_t i = 0; i < m_Queries.size(); ++i)
    {
        if (m_Queries[i].query != query)
            continue;
        for (int segment : m_Queries[i].segments)
            --m_Segments[static_cast<size_t>(segment)].refs;
        m_Queries.erase(m_Queries.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

// Only one samples-passed query is active at a time, so all open occlusion queries share one
// segment. For example, A begins and gets segment 0; B begins and segment 1 counts for both; A
// ends and segment 2 counts for B alone. A then sums 0 and 1, and B sums 1 and 2.
void CGlRenderer::OpenSegment()
{
    int index = -1;
    for (size_t i = 0; i < m_Segments.size() && index < 0; ++i)
        if (m_Segments[i].refs == 0 && static_cast<int>(i) != m_OpenSegment)
            index = static_cast<int>(i);
    if (index < 0)
    {
        m_Segments.push_back(QuerySegment());
        index = static_cast<int>(m_Segments.size() - 1);
    }
    QuerySegment& segment = m_Segments[static_cast<size_t>(index)];
    if (!segment.name)
        glGenQueries(1, &segment.name);
    // A sample count of 0 means not known yet; TrackQuerySamples sets it at the first draw.
    segment.samples = 0;
    for (const CResourceCore* query : m_OpenQueries)
    {
        QueryRecord(query, true)->segments.push_back(index);
        ++segment.refs;
    }
    glBeginQuery(GL_SAMPLES_PASSED, segment.name);
    m_OpenSegment = index;
}

void CGlRenderer::CloseSegment()
{
    if (m_OpenSegment < 0)
        return;
    glEndQuery(GL_SAMPLES_PASSED);
    m_OpenSegment = -1;
}

// Called before each draw while a query is open: a segment counts one target's samples.
void CGlRenderer::TrackQuerySamples()
{
    // A negative value means the bound target's sample count is unknown, so it is read. A
    // non-multisampled target reports 0, which counts as 1.
    if (m_BoundSamples < 0)
    {
        glGetIntegerv(GL_SAMPLES, &m_BoundSamples);
        m_BoundSamples = std::max(1, m_BoundSamples);
    }
    QuerySegment& segment = m_Segments[static_cast<size_t>(m_OpenSegment)];
    if (segment.samples == 0)
        segment.samples = m_BoundSamples;
    else if (segment.samples != m_BoundSamples)
    {
        CloseSegment();
        OpenSegment();
        m_Segments[static_cast<size_t>(m_OpenSegment)].samples = m_BoundSamples;
    }
}

void CGlRenderer::BeginQuery(CQuery9* query)
{
    // Only occlusion queries are counted; other types are ignored.
    if (!MakeCurrent() || query->m_Type != D3DQUERYTYPE_OCCLUSION)
        return;
    CloseSegment();
    DropQuery(query);    // a query begun again starts from nothing
    m_OpenQueries.push_back(query);
    QueryRecord(query, true);
    OpenSegment();
}

void CGlRenderer::EndQuery(CQuery9* query)
{
    if (!MakeCurrent() || query->m_Type != D3DQUERYTYPE_OCCLUSION)
        return;
    auto open = std::find(m_OpenQueries.begin(), m_OpenQueries.end(), query);
    // Ending a query that is not open does nothing.
    if (open == m_OpenQueries.end())
        return;
    CloseSegment();
    m_OpenQueries.erase(open);
    if (!m_OpenQueries.empty())
        OpenSegment();
}

bool CGlRenderer::QueryResult(CQuery9* query, bool flush, uint64_t* result)
{
    *result = 0;
    const OpenQuery* record = QueryRecord(query, false);
    // A query that is not an occlusion query, or that has no record, reports 0 and counts as
    // ready.
    if (query->m_Type != D3DQUERYTYPE_OCCLUSION || !record || !MakeCurrent())
        return true;
    uint64_t pixels = 0;
    for (int index : record->segments)
    {
        const QuerySegment& segment = m_Segments[static_cast<size_t>(index)];
        GLuint available = 0;
        glGetQueryObjectuiv(segment.name, GL_QUERY_RESULT_AVAILABLE, &available);
        // One pending segment makes the whole result not ready. With `flush`, the queued commands
        // are submitted so the segment can complete.
        if (!available)
        {
            if (flush)
                glFlush();
            return false;
        }
        GLuint64 samples = 0;
        glGetQueryObjectui64v(segment.name, GL_QUERY_RESULT, &samples);
        // GL counts samples; the game counts pixels of the target it drew to.
        pixels += samples / static_cast<GLuint64>(std::max(1, segment.samples));
    }
    *result = pixels;
    return true;
}

// ---------------------------------------------------------------- caps and formats
void CGlRenderer::FillCaps(D3DCAPS9* caps) const
{
    FillCapsFrom(m_Caps, caps);
}

bool CGlRenderer::SupportsFormat(D3DFORMAT format, uint32_t usage, D3DRESOURCETYPE type) const
{
    // A format must have a GL mapping and also pass the capability check.
    return FindGlFormat(format) && FormatSupportedBy(m_Caps, format, usage, type);
}

// The free memory changes as textures come and go: asked each time.
uint32_t CGlRenderer::TextureMemory()
{
    // Fresh values are read into a copy, so m_Caps is unchanged. When the context cannot be made
    // current, the stored values are used.
    BackendCapabilities now = m_Caps;
    if (MakeCurrent())
        ReadGlCapabilities(&now);
    return AvailableTextureMemory(now);
}
