/*
 * Builds test models as MilkShape file records, then turns those records into the extended model
 * that a skinned mesh is built from. MakeHuman walks the limb table in order. For each limb it
 * adds a joint, a box bound to that joint at the joint's accumulated world position, and three
 * keys on each of two key lists. ModelFromFile copies the vertices, triangles, groups, materials,
 * joints and animation settings into a newly allocated CMS3DXModel that it returns. WriteAndModel
 * first writes the file to disk.
 */
#include "tests/models/SkinnedMeshFixture.h"

#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "platform/system/Paths.h"

#include <cstring>

namespace fixture
{
    namespace
    {
        // One row of the human: where its joint sits relative to its parent, the box around that
        // joint, and how far the limb swings.
        struct Limb
        {
            const char* name;
            const char* parent;
            float       offset[3];   // from the parent, at rest
            float       boxMin[3];   // around the joint, in model space relative to it
            float       boxMax[3];
            float       swing;       // radians about x at the middle key
        };

        // A soldier about 18 units tall facing -z, feet at y = 0.
        const Limb kLimbs[kHumanJoints] = {
            { "Bip01", "", { 0, 9, 0 }, { -1, -1, -1 }, { 1, 1, 1 }, 0.0f },
            { "pelvis", "Bip01", { 0, 0, 0 }, { -2, -1, -1 }, { 2, 1, 1 }, 0.0f },
            { "spine", "pelvis", { 0, 1, 0 }, { -2, 0, -1 }, { 2, 2, 1 }, 0.0f },
            { "spine1", "spine", { 0, 2, 0 }, { -2, 0, -1 }, { 2, 2, 1 }, 0.0f },
            { "spine2", "spine1", { 0, 2, 0 }, { -2.5f, 0, -1 }, { 2.5f, 2, 1 }, 0.0f },
            { "neck", "spine2", { 0, 2, 0 }, { -0.5f, 0, -0.5f }, { 0.5f, 1, 0.5f }, 0.0f },
            { "head", "neck", { 0, 1, 0 }, { -1, 0, -1 }, { 1, 2, 1 }, 0.0f },
            { "arm_left", "spine2", { -3, 2, 0 }, { -0.7f, -6, -0.7f }, { 0.7f, 0, 0.7f }, 0.9f },
            { "arm_right", "spine2", { 3, 2, 0 }, { -0.7f, -6, -0.7f }, { 0.7f, 0, 0.7f }, -0.9f },
            { "leg_left", "pelvis", { -1, -1, 0 }, { -0.8f, -8, -0.8f }, { 0.8f, 0, 0.8f }, -0.7f },
            { "leg_right", "pelvis", { 1, -1, 0 }, { -0.8f, -8, -0.8f }, { 0.8f, 0, 0.8f }, 0.7f },
        };
    }

    MS3DFileData MakeHuman()
    {
        MS3DFileData file;
        const float skin[4] = { 0.8f, 0.6f, 0.5f, 1.0f };
        int material = CMS3DWriter::AddMaterial(&file, "soldier", "soldier_c.tga", skin);
        // World positions are filled in table order, and a row can only use the rows before it, so
        // each parent must come before its children.
        float world[kHumanJoints][3] = {};
        for (int j = 0; j < kHumanJoints; ++j)
        {
            const Limb& limb = kLimbs[j];
            int joint = CMS3DWriter::AddJoint(&file, limb.name, limb.parent, limb.offset);
            // Looks up the parent by name among the earlier rows. The root's empty parent matches
            // none of them and stays -1, so the root's offset becomes its world position.
            int parent = -1;
            for (int p = 0; p < j; ++p)
                if (strcmp(kLimbs[p].name, limb.parent) == 0)
                    parent = p;
            // Example: leg_left is Bip01 (0, 9, 0) plus pelvis (0, 0, 0) plus its own (-1, -1, 0),
            // giving (-1, 8, 0). A boxMin y of -8 then puts the foot at y = 0.
            for (int a = 0; a < 3; ++a)
                world[j][a] = limb.offset[a] + (parent >= 0 ? world[parent][a] : 0.0f);
            float lo[3], hi[3];
            for (int a = 0; a < 3; ++a)
            {
                lo[a] = world[j][a] + limb.boxMin[a];
                hi[a] = world[j][a] + limb.boxMax[a];
            }
            CMS3DWriter::AddBox(&file, limb.name, lo, hi, material, joint);
            // Keys at 0, 0.5 and 1 second: rest, swing, rest.
            MS3DJointRecord* record = &file.joints[joint];
            const float times[3] = { 0.0f, 0.5f, 1.0f };
            for (int k = 0; k < 3; ++k)
            {
                // The first call's key carries the swing about x only at time 0.5. The second call
                // adds an all-zero key at each of the three times.
                CMS3DWriter::AddKey(record, true, times[k], k == 1 ? limb.swing : 0.0f, 0.0f, 0.0f);
                CMS3DWriter::AddKey(record, false, times[k], 0.0f, 0.0f, 0.0f);
            }
        }
        // 30 frames at 30 frames per second span the one second that the keys cover. ModelFromFile
        // reads these fields back as frames per second, current time and total frames.
        file.animation = { 30.0f, 0.0f, 30 };
        return file;
    }

    CMS3DXModel* ModelFromFile(const MS3DFileData& file, const std::string& path)
    {
        CMS3DXModel* model = new CMS3DXModel;
        for (size_t i = 0; i < file.vertices.size(); ++i)
        {
            MS3DXVertex v{};
            static_cast<MS3DVertex&>(v) = file.vertices[i];
            // Bone data comes from vertexExtras only when the file has extras and this vertex has
            // an entry. Otherwise all three bone indices are -1 and the rest stays
            // value-initialised.
            if (file.hasVertexExtras && i < file.vertexExtras.size())
            {
                memcpy(v.boneIndices, file.vertexExtras[i].boneIndices, 3);
                memcpy(v.weights, file.vertexExtras[i].weights, 3);
                v.extra = file.vertexExtras[i].extra;
            }
            else
            {
                v.boneIndices[0] = v.boneIndices[1] = v.boneIndices[2] = -1;
            }
            model->m_Vertices.push_back(v);
        }
        model->m_Triangles = file.triangles;
        for (const MS3DGroupRecord& g : file.groups)
        {
            MS3DXGroup group{};
            group.flags = g.flags;
            memcpy(group.name, g.name, sizeof group.name);
            group.numTriangles = static_cast<uint16_t>(g.triangleIndices.size());
            group.triangleIndices = g.triangleIndices;
            group.materialIndex = g.materialIndex;
            model->m_Groups.push_back(group);
        }
        for (const MS3DMaterial& m : file.materials)
        {
            MS3DXMaterial material{};
            static_cast<MS3DMaterial&>(material) = m;
            model->m_Materials.push_back(material);
        }
        model->m_AnimationFPS = file.animation.framesPerSecond;
        model->m_CurrentTime = file.animation.currentTime;
        model->m_TotalFrames = file.animation.totalFrames;
        for (const MS3DJointRecord& j : file.joints)
        {
            MS3DXJoint joint{};
            static_cast<MS3DJointHeader&>(joint) = j;
            joint.rotationKeys = j.rotationKeys;
            joint.positionKeys = j.positionKeys;
            model->m_Joints.push_back(joint);
        }
        // snprintf cuts the path down to the size of m_Path and always terminates it.
        snprintf(model->m_Path, sizeof model->m_Path, "%s", path.c_str());
        return model;
    }

    CMS3DXModel* WriteAndModel(const MS3DFileData& file, const std::string& windowsPath)
    {
        // The folder is everything before the last backslash, and it is created before the file is
        // written into it.
        std::string folder = windowsPath.substr(0, windowsPath.find_last_of('\\'));
        sys::CreateDirectories(folder.c_str());
        CMS3DWriter::WriteFile(windowsPath.c_str(), file);
        return ModelFromFile(file, windowsPath);
    }
}
