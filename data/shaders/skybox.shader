// skybox.shader: the sky dome, drawn first in the HDR frame into the RGBE8
// scene target. The dome's triangles come from the sky's render groups
// (position, normal, colour, three texture coordinates); the first texture
// coordinate of the sky-strip triangles picks the column of the time of day.
// The dome is drawn without depth writes so the world covers it.
#include "Common.fxh"

float4x4 g_mInvWorldViewProjection;
float4x4 g_mWorldViewProjection;
float4x4 g_mShadowWorldViewProjection;
float4x4 g_mInverseViewMatrix;
float4   g_SkyColor = { 0.4, 0.6, 0.9, 1 };
float4   g_FogColor = { 0.5, 0.5, 0.55, 1 };
float4   g_CloudColor = { 1, 1, 1, 1 };
float4   g_DynamicSkyColor = { 0.4, 0.6, 0.9, 1 };
float3   g_SunVector = { 0, 1, 0 };
float3   g_CameraPosition;
float    g_DaySkyFade = 1.0;
float    g_Time = 0.0;
float    g_WeatherOffset = 0.0;
float    g_LightningBlendValue = 0.0;
float    g_LightningRotationValue = 0.0;
float    g_SkyFogRainBlendValue = 0.0;
float    g_FogRainBlendValue = 0.5;
texture  g_CloudScrollingTexture;
texture  g_CloudPuffTexture;
texture  g_RainScrollingTexture;

sampler2D s_CloudScrolling = sampler_state
{
    Texture = <g_CloudScrollingTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_CloudPuff = sampler_state
{
    Texture = <g_CloudPuffTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_RainScrolling = sampler_state
{
    Texture = <g_RainScrollingTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};

glsl
{
const float kSkyBrightness = 1.4;
const float kSunGlow = 6.0;
const float kSunCore = 60.0;

// The sun's disc and its glow around the direction to the sun.
vec3 SunLight(vec3 viewDir, float strength)
{
    float facing = max(dot(viewDir, normalize(g_SunVector)), 0.0);
    float glow = pow(facing, 48.0) * kSunGlow;
    float core = smoothstep(0.9990, 0.9996, facing) * kSunCore;
    return vec3(1.0, 0.92, 0.8) * (glow + core) * strength;
}

vec3 WithWeather(vec3 colour)
{
    vec3 fogged = mix(colour, g_FogColor.rgb * kSkyBrightness, clamp(g_SkyFogRainBlendValue, 0.0, 1.0) * 0.8);
    return fogged + vec3(g_LightningBlendValue * 2.0);
}
}

vertex VS_Sky
{
    out vec2 v_Uv;
    out vec2 v_CloudUv;
    out vec3 v_ViewDir;
    out vec4 v_Color;
    void main()
    {
        gl_Position = g_mWorldViewProjection * vec4(a_Position.xyz, 1.0);
        // The dome is far larger than the view distance: pinned to the far
        // plane it is never clipped, and everything else stands before it.
        gl_Position.z = gl_Position.w * 0.99999;
        v_Uv = a_TexCoord0.xy;
        v_CloudUv = a_TexCoord0.xy * 2.0 + vec2(g_Time, g_WeatherOffset);
        v_ViewDir = a_Position.xyz - g_CameraPosition;
        v_Color = a_Color0;
    }
}

fragment PS_DaySky
{
    in vec2 v_Uv;
    in vec2 v_CloudUv;
    in vec3 v_ViewDir;
    in vec4 v_Color;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 dir = normalize(v_ViewDir);
        vec3 strip = texture(s_CloudPuff, v_Uv).rgb;
        vec3 sky = mix(g_SkyColor.rgb, strip, 0.5) * kSkyBrightness;
        o_Color = EncodeRGBE8(WithWeather(sky + SunLight(dir, g_DaySkyFade)));
    }
}

fragment PS_DaySkyDynamic
{
    in vec2 v_Uv;
    in vec2 v_CloudUv;
    in vec3 v_ViewDir;
    in vec4 v_Color;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 dir = normalize(v_ViewDir);
        vec3 strip = texture(s_CloudPuff, v_Uv).rgb;
        float height = clamp(dir.y, 0.0, 1.0);
        vec3 sky = mix(g_DynamicSkyColor.rgb * 1.2, strip, 0.5) * mix(1.1, 0.8, height) * kSkyBrightness;
        float clouds = texture(s_CloudScrolling, v_CloudUv).r * height;
        sky = mix(sky, g_CloudColor.rgb * kSkyBrightness, clouds * 0.5);
        o_Color = EncodeRGBE8(WithWeather(sky + SunLight(dir, g_DaySkyFade)));
    }
}

fragment PS_NightSky
{
    in vec2 v_Uv;
    in vec2 v_CloudUv;
    in vec3 v_ViewDir;
    in vec4 v_Color;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 strip = texture(s_CloudPuff, v_Uv).rgb;
        o_Color = EncodeRGBE8(WithWeather(mix(g_SkyColor.rgb, strip, 0.5) * 0.15));
    }
}

fragment PS_Background
{
    in vec2 v_Uv;
    in vec2 v_CloudUv;
    in vec3 v_ViewDir;
    in vec4 v_Color;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 picture = texture(s_CloudPuff, v_Uv);
        vec3 colour = mix(picture.rgb, g_FogColor.rgb, clamp(g_FogRainBlendValue, 0.0, 1.0)) * kSkyBrightness;
        o_Color = EncodeRGBE8(colour);
    }
}

technique DaySkydome         { pass P0 { VertexShader = VS_Sky; PixelShader = PS_DaySky; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = false; } }
technique DaySkydomeDynamic  { pass P0 { VertexShader = VS_Sky; PixelShader = PS_DaySkyDynamic; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = false; } }
technique NightSkydome       { pass P0 { VertexShader = VS_Sky; PixelShader = PS_NightSky; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = false; } }
technique BackgroundTexture  { pass P0 { VertexShader = VS_Sky; PixelShader = PS_Background; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = false; } }
