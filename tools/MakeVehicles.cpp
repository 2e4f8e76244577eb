// tools/MakeVehicles.cpp
//
// Makes the demo data tree's drivable vehicle models, each in two levels of
// detail: a car (four wheels, the front pair steering), a truck (six wheels)
// and a treaded tank (twelve road wheels under two treads, with a turret, a
// barrel and a muzzle-flash joint). Their physics values are in
// "data\VehicleDescriptions.xml", whose rows are tied to the entity types
// "Car", "Truck" and "Tank" by name; the wheels come from these models'
// "WHEEL_" joints, each placed by its second position key, and the first
// joint's second key gives the spawn height. Each model's first group is its
// chassis collision box, which stays clear of the wheels. Run at build time:
//
//     MakeVehicles <source root> <game root>
//
// which writes "<game root>/data/models/{car,truck,tank}_LOD{0,1}.ms3d".
// Every file is written whole or not at all; the exit code is 0 only when
// every model was written.
#include "models/MS3DWriter.h"
#include "platform/system/Paths.h"

#include <cstdio>
#include <string>

namespace
{
    const float kBodyColour[4] = { 0.6f, 0.6f, 0.65f, 1.0f };
    const float kWheelColour[4] = { 0.1f, 0.1f, 0.1f, 1.0f };

    struct Box3
    {
        float x0, y0, z0, x1, y1, z1;
    };

    void AddBox(MS3DFileData* file, const char* group, const Box3& box, int material, int joint)
    {
        const float minimum[3] = { box.x0, box.y0, box.z0 };
        const float maximum[3] = { box.x1, box.y1, box.z1 };
        CMS3DWriter::AddBox(file, group, minimum, maximum, material, joint);
    }

    // A joint that stands still: two position keys at its place.
    int AddPlacedJoint(MS3DFileData* file, const char* name, const char* parent, float x, float y, float z)
    {
        const float position[3] = { x, y, z };
        const int joint = CMS3DWriter::AddJoint(file, name, parent, position);
        MS3DJointRecord& record = file->joints[static_cast<size_t>(joint)];
        CMS3DWriter::AddKey(&record, false, 0.0f, x, y, z);
        CMS3DWriter::AddKey(&record, false, 1.0f, x, y, z);
        return joint;
    }

    struct WheelPlace
    {
        const char* name;
        float       x;
        float       z;
    };

    // The chassis box first (the collision group), then the body and wheels.
    MS3DFileData MakeVehicle(const Box3& body, float spawnHeight, const WheelPlace* wheels, int wheelCount,
                             float wheelRadius, float wheelWidth)
    {
        MS3DFileData file;
        const int paint = CMS3DWriter::AddMaterial(&file, "paint", "vehicle_c.tga", kBodyColour);
        const int rubber = CMS3DWriter::AddMaterial(&file, "rubber", "vehicle_c.tga", kWheelColour);
        const int root = AddPlacedJoint(&file, "BODY", "", 0.0f, spawnHeight, 0.0f);
        AddBox(&file, "*collision", body, -1, root);
        AddBox(&file, "body", body, paint, root);
        for (int w = 0; w < wheelCount; ++w)
        {
            const WheelPlace& place = wheels[w];
            const int joint = AddPlacedJoint(&file, place.name, "BODY", place.x, wheelRadius, place.z);
            const Box3 tyre = { place.x - wheelWidth * 0.5f, 0.0f, place.z - wheelRadius,
                                place.x + wheelWidth * 0.5f, wheelRadius * 2.0f, place.z + wheelRadius };
            AddBox(&file, place.name, tyre, rubber, joint);
        }
        return file;
    }

    MS3DFileData MakeCar()
    {
        const WheelPlace wheels[] = {
            { "WHEEL_LEFT_STEER 0", 36.0f, 55.0f }, { "WHEEL_RIGHT_STEER 0", -36.0f, 55.0f },
            { "WHEEL_LEFT 1", 36.0f, -55.0f },      { "WHEEL_RIGHT 1", -36.0f, -55.0f },
        };
        return MakeVehicle({ -40.0f, 20.0f, -85.0f, 40.0f, 55.0f, 85.0f }, 14.0f, wheels, 4, 14.0f, 10.0f);
    }

    MS3DFileData MakeTruck()
    {
        const WheelPlace wheels[] = {
            { "WHEEL_LEFT_STEER 0", 46.0f, 90.0f }, { "WHEEL_RIGHT_STEER 0", -46.0f, 90.0f },
            { "WHEEL_LEFT 1", 46.0f, -50.0f },      { "WHEEL_RIGHT 1", -46.0f, -50.0f },
            { "WHEEL_LEFT 1", 46.0f, -90.0f },      { "WHEEL_RIGHT 1", -46.0f, -90.0f },
        };
        return MakeVehicle({ -50.0f, 28.0f, -130.0f, 50.0f, 105.0f, 130.0f }, 20.0f, wheels, 6, 20.0f, 14.0f);
    }

    MS3DFileData MakeTank()
    {
        WheelPlace wheels[12];
        static char names[12][32];
        for (int w = 0; w < 12; ++w)
        {
            const bool left = w % 2 == 0;
            snprintf(names[w], sizeof(names[w]), "WHEEL_%s %d", left ? "LEFT" : "RIGHT", w < 6 ? 0 : 1);
            wheels[w] = { names[w], left ? 50.0f : -50.0f, 90.0f - 36.0f * static_cast<float>(w / 2) };
        }
        MS3DFileData file = MakeVehicle({ -60.0f, 22.0f, -110.0f, 60.0f, 60.0f, 110.0f }, 12.0f, wheels, 12, 12.0f,
                                        16.0f);
        const int paint = 0;
        const int treadLeft = AddPlacedJoint(&file, "TREAD_LEFT", "BODY", 50.0f, 12.0f, 0.0f);
        AddBox(&file, "tread_left", { 40.0f, 0.0f, -115.0f, 62.0f, 26.0f, 115.0f }, paint, treadLeft);
        const int treadRight = AddPlacedJoint(&file, "TREAD_RIGHT", "BODY", -50.0f, 12.0f, 0.0f);
        AddBox(&file, "tread_right", { -62.0f, 0.0f, -115.0f, -40.0f, 26.0f, 115.0f }, paint, treadRight);
        const int turret = AddPlacedJoint(&file, "TURRET", "BODY", 0.0f, 60.0f, 0.0f);
        AddBox(&file, "turret", { -35.0f, 60.0f, -40.0f, 35.0f, 85.0f, 40.0f }, paint, turret);
        const int barrel = AddPlacedJoint(&file, "barrel", "TURRET", 0.0f, 72.0f, 40.0f);
        AddBox(&file, "barrel", { -4.0f, 68.0f, 40.0f, 4.0f, 76.0f, 150.0f }, paint, barrel);
        AddPlacedJoint(&file, "muzzle_flash", "barrel", 0.0f, 72.0f, 150.0f);
        return file;
    }

    bool Write(const char* stem, const MS3DFileData& file)
    {
        bool ok = true;
        for (int lod = 0; lod < 2; ++lod)
        {
            const std::string path = std::string("data\\models\\") + stem + "_LOD" + std::to_string(lod) + ".ms3d";
            if (!CMS3DWriter::WriteFile(path.c_str(), file))
            {
                fprintf(stderr, "MakeVehicles: cannot write %s\n", path.c_str());
                ok = false;
            }
        }
        return ok;
    }
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeVehicles <source root> <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    if (!sys::CreateDirectories("data\\models"))
    {
        fprintf(stderr, "MakeVehicles: cannot create the models folder\n");
        return 1;
    }
    bool ok = true;
    ok &= Write("car", MakeCar());
    ok &= Write("truck", MakeTruck());
    ok &= Write("tank", MakeTank());
    return ok ? 0 : 1;
}
