// tools/MakeModels.cpp
//
// Makes the demo data tree's MilkShape 3D models: the engine's fixed models
// (reference box and sphere, sky dome, background mesh, sprite) and a small
// set of entity models in two levels of detail: a crate with a collision
// group, a building with a keyframed door joint, a wheeled vehicle with
// wheel, turret and barrel joints, a 36-joint human and a fence; and the
// soldier animation set "SoldierAnim_<action>.ms3d" (the human with keys on
// every joint: idle, walks, run, sprint, crouch, shooting, reload, throw,
// death, jump) with its bind-pose dummy. Run at build time:
//
//     MakeModels <data root>
//
// which writes "<data root>/data/models/*.ms3d". Every file is written whole
// or not at all; the exit code is 0 only when every model was written.
#include "models/MS3DWriter.h"
#include "platform/system/Paths.h"

#include <cmath>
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

    // Joints the animations move, by their index in kHumanJoints.
    enum HumanJoint
    {
        kRoot = 0, kPelvis = 1, kSpine = 2, kSpine1 = 3, kSpine2 = 4, kNeck = 5, kHead = 6,
        kLUpperArm = 9, kLForearm = 10, kRUpperArm = 16, kRForearm = 17,
        kLThigh = 22, kLCalf = 23, kLFoot = 24, kRThigh = 27, kRCalf = 28, kRFoot = 29,
        kNumHumanJoints = 36,
    };

    // One channel of a motion: a joint's rotation angle about one axis (or,
    // for kRoot with translate set, its offset along one axis) as a function
    // of the phase p of the clip (0 at the first key, 1 at the last):
    //   base + amplitude * sin(2 pi (cycles p + phase))   when cycles > 0,
    //   base + amplitude * p                              when cycles == 0 (a ramp).
    struct Channel
    {
        int   joint;
        int   axis;          // 0 x, 1 y, 2 z
        bool  translate;     // a position offset instead of a rotation
        float base;
        float amplitude;
        float cycles;
        float phase;
    };

    const int kMaxChannels = 12;

    // One animation file of the soldier set: "SoldierAnim_<action>.ms3d".
    // Every joint gets the same key times, with as many position keys as
    // rotation keys; keys hold the change from the rest pose.
    struct Motion
    {
        const char* action;
        float       seconds;     // length of the clip
        int         intervals;   // keys - 1
        Channel     channels[kMaxChannels];
    };

    const float kSwing = 0.6f;

    // The walk cycle's legs and arms, at a given amplitude.
    #define LEGS(a) { kLThigh, 0, false, 0, (a), 1, 0 }, { kRThigh, 0, false, 0, (a), 1, 0.5f }, \
                    { kLCalf, 0, false, (a) * 0.6f, (a) * 0.6f, 1, 0.25f }, \
                    { kRCalf, 0, false, (a) * 0.6f, (a) * 0.6f, 1, 0.75f }
    #define ARMS(a) { kLUpperArm, 2, false, 0, (a), 1, 0.5f }, { kRUpperArm, 2, false, 0, (a), 1, 0 }

    const Motion kMotions[] = {
        { "Idle", 2.0f, 4, { { kSpine1, 0, false, 0, 0.04f, 1, 0 }, { kHead, 1, false, 0, 0.15f, 1, 0.25f },
                             { kRoot, 1, true, 0, 0.3f, 1, 0 } } },
        { "IdleRifle", 2.0f, 4, { { kRUpperArm, 1, false, -0.8f, 0.05f, 1, 0 }, { kRForearm, 1, false, -0.9f, 0, 1, 0 },
                                  { kLUpperArm, 1, false, 0.8f, 0.05f, 1, 0 }, { kSpine1, 0, false, 0, 0.04f, 1, 0 } } },
        { "Walk", 1.0f, 8, { LEGS(kSwing), ARMS(kSwing * 0.7f), { kRoot, 1, true, 0, 0.4f, 2, 0 } } },
        { "WalkBack", 1.0f, 8, { LEGS(-kSwing), ARMS(-kSwing * 0.7f), { kRoot, 1, true, 0, 0.4f, 2, 0 } } },
        { "WalkLeft", 1.0f, 8, { { kLThigh, 2, false, 0, 0.35f, 1, 0 }, { kRThigh, 2, false, 0, 0.35f, 1, 0.5f },
                                 { kRoot, 1, true, 0, 0.3f, 2, 0 } } },
        { "WalkRight", 1.0f, 8, { { kLThigh, 2, false, 0, -0.35f, 1, 0 }, { kRThigh, 2, false, 0, -0.35f, 1, 0.5f },
                                  { kRoot, 1, true, 0, 0.3f, 2, 0 } } },
        { "Run", 0.6f, 8, { LEGS(kSwing * 1.5f), ARMS(kSwing * 1.2f), { kSpine, 0, false, 0.25f, 0, 1, 0 },
                            { kRoot, 1, true, 0, 1.0f, 2, 0 } } },
        { "Sprint", 0.5f, 8, { LEGS(kSwing * 1.8f), ARMS(kSwing * 1.5f), { kSpine, 0, false, 0.4f, 0, 1, 0 },
                               { kRoot, 1, true, 0, 1.2f, 2, 0 } } },
        { "Crouch", 2.0f, 4, { { kLThigh, 0, false, -1.3f, 0, 1, 0 }, { kRThigh, 0, false, -1.3f, 0, 1, 0 },
                               { kLCalf, 0, false, 2.2f, 0, 1, 0 }, { kRCalf, 0, false, 2.2f, 0, 1, 0 },
                               { kSpine, 0, false, 0.3f, 0.05f, 1, 0 }, { kRoot, 1, true, -14, 0.2f, 1, 0 } } },
        { "CrouchWalk", 1.2f, 8, { { kLThigh, 0, false, -1.3f, 0.4f, 1, 0 }, { kRThigh, 0, false, -1.3f, 0.4f, 1, 0.5f },
                                   { kLCalf, 0, false, 2.2f, 0.3f, 1, 0.25f }, { kRCalf, 0, false, 2.2f, 0.3f, 1, 0.75f },
                                   { kSpine, 0, false, 0.3f, 0, 1, 0 }, { kRoot, 1, true, -14, 0.5f, 2, 0 } } },
        { "CrouchShoot", 0.5f, 4, { { kLThigh, 0, false, -1.3f, 0, 1, 0 }, { kRThigh, 0, false, -1.3f, 0, 1, 0 },
                                    { kLCalf, 0, false, 2.2f, 0, 1, 0 }, { kRCalf, 0, false, 2.2f, 0, 1, 0 },
                                    { kRUpperArm, 1, false, -0.8f, 0, 1, 0 }, { kRForearm, 1, false, -0.9f, 0.15f, 1, 0 },
                                    { kSpine1, 0, false, 0, -0.06f, 1, 0 }, { kRoot, 1, true, -14, 0, 1, 0 } } },
        { "Shoot", 0.4f, 4, { { kRUpperArm, 1, false, -0.8f, 0, 1, 0 }, { kRForearm, 1, false, -0.9f, 0.2f, 1, 0 },
                              { kLUpperArm, 1, false, 0.8f, 0, 1, 0 }, { kSpine1, 0, false, 0, -0.08f, 1, 0 } } },
        { "ShootAim", 0.4f, 4, { { kRUpperArm, 1, false, -1.0f, 0, 1, 0 }, { kRForearm, 1, false, -1.2f, 0.1f, 1, 0 },
                                 { kLUpperArm, 1, false, 1.0f, 0, 1, 0 }, { kHead, 0, false, 0.1f, 0, 1, 0 } } },
        { "ReloadRifle", 1.5f, 6, { { kLUpperArm, 1, false, 0.8f, 0.5f, 1, 0 }, { kLForearm, 2, false, 0, 0.8f, 1, 0 },
                                    { kRUpperArm, 1, false, -0.8f, 0, 1, 0 }, { kHead, 0, false, 0.2f, 0.1f, 1, 0 } } },
        { "Throwing", 1.0f, 6, { { kRUpperArm, 2, false, 0, -2.0f, 0, 0 }, { kRForearm, 2, false, 0, 1.0f, 1, 0 },
                                 { kSpine1, 1, false, 0, 0.4f, 1, 0 } } },
        // Not a loop: the ramps fall from standing to lying on the back.
        { "Death", 1.5f, 6, { { kRoot, 0, false, 0, -1.5f, 0, 0 }, { kRoot, 1, true, 0, -36, 0, 0 },
                              { kLThigh, 0, false, 0, 0.4f, 0, 0 }, { kRThigh, 0, false, 0, -0.2f, 0, 0 },
                              { kLUpperArm, 2, false, 0, 1.2f, 0, 0 }, { kRUpperArm, 2, false, 0, -1.2f, 0, 0 },
                              { kHead, 0, false, 0, 0.5f, 0, 0 } } },
        { "JumpIdle", 1.0f, 4, { { kLThigh, 0, false, -0.4f, 0, 1, 0 }, { kRThigh, 0, false, -0.4f, 0, 1, 0 },
                                 { kLCalf, 0, false, 0.8f, 0, 1, 0 }, { kRCalf, 0, false, 0.8f, 0, 1, 0 },
                                 { kRoot, 1, true, 0, 6, 0.5f, 0 } } },
    };
    #undef LEGS
    #undef ARMS

    float ChannelValue(const Channel& c, float p)
    {
        if (c.cycles == 0.0f)
            return c.base + c.amplitude * p;
        return c.base + c.amplitude * sinf(2.0f * 3.14159265f * (c.cycles * p + c.phase));
    }

    // Keys for every joint at the motion's key times.
    void AddMotionKeys(MS3DFileData* file, const Motion& motion)
    {
        for (int k = 0; k <= motion.intervals; ++k)
        {
            float p = static_cast<float>(k) / motion.intervals;
            float rotation[kNumHumanJoints][3] = {};
            float offset[kNumHumanJoints][3] = {};
            for (const Channel& c : motion.channels)
            {
                if (c.cycles == 0.0f && c.amplitude == 0.0f && c.base == 0.0f)
                    continue;   // an unused slot of the table
                (c.translate ? offset : rotation)[c.joint][c.axis] = ChannelValue(c, p);
            }
            float seconds = motion.seconds * p;
            for (int j = 0; j < kNumHumanJoints; ++j)
            {
                MS3DJointRecord* joint = &file->joints[static_cast<size_t>(j)];
                CMS3DWriter::AddKey(joint, true, seconds, rotation[j][0], rotation[j][1], rotation[j][2]);
                CMS3DWriter::AddKey(joint, false, seconds, offset[j][0], offset[j][1], offset[j][2]);
            }
        }
        file->animation.framesPerSecond = 24.0f;
        file->animation.totalFrames = static_cast<int32_t>(motion.seconds * 24.0f + 0.5f);
    }

    // A box per limb, bound to its joint, in the rest pose; a motion adds keys.
    MS3DFileData Human(const Motion* motion)
    {
        MS3DFileData file;
        int material = CMS3DWriter::AddMaterial(&file, "soldier", "soldier_c.tga", kGrey);
        float absolute[kNumHumanJoints][3];
        for (int j = 0; j < kNumHumanJoints; ++j)
        {
            const Joint& joint = kHumanJoints[j];
            int parent = -1;
            for (int k = 0; k < j; ++k)
                parent = strcmp(kHumanJoints[k].name, joint.parent) == 0 ? k : parent;
            for (int i = 0; i < 3; ++i)
                absolute[j][i] = joint.position[i] + (parent >= 0 ? absolute[parent][i] : 0.0f);
            CMS3DWriter::AddJoint(&file, joint.name, joint.parent, joint.position);
        }
        const int limbs[] = { kSpine, kHead, kLUpperArm, kLForearm, kRUpperArm, kRForearm,
                              kLThigh, kLCalf, kRThigh, kRCalf };
        for (int j : limbs)
        {
            const float* p = absolute[j];
            Box(&file, kHumanJoints[j].name, p[0] - 1.5f, p[1] - 4, p[2] - 1.5f, p[0] + 1.5f, p[1] + 4,
                p[2] + 1.5f, material, j);
        }
        if (motion)
            AddMotionKeys(&file, *motion);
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

    bool WriteMotions()
    {
        bool ok = true;
        for (const Motion& motion : kMotions)
        {
            std::string name = std::string("SoldierAnim_") + motion.action + ".ms3d";
            ok &= Write(name.c_str(), Human(&motion));
        }
        return ok;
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
    ok &= WriteLevels("soldier", Human(nullptr));
    ok &= WriteLevels("fence", Fence());
    ok &= WriteMotions();
    ok &= Write("SoldierAnim_Dummy.ms3d", Human(nullptr));
    return ok ? 0 : 1;
}
