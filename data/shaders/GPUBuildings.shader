// GPUBuildings.shader: the city's ordinary buildings, drawn as instances.
// Stream 0 is one building model in metres (position, texture coordinate,
// normal, and in a_Color0 the colour of the model group the vertex belongs
// to); stream 1 one record per building (a_TexCoord1 = x, y, z and the
// heading in radians about the vertical; a_TexCoord2 = the instance's up
// vector, unused by the stages here). The colour stages light the group
// colour, modulated by the type's colour map, with the sun (g_SunVector,
// towards the sun) and the ambient colour, darken what the global sun shadow
// map holds nearer to the sun, whiten upward faces under snow
// (g_GroundDebrisBlend), dim what the fog of war hides (the red of the
// projected-lighting texture, ProjectedTexture, as the terrain reads it),
// light the windows at night and fog towards g_FogColor with the distance
// from the eye. Colour leaves in RGBE8 for the
// HDR scene target; the shadow, early-depth and height techniques write the
// depth (or height) in red.
#include "Common.fxh"
#include "FogOfWar.fxh"

float4x4 g_mInverseViewMatrix;
float4x4 g_mWorldViewProjection;
float4x4 g_mShadowWorldViewProj;
float4x4 g_mShadowWorldViewProj2;
float    gFogCutoffInMeters = 40000.0;
float4   g_FogColor = { 0.5, 0.5, 0.55, 1 };
float4   g_AmbientColor = { 0.35, 0.35, 0.35, 1 };
float4   g_CameraPosition;
float    gDaySkyFade = 1.0;
float    reflectionPlaneYValue = 1523.5;
float    g_GroundDebrisBlend = 0.0;
float4   gNightWindowColor = { 1, 0.85, 0.55, 1 };
float4   g_SunVector = { 0.57, 0.57, 0.57, 0 };
float    g_fLowAmbient = 0.2;
float    fLocalShadowRadius = 1000.0;
float4   localShadowCenter;
texture  HeightMap;
texture  g_GlobalShadowMap;
texture  g_LocalShadowMap;
texture  ProjectedTexture;
texture  cubeMapTexture;
texture  g_GroundDebrisTexture;
texture  g_BuildingTexture;
texture  g_BuildingNormalMap;
texture  g_BuildingSpecularMap;

sampler2D s_Building = sampler_state
{
    Texture = <g_BuildingTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_GlobalShadow = sampler_state
{
    Texture = <g_GlobalShadowMap>;
    MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_Projected = sampler_state
{
    Texture = <ProjectedTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};

glsl
{
const vec3  kSunColour = vec3(1.0, 0.96, 0.88);
const float kShadowDarkness = 0.3;
const float kShadowEpsilon = 0.0004;

// The model point turned about the vertical by the heading and moved to the
// building's place, as the game's RotationY turns it.
vec3 PlaceInstance(vec3 p, vec4 instance)
{
    float c = cos(instance.w), s = sin(instance.w);
    return vec3(p.x * c + p.z * s, p.y, -p.x * s + p.z * c) + instance.xyz;
}

vec3 TurnNormal(vec3 n, float angle)
{
    float c = cos(angle), s = sin(angle);
    return vec3(n.x * c + n.z * s, n.y, -n.x * s + n.z * c);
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

vec3 LightBuilding(vec3 albedo, vec3 n, vec3 world, float shadow)
{
    vec3 sunDir = normalize(g_SunVector.xyz);
    float sun = max(dot(n, sunDir), 0.0) * shadow;
    vec3 snowed = mix(albedo, vec3(0.92, 0.94, 0.98), clamp(g_GroundDebrisBlend, 0.0, 1.0) * smoothstep(0.5, 0.9, n.y));
    vec3 lit = snowed * (max(g_AmbientColor.rgb, vec3(g_fLowAmbient) * 0.5) + kSunColour * sun);
    lit *= FogOfWarLight(s_Projected, world);
    float fog = clamp(length(world - g_CameraPosition.xyz) / max(gFogCutoffInMeters, 1.0), 0.0, 1.0);
    return mix(lit, g_FogColor.rgb, fog);
}
}

vertex VS_Building
{
    out vec2 v_Uv;
    out vec3 v_Normal;
    out vec3 v_World;
    out vec3 v_Colour;
    void main()
    {
        v_World = PlaceInstance(a_Position.xyz, a_TexCoord1);
        v_Normal = TurnNormal(a_Normal.xyz, a_TexCoord1.w);
        v_Uv = a_TexCoord0.xy;
        v_Colour = a_Color0.rgb;
        gl_Position = RowTransform(v_World, g_mWorldViewProjection);
    }
}

fragment PS_Building
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_World;
    in vec3 v_Colour;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 detail = texture(s_Building, v_Uv).rgb;
        vec3 albedo = v_Colour * (0.7 + 0.3 * Luminance(detail) / max(Luminance(v_Colour), 0.05));
        albedo = clamp(albedo, vec3(0.0), vec3(1.0));
        o_Color = EncodeRGBE8(LightBuilding(albedo, normalize(v_Normal), v_World, SunShadow(v_World)));
    }
}

// At night the glass (the bluish groups) glows with the window colour.
fragment PS_BuildingNight
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_World;
    in vec3 v_Colour;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 lit = LightBuilding(v_Colour, normalize(v_Normal), v_World, SunShadow(v_World));
        float glass = step(v_Colour.r + 0.05, v_Colour.b);
        lit += gNightWindowColor.rgb * glass * 0.8 * (1.0 - clamp(gDaySkyFade, 0.0, 1.0));
        o_Color = EncodeRGBE8(lit);
    }
}

fragment PS_BuildingFlat
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_World;
    in vec3 v_Colour;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = EncodeRGBE8(LightBuilding(v_Colour, normalize(v_Normal), v_World, 1.0));
    }
}

vertex VS_BuildingDepth
{
    out float v_Depth;
    void main()
    {
        gl_Position = RowTransform(PlaceInstance(a_Position.xyz, a_TexCoord1), g_mWorldViewProjection);
        v_Depth = gl_Position.z / max(gl_Position.w, 1.0e-6);
    }
}

vertex VS_BuildingHeight
{
    out float v_Depth;
    void main()
    {
        vec3 world = PlaceInstance(a_Position.xyz, a_TexCoord1);
        gl_Position = RowTransform(world, g_mWorldViewProjection);
        v_Depth = world.y;
    }
}

fragment PS_BuildingDepth
{
    in float v_Depth;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = vec4(v_Depth, 0.0, 0.0, 1.0);
    }
}

technique RenderHighBuilding
{
    pass P0 { VertexShader = VS_Building; PixelShader = PS_Building; CullMode = None; }
}
technique RenderHighBuildingNight
{
    pass P0 { VertexShader = VS_Building; PixelShader = PS_BuildingNight; CullMode = None; }
}
technique RenderHighBuildingShadow
{
    pass P0 { VertexShader = VS_BuildingDepth; PixelShader = PS_BuildingDepth; CullMode = None; }
}
technique RenderHighBuildingPostProcess
{
    pass P0 { VertexShader = VS_BuildingDepth; PixelShader = PS_BuildingDepth; CullMode = None; }
}
technique RenderHighBuildingCubeMap
{
    pass P0 { VertexShader = VS_Building; PixelShader = PS_BuildingFlat; CullMode = None; }
}
technique RenderLowBuilding
{
    pass P0 { VertexShader = VS_Building; PixelShader = PS_Building; CullMode = None; }
}
technique RenderLowBuildingShadow
{
    pass P0 { VertexShader = VS_BuildingDepth; PixelShader = PS_BuildingDepth; CullMode = None; }
}
technique RenderLowBuildingPostProcess
{
    pass P0 { VertexShader = VS_BuildingDepth; PixelShader = PS_BuildingDepth; CullMode = None; }
}
technique RenderLowBuildingCubeMap
{
    pass P0 { VertexShader = VS_Building; PixelShader = PS_BuildingFlat; CullMode = None; }
}
technique RenderBuildingReflection
{
    pass P0 { VertexShader = VS_Building; PixelShader = PS_BuildingFlat; CullMode = CW; }
}
technique RenderBuildingHeightTexture
{
    pass P0 { VertexShader = VS_BuildingHeight; PixelShader = PS_BuildingDepth; CullMode = None; }
}
