// FogOfWar.fxh: how every effect that draws the world reads the fog of war.
// Include it after Common.fxh in an effect whose colour the fog dims.
//
// The fog pass draws a top-down picture of the whole world into the
// projected-lighting texture (2049 x 2049): its red is the share of the
// light left at each place, 1 where a unit of the player's reveals the
// ground or with the fog off, less in the fog (the fogged value follows the
// daylight). Its columns run along world x and its rows along world z over
// the world's 51200 m, placed as the fog pass places its decals (25.0122 m
// off the centre), as in the terrain's own maps.
//
// The effect declares the texture under the name its game code sets and a
// sampler on it, linear and clamped, without mipmaps:
//
//     texture  ProjectedTexture;
//     sampler2D s_Projected = sampler_state
//     {
//         Texture = <ProjectedTexture>;
//         MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
//     };
//
// and multiplies its lit colour, before the distance fog, by
// FogOfWarLight(s_Projected, world). An unbound texture has no size:
// nothing is dimmed then.
glsl
{
float FogOfWarLight(sampler2D projected, vec3 world)
{
    if (textureSize(projected, 0).x < 2)
        return 1.0;
    vec2 uv = (world.xz - 25.01220703125) / 51200.0 + 0.5;
    return texture(projected, uv).r;
}
}
