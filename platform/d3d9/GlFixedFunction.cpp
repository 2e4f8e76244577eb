#include "platform/d3d9/GlFixedFunction.h"
#include "platform/d3d9/GlRenderer.h"
#include "platform/system/Log.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
    // The settings block both stages of the program read; its layout matches
    // the record that Build uploads.
    const char* kSettingsBlock = R"(#version 330 core
layout(std140) uniform FixedBlock
{
    mat4  u_WorldViewProj;
    mat4  u_WorldView;
    vec4  u_Viewport;
    vec4  u_TextureFactor;
    vec4  u_FogColor;
    vec4  u_Fog;
    vec4  u_Lit;
    ivec4 u_Flags;
    ivec4 u_Flags2;
    ivec4 u_ColorStage[4];
    ivec4 u_AlphaStage[4];
    ivec4 u_Flags3;
};
)";

    const char* kVertexBody = R"(layout(location = 0) in vec4 a_Position;
layout(location = 1) in vec4 a_Color0;
layout(location = 2) in vec4 a_Color1;
layout(location = 4) in vec4 a_TexCoord0;
layout(location = 5) in vec4 a_TexCoord1;
layout(location = 6) in vec4 a_TexCoord2;
layout(location = 7) in vec4 a_TexCoord3;
out vec4 v_Color0;
out vec4 v_Color1;
out vec2 v_TexCoord[4];
out float v_FogDistance;

vec2 TexCoordSet(int index)
{
    if (index == 1) return a_TexCoord1.xy;
    if (index == 2) return a_TexCoord2.xy;
    if (index == 3) return a_TexCoord3.xy;
    return a_TexCoord0.xy;
}

void main()
{
    vec4 position;
    if (u_Flags.x != 0)
    {
        // Screen pixels, y down; pixel centres sit on whole numbers.
        float w = a_Position.w != 0.0 ? 1.0 / a_Position.w : 1.0;
        vec2 ndc = (a_Position.xy + 0.5 - u_Viewport.xy) / u_Viewport.zw * 2.0 - 1.0;
        position = vec4(ndc * w, a_Position.z * w, w);
        v_FogDistance = a_Position.z;
    }
    else
    {
        position = u_WorldViewProj * a_Position;
        position.y = -position.y;
        position.xy += position.w / u_Viewport.zw;
        v_FogDistance = abs((u_WorldView * a_Position).z);
    }
    if (u_Flags.w != 0)
        position.z = position.z * 2.0 - position.w;
    gl_Position = position;
    if (u_Flags2.x != 0 && u_Flags.x == 0)
    {
        v_Color0 = vec4(u_Lit.rgb, u_Flags2.w != 0 ? a_Color0.a : u_Lit.a);
        v_Color1 = vec4(0.0);
    }
    else
    {
        v_Color0 = a_Color0;
        v_Color1 = a_Color1;
    }
    for (int s = 0; s < 4; ++s)
        v_TexCoord[s] = TexCoordSet(u_AlphaStage[s].w);
}
)";

    const char* kFragmentHead = R"(uniform sampler2D u_Texture0;
uniform sampler2D u_Texture1;
uniform sampler2D u_Texture2;
uniform sampler2D u_Texture3;
in vec4 v_Color0;
in vec4 v_Color1;
in vec2 v_TexCoord[4];
in float v_FogDistance;
layout(location = 0) out vec4 o_Color0;
layout(location = 1) out vec4 o_Color1;
layout(location = 2) out vec4 o_Color2;
layout(location = 3) out vec4 o_Color3;

vec4 Argument(int argument, vec4 current, vec4 texel)
{
    int which = argument & 15;
    vec4 value = current;
    if (which == 0) value = v_Color0;
    else if (which == 2) value = texel;
    else if (which == 3) value = u_TextureFactor;
    else if (which == 4) value = v_Color1;
    if ((argument & 16) != 0) value = vec4(1.0) - value;
    if ((argument & 32) != 0) value = value.aaaa;
    return value;
}

vec4 Combine(int operation, vec4 a, vec4 b)
{
    if (operation == 2) return a;
    if (operation == 3) return b;
    if (operation == 4) return a * b;
    if (operation == 5) return clamp(a * b * 2.0, 0.0, 1.0);
    if (operation == 6) return clamp(a * b * 4.0, 0.0, 1.0);
    if (operation == 7) return clamp(a + b, 0.0, 1.0);
    if (operation == 8) return clamp(a + b - 0.5, 0.0, 1.0);
    if (operation == 10) return clamp(a - b, 0.0, 1.0);
    return a * b;
}

vec4 Stage(int s, vec4 current, vec4 texel)
{
    ivec4 c = u_ColorStage[s];
    ivec4 a = u_AlphaStage[s];
    vec4 colour = Combine(c.x, Argument(c.y, current, texel), Argument(c.z, current, texel));
    float alpha = a.x == 1 ? current.a : Combine(a.x, Argument(a.y, current, texel), Argument(a.z, current, texel)).a;
    return vec4(colour.rgb, alpha);
}

bool AlphaPasses(float alpha)
{
    int value = int(alpha * 255.0 + 0.5);
    int reference = u_Flags.z;
    int test = u_Flags.y;
    if (test == 1) return false;
    if (test == 2) return value < reference;
    if (test == 3) return value == reference;
    if (test == 4) return value <= reference;
    if (test == 5) return value > reference;
    if (test == 6) return value != reference;
    if (test == 7) return value >= reference;
    return true;
}

// D3DRS_SRGBWRITEENABLE: encode after the alpha test, as the pipeline writes.
vec3 ToSrgb(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

float FogFactor(float distance)
{
    int mode = int(u_Fog.w);
    if (mode == 1) return exp(-u_Fog.z * distance);
    if (mode == 2) return exp(-(u_Fog.z * distance) * (u_Fog.z * distance));
    if (u_Fog.y == u_Fog.x) return 1.0;
    return (u_Fog.y - distance) / (u_Fog.y - u_Fog.x);
}

void main()
{
    vec4 current = v_Color0;
)";

    const char* kFragmentTail = R"(
    if (u_Flags2.y != 0)
        current.rgb = clamp(current.rgb + v_Color1.rgb, 0.0, 1.0);
    if (u_Flags2.z != 0)
        current.rgb = mix(u_FogColor.rgb, current.rgb, clamp(FogFactor(v_FogDistance), 0.0, 1.0));
    if (!AlphaPasses(current.a))
        discard;
    if (u_Flags3.x != 0)
        current.rgb = ToSrgb(current.rgb);
    o_Color0 = current;
    o_Color1 = current;
    o_Color2 = current;
    o_Color3 = current;
}
)";

    std::string FragmentSource()
    {
        std::string source = std::string(kSettingsBlock) + kFragmentHead;
        for (int s = 0; s < kFixedStages; ++s)
        {
            std::string n = std::to_string(s);
            source += "    if (u_ColorStage[" + n + "].x != 1)\n    {\n        vec4 texel = u_ColorStage[" + n +
                      "].w != 0 ? texture(u_Texture" + n + ", v_TexCoord[" + n +
                      "]) : vec4(1.0);\n        current = Stage(" + n + ", current, texel);\n    }\n";
        }
        return source + kFragmentTail;
    }

    GLuint CompileShader(GLenum kind, const char* source, const char* name, std::string* errors)
    {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok)
        {
            char log[4096] = {};
            glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
            if (errors)
                *errors += std::string(kind == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ") + log;
            else
                sys::LogError("Direct3D9::[Shader of %s does not compile: %s]", name, log);
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    }

    void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, float* out)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                out[r * 4 + c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                                 a.m[r][3] * b.m[3][c];
    }

    void ColorToFloats(D3DCOLOR color, float* out)
    {
        out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
        out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
        out[2] = static_cast<float>(color & 0xFF) / 255.0f;
        out[3] = static_cast<float>(color >> 24) / 255.0f;
    }

    float BitsToFloat(uint32_t bits)
    {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
}

GLuint CompileGlProgram(const char* vertexSource, const char* fragmentSource, const char* name, std::string* errors)
{
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource, name, errors);
    GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, name, errors);
    if (!vertex || !fragment)
    {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char log[4096] = {};
        glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
        if (errors)
            *errors += std::string("link: ") + log;
        else
            sys::LogError("Direct3D9::[Program %s does not link: %s]", name, log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

CGlFixedFunction::~CGlFixedFunction()
{
    if (m_Program)
        glDeleteProgram(m_Program);
    if (m_Buffer)
        glDeleteBuffers(1, &m_Buffer);
}

bool CGlFixedFunction::Build(bool clipControl)
{
    m_RemapDepth = !clipControl;
    std::string vertex = std::string(kSettingsBlock) + kVertexBody;
    std::string fragment = FragmentSource();
    m_Program = CompileGlProgram(vertex.c_str(), fragment.c_str(), "fixed function");
    if (!m_Program)
        return false;
    GLuint blockIndex = glGetUniformBlockIndex(m_Program, "FixedBlock");
    if (blockIndex == GL_INVALID_INDEX)
    {
        sys::LogError("Direct3D9::[Fixed-function program has no settings block]");
        return false;
    }
    glUniformBlockBinding(m_Program, blockIndex, 0);
    glUseProgram(m_Program);
    for (int s = 0; s < kFixedStages; ++s)
    {
        std::string name = "u_Texture" + std::to_string(s);
        glUniform1i(glGetUniformLocation(m_Program, name.c_str()), s);
    }
    glGenBuffers(1, &m_Buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, m_Buffer);
    glBufferData(GL_UNIFORM_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
    GLint align = 256;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
    m_Stride = (static_cast<GLintptr>(sizeof(Block)) + align - 1) / align * align;
    m_Head = 0;
    return true;
}

void CGlFixedFunction::Prepare(const DeviceState& state, bool pretransformed, bool vertexColor,
                               bool texture2D[kFixedStages])
{
    glUseProgram(m_Program);
    Fill(state, pretransformed, vertexColor, texture2D);
    if (m_SentValid && std::memcmp(&m_Block, &m_Sent, sizeof m_Block) == 0)
        return;
    // Each new block goes to a fresh place in the ring, so no draw still in
    // flight reads storage being written; a full ring is orphaned.
    glBindBuffer(GL_UNIFORM_BUFFER, m_Buffer);
    if (m_Head + m_Stride > kRingBytes)
    {
        glBufferData(GL_UNIFORM_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
        m_Head = 0;
    }
    glBufferSubData(GL_UNIFORM_BUFFER, m_Head, sizeof m_Block, &m_Block);
    glBindBufferRange(GL_UNIFORM_BUFFER, 0, m_Buffer, m_Head, sizeof m_Block);
    m_Head += m_Stride;
    m_Sent = m_Block;
    m_SentValid = true;
}

void CGlFixedFunction::Fill(const DeviceState& state, bool pretransformed, bool vertexColor,
                            bool texture2D[kFixedStages])
{
    const uint32_t* rs = state.renderStates;
    Block& b = m_Block;
    if (!pretransformed)
    {
        float worldView[16];
        Multiply(state.transforms[kWorldSlot], state.transforms[kViewSlot], worldView);
        D3DMATRIX wv;
        std::memcpy(wv.m, worldView, sizeof worldView);
        Multiply(wv, state.transforms[kProjectionSlot], b.worldViewProj);
        std::memcpy(b.worldView, worldView, sizeof worldView);
    }
    const D3DVIEWPORT9& vp = state.viewport;
    b.viewport[0] = static_cast<float>(vp.X);
    b.viewport[1] = static_cast<float>(vp.Y);
    b.viewport[2] = static_cast<float>(vp.Width ? vp.Width : 1);
    b.viewport[3] = static_cast<float>(vp.Height ? vp.Height : 1);
    ColorToFloats(rs[D3DRS_TEXTUREFACTOR], b.textureFactor);
    ColorToFloats(rs[D3DRS_FOGCOLOR], b.fogColor);
    uint32_t fogMode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    b.fog[0] = BitsToFloat(rs[D3DRS_FOGSTART]);
    b.fog[1] = BitsToFloat(rs[D3DRS_FOGEND]);
    b.fog[2] = BitsToFloat(rs[D3DRS_FOGDENSITY]);
    b.fog[3] = static_cast<float>(fogMode);
    // Lighting with no lights: emissive plus the ambient light on the material's ambient colour.
    const D3DMATERIAL9& m = state.material;
    float ambient[4];
    ColorToFloats(rs[D3DRS_AMBIENT], ambient);
    b.lit[0] = std::min(1.0f, m.Emissive.r + ambient[0] * m.Ambient.r);
    b.lit[1] = std::min(1.0f, m.Emissive.g + ambient[1] * m.Ambient.g);
    b.lit[2] = std::min(1.0f, m.Emissive.b + ambient[2] * m.Ambient.b);
    b.lit[3] = m.Diffuse.a;
    b.flags[0] = pretransformed ? 1 : 0;
    b.flags[1] = rs[D3DRS_ALPHATESTENABLE] ? static_cast<int32_t>(rs[D3DRS_ALPHAFUNC]) : static_cast<int32_t>(D3DCMP_ALWAYS);
    b.flags[2] = static_cast<int32_t>(rs[D3DRS_ALPHAREF] & 0xFF);
    b.flags[3] = m_RemapDepth ? 1 : 0;
    b.flags2[0] = rs[D3DRS_LIGHTING] ? 1 : 0;
    b.flags2[1] = rs[D3DRS_SPECULARENABLE] ? 1 : 0;
    b.flags2[2] = rs[D3DRS_FOGENABLE] && fogMode != D3DFOG_NONE ? 1 : 0;
    b.flags2[3] = rs[D3DRS_COLORVERTEX] && vertexColor ? 1 : 0;
    b.flags3[0] = rs[D3DRS_SRGBWRITEENABLE] ? 1 : 0;
    bool live = true;
    for (int s = 0; s < kFixedStages; ++s)
    {
        const uint32_t* ts = state.stageStates[s];
        live = live && ts[D3DTSS_COLOROP] != D3DTOP_DISABLE;
        b.colorStage[s][0] = live ? static_cast<int32_t>(ts[D3DTSS_COLOROP]) : static_cast<int32_t>(D3DTOP_DISABLE);
        b.colorStage[s][1] = static_cast<int32_t>(ts[D3DTSS_COLORARG1]);
        b.colorStage[s][2] = static_cast<int32_t>(ts[D3DTSS_COLORARG2]);
        b.colorStage[s][3] = live && texture2D[s] ? 1 : 0;
        b.alphaStage[s][0] = static_cast<int32_t>(ts[D3DTSS_ALPHAOP]);
        b.alphaStage[s][1] = static_cast<int32_t>(ts[D3DTSS_ALPHAARG1]);
        b.alphaStage[s][2] = static_cast<int32_t>(ts[D3DTSS_ALPHAARG2]);
        b.alphaStage[s][3] = static_cast<int32_t>(ts[D3DTSS_TEXCOORDINDEX] & 3);
    }
}
