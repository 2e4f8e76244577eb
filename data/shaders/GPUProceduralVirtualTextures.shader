// GPUProceduralVirtualTextures.shader: the splatting effect of the terrain's
// virtual texturing. It writes two targets at once: the diffuse atlas
// (render target 0) and the normal atlas (render target 1).
//
// Instanced tiles: stream 0 is the tile quad (a_TexCoord0.xy its corner,
// 0..1), stream 1 one record per tile (a_TexCoord2 = the tile's corner and
// size in terrain unit space, a_TexCoord3 = its atlas corner in pixels). The
// quad is placed over the tile's cell of the atlas (virtualTextureAtlasSize:
// atlas width, height and tile size in pixels); the cell's inner
// tile-size-minus-2 pixels show the tile's terrain, the one-pixel border
// continues it, so that filtering across a cell's edge reads ground.
// Without instance data (a_TexCoord2.z 0) the stage draws the terrain block
// in unit space with matWorldViewProj, the corner fBiasU, fBiasV and the
// side fScale.
//
// The splat: the grass layer (RoadColorTexture, tiled every four terrain
// samples) tinted by the terrain's colour; the cracked ground, pebbles and
// coverage layers by the mask's red, green and blue, the sheer rock face on
// steep ground and the rock wall on the steepest, each layer's colour
// modulating around mid grey (a grey layer leaves the ground as it is);
// the road mask (alpha) darkens to asphalt; ground below fWaterClipHeight
// turns to wet sand. The normal atlas holds the terrain's normal bent by
// the grass layer's normal map, encoded 0..1, with the lighting in alpha.
#include "Common.fxh"

float    fBiasU = 0.0;
float    fBiasV = 0.0;
float    fScale = 1.0;
float    terrainYScale = 1636.0;
float    terrainYOffset = 1000.0;
float    virtualTextureTileSizeX = 0.0302734375;
float    virtualTextureTileSizeY = 0.060546875;
float4   virtualTextureAtlasSize = { 2048, 1024, 64, 0 };
float    fWaterClipHeight = 1050.0;
float4x4 matWorldViewProj;
texture  ColorRGB_HeightA_Map;
texture  NormalRGB_LightingA_Map;
texture  MaskRGBA_Map;
texture  ProjectedRGBA_Map;
texture  RoadColorTexture;
texture  RoadNormalTexture;
texture  CrackedGroundColorTexture;
texture  CrackedGroundNormalTexture;
texture  GroundPebblesColorTexture;
texture  GroundPebblesNormalTexture;
texture  SheerRockFaceColorTexture;
texture  SheerRockFaceNormalTexture;
texture  RockWallColorTexture;
texture  RockWallNormalTexture;
texture  CoverageBlendColorTexture;
texture  CoverageBlendNormalTexture;

sampler2D s_Colour = sampler_state
{
    Texture = <ColorRGB_HeightA_Map>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_Normals = sampler_state
{
    Texture = <NormalRGB_LightingA_Map>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_Mask = sampler_state
{
    Texture = <MaskRGBA_Map>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_Grass = sampler_state
{
    Texture = <RoadColorTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_GrassNormal = sampler_state
{
    Texture = <RoadNormalTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_Cracked = sampler_state
{
    Texture = <CrackedGroundColorTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_Pebbles = sampler_state
{
    Texture = <GroundPebblesColorTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_SheerRock = sampler_state
{
    Texture = <SheerRockFaceColorTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_RockWall = sampler_state
{
    Texture = <RockWallColorTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_Coverage = sampler_state
{
    Texture = <CoverageBlendColorTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};

glsl
{
const float kDetailRepeat = 2049.0 / 4.0;   // one repeat of a layer every four terrain samples

vec3 Modulate(vec3 ground, sampler2D layer, vec2 detailUv, float weight)
{
    return mix(ground, ground * texture(layer, detailUv).rgb * 2.0, clamp(weight, 0.0, 1.0));
}
}

vertex VS_Splat
{
    out vec2 v_Uv;
    void main()
    {
        if (a_TexCoord2.z > 0.0)
        {
            vec2 atlas = virtualTextureAtlasSize.xy;
            float tile = virtualTextureAtlasSize.z;
            vec2 corner = a_TexCoord0.xy;
            vec2 pixel = a_TexCoord3.xy + corner * tile;
            gl_Position = vec4(pixel.x / atlas.x * 2.0 - 1.0, 1.0 - pixel.y / atlas.y * 2.0, 0.5, 1.0);
            v_Uv = a_TexCoord2.xy + (corner * tile - 1.0) / max(tile - 2.0, 1.0) * a_TexCoord2.z;
        }
        else
        {
            gl_Position = RowTransform(a_Position.xyz, matWorldViewProj);
            v_Uv = vec2(fBiasU, fBiasV) + a_Position.xz * fScale;
        }
    }
}

fragment PS_Splat
{
    in vec2 v_Uv;
    layout(location = 0) out vec4 o_Color;
    layout(location = 1) out vec4 o_Color1;
    void main()
    {
        vec2 uv = clamp(v_Uv, vec2(0.0), vec2(1.0));
        vec2 detailUv = v_Uv * kDetailRepeat;
        vec4 colourHeight = texture(s_Colour, uv);
        vec4 normalLight = texture(s_Normals, uv);
        vec4 mask = texture(s_Mask, uv);
        vec3 n = normalize(normalLight.rgb * 2.0 - 1.0);
        float steep = 1.0 - clamp(n.y, 0.0, 1.0);

        vec3 grass = texture(s_Grass, detailUv).rgb;
        vec3 ground = grass * mix(vec3(1.0), colourHeight.rgb * 2.2, 0.35);
        ground = Modulate(ground, s_Cracked, detailUv, mask.r);
        ground = Modulate(ground, s_Pebbles, detailUv, mask.g);
        ground = Modulate(ground, s_Coverage, detailUv, mask.b);
        ground = Modulate(ground, s_SheerRock, detailUv, smoothstep(0.35, 0.6, steep));
        ground = Modulate(ground, s_RockWall, detailUv, smoothstep(0.6, 0.85, steep));
        float road = step(200.0 / 255.0, mask.a);
        ground = mix(ground, vec3(0.22, 0.22, 0.24), road);
        float height = colourHeight.a * terrainYScale + terrainYOffset;
        ground = mix(ground, vec3(0.55, 0.5, 0.38), step(height, fWaterClipHeight) * 0.8);
        o_Color = vec4(clamp(ground, vec3(0.0), vec3(1.0)), 1.0);

        vec3 bump = texture(s_GrassNormal, detailUv).rgb * 2.0 - 1.0;
        vec3 bent = normalize(n + vec3(bump.x, 0.0, bump.y) * 0.25 * (1.0 - road));
        o_Color1 = vec4(bent * 0.5 + 0.5, normalLight.a);
    }
}

technique GPUProceduralTextureSplatting
{
    pass P0 { VertexShader = VS_Splat; PixelShader = PS_Splat; CullMode = None; ZEnable = false; ZWriteEnable = false; }
}
