// platform/d3d9/D3DXEffectImpl.h
//
// The class behind ID3DXEffect (see D3DXEffect.h for the behaviour). The
// parameter values live as 32-bit words in one array, in declaration order:
// the game's Set calls write m_Values and note the parameter as changed; a
// commit (BeginPass, CommitChanges) copies the changed ones to m_Committed,
// which every pass program of the effect reads, and stamps them with a new
// version so each program uploads each change once. Textures are kept apart
// with a reference each. Every pass is one CEffectProgram9, built by the
// device's renderer when the effect is created, with its sampler bindings
// (which texture parameter goes to which stage) resolved then too.
//
// Names are found without building strings: handles we gave out by pointer,
// other names by binary search in sorted tables of the names we own.
#pragma once

#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/EffectParser.h"
#include "platform/d3d9/Renderer9.h"

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class CDevice9;

class CD3DXEffect : public ID3DXEffect
{
public:
    CD3DXEffect(CDevice9* device, const std::string& name);
    bool Create(const std::string& text, const D3DXMACRO* defines, const EffectIncludeLoader& loader,
                std::string* errors);

    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT  GetDevice(IDirect3DDevice9** ppDevice) override;

    D3DXHANDLE GetTechniqueByName(const char* name) override;
    D3DXHANDLE GetTechnique(uint32_t index) override;
    D3DXHANDLE GetCurrentTechnique() override;
    HRESULT    SetTechnique(D3DXHANDLE technique) override;
    HRESULT    Begin(uint32_t* pPasses, uint32_t flags) override;
    HRESULT    BeginPass(uint32_t pass) override;
    HRESULT    CommitChanges() override;
    HRESULT    EndPass() override;
    HRESULT    End() override;

    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) override;
    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, const char* semantic) override;
    HRESULT SetValue(D3DXHANDLE parameter, const void* pData, uint32_t bytes) override;
    HRESULT GetValue(D3DXHANDLE parameter, void* pData, uint32_t bytes) override;
    HRESULT SetBool(D3DXHANDLE parameter, BOOL value) override;
    HRESULT GetBool(D3DXHANDLE parameter, BOOL* pValue) override;
    HRESULT SetBoolArray(D3DXHANDLE parameter, const BOOL* pValues, uint32_t count) override;
    HRESULT SetInt(D3DXHANDLE parameter, int32_t value) override;
    HRESULT GetInt(D3DXHANDLE parameter, int32_t* pValue) override;
    HRESULT SetIntArray(D3DXHANDLE parameter, const int32_t* pValues, uint32_t count) override;
    HRESULT SetFloat(D3DXHANDLE parameter, float value) override;
    HRESULT GetFloat(D3DXHANDLE parameter, float* pValue) override;
    HRESULT SetFloatArray(D3DXHANDLE parameter, const float* pValues, uint32_t count) override;
    HRESULT GetFloatArray(D3DXHANDLE parameter, float* pValues, uint32_t count) override;
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* pVector) override;
    HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* pVector) override;
    HRESULT SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* pVectors, uint32_t count) override;
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* pMatrix) override;
    HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* pMatrix) override;
    HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* pMatrices, uint32_t count) override;
    HRESULT SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* pMatrix) override;
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* pTexture) override;
    HRESULT GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** ppTexture) override;

    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override;

private:
    struct Parameter
    {
        const EffectParamDesc* desc;
        uint32_t               offset;     // first word in m_Values
        uint32_t               words;
        int                    texture = -1;   // slot in m_Textures
        int                    uniform = -1;   // index in m_Uniforms
        bool                   changed = false;
    };
    // A sampler of a pass with a texture parameter: resolved when the effect is made.
    struct SamplerBinding
    {
        uint32_t                 stage;
        int                      texture;       // slot in m_Textures
        const EffectSamplerDesc* desc;          // its sampler states
    };
    struct Technique
    {
        const EffectTechniqueDesc*                    desc;
        std::vector<std::unique_ptr<CEffectProgram9>> programs;   // one per pass
        std::vector<std::vector<SamplerBinding>>      bindings;   // one list per pass
    };
    // A name we own, for lookup by a caller's string.
    struct NameIndex
    {
        const char* name;
        int         index;
    };

    ~CD3DXEffect();
    void LayOutParameters();
    std::unique_ptr<CEffectProgram9> BuildPass(const EffectTechniqueDesc& technique, const EffectPassDesc& pass,
                                               const D3DXMACRO* defines, std::string* errors, bool* ok);
    int  FindTechnique(D3DXHANDLE handle) const;
    void SaveState(uint32_t state);
    void Commit();
    void MarkChanged(Parameter& p);
    std::vector<SamplerBinding> ResolveSamplers(const EffectPassDesc& pass) const;
    void BindSamplers(const std::vector<SamplerBinding>& bindings, bool withStates);
    bool PassReads(const EffectPassDesc& pass, const std::string& identifier) const;
    static int FindName(const std::vector<NameIndex>& names, const char* name);

    // Parameters (D3DXEffectParameters.cpp).
    int        FindParameter(D3DXHANDLE handle) const;
    Parameter* Numeric(D3DXHANDLE handle, const char* call);
    template <class T> HRESULT Write(D3DXHANDLE handle, const char* call, const T* values, size_t count);
    template <class T> HRESULT Read(D3DXHANDLE handle, const char* call, T* values, size_t count);
    template <class T> HRESULT WriteVectors(D3DXHANDLE handle, const char* call, const T* values, size_t vectors,
                                            uint32_t width);
    void       JournalValue(const Parameter& p);
    void       Unknown(D3DXHANDLE handle, const char* call);

    CDevice9*                            m_pDevice;
    std::string                          m_Name;
    uint32_t                             m_Refs = 1;
    EffectDesc                           m_Desc;
    std::vector<Parameter>               m_Params;
    std::vector<EffectUniform>           m_Uniforms;
    std::vector<uint32_t>                m_Values;
    EffectValues                         m_Committed;
    std::vector<int>                     m_Changed;     // parameters set since the last commit
    std::vector<IDirect3DBaseTexture9*>  m_Textures;
    std::vector<NameIndex>               m_ParamByName;          // sorted by name
    std::unordered_map<const void*, int> m_ParamByHandle;
    std::vector<Technique>               m_Techniques;
    std::vector<NameIndex>               m_TechniqueIndex;       // sorted by name
    int                                  m_Current = -1;
    int                                  m_Pass = -1;
    bool                                 m_InBegin = false;
    bool                                 m_InPass = false;
    std::vector<std::pair<uint32_t, uint32_t>> m_SavedStates;
    std::set<std::string>                m_Warned;      // unknown names logged once each
};
