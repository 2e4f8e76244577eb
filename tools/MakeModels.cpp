// tools/MakeModels.cpp
//
// Makes the demo data tree's MilkShape 3D models: the engine's fixed models
// (reference box and sphere, sky dome, background mesh, sprite) and a small
// set of entity models in two levels of detail: a crate with a collision
// group, a building with a keyframed door joint, a wheeled vehicle with
// wheel, turret and barrel joints, a 36-joint human with a short walk, and a
// fence. Run at build time:
//
//     MakeModels <data root>
//
// which writes "<data root>/data/models/*.ms3d". Every file is written whole
// or not at all; the exit code is 0 only when every model was written.
#include "models/MS3DWriter.h"
#include "platform/system/Paths.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
    const float kGrey[4] = { 0.7f, 0.7f, 0.7f, 1.0f };
    const float kOrigin[3] = { 0.0f, 0.0f, 0.0f };

    struct Joint
    {
        const char* name;
        const char* parent;
        float       position[3];
    };

    // A biped of 36 joints: the root, the spine and head, two arms with
    // fingers, two legs with toes.
    const Joint kHumanJoints[] = {
        { "Bip01", "", { 0, 40, 0 } },
        { "Bip01 Pelvis", "Bip01", { 0, 0, 0 } },
        { "Bip01 Spine", "Bip01 Pelvis", { 0, 4, 0 } },
        { "Bip01 Spine1", "Bip01 Spine", { 0, 6, 0 } },
        { "Bip01 Spine2", "Bip01 Spine1", { 0, 6, 0 } },
        { "Bip01 Neck", "Bip01 Spine2", { 0, 8, 0 } },
        { "Bip01 Head", "Bip01 Neck", { 0, 3, 0 } },
        { "Bip01 HeadNub", "Bip01 Head", { 0, 8, 0 } },
        { "Bip01 L Clavicle", "Bip01 Neck", { 2, 0, 0 } },
        { "Bip01 L UpperArm", "Bip01 L Clavicle", { 5, 0, 0 } },
        { "Bip01 L Forearm", "Bip01 L UpperArm", { 10, 0, 0 } },
        { "Bip01 L Hand", "Bip01 L Forearm", { 9, 0, 0 } },
        { "Bip01 L Finger0", "Bip01 L Hand", { 2, 0, 1 } },
        { "Bip01 L Finger1", "Bip01 L Hand", { 3, 0, 0 } },
        { "Bip01 L Finger2", "Bip01 L Hand", { 3, 0, -1 } },
        { "Bip01 R Clavicle", "Bip01 Neck", { -2, 0, 0 } },
        { "Bip01 R UpperArm", "Bip01 R Clavicle", { -5, 0, 0 } },
        { "Bip01 R Forearm", "Bip01 R UpperArm", { -10, 0, 0 } },
        { "Bip01 R Hand", "Bip01 R Forearm", { -9, 0, 0 } },
        { "Bip01 R Finger0", "Bip01 R Hand", { -2, 0, 1 } },
        { "Bip01 R Finger1", "Bip01 R Hand", { -3, 0, 0 } },
        { "Bip01 R Finger2", "Bip01 R Hand", { -3, 0, -1 } },
        { "Bip01 L Thigh", "Bip01 Pelvis", { 4, -2, 0 } },
        { "Bip01 L Calf", "Bip01 L Thigh", { 0, -17, 0 } },
        { "Bip01 L Foot", "Bip01 L Calf", { 0, -17, 0 } },
        { "Bip01 L Toe0", "Bip01 L Foot", { 0, -3, 4 } },
        { "Bip01 L Toe0Nub", "Bip01 L Toe0", { 0, 0, 2 } },
        { "Bip01 R Thigh", "Bip01 Pelvis", { -4, -2, 0 } },
        { "Bip01 R Calf", "Bip01 R Thigh", { 0, -17, 0 } },
        { "Bip01 R Foot", "Bip01 R Calf", { 0, -17, 0 } },
        { "Bip01 R Toe0", "Bip01 R Foot", { 0, -3, 4 } },
        { "Bip01 R Toe0Nub", "Bip01 R Toe0", { 0, 0, 2 } },
        { "Bip01 Ponytail1", "Bip01 Head", { 0, 4, -3 } },
        { "weapon_magazine", "Bip01 R Hand", { -2, 0, 2 } },
        { "muzzle_flash", "Bip01 R Hand", { -4, 0, 12 } },
        { "shell_ejection", "Bip01 R Hand", { -3, 1, 6 } },
    };
    static_assert(sizeof(kHumanJoints) / sizeof(kHumanJoints[0]) == 36, "the human has 36 joints");

    void Box(MS3DFileData* file, const char* group, float x0, float y0, float z0, float x1, float y1, float z1,
             int material, int joint)
    {
        const float minimum[3] = { x0, y0, z0 };
        const float maximum[3] = { x1, y1, z1 };
        CMS3DWriter::AddBox(file, group, minimum, maximum, material, joint);
    }

    int Joint1(MS3DFileData* file, const char* name, const char* parent, float x, float y, float z)
    {
        const float position[3] = { x, y, z };
        return CMS3DWriter::AddJoint(file, name, parent, position);
    }

    MS3DFileData ReferenceBox()
    {
        MS3DFileData file;
        int material = CMS3DWriter::AddMaterial(&file, "reference", "reference_texture.tga", kGrey);
        Box(&file, "box", -0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f, material, -1);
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

    MS3DFileData Quad(const char* group, float size)
    {
        MS3DFileData file;
        int material = CMS3DWriter::AddMaterial(&file, group, "", kGrey);
        CMS3DWriter::AddQuad(&file, group, -size, -size, size, size, 0.0f, material, -1);
        return file;
    }

    MS3DFileData Crate()
    {
        MS3DFileData file;
        int material = CMS3DWriter::AddMaterial(&file, "crate", "crate_c.tga", kGrey);
        Box(&file, "*collision", -1, 0, -1, 1, 2, 1, -1, -1);
        Box(&file, "crate", -1, 0, -1, 1, 2, 1, material, -1);
        return file;
    }

    MS3DFileData Building()
    {
        MS3DFileData file;
        int material = CMS3DWriter::AddMaterial(&file, "building", "building_c.tga", kGrey);
        int base = Joint1(&file, "base", "", 0, 0, 0);
        int door = Joint1(&file, "door_keyframed", "base", 0, 0, 10);
        Box(&file, "*collision", -10, 0, -10, 10, 30, 10, -1, base);
        Box(&file, "building", -10, 0, -10, 10, 30, 10, material, base);
        Box(&file, "door", -2, 0, 10, 2, 5, 10.5f, material, door);
        MS3DJointRecord& hinge = file.joints[static_cast<size_t>(door)];
        CMS3DWriter::AddKey(&hinge, true, 0.0f, 0, 0, 0);
        CMS3DWriter::AddKey(&hinge, true, 1.0f, 0, 1.5f, 0);
        file.animation.totalFrames = 24;
        return file;
    }

    MS3DFileData Vehicle()
    {
        MS3DFileData file;
        int material = CMS3DWriter::AddMaterial(&file, "vehicle", "vehicle_c.tga", kGrey);
        int body = Joint1(&file, "BODY", "", 0, 0, 0);
        Box(&file, "*collision", -2, 0.5f, -4, 2, 2.5f, 4, -1, body);
        Box(&file, "vehicle", -2, 0.5f, -4, 2, 2.5f, 4, material, body);
        const char* wheels[4] = { "WHEEL_LEFT_STEER", "WHEEL_RIGHT_STEER", "WHEEL_LEFT", "WHEEL_RIGHT" };
        for (int w = 0; w < 4; ++w)
        {
            float x = (w % 2) ? -2.2f : 2.2f;
            float z = (w < 2) ? 3.0f : -3.0f;
            int joint = Joint1(&file, wheels[w], "BODY", x, 0.5f, z);
            Box(&file, wheels[w], x - 0.3f, 0, z - 0.5f, x + 0.3f, 1, z + 0.5f, material, joint);
        }
        int turret = Joint1(&file, "TURRET", "BODY", 0, 2.5f, 0);
        Box(&file, "turret", -1, 2.5f, -1, 1, 3.5f, 1, material, turret);
        int barrel = Joint1(&file, "barrel", "TURRET", 0, 3, 1);
        Box(&file, "barrel", -0.15f, 2.85f, 1, 0.15f, 3.15f, 4, material, barrel);
        return file;
    }

    // A box per limb, bound to its joint; the walk swings the thighs and arms.
    MS3DFileData Human(bool animated)
    {
        MS3DFileData file;
        int material = CMS3DWriter::AddMaterial(&file, "soldier", "soldier_c.tga", kGrey);
        float absolute[36][3];
        for (int j = 0; j < 36; ++j)
        {
            const Joint& joint = kHumanJoints[j];
            int parent = -1;
            for (int k = 0; k < j; ++k)
                parent = strcmp(kHumanJoints[k].name, joint.parent) == 0 ? k : parent;
            for (int i = 0; i < 3; ++i)
                absolute[j][i] = joint.position[i] + (parent >= 0 ? absolute[parent][i] : 0.0f);
            CMS3DWriter::AddJoint(&file, joint.name, joint.parent, joint.position);
        }
        const int limbs[] = { 2, 6, 9, 10, 16, 17, 22, 23, 27, 28 };
        for (int j : limbs)
        {
            const float* p = absolute[j];
            Box(&file, kHumanJoints[j].name, p[0] - 1.5f, p[1] - 4, p[2] - 1.5f, p[0] + 1.5f, p[1] + 4,
                p[2] + 1.5f, material, j);
        }
        if (animated)
        {
            const int swinging[] = { 9, 16, 22, 27 };
            for (int s = 0; s < 4; ++s)
            {
                float sign = (s % 2) ? -0.6f : 0.6f;
                MS3DJointRecord& joint = file.joints[static_cast<size_t>(swinging[s])];
                CMS3DWriter::AddKey(&joint, true, 0.0f, sign, 0, 0);
                CMS3DWriter::AddKey(&joint, true, 0.5f, -sign, 0, 0);
                CMS3DWriter::AddKey(&joint, true, 1.0f, sign, 0, 0);
            }
            CMS3DWriter::AddKey(&file.joints[0], false, 0.0f, 0, 40, 0);
            CMS3DWriter::AddKey(&file.joints[0], false, 1.0f, 0, 40, 0);
            file.animation.totalFrames = 24;
        }
        return file;
    }

    MS3DFileData Fence()
    {
        MS3DFileData file;
        int material = CMS3DWriter::AddMaterial(&file, "fence", "fence_c.tga", kGrey);
        Box(&file, "*collision", -5, 0, -0.1f, 5, 2, 0.1f, -1, -1);
        for (int post = 0; post < 3; ++post)
            Box(&file, "fence", -5.0f + 5.0f * post - 0.1f, 0, -0.1f, -5.0f + 5.0f * post + 0.1f, 2, 0.1f,
                material, -1);
        Box(&file, "fence", -5, 1.6f, -0.05f, 5, 1.8f, 0.05f, material, -1);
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

    bool WriteLevels(const char* stem, const MS3DFileData& file)
    {
        std::string lod0 = std::string(stem) + "_LOD0.ms3d";
        std::string lod1 = std::string(stem) + "_LOD1.ms3d";
        bool first = Write(lod0.c_str(), file);
        bool second = Write(lod1.c_str(), file);
        return first && second;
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
        return 1;
    bool ok = true;
    ok &= Write("referencebox.ms3d", ReferenceBox());
    ok &= Write("referencesphere.ms3d", Sphere("reference_texture.tga", 1.0f, false, 1));
    ok &= Write("skydome.ms3d", Sphere("sky.tga", 1000.0f, true, 11));
    ok &= Write("backgroundmesh.ms3d", Sphere("background.tga", 900.0f, true, 1));
    ok &= Write("sprite.ms3d", Quad("sprite", 0.5f));
    ok &= WriteLevels("crate", Crate());
    ok &= WriteLevels("building", Building());
    ok &= WriteLevels("vehicle", Vehicle());
    ok &= WriteLevels("soldier", Human(false));
    ok &= WriteLevels("fence", Fence());
    ok &= Write("SoldierAnim_Idle.ms3d", Human(true));
    ok &= Write("SoldierAnim_Dummy.ms3d", Human(false));
    return ok ? 0 : 1;
}
