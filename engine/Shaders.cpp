/*
 * Compiles effects from files or from memory with one set of flags and one reporting path, and
 * answers shader assembly requests with log lines and results only. It also declares the basic and
 * skinned vertex layouts and turns them into device declarations. CreateVertexDeclarations needs a
 * device and can run again after a reset. ReleaseSlot is the shared release-and-null step, so
 * creating or deleting twice never releases an object twice.
 */
#include "engine/Console.h"
#include "engine/EngineCore.h"
#include "engine/EngineLog.h"
#include "engine/Shaders.h"
#include "platform/d3d9/D3DXEffect.h"

// The offsets add up to the 52-byte basic vertex: position 12 bytes, normal 12, colour 4, then
// three 8-byte coordinate sets at 28, 36 and 44.
const D3DVERTEXELEMENT9 kBasicVertexElements[7] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0 },
    { 0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    { 0, 36, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
    { 0, 44, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2 },
    D3DDECL_END(),
};

// Blend weights (float3) and blend indices (a packed colour) come before the normal here, and the
// last coordinate set is a float4 at 48, which makes 64 bytes per vertex.
const D3DVERTEXELEMENT9 kSkinnedVertexElements[7] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0 },
    { 0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0 },
    { 0, 28, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 40, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    { 0, 48, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
    D3DDECL_END(),
};

namespace
{
    // Shared by the file and memory paths, so both compile the same way.
    const uint32_t kEffectFlags = D3DXSHADER_OPTIMIZATION_LEVEL3 | D3DXSHADER_PARTIALPRECISION;

    // The log lines of one compile, whichever way the effect came.
    int ReportEffect(const char* path, HRESULT hr, ID3DXBuffer* errors)
    {
        // Returns 1 or 0 rather than an HRESULT; success goes to the log file and failure to the
        // console.
        if (SUCCEEDED(hr))
        {
            WriteLogLine("CGameEngine::[Loaded '%s' FX file]", path);
            return 1;
        }
        g_Console.Printf("CGameEngine::[ERROR! Failed to load '%s' FX file!]", path);
        if (errors)
        {
            // The compiler's error text is printed and the buffer is released here, so callers
            // must not release it.
            g_Console.Printf("CGameEngine::[ERRORS! '%s']", static_cast<const char*>(errors->GetBufferPointer()));
            errors->Release();
        }
        return 0;
    }

    // Releases a COM pointer and sets it to null; a null slot is left alone, so a second call does
    // nothing.
    template <class T> void ReleaseSlot(T*& object)
    {
        if (object)
        {
            object->Release();
            object = nullptr;
        }
    }
}

int LoadEffectFile(const char* path, ID3DXEffect** ppEffect)
{
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCreateEffectFromFileA(g_pEngineCore->m_D3D.m_pDevice, path, nullptr, nullptr, kEffectFlags, nullptr,
                                           ppEffect, &errors);
    return ReportEffect(path, hr, errors);
}

int LoadEffectFromMemory(const char* name, const void* data, size_t size, ID3DXEffect** ppEffect)
{
    ID3DXBuffer* errors = nullptr;
    // D3DXCreateEffect takes a 32-bit length, so a larger buffer is refused as an invalid call and
    // reported like any other failed compile.
    HRESULT hr = size > UINT32_MAX ? D3DERR_INVALIDCALL
                                   : D3DXCreateEffect(g_pEngineCore->m_D3D.m_pDevice, data, static_cast<uint32_t>(size),
                                                      nullptr, nullptr, kEffectFlags, nullptr, ppEffect, &errors);
    return ReportEffect(name, hr, errors);
}

// Assembly cannot succeed on this layer; the helpers keep their log lines
// and results so a caller sees an ordinary failure.
static HRESULT AssembleShaderFromFile(const char* path, const char* kind)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXAssembleShaderFromFileA(path, nullptr, nullptr, 0, &code, &errors);
    // A success that returns no code buffer is treated as a failure, so the log line and the
    // result agree.
    if (SUCCEEDED(hr) && !code)
        hr = E_FAIL;
    ReleaseSlot(code);
    ReleaseSlot(errors);
    if (FAILED(hr))
        WriteLogLine("CGameEngine::[ERROR: %s shader '%s' failed to load!]", kind, path);
    else
        WriteLogLine("CGameEngine::[Loaded %s shader '%s']", kind, path);
    return hr;
}

HRESULT AssemblePixelShaderFromFile(IDirect3DDevice9* /*pDevice*/, const char* path,
                                    IDirect3DPixelShader9** ppShader)
{
    // The out pointer is cleared first, so the caller never holds an old shader after this call.
    if (ppShader)
        *ppShader = nullptr;
    return AssembleShaderFromFile(path, "pixel");
}

HRESULT AssembleVertexShaderFromFile(IDirect3DDevice9* /*pDevice*/, const char* path,
                                     IDirect3DVertexShader9** ppShader)
{
    if (ppShader)
        *ppShader = nullptr;
    return AssembleShaderFromFile(path, "vertex");
}

void DeleteAllShaders(CEngineCore& engine)
{
    engine.WriteLogLine("CGameEngine::[Deleting all shaders...]");
    // Every slot is released and set to null, so a later delete finds only empty slots.
    for (IDirect3DPixelShader9*& shader : engine.m_pShaders)
        ReleaseSlot(shader);
}

void LoadAllShaders()
{
    // Only the log line is written, and no shader slot is filled.
    WriteLogLine("CGameEngine::[Loading all shaders...]");
}

void CreateVertexDeclarations(CEngineCore& engine)
{
    IDirect3DDevice9* device = engine.m_D3D.m_pDevice;
    // The old declaration is released first, so creating it again after a device reset does not
    // leave the earlier one held.
    ReleaseSlot(engine.m_pVertDecl);
    // Without a device, or when the basic declaration fails, the function returns early and the
    // skinned declaration is neither released nor created again.
    if (!device || FAILED(device->CreateVertexDeclaration(kBasicVertexElements, &engine.m_pVertDecl)))
    {
        // Cleared so the slot reads as empty after a failure.
        engine.m_pVertDecl = nullptr;
        engine.WriteLogLine("CGameEngine::[ERROR: Failed to create m_pVertDecl shader declaration!]");
        return;
    }
    // Reached only when the basic declaration exists; the skinned one is then rebuilt the same
    // way.
    ReleaseSlot(engine.m_pSkinnedMeshDecl);
    if (FAILED(device->CreateVertexDeclaration(kSkinnedVertexElements, &engine.m_pSkinnedMeshDecl)))
    {
        engine.m_pSkinnedMeshDecl = nullptr;
        engine.WriteLogLine("CGameEngine::[ERROR: Failed to create m_pSkinnedMeshDecl shader declaration!]");
    }
}

void ReleaseVertexDeclarations(CEngineCore& engine)
{
    ReleaseSlot(engine.m_pVertDecl);
    ReleaseSlot(engine.m_pSkinnedMeshDecl);
}
