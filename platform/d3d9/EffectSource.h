// platform/d3d9/EffectSource.h
//
// Turns one pass of a parsed effect into the GLSL of its two stages.
//
// Each stage begins with "#version 330 core", the caller's macros, the
// uniforms of every non-texture parameter (a dotted name becomes an
// underscore: "light.dir" is `light_dir`), a sampler uniform for every
// sampler, and the shared glsl blocks; then the stage's own block, with
// #line directives so that the compiler's line numbers are the file's
// ("<source>:<line>", source 0 the effect, then its includes).
//
// The vertex stage also receives the vertex attributes at the locations the
// renderer feeds (a_Position, a_Color0, a_Color1, a_Normal, a_TexCoord0..7,
// a_BlendWeight, a_BlendIndices, a_Tangent, a_Binormal, all vec4), and its
// main is wrapped: after the author's main writes gl_Position in the game's
// convention, the layer flips y for its top-row-first targets, applies the
// half-pixel rule and, where the driver lacks clip control, maps depth 0..1
// to GL's -1..1. A pass without a vertex stage gets the built-in one, which
// hands fx_Color0, fx_Color1 and fx_TexCoord0..3 to the fragment stage.
#pragma once

#include "platform/d3d9/EffectParser.h"

struct D3DXMACRO;

// The GLSL name of a parameter.
std::string EffectUniformName(const std::string& parameter);

void BuildEffectSources(const EffectDesc& desc, const EffectPassDesc& pass, const D3DXMACRO* defines,
                        std::string* vertexSource, std::string* fragmentSource);

// True when `code` names `identifier` as a whole word.
bool CodeMentions(const std::string& code, const std::string& identifier);
