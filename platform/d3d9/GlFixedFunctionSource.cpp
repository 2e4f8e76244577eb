// The fixed-function key of a device state, and the GLSL written out for it.
#include "platform/d3d9/GlFixedFunctionSource.h"
#include "platform/d3d9/GlRenderer.h"

#include <cstring>

// Index i holds the name of EFixedUniform value i, and each string must match the identifier the
// generated GLSL declares, so a uniform renamed in one place and not the other is no longer found
// in the program.
const char* const kFixedUniformNames[kFixedUniformCount] = {
    "u_WorldViewProj", "u_WorldView", "u_Viewport", "u_TextureFactor", "u_FogColor", "u_Fog", "u_Lit", "u_AlphaRef",
};

namespace
{
    // ---------------------------------------------------------------- the key
    // Operations the program combines; any other reads as MODULATE.
    uint8_t KnownOp(uint32_t op)
    {
        // Folding every other operation to MODULATE keeps the key to the operations the generator
        // can write out, and makes states that differ only in such operations share one program.
        // D3DTOP_DISABLE is folded too, so callers that mean "disabled" test for it before
        // calling.
        switch (op)
        {
        case D3DTOP_SELECTARG1:
        case D3DTOP_SELECTARG2:
        case D3DTOP_MODULATE:
        case D3DTOP_MODULATE2X:
        case D3DTOP_MODULATE4X:
        case D3DTOP_ADD:
        case D3DTOP_ADDSIGNED:
        case D3DTOP_SUBTRACT:
            return static_cast<uint8_t>(op);
        default:
            return static_cast<uint8_t>(D3DTOP_MODULATE);
        }
    }

    // An argument with its modifiers; sources the program does not know read the current colour.
    uint8_t KnownArg(uint32_t arg)
    {
        // Only the source part of the argument is checked; sources numbered above D3DTA_SPECULAR
        // become D3DTA_CURRENT. The COMPLEMENT and ALPHAREPLICATE bits are kept, so the result
        // still fits in a byte.
        uint32_t which = arg & D3DTA_SELECTMASK;
        if (which > D3DTA_SPECULAR)
            which = D3DTA_CURRENT;
        return static_cast<uint8_t>(which | (arg & (D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)));
    }

    // SELECTARG2 is the only known operation that ignores the first argument, and SELECTARG1 the
    // only one that ignores the second; every other operation reads both.
    bool ReadsArg1(uint8_t op) { return op != D3DTOP_SELECTARG2; }
    bool ReadsArg2(uint8_t op) { return op != D3DTOP_SELECTARG1; }

    bool IsTexture(uint8_t arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

    // Arguments an operation does not read are stored as 0, so two stages that differ only there
    // give equal keys. The stage counts as textured only when a read argument names D3DTA_TEXTURE
    // and a 2D texture is bound. The coordinate index keeps its low two bits, so 5 gives set 1.
    // When the stage is untextured the set is cleared, so its coordinate index does not split keys
    // either.
    FixedStageKey StageKey(const uint32_t* ts, bool textured)
    {
        FixedStageKey k{};
        k.colorOp = KnownOp(ts[D3DTSS_COLOROP]);
        k.colorArg1 = ReadsArg1(k.colorOp) ? KnownArg(ts[D3DTSS_COLORARG1]) : 0;
        k.colorArg2 = ReadsArg2(k.colorOp) ? KnownArg(ts[D3DTSS_COLORARG2]) : 0;
        k.alphaOp = ts[D3DTSS_ALPHAOP] == D3DTOP_DISABLE ? static_cast<uint8_t>(D3DTOP_DISABLE)
                                                         : KnownOp(ts[D3DTSS_ALPHAOP]);
        bool alphaReads = k.alphaOp != D3DTOP_DISABLE;
        k.alphaArg1 = alphaReads && ReadsArg1(k.alphaOp) ? KnownArg(ts[D3DTSS_ALPHAARG1]) : 0;
        k.alphaArg2 = alphaReads && ReadsArg2(k.alphaOp) ? KnownArg(ts[D3DTSS_ALPHAARG2]) : 0;
        bool readsTexture = (ReadsArg1(k.colorOp) && IsTexture(k.colorArg1)) ||
                            (ReadsArg2(k.colorOp) && IsTexture(k.colorArg2)) ||
                            (alphaReads && ReadsArg1(k.alphaOp) && IsTexture(k.alphaArg1)) ||
                            (alphaReads && ReadsArg2(k.alphaOp) && IsTexture(k.alphaArg2));
        k.textured = readsTexture && textured ? 1 : 0;
        k.texCoord = k.textured ? static_cast<uint8_t>(ts[D3DTSS_TEXCOORDINDEX] & 3) : 0;
        return k;
    }

    // A table mode other than NONE wins over the vertex mode. Fog off, or both modes NONE, gives
    // 0. Any mode other than EXP or EXP2 is written as LINEAR.
    uint8_t FogModeOf(const uint32_t* rs)
    {
        uint32_t mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
        if (!rs[D3DRS_FOGENABLE] || mode == D3DFOG_NONE)
            return 0;
        return static_cast<uint8_t>(mode == D3DFOG_EXP || mode == D3DFOG_EXP2 ? mode : D3DFOG_LINEAR);
    }

    // ---------------------------------------------------------------- the source
    // What the fragment stage reads from the vertex stage, found while writing it.
    struct Needs
    {
        // The fragment source fills these flags as a side effect while it is written. The fragment
        // head and the whole vertex stage then read them, so the fragment stage must be generated
        // first.
        bool diffuse = false;
        bool specular = false;
        bool textureFactor = false;
        bool texture[kFixedStages] = {};
    };

    // Complement is applied before alpha replicate. For example, TEXTURE with both modifiers
    // traces to "((vec4(1.0) - texel)).aaaa", the alpha of the complemented texel. Each source an
    // expression reads marks the matching flag in `needs`.
    std::string ArgumentExpr(uint8_t arg, int stage, Needs* needs)
    {
        std::string value;
        switch (arg & D3DTA_SELECTMASK)
        {
        case D3DTA_DIFFUSE:
            value = "v_Color0";
            needs->diffuse = true;
            break;
        case D3DTA_TEXTURE:
            value = "texel";
            needs->texture[stage] = true;
            break;
        case D3DTA_TFACTOR:
            value = "u_TextureFactor";
            needs->textureFactor = true;
            break;
        case D3DTA_SPECULAR:
            value = "v_Color1";
            needs->specular = true;
            break;
        default:
            value = "current";
            needs->diffuse = needs->diffuse || stage == 0;    // the first stage's current is the diffuse
            break;
        }
        if (arg & D3DTA_COMPLEMENT)
            value = "(vec4(1.0) - " + value + ")";
        if (arg & D3DTA_ALPHAREPLICATE)
            value = "(" + value + ").aaaa";
        return value;
    }

    // The select operations write only the argument they read, so an unread argument marks nothing
    // in `needs`. Every other operation clamps to 0..1 except MODULATE. For example, ADDSIGNED of
    // 0.75 and 0.5 gives 0.75 + 0.5 - 0.5 = 0.75.
    std::string CombineExpr(uint8_t op, uint8_t arg1, uint8_t arg2, int stage, Needs* needs)
    {
        if (op == D3DTOP_SELECTARG1)
            return ArgumentExpr(arg1, stage, needs);
        if (op == D3DTOP_SELECTARG2)
            return ArgumentExpr(arg2, stage, needs);
        std::string a = ArgumentExpr(arg1, stage, needs), b = ArgumentExpr(arg2, stage, needs);
        switch (op)
        {
        case D3DTOP_MODULATE2X: return "clamp(" + a + " * " + b + " * 2.0, 0.0, 1.0)";
        case D3DTOP_MODULATE4X: return "clamp(" + a + " * " + b + " * 4.0, 0.0, 1.0)";
        case D3DTOP_ADD:        return "clamp(" + a + " + " + b + ", 0.0, 1.0)";
        case D3DTOP_ADDSIGNED:  return "clamp(" + a + " + " + b + " - 0.5, 0.0, 1.0)";
        case D3DTOP_SUBTRACT:   return "clamp(" + a + " - " + b + ", 0.0, 1.0)";
        default:                return a + " * " + b;
        }
    }

    // One stage: both operations read the incoming current colour.
    std::string StageCode(const FixedStageKey& k, int s, Needs* needs)
    {
        // Both expressions are built before `needs->texture[s]` is tested, because building them
        // is what sets that flag. The braces make `texel` and `colour` local to the stage, and
        // `current` is replaced only after both are computed. A disabled alpha operation keeps the
        // incoming `current.a`.
        std::string n = std::to_string(s);
        std::string colour = CombineExpr(k.colorOp, k.colorArg1, k.colorArg2, s, needs);
        std::string alpha = k.alphaOp == D3DTOP_DISABLE
                                ? ArgumentExpr(D3DTA_CURRENT, s, needs) + ".a"
                                : "(" + CombineExpr(k.alphaOp, k.alphaArg1, k.alphaArg2, s, needs) + ").a";
        std::string code = "    {\n";
        if (needs->texture[s])
            code += k.textured ? "        vec4 texel = texture(u_Texture" + n + ", v_TexCoord" + n + ");\n"
                               : "        vec4 texel = vec4(1.0);\n";
        code += "        vec4 colour = " + colour + ";\n";
        code += "        current = vec4(colour.rgb, " + alpha + ");\n    }\n";
        return code;
    }

    // NEVER discards every fragment. ALWAYS, and any value outside the comparisons, writes no test
    // and so declares no u_AlphaRef. Alpha is rounded to 0..255 before it is compared: 0.5 gives
    // int(127.5 + 0.5) = 128.
    std::string AlphaTestCode(uint8_t func)
    {
        const char* comparison = nullptr;
        switch (func)
        {
        case D3DCMP_NEVER:        return "    discard;\n";
        case D3DCMP_LESS:         comparison = "<"; break;
        case D3DCMP_EQUAL:        comparison = "=="; break;
        case D3DCMP_LESSEQUAL:    comparison = "<="; break;
        case D3DCMP_GREATER:      comparison = ">"; break;
        case D3DCMP_NOTEQUAL:     comparison = "!="; break;
        case D3DCMP_GREATEREQUAL: comparison = ">="; break;
        default:                  return "";
        }
        return std::string("    if (!(int(current.a * 255.0 + 0.5) ") + comparison + " u_AlphaRef))\n        discard;\n";
    }

    // The factor is the share of the surface colour that is kept, clamped to 0..1, with 1 meaning
    // no fog. In linear fog, x is the start and y is the end: start 0, end 100 and distance 50
    // give 0.5. Equal start and end give 1.0 instead of dividing by zero. The EXP and EXP2 forms
    // use the density in z.
    std::string FogCode(uint8_t mode)
    {
        std::string factor;
        if (mode == D3DFOG_EXP)
            factor = "exp(-u_Fog.z * v_FogDistance)";
        else if (mode == D3DFOG_EXP2)
            factor = "exp(-(u_Fog.z * v_FogDistance) * (u_Fog.z * v_FogDistance))";
        else
            factor = "(u_Fog.y == u_Fog.x ? 1.0 : (u_Fog.y - v_FogDistance) / (u_Fog.y - u_Fog.x))";
        return "    current.rgb = mix(u_FogColor.rgb, current.rgb, clamp(" + factor + ", 0.0, 1.0));\n";
    }

    // This is the standard sRGB encoding: a linear segment at 12.92 below 0.0031308, and a 1/2.4
    // power curve above it.
    const char* kSrgbFunction = R"(
// sRGB write: encode after the alpha test, as the pipeline writes.
vec3 ToSrgb(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
)";

    // The fragment stage's body: the stages, specular, fog, alpha test, sRGB, then every target.
    std::string FragmentBody(const FixedProgramKey& key, Needs* needs)
    {
        // Fog and sRGB change only rgb, so the alpha test sees the alpha the stages left. With no
        // live stages, `current` stays the diffuse colour, so the diffuse input is needed. All
        // four outputs get the same colour.
        std::string body;
        for (int s = 0; s < key.stages; ++s)
            body += StageCode(key.stage[s], s, needs);
        if (key.stages == 0)
            needs->diffuse = true;
        if (key.specular)
        {
            body += "    current.rgb = clamp(current.rgb + v_Color1.rgb, 0.0, 1.0);\n";
            needs->specular = true;
        }
        if (key.fogMode)
            body += FogCode(key.fogMode);
        body += AlphaTestCode(key.alphaFunc);
        if (key.srgbWrite)
            body += "    current.rgb = ToSrgb(current.rgb);\n";
        return body + "    o_Color0 = current;\n    o_Color1 = current;\n    o_Color2 = current;\n"
                      "    o_Color3 = current;\n}\n";
    }

    // The body is written before the head, so `needs` is complete when the inputs and uniforms are
    // declared. Each declaration here mirrors a condition in the code that uses it. A sampler is
    // declared only for a read, textured stage, as in StageCode. u_AlphaRef is declared only for
    // the six comparisons that AlphaTestCode writes.
    std::string FragmentSource(const FixedProgramKey& key, Needs* needs)
    {
        std::string body = FragmentBody(key, needs);
        std::string head = "#version 330 core\n";
        for (int s = 0; s < key.stages; ++s)
            if (needs->texture[s] && key.stage[s].textured)
                head += "uniform sampler2D u_Texture" + std::to_string(s) + ";\nin vec2 v_TexCoord" +
                        std::to_string(s) + ";\n";
        if (needs->textureFactor)
            head += "uniform vec4 u_TextureFactor;\n";
        if (key.fogMode)
            head += "uniform vec4 u_FogColor;\nuniform vec4 u_Fog;\nin float v_FogDistance;\n";
        if (key.alphaFunc > D3DCMP_NEVER && key.alphaFunc < D3DCMP_ALWAYS)
            head += "uniform int u_AlphaRef;\n";
        if (needs->diffuse)
            head += "in vec4 v_Color0;\n";
        if (needs->specular)
            head += "in vec4 v_Color1;\n";
        head += "layout(location = 0) out vec4 o_Color0;\nlayout(location = 1) out vec4 o_Color1;\n"
                "layout(location = 2) out vec4 o_Color2;\nlayout(location = 3) out vec4 o_Color3;\n";
        if (key.srgbWrite)
            head += kSrgbFunction;
        head += "\nvoid main()\n{\n";
        head += needs->diffuse ? "    vec4 current = v_Color0;\n" : "    vec4 current = vec4(1.0);\n";
        return head + body;
    }

    // The pretransformed path reads the fourth component as a reciprocal: w = 1/rhw, and a zero
    // rhw counts as 1. Pixels are mapped to NDC; with a viewport of 0, 0, 640, 480, an x of 319.5
    // gives 320/640*2-1 = 0. Multiplying by w gives a clip position that divides back to that NDC.
    // The transformed path negates y to match the y-down pixel path. It then moves the vertex by
    // w/width in clip space, which is 1/width after the divide: half of a 2/width pixel.
    std::string PositionCode(const FixedProgramKey& key, bool remapDepth)
    {
        std::string code;
        if (key.pretransformed)
        {
            // Screen pixels, y down; pixel centres sit on whole numbers.
            code = "    float w = a_Position.w != 0.0 ? 1.0 / a_Position.w : 1.0;\n"
                   "    vec2 ndc = (a_Position.xy + 0.5 - u_Viewport.xy) / u_Viewport.zw * 2.0 - 1.0;\n"
                   "    vec4 position = vec4(ndc * w, a_Position.z * w, w);\n";
            if (key.fogMode)
                code += "    v_FogDistance = a_Position.z;\n";
        }
        else
        {
            code = "    vec4 position = u_WorldViewProj * a_Position;\n"
                   "    position.y = -position.y;\n"
                   "    position.xy += position.w / u_Viewport.zw;\n";
            if (key.fogMode)
                code += "    v_FogDistance = abs((u_WorldView * a_Position).z);\n";
        }
        // This maps clip z from 0..w to -w..w: z = 0 gives -w, and z = w gives w.
        if (remapDepth)
            code += "    position.z = position.z * 2.0 - position.w;\n";
        return code + "    gl_Position = position;\n";
    }

    // The lit diffuse colour comes from u_Lit, optionally with the vertex alpha; lit specular is
    // zero. The colour attributes are declared only when they are read. Stages that share a
    // coordinate set declare its attribute once but each gets its own varying, because GLSL
    // rejects a second declaration of one input.
    std::string VertexSource(const FixedProgramKey& key, bool remapDepth, const Needs& needs)
    {
        std::string head = "#version 330 core\nlayout(location = 0) in vec4 a_Position;\nuniform vec4 u_Viewport;\n";
        std::string body = PositionCode(key, remapDepth);
        bool lit = key.lit && !key.pretransformed;
        if (!key.pretransformed)
            head += "uniform mat4 u_WorldViewProj;\n";
        if (key.fogMode)
            head += std::string(key.pretransformed ? "" : "uniform mat4 u_WorldView;\n") + "out float v_FogDistance;\n";
        if (needs.diffuse)
        {
            head += "out vec4 v_Color0;\n";
            if (lit)
                head += "uniform vec4 u_Lit;\n";
            if (!lit || key.vertexAlpha)
                head += "layout(location = 1) in vec4 a_Color0;\n";
            body += !lit ? "    v_Color0 = a_Color0;\n"
                         : key.vertexAlpha ? "    v_Color0 = vec4(u_Lit.rgb, a_Color0.a);\n"
                                           : "    v_Color0 = u_Lit;\n";
        }
        if (needs.specular)
        {
            head += "out vec4 v_Color1;\n";
            if (!lit)
                head += "layout(location = 2) in vec4 a_Color1;\n";
            body += lit ? "    v_Color1 = vec4(0.0);\n" : "    v_Color1 = a_Color1;\n";
        }
        bool setDeclared[kFixedStages] = {};
        for (int s = 0; s < key.stages; ++s)
        {
            if (!needs.texture[s] || !key.stage[s].textured)
                continue;
            int set = key.stage[s].texCoord;
            std::string n = std::to_string(s), from = std::to_string(set);
            if (!setDeclared[set])
                head += "layout(location = " + std::to_string(kAttribTexCoord0 + set) + ") in vec4 a_TexCoord" +
                        from + ";\n";
            setDeclared[set] = true;
            head += "out vec2 v_TexCoord" + n + ";\n";
            body += "    v_TexCoord" + n + " = a_TexCoord" + from + ".xy;\n";
        }
        return head + "\nvoid main()\n{\n" + body + "}\n";
    }
}

// The zero-initialised key leaves every unset byte and every stage after the last live one at 0,
// which the byte-wise key comparison relies on. Stages stop at the first one whose colour
// operation is DISABLE.
FixedProgramKey MakeFixedProgramKey(const DeviceState& state, bool pretransformed, bool vertexColor,
                                    const bool texture2D[kFixedStages])
{
    const uint32_t* rs = state.renderStates;
    FixedProgramKey key{};
    key.pretransformed = pretransformed ? 1 : 0;
    key.lit = rs[D3DRS_LIGHTING] && !pretransformed ? 1 : 0;
    key.vertexAlpha = key.lit && rs[D3DRS_COLORVERTEX] && vertexColor ? 1 : 0;
    key.specular = rs[D3DRS_SPECULARENABLE] && !key.lit ? 1 : 0;    // lit specular is black here
    key.fogMode = FogModeOf(rs);
    // With the alpha test off, or with a function outside NEVER..ALWAYS, the key holds ALWAYS,
    // which writes no test.
    uint32_t func = rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS;
    key.alphaFunc = static_cast<uint8_t>(func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? func : D3DCMP_ALWAYS);
    key.srgbWrite = rs[D3DRS_SRGBWRITEENABLE] ? 1 : 0;
    for (int s = 0; s < kFixedStages && state.stageStates[s][D3DTSS_COLOROP] != D3DTOP_DISABLE; ++s)
    {
        key.stage[s] = StageKey(state.stageStates[s], texture2D[s]);
        key.stages = static_cast<uint8_t>(s + 1);
    }
    return key;
}

// The fragment source must come first, since it fills `needs` for the vertex source.
void MakeFixedProgramSource(const FixedProgramKey& key, bool remapDepth, std::string* vertex, std::string* fragment)
{
    Needs needs;
    *fragment = FragmentSource(key, &needs);
    *vertex = VertexSource(key, remapDepth, needs);
}
