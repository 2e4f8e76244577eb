// entityrender.shader: the skinned entity models drawn by the character
// passes. Every vertex is skinned by up to four of the 36 joint matrices
// (a negative or out-of-range joint counts as the identity, so an unbound
// vertex keeps its bind position), then scaled by gGPUCharacterScale and
// moved by gGPUCharacterTranslation into the world; the world matrix of the
// passes is the identity. The self-shadow pass takes the joint matrices as
// they are (they already place the character) and writes the light depth.
//
// The opaque colour techniques draw into the HDR scene target and write
// their colour as RGBE8 (Common.fxh). The blended ones (glass, shields,
// light shafts, outline, field) cannot be blended in RGBE8 and write plain
// colour; the depth techniques write into their own float targets.
#include "Common.fxh"
#include "FogOfWar.fxh"

float4x4 worldAnimationMatrices[36];
float4x4 worldMatrix;
float4x4 worldInverseTransposeMatrix;
float4x4 worldViewProjectionMatrix;
float4x4 viewMatrix;
float4x4 g_mWorldView;
float4x4 g_mViewToLightProj;
// The sun shadows and fog the terrain frame shares every frame.
float4x4 g_mShadowViewToLightProj1;
float4x4 g_mShadowViewToLightProj2;
float    fLocalShadowRadius = 1000.0;
float4   localShadowCenter;
float4   g_FogColor = { 0.5, 0.5, 0.55, 1 };
float    gFogCutoffInMeters = 30000.0;

float3   gGPUCharacterTranslation = { 0, 0, 0 };
float3   gGPUCharacterScale = { 1, 1, 1 };
float3   gLightDir = { 0, 1, 0 };              // towards the light
float3   vTeamShieldColor = { 0.5, 0.5, 0.5 };
float3   cameraPos = { 0, 0, 0 };               // the eye; the frame sets it on every entity effect
bool     isInsideShield = false;
float    fReflectionScaleBrightness = 1.0;

// The human pass's own values.
float4x4 worldAnimationMatricesRagdoll[36];   // a ragdoll's pose, handed over beside the joints
float    fCharacterPreTransformMultScale = 1.0;
float    gLightingFalloff = 1.0;
float    gAmbientInteriorLighting = 0.0;
float4   globalAmbient = { 0.3, 0.3, 0.3, 1 };
bool     doCivilianShirtColoring = false;
float4   shirtColor = { 1, 1, 1, 1 };
float4   pantsColor = { 1, 1, 1, 1 };
float3   SecondLightDir = { 0, -1, 0 };
float4   Shadow_epsilon = { 0.0005, 0, 0, 0 };
float4   SpecColour = { 1, 1, 1, 1 };
float    fTime = 0.0;
float    gWaterHeight = 1523.5;
float    gWaterDepthScaleValue = 0.15;
float    gDOFModifier = 0.0;
texture  microMapTexture;
texture  detailMapTexture;

texture  colorMapTexture;
texture  normalMapTexture;
texture  specularMapTexture;
texture  terrainShadowTexture;
texture  localShadowTexture;
texture  cubeMapTexture;
texture  selfShadowMapTexture;
texture  ProjectedTexture;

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
sampler2D s_NormalMap = sampler_state
{
    Texture = <normalMapTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
    AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_SelfShadow = sampler_state
{
    Texture = <selfShadowMapTexture>;
    MinFilter = Point; MagFilter = Point; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_LocalShadow = sampler_state
{
    Texture = <localShadowTexture>;
    MinFilter = Point; MagFilter = Point; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};
samplerCUBE s_CubeMap = sampler_state
{
    Texture = <cubeMapTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
};
sampler2D s_Projected = sampler_state
{
    Texture = <ProjectedTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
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
        o_Color = EncodeRGBE8(albedo.rgb * light + shine);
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

// The human pass. A human's joint matrices already place it in the world
// (the world matrix is the identity); the clothing tint colours the shirt
// (upper half of the colour map) and the trousers (lower half) of the
// civilians; the self-shadow map (its depth in red, read through
// g_mViewToLightProj from the camera's view space) darkens the parts of the
// body that the body itself hides from the light; the fog of war
// (ProjectedTexture's red, FogOfWar.fxh) dims a human standing where it
// hides the ground.
glsl
{
vec3 HumanAlbedo(vec2 uv)
{
    vec3 albedo = texture(s_ColorMap, uv).rgb;
    if (doCivilianShirtColoring)
        albedo *= uv.y < 0.5 ? shirtColor.rgb : pantsColor.rgb;
    return albedo;
}

float HumanSelfShadow(vec3 world)
{
    vec4 viewPos = RowTransform(world, g_mWorldView);
    vec4 clip = g_mViewToLightProj * viewPos;
    if (clip.w <= 0.0)
        return 1.0;
    vec3 ndc = clip.xyz / clip.w;
    if (abs(ndc.x) > 1.0 || abs(ndc.y) > 1.0)
        return 1.0;
    float stored = texture(s_SelfShadow, vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5)).r;
    return stored + Shadow_epsilon.x < ndc.z ? 0.45 : 1.0;
}

vec4 ShadeHuman(vec2 uv, vec3 normal, vec3 world, bool selfShadow, bool twoLights, bool water)
{
    vec3 n = normalize(normal);
    vec3 albedo = HumanAlbedo(uv);
    float shadow = selfShadow ? HumanSelfShadow(world) : 1.0;
    float diffuse = max(dot(n, normalize(gLightDir)), 0.0) * gLightingFalloff * shadow;
    vec3 lit = albedo * (globalAmbient.rgb * 2.0 + gAmbientInteriorLighting + diffuse);
    if (twoLights)
        lit += albedo * max(dot(n, normalize(-SecondLightDir)), 0.0) * 0.6;
    lit += texture(s_SpecularMap, uv).rgb * SpecColour.rgb * 0.1 * diffuse * fReflectionScaleBrightness;
    if (water)
        lit *= vec3(0.45, 0.7, 0.8) * clamp(1.0 - (gWaterHeight - world.y) * gWaterDepthScaleValue * 0.01, 0.3, 1.0);
    return vec4(lit * FogOfWarLight(s_Projected, world), 1.0);
}
}

vertex VS_Human
{
    out vec2 v_Uv;
    out vec3 v_Normal;
    out vec3 v_World;
    out float v_Depth;
    void main()
    {
        mat4 skin = SkinMatrix(a_TexCoord1, a_TexCoord2);
        vec3 world = PlaceInWorld((skin * vec4(a_Position.xyz, 1.0)).xyz);
        gl_Position = RowTransform(world, worldViewProjectionMatrix);
        v_Uv = a_TexCoord0.xy;
        v_Normal = normalize((skin * vec4(a_Normal.xyz, 0.0)).xyz);
        v_World = world;
        v_Depth = gl_Position.z / max(gl_Position.w, 1.0e-6);
    }
}

fragment PS_HumanDepth
{
    in float v_Depth;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = vec4(v_Depth, 0.0, 0.0, 1.0); }
}
fragment PS_HumanPostProcess
{
    in float v_Depth;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = vec4(v_Depth, gDOFModifier, 0.0, 1.0); }
}
fragment PS_HumanSkin
{
    in vec2 v_Uv; in vec3 v_Normal; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = EncodeRGBE8(ShadeHuman(v_Uv, v_Normal, v_World, false, false, false).rgb); }
}
fragment PS_HumanSkinSelfShadow
{
    in vec2 v_Uv; in vec3 v_Normal; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = EncodeRGBE8(ShadeHuman(v_Uv, v_Normal, v_World, true, false, false).rgb); }
}
fragment PS_HumanSkin2Lights
{
    in vec2 v_Uv; in vec3 v_Normal; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = EncodeRGBE8(ShadeHuman(v_Uv, v_Normal, v_World, false, true, false).rgb); }
}
fragment PS_HumanSkin2LightsSelfShadow
{
    in vec2 v_Uv; in vec3 v_Normal; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = EncodeRGBE8(ShadeHuman(v_Uv, v_Normal, v_World, true, true, false).rgb); }
}
fragment PS_HumanUnderwater
{
    in vec2 v_Uv; in vec3 v_Normal; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = EncodeRGBE8(ShadeHuman(v_Uv, v_Normal, v_World, false, false, true).rgb); }
}

technique RenderHumanShadow { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanDepth; } }
technique RenderRagdollShadow { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanDepth; CullMode = None; } }
technique RenderHumanPostProcess { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanPostProcess; } }
technique RenderRagdollPostProcess { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanPostProcess; CullMode = None; } }
technique RenderHumanReflection { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanSkin; CullMode = CW; } }
technique RenderRagdollReflection { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanSkin; CullMode = None; } }
technique RenderHumanReflectionUnderwater { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanUnderwater; CullMode = CW; } }
technique RenderRagdollReflectionUnderwater { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanUnderwater; CullMode = None; } }
technique RenderHumanUnderwater { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanUnderwater; } }
technique RenderRagdollUnderwater { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanUnderwater; CullMode = None; } }
technique RenderHumanCubeMap { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanSkin; CullMode = None; } }
technique RenderRagdollCubeMap { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanSkin; CullMode = None; } }
technique RenderRagdoll_SkinShader { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanSkin; CullMode = None; } }
technique RenderHuman_SkinShader { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanSkin; } }
technique RenderHuman_SkinShader_SelfShadow { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanSkinSelfShadow; } }
technique RenderHuman_SkinShader2Lights { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanSkin2Lights; } }
technique RenderHuman_SkinShader2Lights_SelfShadow { pass P0 { VertexShader = VS_Human; PixelShader = PS_HumanSkin2LightsSelfShadow; } }

// The instanced crowd humans: frames baked on the CPU into plain vertices
// (position, texture coordinate, normal, tangent), placed per instance by
// TEXCOORD1 (position) and TEXCOORD2 (the heading's rotation: cos, sin,
// -sin, cos), or, one at a time, by humanTransformMatrix. Lit by gLightDir
// over the colour map and dimmed where the fog of war hides the ground they
// stand on, as the other humans are; the shadow technique writes the light
// depth through worldViewProjectionMatrix (the game puts the light's matrix
// there).
float4x4 humanTransformMatrix;
float4x4 shadowMatrix;
float4   gWorldPos = { 0, 0, 0, 1 };
float    gTexCoordAnimation = 0.0;

glsl
{
vec3 InstanceTurn(vec3 v, vec4 turn)
{
    return vec3(v.x * turn.x + v.z * turn.z, v.y, v.x * turn.y + v.z * turn.w);
}

vec4 ShadeCrowdHuman(vec2 uv, vec3 normal, vec3 world, bool low)
{
    vec4 albedo = texture(s_ColorMap, uv);
    float diffuse = low ? 0.6 : max(dot(normalize(normal), normalize(gLightDir)), 0.0);
    return vec4(albedo.rgb * (globalAmbient.rgb + diffuse) * FogOfWarLight(s_Projected, world), 1.0);
}
}

vertex VS_InstancedHuman
{
    out vec2 v_Uv;
    out vec3 v_Normal;
    out float v_Depth;
    out vec3 v_World;
    void main()
    {
        vec3 world = InstanceTurn(a_Position.xyz, a_TexCoord2) + a_TexCoord1.xyz;
        gl_Position = RowTransform(world, worldViewProjectionMatrix);
        v_Uv = a_TexCoord0.xy + vec2(gTexCoordAnimation, 0.0);
        v_Normal = InstanceTurn(a_Normal.xyz, a_TexCoord2);
        v_World = world;
        v_Depth = gl_Position.z / max(gl_Position.w, 1.0e-6);
    }
}

vertex VS_SingleHuman
{
    out vec2 v_Uv;
    out vec3 v_Normal;
    out float v_Depth;
    out vec3 v_World;
    void main()
    {
        vec3 world = RowTransform(a_Position.xyz, humanTransformMatrix).xyz;
        gl_Position = RowTransform(world, worldViewProjectionMatrix);
        v_Uv = a_TexCoord0.xy + vec2(gTexCoordAnimation, 0.0);
        v_Normal = RowTransformNormal(a_Normal.xyz, humanTransformMatrix);
        v_World = world;
        v_Depth = gl_Position.z / max(gl_Position.w, 1.0e-6);
    }
}

fragment PS_CrowdHuman
{
    in vec2 v_Uv; in vec3 v_Normal; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = EncodeRGBE8(ShadeCrowdHuman(v_Uv, v_Normal, v_World, false).rgb); }
}
fragment PS_CrowdHumanLow
{
    in vec2 v_Uv; in vec3 v_Normal; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = EncodeRGBE8(ShadeCrowdHuman(v_Uv, v_Normal, v_World, true).rgb); }
}
fragment PS_CrowdHumanDepth
{
    in float v_Depth;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = vec4(v_Depth, 0.0, 0.0, 1.0); }
}

technique InstancedAnimatedHumans { pass P0 { VertexShader = VS_InstancedHuman; PixelShader = PS_CrowdHuman; CullMode = None; } }
technique InstancedAnimatedHumansShadow { pass P0 { VertexShader = VS_InstancedHuman; PixelShader = PS_CrowdHumanDepth; CullMode = None; } }
technique AnimatedHuman { pass P0 { VertexShader = VS_SingleHuman; PixelShader = PS_CrowdHuman; CullMode = None; } }
technique AnimatedHumanLow { pass P0 { VertexShader = VS_SingleHuman; PixelShader = PS_CrowdHumanLow; CullMode = None; } }
