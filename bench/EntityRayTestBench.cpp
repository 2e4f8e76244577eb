// The precise ray test of a soldier (bullets and picking call it for every
// candidate near a ray) on the demo human's posed triangles: a ray through
// the chest that hits, and rays past the body that the per-axis range test
// turns away before any plane is met.
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "entities/EntityMeshTest.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "platform/d3d9/D3DXMath.h"
#include "tools/fixtures/HumanModel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    // The human as the skeleton model of every soldier, with no device: the
    // ray test reads only the source vertices.
    struct SoldierScene
    {
        SoldierScene()
        {
            std::vector<uint8_t> bytes;
            CMS3DWriter::WriteMemory(human::MakeHuman(human::kSoldierLook), &bytes);
            CMS3DXModel* model = new CMS3DXModel;
            model->LoadMemory(bytes.data(), bytes.size(), "");
            mesh.CreateFromMS3DXFile(model, nullptr, -1, 0, 0);
            pEntityModels[kHumanSkeletonModel][1] = &mesh;
            g_EntityDescriptions.resize(kHumanSkeletonModel + 1);
            g_EntityDescriptions[kHumanSkeletonModel].PhysicsType = kPhysicsHuman;
            soldier.m_Type = kHumanSkeletonModel;
            soldier.m_vPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            for (D3DXMATRIX& m : soldier.m_BoneMatrices)
                m = IdentityMatrix();
        }
        CD3DSkinnedMesh mesh;
        CBaseEntity     soldier;
    };

    SoldierScene& Scene()
    {
        static SoldierScene scene;
        return scene;
    }

    void RayTest(benchmark::State& state, const D3DXVECTOR3& from, const D3DXVECTOR3& to, bool hits)
    {
        CBaseEntity& soldier = Scene().soldier;
        D3DXVECTOR3 point, normal;
        float distance = 0.0f;
        int32_t bone = 0;
        if (soldier.MeshRayTest(from, to, -1, &point, &normal, &bone, &distance, nullptr, 0, 0, 0) != hits)
        {
            state.SkipWithError("the ray does not do what the benchmark expects");
            return;
        }
        for (auto _ : state)
            benchmark::DoNotOptimize(
                soldier.MeshRayTest(from, to, -1, &point, &normal, &bone, &distance, nullptr, 0, 0, 0));
        state.counters["triangles"] = static_cast<double>(Scene().mesh.m_SourceVertices.size() / 3);
    }

    void BM_SoldierRayThroughTheChest(benchmark::State& state)
    {
        RayTest(state, D3DXVECTOR3(0.0f, 7.0f, -60.0f), D3DXVECTOR3(0.0f, 7.0f, 60.0f), true);
    }
    BENCHMARK(BM_SoldierRayThroughTheChest);

    void BM_SoldierRayPastTheBody(benchmark::State& state)
    {
        RayTest(state, D3DXVECTOR3(-60.0f, 7.0f, 20.0f), D3DXVECTOR3(60.0f, 7.0f, 20.0f), false);
    }
    BENCHMARK(BM_SoldierRayPastTheBody);
}
