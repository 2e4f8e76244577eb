// EntityPasses.fxh: the techniques of the entity pass (every non-human
// entity model), the entity render-to-texture and their parameters. The
// robot effect includes it after Common.fxh, and the parameters both share
// (the four matrices and the joints, the light and material blocks, the
// camera, the ambient colour, the model maps) are declared here once. Their
// defaults are the robot scene's, which sets them the same way; the entity
// passes set every one of them before they draw.
//
// A vertex is skinned by up to four of the 36 joint matrices (weights in
// TEXCOORD1, joint numbers as floats in TEXCOORD2; a vertex without weights
// keeps its bind position), scaled by fGPUCharacterScale and
// fCharacterPreTransformMultScale in model space and placed by the world
// matrices (row vectors: clip = p * worldViewProjectionMatrix).
//
// Lighting: light.dir points towards the light. The colour map is lit by the
// sun (or by the interior lights in the interior techniques), its normal map
// bends the surface normal in the vertex's tangent frame, the specular map
// scales the highlight and the cube map's reflection, and the near shadow
// map (DynamicLightingTexture, read through gShadowMapMatrix, depth in red)
// darkens what lies behind its stored depth. In the world the fog of war
// (ProjectedTexture's red, FogOfWar.fxh) dims what it hides; the
// render-to-texture pictures are not in the world and keep their light.
#include "FogOfWar.fxh"

float4x4 worldAnimationMatrices[36];
float4x4 worldMatrix;
float4x4 worldInverseTransposeMatrix;
float4x4 worldViewProjectionMatrix;
float4x4 viewMatrix;
float4x4 gShadowMapMatrix;

float3   gGPUCharacterTranslation = { 0, 0, 0 };
float    fGPUCharacterScale = 0.225;
float    fCharacterPreTransformMultScale = 1.0;
float    gGlobalShadowBias = 0.000025;
float3   light.dir = { 1, 1, 1 };
float4   light.ambient = { 1, 1, 1, 1 };
float4   light.specular = { 1, 1, 1, 1 };
float3   gGPUCharacterLightVector = { 0, 1, 0 };
float4   gGPUCharacterLightColor = { 0.3, 0.3, 0.3, 1 };
float4   globalAmbient = { 0.2, 0.2, 0.2, 1 };
float    gVehicleHeadlightScaleFactor = 0.0;
float    gVehicleBrakelightScaleFactor = 0.0;
float3   gLuminosityColor = { 0, 0, 0 };
float3   gUnitMarkerColor = { 1, 1, 1 };
float    reflectionScalar = 0.2;
float    gDecimationCutoffValue = 0.0;
float    gDOFModifier = 0.0;
float    ambientModifier = 0.55;
float    specularModifier = 31.0;
float4   SecondLightDir = { 0, -1, 0, 0 };
float    gFogCutoffInMeters = 30000.0;
// The sun shadows, fog and splash tint the terrain frame shares every frame.
float4x4 g_mShadowViewToLightProj1;
float4x4 g_mShadowViewToLightProj2;
float    fLocalShadowRadius = 1000.0;
float4   localShadowCenter;
float4   g_FogColor = { 0.5, 0.5, 0.55, 1 };
float    gFogDistanceInMeters = 40000.0;
float4   gWaterSplashColorScaleFactor = { 0.7, 0.8, 0.7, 1 };
// The projected-shadow values the world pass's terrain step sets.
float    gTerrainShadowEpsilon = 0.004;
float4   gProjectedShadowLightingConstants;
float4   gShadowFocusPoint;
float4   gProjectedShadowLightingConstants2;
float4   gShadowFocusPoint2;
float    gSnowBlendValue = 0.0;
float3   cameraPos;
float    gWaterHeight = 1523.5;
float    texCoordTranslate = 0.0;
bool     doCivilianShirtColoring = false;   // never for these models
float4   interiorLights[10];
float4   interiorLightDirections[10];
float4   interiorLightShadowMapExtents[10];
float4x4 interiorShadowMapMatrices[10];
int      interiorLightTextureProjectionMasks[10];
int      interiorLightCount = 0;
float4   material.ambient = { 0.275, 0.275, 0.275, 0.275 };
float4   material.diffuse = { 0.8, 0.8, 0.8, 0.8 };
float4   material.emissive = { 0, 0, 0, 0 };
float4   material.specular = { 0.4, 0.4, 0.4, 0.4 };
float    material.shininess = 40.0;

texture  colorMapTexture;
texture  normalMapTexture;
texture  specularMapTexture;
texture  cubeMapTexture;
texture  ambientApetureLightingTexture;
texture  DynamicLightingTexture;
texture  detailMapTexture;
texture  dataMapTexture;
texture  selfShadowMapTexture;
texture  ProjectedTexture;

sampler2D s_EntityColour = sampler_state
{
    Texture = <colorMapTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
    AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_EntityNormal = sampler_state
{
    Texture = <normalMapTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
    AddressU = Wrap; AddressV = Wrap;
};
sampler2D s_EntitySpecular = sampler_state
{
    Texture = <specularMapTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
    AddressU = Wrap; AddressV = Wrap;
};
samplerCUBE s_EntityCube = sampler_state
{
    Texture = <cubeMapTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
};
sampler2D s_EntityShadow = sampler_state
{
    Texture = <DynamicLightingTexture>;
    MinFilter = Point; MagFilter = Point; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};
sampler2D s_Projected = sampler_state
{
    Texture = <ProjectedTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};

glsl
{
mat4 EntityJoint(float joint)
{
    int index = int(floor(joint + 0.5));
    if (index < 0 || index >= 36)
        return mat4(1.0);
    return worldAnimationMatrices[index];
}

mat4 EntitySkin(vec4 weights, vec4 joints)
{
    mat4 sum = mat4(0.0);
    float total = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        if (weights[i] <= 0.0)
            continue;
        sum += EntityJoint(joints[i]) * weights[i];
        total += weights[i];
    }
    return total > 0.0 ? sum : mat4(1.0);
}

// A random-looking value per pixel for the distance fade's dither.
float EntityDither(vec2 pixel)
{
    return fract(sin(dot(pixel, vec2(12.9898, 78.233))) * 43758.5453);
}

// 1 where the near shadow map holds nothing nearer than the point, 0.35
// where it does.
float EntityShadow(vec3 world)
{
    vec4 clip = RowTransform(world, gShadowMapMatrix);
    if (clip.w <= 0.0)
        return 1.0;
    vec3 ndc = clip.xyz / clip.w;
    if (abs(ndc.x) > 1.0 || abs(ndc.y) > 1.0 || ndc.z < 0.0 || ndc.z > 1.0)
        return 1.0;
    vec2 uv = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
    float stored = texture(s_EntityShadow, uv).r;
    return stored + gGlobalShadowBias < ndc.z ? 0.35 : 1.0;
}

vec3 EntityNormal(vec3 normal, vec4 tangent, vec2 uv)
{
    vec3 n = normalize(normal);
    vec3 t = tangent.xyz - n * dot(n, tangent.xyz);
    if (dot(t, t) < 1.0e-8)
        return n;
    t = normalize(t);
    vec3 b = cross(n, t) * (tangent.w < 0.0 ? -1.0 : 1.0);
    vec3 bent = texture(s_EntityNormal, uv).xyz * 2.0 - 1.0;
    return normalize(t * bent.x + b * bent.y + n * bent.z);
}

float EntityFog(vec3 world)
{
    return clamp(1.0 - length(world - cameraPos) / max(gFogCutoffInMeters, 1.0), 0.0, 1.0);
}
}

vertex VS_Entity
{
    out vec2 v_Uv;
    out vec3 v_Normal;
    out vec4 v_Tangent;
    out vec3 v_World;
    out float v_Depth;
    out float v_Height;
    void main()
    {
        mat4 skin = EntitySkin(a_TexCoord1, a_TexCoord2);
        vec3 local = (skin * vec4(a_Position.xyz, 1.0)).xyz * fGPUCharacterScale * fCharacterPreTransformMultScale;
        gl_Position = RowTransform(local, worldViewProjectionMatrix);
        v_World = RowTransform(local, worldMatrix).xyz;
        vec3 n = (skin * vec4(a_Normal.xyz, 0.0)).xyz;
        v_Normal = normalize(RowTransformNormal(n, worldInverseTransposeMatrix));
        v_Tangent = vec4(normalize(RowTransformNormal((skin * vec4(a_Tangent.xyz, 0.0)).xyz + vec3(1.0e-6), worldMatrix)),
                         a_Tangent.w);
        v_Uv = a_TexCoord0.xy + vec2(texCoordTranslate, 0.0);
        v_Depth = gl_Position.z / max(gl_Position.w, 1.0e-6);
        v_Height = v_World.y;
    }
}

// Depth into a shadow map.
fragment PS_EntityDepth
{
    in float v_Depth;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = vec4(v_Depth + gGlobalShadowBias, 0.0, 0.0, 1.0);
    }
}

// The early depth pass: depth, and the depth-of-field weight in green.
fragment PS_EntityPostProcess
{
    in float v_Depth;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = vec4(v_Depth, gDOFModifier, 0.0, 1.0);
    }
}

// The height texture of the GPU particles: world height in red.
fragment PS_EntityHeight
{
    in float v_Height;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = vec4(v_Height, 0.0, 0.0, 1.0);
    }
}

glsl
{
// The lit colour of the main techniques. kind: 0 plain, 1 prop, 2 vehicle
// (marker colour and lamps); lights: 1 the sun, 2 the sun and the second
// light (a torch); interior: the interior lights instead of the sun;
// water: under-water tint; glow: the luminosity colour added; fogOfWar:
// dimmed where the fog of war hides the point.
// A negative alpha asks the caller to discard the pixel (the distance
// fade's dither). The colour techniques draw into the HDR scene target, so
// they write the colour as RGBE8 after the discard test; the glass is
// blended and cannot be, so it writes plain colour.
vec4 ShadeEntity(vec2 pixel, vec2 uv, vec3 normal, vec4 tangent, vec3 world, int kind, int lights, int interior,
                 int maxLights, bool water, bool glow, bool fogOfWar)
{
    if (gDecimationCutoffValue > 0.0 && EntityDither(pixel) < gDecimationCutoffValue)
        return vec4(0.0, 0.0, 0.0, -1.0);
    vec4 albedo = texture(s_EntityColour, uv);
    vec3 shine = texture(s_EntitySpecular, uv).rgb;
    vec3 n = EntityNormal(normal, tangent, uv);
    vec3 toEye = normalize(cameraPos - world);
    vec3 base = albedo.rgb;
    if (kind == 2)
        base *= gUnitMarkerColor;
    vec3 lit = globalAmbient.rgb * ambientModifier * 2.0 * base;
    if (interior != 0)
    {
        int count = min(interiorLightCount, maxLights);
        for (int i = 0; i < count; ++i)
        {
            vec3 toLight = interiorLights[i].xyz - world;
            float falloff = clamp(1.0 - length(toLight) / max(interiorLights[i].w, 1.0), 0.0, 1.0);
            // A light with a direction is a spot: nothing outside its cone
            // (half-angle in degrees), a soft rim at its edge.
            vec3 spot = interiorLightDirections[i].xyz;
            if (dot(spot, spot) > 0.0)
            {
                float rim = cos(radians(interiorLightShadowMapExtents[i].x));
                float along = dot(normalize(-toLight), normalize(spot));
                falloff *= smoothstep(rim - 0.01, rim + 0.01, along);
            }
            lit += base * max(dot(n, normalize(toLight)), 0.0) * falloff;
        }
    }
    else
    {
        vec3 l = normalize(light_dir);
        float shadow = EntityShadow(world);
        float diffuse = max(dot(n, l), 0.0);
        vec3 h = normalize(l + toEye);
        float highlight = pow(max(dot(n, h), 0.0), max(specularModifier, 1.0)) * (diffuse > 0.0 ? 1.0 : 0.0);
        lit += (base * diffuse + light_specular.rgb * shine * highlight) * shadow;
        if (lights == 2)
            lit += base * max(dot(n, normalize(-SecondLightDir.xyz)), 0.0) * 0.6;
    }
    vec3 r = reflect(-toEye, n);
    lit += texture(s_EntityCube, r).rgb * reflectionScalar * shine;
    if (kind == 2)
        lit += base * (gVehicleHeadlightScaleFactor + gVehicleBrakelightScaleFactor) * 0.05;
    if (glow)
        lit += gLuminosityColor;
    lit = mix(lit, vec3(0.9), gSnowBlendValue * max(n.y, 0.0));
    if (water)
        lit *= vec3(0.45, 0.7, 0.8) * clamp(1.0 - (gWaterHeight - world.y) * 0.002, 0.3, 1.0);
    if (fogOfWar)
        lit *= FogOfWarLight(s_Projected, world);
    return vec4(lit * EntityFog(world) + (1.0 - EntityFog(world)) * globalAmbient.rgb, albedo.a);
}
}

fragment PS_EntityPlain
{
    in vec2 v_Uv; in vec3 v_Normal; in vec4 v_Tangent; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { vec4 shaded = ShadeEntity(gl_FragCoord.xy, v_Uv, v_Normal, v_Tangent, v_World, 0, 1, 0, 0, false, false, true); if (shaded.a < 0.0) discard; o_Color = EncodeRGBE8(shaded.rgb); }
}
fragment PS_EntityProp
{
    in vec2 v_Uv; in vec3 v_Normal; in vec4 v_Tangent; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { vec4 shaded = ShadeEntity(gl_FragCoord.xy, v_Uv, v_Normal, v_Tangent, v_World, 1, 1, 0, 0, false, false, true); if (shaded.a < 0.0) discard; o_Color = EncodeRGBE8(shaded.rgb); }
}
fragment PS_EntityVehicle
{
    in vec2 v_Uv; in vec3 v_Normal; in vec4 v_Tangent; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { vec4 shaded = ShadeEntity(gl_FragCoord.xy, v_Uv, v_Normal, v_Tangent, v_World, 2, 1, 0, 0, false, false, true); if (shaded.a < 0.0) discard; o_Color = EncodeRGBE8(shaded.rgb); }
}
fragment PS_EntityPlain2
{
    in vec2 v_Uv; in vec3 v_Normal; in vec4 v_Tangent; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { vec4 shaded = ShadeEntity(gl_FragCoord.xy, v_Uv, v_Normal, v_Tangent, v_World, 0, 2, 0, 0, false, false, true); if (shaded.a < 0.0) discard; o_Color = EncodeRGBE8(shaded.rgb); }
}
fragment PS_EntityProp2
{
    in vec2 v_Uv; in vec3 v_Normal; in vec4 v_Tangent; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { vec4 shaded = ShadeEntity(gl_FragCoord.xy, v_Uv, v_Normal, v_Tangent, v_World, 1, 2, 0, 0, false, false, true); if (shaded.a < 0.0) discard; o_Color = EncodeRGBE8(shaded.rgb); }
}
fragment PS_EntityVehicle2
{
    in vec2 v_Uv; in vec3 v_Normal; in vec4 v_Tangent; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { vec4 shaded = ShadeEntity(gl_FragCoord.xy, v_Uv, v_Normal, v_Tangent, v_World, 2, 2, 0, 0, false, false, true); if (shaded.a < 0.0) discard; o_Color = EncodeRGBE8(shaded.rgb); }
}
fragment PS_EntityNight
{
    in vec2 v_Uv; in vec3 v_Normal; in vec4 v_Tangent; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { vec4 shaded = ShadeEntity(gl_FragCoord.xy, v_Uv, v_Normal, v_Tangent, v_World, 0, 1, 1, 2, false, false, true); if (shaded.a < 0.0) discard; o_Color = EncodeRGBE8(shaded.rgb); }
}
fragment PS_EntityNight2
{
    in vec2 v_Uv; in vec3 v_Normal; in vec4 v_Tangent; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { vec4 shaded = ShadeEntity(gl_FragCoord.xy, v_Uv, v_Normal, v_Tangent, v_World, 0, 2, 1, 2, false, false, true); if (shaded.a < 0.0) discard; o_Color = EncodeRGBE8(shaded.rgb); }
}
fragment PS_EntityInterior4
{
    in vec2 v_Uv; in vec3 v_Normal; in vec4 v_Tangent; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { vec4 shaded = ShadeEntity(gl_FragCoord.xy, v_Uv, v_Normal, v_Tangent, v_World, 0, 1, 1, 4, false, false, true); if (shaded.a < 0.0) discard; o_Color = EncodeRGBE8(shaded.rgb); }
}
fragment PS_EntityInterior10
{
    in vec2 v_Uv; in vec3 v_Normal; in vec4 v_Tangent; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { vec4 shaded = ShadeEntity(gl_FragCoord.xy, v_Uv, v_Normal, v_Tangent, v_World, 0, 1, 1, 10, false, false, true); if (shaded.a < 0.0) discard; o_Color = EncodeRGBE8(shaded.rgb); }
}
fragment PS_EntityUnderwater
{
    in vec2 v_Uv; in vec3 v_Normal; in vec4 v_Tangent; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { vec4 shaded = ShadeEntity(gl_FragCoord.xy, v_Uv, v_Normal, v_Tangent, v_World, 0, 1, 0, 0, true, false, true); if (shaded.a < 0.0) discard; o_Color = EncodeRGBE8(shaded.rgb); }
}
fragment PS_EntityGlow
{
    in vec2 v_Uv; in vec3 v_Normal; in vec4 v_Tangent; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { vec4 shaded = ShadeEntity(gl_FragCoord.xy, v_Uv, v_Normal, v_Tangent, v_World, 1, 1, 0, 0, false, true, true); if (shaded.a < 0.0) discard; o_Color = EncodeRGBE8(shaded.rgb); }
}

// The render-to-texture look: the material colours under light.dir, no fog.
fragment PS_EntityToTexture
{
    in vec2 v_Uv; in vec3 v_Normal;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec4 albedo = texture(s_EntityColour, v_Uv);
        float diffuse = max(dot(normalize(v_Normal), normalize(light_dir)), 0.0);
        vec3 lit = albedo.rgb * (globalAmbient.rgb * material_ambient.rgb + material_diffuse.rgb * diffuse) +
                   material_emissive.rgb + gLuminosityColor;
        o_Color = EncodeRGBE8(lit * gUnitMarkerColor);
    }
}

fragment PS_EntityToTextureDetailed
{
    in vec2 v_Uv; in vec3 v_Normal; in vec4 v_Tangent; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main() { vec4 shaded = ShadeEntity(gl_FragCoord.xy, v_Uv, v_Normal, v_Tangent, v_World, 2, 1, 0, 0, false, false, false); if (shaded.a < 0.0) discard; o_Color = EncodeRGBE8(shaded.rgb); }
}

fragment PS_EntityGlass
{
    in vec2 v_Uv; in vec3 v_Normal; in vec3 v_World;
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        vec3 toEye = normalize(cameraPos - v_World);
        vec3 sky = texture(s_EntityCube, reflect(-toEye, normalize(v_Normal))).rgb;
        o_Color = vec4(mix(texture(s_EntityColour, v_Uv).rgb, sky, 0.5), 0.45);
    }
}

technique GPUCharacterShadowFogOfWar
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityDepth; CullMode = CCW; }
}
technique GPUCharacterShadowFogOfWarReverseWinding
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityDepth; CullMode = CW; }
}
technique GPUCharacterPostProcess
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityPostProcess; }
}
technique GPUCharacterHeightTexture
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityHeight; CullMode = None; }
}
technique GPUDropshipReflection
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityPlain; CullMode = CW; }
}
technique GPUDropshipReflectionUnderwater
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityUnderwater; CullMode = CW; }
}
technique GPUDropshipUnderwater
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityUnderwater; }
}
technique GPUDropshipCubeMap
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityPlain; CullMode = None; }
}
technique GPUDropshipInteriorTenLights
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityInterior10; }
}
technique GPUDropshipInteriorFourLights
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityInterior4; }
}
technique GPUDropshipNightLighting
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityNight; }
}
technique GPUDropshipNightLighting_2Lights
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityNight2; }
}
technique GPUDropshipNoSelfShadow
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityPlain; }
}
technique GPUDropshipNoSelfShadowProp
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityProp; }
}
technique GPUDropshipNoSelfShadowVehicle
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityVehicle; }
}
technique GPUDropshipNoSelfShadow_2Lights
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityPlain2; }
}
technique GPUDropshipNoSelfShadow_2LightsProp
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityProp2; }
}
technique GPUDropshipNoSelfShadow_2LightsVehicle
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityVehicle2; }
}
technique GPUDropshipGlow
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityGlow; }
}
technique GPUDropshipRenderToTextureNoSelfShadow
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityToTexture; }
}
technique GPUDropshipRenderToTextureNoSelfShadowMirror
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityToTexture; CullMode = CW; }
}
technique GPUDropshipRenderToTextureNightShadow
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityToTextureDetailed; }
}
technique GPUDropshipRenderToTextureNightShadowMirror
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityToTextureDetailed; CullMode = CW; }
}
technique GPUDropshipRenderToTextureDetailed
{
    pass P0 { VertexShader = VS_Entity; PixelShader = PS_EntityToTextureDetailed; }
}
technique GPUDropshipRenderToTextureGlass
{
    pass P0
    {
        VertexShader = VS_Entity; PixelShader = PS_EntityGlass;
        ZWriteEnable = false; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}
