// platform/d3d9/EffectParser.h
//
// Reads the text of an effect file into its description: parameters with
// their types, semantics and first values, samplers with their stages and
// states, the GLSL blocks (shared, vertex, fragment) with the line where
// each starts, and the techniques with their passes and render states. The
// format is documented for effect authors in data/shaders/README.txt.
//
// The parser checks the structure only (every name known, every value in
// range, every block closed); the GLSL inside the blocks is the compiler's
// business. `#include "name"` pulls in another file through the loader the
// caller gives; a name is one plain file name (no folders), and includes nest
// at most kMaxEffectIncludeDepth deep.
//
// Errors come back as text, one line per fault: "file(line): message".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

const int kMaxEffectIncludeDepth = 4;
const int kMaxEffectSamplerStages = 16;
const uint32_t kMaxEffectArray = 4096;

enum class EEffectParamType : uint8_t { kFloat, kInt, kBool, kMatrix, kTexture };

struct EffectParamDesc
{
    std::string           name;
    std::string           semantic;
    EEffectParamType      type = EEffectParamType::kFloat;
    uint32_t              columns = 1;     // 1..4; 16 for a matrix; 0 for a texture
    uint32_t              count = 1;       // array elements
    bool                  array = false;   // declared with [n]
    std::vector<uint32_t> initial;         // words, as many as given
};

struct EffectSamplerDesc
{
    std::string name;
    bool        cube = false;
    int         stage = -1;                // -1 until assigned
    std::string texture;                   // texture parameter; empty when the game sets the stage
    std::vector<std::pair<uint32_t, uint32_t>> states;   // D3DSAMPLERSTATETYPE, value
};

struct EffectCodeDesc
{
    std::string name;                      // empty for shared blocks
    std::string code;
    int         source = 0;                // file number (0 the effect itself, then includes in order)
    int         line = 1;                  // line of the block's first code line
};

struct EffectPassDesc
{
    std::string name;
    std::string vertex;                    // stage names; vertex may be empty
    std::string fragment;
    std::vector<std::pair<uint32_t, uint32_t>> renderStates;   // D3DRENDERSTATETYPE, value
};

struct EffectTechniqueDesc
{
    std::string                 name;
    std::vector<EffectPassDesc> passes;
};

struct EffectDesc
{
    std::vector<std::string>         files;     // source numbers to names
    std::vector<EffectParamDesc>     params;
    std::vector<EffectSamplerDesc>   samplers;
    std::vector<EffectCodeDesc>      shared;
    std::vector<EffectCodeDesc>      vertexStages;
    std::vector<EffectCodeDesc>      fragmentStages;
    std::vector<EffectTechniqueDesc> techniques;
};

// Fetches the text of an included file; false when it does not exist.
typedef std::function<bool(const std::string& name, std::string* text)> EffectIncludeLoader;

// True when the text is a well-formed effect; otherwise false with the faults in `errors`.
bool ParseEffect(const std::string& text, const std::string& fileName, const EffectIncludeLoader& loader,
                 EffectDesc* desc, std::string* errors);
