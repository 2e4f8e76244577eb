// GPUProceduralVirtualTextures.shader: the splatting effect of the terrain's
// virtual texturing. One tile of the terrain (unit-space corner fBiasU,
// fBiasV and side fScale) is drawn as a screen quad into two targets at
// once: the diffuse atlas (render target 0) and the normal atlas (render
// target 1). This first technique takes the colour/height map's colour,
// with the road mask's roads darkened to asphalt, and the normals/lighting
// map's normal as they stand.
#include "Common.fxh"

float    fBiasU = 0.0;
float    fBiasV = 0.0;
float    fScale = 1.0;
float    terrainYScale = 1636.0;
float    terrainYOffset = 1000.0;
float    virtualTextureTileSizeX = 256.0;
float    virtualTextureTileSizeY = 256.0;
float    fWaterClipHeight = 1050.0;
float4x4 matWorldViewProj;
texture  ColorRGB_HeightA_Map;
texture  NormalRGB_LightingA_Map;
texture  MaskRGBA_Map;
texture  ProjectedRGBA_Map;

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
sampler2D s_Mask = sampler_state
{
    Texture = <MaskRGBA_Map>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp;
};

fragment PS_Splat
{
    layout(location = 0) out vec4 o_Color;
    layout(location = 1) out vec4 o_Color1;
    void main()
    {
        vec2 tile = fx_TexCoord0.xy;
        vec2 uv = vec2(fBiasU, fBiasV) + tile * fScale;
        vec3 ground = texture(s_Colour, uv).rgb;
        float road = step(200.0 / 255.0, texture(s_Mask, uv).a);
        o_Color = vec4(mix(ground, vec3(0.22, 0.22, 0.24), road), 1.0);
        o_Color1 = vec4(texture(s_Normals, uv).rgb, 1.0);
    }
}

technique GPUProceduralTextureSplatting
{
    pass P0 { PixelShader = PS_Splat; CullMode = None; ZEnable = false; ZWriteEnable = false; }
}
