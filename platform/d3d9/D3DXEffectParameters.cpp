// Parameters of the effect object: lookup by handle or name, and the typed
// set and get calls. Values convert between the call's type and the
// parameter's as the game expects (a float written to an int parameter is
// truncated, anything non-zero written to a bool is true); arrays take as
// many elements as both sides have.
#include "platform/d3d9/D3DXEffectImpl.h"
#include "platform/d3d9/Device9.h"
#include "platform/system/Log.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <utility>

namespace
{
    // Cap on how many value words one journal entry records; a longer parameter is journalled as
    // its first 16 words only.
    const size_t kJournalWords = 16;

    // Every parameter value lives in m_Values as 32-bit words, so a float is stored as its bit
    // pattern, copied through memcpy to avoid aliasing issues.
    uint32_t FloatWord(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    float WordFloat(uint32_t word)
    {
        float value;
        std::memcpy(&value, &word, sizeof value);
        return value;
    }

    // Converts one caller value into the stored word by the parameter's type: an int parameter
    // truncates through int32_t, a bool stores 1 for any non-zero value, and every other type
    // stores float bits. Examples: 2.7f into an int gives 2, 5 into a bool gives 1, int 3 into a
    // float gives the bits of 3.0f.
    template <class T> uint32_t ToWord(EEffectParamType type, T value)
    {
        switch (type)
        {
        case EEffectParamType::kInt:  return static_cast<uint32_t>(static_cast<int32_t>(value));
        case EEffectParamType::kBool: return value != 0 ? 1u : 0u;
        default:                      return FloatWord(static_cast<float>(value));
        }
    }

    // Reads the stored word as the parameter's type, then converts it to the caller's T. A float
    // parameter holding 2.9 read by GetInt gives 2; a bool read by GetFloat gives 0.0 or 1.0.
    template <class T> T FromWord(EEffectParamType type, uint32_t word)
    {
        switch (type)
        {
        case EEffectParamType::kInt:  return static_cast<T>(static_cast<int32_t>(word));
        case EEffectParamType::kBool: return static_cast<T>(word != 0 ? 1 : 0);
        default:                      return static_cast<T>(WordFloat(word));
        }
    }

    // The journal takes a braced list; these make one of each length up to kJournalWords.
    template <size_t... I>
    void RecordWords(CDevice9* device, const char* name, const int64_t* words, std::index_sequence<I...>)
    {
        // The pack expansion turns words[0] to words[N-1] into a braced list of exactly N
        // elements.
        device->Journal(name, { words[I]... });
    }

    // The fold runs over N = 0 to kJournalWords, and only the N equal to count makes a call, so a
    // runtime count selects a compile-time list length. A count outside that range records
    // nothing.
    template <size_t... N>
    void RecordCount(CDevice9* device, const char* name, const int64_t* words, size_t count, std::index_sequence<N...>)
    {
        ((count == N ? RecordWords(device, name, words, std::make_index_sequence<N>{}) : void()), ...);
    }
}

// Returns an index into m_Params, or -1. A handle is tried first as a key of m_ParamByHandle, then
// as a name through FindName. A null handle is always -1.
int CD3DXEffect::FindParameter(D3DXHANDLE handle) const
{
    if (!handle)
        return -1;
    auto byHandle = m_ParamByHandle.find(handle);
    if (byHandle != m_ParamByHandle.end())
        return byHandle->second;
    return FindName(m_ParamByName, handle);
}

// The changed flag keeps a parameter from being queued twice in m_Changed while it stays set. The
// index is a pointer difference, so p must be an element of m_Params.
void CD3DXEffect::MarkChanged(Parameter& p)
{
    if (p.changed)
        return;
    p.changed = true;
    m_Changed.push_back(static_cast<int>(&p - m_Params.data()));
}

// The key is the handle text joined with the call name, so a bad handle repeated every frame logs
// once per call kind. A null handle is keyed and printed as "(null)".
void CD3DXEffect::Unknown(D3DXHANDLE handle, const char* call)
{
    std::string name = handle ? handle : "(null)";
    if (m_Warned.insert(name + call).second)
        sys::LogError("ID3DXEffect::[%s: no parameter '%s' of that kind in '%s']", call, name.c_str(), m_Name.c_str());
}

// Lookup for the numeric calls: a texture parameter is refused and logged just like an unknown
// one.
CD3DXEffect::Parameter* CD3DXEffect::Numeric(D3DXHANDLE handle, const char* call)
{
    int index = FindParameter(handle);
    if (index < 0 || m_Params[static_cast<size_t>(index)].desc->type == EEffectParamType::kTexture)
    {
        Unknown(handle, call);
        return nullptr;
    }
    return &m_Params[static_cast<size_t>(index)];
}

// Only top-level lookups are served, so any parent gives null. The handle returned is the
// parameter's stored name string.
D3DXHANDLE CD3DXEffect::GetParameterByName(D3DXHANDLE parent, const char* name)
{
    int index = parent ? -1 : FindParameter(name);
    return index < 0 ? nullptr : m_Params[static_cast<size_t>(index)].desc->name.c_str();
}

// Matches case-insensitively, and the first parameter in m_Params order wins. A parent or a null
// semantic gives null.
D3DXHANDLE CD3DXEffect::GetParameterBySemantic(D3DXHANDLE parent, const char* semantic)
{
    if (parent || !semantic)
        return nullptr;
    for (const Parameter& p : m_Params)
        if (strcasecmp(p.desc->semantic.c_str(), semantic) == 0)
            return p.desc->name.c_str();
    return nullptr;
}

void CD3DXEffect::JournalValue(const Parameter& p)
{
    // The words are only gathered when the device has a journal.
    if (!m_pDevice->GetJournal())
        return;
    int64_t words[kJournalWords];
    size_t count = std::min<size_t>(p.words, kJournalWords);
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t word = m_Values[p.offset + i];
        // Int words are sign-extended so negative ints are recorded as negative numbers; float
        // bits and bools are recorded as unsigned word values.
        words[i] = p.desc->type == EEffectParamType::kInt ? static_cast<int32_t>(word) : static_cast<int64_t>(word);
    }
    std::string name = "EffectSet:" + p.desc->name;
    // A sequence of 0 to 16 lets RecordCount match every count from 0 up to kJournalWords.
    RecordCount(m_pDevice, name.c_str(), words, count, std::make_index_sequence<kJournalWords + 1>{});
}

// Shared body of the typed setters. It writes min(count, p->words) elements and leaves the rest as
// they were: 6 floats into a 4-word parameter write 4, and 2 floats change only the first 2. The
// parameter is marked changed and journalled even when count is 0.
template <class T> HRESULT CD3DXEffect::Write(D3DXHANDLE handle, const char* call, const T* values, size_t count)
{
    Parameter* p = Numeric(handle, call);
    if (!p || !values)
        return D3DERR_INVALIDCALL;
    size_t n = std::min<size_t>(count, p->words);
    for (size_t i = 0; i < n; ++i)
        m_Values[p->offset + i] = ToWord(p->desc->type, values[i]);
    MarkChanged(*p);
    JournalValue(*p);
    return S_OK;
}

// Uses the same min rule as Write. Caller elements past p->words stay untouched, and no change
// mark is made.
template <class T> HRESULT CD3DXEffect::Read(D3DXHANDLE handle, const char* call, T* values, size_t count)
{
    Parameter* p = Numeric(handle, call);
    if (!p || !values)
        return D3DERR_INVALIDCALL;
    size_t n = std::min<size_t>(count, p->words);
    for (size_t i = 0; i < n; ++i)
        values[i] = FromWord<T>(p->desc->type, m_Values[p->offset + i]);
    return S_OK;
}

// Vectors of `width` floats into elements of the parameter's own width.
template <class T>
HRESULT CD3DXEffect::WriteVectors(D3DXHANDLE handle, const char* call, const T* values, size_t vectors, uint32_t width)
{
    // Source vector k starts at k*width; destination element k starts at k*columns words. Each
    // vector copies min(width, columns) components, over min(vectors, desc->count) elements. For
    // example, a 3-column array set from D3DXVECTOR4s takes x, y, z of each into words 0-2, 3-5
    // and so on, dropping w.
    Parameter* p = Numeric(handle, call);
    if (!p || !values)
        return D3DERR_INVALIDCALL;
    uint32_t columns = p->desc->columns;
    size_t n = std::min<size_t>(vectors, p->desc->count);
    for (size_t k = 0; k < n; ++k)
        for (uint32_t c = 0; c < std::min(width, columns); ++c)
            m_Values[p->offset + k * columns + c] = ToWord(p->desc->type, values[k * width + c]);
    MarkChanged(*p);
    JournalValue(*p);
    return S_OK;
}

HRESULT CD3DXEffect::SetValue(D3DXHANDLE parameter, const void* pData, uint32_t bytes)
{
    int index = FindParameter(parameter);
    // A texture parameter takes a pointer-sized blob and forwards it to SetTexture, which handles
    // reference counting.
    if (index >= 0 && m_Params[static_cast<size_t>(index)].desc->type == EEffectParamType::kTexture)
    {
        if (!pData || bytes != sizeof(IDirect3DBaseTexture9*))
            return D3DERR_INVALIDCALL;
        IDirect3DBaseTexture9* texture;
        // memcpy is used because pData need not be aligned for a pointer.
        std::memcpy(&texture, pData, sizeof texture);
        return SetTexture(parameter, texture);
    }
    Parameter* p = Numeric(parameter, "SetValue");
    // A raw byte copy with no type conversion. Fewer bytes than the parameter holds is allowed;
    // more is rejected and logged.
    if (!p || !pData || bytes > p->words * 4u)
    {
        if (p)
            sys::LogError("ID3DXEffect::[SetValue of %u bytes on '%s', which holds %u]", bytes, p->desc->name.c_str(),
                          p->words * 4u);
        return D3DERR_INVALIDCALL;
    }
    std::memcpy(m_Values.data() + p->offset, pData, bytes);
    MarkChanged(*p);
    JournalValue(*p);
    return S_OK;
}

HRESULT CD3DXEffect::GetValue(D3DXHANDLE parameter, void* pData, uint32_t bytes)
{
    // Raw bytes with no conversion. Texture parameters are refused by Numeric.
    Parameter* p = Numeric(parameter, "GetValue");
    if (!p || !pData || bytes > p->words * 4u)
        return D3DERR_INVALIDCALL;
    std::memcpy(pData, m_Values.data() + p->offset, bytes);
    return S_OK;
}

// The single-value forms pass a count of 1, so on an array parameter they touch only its first
// element.
HRESULT CD3DXEffect::SetBool(D3DXHANDLE parameter, BOOL value) { return Write(parameter, "SetBool", &value, 1); }
HRESULT CD3DXEffect::GetBool(D3DXHANDLE parameter, BOOL* pValue) { return Read(parameter, "GetBool", pValue, 1); }
HRESULT CD3DXEffect::SetBoolArray(D3DXHANDLE parameter, const BOOL* pValues, uint32_t count)
{
    return Write(parameter, "SetBoolArray", pValues, count);
}
HRESULT CD3DXEffect::SetInt(D3DXHANDLE parameter, int32_t value) { return Write(parameter, "SetInt", &value, 1); }
HRESULT CD3DXEffect::GetInt(D3DXHANDLE parameter, int32_t* pValue) { return Read(parameter, "GetInt", pValue, 1); }
HRESULT CD3DXEffect::SetIntArray(D3DXHANDLE parameter, const int32_t* pValues, uint32_t count)
{
    return Write(parameter, "SetIntArray", pValues, count);
}
HRESULT CD3DXEffect::SetFloat(D3DXHANDLE parameter, float value) { return Write(parameter, "SetFloat", &value, 1); }
HRESULT CD3DXEffect::GetFloat(D3DXHANDLE parameter, float* pValue) { return Read(parameter, "GetFloat", pValue, 1); }
HRESULT CD3DXEffect::SetFloatArray(D3DXHANDLE parameter, const float* pValues, uint32_t count)
{
    return Write(parameter, "SetFloatArray", pValues, count);
}
HRESULT CD3DXEffect::GetFloatArray(D3DXHANDLE parameter, float* pValues, uint32_t count)
{
    return Read(parameter, "GetFloatArray", pValues, count);
}

HRESULT CD3DXEffect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* pVector)
{
    return pVector ? WriteVectors(parameter, "SetVector", &pVector->x, 1, 4) : D3DERR_INVALIDCALL;
}

HRESULT CD3DXEffect::GetVector(D3DXHANDLE parameter, D3DXVECTOR4* pVector)
{
    if (!pVector)
        return D3DERR_INVALIDCALL;
    // v starts at zero, so components the parameter lacks read back as 0. A failed Read also
    // yields zeros, and pVector is written even then.
    float v[4] = {};
    HRESULT hr = Read(parameter, "GetVector", v, 4);
    *pVector = D3DXVECTOR4(v[0], v[1], v[2], v[3]);
    return hr;
}

HRESULT CD3DXEffect::SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* pVectors, uint32_t count)
{
    return pVectors ? WriteVectors(parameter, "SetVectorArray", &pVectors->x, count, 4) : D3DERR_INVALIDCALL;
}

HRESULT CD3DXEffect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* pMatrix)
{
    // The 16 floats are stored in the order of m, with no conversion beyond Write's.
    return pMatrix ? Write(parameter, "SetMatrix", &pMatrix->m[0][0], 16) : D3DERR_INVALIDCALL;
}

HRESULT CD3DXEffect::GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* pMatrix)
{
    return pMatrix ? Read(parameter, "GetMatrix", &pMatrix->m[0][0], 16) : D3DERR_INVALIDCALL;
}

HRESULT CD3DXEffect::SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* pMatrices, uint32_t count)
{
    // The count is widened to size_t before multiplying by 16. Write then truncates to the
    // parameter's words.
    return pMatrices ? Write(parameter, "SetMatrixArray", &pMatrices->m[0][0], static_cast<size_t>(count) * 16)
                     : D3DERR_INVALIDCALL;
}

HRESULT CD3DXEffect::SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* pMatrix)
{
    if (!pMatrix)
        return D3DERR_INVALIDCALL;
    // Stores the transpose, where t[r][c] = m[c][r]; the rest behaves as SetMatrix.
    D3DXMATRIX t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[r][c] = pMatrix->m[c][r];
    return Write(parameter, "SetMatrixTranspose", &t.m[0][0], 16);
}

HRESULT CD3DXEffect::SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* pTexture)
{
    int index = FindParameter(parameter);
    // Only parameters given a texture slot (texture >= 0) qualify.
    if (index < 0 || m_Params[static_cast<size_t>(index)].texture < 0)
    {
        Unknown(parameter, "SetTexture");
        return D3DERR_INVALIDCALL;
    }
    const Parameter& p = m_Params[static_cast<size_t>(index)];
    IDirect3DBaseTexture9*& slot = m_Textures[static_cast<size_t>(p.texture)];
    // The new texture is AddRef'd before the old one is Released, so setting the same texture
    // again never drops its last reference.
    if (pTexture)
        pTexture->AddRef();
    if (slot)
        slot->Release();
    slot = pTexture;
    if (m_pDevice->GetJournal())
        m_pDevice->Journal(("EffectSet:" + p.desc->name).c_str(), { JournalObject(pTexture) });
    return S_OK;
}

HRESULT CD3DXEffect::GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** ppTexture)
{
    // The texture is handed out with an extra reference the caller must Release. An empty slot
    // returns null with S_OK.
    int index = FindParameter(parameter);
    if (!ppTexture || index < 0 || m_Params[static_cast<size_t>(index)].texture < 0)
        return D3DERR_INVALIDCALL;
    *ppTexture = m_Textures[static_cast<size_t>(m_Params[static_cast<size_t>(index)].texture)];
    if (*ppTexture)
        (*ppTexture)->AddRef();
    return S_OK;
}
