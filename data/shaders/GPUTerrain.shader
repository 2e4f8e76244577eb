// GPUTerrain.shader: the terrain effect. The ground is drawn as instanced
// blocks: stream 0 is one block mesh in terrain unit space (x and z 0..1 over
// the block, y 1 on the grid and below 1 on the skirt that hides the cracks
// between blocks of different sizes: a skirt vertex hangs 1 - y of the whole
// height range below the ground, 0.075 of it, 123 metres, on the finest
// blocks), stream 1 one record per selected block
// (a_TexCoord0 = corner u, v and size in unit space). The vertex stage reads
// the height from the 16-bit height texture and places the vertex with the
// terrain world matrix (unit space to world metres, inside matWorldViewProj).
// The fragment stage takes the colour from the colour/height map and the
// normal from the normals/lighting map, lights it with the sun
// (vecLightDir, towards the sun) and the ambient colour, darkens what the
// self-shadow map (FarShadowMap, light-space depth in red, 1 = nothing)
// holds nearer to the sun, dims it by the projected-lighting texture's red
// (the fog of war: 1 where revealed or with the fog off; no texture bound
// leaves the ground as it is), and fogs it towards gFogColor with the
// distance from the eye. Colour leaves in RGBE8 for the HDR scene target.
#include "Common.fxh"
#include "FogOfWar.fxh"

float4x4 matWorldViewProj;
float4x4 matViewProj;
float4x4 matReflect;
float4x4 matWorld;
float4x4 matShadowWorldViewProj;
float4x4 matNearShadowWorldViewProj;
float4x4 matShadowViewProj;            // the global sun shadow without the terrain's world matrix
float4   vecLightDir = { 0.57, 0.57, 0.57, 1 };
float    fLocalShadowRadius = 1000.0;
float4   localShadowCenter;
float    gTime = 0.0;
float4   gFogColor = { 0.5, 0.5, 0.55, 1 };
float    gFogDistanceInMeters = 40000.0;
float    gWaterDepthScaleValue = 0.15;
float    gWaterHeight = 1523.5;
float    terrainYScale = 1636.0;
float    terrainYOffset = 1000.0;
float    fWaterClipHeight = 1050.0;
float    fWaterClipSide = 0.0;             // the water's passes: 1 keeps the ground above fWaterClipHeight, -1 below
float    fShadowEpsilon = 0.00025;
float4   globalAmbient = { 0.35, 0.35, 0.35, 1 };
float4   cameraPos;
texture  ColorRGB_HeightA_Map;
texture  NormalRGB_LightingA_Map;
texture  MaskRGBA_Map;
texture  Height16_Map;
texture  FarShadowMap;
texture  ProjectedTexture;

sampler2D s_Height : 257 = sampler_state
{
    Texture = <Height16_Map>;
    MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_Colour = sampler_state
{
    Texture = <ColorRGB_HeightA_Map>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_Normals = sampler_state
{
    Texture = <NormalRGB_LightingA_Map>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_FarShadow = sampler_state
{
    Texture = <FarShadowMap>;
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
const float kShadowDarkness = 0.3;   // the share of the sunlight left in shadow

// Texture coordinate of a unit-space point: the texel centres of a W-sample
// texture lie at unit positions 0, 1 / (W - 1), ..., 1.
vec2 SampleUV(vec2 unit, vec2 size)
{
    return (unit * (size - 1.0) + 0.5) / size;
}
}

vertex VS_TerrainInstanced
{
    out vec2 v_Uv;
    out vec3 v_Unit;
    out vec3 v_World;
    void main()
    {
        vec2 unit = a_TexCoord0.xy + a_Position.xz * a_TexCoord0.z;
        vec2 uv = SampleUV(unit, vec2(textureSize(s_Height, 0)));
        float h = textureLod(s_Height, uv, 0.0).r - (1.0 - a_Position.y);
        v_Unit = vec3(unit.x, h, unit.y);
        v_Uv = uv;
        v_World = RowTransform(v_Unit, matWorld).xyz;
        gl_Position = RowTransform(v_Unit, matWorldViewProj);
    }
}

fragment PS_TerrainInstanced
{
    in vec2 v_Uv;
    in vec3 v_Unit;
    in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    float SunShadow()
    {
        vec4 clip = RowTransform(v_Unit, matShadowWorldViewProj);
        vec3 ndc = clip.xyz / max(clip.w, 1.0e-6);
        vec2 uv = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
        if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
            return 1.0;
        float stored = texture(s_FarShadow, uv).r;
        return stored + fShadowEpsilon < ndc.z ? kShadowDarkness : 1.0;
    }
    void main()
    {
        if (fWaterClipSide * (v_World.y - fWaterClipHeight) < 0.0)
            discard;
        vec3 albedo = texture(s_Colour, v_Uv).rgb;
        vec3 n = normalize(texture(s_Normals, v_Uv).rgb * 2.0 - 1.0);
        float sun = max(dot(n, normalize(vecLightDir.xyz)), 0.0) * SunShadow();
        vec3 lit = albedo * (globalAmbient.rgb + kSunColour * sun) * FogOfWarLight(s_Projected, v_World);
        float fog = clamp(length(v_World - cameraPos.xyz) / max(gFogDistanceInMeters, 1.0), 0.0, 1.0);
        o_Color = EncodeRGBE8(mix(lit, gFogColor.rgb, fog));
    }
}

// Light-space depth of the terrain, for a shadow map.
vertex VS_TerrainInstancedShadow
{
    out float v_Depth;
    void main()
    {
        vec2 unit = a_TexCoord0.xy + a_Position.xz * a_TexCoord0.z;
        float h = textureLod(s_Height, SampleUV(unit, vec2(textureSize(s_Height, 0))), 0.0).r - (1.0 - a_Position.y);
        gl_Position = RowTransform(vec3(unit.x, h, unit.y), matShadowWorldViewProj);
        v_Depth = gl_Position.z / max(gl_Position.w, 1.0e-6);
    }
}

// Light-space depth of a caster given in world metres (the rocks' shadow).
vertex VS_WorldShadowCaster
{
    out float v_Depth;
    void main()
    {
        gl_Position = RowTransform(a_Position.xyz, matShadowViewProj);
        v_Depth = gl_Position.z / max(gl_Position.w, 1.0e-6);
    }
}

fragment PS_ShadowDepth
{
    in float v_Depth;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = vec4(v_Depth, 0.0, 0.0, 1.0);
    }
}

technique GPUTerrainInstanced
{
    pass P0 { VertexShader = VS_TerrainInstanced; PixelShader = PS_TerrainInstanced; CullMode = None; }
}
technique GPUTerrainInstancedShadow
{
    pass P0
    {
        VertexShader = VS_TerrainInstancedShadow; PixelShader = PS_ShadowDepth;
        CullMode = None; ZEnable = true; ZWriteEnable = true;
    }
}
technique GPUTerrainInstancedReflection
{
    pass P0 { VertexShader = VS_TerrainInstanced; PixelShader = PS_TerrainInstanced; CullMode = None; }
}
technique GPUTerrainInstancedRefraction
{
    pass P0 { VertexShader = VS_TerrainInstanced; PixelShader = PS_TerrainInstanced; CullMode = None; }
}
technique GPUTerrainInstancedPostProcess
{
    pass P0 { VertexShader = VS_TerrainInstancedShadow; PixelShader = PS_ShadowDepth; CullMode = None; }
}
technique GPUTerrainInstancedStencilBuffer
{
    pass P0 { VertexShader = VS_TerrainInstanced; PixelShader = PS_TerrainInstanced; CullMode = None; ColorWriteEnable = 0; }
}
technique GPUTerrainInstancedArena
{
    pass P0 { VertexShader = VS_TerrainInstanced; PixelShader = PS_TerrainInstanced; CullMode = None; }
}
technique GPUTerrainInstancedArenaNoClip
{
    pass P0 { VertexShader = VS_TerrainInstanced; PixelShader = PS_TerrainInstanced; CullMode = None; }
}
technique GPUTerrainInstancedUnderwater
{
    pass P0 { VertexShader = VS_TerrainInstanced; PixelShader = PS_TerrainInstanced; CullMode = None; }
}
technique GPUTerrainEditorViewportInstanced
{
    pass P0 { VertexShader = VS_TerrainInstanced; PixelShader = PS_TerrainInstanced; CullMode = None; }
}
technique GPUTerrainProceduralRocksShadow
{
    pass P0 { VertexShader = VS_WorldShadowCaster; PixelShader = PS_ShadowDepth; CullMode = None; }
}

// ---------------------------------------------------------------- roads and fence walls
// The road and ground-surface meshes and the fence walls are given in world
// metres (position, texture coordinate, normal, tangent) and drawn with
// matViewProj. A pass binds its piece model's maps as the three
// VirtualTexture maps; the grass has none (gRoadHasTexture 0) and is
// coloured here. The plain techniques light, shadow and fog as the ground
// does; the GroundWater ones darken the surface and give it a glossy sheen
// by the puddle strength, with rain drops rippling the sheen; under snow
// (gRainDoSnowParticle) upward faces whiten by the snow amount. The Clip
// techniques leave out what lies below the water's clip height and the
// texels whose alpha is below a half (the chain-link fence); the CubeMap
// ones draw without shadow. All of them are dimmed by the fog of war as the
// ground is.
float4x4 matNearShadowViewProj;
float    gRainDoSnowParticle = 0.0;
float2   gRainDropRandomOffset;
float3   gRainDropBlendValues;
float    gRainDropDistortionScale = 0.0;
float    gRainPuddleStrength = 0.0;
float    gSnowAmount = 0.0;
float    gRoadHasTexture = 0.0;
texture  VirtualTextureDiffuseMap;
texture  VirtualTextureNormalMap;
texture  VirtualTextureSpecularMap;
texture  GroundDebrisMap;
texture  DetailCausticTexture;
texture  NearShadowMap;
texture  ReflectionMap;
texture  WaterNormalMap;

sampler2D s_RoadDiffuse = sampler_state
{
    Texture = <VirtualTextureDiffuseMap>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};

glsl
{
const vec3 kGrassColour = vec3(0.25, 0.42, 0.17);

float WorldSunShadow(vec3 world)
{
    vec4 clip = RowTransform(world, matShadowViewProj);
    vec3 ndc = clip.xyz / max(clip.w, 1.0e-6);
    vec2 uv = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
        return 1.0;
    float stored = texture(s_FarShadow, uv).r;
    return stored + 0.0004 < ndc.z ? kShadowDarkness : 1.0;
}

vec4 RoadAlbedo(vec2 uv)
{
    if (gRoadHasTexture < 0.5)
    {
        float patch = 0.9 + 0.1 * sin(uv.x * 0.37) * sin(uv.y * 0.41);
        return vec4(kGrassColour * patch, 1.0);
    }
    return texture(s_RoadDiffuse, uv);
}

// wet: 0 dry .. 1 soaked; shadow 1 lit .. kShadowDarkness.
vec3 LightRoad(vec3 albedo, vec3 n, vec3 world, float shadow, float wet)
{
    vec3 L = normalize(vecLightDir.xyz);
    vec3 V = normalize(cameraPos.xyz - world);
    float snow = clamp(gRainDoSnowParticle * gSnowAmount, 0.0, 1.0) * smoothstep(0.5, 0.9, n.y);
    albedo = mix(albedo * (1.0 - 0.45 * wet), vec3(0.92, 0.94, 0.98), snow);
    float sun = max(dot(n, L), 0.0) * shadow;
    vec3 lit = albedo * (globalAmbient.rgb + kSunColour * sun);
    vec2 ripple = sin((world.xz + gRainDropRandomOffset * 10.0) * 0.9) * gRainDropDistortionScale * gRainDropBlendValues.y;
    vec3 wetNormal = normalize(n + vec3(ripple.x, 0.0, ripple.y));
    float gloss = pow(max(dot(reflect(-L, wetNormal), V), 0.0), 24.0);
    lit += kSunColour * gloss * wet * shadow * 0.9 + gFogColor.rgb * 0.18 * wet * (1.0 - snow);
    lit *= FogOfWarLight(s_Projected, world);
    float fog = clamp(length(world - cameraPos.xyz) / max(gFogDistanceInMeters, 1.0), 0.0, 1.0);
    return mix(lit, gFogColor.rgb, fog);
}
}

vertex VS_Road
{
    out vec2 v_Uv;
    out vec3 v_Normal;
    out vec3 v_World;
    void main()
    {
        v_World = a_Position.xyz;
        v_Normal = a_Normal.xyz;
        v_Uv = a_TexCoord0.xy;
        gl_Position = RowTransform(v_World, matViewProj);
    }
}

fragment PS_Road
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 n = normalize(v_Normal);
        o_Color = EncodeRGBE8(LightRoad(RoadAlbedo(v_Uv).rgb, n, v_World, WorldSunShadow(v_World), 0.0));
    }
}

fragment PS_RoadGroundWater
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 n = normalize(v_Normal);
        float wet = clamp(max(gRainPuddleStrength, gRainDropDistortionScale * 40.0), 0.0, 1.0);
        o_Color = EncodeRGBE8(LightRoad(RoadAlbedo(v_Uv).rgb, n, v_World, WorldSunShadow(v_World), wet));
    }
}

fragment PS_RoadCubeMap
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = EncodeRGBE8(LightRoad(RoadAlbedo(v_Uv).rgb, normalize(v_Normal), v_World, 1.0, 0.0));
    }
}

fragment PS_RoadClip
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 albedo = RoadAlbedo(v_Uv);
        if (v_World.y < fWaterClipHeight || albedo.a < 0.5)
            discard;
        o_Color = EncodeRGBE8(LightRoad(albedo.rgb, normalize(v_Normal), v_World, WorldSunShadow(v_World), 0.0));
    }
}

fragment PS_RoadClipGroundWater
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 albedo = RoadAlbedo(v_Uv);
        if (v_World.y < fWaterClipHeight || albedo.a < 0.5)
            discard;
        float wet = clamp(max(max(gRainPuddleStrength, gSnowAmount * 0.5), gRainDropDistortionScale * 40.0), 0.0, 1.0);
        o_Color = EncodeRGBE8(LightRoad(albedo.rgb, normalize(v_Normal), v_World, WorldSunShadow(v_World), wet));
    }
}

fragment PS_RoadClipCubeMap
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 albedo = RoadAlbedo(v_Uv);
        if (v_World.y < fWaterClipHeight || albedo.a < 0.5)
            discard;
        o_Color = EncodeRGBE8(LightRoad(albedo.rgb, normalize(v_Normal), v_World, 1.0, 0.0));
    }
}

vertex VS_RoadDepthGlobal
{
    out float v_Depth;
    void main()
    {
        gl_Position = RowTransform(a_Position.xyz, matShadowViewProj);
        v_Depth = gl_Position.z / max(gl_Position.w, 1.0e-6);
    }
}

vertex VS_RoadDepthLocal
{
    out float v_Depth;
    void main()
    {
        gl_Position = RowTransform(a_Position.xyz, matNearShadowViewProj);
        v_Depth = gl_Position.z / max(gl_Position.w, 1.0e-6);
    }
}

vertex VS_RoadDepthView
{
    out float v_Depth;
    void main()
    {
        gl_Position = RowTransform(a_Position.xyz, matViewProj);
        v_Depth = gl_Position.z / max(gl_Position.w, 1.0e-6);
    }
}

technique GPUTerrainRoad
{
    pass P0 { VertexShader = VS_Road; PixelShader = PS_Road; }
}
technique GPUTerrainRoadGroundWater
{
    pass P0 { VertexShader = VS_Road; PixelShader = PS_RoadGroundWater; }
}
technique GPUTerrainRoadCubeMap
{
    pass P0 { VertexShader = VS_Road; PixelShader = PS_RoadCubeMap; }
}
technique GPUTerrainRoadClip
{
    pass P0 { VertexShader = VS_Road; PixelShader = PS_RoadClip; }
}
technique GPUTerrainRoadClipGroundWater
{
    pass P0 { VertexShader = VS_Road; PixelShader = PS_RoadClipGroundWater; }
}
technique GPUTerrainRoadClipCubeMap
{
    pass P0 { VertexShader = VS_Road; PixelShader = PS_RoadClipCubeMap; }
}
technique GPUTerrainFenceWall
{
    pass P0 { VertexShader = VS_Road; PixelShader = PS_Road; CullMode = None; }
}
technique GPUTerrainFenceWallClip
{
    pass P0 { VertexShader = VS_Road; PixelShader = PS_RoadClip; CullMode = None; }
}
technique GPUTerrainFenceWallShadowLocal
{
    pass P0 { VertexShader = VS_RoadDepthLocal; PixelShader = PS_ShadowDepth; CullMode = None; }
}
technique GPUTerrainFenceWallShadowGlobal
{
    pass P0 { VertexShader = VS_RoadDepthGlobal; PixelShader = PS_ShadowDepth; CullMode = None; }
}
technique GPUTerrainFenceWallPostProcess
{
    pass P0 { VertexShader = VS_RoadDepthView; PixelShader = PS_ShadowDepth; CullMode = None; }
}
technique GPUTerrainFenceWallPostProcessClip
{
    pass P0 { VertexShader = VS_RoadDepthView; PixelShader = PS_ShadowDepth; CullMode = None; }
}

// ---------------------------------------------------------------- fog of war, territory and minimap
// The projected-lighting texture (2049 x 2049, the fog of war) is a top-down
// picture whose texel columns run along world x and rows along world z, as in
// the terrain's own maps; the territory texture is the view its pass sets, a
// square of 7200 m around the origin with columns along world z and rows
// along world x. The fog pass
// draws one soft round decal per revealing unit from the engine's decal
// texture (bound as ColorRGB_HeightA_Map): a_Position holds the corner
// (-0.5 or 0.5 in x and z) and the intensity in y, a_TexCoord0 the decal's
// centre u, v (u = -world z, v = -world x, over 51200 m, about -0.5..0.5),
// its size and its rotation. The pass also sets the top-down view of the unit
// square in matWorldViewProj; the stage places the corners straight from the
// centre with the same mapping, without that view's slight twist, so that the
// texture lines up with the visibility grid the pass marks on the CPU. Only
// red is written (by the device's colour mask): the largest of the fogged
// clear value and the reveal. The territory pass draws line vertices (world
// metres, colour, texture coordinate) with matWorldViewProj, each tinted by
// the decal texture and added up on black.
//
// The minimap techniques draw the unit square as one quad from (-0.5, 0,
// -0.5) to (0.5, 0, 0.5) with matWorldViewProj, each showing one of the
// terrain maps; MiniMapRender shows the lit terrain with its roads (mask
// alpha 200 and above) and its water (ground below fWaterClipHeight), the
// editor's techniques the same with a grid, or the heights with contours.
// They write plain colour, not RGBE: the minimap is an ordinary texture.
float gDecalWorldScaleFactor = 2.0;

sampler2D s_MiniMapMask = sampler_state
{
    Texture = <MaskRGBA_Map>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp;
};

glsl
{
const vec3  kMiniMapRoadColour = vec3(0.30, 0.30, 0.32);
const vec3  kMiniMapWaterColour = vec3(0.10, 0.28, 0.45);
const float kMiniMapRoadMask = 200.0 / 255.0;

float MiniMapGroundHeight(float heightByte)
{
    return heightByte * terrainYScale + terrainYOffset;
}

// The lit terrain at a unit-space point, with its roads and its water.
vec3 MiniMapLitTerrain(vec2 unit)
{
    vec4 colour = texture(s_Colour, SampleUV(unit, vec2(textureSize(s_Colour, 0))));
    vec4 normals = texture(s_Normals, SampleUV(unit, vec2(textureSize(s_Normals, 0))));
    vec4 mask = texture(s_MiniMapMask, SampleUV(unit, vec2(textureSize(s_MiniMapMask, 0))));
    vec3 albedo = mask.a >= kMiniMapRoadMask ? kMiniMapRoadColour : colour.rgb;
    vec3 n = normalize(normals.rgb * 2.0 - 1.0);
    float sun = max(dot(n, normalize(vecLightDir.xyz)), 0.0) * normals.a;
    vec3 lit = albedo * (globalAmbient.rgb + kSunColour * sun);
    float depth = fWaterClipHeight - MiniMapGroundHeight(colour.a);
    if (depth > 0.0)
        lit = mix(lit, kMiniMapWaterColour, clamp(0.6 + depth / 200.0, 0.0, 0.9));
    return clamp(lit, 0.0, 1.0);
}
}

vertex VS_FogOfWarDecal
{
    out vec2  v_Uv;
    out float v_Intensity;
    void main()
    {
        float c = cos(a_TexCoord0.w), s = sin(a_TexCoord0.w);
        vec2 corner = vec2(a_Position.x * c - a_Position.z * s, a_Position.x * s + a_Position.z * c);
        vec2 centre = a_TexCoord0.xy + corner * a_TexCoord0.z / max(gDecalWorldScaleFactor, 1.0e-6);
        gl_Position = vec4(-2.0 * centre.y, 2.0 * centre.x, 0.5, 1.0);
        v_Uv = a_Position.xz + 0.5;
        v_Intensity = a_Position.y;
    }
}

fragment PS_FogOfWarDecal
{
    in vec2  v_Uv;
    in float v_Intensity;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 decal = texture(s_Colour, v_Uv);
        o_Color = vec4(clamp(decal.r * decal.a * v_Intensity, 0.0, 1.0), 1.0, 0.0, 0.0);
    }
}

vertex VS_GangTerritory
{
    out vec4 v_Colour;
    out vec2 v_Uv;
    void main()
    {
        gl_Position = RowTransform(a_Position.xyz, matWorldViewProj);
        v_Colour = a_Color0;
        v_Uv = a_TexCoord0.xy;
    }
}

fragment PS_GangTerritory
{
    in vec4 v_Colour;
    in vec2 v_Uv;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 decal = texture(s_Colour, v_Uv);
        o_Color = vec4(v_Colour.rgb * decal.r * decal.a, 1.0);
    }
}

vertex VS_MiniMap
{
    out vec2 v_Unit;
    void main()
    {
        v_Unit = a_Position.xz + 0.5;
        gl_Position = RowTransform(a_Position.xyz, matWorldViewProj);
    }
}

fragment PS_MiniMapColor
{
    in vec2 v_Unit;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = vec4(texture(s_Colour, SampleUV(v_Unit, vec2(textureSize(s_Colour, 0)))).rgb, 1.0); }
}

fragment PS_MiniMapNormals
{
    in vec2 v_Unit;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = vec4(texture(s_Normals, SampleUV(v_Unit, vec2(textureSize(s_Normals, 0)))).rgb, 1.0); }
}

fragment PS_MiniMapHeights
{
    in vec2 v_Unit;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = vec4(vec3(texture(s_Colour, SampleUV(v_Unit, vec2(textureSize(s_Colour, 0)))).a), 1.0); }
}

fragment PS_MiniMapLighting
{
    in vec2 v_Unit;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = vec4(vec3(texture(s_Normals, SampleUV(v_Unit, vec2(textureSize(s_Normals, 0)))).a), 1.0); }
}

fragment PS_MiniMapMask
{
    in vec2 v_Unit;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = vec4(texture(s_MiniMapMask, SampleUV(v_Unit, vec2(textureSize(s_MiniMapMask, 0)))).rgb, 1.0);
    }
}

fragment PS_MiniMapRoad
{
    in vec2 v_Unit;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float mask = texture(s_MiniMapMask, SampleUV(v_Unit, vec2(textureSize(s_MiniMapMask, 0)))).a;
        o_Color = vec4(mask >= kMiniMapRoadMask ? vec3(1.0) : vec3(0.08), 1.0);
    }
}

fragment PS_MiniMapRender
{
    in vec2 v_Unit;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = vec4(MiniMapLitTerrain(v_Unit), 1.0); }
}

// The editor's view: the lit terrain under a grid of 64 lines a side.
fragment PS_EditorViewportRender
{
    in vec2 v_Unit;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec2 cell = abs(fract(v_Unit * 64.0 + 0.5) - 0.5) / fwidth(v_Unit * 64.0);
        float line = 1.0 - clamp(min(cell.x, cell.y), 0.0, 1.0);
        o_Color = vec4(mix(MiniMapLitTerrain(v_Unit), vec3(0.9, 0.9, 0.6), line * 0.35), 1.0);
    }
}

// The editor's height view: low ground dark, high ground light, a contour
// every 50 metres and the water line in blue.
fragment PS_EditorViewportHeightRender
{
    in vec2 v_Unit;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        float height = texture(s_Colour, SampleUV(v_Unit, vec2(textureSize(s_Colour, 0)))).a;
        float metres = MiniMapGroundHeight(height);
        float contour = abs(fract(metres / 50.0 + 0.5) - 0.5) / max(fwidth(metres / 50.0), 1.0e-4);
        vec3 grey = vec3(height) * (1.0 - 0.35 * (1.0 - clamp(contour, 0.0, 1.0)));
        o_Color = vec4(metres < fWaterClipHeight ? mix(grey, kMiniMapWaterColour, 0.6) : grey, 1.0);
    }
}

technique GPUTerrainFogOfWar
{
    pass P0
    {
        VertexShader = VS_FogOfWarDecal; PixelShader = PS_FogOfWarDecal;
        CullMode = None; ZEnable = false; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; BlendOp = Max;
    }
}
technique GPUTerrainGangTerritory
{
    pass P0
    {
        VertexShader = VS_GangTerritory; PixelShader = PS_GangTerritory;
        CullMode = None; ZEnable = false; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One;
    }
}
technique MiniMapColor
{
    pass P0 { VertexShader = VS_MiniMap; PixelShader = PS_MiniMapColor; CullMode = None; }
}
technique MiniMapNormals
{
    pass P0 { VertexShader = VS_MiniMap; PixelShader = PS_MiniMapNormals; CullMode = None; }
}
technique MiniMapHeights
{
    pass P0 { VertexShader = VS_MiniMap; PixelShader = PS_MiniMapHeights; CullMode = None; }
}
technique MiniMapLighting
{
    pass P0 { VertexShader = VS_MiniMap; PixelShader = PS_MiniMapLighting; CullMode = None; }
}
technique MiniMapMask
{
    pass P0 { VertexShader = VS_MiniMap; PixelShader = PS_MiniMapMask; CullMode = None; }
}
technique MiniMapRoad
{
    pass P0 { VertexShader = VS_MiniMap; PixelShader = PS_MiniMapRoad; CullMode = None; }
}
technique MiniMapRender
{
    pass P0 { VertexShader = VS_MiniMap; PixelShader = PS_MiniMapRender; CullMode = None; }
}
technique EditorViewportRender
{
    pass P0 { VertexShader = VS_MiniMap; PixelShader = PS_EditorViewportRender; CullMode = None; }
}
technique EditorViewportHeightRender
{
    pass P0 { VertexShader = VS_MiniMap; PixelShader = PS_EditorViewportHeightRender; CullMode = None; }
}

// ---------------------------------------------------------------- procedural rocks
// The rock mesh is given in world metres (position, texture coordinate,
// normal, tangent) and drawn with matWorldViewProj; the rock's colour map
// is bound as VirtualTextureDiffuseMap and lit as the ground is.
vertex VS_ProceduralRock
{
    out vec2 v_Uv;
    out vec3 v_Normal;
    out vec3 v_World;
    void main()
    {
        v_World = a_Position.xyz;
        v_Normal = a_Normal.xyz;
        v_Uv = a_TexCoord0.xy;
        gl_Position = RowTransform(v_World, matWorldViewProj);
    }
}

fragment PS_ProceduralRock
{
    in vec2 v_Uv;
    in vec3 v_Normal;
    in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 albedo = texture(s_RoadDiffuse, v_Uv).rgb;
        o_Color = EncodeRGBE8(LightRoad(albedo, normalize(v_Normal), v_World, WorldSunShadow(v_World), 0.0));
    }
}

technique GPUTerrainProceduralRocks
{
    pass P0 { VertexShader = VS_ProceduralRock; PixelShader = PS_ProceduralRock; CullMode = None; }
}
