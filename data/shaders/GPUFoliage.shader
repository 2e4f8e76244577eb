// GPUFoliage.shader: trees, bushes, grass, street lights, traffic lights and
// street furniture, drawn as instances of their types' models. Stream 0 is
// one model in metres (position, texture coordinate, normal, and in
// a_Color0 the colour of the model group the vertex belongs to); stream 1
// one record per marker (a_TexCoord1 = x, y, z and the type; a_TexCoord2.x =
// the heading in radians). Plants sway a little in the wind (gTime) above
// their foot. The colour stages light the group colour, modulated by the
// type's colour map, with the sun (g_SunVector, towards the sun) and the
// ambient colour, darken what the global sun shadow map holds nearer to the
// sun, whiten upward faces under snow (gSnowBlendValue), dim what the fog
// of war hides (g_ProjectedTexture's red, FogOfWar.fxh) and fog towards
// g_FogColor. Colour leaves in RGBE8; the shadow and early-depth techniques
// write the depth in red. The imposters (RenderFoliage, RenderGrassLow) are
// the types' level-1 models drawn the same way.
#include "Common.fxh"
#include "FogOfWar.fxh"

float4x4 g_mInverseViewMatrix;
float4x4 g_mWorldViewProjection;
float4x4 g_mShadowWorldViewProj;
float4x4 g_mShadowWorldViewProj2;
float4   g_FogColor = { 0.5, 0.5, 0.55, 1 };
float4   g_AmbientColor = { 0.35, 0.35, 0.35, 1 };
float4   g_CameraPosition;
float    g_FogCutoffDistance = 40000.0;
float    g_FoliageScale = 0.225;
float    gWaterHeight = 1523.5;
float    gTime = 0.0;
float    gSnowBlendValue = 0.0;
float4   gNightWindowColor = { 1, 0.85, 0.55, 1 };
float4   g_SunVector = { 0.57, 0.57, 0.57, 0 };
float    g_FoliageImposterScale = 1.0;
float    fLocalShadowRadius = 1000.0;
float4   localShadowCenter;
texture  g_FoliageTexture;
texture  g_FoliageNormalMap;
texture  g_FoliageSpecularMap;
texture  g_GlobalShadowMap;
texture  g_LocalShadowMap;
texture  g_HeightMap;
texture  g_NoiseMap;
texture  g_ProjectedTexture;
texture  g_CubeMapTexture;

sampler2D s_Foliage = sampler_state
{
    Texture = <g_FoliageTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_GlobalShadow = sampler_state
{
    Texture = <g_GlobalShadowMap>;
    MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_Projected = sampler_state
{
    Texture = <g_ProjectedTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};

glsl
{
const vec3  kSunColour = vec3(1.0, 0.96, 0.88);
const float kShadowDarkness = 0.3;
const float kShadowEpsilon = 0.0004;

vec3 PlaceInstance(vec3 p, vec4 instance, float angle, float sway)
{
    float c = cos(angle), s = sin(angle);
    vec3 turned = vec3(p.x * c + p.z * s, p.y, -p.x * s + p.z * c);
    float bend = sway * max(p.y, 0.0) * 0.012 * sin(gTime * 1.3 + instance.x * 0.01 + instance.z * 0.013);
    return turned + vec3(bend, 0.0, bend * 0.6) + instance.xyz;
}

vec3 TurnNormal(vec3 n, float angle)
{
    float c = cos(angle), s = sin(angle);
    return vec3(n.x * c + n.z * s, n.y, -n.x * s + n.z * c);
}

// Plants (trees, bushes, undergrowth, grass: types 9 to 13) sway.
float SwayOf(float type)
{
    return type > 8.5 ? 1.0 : 0.0;
}

float SunShadow(vec3 world)
{
    vec4 clip = RowTransform(world, g_mShadowWorldViewProj);
    vec3 ndc = clip.xyz / max(clip.w, 1.0e-6);
    vec2 uv = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
        return 1.0;
    float stored = texture(s_GlobalShadow, uv).r;
    return stored + kShadowEpsilon < ndc.z ? kShadowDarkness : 1.0;
}

vec3 LightFoliage(vec3 albedo, vec3 n, vec3 world, float shadow)
{
    vec3 sunDir = normalize(g_SunVector.xyz);
    float sun = (0.25 + 0.75 * max(dot(n, sunDir), 0.0)) * shadow;
    vec3 snowed = mix(albedo, vec3(0.92, 0.94, 0.98), clamp(gSnowBlendValue, 0.0, 1.0) * smoothstep(0.4, 0.9, n.y));
    vec3 lit = snowed * (g_AmbientColor.rgb + kSunColour * sun) * FogOfWarLight(s_Projected, world);
    float fog = clamp(length(world - g_CameraPosition.xyz) / max(g_FogCutoffDistance, 1.0), 0.0, 1.0);
    return mix(lit, g_FogColor.rgb, fog);
}
}

vertex VS_Foliage
{
    out vec2 v_Uv;
    out vec3 v_Normal;
    out vec3 v_World;
    out vec3 v_Colour;
    void main()
    {
        float angle = a_TexCoord2.x;
        v_World = PlaceInstance(a_Position.xyz, a_TexCoord1, angle, SwayOf(a_TexCoord1.w));
        v_Normal = TurnNormal(a_Normal.xyz, angle);
        v_Uv = a_TexCoord0.xy;
        v_Colour = a_Color0.rgb;
        gl_Position = RowTransform(v_World, g_mWorldViewProjection);
    }
}

fragment PS_Foliage
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_World;
    in vec3 v_Colour;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 detail = texture(s_Foliage, v_Uv).rgb;
        vec3 albedo = clamp(v_Colour * (0.75 + 0.25 * Luminance(detail) / max(Luminance(v_Colour), 0.05)), vec3(0.0), vec3(1.0));
        o_Color = EncodeRGBE8(LightFoliage(albedo, normalize(v_Normal), v_World, SunShadow(v_World)));
    }
}

fragment PS_FoliageFlat
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_World;
    in vec3 v_Colour;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = EncodeRGBE8(LightFoliage(v_Colour, normalize(v_Normal), v_World, 1.0));
    }
}

vertex VS_FoliageDepth
{
    out float v_Depth;
    void main()
    {
        vec3 world = PlaceInstance(a_Position.xyz, a_TexCoord1, a_TexCoord2.x, 0.0);
        gl_Position = RowTransform(world, g_mWorldViewProjection);
        v_Depth = gl_Position.z / max(gl_Position.w, 1.0e-6);
    }
}

fragment PS_FoliageDepth
{
    in float v_Depth;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = vec4(v_Depth, 0.0, 0.0, 1.0);
    }
}

technique RenderGrassLow
{
    pass P0 { VertexShader = VS_Foliage; PixelShader = PS_FoliageFlat; CullMode = None; }
}
technique RenderFoliage
{
    pass P0 { VertexShader = VS_Foliage; PixelShader = PS_Foliage; }
}
technique RenderGrassHigh
{
    pass P0 { VertexShader = VS_Foliage; PixelShader = PS_FoliageFlat; CullMode = None; }
}
technique RenderGrassPostProcess
{
    pass P0 { VertexShader = VS_FoliageDepth; PixelShader = PS_FoliageDepth; CullMode = None; }
}
technique Render3DFoliage
{
    pass P0 { VertexShader = VS_Foliage; PixelShader = PS_Foliage; }
}
technique Render3DFoliageShadow
{
    pass P0 { VertexShader = VS_FoliageDepth; PixelShader = PS_FoliageDepth; }
}
technique Render3DFoliageReflection
{
    pass P0 { VertexShader = VS_Foliage; PixelShader = PS_FoliageFlat; }
}
technique Render3DFoliageCubeMap
{
    pass P0 { VertexShader = VS_Foliage; PixelShader = PS_FoliageFlat; }
}
technique RenderFoliagePostProcess
{
    pass P0 { VertexShader = VS_FoliageDepth; PixelShader = PS_FoliageDepth; }
}
