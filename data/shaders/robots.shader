// robots.shader: the robot renderer's effect. Behind the main menu it draws
// the city model (part model 29) lit by one light, shadowed by its own
// self-shadow map and with detail normals, into the HDR frame's RGBE8 scene
// target; materials whose name holds "MainMenuSky" are the sky around the
// city (gIsRenderingMainMenuPlanet 1) and glow unlit. The robot vertex is 56
// bytes: position, texture coordinate 0, normal, tangent (w: handedness) and
// texture coordinate 1 (x: bound to the "barrel" joint, y: to the "turret").
//
// Techniques:
//   MainMenuVisualization            the lit, self-shadowed scene
//   MainMenuVisualizationReflection  the same for a reflection pass, without
//                                    the self-shadow and the detail normals
//   SelfShadowMap                    the light-space depth (z / w) into the
//                                    robot's R32F shadow map; the game puts
//                                    the light's view and projection into
//                                    worldViewProjectionMatrix for it
//   WorldCrosshair                   the world crosshair: a square of sprite
//                                    vertices already in the world, under
//                                    worldViewProjectionMatrix (the view and
//                                    projection); its picture's clear texels
//                                    are cut away, the rest drawn bright
//
//   ParallaxDecal                    impact decals (sprite vertices already in
//                                    the world; the atlas's eight columns in
//                                    colorMapTexture): the scene under the
//                                    decal is multiplied by the picture, red,
//                                    green and blue only, so the RGBE8
//                                    exponent in alpha stays the scene's; the
//                                    picture's relief (its alpha as depth)
//                                    shifts the texel read along the view
//   ParallaxDecalLuminosity          glowing decals: the picture written whole
//                                    as a bright RGBE8 colour where it is opaque
//
//   RenderWaterHigh                  the water's surface (the render group's
//                                    52-byte vertices, already in the world):
//                                    moving ripples, the mirrored world (the
//                                    reflection target, specularMapTexture)
//                                    mixed in by a Fresnel term over the deep
//                                    water's tint,
//                                    the sun's glint, dimmed where the fog
//                                    of war hides it (ProjectedTexture, as
//                                    the entities read it), fogged
//   RenderWaterHighUnderwater        the surface seen from below: the world
//                                    above through Snell's window (the
//                                    targets swap: specularMapTexture holds
//                                    the view through), the depths mirrored
//                                    outside it (selfShadowMapTexture), both
//                                    dimmed by the water before the eye and
//                                    by the fog of war as from above
//   RenderWaterPostProcess           the water's plane in the early depth
//                                    pass (the post-process quad's 56-byte
//                                    vertices, already in the world): its
//                                    depth (z / w) in red, as the other
//                                    post-process forms write it
//
// The entity pass's techniques (every non-human entity model and the entity
// render-to-texture) live in EntityPasses.fxh and are part of this effect.
//
// The light block (light.*) and the material block (material.*) are set by
// the game once per device and once per frame. light.dir points towards the
// light.
#include "Common.fxh"
#include "EntityPasses.fxh"

// The matrices, the light and material blocks, the camera, the ambient colour
// and the model maps are declared once in EntityPasses.fxh, which this
// effect shares with the entity pass; what follows is the robots' own.

float4x4 rotationWorldMatrix;
float4x4 shadowMatrix;
float4x4 g_mWorldView;
float4x4 g_mViewToLightProj;

float3   light.pos = { 0, 0, 0 };
float4   light.diffuse = { 1, 1, 1, 1 };
float    light.spotInnerCone = 1.5707964;
float    light.spotOuterCone = 2.268928;
float    light.radius = 150.0;

float3   gWorldPos;
float4   gShadowHeightOffsets;
float4   gFogOfWarConstants;
float4   Shadow_epsilon = { 0.001, 0, 0, 0 };
float    gTime = 0.0;
float    gLightmapLerp = 0.5;
float    gRobotLuminosityScale = 1.0;
float    gDetailNormalLerp = 0.5;
float    gDetailNormalScale = 3.0;
float    gFPSMuzzleFlashAlpha = 0.0;
float    gScanlineIntensity = 0.0;
float    gTexCoordAnimation = 0.0;
float    gIsRenderingMainMenuPlanet = 0.0;
float    gWaterDepthScaleValue = 0.15;
float    gTileScale = 25.01220703125;
float    gCoastlineWaterSize = 14.0;
float    g_DaySkyFade = 1.0;
float    gBoarderWaterShadowColor = 1.0;   // 0 while the sun is below the ground plane
float    gWaterCubeMapDrawn = 0.0;         // 1 while cubeMapTexture is the water's own RGBE8 environment cube
float    terrainYScale = 1636.0;           // a ground height sample of 1 in metres above terrainYOffset
float    terrainYOffset = 1000.0;
texture  colorMapTexture2;
texture  TerrainTexture;
texture  TerrainHeightTexture;

sampler2D s_ColorMap = sampler_state
{
    Texture = <colorMapTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_NormalMap = sampler_state
{
    Texture = <normalMapTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_SpecularMap = sampler_state
{
    Texture = <specularMapTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_DetailMap = sampler_state
{
    Texture = <detailMapTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};
samplerCUBE s_CubeMap = sampler_state
{
    Texture = <cubeMapTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
};
sampler2D s_SelfShadow = sampler_state
{
    Texture = <selfShadowMapTexture>;
    MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_WaterFresnel = sampler_state
{
    Texture = <colorMapTexture2>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_GroundColour = sampler_state
{
    Texture = <TerrainTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_GroundHeight = sampler_state
{
    Texture = <TerrainHeightTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};

glsl
{
// The sky keeps a colour of its own so that it reads as sky even before
// its maps have streamed in.
const vec3 kSkyTint = vec3(0.18, 0.26, 0.42);
const float kSkyGlow = 1.6;
const float kReflectionShare = 0.15;

// A map that has not streamed in reads as zero: the normal map then means
// "flat" and the specular map "dull".
vec3 TangentNormal(vec2 uv)
{
    vec3 sampled = texture(s_NormalMap, uv).xyz;
    if (dot(sampled, sampled) < 1.0e-4)
        return vec3(0.0, 0.0, 1.0);
    return normalize(sampled * 2.0 - 1.0);
}

vec3 DetailNormal(vec2 uv)
{
    vec3 detail = texture(s_DetailMap, uv * max(gDetailNormalScale, 0.0001)).xyz;
    if (dot(detail, detail) < 1.0e-4)
        return vec3(0.0, 0.0, 1.0);
    return normalize(detail * 2.0 - 1.0);
}

// 1 lit, 0 in the city's own shadow; a point outside the map is lit.
float SelfShadow(vec4 lightClip)
{
    vec3 p = lightClip.xyz / max(lightClip.w, 1.0e-6);
    vec2 uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0 || p.z > 1.0)
        return 1.0;
    float stored = texture(s_SelfShadow, uv).r;
    return p.z - Shadow_epsilon.x > stored ? 0.35 : 1.0;
}

vec3 SkyColour(vec2 uv, vec3 viewDir)
{
    vec3 texel = texture(s_ColorMap, uv).rgb;
    float height = clamp(viewDir.y * 0.5 + 0.5, 0.0, 1.0);
    return (kSkyTint * mix(1.3, 0.7, height) + texel) * kSkyGlow;
}

vec3 LitColour(vec2 uv, vec3 normal, vec3 tangent, float handedness, vec3 worldPos, float shadow, bool detail)
{
    vec3 n = normalize(normal);
    vec3 t = normalize(tangent - n * dot(n, tangent));
    vec3 b = cross(n, t) * handedness;
    vec3 local = TangentNormal(uv);
    if (detail)
        local = normalize(mix(local, DetailNormal(uv), clamp(gDetailNormalLerp, 0.0, 1.0)));
    vec3 bumped = normalize(t * local.x + b * local.y + n * local.z);

    vec3 toLight = normalize(light_dir);
    vec3 toEye = normalize(cameraPos - worldPos);
    float diffuse = max(dot(bumped, toLight), 0.0) * shadow;
    float specular = pow(max(dot(reflect(-toLight, bumped), toEye), 0.0), max(material_shininess, 1.0)) * shadow;

    vec3 albedo = texture(s_ColorMap, uv).rgb;
    vec3 gloss = texture(s_SpecularMap, uv).rgb;
    vec3 ambient = globalAmbient.rgb * light_ambient.rgb * material_ambient.rgb;
    vec3 lit = albedo * (ambient + light_diffuse.rgb * material_diffuse.rgb * diffuse) +
               gloss * light_specular.rgb * material_specular.rgb * specular + material_emissive.rgb;
    vec3 reflected = texture(s_CubeMap, reflect(-toEye, bumped)).rgb;
    lit += reflected * gloss * kReflectionShare;
    return lit * mix(0.5, 1.0, clamp(gRobotLuminosityScale, 0.0, 1.0));
}
}

vertex VS_Scene
{
    out vec2 v_Uv;
    out vec3 v_Normal;
    out vec3 v_Tangent;
    out float v_Handedness;
    out vec3 v_WorldPos;
    out vec4 v_LightClip;
    void main()
    {
        vec4 local = vec4(a_Position.xyz, 1.0);
        gl_Position = worldViewProjectionMatrix * local;
        v_Uv = a_TexCoord0.xy + vec2(texCoordTranslate + gTexCoordAnimation * gTime, 0.0);
        v_Normal = RowTransformNormal(a_Normal.xyz, worldInverseTransposeMatrix);
        v_Tangent = RowTransformNormal(a_Tangent.xyz, worldMatrix);
        v_Handedness = a_Tangent.w < 0.0 ? -1.0 : 1.0;
        v_WorldPos = (worldMatrix * local).xyz;
        v_LightClip = g_mViewToLightProj * (g_mWorldView * local);
    }
}

fragment PS_Scene
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_Tangent;
    in float v_Handedness;
    in vec3 v_WorldPos;
    in vec4 v_LightClip;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 colour;
        if (gIsRenderingMainMenuPlanet > 0.5)
            colour = SkyColour(v_Uv, normalize(v_WorldPos - cameraPos));
        else
            colour = LitColour(v_Uv, v_Normal, v_Tangent, v_Handedness, v_WorldPos, SelfShadow(v_LightClip), true);
        o_Color = EncodeRGBE8(colour);
    }
}

fragment PS_Reflection
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_Tangent;
    in float v_Handedness;
    in vec3 v_WorldPos;
    in vec4 v_LightClip;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 colour;
        if (gIsRenderingMainMenuPlanet > 0.5)
            colour = SkyColour(v_Uv, normalize(v_WorldPos - cameraPos));
        else
            colour = LitColour(v_Uv, v_Normal, v_Tangent, v_Handedness, v_WorldPos, 1.0, false);
        o_Color = EncodeRGBE8(colour);
    }
}

vertex VS_ShadowDepth
{
    out vec2 v_Depth;
    void main()
    {
        gl_Position = worldViewProjectionMatrix * vec4(a_Position.xyz, 1.0);
        v_Depth = gl_Position.zw;
    }
}

fragment PS_ShadowDepth
{
    in vec2 v_Depth;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float depth = v_Depth.x / max(v_Depth.y, 1.0e-6);
        o_Color = vec4(depth, depth, depth, 1.0);
    }
}

vertex VS_Water
{
    out vec3 v_World;
    out vec4 v_Clip;
    out float v_Sea;
    void main()
    {
        // The buffer keeps its points one terrain cell towards -x and -z.
        vec4 local = vec4(a_Position.xyz + vec3(gTileScale, 0.0, gTileScale), 1.0);
        gl_Position = worldViewProjectionMatrix * local;
        v_Clip = gl_Position;
        v_World = (worldMatrix * local).xyz + gWorldPos;
        // The sea's quads carry 0.01625 in their first texture pair, the
        // water of the buildings' models (fountains, pools) 0.021.
        v_Sea = a_TexCoord0.x < 0.0186 ? 1.0 : 0.0;
    }
}

glsl
{
// The water's normal from a few travelling waves of different lengths and
// headings, in world metres and seconds. The ripples calm with the distance,
// where a pixel spans many of them and they would only shimmer.
vec3 WaterNormal(vec2 xz, float t, float distance)
{
    const vec4 kLength = vec4(61.0, 23.0, 9.0, 3.7);
    const vec4 kHeight = vec4(0.55, 0.22, 0.08, 0.03);
    const vec4 kSpeed = vec4(1.3, 0.9, 0.7, 0.45);
    const vec2 kHeading[4] = vec2[4](vec2(0.8, 0.6), vec2(-0.5, 0.87), vec2(0.28, -0.96), vec2(-0.9, -0.44));
    vec2 slope = vec2(0.0);
    for (int i = 0; i < 4; ++i)
    {
        float k = 6.2831853 / kLength[i];
        float phase = dot(kHeading[i], xz) * k + t * kSpeed[i] * 6.2831853 / sqrt(kLength[i]);
        slope += kHeading[i] * (kHeight[i] * k * cos(phase));
    }
    slope *= 1.0 / (1.0 + distance / 400.0);
    return normalize(vec3(-slope.x, 1.0, -slope.y));
}

// The sky colour the surface mirrors: the fog's colour before the terrain's
// shade, which the sky fades into at the horizon.
vec3 WaterSkyColour()
{
    return g_FogColor.rgb / 0.675;
}

// Whether a texture is bound: an empty slot reads as a texture of no size.
bool WaterMapBound(sampler2D map)
{
    return textureSize(map, 0).x >= 2;
}

// A texel of an RGBE8 target: what a pass drew has an exponent, what its
// clear left has alpha 0 (the reflection keeps its sky colour there as
// plain channels) and reads as the fallback.
vec3 DrawnOr(vec4 texel, vec3 fallback)
{
    return mix(fallback, DecodeRGBE8(texel), smoothstep(0.35, 0.45, texel.a));
}

// The surroundings along the mirrored ray from the water's environment
// cube: its clear (alpha 0x33) is where nothing stands, and the sky shows.
vec3 WaterCubeReflection(vec3 ray, vec3 sky)
{
    if (gWaterCubeMapDrawn < 0.5)
        return sky;
    return DrawnOr(texture(s_CubeMap, ray), sky);
}

// The mirrored world at this pixel: the reflection target was drawn from the
// mirrored eye with the same projection, so the pixel's own screen position
// finds its reflection; the ripples bend it. Where the reflection pass drew
// nothing (or has not run: the ground is dry) the environment cube answers,
// and else the sky.
vec3 WaterReflection(vec4 clip, vec3 n, vec3 ray)
{
    vec2 ndc = clip.xy / max(clip.w, 1.0e-4);
    vec2 uv = vec2(ndc.x, -ndc.y) * 0.5 + 0.5 + n.xz * 0.03;
    vec3 sky = WaterSkyColour();
    if (!WaterMapBound(s_SpecularMap))
        return WaterCubeReflection(ray, sky);
    vec4 mirrored = texture(s_SpecularMap, clamp(uv, vec2(0.001), vec2(0.999)));
    if (dot(mirrored.rgb, vec3(1.0)) > 0.0)
        sky = mirrored.rgb;
    return DrawnOr(mirrored, WaterCubeReflection(ray, sky));
}

// The light the water body sends back up: the sky's light, taken in mostly
// as blue. It follows the sky's brightness, so the sea stays on the
// scale of the scene around it: a sea far darker than its sky would pull the
// eye's adaptation up until the sky above it burnt out to white.
vec3 WaterDeepColour()
{
    const vec3 kWaterBody = vec3(0.10, 0.30, 1.10);
    return WaterSkyColour() * kWaterBody;
}

// The ground's height (metres) and its texture coordinate under a world
// point, from the terrain's height map: 25 m a sample from -25600. Without
// the map the ground lies far below and the water is deep everywhere.
float GroundUnder(vec2 xz, out vec2 uv)
{
    vec2 size = vec2(textureSize(s_GroundHeight, 0));
    uv = ((xz + 25600.0) / (size * 25.0) * (size - 1.0) + 0.5) / max(size, vec2(1.0));
    if (size.x < 2.0)
        return -1.0e6;
    return texture(s_GroundHeight, uv).r * terrainYScale + terrainYOffset;
}

// What lies under the surface, bent by the waves: the refraction target
// (the ground under the water drawn from the eye, read through the
// self-shadow sampler its slot binds to) while the reflection pass draws it, else the ground's own colour lit by the sky; seen through less
// of it the shallower the water is. Deep water shows only its body.
vec3 WaterBody(vec4 clip, vec3 n, vec2 groundUv, float depth)
{
    const vec3 kShallowTint = vec3(0.30, 0.70, 0.80);
    float clarity = exp(-max(depth, 0.0) * gWaterDepthScaleValue * 40.0);
    vec3 floorColour = WaterDeepColour();
    if (WaterMapBound(s_GroundColour))
        floorColour = texture(s_GroundColour, groundUv + n.xz * 0.0004).rgb * WaterSkyColour();
    if (WaterMapBound(s_SelfShadow))
    {
        vec2 ndc = clip.xy / max(clip.w, 1.0e-4);
        vec2 uv = vec2(ndc.x, -ndc.y) * 0.5 + 0.5 + n.xz * 0.04;
        floorColour = DrawnOr(texture(s_SelfShadow, clamp(uv, vec2(0.001), vec2(0.999))), floorColour);
    }
    return mix(WaterDeepColour(), floorColour * kShallowTint, clarity);
}

// Foam along the coast: within gCoastlineWaterSize metres of depth, in
// drifting streaks of the noise map, thickest where the water is thinnest.
float CoastFoam(vec2 xz, float depth, float t)
{
    if (gCoastlineWaterSize <= 0.0 || depth < 0.0)
        return 0.0;
    float band = 1.0 - smoothstep(0.0, gCoastlineWaterSize, depth);
    float streaks = 0.5;
    if (WaterMapBound(s_ColorMap))
        streaks = 0.5 * (texture(s_ColorMap, xz / 37.0 + vec2(t * 0.013, t * 0.007)).r +
                         texture(s_ColorMap, xz / 91.0 - vec2(t * 0.009, -t * 0.004)).r);
    return band * smoothstep(0.45, 0.75, streaks + band * 0.35);
}

// How much the surface mirrors by the cosine of the view angle: the Fresnel
// ramp when it is loaded, Schlick's curve for water without it.
float WaterFresnel(float facing)
{
    if (WaterMapBound(s_WaterFresnel))
        return texture(s_WaterFresnel, vec2(facing, 0.5)).r;
    return 0.02 + 0.98 * pow(1.0 - facing, 5.0);
}

vec3 FoggedWater(vec3 colour, vec3 world)
{
    float fog = clamp(length(world - cameraPos) / max(gFogDistanceInMeters, 1.0), 0.0, 1.0);
    return mix(colour, g_FogColor.rgb, fog);
}
}

fragment PS_Water
{
    in vec3 v_World;
    in vec4 v_Clip;
    in float v_Sea;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 n = WaterNormal(v_World.xz, gTime, length(cameraPos - v_World));
        vec3 toEye = normalize(cameraPos - v_World);
        float facing = max(dot(n, toEye), 0.0);
        float fresnel = WaterFresnel(facing);
        vec3 l = normalize(light_dir);
        float glint = pow(max(dot(reflect(-l, n), toEye), 0.0), 180.0) * 4.0;
        vec2 groundUv;
        float depth = v_World.y - GroundUnder(v_World.xz, groundUv);
        vec3 colour = mix(WaterBody(v_Clip, n, groundUv, depth), WaterReflection(v_Clip, n, reflect(-toEye, n)), fresnel);
        // Only the sea breaks on the coast; a basin's water lies still.
        colour = mix(colour, vec3(Luminance(WaterSkyColour()) * 1.6), CoastFoam(v_World.xz, depth, gTime) * v_Sea);
        colour += vec3(glint * gBoarderWaterShadowColor * clamp(g_DaySkyFade, 0.0, 1.0));
        colour *= FogOfWarLight(s_Projected, v_World);
        o_Color = EncodeRGBE8(FoggedWater(colour, v_World));
    }
}

glsl
{
// Seen from below, light leaves the water only within Snell's window (rays
// within 48.6 degrees of the surface's normal); outside it the surface
// mirrors the water's own depths whole. The share that comes through, by
// Schlick's curve on the bent ray's angle: 1 - 0.02 straight up, none at the
// window's edge and beyond.
float UnderwaterThrough(vec3 up, vec3 bent)
{
    if (dot(bent, bent) < 1.0e-6)
        return 0.0;
    float facing = max(dot(bent, up), 0.0);
    return 1.0 - (0.0204 + 0.9796 * pow(1.0 - facing, 5.0));
}

// The world above through the surface: the pass's through-view (bound as
// specularMapTexture from below) where it drew, else the environment cube
// along the bent ray, else the sky.
vec3 UnderwaterSkyward(vec4 clip, vec3 n, vec3 bent)
{
    vec3 sky = WaterCubeReflection(bent, WaterSkyColour());
    if (!WaterMapBound(s_SpecularMap))
        return sky;
    vec2 ndc = clip.xy / max(clip.w, 1.0e-4);
    vec2 uv = vec2(ndc.x, -ndc.y) * 0.5 + 0.5 + n.xz * 0.03;
    return DrawnOr(texture(s_SpecularMap, clamp(uv, vec2(0.001), vec2(0.999))), sky);
}

// The water's depths mirrored in the surface: the pass's mirrored view
// (bound as selfShadowMapTexture from below) where it drew, else the water
// body's own colour.
vec3 UnderwaterMirrored(vec4 clip, vec3 n)
{
    if (!WaterMapBound(s_SelfShadow))
        return WaterDeepColour();
    vec2 ndc = clip.xy / max(clip.w, 1.0e-4);
    vec2 uv = vec2(ndc.x, -ndc.y) * 0.5 + 0.5 + n.xz * 0.03;
    return DrawnOr(texture(s_SelfShadow, clamp(uv, vec2(0.001), vec2(0.999))), WaterDeepColour());
}
}

fragment PS_WaterUnderwater
{
    in vec3 v_World;
    in vec4 v_Clip;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float distance = length(cameraPos - v_World);
        vec3 up = WaterNormal(v_World.xz, gTime, distance);
        vec3 rise = normalize(v_World - cameraPos);
        vec3 bent = refract(rise, -up, 1.333);
        float through = UnderwaterThrough(up, bent);
        vec3 colour = mix(UnderwaterMirrored(v_Clip, -up), UnderwaterSkyward(v_Clip, up, bent), through);
        // The water between the eye and the surface takes the light in.
        float clarity = exp(-distance * gWaterDepthScaleValue * 40.0);
        colour = mix(WaterDeepColour(), colour, clarity);
        o_Color = EncodeRGBE8(colour * FogOfWarLight(s_Projected, v_World));
    }
}

technique RenderWaterHigh
{
    pass P0
    {
        VertexShader = VS_Water;
        PixelShader  = PS_Water;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
    }
}

technique RenderWaterHighUnderwater
{
    pass P0
    {
        VertexShader = VS_Water;
        PixelShader  = PS_WaterUnderwater;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
    }
}

vertex VS_WaterPostProcess
{
    out float v_Depth;
    void main()
    {
        gl_Position = worldViewProjectionMatrix * vec4(a_Position.xyz, 1.0);
        v_Depth = gl_Position.z / max(gl_Position.w, 1.0e-6);
    }
}

fragment PS_WaterPostProcess
{
    in float v_Depth;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = vec4(v_Depth, 0.0, 0.0, 1.0);
    }
}

technique RenderWaterPostProcess
{
    pass P0
    {
        VertexShader = VS_WaterPostProcess;
        PixelShader  = PS_WaterPostProcess;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
    }
}

technique MainMenuVisualization
{
    pass P0
    {
        VertexShader = VS_Scene;
        PixelShader  = PS_Scene;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
    }
}

technique MainMenuVisualizationReflection
{
    pass P0
    {
        VertexShader = VS_Scene;
        PixelShader  = PS_Reflection;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
    }
}

technique SelfShadowMap
{
    pass P0
    {
        VertexShader = VS_ShadowDepth;
        PixelShader  = PS_ShadowDepth;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
    }
}

vertex VS_Crosshair
{
    out vec2 v_Uv;
    void main()
    {
        gl_Position = RowTransform(a_Position.xyz, worldViewProjectionMatrix);
        v_Uv = a_TexCoord0.xy;
    }
}

// The scene target holds RGBE8, which cannot be blended: the picture's
// clear texels are cut away instead, and the rest written as a bright
// colour that stays white through the tone mapping.
fragment PS_Crosshair
{
    in vec2 v_Uv;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 picture = texture(s_ColorMap, v_Uv);
        if (picture.a < 0.5)
            discard;
        o_Color = EncodeRGBE8(picture.rgb * 4.0);
    }
}

technique WorldCrosshair
{
    pass P0
    {
        VertexShader = VS_Crosshair;
        PixelShader  = PS_Crosshair;
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
    }
}

// Impact decals. The quad lies on the surface (lifted 1/100 of its normal);
// the view direction in the decal's plane, from the tangent the game writes,
// shifts the read a little by the picture's depth, so a hole looks sunk in.
vertex VS_Decal
{
    out vec2 v_Uv;
    out vec2 v_ViewShift;
    void main()
    {
        gl_Position = RowTransform(a_Position.xyz, worldViewProjectionMatrix);
        v_Uv = a_TexCoord0.xy;
        // In the view's space the eye is the origin.
        vec3 n = normalize(RowTransformNormal(a_Normal.xyz, viewMatrix));
        vec3 t = normalize(RowTransformNormal(a_Tangent.xyz, viewMatrix));
        vec3 b = cross(n, t);
        vec3 toEye = -normalize(RowTransform(a_Position.xyz, viewMatrix).xyz);
        v_ViewShift = vec2(dot(toEye, t), dot(toEye, b)) * 0.02;
    }
}

// Multiplies the scene by the picture: white leaves it, dark darkens it.
fragment PS_Decal
{
    in vec2 v_Uv;
    in vec2 v_ViewShift;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float depth = 1.0 - texture(s_ColorMap, v_Uv).a;
        vec4 picture = texture(s_ColorMap, v_Uv - v_ViewShift * depth / 8.0);
        if (picture.a < 0.02)
            discard;
        o_Color = vec4(mix(vec3(1.0), picture.rgb, picture.a), 1.0);
    }
}

fragment PS_DecalLuminosity
{
    in vec2 v_Uv;
    in vec2 v_ViewShift;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 picture = texture(s_ColorMap, v_Uv);
        if (picture.a < 0.5)
            discard;
        o_Color = EncodeRGBE8(picture.rgb * 3.0);
    }
}

technique ParallaxDecal
{
    pass P0
    {
        VertexShader = VS_Decal;
        PixelShader  = PS_Decal;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        ZFunc = LessEqual;
        AlphaBlendEnable = true;
        SrcBlend = DestColor;
        DestBlend = Zero;
    }
}

technique ParallaxDecalLuminosity
{
    pass P0
    {
        VertexShader = VS_Decal;
        PixelShader  = PS_DecalLuminosity;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        ZFunc = LessEqual;
        AlphaBlendEnable = false;
    }
}

// The world's sprites: streaks, flashes, tire tracks, lamps, flares and unit
// markers, sprite vertices already in the world under
// worldViewProjectionMatrix. The scene target holds RGBE8, which cannot be
// blended, so what glows is cut out of its picture and written as a bright
// colour, and what darkens multiplies the scene's red, green and blue only
// (the game masks alpha), leaving the exponent the scene's.
//   Projectile          a tracer streak: normal.x carries its alpha (0..1)
//   MuzzleFlash         a flash from the muzzle-flash atlas
//   TireTracks          a track strip: normal.x carries its intensity
//   TrafficLightSprite  a lamp's glow tinted by gUnitMarkerColor
//   SpectatorFlare      another player's glow
//   UnitMarker          a marker picture tinted by gUnitMarkerColor
vertex VS_WorldSprite
{
    out vec2  v_Uv;
    out float v_Value;
    void main()
    {
        gl_Position = RowTransform(a_Position.xyz, worldViewProjectionMatrix);
        v_Uv = a_TexCoord0.xy;
        v_Value = a_Normal.x;
    }
}

fragment PS_Projectile
{
    in vec2  v_Uv;
    in float v_Value;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 picture = texture(s_ColorMap, v_Uv);
        float a = picture.a * v_Value;
        if (a < 0.25)
            discard;
        o_Color = EncodeRGBE8(picture.rgb * (2.0 + 6.0 * a));
    }
}

fragment PS_MuzzleFlash
{
    in vec2  v_Uv;
    in float v_Value;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 picture = texture(s_ColorMap, v_Uv);
        if (picture.a < 0.3)
            discard;
        o_Color = EncodeRGBE8(picture.rgb * 6.0);
    }
}

fragment PS_TireTracks
{
    in vec2  v_Uv;
    in float v_Value;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 picture = texture(s_ColorMap, v_Uv);
        float k = clamp(picture.a * v_Value, 0.0, 1.0);
        o_Color = vec4(mix(vec3(1.0), picture.rgb * 0.35, k), 1.0);
    }
}

fragment PS_TintedGlow
{
    in vec2  v_Uv;
    in float v_Value;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 picture = texture(s_ColorMap, v_Uv);
        if (picture.a < 0.35)
            discard;
        o_Color = EncodeRGBE8(picture.rgb * gUnitMarkerColor.rgb * 8.0);
    }
}

fragment PS_SpectatorFlare
{
    in vec2  v_Uv;
    in float v_Value;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 picture = texture(s_ColorMap, v_Uv);
        if (picture.a < 0.35)
            discard;
        o_Color = EncodeRGBE8(picture.rgb * 4.0);
    }
}

fragment PS_UnitMarker
{
    in vec2  v_Uv;
    in float v_Value;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 picture = texture(s_ColorMap, v_Uv);
        if (picture.a < 0.5)
            discard;
        o_Color = EncodeRGBE8(mix(gUnitMarkerColor.rgb, picture.rgb, 0.35) * 2.0);
    }
}

technique Projectile
{
    pass P0
    {
        VertexShader = VS_WorldSprite;
        PixelShader  = PS_Projectile;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        ZFunc = LessEqual;
        AlphaBlendEnable = false;
    }
}

technique MuzzleFlash
{
    pass P0
    {
        VertexShader = VS_WorldSprite;
        PixelShader  = PS_MuzzleFlash;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        ZFunc = LessEqual;
        AlphaBlendEnable = false;
    }
}

technique TireTracks
{
    pass P0
    {
        VertexShader = VS_WorldSprite;
        PixelShader  = PS_TireTracks;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        ZFunc = LessEqual;
        AlphaBlendEnable = true;
        SrcBlend = DestColor;
        DestBlend = Zero;
    }
}

technique TrafficLightSprite
{
    pass P0
    {
        VertexShader = VS_WorldSprite;
        PixelShader  = PS_TintedGlow;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        ZFunc = LessEqual;
        AlphaBlendEnable = false;
    }
}

technique SpectatorFlare
{
    pass P0
    {
        VertexShader = VS_WorldSprite;
        PixelShader  = PS_SpectatorFlare;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        ZFunc = LessEqual;
        AlphaBlendEnable = false;
    }
}

technique UnitMarker
{
    pass P0
    {
        VertexShader = VS_WorldSprite;
        PixelShader  = PS_UnitMarker;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        ZFunc = LessEqual;
        AlphaBlendEnable = false;
    }
}
