// tools/MakeVehicles.cpp
//
// Makes the demo data tree's drivable vehicle models, each in two levels of
// detail: a car (four wheels, the front pair steering), a truck (six wheels)
// and a treaded tank (twelve road wheels between two track belts, with a
// turret, a barrel and a muzzle-flash joint), each with the maps that colour
// it. Their physics values are in "data\VehicleDescriptions.xml", whose rows
// are tied to the entity types "Car", "Truck" and "Tank" by name; the wheels
// come from these models' "WHEEL_" joints, each placed by its second position
// key, and the first joint's second key gives the spawn height. Each model's
// first group is its chassis collision box, which stays clear of the wheels.
// tools/fixtures/VehicleModels.h tells how the vehicles are built and keyed.
// Run at build time:
//
//     MakeVehicles <source root> <game root>
//
// which writes "<game root>/data/models/{car,truck,tank}_LOD{0,1}.ms3d" and
// their maps under "<game root>/data/textures". Every file is written whole
// or not at all; the exit code is 0 only when every file was written.
#include "platform/system/Paths.h"
#include "tools/fixtures/VehicleModels.h"

#include <cstdio>


int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeVehicles <source root> <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    return vehicles::WriteVehicleModels() ? 0 : 1;
}
