// GPUFences.shader: the placed fence and wall pieces, drawn as instances.
// Stream 0 is one fence model in metres (position, texture coordinate,
// normal, and in a_Color0 the colour of the model group the vertex belongs
// to); stream 1 one record per fence (a_TexCoord1 = x, y, z and the facing
// index 0..3 into g_DirMatrices, the four turns about the vertical;
// a_TexCoord2 = the instance's up vector, unused here). The colour stages
// take the group colour modulated by the fence texture, light it with the
// sun (g_SunVector, towards the sun) and the ambient colour (at least
// g_fLowAmbient at low detail), dim what the fog of war hides (the red of
// ProjectedTexture, FogOfWar.fxh) and fog it towards g_FogColor by the
// distance from the eye. Colour leaves in RGBE8 for the HDR scene target; the shadow
// techniques write the depth in red.
#include "Common.fxh"
#include "FogOfWar.fxh"

float4   g_DirArray[4];
float4x4 g_DirMatrices[4];
float4x4 g_mInverseViewMatrix;
float4x4 g_mWorldViewProjection;
float4x4 g_mShadowWorldViewProj;
float4x4 g_mShadowWorldViewProj2;
float4   g_FogColor = { 0.5, 0.5, 0.55, 1 };
float4   g_AmbientColor = { 0.35, 0.35, 0.35, 1 };
float4   g_CameraPosition;
float    g_FogCutoffDistance = 40000.0;
float    terrainYScale = 1636.0;
float    terrainYOffset = 1000.0;
float4   g_SunVector = { 0.57, 0.57, 0.57, 0 };
float    g_fLowAmbient = 0.32;
texture  g_FenceTexture;
texture  g_FenceNormalMap;
texture  g_SelfShadowMap;
texture  g_EntitySelfShadowMap;
texture  HeightMap;
texture  ProjectedTexture;

sampler2D s_Fence = sampler_state
{
    Texture = <g_FenceTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_Projected = sampler_state
{
    Texture = <ProjectedTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};

glsl
{
const vec3 kSunColour = vec3(1.0, 0.96, 0.88);

mat4 FacingMatrix(float facing)
{
    return g_DirMatrices[int(clamp(facing, 0.0, 3.0) + 0.5)];
}

vec3 PlaceFence(vec3 p, vec4 instance)
{
    return RowTransform(p, FacingMatrix(instance.w)).xyz + instance.xyz;
}

vec3 LightFence(vec3 albedo, vec3 n, vec3 world, float minimumAmbient)
{
    float sun = abs(dot(n, normalize(g_SunVector.xyz)));   // panels are seen from both sides
    vec3 lit = albedo * (max(g_AmbientColor.rgb, vec3(minimumAmbient)) + kSunColour * sun);
    lit *= FogOfWarLight(s_Projected, world);
    float fog = clamp(length(world - g_CameraPosition.xyz) / max(g_FogCutoffDistance, 1.0), 0.0, 1.0);
    return mix(lit, g_FogColor.rgb, fog);
}
}

vertex VS_Fence
{
    out vec2 v_Uv;
    out vec3 v_Normal;
    out vec3 v_World;
    out vec3 v_Colour;
    void main()
    {
        v_World = PlaceFence(a_Position.xyz, a_TexCoord1);
        v_Normal = RowTransformNormal(a_Normal.xyz, FacingMatrix(a_TexCoord1.w));
        v_Uv = a_TexCoord0.xy;
        v_Colour = a_Color0.rgb;
        gl_Position = RowTransform(v_World, g_mWorldViewProjection);
    }
}

fragment PS_HighFence
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_World;
    in vec3 v_Colour;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 texel = texture(s_Fence, v_Uv);
        vec3 albedo = clamp(v_Colour * (0.6 + 0.4 * texel.rgb), vec3(0.0), vec3(1.0));
        o_Color = EncodeRGBE8(LightFence(albedo, normalize(v_Normal), v_World, 0.0));
    }
}

fragment PS_LowFence
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_World;
    in vec3 v_Colour;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = EncodeRGBE8(LightFence(v_Colour, normalize(v_Normal), v_World, g_fLowAmbient));
    }
}

vertex VS_FenceDepth
{
    out float v_Depth;
    void main()
    {
        gl_Position = RowTransform(PlaceFence(a_Position.xyz, a_TexCoord1), g_mWorldViewProjection);
        v_Depth = gl_Position.z / max(gl_Position.w, 1.0e-6);
    }
}

fragment PS_FenceDepth
{
    in float v_Depth;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = vec4(v_Depth, 0.0, 0.0, 1.0);
    }
}

technique RenderHighFence
{
    pass P0 { VertexShader = VS_Fence; PixelShader = PS_HighFence; CullMode = None; }
}
technique RenderHighFenceShadow
{
    pass P0 { VertexShader = VS_FenceDepth; PixelShader = PS_FenceDepth; CullMode = None; }
}
technique RenderLowFence
{
    pass P0 { VertexShader = VS_Fence; PixelShader = PS_LowFence; CullMode = None; }
}
technique RenderLowFenceShadow
{
    pass P0 { VertexShader = VS_FenceDepth; PixelShader = PS_FenceDepth; CullMode = None; }
}
