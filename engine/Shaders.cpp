#include "engine/Shaders.h"

#include "engine/CallJournal.h"

// TODO(graphics layer): the two element lists (D3DVERTEXELEMENT9), each ending
// with the end marker (stream 0xFF, D3DDECLTYPE_UNUSED):
//   basic,   52 bytes: POSITION0 FLOAT3 @0, NORMAL0 FLOAT3 @12, COLOR0 D3DCOLOR @24,
//                      TEXCOORD0 FLOAT2 @28, TEXCOORD1 FLOAT2 @36, TEXCOORD2 FLOAT2 @44
//   skinned, 64 bytes: POSITION0 FLOAT3 @0, BLENDWEIGHT0 FLOAT3 @12, BLENDINDICES0 D3DCOLOR @24,
//                      NORMAL0 FLOAT3 @28, TEXCOORD0 FLOAT2 @40, TEXCOORD1 FLOAT4 @48

int LoadEffectFile(const char* /*path*/, ID3DXEffect** /*ppEffect*/)
{
    return 0;
}

HRESULT AssemblePixelShaderFromFile(IDirect3DDevice9* /*pDevice*/, const char* /*path*/,
                                    IDirect3DPixelShader9** /*ppShader*/)
{
    return S_OK;
}

HRESULT AssembleVertexShaderFromFile(IDirect3DDevice9* /*pDevice*/, const char* /*path*/,
                                     IDirect3DVertexShader9** /*ppShader*/)
{
    return S_OK;
}

void DeleteAllShaders(CGameEngine& /*engine*/)
{
    RecordCall("DeleteAllShaders");
}

void LoadAllShaders()
{
}

void CreateVertexDeclarations(CGameEngine& /*engine*/)
{
    RecordCall("CreateVertexDeclarations");
}

void ReleaseVertexDeclarations(CGameEngine& /*engine*/)
{
}
