// The fixed-function programs: one per combination of shaping states, kept
// in a small table, each with the uniform values it last received.
#include "platform/d3d9/GlFixedFunction.h"
#include "platform/system/Log.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
    // Returns 0 and deletes the shader when compilation fails. The log, cut to at most 4095
    // characters, is appended to `errors` when given, and otherwise logged with the program's
    // name.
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

    // Row-major product a * b in Direct3D's row-vector order, so world * view * projection gives
    // the combined transform. `out` must not overlap `a` or `b`.
    void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, float* out)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                out[r * 4 + c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                                 a.m[r][3] * b.m[3][c];
    }

    // D3DCOLOR is ARGB, so 0x80FF0000 gives (1, 0, 0, 128/255).
    void ColorToFloats(D3DCOLOR color, float* out)
    {
        out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
        out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
        out[2] = static_cast<float>(color & 0xFF) / 255.0f;
        out[3] = static_cast<float>(color >> 24) / 255.0f;
    }

    // Render states store float values as their bit patterns; memcpy reads those bits back as a
    // float.
    float BitsToFloat(uint32_t bits)
    {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Sends a vec4 or a mat4 when it differs from what the program holds.
    void SendFloats(GLint location, const float* value, float* sent, int count, bool force)
    {
        // A location of -1 means the program has no such uniform. The copy into `sent` happens
        // only after sending, so the next call compares against what the program actually holds.
        if (location < 0 || (!force && std::memcmp(value, sent, sizeof(float) * count) == 0))
            return;
        if (count == 16)
            glUniformMatrix4fv(location, 1, GL_FALSE, value);
        else
            glUniform4fv(location, 1, value);
        std::memcpy(sent, value, sizeof(float) * count);
    }

    // The key of the device's initial states: lit, one stage modulating the texture with the diffuse.
    FixedProgramKey InitialKey()
    {
        FixedProgramKey key{};
        key.lit = 1;
        key.alphaFunc = static_cast<uint8_t>(D3DCMP_ALWAYS);
        key.stages = 1;
        key.stage[0] = FixedStageKey{ static_cast<uint8_t>(D3DTOP_MODULATE), static_cast<uint8_t>(D3DTA_TEXTURE),
                                      static_cast<uint8_t>(D3DTA_CURRENT), static_cast<uint8_t>(D3DTOP_SELECTARG1),
                                      static_cast<uint8_t>(D3DTA_TEXTURE), 0, 0, 1 };
        return key;
    }
}

GLuint CompileGlProgram(const char* vertexSource, const char* fragmentSource, const char* name, std::string* errors)
{
    // Both stages are compiled even when the first fails, so `errors` collects both logs.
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
    // The shaders can be deleted once linked, because the program keeps its own reference.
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
    // Only the first m_Count slots are in use, and slots whose sources failed hold name 0.
    for (int i = 0; i < m_Count; ++i)
        if (m_Programs[i].name)
            glDeleteProgram(m_Programs[i].name);
}

bool CGlFixedFunction::Build(bool clipControl, GLuint* boundProgram)
{
    // Must be set before Make, because MakeFixedProgramSource reads it. Building the initial key
    // here surfaces a failure at startup rather than at the first draw.
    m_RemapDepth = !clipControl;
    Program* program = Make(InitialKey(), boundProgram);
    return program && program->name != 0;
}

bool CGlFixedFunction::Prepare(const DeviceState& state, bool pretransformed, bool vertexColor,
                               const bool texture2D[kFixedStages], GLuint* boundProgram)
{
    FixedProgramKey key = MakeFixedProgramKey(state, pretransformed, vertexColor, texture2D);
    // Keys compare byte for byte, so they match only when every byte is equal. Reusing m_pLast
    // skips the table scan when the states have not changed since the last draw.
    Program* program = m_pLast && std::memcmp(&m_pLast->key, &key, sizeof key) == 0 ? m_pLast : Find(key);
    if (!program)
        program = Make(key, boundProgram);
    // The clock orders programs by last use; FreeSlot evicts the one with the smallest value.
    program->lastUse = ++m_Clock;
    m_pLast = program;
    if (!program->name)
        return false;    // its sources did not build; said once, when it was made
    // `boundProgram` is the caller's record of the current program, so glUseProgram runs only on a
    // change.
    if (*boundProgram != program->name)
    {
        glUseProgram(program->name);
        *boundProgram = program->name;
    }
    // Comes after binding, because glUniform calls act on the program currently in use.
    Send(*program, state);
    return true;
}

CGlFixedFunction::Program* CGlFixedFunction::Find(const FixedProgramKey& key)
{
    for (int i = 0; i < m_Count; ++i)
        if (std::memcmp(&m_Programs[i].key, &key, sizeof key) == 0)
            return &m_Programs[i];
    return nullptr;
}

// A combination whose sources do not build keeps its place with no program,
// so it is reported once rather than at every draw.
CGlFixedFunction::Program* CGlFixedFunction::Make(const FixedProgramKey& key, GLuint* boundProgram)
{
    std::string vertex, fragment;
    MakeFixedProgramSource(key, m_RemapDepth, &vertex, &fragment);
    GLuint name = CompileGlProgram(vertex.c_str(), fragment.c_str(), "fixed function");
    // Resetting to Program{} clears sentValid and the sent values, so the first Send forces every
    // uniform.
    Program& program = m_Programs[FreeSlot(boundProgram)];
    program = Program{};
    program.key = key;
    program.name = name;
    if (!name)
        return &program;
    for (int u = 0; u < kFixedUniformCount; ++u)
        program.locations[u] = glGetUniformLocation(name, kFixedUniformNames[u]);
    // Binding here, and updating the caller's record, lets the sampler units be set once. Each
    // u_TextureN is tied to unit N for the program's whole life.
    glUseProgram(name);
    *boundProgram = name;
    for (int s = 0; s < kFixedStages; ++s)
    {
        std::string sampler = "u_Texture" + std::to_string(s);
        GLint location = glGetUniformLocation(name, sampler.c_str());
        if (location >= 0)
            glUniform1i(location, s);
    }
    return &program;
}

int CGlFixedFunction::FreeSlot(GLuint* boundProgram)
{
    // Fills the table up to kMaxFixedPrograms, then reuses the slot with the oldest lastUse; ties
    // go to the lowest index.
    if (m_Count < kMaxFixedPrograms)
        return m_Count++;
    int oldest = 0;
    for (int i = 1; i < m_Count; ++i)
        if (m_Programs[i].lastUse < m_Programs[oldest].lastUse)
            oldest = i;
    Program& gone = m_Programs[oldest];
    // Unbinds first, so the caller's record never keeps a deleted name.
    if (gone.name && gone.name == *boundProgram)
    {
        glUseProgram(0);
        *boundProgram = 0;
    }
    if (gone.name)
        glDeleteProgram(gone.name);
    // m_pLast is cleared because this slot is about to hold another key.
    if (m_pLast == &gone)
        m_pLast = nullptr;
    return oldest;
}

void CGlFixedFunction::Send(Program& program, const DeviceState& state)
{
    const uint32_t* rs = state.renderStates;
    const GLint* at = program.locations;
    Values& sent = program.sent;
    // A program that has never received values gets every uniform sent, whatever `sent` holds.
    bool force = !program.sentValid;
    // The two matrices are multiplied only when the program uses either of them.
    if (at[kFixedWorldViewProj] >= 0 || at[kFixedWorldView] >= 0)
    {
        D3DMATRIX worldView;
        float worldViewProj[16];
        Multiply(state.transforms[kWorldSlot], state.transforms[kViewSlot], &worldView.m[0][0]);
        Multiply(worldView, state.transforms[kProjectionSlot], worldViewProj);
        SendFloats(at[kFixedWorldViewProj], worldViewProj, sent.worldViewProj, 16, force);
        SendFloats(at[kFixedWorldView], &worldView.m[0][0], sent.worldView, 16, force);
    }
    const D3DVIEWPORT9& vp = state.viewport;
    // A zero viewport width or height is sent as 1.
    float viewport[4] = { static_cast<float>(vp.X), static_cast<float>(vp.Y), static_cast<float>(vp.Width ? vp.Width : 1),
                          static_cast<float>(vp.Height ? vp.Height : 1) };
    SendFloats(at[kFixedViewport], viewport, sent.viewport, 4, force);
    float value[4];
    if (at[kFixedTextureFactor] >= 0)
    {
        ColorToFloats(rs[D3DRS_TEXTUREFACTOR], value);
        SendFloats(at[kFixedTextureFactor], value, sent.textureFactor, 4, force);
    }
    if (at[kFixedFog] >= 0 || at[kFixedFogColor] >= 0)
        SendFog(program, rs, force);
    if (at[kFixedLit] >= 0)
        SendLit(program, state, force);
    // Only the low byte counts: 0x1FF gives 255. The reference is compared as an integer on
    // 0..255.
    int32_t alphaRef = static_cast<int32_t>(rs[D3DRS_ALPHAREF] & 0xFF);
    if (at[kFixedAlphaRef] >= 0 && (force || alphaRef != sent.alphaRef))
    {
        glUniform1i(at[kFixedAlphaRef], alphaRef);
        sent.alphaRef = alphaRef;
    }
    program.sentValid = true;
}

void CGlFixedFunction::SendFog(Program& program, const uint32_t* rs, bool force)
{
    // Start, end and density are render-state float bits; the fourth component is unused padding.
    float color[4], fog[4] = { BitsToFloat(rs[D3DRS_FOGSTART]), BitsToFloat(rs[D3DRS_FOGEND]),
                               BitsToFloat(rs[D3DRS_FOGDENSITY]), 0.0f };
    ColorToFloats(rs[D3DRS_FOGCOLOR], color);
    SendFloats(program.locations[kFixedFogColor], color, program.sent.fogColor, 4, force);
    SendFloats(program.locations[kFixedFog], fog, program.sent.fog, 4, force);
}

// Lighting with no lights: emissive plus the ambient light on the material's ambient colour.
void CGlFixedFunction::SendLit(Program& program, const DeviceState& state, bool force)
{
    const D3DMATERIAL9& m = state.material;
    float ambient[4];
    ColorToFloats(state.renderStates[D3DRS_AMBIENT], ambient);
    // Each colour channel is clamped only above, at 1. Emissive 0, ambient light 0x404040 and
    // material ambient 1 give about 0.251 per channel. Alpha comes from the material's diffuse.
    float lit[4] = { std::min(1.0f, m.Emissive.r + ambient[0] * m.Ambient.r),
                     std::min(1.0f, m.Emissive.g + ambient[1] * m.Ambient.g),
                     std::min(1.0f, m.Emissive.b + ambient[2] * m.Ambient.b), m.Diffuse.a };
    SendFloats(program.locations[kFixedLit], lit, program.sent.lit, 4, force);
}
