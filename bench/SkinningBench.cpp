// Posing and drawing a crowd as the game does it: 200 soldiers a frame, each
// posed by the game's own character posing (SetGPUCharacterConstants: two
// animations of a 36-joint skeleton, upper and lower body at their own
// times, blended into the body model) and drawn through the graphics layer's
// skinned draw (SetCharacterDrawConstants and DrawHuman under the entity
// effect's "RenderGPUCharacter", skinned on the GPU by the effect's shader),
// on the gl backend. Reported per character; the drawn frame ends with
// glFinish, so the pixels are paid for too.
//
// Runs headless (SDL's offscreen video driver) unless SDL_VIDEODRIVER says otherwise.
#include "bench/BenchDevice.h"
#include "bench/BenchFolder.h"
#include "engine/GameEngine.h"
#include "engine/VX_Timer.h"
#include "entities/BaseEntity.h"
#include "entities/CharacterPose.h"
#include "entities/EntityModels.h"
#include "models/CharacterAnimationSet.h"
#include "models/CharacterRenderPass.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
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

    const int kSize = 128;                                  // back buffer edge
    const int32_t kUpperAnimation = ANIM_IDLE_WATCHING;      // channel A's slot
    const int32_t kLowerAnimation = ANIM_IDLE;               // channel B's slot

    // The game's shader `name` in the source tree. This file's own path names
    // the tree; a compiler that gives it relative to the build folder is
    // answered by looking from the program's folder upwards.
    std::string SourceShader(const char* name)
    {
        const std::string file = __FILE__;
        const size_t bench = file.rfind("bench/SkinningBench.cpp");
        const std::string root = bench == std::string::npos ? std::string() : file.substr(0, bench);
        const std::string shader = "data/shaders/" + std::string(name);
        if (!root.empty() && root[0] == '/')
            return root + shader;
        std::error_code error;
        std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
        for (; !error && !folder.empty() && folder != folder.root_path(); folder = folder.parent_path())
            for (const std::filesystem::path& candidate : { folder / root / shader, folder / shader })
                if (std::filesystem::exists(candidate))
                    return candidate.string();
        return root + shader;
    }

    bool CopyShader(const char* name)
    {
        sys::CreateDirectories("data\\shaders");
        std::error_code error;
        const std::string target = std::string("data\\shaders\\") + name;
        std::filesystem::copy_file(SourceShader(name), sys::ResolvePath(target.c_str()),
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            fprintf(stderr, "the shader %s could not be copied: %s\n", name, error.message().c_str());
        return !error;
    }

    CD3DSkinnedMesh* BuildMesh(const char* fileName, float swing, IDirect3DDevice9* device)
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
        mesh->CreateFromMS3DXFile(model, device, -1, 0, 0);
        return mesh;
    }

    // The crowd, its meshes in the game's model and animation tables, the
    // entity effect loaded from the game's shader, and a real engine timer;
    // the game's tables are put back when it goes (before the folder).
    struct Crowd
    {
        BenchFolder folder{ "/tmp/skinning-bench-XXXXXX" };
        BenchDevice screen;        // a gl device on a window of its own, as the program makes it
        VX_Timer* timer = nullptr;
        ID3DXEffect* effect = nullptr;
        IDirect3DTexture9* white = nullptr;
        IDirect3DVertexDeclaration9* declaration = nullptr;
        CD3DSkinnedMesh* upper = nullptr;
        CD3DSkinnedMesh* lower = nullptr;
        CD3DSkinnedMesh* body = nullptr;
        std::vector<std::unique_ptr<CBaseEntity>> soldiers;
        std::string error;

        Crowd()
        {
            if (!folder.made)
            {
                error = "no temporary folder";
                return;
            }
            sys::SetDataRoot(folder.path);
            timer = CreateWin32Timer();
            g_Engine.m_pTimer = timer;
            if (!screen.Create("SkinningBench", kSize, true))
            {
                error = "no gl device";
                return;
            }
            upper = BuildMesh("SoldierAnim_Shoot.ms3d", 1.0f, nullptr);
            lower = BuildMesh("SoldierAnim_Run.ms3d", -1.0f, nullptr);
            body = BuildMesh("Soldier.ms3d", 0.0f, screen.device);
            if (!upper || !lower || !body)
            {
                error = "the soldier meshes could not be built";
                return;
            }
            pCharacterAnimations[0][kUpperAnimation] = upper;
            pCharacterAnimations[0][kLowerAnimation] = lower;
            pEntityModels[kHumanBodyModel][0] = body;
            if (!LoadEffect())
                return;
            for (int character = 0; character < kCharacters; ++character)
            {
                soldiers.emplace_back(new CBaseEntity);
                CBaseEntity* soldier = soldiers.back().get();
                soldier->m_ID = character;
                soldier->m_AnimIdA = kUpperAnimation;
                soldier->m_AnimIdB = kLowerAnimation;
                soldier->m_vPosition = D3DXVECTOR3(static_cast<float>(character % 20) - 10.0f, 0.0f,
                                                   static_cast<float>(character / 20) * 2.0f);
            }
        }

        bool LoadEffect()
        {
            if (!CopyShader("Common.fxh") || !CopyShader("FogOfWar.fxh") || !CopyShader("entityrender.shader"))
            {
                error = "the entity effect's shaders could not be copied";
                return false;
            }
            ID3DXBuffer* errors = nullptr;
            if (FAILED(D3DXCreateEffectFromFileA(screen.device, "data\\shaders\\entityrender.shader", nullptr, nullptr,
                                                 0, nullptr, &effect, &errors)))
            {
                error = std::string("the entity effect did not compile: ") +
                        (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
                return false;
            }
            pEntityEffect = effect;
            screen.device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white, nullptr);
            D3DLOCKED_RECT locked;
            if (white && SUCCEEDED(white->LockRect(0, &locked, nullptr, 0)))
            {
                const uint32_t opaque = 0xFFFFFFFF;
                memcpy(locked.pBits, &opaque, sizeof(opaque));
                white->UnlockRect(0);
            }
            g_CharacterPassScene.m_pReferenceTexture = white;
            screen.device->CreateVertexDeclaration(kEntityVertexElements, &declaration);
            return true;
        }

        ~Crowd()
        {
            soldiers.clear();
            g_CharacterPassScene.m_pReferenceTexture = nullptr;
            pEntityEffect = nullptr;
            pEntityModels[kHumanBodyModel][0] = nullptr;
            pCharacterAnimations[0][kUpperAnimation] = nullptr;
            pCharacterAnimations[0][kLowerAnimation] = nullptr;
            if (declaration)
                declaration->Release();
            if (white)
                white->Release();
            if (effect)
                effect->Release();
            for (CD3DSkinnedMesh* mesh : { upper, lower, body })
            {
                if (mesh)
                    mesh->Release();
                delete mesh;
            }
            screen.Release();
            g_Engine.m_pTimer = nullptr;
            delete timer;
        }
    };

    Crowd& TheCrowd()
    {
        static Crowd crowd;
        return crowd;
    }

    // The game's posing of one soldier, due at once (the pose rate would
    // otherwise let a pose a few microseconds old stand).
    void PoseCharacter(CBaseEntity* soldier, int frame)
    {
        const float phase = static_cast<float>((soldier->m_ID + frame) % 30) / 30.0f;
        soldier->m_AnimTimeA = phase + 0.02f;
        soldier->m_AnimTimeB = 0.97f - phase;
        soldier->m_LastSkinUpdate = -1.0e9;
        SetGPUCharacterConstants(soldier, kHumanBodyModel, 0, kCharacterPassPoseRate);
    }

    void SetCamera(Crowd& crowd)
    {
        D3DXMATRIX view, projection;
        const D3DXVECTOR3 eye(0, 20, -40), at(0, 5, 10), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.0f, 1.0f, 200.0f);
        const D3DXMATRIX viewProjection = view * projection;
        const D3DXVECTOR4 light(0, 0.5f, -1, 0);
        crowd.effect->SetMatrix("worldViewProjectionMatrix", &viewProjection);
        crowd.effect->SetMatrix("viewMatrix", &view);
        crowd.effect->SetVector("gLightDir", &light);
    }

    // One frame of the crowd: every soldier posed, given its constants and
    // drawn by the layer's skinned draw, then the frame finished. False when
    // a technique or a draw failed.
    bool DrawCrowd(Crowd& crowd, int frame)
    {
        IDirect3DDevice9* device = crowd.screen.device;
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        device->SetVertexDeclaration(crowd.declaration);
        SetCamera(crowd);
        const int32_t joints = static_cast<int32_t>(crowd.body->m_Joints.size());
        bool drawn = true;
        for (const std::unique_ptr<CBaseEntity>& soldier : crowd.soldiers)
        {
            PoseCharacter(soldier.get(), frame);
            SetCharacterDrawConstants(soldier.get(), crowd.effect, joints);
            uint32_t passes = 0;
            if (FAILED(crowd.effect->SetTechnique("RenderGPUCharacter")) || FAILED(crowd.effect->Begin(&passes, 0)))
            {
                drawn = false;
                continue;
            }
            for (uint32_t pass = 0; pass < passes; ++pass)
            {
                crowd.effect->BeginPass(pass);
                drawn = SUCCEEDED(crowd.body->DrawHuman(0, 0, -1)) && drawn;
                crowd.effect->EndPass();
            }
            crowd.effect->End();
        }
        device->EndScene();
        glFinish();
        return drawn;
    }

    void ReportPerCharacter(benchmark::State& state)
    {
        state.SetItemsProcessed(state.iterations() * kCharacters);
        state.counters["per_character"] = benchmark::Counter(static_cast<double>(state.iterations() * kCharacters),
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

static void BM_PoseAndDraw200Characters(benchmark::State& state)
{
    Crowd& crowd = TheCrowd();
    if (!crowd.error.empty())
    {
        state.SkipWithError(crowd.error.c_str());
        return;
    }
    int frame = 0;
    // The first frame links the shaders (not timed) and shows every draw works.
    if (!DrawCrowd(crowd, frame++))
    {
        state.SkipWithError("the entity effect's technique or the layer's skinned draw failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawCrowd(crowd, frame++));
    ReportPerCharacter(state);
    state.counters["vertices"] = static_cast<double>(crowd.body->m_SourceVertices.size());
}
BENCHMARK(BM_PoseAndDraw200Characters)->Unit(benchmark::kMillisecond);

static void BM_Pose200Characters(benchmark::State& state)
{
    Crowd& crowd = TheCrowd();
    if (!crowd.error.empty())
    {
        state.SkipWithError(crowd.error.c_str());
        return;
    }
    int frame = 0;
    for (auto _ : state)
    {
        for (const std::unique_ptr<CBaseEntity>& soldier : crowd.soldiers)
            PoseCharacter(soldier.get(), frame);
        ++frame;
    }
    ReportPerCharacter(state);
}
BENCHMARK(BM_Pose200Characters)->Unit(benchmark::kMillisecond);
