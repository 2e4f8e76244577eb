// platform/d3d9/D3DXEffect.h
//
// Effects, as the game drives them: an effect file holds named techniques of
// one or more passes, each pass a GLSL program with the render states it
// sets, and named parameters (floats, vectors, 4 x 4 matrices in the game's
// row-vector order, arrays, ints, bools, textures) that the game sets by name
// or by handle. The format of the files is our own, described for authors in
// data/shaders/README.txt; one shared include there holds the conventions
// (matrix order, half-pixel rule, colour encodings).
//
// Use: SetTechnique, Begin (saves the render states the technique's passes
// touch, unless D3DXFX_DONOTSAVESTATE), then per pass BeginPass ... draws ...
// EndPass, End (restores them). A parameter set inside a pass reaches the
// draws at CommitChanges; one set outside reaches them at the next BeginPass.
// A texture parameter is bound at BeginPass/CommitChanges to the stage of
// every sampler of the pass that names it, with that sampler's states; a
// sampler declared without a texture reads whatever the game set on its stage
// with SetTexture.
//
// A handle (D3DXHANDLE) is either the name itself or what GetTechniqueByName
// and GetParameterByName returned; both work everywhere. GetTechniqueByName
// and GetParameterByName answer null for a name the effect does not have.
//
// Creation compiles every pass at once: a fault in the file or in its GLSL
// fails the creation, and the text (file and line, then the compiler's own
// words) comes back in the error buffer. On the recording backend the GLSL is
// not compiled; the effect journals "EffectSetTechnique:<name>",
// "EffectBegin", "EffectBeginPass:<technique>" (pass), "EffectCommitChanges",
// "EffectEndPass", "EffectEnd" and "EffectSet:<parameter>" with the first
// sixteen words of the value (floats as JournalFloat bits, textures as
// JournalObject).
//
// The two shader-assembly entries cannot assemble Direct3D shader code on
// OpenGL: they fail with D3DERR_NOTAVAILABLE and say so in the error buffer.
//
// Threads: main thread only. An effect holds a reference on its device.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

struct D3DXMACRO
{
    const char* Name;
    const char* Definition;
};

enum D3DXINCLUDE_TYPE { D3DXINC_LOCAL = 0, D3DXINC_SYSTEM = 1 };

// Supplies included files; without one, includes are read from the folder of
// the effect file (from memory: "data\shaders").
struct ID3DXInclude
{
    virtual HRESULT Open(D3DXINCLUDE_TYPE type, const char* fileName, const void* parentData, const void** ppData,
                         uint32_t* pBytes) = 0;
    virtual HRESULT Close(const void* pData) = 0;
protected:
    virtual ~ID3DXInclude() = default;
};

const uint32_t D3DXSHADER_PARTIALPRECISION = 0x20;
const uint32_t D3DXSHADER_OPTIMIZATION_LEVEL3 = 0x8000;
const uint32_t D3DXFX_DONOTSAVESTATE = 0x1;

struct ID3DXBuffer : public IUnknown
{
    virtual void*    GetBufferPointer() = 0;
    virtual uint32_t GetBufferSize() = 0;
};

// Assembled shaders cannot be made on this layer; the types exist for the
// engine's shader slots.
struct IDirect3DPixelShader9 : public IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
};

struct IDirect3DVertexShader9 : public IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
};

struct ID3DXEffect : public IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;

    // Techniques and passes.
    virtual D3DXHANDLE GetTechniqueByName(const char* name) = 0;
    virtual D3DXHANDLE GetTechnique(uint32_t index) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;
    virtual HRESULT    SetTechnique(D3DXHANDLE technique) = 0;
    virtual HRESULT    Begin(uint32_t* pPasses, uint32_t flags) = 0;
    virtual HRESULT    BeginPass(uint32_t pass) = 0;
    virtual HRESULT    CommitChanges() = 0;
    virtual HRESULT    EndPass() = 0;
    virtual HRESULT    End() = 0;

    // Parameters. `parent` must be null: parameters are not nested (a dotted
    // name such as "light.dir" is one parameter).
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) = 0;
    virtual D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, const char* semantic) = 0;
    virtual HRESULT SetValue(D3DXHANDLE parameter, const void* pData, uint32_t bytes) = 0;
    virtual HRESULT GetValue(D3DXHANDLE parameter, void* pData, uint32_t bytes) = 0;
    virtual HRESULT SetBool(D3DXHANDLE parameter, BOOL value) = 0;
    virtual HRESULT GetBool(D3DXHANDLE parameter, BOOL* pValue) = 0;
    virtual HRESULT SetBoolArray(D3DXHANDLE parameter, const BOOL* pValues, uint32_t count) = 0;
    virtual HRESULT SetInt(D3DXHANDLE parameter, int32_t value) = 0;
    virtual HRESULT GetInt(D3DXHANDLE parameter, int32_t* pValue) = 0;
    virtual HRESULT SetIntArray(D3DXHANDLE parameter, const int32_t* pValues, uint32_t count) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE parameter, float value) = 0;
    virtual HRESULT GetFloat(D3DXHANDLE parameter, float* pValue) = 0;
    virtual HRESULT SetFloatArray(D3DXHANDLE parameter, const float* pValues, uint32_t count) = 0;
    virtual HRESULT GetFloatArray(D3DXHANDLE parameter, float* pValues, uint32_t count) = 0;
    virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* pVector) = 0;
    virtual HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* pVector) = 0;
    virtual HRESULT SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* pVectors, uint32_t count) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* pMatrix) = 0;
    virtual HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* pMatrix) = 0;
    virtual HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* pMatrices, uint32_t count) = 0;
    virtual HRESULT SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* pMatrix) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* pTexture) = 0;
    virtual HRESULT GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** ppTexture) = 0;   // adds a reference

    // Device loss: nothing of an effect lives in the default pool, so both only
    // make sure no pass of the effect stays active on the device.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

// Compiles an effect file (a Windows-style path through the path resolver).
HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* pDevice, const char* path, const D3DXMACRO* pDefines,
                                  ID3DXInclude* pInclude, uint32_t flags, ID3DXEffectPool* pPool,
                                  ID3DXEffect** ppEffect, ID3DXBuffer** ppCompilationErrors);
inline HRESULT D3DXCreateEffectFromFile(IDirect3DDevice9* pDevice, const char* path, const D3DXMACRO* pDefines,
                                        ID3DXInclude* pInclude, uint32_t flags, ID3DXEffectPool* pPool,
                                        ID3DXEffect** ppEffect, ID3DXBuffer** ppCompilationErrors)
{
    return D3DXCreateEffectFromFileA(pDevice, path, pDefines, pInclude, flags, pPool, ppEffect, ppCompilationErrors);
}

// Compiles an effect from the bytes of its file.
HRESULT D3DXCreateEffect(IDirect3DDevice9* pDevice, const void* pSrcData, uint32_t srcDataLen,
                         const D3DXMACRO* pDefines, ID3DXInclude* pInclude, uint32_t flags, ID3DXEffectPool* pPool,
                         ID3DXEffect** ppEffect, ID3DXBuffer** ppCompilationErrors);

HRESULT D3DXCreateBuffer(uint32_t numBytes, ID3DXBuffer** ppBuffer);

HRESULT D3DXAssembleShaderFromFileA(const char* path, const D3DXMACRO* pDefines, ID3DXInclude* pInclude,
                                    uint32_t flags, ID3DXBuffer** ppShader, ID3DXBuffer** ppErrorMsgs);
