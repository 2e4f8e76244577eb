#include "engine/SurfaceMaterials.h"

namespace
{
    const int kMaterialNameLength = 32;
    char      s_MaterialName[kMaterialNameLength];   // the one shared result
}

const char* GetSurfaceMaterialName(unsigned number)
{
    (void)number;
    return s_MaterialName;
}
