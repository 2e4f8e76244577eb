// entityrender.shader: the skinned entity models drawn by the character
// passes. Every vertex is skinned by up to four of the 36 joint matrices
// (a negative or out-of-range joint counts as the identity, so an unbound
// vertex keeps its bind position), then scaled by gGPUCharacterScale and
// moved by gGPUCharacterTranslation into the world; the world matrix of the
// passes is the identity. The self-shadow pass takes the joint matrices as
// they are (they already place the character) and writes the light depth.
#include "Common.fxh"

float4x4 worldAnimationMatrices[36];
float4x4 worldMatrix;
float4x4 worldInverseTransposeMatrix;
float4x4 worldViewProjectionMatrix;
float4x4 viewMatrix;
float4x4 g_mWorldView;
float4x4 g_mViewToLightProj;

float3   gGPUCharacterTranslation = { 0, 0, 0 };
float3   gGPUCharacterScale = { 1, 1, 1 };
float3   gLightDir = { 0, 1, 0 };              // towards the light
float3   vTeamShieldColor = { 0.5, 0.5, 0.5 };
bool     isInsideShield = false;
float    fReflectionScaleBrightness = 1.0;

texture  colorMapTexture;
texture  normalMapTexture;
texture  specularMapTexture;
texture  terrainShadowTexture;
texture  localShadowTexture;
texture  cubeMapTexture;
texture  selfShadowMapTexture;

sampler2D s_ColorMap = sampler_state
{
    Texture = <colorMapTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
    AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_SpecularMap = sampler_state
{
    Texture = <specularMapTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
    AddressU = Wrap; AddressV = Wrap;
};
samplerCUBE s_CubeMap = sampler_state
{
    Texture = <cubeMapTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
};

glsl
{
// The 80-byte entity vertex: weights in TEXCOORD1, joint numbers (as
// floats) in TEXCOORD2.
mat4 JointMatrix(float joint)
{
    int index = int(floor(joint + 0.5));
    if (index < 0 || index >= 36)
        return mat4(1.0);
    return worldAnimationMatrices[index];
}

mat4 SkinMatrix(vec4 weights, vec4 joints)
{
    mat4 sum = mat4(0.0);
    float total = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        float weight = weights[i];
        if (weight <= 0.0)
            continue;
        sum += JointMatrix(joints[i]) * weight;
        total += weight;
    }
    return total > 0.0 ? sum : mat4(1.0);
}

vec3 PlaceInWorld(vec3 skinned)
{
    return skinned * gGPUCharacterScale + gGPUCharacterTranslation;
}

float Rim(vec3 worldNormal)
{
    vec3 viewNormal = normalize(RowTransformNormal(worldNormal, viewMatrix));
    return 1.0 - abs(viewNormal.z);
}
}

vertex VS_Skinned
{
    out vec2 v_Uv;
    out vec3 v_Normal;
    void main()
    {
        mat4 skin = SkinMatrix(a_TexCoord1, a_TexCoord2);
        vec3 world = PlaceInWorld((skin * vec4(a_Position.xyz, 1.0)).xyz);
        gl_Position = RowTransform(world, worldViewProjectionMatrix);
        v_Uv = a_TexCoord0.xy;
        v_Normal = normalize((skin * vec4(a_Normal.xyz, 0.0)).xyz);
    }
}

vertex VS_SelfShadow
{
    out float v_Depth;
    void main()
    {
        vec3 world = (SkinMatrix(a_TexCoord1, a_TexCoord2) * vec4(a_Position.xyz, 1.0)).xyz;
        gl_Position = RowTransform(world, worldViewProjectionMatrix);
        v_Depth = gl_Position.z / gl_Position.w;
    }
}

fragment PS_Character
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 albedo = texture(s_ColorMap, v_Uv);
        float light = 0.35 + 0.65 * max(dot(normalize(v_Normal), normalize(gLightDir)), 0.0);
        vec3 shine = texture(s_SpecularMap, v_Uv).rgb * 0.15 * fReflectionScaleBrightness;
        o_Color = vec4(albedo.rgb * light + shine, 1.0);
    }
}

fragment PS_SelfShadow
{
    in float v_Depth;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = vec4(v_Depth, v_Depth, v_Depth, 1.0);
    }
}

fragment PS_LightShaft
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        // Brightest at the lamp (top of the cone), fading along it.
        float fade = clamp(1.0 - v_Uv.y, 0.0, 1.0) * (1.0 - Rim(v_Normal));
        o_Color = vec4(vTeamShieldColor * fade * 0.2, 1.0);
    }
}

fragment PS_LightShaftMirror
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float fade = clamp(1.0 - v_Uv.y, 0.0, 1.0) * (1.0 - Rim(v_Normal));
        o_Color = vec4(vTeamShieldColor * fade * 0.08, 1.0);
    }
}

fragment PS_Glass
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 tint = texture(s_ColorMap, v_Uv);
        vec3 sky = texture(s_CubeMap, normalize(v_Normal)).rgb;
        float fresnel = 0.25 + 0.5 * Rim(v_Normal);
        o_Color = vec4(mix(tint.rgb, sky, fresnel), 0.35 + 0.3 * fresnel);
    }
}

fragment PS_GlassInterior
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 tint = texture(s_ColorMap, v_Uv);
        o_Color = vec4(tint.rgb, 0.3 + 0.3 * Rim(v_Normal));
    }
}

fragment PS_BaseShield
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float rim = Rim(v_Normal);
        float glow = isInsideShield ? 0.15 + 0.2 * rim : rim * rim;
        o_Color = vec4(vTeamShieldColor * glow, 1.0);
    }
}

fragment PS_Outline
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float rim = Rim(v_Normal);
        o_Color = vec4(vTeamShieldColor * (0.25 + rim), 1.0);
    }
}

fragment PS_GravitationalField
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float rim = Rim(v_Normal);
        float bands = 0.5 + 0.5 * sin(v_Uv.y * 40.0);
        o_Color = vec4(vec3(0.3, 0.5, 1.0) * rim * bands * 0.6, 1.0);
    }
}

// The lit character of the human pass and the world editor.
technique RenderGPUCharacter
{
    pass P0 { VertexShader = VS_Skinned; PixelShader = PS_Character; }
}

technique SelfShadowMapGPUCharacter
{
    pass P0 { VertexShader = VS_SelfShadow; PixelShader = PS_SelfShadow; CullMode = None; }
}

technique RenderLightShaft
{
    pass P0
    {
        VertexShader = VS_Skinned; PixelShader = PS_LightShaft;
        CullMode = None; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One;
    }
}

technique RenderLightShaftMirror
{
    pass P0
    {
        VertexShader = VS_Skinned; PixelShader = PS_LightShaftMirror;
        CullMode = None; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One;
    }
}

technique RenderGlass
{
    pass P0
    {
        VertexShader = VS_Skinned; PixelShader = PS_Glass;
        CullMode = None; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}

technique RenderGlassInterior
{
    pass P0
    {
        VertexShader = VS_Skinned; PixelShader = PS_GlassInterior;
        CullMode = None; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}

technique RenderBaseShield
{
    pass P0
    {
        VertexShader = VS_Skinned; PixelShader = PS_BaseShield;
        CullMode = None; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One;
    }
}

technique RenderOutlineNoZBuffering
{
    pass P0
    {
        VertexShader = VS_Skinned; PixelShader = PS_Outline;
        CullMode = None; ZEnable = false; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One;
    }
}

technique RenderGravitationalField
{
    pass P0
    {
        VertexShader = VS_Skinned; PixelShader = PS_GravitationalField;
        CullMode = None; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One;
    }
}
