/*
 * Sets up the world harness's human soldier for tests. LoadHumanSoldier adds a skeleton row to the
 * fixture entity rows and writes one generated human model under every level-of-detail file name
 * of both the skeleton and soldier stems. It then loads the GPU models and succeeds only if each
 * skeleton mesh has the human joint count. CTestAnimations builds skinned meshes from generated
 * animations and puts them into pCharacterAnimations[0]. It records each slot it fills, so its
 * destructor releases and clears only those slots.
 */
#include "tests/entities/HumanSoldierFixture.h"

#include "engine/Direct3D.h"
#include "entities/EntityMeshTest.h"
#include "entities/EntityModels.h"
#include "models/CharacterAnimationSet.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"
#include "tools/fixtures/HumanModel.h"

#include <algorithm>
#include <string>

namespace
{
    const char kSkeletonStem[] = "FixtureSkeleton";
    const char kSoldierStem[] = "FixtureSoldier";
}

bool LoadHumanSoldier(CWorldHarness& harness)
{
    std::vector<FixtureEntityType> rows = GetFixtureEntityTypes();
    rows.push_back({ kHumanSkeletonModel, kSkeletonStem, "human", 4.0f, 11.0f, 3.0f });
    if (!harness.LoadDescriptions(rows))
        return false;
    std::vector<uint8_t> bytes;
    CMS3DWriter::WriteMemory(human::MakeHuman(human::kSoldierLook), &bytes);
    std::string folder(kFixtureModelDirectory);
    // The harness root is given forward-slash paths, so backslashes in the model directory are
    // converted first.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    // Both stems get the same bytes, so the skeleton type and the soldier type draw the same human
    // body.
    for (const char* stem : { kSkeletonStem, kSoldierStem })
        for (int level = 0; level < kEntityModelLods; ++level)
            harness.Root().WriteFile(folder + stem + "_LOD" + std::to_string(level) + ".ms3d",
                                     std::string(bytes.begin(), bytes.end()));
    LoadAllGPUEntityModels();
    for (int level = 0; level < kEntityModelLods; ++level)
    {
        CD3DSkinnedMesh* mesh = pEntityModels[kHumanSkeletonModel][level];
        if (mesh == nullptr || mesh->m_Joints.size() != static_cast<size_t>(human::kNumHumanJoints))
            return false;
    }
    return true;
}

CTestAnimations::~CTestAnimations()
{
    for (int32_t slot : m_Slots)
    {
        // Taken by reference, so setting it to null below empties the shared table slot as well.
        CD3DSkinnedMesh*& mesh = pCharacterAnimations[0][slot];
        if (mesh == nullptr)
            continue;
        mesh->Release();
        delete mesh;
        mesh = nullptr;
    }
}

bool CTestAnimations::Put(int32_t slot, const char* action)
{
    MS3DFileData file;
    // An occupied slot is refused, so a mesh this object does not own is never overwritten or
    // later freed.
    if (slot < 0 || slot >= kCharacterSetSlots || pCharacterAnimations[0][slot] != nullptr ||
        !human::MakeHumanAnimation(action, &file))
        return false;
    std::vector<uint8_t> bytes;
    CMS3DWriter::WriteMemory(file, &bytes);
    const std::string name = std::string("data\\models\\TestAnim_") + action + ".ms3d";
    CMS3DXModel* model = new CMS3DXModel;
    if (!model->LoadMemory(bytes.data(), bytes.size(), name.c_str()))
    {
        delete model;
        return false;
    }
    CD3DSkinnedMesh* mesh = new CD3DSkinnedMesh;
    if (FAILED(mesh->CreateFromMS3DXFile(model, g_pD3DDevice, -1, 0, 0)))
    {
        mesh->Release();
        delete mesh;
        return false;
    }
    pCharacterAnimations[0][slot] = mesh;
    // The slot is recorded only after every step has succeeded, so the destructor never touches a
    // slot that failed.
    m_Slots.push_back(slot);
    return true;
}
