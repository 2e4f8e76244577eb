// gpuparticles.shader: rain and snow as GPU particles.
//
// State: two pairs of 256 x 256 A16B16G16R16F textures, one texel per
// particle. Position: xyz the world position, w the particle's life (it is
// spawned anew when that runs out). Velocity: xyz units a second. A new
// texture pair starts with positions (0, 0, 0, 1) and velocities
// (0.5, 0.5, 0.5, 1): below any ground, so every particle is spawned on the
// first step.
//
// UpdateGPUAnimatedParticle (one pass over a full-target quad, two targets:
// position and velocity) moves each particle by its velocity times
// gParticleMovementScale (seconds times the world speed) and spawns it anew
// inside the particleSpawnSizeArea square around gParticleSpawnCenter when it
// has left that square, fallen 85 units below the centre, landed on a roof or
// an entity of the collision texture (heights seen from above around the
// centre, 128 x 128 over the same square), or lived out its life. Rain falls
// fast and straight; snow (gParticleDoSnow) drifts down and sways.
//
// RenderGPUAnimatedParticle (instanced: a_TexCoord1 is the particle's texel,
// column and row, the row taken modulo 256) lays a quad on each particle,
// gParticleScale tenths of a unit for rain and thirds for snow: rain streaks
// stand upright facing the camera, snow flakes face it whole. The target's alpha carries the coverage that the
// final pass lays over the scene, so the pass writes all four channels
// whatever the game's colour-write mask.
#include "Common.fxh"

float4   gParticleSpawnCenter = { 0, 0, 0, 1 };
float4   MaterialDiffuse = { 0.75, 0.75, 0.75, 1 };
float4   g_AmbientColor = { 0.3, 0.3, 0.3, 1 };
float4   gFogOfWarConstants;
float4   gProjectedShadowLightingConstants;
float4   gEyePosition;
float4   Temp = { 100, 0, 0, 0 };
float4   gSystemTranslation = { 0, 0, 0, 1 };
float3   gParticleTestSpawnPosition;
float2   gParticleTextureSize = { 256, 256 };
float2   gParticleCollisionTextureSize = { 128, 128 };
float2   gParticleScale = { 2, 16 };
float    gParticleMovementScale = 0.0;
float    particleSpawnSizeArea = 1024.0;
float    gLightmapLerp = 0.5;
float    gTime = 0.0;
float    gSystemScale = 51225.0;
bool     gParticleDoSnow = false;
float4x4 gWVP;
float4x4 gInverseViewMatrix;
texture  ParticlePositionTexture;
texture  ParticleVelocityTexture;
texture  NoiseTexture;
texture  ParticleInfoTexture;
texture  DynamicLightingTexture;
texture  ParticleCollisionTexture;
texture  ParticleTexture;

sampler2D s_Position = sampler_state
{
    Texture = <ParticlePositionTexture>;
    MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_Velocity = sampler_state
{
    Texture = <ParticleVelocityTexture>;
    MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_Collision = sampler_state
{
    Texture = <ParticleCollisionTexture>;
    MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_VertexPosition : 257 = sampler_state
{
    Texture = <ParticlePositionTexture>;
    MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_Particle = sampler_state
{
    Texture = <ParticleTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp;
};

glsl
{
// A repeatable number in 0..1 for a texel and a seed.
float Random(vec2 texel, float seed)
{
    return fract(sin(dot(texel + vec2(seed * 1.37, seed * 0.71), vec2(12.9898, 78.233))) * 43758.5453);
}
}

fragment PS_UpdateParticles
{
    layout(location = 0) out vec4 o_Position;
    layout(location = 1) out vec4 o_Velocity;
    void main()
    {
        vec2 uv = fx_TexCoord0.xy;
        vec4 position = texture(s_Position, uv);
        vec4 velocity = texture(s_Velocity, uv);
        float dt = gParticleMovementScale;
        position.xyz += velocity.xyz * dt;
        position.w -= dt * 0.25;

        vec3 centre = gParticleSpawnCenter.xyz;
        float halfSize = particleSpawnSizeArea * 0.5;
        vec2 offset = position.xz - centre.xz;
        vec2 collisionUv = offset / particleSpawnSizeArea + 0.5;
        float roof = texture(s_Collision, collisionUv).r;
        bool landed = roof > 0.0 && position.y < roof;
        bool gone = abs(offset.x) > halfSize || abs(offset.y) > halfSize || position.y < centre.y - 85.0;
        if (landed || gone || position.w <= 0.0)
        {
            float seed = gTime;
            vec2 r = vec2(Random(uv, seed), Random(uv, seed + 3.0)) * 2.0 - 1.0;
            // More of them near the centre, where they are seen.
            vec2 spread = sign(r) * r * r * halfSize;
            float height = Random(uv, seed + 7.0) * 160.0 - 20.0;
            position = vec4(centre.x + spread.x, centre.y + height, centre.z + spread.y,
                            0.5 + Random(uv, seed + 11.0));
            velocity.xyz = gParticleDoSnow ? vec3(0.0, -7.0 - 4.0 * Random(uv, seed + 5.0), 0.0)
                                           : vec3(2.0, -70.0 - 30.0 * Random(uv, seed + 5.0), 1.0);
        }
        if (gParticleDoSnow)
        {
            float sway = Random(uv, 2.0) * 6.2831853;
            velocity.x = 2.0 * sin(gTime * 1.3 + sway);
            velocity.z = 2.0 * cos(gTime * 1.1 + sway);
        }
        o_Position = position;
        o_Velocity = vec4(velocity.xyz, 1.0);
    }
}

technique UpdateGPUAnimatedParticle
{
    pass P0
    {
        PixelShader = PS_UpdateParticles;
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
        ColorWriteEnable = 15;
        ColorWriteEnable1 = 15;
    }
}

vertex VS_RenderParticle
{
    out vec2  v_Uv;
    out float v_Fade;
    void main()
    {
        vec2 texel = vec2(a_TexCoord1.x, mod(a_TexCoord1.y, gParticleTextureSize.y));
        vec2 uv = (texel + 0.5) / gParticleTextureSize;
        vec4 particle = textureLod(s_VertexPosition, uv, 0.0);
        vec3 right = normalize(RowTransformNormal(vec3(1.0, 0.0, 0.0), gInverseViewMatrix));
        vec3 up = gParticleDoSnow ? normalize(RowTransformNormal(vec3(0.0, 1.0, 0.0), gInverseViewMatrix))
                                  : vec3(0.0, 1.0, 0.0);
        // gParticleScale in tenths of a unit for rain, in thirds for snow.
        vec2 size = gParticleScale * (gParticleDoSnow ? 0.3 : 0.1);
        vec3 world = particle.xyz + right * a_Position.x * size.x + up * a_Position.y * size.y;
        gl_Position = RowTransform(world, gWVP);
        v_Uv = a_TexCoord0.xy;
        // Thin out far away, and right at the eye, where a drop would fill the view.
        float distance = length(particle.xyz - gEyePosition.xyz);
        v_Fade = clamp(1.0 - distance / (particleSpawnSizeArea * 0.5), 0.0, 1.0) *
                 clamp((distance - 1.0) / 8.0, 0.0, 1.0);
    }
}

fragment PS_RenderParticle
{
    in vec2  v_Uv;
    in float v_Fade;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 picture = texture(s_Particle, v_Uv);
        // Drops and flakes take the brightness of the light, not its tint.
        float brightness = dot(MaterialDiffuse.rgb * 0.6 + g_AmbientColor.rgb, vec3(0.3333));
        vec3 light = vec3(clamp(brightness, 0.35, 1.0));
        float strength = gParticleDoSnow ? 0.95 : 0.45;
        o_Color = vec4(picture.rgb * light, picture.a * v_Fade * strength);
    }
}

technique RenderGPUAnimatedParticle
{
    pass P0
    {
        VertexShader = VS_RenderParticle;
        PixelShader = PS_RenderParticle;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        SeparateAlphaBlendEnable = true;
        SrcBlendAlpha = One;
        DestBlendAlpha = InvSrcAlpha;
        ColorWriteEnable = 15;
    }
}
