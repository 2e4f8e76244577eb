// Posing and skinning a crowd: 200 soldiers a frame, each posed from two
// animations of a 36-joint skeleton (upper and lower body at their own
// times), blended into its body mesh, and its vertices skinned on the CPU by
// four weighted joints, as the shader would. Reported per character.
#include "models/D3DSkinnedMesh.h"
#include "bench/BenchFolder.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
    const int kCharacters = 200;
    const int kJoints = 36;
    const int kKeys = 31;

    // A skeleton of 36 joints: a spine of six from the root and five chains
    // of six (arms, legs, head) from its top; one box per joint, and a
    // key every frame for a second at 30 frames a second.
    MS3DFileData MakeSoldier(float swing)
    {
        MS3DFileData file;
        const float colour[4] = { 1, 1, 1, 1 };
        int material = CMS3DWriter::AddMaterial(&file, "soldier", "soldier_c.tga", colour);
        char name[32], parent[32];
        for (int j = 0; j < kJoints; ++j)
        {
            snprintf(name, sizeof name, j == 0 ? "Bip01" : "joint%02d", j);
            // Five chains of six hang from the top of the spine.
            int up = j == 0 ? -1 : (j < 6 ? j - 1 : ((j - 6) % 6 == 0 ? 5 : j - 1));
            if (up >= 0)
                snprintf(parent, sizeof parent, up == 0 ? "Bip01" : "joint%02d", up);
            else
                parent[0] = '\0';
            const float offset[3] = { j % 3 == 0 ? 0.0f : 0.4f, j < 6 ? 1.0f : -0.5f, 0.0f };
            int joint = CMS3DWriter::AddJoint(&file, name, parent, offset);
            const float lo[3] = { -0.3f, -0.3f + j * 0.5f, -0.3f }, hi[3] = { 0.3f, 0.3f + j * 0.5f, 0.3f };
            CMS3DWriter::AddBox(&file, name, lo, hi, material, joint);
            for (int k = 0; k < kKeys; ++k)
            {
                float t = k / 30.0f;
                CMS3DWriter::AddKey(&file.joints[joint], true, t, swing * (k % 7) * 0.05f, 0.01f * j, 0.0f);
                CMS3DWriter::AddKey(&file.joints[joint], false, t, 0.0f, 0.01f * k, 0.0f);
            }
        }
        file.hasVertexExtras = true;
        file.vertexExtras.resize(file.vertices.size());
        for (size_t v = 0; v < file.vertices.size(); ++v)
        {
            int8_t next = static_cast<int8_t>((file.vertices[v].boneIndex + 1) % kJoints);
            file.vertexExtras[v] = MS3DVertexExtra{ { next, -1, -1 }, { 60, 40, 0 }, 0 };
        }
        file.animation = { 30.0f, 0.0f, 30 };
        return file;
    }

    CD3DSkinnedMesh* BuildMesh(const char* fileName, float swing)
    {
        std::string path = std::string("data\\models\\") + fileName;
        sys::CreateDirectories("data\\models");
        CMS3DWriter::WriteFile(path.c_str(), MakeSoldier(swing));
        CMS3DXModel* model = new CMS3DXModel;
        if (!model->LoadFile(path.c_str()))
        {
            delete model;
            return nullptr;
        }
        CD3DSkinnedMesh* mesh = new CD3DSkinnedMesh;
        mesh->CreateFromMS3DXFile(model, nullptr, -1, 0, 0);
        return mesh;
    }

    struct Crowd
    {
        BenchFolder folder{ "/tmp/skinning-bench-XXXXXX" };
        CD3DSkinnedMesh* upper = nullptr;
        CD3DSkinnedMesh* lower = nullptr;
        CD3DSkinnedMesh* body = nullptr;
        std::vector<D3DXVECTOR3> skinned;

        Crowd()
        {
            if (folder.made)
                sys::SetDataRoot(folder.path);
            upper = BuildMesh("SoldierAnim_Shoot.ms3d", 1.0f);
            lower = BuildMesh("SoldierAnim_Run.ms3d", -1.0f);
            body = BuildMesh("Soldier.ms3d", 0.0f);
            if (body)
                skinned.resize(body->m_SourceVertices.size());
        }
    };

    Crowd& TheCrowd()
    {
        static Crowd crowd;
        return crowd;
    }

    void PoseCharacter(Crowd& crowd, int character)
    {
        const float phase = static_cast<float>(character % 30);
        const D3DXMATRIX world = IdentityMatrix();
        crowd.upper->AnimateJoints(phase + 0.5f, 0, 1, 0.3f, 0.0f, 0.0f, 0.1f, 0.0f, -1, world);
        crowd.lower->AnimateJoints(29.0f - phase, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1, world);
        CD3DSkinnedMesh::BlendAnimations(crowd.upper, 0, crowd.body, crowd.lower, nullptr, 0.0f, nullptr, 0.0f, 2);
    }

    // What the vertex shader does: four weighted joint matrices per vertex.
    void SkinCharacter(Crowd& crowd)
    {
        const std::vector<SkinnedJoint>& joints = crowd.body->m_Joints;
        const int count = static_cast<int>(joints.size());
        for (size_t v = 0; v < crowd.skinned.size(); ++v)
        {
            const SkinnedVertex& source = crowd.body->m_SourceVertices[v];
            const D3DXVECTOR3 p(source.position[0], source.position[1], source.position[2]);
            D3DXVECTOR3 sum(0, 0, 0);
            for (int i = 0; i < 4; ++i)
            {
                const int joint = static_cast<int>(source.boneIndices[i]);
                if (source.weights[i] == 0.0f || joint < 0 || joint >= count)
                    continue;
                D3DXVECTOR3 moved;
                D3DXVec3TransformCoord(&moved, &p, &joints[joint].m_Skinning);
                sum += moved * source.weights[i];
            }
            crowd.skinned[v] = sum;
        }
    }
}

static void BM_PoseAndSkin200Characters(benchmark::State& state)
{
    Crowd& crowd = TheCrowd();
    if (!crowd.upper || !crowd.lower || !crowd.body)
    {
        state.SkipWithError("the soldier meshes could not be built");
        return;
    }
    for (auto _ : state)
    {
        for (int character = 0; character < kCharacters; ++character)
        {
            PoseCharacter(crowd, character);
            SkinCharacter(crowd);
        }
        benchmark::DoNotOptimize(crowd.skinned.data());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
    state.counters["per_character"] = benchmark::Counter(static_cast<double>(state.iterations() * kCharacters),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["vertices"] = static_cast<double>(crowd.skinned.size());
}
BENCHMARK(BM_PoseAndSkin200Characters)->Unit(benchmark::kMillisecond);

static void BM_Pose200Characters(benchmark::State& state)
{
    Crowd& crowd = TheCrowd();
    if (!crowd.upper || !crowd.lower || !crowd.body)
    {
        state.SkipWithError("the soldier meshes could not be built");
        return;
    }
    for (auto _ : state)
        for (int character = 0; character < kCharacters; ++character)
            PoseCharacter(crowd, character);
    state.SetItemsProcessed(state.iterations() * kCharacters);
    state.counters["per_character"] = benchmark::Counter(static_cast<double>(state.iterations() * kCharacters),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Pose200Characters)->Unit(benchmark::kMillisecond);
