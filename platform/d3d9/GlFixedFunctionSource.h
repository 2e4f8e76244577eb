// platform/d3d9/GlFixedFunctionSource.h
//
// The GLSL of one fixed-function combination. The device state that decides
// what the pipeline computes (pre-transformed positions or not, lighting,
// specular add, the fog formula, the alpha test's comparison, sRGB write, and
// each live texture stage's operations, arguments and coordinate set) is
// packed into a key; the source made from a key holds only the work that
// combination does, written out as straight-line code. Stages after the first
// disabled one, fog when it is off, lighting when it is off, textures no
// argument reads: none of these appear in the program at all.
//
// What changes from draw to draw without changing the program's shape
// (transforms, viewport, texture factor, fog colour and range, the lit
// colour, the alpha reference) is left to uniforms, named in kFixedUniformNames.
//
// Two states that compute the same thing give the same key: an argument an
// operation does not read, or a stage after the last live one, is cleared.
#pragma once

#include "platform/d3d9/Renderer9.h"

#include <string>

const int kFixedStages = 4;    // texture stages the program combines

// Every field a byte, no padding, so keys compare as memory.
struct FixedStageKey
{
    uint8_t colorOp;           // D3DTOP_*
    uint8_t colorArg1;         // D3DTA_* with its modifier bits; 0 when unread
    uint8_t colorArg2;
    uint8_t alphaOp;           // D3DTOP_DISABLE keeps the incoming alpha
    uint8_t alphaArg1;
    uint8_t alphaArg2;
    uint8_t texCoord;          // coordinate set 0..3
    uint8_t textured;          // a 2D texture is bound (otherwise the texel is opaque white)
};

struct FixedProgramKey
{
    uint8_t       pretransformed;    // XYZRHW positions
    uint8_t       lit;               // lighting on (never with pre-transformed positions)
    uint8_t       vertexAlpha;       // lit, with the diffuse alpha taken from the vertices
    uint8_t       specular;          // specular colour added after the stages
    uint8_t       fogMode;           // 0 off, else D3DFOG_EXP, D3DFOG_EXP2 or D3DFOG_LINEAR
    uint8_t       alphaFunc;         // D3DCMP_*; D3DCMP_ALWAYS without the alpha test
    uint8_t       srgbWrite;
    uint8_t       stages;            // live stages, 0..kFixedStages
    FixedStageKey stage[kFixedStages];
};

// The key of the given device state for a draw whose vertices are
// pre-transformed or not, carry a diffuse colour or not, and whose stages
// have a 2D texture bound or not.
FixedProgramKey MakeFixedProgramKey(const DeviceState& state, bool pretransformed, bool vertexColor,
                                    const bool texture2D[kFixedStages]);

// The two stages' sources of a key. `remapDepth` moves clip depth from 0..1
// to GL's -1..1 where the driver cannot change its clip convention.
void MakeFixedProgramSource(const FixedProgramKey& key, bool remapDepth, std::string* vertex,
                            std::string* fragment);

// The uniforms a fixed-function program may declare; a program lacks those
// its combination does not use.
enum EFixedUniform
{
    kFixedWorldViewProj,     // mat4
    kFixedWorldView,         // mat4, for fog distance
    kFixedViewport,          // vec4: x, y, width, height
    kFixedTextureFactor,     // vec4
    kFixedFogColor,          // vec4
    kFixedFog,               // vec4: start, end, density, unused
    kFixedLit,               // vec4: the unlit colour when lighting is on; alpha the material's
    kFixedAlphaRef,          // int 0..255
    kFixedUniformCount
};
extern const char* const kFixedUniformNames[kFixedUniformCount];
