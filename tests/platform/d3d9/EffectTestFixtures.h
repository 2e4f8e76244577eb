// tests/platform/d3d9/EffectTestFixtures.h
//
// Effects for the effect tests, made here rather than read from the data
// tree: one effect with a technique per feature under test, and an include
// handler that serves the game's shared conventions file (the one include
// every effect starts with, so its GLSL must keep compiling) plus any text a
// test adds.
#pragma once

#include "platform/d3d9/D3DXEffect.h"
#include "tests/support/ShippedFiles.h"

#include <map>
#include <string>

class CTestEffectIncludes : public ID3DXInclude
{
public:
    CTestEffectIncludes()
    {
        m_Files["Common.fxh"] = ShippedShader("Common.fxh");
    }
    virtual ~CTestEffectIncludes() = default;

    void Add(const std::string& name, const std::string& text) { m_Files[name] = text; }
    bool HasConventions() const { return !m_Files.at("Common.fxh").empty(); }

    HRESULT Open(D3DXINCLUDE_TYPE, const char* fileName, const void*, const void** ppData, uint32_t* pBytes) override
    {
        auto found = m_Files.find(fileName);
        if (found == m_Files.end())
            return E_FAIL;
        *ppData = found->second.data();
        *pBytes = static_cast<uint32_t>(found->second.size());
        return S_OK;
    }
    HRESULT Close(const void*) override { return S_OK; }

private:
    std::map<std::string, std::string> m_Files;
};

// Techniques: Tinted (own vertex stage, tint times scale plus an offset from
// an array), Textured (built-in vertex stage, a texture parameter on stage 2),
// Blended (two passes with blend states), Conventions (the shared include's
// colour helpers), StageRead (reads stage 0 as the game left it).
const char* const kFixtureEffect = R"(#include "Common.fxh"

float4x4 g_mWorldViewProj : WORLDVIEWPROJECTION;
float4   g_Tint : DIFFUSE = { 1, 0, 0, 1 };
float2   g_Offsets[4];
float    g_fScale = 1.0;
int      g_iMode = -3;
bool     g_bFlag = true;
float3   light.dir;
texture  g_Diffuse;
sampler2D s_Diffuse : 2 = sampler_state
{
    Texture = <g_Diffuse>;
    MinFilter = Point; MagFilter = Point;
    AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_Stage0 : 0;

vertex VS_Tinted
{
    void main()
    {
        gl_Position = g_mWorldViewProj * a_Position;
    }
}

fragment PS_Tinted
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = g_Tint * g_fScale + vec4(g_Offsets[3], light_dir.z, 0.0);
    }
}

fragment PS_Textured
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = texture(s_Diffuse, fx_TexCoord0.xy);
    }
}

fragment PS_StageRead
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = texture(s_Stage0, fx_TexCoord0.xy) * fx_Color0;
    }
}

fragment PS_Conventions
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 colour = DecodeRGBE8(EncodeRGBE8(vec3(0.25, 0.5, 1.0)));
        o_Color = vec4(colour, 1.0);
    }
}

technique Tinted
{
    pass P0 { VertexShader = VS_Tinted; PixelShader = PS_Tinted; CullMode = None; }
}

technique Textured
{
    pass P0 { PixelShader = PS_Textured; ZEnable = false; }
}

technique Blended
{
    pass Under { VertexShader = VS_Tinted; PixelShader = PS_Tinted; CullMode = None; }
    pass Over
    {
        VertexShader = VS_Tinted;
        PixelShader = PS_Tinted;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}

technique Conventions
{
    pass P0 { PixelShader = PS_Conventions; }
}

technique StageRead
{
    pass P0 { PixelShader = PS_StageRead; }
}
)";

inline HRESULT CreateTestEffect(IDirect3DDevice9* device, CTestEffectIncludes* includes, const std::string& text,
                                ID3DXEffect** effect, std::string* errors)
{
    ID3DXBuffer* buffer = nullptr;
    HRESULT hr = D3DXCreateEffect(device, text.data(), static_cast<uint32_t>(text.size()), nullptr, includes, 0,
                                  nullptr, effect, &buffer);
    if (buffer)
    {
        *errors = static_cast<const char*>(buffer->GetBufferPointer());
        buffer->Release();
    }
    return hr;
}
