// The effect object: creation (parse, lay out the values, build one program
// per pass), techniques and passes, and the error buffer.
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXObject.h"
#include "platform/d3d9/D3DXEffectImpl.h"
#include "platform/d3d9/Device9.h"
#include "platform/d3d9/EffectSource.h"
#include "platform/system/Log.h"
#include "platform/system/Paths.h"
#include "platform/system/RegularFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
    // 16 << 20 is 16 MiB, the cap passed to ReadRegularFile for an effect file or an include read
    // from disk.
    const uint64_t kMaxEffectFileBytes = 16u << 20;   // the largest effect file is a few hundred kB

    // Reference-counted byte block handed out as ID3DXBuffer. The count starts at 1, so the
    // pointer written to the caller already owns the one reference, and the last Release deletes
    // it.
    class CD3DXBuffer : public ID3DXBuffer
    {
    public:
        // The vector value-initializes its bytes, so a new buffer from D3DXCreateBuffer reads as
        // zeros.
        explicit CD3DXBuffer(size_t bytes) : m_Bytes(bytes) {}
        uint32_t AddRef() override { return ++m_Refs; }
        uint32_t Release() override
        {
            uint32_t refs = --m_Refs;
            if (refs == 0)
                delete this;
            return refs;
        }
        void*    GetBufferPointer() override { return m_Bytes.data(); }
        uint32_t GetBufferSize() override { return static_cast<uint32_t>(m_Bytes.size()); }

    private:
        std::vector<uint8_t> m_Bytes;
        uint32_t             m_Refs = 1;
    };

    // The text as a buffer with its terminating zero, so it prints as a string
    // (without the last line's end, so it prints as one log line's text).
    void MakeErrorBuffer(std::string text, ID3DXBuffer** ppBuffer)
    {
        // With no out-pointer nothing is allocated, so callers may pass null to ignore errors.
        if (!ppBuffer)
            return;
        // Only trailing newlines are cut. For example, "a\n\n" becomes "a", which gives a 2-byte
        // buffer with its zero.
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        // Sized one past the text so the copy below carries c_str()'s terminating zero.
        CD3DXBuffer* buffer = new CD3DXBuffer(text.size() + 1);
        std::memcpy(buffer->GetBufferPointer(), text.c_str(), text.size() + 1);
        *ppBuffer = buffer;
    }

    // An effect file is text of a bounded size, and only a regular file is read.
    bool ReadWholeFile(const std::string& path, std::string* text)
    {
        // The bytes read are copied into text even when the read fails, so on failure text may be
        // empty.
        std::vector<uint8_t> bytes;
        sys::RegularFile status = sys::ReadRegularFile(path.c_str(), kMaxEffectFileBytes, &bytes);
        // A missing file fails quietly and is left to the caller. Any other refusal, such as a
        // non-regular or oversized file, is logged with its reason.
        if (status != sys::RegularFile::Ok && status != sys::RegularFile::Missing)
            sys::LogError("D3DXEffect::[Refusing '%s': %s]", path.c_str(), sys::RegularFileRefusal(status));
        text->assign(bytes.begin(), bytes.end());
        return status == sys::RegularFile::Ok;
    }

    // Keeps the trailing separator so a name can be appended directly. For example,
    // "data\\fx\\water.fx" gives "data\\fx\\". A bare file name gives an empty folder.
    std::string FolderOf(const char* path)
    {
        std::string p = path;
        size_t slash = p.find_last_of("/\\");
        return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    }

    // The lambda captures the include pointer and a copy of the folder, so the folder string
    // outlives this call. The include object itself must stay alive for as long as the loader is
    // used.
    EffectIncludeLoader MakeLoader(ID3DXInclude* include, const std::string& folder)
    {
        return [include, folder](const std::string& name, std::string* text) {
            // Without an ID3DXInclude, an include name is resolved against the effect's own folder
            // and read with the same size cap and checks as the effect file.
            if (!include)
                return ReadWholeFile(folder + name, text);
            const void* data = nullptr;
            uint32_t bytes = 0;
            // Every include is opened as a local include with no parent data. A failed Open or a
            // null data pointer counts as an unreadable include.
            if (FAILED(include->Open(D3DXINC_LOCAL, name.c_str(), nullptr, &data, &bytes)) || !data)
                return false;
            // The text is copied before Close, so the callback's memory can be released right
            // away.
            text->assign(static_cast<const char*>(data), bytes);
            include->Close(data);
            return true;
        };
    }

    // Shared tail of both creation entries. It does not reset ppErrors; both callers clear it
    // first.
    HRESULT CreateFromText(IDirect3DDevice9* pDevice, const std::string& text, const std::string& name,
                           const D3DXMACRO* defines, const EffectIncludeLoader& loader, ID3DXEffect** ppEffect,
                           ID3DXBuffer** ppErrors)
    {
        // Only this layer's own device type can host an effect, so any other IDirect3DDevice9
        // implementation is rejected as an invalid call.
        CDevice9* device = dynamic_cast<CDevice9*>(pDevice);
        if (!device || !ppEffect)
            return D3DERR_INVALIDCALL;
        *ppEffect = nullptr;
        std::string errors;
        CD3DXEffect* effect = new CD3DXEffect(device, name);
        if (!effect->Create(text, defines, loader, &errors))
        {
            // The effect's only reference goes here, which deletes it and whatever part of the
            // effect Create had built.
            effect->Release();
            // Errors are filled in only on this path. On success the caller's error pointer stays
            // null.
            MakeErrorBuffer(errors, ppErrors);
            return E_FAIL;
        }
        *ppEffect = effect;
        return S_OK;
    }
}

HRESULT D3DXCreateBuffer(uint32_t numBytes, ID3DXBuffer** ppBuffer)
{
    if (!ppBuffer)
        return D3DERR_INVALIDCALL;
    *ppBuffer = new CD3DXBuffer(numBytes);
    return S_OK;
}

// The flags and pool parameters are unnamed and take no part in creation.
HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* pDevice, const char* path, const D3DXMACRO* pDefines,
                                  ID3DXInclude* pInclude, uint32_t, ID3DXEffectPool*, ID3DXEffect** ppEffect,
                                  ID3DXBuffer** ppCompilationErrors)
{
    // Cleared before any check, so every failure path leaves the caller without a stale buffer.
    if (ppCompilationErrors)
        *ppCompilationErrors = nullptr;
    if (!path || !pDevice || !ppEffect)
        return D3DERR_INVALIDCALL;
    *ppEffect = nullptr;
    std::string text;
    if (!ReadWholeFile(path, &text))
    {
        // As with the original, a file that cannot be read gives no error buffer.
        return D3DERR_NOTAVAILABLE;
    }
    return CreateFromText(pDevice, text, path, pDefines, MakeLoader(pInclude, FolderOf(path)), ppEffect,
                          ppCompilationErrors);
}

HRESULT D3DXCreateEffect(IDirect3DDevice9* pDevice, const void* pSrcData, uint32_t srcDataLen,
                         const D3DXMACRO* pDefines, ID3DXInclude* pInclude, uint32_t, ID3DXEffectPool*,
                         ID3DXEffect** ppEffect, ID3DXBuffer** ppCompilationErrors)
{
    if (ppCompilationErrors)
        *ppCompilationErrors = nullptr;
    // A null pointer with zero length is accepted and compiles an empty text.
    if (!pDevice || !ppEffect || (!pSrcData && srcDataLen > 0))
        return D3DERR_INVALIDCALL;
    std::string text(static_cast<const char*>(pSrcData), srcDataLen);
    // A memory effect has no folder of its own, so includes without an ID3DXInclude are read from
    // the shader data folder. Its name in messages is "(memory)".
    return CreateFromText(pDevice, text, "(memory)", pDefines, MakeLoader(pInclude, "data\\shaders\\"), ppEffect,
                          ppCompilationErrors);
}

// Always fails, with *ppShader left null. The message names the requested path, or is
// empty-prefixed when path is null.
HRESULT D3DXAssembleShaderFromFileA(const char* path, const D3DXMACRO*, ID3DXInclude*, uint32_t,
                                    ID3DXBuffer** ppShader, ID3DXBuffer** ppErrorMsgs)
{
    if (ppShader)
        *ppShader = nullptr;
    if (ppErrorMsgs)
        *ppErrorMsgs = nullptr;
    MakeErrorBuffer(std::string(path ? path : "") + ": Direct3D shader assembly is not available on OpenGL",
                    ppErrorMsgs);
    return D3DERR_NOTAVAILABLE;
}

// ---------------------------------------------------------------- the effect
CD3DXEffect::CD3DXEffect(CDevice9* device, const std::string& name) : m_pDevice(device), m_Name(name)
{
    // The effect keeps the device alive for its whole life, which the destructor relies on.
    m_pDevice->AddRef();
}

CD3DXEffect::~CD3DXEffect()
{
    // Each program is removed from the device before the unique_ptrs in m_Techniques destroy it,
    // since the members are destroyed only after this body. Null entries are skipped.
    for (Technique& technique : m_Techniques)
        for (std::unique_ptr<CEffectProgram9>& program : technique.programs)
            if (program)
                m_pDevice->ForgetEffectProgram(program.get());
    for (IDirect3DBaseTexture9*& texture : m_Textures)
        if (texture)
            texture->Release();
    // The device reference goes last, after every call that still uses the device.
    m_pDevice->Release();
}

uint32_t CD3DXEffect::AddRef() { return ++m_Refs; }

uint32_t CD3DXEffect::Release()
{
    uint32_t refs = --m_Refs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT CD3DXEffect::GetDevice(IDirect3DDevice9** ppDevice)
{
    return HandOutDevice(m_pDevice, ppDevice);
}

// Order matters. The parse fills m_Desc, and LayOutParameters must run before any BuildPass,
// because each program copies m_Uniforms and points at m_Committed. Descriptor pointers taken here
// point into m_Desc, which is not changed after this.
bool CD3DXEffect::Create(const std::string& text, const D3DXMACRO* defines, const EffectIncludeLoader& loader,
                         std::string* errors)
{
    if (!ParseEffect(text, m_Name, loader, &m_Desc, errors))
        return false;
    LayOutParameters();
    bool ok = true;
    for (const EffectTechniqueDesc& desc : m_Desc.techniques)
    {
        Technique technique;
        technique.desc = &desc;
        for (const EffectPassDesc& pass : desc.passes)
        {
            // Every pass is built even after one fails, so the error text covers all failing
            // passes at once. The ok flag only ever goes from true to false.
            technique.programs.push_back(BuildPass(desc, pass, defines, errors, &ok));
            technique.bindings.push_back(ResolveSamplers(pass));
        }
        m_Techniques.push_back(std::move(technique));
    }
    if (!ok)
    {
        *errors += "sources:";
        for (size_t i = 0; i < m_Desc.files.size(); ++i)
            *errors += " " + std::to_string(i) + " = " + m_Desc.files[i];
        *errors += "\n";
        return false;
    }
    // The name index is built only on success. Its name pointers stay valid because the technique
    // descriptors live in m_Desc.
    for (size_t i = 0; i < m_Techniques.size(); ++i)
        m_TechniqueIndex.push_back(NameIndex{ m_Techniques[i].desc->name.c_str(), static_cast<int>(i) });
    std::sort(m_TechniqueIndex.begin(), m_TechniqueIndex.end(),
              [](const NameIndex& a, const NameIndex& b) { return std::strcmp(a.name, b.name) < 0; });
    // The first technique is current from the start, so Begin works without a SetTechnique call.
    // An effect with no technique keeps -1, and Begin then fails.
    if (!m_Techniques.empty())
        m_Current = 0;
    return true;
}

std::unique_ptr<CEffectProgram9> CD3DXEffect::BuildPass(const EffectTechniqueDesc& technique,
                                                        const EffectPassDesc& pass, const D3DXMACRO* defines,
                                                        std::string* errors, bool* ok)
{
    auto program = std::make_unique<CEffectProgram9>();
    // The program's name is effect/technique/pass, for example "water.fx/Main/P0", so compiler
    // messages identify the pass.
    program->name = m_Name + "/" + technique.name + "/" + pass.name;
    // A pass without a vertex stage is marked as using the built-in vertex code.
    program->builtinVertex = pass.vertex.empty();
    BuildEffectSources(m_Desc, pass, defines, &program->vertexSource, &program->fragmentSource);
    program->uniforms = m_Uniforms;
    // The program reads the effect's committed values in place, so it depends on the effect
    // outliving it.
    program->values = &m_Committed;
    // Every sampler of the effect is listed with its stage slot, not just the samplers this pass
    // reads.
    for (const EffectSamplerDesc& sampler : m_Desc.samplers)
        program->samplers.emplace_back(sampler.name, SamplerSlot(static_cast<uint32_t>(sampler.stage)));
    std::string compiler;
    m_pDevice->CheckThread();
    bool built = m_pDevice->Renderer()->BuildProgram(program.get(), &compiler);
    if (!built)
    {
        *errors += "technique '" + technique.name + "', pass '" + pass.name + "':\n" + compiler;
        // Keeps each pass's block ending in a newline so the next header or the sources line
        // starts on its own line.
        if (!compiler.empty() && compiler.back() != '\n')
            *errors += "\n";
        *ok = false;
    }
    return program;
}

// Each parameter gets its words in one array, in declaration order.
void CD3DXEffect::LayOutParameters()
{
    // Running word offset. For example, a float4 (4 words) at offset 0, then a texture (0 words,
    // slot 0), then a float[3] (3 words) at offset 4 give 7 words in all.
    uint32_t offset = 0;
    for (const EffectParamDesc& desc : m_Desc.params)
    {
        Parameter p;
        p.desc = &desc;
        p.offset = offset;
        // Textures take no words. They live in m_Textures with one slot each and reach the device
        // through sampler bindings, not uniforms.
        p.words = desc.type == EEffectParamType::kTexture ? 0 : desc.columns * desc.count;
        if (desc.type == EEffectParamType::kTexture)
            p.texture = static_cast<int>(m_Textures.size()), m_Textures.push_back(nullptr);
        else
        {
            p.uniform = static_cast<int>(m_Uniforms.size());
            EffectUniform u;
            u.name = EffectUniformName(desc.name);
            u.kind = desc.type == EEffectParamType::kMatrix ? kUniformMatrix
                     : desc.type == EEffectParamType::kFloat ? kUniformFloat
                                                               : kUniformInt;
            // A matrix uniform is always described with 4 columns, whatever the parameter's own
            // column count.
            u.columns = desc.type == EEffectParamType::kMatrix ? 4 : desc.columns;
            u.count = desc.count;
            u.offset = offset;
            m_Uniforms.push_back(u);
        }
        offset += p.words;
        m_Params.push_back(p);
    }
    // Values start at zero; then each parameter's initial words are copied over its own range.
    m_Values.assign(offset, 0);
    for (const Parameter& p : m_Params)
        for (size_t i = 0; i < p.desc->initial.size(); ++i)
            m_Values[p.offset + i] = p.desc->initial[i];
    m_Committed.words = m_Values;
    // Every uniform starts stamped with the current version.
    m_Committed.changed.assign(m_Uniforms.size(), m_Committed.version);
    for (size_t i = 0; i < m_Params.size(); ++i)
    {
        m_ParamByName.push_back(NameIndex{ m_Params[i].desc->name.c_str(), static_cast<int>(i) });
        // Keyed by the name pointer itself, which is the handle GetParameterByName gives out, so a
        // handle lookup needs no string compare.
        m_ParamByHandle[m_Params[i].desc->name.c_str()] = static_cast<int>(i);
    }
    std::sort(m_ParamByName.begin(), m_ParamByName.end(),
              [](const NameIndex& a, const NameIndex& b) { return std::strcmp(a.name, b.name) < 0; });
}

int CD3DXEffect::FindName(const std::vector<NameIndex>& names, const char* name)
{
    // Binary search over the sorted table by strcmp. The sort is not stable, so if two entries
    // share a name, either index may be returned.
    auto found = std::lower_bound(names.begin(), names.end(), name, [](const NameIndex& entry, const char* wanted) {
        return std::strcmp(entry.name, wanted) < 0;
    });
    return found != names.end() && std::strcmp(found->name, name) == 0 ? found->index : -1;
}

// ---------------------------------------------------------------- techniques
int CD3DXEffect::FindTechnique(D3DXHANDLE handle) const
{
    // A null handle never matches and gives -1.
    if (!handle)
        return -1;
    // First a pointer match against the names given out as handles, then a string search for any
    // other name.
    for (size_t i = 0; i < m_Techniques.size(); ++i)
        if (m_Techniques[i].desc->name.c_str() == handle)
            return static_cast<int>(i);
    return FindName(m_TechniqueIndex, handle);
}

D3DXHANDLE CD3DXEffect::GetTechniqueByName(const char* name)
{
    int index = FindTechnique(name);
    return index < 0 ? nullptr : m_Techniques[static_cast<size_t>(index)].desc->name.c_str();
}

D3DXHANDLE CD3DXEffect::GetTechnique(uint32_t index)
{
    return index < m_Techniques.size() ? m_Techniques[index].desc->name.c_str() : nullptr;
}

D3DXHANDLE CD3DXEffect::GetCurrentTechnique()
{
    return m_Current < 0 ? nullptr : m_Techniques[static_cast<size_t>(m_Current)].desc->name.c_str();
}

HRESULT CD3DXEffect::SetTechnique(D3DXHANDLE technique)
{
    int index = FindTechnique(technique);
    // An unknown name is logged even when the call also happens inside Begin/End.
    if (index < 0)
    {
        sys::LogError("ID3DXEffect::[No technique '%s' in '%s']", technique ? technique : "(null)", m_Name.c_str());
        return D3DERR_INVALIDCALL;
    }
    if (m_InBegin)
    {
        sys::LogError("ID3DXEffect::[SetTechnique inside Begin/End of '%s']", m_Name.c_str());
        return D3DERR_INVALIDCALL;
    }
    m_Current = index;
    // The journal string is built only when a journal is present.
    if (m_pDevice->GetJournal())
        m_pDevice->Journal(("EffectSetTechnique:" + m_Techniques[static_cast<size_t>(index)].desc->name).c_str(), {});
    return S_OK;
}

HRESULT CD3DXEffect::Begin(uint32_t* pPasses, uint32_t flags)
{
    // Begin cannot nest, and it needs a current technique.
    if (m_Current < 0 || m_InBegin)
        return D3DERR_INVALIDCALL;
    const Technique& technique = m_Techniques[static_cast<size_t>(m_Current)];
    m_InBegin = true;
    m_SavedStates.clear();
    // The states of all passes are saved up front, before any pass sets them, so End restores the
    // values from before Begin.
    if (!(flags & D3DXFX_DONOTSAVESTATE))
        for (const EffectPassDesc& pass : technique.desc->passes)
            for (const auto& state : pass.renderStates)
                SaveState(state.first);
    if (pPasses)
        *pPasses = static_cast<uint32_t>(technique.desc->passes.size());
    m_pDevice->Journal("EffectBegin", { static_cast<int64_t>(technique.desc->passes.size()), flags });
    return S_OK;
}

void CD3DXEffect::SaveState(uint32_t state)
{
    // Linear dedupe. A state set by several passes is saved once, with its value from before the
    // first pass.
    for (const auto& saved : m_SavedStates)
        if (saved.first == state)
            return;
    uint32_t value = 0;
    m_pDevice->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value);
    m_SavedStates.emplace_back(state, value);
}

HRESULT CD3DXEffect::BeginPass(uint32_t pass)
{
    // Needs an open Begin and no open pass. Begin guarantees m_Current is valid here.
    if (!m_InBegin || m_InPass)
        return D3DERR_INVALIDCALL;
    Technique& technique = m_Techniques[static_cast<size_t>(m_Current)];
    if (pass >= technique.programs.size())
        return D3DERR_INVALIDCALL;
    if (m_pDevice->GetJournal())
        m_pDevice->Journal(("EffectBeginPass:" + technique.desc->name).c_str(), { pass });
    m_InPass = true;
    m_Pass = static_cast<int>(pass);
    // Pass render states go first, then pending values, then textures with their sampler states,
    // and the program is bound last.
    for (const auto& state : technique.desc->passes[pass].renderStates)
        m_pDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state.first), state.second);
    Commit();
    BindSamplers(technique.bindings[pass], true);
    m_pDevice->SetEffectProgram(technique.programs[pass].get());
    return S_OK;
}

HRESULT CD3DXEffect::CommitChanges()
{
    if (!m_InPass)
        return D3DERR_INVALIDCALL;
    m_pDevice->Journal("EffectCommitChanges", {});
    Technique& technique = m_Techniques[static_cast<size_t>(m_Current)];
    Commit();
    // Inside a pass only textures are rebound. The sampler states set at BeginPass stay as they
    // are.
    BindSamplers(technique.bindings[static_cast<size_t>(m_Pass)], false);
    return S_OK;
}

HRESULT CD3DXEffect::EndPass()
{
    if (!m_InPass)
        return D3DERR_INVALIDCALL;
    m_pDevice->Journal("EffectEndPass", {});
    // The pass program stays bound on the device until End.
    m_InPass = false;
    return S_OK;
}

HRESULT CD3DXEffect::End()
{
    if (!m_InBegin)
        return D3DERR_INVALIDCALL;
    m_pDevice->Journal("EffectEnd", {});
    // End also closes an open pass, so End without EndPass is accepted.
    m_InPass = false;
    m_InBegin = false;
    for (const auto& saved : m_SavedStates)
        m_pDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(saved.first), saved.second);
    m_SavedStates.clear();
    // Unbinding the program ends the effect's hold on the device's draw state.
    m_pDevice->SetEffectProgram(nullptr);
    return S_OK;
}

// The values the game set since the last commit reach the programs, each
// stamped with the new version so a program uploads it once.
void CD3DXEffect::Commit()
{
    // With nothing pending, the version is not bumped.
    if (m_Changed.empty())
        return;
    // For example, with the version at 5 and two parameters set, both get copied and their
    // uniforms are stamped 6.
    ++m_Committed.version;
    for (int index : m_Changed)
    {
        Parameter& p = m_Params[static_cast<size_t>(index)];
        p.changed = false;
        // A texture parameter copies zero words and has no uniform, so a commit changes nothing
        // for it here. Its texture reaches the device through BindSamplers.
        std::copy_n(m_Values.begin() + p.offset, p.words, m_Committed.words.begin() + p.offset);
        if (p.uniform >= 0)
            m_Committed.changed[static_cast<size_t>(p.uniform)] = m_Committed.version;
    }
    m_Changed.clear();
}

// Which texture parameter goes to which stage in this pass: the samplers
// with a texture that the pass's code reads.
std::vector<CD3DXEffect::SamplerBinding> CD3DXEffect::ResolveSamplers(const EffectPassDesc& pass) const
{
    std::vector<SamplerBinding> bindings;
    for (const EffectSamplerDesc& sampler : m_Desc.samplers)
    {
        // A sampler without a texture reads the game's own stage texture. A sampler the pass never
        // mentions is not bound for this pass.
        if (sampler.texture.empty() || !PassReads(pass, sampler.name))
            continue;
        int index = FindParameter(sampler.texture.c_str());
        // A texture name that finds no parameter is dropped without a message.
        if (index < 0)
            continue;
        bindings.push_back(SamplerBinding{ static_cast<uint32_t>(sampler.stage),
                                           m_Params[static_cast<size_t>(index)].texture, &sampler });
    }
    return bindings;
}

// Texture parameters go to their stages; the sampler states with them when
// a pass begins (a commit only brings textures set since).
void CD3DXEffect::BindSamplers(const std::vector<SamplerBinding>& bindings, bool withStates)
{
    for (const SamplerBinding& binding : bindings)
    {
        // Binds whatever the slot holds, which is null until the game sets that texture parameter.
        m_pDevice->SetTexture(binding.stage, m_Textures[static_cast<size_t>(binding.texture)]);
        if (!withStates)
            continue;
        for (const auto& state : binding.desc->states)
            m_pDevice->SetSamplerState(binding.stage, static_cast<D3DSAMPLERSTATETYPE>(state.first), state.second);
    }
}

bool CD3DXEffect::PassReads(const EffectPassDesc& pass, const std::string& identifier) const
{
    auto stageReads = [&](const std::vector<EffectCodeDesc>& stages, const std::string& name) {
        for (const EffectCodeDesc& s : stages)
            if (s.name == name && CodeMentions(s.code, identifier))
                return true;
        return false;
    };
    // Code shared by all stages counts for every pass.
    for (const EffectCodeDesc& shared : m_Desc.shared)
        if (CodeMentions(shared.code, identifier))
            return true;
    // The vertex stages are searched only when the pass names one. Otherwise the pass uses the
    // built-in vertex code.
    return stageReads(m_Desc.fragmentStages, pass.fragment) ||
           (!pass.vertex.empty() && stageReads(m_Desc.vertexStages, pass.vertex));
}

HRESULT CD3DXEffect::OnLostDevice()
{
    m_pDevice->Journal("EffectOnLostDevice", {});
    // End restores the saved states and unbinds the program, so no pass of this effect stays
    // active across the loss.
    if (m_InBegin)
        End();
    return S_OK;
}

HRESULT CD3DXEffect::OnResetDevice()
{
    // Nothing needs rebuilding, so reset only journals.
    m_pDevice->Journal("EffectOnResetDevice", {});
    return S_OK;
}
