// GL objects behind the resources of the gl backend: texture formats,
// textures and their uploads, renderbuffers for standalone surfaces, buffers,
// and the framebuffers that bind targets.
#include "platform/d3d9/Formats9.h"
#include "platform/d3d9/GlFixedFunction.h"
#include "platform/d3d9/GlRenderer.h"
#include "platform/system/Log.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Swizzles; an all-zero swizzle leaves the texture's own channels.
    const GLint R = GL_RED, G = GL_GREEN, B = GL_BLUE, ONE = GL_ONE, ZERO = GL_ZERO;

    // 16-bit colour formats live in 8-bit-per-channel storage so that they can be
    // drawn into; GL converts on upload and read-back.
    const GlFormat kGlFormats[] = {
        { D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, { 0, 0, 0, 0 } },
        { D3DFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, { R, G, B, ONE } },
        { D3DFMT_A8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, { 0, 0, 0, 0 } },
        { D3DFMT_X8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, { R, G, B, ONE } },
        { D3DFMT_R5G6B5, GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, { 0, 0, 0, 0 } },
        { D3DFMT_X1R5G5B5, GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, { R, G, B, ONE } },
        { D3DFMT_A1R5G5B5, GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, { 0, 0, 0, 0 } },
        { D3DFMT_A4R4G4B4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, { 0, 0, 0, 0 } },
        { D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, { ZERO, ZERO, ZERO, R } },
        { D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, { R, R, R, ONE } },
        { D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, { R, R, R, G } },
        { D3DFMT_G16R16, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, { R, G, ONE, ONE } },
        { D3DFMT_A16B16G16R16, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, { 0, 0, 0, 0 } },
        { D3DFMT_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, { R, ONE, ONE, ONE } },
        { D3DFMT_G16R16F, GL_RG16F, GL_RG, GL_HALF_FLOAT, { R, G, ONE, ONE } },
        { D3DFMT_A16B16G16R16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, { 0, 0, 0, 0 } },
        { D3DFMT_R32F, GL_R32F, GL_RED, GL_FLOAT, { R, ONE, ONE, ONE } },
        { D3DFMT_G32R32F, GL_RG32F, GL_RG, GL_FLOAT, { R, G, ONE, ONE } },
        { D3DFMT_A32B32G32R32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, { 0, 0, 0, 0 } },
        { D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, { 0, 0, 0, 0 } },
        { D3DFMT_DXT2, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, { 0, 0, 0, 0 } },
        { D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, { 0, 0, 0, 0 } },
        { D3DFMT_DXT4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, { 0, 0, 0, 0 } },
        { D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, { 0, 0, 0, 0 } },
        { D3DFMT_D16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, { 0, 0, 0, 0 } },
        { D3DFMT_D16_LOCKABLE, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, { 0, 0, 0, 0 } },
        { D3DFMT_D24X8, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, { 0, 0, 0, 0 } },
        { D3DFMT_D24S8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, { 0, 0, 0, 0 } },
        { D3DFMT_D32, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, { 0, 0, 0, 0 } },
        { D3DFMT_D32F_LOCKABLE, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, { 0, 0, 0, 0 } },
    };

    // Uploads and texture creation bind on this unit, one past the kMaxSamplers units, so binding
    // a texture only to fill it never replaces a texture that a sampler unit holds.
    const GLenum kScratchUnit = GL_TEXTURE0 + kMaxSamplers;    // for uploads; never used to draw

    // The sRGB twin of a colour storage, or 0 when it has none. Texels are the
    // same bytes; only a sampler that decodes reads them differently.
    GLenum SrgbStorage(GLenum internalFormat, bool compressedSrgb)
    {
        // Only the 8-bit colour storages and the three S3TC storages have twins. For example,
        // D3DFMT_R5G6B5 maps to GL_RGB8 and then to GL_SRGB8. Float, 16-bit-per-channel, R8/RG8
        // and depth storages fall to default and stay linear. The compressed twins are given only
        // when the caller passes compressedSrgb true.
        switch (internalFormat)
        {
        case GL_RGBA8: return GL_SRGB8_ALPHA8;
        case GL_RGB8: return GL_SRGB8;
        case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT: return compressedSrgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT : 0;
        case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT: return compressedSrgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT : 0;
        case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT: return compressedSrgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT : 0;
        default: return 0;
        }
    }

    // For a six-face store, face 0..5 selects POSITIVE_X + face in GL's cube order, so face 2
    // gives POSITIVE_Y. Any other store uses GL_TEXTURE_2D and ignores face.
    GLenum LevelTarget(const CTextureStore* store, uint32_t face)
    {
        return store->m_Faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    }
}

// Linear scan in which the first row matching format wins. A format with no row yields nullptr,
// which every caller here treats as unsupported.
const GlFormat* FindGlFormat(D3DFORMAT format)
{
    for (const GlFormat& entry : kGlFormats)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

// Textures the game only samples are stored in sRGB form where the driver can
// skip the decode per sampler, so D3DSAMP_SRGBTEXTURE chooses at sampling time
// without a second copy. Targets stay linear: GL would encode what is drawn
// into them and decode what is blitted out of them.
GLenum CGlRenderer::StorageFormat(const CTextureStore* store, const GlFormat* format) const
{
    // Render-target and depth-stencil stores, or a context without m_SrgbDecode, keep the table's
    // storage. For example, an A8R8G8B8 texture that is only sampled becomes GL_SRGB8_ALPHA8,
    // while the same format as a render target stays GL_RGBA8.
    if (!m_SrgbDecode || (store->m_Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
        return format->internalFormat;
    GLenum srgb = SrgbStorage(format->internalFormat, m_SrgbCompressed);
    // A zero from SrgbStorage, as for GL_RG16F, means there is no twin, so the linear storage is
    // kept.
    return srgb ? srgb : format->internalFormat;
}

// True exactly when StorageFormat chose an sRGB twin for this store. A format with no GL row gives
// false rather than failing.
bool CGlRenderer::DecodesSrgb(const CTextureStore* store) const
{
    const GlFormat* format = FindGlFormat(store->m_Format);
    return format && StorageFormat(store, format) != format->internalFormat;
}

// Equal only when every one of the kMaxRenderTargets colour attachments and the depth attachment
// compare equal. FramebufferFor relies on this to reuse a cached framebuffer.
bool CGlRenderer::FramebufferKey::operator==(const FramebufferKey& other) const
{
    for (int i = 0; i < kMaxRenderTargets; ++i)
        if (!(colors[i] == other.colors[i]))
            return false;
    return depth == other.depth;
}

// ---------------------------------------------------------------- textures
bool CGlRenderer::EnsureTexture(CTextureStore* store)
{
    CResourceCore* core = store->m_pCore;
    const GlFormat* format = FindGlFormat(store->m_Format);
    const FormatInfo* info = FindFormat(store->m_Format);
    // With no GL row or no FormatInfo, nothing is created and the texture cannot be used.
    if (!format || !info)
        return false;
    GLenum bindTarget = store->m_Faces == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    // Selected before any bind, so the binds below disturb only the scratch unit.
    glActiveTexture(kScratchUnit);
    // The first call allocates every face and level. Later calls only rebind and then upload
    // whatever levels are dirty.
    if (!core->m_GlName)
    {
        glGenTextures(1, &core->m_GlName);
        core->m_GlKind = kGlTexture;
        glBindTexture(bindTarget, core->m_GlName);
        // An automatic-mipmap texture's lower levels exist in GL only; glGenerateMipmap makes them.
        GLint lastLevel = static_cast<GLint>(store->m_Levels - 1);
        // Each halving of the larger side adds one level. For example, a 256x64 store with
        // m_Levels 1 halves eight times (256 down to 2), giving lastLevel 8, a full chain down to
        // 1x1.
        if (store->m_AutoMips)
            for (uint32_t side = std::max(store->m_Width, store->m_Height); side > 1; side >>= 1)
                lastLevel += 1;
        // Caps the levels GL samples to those allocated below, or to the full chain for automatic
        // mips, so the texture is complete without levels that never exist.
        glTexParameteri(bindTarget, GL_TEXTURE_MAX_LEVEL, lastLevel);
        // Set at creation, so the mip chain counts as out of date from the start.
        store->m_MipsStale = true;
        // A nonzero first entry marks a real swizzle. For example, L8 stored as GL_R8 then samples
        // as R,R,R,1.
        if (format->swizzle[0])
            glTexParameteriv(bindTarget, GL_TEXTURE_SWIZZLE_RGBA, format->swizzle);
        // Compressed levels are created from a zero-filled buffer of each level's ByteSize, reused
        // across levels. Uncompressed levels pass nullptr and are filled only by an upload.
        std::vector<uint8_t> zeros;
        GLenum storage = StorageFormat(store, format);
        for (uint32_t face = 0; face < store->m_Faces; ++face)
        {
            for (uint32_t level = 0; level < store->m_Levels; ++level)
            {
                CSurface9* surface = store->Level(face, level);
                GLsizei w = static_cast<GLsizei>(surface->m_Width), h = static_cast<GLsizei>(surface->m_Height);
                if (info->compressed)
                {
                    zeros.assign(surface->ByteSize(), 0);
                    glCompressedTexImage2D(LevelTarget(store, face), static_cast<GLint>(level), storage, w, h, 0, static_cast<GLsizei>(zeros.size()), zeros.data());
                }
                else
                    glTexImage2D(LevelTarget(store, face), static_cast<GLint>(level),
                                 static_cast<GLint>(storage), w, h, 0, format->layout, format->type, nullptr);
                // Levels that already hold CPU texels are marked dirty, so the loop after creation
                // uploads them at once. Levels without bits stay clean.
                surface->m_CpuDirty = surface->HasBits();
            }
        }
    }
    else
        glBindTexture(bindTarget, core->m_GlName);
    // Runs on creation and on rebinding alike. Each dirty level is uploaded while the texture is
    // bound on the scratch unit, which UploadLevel requires.
    if (store->AnyCpuDirty())
        for (auto& level : store->m_Surfaces)
            if (level->m_CpuDirty)
                UploadLevel(store, level.get());
    return true;
}

// Replaces a whole level from its CPU copy at offset 0,0. The caller must already have the texture
// bound on the active unit, as EnsureTexture does.
void CGlRenderer::UploadLevel(CTextureStore* store, CSurface9* level)
{
    const GlFormat* format = FindGlFormat(store->m_Format);
    const FormatInfo* info = FindFormat(store->m_Format);
    GLenum target = LevelTarget(store, level->m_Face);
    GLsizei w = static_cast<GLsizei>(level->m_Width), h = static_cast<GLsizei>(level->m_Height);
    // A compressed sub-image must name the storage the level was created with, so StorageFormat is
    // recomputed. A DXT5 texture in its sRGB twin, for example, would not match the table's
    // internalFormat.
    if (info->compressed)
        glCompressedTexSubImage2D(target, static_cast<GLint>(level->m_Level), 0, 0, w, h, StorageFormat(store, format),
                                  static_cast<GLsizei>(level->ByteSize()), level->Bits());
    else
        glTexSubImage2D(target, static_cast<GLint>(level->m_Level), 0, 0, w, h, format->layout, format->type,
                        level->Bits());
    level->m_CpuDirty = false;
    // Any new level contents make generated mips out of date. CPU texels are then freed for
    // default-pool, uncompressed, unlocked levels, so those levels later upload only from new
    // bits.
    store->m_MipsStale = true;
    // Only the managed pool needs its texels beyond the upload (to survive a reset).
    if (store->m_Pool != D3DPOOL_MANAGED && store->m_Pool != D3DPOOL_SYSTEMMEM && !info->compressed &&
        !level->m_Locked)
        level->ReleaseBits();
}

// ---------------------------------------------------------------- standalone surfaces
bool CGlRenderer::EnsureSurface(CSurface9* surface)
{
    // A texture level is never created on its own; its whole container store is ensured, which
    // also uploads this level if it is dirty.
    if (surface->m_pContainer)
        return EnsureTexture(surface->m_pContainer);
    const GlFormat* format = FindGlFormat(surface->m_Format);
    if (!format)
    {
        sys::LogError("Direct3D9::[No GL storage for surface format %u]", surface->m_Format);
        return false;
    }
    GLsizei w = static_cast<GLsizei>(surface->m_Width), h = static_cast<GLsizei>(surface->m_Height);
    // Offscreen plain surfaces become single-level 2D textures. Every other standalone kind
    // becomes a renderbuffer.
    if (surface->m_Kind == CSurface9::kOffscreenPlain)
    {
        // Plain surfaces reach the GPU only as the source of a copy.
        glActiveTexture(kScratchUnit);
        // Creation uploads any CPU bits in the same call, which is why the dirty flag is cleared
        // even when no bits existed.
        if (!surface->m_GlName)
        {
            glGenTextures(1, &surface->m_GlName);
            surface->m_GlKind = kGlTexture;
            glBindTexture(GL_TEXTURE_2D, surface->m_GlName);
            // With only level 0 allocated, capping MAX_LEVEL at 0 keeps the texture complete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format->internalFormat), w, h, 0, format->layout,
                         format->type, surface->HasBits() ? surface->Bits() : nullptr);
            surface->m_CpuDirty = false;
        }
        else if (surface->m_CpuDirty)
        {
            // The texture is rebound on the scratch unit first because glTexSubImage2D writes to
            // whatever is bound there.
            glBindTexture(GL_TEXTURE_2D, surface->m_GlName);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, format->layout, format->type, surface->Bits());
            surface->m_CpuDirty = false;
        }
        return true;
    }
    // Renderbuffers take no CPU data, so once a name exists there is nothing more to do.
    if (surface->m_GlName)
        return true;
    glGenRenderbuffers(1, &surface->m_GlName);
    surface->m_GlKind = kGlRenderbuffer;
    glBindRenderbuffer(GL_RENDERBUFFER, surface->m_GlName);
    // A sample count of 0 or 1 gets ordinary storage; only counts above 1 request multisampling.
    if (surface->m_Samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(surface->m_Samples),
                                         format->internalFormat, w, h);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format->internalFormat, w, h);
    // A refused size, sample count or format is detected here and reported as failure.
    GLenum error = glGetError();
    if (error != GL_NO_ERROR)
    {
        sys::LogError("Direct3D9::[Surface %dx%d of format %u refused by GL (0x%x)]", w, h, surface->m_Format, error);
        return false;
    }
    return true;
}

// Describes where a surface's pixels live, without creating anything, so callers ensure the
// surface first. A texture level gives the container's name, face target and level. A standalone
// surface gives its own name and whether it is a renderbuffer. A null surface yields a default
// Attachment.
CGlRenderer::Attachment CGlRenderer::AttachmentOf(CSurface9* surface)
{
    Attachment attachment;
    if (!surface)
        return attachment;
    if (surface->m_pContainer)
    {
        attachment.name = surface->m_pContainer->m_pCore->m_GlName;
        attachment.target = LevelTarget(surface->m_pContainer, surface->m_Face);
        attachment.level = static_cast<GLint>(surface->m_Level);
        return attachment;
    }
    attachment.name = surface->m_GlName;
    attachment.renderbuffer = surface->m_GlKind == kGlRenderbuffer;
    // Standalone textures are single-level 2D, so the default level is kept.
    attachment.target = GL_TEXTURE_2D;
    return attachment;
}

// ---------------------------------------------------------------- framebuffers
void CGlRenderer::AttachTo(GLenum framebufferTarget, GLuint, GLenum point, const Attachment& attachment)
{
    // A zero name goes through glFramebufferRenderbuffer, which clears the attachment point
    // whatever was there before. Textures attach by face target and level.
    if (attachment.renderbuffer || attachment.name == 0)
        glFramebufferRenderbuffer(framebufferTarget, point, GL_RENDERBUFFER, attachment.name);
    else
        glFramebufferTexture2D(framebufferTarget, point, attachment.target, attachment.name, attachment.level);
}

// Framebuffers are cached by their full attachment set, and the least recently used one is evicted
// once kMaxFramebuffers are held.
GLuint CGlRenderer::FramebufferFor(const FramebufferKey& key)
{
    // The clock advances on hits and misses alike, so lastUse orders every request.
    ++m_FramebufferClock;
    for (Framebuffer& fb : m_Framebuffers)
        if (fb.key == key)
        {
            fb.lastUse = m_FramebufferClock;
            return fb.name;
        }
    if (m_Framebuffers.size() >= static_cast<size_t>(kMaxFramebuffers))
    {
        // min_element returns the first of any tied entries, so the oldest by clock goes.
        auto oldest = std::min_element(m_Framebuffers.begin(), m_Framebuffers.end(),
                                       [](const Framebuffer& a, const Framebuffer& b) { return a.lastUse < b.lastUse; });
        // The recorded binding is cleared so it never names a deleted framebuffer.
        if (m_BoundFramebuffer == oldest->name)
            m_BoundFramebuffer = ~0u;
        glDeleteFramebuffers(1, &oldest->name);
        m_Framebuffers.erase(oldest);
    }
    Framebuffer fb{ key, 0, m_FramebufferClock };
    glGenFramebuffers(1, &fb.name);
    glBindFramebuffer(GL_FRAMEBUFFER, fb.name);
    GLenum buffers[kMaxRenderTargets];
    GLsizei count = 0;
    // count ends one past the highest used slot, and gaps become GL_NONE. For example, colours in
    // slots 0 and 2 give {COLOR0, NONE, COLOR2, ...} with count 3.
    for (int i = 0; i < kMaxRenderTargets; ++i)
    {
        if (key.colors[i].name)
        {
            AttachTo(GL_FRAMEBUFFER, fb.name, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), key.colors[i]);
            count = i + 1;
        }
        buffers[i] = key.colors[i].name ? GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i) : GL_NONE;
    }
    // The sign of depth.level chooses the attachment point: negative means depth only, and the
    // level is clamped to 0 for the attach. For example, level -1 attaches at GL_DEPTH_ATTACHMENT,
    // level 0.
    if (key.depth.name)
        AttachTo(GL_FRAMEBUFFER, fb.name, key.depth.level < 0 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                 Attachment{ key.depth.name, key.depth.renderbuffer, key.depth.target, std::max(0, key.depth.level) });
    glDrawBuffers(count, buffers);
    // An incomplete framebuffer is logged but still cached and returned.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        sys::LogError("Direct3D9::[The render targets do not make a complete framebuffer (0x%x)]", status);
    m_Framebuffers.push_back(fb);
    return fb.name;
}

// Binds one surface alone to a copy framebuffer, colour or depth as its format says.
bool CGlRenderer::BindSingleTarget(GLenum framebufferTarget, GLuint framebuffer, CSurface9* surface)
{
    // The GL object must exist and hold current CPU data before it can be attached.
    if (!EnsureSurface(surface))
        return false;
    const FormatInfo* info = FindFormat(surface->m_Format);
    glBindFramebuffer(framebufferTarget, framebuffer);
    // Binding a draw or combined target changes the draw binding, so the cached record is cleared.
    // Read-only binds leave it alone.
    if (framebufferTarget != GL_READ_FRAMEBUFFER)
        m_BoundFramebuffer = ~0u;
    // Clears colour and both depth and stencil points, so nothing from an earlier copy through
    // this framebuffer remains next to the new surface.
    glFramebufferRenderbuffer(framebufferTarget, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(framebufferTarget, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    Attachment attachment = AttachmentOf(surface);
    // D24S8 goes to the depth-stencil point, D16 to the depth point, and colour formats to COLOR0.
    GLenum point = !info->depth ? GL_COLOR_ATTACHMENT0 : info->stencil ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                       : GL_DEPTH_ATTACHMENT;
    AttachTo(framebufferTarget, framebuffer, point, attachment);
    // A depth surface has no colour buffer, so reading or drawing colour is switched off.
    GLenum buffer = info->depth ? GL_NONE : GL_COLOR_ATTACHMENT0;
    if (framebufferTarget == GL_READ_FRAMEBUFFER)
        glReadBuffer(buffer);
    else
        glDrawBuffers(1, &buffer);
    GLenum status = glCheckFramebufferStatus(framebufferTarget);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        sys::LogError("Direct3D9::[A %s surface cannot be bound for copying (0x%x)]", info->name, status);
        return false;
    }
    return true;
}

// Marks the GPU copy as newer than the CPU copy. Only a write to level 0 makes the container's
// mips out of date.
void CGlRenderer::NoteWritten(CSurface9* surface)
{
    surface->m_GpuNewer = true;
    if (surface->m_pContainer && surface->m_Level == 0)
        surface->m_pContainer->m_MipsStale = true;
}

// Depth-stencil is flagged directly rather than through NoteWritten, so it never marks mips stale.
void CGlRenderer::MarkTargetsWritten(const DeviceState& state)
{
    for (CSurface9* target : state.renderTargets)
        if (target)
            NoteWritten(target);
    if (state.depthStencil)
        state.depthStencil->m_GpuNewer = true;
}

// ---------------------------------------------------------------- buffers
GLuint CGlRenderer::EnsureBuffer(CResourceCore* core, CBufferStore& store, GLenum target, bool dynamic)
{
    // The first call sends the whole byte array. Later calls send only [m_DirtyBegin, m_DirtyEnd),
    // and with an empty range they return without binding anything.
    if (!core->m_GlName)
    {
        glGenBuffers(1, &core->m_GlName);
        core->m_GlKind = kGlBuffer;
        glBindBuffer(target, core->m_GlName);
        glBufferData(target, static_cast<GLsizeiptr>(store.m_Bytes.size()), store.m_Bytes.data(),
                     dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        // Everything was just sent, so no range is left dirty.
        store.m_DirtyBegin = store.m_DirtyEnd = 0;
    }
    else if (store.m_DirtyEnd > store.m_DirtyBegin)
    {
        glBindBuffer(target, core->m_GlName);
        UploadRange(target, store, dynamic);
    }
    else
        return core->m_GlName;
    // After any upload, the lock history starts over: no discard pending, and no-overwrite assumed
    // until a later lock says otherwise.
    store.m_DiscardPending = false;
    store.m_OnlyNoOverwrite = true;
    // This call bound the buffer as the element array, so the record follows it.
    if (target == GL_ELEMENT_ARRAY_BUFFER)
        m_BoundIndexBuffer = core->m_GlName;
    return core->m_GlName;
}

// The dirty range of a bound buffer, as its locks allow: fresh storage after
// a discard, an unsynchronised write when only no-overwrite locks touched it,
// an ordinary (possibly waiting) upload otherwise.
void CGlRenderer::UploadRange(GLenum target, CBufferStore& store, bool dynamic)
{
    // The range is read before being reset. For example, dirty 64..192 gives begin 64 and bytes
    // 128.
    GLintptr begin = store.m_DirtyBegin;
    GLsizeiptr bytes = store.m_DirtyEnd - store.m_DirtyBegin;
    const uint8_t* data = store.m_Bytes.data() + begin;
    store.m_DirtyBegin = store.m_DirtyEnd = 0;
    // After a discard, the buffer gets fresh full-size storage before the range is written, so GL
    // need not wait for draws still reading the old storage.
    if (dynamic && store.m_DiscardPending)
    {
        glBufferData(target, static_cast<GLsizeiptr>(store.m_Bytes.size()), nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(target, begin, bytes, data);
        return;
    }
    if (dynamic && store.m_OnlyNoOverwrite)
    {
        // An unsynchronised map writes without waiting for the GPU. Invalidating just this range
        // lets GL drop the old bytes there.
        void* mapped = glMapBufferRange(target, begin, bytes,
                                        GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        if (mapped)
        {
            std::memcpy(mapped, data, static_cast<size_t>(bytes));
            // glUnmapBuffer returning false means the mapped contents were lost, so the range is
            // sent again plainly below.
            if (glUnmapBuffer(target))
                return;
        }
        sys::LogError("Direct3D9::[A no-overwrite buffer range could not be mapped; uploading it plainly]");
    }
    // The plain path, which GL may stall until pending draws release the buffer.
    glBufferSubData(target, begin, bytes, data);
}

// ---------------------------------------------------------------- effect programs
// Compiled at once, on the context's thread, so the effect can hand the
// compiler's text back to its creator.
bool CGlRenderer::BuildProgram(CEffectProgram9* program, std::string* errors)
{
    // Compiling needs a current context. Without one, the reason is appended to errors and nothing
    // is touched.
    if (!MakeCurrent())
    {
        *errors += "no OpenGL context";
        return false;
    }
    GLuint name = CompileGlProgram(program->vertexSource.c_str(), program->fragmentSource.c_str(),
                                   program->name.c_str(), errors);
    // A zero name is failure and leaves the program's previous GL state unchanged.
    if (!name)
        return false;
    program->glProgram = name;
    program->glLocations.clear();
    // glLocations runs parallel to uniforms by index. Names the linker dropped get -1, which GL
    // ignores when set.
    for (const EffectUniform& uniform : program->uniforms)
        program->glLocations.push_back(glGetUniformLocation(name, uniform.name.c_str()));
    program->glViewportLocation = glGetUniformLocation(name, "fx_Viewport");
    program->glRemapLocation = glGetUniformLocation(name, "fx_RemapDepth");
    program->glTransformLocation = glGetUniformLocation(name, "fx_WorldViewProj");
    program->glPretransformedLocation = glGetUniformLocation(name, "fx_Pretransformed");
    program->glPixelStateLocation = glGetUniformLocation(name, "fx_PixelState");
    // Clears the record of values already sent, so nothing sent to an earlier program counts for
    // this one.
    std::fill(std::begin(program->sentPixelState), std::end(program->sentPixelState), -1);
    program->glVersion = 0;
    program->sentPretransformed = -1;
    std::fill(std::begin(program->sentViewport), std::end(program->sentViewport), 0.0f);
    // glUniform1i writes to the current program, so the program is made current before the sampler
    // and remap values are set.
    glUseProgram(name);
    m_BoundProgram = name;
    for (const auto& sampler : program->samplers)
    {
        // Each sampler uniform is tied to its unit once, here. A name the linker removed gives -1
        // and is skipped.
        GLint location = glGetUniformLocation(name, sampler.first.c_str());
        if (location >= 0)
            glUniform1i(location, sampler.second);
    }
    if (program->glRemapLocation >= 0)
        glUniform1i(program->glRemapLocation, m_ClipControl ? 0 : 1);
    return true;
}

void CGlRenderer::ForgetProgram(CEffectProgram9* program)
{
    // The name is cleared before anything else, so the program never refers to a deleted or queued
    // object. A zero name means there is nothing to delete. Deletion happens now only on the
    // context's thread with the context current; otherwise it is queued in m_PendingDeletes.
    GLuint name = program->glProgram;
    program->glProgram = 0;
    if (!name)
        return;
    if (std::this_thread::get_id() == m_Thread && MakeCurrent())
        DeleteNow(kGlProgram, name);
    else
        m_PendingDeletes.push_back(PendingDelete{ kGlProgram, name });
}
