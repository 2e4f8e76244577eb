// tools/MakeEntities.cpp
//
// Makes the demo data tree's entity set: the entity description file
// "data\EntityDescriptions.xml" with one type at every number the game's
// rules use, the models of those types in two levels of detail and the maps
// that colour them, and the maps the team skins switch to
// (tools/fixtures/EntitySet.h tells what stands at which number). The
// soldier and the car, truck and tank that the description file names are
// made by MakeModels and MakeVehicles. Run at build time:
//
//     MakeEntities <source root> <game root>
//
// which writes under "<game root>/data". Every file is written whole or not
// at all; the exit code is 0 only when every file was written.
#include "platform/system/Paths.h"
#include "tools/fixtures/EntitySet.h"

#include <cstdio>


int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeEntities <source root> <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    return WriteEntitySet() ? 0 : 1;
}
