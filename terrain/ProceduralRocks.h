// terrain/ProceduralRocks.h
//
// Procedural rocks grown as a set of cubes by a small L-system: a gene pool of
// rule numbers, five random rules that say which rule each of a cube's eight
// octants follows, and a recursive evolution that subdivides a starting cube
// to a fixed depth. The editor's rock tool and the console command `rocktool`
// regenerate the rock. The settings are shared with the editor's rock tool
// window. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct RockSettings
{
    float   rockSize        = 50.0f;
    int32_t evolutionDepth  = 3;
    float   centerX         = -100.0f;
    float   centerZ         = 0.0f;     // the centre's height is always 1523.5
    float   debugEntitySize = 0.05f;
    float   cubeLift        = 0.5f;
    float   noiseDisplacement = 0.45f;
};

struct RockCube
{
    int32_t rule;
    float   x;
    float   y;
    float   z;
    float   size;
};

extern RockSettings          g_RockSettings;
extern std::vector<RockCube> g_RockCubes;

// Resets the rock transform, fills the gene pool and draws the rules.
void PopulateLSystemGenePool();

// Grows one rock from a random rule.
void GenerateProceduralRock();
