// platform/d3d9/GlFixedFunction.h
//
// The fixed-function pipeline of the gl backend as one built-in GLSL program:
// world, view and projection transforms (or pre-transformed XYZRHW
// positions), lighting with no lights (emissive plus ambient, as the original
// pipeline computes when nothing is lit), the texture stages with their
// colour and alpha operations (SELECTARG, MODULATE 1x/2x/4x, ADD, ADDSIGNED,
// SUBTRACT; arguments DIFFUSE, CURRENT, TEXTURE, TFACTOR, SPECULAR with
// COMPLEMENT and ALPHAREPLICATE), specular add, fog (linear, exp, exp2) and
// the alpha test, then sRGB write. A stage with no 2D texture reads opaque white. The same
// colour goes to every bound target.
//
// Every setting lives in one uniform block, rebuilt from the device state
// before each draw and sent only when it differs from the last one, each time
// to a new place in a ring of blocks so the driver never waits on a draw that
// still reads the previous one.
#pragma once

#include "platform/d3d9/Renderer9.h"

#include <epoxy/gl.h>

#include <string>

const int kFixedStages = 4;    // texture stages the program combines

// GLSL helpers shared with the effect programs. With `errors` the compiler's
// and linker's text goes there instead of the log.
GLuint CompileGlProgram(const char* vertexSource, const char* fragmentSource, const char* name,
                        std::string* errors = nullptr);

class CGlFixedFunction
{
public:
    ~CGlFixedFunction();
    bool Build(bool clipControl);
    // Binds the program and brings its settings up to date for this draw.
    void Prepare(const DeviceState& state, bool pretransformed, bool vertexColor, bool texture2D[kFixedStages]);

private:
    // std140 layout: every member a whole vec4 or mat4.
    struct Block
    {
        float   worldViewProj[16];
        float   worldView[16];
        float   viewport[4];        // x, y, width, height
        float   textureFactor[4];
        float   fogColor[4];
        float   fog[4];             // start, end, density, mode
        float   lit[4];             // unlit colour when lighting is on; alpha the material's
        int32_t flags[4];           // pretransformed, alpha function, alpha reference, depth remap
        int32_t flags2[4];          // lighting, specular, fog, vertex colour
        int32_t colorStage[kFixedStages][4];   // operation, argument 1, argument 2, textured
        int32_t alphaStage[kFixedStages][4];   // operation, argument 1, argument 2, texture coordinate set
        int32_t flags3[4];          // sRGB write, unused
    };

    void Fill(const DeviceState& state, bool pretransformed, bool vertexColor, bool texture2D[kFixedStages]);

    static const GLintptr kRingBytes = 256 * 1024;

    GLuint m_Program = 0;
    GLuint m_Buffer = 0;        // a ring of blocks, one per change
    GLintptr m_Stride = 0;      // a block rounded up to the binding alignment
    GLintptr m_Head = 0;
    bool   m_RemapDepth = false;
    Block  m_Block{};
    Block  m_Sent{};
    bool   m_SentValid = false;
};
