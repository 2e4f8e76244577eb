// tools/MakeBuildings.cpp
//
// Makes the models of the buildings that the procedural city places in its
// lots (tools/fixtures/CityBuildingModels.h): for every building stem
// "data\models\<stem>_LOD0.ms3d" and "..._LOD1.ms3d", and the maps that
// colour them. Run at build time:
//
//     MakeBuildings <source root> <game root>
//
// which writes under "<game root>/data". The exit code is 0 only when every
// file was written.
#include "platform/system/Paths.h"
#include "tools/fixtures/CityBuildingModels.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeBuildings <source root> <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    if (!citybuildings::WriteAll())
        return 1;
    printf("MakeBuildings: %d building models written\n", static_cast<int>(citybuildings::Stems().size()));
    return 0;
}
