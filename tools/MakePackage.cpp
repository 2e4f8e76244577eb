// Packs the finished demo tree's core assets (textures, models, shaders,
// scripts) into "Pack001.pkg", exactly as the console's generate_package
// does, so that the archive the game falls back on matches the tree.
//
// Usage: MakePackage <source root> <game root>
#include "engine/Package.h"
#include "platform/system/Paths.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakePackage <source root> <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    CPackage package;
    if (!package.Generate())
    {
        fprintf(stderr, "MakePackage: the archive could not be written\n");
        return 1;
    }
    return 0;
}
