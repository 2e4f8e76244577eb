// platform/d3d9/GlFixedFunction.h
//
// The fixed-function pipeline of the gl backend: world, view and projection
// transforms (or pre-transformed XYZRHW positions), lighting with no lights
// (emissive plus ambient, as the original pipeline computes when nothing is
// lit), the texture stages with their colour and alpha operations (SELECTARG,
// MODULATE 1x/2x/4x, ADD, ADDSIGNED, SUBTRACT; arguments DIFFUSE, CURRENT,
// TEXTURE, TFACTOR, SPECULAR with COMPLEMENT and ALPHAREPLICATE), specular
// add, fog (linear, exp, exp2) and the alpha test, then sRGB write. A stage
// with no 2D texture reads opaque white. The same colour goes to every bound
// target.
//
// Each combination of the states that shape that work has a GLSL program of
// its own, holding only the work the combination does
// (GlFixedFunctionSource.h): a draw pays for no stage, fog or lighting it does
// not use. Programs are made at the first draw that needs them and kept in a
// table of kMaxFixedPrograms, the least recently used going when it is full;
// the draw before is compared first, so a run of draws in one combination
// looks nothing up. Each program keeps the uniform values it last received,
// and a draw sends only those that differ.
//
// Threads: the context's thread only, like the renderer that owns it.
#pragma once

#include "platform/d3d9/GlFixedFunctionSource.h"
#include "platform/d3d9/Renderer9.h"

#include <epoxy/gl.h>

#include <string>

const int kMaxFixedPrograms = 32;    // combinations kept at once

// GLSL helpers shared with the effect programs. With `errors` the compiler's
// and linker's text goes there instead of the log.
GLuint CompileGlProgram(const char* vertexSource, const char* fragmentSource, const char* name,
                        std::string* errors = nullptr);

class CGlFixedFunction
{
public:
    ~CGlFixedFunction();
    // The programs went with a context that can no longer be reached: forget
    // them without deleting.
    void Abandon() { m_Count = 0; }
    // Makes the program of the device's initial states, so a driver that
    // cannot take the generated GLSL is found at start.
    bool Build(bool clipControl, GLuint* boundProgram);
    // Makes current this draw's program (`boundProgram` mirrors the context's
    // current program) and brings its uniforms up to date. False, logged,
    // when the program cannot be made; the draw is then skipped.
    bool Prepare(const DeviceState& state, bool pretransformed, bool vertexColor,
                 const bool texture2D[kFixedStages], GLuint* boundProgram);

private:
    // What a program last received, field by field in the order of EFixedUniform.
    struct Values
    {
        float   worldViewProj[16];
        float   worldView[16];
        float   viewport[4];
        float   textureFactor[4];
        float   fogColor[4];
        float   fog[4];
        float   lit[4];
        int32_t alphaRef;
    };
    struct Program
    {
        FixedProgramKey key;
        GLuint          name;
        GLint           locations[kFixedUniformCount];
        Values          sent;
        bool            sentValid;
        uint64_t        lastUse;
    };

    Program* Find(const FixedProgramKey& key);
    Program* Make(const FixedProgramKey& key, GLuint* boundProgram);
    int      FreeSlot(GLuint* boundProgram);
    void     Send(Program& program, const DeviceState& state);
    void     SendFog(Program& program, const uint32_t* rs, bool force);
    void     SendLit(Program& program, const DeviceState& state, bool force);

    Program  m_Programs[kMaxFixedPrograms] = {};
    int      m_Count = 0;
    Program* m_pLast = nullptr;      // the previous draw's program
    uint64_t m_Clock = 0;            // counts draws, for least-recent use
    bool     m_RemapDepth = false;
};
