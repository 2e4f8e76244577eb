// The world editor's own shading: the entity models of its viewports in a
// flat editor lighting colour, and its marker sprites from the icon atlas.
//
// Models use the 80-byte entity vertex (weights in TEXCOORD1, joint numbers
// in TEXCOORD2) skinned by up to four of the 36 "worldAnimationMatrices",
// scaled by gGPUCharacterScale and moved by gGPUCharacterTranslation. The
// colour is editorLightingColor lifted by a simple light from gLightDir, so
// a solid model keeps its shape readable; the game sets wireframe or solid
// fill and the depth test on the device around each pass. The "Scene"
// variants (the custom-camera preview) and the "Shaded" ones (the
// navigation markers) light more strongly than the plain editor view.
// The "Human" techniques draw the same way; they stay separate names so the
// two kinds can be told apart.
//
// Sprites are world-space squares written by the game, textured with a cell
// of colorMapTexture; the perspective technique tests depth, the
// orthographic one draws over everything.
#include "Common.fxh"

float4x4 worldAnimationMatrices[36];
float4x4 worldViewProjectionMatrix;
float4x4 viewMatrix;
float4x4 worldMatrix;
float4x4 worldInverseTransposeMatrix;
float3   gGPUCharacterTranslation = { 0, 0, 0 };
float3   gGPUCharacterScale = { 1, 1, 1 };
float3   gLightDir = { 0, 1, 0 };
float3   editorLightingColor = { 0.125, 0.125, 0.125 };
texture  colorMapTexture;

sampler2D s_ColorMap = sampler_state
{
    Texture = <colorMapTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

glsl
{
mat4 JointMatrix(float joint)
{
    int index = int(floor(joint + 0.5));
    if (index < 0 || index >= 36)
        return mat4(1.0);
    return worldAnimationMatrices[index];
}

mat4 SkinMatrix(vec4 weights, vec4 joints)
{
    mat4 sum = mat4(0.0);
    float total = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        float weight = weights[i];
        if (weight <= 0.0)
            continue;
        sum += JointMatrix(joints[i]) * weight;
        total += weight;
    }
    return total > 0.0 ? sum : mat4(1.0);
}

// The editor colour, lit: `gain` brightens the variants.
vec4 EditorShade(vec3 normal, float gain)
{
    float light = max(dot(normalize(normal), normalize(gLightDir)), 0.0);
    vec3 colour = editorLightingColor * (1.0 + gain * (0.5 + 1.5 * light));
    return vec4(min(colour * 4.0, vec3(1.0)), 1.0);
}
}

vertex VS_EditorModel
{
    out vec3 v_Normal;
    void main()
    {
        mat4 skin = SkinMatrix(a_TexCoord1, a_TexCoord2);
        vec3 world = (skin * vec4(a_Position.xyz, 1.0)).xyz * gGPUCharacterScale + gGPUCharacterTranslation;
        gl_Position = RowTransform(world, worldViewProjectionMatrix);
        v_Normal = (skin * vec4(a_Normal.xyz, 0.0)).xyz;
    }
}

fragment PS_Editor
{
    in vec3 v_Normal;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = EditorShade(v_Normal, 0.5); }
}

fragment PS_EditorShaded
{
    in vec3 v_Normal;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = EditorShade(v_Normal, 1.0); }
}

fragment PS_EditorScene
{
    in vec3 v_Normal;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = EditorShade(v_Normal, 2.0); }
}

vertex VS_EditorSprite
{
    out vec2 v_Uv;
    void main()
    {
        gl_Position = RowTransform(a_Position.xyz, worldViewProjectionMatrix);
        v_Uv = a_TexCoord0.xy;
    }
}

fragment PS_EditorSprite
{
    in vec2 v_Uv;
    layout(location = 0) out vec4 o_Color;
    void main() { o_Color = texture(s_ColorMap, v_Uv); }
}

technique RenderEditor { pass P0 { VertexShader = VS_EditorModel; PixelShader = PS_Editor; CullMode = None; } }
technique RenderEditorShaded { pass P0 { VertexShader = VS_EditorModel; PixelShader = PS_EditorShaded; CullMode = None; } }
technique RenderEditorScene { pass P0 { VertexShader = VS_EditorModel; PixelShader = PS_EditorScene; CullMode = None; } }
technique RenderEditorHuman { pass P0 { VertexShader = VS_EditorModel; PixelShader = PS_Editor; CullMode = None; } }
technique RenderEditorShadedHuman { pass P0 { VertexShader = VS_EditorModel; PixelShader = PS_EditorShaded; CullMode = None; } }
technique RenderEditorSceneHuman { pass P0 { VertexShader = VS_EditorModel; PixelShader = PS_EditorScene; CullMode = None; } }

technique EditorSprites
{
    pass P0
    {
        VertexShader = VS_EditorSprite; PixelShader = PS_EditorSprite;
        CullMode = None; ZEnable = false; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}

technique EditorSpritesPerspective
{
    pass P0
    {
        VertexShader = VS_EditorSprite; PixelShader = PS_EditorSprite;
        CullMode = None; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}
