// States, transforms and vertex input of CDevice9.
#include "platform/d3d9/Device9.h"
#include "platform/system/Log.h"

HRESULT CDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* pMatrix)
{
    CheckThread();
    Journal("SetTransform", { state });
    // TransformSlot maps the D3D transform enum to an index into m_State.transforms; a negative
    // slot is a state this layer does not keep and is refused.
    int slot = TransformSlot(state);
    if (slot < 0 || !pMatrix)
        return D3DERR_INVALIDCALL;
    // The matrix is only stored in m_State; nothing is sent to the renderer here.
    m_State.transforms[slot] = *pMatrix;
    return S_OK;
}

HRESULT CDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* pMatrix)
{
    CheckThread();
    int slot = TransformSlot(state);
    if (slot < 0 || !pMatrix)
        return D3DERR_INVALIDCALL;
    *pMatrix = m_State.transforms[slot];
    return S_OK;
}

HRESULT CDevice9::SetViewport(const D3DVIEWPORT9* pViewport)
{
    CheckThread();
    if (!pViewport)
        return D3DERR_INVALIDCALL;
    // Journalling comes after the null check because it reads the viewport's fields.
    Journal("SetViewport", { pViewport->X, pViewport->Y, pViewport->Width, pViewport->Height,
                             JournalFloat(pViewport->MinZ), JournalFloat(pViewport->MaxZ) });
    const CSurface9* target = m_State.renderTargets[0];
    // The viewport is checked against whatever target is in slot 0 at call time, with no check on
    // MinZ or MaxZ. A 640-wide target accepts X=0, Width=640 but refuses X=1, Width=640, since
    // 1+640 exceeds 640.
    if (pViewport->Width == 0 || pViewport->Height == 0 || pViewport->X + pViewport->Width > target->m_Width ||
        pViewport->Y + pViewport->Height > target->m_Height)
    {
        sys::LogError("Direct3D9::[Viewport %ux%u at %u,%u outside the %ux%u target]", pViewport->Width,
                      pViewport->Height, pViewport->X, pViewport->Y, target->m_Width, target->m_Height);
        return D3DERR_INVALIDCALL;
    }
    m_State.viewport = *pViewport;
    return S_OK;
}

HRESULT CDevice9::GetViewport(D3DVIEWPORT9* pViewport)
{
    CheckThread();
    if (!pViewport)
        return D3DERR_INVALIDCALL;
    *pViewport = m_State.viewport;
    return S_OK;
}

HRESULT CDevice9::SetMaterial(const D3DMATERIAL9* pMaterial)
{
    CheckThread();
    // Only the call is journalled, not the material's colours.
    Journal("SetMaterial", {});
    if (!pMaterial)
        return D3DERR_INVALIDCALL;
    m_State.material = *pMaterial;
    return S_OK;
}

HRESULT CDevice9::GetMaterial(D3DMATERIAL9* pMaterial)
{
    CheckThread();
    if (!pMaterial)
        return D3DERR_INVALIDCALL;
    *pMaterial = m_State.material;
    return S_OK;
}

HRESULT CDevice9::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value)
{
    CheckThread();
    Journal("SetRenderState", { state, value });
    // state is used directly as the index into renderStates, so any value below
    // kD3DRenderStateCount is stored, whether or not it names a render state.
    if (state >= kD3DRenderStateCount)
        return D3DERR_INVALIDCALL;
    m_State.renderStates[state] = value;
    return S_OK;
}

HRESULT CDevice9::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* pValue)
{
    CheckThread();
    if (state >= kD3DRenderStateCount || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = m_State.renderStates[state];
    return S_OK;
}

HRESULT CDevice9::SetTexture(uint32_t stage, IDirect3DBaseTexture9* pTexture)
{
    CheckThread();
    Journal("SetTexture", { stage, JournalObject(pTexture) });
    // SamplerSlot maps a stage number to a slot index; SetSamplerState uses the same mapping, so a
    // texture and its sampler states for one stage share a slot.
    int slot = SamplerSlot(stage);
    if (slot < 0)
    {
        sys::LogError("Direct3D9::[SetTexture on sampler stage %u, which does not exist]", stage);
        return D3DERR_INVALIDCALL;
    }
    // Passing null unbinds the slot.
    Bind(m_State.textures[slot], pTexture);
    return S_OK;
}

HRESULT CDevice9::GetTexture(uint32_t stage, IDirect3DBaseTexture9** ppTexture)
{
    CheckThread();
    int slot = SamplerSlot(stage);
    if (slot < 0 || !ppTexture)
        return D3DERR_INVALIDCALL;
    *ppTexture = m_State.textures[slot];
    // An empty slot returns S_OK with null, unlike GetRenderTarget, which reports an error.
    if (*ppTexture)
        (*ppTexture)->AddRef();
    return S_OK;
}

HRESULT CDevice9::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value)
{
    CheckThread();
    Journal("SetTextureStageState", { stage, type, value });
    // Stage states are indexed by stage and type directly, each bounded by its count constant.
    if (stage >= kMaxTextureStages || type >= kD3DTextureStageStateCount)
        return D3DERR_INVALIDCALL;
    m_State.stageStates[stage][type] = value;
    return S_OK;
}

HRESULT CDevice9::GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* pValue)
{
    CheckThread();
    if (stage >= kMaxTextureStages || type >= kD3DTextureStageStateCount || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = m_State.stageStates[stage][type];
    return S_OK;
}

HRESULT CDevice9::SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value)
{
    CheckThread();
    Journal("SetSamplerState", { sampler, type, value });
    int slot = SamplerSlot(sampler);
    // The log names the stage even when it is the state type that is out of range.
    if (slot < 0 || type >= kD3DSamplerStateCount)
    {
        sys::LogError("Direct3D9::[SetSamplerState %u on sampler stage %u, which does not exist]", type, sampler);
        return D3DERR_INVALIDCALL;
    }
    m_State.samplerStates[slot][type] = value;
    return S_OK;
}

HRESULT CDevice9::GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* pValue)
{
    CheckThread();
    int slot = SamplerSlot(sampler);
    if (slot < 0 || type >= kD3DSamplerStateCount || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = m_State.samplerStates[slot][type];
    return S_OK;
}

HRESULT CDevice9::SetScissorRect(const RECT* pRect)
{
    CheckThread();
    if (!pRect)
        return D3DERR_INVALIDCALL;
    Journal("SetScissorRect", { pRect->left, pRect->top, pRect->right, pRect->bottom });
    // The rectangle is stored as given; it is not checked against the render target or for being
    // empty.
    m_State.scissor = *pRect;
    return S_OK;
}

HRESULT CDevice9::GetScissorRect(RECT* pRect)
{
    CheckThread();
    if (!pRect)
        return D3DERR_INVALIDCALL;
    *pRect = m_State.scissor;
    return S_OK;
}

// ---------------------------------------------------------------- vertex input
HRESULT CDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl)
{
    CheckThread();
    Journal("SetVertexDeclaration", { JournalObject(pDecl) });
    Bind(m_State.declaration, static_cast<CVertexDeclaration9*>(pDecl));
    // Setting a declaration clears the stored FVF, so GetFVF reports 0 afterwards; null is
    // accepted and unbinds.
    m_State.fvf = 0;
    return S_OK;
}

HRESULT CDevice9::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl)
{
    CheckThread();
    if (!ppDecl)
        return D3DERR_INVALIDCALL;
    *ppDecl = m_State.declaration;
    if (*ppDecl)
        (*ppDecl)->AddRef();
    return S_OK;
}

// An FVF code becomes its declaration: position, blend weights are not used
// by the game, then normal, diffuse, specular and the texture coordinate
// pairs, packed in that order. A point size per vertex is refused by SetFVF:
// no program of this layer reads one.
CVertexDeclaration9* CDevice9::DeclarationForFVF(uint32_t fvf)
{
    // Each distinct FVF code builds its declaration once and keeps it in m_FvfDeclarations, so
    // later SetFVF calls with the same code bind the same object.
    auto found = m_FvfDeclarations.find(fvf);
    if (found != m_FvfDeclarations.end())
        return found->second;
    std::vector<D3DVERTEXELEMENT9> elements;
    uint16_t offset = 0;
    // add appends an element on stream 0 at the running offset and then advances offset by size,
    // so elements are packed back to back.
    auto add = [&](uint8_t type, uint8_t usage, uint8_t index, uint16_t size) {
        elements.push_back(D3DVERTEXELEMENT9{ 0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index });
        offset = static_cast<uint16_t>(offset + size);
    };
    uint32_t position = fvf & D3DFVF_POSITION_MASK;
    // Only XYZ, XYZRHW and XYZW give a position element; XYZRHW becomes POSITIONT, a position
    // already in screen space. SetFVF refuses other position codes before calling here.
    if (position == D3DFVF_XYZ)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
    else if (position == D3DFVF_XYZRHW)
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16);
    else if (position == D3DFVF_XYZW)
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0, 16);
    if (fvf & D3DFVF_NORMAL)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (fvf & D3DFVF_DIFFUSE)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    if (fvf & D3DFVF_SPECULAR)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    // Each texture set is taken as two floats, 8 bytes, up to 8 sets. For XYZ|DIFFUSE|TEX1:
    // position at 0 (12 bytes), colour at 12 (4), texcoord 0 at 16 (8), so the vertex is 24 bytes.
    uint32_t texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (uint32_t i = 0; i < texCount && i < 8; ++i)
        add(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, static_cast<uint8_t>(i), 8);
    CVertexDeclaration9* declaration = new CVertexDeclaration9(this, std::move(elements));
    m_FvfDeclarations[fvf] = declaration;
    return declaration;
}

HRESULT CDevice9::SetFVF(uint32_t fvf)
{
    CheckThread();
    Journal("SetFVF", { fvf });
    // An FVF of 0 returns S_OK without touching the bound declaration or the stored FVF.
    if (fvf == 0)
        return S_OK;
    uint32_t position = fvf & D3DFVF_POSITION_MASK;
    // Any position code other than XYZ, XYZRHW and XYZW is logged and refused.
    if (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW && position != D3DFVF_XYZW)
    {
        sys::LogError("Direct3D9::[FVF 0x%x has no position this layer draws]", fvf);
        return D3DERR_INVALIDCALL;
    }
    if (fvf & D3DFVF_PSIZE)
    {
        sys::LogError("Direct3D9::[FVF 0x%x carries a point size per vertex, which this layer does not draw]", fvf);
        return D3DERR_INVALIDCALL;
    }
    // The cached declaration is bound and the FVF stored after it, so GetFVF returns this code
    // until SetVertexDeclaration resets it to 0.
    Bind(m_State.declaration, DeclarationForFVF(fvf));
    m_State.fvf = fvf;
    return S_OK;
}

HRESULT CDevice9::GetFVF(uint32_t* pFVF)
{
    CheckThread();
    if (!pFVF)
        return D3DERR_INVALIDCALL;
    *pFVF = m_State.fvf;
    return S_OK;
}

HRESULT CDevice9::SetStreamSource(uint32_t streamNumber, IDirect3DVertexBuffer9* pStreamData,
                                  uint32_t offsetInBytes, uint32_t stride)
{
    CheckThread();
    Journal("SetStreamSource", { streamNumber, JournalObject(pStreamData), offsetInBytes, stride });
    if (streamNumber >= kMaxStreams)
        return D3DERR_INVALIDCALL;
    StreamBinding& stream = m_State.streams[streamNumber];
    // Null unbinds the stream. Offset and stride are stored as given, with no check against the
    // buffer's size.
    Bind(stream.buffer, static_cast<CVertexBuffer9*>(pStreamData));
    stream.offset = offsetInBytes;
    stream.stride = stride;
    return S_OK;
}

HRESULT CDevice9::GetStreamSource(uint32_t streamNumber, IDirect3DVertexBuffer9** ppStreamData,
                                  uint32_t* pOffsetInBytes, uint32_t* pStride)
{
    CheckThread();
    if (streamNumber >= kMaxStreams || !ppStreamData || !pOffsetInBytes || !pStride)
        return D3DERR_INVALIDCALL;
    const StreamBinding& stream = m_State.streams[streamNumber];
    *ppStreamData = stream.buffer;
    if (stream.buffer)
        stream.buffer->AddRef();
    *pOffsetInBytes = stream.offset;
    *pStride = stream.stride;
    return S_OK;
}

HRESULT CDevice9::SetStreamSourceFreq(uint32_t streamNumber, uint32_t setting)
{
    CheckThread();
    Journal("SetStreamSourceFreq", { streamNumber, setting });
    // Refused are a stream out of range, a setting whose bits under the mask are all zero, and one
    // carrying both the instance-data and indexed-data flags. D3DSTREAMSOURCE_INDEXEDDATA | 4
    // passes; the flag alone fails.
    if (streamNumber >= kMaxStreams || (setting & 0x3FFFFFFFu) == 0 ||
        ((setting & D3DSTREAMSOURCE_INSTANCEDATA) && (setting & D3DSTREAMSOURCE_INDEXEDDATA)))
        return D3DERR_INVALIDCALL;
    m_State.streams[streamNumber].frequency = setting;
    return S_OK;
}

HRESULT CDevice9::GetStreamSourceFreq(uint32_t streamNumber, uint32_t* pSetting)
{
    CheckThread();
    if (streamNumber >= kMaxStreams || !pSetting)
        return D3DERR_INVALIDCALL;
    *pSetting = m_State.streams[streamNumber].frequency;
    return S_OK;
}

HRESULT CDevice9::SetIndices(IDirect3DIndexBuffer9* pIndexData)
{
    CheckThread();
    Journal("SetIndices", { JournalObject(pIndexData) });
    // Passing null unbinds the index buffer.
    Bind(m_State.indices, static_cast<CIndexBuffer9*>(pIndexData));
    return S_OK;
}

HRESULT CDevice9::GetIndices(IDirect3DIndexBuffer9** ppIndexData)
{
    CheckThread();
    if (!ppIndexData)
        return D3DERR_INVALIDCALL;
    *ppIndexData = m_State.indices;
    if (*ppIndexData)
        (*ppIndexData)->AddRef();
    return S_OK;
}

// ---------------------------------------------------------------- effect programs
void CDevice9::SetEffectProgram(CEffectProgram9* program)
{
    CheckThread();
    Journal("SetEffectProgram", { JournalObject(program) });
    // The program is stored directly rather than through Bind, as the other bindings are;
    // ForgetEffectProgram is what clears it.
    m_State.program = program;
}

void CDevice9::ForgetEffectProgram(CEffectProgram9* program)
{
    CheckThread();
    // m_State.program is cleared only if it is this program. The renderer's ForgetProgram is
    // called whether or not it was bound, and is skipped only when no renderer exists.
    if (m_State.program == program)
        m_State.program = nullptr;
    if (m_pRenderer)
        m_pRenderer->ForgetProgram(program);
}
