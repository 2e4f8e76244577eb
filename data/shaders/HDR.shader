// HDR.shader: the HDR chain of the frame. The scene target holds RGBE8
// colour; the chain measures its luminance (geometric mean, so one bright
// pixel does not darken the picture), adapts to it over time, keeps what is
// brighter than the adapted exposure for bloom, and the final pass exposes,
// tone-maps and composes the scene with bloom, particles, lens flares and the
// world overlay. Every pass is a screen quad drawn with DrawScreenQuad
// (pre-transformed vertices), so no pass has a vertex stage of its own.
#include "Common.fxh"

float4x4 g_mWorldViewProj;
float2   g_ScreenTexelSize;
float2   rcpFrame;
float4   rcpFrameOpt;
int      OculusEye = -1;
bool     doSSAO = true;
float    g_DepthOfFieldScaleValue = 1.0;
float    g_FadeToBlackValue = 0.0;
float    g_ScanlinesLerp = 0.0;
float    gTime = 0.0;
float3   g_vEyePt;
float2   g_avSampleOffsets[16];
float4   g_avSampleWeights[16];
float    g_fElapsedTime = 0.0;          // milliseconds since the last adaptation, at most 500
float    g_NightTomemapLerp = 0.0;
float    g_MonochromeLerp = 0.0;
float    g_LensScratchLerp = 0.1;
float2   g_SSAO_SampleRandomOffset;
float2   g_SSAO_Resolution;
float3   g_LensFlareColorMultiply = { 1, 1, 1 };
float2   LensCenter;
float2   ScreenCenter;
float2   Scale;
float2   ScaleIn;
float4   HmdWarpParam;
float4   ChromAbParam;
bool     doOculusWarp = false;

// The stages the game binds: the chain passes read 0 and 1; the final pass
// reads the scene (0), adapted luminance (1), bloom (2), projectiles (5),
// GPU particles (6), lens flares (9) and the world overlay (10).
sampler2D s0 : 0;
sampler2D s1 : 1;
sampler2D s2 : 2;
sampler2D s5 : 5;
sampler2D s6 : 6;
sampler2D s9 : 9;
sampler2D s10 : 10;
// The early post-processing target (depth in red) and stage 7: the SSAO
// noise while the occlusion is computed, the occlusion itself in the final
// pass.
sampler2D s4 : 4;
sampler2D s7 : 7;

glsl
{
const float kLuminanceFloor = 0.0001;
const float kAdaptationRate = 2.0;        // per second
const float kBrightThreshold = 1.2;       // exposed brightness where bloom starts
const float kBloomStrength = 4.0;       // the blurred bright pass is weak after two Gaussian passes

// The exposure key: darker at night.
float ExposureKey()
{
    return mix(0.45, 0.28, clamp(g_NightTomemapLerp, 0.0, 1.0));
}

// A luminance texel of the chain: an RGBE8 grey.
float ReadChainLuminance(sampler2D s, vec2 uv)
{
    return DecodeRGBE8(texture(s, uv)).r;
}

vec3 ExposeScene(vec3 hdr, float adapted)
{
    return hdr * (ExposureKey() / max(adapted, kLuminanceFloor));
}

vec3 ToneMap(vec3 exposed)
{
    vec3 mapped = exposed / (1.0 + exposed);
    return pow(mapped, vec3(1.0 / 2.2));
}

vec3 OverWith(vec3 below, vec4 layer)
{
    return mix(below, layer.rgb, clamp(layer.a, 0.0, 1.0));
}

// The blurred occlusion keeps 1 in green, so an empty stage (black) reads as
// no occlusion rather than as a black picture.
float ReadAmbientOcclusion(vec2 uv)
{
    vec4 t = texture(s7, uv);
    return mix(1.0, t.r, clamp(t.g, 0.0, 1.0));
}

// Everything the final techniques share: exposure, tone map, bloom and the
// layers drawn into their own targets.
vec3 ComposeFinal(vec2 uv, vec3 hdr)
{
    float adapted = texture(s1, vec2(0.5)).r;
    vec3 colour = ToneMap(ExposeScene(hdr, adapted));
    colour += texture(s2, uv).rgb * kBloomStrength;
    colour = OverWith(colour, texture(s5, uv));
    colour = OverWith(colour, texture(s6, uv));
    if (doSSAO)
        colour *= ReadAmbientOcclusion(uv);
    colour += texture(s9, uv).rgb * g_LensFlareColorMultiply * (1.0 + g_LensScratchLerp);
    float grey = Luminance(colour);
    colour = mix(colour, vec3(grey), clamp(g_MonochromeLerp, 0.0, 1.0));
    colour = OverWith(colour, texture(s10, uv));
    return clamp(colour, 0.0, 1.0);
}
}

fragment PS_DownScale2x2_Lum
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float sum = 0.0;
        for (int i = 0; i < 6; ++i)
        {
            vec3 hdr = DecodeRGBE8(texture(s0, fx_TexCoord0.xy + g_avSampleOffsets[i]));
            sum += log(kLuminanceFloor + Luminance(hdr));
        }
        o_Color = EncodeRGBE8(vec3(exp(sum / 6.0)));
    }
}

fragment PS_DownScale3x3
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float sum = 0.0;
        for (int i = 0; i < 9; ++i)
            sum += log(kLuminanceFloor + ReadChainLuminance(s0, fx_TexCoord0.xy + g_avSampleOffsets[i]));
        o_Color = EncodeRGBE8(vec3(exp(sum / 9.0)));
    }
}

fragment PS_DownScale3x3_BrightPass
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 sum = vec3(0.0);
        for (int i = 0; i < 9; ++i)
            sum += DecodeRGBE8(texture(s0, fx_TexCoord0.xy + g_avSampleOffsets[i]));
        float measured = ReadChainLuminance(s1, vec2(0.5));
        vec3 exposed = ExposeScene(sum / 9.0, measured);
        vec3 bright = max(exposed - vec3(kBrightThreshold), vec3(0.0));
        o_Color = vec4(bright / (1.0 + bright), 1.0);
    }
}

fragment PS_CalculateAdaptedLum
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float last = texture(s0, vec2(0.5)).r;
        float current = ReadChainLuminance(s1, vec2(0.5));
        float step = 1.0 - exp(-kAdaptationRate * clamp(g_fElapsedTime, 0.0, 500.0) * 0.001);
        float adapted = max(last + (current - last) * step, 0.0);
        o_Color = vec4(adapted, adapted, adapted, 1.0);
    }
}

fragment PS_Bloom
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 sum = vec3(0.0);
        for (int i = 0; i < 15; ++i)
            sum += texture(s0, fx_TexCoord0.xy + g_avSampleOffsets[i]).rgb * g_avSampleWeights[i].rgb;
        o_Color = vec4(sum, 1.0);
    }
}

fragment PS_Scene
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = texture(s0, fx_TexCoord0.xy);
    }
}

fragment PS_FinalPass
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec2 uv = fx_TexCoord0.xy;
        o_Color = vec4(ComposeFinal(uv, DecodeRGBE8(texture(s0, uv))), 1.0);
    }
}

// Depth of field without a depth input: the scene softens by the scale the
// game sends (1 sharp, up to 151 at close orbit), and behind open windows.
fragment PS_FinalPass_DOF
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec2 uv = fx_TexCoord0.xy;
        float radius = clamp(g_DepthOfFieldScaleValue / 151.0, 0.0, 1.0) * 3.0 + 1.0;
        vec2 step = rcpFrame * radius;
        vec3 hdr = DecodeRGBE8(texture(s0, uv)) * 0.4;
        hdr += DecodeRGBE8(texture(s0, uv + vec2(step.x, 0.0))) * 0.15;
        hdr += DecodeRGBE8(texture(s0, uv - vec2(step.x, 0.0))) * 0.15;
        hdr += DecodeRGBE8(texture(s0, uv + vec2(0.0, step.y))) * 0.15;
        hdr += DecodeRGBE8(texture(s0, uv - vec2(0.0, step.y))) * 0.15;
        o_Color = vec4(ComposeFinal(uv, hdr), 1.0);
    }
}

fragment PS_FinalPass_Underwater
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec2 uv = fx_TexCoord0.xy;
        vec2 wave = vec2(sin(gTime * 2.0 + uv.y * 40.0), cos(gTime * 1.7 + uv.x * 40.0)) * rcpFrame * 2.0;
        vec3 colour = ComposeFinal(uv, DecodeRGBE8(texture(s0, uv + wave)));
        o_Color = vec4(colour * vec3(0.35, 0.7, 0.8) + vec3(0.0, 0.05, 0.08), 1.0);
    }
}

fragment PS_FinalPass_MainMenuViz
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec2 uv = fx_TexCoord0.xy;
        vec3 colour = ComposeFinal(uv, DecodeRGBE8(texture(s0, uv)));
        float line = 0.85 + 0.15 * sin(uv.y / max(rcpFrame.y, 1.0e-6) * 1.5);
        colour *= mix(line, 1.0, clamp(g_ScanlinesLerp, 0.0, 1.0));
        colour *= 1.0 - clamp(g_FadeToBlackValue, 0.0, 1.0);
        o_Color = vec4(colour, 1.0);
    }
}

technique Scene_RGBE8                   { pass P0 { PixelShader = PS_Scene; ZEnable = false; CullMode = None; } }
technique DownScale2x2_Lum_RGBE8        { pass P0 { PixelShader = PS_DownScale2x2_Lum; ZEnable = false; AlphaBlendEnable = false; CullMode = None; } }
technique DownScale3x3_RGBE8            { pass P0 { PixelShader = PS_DownScale3x3; ZEnable = false; AlphaBlendEnable = false; CullMode = None; } }
technique DownScale3x3_BrightPass_RGBE8 { pass P0 { PixelShader = PS_DownScale3x3_BrightPass; ZEnable = false; AlphaBlendEnable = false; CullMode = None; } }
technique CalculateAdaptedLum           { pass P0 { PixelShader = PS_CalculateAdaptedLum; ZEnable = false; AlphaBlendEnable = false; CullMode = None; } }
technique Bloom                         { pass P0 { PixelShader = PS_Bloom; ZEnable = false; AlphaBlendEnable = false; CullMode = None; } }
technique FinalPass_RGBE8               { pass P0 { PixelShader = PS_FinalPass; ZEnable = false; AlphaBlendEnable = false; CullMode = None; } }
technique FinalPass_RGBE8_DOF           { pass P0 { PixelShader = PS_FinalPass_DOF; ZEnable = false; AlphaBlendEnable = false; CullMode = None; } }
technique FinalPass_RGBE8_Underwater    { pass P0 { PixelShader = PS_FinalPass_Underwater; ZEnable = false; AlphaBlendEnable = false; CullMode = None; } }
technique FinalPass_RGBE8_MainMenuViz   { pass P0 { PixelShader = PS_FinalPass_MainMenuViz; ZEnable = false; AlphaBlendEnable = false; CullMode = None; } }

// Ambient occlusion from the early target's depth (z / w, 1 where nothing
// was drawn). 1 - z / w is close to the inverse of the view depth, which is
// linear across the screen on any plane: for two samples opposite each other
// on a plane their mean equals the centre. Where the mean stands nearer than
// the centre the surface bends inwards (a corner, a crease) and the pixel is
// occluded; large jumps are silhouettes and count as open.
fragment PS_SSAO
{
    layout(location = 0) out vec4 o_Color;
    const int kDirections = 4;
    void main()
    {
        vec2 uv = fx_TexCoord0.xy;
        float centre = texture(s4, uv).r;
        if (centre >= 0.99999)
        {
            o_Color = vec4(1.0, 1.0, 1.0, 1.0);
            return;
        }
        float qc = max(1.0 - centre, 1.0e-6);
        vec2 texel = 1.0 / max(g_SSAO_Resolution, vec2(1.0));
        vec2 noise = texture(s7, uv * g_SSAO_Resolution / 4.0 + g_SSAO_SampleRandomOffset).rg * 2.0 - 1.0;
        float angle = atan(noise.y, noise.x);
        float occlusion = 0.0;
        float samples = 0.0;
        for (int radius = 1; radius <= 2; ++radius)
        {
            for (int i = 0; i < kDirections; ++i)
            {
                float a = angle + 3.14159265 * float(i) / float(kDirections);
                vec2 offset = vec2(cos(a), sin(a)) * texel * 3.0 * float(radius);
                float da = texture(s4, uv + offset).r;
                float db = texture(s4, uv - offset).r;
                if (da >= 0.99999 || db >= 0.99999)
                    continue;
                float mean = ((1.0 - da) + (1.0 - db)) * 0.5;
                float bend = (mean - qc) / qc;
                occlusion += smoothstep(0.02, 0.1, bend) * (1.0 - smoothstep(0.5, 1.0, bend));
                samples += 1.0;
            }
        }
        float ao = 1.0 - 0.85 * occlusion / max(samples, 1.0);
        o_Color = vec4(ao, ao, 1.0, 1.0);
    }
}

// A 4 x 4 box over the raw occlusion (stage 7); green 1 marks it as written.
fragment PS_SSAO_Blur
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec2 texel = 1.0 / max(g_SSAO_Resolution, vec2(1.0));
        float sum = 0.0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                sum += texture(s7, fx_TexCoord0.xy + (vec2(x, y) - 1.5) * texel).r;
        float ao = sum / 16.0;
        o_Color = vec4(ao, 1.0, ao, 1.0);
    }
}

// The flare pictures, tinted, added over the flare target (the game sets
// the blend: source colour, one).
fragment PS_RenderLensFlares
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 picture = texture(s0, fx_TexCoord0.xy);
        o_Color = vec4(picture.rgb * g_LensFlareColorMultiply, picture.a);
    }
}

technique SSAO             { pass P0 { PixelShader = PS_SSAO; ZEnable = false; AlphaBlendEnable = false; CullMode = None; } }
technique SSAO_Blur        { pass P0 { PixelShader = PS_SSAO_Blur; ZEnable = false; AlphaBlendEnable = false; CullMode = None; } }
technique RenderLensFlares { pass P0 { PixelShader = PS_RenderLensFlares; ZEnable = false; ZWriteEnable = false; AlphaBlendEnable = true; CullMode = None; } }
