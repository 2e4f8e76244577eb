// The reader of effect files: a small tokenizer, the top-level statements
// (parameters, samplers, GLSL blocks, techniques, includes) and the tables
// of the state names a pass or sampler may set.
#include "platform/d3d9/EffectParser.h"
#include "platform/d3d9/D3D9Types.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
    // How a state's value is read. For kInt and kFloat, StateValue reads a number or true/false.
    // Every other kind is looked up by name in the NamedValue table that TableFor returns.
    enum EValueKind : uint8_t { kBool, kInt, kFloat, kBlend, kBlendOp, kCompare, kCull, kFill, kStencilOp,
                                kFilter, kAddress };

    // One spelling that an effect file may use for a value, paired with the 32-bit value stored
    // for it.
    struct NamedValue
    {
        const char* name;
        uint32_t    value;
    };

    // One settable state: the name State matches case-insensitively, the D3D state it sets, and
    // the kind that decides how its value is parsed.
    struct StateName
    {
        const char* name;
        uint32_t    state;
        EValueKind  kind;
    };

    // The states a pass may set. Any name missing from this table fails with "unknown state".
    // Values are stored as raw 32-bit words, so a kFloat state such as DepthBias = 0.5 stores the
    // bit pattern of 0.5f rather than an integer.
    const StateName kRenderStates[] = {
        { "ZEnable", D3DRS_ZENABLE, kBool },
        { "ZWriteEnable", D3DRS_ZWRITEENABLE, kBool },
        { "ZFunc", D3DRS_ZFUNC, kCompare },
        { "FillMode", D3DRS_FILLMODE, kFill },
        { "CullMode", D3DRS_CULLMODE, kCull },
        { "AlphaBlendEnable", D3DRS_ALPHABLENDENABLE, kBool },
        { "SrcBlend", D3DRS_SRCBLEND, kBlend },
        { "DestBlend", D3DRS_DESTBLEND, kBlend },
        { "BlendOp", D3DRS_BLENDOP, kBlendOp },
        { "SeparateAlphaBlendEnable", D3DRS_SEPARATEALPHABLENDENABLE, kBool },
        { "SrcBlendAlpha", D3DRS_SRCBLENDALPHA, kBlend },
        { "DestBlendAlpha", D3DRS_DESTBLENDALPHA, kBlend },
        { "BlendOpAlpha", D3DRS_BLENDOPALPHA, kBlendOp },
        { "BlendFactor", D3DRS_BLENDFACTOR, kInt },
        { "AlphaTestEnable", D3DRS_ALPHATESTENABLE, kBool },
        { "AlphaFunc", D3DRS_ALPHAFUNC, kCompare },
        { "AlphaRef", D3DRS_ALPHAREF, kInt },
        { "ColorWriteEnable", D3DRS_COLORWRITEENABLE, kInt },
        { "ColorWriteEnable1", D3DRS_COLORWRITEENABLE1, kInt },
        { "ColorWriteEnable2", D3DRS_COLORWRITEENABLE2, kInt },
        { "ColorWriteEnable3", D3DRS_COLORWRITEENABLE3, kInt },
        { "StencilEnable", D3DRS_STENCILENABLE, kBool },
        { "StencilFunc", D3DRS_STENCILFUNC, kCompare },
        { "StencilRef", D3DRS_STENCILREF, kInt },
        { "StencilMask", D3DRS_STENCILMASK, kInt },
        { "StencilWriteMask", D3DRS_STENCILWRITEMASK, kInt },
        { "StencilFail", D3DRS_STENCILFAIL, kStencilOp },
        { "StencilZFail", D3DRS_STENCILZFAIL, kStencilOp },
        { "StencilPass", D3DRS_STENCILPASS, kStencilOp },
        { "TwoSidedStencilMode", D3DRS_TWOSIDEDSTENCILMODE, kBool },
        { "CCW_StencilFunc", D3DRS_CCW_STENCILFUNC, kCompare },
        { "CCW_StencilFail", D3DRS_CCW_STENCILFAIL, kStencilOp },
        { "CCW_StencilZFail", D3DRS_CCW_STENCILZFAIL, kStencilOp },
        { "CCW_StencilPass", D3DRS_CCW_STENCILPASS, kStencilOp },
        { "ScissorTestEnable", D3DRS_SCISSORTESTENABLE, kBool },
        { "DepthBias", D3DRS_DEPTHBIAS, kFloat },
        { "SlopeScaleDepthBias", D3DRS_SLOPESCALEDEPTHBIAS, kFloat },
        { "MultiSampleAntialias", D3DRS_MULTISAMPLEANTIALIAS, kBool },
        { "PointSize", D3DRS_POINTSIZE, kFloat },
        { "SRGBWriteEnable", D3DRS_SRGBWRITEENABLE, kBool },
    };

    // The states a sampler_state block may set. Texture is not listed here because SamplerStates
    // handles it itself and stores a parameter name, not a number.
    const StateName kSamplerStates[] = {
        { "AddressU", D3DSAMP_ADDRESSU, kAddress },
        { "AddressV", D3DSAMP_ADDRESSV, kAddress },
        { "AddressW", D3DSAMP_ADDRESSW, kAddress },
        { "BorderColor", D3DSAMP_BORDERCOLOR, kInt },
        { "MagFilter", D3DSAMP_MAGFILTER, kFilter },
        { "MinFilter", D3DSAMP_MINFILTER, kFilter },
        { "MipFilter", D3DSAMP_MIPFILTER, kFilter },
        { "MipMapLodBias", D3DSAMP_MIPMAPLODBIAS, kFloat },
        { "MaxMipLevel", D3DSAMP_MAXMIPLEVEL, kInt },
        { "MaxAnisotropy", D3DSAMP_MAXANISOTROPY, kInt },
        { "SRGBTexture", D3DSAMP_SRGBTEXTURE, kBool },
    };

    // Besides kBool states, kInt and kFloat states also accept these two names through
    // StateValue's fallback. There they are compared case-sensitively, not with strcasecmp.
    const NamedValue kBoolValues[] = { { "true", 1 }, { "false", 0 } };
    const NamedValue kBlendValues[] = {
        { "Zero", D3DBLEND_ZERO }, { "One", D3DBLEND_ONE }, { "SrcColor", D3DBLEND_SRCCOLOR },
        { "InvSrcColor", D3DBLEND_INVSRCCOLOR }, { "SrcAlpha", D3DBLEND_SRCALPHA },
        { "InvSrcAlpha", D3DBLEND_INVSRCALPHA }, { "DestAlpha", D3DBLEND_DESTALPHA },
        { "InvDestAlpha", D3DBLEND_INVDESTALPHA }, { "DestColor", D3DBLEND_DESTCOLOR },
        { "InvDestColor", D3DBLEND_INVDESTCOLOR }, { "SrcAlphaSat", D3DBLEND_SRCALPHASAT },
        { "BlendFactor", D3DBLEND_BLENDFACTOR }, { "InvBlendFactor", D3DBLEND_INVBLENDFACTOR },
    };
    const NamedValue kBlendOpValues[] = { { "Add", D3DBLENDOP_ADD }, { "Subtract", D3DBLENDOP_SUBTRACT },
                                          { "RevSubtract", D3DBLENDOP_REVSUBTRACT }, { "Min", D3DBLENDOP_MIN },
                                          { "Max", D3DBLENDOP_MAX } };
    const NamedValue kCompareValues[] = { { "Never", D3DCMP_NEVER }, { "Less", D3DCMP_LESS }, { "Equal", D3DCMP_EQUAL },
                                          { "LessEqual", D3DCMP_LESSEQUAL }, { "Greater", D3DCMP_GREATER },
                                          { "NotEqual", D3DCMP_NOTEQUAL }, { "GreaterEqual", D3DCMP_GREATEREQUAL },
                                          { "Always", D3DCMP_ALWAYS } };
    const NamedValue kCullValues[] = { { "None", D3DCULL_NONE }, { "CW", D3DCULL_CW }, { "CCW", D3DCULL_CCW } };
    const NamedValue kFillValues[] = { { "Point", D3DFILL_POINT }, { "Wireframe", D3DFILL_WIREFRAME },
                                       { "Solid", D3DFILL_SOLID } };
    const NamedValue kStencilOpValues[] = { { "Keep", D3DSTENCILOP_KEEP }, { "Zero", D3DSTENCILOP_ZERO },
                                            { "Replace", D3DSTENCILOP_REPLACE }, { "IncrSat", D3DSTENCILOP_INCRSAT },
                                            { "DecrSat", D3DSTENCILOP_DECRSAT }, { "Invert", D3DSTENCILOP_INVERT },
                                            { "Incr", D3DSTENCILOP_INCR }, { "Decr", D3DSTENCILOP_DECR } };
    const NamedValue kFilterValues[] = { { "None", D3DTEXF_NONE }, { "Point", D3DTEXF_POINT },
                                         { "Linear", D3DTEXF_LINEAR }, { "Anisotropic", D3DTEXF_ANISOTROPIC } };
    const NamedValue kAddressValues[] = { { "Wrap", D3DTADDRESS_WRAP }, { "Mirror", D3DTADDRESS_MIRROR },
                                          { "Clamp", D3DTADDRESS_CLAMP }, { "Border", D3DTADDRESS_BORDER } };

    struct ValueTable
    {
        const NamedValue* values;
        size_t            count;
    };

    // Takes the length from the array's type, so an entry added to any value table is counted
    // without further edits.
    template <size_t N> ValueTable Table(const NamedValue (&values)[N]) { return ValueTable{ values, N }; }

    // kInt and kFloat have no name table and land on the empty default. StateValue then falls
    // through to its true/false check and the number reader.
    ValueTable TableFor(EValueKind kind)
    {
        switch (kind)
        {
        case kBool:      return Table(kBoolValues);
        case kBlend:     return Table(kBlendValues);
        case kBlendOp:   return Table(kBlendOpValues);
        case kCompare:   return Table(kCompareValues);
        case kCull:      return Table(kCullValues);
        case kFill:      return Table(kFillValues);
        case kStencilOp: return Table(kStencilOpValues);
        case kFilter:    return Table(kFilterValues);
        case kAddress:   return Table(kAddressValues);
        default:         return ValueTable{ nullptr, 0 };
        }
    }

    struct TypeName
    {
        const char*      name;
        EEffectParamType type;
        uint32_t         columns;
    };

    // The parameter type keywords that Statement checks after its fixed keywords. columns is the
    // number of 32-bit words per element: 3 for float3, 16 for float4x4. It is 0 for texture,
    // which takes no initial values.
    const TypeName kTypes[] = {
        { "float", EEffectParamType::kFloat, 1 },   { "float2", EEffectParamType::kFloat, 2 },
        { "float3", EEffectParamType::kFloat, 3 },  { "float4", EEffectParamType::kFloat, 4 },
        { "int", EEffectParamType::kInt, 1 },       { "int2", EEffectParamType::kInt, 2 },
        { "int3", EEffectParamType::kInt, 3 },      { "int4", EEffectParamType::kInt, 4 },
        { "bool", EEffectParamType::kBool, 1 },     { "float4x4", EEffectParamType::kMatrix, 16 },
        { "texture", EEffectParamType::kTexture, 0 },
    };

    // Copies the float's bits into an integer with memcpy, which stays within defined behaviour,
    // unlike a pointer cast. For IEEE single precision, 1.0f gives 0x3F800000.
    uint32_t FloatWord(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    // A token with its text and the line it starts on. kEnd carries empty text, and it is also
    // what Next returns after an unterminated string.
    struct Token
    {
        enum Kind { kEnd, kWord, kNumber, kString, kSymbol } kind = kEnd;
        std::string text;
        int         line = 0;
    };

    // One file's reader; includes get a reader of their own.
    class CEffectReader
    {
    public:
        // Keeps references to the text and the loader, so both must outlive the reader. Each
        // include builds a reader of its own that shares desc and errors. m_Source is the index of
        // this file's name in desc->files, which Fail uses.
        CEffectReader(const std::string& text, int source, int depth, const EffectIncludeLoader& loader,
                      EffectDesc* desc, std::string* errors)
            : m_Text(text), m_Source(source), m_Depth(depth), m_Loader(loader), m_Desc(desc), m_Errors(errors)
        {
        }

        // Reads statements until the text runs out and stops at the first statement that fails. At
        // the end it returns !m_Failed rather than true, because Next can record an unterminated
        // string and still hand back kEnd.
        bool Read()
        {
            for (;;)
            {
                Token token = Next();
                if (token.kind == Token::kEnd)
                    return !m_Failed;
                if (!Statement(token))
                    return false;
            }
        }

    private:
        // Appends "file(line): message" using this reader's file name, marks the reader failed and
        // returns false, so callers can write return Fail(...).
        bool Fail(int line, const std::string& message)
        {
            *m_Errors += m_Desc->files[static_cast<size_t>(m_Source)] + "(" + std::to_string(line) + "): " +
                         message + "\n";
            m_Failed = true;
            return false;
        }

        void SkipSpaceAndComments()
        {
            while (m_Pos < m_Text.size())
            {
                char c = m_Text[m_Pos];
                if (c == '\n')
                {
                    ++m_Line;
                    ++m_Pos;
                }
                else if (std::isspace(static_cast<unsigned char>(c)))
                    ++m_Pos;
                else if (m_Text.compare(m_Pos, 2, "//") == 0)
                {
                    while (m_Pos < m_Text.size() && m_Text[m_Pos] != '\n')
                        ++m_Pos;
                }
                else if (m_Text.compare(m_Pos, 2, "/*") == 0)
                {
                    size_t end = m_Text.find("*/", m_Pos + 2);
                    end = end == std::string::npos ? m_Text.size() : end + 2;
                    for (size_t i = m_Pos; i < end; ++i)
                        m_Line += m_Text[i] == '\n';
                    m_Pos = end;
                }
                else
                    return;
            }
        }

        // Word tokens may contain dots, so a.b is one word. Number tokens swallow letters and
        // dots, so 0x1F, 1e-3 and 2.5f are each one token, with a sign taken only right after e or
        // E. A sign in front of a number is a separate symbol. Any other character is a
        // one-character symbol.
        Token Next()
        {
            SkipSpaceAndComments();
            Token token;
            token.line = m_Line;
            if (m_Pos >= m_Text.size())
                return token;
            char c = m_Text[m_Pos];
            size_t start = m_Pos;
            if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
            {
                while (m_Pos < m_Text.size() && (std::isalnum(static_cast<unsigned char>(m_Text[m_Pos])) ||
                                                 m_Text[m_Pos] == '_' || m_Text[m_Pos] == '.'))
                    ++m_Pos;
                token.kind = Token::kWord;
            }
            else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && m_Pos + 1 < m_Text.size() &&
                                                                      std::isdigit(static_cast<unsigned char>(m_Text[m_Pos + 1]))))
            {
                while (m_Pos < m_Text.size() &&
                       (std::isalnum(static_cast<unsigned char>(m_Text[m_Pos])) || m_Text[m_Pos] == '.' ||
                        ((m_Text[m_Pos] == '-' || m_Text[m_Pos] == '+') &&
                         (m_Text[m_Pos - 1] == 'e' || m_Text[m_Pos - 1] == 'E'))))
                    ++m_Pos;
                token.kind = Token::kNumber;
            }
            else if (c == '"')
            {
                // A string ends at the next quote and may not cross a line. Backslash escapes get
                // no special treatment.
                size_t end = m_Text.find_first_of("\"\n", m_Pos + 1);
                if (end == std::string::npos || m_Text[end] != '"')
                {
                    // Jumping to the end makes every later Next return kEnd, so Read ends and
                    // reports the failure through m_Failed.
                    Fail(m_Line, "unterminated string");
                    m_Pos = m_Text.size();
                    return token;
                }
                token.kind = Token::kString;
                token.text = m_Text.substr(m_Pos + 1, end - m_Pos - 1);
                m_Pos = end + 1;
                return token;
            }
            else
            {
                ++m_Pos;
                token.kind = Token::kSymbol;
            }
            token.text = m_Text.substr(start, m_Pos - start);
            return token;
        }

        // Consumes the token even when it does not match, so a failed Expect leaves the position
        // past the bad token.
        bool Expect(const char* symbol)
        {
            Token token = Next();
            if (token.kind == Token::kSymbol && token.text == symbol)
                return true;
            return Fail(token.line, std::string("'") + symbol + "' expected, found '" + token.text + "'");
        }

        bool ExpectWord(Token* token, const char* what)
        {
            *token = Next();
            if (token->kind == Token::kWord)
                return true;
            return Fail(token->line, std::string(what) + " expected, found '" + token->text + "'");
        }

        // Reads one token, then restores both position and line, so the caller can choose a
        // grammar branch without consuming anything.
        bool Peek(const char* symbol)
        {
            size_t pos = m_Pos;
            int line = m_Line;
            Token token = Next();
            m_Pos = pos;
            m_Line = line;
            return token.kind == Token::kSymbol && token.text == symbol;
        }

        // '#' starts an include. The keywords technique, glsl, vertex, fragment, sampler2D and
        // samplerCUBE are tried next, then the type names in kTypes. Any other word, or a
        // non-word, fails.
        bool Statement(const Token& token)
        {
            if (token.kind == Token::kSymbol && token.text == "#")
                return Include();
            if (token.kind != Token::kWord)
                return Fail(token.line, "unexpected '" + token.text + "'");
            if (token.text == "technique")
                return Technique();
            if (token.text == "glsl" || token.text == "vertex" || token.text == "fragment")
                return CodeBlock(token.text);
            if (token.text == "sampler2D" || token.text == "samplerCUBE")
                return Sampler(token.text == "samplerCUBE");
            for (const TypeName& type : kTypes)
                if (token.text == type.name)
                    return Parameter(type);
            return Fail(token.line, "unknown statement '" + token.text + "'");
        }

        // Accepts only #include "name", where name is non-empty and contains no '/', '\', ':' or
        // "..". For example, "common.fxh" passes, while "dir/x" and "../x" fail. Nesting is capped
        // at kMaxEffectIncludeDepth.
        bool Include()
        {
            Token word = Next();
            Token name = Next();
            if (word.text != "include" || name.kind != Token::kString)
                return Fail(word.line, "only #include \"name\" is understood");
            if (name.text.empty() || name.text.find_first_of("/\\:") != std::string::npos ||
                name.text.find("..") != std::string::npos)
                return Fail(name.line, "include '" + name.text + "' must be a plain file name");
            if (m_Depth >= kMaxEffectIncludeDepth)
                return Fail(name.line, "includes nest too deep");
            std::string text;
            if (!m_Loader || !m_Loader(name.text, &text))
                return Fail(name.line, "include '" + name.text + "' not found");
            // The included file gets the next index in desc->files before it is read, so its own
            // errors carry its name. Its declarations land in the same desc, so duplicate names
            // clash across files too.
            int source = static_cast<int>(m_Desc->files.size());
            m_Desc->files.push_back(name.text);
            CEffectReader reader(text, source, m_Depth + 1, m_Loader, m_Desc, m_Errors);
            // A failure inside the include adds a second error line that points at this #include.
            if (!reader.Read())
                return Fail(name.line, "in include '" + name.text + "'");
            return true;
        }

        // The raw text between a block's braces; braces inside comments do not count.
        bool RawBlock(EffectCodeDesc* code)
        {
            if (!Expect("{"))
                return false;
            int depth = 1;
            size_t start = m_Pos;
            code->line = m_Line;
            code->source = m_Source;
            while (m_Pos < m_Text.size())
            {
                char c = m_Text[m_Pos];
                if (m_Text.compare(m_Pos, 2, "//") == 0 || m_Text.compare(m_Pos, 2, "/*") == 0)
                {
                    // Also skips any following whitespace and comments, counting their newlines,
                    // so m_Line stays correct.
                    SkipSpaceAndComments();
                    continue;
                }
                if (c == '\n')
                    ++m_Line;
                else if (c == '{')
                    ++depth;
                else if (c == '}' && --depth == 0)
                {
                    code->code = m_Text.substr(start, m_Pos - start);
                    ++m_Pos;
                    return true;
                }
                ++m_Pos;
            }
            return Fail(code->line, "block not closed");
        }

        // glsl blocks have no name and are appended to shared. vertex and fragment blocks need a
        // name that is unique within their own kind only, so a vertex stage and a fragment stage
        // may share a name.
        bool CodeBlock(const std::string& kind)
        {
            EffectCodeDesc code;
            if (kind != "glsl")
            {
                Token name;
                if (!ExpectWord(&name, "stage name"))
                    return false;
                code.name = name.text;
                std::vector<EffectCodeDesc>& list = kind == "vertex" ? m_Desc->vertexStages : m_Desc->fragmentStages;
                for (const EffectCodeDesc& other : list)
                    if (other.name == name.text)
                        return Fail(name.line, kind + " stage '" + name.text + "' defined twice");
            }
            if (!RawBlock(&code))
                return false;
            if (kind == "glsl")
                m_Desc->shared.push_back(code);
            else
                (kind == "vertex" ? m_Desc->vertexStages : m_Desc->fragmentStages).push_back(code);
            return true;
        }

        // Parameters and samplers share one namespace, and names starting with fx_, gl_ or a_ are
        // refused. Techniques and stages are checked separately, so they are not included here.
        bool NameIsFree(const Token& name)
        {
            for (const EffectParamDesc& p : m_Desc->params)
                if (p.name == name.text)
                    return Fail(name.line, "'" + name.text + "' declared twice");
            for (const EffectSamplerDesc& s : m_Desc->samplers)
                if (s.name == name.text)
                    return Fail(name.line, "'" + name.text + "' declared twice");
            if (name.text.compare(0, 3, "fx_") == 0 || name.text.compare(0, 3, "gl_") == 0 ||
                name.text.compare(0, 2, "a_") == 0)
                return Fail(name.line, "'" + name.text + "' uses a prefix the layer keeps for itself");
            return true;
        }

        // One number, with an optional sign, as a word of the parameter's type.
        bool Number(EEffectParamType type, uint32_t* word)
        {
            Token token = Next();
            bool negative = false;
            if (token.kind == Token::kSymbol && (token.text == "-" || token.text == "+"))
            {
                negative = token.text == "-";
                token = Next();
            }
            if (token.kind == Token::kWord && (token.text == "true" || token.text == "false"))
            {
                bool on = token.text == "true";
                *word = type == EEffectParamType::kFloat || type == EEffectParamType::kMatrix ? FloatWord(on ? 1.0f : 0.0f)
                                                                                             : (on ? 1u : 0u);
                return true;
            }
            if (token.kind != Token::kNumber)
                return Fail(token.line, "number expected, found '" + token.text + "'");
            std::string text = token.text;
            if (!text.empty() && (text.back() == 'f' || text.back() == 'F') && text.compare(0, 2, "0x") != 0)
                text.pop_back();
            char* end = nullptr;
            double value = text.compare(0, 2, "0x") == 0 ? static_cast<double>(std::strtoull(text.c_str(), &end, 16))
                                                         : std::strtod(text.c_str(), &end);
            if (!end || *end != '\0')
                return Fail(token.line, "'" + token.text + "' is not a number");
            value = negative ? -value : value;
            if (type == EEffectParamType::kFloat || type == EEffectParamType::kMatrix)
                *word = FloatWord(static_cast<float>(value));
            else if (type == EEffectParamType::kBool)
                *word = value != 0.0 ? 1u : 0u;
            else
                *word = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int64_t>(value)));
            return true;
        }

        // Grammar: type name [N] : SEMANTIC = values ; where each bracketed part is optional but
        // must come in this order. Arrays take 1 to kMaxEffectArray elements, and texture arrays
        // are refused. The parameter is added before the closing ';' is checked.
        bool Parameter(const TypeName& type)
        {
            EffectParamDesc param;
            param.type = type.type;
            param.columns = type.columns;
            Token name;
            if (!ExpectWord(&name, "parameter name") || !NameIsFree(name))
                return false;
            param.name = name.text;
            if (Peek("["))
            {
                Next();
                Token count = Next();
                long n = count.kind == Token::kNumber ? std::strtol(count.text.c_str(), nullptr, 10) : 0;
                if (n < 1 || static_cast<uint32_t>(n) > kMaxEffectArray)
                    return Fail(count.line, "array size '" + count.text + "' out of range");
                if (type.type == EEffectParamType::kTexture)
                    return Fail(count.line, "arrays of textures are not supported");
                param.count = static_cast<uint32_t>(n);
                param.array = true;
                if (!Expect("]"))
                    return false;
            }
            if (Peek(":"))
            {
                Next();
                Token semantic;
                if (!ExpectWord(&semantic, "semantic"))
                    return false;
                param.semantic = semantic.text;
            }
            if (Peek("="))
            {
                Next();
                if (type.type == EEffectParamType::kTexture)
                    return Fail(name.line, "a texture has no first value");
                if (!InitialValues(&param))
                    return false;
            }
            m_Desc->params.push_back(param);
            return Expect(";");
        }

        // Accepts a single value or a braced, comma-separated list. At most columns × count words
        // are allowed (float4 x[2] takes up to 8), and fewer are accepted. A trailing comma fails
        // because a number must follow every ','.
        bool InitialValues(EffectParamDesc* param)
        {
            size_t limit = static_cast<size_t>(param->columns) * param->count;
            bool list = Peek("{");
            if (list)
                Next();
            do
            {
                uint32_t word;
                if (!Number(param->type, &word))
                    return false;
                // The check comes after the value is read, so the error names the line of the
                // first value too many.
                if (param->initial.size() >= limit)
                    return Fail(m_Line, "too many values for '" + param->name + "'");
                param->initial.push_back(word);
                if (!list || !Peek(","))
                    break;
                Next();
            } while (true);
            return !list || Expect("}");
        }

        // A state's value: a name from its table, true/false, or a number.
        bool StateValue(EValueKind kind, uint32_t* value)
        {
            Token token = Next();
            if (token.kind == Token::kWord)
            {
                ValueTable table = TableFor(kind);
                for (size_t i = 0; i < table.count; ++i)
                    if (strcasecmp(token.text.c_str(), table.values[i].name) == 0)
                    {
                        *value = table.values[i].value;
                        return true;
                    }
                if (kind == kInt || kind == kFloat)
                    for (const NamedValue& b : kBoolValues)
                        if (token.text == b.name)
                        {
                            *value = kind == kFloat ? FloatWord(static_cast<float>(b.value)) : b.value;
                            return true;
                        }
                return Fail(token.line, "'" + token.text + "' is not a value of this state");
            }
            // For number and symbol tokens, the text equals the source characters, so this puts
            // m_Pos back at the start of the token.
            m_Pos -= token.text.size();
            if (kind == kFloat)
                return Number(EEffectParamType::kFloat, value);
            return Number(EEffectParamType::kInt, value);
        }

        // Finds the state by case-insensitive name and reads "= value ;". Setting the same state
        // twice keeps both entries, in source order.
        bool State(const StateName* table, size_t count, std::vector<std::pair<uint32_t, uint32_t>>* states,
                   const Token& name)
        {
            for (size_t i = 0; i < count; ++i)
            {
                if (strcasecmp(name.text.c_str(), table[i].name) != 0)
                    continue;
                uint32_t value = 0;
                if (!Expect("=") || !StateValue(table[i].kind, &value) || !Expect(";"))
                    return false;
                states->emplace_back(table[i].state, value);
                return true;
            }
            return Fail(name.line, "unknown state '" + name.text + "'");
        }

        // Grammar: sampler2D|samplerCUBE name : stage = sampler_state { ... } ; where the stage
        // and the block are optional. A stage must be 0 to kMaxEffectSamplerStages − 1 or one of
        // the four vertex texture sampler indices. Resolve later gives a free stage to any sampler
        // whose stage is still negative.
        bool Sampler(bool cube)
        {
            EffectSamplerDesc sampler;
            sampler.cube = cube;
            Token name;
            if (!ExpectWord(&name, "sampler name") || !NameIsFree(name))
                return false;
            sampler.name = name.text;
            if (Peek(":"))
            {
                Next();
                Token stage = Next();
                // A non-number becomes -1, which falls outside both accepted ranges and fails.
                long n = stage.kind == Token::kNumber ? std::strtol(stage.text.c_str(), nullptr, 10) : -1;
                bool vertexStage = n >= long(D3DVERTEXTEXTURESAMPLER0) && n <= long(D3DVERTEXTEXTURESAMPLER3);
                if ((n < 0 || n >= kMaxEffectSamplerStages) && !vertexStage)
                    return Fail(stage.line, "sampler stage '" + stage.text + "' out of range");
                sampler.stage = static_cast<int>(n);
            }
            if (Peek("="))
            {
                Next();
                Token word;
                if (!ExpectWord(&word, "sampler_state") || word.text != "sampler_state")
                    return Fail(word.line, "sampler_state expected");
                if (!SamplerStates(&sampler))
                    return false;
            }
            m_Desc->samplers.push_back(sampler);
            return Expect(";");
        }

        // Reads states until '}'. Texture = name; and Texture = <name>; both store the parameter
        // name. Resolve checks that the name is a texture parameter only after the whole file is
        // read.
        bool SamplerStates(EffectSamplerDesc* sampler)
        {
            if (!Expect("{"))
                return false;
            for (;;)
            {
                Token name = Next();
                if (name.kind == Token::kSymbol && name.text == "}")
                    return true;
                if (name.kind != Token::kWord)
                    return Fail(name.line, "sampler state expected, found '" + name.text + "'");
                if (name.text == "Texture")
                {
                    if (!Expect("="))
                        return false;
                    bool angled = Peek("<");
                    if (angled)
                        Next();
                    Token texture;
                    if (!ExpectWord(&texture, "texture parameter") || (angled && !Expect(">")) || !Expect(";"))
                        return false;
                    sampler->texture = texture.text;
                    continue;
                }
                if (!State(kSamplerStates, sizeof kSamplerStates / sizeof kSamplerStates[0], &sampler->states, name))
                    return false;
            }
        }

        // Technique names must be unique, and a technique needs at least one pass. Stage names
        // that passes refer to are checked later in Resolve, so stages may be defined after the
        // technique.
        bool Technique()
        {
            EffectTechniqueDesc technique;
            Token name;
            if (!ExpectWord(&name, "technique name"))
                return false;
            for (const EffectTechniqueDesc& other : m_Desc->techniques)
                if (other.name == name.text)
                    return Fail(name.line, "technique '" + name.text + "' defined twice");
            technique.name = name.text;
            if (!Expect("{"))
                return false;
            for (;;)
            {
                Token token = Next();
                if (token.kind == Token::kSymbol && token.text == "}")
                    break;
                if (token.kind != Token::kWord || token.text != "pass")
                    return Fail(token.line, "pass expected, found '" + token.text + "'");
                EffectPassDesc pass;
                if (!Pass(&pass, token.line))
                    return false;
                technique.passes.push_back(pass);
            }
            if (technique.passes.empty())
                return Fail(name.line, "technique '" + name.text + "' has no pass");
            m_Desc->techniques.push_back(technique);
            return true;
        }

        // The pass name is optional. VertexShader and PixelShader store stage names, and a later
        // assignment overwrites an earlier one. Every other word goes to the render-state table.
        // The pass fails without a PixelShader, while VertexShader may stay empty.
        bool Pass(EffectPassDesc* pass, int line)
        {
            Token name = Next();
            if (name.kind == Token::kWord)
                pass->name = name.text;
            else
                m_Pos -= name.text.size();
            if (!Expect("{"))
                return false;
            for (;;)
            {
                Token state = Next();
                if (state.kind == Token::kSymbol && state.text == "}")
                    break;
                if (state.kind != Token::kWord)
                    return Fail(state.line, "pass state expected, found '" + state.text + "'");
                if (state.text == "VertexShader" || state.text == "PixelShader")
                {
                    Token stage;
                    if (!Expect("=") || !ExpectWord(&stage, "stage name") || !Expect(";"))
                        return false;
                    (state.text == "VertexShader" ? pass->vertex : pass->fragment) = stage.text;
                    continue;
                }
                if (!State(kRenderStates, sizeof kRenderStates / sizeof kRenderStates[0], &pass->renderStates, state))
                    return false;
            }
            if (pass->fragment.empty())
                return Fail(line, "pass has no PixelShader");
            return true;
        }

        // A reference to the caller's text, not a copy.
        const std::string&         m_Text;
        size_t                     m_Pos = 0;
        int                        m_Line = 1;
        int                        m_Source;
        int                        m_Depth;
        const EffectIncludeLoader& m_Loader;
        EffectDesc*                m_Desc;
        std::string*               m_Errors;
        bool                       m_Failed = false;
    };

    const EffectParamDesc* FindParam(const EffectDesc& desc, const std::string& name)
    {
        for (const EffectParamDesc& p : desc.params)
            if (p.name == name)
                return &p;
        return nullptr;
    }

    bool HasStage(const std::vector<EffectCodeDesc>& stages, const std::string& name)
    {
        for (const EffectCodeDesc& s : stages)
            if (s.name == name)
                return true;
        return false;
    }

    // Names a technique or sampler refers to must exist; samplers without a
    // stage take the lowest stage no sampler claims.
    bool Resolve(EffectDesc* desc, std::string* errors)
    {
        bool ok = true;
        for (const EffectTechniqueDesc& t : desc->techniques)
            for (const EffectPassDesc& p : t.passes)
            {
                if (!p.vertex.empty() && !HasStage(desc->vertexStages, p.vertex))
                    *errors += "technique '" + t.name + "': no vertex stage '" + p.vertex + "'\n", ok = false;
                if (!HasStage(desc->fragmentStages, p.fragment))
                    *errors += "technique '" + t.name + "': no fragment stage '" + p.fragment + "'\n", ok = false;
            }
        bool claimed[kMaxEffectSamplerStages] = {};
        for (const EffectSamplerDesc& s : desc->samplers)
            if (s.stage >= 0 && s.stage < kMaxEffectSamplerStages)
                claimed[s.stage] = true;
        for (EffectSamplerDesc& s : desc->samplers)
        {
            if (!s.texture.empty())
            {
                const EffectParamDesc* p = FindParam(*desc, s.texture);
                if (!p || p->type != EEffectParamType::kTexture)
                    *errors += "sampler '" + s.name + "': '" + s.texture + "' is not a texture parameter\n", ok = false;
            }
            if (s.stage >= 0)
                continue;
            // The loop stops as soon as s.stage is set, so each sampler takes exactly one stage,
            // the lowest one free.
            for (int stage = 0; stage < kMaxEffectSamplerStages && s.stage < 0; ++stage)
                if (!claimed[stage])
                {
                    s.stage = stage;
                    claimed[stage] = true;
                }
            if (s.stage < 0)
                *errors += "sampler '" + s.name + "': no free stage\n", ok = false;
        }
        return ok;
    }
}

// Resets desc and registers fileName as file 0. errors is appended to and never cleared. Resolve
// runs only after every file read succeeds and at least one technique exists, counting techniques
// from included files.
bool ParseEffect(const std::string& text, const std::string& fileName, const EffectIncludeLoader& loader,
                 EffectDesc* desc, std::string* errors)
{
    *desc = EffectDesc{};
    desc->files.push_back(fileName);
    CEffectReader reader(text, 0, 0, loader, desc, errors);
    if (!reader.Read())
        return false;
    if (desc->techniques.empty())
    {
        *errors += fileName + ": no technique\n";
        return false;
    }
    return Resolve(desc, errors);
}
