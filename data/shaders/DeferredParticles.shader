// DeferredParticles.shader: the particle pool drawn as instanced shapes into
// the projectile target (plain colour with coverage in alpha, laid over the
// tone-mapped scene by the final pass). Stream 0 is a particle shape (20-byte
// vertices: position, texture coordinate, 10 units across); stream 1 one
// particle per instance: a_TexCoord1 = (x, y, z, fade), a_TexCoord2 = (angle,
// scale). Every shape faces the camera (g_mInverseViewMatrix is the view's
// rotation back into the world), turned by the particle's angle and sized by
// its scale (scale 1: one unit across).
//
// The instance's fade is the remaining share of life (0..1) for the types
// that fade (fire, smoke, flame, exhaust, blood); the techniques that draw
// those read it as such. g_ParticleFade is the distance, in tens of units,
// over which a type fades out with its distance from the camera.
//
// Techniques:
//   RenderParticles              soft puffs, lit by the ambient and the sun
//   RenderParticlesTextured      the picture as it stands (flashes, casings)
//   RenderParticlesNormal        dust and debris, lit
//   RenderParticlesNormalTextured the same, the picture's colour kept
//   RenderParticlesSparks        bright, added to what is behind
//   RenderParticlesFire          the fire ramp read by life and noise, added
//   RenderFlameThrowerWhiteHot   the same, hotter
//   RenderParticlesBloodDrop     opaque drops that thin out as they end
//   RenderParticlesWater         spray, pale and half clear
//   RenderParticlesSmoke         dark smoke that thins out over its life
//   RenderSnowExhaust            snow thrown up, fading over its life
//   RenderParticlesAdditive      any picture added (no type uses it)
#include "Common.fxh"

float4x4 g_mWorldViewProjection;
float4x4 g_mInverseViewMatrix;
float4   g_FogColor = { 0.5, 0.5, 0.55, 1 };
float4   g_AmbientColor = { 0.3, 0.3, 0.3, 1 };
float3   g_CameraPosition;
float3   g_SunVector = { 0, 1, 0 };
float3   g_ParticleColor = { 1, 1, 1 };
float    g_ParticleFade = 10000.0;
float    terrainYScale = 25.0;
float    terrainYOffset = 1000.0;
float    g_FogCutoffDistance = 6000.0;
texture  g_ParticleTexture;
texture  g_NoiseTexture;
texture  g_HeightMap;
texture  ProjectedTexture;

sampler2D s_Particle = sampler_state
{
    Texture = <g_ParticleTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_Noise = sampler_state
{
    Texture = <g_NoiseTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};

glsl
{
// The imposter atlas holds the entity pictures as the entity effect writes
// them, in RGBE8: a texel's alpha is its exponent, so a dark part of a
// picture has an alpha under one half, and only the cleared texels (alpha 0)
// lie outside the picture. Where filtering mixes a cleared texel into a
// picture's edge the exponent falls far; an alpha under a quarter (2^-64) is
// taken as clear.
bool IsImposterPicture(vec4 texel)
{
    return texel.a >= 0.25;
}

// The light on a particle: the ambient and a share of the sun from above.
vec3 ParticleLight()
{
    return g_AmbientColor.rgb + vec3(0.55) * clamp(g_SunVector.y, 0.0, 1.0);
}

// 1 near the camera, 0 beyond the type's fade distance and the fog's cut-off.
float DistanceFade(float distance)
{
    float byType = clamp(1.0 - distance / max(g_ParticleFade * 10.0, 1.0), 0.0, 1.0);
    float byFog = clamp(1.0 - distance / g_FogCutoffDistance, 0.0, 1.0);
    return byType * byFog;
}

// A round soft edge from the shape's own texture coordinates (u 0..0.5 on
// the built-in quad, 0..1 on the model's shapes: both centred by the span).
float SoftEdge(vec2 uv, float uSpan)
{
    vec2 centred = vec2(uv.x / uSpan, uv.y) * 2.0 - 1.0;
    return 1.0 - smoothstep(0.35, 1.0, length(centred));
}
}

vertex VS_Particle
{
    out vec2  v_Uv;
    out float v_Life;
    out float v_Distance;
    void main()
    {
        float angle = a_TexCoord2.x;
        float scale = a_TexCoord2.y;
        vec3 local = a_Position.xyz * 0.1 * scale;
        float c = cos(angle), s = sin(angle);
        vec3 turned = vec3(local.x * c - local.y * s, local.x * s + local.y * c, local.z);
        vec3 world = a_TexCoord1.xyz + RowTransformNormal(turned, g_mInverseViewMatrix);
        gl_Position = RowTransform(world, g_mWorldViewProjection);
        v_Uv = a_TexCoord0.xy;
        v_Life = clamp(a_TexCoord1.w, 0.0, 1.0);
        v_Distance = length(world - g_CameraPosition);
    }
}

fragment PS_Particles
{
    in vec2 v_Uv; in float v_Life; in float v_Distance;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 t = texture(s_Particle, v_Uv);
        o_Color = vec4(t.rgb * g_ParticleColor * ParticleLight(), t.a * DistanceFade(v_Distance));
    }
}

fragment PS_Textured
{
    in vec2 v_Uv; in float v_Life; in float v_Distance;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 t = texture(s_Particle, v_Uv);
        if (t.a < 0.1)
            discard;
        o_Color = vec4(t.rgb * g_ParticleColor, t.a * DistanceFade(v_Distance));
    }
}

fragment PS_Normal
{
    in vec2 v_Uv; in float v_Life; in float v_Distance;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float a = texture(s_Particle, v_Uv).a;
        o_Color = vec4(g_ParticleColor * ParticleLight(), a * DistanceFade(v_Distance));
    }
}

fragment PS_NormalTextured
{
    in vec2 v_Uv; in float v_Life; in float v_Distance;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        // Burning debris glows with its own colour, whatever the light, and
        // is added to what lies behind it: a blast's hundreds of embers add
        // up to the bright core of its fireball.
        vec4 t = texture(s_Particle, v_Uv);
        o_Color = vec4(t.rgb * g_ParticleColor * 8.0, t.a * DistanceFade(v_Distance));
    }
}

fragment PS_Sparks
{
    in vec2 v_Uv; in float v_Life; in float v_Distance;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float a = texture(s_Particle, v_Uv).a;
        o_Color = vec4(g_ParticleColor * a, a * DistanceFade(v_Distance));
    }
}

fragment PS_Fire
{
    in vec2 v_Uv; in float v_Life; in float v_Distance;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float noise = texture(s_Noise, v_Uv * 0.7 + vec2(v_Life * 0.3, v_Life)).r;
        float heat = clamp(v_Life * (0.6 + 0.6 * noise), 0.0, 1.0);
        vec3 flame = texture(s_Particle, vec2(heat, 0.5)).rgb;
        float edge = SoftEdge(v_Uv, 1.0) * (0.5 + 0.5 * noise);
        o_Color = vec4(flame * g_ParticleColor * 1.6, edge * v_Life * DistanceFade(v_Distance));
    }
}

fragment PS_WhiteHot
{
    in vec2 v_Uv; in float v_Life; in float v_Distance;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float noise = texture(s_Noise, v_Uv + vec2(v_Life)).r;
        vec3 flame = mix(texture(s_Particle, vec2(0.9, 0.5)).rgb, vec3(1.0), 0.6);
        float edge = SoftEdge(v_Uv, 1.0) * (0.6 + 0.4 * noise);
        o_Color = vec4(flame * 2.0, edge * v_Life * DistanceFade(v_Distance));
    }
}

fragment PS_BloodDrop
{
    in vec2 v_Uv; in float v_Life; in float v_Distance;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float a = texture(s_Particle, v_Uv).a;
        if (a < 0.3)
            discard;
        o_Color = vec4(g_ParticleColor * ParticleLight(), min(1.0, v_Life * 2.0) * DistanceFade(v_Distance));
    }
}

fragment PS_Water
{
    in vec2 v_Uv; in float v_Life; in float v_Distance;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float a = texture(s_Particle, v_Uv).a;
        o_Color = vec4(g_ParticleColor * (ParticleLight() + 0.3), a * 0.6 * DistanceFade(v_Distance));
    }
}

fragment PS_Smoke
{
    in vec2 v_Uv; in float v_Life; in float v_Distance;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        // The shape's own round edge as well as the picture's: a puff never
        // shows the outline of its shape, whatever its picture holds. The
        // puff's shape takes one cell of the four-column atlas.
        vec2 cell = vec2(fract(v_Uv.x * 4.0), v_Uv.y);
        float a = texture(s_Particle, v_Uv).a * SoftEdge(cell, 1.0);
        o_Color = vec4(g_ParticleColor + g_AmbientColor.rgb * 0.15, a * v_Life * 0.8 * DistanceFade(v_Distance));
    }
}

fragment PS_SnowExhaust
{
    in vec2 v_Uv; in float v_Life; in float v_Distance;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 t = texture(s_Particle, v_Uv);
        float a = max(t.a, SoftEdge(v_Uv, 1.0) * step(t.a, 0.0));
        o_Color = vec4(g_ParticleColor * ParticleLight() * 1.2, a * v_Life * DistanceFade(v_Distance));
    }
}

// Coverage gathers in alpha (one over the other), colour blends over.
technique RenderParticles
{
    pass P0
    {
        VertexShader = VS_Particle; PixelShader = PS_Particles;
        CullMode = None; ZEnable = true; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        SeparateAlphaBlendEnable = true; SrcBlendAlpha = One; DestBlendAlpha = InvSrcAlpha;
    }
}

technique RenderParticlesTextured
{
    pass P0
    {
        VertexShader = VS_Particle; PixelShader = PS_Textured;
        CullMode = None; ZEnable = true; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        SeparateAlphaBlendEnable = true; SrcBlendAlpha = One; DestBlendAlpha = InvSrcAlpha;
    }
}

technique RenderParticlesNormal
{
    pass P0
    {
        VertexShader = VS_Particle; PixelShader = PS_Normal;
        CullMode = None; ZEnable = true; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        SeparateAlphaBlendEnable = true; SrcBlendAlpha = One; DestBlendAlpha = InvSrcAlpha;
    }
}

technique RenderParticlesNormalTextured
{
    pass P0
    {
        VertexShader = VS_Particle; PixelShader = PS_NormalTextured;
        CullMode = None; ZEnable = true; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = One;
        SeparateAlphaBlendEnable = true; SrcBlendAlpha = One; DestBlendAlpha = InvSrcAlpha;
    }
}

technique RenderParticlesSparks
{
    pass P0
    {
        VertexShader = VS_Particle; PixelShader = PS_Sparks;
        CullMode = None; ZEnable = true; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = One;
        SeparateAlphaBlendEnable = true; SrcBlendAlpha = One; DestBlendAlpha = InvSrcAlpha;
    }
}

technique RenderParticlesFire
{
    pass P0
    {
        VertexShader = VS_Particle; PixelShader = PS_Fire;
        CullMode = None; ZEnable = true; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = One;
        SeparateAlphaBlendEnable = true; SrcBlendAlpha = One; DestBlendAlpha = InvSrcAlpha;
    }
}

technique RenderFlameThrowerWhiteHot
{
    pass P0
    {
        VertexShader = VS_Particle; PixelShader = PS_WhiteHot;
        CullMode = None; ZEnable = true; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = One;
        SeparateAlphaBlendEnable = true; SrcBlendAlpha = One; DestBlendAlpha = InvSrcAlpha;
    }
}

technique RenderParticlesBloodDrop
{
    pass P0
    {
        VertexShader = VS_Particle; PixelShader = PS_BloodDrop;
        CullMode = None; ZEnable = true; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        SeparateAlphaBlendEnable = true; SrcBlendAlpha = One; DestBlendAlpha = InvSrcAlpha;
    }
}

technique RenderParticlesWater
{
    pass P0
    {
        VertexShader = VS_Particle; PixelShader = PS_Water;
        CullMode = None; ZEnable = true; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        SeparateAlphaBlendEnable = true; SrcBlendAlpha = One; DestBlendAlpha = InvSrcAlpha;
    }
}

technique RenderParticlesSmoke
{
    pass P0
    {
        VertexShader = VS_Particle; PixelShader = PS_Smoke;
        CullMode = None; ZEnable = true; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        SeparateAlphaBlendEnable = true; SrcBlendAlpha = One; DestBlendAlpha = InvSrcAlpha;
    }
}

technique RenderSnowExhaust
{
    pass P0
    {
        VertexShader = VS_Particle; PixelShader = PS_SnowExhaust;
        CullMode = None; ZEnable = true; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        SeparateAlphaBlendEnable = true; SrcBlendAlpha = One; DestBlendAlpha = InvSrcAlpha;
    }
}

technique RenderParticlesAdditive
{
    pass P0
    {
        VertexShader = VS_Particle; PixelShader = PS_Textured;
        CullMode = None; ZEnable = true; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = One;
        SeparateAlphaBlendEnable = true; SrcBlendAlpha = One; DestBlendAlpha = InvSrcAlpha;
    }
}

// The imposters and the distant rain sheet, drawn in the world pass into the
// RGBE8 scene (or the near shadow map) rather than the projectile target.
//   RenderImposters         one camera-facing cell of the imposter atlas per
//                           entity: a_Position the corner's offset, a_Normal
//                           the entity's centre in the world; the atlas's
//                           clear texels are cut away, the rest fogged
//   RenderImposterShadows   the same cut-out, its depth (z / w) written for
//                           the shadow map
//   RenderDistantRainSheet  the far rain curtain (52-byte vertices already in
//                           the world), a faint grey veil over red, green and
//                           blue only (the game masks the exponent)
vertex VS_Imposter
{
    out vec2  v_Uv;
    out float v_Distance;
    out float v_Depth;
    void main()
    {
        vec3 offset = RowTransformNormal(a_Position.xyz, g_mInverseViewMatrix);
        vec3 world = a_Normal.xyz + offset;
        gl_Position = RowTransform(world, g_mWorldViewProjection);
        v_Uv = a_TexCoord0.xy;
        v_Distance = gl_Position.w;
        v_Depth = gl_Position.z / max(gl_Position.w, 1e-6);
    }
}

fragment PS_Imposter
{
    in vec2  v_Uv;
    in float v_Distance;
    in float v_Depth;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 picture = texture(s_Particle, v_Uv);
        if (!IsImposterPicture(picture))
            discard;
        float fog = clamp(v_Distance / max(g_FogCutoffDistance, 1.0), 0.0, 1.0);
        o_Color = EncodeRGBE8(mix(DecodeRGBE8(picture), g_FogColor.rgb, fog));
    }
}

fragment PS_ImposterShadow
{
    in vec2  v_Uv;
    in float v_Distance;
    in float v_Depth;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        if (!IsImposterPicture(texture(s_Particle, v_Uv)))
            discard;
        o_Color = vec4(v_Depth, v_Depth, v_Depth, 1.0);
    }
}

vertex VS_RainSheet
{
    out vec2  v_Uv;
    out float v_Distance;
    void main()
    {
        gl_Position = RowTransform(a_Position.xyz, g_mWorldViewProjection);
        v_Uv = a_TexCoord0.xy;
        v_Distance = gl_Position.w;
    }
}

fragment PS_RainSheet
{
    in vec2  v_Uv;
    in float v_Distance;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float veil = texture(s_Particle, v_Uv).a * 0.35 * clamp(1.0 - v_Distance / max(g_FogCutoffDistance, 1.0), 0.0, 1.0);
        o_Color = vec4(g_FogColor.rgb, veil);
    }
}

technique RenderImposters
{
    pass P0
    {
        VertexShader = VS_Imposter; PixelShader = PS_Imposter;
        CullMode = None; ZEnable = true; ZWriteEnable = true; AlphaBlendEnable = false;
    }
}

technique RenderImposterShadows
{
    pass P0
    {
        VertexShader = VS_Imposter; PixelShader = PS_ImposterShadow;
        CullMode = None; ZEnable = true; ZWriteEnable = true; AlphaBlendEnable = false;
    }
}

technique RenderDistantRainSheet
{
    pass P0
    {
        VertexShader = VS_RainSheet; PixelShader = PS_RainSheet;
        CullMode = None; ZEnable = true; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}
