// tools/MakeRobots.cpp
//
// Makes the robot renderer's part model that the demo data tree needs: the
// city behind the main menu, "data\models\MainMenuCity_LOD0.ms3d", a small
// block of streets and towers on a square of ground inside a sky shell whose
// material is named "MainMenuSkyDome" (the renderer draws materials with
// "MainMenuSky" in their name as glowing sky), with the three maps of every
// material ("<texture>_c.tga", "_n.tga", "_s.tga"). The main-menu camera
// circles the origin about 10 units out at eye height 5, so the towers stand
// within that circle. Run at build time:
//
//     MakeRobots [<source root>] <game root>
//
// Every file is written whole or not at all; the exit code is 0 only when
// every file was written.
#include "models/MS3DWriter.h"
#include "platform/system/Paths.h"
#include "tools/fixtures/EntityTextures.h"

#include <cstdio>

namespace
{
    struct Material
    {
        const char*  name;
        const char*  texture;
        kit::Colour  colour;
    };

    const Material kMaterials[] = {
        { "MainMenuCityGround", "mainmenu_ground", { 70, 74, 78 } },
        { "MainMenuCityTowers", "mainmenu_towers", { 150, 156, 168 } },
        { "MainMenuCityRoofs", "mainmenu_roofs", { 120, 70, 52 } },
        { "MainMenuSkyDome", "mainmenu_sky", { 60, 90, 140 } },
    };

    // x, z of a tower's centre, its half width and its height.
    const float kTowers[][4] = {
        { -4.0f, -3.0f, 1.2f, 7.5f }, { 3.5f, -4.0f, 1.0f, 5.0f }, { 4.5f, 3.0f, 1.4f, 9.0f },
        { -3.0f, 4.5f, 0.9f, 4.0f },  { 0.0f, -6.5f, 1.1f, 6.0f }, { -6.5f, 1.0f, 1.0f, 3.5f },
        { 6.5f, -0.5f, 0.8f, 4.5f },  { 1.0f, 6.5f, 1.2f, 8.0f },
    };

    MS3DFileData MainMenuCity()
    {
        MS3DFileData file;
        int materials[4];
        for (int i = 0; i < 4; ++i)
        {
            const float diffuse[4] = { kMaterials[i].colour.r / 255.0f, kMaterials[i].colour.g / 255.0f,
                                       kMaterials[i].colour.b / 255.0f, 1.0f };
            materials[i] = CMS3DWriter::AddMaterial(&file, kMaterials[i].name, kMaterials[i].texture, diffuse);
        }
        const float groundMin[3] = { -30.0f, -0.5f, -30.0f }, groundMax[3] = { 30.0f, 0.0f, 30.0f };
        CMS3DWriter::AddBox(&file, "ground", groundMin, groundMax, materials[0], -1);
        int n = 0;
        for (const float* tower : kTowers)
        {
            char name[16];
            snprintf(name, sizeof name, "tower%d", n);
            const float minimum[3] = { tower[0] - tower[2], 0.0f, tower[1] - tower[2] };
            const float maximum[3] = { tower[0] + tower[2], tower[3], tower[1] + tower[2] };
            CMS3DWriter::AddBox(&file, name, minimum, maximum, materials[1], -1);
            snprintf(name, sizeof name, "roof%d", n++);
            const float roofMin[3] = { tower[0] - tower[2] * 0.8f, tower[3], tower[1] - tower[2] * 0.8f };
            const float roofMax[3] = { tower[0] + tower[2] * 0.8f, tower[3] + 0.4f, tower[1] + tower[2] * 0.8f };
            CMS3DWriter::AddBox(&file, name, roofMin, roofMax, materials[2], -1);
        }
        const float centre[3] = { 0.0f, 0.0f, 0.0f };
        CMS3DWriter::AddSphere(&file, "sky", centre, 80.0f, 8, 16, true, materials[3], -1);
        return file;
    }
}

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        fprintf(stderr, "usage: MakeRobots [<source root>] <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[argc - 1]);
    if (!sys::CreateDirectories("data\\models"))
    {
        fprintf(stderr, "MakeRobots: unable to make the models folder\n");
        return 1;
    }
    bool ok = true;
    if (!CMS3DWriter::WriteFile("data\\models\\MainMenuCity_LOD0.ms3d", MainMenuCity()))
    {
        fprintf(stderr, "MakeRobots: unable to write data\\models\\MainMenuCity_LOD0.ms3d\n");
        ok = false;
    }
    for (const Material& material : kMaterials)
        ok &= WriteGroupTextures(material.texture, material.colour);
    return ok ? 0 : 1;
}
