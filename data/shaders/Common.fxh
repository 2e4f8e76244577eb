// Common.fxh: the conventions every effect of the game shares. Include it
// first:   #include "Common.fxh"
//
// Matrices. A float4x4 parameter holds the game's matrix unchanged: row
// vectors, translation in the fourth row, world * view * projection in that
// order. In GLSL `M * v` is the game's v * M, so a position goes to clip
// space as  worldViewProj * vec4(p, 1.0)  (or RowTransform(p, worldViewProj)).
// Likewise `v * M` is the game's M * v (a transpose), rarely wanted.
//
// Clip space. Write gl_Position as the game's projection computes it: y up,
// depth 0 (near) to 1 (far). The layer turns it into its own targets' space
// (row 0 on top), applies the half-pixel rule and maps depth when the driver
// needs it, after your vertex main returns. Do not flip y yourself.
//
// Half pixel. Pixel centres sit on whole pixel coordinates, as the game
// expects: a screen quad whose corners are at -0.5 maps texel i of a
// same-size texture onto pixel i. A texture coordinate for the centre of
// pixel (x, y) of a target w x h is PixelCentreUV below. Texture coordinate
// (0, 0) is the top-left corner of a texture; v grows downwards.
//
// Colours. A vertex colour (D3DCOLOR) arrives as a normalised vec4 in
// r, g, b, a order; so do A8R8G8B8 texels. Blend indices stored as a
// D3DCOLOR arrive normalised too: BlendIndices turns them into integers.
// The HDR chain keeps colour in RGBE8: EncodeRGBE8 / DecodeRGBE8.
//
// Vertex inputs (vertex stages): a_Position, a_Normal, a_Color0, a_Color1,
// a_TexCoord0..a_TexCoord7, a_BlendWeight, a_BlendIndices, a_Tangent,
// a_Binormal, all vec4, filled from the vertex declaration's usages; an
// input the vertices lack reads (0, 0, 0, 0), a_Position's w and a_Color0
// read 1.
glsl
{
const vec3 kLuminanceWeights = vec3(0.2125, 0.7154, 0.0721);
const float kRGBE8Bias = 128.0;

vec4 RowTransform(vec3 p, mat4 m)
{
    return m * vec4(p, 1.0);
}

vec3 RowTransformNormal(vec3 n, mat4 m)
{
    return (m * vec4(n, 0.0)).xyz;
}

vec2 PixelCentreUV(vec2 pixel, vec2 size)
{
    return (pixel + 0.5) / size;
}

ivec4 BlendIndices(vec4 stored)
{
    return ivec4(stored * 255.0 + 0.5);
}

vec4 EncodeRGBE8(vec3 rgb)
{
    float largest = max(max(rgb.r, rgb.g), rgb.b);
    if (largest <= 1.0e-8)
        return vec4(0.0);
    float exponent = ceil(log2(largest));
    return vec4(rgb / exp2(exponent), (exponent + kRGBE8Bias) / 255.0);
}

vec3 DecodeRGBE8(vec4 rgbe)
{
    if (rgbe.a == 0.0)
        return vec3(0.0);
    return rgbe.rgb * exp2(rgbe.a * 255.0 - kRGBE8Bias);
}

float Luminance(vec3 rgb)
{
    return dot(rgb, kLuminanceWeights);
}
}
