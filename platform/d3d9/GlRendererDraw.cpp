// Draws of the gl backend: targets, viewport, render and sampler states,
// textures and vertex input are brought up to date against the mirror of
// what GL holds, then one GL draw call is made.
#include "platform/d3d9/Formats9.h"
#include "platform/d3d9/GlFixedFunction.h"
#include "platform/d3d9/GlRenderer.h"
#include "platform/system/Log.h"

#include <algorithm>
#include <cstring>

namespace
{
    // D3DBLEND_ONE and any value this switch does not list become GL_ONE.
    GLenum BlendFactor(uint32_t blend)
    {
        switch (blend)
        {
        case D3DBLEND_ZERO:           return GL_ZERO;
        case D3DBLEND_SRCCOLOR:       return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR:    return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA:       return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA:    return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA:      return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA:   return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR:      return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR:   return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT:    return GL_SRC_ALPHA_SATURATE;
        case D3DBLEND_BLENDFACTOR:    return GL_CONSTANT_COLOR;
        case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
        default:                      return GL_ONE;
        }
    }

    // D3DBLENDOP_ADD and any value not listed become GL_FUNC_ADD.
    GLenum BlendOp(uint32_t op)
    {
        switch (op)
        {
        case D3DBLENDOP_SUBTRACT:    return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN:         return GL_MIN;
        case D3DBLENDOP_MAX:         return GL_MAX;
        default:                     return GL_FUNC_ADD;
        }
    }

    // The comparison values run in the same order as GL's.
    GLenum Compare(uint32_t cmp)
    {
        // GL's comparison enums are consecutive from GL_NEVER, so the offset from D3DCMP_NEVER
        // picks the match: D3DCMP_LESS, one past NEVER, gives GL_NEVER + 1, which is GL_LESS. A
        // value outside NEVER..ALWAYS, such as 0, compares as GL_ALWAYS.
        return cmp >= D3DCMP_NEVER && cmp <= D3DCMP_ALWAYS ? GL_NEVER + (cmp - D3DCMP_NEVER) : GL_ALWAYS;
    }

    // Direct3D's saturating INCRSAT and DECRSAT match GL's clamping GL_INCR and GL_DECR, while
    // Direct3D's wrapping INCR and DECR match the _WRAP forms; KEEP and any unlisted value keep
    // the stencil value.
    GLenum StencilOp(uint32_t op)
    {
        switch (op)
        {
        case D3DSTENCILOP_ZERO:    return GL_ZERO;
        case D3DSTENCILOP_REPLACE: return GL_REPLACE;
        case D3DSTENCILOP_INCRSAT: return GL_INCR;
        case D3DSTENCILOP_DECRSAT: return GL_DECR;
        case D3DSTENCILOP_INVERT:  return GL_INVERT;
        case D3DSTENCILOP_INCR:    return GL_INCR_WRAP;
        case D3DSTENCILOP_DECR:    return GL_DECR_WRAP;
        default:                   return GL_KEEP;
        }
    }

    // WRAP and any address mode not listed repeat.
    GLenum AddressMode(uint32_t mode)
    {
        switch (mode)
        {
        case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP:  return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        default:                 return GL_REPEAT;
        }
    }

    // TRIANGLELIST and any unlisted type draw as separate triangles.
    GLenum PrimitiveMode(D3DPRIMITIVETYPE type)
    {
        switch (type)
        {
        case D3DPT_POINTLIST:     return GL_POINTS;
        case D3DPT_LINELIST:      return GL_LINES;
        case D3DPT_LINESTRIP:     return GL_LINE_STRIP;
        case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN:   return GL_TRIANGLE_FAN;
        default:                  return GL_TRIANGLES;
        }
    }

    // Returns -1 for a usage or usage index that has no attribute location, and the caller then
    // skips that element. For example TEXCOORD index 3 lands at 4 + 3 = 7, COLOR index 2 gets -1,
    // and POSITIONT shares the position location.
    int AttributeFor(uint8_t usage, uint8_t index)
    {
        switch (usage)
        {
        case D3DDECLUSAGE_POSITION:
        case D3DDECLUSAGE_POSITIONT:    return index == 0 ? kAttribPosition : -1;
        case D3DDECLUSAGE_COLOR:        return index < 2 ? kAttribColor0 + index : -1;
        case D3DDECLUSAGE_NORMAL:       return index == 0 ? kAttribNormal : -1;
        case D3DDECLUSAGE_TEXCOORD:     return index < 8 ? kAttribTexCoord0 + index : -1;
        case D3DDECLUSAGE_BLENDWEIGHT:  return index == 0 ? kAttribBlendWeight : -1;
        case D3DDECLUSAGE_BLENDINDICES: return index == 0 ? kAttribBlendIndices : -1;
        case D3DDECLUSAGE_TANGENT:      return index == 0 ? kAttribTangent : -1;
        case D3DDECLUSAGE_BINORMAL:     return index == 0 ? kAttribBinormal : -1;
        default:                        return -1;
        }
    }

    // The size, component type and normalise flag that glVertexAttribPointer takes for one
    // declaration type.
    struct AttributeLayout
    {
        GLint     size;
        GLenum    type;
        GLboolean normalised;
    };

    // The table is indexed by the declaration type. An index past its end, or an entry whose size
    // is 0, has no GL layout, so false is returned and the element is never fed to GL.
    bool LayoutFor(uint8_t declType, AttributeLayout* layout)
    {
        // The GL_BGRA size makes GL read the four bytes in B, G, R, A order, so a colour stored
        // that way reaches the program as RGBA.
        static const AttributeLayout kLayouts[] = {
            { 1, GL_FLOAT, GL_FALSE },         { 2, GL_FLOAT, GL_FALSE },          { 3, GL_FLOAT, GL_FALSE },
            { 4, GL_FLOAT, GL_FALSE },         { GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE }, { 4, GL_UNSIGNED_BYTE, GL_FALSE },
            { 2, GL_SHORT, GL_FALSE },         { 4, GL_SHORT, GL_FALSE },          { 4, GL_UNSIGNED_BYTE, GL_TRUE },
            { 2, GL_SHORT, GL_TRUE },          { 4, GL_SHORT, GL_TRUE },           { 2, GL_UNSIGNED_SHORT, GL_TRUE },
            { 4, GL_UNSIGNED_SHORT, GL_TRUE }, { 0, 0, GL_FALSE },                 { 0, 0, GL_FALSE },
            { 2, GL_HALF_FLOAT, GL_FALSE },    { 4, GL_HALF_FLOAT, GL_FALSE },
        };
        if (declType >= sizeof kLayouts / sizeof kLayouts[0] || kLayouts[declType].size == 0)
            return false;
        *layout = kLayouts[declType];
        return true;
    }

    // Values an attribute reads when the vertices do not carry it: white diffuse, black specular.
    void SetAttributeDefault(GLuint location)
    {
        // Any attribute other than the diffuse colour reads as all zeros, except position, which
        // gets w = 1.
        if (location == kAttribColor0)
            glVertexAttrib4f(location, 1.0f, 1.0f, 1.0f, 1.0f);
        else
            glVertexAttrib4f(location, 0.0f, 0.0f, 0.0f, location == kAttribPosition ? 1.0f : 0.0f);
    }

    // A surface that lives inside a texture needs work when its container has no GL name yet or
    // has CPU-side changes not uploaded. A standalone surface needs work only until it has a GL
    // name.
    bool SurfaceNeedsWork(const CSurface9* surface)
    {
        if (surface->m_pContainer)
            return !surface->m_pContainer->m_pCore->m_GlName || surface->m_pContainer->AnyCpuDirty();
        return !surface->m_GlName;
    }

    // Float render and sampler states are stored as their bit pattern in a uint32_t; memcpy
    // reinterprets those bits without breaking aliasing rules. For example, 0x3F800000 gives 1.0f.
    float BitsToFloat(uint32_t bits)
    {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
}

// The public entry to the usage-to-location mapping, so the attribute locations are decided in one
// place.
int VertexAttributeFor(uint8_t usage, uint8_t usageIndex)
{
    return AttributeFor(usage, usageIndex);
}

// True only when LayoutFor has a GL layout for this declaration type.
bool VertexTypeSupported(uint8_t declType)
{
    AttributeLayout layout;
    return LayoutFor(declType, &layout);
}

// The steps run in a fixed order, and every one compares against the mirror of GL state first.
// When the context cannot be made current, the targets cannot be made, the vertex input fails, or
// the fixed-function program cannot be prepared, the draw is dropped without drawing.
void CGlRenderer::Draw(const DeviceState& state, const DrawCall& call)
{
    if (!MakeCurrent())
        return;
    // Names released on other threads since the last call are freed before this draw binds
    // anything.
    FlushDeletes();
    if (!BindTargets(state))
        return;
    ApplyViewport(state);
    ApplyRenderStates(state);
    ApplyTextures(state);
    ApplySamplers(state);
    GLint first = 0;
    if (!ApplyVertexInput(state, call, &first))
        return;
    // Runs after BindTargets, which resets m_BoundSamples to -1 on a framebuffer change, so the
    // open query segment learns the sample count of the target this draw actually writes.
    if (m_OpenSegment >= 0)
        TrackQuerySamples();
    // A built effect program takes the draw. Otherwise the fixed-function path builds or picks a
    // program from the stage textures and the declaration.
    if (state.program && state.program->glProgram)
        PrepareEffect(state);
    else
    {
        // A stage counts as 2D-textured only when it has a texture with one face; a cube texture
        // or an empty stage counts as false.
        bool texture2D[kFixedStages];
        for (int s = 0; s < kFixedStages; ++s)
        {
            CTextureStore* store = TextureStoreOf(state.textures[s]);
            texture2D[s] = store && store->m_Faces == 1;
        }
        // The fixed-function path uses vertex colour only when the declaration carries COLOR with
        // usage index 0.
        bool vertexColor = false;
        for (const D3DVERTEXELEMENT9& e : state.declaration->m_Elements)
            vertexColor = vertexColor || (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 0);
        // Prepare updates m_BoundProgram through the pointer, so the mirror of the current program
        // stays right.
        if (!m_pFixed->Prepare(state, state.declaration->m_Pretransformed, vertexColor, texture2D, &m_BoundProgram))
            return;
    }

    GLenum mode = PrimitiveMode(call.type);
    // call.vertexCount is the count handed to GL on both paths.
    GLsizei count = static_cast<GLsizei>(call.vertexCount);
    // first is where the uploaded user vertices start in the stream buffer, and 0 for stream
    // sources; startVertex is added on top.
    if (!call.indexed)
        glDrawArrays(mode, first + static_cast<GLint>(call.startVertex), count);
    else
    {
        bool userIndices = call.userIndices != nullptr;
        D3DFORMAT format = userIndices ? call.userIndexFormat : state.indices->m_Format;
        // Only D3DFMT_INDEX32 reads 4-byte indices; any other format reads 2-byte indices.
        size_t indexSize = format == D3DFMT_INDEX32 ? 4 : 2;
        GLenum type = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        // The byte offset into the index buffer: for example, startIndex 30 with 16-bit indices
        // gives byte 60.
        GLintptr offset = static_cast<GLintptr>(call.startIndex * indexSize);
        // User-memory indices are appended to the stream index buffer, and the offset becomes
        // wherever the upload landed, aligned to the index size.
        if (userIndices)
        {
            // The mirror is updated here so that a later stream draw sees that its own index
            // buffer is no longer bound and binds it again.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_StreamIndices);
            m_BoundIndexBuffer = m_StreamIndices;
            offset = StreamUpload(m_StreamIndices, &m_StreamIndexHead, call.userIndices, call.vertexCount * indexSize,
                                  indexSize);
            // A negative offset means the indices did not fit in the stream buffer, so the draw is
            // dropped.
            if (offset < 0)
                return;
        }
        // User vertices begin at vertex first in the stream buffer, so user indices are shifted by
        // it: with first 100, index 0 reads vertex 100.
        GLint baseVertex = userIndices ? first : call.baseVertex;
        const void* indices = reinterpret_cast<const void*>(offset);
        // Only a count above 1 uses the instanced call; 0 or 1 draws once.
        if (call.instances > 1)
            glDrawElementsInstancedBaseVertex(mode, count, type, indices, static_cast<GLsizei>(call.instances),
                                              baseVertex);
        else
            glDrawElementsBaseVertex(mode, count, type, indices, baseVertex);
    }
    // Marks the bound targets as newer on the GPU, which also leaves the mips of an auto-mip
    // texture stale for ApplyTextures to rebuild.
    MarkTargetsWritten(state);
}

// ---------------------------------------------------------------- effect programs
// The effect's program with its committed values; the built-in uniforms
// (viewport for the half-pixel rule, the fixed transforms of a pass without a
// vertex stage) are sent only when they differ from what the program holds.
void CGlRenderer::PrepareEffect(const DeviceState& state)
{
    // Uniform values belong to the GL program object, so each program keeps its own record of what
    // was sent, and switching programs does not force a resend.
    CEffectProgram9* program = state.program;
    if (m_BoundProgram != program->glProgram)
    {
        glUseProgram(program->glProgram);
        m_BoundProgram = program->glProgram;
    }
    const D3DVIEWPORT9& vp = state.viewport;
    // A zero width or height is sent as 1, so the viewport value never carries a zero size.
    float viewport[4] = { static_cast<float>(vp.X), static_cast<float>(vp.Y), static_cast<float>(vp.Width ? vp.Width : 1),
                          static_cast<float>(vp.Height ? vp.Height : 1) };
    // A location of -1 means the program has no such uniform, and nothing is sent.
    if (program->glViewportLocation >= 0 && std::memcmp(viewport, program->sentViewport, sizeof viewport) != 0)
    {
        glUniform4fv(program->glViewportLocation, 1, viewport);
        std::memcpy(program->sentViewport, viewport, sizeof viewport);
    }
    // A pass without its own vertex stage gets the built-in vertex stage, which needs the
    // pretransformed flag and the combined transform.
    if (program->builtinVertex)
    {
        int32_t pretransformed = state.declaration->m_Pretransformed ? 1 : 0;
        if (program->glPretransformedLocation >= 0 && pretransformed != program->sentPretransformed)
        {
            glUniform1i(program->glPretransformedLocation, pretransformed);
            program->sentPretransformed = pretransformed;
        }
        // Multiplied in Direct3D's row-vector order, world then view then projection, and sent
        // without transposing.
        D3DMATRIX wvp = state.transforms[kWorldSlot] * state.transforms[kViewSlot] * state.transforms[kProjectionSlot];
        // Pretransformed vertices are already in screen space, so the transform is neither
        // compared nor sent.
        if (!pretransformed && program->glTransformLocation >= 0 &&
            std::memcmp(wvp.m, program->sentTransform, sizeof program->sentTransform) != 0)
        {
            glUniformMatrix4fv(program->glTransformLocation, 1, GL_FALSE, &wvp.m[0][0]);
            std::memcpy(program->sentTransform, wvp.m, sizeof program->sentTransform);
        }
    }
    // Alpha testing is folded into its comparison: with the test off, the function sent is ALWAYS,
    // so every pixel passes. The reference keeps its low byte, for example ALPHAREF 0x180 sends
    // 0x80. The third value is the sRGB-write flag, and the fourth is always 0.
    const uint32_t* rs = state.renderStates;
    int32_t pixelState[4] = { rs[D3DRS_ALPHATESTENABLE] ? static_cast<int32_t>(rs[D3DRS_ALPHAFUNC])
                                                         : static_cast<int32_t>(D3DCMP_ALWAYS),
                              static_cast<int32_t>(rs[D3DRS_ALPHAREF] & 0xFF), rs[D3DRS_SRGBWRITEENABLE] ? 1 : 0, 0 };
    if (program->glPixelStateLocation >= 0 &&
        std::memcmp(pixelState, program->sentPixelState, sizeof pixelState) != 0)
    {
        glUniform4iv(program->glPixelStateLocation, 1, pixelState);
        std::memcpy(program->sentPixelState, pixelState, sizeof pixelState);
    }
    // Effect values are uploaded only when their version has moved past the one this program last
    // received.
    if (program->values && program->glVersion != program->values->version)
        UploadEffectValues(program);
}

void CGlRenderer::UploadEffectValues(CEffectProgram9* program)
{
    // words holds every uniform's packed data, and changed[i] is the version at which uniform i
    // last changed. A uniform is skipped when it is absent from the program or not newer than
    // glVersion; uniforms beyond the end of changed are always sent.
    const std::vector<uint32_t>& words = program->values->words;
    const std::vector<uint64_t>& changed = program->values->changed;
    for (size_t i = 0; i < program->uniforms.size(); ++i)
    {
        GLint location = program->glLocations[i];
        if (location < 0 || (i < changed.size() && changed[i] <= program->glVersion))
            continue;
        const EffectUniform& u = program->uniforms[i];
        // The same words are viewed as floats or as integers, depending on the uniform's kind.
        const float* f = reinterpret_cast<const float*>(words.data() + u.offset);
        const GLint* n = reinterpret_cast<const GLint*>(words.data() + u.offset);
        GLsizei count = static_cast<GLsizei>(u.count);
        // Matrices are always sent as 4x4, count of them, as stored and without transposing.
        if (u.kind == kUniformMatrix)
            glUniformMatrix4fv(location, count, GL_FALSE, f);
        else if (u.kind == kUniformFloat)
        {
            // columns picks the vector width; any value other than 1, 2 or 3 is sent as four-wide.
            if (u.columns == 1) glUniform1fv(location, count, f);
            else if (u.columns == 2) glUniform2fv(location, count, f);
            else if (u.columns == 3) glUniform3fv(location, count, f);
            else glUniform4fv(location, count, f);
        }
        else
        {
            if (u.columns == 1) glUniform1iv(location, count, n);
            else if (u.columns == 2) glUniform2iv(location, count, n);
            else if (u.columns == 3) glUniform3iv(location, count, n);
            else glUniform4iv(location, count, n);
        }
    }
    // Recording the version makes the next PrepareEffect skip the upload until the values change
    // again.
    program->glVersion = program->values->version;
}

// ---------------------------------------------------------------- targets and viewport
bool CGlRenderer::BindTargets(const DeviceState& state)
{
    // The key names every attachment by its GL name, so two target sets with the same surfaces
    // share one cached framebuffer. A surface that cannot be made fails the bind, and the draw
    // with it.
    FramebufferKey key;
    for (int i = 0; i < kMaxRenderTargets; ++i)
    {
        CSurface9* target = state.renderTargets[i];
        // An empty slot keeps the default Attachment, with name 0.
        if (!target)
            continue;
        if (SurfaceNeedsWork(target) && !EnsureSurface(target))
            return false;
        key.colors[i] = AttachmentOf(target);
    }
    if (CSurface9* depth = state.depthStencil)
    {
        if (SurfaceNeedsWork(depth) && !EnsureSurface(depth))
            return false;
        key.depth = AttachmentOf(depth);
        // A level of -1 marks a depth format without stencil (attached at the depth point only).
        if (!FindFormat(depth->m_Format)->stencil)
            key.depth.level = -1;
    }
    // ~0u means no framebuffer has been bound yet, which forces the first bind even when the key
    // matches the zeroed mirror.
    if (m_BoundFramebuffer != ~0u && key == m_BoundKey)
        return true;
    // Returns a cached framebuffer for this key, or one made for it.
    GLuint framebuffer = FramebufferFor(key);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The new target may have a different sample count, so the value is marked unknown for
    // TrackQuerySamples.
    m_BoundSamples = -1;
    m_BoundKey = key;
    m_BoundFramebuffer = framebuffer;
    return true;
}

// The game's viewport numbers go to GL unchanged, and the mirror skips repeats by comparing raw
// bytes.
void CGlRenderer::ApplyViewport(const DeviceState& state)
{
    const D3DVIEWPORT9& vp = state.viewport;
    if (m_ViewportValid && std::memcmp(&vp, &m_Viewport, sizeof vp) == 0)
        return;
    glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
               static_cast<GLsizei>(vp.Height));
    glDepthRange(vp.MinZ, vp.MaxZ);
    m_Viewport = vp;
    m_ViewportValid = true;
}

// ---------------------------------------------------------------- render states
void CGlRenderer::ForceRenderStates()
{
    // Clearing the valid flag makes every group in the next ApplyRenderStates count as changed, so
    // all of GL's render state is sent again.
    m_AppliedValid = false;
}

// While the mirror is invalid, changed returns true for every group, so each Apply call runs. Each
// group runs only when one of its states differs from the last applied values.
void CGlRenderer::ApplyRenderStates(const DeviceState& state)
{
    const uint32_t* rs = state.renderStates;
    bool hasDepth = state.depthStencil != nullptr;
    auto changed = [&](std::initializer_list<uint32_t> states) {
        if (!m_AppliedValid)
            return true;
        for (uint32_t s : states)
            if (rs[s] != m_Applied[s])
                return true;
        return false;
    };
    // Blending is switched on and off far more often than its factors change; each part goes alone.
    if (changed({ D3DRS_ALPHABLENDENABLE }) && rs[D3DRS_ALPHABLENDENABLE])
        glEnable(GL_BLEND);
    else if (changed({ D3DRS_ALPHABLENDENABLE }))
        glDisable(GL_BLEND);
    // Factors, operations and the blend colour are resent together whenever any one of them
    // changes.
    if (changed({ D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP, D3DRS_SEPARATEALPHABLENDENABLE,
                  D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA, D3DRS_BLENDOPALPHA, D3DRS_BLENDFACTOR }))
        ApplyBlendFunction(rs);
    if (changed({ D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2,
                  D3DRS_COLORWRITEENABLE3 }))
        ApplyColorWrite(rs);
    // Whether a depth surface is bound is part of this group, because without one the depth test,
    // depth writes and stencil are all switched off.
    if (changed({ D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ZFUNC, D3DRS_STENCILENABLE, D3DRS_STENCILFAIL,
                  D3DRS_STENCILZFAIL, D3DRS_STENCILPASS, D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILMASK,
                  D3DRS_STENCILWRITEMASK, D3DRS_TWOSIDEDSTENCILMODE, D3DRS_CCW_STENCILFAIL, D3DRS_CCW_STENCILZFAIL,
                  D3DRS_CCW_STENCILPASS, D3DRS_CCW_STENCILFUNC }) ||
        hasDepth != m_AppliedHasDepth)
        ApplyDepthStencil(rs, hasDepth);
    // With the scissor test on, a changed rectangle alone also reruns the raster group. The
    // rectangle is compared only while the test is on.
    if (changed({ D3DRS_CULLMODE, D3DRS_FILLMODE, D3DRS_SCISSORTESTENABLE, D3DRS_DEPTHBIAS,
                  D3DRS_SLOPESCALEDEPTHBIAS, D3DRS_MULTISAMPLEANTIALIAS, D3DRS_POINTSIZE }) ||
        (rs[D3DRS_SCISSORTESTENABLE] && std::memcmp(&state.scissor, &m_AppliedScissor, sizeof(RECT)) != 0))
    {
        ApplyRasterState(rs);
        // The rectangle keeps the game's numbers, because storage is top row first: {10, 20, 110,
        // 70} becomes x 10, y 20, width 100, height 50.
        const RECT& r = state.scissor;
        if (rs[D3DRS_SCISSORTESTENABLE])
            glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        // Recorded even when the test is off, so switching it back on with the same rectangle is
        // caught by the CULLMODE group rather than by the rectangle comparison.
        m_AppliedScissor = r;
    }
    // The whole state array is copied, including states no group reads.
    std::memcpy(m_Applied, rs, sizeof m_Applied);
    m_AppliedHasDepth = hasDepth;
    m_AppliedValid = true;
}

// The factors and operations are kept in GL whether blending is on or not.
void CGlRenderer::ApplyBlendFunction(const uint32_t* rs)
{
    // With separate alpha blending off, alpha uses the colour factors and operation.
    bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
    glBlendFuncSeparate(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]),
                        BlendFactor(separate ? rs[D3DRS_SRCBLENDALPHA] : rs[D3DRS_SRCBLEND]),
                        BlendFactor(separate ? rs[D3DRS_DESTBLENDALPHA] : rs[D3DRS_DESTBLEND]));
    glBlendEquationSeparate(BlendOp(rs[D3DRS_BLENDOP]), BlendOp(separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP]));
    // D3DCOLOR is ARGB, so 0x80FF0000 becomes red 1, green 0, blue 0, alpha 128/255.
    D3DCOLOR f = rs[D3DRS_BLENDFACTOR];
    glBlendColor(static_cast<float>((f >> 16) & 0xFF) / 255.0f, static_cast<float>((f >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(f & 0xFF) / 255.0f, static_cast<float>(f >> 24) / 255.0f);
}

void CGlRenderer::ApplyColorWrite(const uint32_t* rs)
{
    const uint32_t masks[kMaxRenderTargets] = { rs[D3DRS_COLORWRITEENABLE], rs[D3DRS_COLORWRITEENABLE1],
                                                rs[D3DRS_COLORWRITEENABLE2], rs[D3DRS_COLORWRITEENABLE3] };
    // Each draw buffer takes the mask of its own render target index.
    for (GLuint i = 0; i < kMaxRenderTargets; ++i)
        glColorMaski(i, (masks[i] & D3DCOLORWRITEENABLE_RED) != 0, (masks[i] & D3DCOLORWRITEENABLE_GREEN) != 0,
                     (masks[i] & D3DCOLORWRITEENABLE_BLUE) != 0, (masks[i] & D3DCOLORWRITEENABLE_ALPHA) != 0);
}

void CGlRenderer::ApplyDepthStencil(const uint32_t* rs, bool hasDepth)
{
    // The depth test is on only when a depth surface is bound and ZENABLE is nonzero.
    if (hasDepth && rs[D3DRS_ZENABLE])
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(Compare(rs[D3DRS_ZFUNC]));
    }
    else
        glDisable(GL_DEPTH_TEST);
    // Depth writes need a depth surface, the test on, and ZWRITEENABLE.
    glDepthMask(hasDepth && rs[D3DRS_ZENABLE] && rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    // Without a depth surface there is no stencil to test, whatever STENCILENABLE says.
    if (!hasDepth || !rs[D3DRS_STENCILENABLE])
    {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    // D3D's clockwise faces are GL's front faces here (the y flip turns the winding).
    bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    // Only the low 8 bits of the reference are used, so 0x1FF becomes 0xFF.
    GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
    glStencilFuncSeparate(GL_FRONT, Compare(rs[D3DRS_STENCILFUNC]), ref, rs[D3DRS_STENCILMASK]);
    glStencilOpSeparate(GL_FRONT, StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                        StencilOp(rs[D3DRS_STENCILPASS]));
    glStencilFuncSeparate(GL_BACK, Compare(rs[twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]), ref,
                          rs[D3DRS_STENCILMASK]);
    glStencilOpSeparate(GL_BACK, StencilOp(rs[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                        StencilOp(rs[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                        StencilOp(rs[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
    // One write mask covers both faces.
    glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
}

void CGlRenderer::ApplyRasterState(const uint32_t* rs)
{
    // Direct3D's clockwise faces are GL's front faces here, so D3DCULL_CW culls GL_FRONT. CCW and
    // any other value cull GL_BACK.
    switch (rs[D3DRS_CULLMODE])
    {
    case D3DCULL_NONE:
        glDisable(GL_CULL_FACE);
        break;
    case D3DCULL_CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    default:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    }
    // WIREFRAME draws lines and POINT draws points; any other fill mode is solid.
    GLenum fill = rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE : rs[D3DRS_FILLMODE] == D3DFILL_POINT ? GL_POINT
                                                                                                        : GL_FILL;
    glPolygonMode(GL_FRONT_AND_BACK, fill);
    if (rs[D3DRS_SCISSORTESTENABLE])
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
    // Both biases are floats stored as bits in the state array.
    float bias = BitsToFloat(rs[D3DRS_DEPTHBIAS]), slope = BitsToFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    if (bias != 0.0f || slope != 0.0f)
    {
        // D3D's bias is in depth units; GL's counts the smallest step of a 24-bit buffer.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        // The slope factor goes through as is, and the bias is scaled by 2^24: a bias of 0.0001
        // becomes about 1677.7 units.
        glPolygonOffset(slope, bias * 16777216.0f);
    }
    else
    {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    if (rs[D3DRS_MULTISAMPLEANTIALIAS])
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    // Point size is never below 1, so a size of 0 draws 1-pixel points.
    glPointSize(std::max(1.0f, BitsToFloat(rs[D3DRS_POINTSIZE])));
}

// ---------------------------------------------------------------- textures and samplers
void CGlRenderer::ApplyTextures(const DeviceState& state)
{
    // A texture whose GL storage cannot be made leaves its unit bound to nothing.
    for (int unit = 0; unit < kMaxSamplers; ++unit)
    {
        CTextureStore* store = TextureStoreOf(state.textures[unit]);
        if (store && (!store->m_pCore->m_GlName || store->AnyCpuDirty()) && !EnsureTexture(store))
            store = nullptr;
        GLuint name = store ? store->m_pCore->m_GlName : 0;
        GLenum target = store && store->m_Faces == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        // The texture's LOD differs from the base level last set on its GL texture.
        bool lodChanged = store && store->m_Lod != store->m_GlLod;
        // Only auto-mip textures whose top level was written after their mips were built are
        // regenerated, once, at the next draw that binds them.
        bool rebuildMips = name && store->m_AutoMips && store->m_MipsStale;
        // The target matters only when a texture is bound; an empty unit stays as it is.
        if (name == m_BoundTextures[unit] && (target == m_BoundTargets[unit] || !name) && !lodChanged && !rebuildMips)
            continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        // Switching a unit between 2D and cube unbinds the old target, so the unit does not keep a
        // texture on the target it no longer uses.
        if (m_BoundTargets[unit] && m_BoundTargets[unit] != target)
            glBindTexture(m_BoundTargets[unit], 0);
        glBindTexture(target, name);
        if (rebuildMips)
        {
            glGenerateMipmap(target);
            store->m_MipsStale = false;
        }
        if (lodChanged)
        {
            // The LOD becomes the largest level GL reads: LOD 2 makes level 2 the base.
            glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(store->m_Lod));
            store->m_GlLod = store->m_Lod;
        }
        m_BoundTextures[unit] = name;
        m_BoundTargets[unit] = target;
    }
}

// Units without a texture are skipped and keep their old mirror. A set unit is resent in full when
// any of its sampler states differs.
void CGlRenderer::ApplySamplers(const DeviceState& state)
{
    for (int unit = 0; unit < kMaxSamplers; ++unit)
    {
        if (!state.textures[unit])
            continue;
        const uint32_t* ss = state.samplerStates[unit];
        if (m_SamplersValid[unit] && std::memcmp(ss, m_AppliedSamplers[unit], sizeof m_AppliedSamplers[unit]) == 0)
            continue;
        GLuint sampler = m_Samplers[unit];
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(ss[D3DSAMP_ADDRESSU])));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(ss[D3DSAMP_ADDRESSV])));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(AddressMode(ss[D3DSAMP_ADDRESSW])));
        // LINEAR and every filter above it, anisotropic included, minify linearly. MIPFILTER NONE
        // leaves a filter that reads no mip chain. For example, MINFILTER LINEAR with MIPFILTER
        // POINT gives GL_LINEAR_MIPMAP_NEAREST.
        bool linearMin = ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
        GLint minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
        if (ss[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
            minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (ss[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR)
            minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        // The border colour is ARGB, taken apart as in ApplyBlendFunction.
        D3DCOLOR b = ss[D3DSAMP_BORDERCOLOR];
        float border[4] = { static_cast<float>((b >> 16) & 0xFF) / 255.0f, static_cast<float>((b >> 8) & 0xFF) / 255.0f,
                            static_cast<float>(b & 0xFF) / 255.0f, static_cast<float>(b >> 24) / 255.0f };
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsToFloat(ss[D3DSAMP_MIPMAPLODBIAS]));
        // MAXMIPLEVEL names the most detailed level to use, which is GL's minimum LOD: a value of
        // 2 keeps levels 0 and 1 from being read.
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[D3DSAMP_MAXMIPLEVEL]));
        // Without the anisotropic-filter extension, m_MaxAnisotropy stays 1 and the parameter is
        // never set.
        if (m_MaxAnisotropy > 1.0f)
        {
            // As in Direct3D, the anisotropy applies only under the anisotropic minification filter.
            float anisotropy = ss[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC
                                   ? std::clamp(static_cast<float>(ss[D3DSAMP_MAXANISOTROPY]), 1.0f, m_MaxAnisotropy)
                                   : 1.0f;
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        }
        if (m_SrgbDecode)
            glSamplerParameteri(sampler, GL_TEXTURE_SRGB_DECODE_EXT,
                                ss[D3DSAMP_SRGBTEXTURE] ? GL_DECODE_EXT : GL_SKIP_DECODE_EXT);
        // Reached only when this unit's sampler states changed, so the check is not made at every
        // draw.
        if (ss[D3DSAMP_SRGBTEXTURE])
            NoteUndecodedSrgb(TextureStoreOf(state.textures[unit]));
        std::memcpy(m_AppliedSamplers[unit], ss, sizeof m_AppliedSamplers[unit]);
        m_SamplersValid[unit] = true;
    }
}

// A texture whose storage has no sRGB form (a target, a float or 16-bit
// format) or a driver without the decode switch reads as stored; say so once.
// Checked when the sampler's states change, not at every draw.
void CGlRenderer::NoteUndecodedSrgb(const CTextureStore* store)
{
    // Logged at most once per renderer. A null store or a texture that can be decoded logs
    // nothing.
    if (m_SrgbRefusalLogged || !store || DecodesSrgb(store))
        return;
    sys::LogError("Direct3D9::[sRGB texture read of a %ux%u texture (format %u, usage 0x%x) is not decoded]",
                  store->m_Width, store->m_Height, static_cast<uint32_t>(store->m_Format), store->m_Usage);
    m_SrgbRefusalLogged = true;
}

// ---------------------------------------------------------------- vertex input
GLintptr CGlRenderer::StreamUpload(GLuint buffer, GLintptr* head, const void* data, size_t size, size_t align)
{
    // The stream buffer is a ring of kStreamBytes; one upload larger than the whole ring fails
    // with -1.
    if (size > static_cast<size_t>(kStreamBytes))
    {
        sys::LogError("Direct3D9::[A draw from user memory of %u bytes is too large]", static_cast<uint32_t>(size));
        return -1;
    }
    // The stream index buffer is the only one uploaded as an element array.
    GLenum target = buffer == m_StreamIndices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    glBindBuffer(target, buffer);
    // The head is rounded up to a multiple of align: head 100 with a 24-byte stride becomes 120,
    // exactly vertex 5, which lets ApplyVertexInput turn the offset into a whole first vertex.
    GLintptr offset = static_cast<GLintptr>((static_cast<size_t>(*head) + align - 1) / align * align);
    // When the data does not fit in what is left of the ring, fresh storage is taken and writing
    // starts again at 0.
    if (offset + static_cast<GLintptr>(size) > kStreamBytes)
    {
        glBufferData(target, kStreamBytes, nullptr, GL_STREAM_DRAW);    // a fresh store; draws in flight keep theirs
        offset = 0;
    }
    *head = offset + static_cast<GLintptr>(size);
    // Nothing is mapped for an empty upload, though the head has already moved to the aligned
    // offset.
    if (size == 0)
        return offset;
    // Appending never writes what a draw in flight reads, so the driver need not wait (no-overwrite).
    void* mapped = glMapBufferRange(target, offset, static_cast<GLsizeiptr>(size),
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (mapped)
    {
        std::memcpy(mapped, data, size);
        if (glUnmapBuffer(target))
            return offset;
    }
    // A failed map or unmap falls back to a plain upload at the same offset, so the offset
    // returned stays right.
    sys::LogError("Direct3D9::[A draw from user memory could not be mapped; uploading it plainly]");
    glBufferSubData(target, offset, static_cast<GLsizeiptr>(size), data);
    return offset;
}

// User-memory vertices go into the stream vertex buffer and become stream 0. GL's attribute
// pointers are re-specified only when the declaration, the source kind, or any stream's buffer,
// offset, stride or frequency differs from the mirror.
bool CGlRenderer::ApplyVertexInput(const DeviceState& state, const DrawCall& call, GLint* firstVertex)
{
    const CVertexDeclaration9* declaration = state.declaration;
    bool fromUser = call.userVertices != nullptr;
    StreamBinding streams[kMaxStreams];
    GLuint buffers[kMaxStreams] = {};
    *firstVertex = 0;
    if (fromUser)
    {
        size_t bytes = static_cast<size_t>(call.userVertexCount) * call.userStride;
        GLintptr offset = StreamUpload(m_StreamVertices, &m_StreamVertexHead, call.userVertices, bytes, call.userStride);
        if (offset < 0)
            return false;
        *firstVertex = static_cast<GLint>(offset / call.userStride);
        // Stream 0 stands for the stream buffer with the user stride and frequency 1.
        streams[0] = StreamBinding{ nullptr, 0, call.userStride, 1 };
        buffers[0] = m_StreamVertices;
    }
    else
    {
        for (int s = 0; s < kMaxStreams; ++s)
        {
            streams[s] = state.streams[s];
            // Only streams the declaration reads get a GL buffer; the others stay 0, so their
            // elements are skipped below.
            if (streams[s].buffer && (declaration->m_StreamMask & (1u << s)))
                buffers[s] = EnsureBuffer(streams[s].buffer, streams[s].buffer->m_Store, GL_ARRAY_BUFFER,
                                          (streams[s].buffer->m_Usage & D3DUSAGE_DYNAMIC) != 0);
        }
        // The index buffer is bound here only for indexed draws from stream sources; user indices
        // are bound in Draw.
        if (call.indexed)
        {
            GLuint indices = EnsureBuffer(state.indices, state.indices->m_Store, GL_ELEMENT_ARRAY_BUFFER,
                                          (state.indices->m_Usage & D3DUSAGE_DYNAMIC) != 0);
            if (m_BoundIndexBuffer != indices)
            {
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
                m_BoundIndexBuffer = indices;
            }
        }
    }
    // The buffers are compared by GL name, and the streams by offset, stride and frequency, since
    // a user-memory draw's stream 0 has no buffer object.
    bool same = declaration == m_InputDeclaration && fromUser == m_InputFromStream;
    for (int s = 0; same && s < kMaxStreams; ++s)
        same = buffers[s] == m_InputBuffers[s] && streams[s].offset == m_InputStreams[s].offset &&
               streams[s].stride == m_InputStreams[s].stride && streams[s].frequency == m_InputStreams[s].frequency;
    if (same)
        return true;

    uint32_t enabled = 0;
    // Elements without a location, without a bound buffer, or with a type that has no GL layout
    // are skipped and read their default value.
    for (const D3DVERTEXELEMENT9& e : declaration->m_Elements)
    {
        int location = AttributeFor(e.Usage, e.UsageIndex);
        AttributeLayout layout;
        if (location < 0 || !buffers[e.Stream] || !LayoutFor(e.Type, &layout))
            continue;
        const StreamBinding& stream = streams[e.Stream];
        GLuint loc = static_cast<GLuint>(location);
        // glVertexAttribPointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the
        // call, so each element binds its own stream's buffer first.
        glBindBuffer(GL_ARRAY_BUFFER, buffers[e.Stream]);
        glVertexAttribPointer(loc, layout.size, layout.type, layout.normalised, static_cast<GLsizei>(stream.stride),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(stream.offset + e.Offset)));
        glEnableVertexAttribArray(loc);
        bool perInstance = (stream.frequency & D3DSTREAMSOURCE_INSTANCEDATA) != 0;
        // Instance data advances every N instances, where N is the low 30 bits of the frequency
        // with a minimum of 1. Any other stream advances per vertex (divisor 0).
        glVertexAttribDivisor(loc, perInstance ? std::max(1u, stream.frequency & 0x3FFFFFFFu) : 0);
        enabled |= 1u << loc;
    }
    // Every location the declaration does not feed is disabled if it was enabled, and is given its
    // default value, so a program reading it gets the default.
    for (GLuint loc = 0; loc < kAttribCount; ++loc)
    {
        if (enabled & (1u << loc))
            continue;
        if (m_InputEnabled & (1u << loc))
            glDisableVertexAttribArray(loc);
        SetAttributeDefault(loc);
    }
    // The mirror is saved only after a full re-specification, so the next draw with the same input
    // skips all of this.
    m_InputEnabled = enabled;
    m_InputDeclaration = declaration;
    m_InputFromStream = fromUser;
    std::memcpy(m_InputStreams, streams, sizeof streams);
    std::memcpy(m_InputBuffers, buffers, sizeof buffers);
    return true;
}
