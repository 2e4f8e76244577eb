// tools/MakeBuildings.cpp
//
// Makes the models of the city's fabric: the buildings that the procedural
// city places in its lots (tools/fixtures/CityBuildingModels.h) and the road,
// sidewalk and fence pieces that the road and ground meshes are laid from
// (tools/fixtures/RoadPieceModels.h): for every stem
// "data\models\<stem>_LOD0.ms3d" and "..._LOD1.ms3d", and the maps that
// colour them. Run at build time:
//
//     MakeBuildings <source root> <game root>
//
// which writes under "<game root>/data". The exit code is 0 only when every
// file was written.
#include "platform/system/Paths.h"
#include "tools/fixtures/CityBuildingModels.h"
#include "tools/fixtures/RoadPieceModels.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeBuildings <source root> <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    const bool buildings = citybuildings::WriteAll();
    const bool pieces = roadpieces::WriteAll();
    if (!buildings || !pieces)
        return 1;
    printf("MakeBuildings: %d building models and %d road pieces written\n",
           static_cast<int>(citybuildings::Stems().size()), static_cast<int>(roadpieces::Pieces().size()));
    return 0;
}
