// GLSL of an effect pass: the layer's prelude, the declarations made from
// the parameters and samplers, the shared blocks and the stage's own code.
#include "platform/d3d9/EffectSource.h"
#include "platform/d3d9/D3DXEffect.h"

#include <cctype>
#include <regex>

namespace
{
    // Every vertex stage, the author's or the built-in one, starts with these sixteen vec4
    // attributes at locations 0..15 and the two uniforms the epilogue reads. fx_Viewport holds x,
    // y, width and height, so p.w / fx_Viewport.zw in the epilogue is half a pixel in clip units:
    // at width 800 a pixel spans 2w/800 and the shift is w/800.
    const char* kVertexPrelude = R"(layout(location = 0) in vec4 a_Position;
layout(location = 1) in vec4 a_Color0;
layout(location = 2) in vec4 a_Color1;
layout(location = 3) in vec4 a_Normal;
layout(location = 4) in vec4 a_TexCoord0;
layout(location = 5) in vec4 a_TexCoord1;
layout(location = 6) in vec4 a_TexCoord2;
layout(location = 7) in vec4 a_TexCoord3;
layout(location = 8) in vec4 a_TexCoord4;
layout(location = 9) in vec4 a_TexCoord5;
layout(location = 10) in vec4 a_TexCoord6;
layout(location = 11) in vec4 a_TexCoord7;
layout(location = 12) in vec4 a_BlendWeight;
layout(location = 13) in vec4 a_BlendIndices;
layout(location = 14) in vec4 a_Tangent;
layout(location = 15) in vec4 a_Binormal;
uniform vec4 fx_Viewport;
uniform int fx_RemapDepth;
)";

    // Clip space as the game computes it (y up) to the layer's targets (row 0
    // on top), moved by half a pixel so pixel centres fall where the game's
    // rasterisation puts them.
    const char* kVertexEpilogue = R"(
#undef main
void main()
{
    fx_main();
    vec4 p = gl_Position;
    p.y = -p.y;
    p.xy += p.w / fx_Viewport.zw;
    if (fx_RemapDepth != 0)
        p.z = p.z * 2.0 - p.w;
    gl_Position = p;
}
)";

    // The stage a pass without a vertex stage gets: the device's fixed
    // transforms, or screen pixels for pre-transformed vertices.
    const char* kBuiltinVertex = R"(uniform mat4 fx_WorldViewProj;
uniform int fx_Pretransformed;
out vec4 fx_Color0;
out vec4 fx_Color1;
out vec4 fx_TexCoord0;
out vec4 fx_TexCoord1;
out vec4 fx_TexCoord2;
out vec4 fx_TexCoord3;
#define main fx_main
void main()
{
    if (fx_Pretransformed != 0)
    {
        float w = a_Position.w != 0.0 ? 1.0 / a_Position.w : 1.0;
        vec2 ndc = (a_Position.xy - fx_Viewport.xy) / fx_Viewport.zw * 2.0 - 1.0;
        gl_Position = vec4(ndc.x * w, -ndc.y * w, a_Position.z * w, w);
    }
    else
        gl_Position = fx_WorldViewProj * a_Position;
    fx_Color0 = a_Color0;
    fx_Color1 = a_Color1;
    fx_TexCoord0 = a_TexCoord0;
    fx_TexCoord1 = a_TexCoord1;
    fx_TexCoord2 = a_TexCoord2;
    fx_TexCoord3 = a_TexCoord3;
}
)";

    // Added to the fragment stage only when the pass uses the built-in vertex stage. The names
    // match that stage's outs, so the two stages link.
    const char* kBuiltinFragmentInputs = R"(in vec4 fx_Color0;
in vec4 fx_Color1;
in vec4 fx_TexCoord0;
in vec4 fx_TexCoord1;
in vec4 fx_TexCoord2;
in vec4 fx_TexCoord3;
)";

    // Device states a Direct3D 9 pixel shader obeys after its output: the
    // alpha test (compared on 0..255 like the fixed pipeline) and sRGB write.
    // They arrive in one uniform, so one program serves every state.
    const char* kFragmentEpilogueHead = R"(
#undef main
uniform ivec4 fx_PixelState;    // alpha comparison (D3DCMP), alpha reference, sRGB write
bool fx_AlphaPasses(float alpha)
{
    int value = int(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    int reference = fx_PixelState.y;
    int test = fx_PixelState.x;
    if (test == 1) return false;
    if (test == 2) return value < reference;
    if (test == 3) return value == reference;
    if (test == 4) return value <= reference;
    if (test == 5) return value > reference;
    if (test == 6) return value != reference;
    if (test == 7) return value >= reference;
    return true;
}
vec3 fx_ToSrgb(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
void main()
{
    fx_main();
)";

    // The vec4 outputs a fragment stage declares, render target 0 first.
    std::vector<std::string> FragmentOutputs(const std::string& code)
    {
        // Group 2 is the location digits and group 3 the output's name. Only plain `out vec4
        // name;` declarations, with or without a location layout, are found.
        static const std::regex kOut(R"((layout\s*\(\s*location\s*=\s*(\d+)\s*\)\s*)?out\s+vec4\s+(\w+)\s*;)");
        std::vector<std::string> outputs;
        for (auto it = std::sregex_iterator(code.begin(), code.end(), kOut); it != std::sregex_iterator(); ++it)
        {
            // An output with no layout, or with location 0, goes to the front; every other output
            // is appended in the order found, not sorted by location. So "layout(location=1) out
            // vec4 b; out vec4 a;" gives {a, b}.
            bool first = !(*it)[2].matched || (*it)[2].str() == "0";
            if (first)
                outputs.insert(outputs.begin(), (*it)[3].str());
            else
                outputs.push_back((*it)[3].str());
        }
        return outputs;
    }

    std::string FragmentEpilogue(const std::string& code)
    {
        // The alpha test reads only the first output's alpha, while the sRGB write converts every
        // output's rgb. With no outputs found, main just calls fx_main. The closing brace added at
        // the end closes the main opened in kFragmentEpilogueHead.
        std::vector<std::string> outputs = FragmentOutputs(code);
        std::string text = kFragmentEpilogueHead;
        if (!outputs.empty())
        {
            // The discard comes before the sRGB conversion, and the conversion leaves alpha
            // untouched.
            text += "    if (!fx_AlphaPasses(" + outputs[0] + ".a))\n        discard;\n";
            text += "    if (fx_PixelState.z != 0)\n    {\n";
            for (const std::string& out : outputs)
                text += "        " + out + ".rgb = fx_ToSrgb(" + out + ".rgb);\n";
            text += "    }\n";
        }
        return text + "}\n";
    }

    // Indexes the arrays by columns - 1, so float and int parameters need columns 1..4. The empty
    // string for textures is never used, because Declarations skips texture parameters.
    std::string GlslType(const EffectParamDesc& p)
    {
        static const char* const kFloat[] = { "float", "vec2", "vec3", "vec4" };
        static const char* const kInt[] = { "int", "ivec2", "ivec3", "ivec4" };
        switch (p.type)
        {
        case EEffectParamType::kFloat:  return kFloat[p.columns - 1];
        case EEffectParamType::kInt:    return kInt[p.columns - 1];
        case EEffectParamType::kBool:   return "bool";
        case EEffectParamType::kMatrix: return "mat4";
        default:                        return "";
        }
    }

    std::string LineDirective(const EffectCodeDesc& code)
    {
        return "#line " + std::to_string(code.line) + " " + std::to_string(code.source) + "\n";
    }

    // Both stages get this same text, so every uniform is declared identically in each and links
    // by name. The macro list ends at the first entry with a null Name; a null list adds no
    // macros, and a null Definition makes an empty macro, so {"FOG", "1"} gives "#define FOG 1".
    std::string Declarations(const EffectDesc& desc, const D3DXMACRO* defines)
    {
        std::string text = "#version 330 core\n";
        for (const D3DXMACRO* d = defines; d && d->Name; ++d)
            text += std::string("#define ") + d->Name + " " + (d->Definition ? d->Definition : "") + "\n";
        for (const EffectParamDesc& p : desc.params)
        {
            if (p.type == EEffectParamType::kTexture)
                continue;
            text += "uniform " + GlslType(p) + " " + EffectUniformName(p.name);
            if (p.array)
                text += "[" + std::to_string(p.count) + "]";
            text += ";\n";
        }
        // Sampler names are used as they stand, without the dot-to-underscore rewrite applied to
        // parameters.
        for (const EffectSamplerDesc& s : desc.samplers)
            text += std::string("uniform ") + (s.cube ? "samplerCube " : "sampler2D ") + s.name + ";\n";
        return text;
    }

    std::string SharedBlocks(const EffectDesc& desc)
    {
        std::string text;
        // Each shared block carries its own #line, so a block from an include reports that
        // include's source number.
        for (const EffectCodeDesc& code : desc.shared)
            text += LineDirective(code) + code.code + "\n";
        return text;
    }

    // Returns the first stage with that name, or null when none matches.
    const EffectCodeDesc* FindStage(const std::vector<EffectCodeDesc>& stages, const std::string& name)
    {
        for (const EffectCodeDesc& s : stages)
            if (s.name == name)
                return &s;
        return nullptr;
    }
}

std::string EffectUniformName(const std::string& parameter)
{
    std::string name = parameter;
    // Only dots change: "light.dir" becomes "light_dir"; any other character is kept.
    for (char& c : name)
        if (c == '.')
            c = '_';
    return name;
}

void BuildEffectSources(const EffectDesc& desc, const EffectPassDesc& pass, const D3DXMACRO* defines,
                        std::string* vertexSource, std::string* fragmentSource)
{
    std::string declarations = Declarations(desc, defines);
    std::string shared = SharedBlocks(desc);
    // An empty vertex name, or one that matches no vertex stage, both leave vertex null, and the
    // pass then gets the built-in stage.
    const EffectCodeDesc* vertex = pass.vertex.empty() ? nullptr : FindStage(desc.vertexStages, pass.vertex);
    const EffectCodeDesc* fragment = FindStage(desc.fragmentStages, pass.fragment);

    *vertexSource = declarations + kVertexPrelude;
    // The `#define main fx_main` renames the author's main, and the epilogue #undefs it and
    // supplies the real main, which calls fx_main and then adjusts gl_Position. The shared blocks
    // go in before the define, so a main inside them is not renamed. The built-in stage gets no
    // shared blocks.
    if (vertex)
        *vertexSource += shared + "#define main fx_main\n" + LineDirective(*vertex) + vertex->code;
    else
        *vertexSource += kBuiltinVertex;
    *vertexSource += kVertexEpilogue;

    *fragmentSource = declarations;
    // Only the built-in vertex stage writes the fx_ varyings, so only then does the fragment stage
    // declare them.
    if (!vertex)
        *fragmentSource += kBuiltinFragmentInputs;
    *fragmentSource += shared;
    if (fragment)
        *fragmentSource += "#define main fx_main\n" + LineDirective(*fragment) + fragment->code + "\n" +
                           FragmentEpilogue(fragment->code);
}

bool CodeMentions(const std::string& code, const std::string& identifier)
{
    // A word character is a letter, a digit or an underscore, and matching is case-sensitive.
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // Tries each occurrence from the one after the previous. In "colors + color", searching for
    // "color" fails at 0, because the next character is 's', and succeeds at 9.
    for (size_t at = code.find(identifier); at != std::string::npos; at = code.find(identifier, at + 1))
    {
        bool startOk = at == 0 || !word(code[at - 1]);
        size_t end = at + identifier.size();
        bool endOk = end >= code.size() || !word(code[end]);
        if (startOk && endOk)
            return true;
    }
    return false;
}
