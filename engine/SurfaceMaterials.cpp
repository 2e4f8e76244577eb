/*
 * Maps a material number to its constant name by table lookup, giving the shared unknown name for
 * numbers past the table or at null slots.
 */
#include "engine/SurfaceMaterials.h"

namespace
{
    const char* const kUnknownMaterial = "_UNKNOWN_";

    // Indexed by material number; numbers without a name are null.
    const char* const kMaterialNames[] = {
        "Dirt", "Flesh", "Wood", "Metal", "Water", "Concrete", "Shield", nullptr, nullptr, "Paper", "Rock",
    };
    const unsigned kNumMaterialNames = sizeof(kMaterialNames) / sizeof(kMaterialNames[0]);
}

const char* GetSurfaceMaterialName(unsigned number)
{
    return number < kNumMaterialNames && kMaterialNames[number] ? kMaterialNames[number] : kUnknownMaterial;
}
