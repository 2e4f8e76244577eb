// tools/MakeModels.cpp
//
// Makes the demo data tree's MilkShape 3D models that are not entity types of
// their own: the engine's fixed models (reference box and sphere, sky dome,
// background mesh, sprite) and the soldier with his animation set: the
// skinned body "soldier_LOD0/1.ms3d", one "SoldierAnim_<action>.ms3d" for
// every action of the character animation table and the bind-pose dummy
// (tools/fixtures/HumanModel.h tells how the body and its motions are made).
// The entity set's other models are made by MakeEntities, the drivable
// vehicles by MakeVehicles. Run at build time:
//
//     MakeModels [<source root>] <game root>
//
// which writes "<game root>/data/models/*.ms3d" and the soldier's maps under
// "<game root>/data/textures". Every file is written whole or not at all; the
// exit code is 0 only when every file was written.
#include "models/MS3DWriter.h"
#include "platform/system/Paths.h"
#include "tools/fixtures/HumanModel.h"

#include <cmath>
#include <cstdio>
#include <string>


namespace
{
    const float kGrey[4] = { 0.7f, 0.7f, 0.7f, 1.0f };
    const float kOrigin[3] = { 0.0f, 0.0f, 0.0f };

    MS3DFileData ReferenceBox()
    {
        MS3DFileData file;
        int material = CMS3DWriter::AddMaterial(&file, "reference", "reference_texture.tga", kGrey);
        const float minimum[3] = { -0.5f, -0.5f, -0.5f }, maximum[3] = { 0.5f, 0.5f, 0.5f };
        CMS3DWriter::AddBox(&file, "box", minimum, maximum, material, -1);
        return file;
    }

    MS3DFileData Sphere(const char* texture, float radius, bool inward, int groups)
    {
        MS3DFileData file;
        int material = CMS3DWriter::AddMaterial(&file, "sky", texture, kGrey);
        // The sky draws several groups of the dome by number; each is a shell.
        for (int g = 0; g < groups; ++g)
        {
            char name[16];
            snprintf(name, sizeof(name), "layer%d", g);
            CMS3DWriter::AddSphere(&file, name, kOrigin, radius * (1.0f - 0.01f * g), 8, 12, inward, material, -1);
        }
        return file;
    }

    // The sky dome's groups are shells, but the world border (group 7),
    // drawn opaque over the sky while the player plays, is the land below
    // the horizon only: as a whole shell it would hide the sky and its sun.
    MS3DFileData SkyDome()
    {
        const int kGroups = 11, kWorldBorder = 7;
        const float kRadius = 1000.0f, kHalf = 3.14159265f * 0.5f;
        MS3DFileData file;
        int material = CMS3DWriter::AddMaterial(&file, "sky", "sky.tga", kGrey);
        for (int g = 0; g < kGroups; ++g)
        {
            char name[16];
            snprintf(name, sizeof(name), "layer%d", g);
            const float radius = kRadius * (1.0f - 0.01f * g);
            if (g == kWorldBorder)
                CMS3DWriter::AddSphereBand(&file, name, kOrigin, radius, kHalf, 2.0f * kHalf, 4, 24, true, material,
                                           -1);
            else
                CMS3DWriter::AddSphere(&file, name, kOrigin, radius, 8, 12, true, material, -1);
        }
        return file;
    }

    MS3DFileData Quad(const char* group, float size)
    {
        MS3DFileData file;
        int material = CMS3DWriter::AddMaterial(&file, group, "", kGrey);
        CMS3DWriter::AddQuad(&file, group, -size, -size, size, size, 0.0f, material, -1);
        return file;
    }

    bool Write(const char* name, const MS3DFileData& file)
    {
        std::string path = std::string("data\\models\\") + name;
        if (CMS3DWriter::WriteFile(path.c_str(), file))
            return true;
        fprintf(stderr, "MakeModels: unable to write %s\n", path.c_str());
        return false;
    }
}

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        fprintf(stderr, "usage: MakeModels [<source root>] <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[argc - 1]);
    if (!sys::CreateDirectories("data\\models"))
    {
        fprintf(stderr, "MakeModels: unable to make the models folder\n");
        return 1;
    }
    bool ok = true;
    ok &= Write("referencebox.ms3d", ReferenceBox());
    ok &= Write("referencesphere.ms3d", Sphere("reference_texture.tga", 1.0f, false, 1));
    ok &= Write("skydome.ms3d", SkyDome());
    ok &= Write("backgroundmesh.ms3d", Sphere("background.tga", 900.0f, true, 1));
    ok &= Write("sprite.ms3d", Quad("sprite", 0.5f));
    ok &= human::WriteSoldierModels();
    return ok ? 0 : 1;
}
